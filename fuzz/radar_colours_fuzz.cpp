// Fuzz target: the radar's colour file `radarcol.mul`. Whatever its length, the radar has
// one colour for each of the 65,536 land and static graphics: the file's words where it
// has them, black past its end and for a file that is not there.
//
// Input: the file's bytes; no bytes is no file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "client/gumps/ingame/player/radar_gump.h"
#include "core/byte_order.h"
#include "fuzz/client_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = FuzzScratchDir() + "radarcol.mul";
    if (size == 0)
        std::remove(path.c_str());
    else
        FuzzWriteFile(path, data, size);
    const std::vector<u16> colours = ReadRadarColours(path);
    if (colours.size() != 65536) std::abort();
    for (size_t i = 0; i < colours.size(); ++i) {
        const u16 expected = 2 * i + 1 < size ? LoadLe16(data + 2 * i) : 0;
        if (colours[i] != expected) std::abort();
    }
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    // Land tiles 0-3 and a stray last byte.
    const std::vector<u8> seed = {0x00, 0x00, 0xE0, 0x03, 0x1F, 0x7C, 0xFF, 0x7F, 0x42};
    emit(seed.data(), seed.size());
}
