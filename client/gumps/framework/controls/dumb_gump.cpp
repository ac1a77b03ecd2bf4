/*
 * Composes a picture once in the constructor and shows that frame at each draw, or looks up a
 * static art record at draw time instead. Children are drawn after either one and so lie on top.
 */
#include "client/gumps/framework/controls/dumb_gump.h"

#include <algorithm>

#include "client/data/cache/data_file_cache.h"
#include "client/data/pictures/gump_art.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/render/span_blit.h"

CDumbGump::CDumbGump(int dx, int dy, CGump*, int w, int h, int staticArt, const u16* pixels,
                     int gumpArt)
    : staticArtId(staticArt) {
    kindLabel = "dumb gump";
    PlaceAt(dx, dy);
    // Negative sizes become 0, so the pixel count below can't turn into a huge unsigned number.
    width = pitch = std::max(w, 0);
    height = std::max(h, 0);
    Bitmap16& frame = MakeFrame(0);
    if (pixels != nullptr)
        std::copy(pixels, pixels + static_cast<size_t>(width) * height, frame.Pixels());
    if (gumpArt != -1)
        CopyGumpToBuf(SpanCopy, static_cast<u32>(gumpArt), 0, 0, frame.Pixels(), width, height);
}

void CDumbGump::Draw(const ClipRect& clip) {
    if (!visible) return;
    if (drawsStaticArt) {
        DrawStaticArt(clip);
    } else {
        DrawFrame(clip, translucent ? SpanBlendOverKeyed : SpanCopyKeyed, 0);
    }
    DrawChildren(clip);
}

void CDumbGump::DrawStaticArt(const ClipRect& clip) {
    int sx = 0, sy = 0;
    LocalToScreen(sx, sy);
    if (!CGumpDesktop::RectsOverlap(ClipRect{sx, sy, sx + width, sy + height}, clip)) return;
    s32 length = 0;
    const u8* bytes = GetArtRecord(staticArtId, &length);
    // Records that are absent or shorter than 8 bytes draw nothing. The length is then halved into
    // 16-bit units, an odd last byte being dropped: 9 bytes give 4 units.
    if (bytes == nullptr || length < 8) return;
    const ArtRecord art{reinterpret_cast<const u16*>(bytes), static_cast<size_t>(length) / 2};
    const BlitTarget target{TheGumpDesktop().DrawBase(), kScreenWidth, kScreenHeight};
    DrawArtClipped(target, BlitSpan(SpanCopy), art, clip, sx, sy);
}
