/*
 * Builds the demo's macros and its small text files in memory, as bytes keyed by the path each is
 * to be stored under. Helpers assemble macro and language-section values, the Format functions
 * turn those into text, and Bytes copies the text unchanged. Nothing reaches the disk here: the
 * caller owns the map and does the saving.
 */
#include "tools/content_builder/keyboard_content.h"

#include "client/data/text/language_manager.h"

namespace {

// Scan codes of the demo's keys.
constexpr u32 kScanQ = 0x10, kScanS = 0x1F, kScanB = 0x30, kScanF1 = 0x3B;

// The modifiers are plain bools in the order ctrl, alt, shift, so a swapped pair still compiles:
// false, true, true on kScanQ means Alt+Shift+Q.
Macro Key(u32 scan, bool ctrl, bool alt, bool shift, std::vector<MacroAction> actions) {
    Macro m = MacroForScanCode(scan, ctrl, alt, shift);
    m.actions = std::move(actions);
    return m;
}

MacroAction Act(MacroActionType type, int parameter = 0, std::string text = std::string()) {
    MacroAction a;
    a.type = type;
    a.parameter = parameter;
    a.text = std::move(text);
    return a;
}

MacroAction Open(MacroGump gump) {
    return Act(MacroActionType::kOpen, static_cast<int>(gump));
}

// The count is taken from the list itself, so it cannot drift from the strings when one is added.
LanguageSection Section(const std::string& name, const std::vector<std::string>& strings) {
    LanguageSection s;
    s.name = name;
    s.language = LanguageManager::kDefaultLanguage;
    s.count = static_cast<int>(strings.size());
    for (const std::string& text : strings) s.strings.emplace_back(text);
    return s;
}

std::vector<u8> Bytes(const std::string& text) {
    return std::vector<u8>(text.begin(), text.end());
}

}  // namespace

std::vector<Macro> DemoMacros() {
    using T = MacroActionType;
    // Scan codes run on without a gap from F1 (0x3B) to F10 (0x44), so + 8 gives 0x43, F9; + 7,
    // F8, stays unbound. F11 and F12 lie elsewhere and cannot be reached by this sum.
    return {
        Key(kScanF1, false, false, false, {Act(T::kSay, 0, "Hail, traveller!")}),
        Key(kScanF1 + 1, false, false, false, {Act(T::kEmote, 0, "waves")}),
        Key(kScanF1 + 2, false, false, false, {Open(MacroGump::kBackpack)}),
        Key(kScanF1 + 3, false, false, false, {Open(MacroGump::kOverview)}),
        Key(kScanF1 + 4, false, false, false, {Open(MacroGump::kJournal)}),
        Key(kScanF1 + 5, false, false, false, {Open(MacroGump::kStatus)}),
        Key(kScanF1 + 6, false, false, false, {Open(MacroGump::kSkills)}),
        Key(kScanF1 + 8, false, false, false, {Act(T::kAllNames)}),
        Key(kScanF1 + 9, false, false, false, {Act(T::kOpenDoor)}),
        Key(kScanB, true, false, false, {Act(T::kBow)}),
        Key(kScanS, true, false, false, {Act(T::kSalute)}),
        Key(kScanQ, false, true, true, {Act(T::kQuitGame)}),
    };
}

// Entries are assigned by key, so one already in the map under the same name is replaced.
void AddKeyboardAndLanguageFiles(std::map<std::string, std::vector<u8>>& files) {
    files[kKeyNamesFile] = Bytes(FormatKeyNames(PlatformKeyNames()));
    files[kMacrosFile] = Bytes(FormatMacros(DemoMacros(), MacroNameLists{}));
    files["lang/genhelp.txt"] = Bytes(FormatLanguageFile({Section(
        "genhelp", {"Double-click an object to use it; single-click it to learn its name."})}));
    files["lang/spechelp.txt"] = Bytes(FormatLanguageFile({Section(
        "spechelp", {"Press Tab to switch between peace and war."})}));
    files["lang/gt_0000.txt"] = Bytes(FormatLanguageFile({Section(
        "gt_0000", {"OK", "Cancel", "Yes", "No", "Apply", "Default"})}));
}
