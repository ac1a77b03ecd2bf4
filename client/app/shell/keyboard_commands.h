#pragma once
// What keys command in the game: the macros of `macros.txt` and their actions, typed
// characters with the walk codes a macro text may hold, pasting the clipboard, the server's
// text commands, the scroll commands that ask for their target, and naming everything on the
// screen.
#include <string>
#include <vector>

#include "client/data/skills/macro_file.h"
#include "platform/types.h"

class KeyboardCommands {
public:
    // Reads `keynames.txt` and `macros.txt` from the install directory (the skill names of the
    // skill table, the spell names of the installed source).
    void ReadMacros(const std::string& dir);
    // Writes the list back to the directory last read; false with the reason.
    bool SaveMacros(std::string* error);
    // Runs the first macro bound to the key with exactly these modifiers; false when none is.
    bool RunMacroForKey(u32 virtualKey, bool ctrl, bool alt, bool shift);
    // Runs the actions of macro `index` (0 = first); nothing for an index past the list.
    void RunMacro(int index);
    void RunAction(const MacroAction& action);

    std::vector<Macro> macros;

private:
    std::string dir_;
};

KeyboardCommands& TheKeyboardCommands();

// The names UseSkill and CastSpell are matched against: the skill table's and the spell
// table's.
MacroNameLists CurrentMacroNames();

// A typed character: -8..-1 (bytes 0xF8-0xFF of a macro text) walk one step; the others go
// to the gump desktop's routing (Tab and Escape, the focus window, the speech line).
void TypeCharacter(int character);
// Types the clipboard's text: at most 80 characters into a one-line input control, 1000 into
// another focus window, 240 into the speech line; with no focus window or a one-line input the
// paste stops at the first carriage return.
void PasteClipboard();
// How many characters of `text` a paste types with the present keyboard focus.
size_t PasteLength(const std::string& text);

// Packet 0x12 of the type with the text.
void SendTextCommand(int type, const std::string& text);

// A scroll's command: mode 0 sends at once; mode 1 asks for a location and mode 2 for a mobile
// with the target cursor, then sends. With a serial (non-zero) the command is of type 47 and
// names the serial, else of type 39 and names `name`.
void BeginScrollCommand(const std::string& name, int mode, u32 serial);

// The serials AllNames asks about: every mobile not hidden, not of graphic 0 and not the
// player, then every corpse, whose screen box overlaps the 640 x 480 view, unless the view
// does not draw it (under a roof the player is outside of) or all of it that shows there lies
// behind what is drawn in front of it (a house).
std::vector<u32> AllNamesSerials();
void RequestAllNames();
