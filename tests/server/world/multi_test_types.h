#pragma once
// Multi types for tests, written as multi.txt records: decks of tables on which things stand
// and which move, turn and are rebuilt.
#include <string>

#include "core/location.h"
#include "tests/server/world/world_test_support.h"

inline Location At(int x, int y, int z = 0) {
    return Location(static_cast<s16>(x), static_cast<s16>(y), static_cast<s16>(z));
}

// The multi.txt record (version 6) of a deck of n tables in a row east of its master table.
inline std::string DeckOfTables(int type, int n) {
    std::string text = std::to_string(type) + "\n0\n" + std::to_string(n) + "\n";
    for (int i = 0; i < n; ++i)
        text += std::to_string(kTable) + " " + std::to_string(i) + " 0 0 0\n";
    return text;
}
