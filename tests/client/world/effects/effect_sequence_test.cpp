// Effect sequences: what is recorded, the order records play in, repeats, records whose
// mobiles left, the record cap, and actions that end their record.
#include "client/world/effects/effect_sequence.h"

#include <gtest/gtest.h>

#include "client/world/effects/graphic_effect.h"
#include "client/world/objects/action_sequencer.h"
#include "client/world/world_effects.h"
#include "tests/client/world/world_fixture.h"

namespace {

class EffectSequenceTest : public WorldFixture {
protected:
    // The recorder and the effect list are global and would carry over into the next test. This
    // destructor runs before the base fixture's, so both are emptied while the fixture's world
    // still stands.
    ~EffectSequenceTest() override {
        TheEffectRecorder().Reset();
        TheGraphicEffects().Clear();
    }
    // An effect at a place lasting the given number of ticks: type 2 is the kind that stays put,
    // and parameters[1] holds the duration as one byte, so AtPlace(13) ends on its 13th tick.
    static GraphicEffectRequest AtPlace(int duration) {
        GraphicEffectRequest r;
        r.type = 2;
        r.graphic = 3000;
        r.from = ClientLocation{11, 12, 0};
        r.parameters[0] = 10;
        r.parameters[1] = static_cast<u8>(duration);
        return r;
    }
    // Counts the calls that begin with PlaySound, since rfind from position 0 matches at the start
    // alone. The total runs from the start of the test unless the calls are cleared.
    int Sounds() const {
        int n = 0;
        for (const std::string& c : hooks.calls) n += c.rfind("PlaySound", 0) == 0;
        return n;
    }
};

TEST_F(EffectSequenceTest, AnEffectThenASoundTwice) {
    PlayerInStillWorld();
    EffectRecorder& rec = TheEffectRecorder();
    ASSERT_TRUE(rec.Begin());
    EXPECT_FALSE(rec.Begin()) << "already sequencing";
    ASSERT_TRUE(rec.RecordGraphicEffect(AtPlace(13)));
    ASSERT_TRUE(rec.RecordSound(20, 5, 6, 7));
    EXPECT_EQ(TheGraphicEffects().Count(), 0) << "recorded, not played";
    // Ending the recording starts playback within the same call: the effect appears, and the sound
    // behind it waits until that effect is over.
    ASSERT_TRUE(rec.End(2));
    EXPECT_FALSE(rec.Recording());
    EXPECT_EQ(TheGraphicEffects().Count(), 1);
    EXPECT_EQ(Sounds(), 0);
    for (int t = 1; t < 13; ++t) TheGraphicEffects().Tick();
    EXPECT_EQ(Sounds(), 0);
    // The 13th tick ends the effect: the sound plays and the second repeat starts the effect.
    TheGraphicEffects().Tick();
    EXPECT_EQ(Sounds(), 1);
    EXPECT_EQ(hooks.calls.back(), "PlaySound 20 panned");
    EXPECT_EQ(TheGraphicEffects().Count(), 1);
    EXPECT_EQ(CClientEffectSequence::LiveCount(), 1);
    // The second repeat needs another 13 ticks. Its last tick plays the second sound, and with no
    // repeats left the sequence deletes itself, which brings the live count to 0.
    for (int t = 1; t <= 13; ++t) TheGraphicEffects().Tick();
    EXPECT_EQ(Sounds(), 2);
    EXPECT_EQ(TheGraphicEffects().Count(), 0);
    EXPECT_EQ(CClientEffectSequence::LiveCount(), 0);
}

TEST_F(EffectSequenceTest, EmptyAndMisusedRecordings) {
    EffectRecorder& rec = TheEffectRecorder();
    EXPECT_FALSE(rec.End(5)) << "not sequencing";
    EXPECT_FALSE(rec.RecordSound(1, 0, 0, 0));
    ASSERT_TRUE(rec.Begin());
    // Begin already creates the sequence, before anything is recorded. End therefore has to
    // dispose of it even when there is nothing to play, and still answers true.
    EXPECT_EQ(CClientEffectSequence::LiveCount(), 1);
    ASSERT_TRUE(rec.End(1));
    EXPECT_EQ(CClientEffectSequence::LiveCount(), 0) << "an empty sequence is deleted unplayed";
}

TEST_F(EffectSequenceTest, RecordsWhoseMobilesLeftAreSkipped) {
    PlayerInStillWorld();
    CClientMobile* m = Mobile(0x20, 400, 11, 11);
    EffectRecorder& rec = TheEffectRecorder();
    rec.Begin();
    GraphicEffectRequest onMobile = AtPlace(5);
    onMobile.type = 3;
    onMobile.source = 0x20;
    rec.RecordGraphicEffect(onMobile);
    GraphicEffectRequest bolt;
    bolt.type = 1;
    bolt.source = 0x20;
    rec.RecordGraphicEffect(bolt);
    GraphicEffectRequest homing = AtPlace(0);
    homing.type = 0;
    homing.target = 0x20;
    rec.RecordGraphicEffect(homing);
    // While a recording is open, an action goes into the sequence instead of starting on the
    // mobile, so it becomes the fourth of the five records.
    m->StartAction(5, 3, 0, 1, false, false);
    EXPECT_FALSE(m->action.active) << "recorded instead";
    rec.RecordSound(9, 0, 0, 0);
    ASSERT_EQ(rec.Open()->RecordCount(), 5u);
    // Records name mobiles by serial, so the mobile may go away between recording and playback. A
    // record whose serial no longer finds a mobile is passed over without waiting, and the next
    // one gets its turn.
    m->Destroy();
    rec.End(1);
    // Everything but the sound named the mobile: all skipped at once, the sound played.
    EXPECT_EQ(TheGraphicEffects().Count(), 0);
    EXPECT_EQ(Sounds(), 1);
    EXPECT_EQ(CClientEffectSequence::LiveCount(), 0);
}

TEST_F(EffectSequenceTest, AMissileDeletedEarlyLetsTheSequenceGoOn) {
    PlayerInStillWorld();
    EffectRecorder& rec = TheEffectRecorder();
    rec.Begin();
    GraphicEffectRequest missile = AtPlace(0);
    missile.type = 0;
    missile.from = ClientLocation{30, 10, 0};
    missile.to = ClientLocation{10, 30, 0};
    rec.RecordGraphicEffect(missile);
    rec.RecordSound(7, 0, 0, 0);
    rec.End(1);
    EXPECT_EQ(TheGraphicEffects().Count(), 1);
    // No tick runs in this test, so the missile cannot arrive by itself. DeleteAll must report the
    // end of the effect to its sequence, or the sound would never play and the sequence would stay
    // alive.
    TheGraphicEffects().DeleteAll();  // the map recentred
    EXPECT_EQ(Sounds(), 1);
    EXPECT_EQ(CClientEffectSequence::LiveCount(), 0);
}

TEST_F(EffectSequenceTest, SoundsAloneLoopThroughEveryRepeatAtOnce) {
    PlayerInStillWorld();
    EffectRecorder& rec = TheEffectRecorder();
    rec.Begin();
    for (int i = 0; i < 300; ++i) rec.RecordSound(static_cast<u16>(i % 600), 0, 0, 0);
    // Sounds take no time, so all 300 * 255 = 76500 of them play inside this one call. Stepping
    // from record to record has to be a loop: a nested call for each sound would go 76500 levels
    // deep.
    rec.End(255);
    EXPECT_EQ(Sounds(), 300 * 255);
    EXPECT_EQ(CClientEffectSequence::LiveCount(), 0);
}

TEST_F(EffectSequenceTest, ARecordingHoldsAtMost4096Records) {
    EffectRecorder& rec = TheEffectRecorder();
    rec.Begin();
    // RecordSound answers true even for the 904 sounds past the cap, which are dropped, so the
    // answer does not tell whether a record was kept. The recording stays open here and the
    // fixture's destructor resets it.
    for (int i = 0; i < 5000; ++i) EXPECT_TRUE(rec.RecordSound(1, 0, 0, 0));
    EXPECT_EQ(rec.Open()->RecordCount(), CClientEffectSequence::kMaxRecords);
}

TEST_F(EffectSequenceTest, RepeatedActionsOnOneMobileEachEndTheirRecord) {
    PlayerInStillWorld();
    CClientMobile* m = Mobile(0x20, 400, 11, 11);
    EffectRecorder& rec = TheEffectRecorder();
    rec.Begin();
    m->StartAction(5, 2, 0, 1, false, false);
    m->StartAction(6, 2, 0, 1, false, false);
    rec.End(2);
    EXPECT_TRUE(m->action.active);
    // Both actions are for the same mobile, so the second waits in the sequence until the first is
    // over; action 5 must not be replaced by 6 at the start.
    EXPECT_EQ(m->action.id, 5);
    EXPECT_GE(m->sequencerSlot, 0);
    // Four actions in turn on the same mobile, each two frames of two steps.
    int steps = 0;
    // The limit of 100 steps turns a sequence that never ends into a failed check instead of a
    // hang.
    while (CClientEffectSequence::LiveCount() > 0 && steps < 100) {
        RunActionSequencer();
        ++steps;
    }
    EXPECT_EQ(CClientEffectSequence::LiveCount(), 0) << "the sequence ended";
    EXPECT_FALSE(m->action.active);
    EXPECT_EQ(m->sequencerSlot, -1);
    EXPECT_EQ(m->sequence, nullptr);
    EXPECT_EQ(ActionSlot(0), nullptr);
}

TEST_F(EffectSequenceTest, AMobileGoingAwayMidActionStepsItsSequence) {
    PlayerInStillWorld();
    CClientMobile* m = Mobile(0x20, 400, 11, 11);
    EffectRecorder& rec = TheEffectRecorder();
    rec.Begin();
    m->StartAction(5, 2, 0, 0, false, false);  // repeats for ever
    rec.RecordSound(3, 0, 0, 0);
    rec.End(1);
    EXPECT_EQ(Sounds(), 0);
    // An action that repeats for ever has no end of its own. Destroying its mobile must count as
    // the end of the record, which lets the sound play and the sequence finish.
    m->Destroy();
    EXPECT_EQ(Sounds(), 1);
    EXPECT_EQ(CClientEffectSequence::LiveCount(), 0);
}

// Checks the byte layout of the records. Numbers are stored low byte first, serials in four bytes
// and graphics and coordinates in two, so z -3 becomes FD FF. Recording does not look mobiles up:
// serials 7 and 8 belong to nobody here.
TEST_F(EffectSequenceTest, RecordedBytesOfEachKind) {
    EffectRecorder& rec = TheEffectRecorder();
    rec.Begin();
    GraphicEffectRequest e;
    e.graphic = 0x1234;
    e.from = ClientLocation{1, 2, -3};
    e.to = ClientLocation{4, 5, 6};
    // Distinct values show which parameters a kind keeps: effects at a place or on a mobile store
    // the first four, flying ones store numbers 0, 4 and 5, and a bolt stores none.
    for (int i = 0; i < 6; ++i) e.parameters[i] = static_cast<u8>(0xA0 + i);
    struct Case {
        int type;
        u32 source, target;
        EffectRecordKind kind;
        std::vector<u8> data;
    } cases[] = {
        {2, 0, 0, EffectRecordKind::kAtLocation, {1, 0, 2, 0, 0xFD, 0xFF, 0x34, 0x12, 0xA0, 0xA1, 0xA2, 0xA3}},
        {3, 0x11223344, 0, EffectRecordKind::kOnMobile, {0x44, 0x33, 0x22, 0x11, 0x34, 0x12, 0xA0, 0xA1, 0xA2, 0xA3}},
        {1, 0, 0, EffectRecordKind::kLightning, {0, 0, 0, 0}},
        {0, 0, 0, EffectRecordKind::kLocToLoc, {0x34, 0x12, 1, 0, 2, 0, 0xFD, 0xFF, 4, 0, 5, 0, 6, 0, 0xA0, 0xA4, 0xA5}},
        {0, 0, 7, EffectRecordKind::kLocToMobile, {0x34, 0x12, 1, 0, 2, 0, 0xFD, 0xFF, 7, 0, 0, 0, 0xA0, 0xA4, 0xA5}},
        {0, 7, 0, EffectRecordKind::kMobileToLoc, {0x34, 0x12, 7, 0, 0, 0, 4, 0, 5, 0, 6, 0, 0xA0, 0xA4, 0xA5}},
        {0, 7, 8, EffectRecordKind::kMobileToMobile, {0x34, 0x12, 7, 0, 0, 0, 8, 0, 0, 0, 0xA0, 0xA4, 0xA5}},
    };
    size_t n = 0;
    for (const Case& k : cases) {
        // Type 0 splits into four kinds, depending on whether source and target are zero; a
        // nonzero serial takes the place of the three coordinates on its side.
        e.type = k.type;
        e.source = k.source;
        e.target = k.target;
        ASSERT_TRUE(rec.RecordGraphicEffect(e));
        const auto& r = rec.Open()->RecordAt(n++);
        EXPECT_EQ(r.kind, k.kind) << k.type;
        EXPECT_EQ(r.data, k.data) << k.type;
    }
    rec.RecordAction(0x01020304, 1, 2, 3, 4, 5, 6);
    // After the seven cases n is 7, the index of the action just recorded: its serial, then six
    // 16-bit values.
    EXPECT_EQ(rec.Open()->RecordAt(n).data,
              (std::vector<u8>{4, 3, 2, 1, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0}));
}

}  // namespace
