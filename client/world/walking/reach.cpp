/*
 * Checks range first and traces the line of sight only for what passes; the player itself, or any
 * object while there is no player, needs range alone.
 */
#include "client/world/walking/reach.h"

#include "client/world/map/client_map.h"
#include "client/world/objects/client_mobile.h"
#include "client/world/objects/client_object.h"

namespace {

constexpr int kReach = 3;
constexpr int kEyeHeight = 12;
constexpr u32 kSightBlockers = 0x40;

}  // namespace

bool IsInReach(const CClientObject& object) {
    if (!object.IsWithinRange(kReach)) return false;
    const CClientPlayer* player = ThePlayer();
    if (player == nullptr || object.IsPlayer()) return true;
    const CClientObject* outer = &object;
    // The sight line runs to the outermost holder's place, not the item's own.
    if (object.IsServerObject() && !object.IsMobile())
        outer = static_cast<const CClientItem&>(object).Outermost();
    ClientLocation eye = player->loc;
    eye.z = static_cast<s16>(eye.z + kEyeHeight);
    return TheClientMap().LineOfSight(outer->loc, eye, kSightBlockers);
}
