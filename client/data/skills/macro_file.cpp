/*
 * Converts the macro file between its text and Macro values, and loads and saves it. Loading goes
 * from text to lines, from each header's key name to a scan code through the key-name list, and
 * from each action line to a type with an index or a text. Saving uses the same keyword tables in
 * the other direction, but takes key names from the platform, so a macro is found again only when
 * the key-name list spells its key the same way. The functions share no changing state, and the
 * skill and spell names come from the caller.
 */
#include "client/data/skills/macro_file.h"

#include <cstdlib>

#include "client/data/client_file_read.h"
#include "client/data/skills/client_skill_table.h"
#include "platform/keys.h"
#include "platform/save_file.h"

namespace {

constexpr size_t kMaxKeyNamesBytes = 64 * 1024;
constexpr size_t kMaxMacrosBytes = 4 * 1024 * 1024;
constexpr size_t kMaxWrittenKeyName = 20;

// Indexed by the value of MacroActionType, so the order must follow that enum. A keyword holds no
// space because ParseAction compares it with the first word of a line only.
constexpr const char* kKeywords[kMacroActionTypes] = {
    "",          "Say",       "Emote",    "Whisper",   "Yell",      "Walk",
    "War/Peace", "Paste",     "Open",     "Close",     "Minimize",  "Maximize",
    "OpenDoor",  "UseSkill",  "LastSkill", "CastSpell", "LastSpell", "LastObject",
    "Bow",       "Salute",    "QuitGame", "AllNames",
};
// The position is the number kept in MacroAction::parameter. Entry 0 is also what an unknown word
// reads as.
constexpr const char* kDirections[kMacroDirections] = {"NW", "N", "NE", "E", "SE", "S", "SW", "W"};
// In the order of MacroGump. Each name is a single word, since ParseAction looks only at the word
// after the keyword.
constexpr const char* kGumps[kMacroGumps] = {"Configuration", "Paperdoll",     "Status",
                                             "Journal",       "Skills",        "Spellbook",
                                             "FightingStyle", "Backpack",      "Overview"};

// Splits a text into lines at "\n"; the "\r"s before it go too. `last` tells whether nothing
// follows the line.
struct Line {
    std::string text;
    bool last = false;
};
std::vector<Line> SplitLines(const std::string& text) {
    std::vector<Line> lines;
    size_t start = 0;
    // Text ending in a line break yields no extra empty line, while empty lines in between are
    // kept: "a\n\nb\n" gives "a", "" and "b". ParseKeyNames depends on this, because a line's
    // position is its scan code.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back({std::move(line), false});
        start = next;
    }
    if (!lines.empty()) lines.back().last = true;
    return lines;
}

// The words of a line, runs of spaces counting as one separator.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        // Spaces at the end of the line leave an empty range here, which is not a word.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// With `first` at or past the end the result is empty, so a keyword standing alone has an empty
// remainder.
std::string JoinFrom(const std::vector<std::string>& words, size_t first) {
    std::string text;
    for (size_t i = first; i < words.size(); ++i) {
        if (i > first) text += ' ';
        text += words[i];
    }
    return text;
}

// The one form of a speech text that survives a line of the file: its words at single
// spaces, no line break (one would start a line of its own, an action or a "#"), and no
// space or carriage return at the end, which the line's end would take away. The reader
// takes a line's text to this form and the writer writes it, so what one writes the other
// reads back byte for byte.
std::string SpeechLineText(const std::string& text) {
    std::string line = text;
    // Breaks become spaces before the split, as Words separates at spaces only and would otherwise
    // keep a break inside a word.
    for (char& c : line)
        if (c == '\n') c = ' ';
    line = JoinFrom(Words(line), 0);
    // Both characters are tested in one loop because removing one can expose the other: "hi \r"
    // loses its "\r" and then the space before it.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

// The index of the last name equal to `word` (0 when none is).
template <typename NameOf>
int LastMatch(const std::string& word, int count, NameOf nameOf) {
    // The result for no match is also a valid index, so callers cannot tell the two apart: "Walk
    // Up" reads as direction 0, "NW".
    int found = 0;
    for (int i = 0; i < count; ++i)
        if (word == nameOf(i)) found = i;
    return found;
}

// The index is not checked here. ParseAction stays within the list by its loop count, and
// FormatMacros tests the range first.
std::string SpellNameOf(const MacroNameLists& names, int index) {
    return TextBeforeParenthesis(names.spells[static_cast<size_t>(index)]);
}

// Reads one action line. "Walk SE" gives type kWalk from the first word and parameter 4 from the
// second.
MacroAction ParseAction(const std::string& line, const MacroNameLists& names) {
    const std::vector<std::string> words = Words(line);
    MacroAction a;
    // An empty line becomes a kNone action, and ParseMacros counts it towards the macro's limit
    // like any other.
    if (words.empty()) return a;
    // Starts at 1 because entry 0 is the empty keyword of kNone. A word that matches nothing
    // leaves the type at its default, kNone.
    for (int t = 1; t < kMacroActionTypes; ++t)
        if (words[0] == kKeywords[t]) a.type = static_cast<MacroActionType>(t);
    // Skill and spell names may hold several words, so they are matched against the whole
    // remainder at single spaces. Directions and windows use just the next word.
    const std::string rest = JoinFrom(words, 1);
    const std::string next = words.size() > 1 ? words[1] : std::string();
    switch (a.type) {
        case MacroActionType::kSay:
        case MacroActionType::kEmote:
        case MacroActionType::kWhisper:
        case MacroActionType::kYell:
            a.text = SpeechLineText(rest);
            break;
        case MacroActionType::kWalk:
            a.parameter = LastMatch(next, kMacroDirections, [](int i) { return kDirections[i]; });
            break;
        case MacroActionType::kOpen:
        case MacroActionType::kClose:
        case MacroActionType::kMinimize:
        case MacroActionType::kMaximize:
            a.parameter = LastMatch(next, kMacroGumps, [](int i) { return kGumps[i]; });
            break;
        case MacroActionType::kUseSkill:
            a.parameter = LastMatch(rest, static_cast<int>(names.skills.size()),
                                    [&](int i) { return names.skills[size_t(i)]; });
            break;
        case MacroActionType::kCastSpell:
            a.parameter = LastMatch(rest, static_cast<int>(names.spells.size()),
                                    [&](int i) { return SpellNameOf(names, i); });
            break;
        default:
            break;
    }
    return a;
}

// A header's key name and flags: the last three characters '0' or '1' found scanning back
// from the end are the flags, so a key name may hold spaces; the key name ends before the
// character in front of the first flag. False when the line has no three flags or no name.
bool ParseHeader(const std::string& line, std::string& keyName, bool flags[3]) {
    // For "F1 1 0 0" the scan from the end finds positions 7, 5 and 3, filling `at` from its last
    // element down. The name is then the first two characters, "F1", and its own "1" is never
    // reached.
    size_t at[3];
    int found = 0;
    // The decrement sits in the test so that the unsigned index visits 0 and then stops without
    // being used after it wraps.
    for (size_t i = line.size(); i-- > 0 && found < 3;)
        if (line[i] == '0' || line[i] == '1') at[2 - found++] = i;
    // The first flag needs at least one name character and one separator before it, hence position
    // 2 or higher. This also keeps the subtraction below from wrapping.
    if (found < 3 || at[0] < 2) return false;
    keyName = line.substr(0, at[0] - 1);
    // Each flag is read as a number from its position: non-zero is on.
    for (int k = 0; k < 3; ++k) flags[k] = std::strtol(line.c_str() + at[k], nullptr, 10) != 0;
    return true;
}

// Only the first character counts, so the number of "#" does not matter and a "#" after a space
// closes nothing.
bool IsClosingLine(const std::string& line) {
    return !line.empty() && line[0] == '#';
}

}  // namespace

// An enum can hold a value outside its list by a cast, so the range is tested before the table is
// indexed.
const char* MacroKeyword(MacroActionType type) {
    const int t = static_cast<int>(type);
    return t >= 0 && t < kMacroActionTypes ? kKeywords[t] : "";
}

// Falls back to entry 0, as LastMatch does when reading, so a written direction is one the reader
// knows. MacroGumpName follows the same rule.
const char* MacroDirectionName(int index) {
    return index >= 0 && index < kMacroDirections ? kDirections[index] : kDirections[0];
}

const char* MacroGumpName(int index) {
    return index >= 0 && index < kMacroGumps ? kGumps[index] : kGumps[0];
}

// Sized first and then filled, so the result has one entry per scan code whatever the text holds.
// Lines beyond that number are ignored.
std::vector<std::string> ParseKeyNames(const std::string& text) {
    std::vector<std::string> names(platform::kKeyNameCount);
    const std::vector<Line> lines = SplitLines(text);
    for (size_t i = 0; i < names.size() && i < lines.size(); ++i) names[i] = lines[i].text;
    return names;
}

// Writes a line even for a code without a name. Leaving it out would shift the names after it to
// lower scan codes.
std::string FormatKeyNames(const std::vector<std::string>& names) {
    std::string text;
    for (int i = 0; i < platform::kKeyNameCount; ++i) {
        if (static_cast<size_t>(i) < names.size()) text += names[static_cast<size_t>(i)];
        text += '\n';
    }
    return text;
}

// The index is the scan code, the same layout ParseKeyNames returns, so the list can go to
// FormatKeyNames or ParseMacros.
std::vector<std::string> PlatformKeyNames() {
    std::vector<std::string> names(platform::kKeyNameCount);
    for (int i = 0; i < platform::kKeyNameCount; ++i)
        names[static_cast<size_t>(i)] = platform::KeyNameOfScanCode(static_cast<u32>(i));
    return names;
}

// Scan code 59 (0x3B) gives a keyCode of 0x3B0000, the form FormatMacros later hands to the
// platform to get the key's name. The action list starts empty.
Macro MacroForScanCode(u32 scan, bool ctrl, bool alt, bool shift) {
    Macro m;
    m.virtualKey = platform::VirtualKeyOfScanCode(scan);
    m.keyCode = scan << 16;
    m.ctrl = ctrl;
    m.alt = alt;
    m.shift = shift;
    return m;
}

std::vector<Macro> ParseMacros(const std::string& text, const std::vector<std::string>& keyNames,
                               const MacroNameLists& names) {
    std::vector<Macro> macros;
    const std::vector<Line> lines = SplitLines(text);
    size_t i = 0;
    while (i < lines.size()) {
        const std::string& header = lines[i++].text;
        // Empty lines between macros are skipped; inside a macro they are actions.
        if (header.empty()) continue;
        std::string keyName;
        bool flags[3] = {};
        int scan = -1;
        // The first equal name wins, so a name listed twice means the lower scan code, unlike in
        // LastMatch. A header that does not parse leaves `scan` at -1 and is treated as an unknown
        // key.
        if (ParseHeader(header, keyName, flags))
            for (size_t k = 0; k < keyNames.size(); ++k)
                if (!keyName.empty() && keyNames[k] == keyName) {
                    scan = static_cast<int>(k);
                    break;
                }
        if (scan < 0) {
            // An unknown key: its actions go with it.
            while (i < lines.size() && !IsClosingLine(lines[i].text)) ++i;
            // Steps over the closing line. When the text ended without one, this goes one past the
            // end, which the outer loop's test allows for.
            ++i;
            continue;
        }
        Macro m = MacroForScanCode(static_cast<u32>(scan), flags[0], flags[1], flags[2]);
        while (i < lines.size() && !IsClosingLine(lines[i].text)) {
            // Surplus lines are still consumed; if the loop stopped here, the next one would be
            // taken for a header.
            if (m.actions.size() < Macro::kMaxActions)
                m.actions.push_back(ParseAction(lines[i].text, names));
            ++i;
        }
        ++i;  // the closing line
        // A macro without actions is kept too.
        macros.push_back(std::move(m));
    }
    return macros;
}

std::string FormatMacros(const std::vector<Macro>& macros, const MacroNameLists& names) {
    std::string text;
    for (const Macro& m : macros) {
        std::string keyName = platform::KeyNameFromKeyData(m.keyCode);
        if (keyName.size() > kMaxWrittenKeyName) keyName.resize(kMaxWrittenKeyName);
        // The order Ctrl, Alt, Shift must match flags[0] to flags[2] in ParseMacros.
        text += keyName + ' ' + (m.ctrl ? '1' : '0') + ' ' + (m.alt ? '1' : '0') + ' ' +
                (m.shift ? '1' : '0') + '\n';
        for (size_t k = 0; k < m.actions.size() && k < Macro::kMaxActions; ++k) {
            const MacroAction& a = m.actions[k];
            text += MacroKeyword(a.type);
            // Written even when nothing follows, since the reader drops spaces at the end. A kNone
            // action becomes a line of one space, which reads back as kNone and keeps its place in
            // the macro.
            text += ' ';
            switch (a.type) {
                case MacroActionType::kSay:
                case MacroActionType::kEmote:
                case MacroActionType::kWhisper:
                case MacroActionType::kYell:
                    text += SpeechLineText(a.text);
                    break;
                case MacroActionType::kWalk:
                    text += MacroDirectionName(a.parameter);
                    break;
                case MacroActionType::kOpen:
                case MacroActionType::kClose:
                case MacroActionType::kMinimize:
                case MacroActionType::kMaximize:
                    text += MacroGumpName(a.parameter);
                    break;
                case MacroActionType::kUseSkill:
                    // An index outside the list writes the keyword without a name instead of
                    // reading past the vector. Spells below are handled alike.
                    if (a.parameter >= 0 && size_t(a.parameter) < names.skills.size())
                        text += names.skills[size_t(a.parameter)];
                    break;
                case MacroActionType::kCastSpell:
                    if (a.parameter >= 0 && size_t(a.parameter) < names.spells.size())
                        text += SpellNameOf(names, a.parameter);
                    break;
                default:
                    break;
            }
            text += '\n';
        }
        text += "########\n";
    }
    return text;
}

std::vector<Macro> LoadMacros(const std::string& dir, const MacroNameLists& names) {
    std::string keyText, macroText;
    const std::string keyPath = dir + "/" + kKeyNamesFile;
    // Without key names every entry is empty, and ParseMacros never matches an empty name, so each
    // header is skipped.
    if (ReadClientFile(keyPath, kMaxKeyNamesBytes, false, keyText, "no macros are read") !=
        ClientFileRead::kRead)
        keyText.clear();
    const std::string macroPath = dir + "/" + kMacrosFile;
    if (ReadClientFile(macroPath, kMaxMacrosBytes, false, macroText, "no macros are read") !=
        ClientFileRead::kRead)
        return {};
    return ParseMacros(macroText, ParseKeyNames(keyText), names);
}

bool SaveMacros(const std::string& dir, const std::vector<Macro>& macros,
                const MacroNameLists& names, std::string* error) {
    // The text is complete before the file is touched.
    const std::string text = FormatMacros(macros, names);
    const std::string path = dir + "/" + kMacrosFile;
    std::string why;
    if (platform::WriteFileSafely(path, text.data(), text.size(), &why)) return true;
    // `error` may be null, and it is left unchanged on success.
    if (error) *error = path + ": " + why;
    return false;
}
