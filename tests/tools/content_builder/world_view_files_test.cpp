// The world view's side files in their readers' layouts: textures through the data cache,
// radar colours, light images, the palette and the step durations.
#include "tools/content_builder/world_view_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "client/data/cache/data_file_cache.h"
#include "client/data/tables/anim_info.h"
#include "tools/content_builder/anim_files.h"
#include "tools/content_builder/art_files.h"
#include "tools/content_builder/file_checksum.h"
#include "tools/content_builder/tile_set.h"

namespace {

// Checks the generated world view files by reading them back, some through the client's own
// readers and some by decoding their raw bytes here. The fixture's tests share one set of files,
// built once for the suite, so they must leave it unchanged. The demo tile set supplies the tile
// numbers and texture ids to look up. The step duration test stands apart: it builds its own bytes
// and loads them into the state that the client's lookup reads. Word takes a word index, not a
// byte offset, and joins the two bytes low byte first.
u16 Word(const std::vector<u8>& b, size_t i) {
    return static_cast<u16>(b[2 * i] | b[2 * i + 1] << 8);
}

class WorldViewFilesTest : public ::testing::Test {
protected:
    // Building the art is shared work, so it runs once; the pointer is valid only until the
    // suite's tear-down deletes the map.
    static void SetUpTestSuite() { files_ = new ClientFiles(BuildWorldViewFiles(BuildDemoArt())); }
    static void TearDownTestSuite() { delete files_; }
    static ClientFiles* files_;
};
ClientFiles* WorldViewFilesTest::files_ = nullptr;

TEST_F(WorldViewFilesTest, TheSameBytesOnEveryBuild) {
    // These sums pin the exact bytes, so a deliberate change to the art or to a writer needs new
    // values here; a failure prints the new sum in hex.
    const std::map<std::string, u64> expected = {
        {"animinfo.mul", 0xfebbbd8596bfd17aull}, {"light.mul", 0x441fcac273263215ull},
        {"lightidx.mul", 0xf94cf6271105046aull}, {"palette.mul", 0x1fca9c016cd64965ull},
        {"radarcol.mul", 0xdd884462d896af7full}, {"texidx.mul", 0x3232c313e2437b4dull},
        {"texmaps.mul", 0x4435e36684fedc04ull},
    };
    // The loop below looks up only the expected names, so this count is what catches an additional
    // file.
    ASSERT_EQ(files_->size(), expected.size());
    for (const auto& [name, sum] : expected)
        EXPECT_EQ(Fnv1a(files_->at(name)), sum)
            << name << " 0x" << std::hex << Fnv1a(files_->at(name));
}

TEST_F(WorldViewFilesTest, TexturesReadBackThroughTheDataCache) {
    // The files as the install holds them.
    const std::string dir =
        ::testing::TempDir() + "/world_view_textures_" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(dir);
    // Each name in the client's file table first gets an empty file, then the two texture files
    // get their bytes. The streams are temporaries, closed at the end of their statements, so the
    // data is on disk before the cache starts.
    for (int f = 0; f < kDataFileCount; ++f)
        std::ofstream(dir + DataFileTable(f).name, std::ios::binary);
    for (const char* name : {"texidx.mul", "texmaps.mul"})
        std::ofstream(dir + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(files_->at(name).data()),
                   static_cast<std::streamsize>(files_->at(name).size()));
    CDHDCache cache;
    DataCacheSettings s;
    s.hdDir = dir;
    s.maximumInstall = true;
    cache.Init(s);
    const TileSet& tiles = DemoTileSet();
    for (int tile : {int(demo_tiles::kGrass), int(demo_tiles::kWater), int(demo_tiles::kCobbles)}) {
        SCOPED_TRACE(tile);
        s32 length = 0;
        u32 extra = 0;
        // The record number is the tile's texture field, not the tile number itself.
        const u8* texture = cache.GetRecord(kFileTextureIndex, kFileTextures,
                                            tiles.land[tile].texture, &length, &extra);
        ASSERT_NE(texture, nullptr);
        // Two bytes a pixel: 64 * 64 * 2 = 8192.
        EXPECT_EQ(length, kTextureSide * kTextureSide * 2);
        EXPECT_EQ(extra, 0u);  // 64 x 64
        for (s32 i = 0; i < length; i += 2)
            ASSERT_NE(texture[i] | texture[i + 1] << 8, 0) << i;  // no holes
    }
    s32 length = 0;
    u32 extra = 0;
    // An id without a texture must give null, not some other record.
    EXPECT_EQ(cache.GetRecord(kFileTextureIndex, kFileTextures, 4095, &length, &extra), nullptr);
    cache.Shutdown();
    std::filesystem::remove_all(dir);
}

TEST_F(WorldViewFilesTest, RadarColoursLightsPaletteAndStepDurations) {
    const std::vector<u8>& radar = files_->at("radarcol.mul");
    // 65536 colours of two bytes: land tiles from 0, static tiles from 0x4000.
    ASSERT_EQ(radar.size(), 131072u);
    const u16 water = Word(radar, demo_tiles::kWater), grass = Word(radar, demo_tiles::kGrass);
    // Blue is the low five bits, green the next five, red the five above; the shift binds tighter
    // than the mask.
    EXPECT_GT(water & 31, water >> 10 & 31);  // water is blue
    EXPECT_GT(grass >> 5 & 31, grass & 31);   // grass is green
    EXPECT_NE(Word(radar, 0x4000 + demo_tiles::kTree), 0);
    EXPECT_EQ(Word(radar, 0x4000 + 5), 0);  // no art, no colour

    const std::vector<u8>& index = files_->at("lightidx.mul");
    const std::vector<u8>& lights = files_->at("light.mul");
    ASSERT_EQ(index.size(), 12u * kLightImages);
    for (int n = 0; n < kLightImages; ++n) {
        // Each 12-byte index record holds offset, length, width and height; memcpy reads them
        // without relying on alignment.
        s32 offset, length;
        u16 width, height;
        std::memcpy(&offset, &index[12 * n], 4);
        std::memcpy(&length, &index[12 * n + 4], 4);
        std::memcpy(&width, &index[12 * n + 8], 2);
        std::memcpy(&height, &index[12 * n + 10], 2);
        // One byte a pixel. This and the bounds check are assertions because the reads below index
        // into the light data.
        ASSERT_EQ(length, width * height) << n;
        ASSERT_LE(static_cast<size_t>(offset + length), lights.size()) << n;
        // Brightest in the middle, nothing in the corners.
        EXPECT_GT(static_cast<s8>(lights[offset + (height / 2) * width + width / 2]), 25) << n;
        EXPECT_EQ(lights[offset], 0) << n;
    }
    EXPECT_EQ(files_->at("palette.mul").size(), 768u);
    const std::vector<u8>& info = files_->at("animinfo.mul");
    ASSERT_EQ(info.size(), 2000u);
    // The set holds the same bytes the builder gives alone, so the next test can call the builder
    // directly.
    EXPECT_EQ(info, BuildAnimInfoFile());
}

// The step durations read back as the walking code takes them: the sparrow's own, and the
// client's {4, 2} for the people and every other body.
TEST(AnimInfoFile, ReadsBackThroughTheClientsReader) {
    const std::vector<u8> info = BuildAnimInfoFile();
    LoadAnimInfo(info.data(), info.size());
    struct Case {
        int body, walk, run;
    } cases[] = {{kDemoSparrowBody, kSparrowWalkTicks, 2}, {400, 4, 2}, {401, 4, 2},
                 {kDemoDeerBody, 4, 2}, {999, 4, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(AnimInfoFor(c.body).walk, c.walk) << c.body;
        EXPECT_EQ(AnimInfoFor(c.body).run, c.run) << c.body;
    }
    // The loaded durations outlive the call that loads them, so the test ends with an empty load
    // instead of leaving the demo's values to later tests in the process.
    LoadAnimInfo(nullptr, 0);
}

}  // namespace
