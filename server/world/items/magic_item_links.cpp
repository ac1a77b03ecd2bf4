#include "server/world/items/magic_item_links.h"

#include "core/service_slot.h"
#include "server/world/objects/world_utilities.h"

namespace {
ServiceSlot<MagicItemLinks> g_magicItemLinks;
}

bool MagicItemLinks::ChooseMagicItem(MagicItemRecipe&, const char*, int, int) {
    static bool logged = false;
    LogNotBuiltOnce(logged, "templates",
                    "Template magic lines: the magic-item chooser is not installed; no item");
    return false;
}

void MagicItemLinks::NameMagicItem(const MagicItemRecipe&, CItem*) {
    static bool logged = false;
    LogNotBuiltOnce(logged, "templates", "NameMagicItem is not installed (magic items)");
}

MagicItemLinks& GetMagicItemLinks() {
    return g_magicItemLinks.Get();
}

MagicItemLinks* SetMagicItemLinks(MagicItemLinks* links) {
    return g_magicItemLinks.Set(links);
}
