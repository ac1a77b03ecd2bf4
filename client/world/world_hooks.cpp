/*
 * Holds the installed WorldHooks in a slot built on first use, whatever the initialisation order.
 */
#include "client/world/world_hooks.h"

#include "core/service_slot.h"

namespace {

ServiceSlot<WorldHooks>& Slot() {
    static ServiceSlot<WorldHooks> slot;
    return slot;
}

}  // namespace

WorldHooks& TheWorldHooks() {
    return Slot().Get();
}

WorldHooks* SetWorldHooks(WorldHooks* hooks) {
    return Slot().Set(hooks);
}
