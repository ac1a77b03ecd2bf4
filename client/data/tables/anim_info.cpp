/*
 * Keeps one shared array of step timings, indexed by body number. The file loader passes its
 * bytes, or null on failure, to LoadAnimInfo, which rewrites the whole array, so nothing from an
 * earlier load survives.
 */
#include "client/data/tables/anim_info.h"

#include <array>

#include "client/data/client_file_read.h"

namespace {

std::array<AnimInfoEntry, kAnimInfoBodies> g_animInfo{};

}  // namespace

AnimInfoEntry AnimInfoFor(int body) {
    if (body < 0 || body >= kAnimInfoBodies) return AnimInfoEntry{};
    return g_animInfo[size_t(body)];
}

void LoadAnimInfo(const u8* bytes, size_t size) {
    for (size_t i = 0; i < g_animInfo.size(); ++i) {
        // Tests for the second byte of the pair, so a record cut in half counts as absent: with
        // size 5, body 2 needs bytes 4 and 5 and gets the defaults.
        if (bytes != nullptr && 2 * i + 1 < size) {
            g_animInfo[i].walk = s8(bytes[2 * i]);
            g_animInfo[i].run = s8(bytes[2 * i + 1]);
        } else {
            g_animInfo[i] = AnimInfoEntry{};
        }
    }
}

void LoadAnimInfoFile(const std::string& path) {
    std::string bytes;
    if (ReadClientFile(path, kAnimInfoFileBytes, true, bytes,
                       "every body steps in 4 ticks walking and 2 running") !=
        ClientFileRead::kRead) {
        LoadAnimInfo(nullptr, 0);
        return;
    }
    LoadAnimInfo(reinterpret_cast<const u8*>(bytes.data()), bytes.size());
    if (bytes.size() < kAnimInfoFileBytes)
        ReportShortClientFile(path, bytes.size(), kAnimInfoFileBytes,
                              "the bodies past its end step in 4 ticks walking and 2 running");
}
