/*
 * Looks up server objects for a test and hands them back as plain serials and numbers, so that no
 * server type has to appear in the header. The player functions start from the registry's lookup
 * by name and turn a missing player into 0 or false. Contents are walked from the first child
 * along its siblings, one level deep, so an item in a bag inside the pack is not found.
 */
#include "tests/protocol/server_hand_items.h"

#include "core/spatial_grid.h"
#include "server/world/items/container.h"
#include "server/world/map/map_queries.h"
#include "server/world/map/sector_grid.h"
#include "server/world/map/tile_data.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"

namespace {
constexpr int kCoinChestTemplate = 1020;
constexpr int kCoinGraphic = 3821;
constexpr int kPackLayer = 21;
}  // namespace

bool CoinChestNear(const char* name, unsigned& chest, unsigned& heap) {
    CPlayer* p = GetPlayerRegistry().FindByName(name);
    if (!p) return false;
    CItem* found = nullptr;
    ForObjectsInCellsNear(p->GetWorldLocation(), 18, [&](CItem* object) {
        // The callback returns nothing that could end the walk, so the test of found keeps the
        // first chest and passes over later ones.
        if (!found && object->GetTemplateId() == kCoinChestTemplate && object->IsContainer())
            found = object;
    });
    if (!found) return false;
    CItem* largest = nullptr;
    // The strict comparison keeps the earlier of two equal stacks: of heaps of 50, 80 and 80 the
    // second is taken.
    for (CItem* c = found->AsContainer()->GetFirstChild(); c; c = c->GetNextSibling())
        if (c->GetType() == kCoinGraphic &&
            (!largest || c->GetQuantity() > largest->GetQuantity()))
            largest = c;
    if (!largest) return false;
    // Written only once both the chest and a heap are known, so a false answer leaves the caller's
    // values as they were.
    chest = found->GetSerial();
    heap = largest->GetSerial();
    return true;
}

unsigned ServerPlayerSerial(const char* name) {
    CPlayer* p = GetPlayerRegistry().FindByName(name);
    return p ? p->GetSerial() : 0;
}

unsigned ServerHeldObject(const char* name) {
    CPlayer* p = GetPlayerRegistry().FindByName(name);
    CItem* held = p ? p->GetHeldObject() : nullptr;
    return held ? held->GetSerial() : 0;
}

unsigned ServerWornOn(const char* name, int layer) {
    CPlayer* p = GetPlayerRegistry().FindByName(name);
    CItem* worn = p ? p->GetLayer(layer) : nullptr;
    return worn ? worn->GetSerial() : 0;
}

unsigned ServerPack(const char* name) {
    return ServerWornOn(name, kPackLayer);
}

unsigned ServerPackItem(const char* name, int graphic) {
    CPlayer* p = GetPlayerRegistry().FindByName(name);
    CItem* pack = p ? p->GetLayer(kPackLayer) : nullptr;
    // The layer may be empty or hold something that is no container; either gives 0 before the
    // children are asked for.
    if (!pack || !pack->IsContainer()) return 0;
    for (CItem* c = pack->AsContainer()->GetFirstChild(); c; c = c->GetNextSibling())
        if (c->GetType() == graphic) return c->GetSerial();
    return 0;
}

bool ServerObjectWhere(unsigned serial, ServerObjectPlace& out) {
    CItem* item = g_objectManager.FindBySerial(serial);
    if (!item) return false;
    out.container = item->GetContainer() ? item->GetContainer()->GetSerial() : 0;
    out.x = item->GetLocation().x;
    out.y = item->GetLocation().y;
    out.z = item->GetLocation().z;
    out.quantity = item->GetQuantity();
    return true;
}

int ServerTileLayer(int graphic) {
    return GetTileData().Static(graphic).layer;
}

bool ServerDropSpotBeside(const char* name, int& x, int& y, int& z) {
    CPlayer* p = GetPlayerRegistry().FindByName(name);
    if (!p) return false;
    const Location at = p->GetWorldLocation();
    static const int kSteps[][2] = {{-1, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    // The order of the offsets decides: the first tile with a fitting height wins, even when a
    // later one has a lower surface.
    for (const auto& step : kSteps) {
        // Heights are tried upwards, so with surfaces fitting at 0 and at 20 the answer is 0.
        for (int h = -20; h <= 40; ++h) {
            const Location spot(at.x + step[0], at.y + step[1], h);
            // The result is a set of bits and only the surface-top one counts here.
            if (g_worldMap.CanExistAt(spot, 1, 0, nullptr, 0) & kExistOnSurfaceTop) {
                x = spot.x;
                y = spot.y;
                z = h;
                return true;
            }
        }
    }
    return false;
}
