#pragma once
// The world-fix replay: a text file of edit lines, one fix a line, applied to the live world.
// Each line names a dynamic object by x, y, z and graphic (the first of its sector cell's
// chain at exactly that place with that type) and:
//   c x y z graphic                 creates the object there unless it exists
//   d x y z graphic                 deletes it
//   r x y z graphic class           detaches the script class
//   s x y z graphic class           attaches it
//   v x y z graphic type name value sets a variable: type int, str or loc ("x y z"); the value
//                                   starts after the seventh whitespace character of the line
// The letter may be a capital; lines of other letters are skipped unlogged; a place off the
// map drops the line unlogged. Lines are read in pieces of at most 511 characters (each piece
// a line); words are at most 255 characters; a number that does not fit an int makes the
// line's arguments invalid. Each outcome is logged under "dynfix" as "<message> (line n)".
#include <string_view>

// Replays the file (through the data archive's file API); false when it cannot be opened.
bool ReplayWorldFixes(const char* path);
// Replays lines held in memory (tests, the fuzz target); answers the lines counted.
int ReplayWorldFixText(std::string_view text);
