#pragma once
// The value records of magic items: one item-effect definition (ItemEffectDef), one entry of
// an effect table (EffectTableEntry), one effect chosen for an item with its amount
// (EffectChoice) and the chooser's result (MagicItemRecipe), which makes the item.
//
// The definition language that fills them and the chooser live in server/area/
// (effect_def_parser.h); the naming of a made item in server/rules/magic_item_names.h.
#include "core/cstr.h"
#include "core/linked_list.h"
#include "core/weighted_list.h"
#include "platform/types.h"

class CItem;

// Copies every element of one word list to the end of another.
void AppendWordsOf(const CLinkedList<CStr>& from, CLinkedList<CStr>& to);
// Copies every entry of one weighted word list (weights and enabled flags) to the end of
// another.
void AppendWeightedWordsOf(const CWeightedList<CStr>& from, CWeightedList<CStr>& to);

// One item effect: its three words (the name of its object variable, its adjective and its
// suffix), its value range and two word lists: the scripts it attaches (first) and the
// effects or effect lists it excludes (second). The statement gives the first list before the
// second; the record keeps the second before the first.
class ItemEffectDef {
public:
    ItemEffectDef() = default;
    ItemEffectDef(const ItemEffectDef& other);
    ItemEffectDef& operator=(const ItemEffectDef&) = delete;

    CStr firstWord;
    CStr secondWord;
    CStr thirdWord;

    int GetLow() const { return low_; }
    int GetHigh() const { return high_; }
    void SetLow(int low) { low_ = low; }
    void SetHigh(int high) { high_ = high; }
    CLinkedList<CStr>& GetFirstList() { return firstList_; }
    CLinkedList<CStr>& GetSecondList() { return secondList_; }
    const CLinkedList<CStr>& GetFirstList() const { return firstList_; }
    const CLinkedList<CStr>& GetSecondList() const { return secondList_; }

private:
    s32 low_ = -1;  // -1 until the parser sets them
    s32 high_ = -1;
    CLinkedList<CStr> secondList_;
    CLinkedList<CStr> firstList_;
};

// One entry of an effect table; its weight is its weight in the table's list.
struct EffectTableEntry {
    static constexpr int kNestedTable = 1;
    static constexpr int kEffect = 2;

    EffectTableEntry() = default;
    EffectTableEntry(const EffectTableEntry& other);
    EffectTableEntry& operator=(const EffectTableEntry&) = delete;

    s32 kind = 0;
    CStr name;                  // a table name (nested) or an item-effect name (effect)
    CWeightedList<CStr> items;  // effects only: the item types or item lists it may go to
};

struct EffectChoice {
    CStr effectName;
    s32 amount = 0;
};

// What the chooser made of a request: an item type and the effects drawn for it.
class MagicItemRecipe {
public:
    MagicItemRecipe() { Reset(); }
    MagicItemRecipe(const MagicItemRecipe& other);
    MagicItemRecipe& operator=(const MagicItemRecipe&) = delete;

    // Item type 0, total 0, no choices, non-positive count 0.
    void Reset();
    // A new item of the recipe's item type from the object factory; null when that fails.
    CItem* CreateItem() const;

    CLinkedList<EffectChoice> choices;
    s32 total = 0;
    u16 itemType = 0;
    s32 nonPositiveCount = 0;  // how many chosen amounts were 0 or less
};
