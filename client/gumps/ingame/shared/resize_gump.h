#pragma once
// The rubber band a resizable window puts up when its resize button is used: a white rectangle
// of four 2-pixel lines that follows the pointer, kept between the window's least and greatest
// size, and on the left button's release tells the window its new size (OnResized) and goes.
// It holds the mouse capture for its whole life and is never hit itself.
#include "client/gumps/framework/desktop/gump.h"

class CDumbGump;

class CResizeGump : public CGump {
public:
    static constexpr GumpKind kKind = GumpKind::kResize;
    GumpKind Kind() const override { return kKind; }

    // At the owner's position, choosing a size between the least and greatest (widths are
    // made even); `value` goes back to the owner with the size. Takes the mouse capture.
    CResizeGump(int x, int y, int width, int height, int minWidth, int minHeight, int maxWidth,
                int maxHeight, CGump* owner, int value);
    ~CResizeGump() override;

    void SaveUnder(const ClipRect& clip) override;
    void Draw(const ClipRect& clip) override;
    bool ContainsPoint(int, int) override { return false; }
    void OnLeftUp(int x, int y) override;
    void OnMouseOver(int, int) override {}
    // The pointer's local point is the size wanted.
    void OnDrag(int x, int y) override;
    void OnHover() override {}
    bool IsTransparent() override { return true; }
    bool ClosesOnEscape() override { return false; }
    // The window being resized went: the band finishes without telling anyone.
    void ForgetGump(CGump* gump) override {
        if (gump == owner) owner = nullptr;
    }

    int currentWidth = 0, currentHeight = 0;
    int previousWidth = 0, previousHeight = 0;
    int minWidth = 0, minHeight = 0;
    int maxWidth = 0, maxHeight = 0;
    CGump* owner = nullptr;
    int value = 0;

private:
    // Clears the edges and draws them again at the current size.
    void DrawEdges();
    CDumbGump* edges_[4] = {};  // top, right, bottom, left
};

// A window's resize button: a rubber band at the window's place that changes only its height,
// from 220 down to y 460 (the journal, the tips window and the skill window).
void OpenResizeGump(CGump* owner);
