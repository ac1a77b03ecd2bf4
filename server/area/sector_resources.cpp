/*
 * Keeps one resource holder per map cell in step with what the cell's terrain and statics yield,
 * and refills the holders from the resource banks. A rebuild first totals the yields of the whole
 * grid in plain records, terrain before statics, and then creates, merges or deletes holders. In a
 * held entry amounts[0] is the capacity, amounts[1] the regrowth step and amounts[2] what is there
 * now. Regrowth is a sweep over the cells in slices: RestartRegrowth starts it, RegrowStep
 * advances it, and they share the cursor, where -1 means idle.
 */
#include "server/area/sector_resources.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/log_sink.h"
#include "core/random_numbers.h"
#include "server/area/resource_bank.h"
#include "server/world/items/item_kinds.h"
#include "server/world/map/sector_grid.h"
#include "server/world/map/tile_data.h"
#include "server/world/objects/base_object.h"
#include "server/world/objects/object_manager.h"
#include "server/world/resources/resource_entry.h"

namespace {

// Must stay above the largest class TerrainClassOf answers, because the class indexes the counts
// array directly.
constexpr int kTerrainClasses = 13;
// The limit itself still counts; a tile above it adds no yield and cannot be the holder's spot.
constexpr int kHighestCountedTile = 16384;

struct TileRange {
    int first, last;
};

// Class 4's tiles.
constexpr TileRange kClass4[] = {{228, 231},   {244, 247},   {260, 263},   {290, 293},
                                 {467, 474},   {543, 560},   {565, 568},   {602, 609},
                                 {614, 621},   {700, 715},   {1754, 1757}, {1771, 1790},
                                 {1805, 1812}, {1821, 1824}, {1835, 1842}, {1851, 1854},
                                 {1865, 1872}, {1881, 1884}, {1985, 1992}, {2001, 2004}};

bool In(int t, int first, int last) {
    return t >= first && t <= last;
}

// Sets the deletion switches a holder (and an NPC's clean-up) needs for the guard's life.
struct HolderDeletion {
    ObjectSwitchGuard allow{ObjectSwitch::kSectorResourcesDeleteAllowed, true};
    ObjectSwitchGuard quiet{ObjectSwitch::kSendRemovalPackets, false};
};

// Both guards must outlive DeleteSelf, hence the named local. Callers empty the cell's slot in the
// grid first, so the grid does not keep a pointer to the deleted holder.
void DeleteHolder(CSectorResources* holder) {
    HolderDeletion deletion;
    holder->DeleteSelf();
}

// What the land of one cell yields, as the rebuild counts it, before it becomes (or merges
// into) the cell's holder: the holder's place and its entries in the order they were added.
struct YieldEntry {
    // The three values become amounts[0], amounts[1] and amounts[2] of the holder's entry. They
    // are 64-bit so that sums over many tiles and statics cannot overflow; NewHolder and MergeInto
    // clamp them to 32 bits.
    u16 type;
    s64 first, second, third;
};
struct LandYield {
    // Decides whether the cell gets a holder at all. It can be true while entries is empty.
    bool placed = false;
    Location at;
    std::vector<YieldEntry> entries;

    // The first call wins, so a spot chosen by the terrain pass is not moved by a static.
    void Place(const Location& where) {
        if (placed) return;
        placed = true;
        at = where;
    }
    // Adds to the entry of the type, or makes a new one.
    void Add(int type, s64 first, s64 second, s64 third) {
        for (YieldEntry& e : entries) {
            if (e.type == type) {
                e.first += first;
                e.second += second;
                e.third += third;
                return;
            }
        }
        entries.push_back({static_cast<u16>(type), first, second, third});
    }
};

// The new holder starts with its present amount equal to its capacity, as both passes set them
// alike, and no bank is charged for it. The caller must store it in the grid.
CSectorResources* NewHolder(const LandYield& land) {
    auto* holder = new CSectorResources();
    holder->SetCreationLocation(land.at);
    holder->PlaceInWorldQuiet(land.at);
    for (const YieldEntry& e : land.entries) {
        holder->AddResource(e.type, kResourceHeld, SaturatingAdd(0, e.first),
                            SaturatingAdd(0, e.second), SaturatingAdd(0, e.third));
    }
    return holder;
}

// The terrain pass: per cell (columns outer, rows inner) the tiles of each terrain class times
// the class's prototype; the holder stands on an occupied tile, (4, 4) when it is.
void AddTerrainYields(std::vector<LandYield>& cells) {
    CSectorGrid& grid = g_sectorGrid;
    std::vector<int> occupied;
    occupied.reserve(64);
    for (int cell = 0; cell < grid.GetCellCount(); ++cell) {
        const SectorCell* sc = grid.GetCell(cell);
        std::array<int, kTerrainClasses> counts{};
        occupied.clear();
        bool centre = false;
        for (int dy = 0; dy < 8; ++dy) {
            for (int dx = 0; dx < 8; ++dx) {
                const int tile = sc->terrain[dy][dx].tile;
                if (tile > kHighestCountedTile) continue;
                // Row and column are packed into one number from 0 to 63 and unpacked below with /
                // 8 and % 8: 36 is column 4, row 4.
                occupied.push_back(dy * 8 + dx);
                if (dx == 4 && dy == 4) centre = true;
                const int c = TerrainClassOf(tile);
                if (c >= 0) ++counts[static_cast<size_t>(c)];
            }
        }
        LandYield& land = cells[static_cast<size_t>(cell)];
        for (int c = 0; c < kTerrainClasses; ++c) {
            const s64 n = counts[static_cast<size_t>(c)];
            if (n <= 0) continue;
            // Runs at the first class with a tile, so occupied has at least one element and the
            // random range is valid. The height comes from the cell's corner tile whichever spot
            // is picked. It comes before the prototype check, so a class without a prototype still
            // gives the cell a holder.
            if (!land.placed) {
                int cx = 0, cy = 0;
                grid.CellCorner(cell, cx, cy);
                const int spot = centre ? 4 * 8 + 4
                                        : occupied[static_cast<size_t>(RandomRange(
                                              0, static_cast<int>(occupied.size()) - 1))];
                land.Place(Location(static_cast<s16>(cx + spot % 8),
                                    static_cast<s16>(cy + spot / 8), sc->terrain[0][0].z));
            }
            const CCountedObject* proto =
                g_objectManager.GetResourcePrototype(TerrainClassPrototype(c));
            if (!proto) continue;
            for (const ResourceEntry* e = proto->GetResources(); e; e = e->next) {
                if (e->type == 0) continue;
                // Ten tiles of a class whose entry has amounts 5 and 2 add capacity 50, step 20
                // and present amount 50. The prototype's own third amount is not used.
                land.Add(e->type, n * e->amounts[0], n * e->amounts[1], n * e->amounts[0]);
            }
        }
    }
}

// The statics pass: each static's graphic adds its prototype's held entries to its cell.
void AddStaticYields(std::vector<LandYield>& cells) {
    for (int n = 0; n < g_sectorGrid.GetCellCount(); ++n) {
        for (const CStaticObject* s = g_sectorGrid.GetCell(n)->statics; s; s = s->next) {
            LandYield& land = cells[static_cast<size_t>(n)];
            // Placed before the graphic is checked, so a cell with a static gets a holder even
            // when the static yields nothing.
            land.Place(s->GetLocation());
            const int graphic = s->GetType();
            if (graphic >= kTileCount) continue;
            const CCountedObject* proto = g_objectManager.GetResourcePrototype(graphic);
            for (const ResourceEntry* e = proto ? proto->GetResources() : nullptr; e; e = e->next) {
                if (e->kind != kResourceHeld || e->type == 0) continue;
                land.Add(e->type, e->amounts[0], e->amounts[1], e->amounts[0]);
            }
        }
    }
}

// Folds the land's new capacities into the holder there was; what the holder loses goes back
// out of the bank at its place (what was missing from it was never paid for). Capacity lost
// is taken from whole entries first, in list order.
void MergeInto(CSectorResources* old, const LandYield& land) {
    // Totals are per type because the old holder may have several entries of one type. Types of
    // 102 and above are left out of both totals, so such entries stay as they are.
    std::array<s64, kResourceTypeCount> was{}, now{};
    for (const ResourceEntry* e = old->GetResources(); e; e = e->next) {
        if (e->kind == kResourceHeld && e->type < kResourceTypeCount) was[e->type] += e->amounts[0];
    }
    for (const YieldEntry& e : land.entries) {
        if (e.type < kResourceTypeCount) now[e.type] += e.first;
    }
    for (int type = 0; type < kResourceTypeCount; ++type) {
        const s64 d = now[static_cast<size_t>(type)] - was[static_cast<size_t>(type)];
        if (d == 0) continue;
        if (d > 0) {
            // Capacity and present amount grow together, so what is missing stays the same and the
            // bank is not charged. An existing entry keeps its regrowth step; a new one gets step
            // 1.
            if (ResourceEntry* e = old->FindResource(type, kResourceHeld)) {
                e->amounts[0] = SaturatingAdd(e->amounts[0], d);
                e->amounts[2] = SaturatingAdd(e->amounts[2], d);
            } else {
                old->AddResource(type, kResourceHeld, SaturatingAdd(0, d), 1, SaturatingAdd(0, d));
            }
            continue;
        }
        // Released is how much the holder's shortage shrinks. Losing 40 from entries of 30 (20
        // present) and 50 (45 present) frees the first and releases 10, then cuts the second to 40
        // with 35 present and releases nothing. With 50 (5 present) losing 20, the present amount
        // stops at 0 and 15 is released.
        s64 remove = -d, released = 0;
        ResourceEntry* e = old->GetResources();
        while (e && remove > 0) {
            // Read before the entry may be unlinked and freed below.
            ResourceEntry* next = e->next;
            if (e->kind == kResourceHeld && e->type == type) {
                if (e->amounts[0] <= remove) {
                    remove -= e->amounts[0];
                    released += static_cast<s64>(e->amounts[0]) - e->amounts[2];
                    FreeResourceEntry(old->UnlinkResource(e));
                } else {
                    e->amounts[0] = static_cast<s32>(e->amounts[0] - remove);
                    const s64 left = static_cast<s64>(e->amounts[2]) - remove;
                    if (left < 0) released += -left;
                    e->amounts[2] = static_cast<s32>(left < 0 ? 0 : left);
                    remove = 0;
                }
            }
            e = next;
        }
        if (released > 0) {
            const Location& at = old->GetLocation();
            g_resourceBankManager.FindBankAt(Location(at.x, at.y, 0))
                ->SubtractAmount(type, released);
        }
    }
}

}  // namespace

// Later tests override earlier ones, so their order matters: tile 605 is first class 0, then
// becomes 4 through kClass4, while 600 stays 0. A tile in no range answers -1.
int TerrainClassOf(int t) {
    int c = In(t, 581, 621) ? 0 : -1;
    if (In(t, 196, 199)) c = 1;
    if (In(t, 3, 6)) c = 2;
    if (In(t, 172, 175)) c = 3;
    for (const TileRange& r : kClass4) {
        if (In(t, r.first, r.last)) c = 4;
    }
    if (In(t, 22, 25)) c = 5;
    if (In(t, 282, 285)) c = 6;
    if (In(t, 15808, 15857)) c = 7;
    if (IsInvalidTerrainTile(t)) c = 8;
    if (In(t, 113, 120)) c = 9;
    if (In(t, 9, 21) || In(t, 336, 348)) c = 10;
    if (In(t, 500, 503)) c = 11;
    return c;
}

// Classes 0-8 map to 6500-6508 and 9-11 to 6519-6521; another class answers -1.
int TerrainClassPrototype(int c) {
    if (c >= 0 && c <= 8) return 6500 + c;
    if (c >= 9 && c <= 11) return 6519 + (c - 9);
    return -1;
}

void RebuildSectorResources() {
    CSectorGrid& grid = g_sectorGrid;
    const int cells = grid.GetCellCount();
    std::vector<LandYield> land(static_cast<size_t>(cells));
    // Terrain must go first: its spot takes precedence over a static's place. No holder is touched
    // until both passes are done.
    AddTerrainYields(land);
    AddStaticYields(land);
    for (int n = 0; n < cells; ++n) {
        CSectorResources* old = grid.GetResources(n);
        const LandYield& yield = land[static_cast<size_t>(n)];
        if (old && yield.placed) {
            MergeInto(old, yield);
        } else if (old) {
            grid.SetResources(n, nullptr);
            DeleteHolder(old);
        } else if (yield.placed) {
            grid.SetResources(n, NewHolder(yield));
        }
    }
}

void RebuildSectorResourcesIfNone() {
    // A single existing holder is enough to skip the rebuild for the whole grid.
    if (CountSectorResourceHolders() == 0) RebuildSectorResources();
}

int CountSectorResourceHolders() {
    int count = 0;
    for (int n = 0; n < g_sectorGrid.GetCellCount(); ++n) {
        if (g_sectorGrid.GetResources(n)) ++count;
    }
    return count;
}

// Charges each bank at once for what its holders still lack, then deletes them. A held entry with
// capacity 50 and 30 present costs the bank 20; a full one costs nothing.
void SettleAndDeleteSectorResources() {
    for (int n = 0; n < g_sectorGrid.GetCellCount(); ++n) {
        CSectorResources* holder = g_sectorGrid.GetResources(n);
        if (!holder) continue;
        g_sectorGrid.SetResources(n, nullptr);
        CResourceBank* bank = g_resourceBankManager.FindBankAt(holder->GetLocation());
        for (const ResourceEntry* e = holder->GetResources(); e; e = e->next) {
            if (e->kind != kResourceHeld) continue;
            const s64 missing = static_cast<s64>(e->amounts[0]) - e->amounts[2];
            if (missing > 0) bank->SubtractAmount(e->type, missing);
        }
        DeleteHolder(holder);
    }
}

// ---------------------------------------------------------------- the regrowth sweep

void CResourceBankManager::RestartRegrowth() {
    // Consumer records age only when a sweep really starts. If one is still running, it goes on
    // from its cursor and only the warning is logged: 1000 cells with the cursor at 700 report 300
    // chunks.
    if (regrowthCursor_ == -1) {
        AgeConsumers();
        regrowthCursor_ = 0;
        return;
    }
    const std::string text =
        "Warning: " + std::to_string(g_sectorGrid.GetCellCount() - regrowthCursor_) +
        " chunks still queued to regrow when regrow was to restart";
    GetLogSink().Log(0, 0, 0, "", "resbank", "error", text.c_str());
}

void CResourceBankManager::RegrowStep() {
    if (regrowthCursor_ < 0) return;
    const int cells = g_sectorGrid.GetCellCount();
    // The sum is 64-bit so a large setting cannot overflow, and a negative setting counts as 0,
    // which holds the sweep where it is. With 300 cells, cursor 250 and 100 per tick, the slice
    // ends at 300.
    const int end = static_cast<int>(std::min<s64>(
        cells, static_cast<s64>(regrowthCursor_) + std::max(regrowthCellsPerTick, 0)));
    // Most cells hold no resources: the walk reads their holders from a dense array.
    const int from = regrowthCursor_;
    regrowthCursor_ = end;
    for (int cell = from; cell < end; ++cell) {
        CSectorResources* holder = g_sectorGrid.GetResources(cell);
        if (!holder) continue;
        CResourceBank* bank = FindBankAt(holder->GetLocation());
        // Holders outside every named bank do not regrow.
        if (bank == default_.get()) continue;
        for (ResourceEntry* e = holder->GetResources(); e; e = e->next) {
            if (e->kind != kResourceHeld || e->type == 0 || e->amounts[1] == 0) continue;
            // Keeps types the bank would refuse and log from reaching it.
            if (e->type >= kResourceTypeCount) continue;
            // The step is cut to the room left: capacity 50, 45 present and step 10 give 5. With
            // 52 present the amount is -2, which brings the holder down to 50 and passes the check
            // below even when the bank is empty.
            s64 amount = e->amounts[1];
            if (static_cast<s64>(e->amounts[2]) + amount > e->amounts[0])
                amount = static_cast<s64>(e->amounts[0]) - e->amounts[2];
            // The bank gives out a type while it holds some; it may then go below zero.
            if (bank->GetAmount(e->type) <= 0 && amount > 0) continue;
            // A bank holding 3 that gives 10 ends at -7, and gives no more of the type until it is
            // above 0 again.
            bank->SubtractAmount(e->type, amount);
            e->amounts[2] = SaturatingAdd(e->amounts[2], amount);
        }
    }
    // Back to idle, which lets the next RestartRegrowth begin a new sweep.
    if (regrowthCursor_ >= cells) regrowthCursor_ = -1;
}
