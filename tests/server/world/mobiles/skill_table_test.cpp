// The skill table: reading skills.txt (header, blocks, limits), the advance curves, usage
// counts and the key names.
#include "server/world/mobiles/skill_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/log_sink.h"
#include "tests/doubles/core/log_capture.h"

namespace {

// Feeds skill files built as text to the table and checks what it reads, then checks the advance
// curves, the usage counters and the key names. Block writes the lines of one skill in the order
// the loader expects, and its version argument must agree with the header of the text, because a
// version 1 block has one more line. The position of a line matters and not its label: some tests
// load blocks with labels shortened to W or C.
std::string Block(const std::string& name, int capWeight = 10, const char* curve = "0 500 800",
                  const char* flag = "TRUE", const char* script = "skill_script", int version = 0) {
    std::string b;
    b += "Name " + name + "\n";
    b += "Str 10\nDex 20\nInt 30\n";
    b += "W2 1\nW2 2\nW2 3\n";
    b += std::string("Curve ") + curve + "\n";
    b += "Spare 7\nStatPct 40\n";
    b += std::string("Usable ") + flag + "\n";
    b += "Cap " + std::to_string(capWeight) + "\n";
    b += std::string("Script ") + script + "\n";
    if (version >= 1) b += "Extra 99\n";
    return b;
}

TEST(SkillTable, FileVariants) {
    struct Case {
        const char* what;
        std::string text;
        int count;
        int version;
        int statMiddle;
        int skillMiddle;
    };
    const std::string two = Block("Alchemy") + "--\n" + Block("Anatomy");
    // A header may be missing, stop after the version or be complete, and the middles it does not
    // give stay at 500. A block counts once its lines have been read, so a file that breaks off in
    // a later block keeps the ones before it.
    const Case cases[] = {
        {"no header: the first line separates", "--\n" + two, 2, 0, 500, 500},
        {"full header", "version 0\nStatCurve 300\nSkillCurve 700\n--\n" + two, 2, 0, 300, 700},
        {"version 1 reads the extra line",
         "Version 1\nStatCurve 1\nSkillCurve 2\n--\n" + Block("A", 1, "0 500 800", "T", "s", 1) +
             "--\n" + Block("B", 1, "0 500 800", "T", "s", 1),
         2, 1, 1, 2},
        {"version without curves: the second line separates", "version 0\n--\n" + two, 2, 0, 500,
         500},
        {"a short last block is dropped", "--\n" + two + "--\nName Cut\nStr 1\n", 2, 0, 500, 500},
        {"a value line that does not scan stops reading",
         "--\n" + Block("Alchemy") + "--\nName X\nStr ten\n", 1, 0, 500, 500},
        {"empty", "", 0, 0, 500, 500},
        {"header only", "version 2\nStatCurve 9\nSkillCurve 9\n", 0, 2, 9, 9},
        {"CRLF lines",
         "--\r\nName Alchemy\r\nStr 1\r\nDex 1\r\nInt 1\r\nW 1\r\nW 1\r\nW 1\r\n"
         "Curve 0 500 800\r\nS 1\r\nP 1\r\nU T\r\nC 1\r\nScript s\r\n",
         1, 0, 500, 500},
    };
    // A new table for each row means that the default middles of 500 and version 0 cannot be left
    // over from an earlier load.
    for (const Case& c : cases) {
        CSkillTable table;
        EXPECT_EQ(table.LoadFromText(c.text), c.count) << c.what;
        EXPECT_EQ(table.GetCount(), c.count) << c.what;
        EXPECT_EQ(table.GetVersion(), c.version) << c.what;
        EXPECT_EQ(table.GetStatCurveMiddle(), c.statMiddle) << c.what;
        EXPECT_EQ(table.GetSkillCurveMiddle(), c.skillMiddle) << c.what;
    }
}

TEST(SkillTable, RecordFields) {
    CSkillTable table;
    ASSERT_EQ(table.LoadFromText("version 1\nStatCurve 1\nSkillCurve 2\n--\n" +
                                 Block("Alchemy and Brewing", 15, "0 500 800", "false", "alch", 1)),
              1);
    const SkillRecord* r = table.GetSkill(0);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->name, "Alchemy and Brewing");
    EXPECT_STREQ(r->script, "alch");
    EXPECT_EQ(r->statWeights[0], 10);
    EXPECT_EQ(r->statWeights[2], 30);
    EXPECT_EQ(r->secondWeights[1], 2);
    EXPECT_EQ(r->spare, 7);
    EXPECT_EQ(r->statPercent, 40);
    EXPECT_EQ(r->directlyUsable, 0);
    EXPECT_EQ(r->capWeight, 15);
    EXPECT_EQ(r->extra, 99);
    EXPECT_FALSE(table.IsDirectlyUsable(0));
    // One skill was read, so 0 is the single valid number; 1 and -1 lie just outside it on either
    // side, and name lookups out of range give null.
    EXPECT_FALSE(table.IsValidSkill(1));
    EXPECT_FALSE(table.IsValidSkill(-1));
    EXPECT_EQ(table.GetSkillName(1), nullptr);
    EXPECT_EQ(table.GetScriptName(-3), nullptr);
}

TEST(SkillTable, LongNamesAndLinesAreCut) {
    const std::string longName(200, 'n');
    const std::string longScript(120, 's');
    CSkillTable table;
    ASSERT_EQ(table.LoadFromText("--\n" + Block(longName, 1, "0 500 800", "T", longScript.c_str())),
              1);
    // The name of 200 characters and the script of 120 are both kept to their first 79.
    EXPECT_EQ(std::string(table.GetSkillName(0)), longName.substr(0, 79));
    EXPECT_EQ(std::string(table.GetScriptName(0)), longScript.substr(0, 79));
    // A line longer than 511 characters: its tail is not read as the next line.
    const std::string padded = "Str 10" + std::string(600, ' ') + "999";
    std::string text = "--\nName A\n" + padded +
                       "\nDex 1\nInt 1\nW 1\nW 1\nW 1\nC 0 500 800\n"
                       "S 1\nP 1\nU T\nC 1\nScript s\n";
    // The table already held one skill, so a count of 1 shows that loading replaces the old
    // content.
    ASSERT_EQ(table.LoadFromText(text), 1);
    EXPECT_EQ(table.GetSkill(0)->statWeights[0], 10);
    EXPECT_EQ(table.GetSkill(0)->statWeights[1], 1);
}

TEST(SkillTable, StopsAtFiftyBlocksWithALogLine) {
    std::string text;
    for (int i = 0; i < 52; ++i)
        text += "--\n" + Block("S" + std::to_string(i));
    LogCapture capture;
    CSkillTable table;
    EXPECT_EQ(table.LoadFromText(text), 50);
    EXPECT_STREQ(table.GetSkillName(49), "S49");
    // Two blocks lie past the limit, yet one line is logged for the whole load.
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_NE(capture.Entries()[0].message.find("more than 50"), std::string::npos);

    // Exactly 50 blocks is no reason for a log line.
    text.clear();
    for (int i = 0; i < 50; ++i)
        text += "--\n" + Block("S" + std::to_string(i));
    LogCapture quiet;
    EXPECT_EQ(table.LoadFromText(text), 50);
    EXPECT_TRUE(quiet.Entries().empty());
}

TEST(SkillCurveTest, PassesThroughItsThreePoints) {
    struct Case {
        int lo, mid, hi;
    } cases[] = {{0, 500, 800}, {100, 200, 1000}, {1000, 300, 100}, {50, 900, 1000}};
    // The middle lies between the ends but not halfway, also where the curve falls from 1000 to
    // 100, so no row may turn into a straight line.
    for (const Case& c : cases) {
        const SkillCurve curve = SkillCurve::FromPoints(c.lo, c.mid, c.hi);
        EXPECT_FALSE(curve.straight);
        EXPECT_NEAR(curve.Value(0), c.lo, 1e-6);
        EXPECT_NEAR(curve.Value(500), c.mid, 1e-6);
        EXPECT_NEAR(curve.Value(1000), c.hi, 1e-6);
    }
}

TEST(SkillCurveTest, DegenerateCurvesBecomeTheStraightLine) {
    struct Case {
        const char* what;
        int lo, mid, hi;
    } cases[] = {
        {"middle at the low end", 100, 100, 900},
        {"middle halfway", 100, 500, 900},
        {"middle outside the ends", 100, 2000, 900},
        {"flat ends", 300, 700, 300},
        {"all equal", 5, 5, 5},
    };
    // In each row the middle is ignored and the ends alone count: with 100, 2000 and 900 the value
    // at 500 is (100 + 900) / 2 = 500.
    for (const Case& c : cases) {
        const SkillCurve curve = SkillCurve::FromPoints(c.lo, c.mid, c.hi);
        EXPECT_TRUE(curve.straight) << c.what;
        EXPECT_DOUBLE_EQ(curve.Value(0), c.lo) << c.what;
        EXPECT_DOUBLE_EQ(curve.Value(1000), c.hi) << c.what;
        EXPECT_DOUBLE_EQ(curve.Value(500), (c.lo + c.hi) / 2.0) << c.what;
        EXPECT_TRUE(std::isfinite(curve.Value(250))) << c.what;
    }
}

// A curve of another span passes through its points at 0, span / 2 and span: the murder
// penalty's runs over 20 counts, from 5 through 15 to 18.
TEST(SkillCurveTest, AShorterSpanPassesThroughItsPointsToo) {
    const SkillCurve curve = SkillCurve::FromPoints(5.0, 15.0, 18.0, 20.0);
    EXPECT_FALSE(curve.straight);
    EXPECT_NEAR(curve.Value(0), 5.0, 1e-9);
    EXPECT_NEAR(curve.Value(10), 15.0, 1e-9);
    EXPECT_NEAR(curve.Value(20), 18.0, 1e-9);
    // A straight line from 5 to 18 would give 5 + 13 / 20 = 5.65, cut to 5, so 6 depends on the
    // bend through 15.
    EXPECT_EQ(static_cast<int>(curve.Value(1)), 6);
    const SkillCurve line = SkillCurve::FromPoints(0.0, 10.0, 20.0, 20.0);
    EXPECT_TRUE(line.straight);
    EXPECT_DOUBLE_EQ(line.Value(10), 10.0);
    EXPECT_DOUBLE_EQ(line.Value(20), 20.0);
}

TEST(SkillTable, UsageCountsShiftWhenTheTotalsFill) {
    CSkillTable table;
    ASSERT_EQ(table.LoadFromText("--\n" + Block("A") + "--\n" + Block("B")), 2);
    table.CountUse(0);
    table.CountUse(0);
    table.CountUse(1);
    table.CountUse(7);  // not a skill of the table
    EXPECT_EQ(table.GetUsage(0), 2u);
    EXPECT_EQ(table.GetTotalUsage(), 3u);
    // The two counts set here add up to 0xFFFFFFFF, the largest 32-bit value, so one more use
    // would wrap the total to 0.
    table.SetCurrentUsage(0, 0xFFFF0000u);
    table.SetCurrentUsage(1, 0x0000FFFFu);
    table.CountUse(1);
    // Counts are moved down 16 bits to make room: 0xFFFF0000 becomes 0xFFFF, and 0x0000FFFF with
    // the new use ends at 1.
    EXPECT_EQ(table.GetUsage(0), 0xFFFFu);
    EXPECT_EQ(table.GetUsage(1), 1u);
    EXPECT_EQ(table.GetTotalUsage(), 0x10000u);
    table.ClearUsage();
    EXPECT_EQ(table.GetTotalUsage(), 0u);
}

TEST(SkillTable, KeysAreFoundWithoutRegardToCase) {
    EXPECT_EQ(SkillNumberFromName("alchemy"), 0);
    EXPECT_EQ(SkillNumberFromName("Weapon_Piercing"), 42);
    EXPECT_EQ(SkillNumberFromName("MINING"), 45);
    // An unknown name must give -1, because 0 is a valid number, that of alchemy.
    EXPECT_EQ(SkillNumberFromName("flying"), -1);
    EXPECT_EQ(SkillNumberFromName(nullptr), -1);
    EXPECT_STREQ(SkillKeyFromNumber(27), "FIGHTING");
    // Mining at 45 is the last key, so 46 is the first number out of range.
    EXPECT_EQ(SkillKeyFromNumber(46), nullptr);
}

}  // namespace
