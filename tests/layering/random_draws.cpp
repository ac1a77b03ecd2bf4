/*
 * Finds pairs of random draws whose evaluation order C++ leaves open, such as two draws passed as
 * arguments to one call. Source text is cut into a flat token list in which brackets link to their
 * partners and tokens to their enclosing group. Calls that look like draws are picked out by name,
 * and each neighbouring pair is tested for an operator, separator or block boundary that orders
 * it. Pairs with none become messages carrying a line number and an excerpt. The tree-wide entry
 * point runs the same text check on each listed source file and prefixes the path.
 */
#include "layering/random_draws.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include "layering/source_tree.h"

namespace fs = std::filesystem;

namespace source_rules {

namespace {

// Both links are indexes into the same vector rather than pointers, so they stay valid while it is
// copied or moved, but inserting or erasing a token would break them.
struct Token {
    std::string text;
    int line = 0;
    int parent = -1;  // the index of the opening bracket of the group holding it; -1 at file level
    int match = -1;   // for a bracket, the index of its partner
};

// The cast matters: the cctype functions are undefined for negative values, which a plain char can
// hold for non-ASCII bytes.
bool IsIdentStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsIdentChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Skips a string or character literal that starts at `i` (its opening quote); raw strings
// run to their own closing delimiter.
size_t SkipLiteral(const std::string& s, size_t i, bool raw, int& line) {
    const char quote = s[i];
    if (raw) {
        const size_t open = s.find('(', i);
        if (open == std::string::npos) return s.size();
        // The delimiter is whatever stands between the quote and the parenthesis, so for
        // R"x(a"b)x" the text searched for is )x" and the inner quote doesn't end the literal.
        const std::string close = ")" + s.substr(i + 1, open - i - 1) + "\"";
        const size_t end = s.find(close, open);
        const size_t stop = end == std::string::npos ? s.size() : end + close.size();
        line += static_cast<int>(std::count(s.begin() + static_cast<long>(i),
                                            s.begin() + static_cast<long>(stop), '\n'));
        return stop;
    }
    for (++i; i < s.size(); ++i) {
        // The escaped character is stepped over together with its backslash, so an escaped quote
        // can't close the literal.
        if (s[i] == '\\') {
            ++i;
            continue;
        }
        if (s[i] == quote || s[i] == '\n') return i + 1;
    }
    return s.size();
}

std::vector<Token> Tokenize(const std::string& s) {
    // The first match wins, so the three-character operators must stay ahead of their own
    // prefixes: with "<<" listed first, "<<=" would split into a shift and "=".
    static const char* const kLong[] = {"<<=", ">>=", "&&", "||", "::", "->", "<<", ">>",
                                        "==",  "!=",  "<=", ">=", "+=", "-=", "*=", "/=",
                                        "%=",  "&=",  "|=", "^=", "++", "--"};
    std::vector<Token> tokens;
    int line = 1;
    // True until something other than whitespace appears on the line, so an indented # still
    // counts as a directive.
    bool lineStart = true;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\n') {
            ++line;
            lineStart = true;
            ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (c == '#' && lineStart) {  // a preprocessor line, with its continuations
            // Stops on the newline without consuming it, leaving the main loop to count it and set
            // lineStart again. Macro bodies therefore yield no tokens, and draws inside them
            // aren't examined.
            while (i < s.size() && s[i] != '\n') {
                if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\n') {
                    ++line;
                    ++i;
                }
                ++i;
            }
            continue;
        }
        lineStart = false;
        if (s.compare(i, 2, "//") == 0) {
            i = s.find('\n', i);
            if (i == std::string::npos) i = s.size();
            continue;
        }
        if (s.compare(i, 2, "/*") == 0) {
            const size_t end = s.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? s.size() : end + 2;
            line += static_cast<int>(std::count(s.begin() + static_cast<long>(i),
                                                s.begin() + static_cast<long>(stop), '\n'));
            i = stop;
            continue;
        }
        // Literals produce no token, so a draw's name inside a string is never taken for a call.
        if (c == '"' || c == '\'') {
            i = SkipLiteral(s, i, false, line);
            continue;
        }
        if (IsIdentStart(c)) {
            size_t end = i;
            while (end < s.size() && IsIdentChar(s[end]))
                ++end;
            const std::string word = s.substr(i, end - i);
            // An encoding prefix or a raw string's R belongs to the literal after it.
            if (end < s.size() && s[end] == '"' &&
                (word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR")) {
                i = SkipLiteral(s, end, true, line);
                continue;
            }
            if (end < s.size() && (s[end] == '"' || s[end] == '\'') &&
                (word == "u8" || word == "u" || word == "U" || word == "L")) {
                i = SkipLiteral(s, end, false, line);
                continue;
            }
            tokens.push_back({word, line});
            i = end;
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            size_t end = i;
            // Taking the quote here keeps a digit separator, as in 1'000, from being read as the
            // start of a character literal.
            while (end < s.size() && (IsIdentChar(s[end]) || s[end] == '.' || s[end] == '\''))
                ++end;
            tokens.push_back({s.substr(i, end - i), line});
            i = end;
            continue;
        }
        std::string op(1, c);
        for (const char* longer : kLong) {
            if (s.compare(i, std::char_traits<char>::length(longer), longer) == 0) {
                op = longer;
                break;
            }
        }
        tokens.push_back({op, line});
        i += op.size();
    }
    // The groups: each token's enclosing opener, each bracket's partner. A closer sits at
    // the level of its opener.
    std::vector<int> open;
    for (int k = 0; k < static_cast<int>(tokens.size()); ++k) {
        Token& t = tokens[static_cast<size_t>(k)];
        const bool closer = t.text == ")" || t.text == "]" || t.text == "}";
        if (closer && !open.empty()) {
            const int opener = open.back();
            open.pop_back();
            t.match = opener;
            tokens[static_cast<size_t>(opener)].match = k;
        }
        // Must come after the pop and before the push, so that both brackets of a pair get the
        // group outside them as parent. InOrder relies on this to see them at the level it scans.
        t.parent = open.empty() ? -1 : open.back();
        if (t.text == "(" || t.text == "[" || t.text == "{") open.push_back(k);
    }
    return tokens;
}

// Goes by spelling alone: the name must be followed directly by `(`, which InOrder then counts on
// finding at the next index. SeedRandom contains "Random" and so has to be ruled out first.
bool IsDraw(const std::vector<Token>& tokens, size_t k) {
    const std::string& name = tokens[k].text;
    if (k + 1 >= tokens.size() || tokens[k + 1].text != "(") return false;
    if (name == "SeedRandom") return false;
    return name == "Rand" || name.find("Random") != std::string::npos ||
           name.rfind("RollDice", 0) == 0;
}

// Out-of-range indexes give an empty text that equals no keyword, so callers may look one or two
// tokens back without checking bounds. The static string keeps the returned reference valid.
const std::string& TextAt(const std::vector<Token>& tokens, int k) {
    static const std::string kNone;
    return k >= 0 && k < static_cast<int>(tokens.size()) ? tokens[static_cast<size_t>(k)].text
                                                         : kNone;
}

// A `{` that opens a block (a body, a scope, a class or namespace), not a braced list.
bool IsBlockBrace(const std::vector<Token>& tokens, int k) {
    const std::string& before = TextAt(tokens, k - 1);
    static const char* const kBlockBefore[] = {
        ")",   "]",     "{",        "}",        ";",     ":",       "else",     "do",
        "try", "const", "override", "noexcept", "final", "mutable", "namespace"};
    for (const char* b : kBlockBefore)
        if (before == b) return true;
    // A brace that is the very first token has nothing before it and counts as a block.
    if (k < 1) return true;
    // Catches a named type or namespace, as in `struct Name {`, where the keyword is two tokens
    // back.
    const std::string& twoBefore = TextAt(tokens, k - 2);
    return twoBefore == "struct" || twoBefore == "class" || twoBefore == "union" ||
           twoBefore == "enum" || twoBefore == "namespace";
}

// A `(` that opens the head of a control statement.
bool IsControlHead(const std::vector<Token>& tokens, int k) {
    const std::string& before = TextAt(tokens, k - 1);
    // `constexpr` stands directly before the parenthesis in `if constexpr (`.
    return before == "if" || before == "while" || before == "for" || before == "switch" ||
           before == "constexpr";
}

bool IsOneOf(const std::string& t, std::initializer_list<const char*> ops) {
    for (const char* op : ops)
        if (t == op) return true;
    return false;
}

// The comma is left out because its meaning depends on the group it stands in; InOrder decides
// that itself. Assignments count because C++17 evaluates the right operand before the left.
bool Sequences(const std::string& t) {
    return IsOneOf(t, {";", "&&", "||", "?", ":", "=",
                       "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>="});
}

// A shift orders its operands (a stream's chain of `<<`), but only when the two draws are
// its operands: a looser operator between them (`a << 15 | b`) makes them the operands of
// that one instead.
bool IsShift(const std::string& t) {
    return t == "<<" || t == ">>";
}

bool LooserThanShift(const std::string& t) {
    return IsOneOf(t, {"<", ">", "<=", ">=", "==", "!=", "&", "^", "|"});
}

// Whether something between the draws at `a` and `b` (a before b) puts them in order.
bool InOrder(const std::vector<Token>& tokens, int a, int b) {
    // A draw in the arguments of a drawing call is made before the call's own.
    const int arguments = a + 1;
    // The token after a draw is its opening parenthesis, so `b` before that one's partner means
    // nesting, as in `Rand(Rand(6))`.
    if (b < tokens[static_cast<size_t>(arguments)].match) return true;
    // The innermost group holding both.
    std::vector<int> chainA;
    // The groups around `a`, innermost first. Walking outward from `b`, the first group also found
    // here is the innermost shared one; -1 remains when they share only the file level.
    for (int g = tokens[static_cast<size_t>(a)].parent; g != -1;
         g = tokens[static_cast<size_t>(g)].parent)
        chainA.push_back(g);
    int common = -1;
    for (int g = tokens[static_cast<size_t>(b)].parent; g != -1;
         g = tokens[static_cast<size_t>(g)].parent) {
        if (std::find(chainA.begin(), chainA.end(), g) != chainA.end()) {
            common = g;
            break;
        }
    }
    const std::string& kind = TextAt(tokens, common);
    // Where a comma separates things evaluated in turn: braced lists, declarators, the clauses of
    // a control head. In `f(Rand(1), Rand(2))` the shared group is a plain call, so its comma
    // orders nothing and the pair is reported.
    const bool listLike =
        common == -1 || kind == "{" || (kind == "(" && IsControlHead(tokens, common));
    bool shifted = false;
    bool looser = false;
    for (int k = a + 1; k < b; ++k) {
        const Token& t = tokens[static_cast<size_t>(k)];
        // Tokens nested deeper belong to some operand's inside and say nothing about how the two
        // operands relate.
        if (t.parent != common) continue;
        if (Sequences(t.text)) return true;
        shifted = shifted || IsShift(t.text);
        looser = looser || LooserThanShift(t.text);
        if (t.text == "," && listLike) return true;
        if (t.text == "{" && IsBlockBrace(tokens, k)) return true;
        // Leaving or entering a block or a control head separates statements even without a
        // semicolon at this level: in `if (Rand(2)) Rand(6);` the head's closing parenthesis is
        // what orders the draws.
        if (t.text == "}" && t.match >= 0 && IsBlockBrace(tokens, t.match)) return true;
        if (t.text == "(" && IsControlHead(tokens, k)) return true;
        if (t.text == ")" && t.match >= 0 && IsControlHead(tokens, t.match)) return true;
    }
    // Decided only after the whole span is seen, since the looser operator may follow the shift.
    // `out << Rand(6) << Rand(6)` is ordered; `Rand(6) << 15 | Rand(6)` sets both flags and is
    // not.
    return shifted && !looser;
}

// The tokens of the expression around the two draws, for the message.
std::string Excerpt(const std::vector<Token>& tokens, int a, int b) {
    // Reaches at most 12 tokens back from the first draw, stopping at a statement or brace
    // boundary, and at most 12 past the second, stopping at a semicolon. Literals are missing from
    // the result because the tokenizer drops them.
    int from = a;
    while (from > 0 && from > a - 12 && tokens[static_cast<size_t>(from - 1)].text != ";" &&
           tokens[static_cast<size_t>(from - 1)].text != "{" &&
           tokens[static_cast<size_t>(from - 1)].text != "}")
        --from;
    int to = b;
    while (to + 1 < static_cast<int>(tokens.size()) && to < b + 12 &&
           tokens[static_cast<size_t>(to + 1)].text != ";")
        ++to;
    std::string text;
    for (int k = from; k <= to; ++k) {
        if (!text.empty()) text += ' ';
        text += tokens[static_cast<size_t>(k)].text;
    }
    return text;
}

}  // namespace

std::vector<std::string> UnorderedDrawsIn(const std::string& text) {
    const std::vector<Token> tokens = Tokenize(text);
    std::vector<int> draws;
    for (size_t k = 0; k < tokens.size(); ++k)
        if (IsDraw(tokens, k)) draws.push_back(static_cast<int>(k));
    std::vector<std::string> found;
    // Compares neighbours only, so `f(Rand(1), Rand(2), Rand(3))` gives two findings, not three.
    // Writing the bound as `n + 1 <` avoids the unsigned wraparound that `size() - 1` would have
    // with no draws.
    for (size_t n = 0; n + 1 < draws.size(); ++n) {
        if (InOrder(tokens, draws[n], draws[n + 1])) continue;
        // The line reported is that of the pair's first draw.
        found.push_back(std::to_string(tokens[static_cast<size_t>(draws[n])].line) + ": " +
                        Excerpt(tokens, draws[n], draws[n + 1]));
    }
    return found;
}

std::vector<std::string> FindUnorderedDraws(const fs::path& root) {
    std::vector<std::string> found;
    for (const fs::path& path :
         source_tree::SourceFiles(root, {"platform", "core", "server", "script", "client", "movie",
                                         "app", "tools", "tests", "bench", "fuzz"})) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // Relative paths with forward slashes make the messages the same on every platform and
        // wherever the root lies.
        const std::string file = fs::relative(path, root).generic_string();
        for (const std::string& f : UnorderedDrawsIn(text.str()))
            found.push_back(file + ":" + f);
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace source_rules
