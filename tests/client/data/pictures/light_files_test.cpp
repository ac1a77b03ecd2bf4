// The light images as the content builder writes them and as damaged indexes give them.
#include "client/data/pictures/light_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tools/content_builder/art_files.h"
#include "tools/content_builder/world_view_files.h"

namespace {

// Appends the low `bytes` bytes of v, lowest first, whatever the byte order of the machine. A
// negative offset arrives here as its two's complement: -4 goes out as FC FF FF FF.
void PutLe(std::vector<u8>& out, u32 v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<u8>(v >> (8 * i)));
}

// An index entry takes 12 bytes: offset and length in 4 each, width and height in 2 each. A side
// above 65535 would lose its upper bits in PutLe.
std::vector<u8> Entry(s32 offset, s32 length, int width, int height) {
    std::vector<u8> e;
    PutLe(e, static_cast<u32>(offset), 4);
    PutLe(e, static_cast<u32>(length), 4);
    PutLe(e, static_cast<u32>(width), 2);
    PutLe(e, static_cast<u32>(height), 2);
    return e;
}

}  // namespace

TEST(LightFiles, TheBuiltFilesReadBackFromDisk) {
    const ClientFiles files = BuildWorldViewFiles(BuildDemoArt());
    // The process id in the folder name keeps test runs going on at the same time out of each
    // other's files.
    const std::string dir =
        ::testing::TempDir() + "/light_files_" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(dir);
    for (const char* name : {"light.mul", "lightidx.mul"})
        std::ofstream(dir + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(files.at(name).data()),
                   static_cast<std::streamsize>(files.at(name).size()));
    LightFiles reader;
    ASSERT_TRUE(reader.Load(dir));
    for (int n = 0; n < kLightNumbers; ++n) {
        LightImage image;
        ASSERT_TRUE(reader.Image(n, image)) << n;
        // The sizes repeat every 20 numbers: n = 0 gives radius 8, n = 19 gives 46, and n = 20 is
        // back at 8.
        const int radius = 8 + 2 * (n % 20);
        EXPECT_EQ(image.width, 2 * radius) << n;
        EXPECT_EQ(image.height, 2 * radius) << n;
        // The image is the bytes of the entry, read in place.
        const auto* first = reinterpret_cast<const u8*>(image.pixels);
        LightImage again;
        reader.Image(n, again);
        EXPECT_EQ(first, reinterpret_cast<const u8*>(again.pixels));
        // The quotient is 0 for every radius here (62 / 256 at radius 8), so the centre is
        // expected at the full 31.
        EXPECT_EQ(image.pixels[radius * image.width + radius], 31 - 31 * 2 / (4 * radius * radius))
            << n;
        EXPECT_EQ(image.pixels[0], 0) << n;
    }
    LightImage none;
    EXPECT_FALSE(reader.Image(100, none));
    EXPECT_FALSE(reader.Image(-1, none));
    std::filesystem::remove_all(dir);
}

TEST(LightFiles, MissingFilesGiveNoLightAndSayWhich) {
    LightFiles reader;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(reader.Load(::testing::TempDir() + "/no_such_light_dir/"));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("lightidx.mul"), std::string::npos) << said;
    LightImage image;
    EXPECT_FALSE(reader.Image(0, image));
}

TEST(LightFiles, DamagedEntriesGiveNoLight) {
    // The entries below are measured against these 100 bytes: 10 + 20 fits, 90 + 20 does not. A 5
    // x 4 image needs 20 bytes, so a length of 19 is one short. For the largest sides, 65535 x
    // 65535 = 4294836225 does not fit a signed 32-bit number; wrapped, it would be negative and
    // pass as shorter than the length.
    const std::vector<u8> data(100, 7);
    struct Case {
        const char* what;
        std::vector<u8> entry;
        bool lit;
    } cases[] = {
        {"a whole image", Entry(10, 20, 5, 4), true},
        {"width x height past its length", Entry(10, 19, 5, 4), false},
        {"past the end of the file", Entry(90, 20, 5, 4), false},
        {"negative offset", Entry(-4, 20, 5, 4), false},
        {"negative length", Entry(0, -1, 5, 4), false},
        {"empty image", Entry(0, 20, 0, 4), false},
        {"largest sides", Entry(0, 0x7FFFFFFF, 65535, 65535), false},
    };
    for (const Case& k : cases) {
        LightFiles reader;
        reader.Use(k.entry.data(), k.entry.size(), data.data(), data.size());
        LightImage image;
        EXPECT_EQ(reader.Image(0, image), k.lit) << k.what;
        // The index is a single entry long, so number 1 has to fail even when entry 0 is whole.
        EXPECT_FALSE(reader.Image(1, image)) << k.what << ": no entry 1";
    }
    // A short index entry gives nothing.
    const std::vector<u8> shortEntry = Entry(0, 20, 5, 4);
    LightFiles reader;
    // With 11 of the 12 bytes the entry lacks the high byte of its height. Whole, it would be
    // valid: 5 x 4 = 20 bytes from offset 0.
    reader.Use(shortEntry.data(), 11, data.data(), data.size());
    LightImage image;
    EXPECT_FALSE(reader.Image(0, image));
}
