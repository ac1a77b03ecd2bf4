/*
 * Registers UnwatchedWorld as the default packet services and routes its object sends to
 * SendMobile.
 */
#include "tests/doubles/server/unwatched_world.h"

#include "server/world/mobiles/mobile.h"
#include "tests/doubles/default_doubles.h"

namespace {
const bool kRegistered = doubles::RegisterDefault<UnwatchedWorld>(&SetPacketServices);
}  // namespace

void UnwatchedWorld::SendObjectTo(CPlayer* viewer, CItem* object, bool full) {
    if (!viewer || !object || !object->IsShownAlone()) return;
    // The virtual call reaches a derived recorder's SendMobile; an object that is no mobile is
    // dropped.
    if (CMobile* mobile = object->AsMobile()) SendMobile(viewer, mobile, full);
}
