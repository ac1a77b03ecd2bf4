/*
 * Keeps the installed walker in one service slot, which the two functions read and replace.
 */
#include "client/gumps/ingame/world/map_gump_walker.h"

#include "core/service_slot.h"

namespace {

ServiceSlot<MapGumpWalker> g_walker;

}  // namespace

MapGumpWalker& TheMapGumpWalker() {
    return g_walker.Get();
}

MapGumpWalker* SetMapGumpWalker(MapGumpWalker* walker) {
    return g_walker.Set(walker);
}
