// Fuzz target: the seated composer over arbitrary animation records (the first two bytes
// choose the facing, the mirror, the seat, the hue and the clip): the frame's runs may lie
// anywhere, nothing may be read past the record nor written outside the clip.
#include <cstdint>
#include <vector>

#include "client/render/animation_frame.h"
#include "client/world/view/seated_composer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int facing = data[0] & 7, seat = data[0] >> 1;
    const bool mirrored = (data[1] & 1) != 0;
    const u16 hue = (data[1] & 2) ? u16(0x8000 | (data[1] >> 2)) : 0;
    const std::vector<u8> record(data + 2, data + size);  // exactly the record's bytes
    AnimFrame frame;
    if (!ParseAnimFrame(record.data(), record.size(), 0, frame)) return 0;
    CSeatedComposer& c = TheSeatedComposer();
    c.Begin(mirrored, 40 + data[1] % 20, 90, facing, seat % kSeatRecords);
    c.AddFrame(hue, frame);
    constexpr int kW = 120, kH = 200;
    constexpr u16 kBack = 0xBEEF;
    std::vector<u16> pixels(kW * kH, kBack);
    const ClipRect clip{5 + data[0] % 30, 7, 90, 150 + data[1] % 40};
    c.Compose(BlitTarget{pixels.data(), kW, kH}, clip);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
            if (!inside && pixels[size_t(y) * kW + size_t(x)] != kBack) __builtin_trap();
            (void)c.PixelAt(x, y);
        }
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    std::vector<u8> input{0x04, 0x01};
    input.resize(2 + 512, 0x21);
    auto put32 = [&input](u32 v) {
        for (int i = 0; i < 4; ++i) input.push_back(u8(v >> (8 * i)));
    };
    put32(1);
    put32(8);
    for (int v : {10, -5, 20, 30})
        for (int i = 0; i < 2; ++i) input.push_back(u8(u16(v) >> (8 * i)));
    put32(3 | (u32(-60) & 0x3FF) << 12 | (u32(-4) & 0x3FF) << 22);
    input.insert(input.end(), {1, 2, 3});
    put32(2 | (u32(49) & 0x3FF) << 12);
    input.insert(input.end(), {4, 5});
    put32(0x7FFF7FFF);
    emit(input.data(), input.size());
}
