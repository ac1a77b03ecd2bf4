#pragma once
// The client's keyboard and text files of the demo install: `keynames.txt` (the platform's
// key-name table, the one saved macros are written from), `macros.txt` (the demo's keys: F1
// greets, F2 waves, F3 opens the backpack, F4 the overview, F5 the journal, F6 the status,
// F7 the skills, F9 names everything on screen, F10 opens a door, Ctrl+B bows, Ctrl+S
// salutes, Alt+Shift+Q asks to quit) and the language sections of `lang/`.
#include <map>
#include <string>
#include <vector>

#include "client/data/skills/macro_file.h"
#include "platform/types.h"

// The demo's macros.
std::vector<Macro> DemoMacros();

// Adds the files by name (a path below the install directory).
void AddKeyboardAndLanguageFiles(std::map<std::string, std::vector<u8>>& files);
