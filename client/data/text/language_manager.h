#pragma once
// Texts by number from named sections of the language files: the manager knows the current
// language, loads sections on request and keeps them (newest first); a section holds its
// numbered strings, optionally with a frame range per string (subtitles) and up to four
// tables of one value per string.
//
// A language file is a text file in the install directory's "lang" folder, "<file>.txt":
//     section <name> <language>
//     string <number> <text>
//     frames <number> <first frame> <last frame>
//     value <table 0-3> <number> <value>
//     end
// Lines of other kinds and lines outside a section are ignored. A string's number is its
// index; the section's count is one past the highest string, frame or value number (numbers
// at most kMaxStrings - 1); a number never given a string stays null.
//
// A failure the manager reports is fatal: it shows its box and asks the client to end with
// code 1 (the installed fatal handler); the call then answers as if nothing was found.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

class LanguageSection {
public:
    static constexpr int kMaxStrings = 10000;
    static constexpr int kValueTables = 4;

    std::string language;
    std::string name;
    int count = 0;
    std::vector<std::optional<std::string>> strings;  // count entries
    // First and last frame per string; empty when the section has no frame timing.
    std::vector<int> firstFrames, lastFrames;
    // Optional tables of one value per string (empty when missing).
    std::vector<int> values[kValueTables];

    // The string of a number; a number out of range or a null string is fatal (answer "").
    const std::string& getStr(int number) const;
    // The first string whose frame range holds `frame` (ends included), its index in `index`;
    // none: -1 and null. Without frame timing it is fatal (null).
    const std::string* getStrForFrame(int frame, int& index) const;
    // A value of table `table`, 0 when the table is missing or the index out of range.
    int Value(int table, int index) const;
    // Whether table `table` has a value for `index`; stores it.
    bool FindValue(int table, int index, int& value) const;
};

// Fills a new section from `file` for section `name` (null: the file's first section of the
// language) and the manager's current `language`; false when the file or the section is not
// there or is damaged.
using LanguageSectionReader = std::function<bool(LanguageSection& section, const std::string& file,
                                                 const char* name, const std::string& language,
                                                 int argument)>;

// A fatal failure: its text and caption (the box's two lines as the manager words them).
using LanguageFatalHandler = std::function<void(const std::string& text, const std::string& caption)>;

class LanguageManager {
public:
    static constexpr const char* kDefaultLanguage = "English";

    LanguageManager();

    // Once: the language (or the default) becomes current and every start-up file is loaded;
    // with `complain` a file or section that is not there is fatal, else it is passed over.
    void init(const char* language, bool complain = true);
    void setLanguage(const char* language);
    const std::string& Language() const { return language_; }
    const std::string& Code() const { return code_; }
    bool Initialised() const { return initialised_; }

    LanguageSection* loadSection(const std::string& file, const char* name, int argument,
                                 bool replace, bool complain);
    void unloadSection(const char* name);
    LanguageSection* findSection(const char* name) const;
    // The loaded section of that name; none is fatal (null).
    LanguageSection* getSection(const char* name) const;
    // Deletes every section when initialised.
    void cleanup();
    // The sections loaded, newest first.
    std::vector<const LanguageSection*> Sections() const;

    void SetReader(LanguageSectionReader reader) { reader_ = std::move(reader); }
    void SetFatalHandler(LanguageFatalHandler handler) { fatal_ = std::move(handler); }
    void Fatal(const std::string& text, const std::string& caption) const;

private:
    bool initialised_ = false;
    std::string language_;
    std::string code_;
    std::vector<std::unique_ptr<LanguageSection>> sections_;  // newest first
    LanguageSectionReader reader_;
    LanguageFatalHandler fatal_;
};

// The client's one manager.
LanguageManager& TheLanguageManager();

// The start-up files in load order (62).
std::vector<std::string> LanguageStartupFiles();

// The reader of the language files in `dir`/lang.
LanguageSectionReader LanguageFileReader(const std::string& dir);
// Reads one language file's text into `section` (see the format above).
bool ParseLanguageSection(const std::string& text, const char* name, const std::string& language,
                          LanguageSection& section);
// The text of a language file holding these sections (the content builder's writer).
std::string FormatLanguageFile(const std::vector<LanguageSection>& sections);

// The text of a general-text number from the loaded "gt_" sections: the highest section
// whose base the number reaches and whose count holds it; a number past its section's end
// falls through to the next lower one. Null for a negative number or none.
const std::string* GetGumpText(int number);
