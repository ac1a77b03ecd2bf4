// The magic-item chooser: the EffectDefParser members that draw an item type and its effects
// from the definitions.
#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/random_numbers.h"
#include "server/area/effect_def_parser.h"

namespace {

// How far a draw may walk through named item lists or nested effect tables, and how many
// prunes may nest: far past any sensible definitions, so that a loop in them ends.
constexpr int kMaxWalkSteps = 256;
// How often the chooser draws again after an effect that turned out undefined.
constexpr int kMaxRetries = 64;

// An entry naming an item type (digits only; the empty text counts as type 0), not a list.
bool IsNumeric(const CStr& text) {
    for (const char* c = text.CText(); *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return false;
    }
    return true;
}

// The next position is read after the visit, so a visit may disable its entry but must not take it
// out of the list.
template <typename List, typename Visit>
void ForEachEnabled(List& list, Visit visit) {
    for (auto pos = list.GetHeadPosition(); pos.IsValid(); pos = list.GetNext(pos)) {
        auto* entry = list.GetAt(pos);
        if (entry != nullptr && entry->enabled == 1) visit(pos, *entry);
    }
}

template <typename T, typename Visit>
void ForEachWord(const CLinkedList<T>& list, Visit visit) {
    for (auto* node = list.GetHead(); node != nullptr; node = CLinkedList<T>::NextOf(node)) {
        if (const T* value = CLinkedList<T>::GetAt(node)) visit(*value);
    }
}

template <typename Table, typename Visit>
void ForEachValue(const Table& table, Visit visit) {
    for (auto it = table.Begin(); it.IsValid(); it = table.Next(it)) {
        if (auto* value = table.GetValue(it)) visit(*value);
    }
}

bool Contains(const std::vector<const void*>& seen, const void* list) {
    for (const void* s : seen) {
        if (s == list) return true;
    }
    return false;
}

}  // namespace

// Both membership tests walk the lists a list names breadth-first, each list once, so that
// lists naming each other answer without looping.
int EffectDefParser::ItemListContains(const CStr& word, const ItemList& list) const {
    // The vector is both the queue and the record of lists already met. The loop goes by index
    // because push_back may move the vector's storage.
    std::vector<const void*> seen{&list};
    for (size_t next = 0; next < seen.size(); ++next) {
        const ItemList& current = *static_cast<const ItemList*>(seen[next]);
        bool found = false;
        // Disabled entries do not count, so the answer depends on what the last pruning left
        // enabled.
        ForEachEnabled(current, [&](auto, const auto& entry) {
            if (found) return;
            if (entry.value == word) {
                found = true;
            } else if (!IsNumeric(entry.value)) {
                const ItemList* named = FindItemList(entry.value);
                if (named != nullptr && !Contains(seen, named)) seen.push_back(named);
            }
        });
        if (found) return 1;
    }
    return 0;
}

// No digit check here: an entry that is not the word itself is followed whenever it is also the
// name of an effect list.
int EffectDefParser::EffectListContains(const CStr& word, const EffectList& list) const {
    std::vector<const void*> seen{&list};
    for (size_t next = 0; next < seen.size(); ++next) {
        const EffectList& current = *static_cast<const EffectList*>(seen[next]);
        bool found = false;
        ForEachWord(current, [&](const CStr& entry) {
            if (found) return;
            if (entry == word) {
                found = true;
            } else if (const EffectList* named = FindEffectList(entry)) {
                if (!Contains(seen, named)) seen.push_back(named);
            }
        });
        if (found) return 1;
    }
    return 0;
}

namespace {
enum class PruneState { kInProgress, kDone };
}

// A named entry whose list is being pruned further up (a loop) counts as empty: its entry is
// disabled, which also keeps the draws through the lists from going round.
s64 EffectDefParser::PruneItemList(ItemList& list) {
    // If A names B and B names A, pruning A goes down into B, finds A still in progress and
    // disables that entry in B. A keeps its entry for B only if B has weight left from other
    // entries.
    std::unordered_map<const ItemList*, PruneState> states;
    std::function<s64(ItemList&, int)> prune = [&](ItemList& current, int depth) -> s64 {
        states[&current] = PruneState::kInProgress;
        ForEachEnabled(current, [&](auto pos, const auto& entry) {
            if (IsNumeric(entry.value)) return;
            ItemList* named = FindItemList(entry.value);
            bool empty = named == nullptr || depth >= kMaxWalkSteps;
            if (!empty) {
                auto state = states.find(named);
                if (state == states.end()) {
                    // Depth first: the named list loses its own dead entries before its weight
                    // decides whether this entry stays.
                    empty = prune(*named, depth + 1) <= 0;
                } else {
                    // A finished list is not pruned again; the weight it has left already tells
                    // whether it can be drawn from.
                    empty =
                        state->second == PruneState::kInProgress || named->GetTotalWeight() <= 0;
                }
            }
            if (empty) current.SetEnabled(pos, 0);
        });
        states[&current] = PruneState::kDone;
        return current.GetTotalWeight();
    };
    return prune(list, 0);
}

// Draws from the list, then from each list the drawn entry names, until a number comes up; 0 means
// no item. The pruning disables entries in the lists themselves, and they stay disabled until
// something enables them again.
int EffectDefParser::PickItemType(ItemList& list) {
    if (PruneItemList(list) <= 0) return 0;
    const ItemList* current = &list;
    for (int step = 0; step < kMaxWalkSteps && current != nullptr; ++step) {
        const auto* entry = current->GetAt(current->Pick());
        if (entry == nullptr) return 0;
        if (IsNumeric(entry->value)) {
            // Item types are 16-bit: a larger number names no item rather than another one.
            const int type = entry->value.ToInt();
            return type <= 0xFFFF ? type : 0;
        }
        current = FindItemList(entry->value);
    }
    return 0;
}

// Walks from the named table through nested ones to an effect's name. Null means an unknown table,
// a table with nothing to draw, or too many steps. The pointer leads into the table's entry, so it
// must not outlive the tables.
const CStr* EffectDefParser::PickEffect(const CStr& tableName) const {
    const EffectTable* table = FindEffectTable(tableName);
    // Two tables that name each other can both keep a positive total, so pruning empty tables does
    // not part them; the step limit ends such a walk.
    for (int step = 0; step < kMaxWalkSteps && table != nullptr; ++step) {
        const auto* entry = table->GetAt(table->Pick());
        if (entry == nullptr) return nullptr;
        if (entry->value.kind != EffectTableEntry::kNestedTable) return &entry->value.name;
        table = FindEffectTable(entry->value.name);
    }
    return nullptr;
}

// Sets retry for an undefined effect but does not clear it otherwise, so the caller passes it in
// as false.
int EffectDefParser::PickAmount(const CStr& effectName, int lower, int upper, bool& retry) const {
    const ItemEffectDef* def = FindItemEffect(effectName);
    if (def == nullptr) {
        retry = true;
        return 0;
    }
    int low = def->GetLow();
    int high = def->GetHigh();
    // Only positive ends are fitted to the bounds. With lower 2 and upper 6, a range of 3 to 20
    // becomes 3 to 6, while -3 to 8 becomes -3 to 6 and can still give a negative amount.
    if (low > 0 && low < lower) low = lower;
    if (high > 0 && high > upper) high = upper;
    // The ends may be crossed, by the definition itself or by fitting them when lower is above
    // upper.
    if (high < low) std::swap(low, high);
    return RandomRange(low, high);
}

// ---------------------------------------------------------------- filters

namespace {

// Runs the visit over the enabled effect entries of every table with a total above 0;
// answers whether any was disabled (the visit answers whether to disable its entry).
template <typename Tables, typename Decide>
bool DisableEffects(Tables& tables, Decide decide) {
    bool changed = false;
    ForEachValue(tables, [&](auto& table) {
        if (table.GetTotalWeight() <= 0) return;
        ForEachEnabled(table, [&](auto pos, const auto& weighted) {
            const EffectTableEntry& entry = weighted.value;
            // Nested-table entries are left to PruneEmptyTables, since they depend on what the
            // filters leave in the tables they name.
            if (entry.kind != EffectTableEntry::kEffect || !decide(entry)) return;
            table.SetEnabled(pos, 0);
            changed = true;
        });
    });
    return changed;
}

}  // namespace

// Keeps an effect entry only if its item list contains every given name, directly or through named
// lists. With no names given, nothing is disabled.
bool EffectDefParser::FilterByItem(const CLinkedList<CStr>& itemNames) {
    return DisableEffects(effectTables_, [&](const EffectTableEntry& entry) {
        bool missing = false;
        ForEachWord(itemNames, [&](const CStr& name) {
            missing = missing || !ItemListContains(name, entry.items);
        });
        return missing;
    });
}

// Drops undefined effects and those whose own second list reaches an effect already chosen. The
// test goes one way: a chosen effect's list does not bar the candidate, and an effect can be drawn
// twice unless its list reaches itself.
bool EffectDefParser::FilterByExclusion(const CLinkedList<CStr>& chosen) {
    return DisableEffects(effectTables_, [&](const EffectTableEntry& entry) {
        const ItemEffectDef* def = FindItemEffect(entry.name);
        if (def == nullptr) return true;
        bool excludes = false;
        ForEachWord(chosen, [&](const CStr& effect) {
            excludes = excludes || EffectListContains(effect, def->GetSecondList());
        });
        return excludes;
    });
}

// Drops undefined effects and ranges lying wholly outside the bounds. Both ends are compared on
// each side, so a definition with its ends crossed is judged alike. With bounds 5 to 12, a range
// of 3 to 4 goes, 3 to 7 stays and 13 to 15 goes.
bool EffectDefParser::FilterByRange(int lower, int upper, bool noNegatives) {
    return DisableEffects(effectTables_, [&](const EffectTableEntry& entry) {
        const ItemEffectDef* def = FindItemEffect(entry.name);
        if (def == nullptr) return true;
        const int low = def->GetLow(), high = def->GetHigh();
        if (noNegatives && low < 0 && high < 0) return true;
        return (low < lower && high < lower) || (low > upper && high > upper);
    });
}

// Makes one pass, disabling nested entries whose table is unknown or has no weight left; answers
// whether it disabled any.
bool EffectDefParser::PruneEmptyTables() {
    bool changed = false;
    ForEachValue(effectTables_, [&](EffectTable& table) {
        if (table.GetTotalWeight() <= 0) return;
        ForEachEnabled(table, [&](auto pos, const auto& weighted) {
            const EffectTableEntry& entry = weighted.value;
            if (entry.kind != EffectTableEntry::kNestedTable) return;
            const EffectTable* named = FindEffectTable(entry.name);
            if (named != nullptr && named->GetTotalWeight() > 0) return;
            table.SetEnabled(pos, 0);
            changed = true;
        });
    });
    return changed;
}

// Disabling an entry can empty a table that an earlier step of the pass took for full. If A names
// B, B names C and C is empty, visiting A first needs a second pass to disable B in A. Each repeat
// has disabled at least one more entry, so the loop ends.
void EffectDefParser::PruneAllEmptyTables() {
    while (PruneEmptyTables()) {
    }
}

void EffectDefParser::EnableAllItemLists() {
    ForEachValue(itemLists_, [](ItemList& list) { list.SetAllEnabled(1); });
}

void EffectDefParser::EnableAllEffectTables() {
    ForEachValue(effectTables_, [](EffectTable& table) { table.SetAllEnabled(1); });
}

// ---------------------------------------------------------------- the chooser

int EffectDefParser::ChooseMagicItem(MagicItemRecipe& recipe, int lowTotal, int highTotal,
                                     ItemList& itemChoices, int negativeThreshold, int maxEffects) {
    // Draws an item type, then adds effects one by one, narrowing the tables afresh for each.
    // Answers 0, with the recipe just reset, when no type can be drawn; answers 1 otherwise, even
    // if no effect fitted.
    recipe.Reset();
    const int type = PickItemType(itemChoices);
    if (type == 0) return 0;
    recipe.itemType = static_cast<u16>(type);
    CLinkedList<CStr> itemNames;
    itemNames.AddTail(CStr(std::to_string(type).c_str()));
    CLinkedList<CStr> chosen;
    EffectChoice working;
    const CStr mainTable("main");
    int retries = 0;
    for (;;) {
        // Everything is enabled again first, because PickItemType's pruning and the previous
        // round's filters left entries disabled. The filters only take entries away, so their
        // results add up within a round.
        EnableAllItemLists();
        EnableAllEffectTables();
        FilterByItem(itemNames);
        FilterByExclusion(chosen);
        const s64 wanted = static_cast<s64>(lowTotal) - recipe.total;
        // With lowTotal 10 and a total of 4, lower is drawn from 1 to 6, so the missing amount may
        // come from one effect or several. Once lowTotal is reached, lower is 1.
        const int lower =
            wanted > 0 ? RandomRange(1, static_cast<int>(std::min<s64>(wanted, 0x7FFFFFFF))) : 1;
        const s64 room = static_cast<s64>(highTotal) - recipe.total;
        // The subtraction is done in 64 bits: a highTotal of 2147483647 with a total of -5 would
        // overflow an int.
        const int upper = static_cast<int>(std::clamp<s64>(room, -0x7FFFFFFF, 0x7FFFFFFF));
        FilterByRange(lower, upper, recipe.nonPositiveCount < negativeThreshold);
        // Runs after the filters, which may have emptied tables that others still name.
        PruneAllEmptyTables();
        const CStr* effect = PickEffect(mainTable);
        if (effect == nullptr) break;
        bool retry = false;
        const int amount = PickAmount(*effect, lower, upper, retry);
        if (retry) {
            // The count covers the whole recipe and is not reset by a success, so the 65th
            // undefined draw ends it with the effects found so far.
            if (++retries > kMaxRetries) break;
            continue;
        }
        working.effectName = *effect;
        working.amount = amount;
        recipe.choices.AddTail(working);
        // The total stays in range however large the definitions' amounts are.
        recipe.total = static_cast<s32>(
            std::clamp<s64>(static_cast<s64>(recipe.total) + amount, -0x7FFFFFFF, 0x7FFFFFFF));
        if (amount <= 0) ++recipe.nonPositiveCount;
        chosen.AddTail(working.effectName);
        const int count = recipe.choices.GetCount();
        // Checked after adding, so a maxEffects of 0 or less still allows one effect.
        if (count >= maxEffects) break;
        if (lowTotal <= recipe.total && recipe.total <= highTotal) {
            // Within the wanted totals the recipe may stop early: with maxEffects 4 and two
            // effects so far, a draw of 1 or 2 stops and 3 or 4 goes on. Below lowTotal it goes on
            // without a draw.
            if (count >= RandomRange(1, maxEffects)) break;
        } else if (recipe.total > highTotal) {
            break;
        }
    }
    return 1;
}
