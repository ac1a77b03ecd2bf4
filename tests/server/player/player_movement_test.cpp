// A player's walk as its client and the players around see it: the fatigue charged by the
// pace of the requests, refusals and the resynchronisation, turns, diagonals, the shove, the
// ghost's visibility, falls, the guard zone, and who is told of a move.
#include <gtest/gtest.h>

#include <algorithm>

#include "server/player/player_movement.h"
#include "server/world/area_services.h"
#include "server/world/map/map_queries.h"
#include "server/world/map/map_step.h"
#include "server/world/mobiles/npc.h"
#include "server/world/npc_services.h"
#include "server/world/players/player_registry.h"
#include "tests/doubles/default_doubles.h"
#include "tests/doubles/server/idle_npcs.h"
#include "tests/doubles/server/regionless_area.h"
#include "tests/server/player/player_walk_support.h"

namespace {

// The base pulse for the tests that set their own timing; requests are placed a known number of
// pulses after it, so the gap between two of them is exact.
constexpr s32 kPulse = 100000;

// The fatigue a request charged, as the mobile counts it (its fatigue counter and the points
// it took): 10 for a cheap step, 40 for a fast one, plus 1 for the load of a player carrying
// only itself (25 stones of 230).
struct FatigueMeter {
    // The first baseline is taken in the constructor body because Reset reads the mobile through
    // player, which must be set by then.
    explicit FatigueMeter(CPlayer* p) : player(p) { Reset(); }
    void Reset() {
        counter = player->GetFatigueCounter();
        fatigue = player->GetCurFatigue();
    }
    // Gives the charge since the last reading and moves the baseline up to now, so a call after
    // each request measures that request alone. Fatigue set by hand after the last reading would
    // be counted as a charge, so set it before the meter is made.
    int Charged() {
        // One fatigue point stands for 200 counter units, so the two are joined into one total
        // that holds across the counter's wrap. A counter that goes from 195 to 5 while one point
        // is taken gives 5 - 195 + 200 = 10.
        const int charged =
            player->GetFatigueCounter() - counter + 200 * (fatigue - player->GetCurFatigue());
        Reset();
        return charged;
    }
    CPlayer* player;
    // The readings at the last reset, from which Charged takes its differences.
    int counter = 0, fatigue = 0;
};

using WalkTest = WalkWorldTest;

// The walk state keeps the pulses of the last five requests in a ring. Five turns in one pulse
// fill it, so the sixth request is weighed against the first. The rate changes between 3 and 4
// elapsed pulses: 3 still charges 40 + 1, and 4 charges 10 + 1.
TEST_F(WalkTest, TheCostFollowsThePulsesSinceTheFifthLastRequest) {
    struct Case {
        int elapsed;
        int charged;
    } cases[] = {{0, 41}, {1, 41}, {2, 41}, {3, 41}, {4, 11}, {9, 11}};
    for (const Case& c : cases) {
        SetWorldPulse(kPulse);
        // A fresh player for each case, since a ring filled by the case before would change which
        // request the sixth is compared with.
        CPlayer* p = NewPlayer(10, 10);
        // Turns in place (north, south, ...), so the player stays put and every request counts.
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ(Request(p, (i & 1) ? 4 : 0, i + 1, kPulse), 1);
        // The meter starts only now, so the charges of the five filling turns stay out of the
        // reading.
        FatigueMeter meter(p);
        // The fifth turn left the player facing north, so this sixth request is a step and not a
        // turn. Nothing stands in its way, and the answer is 1.
        ASSERT_EQ(Request(p, 0, 6, kPulse + c.elapsed), 1);
        EXPECT_EQ(meter.Charged(), c.charged) << "elapsed " << c.elapsed;
        Destroy(p);
    }
}

// With no earlier requests to compare against, five requests in one pulse still pay the cheap
// rate. The sixth finds the first one 0 pulses back and pays 41, and so does the seventh.
TEST_F(WalkTest, ANewPlayersFirstFiveRequestsAreCheap) {
    CPlayer* p = NewPlayer(10, 10);
    FatigueMeter meter(p);
    std::vector<int> charged;
    for (int i = 0; i < 7; ++i) {
        Request(p, 2, i + 1);  // all in the same pulse
        charged.push_back(meter.Charged());
    }
    // Ending at x = 17 proves that all seven requests were steps: the player already faced east,
    // so none was spent on a turn.
    EXPECT_EQ(charged, (std::vector<int>{11, 11, 11, 11, 11, 41, 41}));
    EXPECT_EQ(p->GetLocation(), Location(17, 10, 0));
}

// The refusal for fatigue answers 0, sends the message before the reject packet and leaves the
// walk blocked. Being mounted changes only the wording, while a ghost body is exempt from both the
// check and the charge.
TEST_F(WalkTest, AnExhaustedPlayerIsRefusedWithItsMessage) {
    struct Case {
        const char* what;
        bool mounted, ghost;
        int answer;
        const char* message;
    } cases[] = {
        {"on foot", false, false, 0, "You are too fatigued to move."},
        {"riding", true, false, 0, "Your horse is too fatigued to move."},
        {"a ghost", false, true, 1, nullptr},
    };
    for (const Case& c : cases) {
        CPlayer* p = NewPlayer(10, 10);
        if (c.ghost) p->SetBodyType(kGhostBodies[0]);
        if (c.mounted) {
            CNPC* horse = NewNpc(10, 11);
            horse->SetBodyType(200);
            ASSERT_EQ(p->Mount(horse), 1) << c.what;
            // Mounting sends packets of its own; reading them here leaves only the answer to the
            // walk request for the checks below.
            Got(p);
        }
        // The fatigue is emptied before the meter takes its baseline, or the 50 points removed by
        // hand would show up as a charge.
        p->SetCurFatigue(0);
        FatigueMeter meter(p);
        EXPECT_EQ(Request(p, 2, 7), c.answer) << c.what;
        const Received got = Got(p);
        if (c.message) {
            EXPECT_EQ(got.Messages(), std::vector<std::string>{c.message}) << c.what;
            ASSERT_EQ(got.Ids(), "1C 21") << c.what;
            // The reject echoes the request's sequence and carries the position and facing the
            // server holds, which is what the client has to go back to.
            const MoveReject r = ReadMoveReject(got.Of(0x21)[0]);
            EXPECT_EQ(r.sequence, 7);
            EXPECT_EQ(r.x, p->GetLocation().x);
            EXPECT_EQ(r.y, p->GetLocation().y);
            EXPECT_EQ(r.facing, p->GetDirection());
            EXPECT_TRUE(p->IsWalkBlocked()) << c.what;
        } else {
            EXPECT_EQ(got.Ids(), "22") << c.what << ": a ghost walks and pays nothing";
            EXPECT_EQ(meter.Charged(), 0);
            EXPECT_EQ(p->GetLocation(), Location(11, 10, 0));
        }
        Destroy(p);
    }
}

// Two kinds of refusal differ in the return value. A step that runs into a wall counts as handled
// and answers 1, while a request made during the block is turned away with 0. Both send 0x21.
TEST_F(WalkTest, AfterARefusalOnlyASequenceZeroRequestGoesThrough) {
    CPlayer* p = NewPlayer(10, 10);
    PlacedItem(11, 10, 0, kWall);
    EXPECT_EQ(Request(p, 2, 1), 1);  // handled: the step itself is refused
    EXPECT_EQ(ReadMoveReject(Got(p).Of(0x21).at(0)).sequence, 1);
    EXPECT_TRUE(p->IsWalkBlocked());

    // Blocked: refused before any fatigue is charged; the ring does not advance.
    FatigueMeter meter(p);
    // A copy taken before the blocked request, so that the ring index can be compared with it
    // afterwards.
    const PlayerWalkState before = p->GetWalkState();
    EXPECT_EQ(Request(p, 4, 2), 0);
    EXPECT_EQ(Got(p).Ids(), "21");
    EXPECT_EQ(meter.Charged(), 0);
    EXPECT_EQ(p->GetWalkState().ringIndex, before.ringIndex);

    // Sequence 0 clears the block, and the step is handled like any other.
    EXPECT_EQ(Request(p, 4, 0), 1);
    const Received got = Got(p);
    ASSERT_EQ(got.Ids(), "22");
    EXPECT_EQ(ReadMoveAck(got.Of(0x22).at(0)).sequence, 0);
    EXPECT_FALSE(p->IsWalkBlocked());
}

// Taking a player out and placing it elsewhere leaves its client with outdated steps, so requests
// with a sequence other than 0 are refused until it starts again. The request with sequence 5 gets
// 0x21, and the one with sequence 0 is walked from the new place, from x = 30 to 31.
TEST_F(WalkTest, ATeleportSendsTheUpdateAndBlocksUntilResync) {
    CPlayer* p = NewPlayer(10, 10);
    p->RemoveFromWorld();
    p->PlaceInWorld(Location(30, 30, 0));
    const Received placed = Got(p);
    EXPECT_EQ(placed.Of(0x20).size(), 2u) << placed.Ids();
    EXPECT_EQ(ReadSerial(placed.Of(0x20)[0]), p->GetSerial());
    EXPECT_EQ(Request(p, 2, 5), 0);
    EXPECT_EQ(Got(p).Ids(), "21");
    EXPECT_EQ(Request(p, 2, 0), 1);
    EXPECT_EQ(Got(p).Ids(), "22");
    EXPECT_EQ(p->GetLocation(), Location(31, 30, 0));
}

// A turn is a request like any other for the accounts: it is acknowledged, charged 11 and takes a
// slot in the ring. Only the location stays as it was, and players nearby are told of the new
// facing.
TEST_F(WalkTest, ARequestInAnotherDirectionOnlyTurns) {
    CPlayer* p = NewPlayer(10, 10, 0, 2);
    CPlayer* near = NewPlayer(12, 10);
    FatigueMeter meter(p);
    // Kept as a number because the ring wraps: from index 4 the next slot is 0, hence the modulo 5
    // in the check below.
    const u8 index = p->GetWalkState().ringIndex;
    EXPECT_EQ(Request(p, 0x84, 3), 1);  // south, running
    EXPECT_EQ(p->GetLocation(), Location(10, 10, 0));
    // The direction is stored with its running bit: 0x84 is south, 4, with 0x80 set.
    EXPECT_EQ(p->GetDirection(), 0x84);
    const Received got = Got(p);
    ASSERT_EQ(got.Ids(), "22");
    EXPECT_EQ(ReadMoveAck(got.Of(0x22).at(0)).sequence, 3);
    EXPECT_EQ(meter.Charged(), 11);
    EXPECT_EQ(p->GetWalkState().ringIndex, (index + 1) % 5);
    const Received seen = Got(near);
    ASSERT_EQ(seen.Ids(), "77");
    EXPECT_EQ(ReadSerial(seen.packets[0]), p->GetSerial());
    // The same direction (running bit and all) now steps.
    EXPECT_EQ(Request(p, 0x84, 4), 1);
    EXPECT_EQ(p->GetLocation(), Location(10, 11, 0));
}

// Direction 1 leads from (10, 10) to (11, 9), between the tiles (10, 9) and (11, 10). One of those
// two may be walled, but not both, and the target tile must be open in any case.
TEST_F(WalkTest, ADiagonalNeedsOneOpenSide) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> walls;
        bool moves;
    } cases[] = {
        {"both sides open", {}, true},
        {"north side walled", {{10, 9}}, true},
        {"east side walled", {{11, 10}}, true},
        {"both sides walled", {{10, 9}, {11, 10}}, false},
        {"the diagonal itself walled", {{11, 9}}, false},
    };
    for (const Case& c : cases) {
        std::vector<CItem*> walls;
        for (auto [x, y] : c.walls)
            walls.push_back(PlacedItem(x, y, 0, kWall));
        // The player already faces the diagonal, so its single request is a step. Facing elsewhere
        // it would only turn, and the wall cases would get an acknowledgement.
        CPlayer* p = NewPlayer(10, 10, 0, 1);
        EXPECT_EQ(Request(p, 1, 9), 1) << c.what;
        EXPECT_EQ(Got(p).Ids(), c.moves ? "22" : "21") << c.what;
        EXPECT_EQ(p->GetLocation(), c.moves ? Location(11, 9, 0) : Location(10, 10, 0)) << c.what;
        Destroy(p);
        // The walls go before the next case, which lays out its own on the same tiles.
        for (CItem* w : walls)
            w->DeleteSelf();
    }
}

// The grid runs from 0 to 63 on both axes. Each case stands on an edge and faces outwards, and the
// last one leaves by the corner on both axes at once. The step is refused like one into a wall:
// handled, answered with 0x21, and the player stays.
TEST_F(WalkTest, AStepOffTheSectorGridIsRefused) {
    struct Case {
        int x, y, direction;
    } cases[] = {{0, 10, 6}, {10, 0, 0}, {63, 10, 2}, {10, 63, 4}, {0, 0, 7}};
    for (const Case& c : cases) {
        CPlayer* p = NewPlayer(c.x, c.y, 0, c.direction);
        EXPECT_EQ(Request(p, c.direction, 1), 1);
        EXPECT_EQ(Got(p).Ids(), "21") << c.x << "," << c.y << " dir " << c.direction;
        EXPECT_EQ(p->GetLocation(), Location(c.x, c.y, 0));
        Destroy(p);
    }
}

// Only a player at full fatigue, 50 here, can push past a mobile on its target tile. The price
// depends on the two strengths: the rows fit 10 times the victim's strength over the shover's, at
// most 10. A victim of 25 against 50 costs 10 * 25 / 50 = 5, and one of 80 is held at 10.
TEST_F(WalkTest, AFullyRestedPlayerShovesAMobileAside) {
    struct Case {
        const char* what;
        int fatigueBelowFull;
        int victimStrength;
        int victimZ;
        bool hidden;
        int cost;  // -1: blocked
        const char* name;
    } cases[] = {
        {"as strong", 0, 50, 0, false, 10, "Bob"},
        {"twice as strong", 0, 25, 0, false, 5, "Bob"},
        {"weaker than the victim", 0, 80, 0, false, 10, "Bob"},
        {"a hidden victim", 0, 50, 0, true, 10, "something invisible"},
        {"one point below full", 1, 50, 0, false, -1, nullptr},
        {"the victim 8 higher", 0, 50, 8, false, -1, nullptr},
    };
    for (const Case& c : cases) {
        CPlayer* p = NewPlayer(10, 10, 0, 2);
        // One point short, 49 of 50, is enough to turn the shove into a plain refusal.
        p->SetCurFatigue(50 - c.fatigueBelowFull);
        CPlayer* bob = NewPlayer(11, 10, c.victimZ);
        bob->SetName("Bob");
        bob->SetRealStat(kStatStrength, c.victimStrength);
        if (c.hidden) bob->SetHidden(true);
        // Read after the fatigue was set for the case, so the difference below is the cost of the
        // shove alone.
        const int before = p->GetCurFatigue();
        // The answer is 1 even where the victim blocks the way, because the request was handled;
        // the packet and the location tell the two outcomes apart.
        EXPECT_EQ(Request(p, 2, 1), 1);
        const Received got = Got(p);
        if (c.cost < 0) {
            EXPECT_EQ(got.Ids(), "21") << c.what;
            EXPECT_EQ(p->GetLocation(), Location(10, 10, 0)) << c.what;
        } else {
            EXPECT_EQ(p->GetLocation(), Location(11, 10, 0)) << c.what;
            EXPECT_EQ(got.Messages(),
                      std::vector<std::string>{std::string("Being perfectly rested, you shove ") +
                                               c.name + " out of the way."})
                << c.what;
            // The step's own charge (10 counter points) costs no fatigue point by itself.
            EXPECT_EQ(before - p->GetCurFatigue(), c.cost) << c.what;
        }
        // The step's context was its own: none stays on the mover or on the mobile it passed.
        EXPECT_EQ(p->GetShoveContext(), nullptr) << c.what;
        EXPECT_EQ(bob->GetShoveContext(), nullptr) << c.what;
        Destroy(p);
        Destroy(bob);
    }
}

// A shoved creature does not stay on the tile the player takes (one would be drawn over the
// other): it steps to a side, or, walled in on both sides, the first free way; one held to its
// post or its seat is not shoved at all.
TEST_F(WalkTest, AShovedCreatureStepsOffThePlayersTileAndOneHeldToItsPostIsNot) {
    struct Case {
        // The player walks east from (10, 10) onto the creature at (11, 10). The south side is
        // tried first, then the north. In the third case seven of the eight tiles around the
        // creature are taken, so it ends on (10, 10), the tile the player has just left, and the
        // two have changed places.
        const char* what;
        bool heldToPost;
        std::vector<Location> walls;  // mobiles that stand round the creature
        Location expected;            // where the creature ends; the player's own tile: blocked
    } cases[] = {
        {"free on both sides", false, {}, Location(11, 11, 0)},
        {"the first side taken", false, {Location(11, 11, 0)}, Location(11, 9, 0)},
        {"both sides and ahead taken",
         false,
         {Location(11, 9, 0), Location(11, 11, 0), Location(12, 9, 0), Location(12, 11, 0),
          Location(10, 9, 0), Location(10, 11, 0), Location(12, 10, 0)},
         Location(10, 10, 0)},
        {"held to its post", true, {}, Location(11, 10, 0)},
    };
    for (const Case& c : cases) {
        CPlayer* p = NewPlayer(10, 10, 0, 2);
        CNPC* npc = NewNpc(11, 10);
        npc->SetRealStat(kStatStrength, 50);
        // Both flags are set together, so this case does not show whether one of them alone would
        // hold the creature.
        if (c.heldToPost) npc->SetNpcFlags(kNpcHoldsStill | kNpcNeverMoves);
        std::vector<CNPC*> around;
        for (const Location& at : c.walls)
            around.push_back(NewNpc(at.x, at.y, at.z));
        EXPECT_EQ(Request(p, 2, 1), 1);
        const Received got = Got(p);
        EXPECT_EQ(npc->GetLocation(), c.expected) << c.what;
        if (c.heldToPost) {
            EXPECT_EQ(got.Ids(), "21") << c.what;
            EXPECT_EQ(p->GetLocation(), Location(10, 10, 0)) << c.what;
        } else {
            EXPECT_EQ(p->GetLocation(), Location(11, 10, 0)) << c.what;
            // One shove gives one message, wherever the creature ends up.
            EXPECT_EQ(got.Messages().size(), 1u) << c.what;
        }
        Destroy(p);
        Destroy(npc);
        for (CNPC* n : around)
            Destroy(n);
    }
}

// Moves and turns are filtered differently. A game master is told of a ghost's step but not of its
// turn, while another ghost is told of both. The manifesting flag lifts the filter for everybody.
TEST_F(WalkTest, AGhostIsSeenMovingOnlyByGhostsAndGameMasters) {
    CPlayer* ghost = NewPlayer(10, 10, 0, 2);
    ghost->SetBodyType(kGhostBodies[1]);
    CPlayer* living = NewPlayer(12, 12);
    CPlayer* otherGhost = NewPlayer(12, 8);
    otherGhost->SetBodyType(kGhostBodies[0]);
    CPlayer* gm = NewPlayer(8, 12);
    gm->SetFlag(kPlayerGameMaster, true);

    EXPECT_EQ(Request(ghost, 2, 1), 1);  // a move
    EXPECT_EQ(Got(living).Ids(), "");
    EXPECT_EQ(Got(otherGhost).Ids(), "77");
    EXPECT_EQ(Got(gm).Ids(), "77");

    EXPECT_EQ(Request(ghost, 4, 2), 1);  // a turn: only ghosts see it
    EXPECT_EQ(Got(living).Ids(), "");
    EXPECT_EQ(Got(otherGhost).Ids(), "77");
    EXPECT_EQ(Got(gm).Ids(), "");

    ghost->SetFlag(kPlayerGhostHeard, true);  // manifesting: everyone sees it
    // The ghost already faces south after the turn above, so this request is a step and the next
    // one, to the east, is a turn. The two 0x77 packets expected below therefore cover one of
    // each.
    EXPECT_EQ(Request(ghost, 4, 3), 1);
    EXPECT_EQ(Request(ghost, 2, 4), 1);
    EXPECT_EQ(Got(living).Ids(), "77 77");
    EXPECT_EQ(Got(gm).Ids(), "77 77");
}

// The rows fit 5 hits for each full 11 of height beyond the first: 21 / 11 is 1 and costs nothing,
// 22 and 32 give 2 and cost 5, 33 gives 3 and costs 10, 44 gives 4 and costs 15.
TEST_F(WalkTest, AFallOf22OrMoreHurts) {
    struct Case {
        int height;
        int hitsLost;
    } cases[] = {{21, 0}, {22, 5}, {32, 5}, {33, 10}, {44, 15}};
    for (const Case& c : cases) {
        // On a ledge c.height above the ground, stepping east off it.
        CItem* ledge = PlacedItem(10, 10, c.height - 6, kTable);
        // The player stands at the full height although the table lies 6 lower, since its surface
        // is 6 above its base.
        CPlayer* p = NewPlayer(10, 10, c.height, 2);
        EXPECT_EQ(Request(p, 2, 1), 1);
        // The landing is asserted first: without it, a refused step would pass for a harmless fall
        // in the row that expects no loss.
        ASSERT_EQ(p->GetLocation(), Location(11, 10, 0)) << c.height;
        EXPECT_EQ(50 - p->GetCurHits(), c.hitsLost) << c.height;
        Destroy(p);
        ledge->DeleteSelf();
    }
}

// Guards protect the tiles from x = 30 eastwards.
struct GuardedEast : RegionlessArea {
    bool IsInJusticeRegion(const Location& at) override { return at.x >= 30; }
};

TEST_F(WalkTest, TheGuardZoneIsLookedAtEveryTenMovesAndToldOnlyOnAChange) {
    GuardedEast area;
    // The area lives on this test's stack, so the shared double has to be put back before the
    // function returns.
    SetAreaServices(&area);
    CPlayer* p = NewPlayer(25, 10, 0, 2);
    // 30 moves east (into the zone at the 5th), then a turn and 30 moves back west (out of it
    // at the 26th): the player is told at the looks after the 10th and the 30th.
    std::vector<std::pair<int, std::string>> told;
    // Requests and moves are counted apart because the turn at the halfway point is a request but
    // not a move, and the looks at the zone go by moves.
    int request = 0, moves = 0;
    for (auto [direction, count] : {std::pair{2, 30}, std::pair{6, 31}}) {
        for (int i = 0; i < count; ++i) {
            ++request;
            const Location before = p->GetLocation();
            // Requests 4 pulses apart put the fifth last one 20 pulses back, so each is charged
            // the cheap rate.
            ASSERT_EQ(Request(p, direction, request & 0xFF, kPulse + 4 * request), 1);
            // Only a changed location counts, which leaves the turn out: 61 requests give 60
            // moves.
            if (!(p->GetLocation() == before)) ++moves;
            for (const std::string& m : Got(p).Messages())
                told.emplace_back(moves, m);
        }
    }
    SetAreaServices(&doubles::Current<RegionlessArea>());
    EXPECT_EQ(moves, 60);
    EXPECT_EQ(told, (std::vector<std::pair<int, std::string>>{
                        {10, "You are now under the protection of the town guards."},
                        {60, "You have left the protection of the town guards."}}));
}

// View reaches 18 tiles, counted as the larger of the two axis distances. The step from x = 30 to
// 31 moves some of the others across that limit. Those who stay in view get 0x77, those who gain
// the mover get the full 0x78, and those who lose it get 0x1D.
TEST_F(WalkTest, AMoveTellsTheStayingTheEnteringAndTheLeaving) {
    CPlayer* mover = NewPlayer(30, 30, 0, 2);
    CPlayer* staying = NewPlayer(40, 30);
    CPlayer* entering = NewPlayer(49, 30);  // 19 before the step, 18 after
    CPlayer* leaving = NewPlayer(12, 30);   // 18 before, 19 after
    CPlayer* far = NewPlayer(30, 55);
    // 19 tiles away on x before the step and 18 after; the 5 tiles on y do not add to the
    // distance.
    CItem* stone = PlacedItem(49, 35, 0);  // comes into view
    CItem* seen = PlacedItem(45, 35, 0);   // was in view already
    (void)seen;
    // Creating the players and items makes packets too; they are dropped so that what is read
    // below comes from the step.
    DropAll();

    EXPECT_EQ(Request(mover, 2, 1), 1);
    // The mover gets nothing about the player it leaves behind: the exact list holds the
    // acknowledgement, one mobile and one item.
    const Received self = Got(mover);
    EXPECT_EQ(self.Ids(), "22 78 1A") << "the ack, then what came into view";
    std::vector<u32> shown;
    for (const auto& p : self.packets)
        if (p[0] == 0x78 || p[0] == 0x1A) shown.push_back(ReadSerial(p));
    // Both lists are sorted because the comparison is about which serials were shown, not about
    // their order.
    std::sort(shown.begin(), shown.end());
    std::vector<u32> expected{entering->GetSerial(), stone->GetSerial()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected);

    const Received s = Got(staying);
    ASSERT_EQ(s.Ids(), "77");
    EXPECT_EQ(ReadSerial(s.packets[0]), mover->GetSerial());
    const Received e = Got(entering);
    ASSERT_EQ(e.Ids(), "78");
    EXPECT_EQ(ReadSerial(e.packets[0]), mover->GetSerial());
    const Received l = Got(leaving);
    ASSERT_EQ(l.Ids(), "1D");
    EXPECT_EQ(ReadSerial(l.packets[0]), mover->GetSerial());
    EXPECT_EQ(Got(far).Ids(), "");
}

// StepPlayer moves a player without a client request, so there is no sequence to acknowledge. The
// client learns its new place from 0x20, while those around get the same 0x77 as for a walk.
TEST_F(WalkTest, APushedPlayerMovesWithoutAnAcknowledgement) {
    CPlayer* p = NewPlayer(10, 10, 0, 2);
    CPlayer* near = NewPlayer(14, 10);
    StepPlayer(p, 2);
    EXPECT_EQ(p->GetLocation(), Location(11, 10, 0));
    EXPECT_EQ(Got(p).Ids(), "20") << "no 0x22; the player is told of itself";
    EXPECT_EQ(Got(near).Ids(), "77");
    // An NPC is not stepped this way; a refused step does not update.
    CNPC* npc = NewNpc(20, 20);
    StepPlayer(npc, 2);
    EXPECT_EQ(npc->GetLocation(), Location(20, 20, 0));
    // Freezing refuses the step: the player stays at x = 11 and is told why.
    p->SetMobFlag(kMobFrozen, true);
    StepPlayer(p, 2);
    EXPECT_EQ(p->GetLocation(), Location(11, 10, 0));
    EXPECT_EQ(Got(p).Messages(), std::vector<std::string>{"You are frozen and can not move."});
}

TEST_F(WalkTest, GhostsAndCounselorsMoveLikeGhosts) {
    CPlayer* p = NewPlayer(10, 10);
    // The plain type is kept only to show that it is not the ghost type, so the changes below come
    // from the flag and the body.
    const int own = p->GetMoveType();
    EXPECT_NE(own, kMoveTypeGhost);
    p->SetFlag(kPlayerCounselor, true);
    EXPECT_EQ(p->GetMoveType(), kMoveTypeGhost);
    p->SetFlag(kPlayerCounselor, false);
    p->SetBodyType(kGhostBodies[0]);
    EXPECT_EQ(p->GetMoveType(), kMoveTypeGhost);
    // The body is still a ghost's here, so this also shows that editing with pass-through takes
    // precedence over it.
    p->SetFlag(kPlayerEditing | kPlayerPassThrough, true);
    EXPECT_EQ(p->GetMoveType(), kMoveTypeEditing);
}

// The step takes the player from 4 tiles away from the watcher to 3, inside its range, and the
// trigger handler deletes the player in the middle of the request. The walk must then stop without
// touching the mobile again.
TEST_F(WalkTest, AStepTriggerThatDeletesThePlayerEndsTheWalkCleanly) {
    CItem* watcher = PlacedItem(14, 10, 0);
    triggers.scripted.insert(watcher->GetSerial());
    triggers.handlers[watcher->GetSerial()] = {{kTriggerEnterRange, 3}};
    AddRangeListeners(watcher);
    CPlayer* p = NewPlayer(10, 10, 0, 2);
    // The serial is kept because p dangles once the handler has run; both the handler and the
    // check afterwards find the player by it.
    const u32 serial = p->GetSerial();
    triggers.onTrigger = [serial](CItem*, int trigger) {
        if (trigger != kTriggerEnterRange) return;
        CItem* victim = g_objectManager.FindBySerial(serial);
        victim->SetStatus(victim->GetStatus() | kStatusNoTriggers);
        delete victim;
    };
    EXPECT_EQ(Request(p, 2, 1), 1);
    EXPECT_EQ(FindLivePlayerBySerial(serial), nullptr);
    RemoveRangeListeners(watcher);
}

TEST_F(WalkTest, ACharacterOutOfTheWorldDoesNotWalkIntoIt) {
    CPlayer* p = NewPlayer(10, 10, 0, 2);
    p->RemoveFromWorld();
    // Sequence 0 would lift a block, so the refusal here comes from being out of the world and not
    // from a missing resynchronisation.
    EXPECT_EQ(Request(p, 2, 0), 0);
    EXPECT_EQ(Got(p).Ids(), "21");
    EXPECT_TRUE(p->IsDetached());
    std::vector<CPlayer*> near;
    // A radius of 5 around the target tile also covers the starting tile, so the player would be
    // found had it been filed at either.
    CollectPlayersInRange(near, Location(11, 10, 0), 5);
    EXPECT_TRUE(near.empty()) << "not filed in the player grid";
}

// Records which NPC noticed which mobile.
struct NoticingNpcs : IdleNpcs {
    std::vector<std::pair<u32, u32>> noticed;
    // Keeps the pairs in call order with the NPC's serial first, so a test can check both who
    // noticed and how often.
    void NoticeMobile(CNPC* npc, CMobile* mobile) override {
        noticed.emplace_back(npc->GetSerial(), mobile->GetSerial());
    }
};

// Only the NPC that crosses the limit of 18 is shown and gets to notice the mover. The one already
// 18 away before the step gives neither a packet nor a call, which the exact lists confirm.
TEST_F(WalkTest, AnNpcComingIntoViewIsShownAndNoticesTheMover) {
    NoticingNpcs npcs;
    SetNpcServices(&npcs);
    CPlayer* p = NewPlayer(20, 20, 0, 2);
    CNPC* ahead = NewNpc(39, 25);  // 19 away before the step, 18 after
    NewNpc(38, 25);                // in view already
    EXPECT_EQ(Request(p, 2, 1), 1);
    const Received got = Got(p);
    ASSERT_EQ(got.Ids(), "22 78");
    EXPECT_EQ(ReadSerial(got.Of(0x78)[0]), ahead->GetSerial());
    EXPECT_EQ(npcs.noticed,
              (std::vector<std::pair<u32, u32>>{{ahead->GetSerial(), p->GetSerial()}}));
    // npcs ends with this test, so the shared double takes its place again.
    SetNpcServices(&doubles::Current<IdleNpcs>());
}

// The exchange goes both ways but is filtered on each side. The ghost is not shown to the living
// player, yet the ghost is sent that player. Things 18 tiles away are included on either axis; 19
// and 20 are out.
TEST_F(WalkTest, TheSurroundingsGoToThePlayerAndThePlayerToThoseAround) {
    NoticingNpcs npcs;
    SetNpcServices(&npcs);
    CPlayer* p = NewPlayer(20, 20);
    CPlayer* near = NewPlayer(30, 30);
    CPlayer* ghost = NewPlayer(25, 20);
    ghost->SetBodyType(kGhostBodies[0]);
    CPlayer* far = NewPlayer(20, 40);
    CItem* stone = PlacedItem(38, 20, 0);
    CNPC* npc = NewNpc(20, 38);
    PlacedItem(39, 20, 0);  // 19 away: not sent
    DropAll();

    p->SendSurroundings();
    std::vector<u32> shown;
    const Received got = Got(p);
    // Mobiles and items arrive in different packets, but the serial can be read from both, so one
    // list covers them.
    for (const auto& packet : got.packets)
        shown.push_back(ReadSerial(packet));
    std::sort(shown.begin(), shown.end());
    std::vector<u32> expected{near->GetSerial(), stone->GetSerial(), npc->GetSerial()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected) << got.Ids() << ": not the unseen ghost, not what lies 19 away";
    EXPECT_EQ(npcs.noticed, (std::vector<std::pair<u32, u32>>{{npc->GetSerial(), p->GetSerial()}}));
    EXPECT_EQ(Got(near).Ids(), "78");
    EXPECT_EQ(Got(ghost).Ids(), "78");
    EXPECT_EQ(Got(far).Ids(), "") << "20 away";

    // In edit mode the player sees the ghost; hidden, it is sent to nobody.
    p->SetFlag(kPlayerEditing, true);
    // Hiding affects only what others are sent: the player's own view still brings near, the ghost
    // and the NPC.
    p->SetHidden(true);
    DropAll();
    p->SendSurroundings();
    EXPECT_EQ(Got(p).Of(0x78).size(), 3u) << "near, the ghost and the NPC";
    EXPECT_EQ(Got(near).Ids(), "");
    SetNpcServices(&doubles::Current<IdleNpcs>());
}

}  // namespace
