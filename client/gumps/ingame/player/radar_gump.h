#pragma once
// The radar: an overhead map of the world around the player, one pixel per cell, from the
// terrain, the statics and the world's objects in the colours of radarcol.mul, darkened by the
// light, laid turned by 45 degrees into the window area of its frame picture (the art's pixels
// of the key colour) to match the diamond view. A blinking white pixel marks the middle. It
// redraws itself at most every 500 ms on the desktop's ticks (at once when the light or the
// map changes) and blinks its marker every fifth tick.
#include <string>
#include <vector>

#include "client/gumps/framework/desktop/click_state.h"
#include "client/gumps/framework/desktop/gump.h"

// The colour of cells without terrain and of the frame art's window area.
u16 RadarKeyColour();
// The 65,536 colours of the radar colour file at `path` (little-endian words; black past its
// end, and all black when it cannot be read).
std::vector<u16> ReadRadarColours(const std::string& path);

class CRadarGump : public CGump {
public:
    static constexpr GumpKind kKind = GumpKind::kRadar;
    GumpKind Kind() const override { return kKind; }

    static constexpr u32 kStaleMs = 500;
    static constexpr int kBlinkTicks = 5;

    // The radar of frame art 5010 or 5011 at (x, y), drawn at once around the player.
    CRadarGump(int x, int y, int art);
    ~CRadarGump() override;

    // Recomputes the map window and the turned picture.
    void Redraw();
    // Redraws when more than 499 ms have passed since the last redraw.
    void RedrawIfStale();
    // One blink step: every fifth toggles the marker.
    void BlinkMarker();
    // A colour darkened by the light in force (never 0).
    static u16 Shade(u16 colour);

    // The map window: pixel (i, j) is cell (corner x + i, corner y + j).
    const Bitmap16& MapWindow() const { return window_; }
    int CornerX() const { return cornerX_; }
    int CornerY() const { return cornerY_; }

    void Tick() override;
    void Draw(const ClipRect& clip) override;
    bool ContainsPoint(int x, int y) override;
    bool IsTransparent() override { return true; }
    bool ClosesOnEscape() override { return true; }
    void OnLeftDown(int x, int y) override;
    void OnLeftUp(int x, int y) override;
    void OnRightUp(int x, int y) override;
    void OnMouseOver(int x, int y) override;
    void OnDrag(int x, int y) override;
    void OnHover() override;

private:
    void DrawTerrain(bool east);
    void DrawStatics(bool east);
    void DrawObjects();
    // A static or object of a graphic, hue and height at a cell.
    void Plot(int x, int y, int z, int graphic, int hue);
    void Rotate();
    u16 ColourOf(int index) const;

    int art_;
    int w_ = 0, h_ = 0;  // the map window: half the art's size
    int cornerX_ = 0, cornerY_ = 0;
    Bitmap16 window_;
    std::vector<u8> heights_;
    std::vector<u16> colours_;  // radarcol.mul (black where it has no entry)
    u16 savedMarker_ = 0;
    int blinkCounter_ = 0;
    u32 lastRedraw_ = 0;
    bool pressing_ = false;
    bool dragged_ = false;
    int pressX_ = 0, pressY_ = 0;
    ClickState click_;
};

// The radar of the desktop, or null.
CRadarGump* TheRadarGump();
