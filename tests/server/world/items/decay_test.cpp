// Decay of loose objects: the modes, the counter, the trigger's veto and intRet, the home.
#include "server/world/items/decay.h"

#include <gtest/gtest.h>

#include <vector>

#include "server/world/world_test_support.h"
#include "server/world/mobiles/npc.h"

namespace {

// Drives decay in two ways: CheckDecay on a single object, and DecayTick, which sweeps a share of
// the serial hash on each pulse. SetDecayMode fills the shared g_decay with the rates and rewinds
// its position, so the tests choose a mode first and the tear-down returns to mode 2, which does
// not sweep. A check fires the decay trigger, whose answer and intRet decide how the counter
// moves; at the limit the object is deleted or sent home. The sweep skips buckets without
// candidates, and that skipping is compared with a plain scan.
class DecayTest : public WorldTest {
protected:
    void TearDown() override {
        SetDecayMode(2);
        WorldTest::TearDown();
    }
    bool Alive(u32 serial) { return g_objectManager.FindBySerial(serial) != nullptr; }
};

TEST_F(DecayTest, ModesSetTheSweep) {
    // An unknown mode such as -7 gets the same settings as mode 2.
    struct Case {
        int mode, interval, buckets, limit, home, step;
    } cases[] = {{0, 1, 4, 250, 112, 112},
                 {1, 1, 2048, 72, 18, 6},
                 {2, 0, 0, 255, 0, 0},
                 {-7, 0, 0, 255, 0, 0}};
    for (const Case& c : cases) {
        // A stale position, so that the rewind to 0 is visible for each mode.
        g_decay.position = 99;
        SetDecayMode(c.mode);
        EXPECT_EQ(g_decay.interval, c.interval) << c.mode;
        EXPECT_EQ(g_decay.bucketsPerSweep, c.buckets) << c.mode;
        EXPECT_EQ(g_decay.limit, c.limit) << c.mode;
        EXPECT_EQ(g_decay.homeRate, c.home) << c.mode;
        EXPECT_EQ(g_decay.step, c.step) << c.mode;
        EXPECT_EQ(g_decay.position, 0) << c.mode;
    }
}

TEST_F(DecayTest, ChecksOfOneObject) {
    // Mode 0 adds 112 a visit with a limit of 250: 0, 112, 224, and the third visit would give
    // 336, so the object goes. Reaching the limit is enough, as an intRet of 250 shows, while a
    // counter of 255 is left alone however often it is visited.
    struct Case {
        const char* what;
        int start;
        int answer;              // the decay trigger's answer
        std::optional<s32> ret;  // what the handler hands back through intRet
        int visits;
        bool alive;
        int counter;
    } cases[] = {
        {"third visit decays", 0, 1, {}, 3, false, 0},
        {"two visits count up", 0, 1, {}, 2, true, 224},
        {"255 never decays", 255, 1, {}, 5, true, 255},
        {"a veto keeps object and counter", 100, 0, {}, 4, true, 100},
        {"intRet replaces the step", 0, 1, 3, 1, true, 3},
        {"intRet can decay at once", 0, 1, 250, 1, false, 0},
    };
    SetDecayMode(0);
    for (const Case& c : cases) {
        CItem* item = PlacedItem(5, 5, 0);
        const u32 serial = item->GetSerial();
        item->SetDecayCount(static_cast<u8>(c.start));
        triggers.answers[{serial, kTriggerDecay}] = c.answer;
        triggers.intReturn = 77;  // left over from another trigger: not this check's
        triggers.onTrigger = [&](CItem*, int trigger) {
            if (trigger == kTriggerDecay) triggers.intReturn = c.ret;
        };
        // The serial is tested before each visit, because the item may have been freed by the one
        // before.
        for (int i = 0; i < c.visits && Alive(serial); ++i)
            item->CheckDecay();
        EXPECT_EQ(Alive(serial), c.alive) << c.what;
        if (c.alive) {
            EXPECT_EQ(item->GetDecayCount(), c.counter) << c.what;
            item->DeleteSelf();
        }
    }
}

TEST_F(DecayTest, TheTriggerGetsTheCounterAndTheCounterLessTheStep) {
    SetDecayMode(0);
    CItem* item = PlacedItem(5, 5, 0);
    item->SetDecayCount(10);
    item->CheckDecay();
    ASSERT_EQ(triggers.calls.size(), 1u);
    EXPECT_EQ(triggers.calls[0].trigger, kTriggerDecay);
    // The second number is the counter less the step, 10 - 112 = -102, and must arrive negative
    // instead of wrapping as a byte would.
    EXPECT_EQ(triggers.calls[0].ints, (std::vector<int>{10, 10 - 112}));
}

TEST_F(DecayTest, AHandlerThatDeletesTheObject) {
    SetDecayMode(0);
    CItem* item = PlacedItem(5, 5, 0);
    const u32 serial = item->GetSerial();
    triggers.onTrigger = [](CItem* object, int trigger) {
        // The object dies inside its own check, so CheckDecay may not touch it once the trigger
        // returns.
        if (trigger == kTriggerDecay) object->DeleteSelf();
    };
    item->CheckDecay();
    EXPECT_FALSE(Alive(serial));
}

TEST_F(DecayTest, WhatNeverDecaysOrResets) {
    SetDecayMode(0);
    auto* npc = new CNPC;
    npc->PlaceInWorld(Location(3, 3, 0));
    // A starting count other than 0 tells an object that is left alone, which keeps 200, from one
    // whose counter is reset.
    npc->SetDecayCount(200);
    npc->CheckDecay();
    EXPECT_EQ(npc->GetDecayCount(), 200) << "mobiles never decay";
    CItem* bag = PlacedItem(4, 4, 0, kBag);
    CItem* inside = NewItem();
    ASSERT_TRUE(inside->AddToContainer(bag, Location(1, 1, 0)));
    inside->SetDecayCount(200);
    inside->CheckDecay();
    EXPECT_EQ(inside->GetDecayCount(), 0) << "contained objects reset";
    CItem* loose = NewItem();
    loose->SetDecayCount(50);
    loose->CheckDecay();
    EXPECT_EQ(loose->GetDecayCount(), 0) << "detached objects reset";
    // None of the three fires the trigger, so scripts get no say in these cases.
    EXPECT_TRUE(triggers.calls.empty());
}

TEST_F(DecayTest, ADecayedObjectWithAHomeGoesHome) {
    SetDecayMode(0);
    CItem* item = PlacedItem(5, 5, 0);
    item->SetHome(Location(9, 9, 0));
    const u32 serial = item->GetSerial();
    // Three visits carry the counter past the limit, as without a home, but the item is moved
    // there with its counter at 0 instead of being deleted.
    for (int i = 0; i < 3; ++i)
        item->CheckDecay();
    ASSERT_TRUE(Alive(serial));
    EXPECT_EQ(item->GetLocation(), Location(9, 9, 0));
    EXPECT_EQ(item->GetDecayCount(), 0);
}

TEST_F(DecayTest, ModeOneSweepDecaysOnTheTwelfthVisit) {
    // Mode 1 sweeps 2048 of the 65536 buckets on each pulse, so 32 pulses make one visit to each
    // object. At 6 a visit the counter is 66 after 11 rounds and reaches the limit of 72 on the
    // twelfth.
    SetDecayMode(1);
    CItem* item = PlacedItem(5, 5, 0);
    const u32 serial = item->GetSerial();
    // 32 sweeps visit the whole hash once.
    s32 pulse = 0;
    for (; pulse < 32 * 11; ++pulse)
        DecayTick(pulse);
    ASSERT_TRUE(Alive(serial));
    EXPECT_EQ(item->GetDecayCount(), 66);
    for (; pulse < 32 * 12; ++pulse)
        DecayTick(pulse);
    EXPECT_FALSE(Alive(serial));
}

std::vector<u32> gChecked;
// The object the first check of another one will delete; the handler clears it beforehand so that
// this happens once.
CItem* gVictim = nullptr;

TEST_F(DecayTest, ASweepSkipsAnObjectThatAnEarlierCheckDeleted) {
    SetDecayMode(1);
    CItem* older = PlacedItem(5, 5, 0);
    older->SetSerial(0x40000005);
    CItem* newer = PlacedItem(6, 6, 0);
    // The bucket is the low 16 bits of the serial, so 0x40000005 and 0x40010005 both fall into
    // bucket 5, and 0x40000006 into the next.
    newer->SetSerial(0x40010005);  // the same bucket, checked first (newest first)
    CItem* next = PlacedItem(7, 7, 0);
    next->SetSerial(0x40000006);
    gChecked.clear();
    gVictim = older;
    triggers.onTrigger = [](CItem* object, int trigger) {
        if (trigger != kTriggerDecay) return;
        gChecked.push_back(object->GetSerial());
        if (CItem* victim = gVictim; victim && victim != object) {
            gVictim = nullptr;
            victim->DeleteSelf();
        }
    };
    DecayTick(0);
    // The older item is deleted while its bucket is being walked, so the sweep may not follow a
    // link to it saved before the trigger ran. It must still go on to bucket 6.
    EXPECT_EQ(gChecked, (std::vector<u32>{0x40010005, 0x40000006}));
    EXPECT_FALSE(Alive(0x40000005));
    EXPECT_EQ(g_decay.position, 2048);
}

// The sweep steps over the buckets without an object it could act on: the manager's count of
// such objects per bucket must follow every change of a decay count, a serial, a link and a
// deletion, or an object that may decay would never be checked again.
TEST_F(DecayTest, TheBucketsWithoutDecayAgreeWithReadingEveryObject) {
    // The slow reference: reads the objects of each bucket, wrapping after 0xFFFF, and counts
    // buckets until one holds a candidate or the limit is reached.
    auto quietRun = [](int bucket, int limit) {
        int n = 0;
        for (; n < limit; ++n) {
            bool candidate = false;
            for (CItem* o = g_objectManager.GetBucketHead((bucket + n) & 0xFFFF); o;
                 o = o->bucketNext)
                candidate = candidate || o->IsDecayCandidate();
            if (candidate) break;
        }
        return n;
    };
    auto agree = [&](const char* step) {
        // Starts lie around the buckets used below, on both sides of a multiple of 64, and near
        // the end of the hash. From 0xFFC1 a run of 64 covers the last 63 buckets and then wraps
        // to bucket 0.
        const int starts[] = {0, 3, 4, 5, 63, 64, 0xFFC1, 0xFFFF};
        for (int start : starts)
            for (int limit : {1, 5, 64, 2048, 65536})
                EXPECT_EQ(g_objectManager.BucketsWithoutDecayFrom(start, limit),
                          quietRun(start, limit))
                    << step << ": from " << std::hex << start << std::dec << " limit " << limit;
    };
    CItem* never = PlacedItem(5, 5, 0);
    never->SetSerial(0x40000004);
    never->SetDecayCount(kNeverDecays);
    auto* npc = new CNPC;
    npc->PlaceInWorld(Location(3, 3, 0));
    npc->SetSerial(0x00000005);
    agree("a never-decaying item and a mobile");
    EXPECT_FALSE(npc->IsDecayCandidate()) << "mobiles are never checked";
    CItem* loose = PlacedItem(6, 6, 0);
    // Bucket 4 now holds one item that decays and one that does not, so a single candidate must be
    // enough to stop the skipping.
    loose->SetSerial(0x40010004);  // shares the never-decaying item's bucket
    agree("a decaying item joins the bucket");
    loose->SetDecayCount(kNeverDecays);
    agree("it stops decaying");
    never->SetDecayCount(0);
    agree("the other starts");
    // Changing the serial moves a candidate from bucket 4 to 0xFFFF, so one bucket's count must
    // fall and the other's rise.
    never->SetSerial(0x4000FFFF);
    agree("it moves to the last bucket");
    never->RemoveFromWorld();
    agree("it leaves the world (still linked by serial)");
    never->DeleteSelf();
    loose->DeleteSelf();
    agree("both deleted");
    npc->DeleteSelf();
    agree("the mobile deleted");
}

TEST_F(DecayTest, TheSweepChecksAnObjectAgainOnceItMayDecay) {
    SetDecayMode(1);
    CItem* item = PlacedItem(5, 5, 0);
    item->SetDecayCount(kNeverDecays);
    s32 pulse = 0;
    // One full round of the hash, in which the item's bucket has nothing to check.
    for (; pulse < 32; ++pulse)
        DecayTick(pulse);
    EXPECT_TRUE(triggers.calls.empty()) << "a never-decaying object is not checked";
    // Changing the count alone must make the bucket eligible again; the next 32 pulses then visit
    // the item once, for a single step of 6.
    item->SetDecayCount(0);
    for (; pulse < 64; ++pulse)
        DecayTick(pulse);
    ASSERT_EQ(triggers.calls.size(), 1u);
    EXPECT_EQ(item->GetDecayCount(), 6);
}

TEST_F(DecayTest, ModeTwoDoesNotSweep) {
    SetDecayMode(2);
    CItem* item = PlacedItem(5, 5, 0);
    // Mode 2 has an interval of 0, which must mean no sweep at all: neither the item's counter nor
    // the position moves.
    for (s32 pulse = 0; pulse < 100; ++pulse)
        DecayTick(pulse);
    EXPECT_EQ(item->GetDecayCount(), 0);
    EXPECT_EQ(g_decay.position, 0);
}

}  // namespace
