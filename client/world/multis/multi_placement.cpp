/*
 * Keeps the component list of a structure about to be placed and turns it into temporary world
 * objects around an anchor tile. LoadMultiList and LoadObjectList both end in TakeList, and
 * PlacePreview then creates one part per entry. Each part links itself into a global chain and
 * into the world as it is constructed, and undoes both when destroyed. RemovePreviewParts must run
 * between two placements, because PlacePreview does not remove the earlier parts.
 */
#include "client/world/multis/multi_placement.h"

#include <utility>

#include "client/data/cache/data_file_cache.h"
#include "client/world/multis/multi_parts.h"
#include "client/world/objects/client_world.h"

namespace {

MultiPlacement* g_placement = nullptr;
CMultiPreviewPart* g_previewHead = nullptr;

// The object drawn just before `o` in its cell: the part may cover it, so its box is redrawn.
void InvalidateCellPredecessor(const CDisplayObject& o) {
    if (o.inCell && o.cellPrev != nullptr) o.cellPrev->Invalidate();
}

}  // namespace

// --- CMultiPreviewPart --------------------------------------------------------------------------

CMultiPreviewPart::CMultiPreviewPart(int graphic, int x, int y, int z) {
    previewPrev = nullptr;
    // New parts go to the front of the chain, so removal runs from the newest to the oldest.
    previewNext = g_previewHead;
    if (previewNext) previewNext->previewPrev = this;
    g_previewHead = this;
    this->graphic = u16(graphic & 0x3FFF);
    increment = 0;
    PlaceInWorld(ClientLocation{s16(x), s16(y), s16(z)});
}

CMultiPreviewPart::~CMultiPreviewPart() {
    // Skipped when the part has already been taken out of the world, so that it is not removed
    // twice.
    if (!detached) CClientObject::RemoveFromWorld();
    if (previewPrev)
        previewPrev->previewNext = previewNext;
    else if (g_previewHead == this)
        g_previewHead = previewNext;
    if (previewNext) previewNext->previewPrev = previewPrev;
    previewNext = previewPrev = nullptr;
}

void CMultiPreviewPart::Draw(const BlitTarget& target, const ScreenRect& clip) {
    // Drawn as a static whose tile flags have translucency (0x8) for the call.
    const bool was = DrawingSeeThrough;
    DrawingSeeThrough = true;
    CClientObject::Draw(target, clip);
    // The flag is global: left raised, it would carry over to whatever is drawn next. Restoring
    // the saved value, not false, keeps a caller's own setting.
    DrawingSeeThrough = was;
}

void RemovePreviewParts() {
    // The loop advances because each destructor moves g_previewHead on; a part that failed to
    // unlink itself would be deleted again.
    while (CMultiPreviewPart* part = g_previewHead) {
        // Its own box is redrawn as it leaves its cell.
        InvalidateCellPredecessor(*part);
        delete part;
    }
}

int PreviewPartCount() {
    int n = 0;
    for (const CMultiPreviewPart* p = g_previewHead; p; p = p->previewNext)
        ++n;
    return n;
}

// --- MultiPlacement -----------------------------------------------------------------------------

MultiPlacement* TheMultiPlacement() {
    return g_placement;
}

MultiPlacement::MultiPlacement() {
    g_placement = this;
}

MultiPlacement::~MultiPlacement() {
    ClearList();
    // Unregisters only itself, so a placement constructed later stays registered when an earlier
    // one goes.
    if (g_placement == this) g_placement = nullptr;
}

bool MultiPlacement::LoadMultiList(int multiId, int xOffset, int yOffset, int zOffset) {
    s32 length = 0;
    const u8* record =
        TheDataCache().GetRecord(kFileMultiIndex, kFileMulti, multiId, &length, nullptr);
    if (record == nullptr || length <= 0) return false;
    // Every component, whatever its flags: the preview shows the whole structure.
    const std::vector<MultiComponent> components = ReadMultiComponents(record, size_t(length));
    std::vector<PreviewComponent> entries;
    for (const MultiComponent& c : components) {
        PreviewComponent e;
        // The packet's offsets shift the whole structure: a component at x 5 with an xOffset of 2
        // ends up 3 tiles from the anchor.
        e.offset.Set(c.x - xOffset, c.y - yOffset, c.z - zOffset);
        e.graphic = c.graphic;
        entries.push_back(e);
    }
    TakeList("multi", std::move(entries));
    return true;
}

bool MultiPlacement::LoadObjectList(const std::vector<PlacementObject>& objects, int x0, int y0,
                                    int z0) {
    std::vector<PreviewComponent> entries;
    for (const PlacementObject& o : objects) {
        PreviewComponent e;
        // World positions become offsets from the reference point, so PlacePreview treats both
        // kinds of list alike.
        e.offset.Set(o.x - x0, o.y - y0, o.z - z0);
        e.graphic = o.graphic;
        e.hue = o.hue;
        entries.push_back(e);
    }
    TakeList("objlist", std::move(entries));
    return true;
}

void MultiPlacement::TakeList(const char* name, std::vector<PreviewComponent> entries) {
    list_.name = name;
    list_.entries = std::move(entries);
    hasList_ = true;
    // Only x is reset, as it alone marks the list as not yet placed; anchorY and anchorZ keep old
    // values until the next PlacePreview.
    anchorX = -1;
    loaded = true;
}

// Leaves loaded as it is; End lowers that as well. Parts already in the world also stay until
// RemovePreviewParts.
void MultiPlacement::ClearList() {
    list_.entries.clear();
    list_.name.clear();
    hasList_ = false;
    currentPartZ = 0;
}

void MultiPlacement::PlacePreview(int x, int y) {
    // Measured once at the anchor, before any part exists, so the new parts cannot affect it and
    // uneven ground does not bend the structure. Height 5 and an offset of 20 put a part at 25.
    const int h = TheClientWorld().StandingHeightAt(x, y);
    for (const PreviewComponent& e : list_.entries) {
        currentPartZ = h + e.offset.z;
        auto* part = new CMultiPreviewPart(e.graphic, x + e.offset.x, y + e.offset.y, currentPartZ);
        // Possible only after construction, since the constructor is what puts the part into its
        // cell. The chain owns the part from then on.
        InvalidateCellPredecessor(*part);
    }
    anchorX = x;
    anchorY = y;
    anchorZ = h;
}
