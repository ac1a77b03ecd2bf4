#include "server/area/sector_resources.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/log_sink.h"
#include "core/random_numbers.h"
#include "server/area/resource_bank.h"
#include "server/world/base_object.h"
#include "server/world/item_kinds.h"
#include "server/world/object_manager.h"
#include "server/world/resource_entry.h"
#include "server/world/sector_grid.h"
#include "server/world/tile_data.h"

namespace {

constexpr int kTerrainClasses = 13;
constexpr int kHighestCountedTile = 16384;

struct TileRange {
    int first, last;
};

// Class 4's tiles.
constexpr TileRange kClass4[] = {
    {228, 231},   {244, 247},   {260, 263},   {290, 293},   {467, 474},   {543, 560},
    {565, 568},   {602, 609},   {614, 621},   {700, 715},   {1754, 1757}, {1771, 1790},
    {1805, 1812}, {1821, 1824}, {1835, 1842}, {1851, 1854}, {1865, 1872}, {1881, 1884},
    {1985, 1992}, {2001, 2004}};

bool In(int t, int first, int last) {
    return t >= first && t <= last;
}

// Sets the deletion switches a holder (and an NPC's clean-up) needs for the guard's life.
struct HolderDeletion {
    ObjectSwitchGuard allow{ObjectSwitch::kSectorResourcesDeleteAllowed, true};
    ObjectSwitchGuard quiet{ObjectSwitch::kSendRemovalPackets, false};
};

void DeleteHolder(CSectorResources* holder) {
    HolderDeletion deletion;
    holder->DeleteSelf();
}

// Adds (first, second, third) to the holder's kind-3 entry of the type, or a new entry.
void AddToHolder(CSectorResources* holder, int type, s64 first, s64 second, s64 third) {
    if (ResourceEntry* e = holder->FindResource(type, kResourceHeld)) {
        e->amounts[0] = SaturatingAdd(e->amounts[0], first);
        e->amounts[1] = SaturatingAdd(e->amounts[1], second);
        e->amounts[2] = SaturatingAdd(e->amounts[2], third);
        return;
    }
    holder->AddResource(type, kResourceHeld, SaturatingAdd(0, first), SaturatingAdd(0, second),
                        SaturatingAdd(0, third));
}

CSectorResources* NewHolderAt(const Location& at) {
    auto* holder = new CSectorResources();
    holder->SetCreationLocation(at);
    holder->PlaceInWorldQuiet(at);
    return holder;
}

// The capacity and current sums per type of a holder's kind-3 entries.
void SumHeld(const CSectorResources* holder, std::array<s64, kResourceTypeCount>& capacity) {
    capacity.fill(0);
    for (const ResourceEntry* e = holder->GetResources(); e; e = e->next) {
        if (e->kind == kResourceHeld && e->type < kResourceTypeCount) capacity[e->type] += e->amounts[0];
    }
}

// Folds the capacities of the new holder into the old one; what the old one loses goes back
// out of the bank at its place (what was missing from it was never paid for).
void MergeHolders(CSectorResources* old, CSectorResources* fresh) {
    std::array<s64, kResourceTypeCount> was{}, now{};
    SumHeld(old, was);
    SumHeld(fresh, now);
    s64 released = 0;
    for (int type = 0; type < kResourceTypeCount; ++type) {
        const s64 d = now[static_cast<size_t>(type)] - was[static_cast<size_t>(type)];
        if (d == 0) continue;
        if (d > 0) {
            if (ResourceEntry* e = old->FindResource(type, kResourceHeld)) {
                e->amounts[0] = SaturatingAdd(e->amounts[0], d);
                e->amounts[2] = SaturatingAdd(e->amounts[2], d);
            } else {
                old->AddResource(type, kResourceHeld, SaturatingAdd(0, d), 1, SaturatingAdd(0, d));
            }
            continue;
        }
        s64 remove = -d;
        ResourceEntry* e = old->GetResources();
        while (e && remove > 0) {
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
            g_resourceBankManager.FindBankAt(Location(at.x, at.y, 0))->SubtractAmount(type, released);
        }
        released = 0;
    }
}

}  // namespace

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

int TerrainClassPrototype(int c) {
    if (c >= 0 && c <= 8) return 6500 + c;
    if (c >= 9 && c <= 11) return 6519 + (c - 9);
    return -1;
}

void AddTerrainResources() {
    CSectorGrid& grid = g_sectorGrid;
    for (int cell = 0; cell < grid.GetCellCount(); ++cell) {
        SectorCell* sc = grid.GetCell(cell);
        std::array<int, kTerrainClasses> counts{};
        std::vector<int> occupied;
        for (int dy = 0; dy < 8; ++dy) {
            for (int dx = 0; dx < 8; ++dx) {
                const int tile = sc->terrain[dy][dx].tile;
                if (tile > kHighestCountedTile) continue;
                occupied.push_back(dy * 8 + dx);
                const int c = TerrainClassOf(tile);
                if (c >= 0) ++counts[static_cast<size_t>(c)];
            }
        }
        int cx = 0, cy = 0;
        grid.CellCorner(cell, cx, cy);
        bool placed = false;
        for (int c = 0; c < kTerrainClasses; ++c) {
            const int n = counts[static_cast<size_t>(c)];
            if (n <= 0) continue;
            if (!placed) {
                placed = true;
                // The holder stands on an occupied tile: (4, 4) when it is, else a random one.
                int spot = 4 * 8 + 4;
                if (std::find(occupied.begin(), occupied.end(), spot) == occupied.end()) {
                    spot = occupied[static_cast<size_t>(
                        RandomRange(0, static_cast<int>(occupied.size()) - 1))];
                }
                const Location at(static_cast<s16>(cx + spot % 8), static_cast<s16>(cy + spot / 8),
                                  sc->terrain[0][0].z);
                if (sc->resources) {
                    sc->resources->RemoveFromWorldQuiet();
                    sc->resources->SetCreationLocation(at);
                    sc->resources->PlaceInWorldQuiet(at);
                } else {
                    sc->resources = NewHolderAt(at);
                }
            }
            const CCountedObject* proto =
                g_objectManager.GetResourcePrototype(TerrainClassPrototype(c));
            if (!proto) continue;
            for (const ResourceEntry* e = proto->GetResources(); e; e = e->next) {
                if (e->type == 0) continue;
                AddToHolder(sc->resources, e->type, static_cast<s64>(n) * e->amounts[0],
                            static_cast<s64>(n) * e->amounts[1], static_cast<s64>(n) * e->amounts[0]);
            }
        }
    }
}

void AddObjectTypeResources(const CBaseObject& object) {
    const Location& at = object.GetLocation();
    SectorCell* cell = g_sectorGrid.CellAt(at.x, at.y);
    if (!cell) return;
    const int graphic = object.GetType();
    if (graphic >= kTileCount) return;
    const CCountedObject* proto = g_objectManager.GetResourcePrototype(graphic);
    if (!proto || !proto->GetResources()) return;
    if (!cell->resources) cell->resources = NewHolderAt(at);
    if (cell->resources->IsDetached()) cell->resources->PlaceInWorldQuiet(at);
    for (const ResourceEntry* e = proto->GetResources(); e; e = e->next) {
        if (e->kind != kResourceHeld || e->type == 0) continue;
        AddToHolder(cell->resources, e->type, e->amounts[0], e->amounts[1], e->amounts[0]);
    }
}

void RebuildSectorResources() {
    CSectorGrid& grid = g_sectorGrid;
    const int cells = grid.GetCellCount();
    std::vector<CSectorResources*> old(static_cast<size_t>(cells), nullptr);
    for (int n = 0; n < cells; ++n) {
        SectorCell* sc = grid.GetCell(n);
        old[static_cast<size_t>(n)] = sc->resources;
        sc->resources = nullptr;
    }
    AddTerrainResources();
    for (int n = 0; n < cells; ++n) {
        for (CStaticObject* s = grid.GetCell(n)->statics; s; s = s->next)
            AddObjectTypeResources(*s);
    }
    for (int n = 0; n < cells; ++n) {
        SectorCell* sc = grid.GetCell(n);
        CSectorResources* was = old[static_cast<size_t>(n)];
        CSectorResources* fresh = sc->resources;
        if (was && fresh) {
            MergeHolders(was, fresh);
            sc->resources = nullptr;
            DeleteHolder(fresh);
            sc->resources = was;
        } else if (was) {
            DeleteHolder(was);
        }
    }
}

void RebuildSectorResourcesIfNone() {
    if (CountSectorResourceHolders() == 0) RebuildSectorResources();
}

int CountSectorResourceHolders() {
    int count = 0;
    for (int n = 0; n < g_sectorGrid.GetCellCount(); ++n) {
        if (g_sectorGrid.GetCell(n)->resources) ++count;
    }
    return count;
}

void SettleAndDeleteSectorResources() {
    for (int n = 0; n < g_sectorGrid.GetCellCount(); ++n) {
        SectorCell* sc = g_sectorGrid.GetCell(n);
        CSectorResources* holder = sc->resources;
        if (!holder) continue;
        sc->resources = nullptr;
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
    if (regrowthCursor_ == -1) {
        AgeConsumers();
        regrowthCursor_ = 0;
        return;
    }
    const std::string text = "Warning: " +
                             std::to_string(g_sectorGrid.GetCellCount() - regrowthCursor_) +
                             " chunks still queued to regrow when regrow was to restart";
    GetLogSink().Log(0, 0, 0, "", "resbank", "error", text.c_str());
}

void CResourceBankManager::RegrowStep() {
    if (regrowthCursor_ < 0) return;
    const int cells = g_sectorGrid.GetCellCount();
    for (int done = 0; done < regrowthCellsPerTick && regrowthCursor_ < cells; ++done) {
        SectorCell* sc = g_sectorGrid.GetCell(regrowthCursor_++);
        CSectorResources* holder = sc ? sc->resources : nullptr;
        if (!holder) continue;
        CResourceBank* bank = FindBankAt(holder->GetLocation());
        if (bank == default_.get()) continue;
        for (ResourceEntry* e = holder->GetResources(); e; e = e->next) {
            if (e->kind != kResourceHeld || e->type == 0 || e->amounts[1] == 0) continue;
            if (e->type >= kResourceTypeCount) continue;
            s64 amount = e->amounts[1];
            if (static_cast<s64>(e->amounts[2]) + amount > e->amounts[0])
                amount = static_cast<s64>(e->amounts[0]) - e->amounts[2];
            // The bank gives out a type while it holds some; it may then go below zero.
            if (bank->GetAmount(e->type) <= 0 && amount > 0) continue;
            bank->SubtractAmount(e->type, amount);
            e->amounts[2] = SaturatingAdd(e->amounts[2], amount);
        }
    }
    if (regrowthCursor_ >= cells) regrowthCursor_ = -1;
}
