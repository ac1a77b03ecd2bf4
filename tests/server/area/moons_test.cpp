// The moons: phases by the clock, scripts with moon handlers told of each change through the
// world tick's look (once per handler), a handler deleting objects and its own instance, and
// the world's light that darkens with the hour.
#include "server/area/moons.h"

#include <gtest/gtest.h>

#include "script/runtime/triggers.h"
#include "server/frame/time_manager.h"
#include "tests/server/world/world_scripts_fixture.h"

namespace {

TEST(Moons, PhasesFollowTheClock) {
    struct Case {
        int hour, minute;
        int corvane, ilvessa;
    };
    const Case cases[] = {
        {0, 0, 4, 4},                   // (0 + 1) / 3 + 4; 0 + 4
        {0, 9, 4, 4},                   // the same ten minutes
        {0, 10, 4, 5},                  // Ilvessa moves every ten minutes
        {0, 20, 5, 6},                  // Corvane every thirty minutes, from the twentieth
        {1, 0, 6, 2},                   // (6 + 1) / 3 + 4; (6 + 4) & 7
        {12, 0, 4, 4}, {23, 59, 4, 3},  // 143: (144 / 3 + 4) & 7 = 52 & 7; 147 & 7
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CMoons::CorvanePhaseAt(c.hour, c.minute), c.corvane) << c.hour << ":" << c.minute;
        EXPECT_EQ(CMoons::IlvessaPhaseAt(c.hour, c.minute), c.ilvessa) << c.hour << ":" << c.minute;
    }
}

TEST(Moons, TheWorldsLightFollowsTheHour) {
    CMoons moons;
    static int hour = 0;
    moons.SetClock([](int& h, int& m) {
        h = hour;
        m = 0;
    });
    int light[24] = {};
    for (hour = 0; hour < 24; ++hour) {
        moons.Update(hour);
        light[hour] = moons.GetLight();
        EXPECT_GE(light[hour], 0) << hour;
        EXPECT_LT(light[hour], 32) << "past the darkest shade at " << hour;
    }
    // The hours the world tick finds from a new world's nine in the morning, four apart.
    EXPECT_EQ(light[9], 0) << "morning";
    EXPECT_EQ(light[13], 0) << "afternoon";
    EXPECT_GT(light[17], 0) << "dusk";
    EXPECT_LT(light[17], light[21]) << "dusk is lighter than the night";
    EXPECT_EQ(light[1], light[21]) << "the night is alike at its start and in its middle";
    EXPECT_GT(light[5], 0) << "dawn";
    EXPECT_LT(light[5], light[1]) << "dawn is lighter than the night";
    // Darker hour by hour into the night, lighter hour by hour into the day.
    for (int h = 16; h < 21; ++h)
        EXPECT_LE(light[h], light[h + 1]) << h;
    for (int h = 4; h < 7; ++h)
        EXPECT_GE(light[h], light[h + 1]) << h;
}

class MoonScripts : public WorldScriptsTest {
protected:
    // The world tick's clock, looking at the moons as every pulse does.
    void LookAt(int hour, int minute) {
        GameCalendar c;
        c.hour = hour;
        c.minute = minute;
        ASSERT_TRUE(tm.SetCalendar(c));
        tm.CheckMoonPhases();
    }

    CTimeManager tm;
};

TEST_F(MoonScripts, EachMoonHandlerIsToldOfEveryChange) {
    Compile({{"watcher", R"(
member int first;
member int second;
member int flags;
trigger moon {
    first++;
    flags = (flags * 100) + ((corvanechange * 10) + ilvessachange);
    return 1;
}
trigger moon {
    second++;
    return 1;
}
)"}});
    CItem* item = PlacedItem(10, 10, 0);
    ASSERT_EQ(AttachScript(item, "watcher", 0), nullptr);
    CScriptInstance* in = First(item);
    EXPECT_EQ(g_moons.CountListeners(), 2) << "one entry per moon handler";
    LookAt(23, 59);  // the clock's first look: both moons are news
    struct Step {
        int hour, minute;
        int changed;  // corvanechange * 10 + ilvessachange; -1: no change, nobody told
    };
    const Step steps[] = {
        {0, 0, 1},                // Corvane stays 4, Ilvessa 3 to 4
        {0, 0, -1},  {0, 10, 1},  // Ilvessa 5
        {0, 20, 11},              // Corvane 5, Ilvessa 6
        {1, 0, 11},               // Corvane 6, Ilvessa 2
        {2, 20, 10},              // Corvane 1, Ilvessa still 2
    };
    for (const Step& s : steps) {
        for (const char* name : {"first", "second", "flags"})
            Member(in, name).i = 0;
        LookAt(s.hour, s.minute);
        // Both handlers run for each of the instance's two entries.
        const int times = s.changed < 0 ? 0 : 2;
        EXPECT_EQ(MemberInt(in, "first"), times) << s.hour << ":" << s.minute;
        EXPECT_EQ(MemberInt(in, "second"), times) << s.hour << ":" << s.minute;
        EXPECT_EQ(MemberInt(in, "flags"), s.changed < 0 ? 0 : s.changed * 100 + s.changed)
            << s.hour << ":" << s.minute;
    }
    DetachScript(item, "watcher");
    GetScriptManager().FreeReleasedInstances();
    EXPECT_EQ(g_moons.CountListeners(), 0);
}

TEST_F(MoonScripts, HandlersMayDeleteObjectsAndTheirOwnInstance) {
    // The first listener deletes the second's object and then its own; each has two
    // handlers, so two entries each. Nothing of either is reached afterwards.
    Compile({{"killer", R"(
member obj victim;
member int heard;
trigger moon {
    heard++;
    deleteObjectNoFall(victim);
    deleteObjectNoFall(this);
    return 1;
}
trigger moon {
    heard++;
    return 1;
}
)"},
             {"victim", R"(
member int heard;
trigger moon {
    heard++;
    return 1;
}
trigger moon {
    heard++;
    return 1;
}
)"},
             {"bystander", R"(
member int heard;
trigger moon {
    heard++;
    return 1;
}
)"}});
    CItem* killer = PlacedItem(10, 10, 0);
    CItem* victim = PlacedItem(11, 10, 0);
    CItem* bystander = PlacedItem(12, 10, 0);
    const u32 killerSerial = killer->GetSerial();
    const u32 victimSerial = victim->GetSerial();
    ASSERT_EQ(AttachScript(killer, "killer", 0), nullptr);
    ASSERT_EQ(AttachScript(victim, "victim", 0), nullptr);
    ASSERT_EQ(AttachScript(bystander, "bystander", 0), nullptr);
    Member(First(killer), "victim").i = static_cast<s32>(victimSerial);
    CScriptInstance* watching = First(bystander);
    EXPECT_EQ(g_moons.CountListeners(), 5);

    g_moons.NotifyListeners(1, 0);
    EXPECT_EQ(g_objectManager.FindBySerial(killerSerial), nullptr);
    EXPECT_EQ(g_objectManager.FindBySerial(victimSerial), nullptr);
    EXPECT_EQ(MemberInt(watching, "heard"), 1);
    EXPECT_EQ(g_moons.CountListeners(), 1);
    GetScriptManager().FreeReleasedInstances();
    g_moons.NotifyListeners(0, 1);
    EXPECT_EQ(MemberInt(watching, "heard"), 2);
}

}  // namespace
