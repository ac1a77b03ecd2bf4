/*
 * Holds the client's text sections for the chosen language and answers lookups by section name,
 * string number, animation frame or gump text number. A section arrives through the installed
 * reader: loadSection calls it, the file reader loads a text file, and ParseLanguageSection fills
 * the section line by line. The reader has to be in place before init, which runs once and counts
 * as done even when files fail. Failures that are reported go to Fatal, which may return, so its
 * callers fall back to an empty text or null.
 */
#include "client/data/text/language_manager.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "client/data/client_file_read.h"
#include "client/data/logs/client_log.h"
#include "client/data/message_box.h"

namespace {

constexpr size_t kMaxLanguageFileBytes = 4 * 1024 * 1024;

// getStr returns a reference, so its fallback must outlive the call; a static string does.
const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

bool SameName(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// A decimal number in [0, limit) that fills the whole word.
bool ReadIndex(const std::string& word, int limit, int& out) {
    // Nine digits at most keep the value within a 32-bit long, so strtol cannot overflow.
    if (word.empty() || word.size() > 9) return false;
    char* end = nullptr;
    const long v = std::strtol(word.c_str(), &end, 10);
    if (*end != '\0' || v < 0 || v >= limit) return false;
    out = static_cast<int>(v);
    return true;
}

bool ReadInt(const std::string& word, int& out) {
    // Eleven characters are just enough for -2147483648. The range is checked in the wider type
    // before the value is narrowed.
    if (word.empty() || word.size() > 11) return false;
    char* end = nullptr;
    const long long v = std::strtoll(word.c_str(), &end, 10);
    if (*end != '\0' || v < -2147483648LL || v > 2147483647LL) return false;
    out = static_cast<int>(v);
    return true;
}

// The next space-separated word from `at`; `at` moves past it and the spaces after it.
std::string NextWord(const std::string& line, size_t& at) {
    // In "string 5 Hello there" the first two calls leave `at` at 7 and then 9, so the rest of the
    // line is the text with its inner spaces intact. A line that starts with a space yields an
    // empty word.
    const size_t start = at;
    while (at < line.size() && line[at] != ' ') ++at;
    std::string word = line.substr(start, at - start);
    while (at < line.size() && line[at] == ' ') ++at;
    return word;
}

// Keeps the tables in step: `strings` is always `count` long, while the frame and value tables are
// either empty or `count` long. Number 5 in a section of 3 raises the count to 6, and the numbers
// between get no string, frames of -1 and values of 0.
void Grow(LanguageSection& s, int number) {
    if (number < s.count) return;
    s.count = number + 1;
    s.strings.resize(size_t(s.count));
    if (!s.firstFrames.empty()) {
        s.firstFrames.resize(size_t(s.count), -1);
        s.lastFrames.resize(size_t(s.count), -1);
    }
    for (std::vector<int>& t : s.values)
        if (!t.empty()) t.resize(size_t(s.count), 0);
}

}  // namespace

// --- LanguageSection ---------------------------------------------------------------------------

const std::string& LanguageSection::getStr(int number) const {
    char detail[96];
    if (number < 0 || number >= count) {
        std::snprintf(detail, sizeof detail, "given string number (%d) out of range (0-%d)\n",
                      number, count - 1);
        TheLanguageManager().Fatal("LanguageSection::getStr:", detail);
        return EmptyText();
    }
    // A number within range can still have no string, because Grow leaves gaps when a file skips
    // numbers.
    if (!strings[size_t(number)]) {
        std::snprintf(detail, sizeof detail, "string number (%d) is NULL !\n", number);
        TheLanguageManager().Fatal("LanguageSection::getStr:", detail);
        return EmptyText();
    }
    return *strings[size_t(number)];
}

const std::string* LanguageSection::getStrForFrame(int frame, int& index) const {
    index = -1;
    if (firstFrames.empty()) {
        TheLanguageManager().Fatal("no frame timing information",
                                   "LanguageSection::getStrForFrame:");
        return nullptr;
    }
    for (int i = 0; i < count; ++i) {
        // Both ends of the range are inclusive, and the lowest number wins where ranges overlap.
        // `index` is set even when that entry has no string, so null with an index of 0 or more
        // differs from null with -1, where no range matched.
        if (firstFrames[size_t(i)] <= frame && frame <= lastFrames[size_t(i)]) {
            index = i;
            return strings[size_t(i)] ? &*strings[size_t(i)] : nullptr;
        }
    }
    return nullptr;
}

// A missing entry and a stored 0 look the same here; FindValue tells them apart and leaves its
// output untouched when it fails.
int LanguageSection::Value(int table, int index) const {
    int v = 0;
    return FindValue(table, index, v) ? v : 0;
}

bool LanguageSection::FindValue(int table, int index, int& value) const {
    if (table < 0 || table >= kValueTables) return false;
    const std::vector<int>& t = values[table];
    if (index < 0 || size_t(index) >= t.size()) return false;
    value = t[size_t(index)];
    return true;
}

// --- LanguageManager ---------------------------------------------------------------------------

LanguageManager::LanguageManager() : language_(kDefaultLanguage), code_("Eng") {}

void LanguageManager::init(const char* language, bool complain) {
    if (initialised_) return;
    setLanguage(language);
    // With a null name the reader takes the first section of the language in each file, and the
    // check for an already loaded section finds nothing.
    for (const std::string& file : LanguageStartupFiles())
        loadSection(file, nullptr, 0, false, complain);
    initialised_ = true;
}

// Sections of the former language stay in memory, but findSection no longer matches them until
// that language is set again.
void LanguageManager::setLanguage(const char* language) {
    language_ = language != nullptr ? language : kDefaultLanguage;
    code_ = language_.substr(0, 3);
}

LanguageSection* LanguageManager::loadSection(const std::string& file, const char* name,
                                              int argument, bool replace, bool complain) {
    // The old section has to go first, or the lookup below would find it and return it instead of
    // reading the file.
    if (replace) unloadSection(name);
    if (LanguageSection* loaded = findSection(name)) return loaded;
    auto section = std::make_unique<LanguageSection>();
    const bool read = reader_ && reader_(*section, file, name, language_, argument);
    if (read) {
        // Only a section read in full enters the list. It goes to the front, so lookups meet the
        // newest first, and the list holds owning pointers, so sections handed out earlier do not
        // move.
        sections_.insert(sections_.begin(), std::move(section));
        return sections_.front().get();
    }
    if (complain) {
        char detail[512];
        std::snprintf(detail, sizeof detail,
                      "no section <%s> found for language <%s> in file <%s>\n",
                      name != nullptr ? name : "(null)", language_.c_str(), file.c_str());
        Fatal("LanguageManager::loadSection:", detail);
    }
    return nullptr;
}

void LanguageManager::unloadSection(const char* name) {
    if (name == nullptr) return;
    for (auto it = sections_.begin(); it != sections_.end(); ++it) {
        // The language is not compared, so the most recently loaded section of that name goes,
        // whichever language it has. Pointers to it are invalid afterwards.
        if (SameName((*it)->name, name)) {
            sections_.erase(it);
            return;
        }
    }
}

LanguageSection* LanguageManager::findSection(const char* name) const {
    if (name == nullptr) return nullptr;
    for (const auto& s : sections_)
        if (SameName(s->name, name) && SameName(s->language, language_)) return s.get();
    return nullptr;
}

// For callers that need the section to exist: a miss is reported through Fatal, where findSection
// just answers null.
LanguageSection* LanguageManager::getSection(const char* name) const {
    if (LanguageSection* s = findSection(name)) return s;
    char detail[512];
    std::snprintf(detail, sizeof detail, "no section named <%s> loaded\n",
                  name != nullptr ? name : "(null)");
    Fatal(detail, "LanguageManager::getSection:");
    return nullptr;
}

// Frees every section, so pointers from earlier lookups end here. The language and the reader are
// kept, and init can then run again.
void LanguageManager::cleanup() {
    if (!initialised_) return;
    sections_.clear();
    initialised_ = false;
}

std::vector<const LanguageSection*> LanguageManager::Sections() const {
    std::vector<const LanguageSection*> out;
    for (const auto& s : sections_) out.push_back(s.get());
    return out;
}

void LanguageManager::Fatal(const std::string& text, const std::string& caption) const {
    LogClientError("language", (text + " " + caption).c_str());
    // An installed handler takes the place of the message box; the log line is written either way.
    if (fatal_) {
        fatal_(text, caption);
        return;
    }
    // Without a shell to end the client in order, the box is all that can be done here.
    ShowMessageBox(text, caption, false);
}

LanguageManager& TheLanguageManager() {
    static LanguageManager manager;
    return manager;
}

// Gives 62 names: the ten listed, 1gen to 6gen, and skill01 to skill46 padded to two digits.
std::vector<std::string> LanguageStartupFiles() {
    std::vector<std::string> files = {"intro",   "genhelp", "spechelp", "gt_0000", "gt_1010",
                                      "gt_2000", "gt_2310", "gt_2400",  "gt_5000", "gt_5400"};
    char name[24];
    for (int i = 1; i <= 6; ++i) {
        std::snprintf(name, sizeof name, "%dgen", i);
        files.push_back(name);
    }
    for (int i = 1; i <= 46; ++i) {
        std::snprintf(name, sizeof name, "skill%02d", i);
        files.push_back(name);
    }
    return files;
}

// --- The language files --------------------------------------------------------------------------

bool ParseLanguageSection(const std::string& text, const char* name, const std::string& language,
                          LanguageSection& section) {
    // Lines are skipped until a matching header, then read up to `end` or the end of the text.
    // Unknown words inside a section are ignored, another `section` line included. A malformed
    // entry answers false with the section partly filled, so the caller must discard it.
    bool inside = false, found = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && line.back() == '\r') line.pop_back();
        size_t at = 0;
        const std::string kind = NextWord(line, at);
        if (!inside) {
            if (kind != "section") continue;
            const std::string sectionName = NextWord(line, at);
            const std::string sectionLanguage = NextWord(line, at);
            if (sectionName.empty() || !SameName(sectionLanguage, language)) continue;
            if (name != nullptr && !SameName(sectionName, name)) continue;
            section.name = sectionName;
            section.language = sectionLanguage;
            inside = found = true;
            continue;
        }
        int number = 0;
        if (kind == "end") break;
        if (kind == "string") {
            if (!ReadIndex(NextWord(line, at), LanguageSection::kMaxStrings, number)) return false;
            Grow(section, number);
            // A line with a number and no text stores an empty string, which counts as present,
            // unlike a number never mentioned.
            section.strings[size_t(number)] = line.substr(at);
        } else if (kind == "frames") {
            int first = 0, last = 0;
            // The words are read left to right because || evaluates in that order; each call moves
            // `at` for the next.
            if (!ReadIndex(NextWord(line, at), LanguageSection::kMaxStrings, number) ||
                !ReadInt(NextWord(line, at), first) || !ReadInt(NextWord(line, at), last))
                return false;
            Grow(section, number);
            // The frame tables appear with the first `frames` line, sized after Grow so that they
            // cover this number. The -1 ranges given to the other entries match no frame from 0
            // up.
            if (section.firstFrames.empty()) {
                section.firstFrames.assign(size_t(section.count), -1);
                section.lastFrames.assign(size_t(section.count), -1);
            }
            section.firstFrames[size_t(number)] = first;
            section.lastFrames[size_t(number)] = last;
        } else if (kind == "value") {
            int table = 0, value = 0;
            if (!ReadIndex(NextWord(line, at), LanguageSection::kValueTables, table) ||
                !ReadIndex(NextWord(line, at), LanguageSection::kMaxStrings, number) ||
                !ReadInt(NextWord(line, at), value))
                return false;
            Grow(section, number);
            // On an empty section, "value 0 3 42" makes the count 4 and table 0 hold 0, 0, 0, 42.
            if (section.values[table].empty()) section.values[table].assign(size_t(section.count), 0);
            section.values[table][size_t(number)] = value;
        }
    }
    return found;
}

// Writes the layout ParseLanguageSection reads. A string must hold no line break and no leading
// space, as the parser ends the entry at the first and drops the second. Once a frame or value
// table exists, its filler entries are written too.
std::string FormatLanguageFile(const std::vector<LanguageSection>& sections) {
    std::string text;
    for (const LanguageSection& s : sections) {
        text += "section " + s.name + " " + s.language + "\n";
        for (int i = 0; i < s.count; ++i) {
            if (size_t(i) < s.strings.size() && s.strings[size_t(i)])
                text += "string " + std::to_string(i) + " " + *s.strings[size_t(i)] + "\n";
            if (size_t(i) < s.firstFrames.size())
                text += "frames " + std::to_string(i) + " " + std::to_string(s.firstFrames[size_t(i)]) +
                        " " + std::to_string(s.lastFrames[size_t(i)]) + "\n";
            for (int t = 0; t < LanguageSection::kValueTables; ++t)
                if (size_t(i) < s.values[t].size())
                    text += "value " + std::to_string(t) + " " + std::to_string(i) + " " +
                            std::to_string(s.values[t][size_t(i)]) + "\n";
        }
        text += "end\n";
    }
    return text;
}

LanguageSectionReader LanguageFileReader(const std::string& dir) {
    // The folder is captured by copy, so the reader can outlive the string passed in.
    return [dir](LanguageSection& section, const std::string& file, const char* name,
                 const std::string& language, int) {
        // A file name is one plain name inside the folder.
        if (file.empty() || file.find('/') != std::string::npos || file.find("..") != std::string::npos)
            return false;
        const std::string path = dir + "/lang/" + file + ".txt";
        std::string text;
        if (ReadClientFile(path, kMaxLanguageFileBytes, false, text, "its texts are not shown") !=
            ClientFileRead::kRead)
            return false;
        if (ParseLanguageSection(text, name, language, section)) return true;
        // A parse that failed midway may have left entries behind, so the caller's section is put
        // back to empty.
        section = LanguageSection{};
        return false;
    };
}

const std::string* GetGumpText(int number) {
    if (number < 0) return nullptr;
    struct Base {
        const char* name;
        int base;
    };
    // The bases run downwards so that the nearest one at or below the number is tried first: 5012
    // skips gt_5400 and becomes entry 12 of gt_5000.
    static constexpr Base kBases[] = {{"gt_5400", 5400}, {"gt_5000", 5000}, {"gt_2400", 2400},
                                      {"gt_2310", 2310}, {"gt_2000", 2000}, {"gt_1010", 1010},
                                      {"gt_0000", 0}};
    const LanguageManager& m = TheLanguageManager();
    for (const Base& b : kBases) {
        const LanguageSection* s = m.findSection(b.name);
        // If gt_5000 is not loaded or has too few strings, the search goes on to lower bases,
        // where 5012 would be entry 2612 of gt_2400. A number inside a section's count ends the
        // search even when its string is missing.
        if (s == nullptr || number < b.base || number - b.base >= s->count) continue;
        const auto& entry = s->strings[size_t(number - b.base)];
        return entry ? &*entry : nullptr;
    }
    return nullptr;
}
