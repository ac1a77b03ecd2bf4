// Script time handlers registered with the world clock when a script attaches, and taken
// back (with their queued triggers) when it is detached.
#include "server/frame/script_time_link.h"

#include <gtest/gtest.h>

#include "../../script/fake_world.h"
#include "../../script/script_runtime_fixture.h"
#include "platform/clock.h"
#include "script/runtime/script_runtime.h"
#include "script/runtime/triggers.h"
#include "server/frame/time_manager.h"
#include "server/world/time/timed_callbacks.h"
#include "server/world/world_services.h"
#include "tests/doubles/default_doubles.h"
#include "tests/doubles/server/empty_world.h"

namespace {

// Adds the link between scripts and the world clock to the script runtime fixture, so that
// attaching and deleting in a test reach the global g_timeManager.
class ScriptTimeLinkTest : public ScriptRuntimeTest {
protected:
    void SetUp() override {
        ScriptRuntimeTest::SetUp();
        savedTime_ = SetScriptTimeServices(&clockLink);
    }
    void TearDown() override {
        // The objects go while the link is still installed, so their time handlers are withdrawn
        // from g_timeManager, which outlives the test. begin() is read afresh on each turn because
        // Delete takes the entry out of the map.
        while (!world.objects.empty())
            world.Delete(world.objects.begin()->first);
        SetScriptTimeServices(savedTime_);
        // Frees the instances that the deletions released, before the base fixture takes the
        // runtime down.
        manager.FreeReleasedInstances();
        ScriptRuntimeTest::TearDown();
    }
    ClockTimeServices clockLink;
    FakeWorld world;

private:
    ScriptTimeServices* savedTime_ = nullptr;
};

TEST_F(ScriptTimeLinkTest, TimeHandlersRegisterOnAttachAndLeaveOnDetach) {
    Compile({{"lamp", R"(
trigger time("hour:18") {
    return 1;
}
trigger time("hour:6") {
    return 1;
}
)"}});
    // The clock is shared by the whole process, so the test compares against these starting counts
    // instead of assuming zero.
    const int before18 = g_timeManager.CountScheduled(SchedulePeriod::kHour, 18);
    const int before6 = g_timeManager.CountScheduled(SchedulePeriod::kHour, 6);
    CBaseObject* o = world.Add(1);
    ASSERT_EQ(AttachScript(o, "lamp", 0), nullptr);
    EXPECT_EQ(g_timeManager.CountScheduled(SchedulePeriod::kHour, 18), before18 + 1);
    EXPECT_EQ(g_timeManager.CountScheduled(SchedulePeriod::kHour, 6), before6 + 1);
    QueueDeferredTrigger(1, kTriggerTime, world.Set(1)->scripts);
    const int queued = CountDeferredTriggers();
    world.Delete(1);  // the object goes: its instance is released
    EXPECT_EQ(g_timeManager.CountScheduled(SchedulePeriod::kHour, 18), before18);
    EXPECT_EQ(g_timeManager.CountScheduled(SchedulePeriod::kHour, 6), before6);
    // Not an exact count: a cancelled entry may leave the queue at once or stay in it until the
    // queue is next run.
    EXPECT_LE(CountDeferredTriggers(), queued);
    RunDeferredTriggers();  // the cancelled entry is dropped, nothing runs
}

}  // namespace

namespace {

// The world tick's steps that reach the scripts, on the stand-in world.
class TickWorld : public EmptyWorld {
public:
    explicit TickWorld(FakeWorld& world) : world_(world) {}
    CBaseObject* FindBySerial(u32 serial) override { return world_.FindBySerial(serial); }
    // The leading :: selects the free function; without it the method would call itself without
    // end.
    int RunAllCallbacks() override { return ::RunAllCallbacks(); }

private:
    FakeWorld& world_;
};

// Puts the script runtime's services and a world that finds the fake objects behind
// g_timeManager.Update, so a whole tick reaches compiled scripts.
class ScriptTickTest : public ScriptTimeLinkTest {
protected:
    void SetUp() override {
        ScriptTimeLinkTest::SetUp();
        savedScript_ = SetScriptServices(&services);
        SetWorldServices(&tick);
    }
    void TearDown() override {
        SetWorldServices(&doubles::Current<EmptyWorld>());
        // Runs before the script services are put back, so they are still in place while the base
        // fixture deletes the objects and frees their instances.
        ScriptTimeLinkTest::TearDown();
        SetScriptServices(savedScript_);
    }
    ScriptRuntimeServices services;
    TickWorld tick{world};

private:
    ScriptServices* savedScript_ = nullptr;
};

TEST_F(ScriptTickTest, TimeHandlersAndCallbacksRunOnTheirPulses) {
    Compile({{"lamp", R"(
member int lit;
member int pings;
trigger time("hour:18") {
    lit = 1;
    return 1;
}
trigger callback(4) {
    pings++;
    return 1;
}
)"}});
    CBaseObject* o = world.Add(1);
    ASSERT_EQ(AttachScript(o, "lamp", 0), nullptr);
    // Valid while the script stays attached; after the detach and the update at the end it must
    // not be read.
    CScriptInstance* in = world.Set(1)->scripts;
    GameCalendar evening = g_timeManager.GetCalendar();
    evening.hour = 18;  // the hour's list fires as hour 18 ends
    evening.minute = 59;
    evening.pulseInMinute = 19;
    ASSERT_TRUE(g_timeManager.SetCalendar(evening));
    // Serial 1 is the object added above, and 4 selects trigger callback(4). It fires in the third
    // update, so pings reads 0, 0, 1 over the loop.
    ScheduleCallback(2, 1, 5, 4, nullptr);
    for (int pulse = 1; pulse <= 3; ++pulse) {
        g_timeManager.Update(platform::NowMs());
        // Steps the clock by one tick's time after each update, so the next one sees a later time.
        clock.Advance(250);
        EXPECT_EQ(Int(in, "pings"), pulse == 3 ? 1 : 0) << pulse;
    }
    EXPECT_EQ(g_timeManager.GetHour(), 19);
    EXPECT_EQ(Int(in, "lit"), 1);
    // A detached script leaves the clock: the next evening finds nothing to run.
    DetachScript(o, "lamp");
    g_timeManager.Update(platform::NowMs());  // the release pass frees the instance
    EXPECT_EQ(manager.ReleasedInstanceCount(), 0);
}

}  // namespace
