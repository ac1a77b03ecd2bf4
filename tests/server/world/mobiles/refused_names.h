#pragma once
// Names no mobile may be given, each with what makes it none: every way a name is set (a new
// character, a pet's rename, a game master's set, a script, a template) refuses each of them.
#include <string>
#include <vector>

struct RefusedName {
    const char* why;
    std::string name;
};

inline std::vector<RefusedName> RefusedNames() {
    return {
        {"a control byte after 29 letters", std::string(29, 'V') + "\x01"},
        {"a tab between two words", "Ann\tMarie"},
        {"the delete byte", "Ann\x7F"},
        {"30 bytes that are not text", std::string(30, '\xE9')},
        {"one byte that is not text", "Ren\xE9"},
        {"empty", ""},
        {"all blanks", "     "},
    };
}
