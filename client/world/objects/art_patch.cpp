#include "client/world/objects/art_patch.h"

#include <algorithm>

#include "client/data/cache/data_file_cache.h"
#include "client/data/logs/client_log.h"
#include "client/world/objects/client_world.h"

bool UpdateArtRecord(const u8* data, size_t length, s32 id, int mode, u32 extra) {
    if (id < 0 || id > 65535) {
        // A server's slip is no reason to stop the player with a box: the log says it once.
        static bool said = false;
        if (!said) LogClientError("art patch", "Tried to update art less than 0 or greater then 65535.");
        said = true;
        return false;
    }
    const bool land = id < kArtStaticBase;
    // A land picture is a whole 44 x 44 diamond; a shorter record would be read past its end.
    if (mode != -1 && land && (data == nullptr || length < kLandArtPatchBytes)) return false;
    bool written = false;
    if (mode == -1) {
        written = TheDataCache().UpdateRecord(kFileArtIndex, kFileArt, id, extra, nullptr, 0);
    } else {
        // Sized by what arrived: the record's own length words are the sender's claim.
        size_t bytes = land ? kLandArtPatchBytes : length;
        if (data == nullptr) bytes = 0;
        written =
            TheDataCache().UpdateRecord(kFileArtIndex, kFileArt, id, extra, data,
                                        static_cast<s32>(std::min<size_t>(bytes, 0x7FFFFFFF)));
    }
    if (land)
        TheWorldTileListener().RefreshLandGraphic(id);
    else
        TheWorldTileListener().RefreshStaticGraphic(id - kArtStaticBase);
    return written;
}
