#include "tools/content_builder/terrain.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include "core/location.h"
#include "tools/content_builder/tile_set.h"

u32 GridHash(int x, int y, u32 seed) {
    u32 h = seed * 0x9E3779B1u;
    h ^= static_cast<u32>(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<u32>(y) * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

std::vector<DemoPathTile> PathCentreLine(const DemoPath& path) {
    std::vector<DemoPathTile> line;
    if (path.waypoints.empty()) return line;
    int x = path.waypoints[0].x, y = path.waypoints[0].y;
    for (size_t i = 1; i < path.waypoints.size(); ++i) {
        const Location& to = path.waypoints[i];
        while (x != to.x || y != to.y) {
            const int dx = (to.x > x) - (to.x < x), dy = (to.y > y) - (to.y < y);
            line.push_back({x, y, dy != 0 ? 1 : 0, dy != 0 ? 0 : 1});
            x += dx;
            y += dy;
        }
    }
    // The last tile is across the way its last run went.
    const DemoPathTile across = line.empty() ? DemoPathTile{x, y, 1, 0} : line.back();
    line.push_back({x, y, across.acrossX, across.acrossY});
    if (!path.gate.empty())
        for (size_t i = 0; i < line.size() && i < static_cast<size_t>(kGateFlare); ++i)
            line[i].half = 2;
    return line;
}

namespace {

using namespace demo_tiles;

// Smooth value noise 0..255 with lattice spacing `cell`, in integers only.
int Noise(int x, int y, int cell, u32 seed) {
    const int gx = x / cell;
    const int gy = y / cell;
    const int fx = (x % cell) * 256 / cell;
    const int fy = (y % cell) * 256 / cell;
    auto corner = [&](int cx, int cy) { return static_cast<int>(GridHash(cx, cy, seed) & 0xFF); };
    const int top = corner(gx, gy) * (256 - fx) + corner(gx + 1, gy) * fx;
    const int bottom = corner(gx, gy + 1) * (256 - fx) + corner(gx + 1, gy + 1) * fx;
    return (top * (256 - fy) + bottom * fy) >> 16;
}

int ISqrt(s64 v) {
    if (v <= 0) return 0;
    s64 r = 0;
    s64 bit = s64{1} << 62;
    while (bit > v)
        bit >>= 2;
    while (bit) {
        if (v >= r + bit) {
            v -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
        bit >>= 2;
    }
    return static_cast<int>(r);
}

struct Hill {
    int x, y, radius, peak;
};

// The town's box round its square's middle, out to the palisade's ring.
constexpr int kTownHalfWidth = 26;
constexpr int kTownHalfHeight = 20;
// Tiles between the outermost jail cells and the yard's wall.
constexpr int kYardMargin = 4;
// The meadow path's two arms past the fork, in diagonal steps: to the orcs' camp and to the
// ruin.
constexpr int kCampLeg = 20;
constexpr int kRuinLeg = 13;
// The height of the bank's lot and forecourt: where the banker, the fountain and the lantern
// stand (town.txt).
constexpr int kBankZ = 3;

class Builder {
public:
    Builder(int x0, int y0, int width, int height) : w_(width), h_(height) {
        world_.terrain = TerrainGrid(x0, y0, width, height, kWater, -5);
        x0_ = x0;
        y0_ = y0;
        size_ = std::min(width, height);
        cx_ = width / 2;
        cy_ = height / 2;
        radius_ = size_ * 40 / 100;
        hills_[0] = {cx_ + radius_ * 35 / 100, cy_ - radius_ * 40 / 100, radius_ * 30 / 100, 70};
        hills_[1] = {cx_ + radius_ * 62 / 100, cy_ + radius_ * 5 / 100, radius_ * 18 / 100, 30};
        riverTop_ = hills_[0].y + hills_[0].radius;
        town_ = {cx_ - radius_ * 30 / 100, cy_ + radius_ * 15 / 100};
        pathY_ = town_.y;
    }

    DemoWorld Build() {
        Land();
        River();
        Town();
        Paths();
        TownWall();
        Meadow();
        Bridge();
        Forest();
        Bank();
        WellAndVein();
        Cave();
        InnSeats();
        Watchtower();
        JailYard();
        Regions();
        return std::move(world_);
    }

private:
    struct Point {
        int x, y;
    };

    TerrainGrid::Cell* Cell(int lx, int ly) {
        if (lx < 0 || ly < 0 || lx >= w_ || ly >= h_) return nullptr;
        return &world_.terrain.At(x0_ + lx, y0_ + ly);
    }
    void SetCell(int lx, int ly, u16 tile, int z) {
        if (TerrainGrid::Cell* c = Cell(lx, ly)) {
            c->tile = tile;
            c->z = static_cast<s8>(std::clamp(z, -128, 127));
        }
    }
    void Put(u16 graphic, int lx, int ly, int z, u16 hue = 0) {
        if (lx < 0 || ly < 0 || lx >= w_ || ly >= h_) return;
        world_.statics.push_back({graphic, x0_ + lx, y0_ + ly, static_cast<s8>(z), hue});
    }
    Location At(int lx, int ly, int z) const { return Location(x0_ + lx, y0_ + ly, z); }
    u16 Variant(u16 first, int lx, int ly) const {
        return static_cast<u16>(first + (GridHash(lx, ly, 7) & 3));
    }

    // Distance from the centre and the coast's radius there (0 inside = far from the sea).
    int CoastMargin(int lx, int ly) const {
        const s64 dx = lx - cx_;
        const s64 dy = ly - cy_;
        const int d = ISqrt(dx * dx + dy * dy);
        const int wobble = (Noise(lx + 4096, ly + 4096, 48, 11) - 128) * size_ / 2560;
        return radius_ + wobble - d;
    }
    int HillHeight(int lx, int ly) const {
        int z = 0;
        for (const Hill& hill : hills_) {
            const s64 dx = lx - hill.x;
            const s64 dy = ly - hill.y;
            const s64 d2 = dx * dx + dy * dy;
            const s64 r2 = static_cast<s64>(hill.radius) * hill.radius;
            if (d2 < r2) z += static_cast<int>(hill.peak * (r2 - d2) / r2);
        }
        return z;
    }
    bool InTown(int lx, int ly) const {
        return std::abs(lx - town_.x) <= kTownHalfWidth &&
               std::abs(ly - town_.y) <= kTownHalfHeight;
    }
    int RiverX(int ly) const {
        // A gentle triangle-wave meander.
        const int period = 96;
        int phase = (ly + 1000 * period) % period;
        if (phase > period / 2) phase = period - phase;
        return cx_ + radius_ * 12 / 100 + phase / 4 - period / 16;
    }
    bool InRiver(int lx, int ly) const {
        if (ly < riverTop_) return false;
        const int rx = RiverX(ly);
        return lx >= rx - 2 && lx <= rx + 1;
    }

    void Land() {
        for (int ly = 0; ly < h_; ++ly) {
            for (int lx = 0; lx < w_; ++lx) {
                const int margin = CoastMargin(lx, ly);
                if (margin < 0) {
                    SetCell(lx, ly, Variant(kWater, lx, ly), -5);
                } else if (margin < 6) {
                    SetCell(lx, ly, Variant(kSand, lx, ly), margin / 3);
                } else {
                    const int rolling = Noise(lx, ly, 24, 3) / 64;  // 0-3
                    const int z = 2 + rolling + HillHeight(lx, ly);
                    SetCell(lx, ly, z >= 50 ? Variant(kRock, lx, ly) : Variant(kGrass, lx, ly), z);
                }
            }
        }
        world_.places.hillTop = At(hills_[1].x, hills_[1].y, 0);
        world_.places.rockPeak = At(hills_[0].x, hills_[0].y, 0);
        world_.places.sea = At(4, 4, -5);
        // The south shore below the island's centre.
        for (int ly = cy_; ly < h_; ++ly) {
            if (CoastMargin(cx_ - radius_ / 2, ly) < 3) {
                world_.places.beach = At(cx_ - radius_ / 2, ly, 0);
                break;
            }
        }
        for (Location* l :
             {&world_.places.hillTop, &world_.places.rockPeak, &world_.places.beach}) {
            l->z = Cell(l->x - x0_, l->y - y0_)->z;
        }
    }

    void River() {
        for (int ly = riverTop_; ly < h_; ++ly) {
            if (CoastMargin(RiverX(ly), ly) < 0) break;  // reached the sea
            const int rx = RiverX(ly);
            for (int lx = rx - 3; lx <= rx + 2; ++lx) {
                if (InRiver(lx, ly)) {
                    SetCell(lx, ly, Variant(kWater, lx, ly), -5);
                } else {
                    SetCell(lx, ly, Variant(kSand, lx, ly), 0);
                }
            }
        }
        const int ly = pathY_ + 30;
        world_.places.riverWater = At(RiverX(ly), ly, -5);
    }

    void House(int left, int top, bool furnished, bool first) {
        const int right = left + 8;
        const int bottom = top + 6;
        for (int ly = top; ly <= bottom; ++ly) {
            for (int lx = left; lx <= right; ++lx) {
                const bool edge = lx == left || lx == right || ly == top || ly == bottom;
                const int doorX = left + 4;
                if (edge) {
                    if (ly == bottom && lx == doorX) {
                        // The doorway: its door is an object of the town (town.txt), which
                        // players open and close; a stone sill shows the way through.
                        Put(kThreshold, lx, ly, 0);
                    } else if ((lx == left || lx == right) && ly == top + 3) {
                        Put(kWindowWall, lx, ly, 0);
                    } else {
                        Put(static_cast<u16>(kStoneWall + ((lx + ly) & 3)), lx, ly, 0);
                    }
                } else {
                    Put(static_cast<u16>(kWoodFloor + ((lx * 3 + ly) & 3)), lx, ly, 0);
                }
                Put(static_cast<u16>(kRoof + (ly - top) % 4), lx, ly, 20);
            }
        }
        if (furnished) {
            Put(kTable, left + 2, top + 2, 0);
            Put(kChair, left + 3, top + 2, 0);
            Put(kChest, right - 2, top + 1, 0);
        }
        if (first) {
            world_.places.houseInside = At(left + 5, top + 4, 0);
            world_.places.houseDoor = At(left + 4, bottom, 0);
            world_.places.houseWall = At(left + 1, top, 0);
            world_.places.houseWindow = At(left, top + 3, 0);
        }
    }

    void Town() {
        for (int ly = town_.y - kTownHalfHeight; ly <= town_.y + kTownHalfHeight; ++ly) {
            for (int lx = town_.x - kTownHalfWidth; lx <= town_.x + kTownHalfWidth; ++lx) {
                const bool square = std::abs(lx - town_.x) <= 5 && std::abs(ly - town_.y) <= 5;
                SetCell(lx, ly, square ? Variant(kCobbles, lx, ly) : Variant(kGrass, lx, ly), 0);
            }
        }
        House(town_.x - 20, town_.y - 16, true, true);
        House(town_.x + 8, town_.y - 16, false, false);
        House(town_.x - 20, town_.y + 8, true, false);
        Put(kSignpost, town_.x + 3, town_.y - 3, 0);
        world_.places.townSquare = At(town_.x, town_.y, 0);
    }

    void PathTile(int lx, int ly) {
        TerrainGrid::Cell* c = Cell(lx, ly);
        if (!c || InRiver(lx, ly)) return;
        if (CoastMargin(lx, ly) < 0) return;
        c->tile = Variant(kDirt, lx, ly);
        if (c->z >= 50) c->z = 49;  // paths go around the rock
    }

    // The world's paths, each from the first tile inside its gateway out of the town: the east
    // road over the river to the foot of the lower hill, the forest path north-west out of the
    // town's corner past the camp fire at the forest's edge, the bank path north to the
    // bank's forecourt and the meadow path south to its fork, whose arms run to the orcs' camp
    // and to the ruin.
    void Paths() {
        const Point t = town_;
        const int east = t.x + kTownHalfWidth, north = t.y - kTownHalfHeight,
                  south = t.y + kTownHalfHeight, west = t.x - kTownHalfWidth;
        const int fork = south + 10;
        auto at = [&](int lx, int ly) { return Location(x0_ + lx, y0_ + ly, 0); };
        world_.paths = {
            {"the east road", "east gate",
             {at(east - 1, pathY_), at(hills_[1].x - hills_[1].radius / 2 - 1, pathY_)}},
            {"the forest path", "forest gate",
             {at(west + 1, north + 1), at(west - radius_ * 40 / 100, north - radius_ * 40 / 100)}},
            // To the row below the bank's forecourt.
            {"the bank path", "north gate", {at(t.x, north + 1), at(t.x, BankTop() + 13)}},
            {"the meadow path to the orcs' camp", "south gate",
             {at(t.x, south - 1), at(t.x, fork), at(t.x + kCampLeg, fork + kCampLeg)}},
            {"the meadow path to the ruin", "south gate",
             {at(t.x, south - 1), at(t.x, fork), at(t.x - kRuinLeg, fork + kRuinLeg)}},
        };
        for (const DemoPath& path : world_.paths)
            for (const DemoPathTile& c : PathCentreLine(path))
                for (int d = -c.half; d <= c.half; ++d)
                    PathTile(c.x - x0_ + d * c.acrossX, c.y - y0_ + d * c.acrossY);
    }

    bool OnTownRing(int lx, int ly) const {
        const int left = town_.x - kTownHalfWidth, right = town_.x + kTownHalfWidth;
        const int top = town_.y - kTownHalfHeight, bottom = town_.y + kTownHalfHeight;
        const bool column = (lx == left || lx == right) && ly >= top && ly <= bottom;
        const bool row = (ly == top || ly == bottom) && lx >= left && lx <= right;
        return column || row;
    }

    // The palisade round the town, on the ring of its box's edge tiles: a gateway where a
    // path's tiles cross the ring, and the west gate's two tiles, whose leaves are objects of
    // the town (town.txt); a gatepost on either side of each gateway.
    void TownWall() {
        DemoTownWall& wall = world_.townWall;
        const int left = town_.x - kTownHalfWidth, right = town_.x + kTownHalfWidth;
        const int top = town_.y - kTownHalfHeight, bottom = town_.y + kTownHalfHeight;
        wall = {x0_ + left, y0_ + top, x0_ + right, y0_ + bottom, {}};
        std::set<std::pair<int, int>> open;
        for (const DemoPath& path : world_.paths) {
            auto gate = std::find_if(wall.gates.begin(), wall.gates.end(),
                                     [&](const DemoGate& g) { return g.name == path.gate; });
            if (gate == wall.gates.end())
                gate = wall.gates.insert(wall.gates.end(), {path.gate, {}});
            for (const DemoPathTile& c : PathCentreLine(path))
                for (int d = -c.half; d <= c.half; ++d) {
                    const int lx = c.x - x0_ + d * c.acrossX, ly = c.y - y0_ + d * c.acrossY;
                    if (OnTownRing(lx, ly) && open.insert({lx, ly}).second)
                        gate->tiles.push_back(At(lx, ly, 0));
                }
        }
        // The west gate, toward the camp west of the town: no path goes through it.
        wall.gates.push_back({"west gate", {At(left, town_.y, 0), At(left, town_.y + 1, 0)}});
        open.insert({left, town_.y});
        open.insert({left, town_.y + 1});
        world_.places.westGate = At(left, town_.y, 0);
        world_.places.eastGate = At(right + 1, pathY_, Cell(right + 1, pathY_)->z);

        const auto isOpen = [&](int lx, int ly) { return open.count({lx, ly}) != 0; };
        for (int ly = top; ly <= bottom; ++ly)
            for (int lx = left; lx <= right; ++lx) {
                if (!OnTownRing(lx, ly) || isOpen(lx, ly)) continue;
                const bool alongX = ly == top || ly == bottom;
                const bool alongY = lx == left || lx == right;
                u16 piece = 0;
                if (alongX && alongY) {
                    piece = static_cast<u16>(kPalisadeCorner + (ly == top ? (lx == left ? 0 : 1)
                                                                         : (lx == right ? 2 : 3)));
                } else if (alongY && isOpen(lx, ly - 1)) {
                    piece = kGatepost;  // the gateway north of it
                } else if (alongX && isOpen(lx + 1, ly)) {
                    piece = kGatepost + 1;
                } else if (alongY && isOpen(lx, ly + 1)) {
                    piece = kGatepost + 2;
                } else if (alongX && isOpen(lx - 1, ly)) {
                    piece = kGatepost + 3;
                } else {
                    piece = alongX ? kPalisade : static_cast<u16>(kPalisade + 1);
                }
                Put(piece, lx, ly, 0);
            }
    }

    // The meadow south of the town, where a newcomer goes to fight: the meadow path (Paths)
    // runs from the south gate to a fork, whose one arm runs south-west to the ruin where the
    // young wolf roams and whose other runs south-east past the wolves' ground to the orcs'
    // camp. Landmarks break the open grass: trees, bushes and boulders beside the path, the
    // rocks of the wolves' ground, the ruin, the camp's tents and fence, and a brook that runs
    // from a spring to a pond south of the paths. The spots the herd, the wolves, the young wolf
    // and the orcs are placed on (town.txt) stay free; the signposts in the fork and at the
    // paths' ends are town objects of their own (town.txt), beside the paths.
    void Meadow() {
        const Point t = town_;
        const int top = t.y + kTownHalfHeight + 1;  // the first row past the south gate
        const int fork = top + 9;
        auto onGround = [&](u16 graphic, int dx, int dy) {
            if (const TerrainGrid::Cell* c = Cell(t.x + dx, t.y + dy))
                Put(graphic, t.x + dx, t.y + dy, c->z);
        };
        for (const auto& [dx, dy] : {std::pair{-5, 25}, {7, 23}, {-1, 40}, {21, 36}, {-13, 33}}) {
            onGround(static_cast<u16>(kTree + (GridHash(dx, dy, 29) & 3)), dx, dy);
            if (TerrainGrid::Cell* c = Cell(t.x + dx, t.y + dy))
                Put(kLeaves, t.x + dx, t.y + dy, c->z + 20);
        }
        // Bushes: the foliage on the ground.
        for (const auto& [dx, dy] : {std::pair{-3, 27}, {-4, 31}, {9, 30}, {15, 47}, {-9, 41}, {11, 37}})
            onGround(kLeaves, dx, dy);
        for (const auto& [dx, dy] : {std::pair{6, 27}, {-3, 39}, {18, 33}, {5, 46}})
            onGround(kBoulder, dx, dy);
        // The wolves' ground: a den of rocks north-east of the path, where the town's two
        // wolves are placed.
        for (const auto& [dx, dy] : {std::pair{17, 40}, {18, 41}, {19, 40}, {20, 42}, {16, 42}})
            onGround(kBoulder, dx, dy);
        OrcsCamp(t.x + kCampLeg + 4, fork + kCampLeg + 3);
        Ruin(t.x - kRuinLeg - 8, fork + kRuinLeg - 3);
        Brook(t.x - 20, t.y + 56, t.x + 2, t.y + 64);
        world_.places.meadowPath = At(t.x, fork, Cell(t.x, fork)->z);
        world_.places.southGate = At(t.x, top, Cell(t.x, top)->z);
        world_.places.ruinPath = At(t.x - kRuinLeg, fork + kRuinLeg, 0);
        world_.places.campPath = At(t.x + kCampLeg, fork + kCampLeg, 0);
        for (Location* l : {&world_.places.ruinPath, &world_.places.campPath})
            l->z = Cell(l->x - x0_, l->y - y0_)->z;
    }

    // The orcs' camp around (cx, cy): a fire in its middle, two tents, and a fence along its
    // east and south sides; the path comes in from the north-west, which stays open.
    void OrcsCamp(int cx, int cy) {
        auto put = [&](u16 graphic, int lx, int ly) {
            if (const TerrainGrid::Cell* c = Cell(lx, ly)) Put(graphic, lx, ly, c->z);
        };
        put(kCampFire, cx, cy - 1);
        put(kTent, cx + 3, cy - 4);
        put(kTent, cx - 3, cy + 3);
        for (int ly = cy - 5; ly <= cy + 4; ++ly)
            put(static_cast<u16>(kFence + 1), cx + 5, ly);
        for (int lx = cx - 5; lx <= cx + 4; ++lx)
            put(kFence, lx, cy + 5);
        world_.places.orcsCamp = At(cx, cy - 1, Cell(cx, cy - 1)->z);
    }

    // The ruin at whose foot the young wolf roams: the broken walls of an old house, open on
    // the side toward the path, rubble about it.
    void Ruin(int left, int top) {
        static constexpr std::pair<int, int> kWalls[] = {
            {0, 0}, {1, 0}, {3, 0}, {5, 0}, {0, 1}, {0, 3}, {0, 4}, {0, 5}, {2, 5}, {5, 4}};
        for (const auto& [dx, dy] : kWalls)
            if (const TerrainGrid::Cell* c = Cell(left + dx, top + dy))
                Put(static_cast<u16>(kRuinWall + ((dx + dy) & 1)), left + dx, top + dy, c->z);
        for (const auto& [dx, dy] : {std::pair{2, -2}, {-2, 2}, {7, 1}})
            if (const TerrainGrid::Cell* c = Cell(left + dx, top + dy))
                Put(kBoulder, left + dx, top + dy, c->z);
        world_.places.ruin = At(left + 2, top + 2, Cell(left + 2, top + 2)->z);
    }

    // A brook from a spring among rocks at (fromX, fromY) to a pond around (toX, toY): a
    // line of water a tile or two wide a little below the grass, sand on its banks.
    void Brook(int fromX, int fromY, int toX, int toY) {
        auto water = [&](int lx, int ly) {
            TerrainGrid::Cell* c = Cell(lx, ly);
            if (!c || InTown(lx, ly) || (c->tile >= kDirt && c->tile < kDirt + 4)) return;
            c->tile = Variant(kWater, lx, ly);
            c->z = -2;
        };
        const int steps = std::max(std::abs(toX - fromX), std::abs(toY - fromY));
        for (int i = 0; i <= steps; ++i) {
            const int lx = fromX + (toX - fromX) * i / steps;
            // A gentle wave across the line, so that it reads as a brook and not a ditch.
            const int ly = fromY + (toY - fromY) * i / steps + ((i / 4) % 3 == 1 ? 1 : 0);
            water(lx, ly);
            if (i % 3 == 0) water(lx, ly + 1);
        }
        for (int ly = toY - 3; ly <= toY + 3; ++ly)
            for (int lx = toX - 4; lx <= toX + 4; ++lx)
                if ((lx - toX) * (lx - toX) * 9 + (ly - toY) * (ly - toY) * 16 <= 144)
                    water(lx, ly);
        // The banks: sand where grass meets the water.
        for (int ly = fromY - 2; ly <= toY + 5; ++ly)
            for (int lx = fromX - 2; lx <= toX + 6; ++lx) {
                TerrainGrid::Cell* c = Cell(lx, ly);
                if (!c || !(c->tile >= kGrass && c->tile < kGrass + 4)) continue;
                bool wet = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (const TerrainGrid::Cell* n = Cell(lx + dx, ly + dy))
                            wet = wet || (n->tile >= kWater && n->tile < kWater + 4);
                if (wet) {
                    c->tile = Variant(kSand, lx, ly);
                    c->z = 0;
                }
            }
        for (const auto& [dx, dy] : {std::pair{-1, -1}, {0, -2}, {-2, 1}})
            if (const TerrainGrid::Cell* c = Cell(fromX + dx, fromY + dy))
                Put(kBoulder, fromX + dx, fromY + dy, c->z);
        world_.places.pond = At(toX, toY, -2);
    }

    int BankTop() const { return town_.y - 42; }

    // The bank north of the town: a stone house with its doorway in the south wall, a counter
    // and strongboxes inside, its sign beside the door. The banker stands before it (town.txt)
    // with the fountain and the lantern beside her, on a cobbled forecourt at their height; a
    // path joins the forecourt to the town's north gate.
    void Bank() {
        const int left = town_.x - 10, top = BankTop();
        const int right = left + 9, bottom = top + 7;
        const int doorX = left + 5;
        // The forest's edge reaches the lot: nothing of it stays.
        std::erase_if(world_.statics, [&](const StaticEntry& st) {
            return st.x >= x0_ + left - 1 && st.x <= x0_ + right + 2 && st.y >= y0_ + top - 1 &&
                   st.y <= y0_ + bottom + 5;
        });
        for (int ly = top - 1; ly <= bottom + 5; ++ly)
            for (int lx = left - 1; lx <= right + 2; ++lx) {
                const bool court = ly > bottom && lx >= left && lx <= right + 1;
                SetCell(lx, ly, court ? Variant(kCobbles, lx, ly) : Variant(kGrass, lx, ly),
                        kBankZ);
            }
        for (int ly = top; ly <= bottom; ++ly)
            for (int lx = left; lx <= right; ++lx) {
                const bool edge = lx == left || lx == right || ly == top || ly == bottom;
                if (!edge) {
                    Put(static_cast<u16>(kWoodFloor + ((lx * 3 + ly) & 3)), lx, ly, kBankZ);
                } else if (ly == bottom && lx == doorX) {
                    // The doorway, open.
                } else if ((lx == left || lx == right) && ly == top + 3) {
                    Put(kWindowWall, lx, ly, kBankZ);
                } else {
                    Put(static_cast<u16>(kStoneWall + ((lx + ly) & 3)), lx, ly, kBankZ);
                }
                Put(static_cast<u16>(kRoof + (ly - top) % 4), lx, ly, kBankZ + 20);
            }
        for (int lx = left + 2; lx <= right - 3; ++lx)
            Put(kTable, lx, top + 3, kBankZ);
        for (int lx = left + 2; lx <= right - 2; lx += 2)
            Put(kChest, lx, top + 1, kBankZ);
        Put(kWallTorch, right - 1, bottom - 1, kBankZ);
        Put(kBankSign, doorX + 2, bottom + 1, kBankZ);
        world_.places.bankDoor = At(doorX, bottom, kBankZ);
    }

    void Bridge() {
        const int rx = RiverX(pathY_);
        for (int ly = pathY_ - 1; ly <= pathY_ + 1; ++ly) {
            for (int lx = rx - 3; lx <= rx + 2; ++lx)
                Put(static_cast<u16>(kBridge + (lx & 3)), lx, ly, 0);
        }
        world_.places.bridgeMiddle = At(rx, pathY_, 0);
    }

    void Forest() {
        const Point centre{cx_ - radius_ * 55 / 100, cy_ - radius_ * 30 / 100};
        const int forestRadius = radius_ * 38 / 100;
        bool placedTree = false;
        for (int ly = centre.y - forestRadius; ly <= centre.y + forestRadius; ++ly) {
            for (int lx = centre.x - forestRadius; lx <= centre.x + forestRadius; ++lx) {
                TerrainGrid::Cell* c = Cell(lx, ly);
                if (!c || CoastMargin(lx, ly) < 8 || InTown(lx, ly) || InRiver(lx, ly)) continue;
                const s64 dx = lx - centre.x;
                const s64 dy = ly - centre.y;
                const int wobble = (Noise(lx, ly, 20, 5) - 128) * forestRadius / 512;
                if (ISqrt(dx * dx + dy * dy) > forestRadius + wobble) continue;
                if (c->tile >= kDirt && c->tile < kDirt + 4) continue;  // keep the path
                c->tile = Variant(kForest, lx, ly);
                if (GridHash(lx, ly, 23) % 7 != 0) continue;
                Put(static_cast<u16>(kTree + (GridHash(lx, ly, 29) & 3)), lx, ly, c->z);
                Put(kLeaves, lx, ly, c->z + 20);
                if (!placedTree && lx > centre.x && ly > centre.y) {
                    world_.places.tree = At(lx, ly, c->z);
                    placedTree = true;
                }
            }
        }
        // A camp fire at the forest's south-east edge, a couple of tiles south-west of the
        // forest path, which runs past it diagonally out of the town's corner.
        const int fx = town_.x - 34;
        const int fy = town_.y - 22;
        if (TerrainGrid::Cell* c = Cell(fx, fy)) {
            std::erase_if(world_.statics, [&](const StaticEntry& st) {
                return st.x == x0_ + fx && st.y == y0_ + fy;
            });
            Put(kCampFire, fx, fy, c->z);
            world_.places.campFire = At(fx, fy, c->z);
            // Torches around the fire light the dark hollow it burns in (regions.txt); they
            // stand beside the path too.
            for (const auto& [dx, dy] : {std::pair{0, -3}, {3, 0}, {0, 3}, {-3, 0}}) {
                if (TerrainGrid::Cell* t = Cell(fx + dx, fy + dy)) Put(kWallTorch, fx + dx, fy + dy, t->z);
            }
        }
        forestBox_[0] = centre.x - forestRadius;
        forestBox_[1] = centre.y - forestRadius;
        forestBox_[2] = centre.x + forestRadius + 1;
        forestBox_[3] = centre.y + forestRadius + 1;
    }

    // The town's well north of the square's middle, and the miner's vein where the rock of the
    // high hill ends south of its peak. What their cells hold comes from their graphics'
    // resource prototypes (economy_content).
    void WellAndVein() {
        Put(kWell, town_.x, town_.y - 1, 0);
        world_.places.well = At(town_.x, town_.y - 1, 0);
        const Hill& high = hills_[0];
        for (int ly = high.y; ly < high.y + high.radius; ++ly) {
            const TerrainGrid::Cell* c = Cell(high.x, ly);
            if (!c || (c->tile >= kRock && c->tile < kRock + 4)) continue;
            Put(kOreVein, high.x, ly, c->z);
            world_.places.vein = At(high.x, ly, c->z);
            break;
        }
    }

    // The cave north of the town: a chamber of cave floor walled with rock under a rock
    // ceiling, entered from the south by a tunnel two tiles wide. Its box covers whole map
    // cells (8 x 8), the cells of the cave's dark region (regions.txt), so that the light
    // changes as one steps into the tunnel's mouth. Torches on posts along the walls light it.
    void Cave() {
        const int left = town_.x + 2, top = town_.y - 45;  // the box: 16 x 16 tiles
        constexpr int kSide = 16;
        // The chamber's rows (first and last column, from the box's left), then the tunnel.
        static constexpr int kRows[][2] = {{5, 10}, {3, 12}, {2, 13}, {2, 13}, {1, 14}, {1, 14},
                                           {1, 14}, {2, 13}, {2, 13}, {3, 12}, {5, 10}};
        bool open[kSide][kSide] = {};
        for (int r = 0; r < 11; ++r)
            for (int c = kRows[r][0]; c <= kRows[r][1]; ++c)
                open[r + 1][c] = true;
        for (int r = 12; r < kSide; ++r)
            open[r][7] = open[r][8] = true;
        // Nothing of the forest's edge stays inside.
        std::erase_if(world_.statics, [&](const StaticEntry& s) {
            return s.x >= x0_ + left && s.x < x0_ + left + kSide && s.y >= y0_ + top &&
                   s.y < y0_ + top + kSide;
        });
        for (int r = 0; r < kSide; ++r) {
            for (int c = 0; c < kSide; ++c) {
                const int lx = left + c, ly = top + r;
                bool wall = false;
                for (int dr = -1; dr <= 1 && !open[r][c]; ++dr)
                    for (int dc = -1; dc <= 1; ++dc) {
                        const int nr = r + dr, nc = c + dc;
                        wall = wall ||
                               (nr >= 0 && nc >= 0 && nr < kSide && nc < kSide && open[nr][nc]);
                    }
                if (open[r][c]) {
                    SetCell(lx, ly, Variant(kCaveFloor, lx, ly), 0);
                } else if (wall) {
                    SetCell(lx, ly, Variant(kGrass, lx, ly), 0);
                    Put(static_cast<u16>(kCaveWall + ((lx * 5 + ly) & 3)), lx, ly, 0);
                } else {
                    continue;
                }
                Put(static_cast<u16>(kCaveCeiling + ((lx + ly * 3) & 3)), lx, ly, 20);
            }
        }
        // The land before the mouth meets the floor's height.
        for (int c = 5; c <= 10; ++c)
            for (int r = kSide; r < kSide + 3; ++r)
                SetCell(left + c, top + r, Variant(kGrass, left + c, top + r), 0);
        for (const auto& [c, r] : {std::pair{2, 3}, {13, 3}, {1, 7}, {14, 7}, {4, 10}, {11, 10}})
            Put(kWallTorch, left + c, top + r, 0);
        world_.places.caveMouth = At(left + 7, top + kSide, 0);
        world_.places.caveHeart = At(left + 7, top + 6, 0);
    }

    // The inn (the third house) is also the town's tavern: a long table with a bench on each
    // side, a chair at the old table and a throne in the corner for its patrons (town.txt).
    void InnSeats() {
        const int left = town_.x - 20, top = town_.y + 8;
        for (int c = 5; c <= 6; ++c) {
            Put(static_cast<u16>(kBench + 1), left + c, top + 2, 0);
            Put(kTable, left + c, top + 3, 0);
            Put(static_cast<u16>(kBench + 1), left + c, top + 4, 0);
        }
        Put(kChairs, left + 1, top + 2, 0);
        Put(kThrone, left + 7, top + 1, 0);
        world_.places.innBench = At(left + 5, top + 2, 0);
    }

    // The watchtower by the east road: a floored post whose watchman looks out through windows
    // to the north, east and west; its south wall, toward the road, is solid stone.
    void Watchtower() {
        const int cx = town_.x + 42, cy = town_.y - 7;
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const int lx = cx + dx, ly = cy + dy;
                const TerrainGrid::Cell* c = Cell(lx, ly);
                if (!c) continue;
                if (dx > -2 && dx < 2 && dy > -2 && dy < 2) {
                    Put(static_cast<u16>(kWoodFloor + ((lx * 3 + ly) & 3)), lx, ly, c->z);
                } else if (dy == 2) {
                    Put(static_cast<u16>(kStoneWall + ((lx + ly) & 3)), lx, ly, c->z);
                } else {
                    Put(kWindowWall, lx, ly, c->z);
                }
            }
        }
        if (const TerrainGrid::Cell* c = Cell(cx, cy)) world_.places.watchPost = At(cx, cy, c->z);
    }

    // The jail yard south-east of the meadow: level grass round the cells counselors send
    // players to (the named places "jail1" to "jail10"), ringed by a stone wall without a gate,
    // so that only a counselor's word brings one in or out.
    void JailYard() {
        int left = w_, top = h_, right = -1, bottom = -1;
        for (int i = 1; i <= 10; ++i) {
            Location cell;
            if (!FindNamedLocation(("jail" + std::to_string(i)).c_str(), cell)) continue;
            left = std::min(left, cell.x - x0_ - kYardMargin);
            top = std::min(top, cell.y - y0_ - kYardMargin);
            right = std::max(right, cell.x - x0_ + kYardMargin);
            bottom = std::max(bottom, cell.y - y0_ + kYardMargin);
        }
        if (left < 0 || top < 0 || right >= w_ || bottom >= h_) return;  // not on this map
        std::erase_if(world_.statics, [&](const StaticEntry& s) {
            return s.x >= x0_ + left && s.x <= x0_ + right && s.y >= y0_ + top &&
                   s.y <= y0_ + bottom;
        });
        for (int ly = top; ly <= bottom; ++ly) {
            for (int lx = left; lx <= right; ++lx) {
                SetCell(lx, ly, Variant(kGrass, lx, ly), 0);
                if (lx == left || lx == right || ly == top || ly == bottom)
                    Put(static_cast<u16>(kStoneWall + ((lx + ly) & 3)), lx, ly, 0);
            }
        }
    }

    void Regions() {
        world_.resourceRegions.push_back({"forest", x0_ + forestBox_[0], y0_ + forestBox_[1],
                                          x0_ + forestBox_[2], y0_ + forestBox_[3]});
        const Hill& high = hills_[0];
        world_.resourceRegions.push_back(
            {"hills", x0_ + high.x - high.radius, y0_ + high.y - high.radius,
             x0_ + high.x + high.radius + 1, y0_ + high.y + high.radius + 1});
        // The town's own bank (kind 1: a city).
        world_.resourceRegions.push_back(
            {"city", x0_ + town_.x - kTownHalfWidth, y0_ + town_.y - kTownHalfHeight,
             x0_ + town_.x + kTownHalfWidth + 1, y0_ + town_.y + kTownHalfHeight + 1});
        world_.resourceRegions.push_back({"meadow", x0_ + cx_ - radius_ / 4,
                                          y0_ + cy_ + radius_ / 3, x0_ + cx_ + radius_ / 4,
                                          y0_ + cy_ + radius_ / 2});
    }

    DemoWorld world_;
    int x0_, y0_, w_, h_;
    int size_, cx_, cy_, radius_;
    Hill hills_[2];
    int riverTop_;
    Point town_;
    int pathY_;
    int forestBox_[4] = {};
};

}  // namespace

DemoWorld BuildDemoWorld(int x0, int y0, int width, int height) {
    return Builder(x0, y0, width, height).Build();
}
