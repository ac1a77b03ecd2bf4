// Fuzz target: light index and light images from arbitrary bytes (the first two bytes give
// the index's length), every light number read back and spread over a lit piece: no image
// may be read past its bytes and nothing written outside the piece.
#include <cstdint>
#include <vector>

#include "client/data/pictures/light_files.h"
#include "client/render/light_shade.h"
#include "tools/content_builder/art_files.h"
#include "tools/content_builder/world_view_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t split = (size_t(data[0]) | size_t(data[1]) << 8) % (size - 1);
    // Copies of exactly the given lengths, so that a read past either one is caught.
    const std::vector<u8> index(data + 2, data + 2 + split);
    const std::vector<u8> images(data + 2 + split, data + size);
    LightFiles files;
    files.Use(index.data(), index.size(), images.data(), images.size());
    std::vector<LightSpot> spots;
    for (int n = -1; n <= kLightNumbers; ++n) {
        LightImage image;
        if (!files.Image(n, image)) continue;
        spots.push_back({n * 7 % 90 - 20, n * 11 % 70 - 20, image.width, image.height,
                         image.pixels});
    }
    constexpr u16 kOutside = 0x1234;
    std::vector<u16> screen(640 * 480, kOutside);
    const ScreenRect piece{10, 10, 150, 110};
    LightPixels(screen.data(), piece, data[0] % 40 - 4, spots.data(), int(spots.size()),
                (data[1] & 1) != 0);
    for (int y = 0; y < 480; y += 1)
        for (int x = 0; x < 640; x += (y >= 10 && y < 110) ? 1 : 64)
            if ((x < piece.left || x >= piece.right || y < piece.top || y >= piece.bottom) &&
                screen[size_t(y) * 640 + size_t(x)] != kOutside)
                __builtin_trap();
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    const ClientFiles files = BuildWorldViewFiles(BuildDemoArt());
    const std::vector<u8>& index = files.at("lightidx.mul");
    const std::vector<u8>& lights = files.at("light.mul");
    // The first ten entries and the images they name.
    std::vector<u8> input{u8(120), u8(0)};
    input.insert(input.end(), index.begin(), index.begin() + 120);
    input.insert(input.end(), lights.begin(), lights.begin() + 40000);
    emit(input.data(), input.size());
}
