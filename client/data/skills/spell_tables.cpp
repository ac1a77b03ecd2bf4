/*
 * Answers lookups about spells, circles and reagents from constant tables. A spell's index is its
 * row in kSpells, and the lookups test it first, giving an empty string when it is out of range.
 * Name and runes are both cut from the row's one text, before and inside its parenthesis, so a new
 * row must keep that form. The last used spell is the only value here that changes after it is set
 * up.
 */
#include "client/data/skills/spell_tables.h"

#include <array>

#include "client/data/skills/client_skill_table.h"

namespace {

// Rows are found by position: "Frost Touch", the first of the second circle, has index 8, and
// SpellCircle(8) is 8 / 8 + 1 = 2. Moving a row therefore changes what an index means and which
// circle the spell is in.
struct SpellRow {
    const char* text;
    // One digit per reagent, each a code for ReagentName: "13" is Ashroot and Ember Salt.
    const char* reagents;
};

// Each circle's eight spells in order; the words are the casting words.
constexpr SpellRow kSpells[kSpellCount] = {
    // First circle
    {"Kindle (Ur Fal)", "13"},
    {"Mend Cut (Sen Tor)", "25"},
    {"Dim Sight (Ob Val)", "4"},
    {"Weaken (Dis Kor)", "46"},
    {"Spark Dart (Fal Ves)", "31"},
    {"Quiet Step (Sil Mor)", "2"},
    {"Ward Skin (Tor Kes)", "57"},
    {"Glimmer (Lum Ir)", "8"},
    // Second circle
    {"Frost Touch (Kal Ven)", "63"},
    {"Mend Wound (Sen Tor Vas)", "256"},
    {"Clumsiness (Dis Ar)", "42"},
    {"Cure Poison (Ven Nul)", "25"},
    {"Sense Trap (Ob Kes Ar)", "48"},
    {"Quicken (Ar Vel)", "17"},
    {"Seal Lock (Kes Por)", "75"},
    {"Shield Ring (Tor Kes Ur)", "571"},
    // Third circle
    {"Flame Bolt (Fal Ur Vel)", "31"},
    {"Hold Door (Kes Por Mor)", "752"},
    {"Sap Mind (Dis Men)", "46"},
    {"Blade Storm (Vel Kor Ir)", "371"},
    {"Open Lock (Nul Por)", "85"},
    {"Toxic Mist (Ven Ur Ob)", "64"},
    {"Slip Away (Sil Vel Ar)", "218"},
    {"Bright Aura (Lum Tor Ur)", "857"},
    // Fourth circle
    {"Stone Fist (Gor Kor)", "73"},
    {"Heal Many (Sen Vas Mor)", "2531"},
    {"Rust Curse (Dis Gor Ir)", "467"},
    {"Fire Ring (Fal Kes Ur)", "137"},
    {"Mana Drain (Men Nul)", "846"},
    {"Great Ward (Vas Tor Kes)", "5712"},
    {"Recall Mark (Por Mor Ob)", "825"},
    {"Thunder (Kal Vas Ir)", "361"},
    // Fifth circle
    {"Blade Wall (Kor Kes Vas)", "3761"},
    {"Mirror Skin (Lum Tor Dis)", "857"},
    {"Mind Lash (Men Kor)", "463"},
    {"Shadow Veil (Sil Ob Mor)", "248"},
    {"Venom Bite (Ven Kor Vel)", "643"},
    {"Call Hound (Ur Vas Gor)", "1725"},
    {"Sleep Field (Mor Kes Sil)", "2486"},
    {"Dispel Ward (Nul Tor)", "851"},
    // Sixth circle
    {"Chain Spark (Fal Vel Kal)", "3168"},
    {"Earthen Grip (Gor Kes Mor)", "7254"},
    {"Reveal (Ob Lum Nul)", "848"},
    {"Drain Life (Ven Sen Nul)", "6452"},
    {"Wall of Ice (Kal Kes Gor)", "6371"},
    {"Weaken All (Vas Dis Kor)", "4616"},
    {"Far Gate (Por Vel Ur)", "8251"},
    {"Invisibility (Sil Lum Nul)", "2848"},
    // Seventh circle
    {"Inferno (Fal Vas Ur Kal)", "3177"},
    {"Stone Form (Gor Tor Vas)", "7582"},
    {"Mind Storm (Men Vas Kal)", "4683"},
    {"Mass Mend (Sen Vas Tor Mor)", "2555"},
    {"Banish (Nul Por Ob)", "8854"},
    {"Call Storm (Kal Ur Vel Vas)", "6318"},
    {"Shapeshift (Dis Gor Lum)", "4782"},
    {"Spirit Talk (Men Sil Ob)", "248"},
    // Eighth circle
    {"Earth Rend (Gor Vas Kor Ur)", "7731"},
    {"Call Titan (Ur Vas Gor Tor)", "1775"},
    {"Doom Cloud (Ven Vas Mor Ob)", "6642"},
    {"Star Fall (Lum Fal Vas Ir)", "8831"},
    {"Rebirth (Sen Mor Nul)", "2558"},
    {"Call Wisp (Ur Lum Sil)", "1828"},
    {"Time Halt (Mor Vel Nul Kes)", "2185"},
    {"Unmake (Nul Vas Dis Kor)", "8646"},
};

constexpr const char* kCircleNames[kCircleCount] = {
    "First Circle", "Second Circle", "Third Circle",   "Fourth Circle",
    "Fifth Circle", "Sixth Circle",  "Seventh Circle", "Eighth Circle",
};

// The position is the code minus '1', so the order here gives the digits in kSpells their meaning.
constexpr const char* kReagentNames[8] = {
    "Ashroot",    "Moonpetal",    "Ember Salt", "Gloomcap",
    "Silverdust", "Frost Lichen", "Wyrm Scale", "Starglass",
};

// Guards the table lookups; negative values such as the -1 of LastUsedSpell fail it too.
bool Known(int spell) {
    return spell >= 0 && spell < kSpellCount;
}

// The initial letter of each casting word, separated by blanks.
std::string RunesOf(const std::string& words) {
    std::string runes;
    // Starts true so that the first letter counts although no blank precedes it. "Ur Fal" gives "U
    // F".
    bool atWordStart = true;
    for (char c : words) {
        if (c == ' ') {
            atWordStart = true;
            continue;
        }
        if (atWordStart) {
            // The blank goes in front of each letter but the first, so the result never ends in
            // one.
            if (!runes.empty()) runes += ' ';
            runes += c;
        }
        atWordStart = false;
    }
    return runes;
}

}  // namespace

const char* SpellText(int spell) {
    return Known(spell) ? kSpells[spell].text : "";
}

// The range test is left to SpellText, whose empty text is cut like any other.
std::string SpellName(int spell) {
    return TextBeforeParenthesis(SpellText(spell));
}

const char* SpellRunes(int spell) {
    // Built for all spells on the first call and not changed afterwards. The strings must be
    // static because the function returns a pointer into them, which would dangle if they were
    // local to the call.
    static const std::array<std::string, kSpellCount> runes = [] {
        std::array<std::string, kSpellCount> all;
        for (int s = 0; s < kSpellCount; ++s)
            all[s] = RunesOf(TextInParenthesis(kSpells[s].text));
        return all;
    }();
    return Known(spell) ? runes[spell].c_str() : "";
}

const char* SpellReagents(int spell) {
    return Known(spell) ? kSpells[spell].reagents : "";
}

// Circles count from 1, as SpellCircle returns them, while the table starts at 0.
const char* CircleName(int circle) {
    return circle >= 1 && circle <= kCircleCount ? kCircleNames[circle - 1] : "Bad Circle";
}

// Takes the character, not its number: '3' - '1' is 2, which is Ember Salt.
const char* ReagentName(char code) {
    return code >= '1' && code <= '8' ? kReagentNames[code - '1'] : "Bad reagent";
}

// Returns a reference, so callers set the value through it as well as read it. The starting -1 can
// go to SpellText and the other spell lookups, which answer it with an empty string.
int& LastUsedSpell() {
    static int spell = -1;
    return spell;
}
