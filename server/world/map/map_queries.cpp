/*
 * Answers questions about height, standing room, free places and sight on the world map. The
 * standing queries share one path: CollectSurfaces lists the land, items and statics of a tile as
 * slabs with move flags, and CanExistAt, FindGoodZ and GetStandRange judge that list. The
 * settling, dropping and spot searches build on FindGoodZ and take kNoZ to mean that there is no
 * room. Sight goes its own way and tests tile flags along two parallel rays. Between calls the map
 * object keeps a corner buffer, an order of ring sides and a settling flag, so the methods that
 * change these are not const.
 */
#include "server/world/map/map_queries.h"

#include <algorithm>
#include <cstdlib>

#include "platform/random.h"
#include "server/world/items/item.h"
#include "server/world/map/sector_grid.h"
#include "server/world/map/tile_data.h"

CWorldMap g_worldMap;

namespace {
// Corners by direction >> 1: (1, 0), (1, 1), (0, 1), (0, 0).
constexpr int kCornerOffsets[4][2] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
// Either bit makes a surface something to stand on; FindGoodZ then applies a different reach test
// to each.
constexpr u32 kStandBits = kMoveSurface | kMoveBridge;
// Heights and z bounds past this answer as this does (z is 16-bit): kept within it, the z
// arithmetic below never leaves the int range, whatever a script passes.
constexpr int kZSpan = 1 << 17;
int ClampZ(int v) {
    return std::clamp(v, -kZSpan, kZSpan);
}
// The k-th place (1 - r .. r) of a side (0-3) of the ring of radius r around the start.
Location RingPlace(const Location& start, int side, int r, int k) {
    // Each side holds 2r places and leaves one corner to its neighbour, so the four sides cover
    // the 8r tiles of the ring once each. For r = 1, side 0 gives (0, -1) and (1, -1), and side 1
    // goes on with (1, 0) and (1, 1).
    const int places[4][2] = {{start.x + k, start.y - r},
                              {start.x + r, start.y + k},
                              {start.x - k, start.y + r},
                              {start.x - r, start.y - k}};
    return Location(places[side][0], places[side][1], start.z);
}

}  // namespace

// One stands halfway up a bridge: base 0 and height 10 give 5. Land has no object and so uses its
// full height whatever its flags.
int MapSurface::Top() const {
    if (object && (flags & kMoveBridge)) return z + height / 2;
    return z + height;
}

// ---------------------------------------------------------------- terrain

int CWorldMap::GetCornerZ(int x, int y) const {
    const TerrainEntry* entry = g_sectorGrid.TerrainAt(x, y);
    return entry ? entry->z : 0;
}

int CWorldMap::GetTerrainTileAt(int x, int y) const {
    const TerrainEntry* entry = g_sectorGrid.TerrainAt(x, y);
    return entry ? entry->tile : 0;
}

// Averages the diagonal whose ends differ less, and the one through the tile's own corner on a
// tie. Corners a = 0, b = 10, c = 2, d = 20 differ by 2 and 10, so the answer is (0 + 2) >> 1 = 1.
// The shift rounds down for negative sums too.
int CWorldMap::GetElevation(int x, int y) const {
    // On the last row or column the neighbouring corners lie off the grid and would read as 0, so
    // the tile's own corner is used alone.
    if (!g_sectorGrid.Contains(x + 1, y + 1)) return GetCornerZ(x, y);
    const int a = GetCornerZ(x, y);
    const int b = GetCornerZ(x + 1, y);
    const int c = GetCornerZ(x + 1, y + 1);
    const int d = GetCornerZ(x, y + 1);
    if (std::abs(a - c) > std::abs(b - d)) return (b + d) >> 1;
    return (a + c) >> 1;
}

int CWorldMap::GetLowestCornerZ(int x, int y) const {
    if (!g_sectorGrid.Contains(x + 1, y + 1)) return GetCornerZ(x, y);
    return std::min(
        {GetCornerZ(x, y), GetCornerZ(x + 1, y), GetCornerZ(x + 1, y + 1), GetCornerZ(x, y + 1)});
}

// An odd direction points at a corner and gets that corner's height; an even one points at an edge
// and gets the mean of its two ends. Direction 2 takes (1, 1) and (1, 0), the east edge.
int CWorldMap::GetTerrainZTowards(const Location& at, int direction) const {
    if (!g_sectorGrid.Contains(at.x + 1, at.y + 1)) return GetCornerZ(at.x, at.y);
    direction &= 7;
    const int* corner = kCornerOffsets[direction >> 1];
    const int first = GetCornerZ(at.x + corner[0], at.y + corner[1]);
    if (direction & 1) return first;
    // For direction 0 the index is -1 before the mask, which wraps it to 3, the tile's own corner.
    const int* other = kCornerOffsets[((direction - 1) >> 1) & 3];
    const int second = GetCornerZ(at.x + other[0], at.y + other[1]);
    return (first + second) >> 1;
}

// The heights go round the tile from its own corner. The returned buffer belongs to the map and is
// overwritten by the next call, so copy it to keep it.
const int* CWorldMap::GetCornerHeights(int x, int y) {
    cornerHeights_[0] = GetCornerZ(x, y);
    cornerHeights_[1] = GetCornerZ(x + 1, y);
    cornerHeights_[2] = GetCornerZ(x + 1, y + 1);
    cornerHeights_[3] = GetCornerZ(x, y + 1);
    return cornerHeights_;
}

bool CWorldMap::IsInvalidTerrainAt(const Location& at) const {
    return IsInvalidTerrainTile(GetTerrainTile(at));
}

// ---------------------------------------------------------------- surfaces

void CWorldMap::CollectSurfaces(std::vector<MapSurface>& out, const Location& at, int moveType,
                                const CBaseObject* mover, int terrainZOffset) const {
    // A place without a cell yields an empty list, which CanExistAt answers like a tile with
    // nothing on it.
    const SectorCell* cell = g_sectorGrid.GetCell(g_sectorGrid.CellIndexOf(at));
    if (!cell) return;
    const int tile = GetTerrainTileAt(at.x, at.y);
    // With a mover, the mover classifies each surface; moveType decides only when there is none.
    const u32 landFlags =
        mover ? mover->GetLandMoveClass(tile) : GetLandMoveClassFor(tile, moveType);
    if (landFlags) {
        // Land becomes a slab from its lowest corner up to its elevation, so Top() gives the
        // elevation plus the offset. It is pushed before any object, and GetStandRange relies on
        // finding it first.
        const int lowest = GetLowestCornerZ(at.x, at.y);
        const int elevation = GetElevation(at.x, at.y);
        out.push_back({landFlags, static_cast<s16>(lowest + terrainZOffset),
                       static_cast<s16>(elevation - lowest), nullptr});
    }
    VisitObjectsOnTile(*cell, at.x, at.y, [&](CItem* item) {
        const u32 flags = mover ? mover->GetMoveClassDefault(*item) : item->GetMoveClass(moveType);
        if (flags)
            out.push_back(
                {flags, item->GetLocation().z, static_cast<s16>(item->GetHeight()), item});
        // False lets the visit go on to the next item, so all of them are collected.
        return false;
    });
    for (const CStaticObject* s = cell->statics; s; s = s->next) {
        const Location& l = s->GetLocation();
        // A cell covers 8 by 8 tiles and its statics form one list, so those of other tiles must
        // be skipped.
        if (l.x != at.x || l.y != at.y) continue;
        const u32 flags = mover ? mover->GetMoveClassDefault(*s) : s->GetMoveClass(moveType);
        if (!flags) continue;
        s16 z = l.z;
        if ((moveType == 3 || moveType == 4) && s->GetType() == 6038 && z == -1) z = -5;
        out.push_back({flags, z, static_cast<s16>(s->GetHeight()), s});
    }
}

// Answers 0 when something blocks the body, else kExistFits joined with bits that tell whether a
// surface is there and whether the place is exactly on its top.
int CWorldMap::CanExistAt(const Location& at, int height, int moveType, const CBaseObject* mover,
                          int terrainZOffset, const CBaseObject* excluded) const {
    height = ClampZ(height);
    std::vector<MapSurface> surfaces;
    CollectSurfaces(surfaces, at, moveType, mover, terrainZOffset);
    int answer = kExistFits;
    for (const MapSurface& s : surfaces) {
        if (excluded && s.object == excluded) continue;
        // Touching is not overlapping: for a body from 10 to 26, a blocker whose top is 10 or
        // whose base is 26 leaves it free, while a base of 25 blocks.
        if ((s.flags & kMoveBlocking) && s.z < at.z + height && s.Top() > at.z) return 0;
        if (s.flags & kMoveSurface) {
            answer |= kExistSurfaceThere;
            if (s.Top() == at.z) answer |= kExistOnSurfaceTop;
        }
    }
    return answer;
}

// Walks the blockers upwards and, in each gap that is tall enough, looks for the standing height
// nearest to the wanted z. With height 16, ground at 0 and a blocking floor from 20 to 22, a
// wanted z of 0 finds the ground, as 20 - 0 leaves room, and the floor's top at 22 loses by
// distance.
int CWorldMap::FindGoodZ(const Location& at, int low, int high, int height, int moveType,
                         const CBaseObject* mover, int terrainZOffset) const {
    if (!g_sectorGrid.Contains(at.x, at.y)) return kNoZ;
    low = ClampZ(low);
    high = ClampZ(high);
    height = ClampZ(height);
    std::vector<MapSurface> list;
    CollectSurfaces(list, at, moveType, mover, terrainZOffset);
    // The gap search needs the slabs ordered by base. The stable sort keeps equal ones in the
    // order of collection, so the result does not vary.
    std::stable_sort(list.begin(), list.end(), [](const MapSurface& a, const MapSurface& b) {
        if (a.z != b.z) return a.z < b.z;
        return a.height < b.height;
    });
    // A ceiling at 128 closes the last gap; without it the room above the topmost blocker would
    // not be examined.
    list.push_back({kMoveBlocking, 128, 128, nullptr});
    int z = at.z;
    if (z < low) z = low;
    int best = kNoZ;
    int bestDistance = 1000000;
    // Measures the gap from low or from the highest blocker so far. It limits the gap only: a
    // surface below low can still be the answer, so callers that need a strict bound must test the
    // result.
    int floor = low;
    int highestTop = kNoZ;
    for (size_t i = 0; i < list.size(); ++i) {
        const MapSurface& b = list[i];
        if (!(b.flags & kMoveBlocking)) continue;
        if (b.z - floor >= height) {
            // Runs down from the blocker over the slabs sorted before it.
            for (size_t j = i; j-- > 0;) {
                const MapSurface& s = list[j];
                if (!(s.flags & kStandBits)) continue;
                int t = s.Top();
                // A top below that of a lower blocker is buried in it, and one too close to the
                // blocker above leaves no headroom.
                if (t < highestTop || b.z - t < height) continue;
                // A bridge is in reach when its base is, so its top, and with it the answer, may
                // lie above high.
                const bool fits = (t <= high && (s.flags & kMoveSurface)) ||
                                  ((s.flags & kMoveBridge) && s.z <= high);
                if (!fits) continue;
                int distance;
                if (t > z) {
                    distance = t - z;
                } else if (moveType == kMoveTypeFlying) {
                    // A flyer stays at the wanted z if it fits under the blocker, else it sinks
                    // until it just does: z 10, height 16 and a blocker at 20 give 4.
                    if (z + height <= b.z) {
                        t = z;
                        distance = 0;
                    } else {
                        t = b.z - height;
                        distance = z - t;
                    }
                } else {
                    distance = z - t;
                }
                // The strict comparison keeps the candidate found first when two are equally far
                // away.
                if (distance < bestDistance) {
                    best = t;
                    bestDistance = distance;
                }
            }
        }
        const int top = b.Top();
        if (top > floor) floor = top;
        if (top > highestTop) highestTop = top;
    }
    return best;
}

// Works out the heights that count as underfoot for someone standing at the place; SettleObjectZ
// passes the result to FindGoodZ as its bounds. An empty list leaves low at kNoZ and high at the
// place's own z.
void CWorldMap::GetStandRange(int& low, int& high, const Location& at, int direction, int moveType,
                              const CBaseObject* mover, StandTerrain from) const {
    std::vector<MapSurface> list;
    CollectSurfaces(list, at, moveType, mover, 0);
    low = kNoZ;
    high = at.z;
    if (list.empty()) return;
    const MapSurface& terrain = list[0];
    // Land above the feet is left out, so someone below ground is not given the ground's height.
    if ((terrain.flags & kMoveSurface) && terrain.Top() <= at.z) {
        const int t = from == StandTerrain::kTowardsDirection
                          ? GetTerrainZTowards(at, direction & 7)
                          : GetElevation(at.x, at.y);
        low = std::max(low, t);
        high = std::max(high, t);
    }
    for (size_t i = 1; i < list.size(); ++i) {
        const MapSurface& s = list[i];
        if ((s.flags & kMoveBlocking) && s.Top() <= at.z) low = std::max(low, s.Top());
        // Standing at the middle of a bridge puts both its ends in range: base 0 and height 10,
        // stood on at 5, lower low to at most 0 and raise high to at least 10.
        if ((s.flags & kMoveBridge) && s.Top() == at.z) {
            high = std::max(high, s.z + s.height);
            low = std::min(low, static_cast<int>(s.z));
        }
    }
}

int CWorldMap::StandingHeightAt(int x, int y) const {
    // Starts from the mean of two opposite corners; objects can only raise it, and mobiles are
    // passed over.
    int height = (GetCornerZ(x + 1, y) + GetCornerZ(x, y + 1)) / 2;
    const SectorCell* cell = g_sectorGrid.GetCell(g_sectorGrid.CellIndexAt(x, y));
    auto raise = [&](const CBaseObject& object) {
        const Location& l = object.GetLocation();
        if (l.x == x && l.y == y) height = std::max(height, l.z + object.GetHeight());
    };
    if (cell) {
        for (CItem* item = cell->objects; item; item = item->GetNextSibling())
            if (!item->IsMobile()) raise(*item);
        for (const CStaticObject* s = cell->statics; s; s = s->next)
            raise(*s);
    }
    return height == -127 ? 0 : height;
}

int CWorldMap::GetFloorZ(const Location& at) const {
    int r = kNoZ;
    const SectorCell* cell = g_sectorGrid.GetCell(g_sectorGrid.CellIndexOf(at));
    auto consider = [&](const CBaseObject& object) {
        const Location& l = object.GetLocation();
        if (l.x != at.x || l.y != at.y) return;
        const u32 flags = object.GetObjectFlags();
        const int height = object.GetHeight();
        int t;
        if (flags & kTileBridge) {
            t = l.z + height / 2;
        } else {
            // Something that is neither bridge nor surface still counts as floor when it is less
            // than 2 high.
            if (!(flags & kTileSurface) && height >= 2) return;
            t = l.z + height;
        }
        // Only tops at or below the given z compete, and the highest of them wins.
        if (r < t && t <= at.z) r = t;
    };
    if (cell) {
        for (CItem* item = cell->objects; item; item = item->GetNextSibling())
            consider(*item);
        for (const CStaticObject* s = cell->statics; s; s = s->next)
            consider(*s);
    }
    const int e = GetElevation(at.x, at.y);
    // An object's floor counts if it is at or above the land, or if the place itself is below the
    // land. With land at 0 and a floor at -10, z -5 answers -10, while z 5 answers 0.
    if (r != kNoZ && (at.z < e || r >= e)) return r;
    return e;
}

// Only computes the height: the object returns to its old place, and moving it to z is left to the
// caller.
bool CWorldMap::SettleObjectZ(CBaseObject* object, int& z, int height) {
    z = kNoZ;
    if (!object) return false;
    const Location at = object->GetWorldLocation();
    const int moveType = object->GetMoveType();
    // The former flag is restored rather than cleared, so a nested call does not end the outer
    // one's settling.
    const bool saved = settling_;
    settling_ = true;
    // The object must be off the map while the surfaces are collected, or it would be found as its
    // own floor or obstacle. Its location and move type are read before that.
    object->RemoveFromWorldQuiet();
    int low = kNoZ;
    int high = at.z;
    GetStandRange(low, high, at, 0, moveType, object, StandTerrain::kElevation);
    z = FindGoodZ(at, low, high, height, moveType, nullptr, 0);
    object->PlaceInWorldQuiet(at);
    settling_ = saved;
    return z != kNoZ;
}

bool CWorldMap::DropCheck(Location& at, int& z, int height) const {
    if (!g_sectorGrid.Contains(at.x, at.y)) return false;
    // The bounds take in the whole height range, so a drop may land far above or below. The result
    // goes to z alone; at keeps its own.
    z = FindGoodZ(at, -128, 128, height, 1, nullptr, 0);
    return z != kNoZ;
}

// ---------------------------------------------------------------- spots

bool CWorldMap::FindGoodSpotNearWithElev(Location& at, int low, int high, int minDistance,
                                         int maxDistance, int height, int moveType,
                                         const CBaseObject* mover) {
    // The rings are measured from this copy, because at is overwritten with each place tried.
    const Location start = at;
    // Caps the calls to FindGoodZ; places off the grid are passed over without being charged.
    int placesLeft = kMaxSpotSearchPlaces;
    if (minDistance <= 0) {
        if (!g_sectorGrid.Contains(start.x, start.y)) return false;
        --placesLeft;
        const int z = FindGoodZ(start, low, high, height, moveType, mover, 0);
        if (z != kNoZ) {
            at.z = static_cast<s16>(z);
            return true;
        }
        minDistance = 1;
    }
    // Shuffles which side is tried first. The order is kept between calls, so each shuffle starts
    // from the last one.
    for (int i = 0; i < 4; ++i)
        std::swap(sideOrder_[i], sideOrder_[platform::Rand() & 3]);
    // Only the part of a ring that crosses the grid is looked at: a start far outside it
    // would otherwise walk millions of places that cannot hold a spot. The order of the places
    // looked at is kept, so the same spot is found.
    const int x1 = g_sectorGrid.GetX0(), y1 = g_sectorGrid.GetY0();
    const int x2 = x1 + g_sectorGrid.GetColumns() * 8 - 1;
    const int y2 = y1 + g_sectorGrid.GetRows() * 8 - 1;
    // The ring distance from the start to the grid, 0 when the start is inside; smaller rings
    // cannot touch it.
    const int nearest = std::max({x1 - start.x, start.x - x2, y1 - start.y, start.y - y2, 0});
    maxDistance = std::min(maxDistance, g_sectorGrid.FarthestTileDistance(start.x, start.y));
    for (int r = std::max(minDistance, nearest); r <= maxDistance && placesLeft > 0; ++r) {
        // The steps k at which each side of the ring is inside the grid, joined.
        int kLow = r + 1, kHigh = -r;
        auto join = [&](bool sideInGrid, int low, int high) {
            if (!sideInGrid) return;
            kLow = std::min(kLow, low);
            kHigh = std::max(kHigh, high);
        };
        // Turns the grid's bounds into steps by solving RingPlace for k. Sides 0 and 1 add k to
        // the start; sides 2 and 3 subtract it, which swaps the bounds. The joined range may be
        // too wide for a single side, so Contains is still needed below.
        join(start.y - r >= y1, x1 - start.x, x2 - start.x);
        join(start.x + r <= x2, y1 - start.y, y2 - start.y);
        join(start.y + r <= y2, start.x - x2, start.x - x1);
        join(start.x - r >= x1, start.y - y2, start.y - y1);
        for (int k = std::max(1 - r, kLow); k <= std::min(r, kHigh) && placesLeft > 0; ++k) {
            // All four sides are tried at one k before the next, so a ring is not walked side by
            // side.
            for (int side : sideOrder_) {
                at = RingPlace(start, side, r, k);
                if (!g_sectorGrid.Contains(at.x, at.y)) continue;
                if (placesLeft == 0) break;
                --placesLeft;
                const int z = FindGoodZ(at, low, high, height, moveType, mover, 0);
                if (z != kNoZ) {
                    at.z = static_cast<s16>(z);
                    return true;
                }
            }
        }
    }
    // A failed search leaves the place at the last one of the whole walk.
    if (minDistance <= maxDistance) at = RingPlace(start, sideOrder_[3], maxDistance, maxDistance);
    return false;
}

bool CWorldMap::FindRandomSpotInRect(Location& out, const Location& cornerA,
                                     const Location& cornerB, int density, int height, int moveType,
                                     const CBaseObject* mover, const SpotFilter& filter) const {
    if (!g_sectorGrid.Contains(cornerA.x, cornerA.y) ||
        !g_sectorGrid.Contains(cornerB.x, cornerB.y)) {
        return false;
    }
    const Location a(std::min(cornerA.x, cornerB.x), std::min(cornerA.y, cornerB.y),
                     std::min(cornerA.z, cornerB.z));
    const Location b(std::max(cornerA.x, cornerB.x), std::max(cornerA.y, cornerB.y),
                     std::max(cornerA.z, cornerB.z));
    const int w = b.x - a.x + 1;
    const int h = b.y - a.y + 1;
    // Density counts tries per 256 tiles: 16 by 16 tiles at 128 give 128 + 1 = 129. The added one
    // ensures a try even at density 0, and 64 bits keep the product from overflowing.
    const s64 tries = ((static_cast<s64>(w) * h * std::max(density, 0)) >> 8) + 1;
    for (s64 i = 0; i < tries; ++i) {
        const int dy = platform::Rand() % h;
        const int dx = platform::Rand() % w;
        Location candidate = a + Location(dx, dy, 0);
        const int z = FindGoodZ(candidate, a.z, b.z, height, moveType, mover, 0);
        // FindGoodZ may answer below its low bound or, for a bridge, above its high one, so the
        // box is enforced here.
        if (z == kNoZ || z < a.z || z > b.z) continue;
        candidate.z = static_cast<s16>(z);
        // An empty filter accepts any spot. out is written only on success.
        if (!filter || filter(candidate)) {
            out = candidate;
            return true;
        }
    }
    return false;
}

// Appends to out without clearing it and returns how many were added by this call. The height test
// looks at an item's base, with both limits included.
int CWorldMap::CollectObjectsAt(int x, int y, int zLow, int zHigh, std::vector<CItem*>& out,
                                const ObjectFilter& filter) const {
    const SectorCell* cell = g_sectorGrid.GetCell(g_sectorGrid.CellIndexAt(x, y));
    if (!cell) return 0;
    int count = 0;
    for (CItem* item = cell->objects; item; item = item->GetNextSibling()) {
        const Location& l = item->GetLocation();
        if (l.x != x || l.y != y || l.z < zLow || l.z > zHigh) continue;
        if (filter && !filter(item)) continue;
        out.push_back(item);
        ++count;
    }
    return count;
}

CItem* CWorldMap::FindDoorAt(const Location& at, int zLow, int zHigh) const {
    std::vector<CItem*> found;
    CollectObjectsAt(at.x, at.y, zLow, zHigh, found, nullptr);
    for (CItem* item : found) {
        if (item->IsDynamic() && item->IsDoor()) return item;
    }
    return nullptr;
}

// ---------------------------------------------------------------- sight

bool CWorldMap::IsBlockedAt(const Location& at, const SightBlockTest& test) const {
    const SectorCell* cell = g_sectorGrid.GetCell(g_sectorGrid.CellIndexOf(at));
    if (!cell) return false;
    auto blocks = [&](const CBaseObject& object) {
        const Location& l = object.GetLocation();
        if (l.x != at.x || l.y != at.y) return false;
        if (!(object.GetObjectFlags() & test.mask)) return false;
        // The object must start below the top of the tested span and end above its bottom. One
        // whose base is exactly at the top does not block.
        return l.z < test.top && at.z < l.z + object.GetHeight();
    };
    if (VisitObjectsOnTile(*cell, at.x, at.y, [&](const CItem* item) { return blocks(*item); }))
        return true;
    for (const CStaticObject* s = cell->statics; s; s = s->next) {
        if (blocks(*s)) return true;
    }
    return false;
}

bool CWorldMap::HasLineOfSight(const Location& from, const Location& to,
                               SightBlockers blockers) const {
    // Sight never passes through the ground: if one end is below its land and the other is not,
    // the answer is no.
    const bool fromAbove = from.z >= GetElevation(from.x, from.y);
    const bool toAbove = to.z >= GetElevation(to.x, to.y);
    if (fromAbove != toAbove) return false;
    u32 mask = 0;
    if (blockers & kSightWalls) mask |= kTileWall | kTileNoShoot;
    if (blockers & kSightImpassable) mask |= kTileImpassable;
    const int dx = to.x - from.x;
    const int dy = to.y - from.y;
    const int dz = to.z - from.z;
    const int n = std::max(std::abs(dx), std::abs(dy));
    const int zmax = std::max(from.z, to.z);
    const int zmin = std::min(from.z, to.z);
    // With no tile between the ends, only height can hide them. From a difference of 16 on, the
    // columns at both ends are tested over the whole span.
    if (n <= 1) {
        if (std::abs(dz) < 16) return true;
        const SightBlockTest test{zmax, mask};
        if (IsBlockedAt(Location(from.x, from.y, zmin), test)) return false;
        if (n == 1 && IsBlockedAt(Location(to.x, to.y, zmin), test)) return false;
        return true;
    }
    // Steps are in 1/65536 of a tile, so dx 5 and dy 2 give 65536 and 26214. Height is spread over
    // n - 1, the number of steps the loop takes, and n is at least 2 here.
    const s64 sx = (static_cast<s64>(dx) * 65536) / n;
    const s64 sy = (static_cast<s64>(dy) * 65536) / n;
    const s64 sz = (static_cast<s64>(dz) * 65536) / (n - 1);
    s64 z = static_cast<s64>(from.z) * 65536 + 0x8000;
    // Places two parallel rays a quarter step to either side of the line, with 0x8000 moving them
    // to tile centres. Looking due east they run 0.25 above and 0.25 below the middle of the row
    // in y.
    s64 ax = static_cast<s64>(from.x) * 65536 + (sy >> 2) + 0x8000;
    s64 ay = static_cast<s64>(from.y) * 65536 + 0x8000 - (sx >> 2);
    s64 bx = ax - (sy >> 1);
    s64 by = ay + (sx >> 1);
    bool aliveA = true;
    bool aliveB = true;
    // The steps stop one short of the target, so the tiles of both ends are not examined.
    for (int step = 0; step < n - 1; ++step) {
        ax += sx;
        ay += sy;
        bx += sx;
        by += sy;
        const int pointZ = static_cast<int>(z >> 16);
        z += sz;
        const int newZ = static_cast<int>(z >> 16);
        bool examined = false;
        int lastX = 0, lastY = 0;
        bool lastResult = true;
        auto examine = [&](s64 rx, s64 ry, bool& alive) {
            const int tx = static_cast<int>(rx >> 16);
            const int ty = static_cast<int>(ry >> 16);
            // Both rays often fall on the same tile in a step, and the first one's result is then
            // reused.
            if (examined && tx == lastX && ty == lastY) {
                alive = lastResult;
                return;
            }
            bool clear = true;
            // Land with this flag stops a ray at any height and whatever blockers were asked for.
            if (GetTileData().LandFlags(GetTerrainTileAt(tx, ty)) & kTileBackground) {
                clear = false;
            } else {
                int lo = std::min(pointZ, newZ);
                int hi = std::max(pointZ, newZ);
                // Widens the step's span by one, but never past the heights of the two ends. A
                // level line therefore stays a single height.
                if (lo > zmin) --lo;
                if (hi < zmax) ++hi;
                if (IsBlockedAt(Location(tx, ty, lo), SightBlockTest{hi, mask})) clear = false;
            }
            examined = true;
            lastX = tx;
            lastY = ty;
            lastResult = clear;
            alive = clear;
        };
        // A ray once blocked stays blocked, and sight fails only when both are, so an obstacle
        // touching one ray does not hide the target.
        if (aliveA) examine(ax, ay, aliveA);
        if (aliveB) examine(bx, by, aliveB);
        if (!aliveA && !aliveB) return false;
    }
    return true;
}

// The largest of the three differences, with 11 units of height counting as one tile: 30 units
// apart make 2, and fewer than 11 make 0.
int CWorldMap::Distance3D(const Location& a, const Location& b) {
    return std::max({std::abs(a.x - b.x), std::abs(a.y - b.y), std::abs(a.z - b.z) / 11});
}

bool ItemCanSee(const CItem& from, const CItem& to, SightBlockers blockers) {
    // Sight runs between the middles of the two items, so one of height 16 looks from 8 above its
    // base.
    const Location a = from.GetWorldLocation() + Location(0, 0, from.GetHeight() / 2);
    const Location b = to.GetWorldLocation() + Location(0, 0, to.GetHeight() / 2);
    return g_worldMap.HasLineOfSight(a, b, blockers);
}
