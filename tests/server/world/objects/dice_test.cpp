/*
 * Checks a dice value made of count, sides and bonus: parsing it from text, writing it back,
 * copying, averaging and rolling. The cases pin down the byte-sized fields, with count and bonus
 * reading as signed (-128 to 127) and sides as unsigned (0 to 255). The roll tests reseed the
 * shared random generator, so the draws can be predicted and counted.
 */
#include "server/world/objects/dice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cstr.h"
#include "platform/random.h"

namespace {

// A number not followed by a lowercase d becomes the bonus, so "2x6" and "2D6" both give bonus 2.
// Wrapped values follow from the byte size: 300 - 256 = 44 as a count, 200 - 256 = -56 as a bonus.
TEST(Dice, ParseGrammar) {
    struct Case {
        const char* text;
        int count, sides, bonus;
    } cases[] = {
        {"2d6+3", 2, 6, 3},
        {"1d4-1", 1, 4, -1},
        {"-5", 0, 0, -5},
        {"3d8", 3, 8, 0},
        {"d6", 0, 6, 0},
        {"0d0", 0, 0, 0},
        {"", 0, 0, 0},
        {"+2d6", 2, 6, 0},
        {"!2d6!1", 2, 6, 1},
        {"-1d4", -1, 4, 0},
        {"2d6x", 2, 6, 0},
        {"2x6", 0, 0, 2},
        {"2D6", 0, 0, 2},
        {" 2d6", 0, 0, 0},
        {"1d6+", 1, 6, 0},
        {"1d", 1, 0, 0},
        // Fields keep their low 8 bits.
        {"300d6", 44, 6, 0},
        {"1d300", 1, 44, 0},
        {"1d6+200", 1, 6, -56},
        {"-200", 0, 0, 56},
        {"99999999999d6", -1, 6, 0},
    };
    for (const Case& c : cases) {
        Dice d(c.text);
        EXPECT_EQ(d.GetCount(), c.count) << c.text;
        EXPECT_EQ(d.GetSides(), c.sides) << c.text;
        EXPECT_EQ(d.GetBonus(), c.bonus) << c.text;
    }
    // A null text parses like an empty one, to the zero value.
    Dice fromNull(nullptr);
    EXPECT_TRUE(fromNull.IsZero());

    // Parsing replaces the whole value.
    Dice d("4d10+7");
    d.Parse("5");
    EXPECT_EQ(d.GetCount(), 0);
    EXPECT_EQ(d.GetSides(), 0);
    EXPECT_EQ(d.GetBonus(), 5);
}

// The text form, and Parse reading it back to the same value.
TEST(Dice, TextFormReadsBack) {
    struct Case {
        int count, sides, bonus;
        const char* text;
    } cases[] = {
        {2, 6, 3, "2d6+3"},   {1, 4, -1, "1d4-1"},      {0, 0, 5, "0d0+5"},
        {3, 8, 0, "3d8"},     {0, 0, 0, "0d0"},         {-2, 6, 1, "-2d6+1"},
        {127, 255, -128, "127d255-128"},               {-128, 0, 127, "-128d0+127"},
    };
    for (const Case& c : cases) {
        Dice d;
        d.Set(c.count, c.sides, c.bonus);
        // The text starts non-empty to show that AppendText adds to the end and keeps what was
        // there.
        CStr text("was ");
        d.AppendText(text);
        EXPECT_STREQ(text.CText(), (std::string("was ") + c.text).c_str());
        const Dice back(c.text);
        EXPECT_EQ(back.GetCount(), c.count) << c.text;
        EXPECT_EQ(back.GetSides(), c.sides) << c.text;
        EXPECT_EQ(back.GetBonus(), c.bonus) << c.text;
    }
}

TEST(Dice, ValueOperations) {
    Dice zero;
    EXPECT_TRUE(zero.IsZero());
    EXPECT_FALSE(zero.GetExtra());
    EXPECT_EQ(zero.Average(), 0);
    EXPECT_EQ(zero.Roll(), 0);

    Dice a("2d6+3");
    Dice copy(a);
    EXPECT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.GetSides(), 6);
    EXPECT_EQ(copy.GetBonus(), 3);
    Dice b;
    EXPECT_EQ(&b.Assign(a), &b);
    EXPECT_EQ(b.GetBonus(), 3);
    b.Clear();
    EXPECT_TRUE(b.IsZero());
    // A bonus alone is enough to make the value non-zero, even with no dice.
    EXPECT_FALSE(Dice("0d0+1").IsZero());

    // Set wraps like Parse: 258 - 256 = 2, 257 - 256 = 1, and -129 + 256 = 127.
    b.Set(258, 257, -129);
    EXPECT_EQ(b.GetCount(), 2);
    EXPECT_EQ(b.GetSides(), 1);
    EXPECT_EQ(b.GetBonus(), 127);
}

// The expected values follow count * (sides + 1) / 2 + bonus, with the division done before the
// bonus is added. For 1d4-1 that is 5 / 2 = 2, then 2 - 1 = 1.
TEST(Dice, Average) {
    struct Case {
        const char* text;
        int want;
    } cases[] = {
        {"1d8", 4},
        {"2d6+3", 10},
        {"-1d4", -2},  // -5 / 2 toward zero
        {"-3d4", -7},
        {"5", 5},
        {"1d4-1", 1},
        {"127d255", 16256},
        {"-128d255-128", -16384 - 128},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Dice(c.text).Average(), c.want) << c.text;
}

TEST(Dice, RollDrawsOncePerDie) {
    platform::SeedRandom(77);
    std::vector<int> r;
    for (int i = 0; i < 4; ++i)
        r.push_back(platform::Rand());

    // The same seed replays the same numbers, so each die must be 1 + r[i] % 6. The three ones are
    // the leading 3 in the sum.
    platform::SeedRandom(77);
    EXPECT_EQ(Dice("3d6+2").Roll(), 3 + r[0] % 6 + r[1] % 6 + r[2] % 6 + 2);
    // The fourth number comes next only if the roll drew exactly three.
    EXPECT_EQ(platform::Rand(), r[3]);

    // No dice to roll: only the bonus, and the generator is untouched.
    struct Case {
        int count, sides, bonus, want;
    } flat[] = {{-2, 6, 1, 1}, {0, 6, 4, 4}, {3, 0, -2, -2}};
    for (const Case& c : flat) {
        platform::SeedRandom(77);
        Dice d;
        d.Set(c.count, c.sides, c.bonus);
        EXPECT_EQ(d.Roll(), c.want) << c.count << "d" << c.sides;
        EXPECT_EQ(platform::Rand(), r[0]);
    }

    // Ten dice of 1 to 20 less 3 give 10 - 3 = 7 at the lowest and 200 - 3 = 197 at the highest.
    platform::SeedRandom(5);
    Dice big("10d20-3");
    for (int i = 0; i < 200; ++i) {
        int v = big.Roll();
        ASSERT_GE(v, 7);
        ASSERT_LE(v, 197);
    }
}

}  // namespace
