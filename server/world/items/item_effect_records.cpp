/*
 * Copies the value records of magic items and makes the item that a recipe names. Each copy
 * constructor takes the plain fields in its initializer list, then walks the source's lists and
 * adds their elements to its own lists, which start empty. A recipe starts out reset, is filled
 * through its public fields and then asked for its item.
 */
#include "server/world/items/item_effect_records.h"

#include "server/world/objects/object_manager.h"

void AppendWordsOf(const CLinkedList<CStr>& from, CLinkedList<CStr>& to) {
    for (auto* node = from.GetHead(); node != nullptr; node = CLinkedList<CStr>::NextOf(node)) {
        if (const CStr* word = CLinkedList<CStr>::GetAt(node)) to.AddTail(*word);
    }
}

void AppendWeightedWordsOf(const CWeightedList<CStr>& from, CWeightedList<CStr>& to) {
    for (auto pos = from.GetHeadPosition(); pos.IsValid(); pos = from.GetNext(pos)) {
        const auto* entry = from.GetAt(pos);
        if (entry == nullptr) continue;
        // The enabled flag is no argument of Add, so it is set through the position Add returns;
        // that way a disabled entry stays disabled in the copy.
        auto made = to.Add(entry->value, entry->weight, 0);
        to.SetEnabled(made, entry->enabled);
    }
}

ItemEffectDef::ItemEffectDef(const ItemEffectDef& other)
    : firstWord(other.firstWord),
      secondWord(other.secondWord),
      thirdWord(other.thirdWord),
      low_(other.low_),
      high_(other.high_) {
    AppendWordsOf(other.secondList_, secondList_);
    AppendWordsOf(other.firstList_, firstList_);
}

EffectTableEntry::EffectTableEntry(const EffectTableEntry& other)
    : kind(other.kind), name(other.name) {
    AppendWeightedWordsOf(other.items, items);
}

MagicItemRecipe::MagicItemRecipe(const MagicItemRecipe& other)
    : total(other.total), itemType(other.itemType), nonPositiveCount(other.nonPositiveCount) {
    for (auto* node = other.choices.GetHead(); node != nullptr;
         node = CLinkedList<EffectChoice>::NextOf(node)) {
        if (const EffectChoice* choice = CLinkedList<EffectChoice>::GetAt(node))
            choices.AddTail(*choice);
    }
}

void MagicItemRecipe::Reset() {
    itemType = 0;
    total = 0;
    choices.RemoveAll();
    nonPositiveCount = 0;
}

CItem* MagicItemRecipe::CreateItem() const {
    return g_objectManager.CreateItem(itemType);
}
