// Fuzz target: static art records from arbitrary bytes drawn turned by the two turned-art
// routines at arbitrary angles, places, source rectangles and clips: nothing may be read
// outside the record nor written outside the clip.
#include <cstdint>
#include <cstring>
#include <vector>

#include "client/render/rotated_sprite.h"

namespace {

int Signed(const uint8_t* p) {
    return int(int16_t(uint16_t(p[0] | p[1] << 8)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kHeader = 20;
    if (size < kHeader) return 0;
    const int angle = data[0] | data[1] << 8;  // beyond 255 too: only the low 8 bits count
    const int x = Signed(data + 2) % 200, y = Signed(data + 4) % 200;
    const ClipRect clip{Signed(data + 6) % 100, Signed(data + 8) % 100, Signed(data + 10) % 140,
                        Signed(data + 12) % 140};
    const ScreenRect rect{Signed(data + 14) % 80, Signed(data + 16) % 80,
                          Signed(data + 14) % 80 + data[18], Signed(data + 16) % 80 + data[19]};
    std::vector<u16> words((size - kHeader) / 2);
    if (!words.empty()) std::memcpy(words.data(), data + kHeader, words.size() * 2);
    const ArtRecord art{words.data(), words.size()};
    constexpr int kW = 96, kH = 80;
    constexpr u16 kBack = 0xBEEF;
    for (int routine = 0; routine < 2; ++routine) {
        std::vector<u16> pixels(kW * kH, kBack);
        const BlitTarget target{pixels.data(), kW, kH};
        if (routine == 0)
            DrawRotatedArt(target, art, rect, x, y, angle, clip);
        else
            DrawRotatedSprite(target, art, clip, x, y, angle);
        for (int py = 0; py < kH; ++py)
            for (int px = 0; px < kW; ++px)
                if ((px < clip.left || px >= clip.right || py < clip.top || py >= clip.bottom) &&
                    pixels[size_t(py) * kW + size_t(px)] != kBack)
                    __builtin_trap();
    }
    ScreenRect box = rect;
    ComputeRotatedBox(angle, box);
    int px = x, py = y;
    RotatePointAboutCentre(px, py, rect.left, rect.top, angle);
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    // A 4 x 3 image: a full row, a row with a gap, a row of one run.
    const u16 art[] = {0, 0, 4, 3, 0, 8, 12, 0, 4, 1, 2, 3, 4, 0, 0,
                       0, 1, 7, 1, 2, 8, 0, 0, 1, 2, 5, 6, 0, 0};
    for (int angle : {0, 64, 128, 200, 256}) {
        std::vector<u8> input{u8(angle), u8(angle >> 8), 10, 0, 10, 0, 0, 0, 0, 0,
                              90, 0, 70, 0, 0xFE, 0xFF, 0xFE, 0xFF, 8, 7};
        const u8* bytes = reinterpret_cast<const u8*>(art);
        input.insert(input.end(), bytes, bytes + sizeof art);
        emit(input.data(), input.size());
    }
}
