/*
 * Drives the handlers for light, sound, following, dragged items, animation, weather, music, time
 * and the server's own steps with raw packets. Results are read from recording fakes (walkHooks
 * for the world, effects for sounds, missiles and gumps) and from the world's own state. Packet
 * 0x7B changes the path of some of them: a 0 opens a recording that takes sounds, effects and
 * actions instead of starting them, and a later number above 0 closes it and plays it that many
 * times.
 */
#include "client/net/handlers/movement_packet_handlers.h"

#include <gtest/gtest.h>

#include "client/app/main/client_link_services.h"
#include "client/net/link/client_link.h"
#include "client/world/effects/effect_sequence.h"
#include "tests/client/world/journal/journal_lines.h"
#include "tests/client/world/walking/walk_fixture.h"

namespace {

class MovementPacketHandlersTest : public WalkFixture {
protected:
    MovementPacketHandlers& Handlers() { return net.link.MovementHandlers(); }
    // After the mode and the id come four 16-bit numbers: 0, 5, 6 and 7. Distinct values make it
    // visible which of them reach a recording and in what order.
    static Bytes Sound(u8 mode, u16 id) {
        return ServerPacket(0x54, {mode, u8(id >> 8), u8(id), 0, 0, 0, 5, 0, 6, 0, 7}, false);
    }
    // Counts whole lines that match exactly; each comparison adds 0 or 1.
    int Count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : walkHooks.calls)
            n += c == call;
        return n;
    }
};

TEST_F(MovementPacketHandlersTest, GlobalLightRedrawsOnlyOnAChange) {
    PlayerAt(10, 10, 0);
    // Reset after the player is placed, so that only what the light packets cause is counted.
    walkHooks.wholeViewInvalidations = 0;
    net.ServerSends(ServerPacket(0x4F, {9}, false));
    EXPECT_EQ(TheClientWorld().globalLight, 9);
    EXPECT_EQ(walkHooks.wholeViewInvalidations, 1);
    EXPECT_EQ(Count("RedrawRadar"), 1);
    // The same level a second time must leave both counts at 1.
    net.ServerSends(ServerPacket(0x4F, {9}, false));
    EXPECT_EQ(walkHooks.wholeViewInvalidations, 1);
    EXPECT_EQ(Count("RedrawRadar"), 1);
}

TEST_F(MovementPacketHandlersTest, SoundsLoopPlayOrAreRecorded) {
    struct Case {
        u8 mode;
        u16 id;
        const char* hookCall;    // on the world hooks, or ""
        const char* effectCall;  // on the effects, or ""
    };
    const Case cases[] = {
        {0, 700, "", "SetLoopedSound 700"},
        {1, 611, "PlaySound 611 panned", ""},
        {1, 612, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        walkHooks.calls.clear();
        effects.calls.clear();
        net.ServerSends(Sound(c.mode, c.id));
        // back() on an empty list is undefined, so no call at all is turned into an empty string
        // first.
        EXPECT_EQ(walkHooks.calls.empty() ? "" : walkHooks.calls.back(), std::string(c.hookCall));
        EXPECT_EQ(effects.calls.empty() ? "" : effects.calls.back(), std::string(c.effectCall));
    }
    // While a sequence is recorded, sounds go into it; the end plays it (a sound takes no
    // time: all five repeats at once).
    net.ServerSends(ServerPacket(0x7B, {0}, false));
    walkHooks.calls.clear();
    net.ServerSends(Sound(1, 20));
    // Sound 612 was silent above and must not enter the recording either, which is why one record
    // is expected and not two.
    net.ServerSends(Sound(1, 612));
    EXPECT_TRUE(walkHooks.calls.empty());
    const CClientEffectSequence* open = TheEffectRecorder().Open();
    ASSERT_NE(open, nullptr);
    ASSERT_EQ(open->RecordCount(), 1u);
    EXPECT_EQ(open->RecordAt(0).kind, EffectRecordKind::kSound);
    // The packet's big-endian numbers are stored low byte first: id 20, then 5, 6 and 7. The 0
    // between the id and the 5 is not kept.
    EXPECT_EQ(open->RecordAt(0).data, (Bytes{20, 0, 5, 0, 6, 0, 7, 0}));
    net.ServerSends(ServerPacket(0x7B, {5}, false));
    EXPECT_EQ(Count("PlaySound 20 panned"), 5);
    EXPECT_FALSE(TheEffectRecorder().Recording());
}

TEST_F(MovementPacketHandlersTest, SequenceMisuseShowsTheWaitingGump) {
    // No recording is open yet, so a closing number is misuse, and so is the second of the two
    // opening zeros below.
    net.ServerSends(ServerPacket(0x7B, {5}, false));
    EXPECT_EQ(effects.calls.back(), "ShowWaitingGump not sequencing!");
    net.ServerSends(ServerPacket(0x7B, {0}, false));
    net.ServerSends(ServerPacket(0x7B, {0}, false));
    EXPECT_EQ(effects.calls.back(), "ShowWaitingGump already sequencing!");
    // An empty recording is dropped, not played.
    effects.calls.clear();
    // Had the second 0 thrown away the open recording, this would show "not sequencing!" again. No
    // call at all means the first one was still open and was closed without a word.
    net.ServerSends(ServerPacket(0x7B, {1}, false));
    EXPECT_TRUE(effects.calls.empty());
}

TEST_F(MovementPacketHandlersTest, FollowTextsInOrder) {
    CClientPlayer* p = PlayerAt(10, 10, 0);
    CClientMobile* m = MobileAt(0x55, 400, 12, 10);
    Bytes body;
    // A first number of 0 ends the following and speaks over the player; the second is the serial
    // of the mobile that speaks next.
    PutLong(body, 0);
    PutLong(body, 0x55);
    net.ServerSends(ServerPacket(0x15, body, false));
    ASSERT_NE(p->firstBark, nullptr);
    EXPECT_EQ(p->firstBark->text, "No longer following.");
    ASSERT_NE(m->firstBark, nullptr);
    EXPECT_EQ(m->firstBark->text, "Now following.");
    // Said in that order: the journal has them so.
    const std::vector<std::string> journal = JournalLines();
    ASSERT_GE(journal.size(), 2u);
    // Counted from the end, so lines that were in the journal earlier do not matter.
    EXPECT_EQ(journal[journal.size() - 2], "No longer following.");
    EXPECT_EQ(journal.back(), "Now following.");
    EXPECT_EQ(TheWalkQueue().following, 1);
    body.clear();
    PutLong(body, 1);
    PutLong(body, 0);
    net.ServerSends(ServerPacket(0x15, body, false));
    EXPECT_EQ(TheWalkQueue().following, 0);
}

TEST_F(MovementPacketHandlersTest, DragEffectEndsAreMobilesOnlyWhenKnownMobiles) {
    PlayerAt(10, 10, 0);
    MobileAt(0x55, 400, 12, 10);
    CClientItem* item = CClientItem::Allocate(0x40000009, 0x0EED, 0);
    item->PlaceInWorld(ClientLocation{11, 10, 0});
    // Builds a 0x23 packet whose two places are fixed at (11, 10, 0) and (12, 10, 0), so only the
    // serials decide what kind of ends the missile gets. The request is returned as a copy and
    // stays valid when the next drag adds to the list.
    auto drag = [&](u32 source, u32 target) {
        Bytes body{0x0E, 0xED, 2, 0, 0, 0, 1};
        PutLong(body, source);
        for (u8 b : {0, 11, 0, 10, 0})
            body.push_back(b);
        PutLong(body, target);
        for (u8 b : {0, 12, 0, 10, 0})
            body.push_back(b);
        net.ServerSends(ServerPacket(0x23, body, false));
        return effects.missiles.back();
    };
    MissileRequest r = drag(0x40000009, 0x55);  // an item is no mobile
    EXPECT_EQ(r.ends, MissileEnds::kLocToMobile);
    // The packet's third byte is added to the graphic: 0x0EED + 2 = 0x0EEF.
    EXPECT_EQ(r.graphic, 0x0EED + 2);
    EXPECT_EQ(r.from.x, 11);
    EXPECT_EQ(drag(0x55, 0x55).ends, MissileEnds::kMobileToMobile);
    // Serial 0x777 belongs to nothing in the world, so that end falls back to the place in the
    // packet, just as it does for the item.
    EXPECT_EQ(drag(0x55, 0x777).ends, MissileEnds::kMobileToLoc);
    EXPECT_EQ(drag(0x777, 0x40000009).ends, MissileEnds::kLocToLoc);
}

TEST_F(MovementPacketHandlersTest, AnimationWeatherMusicTimeAndPing) {
    PlayerAt(10, 10, 0);
    CClientMobile* m = MobileAt(0x55, 400, 12, 10);
    Bytes body;
    PutLong(body, 0x55);
    // In order: action 12, 7 frames, 2 repeats, one byte each for backward and ping-pong, and a
    // frame delay of 3.
    for (u8 b : {0, 12, 0, 7, 0, 2, 1, 1, 3})
        body.push_back(b);
    net.ServerSends(ServerPacket(0x6E, body, false));
    EXPECT_EQ(m->action.active, 1);
    EXPECT_EQ(m->action.id, 12);
    EXPECT_EQ(m->action.frameCount, 7);
    EXPECT_EQ(m->action.repeatCount, 2);
    EXPECT_EQ(m->action.backward, 1);
    EXPECT_EQ(m->action.pingPong, 1);
    EXPECT_EQ(m->action.frameDelay, 3);

    net.ServerSends(ServerPacket(0x65, {254, 3, 20}, false));
    EXPECT_EQ(effects.calls.back(), "SetWeather 254 3 20");
    net.ServerSends(ServerPacket(0x6D, {0, 8}, false));
    EXPECT_EQ(walkHooks.calls.back(), "PlayMusic 8 repeat");
    net.ServerSends(ServerPacket(0x5B, {13, 45, 30}, false));
    EXPECT_EQ(Handlers().gameHour, 13);
    EXPECT_EQ(Handlers().gameMinute, 45);
    EXPECT_EQ(Handlers().gameSecond, 30);
    net.ServerSends(ServerPacket(0x73, {4}, false));
    // The ping has no other effect to check here than that the link stays open.
    EXPECT_TRUE(net.link.Connection().IsOpen());
}

TEST_F(MovementPacketHandlersTest, TheServersOwnStepIsTakenWithoutARequest) {
    // The running client's hooks hand 0x97 to the walk queue.
    ShellLoginHooks shell;
    ClientLink link{shell};
    link.OpenLocalConnection();
    CClientPlayer* p = PlayerAt(10, 10, 0, 2);
    FlatLand(10, 10, 2);
    // Hands the two bytes straight to the dispatcher of the local link, not to the fixture's own
    // link, whose hooks are different.
    auto serve = [&](u8 dir) {
        const Bytes b{0x97, dir};
        link.Dispatcher().Dispatch(b.data(), b.size());
    };
    serve(2);
    EXPECT_TRUE(Sent().empty());
    // The map's centre moves as soon as the step is taken; the player's own location follows only
    // once the ticks have shown it.
    EXPECT_EQ(TheClientMap().centreX, 11);
    TickUntilShown();
    EXPECT_EQ(p->loc.x, 11);
    EXPECT_EQ(TheWalkQueue().count, 0);
    // The directions are 0 to 7, so 8 is no step: nothing is queued and the centre stays at 11.
    serve(8);
    EXPECT_EQ(TheWalkQueue().count, 0);
    EXPECT_EQ(TheClientMap().centreX, 11);
}

}  // namespace

namespace {

TEST_F(MovementPacketHandlersTest, GraphicEffectsAndActionsAreRecordedWhileSequencing) {
    PlayerAt(10, 10, 0);
    CClientMobile* m = MobileAt(0x55, 400, 12, 10);
    // A first byte of 2 makes this an effect at a place, which is the kind the first record is
    // expected to have.
    Bytes effect{2};
    PutLong(effect, 0x55);
    PutLong(effect, 0);
    for (u8 b : {0x0B, 0xB8, 0, 11, 0, 10, 0, 0, 12, 0, 10, 0, 10, 13, 0, 0, 0, 0})
        effect.push_back(b);
    net.ServerSends(ServerPacket(0x7B, {0}, false));
    // Cleared after the recording is opened, so the list holds only what the two packets below
    // might start.
    effects.calls.clear();
    net.ServerSends(ServerPacket(0x70, effect, false));
    Bytes action;
    PutLong(action, 0x55);
    for (u8 b : {0, 5, 0, 3, 0, 1, 0, 0, 2}) action.push_back(b);
    net.ServerSends(ServerPacket(0x6E, action, false));
    EXPECT_TRUE(effects.calls.empty()) << "nothing started";
    // The action must wait in the recording; the mobile itself stays as it was.
    EXPECT_FALSE(m->action.active);
    ASSERT_NE(TheEffectRecorder().Open(), nullptr);
    ASSERT_EQ(TheEffectRecorder().Open()->RecordCount(), 2u);
    EXPECT_EQ(TheEffectRecorder().Open()->RecordAt(0).kind, EffectRecordKind::kAtLocation);
    EXPECT_EQ(TheEffectRecorder().Open()->RecordAt(1).kind, EffectRecordKind::kAction);
    net.ServerSends(ServerPacket(0x7B, {1}, false));
    EXPECT_FALSE(TheEffectRecorder().Recording());
}

}  // namespace
