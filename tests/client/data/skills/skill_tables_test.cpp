// The client's skill tables: the skill names from the skills pair (slots kept for missing
// records, byte-order sorting) and the skill groups kept in skillgrp.mul.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "client/data/skills/client_skill_table.h"
#include "client/data/skills/skill_group_table.h"
#include "tests/client/data/skills/skill_files.h"
#include "tools/content_builder/skill_names.h"

namespace {

// Skill records by number in the install's skills pair; absent numbers have no record.
class SkillRecords {
public:
    // The folder lives as long as this object, so a test keeps it in scope while it loads the
    // table.
    explicit SkillRecords(const std::map<int, std::vector<u8>>& records)
        : files_(Indexed(records)) {}

    static std::vector<u8> Record(u8 flags, const std::string& name) {
        return SkillFiles::Record(flags, name).bytes;
    }

private:
    static std::vector<IndexedRecord> Indexed(const std::map<int, std::vector<u8>>& records) {
        // A map is ordered, so its last key is the highest number: records 0, 2 and 3 give 4
        // entries, with entry 1 left without a record. The empty map is handled apart because
        // rbegin() has nothing to point at there.
        std::vector<IndexedRecord> out(records.empty() ? 0 : size_t(records.rbegin()->first) + 1);
        for (const auto& [id, bytes] : records) {
            out[size_t(id)].present = true;
            out[size_t(id)].bytes = bytes;
        }
        return out;
    }
    SkillFiles files_;
};

// Gives the names in display order: sorted[p] is the number of the skill at position p, and names
// is indexed by that number.
std::vector<std::string> SortedNames() {
    const ClientSkillTable& t = TheClientSkillTable();
    std::vector<std::string> names;
    for (int p = 0; p < t.count; ++p)
        names.push_back(t.names[t.sorted[p]]);
    return names;
}

// The folder comes from TEST_TMPDIR when the test runner sets it, and is /tmp otherwise.
std::string TempPath(const std::string& name) {
    const char* dir = std::getenv("TEST_TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/" + name;
}

// Returns no bytes for a file that cannot be opened, so a size check after it also catches a
// missing file.
std::vector<u8> ReadFile(const std::string& path) {
    std::vector<u8> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        // An int, because fgetc returns EOF apart from all byte values; in a char, a 0xFF byte,
        // which a stored -1 contains, could pass for the end.
        int c;
        while ((c = std::fgetc(f)) != EOF)
            bytes.push_back(static_cast<u8>(c));
        std::fclose(f);
    }
    return bytes;
}

void WriteFile(const std::string& path, const std::vector<u8>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // A failed ASSERT leaves only this function, not the test that called it, and it needs a
    // function returning void.
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

TEST(ClientSkillTable, AMissingRecordKeepsItsSlotSoLaterSkillsKeepTheirNumbers) {
    SkillRecords records({{0, SkillRecords::Record(1, "Brewing")},
                          {2, SkillRecords::Record(3, "Valuing")},
                          {3, SkillRecords::Record(0, "Arms Lore")}});
    LoadSkillTable();
    const ClientSkillTable& t = TheClientSkillTable();
    // The gap counts: the highest number is 3, so there are 4 slots, and slot 1 reads as an empty
    // name with no flags.
    ASSERT_EQ(t.count, 4);
    EXPECT_STREQ(t.names[0], "Brewing");
    EXPECT_STREQ(t.names[1], "");
    EXPECT_EQ(t.flags[1], 0);
    EXPECT_STREQ(t.names[2], "Valuing");
    EXPECT_EQ(t.flags[2], 3);
    EXPECT_STREQ(t.names[3], "Arms Lore");
}

TEST(ClientSkillTable, NamesAreCutAt79CharactersAndAnEmptyRecordIsNoSkill) {
    // Record 1 is present but holds no bytes, not even a flag. Being the last one, it adds nothing
    // to the count.
    SkillRecords records({{0, SkillRecords::Record(1, std::string(120, 'x'))}, {1, {}}});
    LoadSkillTable();
    const ClientSkillTable& t = TheClientSkillTable();
    EXPECT_EQ(t.count, 1);
    EXPECT_EQ(std::string(t.names[0]), std::string(79, 'x'));
}

TEST(ClientSkillTable, SortsByteByByteSoUpperCaseComesFirstAndTiesKeepTheirOrder) {
    SkillRecords records({{0, SkillRecords::Record(0, "apple")},
                          {1, SkillRecords::Record(0, "Zed")},
                          {2, SkillRecords::Record(0, "alpha")},
                          {3, SkillRecords::Record(0, "Beta")},
                          {4, SkillRecords::Record(0, "Zed")},
                          {5, SkillRecords::Record(0, "\xE9t\xE9")}});
    LoadSkillTable();
    // By byte value B (0x42) and Z (0x5A) come before a (0x61), and "alpha" before "apple" because
    // l is below p. The byte 0xE9 comes last only if bytes are compared as unsigned; as a signed
    // char it would be negative and come first.
    EXPECT_EQ(SortedNames(),
              (std::vector<std::string>{"Beta", "Zed", "Zed", "alpha", "apple", "\xE9t\xE9"}));
    const ClientSkillTable& t = TheClientSkillTable();
    EXPECT_EQ(t.sorted[1], 1);  // the first "Zed" stays ahead of the second
    EXPECT_EQ(t.sorted[2], 4);
}

TEST(ClientSkillTable, TheDemoPairNamesEverySkillTheProfessionsUse) {
    const std::vector<IndexedRecord> built = BuildDemoSkillRecords();
    std::map<int, std::vector<u8>> records;
    // The position in the built list becomes the skill's number.
    for (size_t i = 0; i < built.size(); ++i)
        records[static_cast<int>(i)] = built[i].bytes;
    SkillRecords source(records);
    LoadSkillTable();
    const ClientSkillTable& t = TheClientSkillTable();
    EXPECT_GE(t.count, 40);
    for (int n = 0; n < 40; ++n)
        EXPECT_NE(t.names[n][0], 0) << n;
}

TEST(TextBeforeParenthesis, DisplayNames) {
    // The space in front of the parenthesis belongs to neither part. A parenthesis that is never
    // closed runs to the end of the text.
    const struct {
        const char* text;
        const char* before;
        const char* inside;
    } cases[] = {
        {"Fireball (Flam Ignis)", "Fireball", "Flam Ignis"},
        {"Great Heal (In Vas Mani)", "Great Heal", "In Vas Mani"},
        {"(Words)", "", "Words"},
        {"No parenthesis", "No parenthesis", ""},
        {"", "", ""},
        {"Open (never closed", "Open", "never closed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextBeforeParenthesis(c.text), c.before);
        EXPECT_EQ(TextInParenthesis(c.text), c.inside);
    }
}

TEST(SkillGroups, ANewInstallHasOneGroupAndAddingOneSavesA221ByteFile) {
    const std::string path = TempPath("skillgrp_new.mul");
    // A file left by an earlier run would be read in place of the start state.
    std::remove(path.c_str());
    LoadSkillGroups(path);
    SkillGroupTable& g = TheSkillGroupTable();
    EXPECT_EQ(g.count, 1);
    EXPECT_STREQ(g.names[0], "Miscellaneous");
    for (s32 group : g.groupOf)
        EXPECT_EQ(group, 0);
    // The nine start names stand until the skill table is first read.
    EXPECT_EQ(TheClientSkillTable().count, 9);
    EXPECT_STREQ(TheClientSkillTable().names[8], "Alchemy");

    g.count = 2;
    std::snprintf(g.names[1], SkillGroupTable::kNameBytes, "%s", "Crafts");
    // One assignment to the new group and one of -1, the only negative value the table keeps, so
    // that both are followed through the file.
    g.groupOf[7] = 1;
    g.groupOf[9] = -1;
    ASSERT_TRUE(SaveSkillGroups(path));
    const std::vector<u8> bytes = ReadFile(path);
    // 221 = 4 for the count + 17 for the one name + 50 group numbers of 4 bytes. Group 0's name is
    // not stored, which is why the name at byte 4 is that of group 1.
    ASSERT_EQ(bytes.size(), 221u);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[4])), "Crafts");
    // The group numbers start at 4 + 17 = 21, lowest byte first. Skill 7 has its low byte at 49;
    // for skill 9 the top byte at 60 is checked, as -1 fills all four bytes with 0xFF.
    EXPECT_EQ(bytes[21 + 4 * 7], 1);         // by skill number
    EXPECT_EQ(bytes[21 + 4 * 9 + 3], 0xFF);  // -1

    // The next run reads it back; group 0 keeps its fixed name.
    std::snprintf(g.names[0], SkillGroupTable::kNameBytes, "%s", "Renamed");
    // The file has no name for group 0, so loading must put the fixed one back over "Renamed".
    LoadSkillGroups(path);
    EXPECT_EQ(g.count, 2);
    EXPECT_STREQ(g.names[0], "Miscellaneous");
    EXPECT_STREQ(g.names[1], "Crafts");
    EXPECT_EQ(g.groupOf[7], 1);
    EXPECT_EQ(g.groupOf[9], -1);
    EXPECT_EQ(g.groupOf[8], 0);
}

TEST(SkillGroups, ACountOrGroupNumberTheTableCannotHoldIsKeptInRange) {
    struct Case {
        s32 storedCount;
        int count;
    };
    // The count is held between 1 and 12: 0 and -3 become 1, while 13 and 1 << 30 become 12.
    for (const Case& c : {Case{0, 1}, Case{-3, 1}, Case{12, 12}, Case{13, 12}, Case{1 << 30, 12}}) {
        SCOPED_TRACE(c.storedCount);
        SkillGroupTable t;
        ResetSkillGroups(t);
        std::vector<u8> bytes = {
            static_cast<u8>(c.storedCount), static_cast<u8>(c.storedCount >> 8),
            static_cast<u8>(c.storedCount >> 16), static_cast<u8>(c.storedCount >> 24)};
        // The size is that of a file with 12 groups: 11 stored names and 50 group numbers. Filled
        // with 0x41, no name has a closing zero, so the reader must end each one itself within 17
        // bytes. The group numbers read as 0x41414141, far past any count.
        bytes.resize(4 + 17 * 11 + 200, 0x41);
        ReadSkillGroupBytes(t, bytes.data(), bytes.size());
        EXPECT_EQ(t.count, c.count);
        for (int g = 0; g < t.count; ++g)
            EXPECT_LT(std::strlen(t.names[g]), 17u);
        for (s32 group : t.groupOf)
            EXPECT_TRUE(group >= -1 && group < t.count) << group;
    }
    // Group numbers by skill: -1 stays, numbers past the count and below -1 read 0.
    SkillGroupTable t;
    ResetSkillGroups(t);
    // With three groups the valid numbers are 0 to 2, so 3 is the first one past the end.
    t.count = 3;
    t.groupOf[0] = 2;
    t.groupOf[1] = -1;
    t.groupOf[2] = 3;
    t.groupOf[3] = -2;
    const std::vector<u8> bytes = SkillGroupFileBytes(t);
    SkillGroupTable back;
    ResetSkillGroups(back);
    ReadSkillGroupBytes(back, bytes.data(), bytes.size());
    EXPECT_EQ(back.groupOf[0], 2);
    EXPECT_EQ(back.groupOf[1], -1);
    EXPECT_EQ(back.groupOf[2], 0);
    EXPECT_EQ(back.groupOf[3], 0);
}

TEST(SkillGroups, AShortFileLeavesWhatItDoesNotHoldAtItsStartValue) {
    SkillGroupTable full;
    ResetSkillGroups(full);
    full.count = 2;
    std::snprintf(full.names[1], SkillGroupTable::kNameBytes, "%s", "Fighting");
    // Every skill is put in group 1, so a number read from the file differs from the start value
    // 0.
    for (s32& g : full.groupOf)
        g = 1;
    const std::vector<u8> bytes = SkillGroupFileBytes(full);
    const std::string path = TempPath("skillgrp_short.mul");
    // Cut inside the group numbers: skills 0-4 read, the rest stay in group 0.
    WriteFile(path, {bytes.begin(), bytes.begin() + 4 + 17 + 4 * 5 + 2});
    // The file ends after 43 bytes, two bytes into skill 5's number. Those two bytes are 1 and 0,
    // so taking the partial number would give 1 instead of the expected 0.
    LoadSkillGroups(path);
    const SkillGroupTable& g = TheSkillGroupTable();
    EXPECT_EQ(g.count, 2);
    EXPECT_STREQ(g.names[1], "Fighting");
    EXPECT_EQ(g.groupOf[4], 1);
    EXPECT_EQ(g.groupOf[5], 0);
}

TEST(SkillGroups, AFileThatCannotBeWrittenLeavesTheTableAsItIs) {
    // The table is shared by the whole process; loading a file that does not exist puts it back to
    // its start state first.
    LoadSkillGroups(TempPath("no_such_skillgrp.mul"));
    TheSkillGroupTable().count = 2;
    // The folder does not exist, so the file cannot be opened. The count of 2 set above must
    // outlast the failure, so nothing the user changed is lost.
    EXPECT_FALSE(SaveSkillGroups(TempPath("no/such/dir/skillgrp.mul")));
    EXPECT_EQ(TheSkillGroupTable().count, 2);
}

}  // namespace
