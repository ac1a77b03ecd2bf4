#include "client/render/see_through_circle.h"

#include <algorithm>

namespace {

template <class Combine>
u16 PerField(u16 s, u16 b, Combine combine) {
    const u32 high = combine((s >> 10) & 31, (b >> 10) & 31);
    const u32 mid = combine((s >> 5) & 31, (b >> 5) & 31);
    const u32 low = combine(s & 31, b & 31);
    return static_cast<u16>(high << 10 | mid << 5 | low);
}

}  // namespace

SeeThroughCircle::SeeThroughCircle() {
    Update();
}

void SeeThroughCircle::SetRadius(int radius) {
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
    useShift_ = (r2 & (r2 - 1)) == 0;
    shift_ = 0;
    if (useShift_)
        while ((1u << shift_) < r2) ++shift_;
    box_ = {centreX_ - radius_ - 1, centreY_ - radius_ - 1, centreX_ + radius_ + 1,
            centreY_ + radius_ + 1};
}

u16 SeeThroughCircle::BlendShift(u16 source, u16 background, int q) const {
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
                       const ClipRect& clipIn, int x, int y) {
    int w = 0, h = 0;
    if (target.pixels == nullptr || !ArtRecordSize(art, w, h)) return;
    const ClipRect clip = ClipToSize(clipIn, std::max(target.rowWidth, 0), std::max(target.height, 0));
    const SeeThroughCircle& circle = TheSeeThroughCircle();
    const s64 r0 = std::max<s64>(s64{clip.top} - y, 0), r1 = std::min<s64>(h, s64{clip.bottom} - y);
    const s64 c0 = std::max<s64>(s64{clip.left} - x, 0), c1 = std::min<s64>(w, s64{clip.right} - x);
    if (c0 >= c1) return;
    const u16* words = art.words;
    const size_t end = art.wordCount;
    for (s64 row = r0; row < r1; ++row) {
        size_t at = 4 + static_cast<size_t>(h) + words[4 + row];
        s64 a = 0;
        while (at + 2 <= end) {
            const int count = words[at + 1];
            if (count == 0) break;
            a += words[at];
            const size_t pixels = at + 2;
            if (pixels + count > end || a >= c1) break;
            const s64 from = std::max(a, c0), to = std::min<s64>(a + count, c1);
            if (from < to) {
                const s64 dx = x + from, dy = y + row;
                circle.BlendSpan(span, target.pixels + dy * target.rowWidth + dx,
                                 words + pixels + (from - a), static_cast<int>(to - from),
                                 static_cast<int>(dx), static_cast<int>(dy));
            }
            a += count;
            at = pixels + count;
        }
    }
}
