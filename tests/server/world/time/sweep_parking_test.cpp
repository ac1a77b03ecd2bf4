// The passes a parked entry of a sweep missed: those begun since it was parked, less those
// still running that have not reached it, nested ones included.
#include "server/world/time/sweep_parking.h"

#include <gtest/gtest.h>

namespace {

// Runs `n` whole passes.
void Passes(SweepParking& parking, int n) {
    for (int i = 0; i < n; ++i) {
        parking.BeginPass();
        parking.EndPass();
    }
}

TEST(SweepParkingTest, MissedPassesCountOnlyThePassesThatWentOverTheEntry) {
    struct Case {
        const char* what;
        int wholePassesAfter;         // whole passes run after the parking pass ended
        std::vector<size_t> running;  // passes still running, outermost first: their next index
        size_t index;                 // the entry's place in the order
        u32 missed;
    };
    const Case cases[] = {
        {"woken before the next pass began", 0, {}, 3, 0},
        {"three whole passes later", 3, {}, 3, 3},
        {"a running pass has gone past it", 1, {5}, 3, 2},
        {"a running pass has not reached it", 1, {3}, 3, 1},
        {"a pass nested in one that went past it, not yet there", 0, {9, 2}, 3, 1},
        {"both running passes went past it", 0, {9, 4}, 3, 2},
        {"neither running pass reached it", 2, {1, 1}, 3, 2},
    };
    for (const Case& c : cases) {
        SweepParking parking;
        Passes(parking, 4);
        // Parked during a fifth pass, at its place 3.
        parking.BeginPass();
        parking.Advance(4);
        const u32 parkedIn = parking.Pass();
        parking.EndPass();
        Passes(parking, c.wholePassesAfter);
        for (size_t next : c.running) {
            parking.BeginPass();
            parking.Advance(next);
        }
        EXPECT_EQ(parking.MissedPasses(parkedIn, c.index), c.missed) << c.what;
    }
}

TEST(SweepParkingTest, TheParkingPassStillRunningCountsNothing) {
    SweepParking parking;
    parking.BeginPass();
    parking.Advance(4);
    const u32 parkedIn = parking.Pass();
    // Later in the same pass, and in a pass nested in it that has not reached the entry.
    parking.Advance(9);
    EXPECT_EQ(parking.MissedPasses(parkedIn, 3), 0u);
    parking.BeginPass();
    parking.Advance(1);
    EXPECT_EQ(parking.MissedPasses(parkedIn, 3), 0u);
    parking.Advance(6);
    EXPECT_EQ(parking.MissedPasses(parkedIn, 3), 1u);
}

}  // namespace
