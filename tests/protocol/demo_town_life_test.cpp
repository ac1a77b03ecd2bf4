// The demo town alive, with both halves real: the server main loop runs the shipped demo world
// on a thread of its own, the client's link and world run on the test thread over the generated
// client install, and the process clock is the manual one the test steps. A character at the
// market sees the townsfolk loiter about their spots; the herd in the meadow, out of every
// player's range, sleeps and is never sent; a character beside it sees it keep together; the
// young wolf keeps to its ground by the path while the herd grazes awake; a grey wolf hunting
// a player who walks into the town gives up at the town's edge, as the content's mark has it,
// and hunts on into the town without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "tests/protocol/demo_world_play_fixture.h"
#include "tests/protocol/server_hand_items.h"

namespace {

constexpr const char* kName = "Ansel";
constexpr int kWolf = 501;
constexpr int kYoungWolf = 504;
constexpr int kDeer = 502;
// About the middle of the town's herd, east of the meadow path's fork.
constexpr int kHerdX = 410;
constexpr int kHerdY = 606;

int Chebyshev(int ax, int ay, int bx, int by) {
    return std::max(std::abs(ax - bx), std::abs(ay - by));
}

struct TownChase;

class DemoTownLifeTest : public DemoWorldPlayFixture {
protected:
    void EnterTheWorld() { DemoWorldPlayFixture::EnterTheWorld(kName); }
    void ChaseIntoTheTown(bool keepMark, TownChase& chase);
};

TEST_F(DemoTownLifeTest, TheMarketLoitersTheMeadowSleepsAndTheHerdKeepsTogether) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld());
    const std::vector<ServerNpc> npcs = Npcs();
    std::map<unsigned, ServerNpc> loiterers;  // those the market's player sees
    std::vector<unsigned> herd;
    for (const ServerNpc& n : npcs) {
        if (n.loiters && Chebyshev(n.spotX, n.spotY, 390, 575) <= 12) loiterers[n.serial] = n;
        // The town's herd, not deer the banks spawn in the meadow and the forest.
        if (n.templateNumber == kDeer && Chebyshev(n.x, n.y, kHerdX, kHerdY) <= 12)
            herd.push_back(n.serial);
    }
    ASSERT_GE(loiterers.size(), 3u);
    ASSERT_EQ(herd.size(), 4u);

    // The townsfolk move in the client's world (their 0x77 updates), never farther than 7
    // tiles from their spots.
    std::set<unsigned> moved;
    std::map<unsigned, std::pair<int, int>> first;
    const auto watch = [&] {
        for (const auto& [serial, n] : loiterers) {
            int x = 0, y = 0;
            if (!ClientPlace(serial, x, y)) continue;
            EXPECT_LE(Chebyshev(x, y, n.spotX, n.spotY), 7) << serial;
            auto [it, fresh] = first.try_emplace(serial, x, y);
            if (!fresh && it->second != std::make_pair(x, y)) moved.insert(serial);
        }
        return moved.size() >= 3;
    };
    EXPECT_TRUE(PulsesUntil(watch, 2400)) << moved.size() << " of " << loiterers.size();

    // Meanwhile the meadow, more than 18 tiles from the market, sleeps and was never sent.
    for (const ServerNpc& n : Npcs()) {
        // The town's herd and wolves, there from the start (the banks' spawns elsewhere and the
        // deer the pen's post brings wake and sleep on their own: one brought a pulse ago is
        // awake until its first heartbeat finds no player near).
        const bool fromTheStart = std::any_of(
            npcs.begin(), npcs.end(), [&](const ServerNpc& o) { return o.serial == n.serial; });
        if (!fromTheStart || n.templateNumber < 500 || Chebyshev(n.x, n.y, kHerdX, kHerdY) > 20)
            continue;
        EXPECT_TRUE(n.dormant) << n.serial;
        int x = 0, y = 0;
        EXPECT_FALSE(ClientPlace(n.serial, x, y)) << n.serial << " reached the client";
    }

    // Beside the herd: the deer wake, are sent, and keep within a few tiles of their leader.
    // The wolves that hunt them are sent far off first: this leg watches the herd, and a deer
    // a wolf killed would leave it. (The young wolf by the ruin is beyond their sight.)
    int wolvesAway = 0;
    ASSERT_TRUE(OnServer([&] {
        wolvesAway = MoveServerNpcs(kWolf, 340, 520);
        TeleportServerPlayer(kName, kHerdX - 6, kHerdY - 4);
    }));
    // The town's two, and any the banks have spawned meanwhile.
    ASSERT_GE(wolvesAway, 2);
    const auto allSent = [&] {
        int x = 0, y = 0;
        return std::all_of(herd.begin(), herd.end(),
                           [&](unsigned s) { return ClientPlace(s, x, y); });
    };
    ASSERT_TRUE(PulsesUntil(allSent, 120));
    PulsesUntil([] { return false; }, 1000);
    std::map<unsigned, ServerNpc> now;
    for (const ServerNpc& n : Npcs())
        now[n.serial] = n;
    const ServerNpc& leader = now[herd[0]];
    int grazed = 0;  // deer that left the place they were put
    for (unsigned s : herd) {
        const auto placed = std::find_if(npcs.begin(), npcs.end(),
                                         [&](const ServerNpc& n) { return n.serial == s; });
        grazed += placed->x != now[s].x || placed->y != now[s].y;
    }
    EXPECT_GT(grazed, 0) << "the herd never moved";
    // A follower walks to where its leader stood when it set out, so it may trail a leader
    // that walked on by the steps of its own walk: a few tiles more than a loiter's reach.
    for (size_t i = 1; i < herd.size(); ++i) {
        const ServerNpc& deer = now[herd[i]];
        EXPECT_EQ(deer.leader, leader.serial);
        EXPECT_LE(Chebyshev(deer.x, deer.y, leader.x, leader.y), 10)
            << deer.serial << " strayed from the herd: at " << deer.x << "," << deer.y
            << ", its leader at " << leader.x << "," << leader.y;
    }
}

// The young wolf keeps to its ground by the ruin at the path's south-west arm, where a
// newcomer walking out looks for it: ten minutes of the world's pulses with both it and the
// herd awake (a hidden player between them wakes both and is hunted by neither, and the grey
// wolves hunt the herd meanwhile) leave it alive and, in every look, within a loiter's reach of
// its spot: nothing the meadow holds or spawns is prey to it, not even a deer chased past it.
TEST_F(DemoTownLifeTest, TheYoungWolfKeepsToItsGroundByThePathWhileTheHerdGrazes) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld());
    ServerNpc wolf;
    std::vector<ServerNpc> herd;
    for (const ServerNpc& n : Npcs()) {
        if (n.templateNumber == kYoungWolf) wolf = n;
        if (n.templateNumber == kDeer && Chebyshev(n.x, n.y, kHerdX, kHerdY) <= 12)
            herd.push_back(n);
    }
    ASSERT_NE(wolf.serial, 0u) << "no young wolf in the meadow";
    ASSERT_TRUE(wolf.loiters);
    ASSERT_EQ(herd.size(), 4u);
    const int midX = (wolf.spotX + kHerdX) / 2, midY = (wolf.spotY + kHerdY) / 2;
    ASSERT_TRUE(OnServer([&] {
        ASSERT_TRUE(TeleportServerPlayer(kName, midX, midY));
        ASSERT_TRUE(HideServerPlayer(kName, true));
    }));
    // A loiter point lies within 7 tiles of the spot; a step under way may add one.
    constexpr int kReach = 8;
    constexpr int kTenMinutes = 2400;
    int farthest = 0, checks = 0, looks = 0;
    bool alive = true, herdAwake = false;
    PulsesUntil(
        [&] {
            if (++checks % 20 != 0) return false;
            bool found = false;
            for (const ServerNpc& n : Npcs()) {
                if (n.serial == wolf.serial) {
                    found = true;
                    farthest = std::max(farthest, Chebyshev(n.x, n.y, wolf.spotX, wolf.spotY));
                    ++looks;
                }
                if (n.serial == herd[0].serial && !n.dormant) herdAwake = true;
            }
            alive = alive && found;
            return !alive;
        },
        kTenMinutes);
    EXPECT_EQ(checks, kTenMinutes) << "the world stopped short of ten minutes";
    EXPECT_TRUE(alive) << "the young wolf died unattacked";
    EXPECT_LE(farthest, kReach) << "the young wolf left its ground by the path in one of " << looks
                                << " looks";
    EXPECT_TRUE(herdAwake) << "the herd never woke: the leg watched nothing";
}

// The young wolf killed comes back to its ruin: a seasoned character by the ruin is hunted by
// it and kills it; three to three and a half minutes of the world's pulses later (six looks of
// its den, half a minute apart, after the death) a new young wolf stands by the ruin and
// loiters there, and the character, hidden from it now (a wolf comes out of its den only with
// no one in sight it would hunt), sees it. There is never a second one.
TEST_F(DemoTownLifeTest, TheYoungWolfKilledComesBackToItsRuinWithinItsTime) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld());
    ServerNpc wolf;
    for (const ServerNpc& n : Npcs())
        if (n.templateNumber == kYoungWolf) wolf = n;
    ASSERT_NE(wolf.serial, 0u) << "no young wolf in the meadow";
    ASSERT_TRUE(OnServer([&] {
        ASSERT_TRUE(SeasonServerPlayer(kName, 500));
        ASSERT_TRUE(TeleportServerPlayer(kName, wolf.spotX + 3, wolf.spotY - 3));
    }));
    // The young wolves that stand in the world, and the world's pulse they were looked at.
    int pulse = 0;
    const auto youngWolves = [&] {
        std::vector<ServerNpc> found;
        EXPECT_TRUE(OnServer([&] {
            pulse = ServerWorldPulse();
            for (const ServerNpc& n : ServerNpcs())
                if (n.templateNumber == kYoungWolf) found.push_back(n);
        }));
        return found;
    };
    ASSERT_TRUE(PulsesUntil([&] { return youngWolves().empty(); }, 1200))
        << "the young wolf never came at the character, or outlived five minutes of its blows";
    const int died = pulse;
    ASSERT_TRUE(OnServer([] { ASSERT_TRUE(HideServerPlayer(kName, true)); }));
    ServerNpc back;
    ASSERT_TRUE(PulsesUntil(
        [&] {
            const std::vector<ServerNpc> now = youngWolves();
            EXPECT_LE(now.size(), 1u);
            if (now.empty()) return false;
            back = now.front();
            return true;
        },
        1200))
        << "no young wolf came back";
    // Each of the two looks may come a few pulses after what it saw.
    constexpr int kLooksLate = 20;
    const int after = pulse - died;
    EXPECT_GT(after, 5 * 120 - kLooksLate) << "back before the den's sixth look";
    EXPECT_LE(after, 6 * 120 + kLooksLate) << "back after its time";
    EXPECT_NE(back.serial, wolf.serial);
    EXPECT_LE(Chebyshev(back.x, back.y, wolf.spotX, wolf.spotY), 3);
    EXPECT_TRUE(back.loiters);
    int x = 0, y = 0;
    EXPECT_TRUE(WaitFor([&] { return ClientPlace(back.serial, x, y); }))
        << "the character by the ruin never saw the new wolf";
    // Its first thought makes the place it came out at its spot: the ruin.
    ASSERT_TRUE(PulsesUntil(
        [&] {
            for (const ServerNpc& n : youngWolves())
                if (n.serial == back.serial) back = n;
            return back.spotX >= 0;
        },
        240))
        << "the new wolf took no spot";
    EXPECT_LE(Chebyshev(back.spotX, back.spotY, wolf.spotX, wolf.spotY), 3);
}

// A grey wolf hunts a character out of the meadow: the character walks north through the
// south gate into the town with the wolf at its heels. (The hunt starts beyond the gate guard's
// sight, so the guard is not called to it.) `keepMark` leaves the wolf the mark the content gives
// it; unmarked, it is any creature of the world's scan and chase. What the wolf did.
struct TownChase {
    bool marked = false;          // it carried the content's mark when the hunt began
    bool entered = false;         // it stood in the town
    bool enteredHunting = false;  // it stood in the town hunting the character
    bool alive = true;
    bool hunting = true;  // it hunted the character at the end
    ServerNpc wolf;
    int nearestToTheEdge = 1 << 30;  // the closest it came to the town's edge at the gate
    int nearestX = 0, nearestY = 0;
};
// The meadow path's east lane, out through the south gate (the fork's signpost stands in line
// with its middle lane, between the arms).
constexpr int kGateX = 391;
constexpr int kTownsSouthEdge = 593;

void DemoTownLifeTest::ChaseIntoTheTown(bool keepMark, TownChase& chase) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld());
    constexpr int kOutsideY = 607;  // in the meadow, beyond the gate guard's sight
    constexpr int kInsideY = 588;   // in the town, a few steps past the gate
    unsigned you = 0, wolf = 0;
    bool outsideGuarded = true, insideGuarded = false;
    ASSERT_TRUE(OnServer([&] {
        SetServerSpawning(false);
        you = ServerPlayerSerial(kName);
        // The hunt is this one wolf's: the other hunters and the herd go far off.
        MoveServerNpcs(kYoungWolf, 340, 520);
        MoveServerNpcs(kDeer, 300, 640);
        MoveServerNpcs(kWolf, 300, 660);
        for (const ServerNpc& n : ServerNpcs())
            if (n.templateNumber == kWolf && !wolf) {
                wolf = n.serial;
                chase.marked = n.keepsOut;
            }
        ASSERT_NE(wolf, 0u);
        if (!keepMark) {
            ASSERT_TRUE(MarkServerNpcKeepsOut(wolf, false));
        }
        // The meadow's grey wolves take up no hunt by themselves: their rocks set them on what
        // comes onto their ground, far from the gate. This one hunts as a wolf of the wild does.
        ASSERT_TRUE(LetServerNpcHunt(wolf));
        ASSERT_TRUE(MoveServerNpc(wolf, kGateX, kOutsideY + 6, false));
        ASSERT_TRUE(TeleportServerPlayer(kName, kGateX, kOutsideY));
        outsideGuarded = IsGuardedServerPlace(kGateX, kOutsideY);
        insideGuarded = IsGuardedServerPlace(kGateX, kInsideY);
    }));
    ASSERT_FALSE(outsideGuarded);
    ASSERT_TRUE(insideGuarded);
    ServerNpc& w = chase.wolf;
    const auto find = [&] {
        for (const ServerNpc& n : Npcs())
            if (n.serial == wolf) {
                w = n;
                return true;
            }
        return false;
    };
    ASSERT_TRUE(PulsesUntil([&] { return find() && w.target == you; }, 120))
        << "the wolf never hunted the character";

    // At once the character walks north a tile every two pulses, into the town, and stays
    // there. (A character who stood and fought might kill the wolf first.)
    int y = kOutsideY;
    int pulses = 0;
    PulsesUntil(
        [&] {
            ++pulses;
            if (y > kInsideY && pulses % 2 == 0) {
                --y;
                EXPECT_TRUE(OnServer([&] { TeleportServerPlayer(kName, kGateX, y); }));
            }
            if (!find()) return true;
            const int toTheEdge = Chebyshev(w.x, w.y, kGateX, kTownsSouthEdge);
            if (toTheEdge < chase.nearestToTheEdge) {
                chase.nearestToTheEdge = toTheEdge;
                chase.nearestX = w.x;
                chase.nearestY = w.y;
            }
            chase.entered = chase.entered || w.guarded;
            chase.enteredHunting = chase.enteredHunting || (w.guarded && w.target == you);
            chase.hunting = w.target == you;
            return y == kInsideY && pulses > 120;
        },
        200);
    chase.alive = find();
}

// The content marks the meadow's wolves: one follows to the town's edge and no farther, leaves
// the chase there and takes it up no more while the character stands inside.
TEST_F(DemoTownLifeTest, AGreyWolfGivesUpItsChaseAtTheTownsEdge) {
    TownChase chase;
    ASSERT_NO_FATAL_FAILURE(ChaseIntoTheTown(true, chase));
    EXPECT_TRUE(chase.marked) << "the content gives its grey wolves no mark";
    EXPECT_FALSE(chase.entered) << "the wolf followed into the town";
    ASSERT_TRUE(chase.alive) << "the wolf died";
    EXPECT_FALSE(chase.hunting) << "the wolf still hunts the character in the town";
    // It came as far as the town let it (the gate lies a few tiles north of the meadow's edge
    // of the town); having given up, it may wander off again.
    EXPECT_LE(chase.nearestToTheEdge, 4) << chase.nearestX << "," << chase.nearestY;
}

// Without the mark a wolf's scan and chase are as every world has them: the same wolf hunts
// the character on into the town.
TEST_F(DemoTownLifeTest, WithoutItsMarkAGreyWolfHuntsOnIntoTheTown) {
    TownChase chase;
    ASSERT_NO_FATAL_FAILURE(ChaseIntoTheTown(false, chase));
    EXPECT_TRUE(chase.enteredHunting) << "the wolf gave up its chase at the town's edge, at "
                                      << chase.wolf.x << "," << chase.wolf.y;
}

}  // namespace
