// The demo's ways in and out of the town, on the generated island as the world is made (its
// statics and the town's objects in place), walked by a character whose client asks for each
// step: the walk request through the server's framer, with the running bit. Every path, as the
// world data lays it, is run from end to end and back along each of its three lanes, and
// through its gate and back along the two outer lanes of its flare, and nothing the town places
// stands on a path's tile. The town's palisade lets the character out
// only at its gateways; the west gate's leaves stand shut across its gateway until the lever
// inside, pulled, swings them open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/loop_state.h"
#include "server/net/connection/socket.h"
#include "server/world/map/map_queries.h"
#include "server/world/map/sector_grid.h"
#include "server/world/players/player.h"
#include "tests/server/player/player_walk_support.h"
#include "tests/server/world/demo_town_fixture.h"

namespace {

constexpr int kRunning = 0x80;
constexpr int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
constexpr int kGateLever = 1175;

int DirectionOf(int dx, int dy) {
    for (int d = 0; d < 8; ++d)
        if (kDx[d] == dx && kDy[d] == dy) return d;
    return -1;
}

using Tile = std::pair<int, int>;

// The widest a path reaches to either side of its centre line (where it flares to its gate).
constexpr int kWidestHalf = 2;

// The tiles of one lane of the path (-2 to 2 from its centre line), first to last: an outer
// lane runs only where the path flares to its gate.
std::vector<Tile> Lane(const DemoPath& path, int lane) {
    std::vector<Tile> tiles;
    for (const DemoPathTile& c : PathCentreLine(path))
        if (std::abs(lane) <= c.half)
            tiles.emplace_back(c.x + lane * c.acrossX, c.y + lane * c.acrossY);
    return tiles;
}

class DemoPathsTest : public DemoTownTest {
protected:
    static void SetUpTestSuite() {
        DemoTownTest::SetUpTestSuite();
        world = new DemoWorld(BuildDemoWorld(0, 0, 1024, 1024));
    }
    static void TearDownTestSuite() {
        delete world;
        DemoTownTest::TearDownTestSuite();
    }
    void SetUp() override {
        DemoTownTest::SetUp();
        std::string error;
        ASSERT_TRUE(BuildDemoTown(content->placements, serials, &error)) << error;
        SetWorldPulse(5000);
    }
    void TearDown() override {
        DeleteAllSockets();
        SetWorldPulse(0);
        DemoTownTest::TearDown();
    }

    // What stands on the tile: the statics and the objects there, by graphic.
    static std::string WhatStandsAt(int x, int y) {
        std::string out;
        for (const CStaticObject* s = g_sectorGrid.CellAt(x, y)->statics; s; s = s->next)
            if (s->GetLocation().x == x && s->GetLocation().y == y)
                out += " static " + std::to_string(s->GetType());
        for (CItem* o = g_sectorGrid.CellAt(x, y)->objects; o; o = o->GetNextSibling())
            if (o->GetLocation().x == x && o->GetLocation().y == y)
                out += " " + std::string(o->GetRealName()) + " (" + std::to_string(o->GetType()) +
                       ")";
        return out.empty() ? " nothing" : out;
    }

    // Puts the character on the tile at the ground's height there, rested; its client starts
    // its walk anew.
    void Put(CPlayer* p, int x, int y) {
        p->RemoveFromWorld();
        const int z = g_worldMap.FindGoodZ(Location(x, y, g_worldMap.GetElevation(x, y)), -128,
                                           127, 16, 1, nullptr, 0);
        p->PlaceInWorld(Location(x, y, z));
        p->SetCurFatigue(p->GetMaxFatigue());
        ReceivedBy(p);
        sequence_ = 0;
    }
    // The client's request for a running step in the direction, a pulse after the last: a
    // request in a new direction turns the character first. Whether it stepped.
    bool Step(CPlayer* p, int direction) {
        const auto request = [&] {
            SetWorldPulse(GetWorldPulse() + 1);
            const std::string answer = ClientWalkRequest(p, direction | kRunning, sequence_);
            const bool acknowledged = answer == "22 " + std::to_string(sequence_);
            sequence_ = sequence_ == 255 ? 1 : sequence_ + 1;
            return acknowledged;
        };
        if ((p->GetDirection() & 7) != direction && !request()) return false;
        const Location before = p->GetLocation();
        return request() && !(p->GetLocation() == before);
    }

    // Runs the character along the tiles from the first; fails at the first tile not reached.
    void Run(CPlayer* p, const std::vector<Tile>& tiles, const std::string& what) {
        Put(p, tiles.front().first, tiles.front().second);
        for (size_t i = 1; i < tiles.size(); ++i) {
            const auto [x, y] = tiles[i];
            const int direction = DirectionOf(x - tiles[i - 1].first, y - tiles[i - 1].second);
            ASSERT_GE(direction, 0) << what << ": no single step to " << x << "," << y;
            ASSERT_TRUE(Step(p, direction) && p->GetLocation().x == x &&
                        p->GetLocation().y == y)
                << what << ": the run stopped at " << p->GetLocation().x << ","
                << p->GetLocation().y << ", short of " << x << "," << y << " where stands"
                << WhatStandsAt(x, y);
        }
    }

    static inline DemoWorld* world = nullptr;
    std::vector<u32> serials;
    int sequence_ = 0;
};

// Each lane from its first tile to its last: the three of the whole path, out of the town by
// its gate and on to the path's end, and the flare's two outer ones, through the gate (a runner
// coming up a step off the path's edge, who met the gatepost at a gateway no wider than the
// path's middle).
TEST_F(DemoPathsTest, EveryPathIsRunFromEndToEndAndBackOnEachLane) {
    ASSERT_GE(world->paths.size(), 5u);
    CPlayer* runner = ConnectedCharacter("Runner", Location(390, 573, 0));
    for (const DemoPath& path : world->paths) {
        for (int lane = -kWidestHalf; lane <= kWidestHalf; ++lane) {
            std::vector<Tile> tiles = Lane(path, lane);
            const std::string what = path.name + ", lane " + std::to_string(lane);
            ASSERT_NO_FATAL_FAILURE(Run(runner, tiles, what + ", out"));
            std::reverse(tiles.begin(), tiles.end());
            ASSERT_NO_FATAL_FAILURE(Run(runner, tiles, what + ", back"));
        }
    }
}

// Nothing the town places, thing or creature, stands on a tile of a path: a creature put
// there is in the way of the first runner until it wanders off.
TEST_F(DemoPathsTest, NothingTheTownPlacesStandsOnAPath) {
    std::set<Tile> onPaths;
    for (const DemoPath& path : world->paths)
        for (int lane = -kWidestHalf; lane <= kWidestHalf; ++lane)
            for (const Tile& tile : Lane(path, lane))
                onPaths.insert(tile);
    for (const TownPlacement& p : content->placements)
        EXPECT_EQ(onPaths.count({p.at.x, p.at.y}), 0u)
            << "town.txt line " << p.line << ": template " << p.templateNumber << " at "
            << p.at.x << "," << p.at.y << " stands on a path";
}

// From every tile inside the palisade's ring a step out onto the ring is refused but at a
// gateway, where a second step takes the character out of the town. The west gate's gateway
// is shut by its leaves until the character, standing inside, pulls the lever (the use request
// through the framer; the lever's and the leaves' compiled scripts swing them).
TEST_F(DemoPathsTest, TheTownIsLeftOnlyThroughItsGateways) {
    const DemoTownWall& wall = world->townWall;
    std::map<Tile, std::string> gateOf;
    for (const DemoGate& gate : wall.gates)
        for (const Location& at : gate.tiles)
            gateOf[{at.x, at.y}] = gate.name;
    ASSERT_EQ(wall.gates.size(), 5u);
    const auto inside = [&](int x, int y) {
        return x > wall.left && x < wall.right && y > wall.top && y < wall.bottom;
    };
    CPlayer* p = ConnectedCharacter("Leaver", Location(390, 573, 0));
    // Onto the ring tile from the tile inside it; answers whether the step was taken, and, when
    // it was, whether the next step out left the town.
    const auto leave = [&](int x, int y, bool& out) {
        const int dx = (x == wall.left) - (x == wall.right);
        const int dy = (y == wall.top) - (y == wall.bottom);
        Put(p, x + dx, y + dy);
        const int outward = DirectionOf(-dx, -dy);
        if (!Step(p, outward) || !(p->GetLocation().x == x && p->GetLocation().y == y))
            return false;
        out = Step(p, outward) && !inside(p->GetLocation().x, p->GetLocation().y) &&
              gateOf.count({p->GetLocation().x, p->GetLocation().y}) == 0;
        return true;
    };
    int openings = 0;
    for (int y = wall.top; y <= wall.bottom; ++y)
        for (int x = wall.left; x <= wall.right; ++x) {
            if (inside(x, y)) continue;
            const auto gate = gateOf.find({x, y});
            const bool open = gate != gateOf.end() && gate->second != "west gate";
            bool out = false;
            EXPECT_EQ(leave(x, y, out), open)
                << x << "," << y << (open ? " is a gateway" : " is the palisade") << ":"
                << WhatStandsAt(x, y);
            if (!open) continue;
            ++openings;
            EXPECT_TRUE(out) << "no way on out of the " << gate->second << " at " << x << ","
                             << y;
        }
    EXPECT_GE(openings, 3 * 5 + 4);  // the forest gate's corner takes four

    // The west gate: the lever inside pulled, both leaves swing into the town.
    std::vector<Tile> westGate;
    for (const auto& [tile, name] : gateOf)
        if (name == "west gate") westGate.push_back(tile);
    ASSERT_EQ(westGate.size(), 2u);
    CItem* lever = nullptr;
    for (u32 s : serials)
        if (CItem* item = g_objectManager.FindBySerial(s); item->GetTemplateId() == kGateLever)
            lever = item;
    ASSERT_NE(lever, nullptr);
    Put(p, westGate[0].first + 1, westGate[0].second);
    ASSERT_LE(ChebyshevDistanceWrapped(lever->GetLocation(), p->GetLocation()), 2);
    const u32 serial = lever->GetSerial();
    ClientSends(p, {0x06, u8(serial >> 24), u8(serial >> 16), u8(serial >> 8), u8(serial)});
    for (const auto& [x, y] : westGate) {
        bool out = false;
        EXPECT_TRUE(leave(x, y, out)) << "the west gate is shut at " << x << "," << y << ":"
                                      << WhatStandsAt(x, y);
        EXPECT_TRUE(out) << "no way on out of the west gate at " << x << "," << y;
    }
}

}  // namespace
