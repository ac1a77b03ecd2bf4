/*
 * Applies the chosen effects of a recipe to one item and composes its name while walking them.
 * Each effect is looked up by name in the definition parser; its scripts go on first, then its
 * variable, and its words are added to the prefix or suffix. The article comes from the item's
 * tile flags and is fitted to the prefix. Attaching a script can delete the item, so its serial is
 * read beforehand and checked after each attachment. The links class hands the template code's
 * calls on to the same parser and naming function.
 */
#include "server/rules/magic_item_names.h"

#include "script/runtime/script_list.h"
#include "script/runtime/triggers.h"
#include "server/area/effect_def_parser.h"
#include "server/world/items/item.h"
#include "server/world/map/tile_data.h"
#include "server/world/objects/object_texts.h"
#include "server/world/objects/template_creation.h"
#include "server/world/resources/resource_type.h"

namespace {

constexpr int kMagicNegativeThreshold = 2;
constexpr int kMagicMaxEffects = 5;
constexpr int kTileGraphics = 0x4000;
// These codes tell the script runtime how to read the value beside them, so code and payload must
// agree: Int with kIntVar, a CStr pointer with kStringVar, a list pointer with kListVar.
constexpr u8 kIntVar = 0, kStringVar = 1, kListVar = 5;

bool IsVowel(char c) {
    for (const char* v = "aeiouAEIOU"; *v != '\0'; ++v) {
        if (*v == c) return true;
    }
    return false;
}

}  // namespace

// The range check comes before the table lookup because the graphic is used as an index; valid
// values are 0 to 0x3FFF.
std::string MagicItemArticle(int graphic) {
    if (graphic < 0 || graphic >= kTileGraphics) return "";
    switch (GetTileData().Static(graphic).flags & (kTileArticleA | kTileArticleAn)) {
        case kTileArticleA | kTileArticleAn:
            return "the";
        case kTileArticleA:
            return "a";
        default:
            return "";
    }
}

void NameMagicItem(const MagicItemRecipe& recipe, CItem* item) {
    if (item == nullptr) return;
    if (GetTemplateLinks().IsResourceAvailableAt(item->GetWorldLocation(), "magic") != 1) return;
    // Read while the item is certainly alive: after a script has deleted it, the pointer alone
    // could not be asked.
    const u32 serial = item->GetSerial();
    const int magicType = GetResourceTypes().FindNumber("magic");
    if (magicType != 0 && recipe.total != 0)
        item->AddResource(magicType, 3, recipe.total, 0, recipe.total);

    std::string prefix, suffix;
    CScriptList variables;
    for (auto* node = recipe.choices.GetHead(); node != nullptr;
         node = CLinkedList<EffectChoice>::NextOf(node)) {
        const EffectChoice* choice = CLinkedList<EffectChoice>::GetAt(node);
        const ItemEffectDef* def =
            choice != nullptr ? g_effectDefParser.FindItemEffect(choice->effectName) : nullptr;
        // An empty node or an effect name without a definition is skipped, but it still counts in
        // the recipe's choices.
        if (def == nullptr) continue;
        for (auto* s = def->GetFirstList().GetHead(); s != nullptr;
             s = CLinkedList<CStr>::NextOf(s)) {
            AttachScript(item, CLinkedList<CStr>::GetAt(s)->CText(), 1);
            // A creation handler may delete the item: then there is nothing left to name.
            if (!IsObjectAlive(serial, item)) return;
        }
        if (!def->firstWord.IsEmpty()) {
            SetObjectVariable(item, def->firstWord.CText(), kIntVar,
                              ScriptListValue::Int(choice->amount));
            variables.Append(kStringVar, ScriptListValue::Ptr(&def->firstWord));
        }
        if (!def->secondWord.IsEmpty()) {
            if (!prefix.empty()) prefix += ", ";
            prefix += def->secondWord.CText();
        }
        // The first suffix brings "of", later ones "and": "power" then "accuracy" gives "of power
        // and accuracy".
        if (!def->thirdWord.IsEmpty()) {
            suffix += suffix.empty() ? "of " : " and ";
            suffix += def->thirdWord.CText();
        }
    }
    // A recipe without choices keeps the resource added above but gets no name, variable list or
    // global scripts.
    if (recipe.choices.GetCount() == 0) return;

    const int graphic = item->GetType();
    std::string article = MagicItemArticle(graphic);
    // The tile's article suits the bare tile name, so a prefix calls for a new choice by its first
    // letter: "a" before "icy" becomes "an". "the" and an empty article stay as they are.
    if (!prefix.empty() && (StrCompareNoCase(article.c_str(), "a") == 0 ||
                            StrCompareNoCase(article.c_str(), "an") == 0))
        article = IsVowel(prefix[0]) ? "an" : "a";
    std::string name = article.empty() ? "" : article + " ";
    if (!prefix.empty()) name += prefix + " ";
    if (graphic >= 0 && graphic < kTileGraphics)
        name += ResolveTileName(GetTileData().Static(graphic).name, false);
    if (!suffix.empty()) name += " " + suffix;
    const CStr nameText(name.c_str());
    SetObjectVariable(item, "MagicItemName", kStringVar, ScriptListValue::Ptr(&nameText));
    SetObjectVariable(item, "EffectObjVars", kListVar, ScriptListValue::Ptr(&variables));
    // Comes last, so the name and the variable list are already on the item when the global
    // scripts arrive, and the item is not touched afterwards.
    g_effectDefParser.AttachGlobalScripts(item);
}

bool EffectMagicItemLinks::ChooseMagicItem(MagicItemRecipe& recipe, const char* graphicWord,
                                           int low, int high) {
    // The chooser expects a weighted list; with a single entry the graphic word is its only
    // possible pick.
    CWeightedList<CStr> choices;
    choices.Add(CStr(graphicWord), 1, 0);
    return g_effectDefParser.ChooseMagicItem(recipe, low, high, choices, kMagicNegativeThreshold,
                                             kMagicMaxEffects) == 1;
}

// The leading :: reaches the free function; without it the method would call itself without end.
void EffectMagicItemLinks::NameMagicItem(const MagicItemRecipe& recipe, CItem* item) {
    ::NameMagicItem(recipe, item);
}
