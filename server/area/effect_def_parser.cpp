/*
 * Turns definition text into the parser's tables by recursive descent. Parse wraps the text in a
 * Reader that cuts tokens, and ParseStatement picks a statement parser by the leading keyword.
 * Those parsers share the Reader's position, so each must consume its statement through the
 * closing ";" before the next keyword is read. A runfile statement goes through RunFile back into
 * Parse with a new Reader, while the tables, the run-file list and the error count stay shared. A
 * false result travels up through each including text and ends its parse, but entries already made
 * remain.
 */
#include "server/area/effect_def_parser.h"

#include <cstring>

#include "core/file_layer.h"
#include "core/log_sink.h"
#include "script/runtime/triggers.h"

EffectDefParser g_effectDefParser;

namespace {

constexpr int kClassifierFileId = 47;
// A classifier file is a few pages of text; anything larger is not one of ours.
constexpr size_t kMaxFileBytes = 1 << 20;
constexpr size_t kKeptErrors = 100;

bool IsKeyword(const CStr& token, const char* keyword) {
    return StrCompareNoCase(token.CText(), keyword) == 0;
}

bool AllDigits(const CStr& token) {
    for (const char* c = token.CText(); *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return false;
    }
    return true;
}

// An identifier is anything but a run of digits; the empty token is both.
bool IsIdentifier(const CStr& token) {
    return token.IsEmpty() || !AllDigits(token);
}

// Digits only, so a sign is refused: "-5" counts as an identifier and "5" as an integer.
bool IsInteger(const CStr& token) {
    return AllDigits(token);
}

}  // namespace

// Cuts one text into tokens, skipping comments and counting lines.
class EffectDefParser::Reader {
public:
    Reader(EffectDefParser& owner, const CStr& text, const char* source)
        : owner_(owner), text_(text), source_(source) {}

    // The next token outside comments; false at the end of the text (the token then reads
    // "end of file").
    bool Next(CStr& token) {
        int depth = 0;
        while (text_.NextToken(position_, lines_, token, " \t\n", ";,")) {
            if (token == "//") {
                text_.SkipToAny(position_, lines_, "\n");
            } else if (token == "/*") {
                ++depth;
            } else if (token == "*/") {
                if (--depth < 0) owner_.Error(*this, "Unexpected */");
            } else if (depth == 0) {
                return true;
            }
        }
        token = "end of file";
        return false;
    }

    // lines_ starts at 0, hence the + 1. Messages give the line the reader has reached, which for
    // a statement spread over lines can lie below its first word.
    int Line() const { return lines_ + 1; }
    const char* Source() const { return source_; }

private:
    EffectDefParser& owner_;
    // Held by reference: the text must outlive the Reader.
    const CStr& text_;
    const char* source_;
    int position_ = 0;
    int lines_ = 0;
};

EffectDefParser::EffectDefParser()
    : itemLists_(1), effectLists_(1), itemEffects_(1), effectTables_(1) {}

void EffectDefParser::Error(const Reader& in, const std::string& message) {
    FileError(std::string(in.Source()) + ":" + std::to_string(in.Line()), message);
}

void EffectDefParser::FileError(const std::string& place, const std::string& message) {
    std::string line = place + ": " + message;
    GetLogSink().Log(0, 0, 0, "", "classifier", "error", line.c_str());
    // Counts every error, while errors_ stops at kKeptErrors. The 101st error is still logged and
    // counted, so test the count, not the kept lines, to learn how many there were.
    ++errorCount_;
    if (errors_.size() < kKeptErrors) errors_.push_back(std::move(line));
}

void EffectDefParser::ClearErrors() {
    errors_.clear();
    errorCount_ = 0;
}

ItemEffectDef* EffectDefParser::FindItemEffect(const CStr& name) const {
    return itemEffects_.FindValue(name);
}

// Clears definitions only: the debug flag, the file reader and the kept errors survive. Emptying
// runFiles_ lets files read earlier be run again, and -1 marks both range limits as not set yet.
void EffectDefParser::Reset() {
    globalScripts_.RemoveAll();
    runFiles_.RemoveAll();
    itemLists_.RemoveAll();
    effectLists_.RemoveAll();
    itemEffects_.RemoveAll();
    effectTables_.RemoveAll();
    lowestLow_ = -1;
    highestHigh_ = -1;
}

int EffectDefParser::AttachGlobalScripts(CBaseObject* object) const {
    int ok = 1;
    for (auto* node = globalScripts_.GetHead(); node != nullptr; node = EffectList::NextOf(node)) {
        const CStr* name = EffectList::GetAt(node);
        // A non-null result turns the answer to 0 but does not end the walk, so the remaining
        // scripts still get their turn.
        if (name != nullptr && AttachScript(object, name->CText(), 1) != nullptr) ok = 0;
    }
    return ok;
}

// ---------------------------------------------------------------- statements

int EffectDefParser::Parse(const CStr& text, const char* source) {
    Reader in(*this, text, source);
    CStr keyword;
    while (in.Next(keyword)) {
        if (!ParseStatement(in, keyword)) {
            // Added after the statement's own message, so one mistake leaves at least two error
            // lines, the specific one first.
            Error(in, "Terminated parsing");
            return 0;
        }
    }
    return 1;
}

namespace {

// Reads the next token into `token`; at the end of the text reports it and answers false.
template <typename Reader, typename Report>
bool Take(Reader& in, CStr& token, Report report) {
    // Reader is a template parameter because EffectDefParser::Reader is private and cannot be
    // named here. The report callable is passed in for the same reason, as Error is private as
    // well.
    if (in.Next(token)) return true;
    report("Unexpected end of file");
    return false;
}

}  // namespace

// Both macros hide a return false, so they fit only member functions that return bool and have a
// Reader called in. The error is already reported when they return, and callers need only pass the
// false on.
#define ZQ_TAKE(token) \
    if (!Take(in, token, [&](const char* m) { Error(in, m); })) return false;
#define ZQ_EXPECT(word, message)                                 \
    do {                                                         \
        CStr expected_;                                          \
        ZQ_TAKE(expected_);                                      \
        if (!IsKeyword(expected_, word)) {                       \
            Error(in, std::string(message) + expected_.CText()); \
            return false;                                        \
        }                                                        \
    } while (0)

bool EffectDefParser::ParseStatement(Reader& in, const CStr& keyword) {
    if (IsKeyword(keyword, "itemlist")) return ParseItemList(in);
    if (IsKeyword(keyword, "effectlist")) return ParseEffectList(in);
    if (IsKeyword(keyword, "effecttable")) return ParseEffectTable(in);
    if (IsKeyword(keyword, "itemeffect")) return ParseItemEffect(in);
    if (IsKeyword(keyword, "globalscripts")) return ParseGlobalScripts(in);
    if (IsKeyword(keyword, "runfile")) return ParseRunFile(in);
    if (IsKeyword(keyword, "debug")) return ParseDebug(in);
    if (IsKeyword(keyword, "reset")) {
        // The ";" is checked before anything is emptied, so a malformed reset leaves the
        // definitions as they were.
        ZQ_EXPECT(";", "Expected ;, found ");
        Reset();
        return true;
    }
    Error(in, std::string("Unrecognized token \"") + keyword.CText() + "\"");
    return false;
}

namespace {

// Reads NAME "=" and enters a new value under NAME; null (reported) when the name is no
// identifier, "=" is missing or the name exists.
template <typename Value, typename Reader, typename Report>
Value* ReadNameAndCreate(Reader& in, CHashTable<CStr, Value>& table, const char* kind,
                         Report report) {
    CStr name;
    if (!Take(in, name, report)) return nullptr;
    if (!IsIdentifier(name)) {
        report((std::string("Expected identifier, found ") + name.CText()).c_str());
        return nullptr;
    }
    CStr equals;
    if (!Take(in, equals, report)) return nullptr;
    if (!IsKeyword(equals, "=")) {
        report((std::string("Expecting =, found ") + equals.CText()).c_str());
        return nullptr;
    }
    // The name is entered before the body is read. If the body then fails, a partly filled value
    // stays under that name, and defining it again is refused until a reset.
    auto it = table.InsertKey(name);
    if (!it.IsValid()) {
        report((std::string(kind) + name.CText() + " already exists").c_str());
        return nullptr;
    }
    Value* value = new Value();
    table.SetValue(it, value);
    return value;
}

}  // namespace

#define ZQ_REPORT [&](const char* m) { Error(in, m); }

bool EffectDefParser::ReadWeightedPairs(Reader& in, ItemList& list) {
    ZQ_EXPECT("{", "Expected {, found ");
    for (;;) {
        // Word first, then weight: "{ sword 3 axe 1 }" gives sword weight 3 and axe weight 1. The
        // closing brace is looked for only where a word may stand, so a word without a weight
        // makes "}" fail the integer test.
        CStr word;
        ZQ_TAKE(word);
        if (IsKeyword(word, "}")) return true;
        CStr weight;
        ZQ_TAKE(weight);
        if (!IsInteger(weight)) {
            Error(in, std::string("Expected integer, found ") + weight.CText());
            return false;
        }
        list.Add(word, weight.ToInt(), 0);
    }
}

// Accepts one bare word or a braced list, so "a" and "{ a }" give the same result and "{ }" adds
// nothing. A comma is a token of its own and would be added as a word, so entries are parted by
// white space alone.
bool EffectDefParser::ReadList(Reader& in, CLinkedList<CStr>& out) {
    CStr word;
    ZQ_TAKE(word);
    if (!IsKeyword(word, "{")) {
        out.AddTail(word);
        return true;
    }
    for (;;) {
        ZQ_TAKE(word);
        if (IsKeyword(word, "}")) return true;
        out.AddTail(word);
    }
}

bool EffectDefParser::ParseItemList(Reader& in) {
    ItemList* list = ReadNameAndCreate(in, itemLists_, "Itemlist ", ZQ_REPORT);
    if (list == nullptr || !ReadWeightedPairs(in, *list)) return false;
    ZQ_EXPECT(";", "Expected ;, found ");
    return true;
}

bool EffectDefParser::ParseEffectList(Reader& in) {
    EffectList* list = ReadNameAndCreate(in, effectLists_, "effectlist ", ZQ_REPORT);
    if (list == nullptr || !ReadList(in, *list)) return false;
    ZQ_EXPECT(";", "Expected ;, found ");
    return true;
}

bool EffectDefParser::ParseItemEffect(Reader& in) {
    ItemEffectDef* def = ReadNameAndCreate(in, itemEffects_, "Itemeffect ", ZQ_REPORT);
    if (def == nullptr) return false;
    ZQ_EXPECT("{", "Expected {, found ");
    // The body is positional: three words, two integers, then two lists, each list in either form
    // that ReadList takes.
    CStr* words[] = {&def->firstWord, &def->secondWord, &def->thirdWord};
    for (CStr* word : words) {
        ZQ_TAKE(*word);
        if (!IsIdentifier(*word)) {
            Error(in, std::string("Expected identifier, found ") + word->CText());
            return false;
        }
    }
    int range[2] = {0, 0};
    for (int& bound : range) {
        CStr number;
        ZQ_TAKE(number);
        if (!IsInteger(number)) {
            Error(in, std::string("Expected integer, found ") + number.CText());
            return false;
        }
        bound = number.ToInt();
    }
    def->SetLow(range[0]);
    def->SetHigh(range[1]);
    // Keeps the widest span over all item effects: ranges 5 10 and then 2 8 leave 2 and 10. Since
    // the text cannot give a negative bound, -1 can stand for no range yet. The span is widened
    // before the lists are read, so a statement that fails after this point still counts.
    if (lowestLow_ == -1 || range[0] < lowestLow_) lowestLow_ = range[0];
    if (highestHigh_ == -1 || range[1] > highestHigh_) highestHigh_ = range[1];
    if (!ReadList(in, def->GetFirstList()) || !ReadList(in, def->GetSecondList())) return false;
    ZQ_EXPECT("}", "Expected }, found ");
    ZQ_EXPECT(";", "Expected ;, found ");
    return true;
}

bool EffectDefParser::ParseEffectTable(Reader& in) {
    EffectTable* table = ReadNameAndCreate(in, effectTables_, "effecttable ", ZQ_REPORT);
    if (table == nullptr) return false;
    ZQ_EXPECT("{", "Expected {, found ");
    for (;;) {
        // Here the weight comes first, unlike in the weighted pairs: "10 effect glow { sword 3 } 5
        // effecttable rare" makes two entries, and only the effect kind carries an item list.
        // Names are not looked up here, so a table may refer to one defined later.
        CStr weight;
        ZQ_TAKE(weight);
        if (IsKeyword(weight, "}")) break;
        if (!IsInteger(weight)) {
            Error(in, std::string("Expected number, found ") + weight.CText());
            return false;
        }
        CStr kind;
        ZQ_TAKE(kind);
        int kindNumber = 0;
        if (IsKeyword(kind, "effecttable")) {
            kindNumber = EffectTableEntry::kNestedTable;
        } else if (IsKeyword(kind, "effect")) {
            kindNumber = EffectTableEntry::kEffect;
        } else {
            Error(in, std::string("Expected effecttable or effect, found ") + kind.CText());
            return false;
        }
        // The entry joins the table first and is filled in place, so a failure below leaves it
        // there incomplete.
        auto pos = table->AddNew(weight.ToInt(), 0);
        EffectTableEntry* entry = &table->GetAt(pos)->value;
        entry->kind = kindNumber;
        ZQ_TAKE(entry->name);
        if (kindNumber == EffectTableEntry::kEffect && !ReadWeightedPairs(in, entry->items)) {
            Error(in, "Could not read weighted list");
            return false;
        }
    }
    ZQ_EXPECT(";", "Expected ;, found ");
    return true;
}

bool EffectDefParser::ParseGlobalScripts(Reader& in) {
    ZQ_EXPECT("=", "Expecting =, found ");
    // Read into a local list and swapped in after the ";", so a failed statement keeps the
    // previous scripts. A later statement replaces the earlier list instead of adding to it.
    CLinkedList<CStr> scripts;
    if (!ReadList(in, scripts)) return false;
    ZQ_EXPECT(";", "Expected ;, found ");
    globalScripts_.RemoveAll();
    AppendWordsOf(scripts, globalScripts_);
    return true;
}

bool EffectDefParser::ParseRunFile(Reader& in) {
    CStr name;
    ZQ_TAKE(name);
    ZQ_EXPECT(";", "Expected ;, found ");
    // Runs the file at once, in the middle of the including text, so its definitions are in place
    // before the next statement here is parsed.
    if (RunFile(name.CText())) return true;
    Error(in, std::string("Error on runfile ") + name.CText());
    return false;
}

bool EffectDefParser::ParseDebug(Reader& in) {
    CStr state;
    ZQ_TAKE(state);
    if (IsKeyword(state, "on")) {
        debug_ = 1;
    } else if (IsKeyword(state, "off")) {
        debug_ = 0;
    } else {
        Error(in, std::string("Expected on or off, found ") + state.CText());
        return false;
    }
    ZQ_EXPECT(";", "Expected ;, found ");
    return true;
}

#undef ZQ_REPORT
#undef ZQ_EXPECT
#undef ZQ_TAKE

// ---------------------------------------------------------------- files

bool EffectDefParser::ReadFile(const char* name, std::string& text) const {
    // A reader that has been set replaces the archive entirely, with no fallback when it answers
    // false.
    if (reader_) return reader_(name, text);
    ArchiveHandle file = net_openfile(kClassifierFileId, name, "r");
    if (!file) return false;
    std::vector<u8> bytes;
    const bool read = ReadWholeArchiveFile(file, bytes);
    // Closed before the result is tested, so a failed read does not leave the handle open.
    ArchiveClose(file);
    if (!read) return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

int EffectDefParser::RunFile(const char* name) {
    const CStr key(name);
    // These name the file alone: the including statement then reports its own line.
    if (runFiles_.Find(key, nullptr, 1) != nullptr) {
        FileError(name, std::string("Already read file ") + name);
        return 0;
    }
    std::string text;
    if (!ReadFile(name, text)) {
        FileError(name, std::string("Could not net_openfile ") + name);
        return 0;
    }
    if (text.size() > kMaxFileBytes) {
        FileError(name, "the file is larger than " + std::to_string(kMaxFileBytes) + " bytes");
        return 0;
    }
    // The CStr below is built from a C string and would end at the first NUL, silently dropping
    // the rest of the definitions.
    if (std::memchr(text.data(), '\0', text.size()) != nullptr) {
        FileError(name, "the file holds a NUL byte: not a definition text");
        return 0;
    }
    // Recorded before parsing, so a file that includes itself is refused instead of recursing. A
    // second include by another route is an error too: if a runs b and then c, and b already ran
    // c, the statement in a fails. A file that could not be loaded is not recorded and may be
    // tried again.
    runFiles_.InsertSortedCopy(key, 1, 1);
    return Parse(CStr(text.c_str()), name);
}

bool RunStartupEffectDefinitions(std::string* error) {
    g_effectDefParser.ClearErrors();
    const int ok = g_effectDefParser.Parse(CStr("reset ; runfile start.cls ;"), "start-up");
    if (ok && g_effectDefParser.ErrorCount() == 0) return true;
    if (error != nullptr) {
        *error = g_effectDefParser.Errors().empty() ? "start.cls failed"
                                                    : g_effectDefParser.Errors().front();
    }
    return false;
}
