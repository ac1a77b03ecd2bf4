/*
 * Runs small text scripts that place objects and edit terrain for a player. RunEScriptForPlayer
 * wraps the player in a world object, and RunEScript hands that to a reader, which loads the
 * script through it, splits it into lines and executes those that start with '@'. Branches, loops
 * and jumps work by moving the line counter, which ReadLine advances. A nested script gets its own
 * reader with copied variables but shares the line budget and depth. Errors go through Fail, which
 * tells the player and sets a stop flag that Run checks before the next line.
 */
#include "server/admin/escript.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/archive.h"
#include "core/next_word.h"
#include "platform/random.h"
#include "script/runtime/triggers.h"
#include "server/admin/live_edits.h"
#include "server/admin/world_building.h"
#include "server/net/speech/speech.h"
#include "server/world/items/item.h"
#include "server/world/map/sector_grid.h"
#include "server/world/map/tile_data.h"
#include "server/world/objects/base_object.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/world_bounds.h"
#include "server/world/players/player.h"

namespace {

constexpr char kScriptDirectory[] = "../.rundir/escripts/";
constexpr size_t kNestedNameBytes = 104;  // the first word of ESCRIPT, lower-cased

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Compares ignoring ASCII case, for command names, variable names and labels alike.
bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// Written as plain comparisons because std::isspace is undefined for a negative char, which script
// text can contain.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A run of decimal digits from `at`, wrapping at 32 bits.
s32 ReadDigits(std::string_view text, size_t& at) {
    // Unsigned, so a long run wraps instead of overflowing: 4294967297 reads as 1. With no digit
    // at the position the result is 0 and the position stays put, which Assign has to allow for.
    u32 value = 0;
    while (at < text.size() && IsDigit(text[at]))
        value = value * 10u + static_cast<u32>(text[at++] - '0');
    return static_cast<s32>(value);
}

// atoi's reading of a word (sign and digits), wrapping at 32 bits.
s32 WordValue(const char* word) {
    std::string_view text(word);
    size_t at = 0;
    bool negative = false;
    // One sign at most is taken, so "-12" gives -12 but "--5" gives 0.
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    const u32 value = static_cast<u32>(ReadDigits(text, at));
    return static_cast<s32>(negative ? 0u - value : value);
}

// The name becomes part of a file path in EScriptPath, so separators and ".." are refused wherever
// they stand; "a..b" is refused too. An empty name passes here and is turned down by
// ReadEScriptFile.
bool IsSafeName(const std::string& name) {
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

// A '%' variable uses value and a '$' variable uses list. The kind is part of the identity, so %A%
// and $A$ are two variables.
struct Variable {
    std::string name;
    char kind = '%';
    s32 value = 0;
    std::vector<s32> list;

    // Reading a list draws one of its numbers afresh each time, so two reads of the same variable
    // can differ. An empty list reads as 0.
    s32 GetValue() const {
        if (kind == '%') return value;
        if (list.empty()) return 0;
        // The cast comes before the remainder so that the index cannot be negative.
        return list[static_cast<size_t>(platform::Rand()) % list.size()];
    }
};

// A piece of text enclosed by the same character on both sides; that character is the kind. The
// text is a view, usable only while the line or argument it was cut from exists.
struct Token {
    char kind = '\0';
    std::string_view text;
};

// What every run started by one call shares: the line budget and the nesting depth. Either
// limit passed ends every run of the call, the outer ones too.
struct RunBudget {
    // Counted down by ReadLine, so lines passed over while skipping a block or searching for a
    // label cost as much as executed ones.
    long linesLeft = kEScriptMaxLinesARun;
    bool exhausted = false;
    bool tooDeep = false;
    int depth = 0;
    bool Ended() const { return exhausted || tooDeep; }
};

// Offsets into text_, turned into a view when the line is read.
struct Line {
    size_t start;
    size_t length;
};

// One run of one script. Use a new reader for each run: Run appends to the line table and does not
// reset the line counter or the open loops. The world and the budget are held by reference and
// must outlive the reader.
class EScriptReader {
public:
    EScriptReader(EScriptWorld& world, RunBudget& budget) : world_(world), budget_(budget) {}

    void Run(const std::string& name, const char* arguments, int x, int y, int z);
    // Copies by value, so what a nested script assigns never reaches the script that started it.
    void CopyVariables(const EScriptReader& from) { variables_ = from.variables_; }

private:
    // Errors and messages.
    void Fail(const char* error);
    void Tell(const std::string& text) { world_.Tell(text.c_str()); }

    // Lines and tokens.
    bool ReadLine(std::string_view& line);
    bool ReadToken(std::string_view text, size_t& at, Token& token);
    static std::string_view CommandArgument(std::string_view line, size_t afterCommand);

    // Variables and values.
    Variable* Find(char kind, std::string_view name);
    Variable* FindOrMake(char kind, std::string_view name);
    void SetInt(const char* name, s32 value);
    s32 Evaluate(const Token& token);
    s32 EvaluateExpression(std::string_view text);
    bool ReadValue(std::string_view args, size_t& at, s32& value);

    // Commands.
    void Execute(std::string_view line);
    void Assign(std::string_view args);
    void NewObject(std::string_view args);
    void RandomJump(std::string_view args);
    void If(std::string_view args, bool whenTrue);
    void While(std::string_view args, bool whenTrue);
    void EndLoop();
    void Nested(std::string_view args);
    void GetTerrain(std::string_view args, bool altitude);
    void SetTerrain(std::string_view args, bool altitude);
    void PrintVars(std::string_view args);
    void LoadTerrainScript(std::string_view args);
    // Skips lines up to the close of the block (nested opens count up); false at the file's
    // end.
    bool SkipBlock(const char* open1, const char* open2, const char* close);

    EScriptWorld& world_;
    RunBudget& budget_;
    // The views handed out by ReadLine point into this string, so it must not change while lines
    // are being executed.
    std::string text_;
    std::vector<Line> lines_;
    size_t next_ = 0;  // the line counter: lines read since the start or the last rewind
    std::vector<Variable> variables_;
    // For each open loop, the line counter just after its WHILE line was read, which is one more
    // than that line's index.
    std::vector<size_t> loops_;
    // The last command line read, shown with every error: empty until a line is read, so an
    // error before it (the script cannot be opened) shows empty brackets.
    std::string current_;
    // Ends the run before the next line. It does not interrupt the command in progress.
    bool stopped_ = false;
    int x_ = 0, y_ = 0, z_ = 0;  // the player's place
};

// Only marks the run as stopped. The calling command carries on until it returns, so it must
// return by itself where going on would do harm.
void EScriptReader::Fail(const char* error) {
    stopped_ = true;
    Tell(std::string("EScr: ") + error + " [" + current_ + "]");
}

// False means the end of the script, a spent budget or an overlong line. Callers tell the first
// from the others by stopped_, which is set only for the latter two.
bool EScriptReader::ReadLine(std::string_view& line) {
    if (next_ >= lines_.size()) return false;
    if (budget_.linesLeft <= 0) {
        // The flag is shared by the nested runs, so the message goes out once for the whole call.
        if (!budget_.exhausted) {
            budget_.exhausted = true;
            Fail("more than 1000000 lines read in one run");
        }
        stopped_ = true;
        return false;
    }
    --budget_.linesLeft;
    const Line& l = lines_[next_++];
    line = std::string_view(text_).substr(l.start, l.length);
    // Measured before the indentation is removed, so leading spaces count towards the limit. The
    // cut line becomes the current one so that the error shows the offending text.
    if (line.size() > static_cast<size_t>(kEScriptMaxLine)) {
        current_ = std::string(line.substr(0, kEScriptMaxLine));
        Fail("line longer than 255 characters");
        return false;
    }
    // Lets indented commands and labels be recognised by their first character.
    while (!line.empty() && IsSpace(line.front()))
        line.remove_prefix(1);
    return true;
}

// Reads the next enclosed piece and moves the position past its closing character. From position 0
// of "%X% #5#" it yields kind '%', text "X" and position 3. A missing piece or a missing closing
// character fails the run.
bool EScriptReader::ReadToken(std::string_view text, size_t& at, Token& token) {
    while (at < text.size() && IsSpace(text[at]))
        ++at;
    token = Token{};
    if (at >= text.size()) {
        Fail("nondelimited line");
        return false;
    }
    // Any character can enclose a piece, so the same reader serves "@IF@" and "%X%"; whether the
    // kind is acceptable is up to the caller.
    token.kind = text[at++];
    const size_t close = text.find(token.kind, at);
    if (close == std::string_view::npos) {
        token.text = text.substr(at);
        at = text.size();
        Fail("nondelimited line");
        return false;
    }
    token.text = text.substr(at, close - at);
    at = close + 1;
    return true;
}

// Takes what stands between the first '[' after the command and the next ']'. Without '[' the
// argument is empty, and without ']' it runs to the end of the line. An argument therefore cannot
// contain ']'.
std::string_view EScriptReader::CommandArgument(std::string_view line, size_t afterCommand) {
    const size_t open = line.find('[', afterCommand);
    if (open == std::string_view::npos) return {};
    const size_t close = line.find(']', open + 1);
    return close == std::string_view::npos ? line.substr(open + 1)
                                           : line.substr(open + 1, close - open - 1);
}

// The pointer refers into variables_ and may dangle as soon as another variable is added.
Variable* EScriptReader::Find(char kind, std::string_view name) {
    for (Variable& v : variables_)
        if (v.kind == kind && SameText(v.name, name)) return &v;
    return nullptr;
}

// Reading an unknown variable creates it as 0 or as an empty list, so a script need not declare
// anything. Null means the run has already been failed with a message.
Variable* EScriptReader::FindOrMake(char kind, std::string_view name) {
    if (kind != '%' && kind != '$') {
        Fail("invalid var type");
        return nullptr;
    }
    if (Variable* v = Find(kind, name)) return v;
    if (name.size() > static_cast<size_t>(kEScriptMaxName)) {
        Fail("variable name longer than 15 characters");
        return nullptr;
    }
    if (variables_.size() >= static_cast<size_t>(kEScriptMaxVariables)) {
        Fail("more than 1024 variables");
        return nullptr;
    }
    variables_.push_back(Variable{std::string(name), kind, 0, {}});
    return &variables_.back();
}

void EScriptReader::SetInt(const char* name, s32 value) {
    if (Variable* v = FindOrMake('%', name)) v->value = value;
}

s32 EScriptReader::Evaluate(const Token& token) {
    switch (token.kind) {
        case '%':
        case '$': {
            // Compared with exact case, unlike other names, and before the lookup, so a variable
            // assigned under this name is not read back here.
            if (token.text == "_RAND") return platform::Rand();
            const Variable* v = FindOrMake(token.kind, token.text);
            return v ? v->GetValue() : 0;
        }
        case '#':
            // The piece ends at the next '#', so an expression cannot hold another one inside it.
            return EvaluateExpression(token.text);
        default:
            Fail("invalid expression");
            return 0;
    }
}

// Works strictly from left to right, starting at 0, with no precedence: "2+3*4" goes 2, 5, 20. A
// missing operator counts as '+', so "5 3" is 8. A leading '-' subtracts from 0, but an operand
// has no sign of its own: in "2*-3" the '-' is taken as an enclosing character and the run fails.
s32 EScriptReader::EvaluateExpression(std::string_view text) {
    static constexpr std::string_view kOperators = "&*+-/<=>\\^|";
    // Kept unsigned so that sums and products wrap instead of overflowing a signed number.
    u32 result = 0;
    size_t at = 0;
    for (;;) {
        while (at < text.size() && IsSpace(text[at]))
            ++at;
        if (at >= text.size()) break;
        char op = text[at];
        if (kOperators.find(op) != std::string_view::npos) {
            ++at;
        } else {
            op = '+';
        }
        while (at < text.size() && IsSpace(text[at]))
            ++at;
        s32 operand = 0;
        if (at < text.size() && IsDigit(text[at])) {
            operand = ReadDigits(text, at);
        } else {
            Token token;
            // The value so far is still returned, but the run is already marked as stopped.
            if (!ReadToken(text, at, token)) break;
            operand = Evaluate(token);
        }
        const s32 left = static_cast<s32>(result);
        const u32 right = static_cast<u32>(operand);
        switch (op) {
            case '+':
                result += right;
                break;
            case '-':
                result -= right;
                break;
            case '*':
                result *= right;
                break;
            case '/':
            case '\\':
                if (operand == 0) {
                    Fail("division by zero");
                } else if (operand == -1) {
                    // The one quotient that does not fit wraps; its remainder is 0.
                    result = op == '/' ? 0u - result : 0u;
                } else {
                    // '\' is the remainder. Both round towards zero, as C++ does: -7/2 gives -3
                    // and -7\2 gives -1.
                    result = static_cast<u32>(op == '/' ? left / operand : left % operand);
                }
                break;
            // Comparisons give 1 or 0 and take their turn like the other operators: "3<2+1" is
            // (3<2)+1, which is 1.
            case '<':
                result = left < operand ? 1u : 0u;
                break;
            case '>':
                result = left > operand ? 1u : 0u;
                break;
            case '=':
                result = left == operand ? 1u : 0u;
                break;
            // '&', '|' and '^' are logical, not bitwise: 6&1 is 1 and 6^1 is 0.
            case '&':
                result = left != 0 && operand != 0 ? 1u : 0u;
                break;
            case '|':
                result = left != 0 || operand != 0 ? 1u : 0u;
                break;
            case '^':
                result = (left != 0) != (operand != 0) ? 1u : 0u;
                break;
            default:
                break;
        }
    }
    return static_cast<s32>(result);
}

// The return value says only that the piece was properly enclosed. One that is enclosed but cannot
// be evaluated still returns true, with the run marked as stopped.
bool EScriptReader::ReadValue(std::string_view args, size_t& at, s32& value) {
    Token token;
    const bool whole = ReadToken(args, at, token);
    value = whole ? Evaluate(token) : 0;
    return whole;
}

// The command name is the first enclosed piece, compared without regard to case. Each handler
// receives the raw bracket text and reads its own values from it.
void EScriptReader::Execute(std::string_view line) {
    size_t at = 0;
    Token command;
    if (!ReadToken(line, at, command)) return;
    const std::string_view args = CommandArgument(line, at);
    const std::string_view name = command.text;
    if (SameText(name, "ASSIGN")) {
        Assign(args);
    } else if (SameText(name, "NEWOBJ")) {
        NewObject(args);
    } else if (SameText(name, "RANDJUMP")) {
        RandomJump(args);
    } else if (SameText(name, "IF")) {
        If(args, true);
    } else if (SameText(name, "IFNOT")) {
        If(args, false);
    } else if (SameText(name, "WHILE")) {
        While(args, true);
    } else if (SameText(name, "WHILENOT")) {
        While(args, false);
    } else if (SameText(name, "ENDLOOP")) {
        EndLoop();
    } else if (SameText(name, "MESSAGE")) {
        // The text is sent as written; variables in it are not replaced.
        Tell("EScr: " + std::string(args));
    } else if (SameText(name, "ESCRIPT")) {
        Nested(args);
    } else if (SameText(name, "GETTERR")) {
        GetTerrain(args, false);
    } else if (SameText(name, "GETALT")) {
        GetTerrain(args, true);
    } else if (SameText(name, "SETTERR")) {
        SetTerrain(args, false);
    } else if (SameText(name, "SETALT")) {
        SetTerrain(args, true);
    } else if (SameText(name, "PRINTVARS")) {
        PrintVars(args);
    } else if (SameText(name, "QLOAD")) {
        LoadTerrainScript(args);
    }
    // UPDATE, NOUPDATE, ENDIF and any other name do nothing.
}

void EScriptReader::Assign(std::string_view args) {
    size_t at = 0;
    Token target;
    if (!ReadToken(args, at, target)) return;
    if (target.kind == '%') {
        s32 value = 0;
        const bool whole = ReadValue(args, at, value);
        // Looked up after the value is evaluated, because evaluation can create variables and move
        // the vector this pointer refers to. The target is created even when the value was
        // malformed, but then keeps what it held.
        Variable* v = FindOrMake('%', target.text);
        if (v && whole) v->value = value;
        return;
    }
    if (target.kind != '$') {
        Fail("invalid assign");
        return;
    }
    Variable* v = FindOrMake('$', target.text);
    if (!v) return;
    // Every run of digits is one number, every other single character separates.
    v->list.clear();
    // The old list is already cleared, so an assignment without '(' leaves it empty.
    const size_t open = args.find('(', at);
    if (open == std::string_view::npos) return;
    const size_t close = args.find(')', open + 1);
    const std::string_view numbers = close == std::string_view::npos
                                         ? args.substr(open + 1)
                                         : args.substr(open + 1, close - open - 1);
    size_t i = 0;
    while (i < numbers.size()) {
        if (v->list.size() >= static_cast<size_t>(kEScriptMaxListNumbers)) {
            Fail("list longer than 1024 numbers");
            return;
        }
        // "3,14" gives 3 and 14. Two separators in a row give a 0 between them, since no digits
        // are found there: "3, 14" gives 3, 0, 14.
        v->list.push_back(ReadDigits(numbers, i));
        // Stepping over one character also guarantees progress when no digit was read, so the loop
        // ends.
        if (i < numbers.size()) ++i;  // the separator
    }
}

// Expects a kind word, then type, x, y and z as enclosed values.
void EScriptReader::NewObject(std::string_view args) {
    const std::string argText(args);
    char word[32];
    const char* rest = NextWordKeepCase(argText.c_str(), word);
    const std::string_view values = rest ? std::string_view(rest) : std::string_view();
    size_t at = 0;
    s32 type = 0, x = 0, y = 0, z = 0;
    // The chain stops at the first malformed value, so the player gets one message about it
    // instead of up to four.
    const bool whole = ReadValue(values, at, type) && ReadValue(values, at, x) &&
                       ReadValue(values, at, y) && ReadValue(values, at, z);
    if (!whole) return;
    // A word other than STATIC or CONTAINER makes an ordinary item.
    EScriptWorld::ObjectKind kind = EScriptWorld::ObjectKind::kDynamic;
    if (SameText(word, "STATIC")) kind = EScriptWorld::ObjectKind::kStatic;
    if (SameText(word, "CONTAINER")) kind = EScriptWorld::ObjectKind::kContainer;
    int height = 0;
    switch (world_.NewObject(kind, type, x, y, z, height)) {
        case EScriptWorld::Made::kMade:
            // These describe the last object made, so later lines can place something relative to
            // it. They are left alone when nothing was made.
            SetInt("_OBJHEIGHT", height);
            SetInt("_OBJTYPE", type);
            SetInt("_OBJX", x);
            SetInt("_OBJY", y);
            SetInt("_OBJZ", z);
            return;
        // Not an error for the script, which goes on with the next line; the _OBJ variables still
        // describe the earlier object.
        case EScriptWorld::Made::kGone:
            return;
        case EScriptWorld::Made::kOffMap:
            Fail("tried to place object off map");
            return;
        case EScriptWorld::Made::kBadType:
            Fail("invalid object type");
            return;
        case EScriptWorld::Made::kNoStatic:
            Fail("no static object left");
            return;
        case EScriptWorld::Made::kWorldFull:
            Fail("the world holds as many objects as scripts may make");
            return;
    }
}

// Reads the labels written as ":one: :two:", draws one and continues after the first line that
// carries it. Without labels it does nothing.
void EScriptReader::RandomJump(std::string_view args) {
    std::vector<std::string_view> labels;
    size_t at = 0;
    for (;;) {
        const size_t open = args.find(':', at);
        if (open == std::string_view::npos) break;
        const size_t close = args.find(':', open + 1);
        if (close == std::string_view::npos) break;
        if (labels.size() == static_cast<size_t>(kEScriptMaxLabels)) {
            Fail("more than 32 labels");
            return;
        }
        labels.push_back(args.substr(open + 1, close - open - 1));
        at = close + 1;
    }
    if (labels.empty()) return;
    const std::string chosen(labels[static_cast<size_t>(platform::Rand()) % labels.size()]);
    // The search starts at the top, so a jump can go backwards as well as forwards. Its lines
    // count against the budget, which is what ends a script that jumps forever.
    next_ = 0;
    std::string_view line;
    while (ReadLine(line)) {
        if (line.empty() || line.front() != ':') continue;
        const size_t close = line.find(':', 1);
        if (close != std::string_view::npos && SameText(line.substr(1, close - 1), chosen)) return;
    }
    // If ReadLine failed it has already given its own message.
    if (!stopped_) Fail("failed to find referenced label");
}

bool EScriptReader::SkipBlock(const char* open1, const char* open2, const char* close) {
    // Starts at 1 for the block being skipped. A nested open makes it 2, its close brings it back
    // to 1, and the next close reaches 0 and leaves the counter on the line after.
    int depth = 1;
    std::string_view line;
    while (ReadLine(line)) {
        if (line.empty() || line.front() != '@') continue;
        const size_t end = line.find('@', 1);
        if (end == std::string_view::npos) continue;
        const std::string_view name = line.substr(1, end - 1);
        if (SameText(name, open1) || SameText(name, open2)) ++depth;
        if (SameText(name, close) && --depth == 0) return true;
    }
    return false;
}

// When the condition holds, execution simply goes on, and the ENDIF met later does nothing.
// Otherwise the lines up to the matching ENDIF are passed over without being evaluated.
void EScriptReader::If(std::string_view args, bool whenTrue) {
    size_t at = 0;
    s32 value = 0;
    if (!ReadValue(args, at, value)) return;
    if ((value != 0) == whenTrue) return;
    if (!SkipBlock("IF", "IFNOT", "ENDIF") && !stopped_) Fail("no corresponding @ENDIF@");
}

void EScriptReader::While(std::string_view args, bool whenTrue) {
    size_t at = 0;
    s32 value = 0;
    if (!ReadValue(args, at, value)) return;
    if ((value != 0) == whenTrue) {
        if (loops_.size() >= static_cast<size_t>(kEScriptMaxLoops)) {
            Fail("more than 128 open loops");
            return;
        }
        // With the WHILE at index 4 the counter is 5 here; ENDLOOP sets it back to 4 so that the
        // condition is tested again.
        loops_.push_back(next_);
        return;
    }
    if (!SkipBlock("WHILE", "WHILENOT", "ENDLOOP") && !stopped_) Fail("no corresponding @ENDLOOP@");
}

void EScriptReader::EndLoop() {
    if (loops_.empty()) {
        Fail("@ENDLOOP@ without an open loop");
        return;
    }
    // The WHILE line is read and evaluated again next.
    next_ = loops_.back() - 1;
    // The WHILE line pushes its entry again if the condition still holds. Keeping this one would
    // add an entry per pass until the loop limit was hit.
    loops_.pop_back();
}

// The words after the script name are handed on as plain text and read as numbers by Run, so "%A%"
// there arrives as 0. The inner script can read the value through its copy of the variable
// instead.
void EScriptReader::Nested(std::string_view args) {
    const std::string argText(args);
    char name[kNestedNameBytes];
    const char* rest = NextWord(argText.c_str(), name);
    while (rest && *rest && IsSpace(*rest))
        ++rest;
    // Checked before a new reader is made, which bounds the recursion of a script that starts
    // itself.
    if (budget_.depth >= kEScriptMaxNesting) {
        budget_.tooDeep = true;
        Fail("scripts nested deeper than 8");
        return;
    }
    EScriptReader inner(world_, budget_);
    inner.CopyVariables(*this);
    ++budget_.depth;
    inner.Run(name, rest ? rest : "", x_, y_, z_);
    --budget_.depth;
    // An ordinary error ends only the inner script, and this one goes on with its next line. A
    // spent budget or excessive depth ends this one too.
    if (budget_.Ended()) stopped_ = true;
}

void EScriptReader::GetTerrain(std::string_view args, bool altitude) {
    size_t at = 0;
    Token target;
    if (!ReadToken(args, at, target)) return;
    s32 x = 0, y = 0;
    if (!ReadValue(args, at, x) || !ReadValue(args, at, y)) return;
    if (target.kind != '%') {
        Fail("tried to get terrain to noninteger");
        return;
    }
    int tile = 0, z = 0;
    if (!world_.GetTerrain(x, y, tile, z)) {
        Fail(altitude ? "tried to get altitude off map" : "tried to get terrain off map");
        return;
    }
    // The target is looked up last because reading the coordinates may add variables and move the
    // earlier ones.
    if (Variable* v = FindOrMake('%', target.text)) v->value = altitude ? z : tile;
}

void EScriptReader::SetTerrain(std::string_view args, bool altitude) {
    size_t at = 0;
    s32 value = 0, x = 0, y = 0;
    if (!ReadValue(args, at, value) || !ReadValue(args, at, x) || !ReadValue(args, at, y)) return;
    // Altitudes run from -128 to 127 and tiles from 0 to kTileCount - 1.
    if (altitude ? value < -128 || value > 127 : value < 0 || value >= kTileCount) {
        Fail(altitude ? "altitude out of range" : "tile out of range");
        return;
    }
    // One of the two is edited; the other is passed as kKeepTerrainValue.
    const EScriptWorld::Edit done = world_.SetTerrain(x, y, altitude ? kKeepTerrainValue : value,
                                                      altitude ? value : kKeepTerrainValue);
    if (done == EScriptWorld::Edit::kOffMap) Fail("tried to set terrain off map");
    // The world told the player why it refused; the rest of the script would only be refused
    // as well.
    if (done == EScriptWorld::Edit::kRefused) stopped_ = true;
}

// Sends the listed '%' variables as "name=value " in one message. An unknown name is created by
// the reading and shows 0.
void EScriptReader::PrintVars(std::string_view args) {
    std::string out;
    size_t at = 0;
    for (;;) {
        while (at < args.size() && IsSpace(args[at]))
            ++at;
        if (at >= args.size()) break;
        Token token;
        if (!ReadToken(args, at, token)) break;
        if (token.kind != '%') continue;
        char item[64];
        std::snprintf(item, sizeof item, "%.*s=%d ", static_cast<int>(token.text.size()),
                      token.text.data(), Evaluate(token));
        out += item;
        // Cut to the limit exactly, even in the middle of an entry.
        if (out.size() >= static_cast<size_t>(kEScriptMaxPrintVars)) {
            out.resize(kEScriptMaxPrintVars);
            break;
        }
    }
    Tell(out);
}

void EScriptReader::LoadTerrainScript(std::string_view args) {
    const std::string argText(args);
    char word[kNestedNameBytes];
    const char* rest = NextWord(argText.c_str(), word);
    while (rest && *rest && IsSpace(*rest))
        ++rest;
    // A count that is missing or does not start with a digit becomes 1, so "-3" also gives 1,
    // while "0" is passed on as 0.
    const int count = rest && IsDigit(*rest) ? WordValue(rest) : 1;
    world_.LoadTerrainScript(word, count);
}

// Loads and splits the script, sets the predefined variables, then executes. The variables come
// after loading, so a script that cannot be read sets none.
void EScriptReader::Run(const std::string& name, const char* arguments, int x, int y, int z) {
    stopped_ = false;
    x_ = x;
    y_ = y;
    z_ = z;
    if (!IsSafeName(name)) {
        Fail("invalid script name");
        return;
    }
    if (!world_.ReadScript(name, text_)) {
        Fail("failed to open");
        return;
    }
    if (text_.size() > kEScriptMaxFileBytes) {
        Fail("script longer than 1 MiB");
        return;
    }
    // Either line-end character ends a line, so "a\r\nb" gives "a", an empty line and "b". The
    // empty ones also cost budget when read.
    for (size_t start = 0; start < text_.size();) {
        size_t end = start;
        while (end < text_.size() && text_[end] != '\n' && text_[end] != '\r')
            ++end;
        lines_.push_back(Line{start, end - start});
        start = end + 1;
    }
    // In a nested run these overwrite the copies taken from the outer script.
    SetInt("_PLAYERX", x);
    SetInt("_PLAYERY", y);
    SetInt("_PLAYERZ", z);
    const std::string argText(arguments ? arguments : "");
    const char* p = argText.c_str();
    int count = 0;
    while (!stopped_) {
        char word[256];
        p = NextWord(p, word);
        if (word[0] == '\0') break;
        ++count;
        char var[24];
        std::snprintf(var, sizeof var, "_ARG%d", count);
        SetInt(var, WordValue(word));
    }
    // A nested run given fewer arguments than its caller still holds the caller's higher _ARG
    // numbers, so this count tells which ones belong to it.
    SetInt("_ARGC", count);
    std::string_view line;
    while (!stopped_ && ReadLine(line)) {
        // Labels and free text are passed over here, so lines without a leading '@' can serve as
        // remarks.
        if (line.empty() || line.front() != '@') continue;
        current_ = std::string(line);
        Execute(line);
    }
}

}  // namespace

// Each call gets a fresh budget. A null name is treated as empty.
void RunEScript(EScriptWorld& world, const char* name, const char* arguments, int x, int y, int z) {
    RunBudget budget;
    EScriptReader reader(world, budget);
    reader.Run(name ? name : "", arguments, x, y, z);
}

std::string EScriptPath(const std::string& name) {
    return std::string(kScriptDirectory) + name + ".esc";
}

// The text is cleared first, so it is empty whenever false is returned.
bool ReadEScriptFile(const std::string& name, std::string& text) {
    text.clear();
    if (name.empty()) return false;
    ArchiveHandle file = ArchiveOpen(EScriptPath(name).c_str(), "rb");
    if (!file) return false;
    char chunk[4096];
    // Reading goes on until the limit is exceeded, not merely reached, so that Run can tell a file
    // that is too long from one that just fits. The text can pass the limit by at most one chunk.
    while (text.size() <= kEScriptMaxFileBytes) {
        const size_t got = ArchiveRead(chunk, 1, sizeof chunk, file);
        if (got == 0) break;
        text.append(chunk, got);
    }
    ArchiveClose(file);
    return true;
}

bool EScriptPlayerWorld::ReadScript(const std::string& name, std::string& text) {
    return ReadEScriptFile(name, text);
}

void EScriptPlayerWorld::Tell(const char* text) {
    SendPlainSystemMessage(player_, text);
}

bool EScriptPlayerWorld::GetTerrain(int x, int y, int& tile, int& altitude) {
    const TerrainEntry* entry = g_sectorGrid.TerrainAt(x, y);
    if (!entry) return false;
    tile = entry->tile;
    altitude = entry->z;
    return true;
}

EScriptWorld::Edit EScriptPlayerWorld::SetTerrain(int x, int y, int tile, int altitude) {
    // Tested separately so that a place off the map is reported as such and not as a refusal.
    if (!g_sectorGrid.Contains(x, y)) return Edit::kOffMap;
    return SetTerrainCell(&player_, x, y, tile, altitude) ? Edit::kDone : Edit::kRefused;
}

EScriptWorld::Made EScriptPlayerWorld::NewObject(ObjectKind kind, int type, int x, int y, int z,
                                                 int& height) {
    // The checks come before anything is created, so a rejected request leaves nothing to undo.
    if (!g_sectorGrid.Contains(x, y) || z < -128 || z > 127) return Made::kOffMap;
    if (type < 0 || type >= kTileCount) return Made::kBadType;
    const Location at(x, y, z);
    const char* command = "escript NEWOBJ";
    if (kind == ObjectKind::kStatic) {
        // Asked before acquiring, so that no static is taken when the bound is reached.
        if (!ScriptMayAdd(WorldBound::kStatics, command)) return Made::kWorldFull;
        CStaticObject* s = CStaticObject::Acquire();
        if (!s) return Made::kNoStatic;
        s->SetType(type);
        s->PlaceInWorld(at);
        height = s->GetHeight();
        return Made::kMade;
    }
    if (!ScriptMayAddItem(command)) return Made::kWorldFull;
    CItem* item = kind == ObjectKind::kContainer ? g_objectManager.CreateContainer(type)
                                                 : g_objectManager.CreateItem(type);
    if (!item) return Made::kGone;
    item->SetType(type);
    item->PlaceInWorld(at);
    item->AddTypeResources(at, 1);
    // False is treated as the item no longer existing, so it must not be touched afterwards; this
    // is why the height is read last.
    if (!AttachTypeScript(item)) return Made::kGone;
    height = item->GetHeight();
    return Made::kMade;
}

void EScriptPlayerWorld::LoadTerrainScript(const char* name, int count) {
    RunTerrainScriptCommand(&player_, name, count);
}

void RunEScriptForPlayer(CPlayer& player, const char* name, const char* arguments) {
    EScriptPlayerWorld world(player);
    const Location& at = player.GetLocation();
    // The position is passed as numbers taken at the start, so the _PLAYER variables do not follow
    // later movement.
    RunEScript(world, name, arguments, at.x, at.y, at.z);
}
