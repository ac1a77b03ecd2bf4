#pragma once
// The 64 spells the client knows, by spell index 0..63 (the wire carries index + 1): each
// spell's text "Name (Words)", the runes of its words, its reagent codes, and the names of
// the circles and reagents. Shared by the spellbook, its spell icons and the macros.
#include <string>

inline constexpr int kSpellCount = 64;
inline constexpr int kSpellsPerCircle = 8;
inline constexpr int kCircleCount = 8;

// The spell's text "Name (Words)"; "" outside 0..63.
const char* SpellText(int spell);
// The spell's name, the text before its parenthesis; "" outside 0..63.
std::string SpellName(int spell);
// The initial letters of the spell's words separated by blanks (3 to 7 characters), drawn in
// the rune font; "" outside 0..63.
const char* SpellRunes(int spell);
// The spell's reagents, 1 to 4 codes '1'..'8'; "" outside 0..63.
const char* SpellReagents(int spell);

// The circle of a spell index, 1..8.
constexpr int SpellCircle(int spell) {
    return spell / kSpellsPerCircle + 1;
}
// "First Circle" .. "Eighth Circle" for 1..8, "Bad Circle" for anything else.
const char* CircleName(int circle);
// The reagent of a code '1'..'8' (at most 13 characters), "Bad reagent" for anything else.
const char* ReagentName(char code);

// The spell last cast from a spellbook, -1 before any; the spellbook opens at its circle and
// bookmarks it, and the macro that repeats the last spell reads it.
int& LastUsedSpell();
