// Fuzz target: a sound.mul record played through the sound manager as a sound and as the
// looped sound, then mixed and refilled for a while. The first byte chooses looping, pitch
// spread, pan and how far the device moves per pass.
#include <cstdint>
#include <vector>

#include "client/sound/sound_manager.h"
#include "core/byte_order.h"
#include "platform/audio_output.h"
#include "tests/doubles/platform/manual_audio_output.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const u8 mode = data[0];
    const std::vector<u8> record(data + 1, data + size);
    ManualAudioOutput device(kMixRingBytes);
    CSoundManager sound;
    sound.SetRecordSource([&](int, s32* length) -> const u8* {
        *length = s32(record.size());
        return record.empty() ? nullptr : record.data();
    });
    sound.SetSoundOn(true);
    sound.Init(&device, false);
    const int pan = (mode & 0x30) == 0 ? 0 : (mode & 0x10 ? 2500 : -2500);
    sound.PlaySound(1 + (mode & 7), pan, -(mode & 0x0F) * 100, (mode & 0x40) != 0,
                    (mode & 0x80) ? 10 : 0, true);
    sound.SetLoopedSound(u16(2 + (mode & 3)));
    const u32 step = (1 + (mode >> 5)) * 4096;
    for (int pass = 0; pass < 24; ++pass) {
        device.Step(step);
        sound.Mixer().Step();
        sound.Update();
    }
    sound.SetLoopedSound(0);
    sound.SetSoundOn(false);
    return 0;
}

// Records of a header and a few samples, one exactly half a channel long, an odd one, and a
// bare header.
extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    for (u32 samples : {0u, 1u, 100u, 0x4000u}) {
        for (u8 mode : {u8(0x00), u8(0x41), u8(0xD5)}) {
            std::vector<u8> input{mode};
            input.resize(1 + 40, 0);
            for (u32 i = 0; i < samples; ++i)
                AppendLe16(input, u16(i * 331));
            emit(input.data(), input.size());
        }
    }
    std::vector<u8> odd{0x40};
    odd.resize(1 + 40 + 7, 0x55);
    emit(odd.data(), odd.size());
}
