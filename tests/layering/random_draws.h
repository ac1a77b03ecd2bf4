#pragma once
// The rule of the random generator in the sources: never two draws in one expression whose
// order C++ leaves open. A seeded replay (a fight, an NPC's wander, a fuzz run) must draw the
// same numbers in the same order whatever the compiler, and the operands of `+` or the
// arguments of one call are evaluated in an order each compiler picks for itself.
//
// A draw is a call of `Rand`, of a function whose name holds "Random" or of `RollDice…`. Two
// draws are in order when something between them sequences them: `;`, `&&`, `||`, `?`, `:`,
// `<<`, `>>` or an assignment at the level that holds both, a `,` between the elements of a
// braced list or the declarators of a statement, or a block or control statement's head
// between them; a draw in the arguments of a drawing call comes before the call's own. Anything
// else (the arguments of one call, the operands of arithmetic) is named. Comments, string and
// character literals and preprocessor lines are not read.
#include <filesystem>
#include <string>
#include <vector>

namespace source_rules {

// Every pair of draws in one unsequenced expression in the text, one line each:
// "LINE: the expression's tokens". `text` is one source file.
std::vector<std::string> UnorderedDrawsIn(const std::string& text);

// The same over every source file of the tree under `root` (the program's folders, its
// tools, tests, benchmarks and fuzz targets): "file:LINE: …", sorted.
std::vector<std::string> FindUnorderedDraws(const std::filesystem::path& root);

}  // namespace source_rules
