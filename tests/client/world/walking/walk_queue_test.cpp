/*
 * Checks the player's walk from a request to the shown step: which cells can be stood on, what
 * direction and sequence number are sent, what an answer from the server does to the queue, and
 * how many ticks a step takes. A request adds an entry and sends a packet, StepTick shows entries
 * frame by frame, and an entry leaves once it is both shown and acknowledged. The last tests turn
 * to other mobiles, animated statics and far items, which MobilesTick handles. Queue, walk state,
 * map and player are shared objects, so loops over cases reset the world first, and the queue too
 * where steps are requested.
 */
#include "client/world/walking/walk_queue.h"

#include <gtest/gtest.h>

#include "client/data/tables/anim_data.h"
#include "client/net/handlers/world_packet_handlers.h"
#include "client/world/map/roof_hiding.h"
#include "platform/keys.h"
#include "tests/client/world/walking/walk_fixture.h"
#include "tools/content_builder/map_files.h"

namespace {

class WalkQueueTest : public WalkFixture {};

// --- standing ---------------------------------------------------------------------------------

struct StandCase {
    const char* name;
    // Height of the land at (11, 10); the player always starts from land at 0, so this is also the
    // rise or drop of the step.
    int destLandZ;
    // A static on the destination: graphic, flags, height, z (graphic 0: none).
    int graphic;
    u32 flags;
    int height, z;
    int body;
    // False gives 49 of 50 stamina: one point short already counts as tired when a mobile is in
    // the way.
    bool fullStamina;
    bool mobileThere;
    bool ok;
    // The height CanStandAt must report, compared only when ok is true.
    int out;
};

// Rows come in pairs on either side of a limit: a rise of 2 passes and 3 fails, a ceiling at 16
// passes and 15 fails. The stair, 10 high, is stood on at half its height, which gives 5, while a
// static just as high without the 0x400 flag refuses the step. Wall graphic 1682 opens for body
// 402 only; the same flags and height on graphic 0x203 stop that body too.
TEST_F(WalkQueueTest, CanStandAtAnswersTheSurfaceTable) {
    const StandCase cases[] = {
        {"flat step up by 2", 2, 0, 0, 0, 0, 400, true, false, true, 2},
        {"flat step up by 3", 3, 0, 0, 0, 0, 400, true, false, false, 0},
        {"step down 10", -10, 0, 0, 0, 0, 400, true, false, true, -10},
        {"ceiling 16 above the floor", 0, 0x200, 0x40, 1, 16, 400, true, false, true, 0},
        {"ceiling 15 above the floor", 0, 0x200, 0x40, 1, 15, 400, true, false, false, 0},
        {"stairs are climbed", 0, 0x201, 0x200 | 0x400, 10, 0, 400, true, false, true, 5},
        {"a table 10 high is not", 0, 0x202, 0x200, 10, 0, 400, true, false, false, 0},
        {"a mobile blocks when tired", 0, 0, 0, 0, 0, 400, false, true, false, 0},
        {"a rested player passes mobiles", 0, 0, 0, 0, 0, 400, true, true, true, 0},
        {"a wall blocks the living", 0, 1682, 0x40, 20, 0, 400, true, false, false, 0},
        {"a ghost passes the wall", 0, 1682, 0x40, 20, 0, 402, true, false, true, 0},
        {"a ghost stops at other walls", 0, 0x203, 0x40, 20, 0, 402, true, false, false, 0},
    };
    for (const StandCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetWorld();
        if (c.graphic) SetStatic(c.graphic, c.flags, c.height);
        CClientPlayer* p = PlayerAt(10, 10, 0, 2, c.body);
        p->maxStamina = 50;
        p->stamina = c.fullStamina ? 50 : 49;
        LandAt(10, 10, 0);
        LandAt(11, 10, c.destLandZ);
        if (c.graphic) StaticAt(c.graphic, 11, 10, c.z);
        if (c.mobileThere) {
            MobileAt(0x77, 400, 11, 10);
        }
        // Starts at a height that no row expects, so an answer of true that leaves `out` unwritten
        // fails the comparison.
        int out = -1;
        EXPECT_EQ(CanStandAt(11, 10, 0, 2, out), c.ok);
        if (c.ok) {
            EXPECT_EQ(out, c.out);
        }
    }
}

TEST(WalkDirectionOfTest, EachStepGivesItsDirectionAndAnythingElseNone) {
    for (int d = 0; d < 8; ++d)
        EXPECT_EQ(WalkDirectionOf(kWalkDx[d], kWalkDy[d]), d) << d;
    // The loop above reads the same tables as the function, so it would also pass if both were
    // rotated. These two fixed pairs pin direction 0 to north and 7 to north-west.
    EXPECT_EQ(WalkDirectionOf(0, -1), 0);
    EXPECT_EQ(WalkDirectionOf(-1, -1), 7);
    // {-3, -3} points exactly along direction 7 but is three cells long: offsets are matched as
    // single steps, not reduced to their sign.
    const int none[][2] = {{0, 0}, {2, 0}, {0, -2}, {1, 2}, {-3, -3}};
    for (const auto& o : none)
        EXPECT_EQ(WalkDirectionOf(o[0], o[1]), -1) << o[0] << "," << o[1];
}

TEST_F(WalkQueueTest, GetStartZTakesTheLandEdgeAndTheClimbedStair) {
    SetStatic(0x201, 0x200 | 0x400, 10);
    PlayerAt(10, 10, 5);
    LandAt(10, 10, 0);
    StaticAt(0x201, 10, 10, 0);  // stand height 5
    int low = 0, high = 0;
    GetStartZ(11, 10, 5, 2, WalkMode::kLiving, low, high);
    // The land edge (0) is the lowest; the stair standing at 5 lets the mobile reach 0 + 10.
    EXPECT_EQ(low, 0);
    // Two above the stair's top of 10. The surface table likewise lets a step rise by 2 and
    // refuses 3.
    EXPECT_EQ(high, 12);
}

// --- requests, deflection and sequence numbers ------------------------------------------------

TEST_F(WalkQueueTest, DiagonalRequestsAreDeflectedBySideCells) {
    // The player asks for north-east from (10, 10). The side cells are (10, 9) and (11, 10), the
    // target is (11, 9). Where the step can't go diagonally it becomes a step east if that cell is
    // open, and a mere turn to north-east if neither side is.
    struct Case {
        const char* name;
        bool northBlocked, eastBlocked, diagonalBlocked;
        // Decides between a move and a turn: a request moves the player only when the resulting
        // direction is already faced. With north blocked, facing 2 walks east, while facing 1 only
        // turns east.
        int facing;
        int sentDirection;  // -1: nothing sent
        bool move;
    };
    const Case cases[] = {
        {"all open", false, false, false, 1, 1, true},
        {"north blocked: east", true, false, false, 2, 2, true},
        {"diagonal blocked: east", false, false, true, 2, 2, true},
        {"deflected while facing north-east: a turn east", true, false, false, 1, 2, false},
        {"both sides blocked: turn", true, true, false, 0, 1, false},
        {"both sides blocked, already facing", true, true, false, 1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetWorld();
        TheWalkQueue().Clear();
        // Reads away bytes left from the previous row, so that the size check below counts this
        // row's packets alone.
        Sent();
        PlayerAt(10, 10, 0, c.facing);
        FlatLand(10, 10, 2);
        if (c.northBlocked) StaticAt(kStaticBlocker, 10, 9, 0);
        if (c.eastBlocked) StaticAt(kStaticBlocker, 11, 10, 0);
        if (c.diagonalBlocked) StaticAt(kStaticBlocker, 11, 9, 0);
        // Request indices are the direction plus one: 2 asks for direction 1, and 3 elsewhere asks
        // for direction 2, east.
        TheWalkQueue().RequestWalk(2, 0);  // index 2: north-east
        const auto sent = Sent();
        if (c.sentDirection < 0) {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(TheWalkQueue().count, 0);
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].id, 0x02);
        EXPECT_EQ(sent[0].body[0], c.sentDirection);
        ASSERT_EQ(TheWalkQueue().count, 1);
        // The packet looks the same for a turn and a step, so only the queue entry can tell them
        // apart.
        EXPECT_EQ(TheWalkQueue().entries[0].IsMove(), c.move);
    }
}

// Zero is used only for the first request after a reset. With 258 requests the numbers run 0, 1 to
// 255, then 1 and 2, so index 256 holds 1 and not 0.
TEST_F(WalkQueueTest, SequenceNumbersRunZeroThenOneTo255ThenOne) {
    PlayerAt(10, 10, 0);
    FlatLand(10, 10, 2);
    CWalkQueue& q = TheWalkQueue();
    std::vector<int> seen;
    for (int i = 0; i < 258; ++i) {
        // Turns on the spot: index 3 (east) and 7 (west) alternate, each shown in one tick.
        q.RequestWalk(i % 2 ? 7 : 3, 0);
        for (const SentPacket& p : Sent()) {
            if (p.id == 0x02) seen.push_back(p.body[1]);
        }
        // Each round has to empty the queue, since it takes no more than four entries. The entry
        // is only marked here and leaves when the tick has shown it.
        q.Acknowledge(q.entries[q.count - 1].sequence);
        TickUntilShown();
        ASSERT_EQ(q.count, 0) << i;
    }
    ASSERT_EQ(seen.size(), 258u);
    EXPECT_EQ(seen[0], 0);
    EXPECT_EQ(seen[1], 1);
    EXPECT_EQ(seen[255], 255);
    EXPECT_EQ(seen[256], 1);
    EXPECT_EQ(seen[257], 2);
    // A reset starts again at 0.
    q.Reset(-1, -1, -1, -1);
    q.RequestWalk(3, 0);
    // Without the reset the next number would be 3, as the last one sent was 2.
    EXPECT_EQ(Sent().back().body[1], 0);
}

// The queue only says what to ask for; the link it is given sends it, and a closed link is
// asked nothing (no step is queued then).
TEST_F(WalkQueueTest, TheQueueAsksItsLinkForStepsAndResyncs) {
    // Stands in for the network link: it keeps the requests as values instead of packets, and
    // `open` lets the test close it in mid-walk.
    class RecordingLink : public WalkRequestLink {
    public:
        bool WalkRequestsOpen() override { return open; }
        void SendWalkRequest(const WalkRequest& request) override { asked.push_back(request); }
        bool open = true;
        std::vector<WalkRequest> asked;
    } link;
    PlayerAt(10, 10, 0, 2);
    FlatLand(10, 10, 6);
    CWalkQueue& q = TheWalkQueue();
    q.link = &link;
    q.RequestWalk(3, 1);
    ASSERT_EQ(link.asked.size(), 1u);
    EXPECT_EQ(link.asked[0].kind, WalkRequest::Kind::kStep);
    // Direction 2, east, with the run bit 0x80 added.
    EXPECT_EQ(link.asked[0].direction, 0x82);
    EXPECT_EQ(link.asked[0].sequence, 0);
    q.Acknowledge(77);  // no such step: the walk is resynced
    ASSERT_EQ(link.asked.size(), 2u);
    EXPECT_EQ(link.asked[1].kind, WalkRequest::Kind::kResync);
    EXPECT_TRUE(Sent().empty());
    // Ends the pending resync, which by itself makes the queue refuse requests. Without this the
    // closed link would not be what the next check tests.
    q.Reset(-1, -1, -1, -1);
    link.open = false;
    q.RequestWalk(3, 0);
    EXPECT_EQ(link.asked.size(), 2u);
    EXPECT_EQ(q.count, 0);
    // The queue outlives this test body but the local link does not, so the pointer goes back to
    // the fixture's link.
    q.link = &net.link;
}

TEST_F(WalkQueueTest, AFifthRequestSendsNothingAndRunningSetsTheHighBit) {
    PlayerAt(10, 10, 0, 2);
    FlatLand(10, 10, 6);
    CWalkQueue& q = TheWalkQueue();
    for (int i = 0; i < 4; ++i)
        q.RequestWalk(3, i == 1 ? 1 : 0);
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].body[0], 0x02);
    EXPECT_EQ(sent[1].body[0], 0x82);
    q.RequestWalk(3, 0);
    EXPECT_TRUE(Sent().empty());
    // The limit is four unanswered entries; a refused request leaves them as they were.
    EXPECT_EQ(q.count, 4);
    // Each sent request closes the containers out of reach; the refused fifth does not.
    int closings = 0;
    for (const std::string& call : effects.calls)
        closings += call == "CloseContainersOutOfReach";
    EXPECT_EQ(closings, 4);
    EXPECT_EQ(TheWalkState().pendingRequests, 4);
    // Projected over the queued moves: the fourth stands at x 14.
    int d = 2, z = 0;
    // The land ends at x 16, so the step from 14 to 15 still has ground. The player itself has not
    // been ticked and stands at 10.
    EXPECT_TRUE(q.CheckWalk(d, z));
    // -1 lets the pointer decide: far from the centre runs.
    q.Reset(-1, -1, -1, -1);
    Sent();
    // The fixture's callback reads this member when it is called, so setting it now is enough to
    // change the answer.
    pointerFar = true;
    q.RequestWalk(3, -1);
    EXPECT_EQ(Sent().back().body[0], 0x82);
}

// --- answers ----------------------------------------------------------------------------------

TEST_F(WalkQueueTest, AcknowledgementsOfShownAndUnshownEntries) {
    PlayerAt(10, 10, 0, 0);
    FlatLand(10, 10, 2);
    CWalkQueue& q = TheWalkQueue();
    // Two turns, both shown (executed 2), none acknowledged.
    q.RequestWalk(3, 0);  // east: turn
    q.RequestWalk(5, 0);  // south: turn
    TickUntilShown();
    ASSERT_EQ(q.executed, 2);
    // Entry 0 shown and acknowledged: it leaves.
    q.Acknowledge(0);
    EXPECT_EQ(q.count, 1);
    // `executed` counts the shown entries among those still queued, so it drops together with
    // count when a shown entry leaves: 2 and 2 become 1 and 1.
    EXPECT_EQ(q.executed, 1);
    EXPECT_EQ(q.resyncPending, 0);

    // An entry not shown yet is only marked.
    q.RequestWalk(7, 0);  // west: turn, not yet shown
    q.Acknowledge(2);
    EXPECT_EQ(q.count, 2);
    EXPECT_EQ(q.entries[1].acknowledged, 1);
    // The older entry 0 is still unanswered here too, but an answer out of order asks for no
    // resync while its own entry is not yet shown.
    EXPECT_EQ(q.resyncPending, 0);
    Sent();

    // Entry 1 acknowledged while the older entry 0 is shown and unacknowledged: resync.
    TickUntilShown();
    q.RequestWalk(3, 0);
    TickUntilShown();
    ASSERT_GE(q.executed, 2);
    Sent();
    q.Acknowledge(q.entries[1].sequence);
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    // Id 0x22 has two meanings by direction: sent by the client it asks for a resync, coming from
    // the server it acknowledges a step.
    EXPECT_EQ(sent[0].id, 0x22);
    EXPECT_EQ(q.resyncPending, 1);
    EXPECT_EQ(q.count, 0);
    // Every request is refused until the server resets the queue.
    q.RequestWalk(5, 0);
    EXPECT_TRUE(Sent().empty());
    // The body is sequence, x, y, direction and z, with x and y in two bytes each. Sequence 7
    // belongs to no queued step, yet the packet still ends the wait for the resync.
    net.ServerSends(ServerPacket(0x21, {7, 0, 12, 0, 13, 0, 0}, false));
    EXPECT_EQ(q.resyncPending, 0);
    // The player now faces 0 at (12, 13), outside the flat land that ends at 12. South is a turn
    // from there, so the request needs no ground.
    q.RequestWalk(5, 0);
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body[1], 0);
}

TEST_F(WalkQueueTest, AnUnknownSequenceAsksForAResync) {
    PlayerAt(10, 10, 0, 0);
    FlatLand(10, 10, 2);
    TheWalkQueue().RequestWalk(3, 0);
    Sent();
    // The bytes are the sequence and the notoriety. Number 9 matches nothing, as only 0 is queued,
    // but the notoriety is taken over all the same.
    net.ServerSends(ServerPacket(0x22, {9, 1}, false));
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 0x22);
    EXPECT_EQ(TheWalkState().pendingRequests, 0);
    EXPECT_EQ(ThePlayer()->notoriety, 1);
}

TEST_F(WalkQueueTest, AnAcknowledgedMoveMovesTheMapCentre) {
    PlayerAt(10, 10, 0, 2);
    FlatLand(10, 10, 2);
    TheWalkQueue().RequestWalk(3, 0);
    net.ServerSends(ServerPacket(0x22, {0, 1}, false));
    // Checked before any tick: the acknowledgement alone moves the centre, while the player's own
    // cell is checked only after the step has been shown.
    EXPECT_EQ(TheClientMap().centreX, 11);
    EXPECT_EQ(TheClientMap().centreY, 10);
    TickUntilShown();
    EXPECT_EQ(TheWalkQueue().count, 0);
    EXPECT_EQ(ThePlayer()->loc.x, 11);
}

TEST_F(WalkQueueTest, TheRefusalPutsThePlayerWhereTheServerSays) {
    CClientPlayer* p = PlayerAt(10, 10, 0, 2);
    FlatLand(10, 10, 2);
    CWalkQueue& q = TheWalkQueue();
    q.RequestWalk(3, 0);
    q.RequestWalk(3, 0);
    // One of the four frames is shown, so the refusal has a half-done step and a screen offset to
    // undo.
    q.StepTick();
    net.ServerSends(ServerPacket(0x21, {0, 0, 9, 0, 8, 6, 0}, false));
    // Both steps go, not just the refused number 0: the second was planned from a cell the player
    // never reached.
    EXPECT_EQ(q.count, 0);
    EXPECT_EQ(q.stepFrames, 0);
    EXPECT_EQ(TheWalkState().offsetX, 0);
    EXPECT_EQ(p->loc.x, 9);
    EXPECT_EQ(p->loc.y, 8);
    EXPECT_EQ(p->direction, 6);
    EXPECT_EQ(TheClientMap().centreX, 9);
    EXPECT_EQ(TheClientMap().centreY, 8);
    EXPECT_TRUE(p->inCell);
}

TEST_F(WalkQueueTest, AServerStepIntoAFullQueueResyncsAndStillSteps) {
    PlayerAt(10, 10, 0, 2);
    FlatLand(10, 10, 6);
    CWalkQueue& q = TheWalkQueue();
    for (int i = 0; i < 4; ++i)
        q.RequestWalk(3, 0);
    Sent();
    q.ServerStep(2);
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 0x22);  // the resync, no walk request
    ASSERT_EQ(q.count, 1);
    // The server ordered this step itself, so the entry is queued as already answered and nothing
    // more is awaited for it.
    EXPECT_EQ(q.entries[0].acknowledged, 1);
    // Counted from 10, where the centre still was; the four dropped requests never moved it.
    EXPECT_EQ(TheClientMap().centreX, 11);

    // A direction byte past 7 names no step.
    q.Reset(-1, -1, -1, -1);
    q.ServerStep(9);
    // The direction is not wrapped into range: 9 would otherwise become 1 and queue a step
    // north-east.
    EXPECT_EQ(q.count, 0);
    EXPECT_TRUE(Sent().empty());
}

// --- the step animation -----------------------------------------------------------------------

TEST_F(WalkQueueTest, StepTickShowsEachDirectionWithOffsetsAndScroll) {
    // Frame offsets (f = 1..3 of 4) by direction: a = f * 22 / 4, b = f * 44 / 4.
    const int kUnit[8][2] = {{1, -1}, {2, 0}, {1, 1}, {0, 2}, {-1, 1}, {-2, 0}, {-1, -1}, {0, -2}};
    // The player already faces d, so request d + 1 is a move and takes four ticks. Frame 1 gives a
    // = 5 and b = 11, frame 3 gives a = 16 and b = 33.
    for (int d = 0; d < 8; ++d) {
        SCOPED_TRACE(d);
        ResetWorld();
        TheWalkQueue().Clear();
        walkHooks.scrolls.clear();
        CClientPlayer* p = PlayerAt(20, 20, 0, d);
        FlatLand(20, 20, 2);
        p->UpdateStep();
        const int startX = ViewScrollX, startY = ViewScrollY;
        TheWalkQueue().RequestWalk(d + 1, 0);
        for (int f = 1; f <= 3; ++f) {
            TheWalkQueue().StepTick();
            const int a = f * 22 / 4, b = f * 44 / 4;
            // A factor of 2 picks b instead of doubling a, because whole-number division cuts a
            // first: at frame 1 b is 11, but 2 * a is only 10.
            auto pick = [&](int k) { return k == 2 ? b : k == -2 ? -b : k * a; };
            EXPECT_EQ(TheWalkState().offsetX, pick(kUnit[d][0]));
            EXPECT_EQ(TheWalkState().offsetY, pick(kUnit[d][1]));
            // The player's cell stays the old one during the step and changes with the fourth tick
            // only.
            EXPECT_EQ(p->loc.x, 20);
        }
        TheWalkQueue().StepTick();
        EXPECT_EQ(TheWalkState().offsetX, 0);
        EXPECT_EQ(p->loc.x, 20 + kWalkDx[d]);
        EXPECT_EQ(p->loc.y, 20 + kWalkDy[d]);
        // The scrolls add up to the tile's move on the screen.
        int sx = 0, sy = 0;
        for (const ScreenRect& s : walkHooks.scrolls) {
            sx += s.left;
            sy += s.top;
        }
        // The picture moves against the view: a step east raises ViewScrollX by 22, so the scrolls
        // must add up to -22.
        EXPECT_EQ(sx, startX - ViewScrollX);
        EXPECT_EQ(sy, startY - ViewScrollY);
        // Weather and moving effects shift with every scroll, and the barks are laid out.
        int shifts = 0, layouts = 0;
        for (const std::string& call : effects.calls) {
            shifts += call.rfind("ShiftForScroll ", 0) == 0;
            layouts += call == "LayOutBarks";
        }
        EXPECT_EQ(shifts, int(walkHooks.scrolls.size()));
        EXPECT_EQ(layouts, int(walkHooks.scrolls.size()));
        // The recorded calls are not cleared by ResetWorld here, so the next direction would count
        // these shifts again.
        effects.calls.clear();
        // A cell's step in x moves the view 22 right and 22 down, a step in y 22 left and 22 down.
        // Direction 1, (1, -1), therefore gives 44 across and 0 down.
        EXPECT_EQ(ViewScrollX - startX, (kWalkDx[d] - kWalkDy[d]) * 22);
        EXPECT_EQ(ViewScrollY - startY, (kWalkDx[d] + kWalkDy[d]) * 22);
    }
}

// Running and riding each halve the four frames of a tile, down to 1 for both together. The run
// flag works one step late, so a first running step still takes the walking time.
TEST_F(WalkQueueTest, FramesPerTileForWalkingRunningAndMounted) {
    struct Case {
        const char* name;
        bool mounted;
        int run;
        int firstFrames, secondFrames;  // the second step takes the first's run flag
    };
    const Case cases[] = {
        {"walking", false, 0, 4, 4},
        {"running", false, 1, 4, 2},
        {"mounted walking", true, 0, 2, 2},
        {"mounted running", true, 1, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetWorld();
        TheWalkQueue().Clear();
        CClientPlayer* p = PlayerAt(20, 20, 0, 2);
        FlatLand(20, 20, 4);
        if (c.mounted) {
            CClientItem* mount = CClientItem::Allocate(0x4000AAAA, 0x3EA0, 0);
            mount->EquipOn(p, kMountLayer);
        }
        CWalkQueue& q = TheWalkQueue();
        q.RequestWalk(3, c.run);
        q.RequestWalk(3, c.run);
        int frames = 0;
        // The cap of 20 makes a step that never ends fail the count below instead of hanging the
        // test.
        while (p->loc.x == 20 && frames < 20) {
            q.StepTick();
            ++frames;
        }
        EXPECT_EQ(frames, c.firstFrames);
        frames = 0;
        while (p->loc.x == 21 && frames < 20) {
            q.StepTick();
            ++frames;
        }
        EXPECT_EQ(frames, c.secondFrames);
    }
}

TEST_F(WalkQueueTest, AFallSetsTheFlagAndALongOneSaysOuch) {
    struct Case {
        int drop;
        bool fall;
        bool ouch;
        int frames;
    };
    // Limits of a fall from level ground: 10 down is an ordinary step of 4 frames, 11 is a fall of
    // 6, and 22 takes 8 and brings both the bark and the sound.
    const Case cases[] = {{10, false, false, 4}, {11, true, false, 6}, {22, true, true, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drop);
        ResetWorld();
        TheWalkQueue().Clear();
        walkHooks.calls.clear();
        CClientPlayer* p = PlayerAt(20, 20, 0, 2);
        LandAt(20, 20, 0);
        LandAt(21, 20, -c.drop);
        CWalkQueue& q = TheWalkQueue();
        q.RequestWalk(3, 0);
        ASSERT_EQ(q.count, 1);
        EXPECT_EQ(q.entries[0].fall, c.fall ? 1 : 0);
        int frames = 0;
        while (p->loc.x == 20 && frames < 30) {
            q.StepTick();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(p->loc.z, -c.drop);
        const bool said = p->firstBark && p->firstBark->text == "ouch!";
        EXPECT_EQ(said, c.ouch);
        bool hurt = false;
        for (const std::string& call : walkHooks.calls)
            hurt = hurt || call.rfind("PlaySound 34", 0) == 0;
        EXPECT_EQ(hurt, c.ouch);
    }
}

TEST_F(WalkQueueTest, FallHeightNeverDividesByFewFrames) {
    EXPECT_EQ(FallZ(0, -22, 1, 1), 0);
    EXPECT_EQ(FallZ(0, -22, 3, 1), -22);
    EXPECT_EQ(FallZ(0, -22, 3, 2), -22);
    // Not half of the drop, which would be -11, but about a third of it: 22 / 3 cut to 7. With 1
    // or 2 as the last argument, the lines above expect the whole drop at once.
    EXPECT_EQ(FallZ(0, -22, 4, 8), -7);
}

TEST_F(WalkQueueTest, BadAnimInfoCountsAsOneFrame) {
    u8 bytes[2000] = {};
    for (int i = 0; i < 1000; ++i) {
        // Read as a signed byte, 0xFE is -2. The other byte of each pair is 0, so neither value is
        // a usable frame count.
        bytes[2 * i] = 0xFE;  // walk -2
        bytes[2 * i + 1] = 0;
    }
    LoadAnimInfo(bytes, sizeof bytes);
    CClientPlayer* p = PlayerAt(20, 20, 0, 2);
    FlatLand(20, 20, 2);
    TheWalkQueue().RequestWalk(3, 0);
    TheWalkQueue().StepTick();
    EXPECT_EQ(p->loc.x, 21);

    CClientMobile* m = MobileAt(0x55, 400, 22, 20);
    m->steps[0] = QueuedStep{ClientLocation{23, 20, 0}, 400, 2, 0};
    m->queuedSteps = 1;
    EXPECT_EQ(m->MovesPerTile(), 1);
    MobilesTick();
    // The step is complete after one tick, with no progress left; at the usual four frames a first
    // tick leaves 3.
    EXPECT_EQ(m->loc.x, 23);
    EXPECT_EQ(m->stepProgress, 0);
}

TEST_F(WalkQueueTest, TheFollowingFlagHoldsStepsUntilAcknowledged) {
    CClientPlayer* p = PlayerAt(20, 20, 0, 2);
    FlatLand(20, 20, 2);
    CWalkQueue& q = TheWalkQueue();
    q.following = 1;
    q.RequestWalk(3, 0);
    q.StepTick();
    // The tick began nothing, since the flag makes the step wait for its answer. With the flag
    // off, steps are shown before they are acknowledged.
    EXPECT_EQ(q.stepFrames, 0);
    q.Acknowledge(0);
    TickUntilShown();
    EXPECT_EQ(p->loc.x, 21);
}

// --- other mobiles ----------------------------------------------------------------------------

TEST_F(WalkQueueTest, MobilesTickStepsAdjacentAndJumpsFarther) {
    PlayerAt(20, 20, 0, 2);
    CClientMobile* near = MobileAt(0x55, 400, 22, 20);
    near->steps[0] = QueuedStep{ClientLocation{23, 20, 0}, 400, 2, 0};
    near->queuedSteps = 1;
    CClientMobile* far = MobileAt(0x56, 400, 22, 22);
    // Two cells away, so it can't be animated as one step; 0x80 in the direction byte marks it as
    // running.
    far->steps[0] = QueuedStep{ClientLocation{24, 22, 0}, 400, 2 | 0x80, 0};
    far->queuedSteps = 1;
    MobilesTick();
    // Unlike the player, another mobile enters the new cell at the start of its step. stepProgress
    // then counts the frames still to show, 3 of 4, and the offset is 3 * 22 / 4 = 16 and shrinks
    // to 0 over the next three ticks.
    EXPECT_EQ(near->loc.x, 23);
    EXPECT_EQ(near->stepProgress, 3);
    EXPECT_EQ(near->stepOffsetX, 3 * 22 / 4);
    EXPECT_EQ(near->stepOffsetY, 3 * 22 / 4);
    EXPECT_EQ(near->stepStart.x, 22);
    EXPECT_EQ(far->loc.x, 24);
    EXPECT_EQ(far->stepProgress, 0);
    EXPECT_EQ(far->running, 1);
    EXPECT_EQ(far->stepOffsetX, 0);
    // The stepping mobile's barks follow it; the jump moves no progress.
    auto has = [&](const std::string& call) {
        for (const std::string& c : effects.calls) {
            if (c == call) return true;
        }
        return false;
    };
    // The calls hold serials in decimal: 85 is 0x55, the stepping mobile, and 86 is 0x56, the one
    // that jumped.
    EXPECT_TRUE(has("BarksFollow 85"));
    EXPECT_FALSE(has("BarksFollow 86"));
    MobilesTick();
    MobilesTick();
    MobilesTick();
    EXPECT_EQ(near->stepProgress, 0);
    EXPECT_EQ(near->stepOffsetX, 0);
}

TEST_F(WalkQueueTest, AMobileTurnsIdleAfter2001Milliseconds) {
    PlayerAt(20, 20, 0, 2);
    CClientMobile* m = MobileAt(0x55, 200, 22, 20);
    m->lastActivity = Clock().Now();
    Clock().Advance(2000);
    MobilesTick();
    // The limit itself is not enough: at 2000 milliseconds the mobile is still active, and one
    // more turns it idle.
    EXPECT_EQ(m->idle, 0);
    Clock().Advance(1);
    MobilesTick();
    EXPECT_EQ(m->idle, 1);
    EXPECT_EQ(m->animCounter, 3);
}

TEST_F(WalkQueueTest, ADyingMobileWithStepsHandsOverToItsCorpse) {
    PlayerAt(20, 20, 0, 2);
    CClientMobile* m = MobileAt(0x55, 400, 22, 20);
    auto* corpse = new CClientCorpse(0x40000077, 0x2006);
    corpse->PlaceInWorld(ClientLocation{22, 20, 0});
    m->Die(0x40000077, 1);
    m->steps[0] = QueuedStep{ClientLocation{23, 20, 0}, 400, 2, 0};
    m->queuedSteps = 1;
    MobilesTick();
    // The dying mobile is looked up as 0x55 with the top bit set. A single tick with a step queued
    // is enough for it to be gone, while the corpse keeps its own serial.
    EXPECT_EQ(TheClientWorld().FindBySerial(0x80000055), nullptr);
    EXPECT_NE(TheClientWorld().FindBySerial(0x40000077), nullptr);
}

TEST_F(WalkQueueTest, MobilesTickEndsWithTheAnimatedStaticsNextFrame) {
    constexpr int kFlame = 0x200;
    SetStatic(kFlame, kClientTileAnimated, 1);
    // Frame offsets 0, 3 and 5, one frame per tick; every other graphic stands still.
    std::vector<AnimRecord> records(kAnimDataRecords, AnimRecord{});
    records[kFlame].frames[1] = 3;
    records[kFlame].frames[2] = 5;
    records[kFlame].frameCount = 3;
    records[kFlame].interval = 1;
    const std::vector<u8> file = WriteAnimDataFile(records);
    TheAnimData().ReadImage(file.data(), file.size());
    PlayerAt(20, 20, 0);
    CClientObject* flame = StaticAt(kFlame, 21, 20, 0);
    CClientObject* twin = StaticAt(kFlame, 22, 20, 0);
    std::vector<int> shown;
    for (int tick = 0; tick < 4; ++tick) {
        MobilesTick();
        shown.push_back(flame->increment);
        // The frame belongs to the graphic: two statics sharing it advance together by one frame a
        // tick, not by one for each object.
        EXPECT_EQ(twin->increment, flame->increment) << "one graphic, one frame";
        EXPECT_TRUE(flame->inCell) << "back in its cell";
    }
    // The first tick already moves on to frame 1, so offset 0 appears only at the third tick, when
    // the three frames start over.
    EXPECT_EQ(shown, (std::vector<int>{3, 5, 0, 3}));
    TheAnimData().LoadAnimData("/nonexistent/animdata.mul");
}

TEST_F(WalkQueueTest, ServerObjectsOutOfRangeGo) {
    PlayerAt(20, 20, 0, 2);
    CClientItem* nearItem = CClientItem::Allocate(0x40000001, 0x0EED, 0);
    // 18 cells from the player at x 20, the farthest that is kept; the other item, at 39, is 19
    // away and is removed by the tick.
    nearItem->PlaceInWorld(ClientLocation{38, 20, 0});
    CClientItem* farItem = CClientItem::Allocate(0x40000002, 0x0EED, 0);
    farItem->PlaceInWorld(ClientLocation{39, 20, 0});
    MobilesTick();
    EXPECT_NE(TheClientWorld().FindBySerial(0x40000001), nullptr);
    EXPECT_EQ(TheClientWorld().FindBySerial(0x40000002), nullptr);
}

}  // namespace
