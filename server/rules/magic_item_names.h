#pragma once
// Magic items made from a recipe: NameMagicItem gives the new item its magic (resources of
// the type "magic"), each chosen effect's scripts and int variable, and a composed name kept
// in the string variable "MagicItemName": an article, the effects' adjectives, the item's
// tile-data name and their suffixes ("a flaming, keen long sword of power and accuracy"). The
// variable names it set are listed in "EffectObjVars", and the item then gets the global
// scripts of the definitions. Nothing happens where no magic is available.
//
// EffectMagicItemLinks is what object templates reach this through (MagicItemLinks); the
// server's start-up installs it.
#include <string>

#include "server/world/items/magic_item_links.h"

class CItem;

void NameMagicItem(const MagicItemRecipe& recipe, CItem* item);

// The article of an item graphic as scripts see it: "the" when both article bits of its tile
// flags are set, "a" for the first alone, empty otherwise (and for a graphic outside the
// tile data).
std::string MagicItemArticle(int graphic);

class EffectMagicItemLinks : public MagicItemLinks {
public:
    // The chooser over the definitions, with the templates' negative threshold 2 and at most
    // 5 effects.
    bool ChooseMagicItem(MagicItemRecipe& recipe, const char* graphicWord, int low,
                         int high) override;
    void NameMagicItem(const MagicItemRecipe& recipe, CItem* item) override;
};
