// The moon builtins run from a compiled script against the moons, on a game clock the test
// sets: the phases at that time and the gate's destination, negative sums and the int's
// ends included. The hint builtins publish into the process's hint table and read back from
// it through the same script.
#include "core/loop_state.h"
#include "platform/clock.h"
#include "server/area/hint_table.h"
#include "server/area/moons.h"
#include "server/script_api/world_builtins.h"
#include "tests/server/script_api/world_builtins_fixture.h"

namespace {

// The moons' clock reads these two at each call, so a test moves the game time just by assigning
// them before it fires the trigger.
int g_hour = 0;
int g_minute = 0;

// Adds the game clock to the fixture that binds the builtins. The hint table and the moons are
// shared by the whole process, so what a test leaves in them has to be undone before the next one
// runs.
class WorldInfoBuiltins : public WorldBuiltinsTest {
protected:
    void SetUp() override {
        WorldBuiltinsTest::SetUp();
        g_moons.SetClock([](int& hour, int& minute) {
            hour = g_hour;
            minute = g_minute;
        });
    }
    void TearDown() override {
        g_hintTable.Clear();
        g_moons.SetClock(nullptr);
        WorldBuiltinsTest::TearDown();
    }
};

// Each expected gate is the number sent plus the difference of the phases, Corvane less Ilvessa,
// taken modulo 8 with C's remainder. At 1:00 the difference is 6 - 2 = 4, so 5 gives 9 % 8 = 1 and
// -13 gives -9 % 8 = -1. The highest int gives 3, which is 2147483651 % 8; a sum wrapped to 32
// bits would give -5.
TEST_F(WorldInfoBuiltins, ThePhasesAndTheGateFollowTheClock) {
    Compile({{"moons", R"(
member int corvane;
member int ilvessa;
member int gate0;
member int gate5;
member int gateNegative;
member int gateHighest;
member int gateLowest;
trigger use {
    corvane = getCorvanePhase();
    ilvessa = getIlvessaPhase();
    gate0 = getMoonGateDest(0);
    gate5 = getMoonGateDest(5);
    gateNegative = getMoonGateDest(0 - 13);
    gateHighest = getMoonGateDest(2147483647);
    gateLowest = getMoonGateDest(0 - 2147483647 - 1);
    return 1;
}
)"}});
    struct Case {
        int hour, minute;
        // At 12:35 the phases are 5 and 7. Their difference of -2 counts as 6, so gate 0 answers
        // 6, gate 5 answers 11 % 8 = 3 and -13 answers -7.
        int corvane, ilvessa, gate0, gate5, gateNegative, gateHighest, gateLowest;
    } const cases[] = {
        // Midnight: both moons at 4, so the gate leads where it was sent.
        {0, 0, 4, 4, 0, 5, -5, 7, 0},
        // One in the morning: Corvane 6, Ilvessa 2; the sums carry the sign of the dividend.
        {1, 0, 6, 2, 4, 1, -1, 3, -4},
        {12, 35, 5, 7, 6, 3, -7, 5, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute));
        g_hour = c.hour;
        g_minute = c.minute;
        CScriptInstance* in = Instance("moons");
        Fire(in, kTriggerUse, {0});
        EXPECT_EQ(Int(in, "corvane"), c.corvane);
        EXPECT_EQ(Int(in, "ilvessa"), c.ilvessa);
        EXPECT_EQ(Int(in, "gate0"), c.gate0);
        EXPECT_EQ(Int(in, "gate5"), c.gate5);
        EXPECT_EQ(Int(in, "gateNegative"), c.gateNegative);
        EXPECT_EQ(Int(in, "gateHighest"), c.gateHighest);
        EXPECT_EQ(Int(in, "gateLowest"), c.gateLowest);
    }
}

TEST_F(WorldInfoBuiltins, MoonPhasesAreGlyphsOfTheFont) {
    Compile({{"glyphs", R"(
member int phase;
member string glyph;
trigger use {
    glyph = getMoonPhaseStr(phase);
    return 1;
}
)"}});
    CScriptInstance* in = Instance("glyphs");
    for (int phase : {0, 7, 8, -1}) {
        SCOPED_TRACE(phase);
        Member(in, "phase").i = phase;
        Fire(in, kTriggerUse, {0});
        // The glyphs are single bytes starting at 128: phase 0 is 128 and phase 7 is 135. The
        // values just outside, 8 and -1, give the fixed text with a space at either end.
        const std::string glyph = phase >= 0 && phase <= 7
                                      ? std::string(1, static_cast<char>(128 + phase))
                                      : " invalid phase ";
        EXPECT_EQ(Str(in, "glyph"), glyph);
    }
}

// getCurrentTimeStr writes into the string passed to it, so the script first puts "old" there: a
// call that wrote nothing would fail the length check below.
TEST_F(WorldInfoBuiltins, TheClocksAreThePulseTheProcessClockAndTheWallClock) {
    Compile({{"clocks", R"(
member int pulse;
member int ms;
member string now;
trigger use {
    pulse = getPulseNum();
    ms = getTimeSecs();
    now = "old";
    getCurrentTimeStr(now);
    return 1;
}
)"}});
    clock.Set(123456);
    // The world pulse outlives the test, so the value found is put back after the loop. The checks
    // in between are EXPECTs, which do not leave the test when they fail.
    const s32 savedPulse = GetWorldPulse();
    CScriptInstance* in = Instance("clocks");
    struct Case {
        s32 pulse;
        // The last time is 0xFFFFFFF0, 16 short of the 32-bit wrap. As a signed int it is -16, so
        // scripts see the clock turn negative in its upper half.
        u32 ms;
        s32 seen;  // milliseconds, as the script's int holds them
    } const cases[] = {{7, 123456, 123456}, {8, 123706, 123706}, {9, 0xFFFFFFF0u, -16}};
    for (const Case& c : cases) {
        SetWorldPulse(c.pulse);
        clock.Set(c.ms);
        Fire(in, kTriggerUse, {0});
        EXPECT_EQ(Int(in, "pulse"), c.pulse);
        EXPECT_EQ(Int(in, "ms"), c.seen) << "milliseconds, whatever the name says";
    }
    SetWorldPulse(savedPulse);
    // "YYYY-MM-DD HH:MM" of the wall clock.
    const std::string now = Str(in, "now");
    // The loop below indexes the 16 characters of the shape by the position in now, so a longer
    // string must stop the test here.
    ASSERT_EQ(now.size(), 16u) << now;
    for (size_t i = 0; i < now.size(); ++i) {
        const char shape = "dddd-dd-dd dd:dd"[i];
        if (shape == 'd')
            EXPECT_TRUE(now[i] >= '0' && now[i] <= '9') << now;
        else
            EXPECT_EQ(now[i], shape) << now;
    }
}

// One script serves both directions: its use trigger publishes the members as a hint and its
// speech trigger reads a hint back into them. Publish and Read fill the members and fire the
// matching trigger on the same instance.
class HintBuiltins : public WorldInfoBuiltins {
protected:
    void SetUp() override {
        WorldInfoBuiltins::SetUp();
        g_hintTable.Clear();
        Compile({{"hints", R"(
member obj start;
member int window;
member int found;
member int id;
member obj subject;
member int kind;
member string title;
member string text;
member loc place;
member obj related;
member string note;
member int age;
trigger use {
    updateHint(id, subject, kind, title, text, place, related, note, age);
    return 1;
}
trigger speech("*") {
    id = 0 - 1;
    title = "unchanged";
    found = getHint(start, window, id, subject, kind, title, text, place, related, note,
                    age);
    return 1;
}
)"}});
        in = Instance("hints");
    }
    // Publishes a hint about the subject; its id is the subject's number plus 100.
    void Publish(u32 subject, const std::string& title, const std::string& text = "text",
                 const std::string& note = "note") {
        Member(in, "id").i = static_cast<s32>(subject) + 100;
        Member(in, "subject").i = static_cast<s32>(subject);
        Member(in, "kind").i = 3;
        *Member(in, "title").s = title.c_str();
        *Member(in, "text").s = text.c_str();
        *Member(in, "note").s = note.c_str();
        Member(in, "related").i = 77;
        Member(in, "age").i = 0;
        Fire(in, kTriggerUse, {0});
    }
    // Reads a hint back: getHint's answer; the fields land in the members.
    int Read(s32 start, s32 window) {
        Member(in, "start").i = start;
        Member(in, "window").i = window;
        // The script sets id to -1 and title to "unchanged" before it calls getHint, so a read
        // that finds nothing cannot be mistaken for one that returns what Publish left there.
        Fire(in, kTriggerSpeech, {0});
        return Int(in, "found");
    }
    // Set at the end of SetUp, once the script is compiled; Publish and Read use it unchecked.
    CScriptInstance* in = nullptr;
};

TEST_F(HintBuiltins, AnEmptyTableAnswersNothingAndChangesNothing) {
    // With no hints there is no count to take the start modulo, so this has to be answered before
    // any remainder is taken.
    EXPECT_EQ(Read(5, 3), 0);
    EXPECT_EQ(Int(in, "id"), -1);
    EXPECT_EQ(Str(in, "title"), "unchanged");
}

TEST_F(HintBuiltins, TheStartPicksAPositionModuloTheCount) {
    Publish(1, "first");
    Publish(2, "second");
    Publish(3, "third");
    // The table's own order of its three hints, read with a window of 0.
    std::vector<s32> order;
    // The order in which the table keeps its hints is not assumed: starts 0, 1 and 2 show it, and
    // the cases below are measured against that.
    for (s32 at = 0; at < 3; ++at) {
        ASSERT_EQ(Read(at, 0), 1);
        order.push_back(Int(in, "subject"));
    }
    // A start of 5 lands on 5 % 3 = 2. A start of -2 is read as 4294967294, which leaves 2; a
    // signed remainder would be -2 and no position at all.
    struct Case {
        s32 start;
        int position;
    } const cases[] = {
        {5, 2},
        {3, 0},
        // Starts are serials: -1 is 4294967295, which is 0 modulo 3.
        {-1, 0},
        {-2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        ASSERT_EQ(Read(c.start, 0), 1);
        EXPECT_EQ(Int(in, "subject"), order[static_cast<size_t>(c.position)]);
    }
    // Every field comes back as published.
    ASSERT_EQ(Read(0, 0), 1);
    const s32 subject = order[0];
    EXPECT_EQ(Int(in, "id"), subject + 100);
    EXPECT_EQ(Int(in, "kind"), 3);
    EXPECT_EQ(Int(in, "related"), 77);
    EXPECT_EQ(Str(in, "text"), "text");
    EXPECT_EQ(Str(in, "note"), "note");
}

TEST_F(HintBuiltins, ASubjectKeepsOneHintWithItsTextsCutToTheirFields) {
    // Both sets of texts are longer than their fields, and the second is in capitals. The lengths
    // of 63, 127 and 31 show the cut, and the letters show that the second hint took the first
    // one's place.
    Publish(9, std::string(80, 't'), std::string(200, 'x'), std::string(40, 'n'));
    Publish(9, std::string(70, 'T'), std::string(130, 'X'), std::string(33, 'N'));
    EXPECT_EQ(g_hintTable.Count(), 1);
    ASSERT_EQ(Read(0, 10), 1);
    EXPECT_EQ(Str(in, "title"), std::string(63, 'T'));
    EXPECT_EQ(Str(in, "text"), std::string(127, 'X'));
    EXPECT_EQ(Str(in, "note"), std::string(31, 'N'));
}

TEST_F(HintBuiltins, AFullTableStillTakesAHintAgainAboutASubjectItHolds) {
    // 1001 different subjects fill the table. A further subject is then left out, while one
    // already held is written over and leaves the count alone.
    for (u32 subject = 1; subject <= 1001; ++subject)
        Publish(subject, "old");
    ASSERT_EQ(g_hintTable.Count(), 1001);
    Publish(5000, "new subject");
    Publish(500, "again");
    EXPECT_EQ(g_hintTable.Count(), 1001);
    EXPECT_EQ(g_hintTable.Find(5000), nullptr);
    // Has to stop the test on null, as the next line reads through the pointer.
    ASSERT_NE(g_hintTable.Find(500), nullptr);
    EXPECT_STREQ(g_hintTable.Find(500)->title, "again");
}

}  // namespace
