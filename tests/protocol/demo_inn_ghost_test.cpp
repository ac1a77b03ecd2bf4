// Deaths in the demo town's inn, with both halves real and the manual clock: the living player
// dies where it stands (by each wall, under the east window, in the corners, among the patrons'
// benches, in the open doorway the door then closes on); the client's figure falls, the view
// fades, "Play As Ghost" is answered as the death menu does, and the ghost, standing on the
// floor where the player died, walks out through the client's own walk queue in every
// direction the room leaves open, and back. Every other direction the client itself refuses,
// and the server's walk test agrees with it: a ghost passes the door, not the walls.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "client/net/link/client_packets.h"
#include "client/render/dirty_rects.h"
#include "client/world/map/client_map.h"
#include "client/world/objects/action_sequencer.h"
#include "client/world/view/world_view_frame.h"
#include "tests/doubles/client/recording_world_hooks.h"
#include "tests/protocol/demo_world_walk_fixture.h"
#include "tests/protocol/server_npc_watch.h"
#include "tests/protocol/server_player_place.h"

namespace {

constexpr const char* kName = "Wisp";
// The inn's door stands closed in the middle of its south wall; open, it swings out to the
// south-west.
constexpr int kDoorX = 374, kDoorY = 587;
constexpr int kClosedDoor = 1653;

// A death place and the directions (0 north, clockwise) a ghost may step from it.
struct DeathPlace {
    const char* where;
    int x, y;
    std::vector<int> exits;
    bool doorway = false;
};

// As the running client's world hooks do: a new place from the server starts the walk anew.
class ResettingWorldHooks : public RecordingWorldHooks {
public:
    int PlayerStepFrames() override { return TheWalkQueue().stepFrames; }
    void ResetWalkQueue() override { TheWalkQueue().Reset(-1, -1, -1, -1); }
};

// The frame step's death fade with its end as the menu's "Play As Ghost" answers it; no screen.
class GhostFrame : public WorldViewFrameHooks {
public:
    explicit GhostFrame(ClientLink& link) : link_(link) {}
    bool HasConnection() override { return true; }
    bool Use565() override { return false; }
    void ShowDeadText() override {}
    bool AssumePlayAsGhost() override { return true; }
    void OpenDeathMenu() override {}
    void SendPlayAsGhost() override {
        u8 buffer[8];
        PacketWriter w(buffer, sizeof buffer);
        BuildDeathMenuChoicePacket(w, kPlayAsGhost);
        link_.Send(w);
        ++answered;
    }
    void DrawGumps() override {}
    int answered = 0;

private:
    static constexpr u8 kPlayAsGhost = 2;
    ClientLink& link_;
};

class DemoInnGhostTest : public DemoWorldWalkFixture {
protected:
    void SetUp() override {
        DemoWorldWalkFixture::SetUp();
        previousHooks_ = SetWorldHooks(&hooks_);
    }
    void TearDown() override {
        SetWorldHooks(previousHooks_);
        DeathFadeStep = 0;
        DemoWorldWalkFixture::TearDown();
    }

    // Client frames as the running client's until `done` holds, within the wait's bound: the
    // walk, the mobiles and the figures' actions (the dying player's fall among them), and
    // while the view fades the frame step.
    bool FramesUntil(const std::function<bool()>& done) {
        return WaitFor([&] {
            TheWalkQueue().StepTick();
            MobilesTick();
            RunActionSequencer();
            if (DeathFadeStep != 0) DrawWorldViewFrame(frame_);
            return done();
        });
    }
    bool Place(int& x, int& y, int& z) {
        bool found = false;
        EXPECT_TRUE(OnServer([&] { found = ServerPlayerPlace(kName, x, y, z); }));
        return found;
    }
    bool AtOnBothSides(int x, int y) {
        int sx = 0, sy = 0, sz = 0;
        return Place(sx, sy, sz) && sx == x && sy == y && TheClientMap().centreX == x &&
               TheClientMap().centreY == y && Settled();
    }
    // Requests through the walk queue in the direction until the server has the ghost on
    // another tile (the first may only turn it), and answers the direction of the step taken:
    // a diagonal past a corner the client turns to the open side. -1 when the ghost stays.
    int StepOut(int d) {
        int x = 0, y = 0, z = 0, nx = 0, ny = 0, nz = 0;
        Place(x, y, z);
        for (int i = 0; i < 3; ++i) {
            TheWalkQueue().RequestWalk(d + 1, 0);
            FramesUntil(Settled);
            Place(nx, ny, nz);
            if (nx != x || ny != y) return WalkDirectionOf(nx - x, ny - y);
        }
        return -1;
    }

    // The player, living, stands on the floor at (x, y).
    void LiveAt(int x, int y) {
        bool ok = false;
        ASSERT_TRUE(OnServer([&] {
            if (ServerPlayerIsGhost(kName)) ResurrectServerPlayer(kName);
            ok = PlaceServerPlayer(kName, x, y, 0);
        }));
        ASSERT_TRUE(ok);
        ASSERT_TRUE(FramesUntil([&] { return AtOnBothSides(x, y); }))
            << "the client never learnt the living player's place";
    }
    // The living player dies at the place; the death fade ends with "Play As Ghost".
    void DieAt(const DeathPlace& p) {
        ASSERT_NO_FATAL_FAILURE(LiveAt(p.x, p.y));
        const int answered = frame_.answered;
        bool ok = false;
        ASSERT_TRUE(OnServer([&] { ok = KillServerPlayer(kName); }));
        ASSERT_TRUE(ok);
        ASSERT_NO_FATAL_FAILURE(PlayAsGhost(answered));
    }
    // The dead player's figure falls, the view fades and the fade's end answers "Play As
    // Ghost"; the server reads the answer and the ghost walks free.
    void PlayAsGhost(int answered) {
        ASSERT_TRUE(FramesUntil([&] {
            return frame_.answered > answered && DeathFadeStep == 0 && !PlayerFallingDead() &&
                   ThePlayer()->IsGhost();
        })) << "the death fade never ended: answered "
            << frame_.answered - answered << ", fade step " << DeathFadeStep << ", falling "
            << PlayerFallingDead() << ", body " << ThePlayer()->graphic;
        ASSERT_TRUE(PulsesUntil([&] { return !ServerPlayerFrozen(); }, 8));
    }
    // The ghost stands on the floor where the player died, and leaves it by every exit.
    void WalksOut(const DeathPlace& p) {
        int x = 0, y = 0, z = 0;
        ASSERT_TRUE(Place(x, y, z));
        EXPECT_EQ(x, p.x);
        EXPECT_EQ(y, p.y);
        EXPECT_EQ(z, 0) << "the ghost stands on the floor where it died";
        EXPECT_EQ(TheClientMap().centreZ, 0);
        for (int d = 0; d < 8; ++d) {
            const bool open = std::find(p.exits.begin(), p.exits.end(), d) != p.exits.end();
            int cz = 0;
            EXPECT_EQ(CanStandAt(p.x + kWalkDx[d], p.y + kWalkDy[d], 0, d, cz), open)
                << "the client's walk test, direction " << d;
            int tx = 0, ty = 0, tz = 0;
            ASSERT_TRUE(OnServer([&] { ServerPlayerStepTarget(kName, d, tx, ty, tz); }));
            EXPECT_EQ(tx != p.x || ty != p.y, open) << "the server's walk test, direction " << d;
            if (!open) continue;
            const int taken = StepOut(d);
            EXPECT_NE(taken, -1) << "the ghost did not step out in direction " << d;
            if (taken != -1) {
                EXPECT_TRUE(taken == d || (d & 1)) << "direction " << d << " stepped " << taken;
                EXPECT_EQ(StepOut(taken ^ 4), taken ^ 4)
                    << "the ghost did not step back from direction " << d;
            }
            ASSERT_TRUE(Place(x, y, z));
            ASSERT_TRUE(x == p.x && y == p.y) << "the ghost is lost at " << x << ", " << y;
        }
    }
    bool ServerPlayerFrozen() {
        bool frozen = true;
        EXPECT_TRUE(OnServer([&] { frozen = IsServerPlayerFrozen(kName); }));
        return frozen;
    }

    ResettingWorldHooks hooks_;
    class GhostFrame frame_ {
        link
    };

private:
    WorldHooks* previousHooks_ = nullptr;
};

TEST_F(DemoInnGhostTest, TheGhostWalksOutOfEveryPlaceOfTheInn) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    ASSERT_TRUE(OnServer([] { SetServerSpawning(false); }));
    ASSERT_NO_FATAL_FAILURE(HoldTheLoiterersBy(kDoorX, kDoorY));
    // The exits as the room leaves them: walls on the edges, the long table at (375-376, 584)
    // and the old table at (372, 583) stand in the way; the benches, the chairs, the throne and
    // the patrons on them do not.
    const std::vector<DeathPlace> places = {
        {"by the north wall", 373, 582, {2, 3, 4, 6}},
        {"in the north-west corner", 371, 582, {2, 4}},
        {"by the east wall, at the throne", 377, 583, {0, 4, 6, 7}},
        {"by the east wall, under the window", 377, 584, {0, 4, 5, 7}},
        {"in the south-east corner", 377, 586, {0, 6, 7}},
        {"by the west wall", 371, 584, {0, 2, 3, 4}},
        {"by the south wall", 372, 586, {0, 1, 2, 6, 7}},
        {"beside the patrons at the long table", 376, 583, {0, 1, 2, 3, 6, 7}},
        {"before the door", 374, 586, {0, 1, 2, 4, 6, 7}},
        {"in the open doorway", kDoorX, kDoorY, {0, 1, 3, 4, 5, 7}, true},
    };
    for (const DeathPlace& p : places) {
        SCOPED_TRACE(p.where);
        unsigned door = 0;
        if (p.doorway) {
            ASSERT_NO_FATAL_FAILURE(LiveAt(kDoorX, kDoorY - 1));
            // A door opened before the test held the loiterer still closes of itself.
            ASSERT_TRUE(PulsesUntil(
                [&] {
                    EXPECT_TRUE(
                        OnServer([&] { door = ServerItemAt(kDoorX, kDoorY, kClosedDoor); }));
                    return door != 0;
                },
                200))
                << "no closed door in the inn's doorway";
            ASSERT_NO_FATAL_FAILURE(
                Send({0x06, u8(door >> 24), u8(door >> 16), u8(door >> 8), u8(door)}));
            ASSERT_TRUE(PulsesUntil(
                [&] {
                    unsigned closed = 1;
                    EXPECT_TRUE(
                        OnServer([&] { closed = ServerItemAt(kDoorX, kDoorY, kClosedDoor); }));
                    return closed == 0;
                },
                8))
                << "the door never opened";
        }
        ASSERT_NO_FATAL_FAILURE(DieAt(p));
        if (p.doorway) {
            // The door closes on the ghost, which blocks nobody.
            ASSERT_TRUE(PulsesUntil(
                [&] {
                    unsigned closed = 0;
                    EXPECT_TRUE(
                        OnServer([&] { closed = ServerItemAt(kDoorX, kDoorY, kClosedDoor); }));
                    return closed != 0;
                },
                200))
                << "the door never closed";
        }
        ASSERT_NO_FATAL_FAILURE(WalksOut(p));
    }
}

// The issue's own story: a grey wolf that followed the player into the inn kills it by the east
// window; the ghost walks out past the wolf, which stays where it fought.
TEST_F(DemoInnGhostTest, KilledByAWolfByTheEastWindowTheGhostWalksOut) {
    constexpr int kWolf = 501;
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    ASSERT_TRUE(OnServer([] { SetServerSpawning(false); }));
    ASSERT_NO_FATAL_FAILURE(HoldTheLoiterersBy(kDoorX, kDoorY));
    unsigned wolf = 0;
    for (const ServerNpc& n : Npcs())
        if (n.templateNumber == kWolf) wolf = n.serial;
    ASSERT_NE(wolf, 0u) << "no grey wolf in the world";
    const DeathPlace window = {"by the east wall, under the window", 377, 584, {0, 4, 5, 7}};
    ASSERT_NO_FATAL_FAILURE(LiveAt(window.x, window.y));
    const int answered = frame_.answered;
    // The player strikes first, from hiding: a wolf striking first would be an attack on a
    // person in town, the patrons would call the guards, and a guard could kill the wolf
    // before it kills the player.
    bool ready = false;
    ASSERT_TRUE(OnServer([&] {
        ready = HideServerPlayer(kName, true) &&
                MoveServerNpc(wolf, window.x, window.y + 1, true) && WoundServerPlayer(kName, 2);
    }));
    ASSERT_TRUE(ready);
    int wx = 0, wy = 0;
    ASSERT_TRUE(PulsesUntil([&] { return ClientPlace(wolf, wx, wy); }, 40))
        << "the wolf was not sent";
    // The player strikes at it in war mode; the wolf, the stronger, answers.
    ASSERT_NO_FATAL_FAILURE(Send({0x72, 0x01, 0x00, 0x32, 0x00}));
    ASSERT_NO_FATAL_FAILURE(Send({0x05, u8(wolf >> 24), u8(wolf >> 16), u8(wolf >> 8), u8(wolf)}));
    bool ghost = false;
    ASSERT_TRUE(PulsesUntil(
        [&] {
            EXPECT_TRUE(OnServer([&] { ghost = ServerPlayerIsGhost(kName); }));
            return ghost;
        },
        400))
        << "the wolf never killed the player";
    ASSERT_NO_FATAL_FAILURE(PlayAsGhost(answered));
    ASSERT_NO_FATAL_FAILURE(WalksOut(window));
}

}  // namespace
