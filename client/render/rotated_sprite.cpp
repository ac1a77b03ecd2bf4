/*
 * Draws turned art by walking the destination pixels and asking, through 16.16 sines and cosines,
 * which art pixel each one shows. Both drawing functions first cut their loops to the clip and the
 * target, so writes need no test per pixel. The art position is then checked against the image
 * size before ArtPixelAt walks the runs of that row. Turning a point or a box uses the same
 * tables.
 */
#include "client/render/rotated_sprite.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// One is 65536, so step 64 holds cosine 0 and sine 65536, while step 32 holds 46340 for both.
struct SinCosTables {
    std::array<s32, 256> cos{}, sin{};
    SinCosTables() {
        for (int i = 0; i < 256; ++i) {
            const double a = i * 3.14159265359 / 128;
            cos[static_cast<size_t>(i)] = static_cast<s32>(std::cos(a) * 65536);
            sin[static_cast<size_t>(i)] = static_cast<s32>(std::sin(a) * 65536);
        }
    }
};

// Built during static initialisation, read-only afterwards.
const SinCosTables g_tables;

// a * b >> 16, rounding toward minus infinity, without overflow for any int input.
s64 Fixed(s64 sum) {
    // Rounding down keeps the steps even across zero: half a pixel either side gives -1 and 0,
    // where truncation would give 0 twice and double a column at the centre.
    return sum >> 16;
}

// The pixel at (sx, sy) of the art; `inRun` tells whether it lies inside a run (a gap or the
// space past the row's last run is not).
u16 ArtPixelAt(ArtRecord art, int sx, int sy, bool& inRun) {
    inRun = false;
    const u16* words = art.words;
    const size_t end = art.wordCount;
    const int height = words[3];
    // Row offsets count from the end of the row table: with height 44 and offset 10 the row starts
    // at word 58. sy indexes that table unchecked, so callers must reject rows outside the image
    // first.
    size_t at = 4 + static_cast<size_t>(height) + words[4 + sy];
    int position = sx;
    // A row is a chain of gap, count and then count pixels, ended by a count of 0. With gap 3 and
    // count 5, sx 6 leaves position 3, the run's fourth pixel. Each turn moves on by at least two
    // words, so the walk ends even without a terminator.
    while (at + 2 <= end) {
        const int count = words[at + 1];
        if (count == 0) return 0;
        position -= words[at];
        if (position < 0) return 0;
        if (position < count) {
            // A run cut short by the end of the record reads as a gap.
            if (at + 2 + static_cast<size_t>(position) >= end) return 0;
            inRun = true;
            return words[at + 2 + static_cast<size_t>(position)];
        }
        position -= count;
        at += 2 + static_cast<size_t>(count);
    }
    return 0;
}

// The clip cut to the target.
bool CutClip(const BlitTarget& target, const ClipRect& clip, ClipRect& out) {
    if (target.pixels == nullptr || target.rowWidth <= 0 || target.height <= 0) return false;
    out = ClipToSize(clip, target.rowWidth, target.height);
    return out.left < out.right && out.top < out.bottom;
}

}  // namespace

s32 RotationCos(int angle) {
    // The mask also wraps negative angles: -1 reads entry 255.
    return g_tables.cos[static_cast<size_t>(angle & 255)];
}

s32 RotationSin(int angle) {
    return g_tables.sin[static_cast<size_t>(angle & 255)];
}

void RotatePointAboutCentre(int& x, int& y, int cx, int cy, int angle) {
    const s64 ca = RotationCos(angle), sa = RotationSin(angle);
    // Both offsets are taken before x is overwritten, since the new y needs the old x.
    const s64 dx = s64{x} - cx, dy = s64{y} - cy;
    x = static_cast<int>(cx + Fixed(dx * ca - dy * sa));
    y = static_cast<int>(cy - Fixed(dx * sa + dy * ca));
}

void ComputeRotatedBox(int angle, ScreenRect& box) {
    const int w = box.right - box.left, h = box.bottom - box.top;
    const int cx = box.left + (w >> 1), cy = box.top + (h >> 1);
    // The corners are copied out first because the box is reset before they are turned.
    const int corners[4][2] = {
        {box.left, box.top}, {box.right, box.top}, {box.left, box.bottom}, {box.right, box.bottom}};
    // An inside-out box lets the first corner set all four sides; this holds for coordinates
    // within 9999 of zero.
    box = ScreenRect{9999, 9999, -9999, -9999};
    for (const auto& c : corners) {
        int x = c[0], y = c[1];
        RotatePointAboutCentre(x, y, cx, cy, angle);
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
    }
}

void DrawRotatedArt(const BlitTarget& target, ArtRecord art, const ScreenRect& rect, int x, int y,
                    int angle, const ClipRect& clipIn) {
    int w = 0, h = 0;
    ClipRect clip;
    if (!ArtRecordSize(art, w, h) || !CutClip(target, clipIn, clip)) return;
    const s64 ca = RotationCos(angle), sa = RotationSin(angle);
    const int hw = w / 2, hh = h / 2;
    // Columns and rows count from (x, y). With x = -10 and the clip starting at 0, the first
    // column is 10, so line + c below never falls left of the clip.
    const s64 c0 = std::max<s64>(s64{clip.left} - x, 0);
    const s64 c1 = std::min<s64>(s64{rect.right} - rect.left, s64{clip.right} - x);
    const s64 r0 = std::max<s64>(s64{clip.top} - y, 0);
    const s64 r1 = std::min<s64>(s64{rect.bottom} - rect.top, s64{clip.bottom} - y);
    for (s64 r = r0; r < r1; ++r) {
        const s64 line = (y + r) * target.rowWidth + x;
        // Y grows upward from the art's centre, so the row is subtracted from hh.
        const s64 Y = hh - (rect.top + r);
        for (s64 c = c0; c < c1; ++c) {
            const s64 X = rect.left + c - hw;
            // For 44 x 44 art at step 64, X = -21 and Y = 22 give sx 0 and sy 43: the bottom left
            // pixel shows near the top left.
            const s64 sx = hw + Fixed(X * ca - Y * sa);
            const s64 sy = hh - Fixed(Y * ca + X * sa);
            if (sx < 0 || sx >= w || sy < 0 || sy >= h) continue;
            bool inRun = false;
            const u16 p = ArtPixelAt(art, static_cast<int>(sx), static_cast<int>(sy), inRun);
            // A gap and a stored 0 both read as 0 and are both skipped, so inRun is not needed
            // here.
            if (p != 0) target.pixels[line + c] = p;
        }
    }
}

void DrawRotatedSprite(const BlitTarget& target, ArtRecord art, const ClipRect& clipIn, int x,
                       int y, int angle) {
    int w = 0, h = 0;
    ClipRect clip;
    if (!ArtRecordSize(art, w, h) || !CutClip(target, clipIn, clip)) return;
    const s64 ca = RotationCos(angle), sa = RotationSin(angle);
    const int hw = w / 2, hh = h / 2;
    const s64 c0 = std::max<s64>(s64{clip.left} - x, 0), c1 = std::min<s64>(w, s64{clip.right} - x);
    const s64 r0 = std::max<s64>(s64{clip.top} - y, 0), r1 = std::min<s64>(h, s64{clip.bottom} - y);
    for (s64 r = r0; r < r1; ++r) {
        const s64 line = (y + r) * target.rowWidth + x;
        for (s64 c = c0; c < c1; ++c) {
            // Offsets count from the box's corner, not its middle, so (x, y) shows art pixel (hw,
            // hh) at any angle.
            const s64 sx = hw + Fixed(c * ca - r * sa);
            const s64 sy = hh - Fixed(c * sa + r * ca);
            if (sx < 0 || sx >= w || sy < 0 || sy >= h) continue;
            bool inRun = false;
            const u16 p = ArtPixelAt(art, static_cast<int>(sx), static_cast<int>(sy), inRun);
            // The value cannot tell a stored 0 from a gap; inRun can.
            if (inRun) target.pixels[line + c] = p;
        }
    }
}
