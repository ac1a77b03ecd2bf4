/*
 * Holds the installed MagicItemLinks in one service slot, which the two functions read and
 * replace.
 */
#include "server/world/items/magic_item_links.h"

#include "core/service_slot.h"

namespace {
ServiceSlot<MagicItemLinks> g_magicItemLinks;
}

MagicItemLinks& GetMagicItemLinks() {
    return g_magicItemLinks.Get();
}

MagicItemLinks* SetMagicItemLinks(MagicItemLinks* links) {
    return g_magicItemLinks.Set(links);
}
