#pragma once
// What the player can read back of what the client said: the journal's byte lines, oldest
// first (a system line and an object's overhead text both enter it), and the system lines at
// the bottom of the view, newest first.
#include <algorithm>
#include <string>
#include <vector>

#include "client/world/bark_views.h"
#include "client/world/journal/journal.h"
#include "client/world/objects/client_object.h"

inline std::vector<std::string> JournalLines() {
    std::vector<std::string> out;
    for (const JournalEntry& e : TheJournal().Entries())
        out.push_back(e.text);
    return out;
}

// How often the line stands in the journal.
inline int JournalCount(const std::string& line) {
    const std::vector<std::string> lines = JournalLines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// The texts of the system lines' records, newest first.
inline std::vector<std::string> SystemLines() {
    std::vector<std::string> out;
    for (const OverheadText* b = BarkChainOf(nullptr); b != nullptr; b = b->older)
        out.push_back(b->text);
    return out;
}

// Drops every system line's record.
inline void DropSystemLines() {
    while (OverheadText* b = BarkChainOf(nullptr))
        DropBark(nullptr, b);
}
