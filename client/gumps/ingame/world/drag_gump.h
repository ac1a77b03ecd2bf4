#pragma once
// The picture of the object in the player's hand. It hangs centred on the pointer from the
// pick-up until the left button lets go, shows over a paperdoll where a wearable would go,
// passes the right button and the frame tick on to the world view so that walking goes on
// while dragging, and on release decides where the object goes: onto a mobile, into a
// container, onto a pile, onto the ground, into a worn backpack, onto the body or into a
// container window. A drop it can see will fail is refused with sound 81 and the picture stays
// on the pointer; the server decides every drop it sends.
//
// Everything it shows comes from the world's drag record; the object itself has left the
// world. At most one exists; closing it ends the drag.
#include "client/gumps/framework/desktop/gump.h"

class CClientObject;
class CPaperdollGump;

class CDragGump : public CGump {
public:
    static constexpr GumpKind kKind = GumpKind::kDrag;
    GumpKind Kind() const override { return kKind; }

    static constexpr int kRefusalSound = 81;

    // The picture of the drag record, centred on the pointer; it holds the mouse capture. The
    // caller links it (the desktop's Open).
    CDragGump();
    ~CDragGump() override;

    void OnLeftUp(int x, int y) override { OnDrop(x, y); }
    void OnRightDown(int x, int y) override;
    void OnRightUp(int x, int y) override;
    void OnMouseOver(int x, int y) override;
    void OnDrag(int x, int y) override;
    void OnHover() override;
    bool ClosesOnEscape() override { return false; }

    // The release of the left button at a point of the picture: the drop rules. True when a
    // drop or wear request went and the picture closed.
    bool OnDrop(int x, int y);

    // The paperdoll whose wear preview this picture switched on (null for none).
    CPaperdollGump* HighlightedPaperdoll() const;
    void SetHighlightedPaperdoll(CPaperdollGump* doll);

private:
    void ComposePicture();
    void SetPreview(CPaperdollGump* doll, int layer);
    // Forwards a right-button event to the world view under the screen point.
    void ForwardRight(void (CGump::*handler)(int, int), int sx, int sy);
    bool DropOnWorld(int sx, int sy);
    bool DropOnGround(int sx, int sy);
    bool DropOnPaperdoll(CPaperdollGump& doll, int lx, int ly);
    // The request sent and the picture closed.
    bool Dropped();
    static bool Refuse();

    CGump* highlighted_ = nullptr;
    bool rightDown_ = false;
};

// Takes an object into the hand: the world takes it up, the pick-up request (0x07) goes and the
// drag picture opens. With amount 0 a stack asks for its amount first (nothing taken yet).
// False when nothing was taken up.
bool TakeUpObject(CClientObject* object, u16 amount);
// The open drag picture, or null.
CDragGump* TheDragGump();
// Whether a dragged picture of pw x ph fits the item area of the window a container graphic
// opens.
bool FitsContainerOf(int containerGraphic, int pw, int ph);
// An object the dragged one merges with: a non-empty stackable pile of the same graphic and
// hue, while a non-zero stackable amount is dragged.
bool IsPileForDrag(const CClientObject& pile);
