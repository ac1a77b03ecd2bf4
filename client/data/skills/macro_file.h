#pragma once
// The keyboard macros and their two files in the install directory: `keynames.txt` (one key
// name per scan code, 89 lines) and `macros.txt` (a header line "<key name> <ctrl> <alt>
// <shift>", one line per action, a line beginning with "#" closing the macro). Each macro binds
// a key with a combination of Ctrl, Alt and Shift to at most ten actions.
#include <string>
#include <vector>

#include "platform/types.h"

enum class MacroActionType : int {
    kNone = 0,  // an unrecognised keyword: running it does nothing
    kSay = 1,
    kEmote = 2,
    kWhisper = 3,
    kYell = 4,
    kWalk = 5,
    kWarPeace = 6,
    kPaste = 7,
    kOpen = 8,
    kClose = 9,
    kMinimize = 10,
    kMaximize = 11,
    kOpenDoor = 12,
    kUseSkill = 13,
    kLastSkill = 14,
    kCastSpell = 15,
    kLastSpell = 16,
    kLastObject = 17,
    kBow = 18,
    kSalute = 19,
    kQuitGame = 20,
    kAllNames = 21,
};
constexpr int kMacroActionTypes = 22;

// The windows the four window actions name, by gump index.
enum class MacroGump : int {
    kConfiguration = 0,
    kPaperdoll = 1,
    kStatus = 2,
    kJournal = 3,
    kSkills = 4,
    kSpellbook = 5,
    kFightingStyle = 6,
    kBackpack = 7,
    kOverview = 8,
};
constexpr int kMacroGumps = 9;
constexpr int kMacroDirections = 8;

struct MacroAction {
    MacroActionType type = MacroActionType::kNone;
    // Walk: direction index (0 NW .. 7 W); window actions: gump index; UseSkill: skill
    // number; CastSpell: spell index.
    int parameter = 0;
    std::string text;  // Say, Emote, Whisper, Yell
};

struct Macro {
    static constexpr size_t kMaxActions = 10;

    u32 virtualKey = 0;
    u32 keyCode = 0;  // the scan code shifted left by 16
    bool ctrl = false, alt = false, shift = false;
    std::vector<MacroAction> actions;  // at most kMaxActions
};

// The names the skill and spell actions are matched against and written with: skills by
// number, spells by index (a spell's name counts up to its first "(").
struct MacroNameLists {
    std::vector<std::string> skills;
    std::vector<std::string> spells;
};

// The file keyword of an action type ("" for kNone), a direction name, a gump name.
const char* MacroKeyword(MacroActionType type);
const char* MacroDirectionName(int index);
const char* MacroGumpName(int index);

// `keynames.txt`: exactly 89 names, line i naming scan code i; missing lines are empty.
std::vector<std::string> ParseKeyNames(const std::string& text);
std::string FormatKeyNames(const std::vector<std::string>& names);
// The platform's own key-name table, the one SaveMacros writes header names from.
std::vector<std::string> PlatformKeyNames();

// Reads the macros of a `macros.txt` text. A header whose key name is not among `keyNames`
// (or is empty) skips its lines up to the next line beginning with "#". Action lines past the
// tenth are dropped; an action line that ends the file without its "#" line is kept.
std::vector<Macro> ParseMacros(const std::string& text, const std::vector<std::string>& keyNames,
                               const MacroNameLists& names);
// The text of `macros.txt` for these macros (key names from the platform's table, at most 20
// characters; each macro closed by "########").
std::string FormatMacros(const std::vector<Macro>& macros, const MacroNameLists& names);

// A macro for the key whose scan code is `scan` (its virtual key from the platform).
Macro MacroForScanCode(u32 scan, bool ctrl, bool alt, bool shift);

constexpr const char* kKeyNamesFile = "keynames.txt";
constexpr const char* kMacrosFile = "macros.txt";

// Reads both files from `dir`: a missing `keynames.txt` leaves every name empty, so no macro
// is read; a missing `macros.txt` gives no macros. A file that cannot be read is reported on
// stderr and treated as missing.
std::vector<Macro> LoadMacros(const std::string& dir, const MacroNameLists& names);
// Writes `macros.txt` into `dir` through a temporary file and a rename; false (with the path in
// `error`) when it cannot be written, and the old file stays.
bool SaveMacros(const std::string& dir, const std::vector<Macro>& macros,
                const MacroNameLists& names, std::string* error);
