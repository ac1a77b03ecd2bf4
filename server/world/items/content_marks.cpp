/*
 * Lets a figure counted from a container be tested for staleness by comparing one number. Asking
 * for a container's mark enters it in a map; later changes give an entered container a fresh
 * number from the shared counter, and others are passed by.
 */
#include "server/world/items/content_marks.h"

#include <unordered_map>

#include "server/world/items/container.h"
#include "server/world/objects/object_manager.h"
#include "core/tile_data_record.h"

namespace {

u64 g_lastMark = 0;
u64 g_prototypesMark = 0;

// Never deleted, so a container destroyed while the program exits can still look itself up.
std::unordered_map<const CContainer*, u64>& Watched() {
    static auto* marks = new std::unordered_map<const CContainer*, u64>();
    return *marks;
}

// Compares addresses, so the prototypes from graphic 0 to kTileCount - 1 must lie in one array;
// without them nothing matches.
bool IsResourcePrototype(const CCountedObject& object) {
    const CCountedObject* first = g_objectManager.GetResourcePrototype(0);
    const CCountedObject* last = g_objectManager.GetResourcePrototype(kTileCount - 1);
    return first && last && &object >= first && &object <= last;
}

}  // namespace

u64 ContentMarkOf(const CContainer& container) {
    auto [it, made] = Watched().try_emplace(&container, 0);
    // Counting before use makes the first mark 1.
    if (made) it->second = ++g_lastMark;
    return it->second;
}

u64 ResourcePrototypesMark() {
    return g_prototypesMark;
}

void MarkContentChanged(const CContainer& container) {
    std::unordered_map<const CContainer*, u64>& watched = Watched();
    if (watched.empty()) return;
    auto it = watched.find(&container);
    if (it != watched.end()) it->second = ++g_lastMark;
}

void MarkHolderContentChanged(const CItem& item) {
    const CItem* holder = item.GetContainer();
    if (!holder) return;
    if (const CContainer* container = holder->AsContainer()) MarkContentChanged(*container);
}

void MarkResourcesChanged(const CCountedObject& object) {
    if (const CItem* item = object.AsItem()) {
        MarkHolderContentChanged(*item);
    } else if (IsResourcePrototype(object)) {
        ++g_prototypesMark;
    }
}

void ForgetContentMark(const CContainer& container) {
    std::unordered_map<const CContainer*, u64>& watched = Watched();
    if (!watched.empty()) watched.erase(&container);
}
