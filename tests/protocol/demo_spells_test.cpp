// The two spells of a new character's spellbook cast from the client, with both halves real and
// the shipped scripts: Mend Cut after a fight asks with the target cursor whom to mend, and
// the player picked gets hit points back for the spell's mana, with the glow on it and the
// chime; Kindle at night spends its mana and lights the dark view around the caster. A caster
// standing still sees, by the client's own frames, the dusk come, the Kindle lighten the whole
// view by its shades, and the night darken it again by what the Kindle does not make up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/net/input/target_cursor.h"
#include "client/net/link/client_packets.h"
#include "client/world/view/world_lighting.h"
#include "tests/protocol/demo_world_view_fixture.h"
#include "tests/protocol/server_npc_watch.h"
#include "tests/protocol/server_play_state.h"

namespace {

constexpr const char* kName = "Mira";
constexpr int kYoungWolf = 504;
// Mend Cut and Kindle: their numbers, mana and what they show.
constexpr int kKindle = 1, kMend = 2;
constexpr int kMendMana = 4, kMendHeals = 10, kKindleMana = 3, kKindleLight = 12;
constexpr u16 kBurst = 14027, kChime = 498, kFlame = 14036, kRush = 561;
// The depth of the night (the darkness of nine in the evening on) and the dusk's.
constexpr int kNight = 20, kDusk = 8;

class DemoSpellsTest : public DemoWorldViewFixture {
protected:
    ServerVitals Vitals() {
        ServerVitals v;
        EXPECT_TRUE(OnServer([&] { EXPECT_TRUE(ServerPlayerVitals(kName, v)); }));
        return v;
    }
    // Text command 0x56 with the spell's number, as a spell icon or a macro casts.
    void CastByNumber(int spell) {
        SendBuilt([&](PacketWriter& w) { BuildTextCommandPacket(w, 0x56, std::to_string(spell)); });
    }
    // Text command 0x27 with the spell's number and the book, as the open spellbook casts.
    void CastFromBook(int spell, unsigned book) {
        SendBuilt([&](PacketWriter& w) {
            BuildTextCommandPacket(w, 0x27, std::to_string(spell) + " " + std::to_string(book));
        });
    }
    // A graphic effect (0x70) of the type on the mobile with the graphic came.
    bool Effect(u8 type, u32 serial, u16 graphic) const {
        for (const auto& p : got)
            if (p[0] == 0x70 && p.size() >= 12 && p[1] == type && Be32(p, 2) == serial &&
                Be16(p, 10) == graphic)
                return true;
        return false;
    }
    bool Sound(u16 id) const {
        for (const auto& p : got)
            if (p[0] == 0x54 && p.size() >= 4 && Be16(p, 2) == id) return true;
        return false;
    }
    u32 Self() const { return ThePlayer() ? ThePlayer()->serial : 0; }
    // Whether the player's hit points (0xA1) or mana (0xA2), read from `from` on through the
    // updates recorded, once moved by exactly `by` in one update: a spell's change, told apart
    // from the point a time that regeneration gives back.
    bool Moved(u8 id, int from, int by) const {
        int last = from;
        for (const auto& p : got) {
            if (p[0] != id || p.size() < 9 || Be32(p, 1) != Self()) continue;
            const int now = Be16(p, 7);
            if (now - last == by) return true;
            last = now;
        }
        return false;
    }
};

TEST_F(DemoSpellsTest, MendCutAfterAFightHealsWhomThePlayerPicksForItsMana) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    ASSERT_TRUE(OnServer([] { SetServerSpawning(false); }));
    ASSERT_NO_FATAL_FAILURE(Record({0x1C, 0x54, 0x6C, 0x70, 0xA1, 0xA2}));
    // A fight with the young wolf of the meadow, held beside the player, until it has hurt
    // the player or died.
    unsigned wolf = 0;
    for (const ServerNpc& n : Npcs())
        if (n.templateNumber == kYoungWolf) wolf = n.serial;
    ASSERT_NE(wolf, 0u) << "no young wolf in the meadow";
    std::string placed;
    ASSERT_TRUE(OnServer([&] {
        placed = std::to_string(TeleportServerPlayer(kName, 340, 520)) +
                 std::to_string(MoveServerNpc(wolf, 341, 520, true));
    }));
    ASSERT_EQ(placed, "11");
    int x = 0, y = 0;
    ASSERT_TRUE(PulsesUntil([&] { return ClientPlace(wolf, x, y); }, 40));
    const ServerVitals fresh = Vitals();
    ASSERT_NO_FATAL_FAILURE(Send({0x72, 0x01, 0x00, 0x32, 0x00}));
    ASSERT_NO_FATAL_FAILURE(Send({0x05, u8(wolf >> 24), u8(wolf >> 16), u8(wolf >> 8), u8(wolf)}));
    ASSERT_TRUE(PulsesUntil(
        [&] {
            bool over = false;
            OnServer([&] {
                ServerVitals v;
                bool wolfGone = true;
                for (const ServerNpc& n : ServerNpcs())
                    wolfGone = wolfGone && n.serial != wolf;
                ServerPlayerVitals(kName, v);
                over = v.hits < fresh.hits || wolfGone;
            });
            return over;
        },
        3000))
        << "the fight went on without a blow either way";
    // The fight is over: out of war mode, the wolf gone; the player is left at 3 hit points.
    ASSERT_NO_FATAL_FAILURE(Send({0x72, 0x00, 0x00, 0x32, 0x00}));
    ASSERT_TRUE(OnServer([&] {
        DeleteServerNpcsIn(330, 510, 350, 530);
        WoundServerPlayer(kName, 3);
    }));
    const ServerVitals hurt = Vitals();
    ASSERT_EQ(hurt.hits, 3);
    ASSERT_GE(hurt.mana, kMendMana);
    got.clear();

    CastByNumber(kMend);
    ASSERT_TRUE(PulsesUntil([&] { return TheClientWorld().targeting; }, 20))
        << "no target cursor; heard: " << ::testing::PrintToString(Texts());
    EXPECT_TRUE(Heard("Mend, flesh and bone!"));
    EXPECT_EQ(Vitals().mana, hurt.mana) << "no mana before the spell takes";
    link.Target().TargetPicked(ThePlayer());
    ASSERT_TRUE(PulsesUntil([&] { return Heard("Your wounds close."); }, 20))
        << ::testing::PrintToString(Texts());
    // Regeneration gives a point back now and then: the spell's own change is the jump.
    EXPECT_TRUE(Moved(0xA1, hurt.hits, kMendHeals)) << "the hit points rose by the spell's";
    EXPECT_TRUE(Moved(0xA2, hurt.mana, -kMendMana)) << "the mana fell by the spell's";
    const ServerVitals mended = Vitals();
    EXPECT_GE(mended.hits, hurt.hits + kMendHeals);
    EXPECT_LT(mended.mana, hurt.mana);
    EXPECT_TRUE(Effect(3, Self(), kBurst)) << "the glow on the one mended";
    EXPECT_TRUE(Sound(kChime));
    // The client shows the hit points the server keeps.
    EXPECT_TRUE(WaitFor([&] { return ThePlayer()->hits >= hurt.hits + kMendHeals; }))
        << ThePlayer()->hits;

    // Cancelled (Escape), the cursor casts nothing and costs nothing.
    got.clear();
    CastByNumber(kMend);
    ASSERT_TRUE(PulsesUntil([&] { return TheClientWorld().targeting; }, 20));
    const ServerVitals asked = Vitals();
    link.Target().CancelTarget();
    PulsesUntil([] { return false; }, 4);
    EXPECT_GE(Vitals().mana, asked.mana);
    EXPECT_FALSE(Moved(0xA1, asked.hits, kMendHeals));
    EXPECT_FALSE(TheClientWorld().targeting);
}

TEST_F(DemoSpellsTest, KindleAtNightLightsTheViewForItsMana) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    ASSERT_TRUE(OnServer([] { SetServerSpawning(false); }));
    ASSERT_NO_FATAL_FAILURE(Record({0x1C, 0x4E, 0x54, 0x70, 0xA2}));
    // Ten in the evening: the world's look at the light finds the night.
    int night = 0;
    unsigned book = 0;
    ASSERT_TRUE(OnServer([&] {
        night = SetServerHourAndLookAtTheLight(22);
        book = ServerSpellbook(kName);
    }));
    ASSERT_EQ(night, kNight);
    ASSERT_NE(book, 0u) << "no spellbook in the pack";
    ASSERT_TRUE(WaitFor([&] { return TheClientWorld().globalLight == kNight; }));
    EXPECT_EQ(BaseDarkness(), kNight);
    const ServerVitals before = Vitals();

    const long dark = Brightness(View());

    CastFromBook(kKindle, book);
    ASSERT_TRUE(PulsesUntil([&] { return Heard("A warm light kindles about you."); }, 20))
        << ::testing::PrintToString(Texts());
    EXPECT_TRUE(Heard("Let there be light!"));
    EXPECT_TRUE(Moved(0xA2, before.mana, -kKindleMana)) << "the mana fell by the spell's";
    EXPECT_EQ(Vitals().personalLight, kKindleLight);
    EXPECT_TRUE(Effect(3, Self(), kFlame)) << "the flare on the caster";
    EXPECT_TRUE(Sound(kRush));
    ASSERT_TRUE(WaitFor([&] { return TheClientWorld().personalLight == kKindleLight; }));
    EXPECT_EQ(BaseDarkness(), kNight - kKindleLight);
    const long kindled = Brightness(View());
    EXPECT_GT(kindled, dark + dark / 4) << "the light shows in the view";

    // Without the mana the spell is not cast, and says why (a point regained meanwhile is
    // still too little).
    ASSERT_TRUE(OnServer([] { SetServerPlayerMana(kName, 0); }));
    got.clear();
    CastByNumber(kKindle);
    ASSERT_TRUE(PulsesUntil([&] { return Heard("You have not enough mana to cast Kindle."); }, 20))
        << ::testing::PrintToString(Texts());
    EXPECT_FALSE(Heard("Let there be light!"));
    EXPECT_LT(Vitals().mana, kKindleMana);
}

TEST_F(DemoSpellsTest, AStandingCastersFramesTakeTheDuskAndTheNightBeyondHisKindle) {
    UseTheRunningClientsHooks();
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    ASSERT_TRUE(OnServer([] { SetServerSpawning(false); }));
    ASSERT_NO_FATAL_FAILURE(Record({0x1C}));
    unsigned book = 0;
    ASSERT_TRUE(OnServer([&] { book = ServerSpellbook(kName); }));
    ASSERT_NE(book, 0u) << "no spellbook in the pack";
    // Nothing here redraws the view: only the frame step draws, and only what the client
    // marked dirty. The view of the entry, drawn whole, in the morning's daylight.
    ASSERT_TRUE(DrawnFramesUntil([&] { return DirtyRectCount() == 0 && Brightness(Shown()) > 0; }));
    ASSERT_EQ(TheClientWorld().globalLight, 0);
    const long day = Brightness(Shown());

    // Five in the afternoon: the world's look at the light finds dusk, and the standing
    // player's frames darken with it.
    int dusk = 0;
    ASSERT_TRUE(OnServer([&] { dusk = SetServerHourAndLookAtTheLight(17); }));
    ASSERT_EQ(dusk, kDusk);
    ASSERT_TRUE(DrawnFramesUntil([&] { return TheClientWorld().globalLight == dusk; }));
    const long evening = Brightness(Shown());
    EXPECT_LT(evening, day * 9 / 10) << "the dusk never reached the frames";

    // The Kindle's light is the caster's own, and the client takes it off the darkness of his
    // whole view: twelve shades outweigh the dusk's eight, and the view is as by day.
    CastFromBook(kKindle, book);
    ASSERT_TRUE(PulsesUntil([&] { return Heard("A warm light kindles about you."); }, 20))
        << ::testing::PrintToString(Texts());
    ASSERT_TRUE(DrawnFramesUntil([&] { return TheClientWorld().personalLight == kKindleLight; }));
    const long kindled = Brightness(Shown());
    EXPECT_GT(kindled, day * 9 / 10) << "the Kindle's light did not reach the frames";

    // The night's darkness is more than the Kindle makes up: the frames darken again, to the
    // dusk's darkness and no further.
    int night = 0;
    ASSERT_TRUE(OnServer([&] { night = SetServerHourAndLookAtTheLight(22); }));
    ASSERT_EQ(night, kNight);
    ASSERT_TRUE(DrawnFramesUntil([&] { return TheClientWorld().globalLight == night; }));
    EXPECT_EQ(BaseDarkness(), kNight - kKindleLight);
    const long kindledNight = Brightness(Shown());
    EXPECT_LT(kindledNight, kindled * 9 / 10) << "the night never reached the frames";
    EXPECT_GT(kindledNight, evening * 9 / 10) << "darker than the dusk under the Kindle";
}

}  // namespace
