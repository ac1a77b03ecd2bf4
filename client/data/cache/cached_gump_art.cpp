/*
 * Looks gump art up through the data cache and paints one gump at the top left of a pixel buffer,
 * handing out pointers into the cache's storage rather than copies of the art.
 */
#include "client/data/cache/cached_gump_art.h"

#include "client/data/cache/data_file_cache.h"

bool CachedGumpArt::FindGumpArt(u32 id, GumpArtRecord& out) {
    // Ids past the index's signed range cannot name a record.
    if (id > 0x7FFFFFFFu) return false;
    s32 length = 0;
    u32 extra = 0;
    const u8* data = TheDataCache().GetRecord(kFileGumpIndex, kFileGumpArt, static_cast<s32>(id),
                                              &length, &extra);
    // A missing record leaves `out` untouched, so callers must go by the result.
    if (data == nullptr || length <= 0) return false;
    out.data = data;
    out.size = static_cast<size_t>(length);
    out.extra = extra;
    return true;
}

bool PaintGumpArtBackground(int id, u16* pixels, int width, int height) {
    int w = 0, h = 0;
    if (id < 0 || !GetGumpArtSize(static_cast<u32>(id), w, h)) return false;
    CopyGumpToBufClipped(SpanCopyKeyed, static_cast<u32>(id), ClipRect{0, 0, width, height}, 0, 0,
                         pixels, width, height);
    return true;
}
