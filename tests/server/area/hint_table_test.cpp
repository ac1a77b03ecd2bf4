// The hint table: one hint per subject and at most 1001, the window a hint is drawn from,
// ageing out, and the text fields cut to their width.
#include "server/area/hint_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/random.h"

namespace {

HintRecord* Hint(u32 subject, u32 age = 0, const char* title = "") {
    HintRecord* hint = new HintRecord;
    hint->subject = subject;
    hint->id = static_cast<s32>(subject);
    hint->age = age;
    hint->SetTitle(title);
    return hint;
}

// A table of hints about subjects 0..n-1, and the subjects in table order (by bucket,
// subject modulo 66, then by insertion).
struct Filled {
    HintTable table;
    std::vector<u32> order;
    explicit Filled(u32 n) {
        for (u32 s = 0; s < n; ++s)
            table.UpdateHint(Hint(s));
        for (u32 bucket = 0; bucket < 66; ++bucket) {
            for (u32 s = bucket; s < n; s += 66)
                order.push_back(s);
        }
    }
    // The table positions of the hints drawn by many asks.
    std::set<int> Drawn(u32 index, int spread) {
        std::set<int> positions;
        for (int i = 0; i < 400; ++i) {
            HintRecord out;
            EXPECT_EQ(table.GetHint(index, spread, out), 1);
            const auto at = std::find(order.begin(), order.end(), out.subject);
            positions.insert(static_cast<int>(at - order.begin()));
        }
        return positions;
    }
};

std::set<int> Range(int low, int high) {
    std::set<int> out;
    for (int i = low; i <= high; ++i)
        out.insert(i);
    return out;
}

TEST(HintTable, TheAskersIndexAndSpreadChooseTheWindow) {
    platform::SeedRandom(7);
    struct Case {
        u32 hints;
        u32 index;
        int spread;
        int low, high;  // the window of positions
    };
    const Case cases[] = {
        {10, 23, 3, 3, 6},                 // 23 mod 10 = 3; room toward the end
        {10, 8, 3, 5, 8},                  // 8 + 3 passes the end: back toward the start
        {10, 1, 12, 1, 9},                 // no room either way: from the start to the end
        {10, 4, -2, 0, 0},                 // a negative spread draws the first hint
        {1001, 1000, 0, 1000, 1000},       // the last of a full table
        {1001, 1001, 0, 0, 0},             // wraps to the first
        {1001, 0xFFFFFFFFu, 2, 619, 621},  // unsigned: 4294967295 mod 1001 = 619
    };
    for (const Case& c : cases) {
        Filled f(c.hints);
        ASSERT_EQ(f.table.Count(), static_cast<int>(c.hints));
        EXPECT_EQ(f.Drawn(c.index, c.spread), Range(c.low, c.high))
            << c.hints << " hints, index " << c.index << ", spread " << c.spread;
    }
}

TEST(HintTable, AnEmptyTableAnswersNothingAndLeavesTheRecord) {
    HintTable table;
    HintRecord out;
    out.id = 42;
    EXPECT_EQ(table.GetHint(5, 3, out), 0);
    EXPECT_EQ(out.id, 42);
}

TEST(HintTable, ASubjectHasOneHintAndAFullTableRefusesNewSubjects) {
    Filled f(1000);
    // Republished: the subject's hint is replaced and goes behind its bucket (subject 0 was
    // the first of bucket 0, 66 is next).
    f.table.UpdateHint(Hint(0, 3, "again"));
    EXPECT_EQ(f.table.Count(), 1000);
    EXPECT_STREQ(f.table.Find(0)->title, "again");
    EXPECT_EQ(f.table.Find(0)->age, 3u);
    HintRecord first;
    ASSERT_EQ(f.table.GetHint(0, 0, first), 1);
    EXPECT_EQ(first.subject, 66u);

    // 1000 hints: one more goes in; at 1001 the table is full for a new subject, while a
    // subject it holds is still republished in place.
    f.table.UpdateHint(Hint(5000));
    EXPECT_EQ(f.table.Count(), 1001);
    f.table.UpdateHint(Hint(5001));
    f.table.UpdateHint(Hint(5000, 0, "republished"));
    EXPECT_EQ(f.table.Count(), 1001);
    EXPECT_EQ(f.table.Find(5001), nullptr);
    EXPECT_STREQ(f.table.Find(5000)->title, "republished");
}

TEST(HintTable, HintsAgeOutAfterTheirSeventhPass) {
    HintTable table;
    // Subjects 0, 66 and 132 share bucket 0: removals in the middle of a walk go on with the
    // following hint.
    table.UpdateHint(Hint(0, 6));            // goes on the first pass
    table.UpdateHint(Hint(66, 0));           // goes on the seventh
    table.UpdateHint(Hint(132, 6));          // goes on the first
    table.UpdateHint(Hint(1, 0xFFFFFFFFu));  // -1 wraps to 0: eight passes
    table.AgeHints();
    EXPECT_EQ(table.Find(0), nullptr);
    EXPECT_EQ(table.Find(132), nullptr);
    ASSERT_NE(table.Find(66), nullptr);
    EXPECT_EQ(table.Find(66)->age, 1u);
    ASSERT_NE(table.Find(1), nullptr);
    EXPECT_EQ(table.Find(1)->age, 0u);
    for (int pass = 2; pass <= 6; ++pass)
        table.AgeHints();
    EXPECT_NE(table.Find(66), nullptr) << "age 6 stays";
    table.AgeHints();
    EXPECT_EQ(table.Find(66), nullptr);
    EXPECT_NE(table.Find(1), nullptr);
    table.AgeHints();
    EXPECT_EQ(table.Count(), 0);
}

TEST(HintTable, TextsAreCutToTheirFieldsAndCopiedWhole) {
    const std::string title70(70, 't');
    HintRecord hint;
    hint.SetTitle(title70.c_str());
    hint.SetText(std::string(200, 'x').c_str());
    hint.SetNote(std::string(40, 'n').c_str());
    EXPECT_EQ(std::string(hint.title), title70.substr(0, 63));
    EXPECT_EQ(std::string(hint.text).size(), 127u);
    EXPECT_EQ(std::string(hint.note).size(), 31u);
    // A shorter text clears what a longer one left.
    hint.SetTitle("Well");
    EXPECT_EQ(std::count(hint.title, hint.title + HintRecord::kTitleSize, '\0'),
              HintRecord::kTitleSize - 4);
    hint.SetNote(nullptr);
    EXPECT_STREQ(hint.note, "");

    HintTable table;
    HintRecord* filed = new HintRecord;
    filed->subject = 9;
    filed->kind = 2;
    filed->location = Location(1, 2, 3);
    filed->related = 77;
    filed->SetTitle(title70.c_str());
    table.UpdateHint(filed);
    HintRecord out;
    ASSERT_EQ(table.GetHint(0, 0, out), 1);
    EXPECT_EQ(out.id, -1);
    EXPECT_EQ(out.kind, 2);
    EXPECT_EQ(out.location, Location(1, 2, 3));
    EXPECT_EQ(out.related, 77u);
    EXPECT_EQ(std::string(out.title), title70.substr(0, 63));
}

}  // namespace
