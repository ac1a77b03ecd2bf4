/*
 * Fetches item art and draws it into a window's frame in the screen's pixel format.
 * StaticArtRecord supplies the record, ItemHueSpan the way its pixels are coloured, and
 * DrawItemPicture puts the two together.
 */
#include "client/gumps/ingame/shared/item_picture.h"

#include <vector>

#include "client/data/cache/data_file_cache.h"
#include "client/data/pictures/pixel_format.h"
#include "client/data/pictures/pixel_spans.h"

namespace {
constexpr int kBrightHue = 60000;
}  // namespace

ArtRecord StaticArtRecord(int id) {
    s32 length = 0;
    const u8* bytes = GetArtRecord(id, &length);
    // The length is in bytes while the record counts 16-bit words, hence the halving below.
    if (bytes == nullptr || length < 8) return {};
    return {reinterpret_cast<const u16*>(bytes), static_cast<size_t>(length) / 2};
}

void DrawItemPicture(Bitmap16& frame, BlitSpan span, ArtRecord art, const ClipRect& clip, int x,
                     int y) {
    const ClipRect c = ClipToSize(clip, frame.Width(), frame.Height());
    // A missing picture arrives as a record without words, so callers may pass StaticArtRecord's
    // result unchecked.
    if (c.left >= c.right || c.top >= c.bottom || art.words == nullptr) return;
    if (!Use565()) {
        DrawArtClipped({frame.Pixels(), frame.Width(), frame.Height()}, span, art, c, x, y);
        return;
    }
    // Converting inside the frame would also change pixels that are already 5-6-5, so the art goes
    // into a zeroed picture of its own and only its non-zero pixels are carried over.
    std::vector<u16> scratch(static_cast<size_t>(frame.Width()) * frame.Height(), 0);
    DrawArtClipped({scratch.data(), frame.Width(), frame.Height()}, span, art, c, x, y);
    for (int row = c.top; row < c.bottom; ++row)
        for (int col = c.left; col < c.right; ++col) {
            const u16 p = scratch[static_cast<size_t>(row) * frame.Width() + col];
            if (p != 0) frame.At(col, row) = Convert555To565(p);
        }
}

BlitSpan ItemHueSpan(int hue) {
    if (hue == 0) return BlitSpan(SpanCopy);
    // Hue 1 gives index 0, hue 60000 index 59999 and hue 60001 index 1.
    return BlitSpan(SpanHue, hue > kBrightHue ? 1 : hue - 1);
}
