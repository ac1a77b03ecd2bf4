// An hour of play in the demo world (twelve hours of its game clock, 14,400 pulses) with both
// halves real: the server main loop runs the shipped demo world on a thread of its own, the
// client's link and world run on the test thread, and the process clock is the manual one the
// test steps. A character stands in turn inside the south gate, at the meadow path's fork, by
// the deer pen, east of the town, by the wolves' rocks, the ruin, the orcs' camp and south-west
// of the town, four minutes at each. The banks spawn, the pen's post brings its deer, the
// wolves hunt the herd.
//
// Hidden, the character keeps the meadow's creatures by the town awake (they wake for it and
// hunt it not): looked at every five seconds of that hour, no creature of the meadow ever
// stands in the town's regions, and no deer in a gateway of the palisade or on a path before
// it, while the town's guards, who see the wolves and the orcs come up to the gates, stay in
// the guarded town. Seen, and a seasoned fighter, the character draws the young
// wolf from its ruin and kills it whenever it comes: looked at as often, there is never more
// than one young wolf, a dead one is back within its time and one away from the ruin is soon
// back on its ground. Three game days of such a fighter's tour show where the meadow's
// creatures level off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "server/frame/time_manager.h"
#include "tests/protocol/demo_world_play_fixture.h"
#include "tests/protocol/server_player_place.h"
#include "tools/content_builder/terrain.h"

namespace {

constexpr const char* kName = "Ansel";
// The meadow's creatures: sparrows, grey wolves, deer, the young wolf and the orcs.
const std::set<int> kMeadowCreatures = {500, 501, 502, 504, 700};
constexpr int kYoungWolf = 504;
constexpr int kDeer = 502;
// The guards: the town's and those called to a crime.
const std::set<int> kGuards = {11, 6, 1006};
// The town's region (regions.txt: x 364-416, y 553-593, ends included: the palisade's ring
// and all inside it); the bank north of it and the paths before the gates are guarded too.
constexpr int kTownX1 = 364, kTownY1 = 553, kTownX2 = 416, kTownY2 = 593;
constexpr int kHour = 14400;    // pulses of 250 ms
constexpr int kStay = 960;      // four minutes at each place
constexpr int kLookEvery = 20;  // five seconds
// Where the character stands, in turn (see above).
struct Spot {
    int x, y;
};
constexpr Spot kSpots[] = {{390, 590}, {393, 603}, {413, 597}, {424, 584},
                           {404, 612}, {378, 612}, {411, 622}, {368, 600}};

// How far (x, y) lies outside the town's region (0 inside).
int OutsideTown(int x, int y) {
    const int dx = std::max({kTownX1 - x, 0, x - kTownX2});
    const int dy = std::max({kTownY1 - y, 0, y - kTownY2});
    return std::max(dx, dy);
}

class DemoMeadowHourTest : public DemoWorldPlayFixture {
protected:
    // `n` world pulses on the server's thread at one go, the clock moving on by a pulse before
    // each, and the pulse the loop itself runs to start them; the client's link is polled
    // meanwhile. An hour of pulses stepped one at a time, a wait on both threads for each,
    // would keep the wall clock waiting far longer than the world's work does.
    bool RunPulses(int n) {
        return server_.RunAfterStep(
            Clock(), 250,
            [this, n] {
                for (int i = 0; i < n; ++i) {
                    Clock().Advance(250);
                    g_timeManager.Update(platform::NowMs());
                }
            },
            [&] { link.Poll(); });
    }
    int WorldPulse() {
        int pulse = 0;
        EXPECT_TRUE(OnServer([&] { pulse = ServerWorldPulse(); }));
        return pulse;
    }
    // The character goes to the place, or beside a creature standing on it.
    void StandAt(const Spot& s) {
        bool moved = false;
        constexpr int kAround[][2] = {{0, 0}, {1, 0},  {0, 1},   {-1, 0}, {0, -1},
                                      {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
        ASSERT_TRUE(OnServer([&] {
            for (const auto& d : kAround)
                if (!moved) moved = TeleportServerPlayer(kName, s.x + d[0], s.y + d[1]);
        }));
        ASSERT_TRUE(moved) << "no ground by " << s.x << "," << s.y;
    }
};

// Where a creature stands, and when.
std::string Seen(const ServerNpc& n, int pulses) {
    return "creature " + std::to_string(n.serial) + " of template " +
           std::to_string(n.templateNumber) + " at " + std::to_string(n.x) + "," +
           std::to_string(n.y) + " after " + std::to_string(pulses) + " pulses";
}

TEST_F(DemoMeadowHourTest, NoMeadowCreatureStandsInTheTownNorAGuardOutOfItInAnHour) {
    // The gateways and the first tiles of the paths before them, as the world data lays them.
    std::set<std::pair<int, int>> gateways;
    {
        const DemoWorld world = BuildDemoWorld(0, 0, 1024, 1024);
        for (const DemoGate& gate : world.townWall.gates)
            for (const Location& at : gate.tiles)
                gateways.insert({at.x, at.y});
        for (const DemoPath& path : world.paths)
            for (const DemoPathTile& c : PathCentreLine(path))
                for (int d = -c.half; d <= c.half && c.half > 1; ++d)
                    gateways.insert({c.x + d * c.acrossX, c.y + d * c.acrossY});
    }
    ASSERT_GE(gateways.size(), 5u * 5u);
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    ASSERT_TRUE(OnServer([] { ASSERT_TRUE(HideServerPlayer(kName, true)); }));
    const int start = WorldPulse();
    int pulses = 0, closest = 99, spot = -1, guardLooks = 0;
    std::string inside;     // the first creature seen in the town
    std::string inGateway;  // the first deer seen in a gateway or on a path before it
    std::string strayed;    // the first guard seen out of the town
    std::set<unsigned> creatures, awakeByTheTown;
    while (pulses < kHour) {
        if (pulses / kStay != spot) {
            spot = pulses / kStay;
            ASSERT_NO_FATAL_FAILURE(StandAt(kSpots[spot % std::size(kSpots)]));
        }
        ASSERT_TRUE(RunPulses(kLookEvery - 1)) << "the world stopped after " << pulses << " pulses";
        pulses = WorldPulse() - start;
        const std::vector<ServerNpc> npcs = Npcs();
        for (const ServerNpc& n : npcs) {
            if (!kMeadowCreatures.count(n.templateNumber)) continue;
            creatures.insert(n.serial);
            const int out = OutsideTown(n.x, n.y);
            closest = std::min(closest, out);
            if (!n.dormant && out <= 12) awakeByTheTown.insert(n.serial);
            if ((out == 0 || n.guarded) && inside.empty()) inside = Seen(n, pulses);
            if (n.templateNumber == kDeer && gateways.count({n.x, n.y}) && inGateway.empty())
                inGateway = Seen(n, pulses);
        }
        for (const ServerNpc& n : npcs) {
            if (!kGuards.count(n.templateNumber)) continue;
            ++guardLooks;
            if (!n.inTown && strayed.empty()) strayed = Seen(n, pulses);
        }
    }
    EXPECT_TRUE(inside.empty()) << inside;
    EXPECT_TRUE(inGateway.empty()) << inGateway;
    EXPECT_TRUE(strayed.empty()) << strayed;
    // The town's guards were there to watch (a guard may fall in a fight at its gate).
    EXPECT_GE(guardLooks, kHour / kLookEvery) << "the town's guards were not watched";
    // The hour watched creatures awake by the town and at its edge, not a sleeping meadow: the
    // town's herd and wolves, the young wolf, the orcs and the pen's deer.
    EXPECT_GE(awakeByTheTown.size(), 8u) << "of " << creatures.size() << " creatures";
    EXPECT_LE(closest, 2) << "no creature of the meadow came near the town";
}

// The young wolf through an hour of fights. Its den by the ruin brings a new one six looks of
// half a minute after the last died (three to three and a half minutes), once no one it would
// hunt is within sight of the den (18 tiles: the fighter at the ruin or at the fork holds it
// back); a chase ends in the wolf's death at the fighter's hands or with the fighter gone, after
// which the wolf walks back or, asleep far off, is put back.
TEST_F(DemoMeadowHourTest, TheYoungWolfIsFoundAtItsRuinThroughAnHourOfFights) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    ASSERT_TRUE(OnServer([] { ASSERT_TRUE(SeasonServerPlayer(kName, 1000)); }));
    Spot ruin{0, 0};
    for (const ServerNpc& n : Npcs())
        if (n.templateNumber == kYoungWolf) ruin = {n.spotX, n.spotY};
    ASSERT_NE(ruin.x, 0) << "no young wolf by the ruin";
    constexpr int kComesBack = 6 * 120 + kLookEvery;   // the den's sixth look, and ours
    constexpr int kAwayAtMost = 2 * 120 + kLookEvery;  // two of the den's looks
    const int start = WorldPulse();
    int pulses = 0, spot = -1, gone = 0, away = 0, deaths = 0, comebacks = 0, atRuin = 0;
    int longestGone = 0, longestAway = 0;
    unsigned last = 0;
    bool dead = false;
    while (pulses < kHour) {
        if (pulses / kStay != spot) {
            spot = pulses / kStay;
            ASSERT_NO_FATAL_FAILURE(StandAt(kSpots[spot % std::size(kSpots)]));
        }
        int x = 0, y = 0, z = 0;
        ASSERT_TRUE(OnServer([&] { ASSERT_TRUE(ServerPlayerPlace(kName, x, y, z)); }));
        const bool watched = std::max(std::abs(x - ruin.x), std::abs(y - ruin.y)) <= 18;
        ASSERT_TRUE(RunPulses(kLookEvery - 1)) << "the world stopped after " << pulses << " pulses";
        const int now = WorldPulse() - start;
        const int step = now - pulses;
        pulses = now;
        ASSERT_TRUE(OnServer([] {
            if (ServerPlayerIsGhost(kName)) ResurrectServerPlayer(kName);
        }));
        std::vector<ServerNpc> wolves;
        for (const ServerNpc& n : Npcs())
            if (n.templateNumber == kYoungWolf) wolves.push_back(n);
        ASSERT_LE(wolves.size(), 1u) << "two young wolves after " << pulses << " pulses";
        if (wolves.empty()) {
            if (!dead) ++deaths;
            dead = true;
            // Counted from the death, or from the last look the fighter held the den back.
            gone = watched ? 0 : gone + step;
            away = 0;
            longestGone = std::max(longestGone, gone);
            continue;
        }
        dead = false;
        const ServerNpc& wolf = wolves.front();
        if (wolf.serial != last && last != 0) ++comebacks;
        last = wolf.serial;
        gone = 0;
        const int fromRuin = std::max(std::abs(wolf.x - ruin.x), std::abs(wolf.y - ruin.y));
        // A loiter point lies within 7 tiles of the spot; a step under way may add one.
        if (fromRuin <= 8) {
            ++atRuin;
            away = 0;
        } else if (wolf.target == 0) {
            away += step;  // a hunt over, not yet back
            longestAway = std::max(longestAway, away);
        }
    }
    EXPECT_LE(longestGone, kComesBack) << "a dead young wolf came back late";
    EXPECT_LE(longestAway, kAwayAtMost) << "a young wolf stayed off its ground";
    // The hour saw fights: the wolf died and came back, and stood at its ruin.
    EXPECT_GE(deaths, 1);
    EXPECT_GE(comebacks, 1);
    EXPECT_GT(atRuin, 0);
}

// Three game days of play (six hours, 86,400 pulses) with a seasoned fighter out in the meadow,
// seen: it stands in turn on the wolves' ground, at the path's fork, by the deer pen, at the
// orcs' camp, by the ruin and out in the meadow's south, where the banks spawn, four minutes at
// each. The wolves set on it die at its hands, and so does the young wolf; the wolves hunt the
// deer. Looked at every minute, the meadow (everything south of the town's
// palisade) never holds more than the two grey wolves its rocks keep, the rocks bring back the
// ones killed, and the world's creatures level off: none of the later days holds more than the
// first. Each day's counts are printed.
TEST_F(DemoMeadowHourTest, TheMeadowsCreaturesLevelOffOverThreeGameDays) {
    constexpr int kSparrow = 500, kGreyWolf = 501;
    constexpr int kDay = 28800;  // pulses: a game day is two hours of play
    constexpr int kDays = 3;
    constexpr int kLook = 240;  // pulses: a minute
    // The meadow: south of the palisade, from the ruin to the banks' meadow in the south-east.
    constexpr int kMeadowX1 = 330, kMeadowY1 = kTownY2 + 1, kMeadowX2 = 620, kMeadowY2 = 720;
    constexpr Spot kTour[] = {{411, 610}, {393, 603}, {413, 597}, {411, 622},
                              {378, 612}, {500, 682}, {560, 690}, {368, 600}};
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    ASSERT_TRUE(OnServer([] { ASSERT_TRUE(SeasonServerPlayer(kName, 1000)); }));
    const int start = WorldPulse();
    // The world's creatures by template, "template x count", for the print at the start and end.
    const auto byTemplate = [](const std::vector<ServerNpc>& npcs) {
        std::map<int, int> count;
        for (const ServerNpc& n : npcs)
            ++count[n.templateNumber];
        std::string told = std::to_string(npcs.size()) + ":";
        for (const auto& [t, c] : count)
            told += " " + std::to_string(t) + "x" + std::to_string(c);
        return told;
    };
    const std::string atStart = byTemplate(Npcs());
    struct Day {
        int mostWolves = 0, mostDeer = 0, mostSparrows = 0, mostInWorld = 0;
        int wolves = 0, deer = 0, sparrows = 0, inWorld = 0;  // at the day's end
    };
    Day days[kDays];
    std::set<unsigned> wolvesSeen, wolvesNow;
    int pulses = 0, spot = -1, wolfDeaths = 0;
    std::string crowded;  // the first look at more than two grey wolves in the meadow
    while (pulses < kDays * kDay) {
        if (pulses / kStay != spot) {
            spot = pulses / kStay;
            ASSERT_NO_FATAL_FAILURE(StandAt(kTour[spot % std::size(kTour)]));
        }
        ASSERT_TRUE(RunPulses(kLook - 1)) << "the world stopped after " << pulses << " pulses";
        pulses = WorldPulse() - start;
        ASSERT_TRUE(OnServer([] {
            if (ServerPlayerIsGhost(kName)) ResurrectServerPlayer(kName);
        }));
        const std::vector<ServerNpc> npcs = Npcs();
        Day& d = days[std::min(pulses / kDay, kDays - 1)];
        int wolves = 0, deer = 0, sparrows = 0;
        std::set<unsigned> now;
        for (const ServerNpc& n : npcs) {
            if (n.x < kMeadowX1 || n.x > kMeadowX2 || n.y < kMeadowY1 || n.y > kMeadowY2) continue;
            wolves += n.templateNumber == kGreyWolf;
            deer += n.templateNumber == kDeer;
            sparrows += n.templateNumber == kSparrow;
            if (n.templateNumber == kGreyWolf) now.insert(n.serial);
        }
        for (unsigned w : wolvesNow)
            wolfDeaths +=
                !now.count(w) && std::none_of(npcs.begin(), npcs.end(),
                                              [&](const ServerNpc& n) { return n.serial == w; });
        wolvesNow = now;
        wolvesSeen.insert(now.begin(), now.end());
        if (wolves > 2 && crowded.empty())
            crowded = std::to_string(wolves) + " grey wolves in the meadow after " +
                      std::to_string(pulses) + " pulses";
        const int inWorld = static_cast<int>(npcs.size());
        d.mostWolves = std::max(d.mostWolves, wolves);
        d.mostDeer = std::max(d.mostDeer, deer);
        d.mostSparrows = std::max(d.mostSparrows, sparrows);
        d.mostInWorld = std::max(d.mostInWorld, inWorld);
        d.wolves = wolves;
        d.deer = deer;
        d.sparrows = sparrows;
        d.inWorld = inWorld;
    }
    for (int i = 0; i < kDays; ++i)
        std::cerr << "day " << i + 1 << ": the meadow's grey wolves " << days[i].wolves
                  << " (at most " << days[i].mostWolves << "), deer " << days[i].deer
                  << " (at most " << days[i].mostDeer << "), sparrows " << days[i].sparrows
                  << " (at most " << days[i].mostSparrows << "); the world's creatures "
                  << days[i].inWorld << " (at most " << days[i].mostInWorld << ")\n";
    std::cerr << wolfDeaths << " grey wolves of the meadow killed, " << wolvesSeen.size()
              << " seen in all\nthe world's creatures at the start " << atStart << "\nat the end "
              << byTemplate(Npcs()) << "\n";
    EXPECT_TRUE(crowded.empty()) << crowded;
    // The fighter killed wolves of the rocks, and the rocks brought others.
    EXPECT_GE(wolfDeaths, 1);
    EXPECT_GE(wolvesSeen.size(), 3u);
    for (int i = 1; i < kDays; ++i) {
        EXPECT_LE(days[i].mostInWorld, days[0].mostInWorld) << "day " << i + 1;
        EXPECT_GE(days[i].mostWolves, 1) << "day " << i + 1 << " had no grey wolf by the rocks";
    }
}

}  // namespace
