/*
 * Holds the installed hooks in one file-local slot, which both free functions go through.
 */
#include "client/net/object_window_hooks.h"

#include "core/service_slot.h"

namespace {
ServiceSlot<ObjectWindowHooks> g_hooks;
}  // namespace

ObjectWindowHooks& TheObjectWindowHooks() {
    return g_hooks.Get();
}

ObjectWindowHooks* SetObjectWindowHooks(ObjectWindowHooks* hooks) {
    return g_hooks.Set(hooks);
}
