/*
 * Turns the token stream of a script class into a CScriptClass, in one pass and without a separate
 * syntax tree. CompileScriptClass starts a Parser, whose Run reads the top-level declarations;
 * function and trigger bodies go through CompileStatements, which points chain_, tail_ and blocks_
 * at the body being built. Expressions grow as lists of nodes beside the body, are checked and
 * typed by CheckArguments, and are then linked in by AppendCall. A name must be declared before it
 * is used, since Classify decides what a token means from the tables filled so far. The first
 * error ends the compile, while notes only collect in the report.
 */
#include "script/language/script_parser.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "core/archive.h"
#include "script/language/builtin_table.h"
#include "script/language/script_value.h"
#include "script/language/token_codes.h"
#include "script/language/token_file.h"

namespace {

// The classes whose names are being compiled on this thread, innermost last: a parent that
// is already on it would compile forever.
thread_local std::vector<std::string> g_compiling;

// Ties an operator's token class to the builtin that carries it out. The row holds no types:
// FindBuiltin picks the overload once the operands are known.
struct OperatorRow {
    int cls;
    const char* builtin;
};

// The opening '(' and '[' count as operators here, so a group compiles to oprnull and an index to
// oprlist, through the same path as arithmetic.
const OperatorRow kOperators[] = {
    {OP_INC, "oprinc"},  {OP_DEC, "oprdec"},     {OP_ADD, "oprplus"},      {OP_SUB, "oprminus"},
    {OP_MUL, "oprmult"}, {OP_DIV, "oprdiv"},     {OP_LOGAND, "oprand"},    {OP_LOGOR, "opror"},
    {OP_XOR, "oprxor"},  {OP_ISEQ, "oprequiv"},  {OP_ISNEQ, "oprnequiv"},  {OP_GT, "oprgt"},
    {OP_LT, "oprlt"},    {OP_MOD, "oprmod"},     {OP_GTEQ, "oprgteq"},     {OP_LTEQ, "oprlteq"},
    {OP_NOT, "oprnot"},  {SM_LPAREN, "oprnull"}, {SM_LBRACKET, "oprlist"},
};

// A null answer means the class is no operator. Classify uses that as its test, so adding a row
// also changes how the token is classified.
const char* OperatorBuiltin(int cls) {
    for (const OperatorRow& row : kOperators) {
        if (row.cls == cls) return row.builtin;
    }
    return nullptr;
}

// What a token means at this point of the compile. The same text can change its kind later in the
// stream, once a variable or function of that name has been declared.
enum class Kind {
    Local,
    Member,
    Function,
    Keyword,
    Builtin,
    Semi,
    RBrace,
    Declaration,
    Number,
    String,
    UString,
    Goto,
    Operator,
    Other,
    End,
};

// What ends an expression. Paren first expects its own '(' and runs to ')', Semi runs to ';',
// Bracket to ']', and Single stops after one element. A ')' ends Semi and Bracket as well.
enum class Term { Paren, Semi, Bracket, Single };

// Compiles one class and is then spent, because Run moves the class out. A parent is compiled by
// another instance, if the resolver compiles it at all, so this state is never shared between
// classes.
class Parser {
public:
    // The resolver and the report are kept by reference and must outlive the parser.
    Parser(const u8* data, size_t size, const ScriptStringTable& table, const std::string& name,
           const ParentClassResolver& resolve, CompileReport& report)
        : reader_(data, size, table), resolve_(resolve), report_(report) {
        cls_ = std::make_unique<CScriptClass>(name);
    }

    // Null on failure, with the reason in the report.
    std::unique_ptr<CScriptClass> Run();

private:
    // --- tokens
    bool Next(ScriptToken& t) {
        // Taken before the read, so errors and notes raised afterwards point at the token last
        // read and not at the one after it.
        lastOffset_ = pos_;
        if (!reader_.ReadToken(pos_, t)) return Fail(reader_.Error());
        return true;
    }
    // Keeps the first message only: the innermost failure is the precise one, and callers on the
    // way out cannot overwrite it. It returns false so that a caller can return its result
    // directly.
    bool Fail(const std::string& message) {
        if (report_.error.empty()) {
            report_.error = message;
            report_.errorOffset = lastOffset_;
        }
        return false;
    }
    // Records a remark at the last token read and lets the compile go on, for things the script
    // can live with, such as a name declared twice.
    void Note(const std::string& text) { report_.notes.push_back({lastOffset_, text}); }
    // Consumes the token whether or not it matches. Code that only wants to look ahead must save
    // and restore pos_ instead.
    bool Expect(int cls, const char* what) {
        ScriptToken t;
        if (!Next(t)) return false;
        if (!MatchTokenClass(t, cls)) return Fail(std::string("expected ") + what);
        return true;
    }
    bool ReadName(std::string& name, const char* what) {
        ScriptToken t;
        if (!Next(t)) return false;
        if (t.form != ScriptToken::Form::Text) return Fail(std::string("expected ") + what);
        name = t.text;
        return true;
    }

    // --- declarations
    bool CompileMember();
    bool CompileInherits();
    bool CompileForward();
    bool CompileFunction();
    bool CompileTrigger();
    // Expects sig to hold the result character already. It appends one character per parameter, so
    // names[i] belongs to sig[i + 1].
    bool CompileParameterList(std::string& sig, std::vector<std::string>& names);
    bool CompileStatements(ScriptVarTable& vars, u8 resultType);
    bool CompileStatement(ScriptVarTable& vars, u8 resultType, const ScriptToken& t);
    bool CompileKeywordOrBuiltin(ScriptVarTable& vars, u8 resultType, const ScriptToken& t);
    bool CompileDeclaration(ScriptVarTable& vars, const ScriptToken& t);
    bool CompileAssignment(ScriptVarTable& vars, const std::string& target);
    bool CompileExpression(ScriptVarTable& vars, ScriptNode*& list, Term term, int depth = 0);
    bool CompileElement(ScriptVarTable& vars, ScriptNode*& list, const ScriptToken& t, int depth);
    bool CloseBlock();
    bool CheckArguments(const char* what, const std::string& sig, ScriptNode* args);
    // Appends to the body being compiled, linking the control-flow markers.
    bool AppendCall(const BuiltinRecord* record, ScriptNode* args);
    // The null link at the end of the body, found from the last node appended so that a
    // long body is built in linear time.
    ScriptNode*& BodyEnd() {
        // tail_ may lag behind the last node, so the walk goes on to the null link. With nothing
        // appended yet it starts at chain_, which has to point at a body. The link is returned by
        // reference so that an append can write the new node into it.
        ScriptNode** link = tail_ ? &tail_->next : chain_;
        while (*link)
            link = &(*link)->next;
        return *link;
    }
    bool AppendTargetNode(ScriptVarTable& vars, ScriptNode*& list, const std::string& name);

    Kind Classify(const ScriptVarTable& vars, const ScriptToken& t, int& index) const;
    u8 ExpressionType(const ScriptNode* node) const;
    std::string ArgumentSignature(const ScriptNode* args) const;

    TokenReader reader_;
    const ParentClassResolver& resolve_;
    CompileReport& report_;
    std::unique_ptr<CScriptClass> cls_;
    // The read position. Writing back a saved value un-reads tokens, which is how CloseBlock looks
    // for an else and how a for loop looks for an empty step.
    size_t pos_ = 0;
    size_t lastOffset_ = 0;
    // Null outside a body. It points into a table owned through a unique_ptr, so the address stays
    // good while further tables are added.
    ScriptNode** chain_ = nullptr;                      // the body being compiled
    ScriptNode* tail_ = nullptr;                        // its last node (or one before)
    // Token classes of the openers, innermost last. A for loop is kept here as TK_FOR although its
    // node is a TK_WHILE, so that its '}' gives TK_ENDFOR.
    std::vector<int> blocks_;                           // the open blocks of the body
    std::map<const ScriptNode*, size_t> labelOffsets_;  // for messages
};

// The order of the tests sets the scoping: a local hides a member, a member hides a function, and
// a script function hides a builtin of the same name. For a name that is found, index is its place
// in the table concerned; otherwise it is -1.
Kind Parser::Classify(const ScriptVarTable& vars, const ScriptToken& t, int& index) const {
    index = -1;
    if (t.IsEnd()) return Kind::End;
    if (t.form == ScriptToken::Form::Text) {
        // When the table passed in is the member table itself, a hit must count as a member, or
        // the node would address the frame of a function instead.
        if ((index = vars.Find(t.text)) >= 0 && &vars != &cls_->members) return Kind::Local;
        if ((index = cls_->members.Find(t.text)) >= 0) return Kind::Member;
        if ((index = cls_->FindFunction(t.text)) >= 0) return Kind::Function;
        index = -1;
        if (IsBuiltinName(t.text)) return Kind::Builtin;
        // Literals arrive as text tokens with their opening quote still on, and that quote is what
        // tells them from names.
        if (!t.text.empty() && t.text[0] == '"') return Kind::String;
        if (t.text.size() >= 2 && t.text[0] == 'L' && t.text[1] == '"') return Kind::UString;
        return Kind::Other;
    }
    const int c = t.Class();
    // Picked out before the keyword range is tested, because it takes a label name and not an
    // argument list.
    if (c == TK_GOTO) return Kind::Goto;
    if (c >= TK_IF && c <= TK_RETURN) return Kind::Keyword;
    if (c == SM_SEMI) return Kind::Semi;
    if (c == SM_RBRACE) return Kind::RBrace;
    if (c == TK_MEMBER || (c >= TK_INT && c <= TK_VOID)) return Kind::Declaration;
    if (IsNumberToken(t)) return Kind::Number;
    if (OperatorBuiltin(c)) return Kind::Operator;
    return Kind::Other;
}

// The shared type walk cannot know this class's functions, so the second callback looks the result
// up here: a script call carries the function's index in value, and character 0 of that signature
// is the result.
u8 Parser::ExpressionType(const ScriptNode* node) const {
    return ExpressionTypeOf(
        node,
        [](const ScriptNode* call) {
            return ResultTypeFromSignature(BuiltinResultChar(*call->builtin));
        },
        [this](const ScriptNode* call) {
            return ResultTypeFromSignature(
                cls_->functions[static_cast<size_t>(call->value)].signature[0]);
        });
}

// Builds the key for FindBuiltin: a leading u, as the result is not known yet, then one character
// per argument. An int and a string give "uis".
std::string Parser::ArgumentSignature(const ScriptNode* args) const {
    std::string sig = "u";
    for (const ScriptNode* a = args; a; a = a->next)
        sig += SignatureOfType(ExpressionType(a));
    return sig;
}

// Both the head and the tail are handed over, so that linking a node does not have to walk the
// body from its start.
bool Parser::AppendCall(const BuiltinRecord* record, ScriptNode* args) {
    std::string error;
    if (!LinkCall(cls_->code, *chain_, tail_, record, args, error)) return Fail(error);
    return true;
}

// Tests the arguments against the signature and replaces the unknown-result placeholders
// by their typed variants.
bool Parser::CheckArguments(const char* what, const std::string& sig, ScriptNode* args) {
    ScriptNode* a = args;
    int n = 0;
    // Starts at 1 because character 0 is the result, and stops at '|', after which come the hidden
    // operands. For "vIi" it takes two turns, wanting an int target and then an int value.
    for (size_t i = 1; i < sig.size() && sig[i] != '|'; ++i, ++n) {
        const char want = static_cast<char>(std::tolower(static_cast<unsigned char>(sig[i])));
        if (!a) {
            return Fail("too few arguments for '" + std::string(what) + "' ('" + sig + "')");
        }
        // The interpreter recurses once per level: a deeper argument would overflow its stack.
        if (ExpressionDepth(a) > kMaxExpressionDepth) return Fail(ExpressionTooDeepMessage());
        const u8 type = ExpressionType(a);
        // Only a builtin call can be a placeholder: its record says that the result type depends
        // on where the value is used. An unknown type from another kind of node is compared as it
        // stands.
        const bool placeholder = a->kind == NodeKind::BuiltinCall && type == kTypeUnknown;
        bool fits;
        if (want == 'v') {
            fits = false;
        } else if (want == 'u') {
            // A u parameter takes a value of any known type. A placeholder is refused here, since
            // nothing in the signature says which typed variant to choose.
            fits = !placeholder && type != kTypeVoid;
        } else if (placeholder) {
            // oprlist "uli" -> "ili" ..., getObjVar "uos" -> "ios" ...
            std::string typed = a->builtin->signature;
            typed[0] = want;
            const BuiltinRecord* variant = nullptr;
            for (const BuiltinRecord& r : BuiltinTable()) {
                if (std::strcmp(r.name, a->builtin->name) == 0 && typed == r.signature) {
                    variant = &r;
                    break;
                }
            }
            fits = variant != nullptr;
            // Changes the node itself, so from here on ExpressionType gives the wanted type for
            // it. Call this before a node is linked, or the body would keep the untyped call.
            if (variant) a->builtin = variant;
        } else {
            fits = SignatureOfType(type) == want;
        }
        if (!fits) {
            return Fail("argument " + std::to_string(n + 1) + " of '" + what +
                        "' does not fit its signature '" + sig + "'");
        }
        a = a->next;
    }
    // Hidden operands are added by the linker, never written in the script.
    if (a) return Fail("too many arguments for '" + std::string(what) + "' ('" + sig + "')");
    return true;
}

// Compiles the element that starts with token t and puts it at the end of list. Names and literals
// add a node; a call reads its argument list first; a binary operator takes the last value off the
// list and puts its own result in that place.
bool Parser::CompileElement(ScriptVarTable& vars, ScriptNode*& list, const ScriptToken& t,
                            int depth) {
    StatementArena& code = cls_->code;
    int index;
    const Kind kind = Classify(vars, t, index);
    switch (kind) {
        case Kind::Local: {
            const ScriptVarEntry& e = vars.entries[static_cast<size_t>(index)];
            AppendLocal(code, list, index, e.type, e.offset);
            return true;
        }
        case Kind::Member: {
            const ScriptVarEntry& e = cls_->members.entries[static_cast<size_t>(index)];
            AppendMember(code, list, index, e.type, e.offset);
            return true;
        }
        case Kind::Number:
            AppendIntConstant(code, list, DecodeNumberToken(t));
            return true;
        case Kind::String:
            AppendStringConstant(code, list, t.text);
            return true;
        case Kind::UString:
            AppendUStringConstant(code, list, t.text);
            return true;
        case Kind::Builtin: {
            ScriptNode* args = nullptr;
            if (!CompileExpression(vars, args, Term::Paren, depth + 1)) return false;
            // Two steps are needed: the argument types select the overload, and the check against
            // the chosen record then gives placeholder arguments their final types.
            const std::string sig = ArgumentSignature(args);
            const BuiltinRecord* record = FindBuiltin(t.text, sig);
            if (!record) return Fail(FormatBuiltinNotFound(t.text.c_str(), sig.c_str()));
            if (!CheckArguments(record->name, record->signature, args)) return false;
            ScriptNode* call = code.NewNode(NodeKind::BuiltinCall);
            call->builtin = record;
            call->child = args;
            AppendNode(list, call);
            return true;
        }
        case Kind::Function: {
            ScriptNode* args = nullptr;
            if (!CompileExpression(vars, args, Term::Paren, depth + 1)) return false;
            // Taken after the arguments are compiled. Expressions never add functions, so the
            // index found by Classify still names the same entry.
            const ScriptFunction& f = cls_->functions[static_cast<size_t>(index)];
            if (!CheckArguments(f.name.c_str(), f.signature, args)) return false;
            AppendScriptCall(code, list, index, args);
            return true;
        }
        case Kind::Operator: {
            const int c = t.Class();
            const char* name = OperatorBuiltin(c);
            ScriptNode* operands = nullptr;
            if (c == OP_NOT || c == SM_LPAREN) {
                const Term term = c == OP_NOT ? Term::Single : Term::Paren;
                if (c == SM_LPAREN) {
                    // The group: the '(' is already read, the elements follow.
                    if (!CompileExpression(vars, operands, Term::Paren, -(depth + 1))) {
                        return false;
                    }
                } else if (!CompileExpression(vars, operands, term, depth + 1)) {
                    return false;
                }
            } else {
                // Binary: the last value so far is the left operand.
                if (!list) return Fail(std::string("operator without a left operand"));
                // Operators have no precedence and group from the left. In a + b * c the list
                // holds a, then oprplus(a,b) once b is read, and the '*' takes that whole call as
                // its left operand, giving oprmult(oprplus(a,b),c). Parentheses are the way to
                // group otherwise.
                ScriptNode* left = list;
                ScriptNode* before = nullptr;
                while (left->next) {
                    before = left;
                    left = left->next;
                }
                // The left operand must leave the list before it becomes a child, or the same node
                // would sit in two chains. Values before it, such as earlier arguments of a call,
                // stay where they are.
                if (before) {
                    before->next = nullptr;
                } else {
                    list = nullptr;
                }
                operands = left;
                ScriptNode* right = nullptr;
                const Term term = c == SM_LBRACKET ? Term::Bracket : Term::Single;
                if (!CompileExpression(vars, right, term, depth + 1)) return false;
                // The operands form one chain under the call, left first. For x[2] that is x
                // followed by 2, under oprlist.
                left->next = right;
            }
            const std::string sig = ArgumentSignature(operands);
            const BuiltinRecord* record = FindBuiltin(name, sig);
            if (!record) return Fail(FormatBuiltinNotFound(name, sig.c_str()));
            if (!CheckArguments(name, record->signature, operands)) return false;
            ScriptNode* call = code.NewNode(NodeKind::BuiltinCall);
            call->builtin = record;
            call->child = operands;
            // The result stands where the left operand stood, ready to be taken by the next
            // operator.
            AppendNode(list, call);
            return true;
        }
        case Kind::End:
            return Fail("unexpected end of the token stream in an expression");
        default:
            // Inside an expression an unknown name is an error, because a value would be missing.
            // At the start of a statement it only earns a note.
            if (t.form == ScriptToken::Form::Text) return Fail("unknown name '" + t.text + "'");
            return Fail(std::string("unexpected ") + TokenClassName(t.Class()) +
                        " in an expression");
    }
}

// Reads values into the list up to the terminator (or ')'). A negative depth means the
// opening '(' of a Paren expression has been read already.
bool Parser::CompileExpression(ScriptVarTable& vars, ScriptNode*& list, Term term, int depth) {
    bool opened = depth < 0;
    if (depth < 0) depth = -depth;
    // Bounds the parser's own recursion, one level per nested call or group. It does not bound the
    // tree: a + b + c + d nests three calls deep while the parser stays at the same level, which
    // is why CheckArguments measures the finished nodes as well.
    if (depth > kMaxExpressionDepth) return Fail(ExpressionTooDeepMessage());
    ScriptToken t;
    if (!opened) {
        if (!Next(t)) return false;
        // A ';' straight away means an empty expression, whatever the terminator. This lets a
        // builtin be called as a bare name, and a for loop leave its condition out. The list stays
        // as it was, so callers that need a value must test for null.
        if (MatchTokenClass(t, SM_SEMI)) return true;
        if (term == Term::Paren) {
            if (!MatchTokenClass(t, SM_LPAREN)) return Fail("expected ( after a name");
        } else {
            // The token read is the first element.
            if (MatchTokenClass(t, SM_RPAREN) ||
                (term == Term::Bracket && MatchTokenClass(t, SM_RBRACKET))) {
                return true;
            }
            if (!CompileElement(vars, list, t, depth)) return false;
            if (term == Term::Single) return true;
        }
    }
    for (;;) {
        if (!Next(t)) return false;
        // Commas carry no meaning of their own; the elements are told apart by their tokens.
        if (MatchTokenClass(t, SM_COMMA)) continue;
        // Accepted for the other terminators too, and consumed. The step of a for loop relies on
        // it: i = i + 1) is read as a Semi expression and ends at the loop's closing parenthesis.
        if (MatchTokenClass(t, SM_RPAREN)) return true;
        if (term == Term::Semi && MatchTokenClass(t, SM_SEMI)) return true;
        if (term == Term::Bracket && MatchTokenClass(t, SM_RBRACKET)) return true;
        if (MatchTokenClass(t, SM_SEMI)) return Fail("unexpected ; in an expression");
        if (!CompileElement(vars, list, t, depth)) return false;
        if (term == Term::Single) return true;
    }
}

// Adds the node for a variable that is written to. Locals are tried before members, the same order
// as in Classify, so reading and assigning a name reach the same variable.
bool Parser::AppendTargetNode(ScriptVarTable& vars, ScriptNode*& list, const std::string& name) {
    const int local = &vars != &cls_->members ? vars.Find(name) : -1;
    if (local >= 0) {
        const ScriptVarEntry& e = vars.entries[static_cast<size_t>(local)];
        AppendLocalTarget(cls_->code, list, local, e.type, e.offset);
        return true;
    }
    const int member = cls_->members.Find(name);
    if (member < 0) return Fail("unknown variable '" + name + "'");
    const ScriptVarEntry& e = cls_->members.entries[static_cast<size_t>(member)];
    AppendMemberTarget(cls_->code, list, member, e.type, e.offset);
    return true;
}

// Compiles the rest of a statement whose target name has been read, including its closing ';' or,
// in the step of a for loop, the ')'. Callers must not expect that closer again.
bool Parser::CompileAssignment(ScriptVarTable& vars, const std::string& target) {
    ScriptToken op;
    if (!Next(op)) return false;
    // A declaration without a value ends here and adds nothing to the body.
    if (MatchTokenClass(op, SM_SEMI) || MatchTokenClass(op, SM_RPAREN)) return true;
    ScriptNode* args = nullptr;
    if (!AppendTargetNode(vars, args, target)) return false;
    if (MatchTokenClass(op, OP_INC) || MatchTokenClass(op, OP_DEC)) {
        const BuiltinRecord* record =
            FindBuiltin(MatchTokenClass(op, OP_INC) ? "oprinc" : "oprdec", "vI");
        ScriptToken after;
        if (!Next(after)) return false;
        if (!CheckArguments(record->name, record->signature, args)) return false;
        return AppendCall(record, args);
    }
    if (!MatchTokenClass(op, OP_ASSIGN)) return Fail("expected = after '" + target + "'");
    ScriptNode* values = nullptr;
    // All the values are collected before a form is chosen, since lists and locations take several
    // and the choice depends on their number.
    if (!CompileExpression(vars, values, Term::Semi)) return false;
    if (!values) return Fail("assignment to '" + target + "' without a value");
    int count = 0;
    bool allInt = true;
    for (ScriptNode* v = values; v; v = v->next) {
        ++count;
        if (ExpressionType(v) != kTypeInt) allInt = false;
    }
    const u8 tt = args->varType;
    const u8 rt = ExpressionType(values);
    // A placeholder is assumed to suit the target. With an int target it selects assignint, and
    // CheckArguments then swaps the call for its variant that answers an int.
    const bool unk = rt == kTypeUnknown;
    const char* name = nullptr;
    const char* sig = nullptr;
    switch (tt) {
        case kTypeInt:
            if (rt == kTypeInt || unk)
                name = "assignint", sig = "vIi";
            else if (rt == kTypeString)
                name = "assignintstr", sig = "vIs";
            break;
        case kTypeString:
            if (rt == kTypeString || unk)
                name = "assignstr", sig = "vSs";
            else if (rt == kTypeInt)
                name = "assignstrint", sig = "vSi";
            break;
        case kTypeUString:
            if (rt == kTypeUString || unk)
                name = "assignust", sig = "vQq";
            else if (rt == kTypeInt)
                name = "assignustint", sig = "vQi";
            break;
        case kTypeObject:
            if (rt == kTypeObject || unk) name = "assignobj", sig = "vOo";
            break;
        case kTypeLocation:
            // A location is set from one location value or from three ints, so 10, 20, 0 selects
            // assignlocint. Other mixes are an error and not a note.
            if (count == 1 && (rt == kTypeLocation || unk)) {
                name = "assignloc", sig = "vCc";
            } else if (count == 3 && allInt) {
                name = "assignlocint", sig = "vCiii";
            } else {
                cls_->code.FreeChain(values);
                cls_->code.FreeChain(args);
                return Fail("a location '" + target + "' takes one location or three ints");
            }
            break;
        case kTypeList:
            // Only a single list value is assigned whole. For the values 1 and 2 the body gets
            // clearlist(x), append(x,1) and append(x,2), in that order.
            if (count == 1 && rt == kTypeList) {
                name = "assignlist", sig = "vll";
            } else {
                // clearlist, then append each value in order.
                const BuiltinRecord* clear = FindBuiltin("clearlist", "vl");
                const BuiltinRecord* append = FindBuiltin("append", "vlu");
                if (!CheckArguments("clearlist", clear->signature, args)) return false;
                if (!AppendCall(clear, args)) return false;
                while (values) {
                    ScriptNode* value = values;
                    values = values->next;
                    // Cut only after values has moved on, so the rest is not lost. Left in place,
                    // the link would bring the remaining values along as extra arguments of this
                    // append, and the check would refuse them.
                    value->next = nullptr;
                    ScriptNode* pair = nullptr;
                    // A fresh target node for each append, since the one before already belongs to
                    // a call in the body.
                    if (!AppendTargetNode(vars, pair, target)) return false;
                    pair->next = value;
                    if (!CheckArguments("append", append->signature, pair)) return false;
                    if (!AppendCall(append, pair)) return false;
                }
                return true;
            }
            break;
        default:
            break;
    }
    // No form joins these types, for instance a string and an object variable. The statement is
    // dropped whole: the freed right side is not evaluated either, so calls in it do not run.
    if (!name) {
        Note("assignment of a " + std::string(GetTypeInfo(rt).name) + " value to the " +
             GetTypeInfo(tt).name + " variable '" + target + "' has no effect");
        cls_->code.FreeChain(values);
        cls_->code.FreeChain(args);
        return true;
    }
    const BuiltinRecord* record = FindBuiltin(name, sig);
    // Target and values become one argument chain. A surplus value, as in an int set to 1, 2, is
    // caught here: "vIi" has room for one value, so the check reports too many arguments.
    args->next = values;
    if (!CheckArguments(name, record->signature, args)) return false;
    return AppendCall(record, args);
}

// Handles a declaration inside a body. A leading member keyword puts the variable in the class's
// table instead of the frame. There is one table per body, so a variable declared in an inner
// block stays known until the body ends.
bool Parser::CompileDeclaration(ScriptVarTable& vars, const ScriptToken& first) {
    ScriptVarTable* table = &vars;
    ScriptToken t = first;
    if (MatchTokenClass(t, TK_MEMBER)) {
        table = &cls_->members;
        if (!Next(t)) return false;
    }
    u8 type = TypeFromKeywordClass(t.Class());
    if (type == kTypeNone) type = kTypeUnknown;
    std::string name;
    if (!ReadName(name, "a variable name")) return false;
    // The first declaration keeps its type and offset; the initial value that follows is still
    // compiled.
    if (table->Add(name, type) < 0) Note("'" + name + "' is declared twice");
    return CompileAssignment(vars, name);
}

// Runs at a '}' that closes an inner block. CompileStatements takes the '}' of the body itself, so
// blocks_ is never empty here.
bool Parser::CloseBlock() {
    const int open = blocks_.back();
    blocks_.pop_back();
    const char* closing = nullptr;
    switch (open) {
        case TK_FOR:
            closing = "TK_ENDFOR";
            break;
        case TK_WHILE:
            closing = "TK_ENDWHILE";
            break;
        case TK_ELSE:
            closing = "TK_ENDIF";
            break;
        case TK_SWITCH:
            closing = "TK_ENDSWITCH";
            break;
        case TK_IF: {
            // The end of an if can only be settled by looking at the next token, so its position
            // is kept to put it back when it is no else.
            const size_t saved = pos_;
            ScriptToken t;
            if (!Next(t)) return false;
            if (MatchTokenClass(t, TK_ELSE)) {
                if (!AppendCall(KeywordRecord("TK_ELSE"), nullptr)) return false;
                if (!Expect(SM_LBRACE, "{ after else")) return false;
                // The else branch takes the place of the if just popped, and its own '}' then adds
                // the TK_ENDIF. The pair so ends with a single end marker.
                blocks_.push_back(TK_ELSE);
                return true;
            }
            pos_ = saved;
            closing = "TK_ENDIF";
            break;
        }
        default:
            return Fail("unbalanced block");
    }
    return AppendCall(KeywordRecord(closing), nullptr);
}

// Compiles a statement that starts with a keyword or a builtin. For, return and case have their
// own reading; the others take an argument list in parentheses, whose types pick the record.
bool Parser::CompileKeywordOrBuiltin(ScriptVarTable& vars, u8 resultType, const ScriptToken& t) {
    StatementArena& code = cls_->code;
    const int c = t.Class();
    // Keywords are looked up like builtins, under the name of their token class.
    const std::string name = t.form == ScriptToken::Form::Text ? t.text : TokenClassName(c);
    const BuiltinRecord* record = nullptr;
    ScriptNode* args = nullptr;

    // A for loop becomes a while loop. With i = 0; i < 3; i++ the body gets assignint(i,0),
    // TK_WHILE(oprlt(i,3)), then oprinc(i) marked as the step, then the statements of the block
    // and TK_ENDFOR.
    if (c == TK_FOR) {
        if (!Expect(SM_LPAREN, "( after for")) return false;
        ScriptToken init;
        if (!Next(init)) return false;
        int index;
        const Kind k = Classify(vars, init, index);
        if (k == Kind::Declaration) {
            if (!CompileDeclaration(vars, init)) return false;
        } else if (k == Kind::Local || k == Kind::Member) {
            if (!CompileAssignment(vars, init.text)) return false;
        } else if (k != Kind::Semi) {
            // An empty start is the ';' just read. The other two forms have consumed theirs, so
            // the condition comes next in each case.
            return Fail("the start of a for loop must be an assignment");
        }
        ScriptNode* cond = nullptr;
        if (!CompileExpression(vars, cond, Term::Semi)) return false;
        // A missing condition counts as true, so the loop runs until something inside it leaves.
        if (!cond) AppendIntConstant(code, cond, 1);
        const BuiltinRecord* loop = KeywordRecord("TK_WHILE");
        if (!CheckArguments("TK_WHILE", loop->signature, cond)) return false;
        if (!AppendCall(loop, cond)) return false;
        // Remembered before the step is compiled: what follows this node is then exactly the step.
        ScriptNode* whileNode = tail_;
        ScriptToken step;
        const size_t saved = pos_;
        if (!Next(step)) return false;
        if (!MatchTokenClass(step, SM_RPAREN)) {
            pos_ = saved;
            ScriptToken target;
            if (!Next(target)) return false;
            const Kind sk = Classify(vars, target, index);
            if (sk != Kind::Local && sk != Kind::Member) {
                return Fail("the step of a for loop must be an assignment");
            }
            if (!CompileAssignment(vars, target.text)) return false;
            // Must happen before the block is read. The step stands ahead of the block's
            // statements in the chain, and this mark is what sets it apart from them.
            for (ScriptNode* n = whileNode->next; n; n = n->next)
                n->forStep = true;
        }
        if (!Expect(SM_LBRACE, "{ after for (...)")) return false;
        blocks_.push_back(TK_FOR);
        return true;
    }
    if (c == TK_RETURN) {
        // The declared result picks the record, not the value given: in an int function it is
        // "vi". A placeholder in the return value thereby gets its type from the function.
        const std::string sig = std::string("v") + SignatureOfType(resultType);
        record = FindBuiltin("TK_RETURN", sig);
        if (!record) return Fail(FormatBuiltinNotFound("TK_RETURN", sig.c_str()));
        if (!CompileExpression(vars, args, Term::Paren)) return false;
    } else if (c == TK_CASE || c == TK_DEFAULT) {
        // A default label is a case with a reserved value, so both share one kind of node.
        s32 value = kDefaultCaseValue;
        if (c == TK_CASE) {
            ScriptToken number;
            if (!Next(number)) return false;
            if (!IsNumberToken(number)) return Fail("expected a number after case");
            value = DecodeNumberToken(number);
        }
        AppendIntConstant(code, args, value);
        return AppendCall(KeywordRecord("TK_CASE"), args);
    } else {
        if (!CompileExpression(vars, args, Term::Paren)) return false;
        const std::string sig = ArgumentSignature(args);
        record = FindBuiltin(name, sig);
        if (!record) return Fail(FormatBuiltinNotFound(name.c_str(), sig.c_str()));
    }
    if (!CheckArguments(name.c_str(), record->signature, args)) return false;
    if (!AppendCall(record, args)) return false;
    if (c == TK_WHILE || c == TK_IF || c == TK_ELSE || c == TK_SWITCH) {
        if (!Expect(SM_LBRACE, "{ to open the block")) return false;
        if (blocks_.size() >= static_cast<size_t>(kMaxOpenControlNodes)) {
            return Fail(BlocksTooDeepMessage());
        }
        // Pushed after the marker is linked and '{' is read; from now on the next unmatched '}'
        // belongs to this block.
        blocks_.push_back(c);
    }
    return true;
}

// Compiles the statement that starts with token t, which the caller has read. Tokens that cannot
// start one are passed over one at a time, so the token after them is tried as a new start.
bool Parser::CompileStatement(ScriptVarTable& vars, u8 resultType, const ScriptToken& t) {
    int index;
    switch (Classify(vars, t, index)) {
        case Kind::Declaration:
            return CompileDeclaration(vars, t);
        case Kind::Local:
        case Kind::Member:
            return CompileAssignment(vars, t.text);
        case Kind::Keyword:
        case Kind::Builtin:
            return CompileKeywordOrBuiltin(vars, resultType, t);
        case Kind::Function: {
            ScriptNode* args = nullptr;
            if (!CompileExpression(vars, args, Term::Paren)) return false;
            const ScriptFunction& f = cls_->functions[static_cast<size_t>(index)];
            if (!CheckArguments(f.name.c_str(), f.signature, args)) return false;
            // The call stands directly in the body and not under another node, so its result goes
            // to nobody.
            tail_ = AppendScriptCall(cls_->code, BodyEnd(), index, args);
            return true;
        }
        case Kind::Goto: {
            std::string label;
            if (!ReadName(label, "a label name")) return false;
            ScriptToken after;
            if (!Next(after)) return false;
            tail_ = AppendLabel(cls_->code, BodyEnd(), label);
            // Labels are bound when the whole body has been read. The offset is kept by node so
            // that a note made then can still point at this place.
            labelOffsets_[tail_] = t.offset;
            return true;
        }
        case Kind::RBrace:
            return CloseBlock();
        case Kind::Other:
            if (t.form == ScriptToken::Form::Text) Note("unknown name '" + t.text + "' skipped");
            return true;
        default:
            // The ';' after a call statement comes here, since argument lists end at their ')'.
            return true;  // numbers, literals, operators and ';' are skipped
    }
}

// Compiles a body up to its closing '}'; the '{' has been read. The parameters must be in vars
// already, so that their names resolve. A failed compile leaves chain_ set, which does no harm as
// Run stops at once.
bool Parser::CompileStatements(ScriptVarTable& vars, u8 resultType) {
    chain_ = &vars.body;
    tail_ = nullptr;
    blocks_.clear();
    ScriptToken t;
    if (!Next(t)) return false;
    // A '}' ends the body only when no block is open; otherwise it goes to CloseBlock as a
    // statement.
    while (!blocks_.empty() || !MatchTokenClass(t, SM_RBRACE)) {
        if (t.IsEnd()) return Fail("the token stream ends inside a body");
        if (!CompileStatement(vars, resultType, t)) return false;
        if (!Next(t)) return false;
    }
    std::string error;
    ScriptNode* bad = nullptr;
    if (!ResolveLabels(cls_->code, vars.body, error, &bad)) {
        // With a node to blame the trouble is reported as a note at the label's own offset and the
        // class still compiles. Without one, it is an error.
        if (bad) {
            report_.notes.push_back({labelOffsets_[bad], error});
        } else {
            return Fail(error);
        }
    }
    chain_ = nullptr;
    tail_ = nullptr;
    return true;
}

bool Parser::CompileMember() {
    ScriptToken type;
    if (!Next(type)) return false;
    u8 t = TypeFromKeywordClass(type.Class());
    if (t == kTypeNone) t = kTypeUnknown;
    std::string name;
    if (!ReadName(name, "a member name")) return false;
    ScriptToken after;
    if (!Next(after)) return false;
    // Inherited members are in the table too, so a name the parent has already declared counts as
    // a duplicate, and the child goes on using the parent's variable.
    if (cls_->members.Add(name, t) < 0) Note("member '" + name + "' is declared twice");
    return true;
}

// The parent's tables replace the class's own, so inherits has to stand before the declarations of
// the class.
bool Parser::CompileInherits() {
    std::string name;
    if (!ReadName(name, "a parent class name")) return false;
    if (!Expect(SM_SEMI, "; after inherits")) return false;
    // The class being compiled is on the list itself, so this catches a direct loop as well as a
    // longer one, such as A naming B while B names A.
    for (const std::string& open : g_compiling) {
        // Any spelling of a class's name names it.
        const bool same = open.size() == name.size() &&
                          std::equal(open.begin(), open.end(), name.begin(), [](char a, char b) {
                              return ArchiveFoldChar(a) == ArchiveFoldChar(b);
                          });
        if (same) return Fail("class '" + name + "' inherits from itself");
    }
    std::string error;
    const CScriptClass* parent = resolve_ ? resolve_(name, error) : nullptr;
    if (!parent) {
        return Fail("unknown parent class '" + name + "'" + (error.empty() ? "" : ": " + error));
    }
    // Functions and members keep the parent's indices, which the parent's compiled nodes carry.
    // New ones may only be added after them. The copied entries still point at bodies owned by the
    // parent, so the parent must outlive this class.
    cls_->functions = parent->functions;
    cls_->members.ReplaceEntries(parent->members);
    // Copies only the list heads. The handlers stay shared with the parent and must not be changed
    // from here.
    cls_->handlers = parent->handlers;
    cls_->parent = parent;
    return true;
}

bool Parser::CompileParameterList(std::string& sig, std::vector<std::string>& names) {
    if (!Expect(SM_LPAREN, "( after the function name")) return false;
    for (;;) {
        ScriptToken t;
        if (!Next(t)) return false;
        if (MatchTokenClass(t, SM_RPAREN)) return true;
        const u8 type = TypeFromKeywordClass(t.Class());
        if (type == kTypeNone || type == kTypeVoid) return Fail("expected a parameter type");
        std::string name;
        if (!ReadName(name, "a parameter name")) return false;
        sig += SignatureOfType(type);
        names.push_back(name);
        ScriptToken sep;
        if (!Next(sep)) return false;
        if (MatchTokenClass(sep, SM_RPAREN)) return true;
        if (!MatchTokenClass(sep, SM_COMMA)) return Fail("expected , or ) after a parameter");
    }
}

// Declares a function without a body, so that code before its definition can call it. Parameter
// names are optional and ignored: int f(int a, string) gives "iis".
bool Parser::CompileForward() {
    ScriptToken type;
    if (!Next(type)) return false;
    const u8 rt = TypeFromKeywordClass(type.Class());
    if (rt == kTypeNone) return Fail("expected a result type after forward");
    std::string name;
    if (!ReadName(name, "a function name")) return false;
    std::string sig(1, SignatureOfType(rt));
    if (!Expect(SM_LPAREN, "( after the function name")) return false;
    for (;;) {
        ScriptToken t;
        if (!Next(t)) return false;
        if (MatchTokenClass(t, SM_RPAREN)) break;
        if (MatchTokenClass(t, SM_COMMA) || t.form == ScriptToken::Form::Text) continue;
        const u8 pt = TypeFromKeywordClass(t.Class());
        if (pt == kTypeNone || pt == kTypeVoid) return Fail("expected a parameter type");
        sig += SignatureOfType(pt);
    }
    if (!Expect(SM_SEMI, "; after forward")) return false;
    const int existing = cls_->FindFunction(name);
    if (existing >= 0) {
        const std::string& old = cls_->functions[static_cast<size_t>(existing)].signature;
        // Calls already compiled were checked against the first signature, so a different one
        // cannot be let in. An identical repeat changes nothing.
        if (old != sig) {
            return Fail("overloaded function '" + name + "' first seen as '" + old +
                        "', now seen as '" + sig + "'.");
        }
        return true;
    }
    cls_->functions.push_back(ScriptFunction{nullptr, name, sig});
    return true;
}

bool Parser::CompileFunction() {
    ScriptToken type;
    if (!Next(type)) return false;
    const u8 rt = TypeFromKeywordClass(type.Class());
    if (rt == kTypeNone) return Fail("expected a result type after function");
    std::string name;
    if (!ReadName(name, "a function name")) return false;
    std::string sig(1, SignatureOfType(rt));
    std::vector<std::string> names;
    if (!CompileParameterList(sig, names)) return false;
    if (!Expect(SM_LBRACE, "{ to open the function body")) return false;
    // Finds a forward declaration, an inherited function or an earlier body of the same name. The
    // index is reused, so calls compiled earlier reach the new body, and an override must keep the
    // signature.
    int index = cls_->FindFunction(name);
    if (index >= 0) {
        const std::string& old = cls_->functions[static_cast<size_t>(index)].signature;
        if (old != sig) {
            return Fail("overloaded function '" + name + "' first seen as '" + old +
                        "', now seen as '" + sig + "'.");
        }
    } else {
        // Entered before the body is compiled, which lets a function call itself.
        cls_->functions.push_back(ScriptFunction{nullptr, name, sig});
        index = static_cast<int>(cls_->functions.size() - 1);
    }
    ScriptVarTable* vars = cls_->NewVarTable();
    cls_->functions[static_cast<size_t>(index)].vars = vars;
    // Parameters go in first and so take the lowest indices, in the order of the signature. The
    // offset of 1 skips the result character.
    for (size_t i = 0; i < names.size(); ++i) {
        if (vars->Add(names[i], TypeFromSignature(sig[i + 1])) < 0) {
            Note("parameter '" + names[i] + "' is declared twice");
        }
    }
    return CompileStatements(*vars, rt);
}

// Reads an optional priority, the trigger's name, an optional argument in parentheses and the
// body.
bool Parser::CompileTrigger() {
    ScriptToken t;
    if (!Next(t)) return false;
    s32 priority = 1000;
    if (IsNumberToken(t)) {
        priority = DecodeNumberToken(t);
        if (!Next(t)) return false;
    }
    if (t.form != ScriptToken::Form::Text) return Fail("expected a trigger name");
    const std::string triggerName = t.text;
    const int number = FindTriggerNumber(triggerName);
    // The body of an unknown trigger is still compiled, which keeps the reading in step and finds
    // its errors, but the handler joins no list.
    if (number == kNoTrigger) Note("unknown trigger '" + triggerName + "'");
    std::string arg;
    bool hasArg = false;
    ScriptToken next;
    if (!Next(next)) return false;
    if (MatchTokenClass(next, SM_LPAREN)) {
        ScriptToken a;
        if (!Next(a)) return false;
        if (IsNumberToken(a)) {
            // A number is turned into text first because the kind of the trigger has not been
            // consulted yet. One that wants a number converts it back below; one that wants text
            // keeps the digits.
            arg = std::to_string(DecodeNumberToken(a));
        } else if (a.form == ScriptToken::Form::Text) {
            arg = a.text;
            if (!arg.empty() && arg[0] == '"') {
                // Takes off both quotes. A lone quote is too short for that and gives an empty
                // argument.
                arg = arg.size() >= 2 ? arg.substr(1, arg.size() - 2) : std::string();
            }
        } else {
            return Fail("expected a trigger argument");
        }
        hasArg = true;
        if (!Expect(SM_RPAREN, ") after the trigger argument")) return false;
        if (!Next(next)) return false;
    }
    if (!MatchTokenClass(next, SM_LBRACE)) return Fail("expected { to open the trigger body");

    TriggerHandler* handler = cls_->NewHandler();
    handler->priority = priority;
    handler->trigger = number;
    ScriptVarTable* vars = cls_->NewVarTable();
    handler->vars = vars;
    if (number != kNoTrigger) {
        const TriggerInfo& info = GetTriggerInfo(number);
        if (info.arg == TriggerArgKind::Text) {
            // Set from the kind of the trigger, not from what was written. A missing argument is
            // then an empty text, or 0 for a trigger that takes a number.
            handler->hasArg = true;
            handler->textArg = arg;
        } else if (info.arg == TriggerArgKind::Int) {
            handler->hasArg = true;
            handler->intArg = static_cast<s32>(std::strtol(arg.c_str(), nullptr, 10));
        } else if (hasArg) {
            Note("trigger '" + triggerName + "' takes no argument");
        }
        // The trigger's own parameters get the first indices, in the order of its table entry, and
        // the body finds them by name like other locals.
        for (int i = 0; i < info.paramCount; ++i) {
            vars->Add(info.params[i].name, TypeFromSignature(info.params[i].type));
        }
        // Put in front, so this handler precedes those declared before it and the inherited ones.
        // The parent's list is only pointed at, never altered.
        handler->next = cls_->handlers[static_cast<size_t>(number)];
        cls_->handlers[static_cast<size_t>(number)] = handler;
        int chain = 0;
        for (const TriggerHandler* h = handler; h; h = h->next)
            ++chain;
        // Compares for equality so that the note appears once, at the handler that first passes
        // the limit, and not again for the ones after it.
        if (chain == kMaxDispatchHandlers + 1) {
            Note("more than " + std::to_string(kMaxDispatchHandlers) + " handlers of trigger '" +
                 triggerName + "' (with those the class inherits): only the first " +
                 std::to_string(kMaxDispatchHandlers) + " would ever run");
        }
    }
    // Trigger bodies are compiled as if they were functions with an int result, so a return in one
    // needs an int.
    return CompileStatements(*vars, kTypeInt);
}

std::unique_ptr<CScriptClass> Parser::Run() {
    // Must come first: this takes index 0. After an inherits the parent's table takes over, and it
    // starts with the same entry.
    cls_->members.Add("this", kTypeObject);
    for (;;) {
        ScriptToken t;
        if (!Next(t)) return nullptr;
        if (t.IsEnd()) break;
        bool ok = true;
        switch (t.Class()) {
            case TK_FUNCTION:
                ok = CompileFunction();
                break;
            case TK_TRIGGER:
                ok = CompileTrigger();
                break;
            case TK_MEMBER:
                ok = CompileMember();
                break;
            case TK_INHERITS:
                ok = CompileInherits();
                break;
            case TK_FORWARD:
                ok = CompileForward();
                break;
            // Tokens that start no declaration are passed over, among them a stray ';' between
            // declarations.
            default:
                break;
        }
        if (!ok) return nullptr;
    }
    return std::move(cls_);
}

}  // namespace

// The only way into the parser. The resolver may call it again for a parent on the same thread;
// the two compiles then share nothing but g_compiling.
std::unique_ptr<CScriptClass> CompileScriptClass(const u8* tokens, size_t size,
                                                 const ScriptStringTable& table,
                                                 const std::string& className,
                                                 const ParentClassResolver& resolveParent,
                                                 CompileReport& report) {
    report = CompileReport{};
    // Has to be in place before Run, since an inherits inside it checks the list, and is taken off
    // again on failure too. A name left behind would make later classes that inherit from it fail.
    g_compiling.push_back(className);
    Parser parser(tokens, size, table, className, resolveParent, report);
    std::unique_ptr<CScriptClass> cls = parser.Run();
    g_compiling.pop_back();
    if (cls) return cls;
    // Ensures that a null result comes with a message.
    if (report.error.empty()) report.error = "compile failed";
    // Names the class in front of the message. When a parent fails, the resolver's text is already
    // part of it, so the message can show the chain of classes from the outside in.
    report.error = "script class '" + className + "': " + report.error;
    return nullptr;
}
