/*
 * Tests the scanner of random draws in two ways: over the program's real tree, which must give no
 * finding, and over short snippets whose verdict is known beforehand. The snippets go to
 * UnorderedDrawsIn as strings, so the second test needs no files. The table fixes only whether a
 * snippet is named at all; a separate snippet after it fixes the line number and the wording of a
 * finding.
 */
#include "layering/random_draws.h"
#include "tests/test_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using source_rules::FindUnorderedDraws;
using source_rules::UnorderedDrawsIn;

TEST(RandomDraws, NoExpressionOfTheTreeDrawsTwiceInAnOpenOrder) {
    // The walk takes in the tests too, this file among them. The snippets below do not count as
    // findings, because the scanner skips string literals.
    const auto found = FindUnorderedDraws(TestSourceDir());
    std::string listed;
    for (const auto& f : found)
        listed += f + "\n";
    EXPECT_TRUE(found.empty()) << listed;
}

// Pairs of draws the language puts in order pass; pairs whose order each compiler picks are
// named by the line of the first draw.
TEST(RandomDraws, OnlyDrawsInAnOpenOrderAreNamed) {
    // `named` is true when the scanner must report the snippet. A new row should hold one
    // construct only, since the check cannot tell which part of a snippet was reported.
    struct Case {
        const char* what;
        const char* code;
        bool named;
    } const cases[] = {
        {"two arguments of one call", "f(RandomRange(0, 1), RandomRange(0, 1));", true},
        {"a constructor's arguments",
         "const Location p(at.x + RandomRange(0, 10) - 5,\n"
         "  at.y + RandomRange(0, 10) - 5, 0);",
         true},
        {"the operands of arithmetic", "return platform::Rand() * 2 + platform::Rand() % 2;", true},
        {"the operands of an or after a shift", "n = u32(Rand()) << 15 | u32(Rand());", true},
        {"a braced list inside a call's arguments", "f(x, T{Rand()}, Rand());", true},
        {"helpers named for their draws", "g(RollDice(\"1d6\"), item->RandomSpotIn(c));", true},
        {"separate statements", "int x = Rand();\nint y = Rand();", false},
        {"one declaration's declarators", "int x = Rand(), y = Rand();", false},
        {"the elements of a braced list", "const Location p{RandomRange(0, 1), RandomRange(0, 1)};",
         false},
        {"logical operators", "if (Rand() < 3 && Rand() < 4) go();", false},
        {"a condition and its branches", "w += Rand() % 8 == 0 ? l[Rand() % n] : W(2 + Rand());",
         false},
        {"a condition and the statement it guards", "if (Rand() < 3) x = Rand();", false},
        {"a loop's head", "for (int i = Rand(); i < Rand(); ++i) {}", false},
        {"a function and the draw in its body",
         "int RandomRange(int lo, int hi) { return lo + platform::Rand() % (hi - lo + 1); }",
         false},
        {"a stream's chain", "out << Rand() << ' ' << Rand();", false},
        {"an assignment's two sides", "cells[Rand() % 8] = Rand();", false},
        {"a lambda's body and the call after it", "f([&] { return Rand(); }); g(Rand());", false},
        {"comments, literals and preprocessor lines",
         "// f(Rand(), Rand());\n/* Rand() + Rand() */ s = \"Rand() + Rand()\";\n"
         "t = R\"x(Rand() + Rand())x\";\n#define TWO Rand() + \\\n Rand()\nc = Rand();",
         false},
        {"the generator's own seeding", "SeedRandom(Rand() + 1);", false},
        {"a draw in a drawing call's arguments", "w = RandomWord(4 + Rand() % 6);", false},
    };
    for (const Case& c : cases) {
        // The rows share one EXPECT line, so the trace is what tells a failing row from the
        // others.
        SCOPED_TRACE(c.what);
        const std::vector<std::string> found = UnorderedDrawsIn(c.code);
        EXPECT_EQ(!found.empty(), c.named) << (found.empty() ? "" : found[0]);
    }
    // The message names the line of the first draw and the expression.
    const auto found =
        UnorderedDrawsIn("int a = 0;\n\nreturn Location(Rand() % 8, Rand() % 8, 0);");
    // This must stop the test on failure, because found[0] is read next.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], "3: return Location ( Rand ( ) % 8 , Rand ( ) % 8 , 0 )");
}
