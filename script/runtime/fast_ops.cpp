#include "script/runtime/fast_ops.h"

#include <vector>

#include "script/language/builtin_table.h"
#include "script/language/script_value.h"

namespace {

// The rows the interpreter runs itself, by name and signature: the integer operators, the
// int and object assignments, the control flow and the int subscripts and appends that make
// up most statements, and the commonest string statements: an assignment from a constant, a
// variable or a list item, one that adds to its own variable, an int read from a string and
// a string appended to a list. Their handlers (script/builtins/) do the same for CallBuiltin.
struct FastRow {
    const char* name;
    const char* signature;
    FastOp op;
};
constexpr FastRow kFastRows[] = {
    {"oprplus", "iii", kOpPlus},
    {"oprminus", "iii", kOpMinus},
    {"oprmult", "iii", kOpMult},
    {"oprdiv", "iii", kOpDiv},
    {"oprmod", "iii", kOpMod},
    {"oprand", "iii", kOpAnd},
    {"opror", "iii", kOpOr},
    {"oprxor", "iii", kOpXor},
    {"oprequiv", "iii", kOpEq},
    {"oprequiv", "ioo", kOpEq},
    {"oprnequiv", "iii", kOpNe},
    {"oprnequiv", "ioo", kOpNe},
    {"oprgt", "iii", kOpGt},
    {"oprlt", "iii", kOpLt},
    {"oprgteq", "iii", kOpGe},
    {"oprlteq", "iii", kOpLe},
    {"oprnot", "ii", kOpNot},
    {"oprnull", "ii", kOpNull},
    {"objtoint", "io", kOpNull},
    {"assignint", "vIi", kOpAssignInt},
    {"assignobj", "vOo", kOpAssignInt},
    {"oprinc", "vI", kOpInc},
    {"oprdec", "vI", kOpDec},
    {"TK_IF", "vi|i", kOpIf},
    {"TK_WHILE", "vi|i", kOpIf},
    {"TK_ELSE", "v|i", kOpJump},
    {"TK_BREAK", "v|i", kOpJump},
    {"TK_GOTO", "vi", kOpJump},
    {"TK_ENDWHILE", "v|i", kOpLoopBack},
    {"TK_CONTINUE", "v|i", kOpLoopBack},
    {"TK_ENDIF", "v", kOpNothing},
    {"TK_ENDSWITCH", "v", kOpNothing},
    {"TK_CASE", "v", kOpNothing},
    {"TK_DEFAULT", "v", kOpNothing},
    {"TK_RETURN", "vi", kOpReturnInt},
    {"TK_RETURN", "vo", kOpReturnInt},
    {"TK_RETURN", "v", kOpReturnVoid},
    {"oprlist", "ili", kOpListInt},
    {"oprlist", "oli", kOpListInt},
    {"append", "vlu", kOpAppend},
    {"appendToList", "vlu", kOpAppend},
    {"assignstr", "vSs", kOpAssignStr},
    {"oprplus", "sss", kOpStrPlus},
    {"oprplus", "ssi", kOpStrPlusInt},
    {"oprlist", "sli", kOpListStr},
    {"assignintstr", "vIs", kOpAssignIntStr},
};

std::vector<RecordInfo> BuildInfos() {
    std::vector<RecordInfo> infos;
    for (const BuiltinRecord& r : BuiltinTable()) {
        RecordInfo info;
        info.result = ResultTypeFromSignature(r.signature[0]);
        // A longer signature keeps its first kMaxBuiltinArgs arguments.
        DecodeArgSignature(r.signature + 1, info.args);
        info.mayLeaveText = info.result == kTypeString || info.result == kTypeUString;
        info.handlesValues = info.mayLeaveText || info.result == kTypeList;
        for (int k = 0; k < info.args.count; ++k) {
            const char c = static_cast<char>(info.args.chars[k] | 0x20);
            if (c == 's' || c == 'q' || c == 'u') info.mayLeaveText = true;
            if (c == 's' || c == 'q' || c == 'u' || c == 'l') info.handlesValues = true;
        }
        infos.push_back(info);
    }
    for (const FastRow& f : kFastRows)
        for (const int row : BuiltinRowsOf(f.name, f.signature))
            infos[static_cast<size_t>(row)].op = f.op;
    return infos;
}

}  // namespace

const RecordInfo& InfoOf(const BuiltinRecord* r) {
    static const std::vector<RecordInfo> infos = BuildInfos();
    static const BuiltinRecord* const base = BuiltinTable().data();
    return infos[static_cast<size_t>(r - base)];
}

FastOp ComputeCode(const ScriptNode* n) {
    switch (n->kind) {
        case NodeKind::BuiltinCall:
            return InfoOf(n->builtin).op;
        case NodeKind::Local:
        case NodeKind::LocalTarget:
            return kNodeLocal;
        case NodeKind::IntConstant:
            return kNodeConst;
        case NodeKind::ScriptCall:
            return kNodeScriptCall;
        default:
            return kNodeOther;
    }
}
