/*
 * Keeps the chain of system texts and the slot for the installed views, and links, unlinks and
 * deletes text records; a null object selects the system chain in place of an object's own.
 */
#include "client/world/bark_views.h"

#include "client/world/objects/client_object.h"
#include "core/service_slot.h"
#include "platform/clock.h"

namespace {

ServiceSlot<BarkViews> g_views;
// The system lines' chain (newest first).
OverheadText* g_systemBarks = nullptr;

}  // namespace

BarkViews& TheBarkViews() {
    return g_views.Get();
}

BarkViews* SetBarkViews(BarkViews* views) {
    return g_views.Set(views);
}

OverheadText*& BarkChainOf(CClientObject* object) {
    return object != nullptr ? object->firstBark : g_systemBarks;
}

void DropBark(CClientObject* object, OverheadText* bark) {
    // Walks the links, not the records, so removing the head needs no special case.
    for (OverheadText** p = &BarkChainOf(object); *p != nullptr; p = &(*p)->older) {
        if (*p != bark) continue;
        *p = bark->older;
        delete bark;
        return;
    }
}

void ShowSystemBark(OverheadText* bark) {
    bark->created = platform::NowMs();
    bark->older = g_systemBarks;
    g_systemBarks = bark;
    if (!TheBarkViews().Show(nullptr, *bark)) DropBark(nullptr, bark);
}
