#pragma once
// Bank definitions (`bankdefs.txt`): the starting amounts and capacities of every bank from
// its size and a few rules. The text is searched for keywords (each written with one
// trailing space); words are separated by spaces, line feeds and carriage returns; numbers
// are unsigned decimal runs.
//   factor N             the global factor (1 by default)
//   positive name        the type may not start below zero (repeatable)
//   max name N, min name N   the type's bounds (the lower wins when they cross)
//   set x y name op N    the bank holding tile (x, y): its level of the type ("all": every
//                        type) combined with N by one of + - * /
// Each bank's base level is truncate(sqrt(width * height)) * factor per type, bounded; then
// the "set"s adjust it; every bank starts full at that level and its scaling flag is set.
// Arithmetic stops at the ends of the 32-bit range; '/' by 0 leaves the level (logged);
// words are cut at 127 characters.
#include <string>

// Reads the definitions into every bank; an empty text leaves every capacity 0.
void LoadBankDefinitions(const std::string& text);
// Runs LoadBankDefinitions unless every bank already has its capacities (scaling 1).
void LoadBankDefinitionsIfNeeded(const std::string* text);
