// Fuzz target: the client's indexed data files read through the data cache by the code that
// uses them: land textures (texidx.mul / texmaps.mul) drawn on textured cells, animation
// frames (anim.idx / anim.mul) drawn with their shadows and hit-tested, and sounds
// (soundidx.mul / sound.mul) played and mixed. Nothing may be read outside a record, nor
// drawn outside the clip.
//
// Input: one byte of corner heights and animation ids, then the six files in the order
// above (FuzzSplit).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "client/data/cache/data_file_cache.h"
#include "client/data/tables/tile_data.h"
#include "client/render/animation_frame.h"
#include "client/render/span_blit.h"
#include "client/sound/sound_manager.h"
#include "client/world/map/land_objects.h"
#include "client/world/objects/cell_grid.h"
#include "core/byte_order.h"
#include "core/tile_data_record.h"
#include "fuzz/client_fuzz_support.h"
#include "fuzz/fuzz_check.h"
#include "platform/audio_output.h"
#include "tests/doubles/platform/manual_audio_output.h"
#include "tools/content_builder/client_files.h"

namespace {

constexpr int kW = 96, kH = 96;
constexpr u16 kBack = 0xBEEF;
constexpr int kTexturedTiles = 8;  // land tiles 1..8 show textures 1..8
const char* const kFiles[] = {"texidx.mul", "texmaps.mul", "anim.idx",
                              "anim.mul",   "soundidx.mul", "sound.mul"};

// Land tiles 1..8 take textures 1..8 (the first land block of the tile data).
void GiveTilesTextures() {
    static bool done = false;
    if (done) return;
    done = true;
    std::vector<u8> image(kLandBlockBytes, 0);
    for (int tile = 1; tile <= kTexturedTiles; ++tile)
        StoreLe16(&image[4 + size_t(tile) * kLandRecordSize + 4], u16(tile));
    TheClientTileData().ReadImage(image.data(), image.size());
}

void CheckOutsideClip(const std::vector<u16>& pixels, const ClipRect& clip) {
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom)
                FUZZ_CHECK(pixels[size_t(y) * kW + size_t(x)] == kBack);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const u8 mode = data[0];
    const auto parts = FuzzSplit(data + 1, size - 1, 6);
    const std::string dir = FuzzScratchDir() + "install/";
    std::filesystem::create_directories(dir);
    for (int f = 0; f < kDataFileCount; ++f)
        FuzzWriteFile(dir + DataFileTable(f).name, nullptr, 0);
    for (int i = 0; i < 6; ++i)
        FuzzWriteFile(dir + kFiles[i], parts[size_t(i)].data(), parts[size_t(i)].size());
    GiveTilesTextures();
    CDHDCache& cache = TheDataCache();
    cache.Shutdown();
    DataCacheSettings settings;
    settings.hdDir = dir;
    settings.maximumInstall = true;
    settings.useVerData = false;
    cache.Init(settings);

    std::vector<u16> pixels(size_t(kW) * kH, kBack);
    const BlitTarget target{pixels.data(), kW, kH};
    const ClipRect clip{3 + mode % 7, 5, kW - 4, kH - 2 - mode % 5};

    // Textured cells, from a flat one to the corner heights the mode byte gives.
    for (int tile = 1; tile <= kTexturedTiles; ++tile) {
        const s8 corners[4] = {0, s8((mode & 3) * 3), s8(((mode >> 2) & 3) * 3), s8(tile % 3)};
        TexturedLandTile* cell = TexturedLandTile::Allocate(tile, ClientLocation{10, 12, 0}, corners);
        cell->SetKeys(0);
        cell->UpdateScreenBox();
        ViewScrollX = cell->box.left - 20 - tile;
        ViewScrollY = cell->rowKey * 22 - 30;
        cell->Draw(target, ScreenRect{clip.left, clip.top, clip.right, clip.bottom});
        cell->Destroy();
    }
    CheckOutsideClip(pixels, clip);

    // Animation frames of the first ids, each drawn plain, mirrored, hued and as a shadow.
    const int ids = int(parts[2].size() / kIndexEntrySize) + 1;
    for (int id = 0; id <= ids && id < 16; ++id) {
        for (int index = 0; index < 3; ++index) {
            AnimFrame frame;
            if (!LoadAnimFrame(id, index, frame)) continue;
            FUZZ_CHECK(frame.frameCount > index);
            const bool mirrored = ((mode >> index) & 1) != 0;
            const u16 hue = index == 0 ? 0 : index == 1 ? u16(0x8000 | (mode & 0x3F)) : 0x4000;
            DrawAnimationFrame(target, mirrored, hue, 48, 70, clip, frame);
            DrawFrameShadow(target, mirrored, 48, 70, clip, frame);
            (void)FrameContainsPoint(40 + mode % 16, 60, mirrored, 48, 70, frame);
        }
    }
    CheckOutsideClip(pixels, clip);

    // Sounds by id through the index, then mixed for a while.
    ManualAudioOutput device(kMixRingBytes);
    CSoundManager sound;
    sound.SetSoundOn(true);
    sound.Init(&device, false);
    for (int id = 0; id < 3; ++id)
        sound.PlaySound(id, 0, 0, id == 1, 0, true);
    for (int pass = 0; pass < 8; ++pass) {
        device.Step(8192);
        sound.Mixer().Step();
        sound.Update();
    }
    sound.SetSoundOn(false);
    cache.Shutdown();
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    // Texture 1 plain 64 x 64; texture 2 too short for its size code.
    std::vector<IndexedRecord> textures(3);
    textures[1] = {true, std::vector<u8>(64 * 64 * 2, 0x21), 0};
    textures[2] = {true, std::vector<u8>(100, 0x42), 1};
    // Animation 0: a palette, two frames (the second missing), one 3-pixel run.
    std::vector<u8> anim(512, 0);
    for (int i = 0; i < 256; ++i)
        StoreLe16(&anim[size_t(i) * 2], u16(i * 128));
    AppendLe32(anim, 2);
    AppendLe32(anim, 12);  // frame 0 at 512 + 12
    AppendLe32(anim, 0);
    for (u16 v : {u16(2), u16(4), u16(3), u16(1)})
        AppendLe16(anim, v);
    AppendLe32(anim, 3u | (0x3FEu << 12) | (0x3FFu << 22));
    anim.insert(anim.end(), {7, 8, 9});
    AppendLe32(anim, 0x7FFF7FFF);
    std::vector<IndexedRecord> anims = {{true, anim, 0}};
    // Sound 1: a header and a few samples.
    std::vector<u8> samples(40, 0);
    for (int i = 0; i < 300; ++i)
        AppendLe16(samples, u16(i * 331));
    std::vector<IndexedRecord> sounds = {{}, {true, samples, 0}};
    std::vector<std::vector<u8>> files;
    for (const auto* records : {&textures, &anims, &sounds}) {
        std::vector<u8> index, records_data;
        WriteIndexedRecords(*records, index, records_data);
        files.push_back(index);
        files.push_back(records_data);
    }
    std::vector<u8> seed = {0x25};
    const std::vector<u8> body = FuzzJoin(files);
    seed.insert(seed.end(), body.begin(), body.end());
    emit(seed.data(), seed.size());
}
