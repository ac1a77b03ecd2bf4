#pragma once
// The magic-item links of a test that installs none: no `magic` line finds an item type, so
// none makes an item.
#include "server/world/items/magic_item_links.h"

class NoMagicItems : public MagicItemLinks {
public:
    bool ChooseMagicItem(MagicItemRecipe&, const char*, int, int) override { return false; }
    void NameMagicItem(const MagicItemRecipe&, CItem*) override {}
};
