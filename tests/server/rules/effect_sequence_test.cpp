// Visual effects and sounds, sent at once or gathered in the effect sequence and sent as one,
// as the players near them read the bytes.
#include "server/rules/effect_sequence.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/log_sink.h"
#include "server/rules/effects.h"
#include "server/world/mobiles/npc.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/server/net/packet_test_support.h"
#include "tests/server/player/player_walk_support.h"

namespace {

// The bytes of integers as four little-endian bytes, of a place as three 16-bit values.
std::string Le(u32 v) {
    // The casts keep the low eight bits of each shift, so Le(300) gives the four bytes 2C 01 00
    // 00.
    return ToHex({u8(v), u8(v >> 8), u8(v >> 16), u8(v >> 24)});
}
std::string At(int x, int y, int z) {
    // Each coordinate takes two bytes here, z included: At(20, 21, -2) gives 14 00 15 00 FE FF,
    // the sign carried into the high byte. In the packets themselves z is a single byte, FE.
    return ToHex({u8(x), u8(x >> 8), u8(y), u8(y >> 8), u8(z), u8(z >> 8)});
}
// Packets carry serials high byte first, the reverse of the records, so the expected packet texts
// use this and the expected record texts use Le.
std::string Be(u32 v) {
    return ToHex({u8(v >> 24), u8(v >> 16), u8(v >> 8), u8(v)});
}
std::string Ids(const Received& got) {
    return got.Ids({});
}

// The effect sequence is a global that outlives each test, so it is cleared on both sides of one.
// Ann stands within three tiles of the NPC and Bob 38 tiles from it, which lets one effect on the
// NPC show both who is reached and who is not.
class ServerEffectSequenceTest : public WalkWorldTest {
protected:
    void SetUp() override {
        WalkWorldTest::SetUp();
        g_effectSequence.Clear();
        ann = NewPlayer(10, 10);
        bob = NewPlayer(50, 10);  // 40 tiles east of Ann
        npc = NewNpc(12, 13, 5);
        DropAll();
    }
    void TearDown() override {
        // Two tests here finish with a sequence still open; without this clearing its records
        // would stay in the global after the test's world is gone.
        g_effectSequence.Clear();
        WalkWorldTest::TearDown();
    }
    CPlayer* ann = nullptr;
    CPlayer* bob = nullptr;
    CNPC* npc = nullptr;
};

TEST_F(ServerEffectSequenceTest, EachEffectKeepsItsRecordWhileTheSequenceIsOpen) {
    const u32 n = npc->GetSerial();
    const u32 a = ann->GetSerial();
    const std::string p3 = Le(300) + " " + Le(2) + " " + Le(3);  // p1 is kept whole
    const std::string npcAt = At(12, 13, 5);
    // The effect is a callable so that it runs only after BeginSequence, inside the loop. In the
    // expected bytes a mobile's serial comes before the graphic, even where the mobile is the
    // target and the start is a plain place (kind 4), and the mobile's place at the time of the
    // call is stored beside the serial.
    struct Case {
        const char* what;
        std::function<void()> effect;
        int kind;
        std::string bytes;
    } cases[] = {
        {"loc animation", [] { DoLocAnimation(Location(20, 21, -2), 0x3728, 300, 2, 3, 4); },
         0, Le(0x3728) + " " + At(20, 21, -2) + " " + p3 + " " + Le(4)},
        {"mob animation", [&] { DoMobAnimation(*npc, 0x373A, 300, 2, 3, 4); }, 1,
         Le(n) + " " + Le(0x373A) + " " + npcAt + " " + p3 + " " + Le(4)},
        {"lightning", [&] { DoLightning(*npc); }, 2, Le(n) + " " + npcAt},
        {"missile place to place",
         [] { DoMissileLocToLoc(Location(1, 2, 3), Location(4, 5, 6), 0x36D4, 300, 2, 3); }, 3,
         At(1, 2, 3) + " " + At(4, 5, 6) + " " + Le(0x36D4) + " " + p3},
        {"missile place to mobile",
         [&] { DoMissileLocToMob(Location(1, 2, 3), *npc, 0x36D4, 300, 2, 3); }, 4,
         Le(n) + " " + Le(0x36D4) + " " + At(1, 2, 3) + " " + npcAt + " " + p3},
        {"missile mobile to place",
         [&] { DoMissileMobToLoc(*npc, Location(4, 5, 6), 0x36D4, 300, 2, 3); }, 5,
         Le(n) + " " + Le(0x36D4) + " " + npcAt + " " + At(4, 5, 6) + " " + p3},
        {"missile mobile to mobile", [&] { DoMissileMobToMob(*npc, *ann, 0x36D4, 300, 2, 3); },
         6, Le(n) + " " + Le(a) + " " + Le(0x36D4) + " " + npcAt + " " + At(10, 10, 0) + " " + p3},
        {"mobile action", [&] { AnimateMobile(*npc, 12, 7, 1, 0, 1); }, 7,
         Le(n) + " " + npcAt + " " + Le(12) + " " + Le(7) + " " + Le(1) + " " + Le(0) + " " +
             Le(1)},
        {"sound", [] { PlaySfx(Location(20, 21, 0), 587, 300); }, 8,
         At(20, 21, 0) + " " + Le(587) + " " + Le(300)},
        {"sound for a player", [&] { PlaySfxTo(*ann, 86, 7); }, 9,
         Le(a) + " " + Le(86) + " " + Le(7)},
    };
    for (const Case& c : cases) {
        // BeginSequence on an open sequence keeps what is there, so without this the second case
        // would find two records.
        g_effectSequence.Clear();
        BeginSequence();
        c.effect();
        // An assertion that stops the test, because the next lines index the first record.
        ASSERT_EQ(g_effectSequence.Records().size(), 1u) << c.what;
        EXPECT_EQ(g_effectSequence.Records()[0].kind, c.kind) << c.what;
        EXPECT_EQ(ToHex(g_effectSequence.Records()[0].data), c.bytes) << c.what;
        EXPECT_EQ(Ids(Got(ann)), "") << c.what << ": nothing goes out while the sequence is open";
    }
}

TEST_F(ServerEffectSequenceTest, ImmediateFormsAsTheNearPlayersReadThem) {
    // Lightning: one 28-byte packet of type 1, graphic 0, the mobile's place twice.
    DoLightning(*npc);
    // Got takes what was waiting for the player, so each later check sees only what was sent since
    // the last one.
    Received got = Got(ann);
    ASSERT_EQ(got.packets.size(), 1u);
    EXPECT_EQ(ToHex(got.packets[0]), "70 01 " + Be(npc->GetSerial()) +
                                         " 00 00 00 00 00 00 00 0C 00 0D 05 00 0C 00 0D 05 "
                                         "00 00 00 00 00 00");
    EXPECT_EQ(Ids(Got(bob)), "");

    // A standing animation: p1 300 goes as its low byte, 44; then 1 and 0.
    DoLocAnimation(Location(20, 21, -2), 0x13728, 300, 2, 3, 4);
    got = Got(ann);
    ASSERT_EQ(got.packets.size(), 1u);
    // The graphic is cut to 16 bits, 0x13728 going as 37 28, and z -2 goes as FE. The place is
    // written twice, as start and as end.
    EXPECT_EQ(ToHex(got.packets[0]),
              "70 02 00 00 00 00 00 00 00 00 37 28 00 14 00 15 FE 00 14 00 15 FE 2C 02 03 04 01 00");

    // A missile reaches the players near either end, each once; speed, 0, 0, 0, p2, p3.
    CPlayer* both = NewPlayer(25, 10);
    // The missile flies from x 10 to x 40 along y 10. The player at x 25 is 15 tiles from both
    // ends, Bob is 10 from the far end, and this one is 30 from either.
    CPlayer* far = NewPlayer(10, 40);
    DoMissileMobToLoc(*ann, Location(40, 10, 0), 0x36D4, 300, 2, 3);
    // The second serial is zero because the missile ends at a place, not at a mobile; speed 300
    // goes as its low byte, 2C.
    const std::string missile = "70 00 " + Be(ann->GetSerial()) +
                                " 00 00 00 00 36 D4 00 0A 00 0A 00 00 28 00 0A 00 2C 00 00 00 02 03";
    // The count of one matters most for the player in the middle, who is in reach of both ends and
    // must not be sent the missile twice.
    for (CPlayer* p : {ann, bob, both}) {
        got = Got(p);
        ASSERT_EQ(got.packets.size(), 1u);
        EXPECT_EQ(ToHex(got.packets[0]), missile);
    }
    EXPECT_EQ(Ids(Got(far)), "");

    // A mobile's action: at most 20 frames and 5 x frames + repeats up to 1000.
    AnimateMobile(*npc, 12, 21, 0, 0, 0);
    // 5 x 20 + 901 is 1001, one past the bound, so nothing is sent; with 900 below the sum is
    // exactly 1000 and the action goes out.
    AnimateMobile(*npc, 12, 20, 901, 0, 0);
    EXPECT_EQ(Ids(Got(ann)), "");
    AnimateMobile(*npc, 12, 20, 900, 1, 1);
    got = Got(ann);
    ASSERT_EQ(got.packets.size(), 1u);
    EXPECT_EQ(ToHex(got.packets[0]), "6E " + Be(npc->GetSerial()) + " 00 0C 00 14 03 84 01 01 00");

    // Sounds: below 588 only, inside the sector grid only; the value as the extra word.
    PlaySfx(Location(11, 10, 0), 588, 1);
    PlaySfx(Location(70, 10, 0), 5, 1);
    EXPECT_EQ(Ids(Got(ann)), "");
    PlaySfx(Location(11, 10, 0), 587, 300);
    got = Got(ann);
    ASSERT_EQ(got.packets.size(), 1u);
    // Sound 587 is 02 4B and the value 300 is 01 2C: here it has a whole 16-bit word, unlike the
    // one-byte speed of a visual effect.
    EXPECT_EQ(ToHex(got.packets[0]), "54 01 02 4B 01 2C 00 0B 00 0A 00 00");
    PlaySfxTo(*bob, 588, 0);
    PlaySfxTo(*bob, 86, 7);
    EXPECT_EQ(Ids(Got(ann)), "");
    got = Got(bob);
    ASSERT_EQ(got.packets.size(), 1u);
    // The place in the packet is Bob's own, x 50 (00 32) and y 10 (00 0A), though the caller gave
    // none. The limit of 588 holds for this form too, so only the second call arrives.
    EXPECT_EQ(ToHex(got.packets[0]), "54 01 00 56 00 07 00 32 00 0A 00 00");
}

TEST_F(ServerEffectSequenceTest, SendingFramesTheRecordsForThePlayersNearAnyPlace) {
    CPlayer* far = NewPlayer(10, 40);
    BeginSequence();
    // Two effects at one spot: one place, two records, sent in the order they came.
    DoLocAnimation(Location(11, 11, 0), 0x3728, 1, 2, 3, 4);
    DoLocAnimation(Location(11, 11, 0), 0x3729, 1, 2, 3, 4);
    // The same mobile at both ends: its place once, one record.
    DoMissileMobToMob(*npc, *npc, 0x36D4, 9, 0, 0);
    PlaySfx(Location(50, 11, 0), 86, 0);
    // Three places for four records: the shared animation spot, the NPC's tile and the sound's
    // tile.
    EXPECT_EQ(g_effectSequence.Places().size(), 3u);
    EXPECT_EQ(g_effectSequence.Records().size(), 4u);
    // Ending sends the records, then empties and closes the sequence, so nothing is left for a
    // later end to send again.
    EndSequence(5);
    EXPECT_FALSE(g_effectSequence.IsOpen());
    EXPECT_TRUE(g_effectSequence.Records().empty());
    EXPECT_TRUE(g_effectSequence.Places().empty());

    const Received annGot = Got(ann);
    // The markers go to whoever is near any of the places, but each record is still sent by its
    // own place: the sound is 39 tiles from Ann, so she gets the two animations and the missile
    // without it.
    EXPECT_EQ(Ids(annGot), "7B 70 70 70 7B");
    ASSERT_EQ(annGot.packets.size(), 5u);
    EXPECT_EQ(ToHex(annGot.packets[0]), "7B 00");
    EXPECT_EQ(Be16(annGot.packets[1], 10), 0x3728);
    EXPECT_EQ(Be16(annGot.packets[2], 10), 0x3729);
    EXPECT_EQ(ToHex(annGot.packets[4]), "7B 05");
    // Bob is near the sound's place only: the markers and the sound.
    EXPECT_EQ(Ids(Got(bob)), "7B 54 7B");
    // At y 40 this player is at least 27 tiles from every place, so not even the markers come.
    EXPECT_EQ(Ids(Got(far)), "");
}

// The opening marker is 7B 00, so an end byte of zero would read the same as an opening. A low
// byte of zero therefore becomes 1: 0 and 256 both give 01, while 300 (0x12C) gives 2C.
TEST_F(ServerEffectSequenceTest, TheEndMarkerIsTheLowByteOfTheEndValueNeverZero) {
    const struct {
        int value;
        const char* marker;
    } cases[] = {{0, "7B 01"}, {256, "7B 01"}, {257, "7B 01"}, {300, "7B 2C"}, {5, "7B 05"}};
    for (const auto& c : cases) {
        BeginSequence();
        DoLightning(*npc);
        EndSequence(c.value);
        const Received got = Got(ann);
        ASSERT_EQ(got.packets.size(), 3u) << c.value;
        EXPECT_EQ(ToHex(got.packets[2]), c.marker) << c.value;
    }
}

TEST_F(ServerEffectSequenceTest, AnEmptySequenceSendsItsMarkersOnlyToThePlayersNearItsPlaces) {
    BeginSequence();
    EndSequence(3);
    EXPECT_EQ(Ids(Got(ann)), "") << "no places: nobody";
    BeginSequence();
    // A place can be added without any effect; it alone decides who gets the markers. This one is
    // two tiles from Ann and 40 from Bob.
    g_effectSequence.AddLocation(Location(10, 12, 0));
    EndSequence(3);
    EXPECT_EQ(Ids(Got(ann)), "7B 7B");
    EXPECT_EQ(Ids(Got(bob)), "");
}

TEST_F(ServerEffectSequenceTest, EndWithoutBeginSendsNothingAndBeginsDoNotNest) {
    EndSequence(1);
    EXPECT_EQ(Ids(Got(ann)), "");
    BeginSequence();
    DoLightning(*npc);
    BeginSequence();  // changes nothing: the record stays
    EXPECT_EQ(g_effectSequence.Records().size(), 1u);
    EndSequence(1);
    EXPECT_EQ(Ids(Got(ann)), "7B 70 7B");
    EndSequence(1);  // closed by the first end
    EXPECT_EQ(Ids(Got(ann)), "");
    DoLightning(*npc);
    EXPECT_EQ(Ids(Got(ann)), "70") << "a closed sequence lets effects go at once";
}

TEST_F(ServerEffectSequenceTest, ASoundForAPlayerGoneByTheEndReachesNobody) {
    BeginSequence();
    PlaySfxTo(*bob, 86, 0);
    PlaySfx(Location(11, 10, 0), 87, 0);
    // The record holds Bob's serial and not a pointer, so the player has to be found again when
    // the sequence ends. He is gone by then; his sound is passed over and the one after it still
    // goes out.
    Destroy(bob);
    EndSequence(1);
    const Received got = Got(ann);
    EXPECT_EQ(Ids(got), "7B 54 7B");
    ASSERT_EQ(got.packets.size(), 3u);
    EXPECT_EQ(Be16(got.packets[1], 2), 87);
}

TEST_F(ServerEffectSequenceTest, ARecordOfTheWrongLengthIsSkipped) {
    BeginSequence();
    // A whole lightning record is ten bytes, four of serial and six of place; this one is a byte
    // short.
    const u8 shortLightning[9] = {};
    // Adding does not check the length: the record is accepted here and passed over only when the
    // sequence is sent, without stopping the good one behind it.
    ASSERT_TRUE(g_effectSequence.AddRecord(kEffectLightning, shortLightning, sizeof shortLightning));
    DoLightning(*npc);
    EndSequence(1);
    EXPECT_EQ(Ids(Got(ann)), "7B 70 7B");
}

TEST_F(ServerEffectSequenceTest, PastTheLimitFurtherEffectsAreDroppedWithOneLogLine) {
    LogCapture log;
    BeginSequence();
    // Filling up to exactly the limit is still allowed and logs nothing. All the animations share
    // one spot, so the sequence holds a single place throughout.
    for (size_t i = 0; i < EffectSequence::kMaxRecords; ++i)
        DoLocAnimation(Location(11, 11, 0), 0x3728, 0, 0, 0, 0);
    EXPECT_TRUE(log.FromSource("effects").empty());
    // Two effects at two new places are refused, yet only one line is logged, so a flood of
    // effects does not flood the log.
    DoLocAnimation(Location(40, 40, 0), 0x3728, 0, 0, 0, 0);
    PlaySfx(Location(40, 41, 0), 86, 0);
    EXPECT_EQ(g_effectSequence.Records().size(), EffectSequence::kMaxRecords);
    EXPECT_EQ(g_effectSequence.Places().size(), 1u) << "a dropped effect adds no place";
    EXPECT_EQ(log.FromSource("effects").size(), 1u);
    g_effectSequence.Clear();
    // A new sequence starts with room and with its own log line.
    BeginSequence();
    // Success here shows that clearing gave the room back; a record with no data at all is
    // accepted as well.
    EXPECT_TRUE(g_effectSequence.AddRecord(kEffectLightning, nullptr, 0));
}

}  // namespace
