/*
 * Keeps the installed window hooks in one file-local slot, and merges the stat pairs of a packet
 * into a status record.
 */
#include "client/net/text_window_hooks.h"

#include "core/service_slot.h"

namespace {
ServiceSlot<TextWindowHooks> g_hooks;
}  // namespace

TextWindowHooks& TheTextWindowHooks() {
    return g_hooks.Get();
}

TextWindowHooks* SetTextWindowHooks(TextWindowHooks* hooks) {
    return g_hooks.Set(hooks);
}

// Pairs whose bit is clear keep the record's values: `pairs` 5 writes hits and stamina, not mana.
void CopyStatBars(const StatBars& bars, StatusRecord& record) {
    if (bars.pairs & StatBars::kHits) {
        record.hits = bars.hits;
        record.maxHits = bars.maxHits;
    }
    if (bars.pairs & StatBars::kMana) {
        record.mana = bars.mana;
        record.maxMana = bars.maxMana;
    }
    if (bars.pairs & StatBars::kStamina) {
        record.stamina = bars.stamina;
        record.maxStamina = bars.maxStamina;
    }
}
