/*
 * Reads terrain from the map file and keeps the world around the map centre filled with land
 * objects and statics. Recenter and Move set the centre and then call RefreshView, which recentres
 * the cell grid, reloads statics when the block window has moved, makes missing land and updates
 * the level cut. On the surface, coordinates wrap at 5120 by 4096; objects keep positions near the
 * centre, even negative ones, while land lookups use the wrapped position. The remaining functions
 * answer height, sight and distance questions.
 */
#include "client/world/map/client_map.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "client/data/cache/data_file_cache.h"
#include "client/data/tables/hue_table.h"
#include "client/data/tables/tile_data.h"
#include "client/world/map/land_objects.h"
#include "client/world/objects/cell_grid.h"
#include "client/world/objects/client_world.h"
#include "core/byte_order.h"

namespace {

constexpr int kBlocksPerColumn = 512;
constexpr int kBlocksPerRow = 768;

// The map cell's 3 bytes, or null when the map file does not hold its block.
const u8* MapCell(int x, int y) {
    // Blocks of 8 by 8 cells are numbered down the columns. Cell (100, 50) is in block 12 * 512 +
    // 6 = 6150; inside it, 4 leading bytes, row 2 and column 4 give offset 4 + 48 + 12 = 64. A
    // cell holds a 16-bit tile and then a signed height.
    const s32 block = (x >> 3) * kBlocksPerColumn + (y >> 3);
    const u8* b = TheDataCache().GetIndexEntry(kFileMap, block);
    if (!b) return nullptr;
    return b + 4 + (y & 7) * 24 + (x & 7) * 3;
}

}  // namespace

CClientMap& TheClientMap() {
    static CClientMap map;
    return map;
}

CClientMap::CClientMap() {
    slots.fill(-1);
}

void CClientMap::Reset() {
    // This impossible window makes the next RefreshStatics load again instead of returning early.
    windowBx = windowBy = -9999;
    slots.fill(-1);
    mapNumber = -1;
    SweepAllCells();
}

void CClientMap::SetMapNumber(int n) {
    if (n == mapNumber) return;
    radarBlocks[0] = area[0] >> 3;
    radarBlocks[1] = (area[0] + area[2]) >> 3;
    radarBlocks[2] = area[1] >> 3;
    radarBlocks[3] = (area[1] + area[3]) >> 3;
    mapNumber = n;
}

int CClientMap::GetLandTile(int x, int y) const {
    // Off the map the answer has its top bit set, which MakeLand masks away; a block that cannot
    // be read gives 0.
    if (x < 0 || y < 0 || x >= width || y >= height) return 0x8001;
    const u8* c = MapCell(x, y);
    return c ? LoadLe16(c) : 0;
}

int CClientMap::GetCellZ(int x, int y) const {
    // Wraps by one map size at most; a coordinate still outside after that answers 0.
    if (x < 0)
        x += width;
    else if (x >= width)
        x -= width;
    if (y < 0)
        y += height;
    else if (y >= height)
        y -= height;
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const u8* c = MapCell(x, y);
    return c ? s8(c[2]) : 0;
}

const s8* CClientMap::GetCornerHeights(int x, int y) {
    // Cells past the world's edge answer 0 at every corner; so does a corner whose own cell
    // lies past it (the east and south edges).
    auto at = [&](int cx, int cy) -> s8 {
        if (cx < 0 || cy < 0 || cx >= width || cy >= height) return 0;
        const u8* c = MapCell(cx, cy);
        return c ? s8(c[2]) : 0;
    };
    if (x < 0 || y < 0 || x >= width || y >= height) {
        std::memset(corners_, 0, sizeof corners_);
    } else {
        // The corners are the heights of the cell itself and its east, south-east and south
        // neighbours, in that order, so adjoining cells agree on the corners they share.
        corners_[0] = at(x, y);
        corners_[1] = at(x + 1, y);
        corners_[2] = at(x + 1, y + 1);
        corners_[3] = at(x, y + 1);
    }
    return corners_;
}

bool CClientMap::IsFlatArea(int x, int y, int z) const {
    // These 4 by 4 cells supply the corners of the 3 by 3 cells around (x, y), the same heights
    // MakeLand gathers for corner lights.
    for (int cy = y - 1; cy <= y + 2; ++cy) {
        for (int cx = x - 1; cx <= x + 2; ++cx) {
            if (cx < 0 || cy < 0 || cx >= width || cy >= height) return true;
            const u8* c = MapCell(cx, cy);
            if ((c ? s8(c[2]) : 0) != z) return false;
        }
    }
    return true;
}

void CClientMap::Recenter(int x, int y, int z, int n) {
    TheWorldHooks().InvalidateWorldView();
    // An x of -1 changes the map number alone: the centre stays and the view is not refreshed.
    if (x != -1) {
        centreX = x;
        centreY = y;
        centreZ = z;
    }
    SetMapNumber(n);
    if (!playerOutOfWorld && x != -1) {
        RefreshView();
        TheWorldHooks().DeleteMovingEffects();
    }
}

void CClientMap::Move(int dx, int dy, int z) {
    const int oldX = centreX;
    centreX += dx;
    centreY += dy;
    // Wrapping applies only if the step began on the surface. From x 5119 a step east gives 5120,
    // which becomes 0; the objects shift by -5120 too, so one at 5119 lands at -1, still next to
    // the centre.
    if (oldX < kClientSurfaceWidth) {
        if (centreX > 5119) {
            centreX -= kClientSurfaceWidth;
            ShiftObjects(-kClientSurfaceWidth, 0);
        }
        if (centreX < 0) {
            centreX += kClientSurfaceWidth;
            ShiftObjects(kClientSurfaceWidth, 0);
        }
        if (centreY > 4095) {
            centreY -= kClientSurfaceHeight;
            ShiftObjects(0, -kClientSurfaceHeight);
        }
        if (centreY < 0) {
            centreY += kClientSurfaceHeight;
            ShiftObjects(0, kClientSurfaceHeight);
        }
    }
    centreZ = z;
    if (!playerOutOfWorld) RefreshView();
}

// Moves the objects linked in the grid by the same amount as the wrapped centre, so their distance
// from it is unchanged, then links them again under their new coordinates.
void CClientMap::ShiftObjects(int dx, int dy) {
    TheWorldHooks().InvalidateWorldView();
    for (int row = 0; row < 64; ++row) {
        for (int column = 0; column < 64; ++column) {
            for (CDisplayObject* o = CellHead(column, row); o; o = o->cellNext) {
                o->loc.x = s16(o->loc.x + dx);
                o->loc.y = s16(o->loc.y + dy);
            }
            // Re-place every object once: take the list as it stands, since placing a figure
            // makes new band slices in other cells (and destroys the old ones).
            std::vector<CDisplayObject*> list;
            for (CDisplayObject* o = CellHead(column, row); o; o = o->cellNext) {
                if (!o->IsSpriteSlice()) list.push_back(o);
            }
            for (CDisplayObject* o : list) {
                o->RemoveFromCell();
                o->PlaceInCell();
            }
        }
    }
}

void CClientMap::MakeLand(int x, int y) {
    int lx = x, ly = y, tile;
    const s8* c;
    // Beyond the surface nothing wraps: positions outside x 5120-6143 and y 0-4095 get tile 580
    // instead of a map lookup.
    if (centreX >= kClientSurfaceWidth) {
        tile = (x < 5120 || x > 6143 || y < 0 || y > 4095) ? 580 : GetLandTile(x, y) & 0x7FFF;
        c = GetCornerHeights(x, y);
    } else {
        // Only the lookup position wraps; the object keeps x and y. With the centre at 2, cell -5
        // reads the map at 5115 but is placed at -5, beside its neighbours.
        if (lx < 0)
            lx += kClientSurfaceWidth;
        else if (lx > 5119)
            lx -= kClientSurfaceWidth;
        if (ly < 0)
            ly += kClientSurfaceHeight;
        else if (ly > 4095)
            ly -= kClientSurfaceHeight;
        tile = GetLandTile(lx, ly) & 0x7FFF;
        c = GetCornerHeights(lx, ly);
    }
    const LandTileRecord& record = TheClientTileData().Land(tile);
    s8 corners[4];
    // The heights are copied out because GetCornerHeights reuses one buffer, and the loop below
    // calls it nine more times.
    std::memcpy(corners, c, 4);
    CDisplayObject* land;
    // A level tile is still drawn textured when a nearby height differs, since its corner lights
    // depend on the cells around it. Tiles without a texture are flat whatever their heights.
    if (record.texture == 0 || (corners[0] == corners[1] && corners[1] == corners[2] &&
                                corners[2] == corners[3] && IsFlatArea(lx, ly, corners[0]))) {
        land = LandTile::Allocate(tile, ClientLocation{s16(x), s16(y), corners[0]});
    } else {
        const int z = (corners[0] + corners[1] + corners[2] + corners[3]) >> 2;
        TexturedLandTile* textured =
            TexturedLandTile::Allocate(tile, ClientLocation{s16(x), s16(y), s16(z)}, corners);
        s8 nine[9][4];
        // Filled row by row from the north-west, so the cell itself is at index 4.
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                std::memcpy(nine[j * 3 + k], GetCornerHeights(lx + k - 1, ly + j - 1), 4);
        textured->SetCornerLights(nine);
        land = textured;
    }
    land->PlaceInCell();
}

void CClientMap::RefreshStatics() {
    // Six blocks cover the 37 cells at any alignment: at most 7 cells before the first one plus 37
    // is 44, within 48. Centre 100 starts at 82 >> 3 = 10, and blocks 10-15 span cells 80-127.
    const int bx = (centreX - 18) >> 3, by = (centreY - 18) >> 3;
    if (bx == windowBx && by == windowBy) return;
    auto outside = [&](int c, int r) { return c < bx || c > bx + 5 || r < by || r > by + 5; };
    CClientWorld& world = TheClientWorld();
    for (CClientObject* o = world.allHead; o;) {
        // The successor is read first because o may be destroyed below.
        CClientObject* next = o->allNext;
        if (!o->IsServerObject() && !o->IsMultiMember() && outside(o->loc.x >> 3, o->loc.y >> 3)) {
            o->Destroy();
        }
        o = next;
    }
    // Slots list the loaded block numbers, -1 being free. Dropping the blocks that left the window
    // before loading new ones guarantees room, as the 36 slots match the 6 by 6 window.
    for (int& slot : slots) {
        if (slot >= 0 && outside(slot / kBlocksPerColumn, slot % kBlocksPerColumn)) slot = -1;
    }
    for (int r = by; r <= by + 5; ++r) {
        if (r < 0 || r >= kBlocksPerColumn) continue;
        for (int c = bx; c <= bx + 5; ++c) {
            if (c < 0 || c >= kBlocksPerRow) continue;
            const int block = c * kBlocksPerColumn + r;
            bool loaded = false;
            for (int slot : slots)
                loaded = loaded || slot == block;
            if (loaded) continue;
            s32 length = 0;
            const u8* rec =
                TheDataCache().GetRecord(kFileStaticsIndex, kFileStatics, block, &length, nullptr);
            // An entry takes 7 bytes: tile, x and y within the block, signed height, hue. The
            // bound ignores a shorter tail, and a missing record yields no objects.
            for (s32 i = 0; rec && i + 7 <= length; i += 7) {
                int g = LoadLe16(rec + i);
                if (g > 0x3FFF) g = 1;
                CClientObject* o = CClientObject::AllocateStatic(g);
                const StaticTileRecord& tile = StaticTileOf(g);
                if (tile.flags & kClientTileLightSource) o->direction = tile.layer;
                o->hue = StaticsEntryHue(LoadLe16(rec + i + 5));
                o->PlaceInWorld(ClientLocation{s16(c * 8 + rec[i + 2]), s16(r * 8 + rec[i + 3]),
                                               s8(rec[i + 4])});
            }
            // The block is marked even if it had no record, so it is not requested again while it
            // stays in the window.
            for (int& slot : slots) {
                if (slot < 0) {
                    slot = block;
                    break;
                }
            }
        }
    }
    windowBx = bx;
    windowBy = by;
}

void CClientMap::RefreshView() {
    // The grid must follow the centre first, since the statics, the land and the height lookup
    // below all work on its cells.
    RecentreCellGrid(centreX, centreY);
    RefreshStatics();
    for (int y = centreY - 18; y <= centreY + 18; ++y) {
        for (int x = centreX - 18; x <= centreX + 18; ++x) {
            bool has = false;
            for (CDisplayObject* o = CellHead(x, y); o && !has; o = o->cellNext) {
                // Coordinates are compared as well, so land left in this cell from another
                // position does not count as present.
                has = o->IsLand() && o->loc.x == x && o->loc.y == y;
            }
            if (!has) MakeLand(x, y);
        }
    }
    TheWorldHooks().RedrawRadar();
    int h = 0;
    for (CDisplayObject* o = CellHead(centreX, centreY); o; o = o->cellNext) {
        if (o->IsLand()) {
            h = o->loc.z;
            break;
        }
    }
    LevelRecord& lv = TheLevels();
    // The cut starts when the land at the centre is more than 16 above the player. At centreZ 0,
    // land at 20 sets the cut level to 16, while land at 16 turns the cut off.
    const int limit = centreZ + 16;
    if (limit < h) {
        if (!lv.cutOn) {
            TheWorldHooks().ClearScreenBuffer();
            lv.cutOn = 1;
            lv.cutLevel = limit;
            TheWorldHooks().InvalidateWorldView();
        } else if (lv.cutLevel != limit) {
            lv.cutLevel = limit;
            TheWorldHooks().InvalidateWorldView();
        }
    } else if (lv.cutOn) {
        lv.cutOn = 0;
        TheWorldHooks().InvalidateWorldView();
    }
}

bool CClientMap::LineOfSight(const ClientLocation& from, const ClientLocation& to, u32 mask) const {
    if (from == to) return true;
    // The longer axis sets the step count, and positions carry 16 fraction bits. From (0, 0) to
    // (4, 2) there are 4 steps of 1 and 0.5, and the loop tests (1, 0), (2, 1) and (3, 1), leaving
    // out both ends. Points differing only in height have no steps and see each other.
    const int n = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
    if (n == 0) return true;
    const long long sx = (long long)(to.x - from.x) * 65536 / n;
    const long long sy = (long long)(to.y - from.y) * 65536 / n;
    const long long sz = (long long)(to.z - from.z) * 65536 / n;
    long long px = (long long)from.x * 65536, py = (long long)from.y * 65536;
    long long pz = (long long)from.z * 65536;
    const CClientWorld& world = TheClientWorld();
    for (int i = 0; i < n - 1; ++i) {
        px += sx;
        py += sy;
        pz += sz;
        const CClientObject* o = world.FindObjectAtZ(int(px >> 16), int(py >> 16), int(pz >> 16));
        if (o != nullptr && (o->GetTileFlags() & mask)) return false;
    }
    return true;
}

u16 StaticsEntryHue(u16 hue) {
    return hue > kClientHueCount ? 0 : hue;
}

int ClientDistanceTo(const ClientLocation& a, int x, int y) {
    // Positions on different sides of x 5120 count as 9999 apart, since no wrap joins the surface
    // to the area beyond it.
    if ((a.x > 5119) != (x > 5119)) return 9999;
    int dx = std::abs(a.x - x), dy = std::abs(a.y - y);
    if (a.x < kClientSurfaceWidth) {
        // The shorter way round counts: x 10 and x 5115 differ by 5105, but across the edge by 15.
        // The result is the larger axis distance, so a diagonal step counts as one.
        dx = std::min(dx, kClientSurfaceWidth - dx);
        dy = std::min(dy, kClientSurfaceHeight - dy);
    }
    return std::max(dx, dy);
}

int ClientDistance(const ClientLocation& a, const ClientLocation& b) {
    return ClientDistanceTo(a, b.x, b.y);
}
