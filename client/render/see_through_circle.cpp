/*
 * Draws art that fades out towards the centre of a circle, so the background shows through.
 * DrawArtSeeThrough stores the span and target in a shared variable and hands the clipped blit its
 * own span function. That function recovers each part's view position from its pointer and passes
 * it to BlendSpan, which mixes by squared distance from the centre. The setters clamp their input
 * and refresh the derived values.
 */
#include "client/render/see_through_circle.h"

#include <algorithm>

namespace {

template <class Combine>
u16 PerField(u16 s, u16 b, Combine combine) {
    // Fields are mixed apart so none carries into the next; bit 15 is dropped.
    const u32 high = combine((s >> 10) & 31, (b >> 10) & 31);
    const u32 mid = combine((s >> 5) & 31, (b >> 5) & 31);
    const u32 low = combine(s & 31, b & 31);
    return static_cast<u16>(high << 10 | mid << 5 | low);
}

// The drawing in progress of DrawArtSeeThrough (client thread only).
struct SeeThroughDrawing {
    BlitSpan span = BlitSpan(SpanCopy);
    const u16* base = nullptr;
    int rowWidth = 1;
};
// Holds a single drawing, so a span that itself started a see-through drawing would overwrite it.
SeeThroughDrawing g_seeThrough;

void SeeThroughPart(u16* d, const u16* s, int n, int) {
    // With rows of 640, index 1290 is x 10, y 2.
    const ptrdiff_t index = d - g_seeThrough.base;
    TheSeeThroughCircle().BlendSpan(g_seeThrough.span, d, s, n,
                                    static_cast<int>(index % g_seeThrough.rowWidth),
                                    static_cast<int>(index / g_seeThrough.rowWidth));
}

}  // namespace

SeeThroughCircle::SeeThroughCircle() {
    Update();
}

void SeeThroughCircle::SetRadius(int radius) {
    // At least 2 keeps the divisor above zero; at most 256 keeps the weighted sums, up to 65536 *
    // 31, well within 32 bits.
    radius_ = std::clamp(radius, 2, 256);
    Update();
}

void SeeThroughCircle::SetCentre(int x, int y) {
    centreX_ = std::clamp(x, 0, 639);
    centreY_ = std::clamp(y, 0, 479);
    Update();
}

void SeeThroughCircle::Update() {
    radiusSquared_ = radius_ * radius_;
    const u32 r2 = static_cast<u32>(radiusSquared_);
    // A squared radius that is a power of two can be divided by shifting: radius 16 gives 256 and
    // shift 8, while radius 20 gives 400 and needs the division.
    useShift_ = (r2 & (r2 - 1)) == 0;
    shift_ = 0;
    if (useShift_)
        while ((1u << shift_) < r2) ++shift_;
    box_ = {centreX_ - radius_ - 1, centreY_ - radius_ - 1, centreX_ + radius_ + 1,
            centreY_ + radius_ + 1};
}

u16 SeeThroughCircle::BlendShift(u16 source, u16 background, int q) const {
    // The weights add up to the squared radius: q 0 gives pure background, q at the rim pure
    // source. With radius 16, q 64, source 31 and background 0 the result is 1984 >> 8 = 7. q must
    // not exceed the squared radius, or rest wraps around.
    const u32 uq = static_cast<u32>(q), rest = static_cast<u32>(radiusSquared_ - q);
    return PerField(source, background, [&](u32 s, u32 b) { return (uq * s + rest * b) >> shift_; });
}

u16 SeeThroughCircle::BlendDivide(u16 source, u16 background, int q) const {
    const u32 uq = static_cast<u32>(q), rest = static_cast<u32>(radiusSquared_ - q);
    const u32 r2 = static_cast<u32>(radiusSquared_);
    return PerField(source, background, [&](u32 s, u32 b) { return (uq * s + rest * b) / r2; });
}

u16 SeeThroughCircle::Blend(u16 source, u16 background, int q) const {
    return useShift_ ? BlendShift(source, background, q) : BlendDivide(source, background, q);
}

bool SeeThroughCircle::Meets(const ScreenRect& b) const {
    return b.right > box_.left && b.left < box_.right && b.bottom > box_.top &&
           b.top < box_.bottom;
}

void SeeThroughCircle::BlendSpan(const BlitSpan& span, u16* d, const u16* s, int n, int x,
                                 int y) const {
    const s64 dy = s64{y} - centreY_;
    // A row wholly above or below the circle goes through the span in one call.
    if (dy * dy > radiusSquared_) {
        span(d, s, n);
        return;
    }
    for (int i = 0; i < n; ++i) {
        const s64 dx = s64{x} + i - centreX_;
        const s64 q = dx * dx + dy * dy;
        if (q > radiusSquared_) {
            span(d + i, s + i, 1);
        } else if (span.fn == SpanCopy) {
            d[i] = Blend(s[i], d[i], static_cast<int>(q));
        } else {
            // The span runs on a copy, because it may read the pixel beneath and the blend still
            // needs the untouched background in d[i].
            u16 t = d[i];
            span(&t, s + i, 1);
            d[i] = Blend(t, d[i], static_cast<int>(q));
        }
    }
}

SeeThroughCircle& TheSeeThroughCircle() {
    static SeeThroughCircle circle;
    return circle;
}

void DrawArtSeeThrough(const BlitTarget& target, BlitSpan span, ArtRecord art,
                       const ClipRect& clip, int x, int y) {
    // The row width is a divisor in SeeThroughPart, so zero must stop here.
    if (target.pixels == nullptr || target.rowWidth <= 0) return;
    // The plain clipped blit walks the runs; each visible part comes back here with its
    // destination, whose index in the target gives its view point.
    g_seeThrough = {span, target.pixels, target.rowWidth};
    DrawArtClipped(target, BlitSpan(SeeThroughPart), art, clip, x, y);
}
