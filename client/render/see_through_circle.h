#pragma once
// The see-through circle: map statics that stand in front of the player and above it are
// drawn faded inside a circle around a fixed screen point, see-through at its centre and
// opaque at its rim, untouched outside it. One static instance, switched on by the client's
// options; the drawing of statics asks whether an object lies under it and draws such objects
// through DrawArtSeeThrough.
#include "client/render/screen_rect.h"
#include "client/render/span_blit.h"
#include "platform/types.h"

class SeeThroughCircle {
public:
    SeeThroughCircle();

    // Clamped to 2..256.
    void SetRadius(int radius);
    // Clamped to 0..639 and 0..479.
    void SetCentre(int x, int y);

    // The bounding box: the centre less and plus (radius + 1).
    const ScreenRect& Box() const { return box_; }
    int Radius() const { return radius_; }
    int RadiusSquared() const { return radiusSquared_; }
    // log2 of the radius squared when that is a power of two (the blend shifts), else 0 (the
    // blend divides).
    int Shift() const { return shift_; }
    bool UsesShift() const { return useShift_; }
    int CentreX() const { return centreX_; }
    int CentreY() const { return centreY_; }

    // A source colour over a background at squared distance q (0..radius squared): each
    // 5-bit field (q * s + (R - q) * b) / R; the background at the centre, the source at
    // the rim.
    u16 Blend(u16 source, u16 background, int q) const;
    u16 BlendShift(u16 source, u16 background, int q) const;
    u16 BlendDivide(u16 source, u16 background, int q) const;
    // A screen box strictly overlaps the bounding box.
    bool Meets(const ScreenRect& screenBox) const;
    // Draws `count` source pixels at view point (x, y) onwards through the span routine:
    // outside the circle as the routine draws, inside blended with the background.
    void BlendSpan(const BlitSpan& span, u16* destination, const u16* source, int count, int x,
                   int y) const;

    // The `UseCircleTrans` option.
    bool enabled = false;

private:
    void Update();

    ScreenRect box_;
    int radius_ = 64;
    int radiusSquared_ = 0;
    int shift_ = 0;
    bool useShift_ = true;
    int centreX_ = 320, centreY_ = 235;
};

SeeThroughCircle& TheSeeThroughCircle();

// Walks the art exactly as DrawArtClipped does and hands every visible part of a run to the
// circle's BlendSpan (the target's pixel (x, y) is at the view point (x, y)).
void DrawArtSeeThrough(const BlitTarget& target, BlitSpan span, ArtRecord art,
                       const ClipRect& clip, int x, int y);
