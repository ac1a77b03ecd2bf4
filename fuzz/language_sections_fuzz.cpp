// Fuzz target: the language files of the install's `lang/` folder. Any text read as a section
// gives a section whose tables agree with its count, that the content builder's writer turns
// into a text reading back the same; the manager then loads it as every start-up file and
// answers general-text numbers from it.
//
// Input: the file's text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "client/data/text/language_manager.h"
#include "fuzz/fuzz_check.h"

namespace {

// The strings table has one entry per number, while the frame and value tables are either empty or
// just as long, so a number below count is a valid index into whichever tables exist.
void CheckShape(const LanguageSection& s) {
    FUZZ_CHECK(s.count >= 0 && s.count <= LanguageSection::kMaxStrings);
    FUZZ_CHECK(s.strings.size() == size_t(s.count));
    FUZZ_CHECK(s.firstFrames.size() == s.lastFrames.size());
    FUZZ_CHECK(s.firstFrames.empty() || s.firstFrames.size() == size_t(s.count));
    for (const auto& table : s.values)
        FUZZ_CHECK(table.empty() || table.size() == size_t(s.count));
}

bool Same(const LanguageSection& a, const LanguageSection& b) {
    bool same = a.name == b.name && a.language == b.language && a.count == b.count &&
                a.strings == b.strings && a.firstFrames == b.firstFrames &&
                a.lastFrames == b.lastFrames;
    for (int t = 0; t < LanguageSection::kValueTables; ++t)
        same = same && a.values[t] == b.values[t];
    return same;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    LanguageSection section;
    if (ParseLanguageSection(text, nullptr, "English", section)) {
        CheckShape(section);
        // The input's size serves as an arbitrary frame number. Starting index at -1 lets the
        // check below pass when the lookup is skipped because the section has no frame tables.
        int index = -1;
        if (!section.firstFrames.empty()) section.getStrForFrame(int(size), index);
        FUZZ_CHECK(index >= -1 && index < section.count);
        LanguageSection again;
        // The first read named no section; this one asks for the name it found, so the written
        // text must carry that name as well as the tables.
        FUZZ_CHECK(ParseLanguageSection(FormatLanguageFile({section}), section.name.c_str(), "English",
                                   again));
        FUZZ_CHECK(Same(section, again));
    }

    LanguageManager& manager = TheLanguageManager();
    manager.cleanup();
    manager.SetFatalHandler([](const std::string&, const std::string&) {});
    // The reader holds text by reference, so it must not outlive this call and is removed at the
    // end. It answers each section asked for from the same text, and a failed parse hands back an
    // empty section.
    manager.SetReader([&text](LanguageSection& s, const std::string&, const char* name,
                              const std::string& language, int) {
        if (ParseLanguageSection(text, name, language, s)) return true;
        s = LanguageSection{};
        return false;
    });
    manager.init("English", false);
    for (const LanguageSection* s : manager.Sections())
        CheckShape(*s);
    for (int number : {0, 1, 1009, 1010, 2000, 2399, 5000, 5400, 5401, int(size), -1})
        GetGumpText(number);
    manager.cleanup();
    manager.SetReader(nullptr);
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    LanguageSection tips;
    tips.name = "gt_0000";
    tips.language = "English";
    tips.count = 3;
    tips.strings = {std::string("Welcome"), std::nullopt, std::string("Farewell, traveller")};
    // Entry 1 has no string and -1 in both frame tables; entries 0 and 2 run from 0 to 20 and from
    // 30 to 60, leaving a gap between them.
    tips.firstFrames = {0, -1, 30};
    tips.lastFrames = {20, -1, 60};
    tips.values[1] = {5, 0, -7};
    LanguageSection other = tips;
    other.name = "skill01";
    other.language = "German";
    const std::string seeds[] = {
        FormatLanguageFile({other, tips}),
        "section intro english\r\nstring 0 Hello\r\nstring 1 Bye\r\r\nvalue 3 2 99\r\nend\r\n",
        "string 1 outside\nsection gt_5400 English\nframes 4 1 2\nstring 9999 last\nend\n"};
    for (const std::string& s : seeds)
        emit(reinterpret_cast<const u8*>(s.data()), s.size());
}

// Makes the same call as the target's first read, so true means the seed gets past that parse to
// the round-trip checks.
extern "C" bool ZqFuzzSeedParses(const u8* data, size_t size) {
    LanguageSection section;
    return ParseLanguageSection(std::string(reinterpret_cast<const char*>(data), size), nullptr,
                                "English", section);
}
