/*
 * Turns a serial and a remembered pointer into an object of a wanted class, and decides whether a
 * player reaches the object a serial names. The typed checks share AliveAs, which calls the class
 * accessor only on what IsObjectAlive answers. CheckReach reports through the serial itself: 0
 * means refused, unchanged means allowed.
 */
#include "server/net/object_checks.h"

#include "core/spatial_grid.h"
#include "server/world/items/container.h"
#include "server/world/items/item.h"
#include "server/world/items/item_kinds.h"
#include "server/world/players/player.h"
#include "server/world/objects/object_manager.h"
#include "server/world/mobiles/npc.h"

namespace {
constexpr int kBackpackLayer = 21;
}  // namespace

namespace {
// The live object as the class an accessor asks for, or null.
template <class T>
T* AliveAs(u32 serial, const CItem* object, T* (CItem::*as)()) {
    CItem* alive = IsObjectAlive(serial, object);
    return alive ? (alive->*as)() : nullptr;
}
}  // namespace

CMobile* IsMobileAlive(u32 serial, const CItem* object) {
    return AliveAs(serial, object, &CItem::AsMobile);
}
CPlayer* IsPlayerAlive(u32 serial, const CItem* object) {
    return AliveAs(serial, object, &CItem::AsPlayer);
}
CNPC* IsNpcAlive(u32 serial, const CItem* object) {
    return AliveAs(serial, object, &CItem::AsNPC);
}
CWeapon* IsWeaponAlive(u32 serial, const CItem* object) {
    return AliveAs(serial, object, &CItem::AsWeapon);
}
CContainer* IsContainerAlive(u32 serial, const CItem* object) {
    return AliveAs(serial, object, &CItem::AsContainer);
}
CMapItem* IsMapAlive(u32 serial, const CItem* object) {
    return AliveAs(serial, object, &CItem::AsMap);
}

void CheckReach(CPlayer& player, u32& serial, bool allowOtherMobiles) {
    CItem* object = g_objectManager.FindBySerial(serial);
    if (object == nullptr) {
        serial = 0;
        return;
    }
    // Tested after the lookup, so even a player in edit mode gets 0 for a serial that names
    // nothing.
    if (player.IsEditing()) return;
    // Climbs to the outermost holder: for a coin in a bag in a worn backpack, that is the mobile
    // wearing it.
    CItem* holder = object;
    while (holder->GetContainer())
        holder = holder->GetContainer();
    if (holder != object) {
        if (holder == &player) return;
        // A holder that is no mobile, such as a chest on the ground, skips this block and is
        // judged by distance alone.
        if (CMobile* mobile = holder->AsMobile()) {
            const bool reachable =
                allowOtherMobiles &&
                ((object->IsContainer() && !object->IsInTrade()) ||
                 (mobile->GetLayer(kBackpackLayer) == object && object->GetContainer() == mobile));
            if (!reachable) {
                serial = 0;
                return;
            }
        }
    }
    // Measured from the outermost holder, not the object. The larger of the x and y differences
    // counts: 18 and 18 is within reach, 19 and 0 is not.
    const Location& at = holder->GetLocation();
    const Location& from = player.GetLocation();
    if (ChebyshevDistanceXY(at.x, at.y, from.x, from.y) > kReachTiles) serial = 0;
}
