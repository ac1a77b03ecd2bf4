// Fuzz target: `animinfo.mul` images of any length. Each body takes its two bytes when the
// image holds them and {4, 2} otherwise.
#include <cstdint>

#include "client/data/tables/anim_info.h"
#include "fuzz/fuzz_check.h"
#include "tools/content_builder/world_view_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LoadAnimInfo(data, size);
    for (int body = -1; body <= kAnimInfoBodies; ++body) {
        const AnimInfoEntry e = AnimInfoFor(body);
        const size_t at = size_t(body) * 2;
        if (body >= 0 && body < kAnimInfoBodies && at + 1 < size) {
            FUZZ_CHECK(e.walk == s8(data[at]) && e.run == s8(data[at + 1]));
        } else {
            FUZZ_CHECK(e.walk == 4 && e.run == 2);
        }
    }
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    const std::vector<u8> info = BuildAnimInfoFile();
    emit(info.data(), info.size());
    emit(info.data(), 13);
}
