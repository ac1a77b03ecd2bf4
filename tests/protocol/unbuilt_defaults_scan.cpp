// The source side of the check: a small reader of our own C++ that knows classes, their bases,
// the methods they declare, and function bodies, enough for the tree's own style. Comments and
// preprocessor lines are dropped; a string literal is kept only as whether it says "not built"
// (or "not installed"), so that braces inside texts never count.
#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "tests/protocol/unbuilt_defaults.h"

namespace unbuilt {

namespace {

// The marker a string literal that says a part is not built becomes.
const char kSaysMarker[] = "\"@@\"";

// The match ignores case, so "Chat is NOT BUILT yet" counts. The character passes through unsigned
// char because tolower is undefined for negative values.
bool SaysNotBuilt(const std::string& literal) {
    std::string lower(literal);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("not built") != std::string::npos ||
           lower.find("not installed") != std::string::npos;
}

// The code without comments and preprocessor lines, each string literal "@@" (says not
// built) or "", each character literal ' '.
std::string Simplify(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    // Stays true across leading blanks, so an indented # still begins a directive, while a # after
    // code on the same line does not.
    bool lineStart = true;
    while (i < text.size()) {
        const char c = text[i];
        if (lineStart && c == '#') {
            // A directive, with its continuation lines.
            while (i < text.size() && text[i] != '\n') {
                // A backslash before the newline steps over both, so the loop carries on through
                // the next line instead of ending the directive there.
                if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
                ++i;
            }
            // The closing newline is left for the branch below, which copies it and sets lineStart
            // for the next line.
            continue;
        }
        if (c == '\n') {
            lineStart = true;
            out += c;
            ++i;
            continue;
        }
        if (!std::isspace(static_cast<unsigned char>(c))) lineStart = false;
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 2;
            out += ' ';
            continue;
        }
        // An R that ends a longer word is not a raw string prefix, hence the look at the character
        // before it.
        if (c == 'R' && i + 1 < text.size() && text[i + 1] == '"' &&
            (i == 0 || !(std::isalnum(static_cast<unsigned char>(text[i - 1])) ||
                         text[i - 1] == '_'))) {
            const size_t open = text.find('(', i + 2);
            if (open != std::string::npos) {
                // The end of a raw string repeats its delimiter: for R"x(a)x" the text between the
                // quote and the parenthesis is x, so the search is for )x" and a plain quote
                // inside does not end the literal.
                const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
                const size_t end = text.find(close, open);
                const size_t stop = end == std::string::npos ? text.size() : end + close.size();
                out += SaysNotBuilt(text.substr(open, stop - open)) ? kSaysMarker : "\"\"";
                i = stop;
                continue;
            }
        }
        if (c == '"' || c == '\'') {
            size_t j = i + 1;
            // The scan also stops at a newline, so a quote without a partner cannot swallow the
            // lines that follow.
            while (j < text.size() && text[j] != c && text[j] != '\n') {
                // A backslash takes the next character with it, so an escaped quote does not end
                // the literal.
                if (text[j] == '\\') ++j;
                ++j;
            }
            const std::string literal = text.substr(i + 1, j > i + 1 ? j - i - 1 : 0);
            if (c == '"') {
                out += SaysNotBuilt(literal) ? kSaysMarker : "\"\"";
            } else {
                // The content goes because '{' or ';' as a character would otherwise be counted as
                // a brace or a statement end by ReadFile.
                out += "' '";
            }
            i = j + 1;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// A text of blanks alone gives an empty string, as a then meets b. Callers rely on that to tell
// that nothing is left.
std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Finds whole words only: "enum" is not found in "enumerate", yet a later occurrence standing
// alone in the same text still is.
bool HasWord(const std::string& text, const std::string& word) {
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const bool before = at == 0 || !IsWordChar(text[at - 1]);
        const bool after = at + word.size() >= text.size() || !IsWordChar(text[at + word.size()]);
        if (before && after) return true;
    }
    return false;
}

// The function-like macros a file defines, expanded where the file invokes them (parameters
// replaced as words; no # or ##): a file may define its defaults through a macro.
std::string ExpandLocalMacros(const std::string& text) {
    struct Macro {
        std::vector<std::string> params;
        std::string body;
    };
    std::map<std::string, Macro> macros;
    std::string rest;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::string directive = line;
        // Joins a continued line with its successors, a space for each backslash, so a macro body
        // spread over several lines is held as one string.
        while (!directive.empty() && directive.back() == '\\' && std::getline(lines, line))
            directive = directive.substr(0, directive.size() - 1) + " " + line;
        size_t at = directive.find_first_not_of(" \t");
        if (at != std::string::npos && directive.compare(at, 7, "#define") == 0) {
            // For a bare #define both at and end are npos, so the tests below fail and the line is
            // passed on as it stands.
            at = directive.find_first_not_of(" \t", at + 7);
            size_t end = at;
            while (end < directive.size() && IsWordChar(directive[end]))
                ++end;
            // Only a parenthesis directly after the name makes a macro function-like. In "#define
            // X (1)" a blank comes first, so the line stays in the text and Simplify drops it
            // later as a directive.
            if (end < directive.size() && directive[end] == '(') {
                const size_t close = directive.find(')', end);
                if (close != std::string::npos) {
                    Macro macro;
                    std::istringstream params(directive.substr(end + 1, close - end - 1));
                    std::string param;
                    while (std::getline(params, param, ','))
                        macro.params.push_back(Trim(param));
                    macro.body = directive.substr(close + 1);
                    macros[directive.substr(at, end - at)] = macro;
                    // The definition is taken out of the text, since its own name and parenthesis
                    // would otherwise be found below as an invocation.
                    rest += "\n";
                    continue;
                }
            }
        }
        rest += directive + "\n";
    }
    for (const auto& [name, macro] : macros) {
        for (size_t at = rest.find(name); at != std::string::npos; at = rest.find(name, at + 1)) {
            // Counts as an invocation only when the name is a whole word and the parenthesis
            // follows it without a blank.
            if ((at > 0 && IsWordChar(rest[at - 1])) || at + name.size() >= rest.size() ||
                rest[at + name.size()] != '(')
                continue;
            // The arguments, split at the commas outside parentheses and texts.
            std::vector<std::string> args(1);
            // Counts the parentheses opened inside the arguments. M(f(a, b), c) has two arguments,
            // f(a, b) and c: the first comma is met at depth 1 and kept, the second at depth 0 and
            // splits.
            int depth = 0;
            size_t i = at + name.size() + 1;
            for (char quote = 0; i < rest.size(); ++i) {
                const char c = rest[i];
                if (quote) {
                    if (c == '\\') args.back() += rest[i++];
                    else if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '(') {
                    ++depth;
                } else if (c == ')') {
                    // At depth 0 this is the invocation's own closing parenthesis. The loop leaves
                    // i on it, and the replacement below needs that position.
                    if (depth-- == 0) break;
                } else if (c == ',' && depth == 0) {
                    args.emplace_back();
                    continue;
                }
                args.back() += c;
            }
            std::string body = macro.body;
            for (size_t p = 0; p < macro.params.size() && p < args.size(); ++p) {
                const std::string& param = macro.params[p];
                const std::string value = Trim(args[p]);
                size_t b = body.find(param);
                while (b != std::string::npos) {
                    const bool word = (b == 0 || !IsWordChar(body[b - 1])) &&
                                      (b + param.size() >= body.size() ||
                                       !IsWordChar(body[b + param.size()]));
                    // A parameter name inside a longer word is left alone: with parameter T, the T
                    // in Text stays.
                    if (!word) {
                        b = body.find(param, b + 1);
                        continue;
                    }
                    body.replace(b, param.size(), value);
                    // The search resumes behind the inserted value. If x is replaced by x + 1,
                    // starting again at the same place would find the new x and never finish.
                    b = body.find(param, b + value.size());
                }
            }
            // Replaces everything from the macro's name to the closing parenthesis, both included:
            // with at = 10 and i = 17 that is 8 characters.
            rest.replace(at, i + 1 - at, body);
        }
    }
    return rest;
}

// The head of a statement without the access labels before it.
std::string WithoutAccessLabels(std::string head) {
    // ReadFile cuts statements only at braces and semicolons, so a label stays attached to the
    // declaration after it: "public: void A()" must become "void A()". The loop runs again after
    // each removal because labels may follow one another.
    for (bool again = true; again;) {
        again = false;
        head = Trim(head);
        for (const std::string label : {"public", "private", "protected"}) {
            if (head.rfind(label, 0) != 0) continue;
            const std::string rest = Trim(head.substr(label.size()));
            if (rest.size() >= 1 && rest[0] == ':' && (rest.size() == 1 || rest[1] != ':')) {
                head = rest.substr(1);
                again = true;
            }
        }
    }
    return head;
}

// The last identifier of a possibly qualified, possibly templated name.
std::string LastComponent(const std::string& name) {
    // The depth rises before the character is kept and falls after, so the angle brackets go
    // together with what they enclose: "ns::Box<a::B>" becomes "ns::Box" and then "Box". Removing
    // them first keeps the :: inside the arguments from being taken for the last one.
    int depth = 0;
    std::string plain;
    for (char c : name) {
        if (c == '<') ++depth;
        if (depth == 0) plain += c;
        if (c == '>') --depth;
    }
    const size_t colon = plain.rfind("::");
    return Trim(colon == std::string::npos ? plain : plain.substr(colon + 2));
}

// The name before the first parenthesis of the head ("A::B", "~B", "B"), empty when there is
// none or it is an operator.
std::string NameBeforeParenthesis(const std::string& head) {
    const size_t paren = head.find('(');
    if (paren == std::string::npos) return {};
    size_t end = paren;
    while (end > 0 && std::isspace(static_cast<unsigned char>(head[end - 1])))
        --end;
    size_t start = end;
    // Walks back over word characters, colons and tildes, so "void A::B(int)" gives "A::B" and a
    // destructor keeps its tilde.
    while (start > 0 && (IsWordChar(head[start - 1]) || head[start - 1] == ':' ||
                         head[start - 1] == '~'))
        --start;
    const std::string found = head.substr(start, end - start);
    // For "operator()(" the word found is "operator" itself, and for "operator==(" nothing is
    // found; both give an empty name.
    if (found.empty() || found.find("operator") != std::string::npos) return {};
    if (std::isdigit(static_cast<unsigned char>(found[0])) || found[0] == ':') return {};
    return found;
}

// One function body as read: cls is empty for a free function, name carries no qualifier, and body
// includes both braces.
struct Function {
    std::string file;
    std::string cls;
    std::string name;
    std::string body;
};

// One open brace. kOther stands for whatever declares nothing of interest here: blocks within
// functions, enums, initialisers and classes without a name.
struct Scope {
    enum Kind { kNamespace, kClass, kFunction, kOther } kind;
    std::string name;   // the class's
    size_t open = 0;    // where its brace stands
    Function function;  // for a function body
};

// The class of a head "class A : public B, C<D>" and its bases, or false for a head of another
// kind.
bool ReadClassHead(const std::string& head, std::string& name, std::vector<std::string>& bases) {
    // A parenthesis means the head belongs to a function, even if it mentions a struct as its
    // return type. An enum class must not be taken for a class.
    if (HasWord(head, "enum") || head.find('(') != std::string::npos) return false;
    size_t keyword = std::string::npos;
    for (const std::string word : {"class", "struct"}) {
        for (size_t at = head.find(word); at != std::string::npos; at = head.find(word, at + 1)) {
            const bool before = at == 0 || std::isspace(static_cast<unsigned char>(head[at - 1])) ||
                                head[at - 1] == '>';
            const bool after = at + word.size() < head.size() &&
                               std::isspace(static_cast<unsigned char>(head[at + word.size()]));
            // The last keyword in the head wins, since template parameters come before the class:
            // in "template <class T, class U> struct Pair" the position first lands behind "class"
            // of U and then moves on behind "struct".
            if (before && after && (keyword == std::string::npos || at > keyword))
                keyword = at + word.size();
        }
    }
    if (keyword == std::string::npos) return false;
    size_t at = keyword;
    while (at < head.size() && std::isspace(static_cast<unsigned char>(head[at])))
        ++at;
    const size_t nameStart = at;
    while (at < head.size() && IsWordChar(head[at]))
        ++at;
    name = head.substr(nameStart, at - nameStart);
    if (name.empty()) return false;
    std::string rest = Trim(head.substr(at));
    if (rest.rfind("final", 0) == 0) rest = Trim(rest.substr(5));
    if (rest.empty()) return true;
    // After the name only a single colon may follow. This turns away a variable such as "struct
    // Point origin" before its initialiser, and a qualified name such as "struct A::B".
    if (rest[0] != ':' || (rest.size() > 1 && rest[1] == ':')) return false;
    int depth = 0;
    std::string current;
    // The added comma closes the last base. Commas within angle brackets do not split, so "public
    // B, C<D, E>" gives B and C.
    for (char c : rest.substr(1) + ",") {
        if (c == '<') ++depth;
        if (c == '>') --depth;
        if (c == ',' && depth == 0) {
            std::string base = Trim(current);
            for (const std::string word : {"public ", "private ", "protected ", "virtual "})
                if (base.rfind(word, 0) == 0) base = Trim(base.substr(word.size()));
            if (!base.empty()) bases.push_back(LastComponent(base));
            current.clear();
        } else {
            current += c;
        }
    }
    return true;
}

void ReadFile(const std::string& file, const std::string& text, SourceModel& model,
              std::vector<Function>& functions) {
    // Macros come first, because Simplify drops the directives that define them. It also means
    // that a text passed to a macro is in its final place when Simplify checks what it says.
    const std::string code = Simplify(ExpandLocalMacros(text));
    std::vector<Scope> scopes;
    // Offset where the current statement begins. It moves behind each brace and semicolon, so the
    // text from here to the next such character is the head to be judged.
    size_t statement = 0;
    // Within a function body or another plain brace no head is read, so every brace there becomes
    // kOther. Classes local to a function are therefore not recorded.
    auto inCode = [&] {
        return !scopes.empty() &&
               (scopes.back().kind == Scope::kFunction || scopes.back().kind == Scope::kOther);
    };
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '{') {
            Scope scope{Scope::kOther, "", i, {}};
            if (!inCode()) {
                const std::string head = WithoutAccessLabels(code.substr(statement, i - statement));
                std::string name;
                std::vector<std::string> bases;
                if (ReadClassHead(head, name, bases)) {
                    scope.kind = Scope::kClass;
                    scope.name = name;
                    // Classes are keyed by their bare name, so those of the same name in different
                    // namespaces or files share one entry. The check below keeps a base from being
                    // listed twice.
                    SourceClass& cls = model.classes[name];
                    for (const std::string& b : bases)
                        if (std::find(cls.bases.begin(), cls.bases.end(), b) == cls.bases.end())
                            cls.bases.push_back(b);
                } else if (HasWord(head, "namespace") || head.rfind("extern", 0) == 0) {
                    // Such a brace does not count as code, so the declarations inside it are read
                    // as at the top level.
                    scope.kind = Scope::kNamespace;
                } else if (head.find('(') != std::string::npos &&
                           head.find('=') > head.find('(')) {
                    // Here the first parenthesis comes before any equals sign. "void F(int a = 0)"
                    // passes, "int x = F(" does not, and a head without an equals sign passes
                    // because npos is larger than any position.
                    const std::string qualified = NameBeforeParenthesis(head);
                    if (!qualified.empty()) {
                        scope.kind = Scope::kFunction;
                        scope.function.file = file;
                        // A definition outside its class, "void ns::A::B()", is split into class A
                        // and method B. It adds nothing to the class's declared set, which is
                        // filled from the class body alone.
                        const size_t colon = qualified.rfind("::");
                        if (colon != std::string::npos) {
                            scope.function.name = qualified.substr(colon + 2);
                            scope.function.cls = LastComponent(qualified.substr(0, colon));
                        } else {
                            scope.function.name = qualified;
                            // Only a body written inside the class also counts as a declaration.
                            // In a namespace cls stays empty and the function is a free one.
                            if (!scopes.empty() && scopes.back().kind == Scope::kClass) {
                                scope.function.cls = scopes.back().name;
                                SourceClass& cls = model.classes[scope.function.cls];
                                cls.declared.insert(qualified);
                                if (HasWord(head, "virtual") || HasWord(head, "override"))
                                    cls.virtuals.insert(qualified);
                            }
                        }
                    }
                }
            }
            // Pushed for every opening brace, whatever its kind, so that each closing brace takes
            // off its own partner.
            scopes.push_back(scope);
            statement = i + 1;
        } else if (c == '}') {
            if (!scopes.empty()) {
                Scope scope = scopes.back();
                scopes.pop_back();
                if (scope.kind == Scope::kFunction) {
                    // The function is recorded when its brace closes, with everything nested in
                    // it, so calls and texts within inner blocks and lambdas belong to it.
                    scope.function.body = code.substr(scope.open, i - scope.open + 1);
                    functions.push_back(scope.function);
                }
            }
            statement = i + 1;
        } else if (c == ';') {
            if (!scopes.empty() && scopes.back().kind == Scope::kClass) {
                const std::string head = WithoutAccessLabels(code.substr(statement, i - statement));
                // Friend and using lines declare no method of this class. The order of parenthesis
                // and equals sign lets "void F() = 0" through and keeps out a field such as "int a
                // = F()".
                if (head.rfind("friend", 0) != 0 && head.rfind("using", 0) != 0 &&
                    head.find('(') != std::string::npos && head.find('(') < head.find('=')) {
                    const std::string name = NameBeforeParenthesis(head);
                    if (!name.empty() && name.find("::") == std::string::npos) {
                        SourceClass& cls = model.classes[scopes.back().name];
                        cls.declared.insert(name);
                        if (HasWord(head, "virtual") || HasWord(head, "override"))
                            cls.virtuals.insert(name);
                    }
                }
            }
            statement = i + 1;
        }
    }
}

// The file pair a file belongs to: its path without the extension.
std::string PairOf(const std::string& file) {
    // Both a/b.h and a/b.cpp give a/b, which lets a default in the header find a helper defined in
    // the source file.
    const size_t dot = file.rfind('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

// A textual test for an unqualified or ::-qualified call. After a dot or an arrow the name belongs
// to some other object's method and is not counted; blanks before the parenthesis are allowed.
bool Calls(const std::string& body, const std::string& name) {
    for (size_t at = body.find(name); at != std::string::npos; at = body.find(name, at + 1)) {
        const bool startsWord =
            at == 0 || !(std::isalnum(static_cast<unsigned char>(body[at - 1])) ||
                         body[at - 1] == '_' || body[at - 1] == '.' ||
                         (body[at - 1] == '>' && at >= 2 && body[at - 2] == '-'));
        size_t after = at + name.size();
        while (after < body.size() && std::isspace(static_cast<unsigned char>(body[after])))
            ++after;
        if (startsWord && after < body.size() && body[after] == '(') return true;
    }
    return false;
}

bool IsVirtual(const SourceModel& model, const std::string& cls, const std::string& method,
               int depth = 0) {
    const auto it = model.classes.find(cls);
    // The depth limit ends the walk where base names form a circle. Names are kept without
    // namespaces, so "class A : public other::A" makes A its own base.
    if (it == model.classes.end() || depth > 32) return false;
    if (it->second.virtuals.count(method)) return true;
    // Looking at the bases too finds an override written without either keyword, since the base
    // that introduced the method has it as virtual.
    for (const std::string& base : it->second.bases)
        if (IsVirtual(model, base, method, depth + 1)) return true;
    return false;
}

SourceModel Build(const std::vector<std::pair<std::string, std::string>>& files) {
    SourceModel model;
    std::vector<Function> functions;
    // All files are read before anything is judged, because a class and the bodies of its methods
    // may stand in different files.
    for (const auto& [file, text] : files)
        ReadFile(file, text, model, functions);
    // A function says it is not built when its body holds such a text, or calls a function
    // that says so: one of its own file pair, or one whose name says it (LogNotBuiltOnce).
    std::map<std::string, std::vector<size_t>> byPair;
    for (size_t i = 0; i < functions.size(); ++i)
        byPair[PairOf(functions[i].file)].push_back(i);
    // A function joins the work list only when its flag turns true, so it is handled at most once
    // and the loop below ends even when functions call each other.
    std::vector<bool> says(functions.size(), false);
    std::vector<size_t> work;
    for (size_t i = 0; i < functions.size(); ++i) {
        if (functions[i].body.find(kSaysMarker) == std::string::npos) continue;
        says[i] = true;
        work.push_back(i);
    }
    std::vector<size_t> everyone(functions.size());
    for (size_t i = 0; i < everyone.size(); ++i)
        everyone[i] = i;
    // The search goes by name alone, so another function with the same name would find the same
    // callers again.
    std::set<std::string> namesDone;
    while (!work.empty()) {
        const size_t j = work.back();
        work.pop_back();
        // The name by itself marks nothing: a function reaches this list only after its body was
        // found to say so. The name just widens the search for callers from the file pair to all
        // files.
        const bool anywhere = functions[j].name.find("NotBuilt") != std::string::npos;
        // A name said not built anywhere is looked for once.
        if (anywhere && !namesDone.insert(functions[j].name).second) continue;
        const std::vector<size_t>& candidates =
            anywhere ? everyone : byPair[PairOf(functions[j].file)];
        for (size_t i : candidates) {
            if (says[i] || !Calls(functions[i].body, functions[j].name)) continue;
            // The caller now says it as well and its own callers are looked for in turn. If Log
            // holds the text, F calls Log and G calls F in one file pair, all three end up marked.
            says[i] = true;
            work.push_back(i);
        }
    }
    for (size_t i = 0; i < functions.size(); ++i) {
        const Function& f = functions[i];
        // Helpers and non-virtual methods served only to pass the mark along and are dropped here.
        // Overloads share one key, so the file kept is that of the last one read.
        if (!says[i] || f.cls.empty() || !IsVirtual(model, f.cls, f.name)) continue;
        model.notBuiltDefaults[f.cls + "::" + f.name] = f.file;
    }
    return model;
}

// A path of classes from `from` up to `to` (both included), or empty.
std::vector<std::string> PathUp(const SourceModel& model, const std::string& from,
                                const std::string& to, int depth = 0) {
    // Equal names match even if the model does not know the class, so a class always has a path to
    // itself.
    if (from == to) return {from};
    const auto it = model.classes.find(from);
    if (it == model.classes.end() || depth > 32) return {};
    // The first base that leads to the goal decides. With C derived from B and B from A, the path
    // from C to A is C, B, A; callers also use an empty result as the answer that one class does
    // not derive from the other.
    for (const std::string& base : it->second.bases) {
        std::vector<std::string> rest = PathUp(model, base, to, depth + 1);
        if (!rest.empty()) {
            rest.insert(rest.begin(), from);
            return rest;
        }
    }
    return {};
}

// The classes below `cls` that no class derives from: the kinds of an object hierarchy.
std::vector<std::string> LeavesBelow(const SourceModel& model, const std::string& cls) {
    // Every name that serves as a base anywhere. A class missing from this set has nothing derived
    // from it, so with Leaf under Mid under cls only Leaf is returned.
    std::set<std::string> bases;
    for (const auto& [name, c] : model.classes)
        bases.insert(c.bases.begin(), c.bases.end());
    std::vector<std::string> out;
    for (const auto& [name, c] : model.classes)
        if (!bases.count(name) && name != cls && !PathUp(model, name, cls).empty())
            out.push_back(name);
    return out;
}

}  // namespace

std::string PlainClassName(const char* mangled) {
    int status = 0;
    // __cxa_demangle returns memory from malloc that the caller owns, hence std::free as the
    // deleter.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                std::free);
    // If demangling fails, the name is used as it was given. LastComponent then takes off
    // namespaces and template arguments, which gives the form the model uses as its key.
    return LastComponent(status == 0 && name ? name.get() : mangled);
}

SourceModel ReadSources(const std::filesystem::path& root, const std::vector<std::string>& folders) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& folder : folders) {
        // Without an error code argument a folder that does not exist throws, so a mistyped folder
        // cannot pass as one without findings.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            files.emplace_back(std::filesystem::relative(entry.path(), root).string(), text.str());
        }
    }
    // Directory iteration has no fixed order. Sorting makes the result repeatable where the order
    // matters, as for the file kept for overloaded defaults.
    std::sort(files.begin(), files.end());
    return Build(files);
}

SourceModel ReadTexts(const std::map<std::string, std::string>& files) {
    // The map is already ordered by name, so the files come in sorted order here too.
    return Build(std::vector<std::pair<std::string, std::string>>(files.begin(), files.end()));
}

Findings FindDefaultsInForce(const SourceModel& model, const std::vector<InstalledService>& rows) {
    Findings out;
    for (const auto& [qualified, file] : model.notBuiltDefaults) {
        // The key holds a single "::", since Build joins a bare class name and a bare method name.
        const size_t colon = qualified.find("::");
        const std::string cls = qualified.substr(0, colon);
        const std::string method = qualified.substr(colon + 2);
        // The row of the interface the class implements (the class itself or a base).
        bool hasRow = false;
        for (const InstalledService& row : rows) {
            // A row applies when the class with the default is the row's interface or derives from
            // it, so defaults in a class between the interface and the installed one are checked
            // as well.
            if (PathUp(model, cls, row.interfaceName).empty()) continue;
            hasRow = true;
            std::vector<std::string> installed = {row.installedClass};
            // The leaves are taken below the class that has the default, not below the row's
            // interface, because only classes derived from it can inherit that default.
            if (row.installedClass == kEveryLeaf) installed = LeavesBelow(model, cls);
            for (const std::string& made : installed) {
                // The installed class's own methods down to the class with the default.
                const std::vector<std::string> path = PathUp(model, made, cls);
                if (path.empty()) continue;  // the game's object is no such class
                bool overridden = false;
                // The last entry of the path is the class with the default and is left out. For
                // the path C, B, A a declaration in C or B replaces A's default; when the
                // installed class is the one with the default, the loop does not run and the
                // default is in force.
                for (size_t i = 0; i + 1 < path.size(); ++i) {
                    const auto it = model.classes.find(path[i]);
                    // Uses the declared set rather than the virtual one, so an override without a
                    // keyword counts. Methods are compared by name only, without their parameters.
                    overridden |=
                        it != model.classes.end() && it->second.declared.count(method) > 0;
                }
                if (!overridden) out.inForce.insert(qualified);
            }
        }
        // Set apart from inForce: with no row that reaches this class, nothing is known about
        // which object the game uses for it.
        if (!hasRow) out.withoutRow.insert(cls);
    }
    return out;
}

}  // namespace unbuilt
