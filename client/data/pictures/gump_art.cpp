/*
 * Looks up gump art records through an installed source, checks them and decodes their runs into
 * pixels. GumpArtImage only points into a record, so the record's bytes must outlive it. The copy
 * functions all end in CopyGumpImageClipped, which clips first, decodes each visible row into a
 * per-thread line and hands the visible part to the caller's span routine.
 */
#include "client/data/pictures/gump_art.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "client/data/pictures/pixel_format.h"
#include "core/service_slot.h"

namespace {

ServiceSlot<GumpArtServices>& Slot() {
    static ServiceSlot<GumpArtServices> slot;
    return slot;
}

u32 ReadU32(const u8* p) {
    u32 v;
    // memcpy lets p have any alignment.
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

GumpArtServices& GetGumpArtServices() {
    return Slot().Get();
}

GumpArtServices* SetGumpArtServices(GumpArtServices* source) {
    return Slot().Set(source);
}

bool GumpArtImage::Open(const GumpArtRecord& record) {
    *this = GumpArtImage();
    const int width = static_cast<int>(record.extra >> 16);
    const int height = static_cast<int>(record.extra & 0xFFFF);
    if (record.data == nullptr || width == 0 || height == 0) return false;
    // The row table takes four bytes per row, so height 100 needs at least 400 bytes. RowStart
    // relies on this check and makes none itself.
    if (record.size / 4 < static_cast<size_t>(height)) return false;
    data_ = record.data;
    size_ = record.size;
    width_ = width;
    height_ = height;
    return true;
}

size_t GumpArtImage::RowStart(int row) const {
    // A stored offset of 100 words becomes byte 400. It may point beyond the record, so both
    // callers compare it with size_ before reading.
    return static_cast<size_t>(ReadU32(data_ + 4 * static_cast<size_t>(row))) * 4;
}

void GumpArtImage::DecodeRow(int row, u16* line, int columns) const {
    int filled = 0;
    size_t at = RowStart(row);
    // Testing at <= size_ first keeps the unsigned size_ - at from wrapping round for an offset
    // beyond the record.
    while (filled < columns && at <= size_ && size_ - at >= 4) {
        const u32 run = ReadU32(data_ + at);
        // The run 0x00057FFF is five pixels of 0x7FFF; with three columns left it is cut to three,
        // so line is never overrun.
        const int length = std::min(static_cast<int>(run >> 16), columns - filled);
        std::fill_n(line + filled, length, static_cast<u16>(run));
        filled += length;
        at += 4;
    }
    std::fill(line + filled, line + columns, u16{0});
}

u16 GumpArtImage::PixelAt(int x, int y) const {
    int start = 0;
    size_t at = RowStart(y);
    while (at <= size_ && size_ - at >= 4) {
        const u32 run = ReadU32(data_ + at);
        // start is now the column after this run, so the first run to pass x holds it: after runs
        // of 5 and 3, x = 5 belongs to the second.
        start += static_cast<int>(run >> 16);
        if (start > x) return static_cast<u16>(run);
        at += 4;
    }
    return 0;
}

namespace {

bool OpenGumpArt(u32 id, GumpArtImage& image) {
    GumpArtRecord record;
    return GetGumpArtServices().FindGumpArt(id, record) && image.Open(record);
}

}  // namespace

bool GetGumpArtSize(u32 id, int& width, int& height) {
    GumpArtImage image;
    const bool found = OpenGumpArt(id, image);
    // Open leaves the image empty on failure, so a missing art gives 0 x 0 without a separate
    // branch.
    width = image.Width();
    height = image.Height();
    return found;
}

int GumpArtWidth(int id) {
    int w = 0, h = 0;
    GetGumpArtSize(static_cast<u32>(id), w, h);
    return w;
}

int GumpArtHeight(int id) {
    int w = 0, h = 0;
    GetGumpArtSize(static_cast<u32>(id), w, h);
    return h;
}

void CopyGumpToBuf(BlitSpan span, u32 id, int x, int y, u16* dst, int dstWidth, int dstHeight) {
    CopyGumpToBufClipped(span, id, ClipRect{0, 0, dstWidth, dstHeight}, x, y, dst, dstWidth,
                         dstHeight);
}

void CopyGumpToBufClipped(BlitSpan span, u32 id, const ClipRect& clip, int x, int y, u16* dst,
                          int dstWidth, int dstHeight, bool convert565) {
    GumpArtImage image;
    if (OpenGumpArt(id, image))
        CopyGumpImageClipped(span, image, clip, x, y, dst, dstWidth, dstHeight, convert565);
}

void CopyGumpImageClipped(BlitSpan span, const GumpArtImage& image, const ClipRect& clip, int x,
                          int y, u16* dst, int dstWidth, int dstHeight, bool convert565) {
    if (dst == nullptr) return;
    // Art columns [c0, c1) and rows [r0, r1) land inside the rectangle and the destination.
    const s64 c0 = std::max<s64>({s64{clip.left} - x, s64{0} - x, 0});
    // The sums use 64 bits so that extreme positions cannot overflow. Art 50 wide at x = -10 in a
    // 640-wide destination and clip keeps columns 10 to 49.
    const s64 c1 = std::min<s64>({image.Width(), s64{clip.right} - x, s64{dstWidth} - x});
    const s64 r0 = std::max<s64>({s64{clip.top} - y, s64{0} - y, 0});
    const s64 r1 = std::min<s64>({image.Height(), s64{clip.bottom} - y, s64{dstHeight} - y});
    if (c0 >= c1 || r0 >= r1) return;
    // Rows decode into a line as wide as the visible part needs, whatever the art's width.
    thread_local std::vector<u16> line;
    // The line is sized to c1 rather than to the visible count because runs can only be decoded
    // from column 0. It never shrinks, so later calls on the thread reuse it.
    if (line.size() < static_cast<size_t>(c1)) line.resize(static_cast<size_t>(c1));
    const int count = static_cast<int>(c1 - c0);
    const bool to565 = convert565 && Use565();
    for (s64 row = r0; row < r1; ++row) {
        image.DecodeRow(static_cast<int>(row), line.data(), static_cast<int>(c1));
        // The clipping keeps y + row and x + c0 within the destination, even when x or y is
        // negative.
        u16* out = dst + (y + row) * dstWidth + x + c0;
        span(out, line.data() + c0, count);
        if (to565) ConvertWrittenTo565(out, line.data() + c0, count);
    }
}

u16 GetGumpArtPixel(u32 id, int x, int y) {
    GumpArtImage image;
    if (!OpenGumpArt(id, image)) return 0;
    // PixelAt does not check its arguments, and a bad y would read outside the row table, so this
    // test must come first.
    if (x < 0 || y < 0 || x >= image.Width() || y >= image.Height()) return 0;
    const u16 colour = image.PixelAt(x, y);
    if (!Use565()) return colour;
    return Convert555To565(colour);
}
