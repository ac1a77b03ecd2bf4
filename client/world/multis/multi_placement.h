#pragma once
// The placement preview: when the server asks where to place a multi (0x99) or a group of
// objects (0xB4), the whole structure follows the pointer over the world view, drawn
// translucent, until the player clicks.
//
// The structure is a component list: a multi's record from the multi files (every component,
// whatever its flags, less the packet's offsets), or the server's own list of objects. While a
// list is loaded every refresh of the world view places one `CMultiPreviewPart` per component
// around the land tile under the pointer, all standing on the height found under the anchor,
// draws them with the rest of the world and deletes them again (world_view_frame.cpp), so a
// part never outlives its refresh. The next left press on the world-view gump clears the list
// before the press is handled, and the cursor's end clears it too: an answer, a cancel
// (Escape) or a new cursor leaves no preview following the pointer.
#include <string>
#include <vector>

#include "client/world/objects/client_object.h"

// One component of the list: its offset from the anchor tile, graphic and hue (0 for a multi).
struct PreviewComponent {
    ClientLocation offset;
    u16 graphic = 0;
    u16 hue = 0;
};

struct PreviewComponentList {
    std::string name;  // "multi" or "objlist"
    std::vector<PreviewComponent> entries;
};

// An object of the server's list (0xB4): graphic, hue and place.
struct PlacementObject {
    u16 graphic = 0;
    u16 hue = 0;
    s16 x = 0, y = 0, z = 0;
};

// One part of the preview: a map static of the component's graphic, placed in the world by
// its constructor, drawn as a static with tile flag 0x8 (translucent) forced on.
class CMultiPreviewPart : public CClientObject {
public:
    CMultiPreviewPart(int graphic, int x, int y, int z);
    ~CMultiPreviewPart() override;
    void Destroy() override { delete this; }
    void Draw(const BlitTarget& target, const ScreenRect& clip) override;

    CMultiPreviewPart* previewNext = nullptr;
    CMultiPreviewPart* previewPrev = nullptr;
};

// Invalidates and deletes every preview part (the area under each is redrawn next frame).
void RemovePreviewParts();
// How many preview parts exist now.
int PreviewPartCount();

// The placement state; the client makes one at start-up and it registers itself.
class MultiPlacement {
public:
    MultiPlacement();
    ~MultiPlacement();
    MultiPlacement(const MultiPlacement&) = delete;
    MultiPlacement& operator=(const MultiPlacement&) = delete;

    // Loads the multi's record with the offsets subtracted; false (the list unchanged) when
    // the record cannot be read.
    bool LoadMultiList(int multiId, int xOffset, int yOffset, int zOffset);
    // Loads the server's objects relative to (x0, y0, z0).
    bool LoadObjectList(const std::vector<PlacementObject>& objects, int x0, int y0, int z0);
    void ClearList();
    // The placement is over (a press in the world, or the cursor answered or cancelled): the
    // list is cleared and the preview no longer follows the pointer.
    void End() {
        ClearList();
        loaded = false;
    }
    // Creates the parts around world tile (x, y).
    void PlacePreview(int x, int y);
    // A list is loaded: the preview follows the pointer.
    bool Active() const { return hasList_; }
    const PreviewComponentList* List() const { return hasList_ ? &list_ : nullptr; }

    // The tile where the preview was last placed and its standing height (anchor x -1: not
    // placed since the list was loaded).
    int anchorX = -1, anchorY = -1, anchorZ = 0;
    int currentPartZ = 0;
    // From loading a list until the next left press on the world view.
    bool loaded = false;

private:
    // A new list replaces the current one; the preview is loaded and not yet placed.
    void TakeList(const char* name, std::vector<PreviewComponent> entries);
    PreviewComponentList list_;
    bool hasList_ = false;
};

// The registered placement state, or null before the client made it.
MultiPlacement* TheMultiPlacement();
