/*
 * Sends world packets through the dispatcher of a real ClientLink and checks what they do to the
 * client world: objects appear, move, get dressed, die or vanish. A test usually builds a packet,
 * passes it to Send and looks the object up again with Find, where null means the world does not
 * know the serial. The fixture supplies a player with serial 1, who must survive packets that name
 * him wrongly. World, player and recorded hook calls are shared by the packets of a test, so later
 * steps often depend on earlier ones.
 */
#include "client/net/handlers/world_packet_handlers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "client/net/link/client_link.h"
#include "client/world/objects/action_sequencer.h"
#include "tests/client/net/packet_bytes.h"
#include "tests/client/world/world_fixture.h"
#include "tests/doubles/client/recording_login_hooks.h"
#include "tests/support/scoped_env.h"

namespace {

using Bytes = std::vector<u8>;

class WorldPacketHandlersTest : public WorldFixture {
protected:
    // Members are built in the order they are declared, so the link already exists when the player
    // is made.
    WorldPacketHandlersTest() : player(PlayerInStillWorld()) {}
    void Send(const Bytes& bytes) { link.Dispatcher().Dispatch(bytes.data(), bytes.size()); }
    CClientObject* Find(u32 serial) { return TheClientWorld().FindBySerial(serial); }
    // 0x78 for a mobile with the given worn items {serial, graphic, layer, hue or -1}.
    struct Worn {
        u32 serial;
        u16 graphic;
        u8 layer;
        int hue;
    };
    // An item with a hue gets the top bit of its graphic set and the hue after its layer: 0x1517
    // with hue 33 is sent as 0x9517, 5, 33. With hue -1 the bit stays clear and no hue is written.
    // The mobile stands at 12, 10 with notoriety 3.
    Bytes Incoming(u32 serial, u16 body, const std::vector<Worn>& items) {
        Packet p = Var(0x78);
        p.L(serial).W(body).W(12).W(10).B(0).B(2).W(0).B(0).B(3);
        for (const Worn& w : items) {
            p.L(w.serial).W(w.hue >= 0 ? (w.graphic | 0x8000) : w.graphic).B(w.layer);
            if (w.hue >= 0) p.W(u32(w.hue));
        }
        // A zero serial ends the item list.
        p.L(0);
        return p.Variable();
    }

    RecordingLoginHooks loginHooks;
    // Holds on to loginHooks, so it must be declared after it: it is then built later and
    // destroyed earlier.
    ClientLink link{loginHooks};
    CClientPlayer* player;
};

// High bits of the fixed fields announce the optional ones: the top bit of the serial an amount,
// of the graphic an increment, of x a direction and of y a hue, with bit 14 of y for flags. A flag
// without its field, or the reverse, would shift every field after it.
TEST_F(WorldPacketHandlersTest, ObjectInfoReadsItsOptionalFields) {
    struct Case {
        u32 serial;
        u16 graphic;
        int increment;  // -1: none sent
        int amount;     // -1: none sent
        int direction, hue, flags;
        u16 wantGraphic;
        u16 wantAmount;
    } cases[] = {
        {0x40000005, 10, -1, 3, -1, -1, -1, 10, 3},
        {0x40000006, 10, -1, -1, -1, -1, -1, 10, 1},
        {0x40000007, 10, 2, -1, 4, 3500, 0x20, 10, 1},      // hue past the table clamps to 1
        {0x40000008, 0xC000 | 5, 0, -1, -1, -1, -1, 1, 1},  // a multi: bit 14 kept
    };
    for (const Case& c : cases) {
        Packet p = Var(0x1A);
        // With an amount, 0x40000005 goes out as 0xC0000005, yet the object must be found under
        // the plain serial below.
        p.L(c.amount >= 0 ? c.serial | 0x80000000u : c.serial);
        p.W(c.increment >= 0 ? (c.graphic | 0x8000) : c.graphic);
        if (c.increment >= 0) p.B(u32(c.increment));
        if (c.amount >= 0) p.W(u32(c.amount));
        p.W(c.direction >= 0 ? 12 | 0x8000 : 12);
        // With both hue and flags, y 10 is sent as 0xC00A; the handler has to strip both bits to
        // get 10 back.
        p.W(10 | (c.hue >= 0 ? 0x8000 : 0) | (c.flags >= 0 ? 0x4000 : 0));
        if (c.direction >= 0) p.B(u32(c.direction));
        p.B(0);
        if (c.hue >= 0) p.W(u32(c.hue));
        if (c.flags >= 0) p.B(u32(c.flags));
        Send(p.Variable());
        CClientObject* o = Find(c.serial);
        ASSERT_NE(o, nullptr) << std::hex << c.serial;
        EXPECT_EQ(o->graphic, c.wantGraphic);
        // Without an amount in the packet the object counts as 1.
        EXPECT_EQ(o->amount, c.wantAmount);
        EXPECT_EQ(o->loc.x, 12);
        EXPECT_EQ(o->loc.y, 10);
        if (c.hue >= 0) {
            EXPECT_EQ(o->hue, 1);
        }
        if (c.flags >= 0) {
            EXPECT_EQ(o->statusFlags, c.flags);
        }
        if (c.direction >= 0) {
            EXPECT_EQ(o->direction, c.direction);
        }
        if (c.increment >= 0) {
            EXPECT_EQ(o->increment, c.increment);
        }
    }
    // A multi without a record (no multi files here) stands alone; it is no part of one.
    EXPECT_FALSE(Find(0x40000008)->IsMultiMember());
}

TEST_F(WorldPacketHandlersTest, ObjectInfoAboutThePlayerAndTruncatedPacketsChangeNothing) {
    Packet own = Var(0x1A);
    // Serial 1 is the player. Graphic 500 and place 40, 40 differ from his own, so taking any of
    // them would show below.
    own.L(1).W(500).W(40).W(40).B(0);
    Send(own.Variable());
    EXPECT_EQ(player->graphic, 400);
    EXPECT_EQ(player->loc.x, 10);
    Packet cut = Var(0x1A);
    // The top serial bit promises an amount. The packet has to be refused before an object is
    // made, or a half-read one would stay in the world.
    cut.L(0x80000000u | 0x40000009).W(10);  // the amount and position are missing
    Send(cut.Variable());
    EXPECT_EQ(Find(0x40000009), nullptr);
}

TEST_F(WorldPacketHandlersTest, MobileUpdateNeverCreatesIncomingDoesWithItsItems) {
    // Mobile 0x20 is still unknown here, and 0x77 only updates mobiles the world already has.
    Packet update = Fixed(0x77);
    update.L(0x20).W(400).W(12).W(10).B(0).B(2).W(0).B(0).B(3);
    Send(update.b);
    EXPECT_EQ(Find(0x20), nullptr);
    Send(Incoming(0x20, 400,
                  {{0x40000100, 0x1517, 5, 33},
                   {0x40000101, 0x1518, 6, -1},
                   {0x40000102, 0x1519, 30, -1},
                   {0x40000103, 0x151A, 200, 7}}));
    CClientObject* o = Find(0x20);
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(o->IsMobile());
    auto* m = static_cast<CClientMobile*>(o);
    EXPECT_EQ(m->notoriety, 3);
    EXPECT_TRUE(m->inCell);
    ASSERT_NE(m->layers[5], nullptr);
    EXPECT_EQ(m->layers[5]->serial, 0x40000100u);
    EXPECT_EQ(m->layers[5]->hue, 33);
    ASSERT_NE(m->layers[6], nullptr);
    // An item sent without a hue gets hue 0.
    EXPECT_EQ(m->layers[6]->hue, 0);
    // Layers past the 30 slots are not equipped.
    EXPECT_EQ(Find(0x40000102), nullptr);
    EXPECT_EQ(Find(0x40000103), nullptr);
    // A known mobile moves by 0x77 (queued as a step).
    Send(update.b);
    EXPECT_EQ(m->queuedSteps, 0);  // the same state as it has: nothing queued
    Packet moved = Fixed(0x77);
    // Only x differs from the known state, 13 instead of 12, which makes one step.
    moved.L(0x20).W(400).W(13).W(10).B(0).B(2).W(0).B(0).B(3);
    Send(moved.b);
    EXPECT_EQ(m->queuedSteps, 1);
}

TEST_F(WorldPacketHandlersTest, WornItemsOnThePlayerAndOnUnknownMobiles) {
    Packet worn = Fixed(0x2E);
    // Layer 4, worn by serial 1, the player, with hue 5.
    worn.L(0x40000200).W(0x1517).B(0).B(4).L(1).W(5);
    Send(worn.b);
    ASSERT_NE(player->layers[4], nullptr);
    EXPECT_EQ(player->layers[4]->serial, 0x40000200u);
    EXPECT_TRUE(player->inCell);
    Packet unknown = Fixed(0x2E);
    // Nobody has serial 0x77, so the item is not created at all rather than left without a wearer.
    unknown.L(0x40000201).W(0x1517).B(0).B(4).L(0x77).W(5);
    Send(unknown.b);
    EXPECT_EQ(Find(0x40000201), nullptr);
    Packet badLayer = Fixed(0x2E);
    // Layer 31 lies past the slots, and the item is dropped although its wearer is known.
    badLayer.L(0x40000202).W(0x1517).B(0).B(31).L(1).W(5);
    Send(badLayer.b);
    EXPECT_EQ(Find(0x40000202), nullptr);
}

// A worn-item entry naming the mobile being dressed, or the player, is refused: taking it
// would free the mobile (or the player) and then write to it.
TEST_F(WorldPacketHandlersTest, WornItemsNamingTheMobileItselfOrThePlayerAreRefused) {
    // The first entry names the mobile being built, the second is an ordinary item that must still
    // be worn.
    Send(Incoming(0x21, 400, {{0x21, 0x1517, 5, -1}, {0x40000110, 0x1518, 6, -1}}));
    Send(Incoming(0x22, 400, {{1, 0x1517, 5, -1}}));
    Packet selfWorn = Fixed(0x2E);
    // The same two attempts through the single-item packet, now on layer 4, so that layers 4 and 5
    // tell which path went wrong.
    selfWorn.L(0x21).W(0x1517).B(0).B(4).L(0x21).W(5);
    Send(selfWorn.b);
    Packet playerWorn = Fixed(0x2E);
    playerWorn.L(1).W(0x1517).B(0).B(4).L(0x21).W(5);
    Send(playerWorn.b);

    CClientObject* o = Find(0x21);
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(o->IsMobile());
    auto* m = static_cast<CClientMobile*>(o);
    EXPECT_EQ(m->layers[5], nullptr);
    EXPECT_EQ(m->layers[4], nullptr);
    // The entry after the refused one is still read and worn.
    ASSERT_NE(m->layers[6], nullptr);
    EXPECT_EQ(m->layers[6]->serial, 0x40000110u);
    EXPECT_TRUE(m->inCell);
    // Compares the pointer too: a player freed and made anew under serial 1 would not pass.
    EXPECT_EQ(Find(1), player);
    EXPECT_TRUE(player->IsPlayer());
    ASSERT_NE(Find(0x22), nullptr);
    EXPECT_EQ(static_cast<CClientMobile*>(Find(0x22))->layers[5], nullptr);
}

TEST_F(WorldPacketHandlersTest, DeleteObjectSkipsThePlayerAndDyingMobiles) {
    Send(Incoming(0x30, 400, {}));
    Send(Incoming(0x31, 400, {}));
    Packet item = Var(0x1A);
    item.L(0x40000300).W(10).W(11).W(10).B(0);
    Send(item.Variable());
    // Gives the item a spoken line, so the test can see what becomes of it when its speaker is
    // deleted.
    Find(0x40000300)->AddBark("hello", 0, 3, 0);
    static_cast<CClientMobile*>(Find(0x31))->Die(0x40000399, 1);
    for (u32 serial : {1u, 0x31u | 0x80000000u, 0x30u, 0x40000300u}) {
        Packet del = Fixed(0x1D);
        del.L(serial);
        Send(del.b);
    }
    EXPECT_EQ(Find(1), player);
    EXPECT_EQ(Find(0x30), nullptr);
    EXPECT_EQ(Find(0x40000300), nullptr);
    // Three mobiles existed, the player, 0x30 and 0x31, and only 0x30 may go.
    EXPECT_EQ(TheClientWorld().mobileCount, 2);  // the player and the dying mobile
    // The line outlives the deleted item by moving to the world's saved barks.
    ASSERT_EQ(TheClientWorld().savedBarks.size(), 1u);
    EXPECT_EQ(TheClientWorld().savedBarks[0].text, "hello");
}

// Ignored entries count towards the forty as well: one for layer 27, one for layer 3 and 38 for
// layer 1 make 40, so the entry for layer 2 comes too late.
TEST_F(WorldPacketHandlersTest, CorpseEquipmentStopsAfterFortyAndIgnoresHighLayers) {
    Packet item = Var(0x1A);
    item.L(0x40000400).W(8198).W(11).W(10).B(0);
    Send(item.Variable());
    auto* corpse = static_cast<CClientCorpse*>(Find(0x40000400));
    ASSERT_NE(corpse, nullptr);
    Packet eq = Var(0x89);
    eq.L(0x40000400);
    eq.B(27).L(0x99);  // past the 26 slots: ignored
    eq.B(3).L(0x40000403);
    for (int i = 0; i < 38; ++i)
        eq.B(1).L(0x40000500 + u32(i));
    eq.B(2).L(0x40000402);  // the 41st entry is not read
    eq.B(0);
    Send(eq.Variable());
    EXPECT_EQ(corpse->layerSerials[3], 0x40000403u);
    // When a layer repeats, the last entry read wins: here number 37 counted from 0, serial
    // 0x40000525.
    EXPECT_EQ(corpse->layerSerials[1], 0x40000500u + 37);
    EXPECT_EQ(corpse->layerSerials[2], 0u);
}

// The last field of the death packet picks the action: 0 gives 149 and 1 gives 150.
TEST_F(WorldPacketHandlersTest, MobileDeathStartsTheDeathAction) {
    Send(Incoming(0x40, 400, {}));
    struct Case {
        u32 value;
        int action;
    } cases[] = {{0, 149}, {1, 150}};
    for (const Case& c : cases) {
        Send(Incoming(0x40, 400, {}));
        auto* m = static_cast<CClientMobile*>(Find(0x40));
        ASSERT_NE(m, nullptr);
        Packet death = Fixed(0xAF);
        death.L(0x40).L(0x40000440).L(c.value);
        Send(death.b);
        EXPECT_EQ(m->action.id, c.action);
        // Removes the dying mobile, so the next round's Incoming starts with a fresh one. The
        // pointer is looked up again there and must not be reused after this.
        m->Destroy();
    }
}

// Where the other mobiles come and move, what the player fights and who dies are written to
// the window trace, for following a fight from outside the process.
TEST_F(WorldPacketHandlersTest, TheFightsTargetAndADeathAreTraced) {
    const std::string path = ::testing::TempDir() + "zq_fight_trace_" +
                             std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                             ".txt";
    // Clears away a file from an earlier run, whose lines could otherwise end up in the
    // comparison.
    std::remove(path.c_str());
    {
        // The variable is set only inside this block; the file is read after it ends.
        ScopedEnv trace("ZQ_WINDOW_TRACE", path.c_str());
        Send(Incoming(0x41, 225, {}));
        // A known mobile, an unknown one and none. The trace gives the body of the first, 225, and
        // 0 for the other two.
        for (u32 target : {0x41u, 0x99u, 0u}) {
            Packet fight = Fixed(0xAA);
            fight.L(target);
            Send(fight.b);
        }
        Packet death = Fixed(0xAF);
        death.L(0x41).L(0x40000441).L(0);
        Send(death.b);
        Packet stranger = Fixed(0xAF);  // a mobile the client never saw: nothing to say
        stranger.L(0x98).L(0x40000442).L(0);
        Send(stranger.b);
        Send(Incoming(0x43, 225, {}));
        // A mobile's move is traced with its new tile; the player's own is not.
        Packet moved = Fixed(0x77);
        moved.L(0x43).W(225).W(13).W(11).B(0).B(2).W(0).B(0).B(3);
        Send(moved.b);
        Packet own = Fixed(0x77);
        own.L(player->serial).W(400).W(14).W(12).B(0).B(2).W(0).B(0).B(3);
        Send(own.b);
    }
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The whole text is compared, so a line for the stranger's death or for the player's own move
    // would fail the test too.
    EXPECT_EQ(text,
              "mobile serial=00000041 body=225 at=12,10\n"
              "fight body=225\nfight body=0\nfight body=0\ndie body=225\n"
              "mobile serial=00000043 body=225 at=12,10\n"
              "mobile serial=00000043 body=225 at=13,11\n");
    std::remove(path.c_str());
}

// Value 1 only closes windows and leaves the player's bark and the fade alone. Value 0 is the
// death, whose effects come in two stages: the fall, then the fade and the dropped barks.
TEST_F(WorldPacketHandlersTest, DeathStatus) {
    player->AddBark("alive", 0, 3, 0);
    hooks.calls.clear();
    Packet back = Fixed(0x2C);
    back.B(1);
    Send(back.b);
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"CloseOnEscapeGumps", "DeleteChoiceGump"}));
    EXPECT_EQ(player->BarkCount(), 1);
    EXPECT_EQ(DeathFadeStep, 0);
    hooks.calls.clear();
    // Turned on beforehand so that death has a war mode to end.
    player->warMode = 1;
    Packet died = Fixed(0x2C);
    died.B(0);
    Send(died.b);
    // The player's figure falls first; the fade starts at the fall's end.
    EXPECT_TRUE(player->fallingDead);
    EXPECT_EQ(DeathFadeStep, 0);
    // The limit of 60 rounds makes an action that never finishes fail the checks below instead of
    // hanging the test.
    for (int i = 0; i < 60 && player->action.active; ++i)
        RunActionSequencer();
    EXPECT_FALSE(player->fallingDead);
    EXPECT_EQ(DeathFadeStep, 1);
    EXPECT_EQ(player->BarkCount(), 0);
    // The list was not cleared after the packet, so it holds the calls made on arrival together
    // with those made during the fall, in order.
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{
                               "CloseOnEscapeGumps", "DeleteDragGump", "DeleteChoiceGump",
                               "DeleteFreeBarks", "PlayMusic 42 repeat forced", "SetWarMode 0"}));
    // Sets the fade back to its starting value by hand, so that the step reached here does not
    // carry over.
    DeathFadeStep = 0;
}

TEST_F(WorldPacketHandlersTest, PlayerUpdate) {
    Packet other = Fixed(0x20);
    // Serial 2 is not the player: the handler reports an error and must leave him at x 10.
    other.L(2).W(400).B(0).W(0).B(0).W(20).W(20).W(0).B(0).B(0);
    Send(other.b);
    EXPECT_EQ(hooks.calls.back(), "ShowMessage Z change received for non-player object / Error");
    EXPECT_EQ(player->loc.x, 10);
    Packet own = Fixed(0x20);
    // The packet's raw values differ from the stored ones: graphic 0x4191 becomes 0x191, hue 3001
    // becomes 1, and 0x40 in the flags turns war mode on.
    own.L(1).W(0x4191).B(0).W(3001).B(0x40).W(20).W(21).W(0).B(3).B(5);
    Send(own.b);
    EXPECT_EQ(player->loc.x, 20);
    EXPECT_EQ(player->loc.y, 21);
    EXPECT_EQ(player->loc.z, 5);
    EXPECT_EQ(player->graphic, 0x191);
    EXPECT_EQ(player->hue, 1);
    EXPECT_EQ(player->direction, 3);
    EXPECT_EQ(player->warMode, 1);
    EXPECT_TRUE(player->inCell);
    // The map has to be centred on the player's new tile as well, or it would stay around his old
    // place.
    EXPECT_EQ(TheClientMap().centreX, 20);
    EXPECT_EQ(hooks.calls.back(), "RefreshPlayerStatus");
}

}  // namespace
