// The guarantees of the world tick's script work (docs/script-scheduler.md) over generated
// worlds: each seed draws a world of objects whose timed callbacks and time triggers run
// handlers of one family of shapes (ordinary, slow, alternating, spinning, stopped by the
// statement limit, re-arming every pulse, making and deleting objects), runs it on the real tick
// for a few hundred pulses, sometimes across a save and restart, and checks every guarantee
// after every tick. A failing seed names itself; keep it as a row of the table below once its
// fault is mended. bench_script_scheduler runs many more seeds.
#include <gtest/gtest.h>

#include <string>

#include "server/frame/time_manager.h"
#include "tests/server/world/time/script_scheduler_sim.h"
#include "tests/server/world/world_scripts_fixture.h"

namespace {

class SchedulerSim : public WorldScriptsTest {
protected:
    void TearDown() override {
        g_timeManager.SetCalendar(calendar_);
        g_timeManager.SetPulseNum(pulse_);
        WorldScriptsTest::TearDown();
    }
    std::string RunSeed(u32 seed) {
        scheduler_sim::Simulation sim(seed, clock);
        return sim.Run();
    }

private:
    const GameCalendar calendar_ = g_timeManager.GetCalendar();
    const s32 pulse_ = g_timeManager.GetPulseNum();
};

constexpr u32 kSeeds = 2000;

TEST_F(SchedulerSim, EveryGuaranteeHoldsAfterEveryTick) {
    int failed = 0;
    for (u32 seed = 1; seed <= kSeeds && failed < 3; ++seed) {
        const std::string failure = RunSeed(seed);
        EXPECT_EQ(failure, "");
        failed += !failure.empty();
    }
}

// Seeds that once failed, each for a fault since mended.
TEST_F(SchedulerSim, SeedsThatOnceFailed) {
    const struct {
        u32 seed;
        const char* fault;
    } rows[] = {
        {13, "the town's work, new itself, stood level with a crowd of new spinners"},
        {181, "new objects waiting side by side stood where the world stood at each one's look"},
        {128, "the same, across a restart"},
        {250, "a run cut by the tick's cap went first and overdrew the share twice"},
        {46, "the town's work made a crowd in two costly runs and stood ahead of each of it"},
        {6122,
         "after a restart the town's work stood level at the credit's end with two slow "
         "objects, and went after them"},
        {180,
         "a crowd's member whose work turned cheap while it waited in the costly line stayed "
         "there, behind two thousand of its level equals"},
        {877, "the same, once its equals were no longer taken for cheap as they waited"},
        {1108, "the same, across a restart"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(RunSeed(row.seed), "") << row.fault;
}

}  // namespace
