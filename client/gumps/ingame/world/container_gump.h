#pragma once
// The window of a container (a backpack, a chest, a corpse, the bank box, a game board): its
// picture with the contained items drawn at the places the server gave them, the first of the
// contents list on top. A click names an item, a double click uses it, pressing and pulling
// (or holding) takes it into the hand; a press on an empty spot moves the window. Objects in
// the hand drop onto a contained container or pile, or anywhere into the item area. The
// backpack minimises through its button and comes back on a double click; a right click
// closes the window, and a step of the player closes the bank box and every container out of
// reach.
//
// The window knows its container and the item under the pointer by serial: a container that
// leaves the world closes its window, and an item that goes is never touched.
#include "client/gumps/framework/desktop/click_state.h"
#include "client/gumps/framework/desktop/gump.h"

class CClientContainer;
class CClientObject;

class CContainerGump : public CGump {
public:
    static constexpr GumpKind kKind = GumpKind::kContainer;
    GumpKind Kind() const override { return kKind; }

    static constexpr int kBackpackArt = 60;
    static constexpr int kMinimisedBackpackArt = 80;
    static constexpr int kAnimatedArt = 9;
    static constexpr int kTallBoardArt = 2330;
    static constexpr int kBoardArt = 2350;
    static constexpr int kHoverHue = 54;
    // The backpack's minimise button: a hot area without art (inclusive corners).
    static constexpr int kMinimiseLeft = 103, kMinimiseTop = 161;
    static constexpr int kMinimiseRight = 123, kMinimiseBottom = 180;

    // At (x, y) for the container of the serial with the picture of `art`, width x height
    // (frameCount is 2 for the backpack whatever is asked). The caller links it.
    CContainerGump(int x, int y, u32 container, int frameCount, int width, int height, int art);
    ~CContainerGump() override;

    // Recomposes a rectangle of the picture (window coordinates, right and bottom inside).
    void RedrawRect(ClipRect rect);
    // Recomposes the rectangle an item covers.
    void RedrawItem(const CClientObject& item);
    void RedrawAll();
    // The contained item drawn at a window point (the top-most), or null.
    CClientObject* ItemAt(int x, int y);
    // Names in the window trace where an item shows (a screen point the pointer takes it
    // at), or every item of the container.
    void TraceItem(const CClientObject& item);
    void TraceItems();
    // The object in the hand dropped at a window point: true when a drop request went.
    bool DropAt(int x, int y);

    void Draw(const ClipRect& clip) override;
    bool ContainsPoint(int x, int y) override;
    void OnLeftDown(int x, int y) override;
    void OnLeftUp(int x, int y) override;
    void OnRightUp(int x, int y) override;
    void OnMouseOver(int x, int y) override;
    void OnMouseLeave() override;
    void OnDrag(int x, int y) override;
    void OnHover() override;
    void Tick() override;
    bool AcceptsDrop() override { return true; }

    CClientContainer* Container() const;
    int ExtraHeight() const { return extraHeight_; }
    u32 HoveredItem() const { return hovered_; }
    int AnimationFrame() const { return animationFrame_; }
    // The trade window this box belongs to, and the box whose drops it takes (set by it).
    CGump* tradeOwner = nullptr;
    CGump* tradeOwnSide = nullptr;

private:
    bool IsBoard() const { return artId == kTallBoardArt || artId == kBoardArt; }
    void ComposeItems(const ClipRect& clip, u16* pixels);
    ClipRect ItemRect(const CClientObject& item) const;
    void SetHovered(u32 item);
    void BeginItemDrag();
    void OnClick();
    void OnDoubleClick();
    bool TakesDrops() const;

    int extraHeight_ = 0;
    u32 hovered_ = 0;
    bool dragging_ = false;
    bool leftDown_ = false;
    ClickState click_;
    int animationCounter_ = 0;
    int animationFrame_ = 0;
};

// The window of a container for the desktop (which places and links it): art size, one frame;
// null when the serial names no container of the client world.
CGump* MakeContainerWindow(int art, u32 container, int width, int height);
// The open window of a container, or null.
CContainerGump* FindContainerGump(u32 container);
// The open bank box window, or null.
CContainerGump* TheBankBoxGump();
// The art-9 animation's interval in ticks, shared by every such window (20 at start).
int& ContainerAnimationInterval();
