/*
 * Carries out live edits to the world: creating and deleting objects, painting ground from terrain
 * sets, and changing tile records and resource lists. ApplyEditRequest is the entry for object
 * edits; it checks the player's editing state and, for kinds that touch a cell, the map bounds,
 * and the helpers it calls rely on both checks. FillTerrainSet takes a separate path and reads the
 * table that SetTerrainSet fills, so sets must be installed before a fill can paint. Sets may
 * refer to each other by table index.
 */
#include "server/admin/world_editor.h"

#include <cstdio>
#include <string>

#include "core/log_sink.h"
#include "core/packet_writer.h"
#include "core/random_numbers.h"
#include "script/runtime/triggers.h"
#include "server/admin/live_edits.h"
#include "server/net/packets/effect_packets.h"
#include "server/net/senders/packet_senders.h"
#include "server/server_config.h"
#include "server/world/items/item.h"
#include "server/world/map/map_queries.h"
#include "server/world/map/sector_grid.h"
#include "server/world/map/tile_data.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/template_creation.h"
#include "server/world/players/player.h"
#include "server/world/resources/resource_entry.h"

// All 64 set slots start empty, and a fill with an empty slot changes nothing.
CWorldEditor g_worldEditor;

namespace {

constexpr int kLayerLimit = 30;
constexpr int kLandBit = 0x8000;
constexpr int kNoCandidate = -1;
constexpr int kNpcZLow = -128;
constexpr int kNpcZHigh = 127;
constexpr int kNpcHeight = 16;
constexpr int kNpcTemplateMode = 2;

// These numbers arrive in the request, so they must keep their values; numbers not listed here are
// ignored by ApplyEditRequest.
enum EditKind {
    kOutdated = 0,
    kCreateDynamic = 4,
    kRemoveTop = 5,
    kPassThrough = 6,
    kCreateNpc = 7,
    kCreateStaticWhereAllowed = 10,
    kCreateStatic = 11,
};

void LogGodCommand(const CPlayer& player, const std::string& text) {
    GetLogSink().Log(player.GetAccountKey(), static_cast<u8>(player.GetCharacterKey()),
                     player.GetSerial(), player.GetRealName(), "godcommand", "misc",
                     text.c_str());
}

std::string Place(int x, int y, int z) {
    // Three ints of up to 11 characters plus 6 of punctuation need 40 bytes with the NUL, so 48 is
    // enough.
    char text[48];
    std::snprintf(text, sizeof text, "(%d, %d, %d)", x, y, z);
    return text;
}

void CreateAt(CPlayer& player, int kind, int x, int y, int z, int graphic, int hue) {
    CBaseObject* object = nullptr;
    {
        // A kind-11 request always yields a static; kind 10 keeps the classes that cannot be.
        ObjectSwitchGuard statics(ObjectSwitch::kCreateStatics, kind == kCreateStatic);
        object = CreateObjectOfType(graphic, kind == kCreateDynamic ? ObjectForm::kDynamic
                                                                    : ObjectForm::kStaticWanted);
    }
    if (!object) return;
    // Copied here so that the log line at the end doesn't have to read the object again after the
    // type script has run.
    const std::string name = object->GetName(0) ? object->GetName(0) : "";
    object->SetType(graphic);
    // A requested hue of 0 means the graphic's own hue from tile data, so 0 can't be asked for
    // explicitly.
    object->SetHue(static_cast<u16>(hue != 0 ? hue : GetTileData().Static(graphic).hue));
    const Location at(x, y, z);
    CItem* item = object->AsItem();
    // Only dynamic items get a home and their type's resources; statics and dynamic objects that
    // aren't items go straight to placement.
    if (object->IsDynamic() && item) {
        item->SetHome(at);
        item->AddTypeResources(at, 1);
    }
    object->PlaceInWorld(at);
    object->MoveToSectorChainEnd();
    // When the type script step answers false, the function leaves without touching the object
    // again, and no create is logged.
    if (kind == kCreateDynamic && item && !AttachTypeScript(item)) return;
    LogGodCommand(player, "obj create " + std::to_string(graphic) + " \"" + name + "\" " +
                              Place(x, y, z));
}

void RemoveTop(int x, int y) {
    CBaseObject* top = g_objectManager.FindTopObjectAt(Location(x, y, 0));
    if (!top) return;
    // Statics are given up through Release, other objects through DeleteSelf; a player on top is
    // left alone, and nothing beneath is removed instead.
    if (CStaticObject* s = top->AsStatic()) {
        s->Release();
        return;
    }
    if (top->IsPlayer()) return;
    top->DeleteSelf();
}

void CreateNpc(CPlayer& player, int x, int y, int z, int number) {
    const int moveType = GetTemplateMoveType(number);
    const int found =
        g_worldMap.FindGoodZ(Location(x, y, z), kNpcZLow, kNpcZHigh, kNpcHeight, moveType, nullptr, 0);
    std::string name;
    // The requested z is only a starting point: the height found replaces it, for both the NPC and
    // the log. With no standing height nothing is created, and the log line carries an empty name
    // and the requested z.
    if (found != kNoZ) {
        z = found;
        if (CItem* npc = CreateTemplateObject(number, Location(x, y, z), 0, kNpcTemplateMode, nullptr))
            name = npc->GetName(0) ? npc->GetName(0) : "";
    }
    LogGodCommand(player, "npc create " + std::to_string(number) + " \"" + name + "\"  " +
                              Place(x, y, z));
}

// Values 255 and 254 are handled before the table lookup. An index such as 70, past the last slot,
// or one whose slot is empty, gives false, so the pattern can't match.
bool ConstraintHolds(const CWorldEditor& editor, const TerrainSet& self, u8 constraint, int tile) {
    if (constraint == TerrainSet::kAnything) return true;
    if (constraint == TerrainSet::kThisSet) return self.Holds(tile);
    const TerrainSet* other = constraint < CWorldEditor::kSetCount ? editor.GetTerrainSet(constraint)
                                                                   : nullptr;
    return other && other->Holds(tile);
}

int TerrainTileAt(int x, int y) {
    const TerrainEntry* entry = g_sectorGrid.TerrainAt(x, y);
    // A cell without a terrain entry counts as tile 0, so at such a neighbour a constraint holds
    // only if it accepts tile 0.
    return entry ? entry->tile : 0;
}

}  // namespace

bool TerrainSet::Holds(int tile) const {
    for (int member : members) {
        // Bit 15 is masked out on both sides, so member 0x8003 matches tile 3. All 64 slots are
        // compared, so one left at its initial 0 matches tile 0.
        if (((member ^ tile) & 0x7FFF) == 0) return true;
    }
    return false;
}

void CWorldEditor::SetTerrainSet(int index, std::unique_ptr<TerrainSet> set) {
    // The table takes ownership and destroys the set it replaces, so pointers from GetTerrainSet
    // for that slot go stale. A null set empties the slot; with an index out of range the passed
    // set is destroyed on return.
    if (index >= 0 && index < kSetCount) sets_[static_cast<size_t>(index)] = std::move(set);
}

const TerrainSet* CWorldEditor::GetTerrainSet(int index) const {
    return index >= 0 && index < kSetCount ? sets_[static_cast<size_t>(index)].get() : nullptr;
}

void CWorldEditor::ApplyEditRequest(CPlayer& player, int kind, int x, int y, int z, int graphic,
                                    int hue) {
    if (!player.IsEditing()) return;
    const bool inside = g_sectorGrid.Contains(x, y);
    switch (kind) {
        case kOutdated:
            ServerConfig::Report("Outdated form of editing.");
            return;
        case kCreateDynamic:
        case kCreateStaticWhereAllowed:
        case kCreateStatic:
            if (inside) CreateAt(player, kind, x, y, z, graphic, hue);
            return;
        case kRemoveTop:
            if (inside) RemoveTop(x, y);
            return;
        // Here x is the on/off value rather than a coordinate, which is why the map bounds aren't
        // checked.
        case kPassThrough: {
            player.SetFlag(kPlayerPassThrough, x != 0);
            u8 buffer[kOneByteSignalLength];
            PacketWriter w(buffer, sizeof buffer);
            BuildPlayerSignalPacket(w, x & 0xFF);
            SendPacketToPlayer(&player, w);
            return;
        }
        case kCreateNpc:
            if (inside) CreateNpc(player, x, y, z, graphic);
            return;
        default:
            return;
    }
}

int CWorldEditor::FillTerrainSet(int x0, int y0, int width, int height, int index) {
    const TerrainSet* set = GetTerrainSet(index);
    if (!set) return x0 + width;
    for (int x = x0; x < x0 + width; ++x) {
        // Cells are painted in place, so the tests for a cell see the new tiles to its west and
        // above it, and the old ones to its east and below. Changing the loop order changes the
        // result.
        for (int y = y0; y < y0 + height; ++y) {
            if (!g_sectorGrid.Contains(x, y)) continue;
            const TerrainSet::Pattern* fit = nullptr;
            for (const TerrainSet::Pattern& pattern : set->patterns) {
                bool holds = true;
                for (int dx = -1; dx <= 1 && holds; ++dx) {
                    for (int dy = -1; dy <= 1 && holds; ++dy) {
                        holds = ConstraintHolds(*this, *set, pattern.constraint[dx + 1][dy + 1],
                                                TerrainTileAt(x + dx, y + dy));
                    }
                }
                // The first matching pattern wins, so specific patterns must come before general
                // ones. If the winner has no candidates the cell is left as it is; later patterns
                // aren't tried.
                if (holds) {
                    fit = &pattern;
                    break;
                }
            }
            if (!fit) continue;
            int count = 0;
            // Counts candidates up to the first -1: 5, 9, -1, 7 gives 2, so the pick is 5 or 9 and
            // the 7 is out of reach.
            while (count < static_cast<int>(fit->candidates.size()) &&
                   fit->candidates[static_cast<size_t>(count)] != kNoCandidate)
                ++count;
            if (count == 0) continue;
            const int pick = RandomRange(0, count - 1);
            SetTerrainCell(nullptr, x, y, fit->candidates[static_cast<size_t>(pick)],
                           kKeepTerrainValue);
        }
    }
    return x0 + width;
}

int CWorldEditor::SetTileData(CPlayer* player, int tile, u32 flags, int weight, int layer,
                              u32 misc, int a, int b, int c, int height, int texture,
                              const char* name) {
    // Tile 0x8005 edits land tile 5. The land form uses only flags, texture and name; the item
    // form uses the rest but not texture.
    if (tile & kLandBit) return SetLandTileData(player, tile & 0x7FFF, flags, texture, name);
    return SetItemTileData(player, tile, flags, weight, layer, misc, a, b, c, height, name);
}

int CWorldEditor::AddGraphicResource(int graphic, ResourceEntry* entry) {
    if (graphic & kLandBit) return 1;
    CCountedObject* prototype = g_objectManager.GetResourcePrototype(graphic);
    // On answer 0 the entry hasn't been linked to anything.
    if (!prototype || !entry) return 0;
    prototype->InsertResource(entry);
    return 1;
}

int CWorldEditor::RemoveGraphicResource(int graphic, ResourceEntry* entry) {
    if (graphic & kLandBit) return 1;
    CCountedObject* prototype = g_objectManager.GetResourcePrototype(graphic);
    if (!prototype || !entry) return 0;
    for (ResourceEntry* e = prototype->GetResources(); e; e = e->next) {
        // Matches by address, not by content, so an equal copy isn't removed. The entry is freed
        // once unlinked, and returning at once keeps the loop from reading its next pointer.
        if (e != entry) continue;
        FreeResourceEntry(prototype->UnlinkResource(e));
        return 1;
    }
    return 0;
}

bool EquipByTileLayer(CItem& item, CMobile& mobile) {
    const int graphic = item.GetType();
    // The range check must precede the lookup, since the graphic indexes the tile table.
    if (graphic < 0 || graphic >= kTileCount) return false;
    const StaticTileRecord& record = GetTileData().Static(graphic);
    if ((record.flags & kTileWearable) == 0 || record.layer >= kLayerLimit) return false;
    return item.EquipOn(&mobile, record.layer);
}
