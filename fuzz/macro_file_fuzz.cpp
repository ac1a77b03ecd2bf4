// Fuzz target: the macro files ("keynames.txt" and "macros.txt"). Whatever the bytes, no
// macro holds more than ten actions, every action type and window index is one the game
// knows, and writing the macros and reading them back with the platform's key names gives
// the same macros.
//
// Input: the key-name file's bytes, a zero byte, then the macro file's bytes (no zero byte:
// the platform's key names and the whole input as the macro file).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "client/data/skills/macro_file.h"

namespace {

MacroNameLists Names() {
    MacroNameLists n;
    n.skills = {"Alchemy", "Anatomy", "Arms Lore"};
    n.spells = {"Clumsy (Uus Jux)", "Heal (In Mani)"};
    return n;
}

bool Same(const std::vector<Macro>& a, const std::vector<Macro>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].keyCode != b[i].keyCode || a[i].ctrl != b[i].ctrl || a[i].alt != b[i].alt ||
            a[i].shift != b[i].shift || a[i].actions.size() != b[i].actions.size())
            return false;
        for (size_t k = 0; k < a[i].actions.size(); ++k) {
            const MacroAction &x = a[i].actions[k], &y = b[i].actions[k];
            if (x.type != y.type || x.parameter != y.parameter || x.text != y.text) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const void* zero = size > 0 ? std::memchr(data, 0, size) : nullptr;
    std::vector<std::string> keys = PlatformKeyNames();
    std::string macrosText = size > 0 ? std::string(text, size) : std::string();
    if (zero != nullptr) {
        const size_t split = size_t(static_cast<const uint8_t*>(zero) - data);
        keys = ParseKeyNames(std::string(text, split));
        macrosText.assign(text + split + 1, size - split - 1);
    }
    const std::vector<Macro> macros = ParseMacros(macrosText, keys, Names());
    for (const Macro& m : macros) {
        if (m.actions.size() > Macro::kMaxActions) __builtin_trap();
        for (const MacroAction& a : m.actions) {
            const int t = static_cast<int>(a.type);
            if (t < 0 || t >= kMacroActionTypes || a.parameter < 0) __builtin_trap();
        }
    }
    // Written with the platform's names, a file reads back the same wherever its keys have a
    // platform name; texts of the speech actions lose their runs of spaces on the first read.
    if (zero == nullptr) {
        const std::vector<Macro> back =
            ParseMacros(FormatMacros(macros, Names()), PlatformKeyNames(), Names());
        if (!Same(back, macros)) __builtin_trap();
    }
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const uint8_t* data, size_t size)) {
    const std::string seeds[] = {
        "F1 0 0 0\nSay Hail, traveller!\n########\nCaps Lock 0 1 0\nWalk SE\nOpen Backpack\n#\n",
        "F10 1 0 1\nUseSkill Arms Lore\nCastSpell Heal\nQuitGame\n#\nBanana 0 0 0\nBow\n#",
        std::string("\nEsc\n1\n2\n", 10) + std::string(1, '\0') + "Esc 0 0 0\nAllNames\n#\n",
        "F10 0 0\nSay HailLrlLrs, t oc\001FF0 0 1Wk0\r\r\r\r\r\r \r\r\r\r\r\r\r\r\r\r ",
    };
    for (const std::string& s : seeds) emit(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}
