/*
 * Holds the world as square cells of 8 by 8 tiles, numbered column by column, each with its
 * terrain, object chain, range listeners and ambience. Build sizes the cells and has to succeed
 * before lookups find anything; coordinates then turn into a cell number, and the cell leads to
 * its tiles and objects. Listener nodes hang on the cell where their object stands, and a moving
 * mobile fires those in the cells around its starting place. Settling asks g_worldMap for a
 * standing height, then takes objects out of the world and puts them back. Scripts and removals
 * can delete objects midway, so code that goes on afterwards finds them again by serial.
 */
#include "server/world/map/sector_grid.h"

#include <algorithm>
#include <cstdlib>

#include "script/runtime/trigger_services.h"
#include "server/data_item_ranges.h"
#include "server/world/items/item.h"
#include "server/world/map/map_queries.h"
#include "server/world/mobiles/mobile_table.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"

CSectorGrid g_sectorGrid;

namespace {
// Cells beyond this count (a 16384 x 16384 tile world) are refused as a damaged size.
constexpr s64 kMaxCells = s64{1} << 22;

// Moves the head on before deleting each node, so the list ends empty and a second call on the
// same cells does nothing.
void FreeListeners(std::vector<SectorCell>& cells) {
    for (SectorCell& cell : cells) {
        while (RangeListener* node = cell.listeners) {
            cell.listeners = node->next;
            delete node;
        }
    }
}
}  // namespace

CSectorGrid::~CSectorGrid() {
    FreeListeners(cells_);
}

// Returns -1 for a refused size before anything is changed, so the old grid stays usable. Sizes
// round down to whole cells: a width of 20 gives 2 columns. On success every cell starts blank,
// and the listeners and resource holders set earlier are gone and must be registered again.
int CSectorGrid::Build(int x0, int y0, int width, int height) {
    const int columns = width / 8;
    const int rows = height / 8;
    // The product is taken in 64 bits, since two large int counts could overflow before the limit
    // is checked.
    if (columns <= 0 || rows <= 0 || static_cast<s64>(columns) * rows > kMaxCells) return -1;
    FreeListeners(cells_);
    x0_ = x0;
    y0_ = y0;
    width_ = width;
    height_ = height;
    columns_ = columns;
    rows_ = rows;
    cells_.assign(static_cast<size_t>(columns) * rows, SectorCell{});
    resources_.assign(cells_.size(), nullptr);
    return 0;
}

// A cell number outside the grid is ignored. Build resets the holders to null, so they have to be
// set after it.
void CSectorGrid::SetResources(int cell, CSectorResources* holder) {
    if (cell >= 0 && cell < static_cast<int>(resources_.size()))
        resources_[static_cast<size_t>(cell)] = holder;
}

// Keeps the current origin and changes only the size. The item ranges and the mobile table are
// resized only once Build has accepted it, so a refused size leaves all three in step.
int CSectorGrid::Create(int width, int height) {
    if (Build(x0_, y0_, width, height) != 0) return -1;
    InitDataItemRanges(width, height);
    g_mobileTable.CreateGrid(x0_, y0_, width, height);
    return 0;
}

// The larger of the x and y distances to the farthest edge tile. With the origin at 0 and 10
// columns and rows, the last tile is 79, so (10, 40) gives 69.
int CSectorGrid::FarthestTileDistance(int x, int y) const {
    const int x2 = x0_ + columns_ * 8 - 1, y2 = y0_ + rows_ * 8 - 1;
    return std::max({std::abs(x - x0_), std::abs(x - x2), std::abs(y - y0_), std::abs(y - y2)});
}

// Undoes the numbering column * rows + row. With 512 rows, cell 1027 is column 2, row 3, so its
// corner lies 16 tiles east and 24 south of the origin. The guard also prevents a division by zero
// before the grid is built.
void CSectorGrid::CellCorner(int cell, int& x, int& y) const {
    if (rows_ <= 0 || cell < 0) {
        x = x0_;
        y = y0_;
        return;
    }
    x = x0_ + (cell / rows_) * 8;
    y = y0_ + (cell % rows_) * 8;
}

TerrainEntry* CSectorGrid::TerrainAt(int x, int y) {
    SectorCell* cell = CellAt(x, y);
    // The low three bits of each coordinate pick the tile within its cell, y first. The pointer
    // leads into the cell itself, so it does not survive a Build.
    return cell ? &cell->terrain[y & 7][x & 7] : nullptr;
}

const TerrainEntry* CSectorGrid::TerrainAt(int x, int y) const {
    const SectorCell* cell = GetCell(CellIndexAt(x, y));
    return cell ? &cell->terrain[y & 7][x & 7] : nullptr;
}

// Only sides whose edge flag is set count. With y0_ at 0 and a height of 4096, the south side
// begins at y 4078.
bool CSectorGrid::IsNearServerEdge(int x, int y) const {
    if (!Contains(x, y)) return false;
    if (edgeNorth && y - y0_ <= 18) return true;
    if (edgeWest && x - x0_ <= 18) return true;
    if (edgeSouth && y0_ + height_ - y <= 18) return true;
    if (edgeEast && x0_ + width_ - x <= 18) return true;
    return false;
}

// Fills `out` with cell numbers ended by -1 and returns their count without the -1. The terminator
// takes one place, so at most capacity - 1 cells are listed and the rest are dropped. With no
// buffer or no capacity not even the -1 is written.
int CSectorGrid::CellsInRange(const Location& at, int radius, int* out, int capacity) const {
    if (!out || capacity <= 0) return 0;
    int written = 0;
    // A square that reaches past every edge covers the same cells as one that just reaches
    // them: the radius is cut down to that before anything adds it to a coordinate, so a
    // script's 2147483647 lists the whole grid instead of overflowing. A negative radius
    // covers nothing.
    if (radius < 0) {
        out[0] = -1;
        return 0;
    }
    const int reachX = std::max(std::abs(at.x - x0_), std::abs(at.x - (x0_ + columns_ * 8)));
    const int reachY = std::max(std::abs(at.y - y0_), std::abs(at.y - (y0_ + rows_ * 8)));
    radius = std::min(radius, std::max(reachX, reachY) + 8);
    // The shift rounds down where a division would round toward zero: 3 tiles before the origin
    // gives row -1, not 0. The loops then clip to the grid. Radius 7 around offset 10 spans
    // offsets 3 to 17, which is rows 0 to 2.
    const int firstRow = (at.y - radius - y0_) >> 3;
    const int lastRow = (at.y + radius - y0_) >> 3;
    const int firstColumn = (at.x - radius - x0_) >> 3;
    const int lastColumn = (at.x + radius - x0_) >> 3;
    for (int j = std::max(firstRow, 0); j <= lastRow && j < rows_; ++j) {
        for (int k = std::max(firstColumn, 0); k <= lastColumn && k < columns_; ++k) {
            if (written >= capacity - 1) {
                out[written] = -1;
                return written;
            }
            out[written++] = j + k * rows_;
        }
    }
    out[written] = -1;
    return written;
}

namespace {
// Both height limits include the given z itself.
enum class ZFilter { kAny, kAtOrAbove, kAtOrBelow };

// Appends to `out` without clearing it, so several calls can gather into one list.
void Collect(CSectorGrid& grid, std::vector<CItem*>& out, const Location& at, ZFilter filter) {
    SectorCell* cell = grid.CellAt(at.x, at.y);
    if (!cell) return;
    for (CItem* item = cell->objects; item; item = item->GetNextSibling()) {
        const Location& l = item->GetLocation();
        // The chain holds the objects of the whole cell, up to 64 tiles, so the exact tile has to
        // be compared.
        if (l.x != at.x || l.y != at.y) continue;
        if (filter == ZFilter::kAtOrAbove && l.z < at.z) continue;
        if (filter == ZFilter::kAtOrBelow && l.z > at.z) continue;
        out.push_back(item);
    }
}
}  // namespace

void CSectorGrid::CollectObjectsAt(std::vector<CItem*>& out, const Location& at) {
    Collect(*this, out, at, ZFilter::kAny);
}
void CSectorGrid::CollectObjectsAtOrAbove(std::vector<CItem*>& out, const Location& at) {
    Collect(*this, out, at, ZFilter::kAtOrAbove);
}
void CSectorGrid::CollectObjectsAtOrBelow(std::vector<CItem*>& out, const Location& at) {
    Collect(*this, out, at, ZFilter::kAtOrBelow);
}

// ---------------------------------------------------------------- range listeners

void AddRangeListeners(CItem* object) {
    if (!object) return;
    // Mobiles are asked for handler ranges even without an attached script; other objects need
    // one.
    if (!GetTriggerServices().HasAttachedScript(object) && !object->IsMobile()) return;
    const Location at = object->GetWorldLocation();
    SectorCell* cell = g_sectorGrid.CellAt(at.x, at.y);
    if (!cell) return;
    for (int trigger : {kTriggerEnterRange, kTriggerLeaveRange}) {
        std::vector<int> ranges;
        GetTriggerServices().GetHandlerRanges(object, trigger, ranges);
        for (int range : ranges) {
            // One node per trigger and range, put at the head of the list. Nothing checks for
            // nodes already there, so adding an object twice makes it hear everything twice.
            cell->listeners = new RangeListener{object, range, trigger, cell->listeners};
        }
    }
}

// Searches only the cell the object stands in now, so it must run before the object's location
// changes. Otherwise the nodes stay behind in the old cell with a pointer to it.
void RemoveRangeListeners(CItem* object) {
    if (!object) return;
    const Location at = object->GetWorldLocation();
    SectorCell* cell = g_sectorGrid.CellAt(at.x, at.y);
    if (!cell) return;
    RangeListener** link = &cell->listeners;
    while (*link) {
        RangeListener* node = *link;
        if (node->object == object) {
            *link = node->next;
            // `link` stays put after a removal, because it already points at the following node.
            // Working through the link also lets the head go without a special case.
            delete node;
        } else {
            link = &node->next;
        }
    }
}

// Returns 0 when a handler answers 0, which also stops the remaining listeners, or when the mover
// is gone or is not a mobile; otherwise 1. The ranges are not compared with the distance here:
// each goes out with both places as trigger arguments.
int FireRangeTriggers(CItem* mover, const Location& from, const Location& to) {
    if (!mover) return 0;
    struct Heard {
        int range;
        u32 serial;
        CItem* object;
        int trigger;
    };
    const u32 moverSerial = mover->GetSerial();
    // Listeners are copied before any trigger runs, since a script may delete objects or change
    // the very lists being walked.
    std::vector<Heard> heard;
    std::vector<int> cells(CSectorGrid::kListenerCapacity);
    g_sectorGrid.CellsInRange(from, 7, cells.data(), CSectorGrid::kListenerCapacity);
    for (int i = 0; cells[i] != -1; ++i) {
        const SectorCell* cell = g_sectorGrid.GetCell(cells[i]);
        for (RangeListener* node = cell->listeners; node; node = node->next) {
            if (node->object == mover) continue;
            if (static_cast<int>(heard.size()) >= CSectorGrid::kListenerCapacity) break;
            heard.push_back({node->range, node->object->GetSerial(), node->object, node->trigger});
        }
    }
    auto moverAlive = [&]() {
        CItem* found = g_objectManager.FindBySerial(moverSerial);
        return found == mover && found->IsMobile();
    };
    int result = 1;
    for (const Heard& entry : heard) {
        if (!moverAlive()) return 0;
        CItem* listener = g_objectManager.FindBySerial(entry.serial);
        // The pointer is compared as well as the serial, so an entry whose object has been deleted
        // or replaced is skipped.
        if (!listener || listener != entry.object) continue;
        TriggerArgs args;
        args.value = entry.range;
        args.serial = moverSerial;
        args.a = from;
        args.b = to;
        if (GetTriggerServices().SendTrigger(listener, entry.trigger, args) == 0) {
            result = 0;
            break;
        }
    }
    return moverAlive() ? result : 0;
}

// ---------------------------------------------------------------- settling

void CSectorGrid::SendToSafety(CPlayer* player) {
    Location target = player->GetLastValidTerrain();
    // A player without a remembered place goes to the grid's first corner at z 0. A target outside
    // the grid leaves the player where they are.
    if (target.IsUnset()) target.Set(x0_, y0_, 0);
    if (!Contains(target.x, target.y)) return;
    const u32 serial = player->GetSerial();
    if (!player->IsDetached()) player->RemoveFromWorld();
    // Leaving the world can end in the player's deletion, so the serial taken beforehand decides
    // whether the pointer may still be used.
    if (!IsObjectAlive(serial, player)) return;
    player->PlaceInWorld(target);
}

// A player is moved and never deleted here; anything else is deleted, so callers must not touch
// the object afterwards.
void CSectorGrid::GiveUp(CItem* object) {
    if (CPlayer* player = object->AsPlayer()) {
        SendToSafety(player);
        return;
    }
    // The decay removal (with its contents) stands in for an object with nowhere to stand.
    object->DeleteSelf();
}

// Moves a group as one piece. The first object that exists and is not contained decides for all:
// if it goes from z 10 to 15, one at 30 goes to 35, which keeps their heights relative to each
// other. If it finds no place, the whole group is given up.
void CSectorGrid::SettleObjects(const std::vector<u32>& serials) {
    bool decided = false;
    bool givenUp = false;
    int difference = 0;
    for (u32 serial : serials) {
        CItem* object = g_objectManager.FindBySerial(serial);
        if (!object || object->IsContained()) continue;
        int z = -128;
        if (g_worldMap.SettleObjectZ(object, z, object->GetHeight())) {
            difference = z - object->GetLocation().z;
        } else {
            givenUp = true;
        }
        decided = true;
        break;
    }
    if (!decided) return;
    for (u32 serial : serials) {
        // Looked up afresh, because handling an earlier member may have deleted this one.
        CItem* object = g_objectManager.FindBySerial(serial);
        if (!object || object->IsContained()) continue;
        if (givenUp) {
            GiveUp(object);
        } else if (difference != 0) {
            Location at = object->GetWorldLocation();
            at.z = static_cast<s16>(at.z + difference);
            object->RemoveFromWorld();
            if (!IsObjectAlive(serial, object)) continue;
            object->PlaceInWorld(at);
        }
    }
}

// True means a height was found, even if the object was then deleted while leaving the world.
// False means it was contained and left alone, or was given up and may no longer exist.
bool CSectorGrid::SettleObject(CItem* object) {
    if (object->IsContained()) return false;
    int z = -128;
    if (g_worldMap.SettleObjectZ(object, z, object->GetHeight())) {
        Location at = object->GetWorldLocation();
        at.z = static_cast<s16>(z);
        const u32 serial = object->GetSerial();
        object->RemoveFromWorld();
        if (IsObjectAlive(serial, object)) object->PlaceInWorld(at);
        return true;
    }
    GiveUp(object);
    return false;
}

void CSectorGrid::SettleEach(const std::vector<u32>& serials) {
    // Each object's place is looked up once, before the sort.
    struct Keyed {
        u32 serial;
        bool found;
        Location at;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(serials.size());
    for (u32 serial : serials) {
        CItem* object = g_objectManager.FindBySerial(serial);
        keyed.push_back({serial, object != nullptr, object ? object->GetLocation() : Location()});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        // Serials without an object go last (they settle nothing).
        if (!a.found || !b.found) return a.found && !b.found;
        // On one tile the lowest object settles first, so whatever is stacked on it is measured
        // once its support has its final height.
        if (a.at.x != b.at.x) return a.at.x < b.at.x;
        if (a.at.y != b.at.y) return a.at.y < b.at.y;
        return a.at.z < b.at.z;
    });
    for (const Keyed& k : keyed) {
        CItem* object = g_objectManager.FindBySerial(k.serial);
        if (object) SettleObject(object);
    }
}

// ---------------------------------------------------------------- ambience

void CSectorGrid::ApplyRegionAmbience(const std::vector<AmbienceRegion>& regions) {
    auto counts = [](u16 v) { return v != 0 && v != 0xFFFF; };
    // Night sound alone does not count, so a region with nothing else is ranked as silent.
    auto hasSound = [&](const AmbienceRegion& r) { return counts(r.music) || counts(r.daySound); };
    auto area = [](const AmbienceRegion& r) { return static_cast<s64>(r.width) * r.height; };
    std::vector<const AmbienceRegion*> order;
    size_t silent = 0;  // regions without music or sound stand before this index
    for (const AmbienceRegion& r : regions) {
        if (!hasSound(r)) {
            // Inserting at the front reverses the silent regions, so where two of them overlap the
            // one listed first wins.
            order.insert(order.begin(), &r);
            ++silent;
            continue;
        }
        auto at = order.begin() + static_cast<std::ptrdiff_t>(silent);
        // Passing equal areas keeps their listed order: areas 100, 400, 100 become 400, first 100,
        // second 100, and the later one wins.
        while (at != order.end() && area(**at) >= area(r))
            ++at;
        order.insert(at, &r);
    }
    for (const AmbienceRegion* r : order) {
        const int firstColumn = (r->x - x0_) / 8;
        const int lastColumn = (r->x + r->width - x0_) / 8;
        const int firstRow = (r->y - y0_) / 8;
        const int lastRow = (r->y + r->height - y0_) / 8;
        for (int column = std::max(firstColumn, 0); column <= lastColumn && column < columns_;
             ++column) {
            for (int row = std::max(firstRow, 0); row <= lastRow && row < rows_; ++row) {
                SectorCell& cell = cells_[static_cast<size_t>(column) * rows_ + row];
                // Music 0 is stored as 0xFFFF, while the other values are copied unchanged.
                cell.music = r->music == 0 ? 0xFFFF : r->music;
                cell.daySound = r->daySound;
                cell.nightSound = r->nightSound;
                cell.light = r->light;
            }
        }
    }
}
