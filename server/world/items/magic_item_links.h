#pragma once
// What object templates ask of magic items: a `magic` equipment line has a recipe chosen
// from the item-effect definitions, makes its item from it, and has the item named.
//
// This is an interface the world owns; the rules side implements it over the definitions
// (server/rules/magic_item_names.h) and the server's start-up installs it. This class has no
// answers of its own.
#include "server/world/items/item_effect_records.h"

class CItem;

class MagicItemLinks {
public:
    virtual ~MagicItemLinks() = default;
    // Fills the recipe for the line's graphic word (an item type number or the name of an
    // item list) and its low and high totals; false when no item type was found.
    virtual bool ChooseMagicItem(MagicItemRecipe& recipe, const char* graphicWord, int low,
                                 int high) = 0;
    // Gives the item made from the recipe its magic, its effects and its name.
    virtual void NameMagicItem(const MagicItemRecipe& recipe, CItem* item) = 0;
};

// The implementation installed (the program stops when there is none).
MagicItemLinks& GetMagicItemLinks();
// Installs an implementation (the caller keeps it alive; null leaves none); answers the
// previous one.
MagicItemLinks* SetMagicItemLinks(MagicItemLinks* links);
