// The client's install files, read back by the client's own readers.
#include "tools/content_builder/client_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "client/app/shell/client_app.h"
#include "client/app/shell/client_config.h"
#include "client/data/cache/data_file_cache.h"
#include "client/data/tables/anim_data.h"
#include "client/data/tables/hue_table.h"
#include "client/data/tables/tile_data.h"
#include "server/world/map/tile_data.h"
#include "tools/content_builder/demo_content.h"
#include "tools/content_builder/file_checksum.h"
#include "tools/content_builder/font_and_gump_files.h"
#include "tools/content_builder/terrain.h"
#include "tools/content_builder/tile_set.h"

namespace {

// The demo install written once for the whole program (77 MB of map).
class ClientFilesTest : public ::testing::Test {
protected:
    // Builds and writes the install a single time; the tests of the suite then share it through
    // dir_ and files_ and must leave both unchanged. The rectangle 0, 0, 1024, 1024 has to match
    // the one the tests pass to BuildDemoWorld and BuildServerDataMembers, or the comparisons
    // between client and server data fail.
    static void SetUpTestSuite() {
        // One directory per process: the suite's tests may run in parallel processes.
        dir_ = new std::string(::testing::TempDir() + "/client_files_install_" +
                               std::to_string(::getpid()) + "/");
        // A directory left by an earlier process with the same id must go first: WriteClientFiles
        // keeps an existing zq.cfg that differs from the shipped texts, so old settings would
        // survive into this run.
        std::filesystem::remove_all(*dir_);
        files_ = new ClientFiles;
        std::string error;
        ASSERT_TRUE(BuildClientFiles(0, 0, 1024, 1024, *files_, &error)) << error;
        ASSERT_TRUE(WriteClientFiles(*dir_, *files_, &error)) << error;
        // The install's fonts and gump art, as the content builder writes them beside.
        ASSERT_TRUE(WriteFontAndGumpFiles(*dir_, &error)) << error;
    }
    static void TearDownTestSuite() {
        std::filesystem::remove_all(*dir_);
        delete dir_;
        delete files_;
    }
    // Static because gtest makes a new fixture object for each test, while the install has to
    // outlive them all.
    static std::string* dir_;
    static ClientFiles* files_;
};
std::string* ClientFilesTest::dir_ = nullptr;
ClientFiles* ClientFilesTest::files_ = nullptr;

TEST_F(ClientFilesTest, TheSameBytesOnEveryBuild) {
    // Checksums pin the exact bytes, so an intended change of the demo content needs its new sum
    // entered here. Files missing from this list, such as zq.cfg, are covered only by the
    // comparison of two builds below.
    const std::map<std::string, u64> expected = {
        {"animdata.mul", 0x9bcc2f601a92c553ull},    {"tiledata.mul", 0x08ddad8d3ec0a994ull},
        {"hairhue.txt", 0xc987b5d12d439011ull},     {"hues.mul", 0x960de2d0e5e35433ull},
        {"map0.mul", 0x25db7fa7faafccc2ull},        {"skinhue.txt", 0xdfe2f42a31dc6e2cull},
        {"staidx0.mul", 0x1f52353943cd5e6full},     {"statics0.mul", 0xe20c2cfbcabfb8c5ull},
        {"skills.idx", 0x98546bea8af5d61bull},      {"skills.mul", 0xc58bf2175f099616ull},
        {"music/intro.wve", 0x41b76658fe4335b3ull}, {"multi.idx", 0xf1c3206afe3737e1ull},
        {"multi.mul", 0x5e194bde2b8e294full},       {"mroridop.rle", 0x9f67a15403fdc255ull},
    };
    for (const auto& [name, sum] : expected) {
        // Stops before at(), which would throw on a missing name.
        ASSERT_TRUE(files_->count(name)) << name;
        EXPECT_EQ(Fnv1a(files_->at(name)), sum) << name;
    }
    // A second build in the same process would differ if the first left state behind that changes
    // the result.
    ClientFiles again;
    std::string error;
    ASSERT_TRUE(BuildClientFiles(0, 0, 1024, 1024, again, &error)) << error;
    EXPECT_TRUE(again == *files_);
}

TEST_F(ClientFilesTest, TablesReadBackThroughTheClientReaders) {
    const TileSet& tiles = DemoTileSet();
    ClientTileData tileData;
    tileData.LoadTileData(*dir_ + "tiledata.mul");
    // A wrong record or header size shifts late records the most, so the high id 0x3FFF is
    // compared along with the named demo tiles.
    for (int g : {int(demo_tiles::kCampFire), int(demo_tiles::kBackpack), int(demo_tiles::kTable),
                  0x3FFF}) {
        const StaticTileRecord& s = tiles.statics[g];
        const StaticTileRecord& c = tileData.Static(g);
        EXPECT_EQ(c.flags, s.flags) << g;
        EXPECT_EQ(c.layer, s.layer) << g;
        EXPECT_EQ(c.height, s.height) << g;
        EXPECT_EQ(c.weight, s.weight) << g;
        EXPECT_EQ(c.light, s.light) << g;
        EXPECT_STREQ(c.name, s.name) << g;
    }
    EXPECT_STREQ(tileData.Land(demo_tiles::kWater).name, "water");
    EXPECT_NE(tileData.Static(demo_tiles::kCampFire).flags & kClientTileAnimated, 0u);

    AnimDataTable anim;
    anim.LoadAnimData(*dir_ + "animdata.mul");
    const AnimRecord fire = DemoAnimData()[demo_tiles::kCampFire];
    EXPECT_EQ(anim.Entry(demo_tiles::kCampFire).frameCount, fire.frameCount);
    EXPECT_EQ(anim.Entry(demo_tiles::kCampFire).interval, fire.interval);
    // The entries of frames are offsets added to the animated graphic, so comparing the fourth one
    // checks the array beyond its first byte.
    EXPECT_EQ(anim.Entry(demo_tiles::kCampFire).frames[3], fire.frames[3]);

    // 3000 hues: the first 1024 are the server's file, byte for byte.
    const std::vector<u8>& clientHues = files_->at("hues.mul");
    const std::vector<u8> serverHues =
        BuildServerDataMembers("ZQGoldDemo", 0, 0, 1024, 1024).at("../.rundir/hues.mul");
    // Hues are stored in groups of eight: 3000 / 8 = 375 groups, and 708 bytes are a 4-byte header
    // plus eight records of 88 bytes.
    EXPECT_EQ(clientHues.size(), 375u * 708);
    // Compares over the server file's length only, since the client's hues go on after it. The
    // shared part ends on a whole group: 1024 / 8 = 128.
    EXPECT_TRUE(std::equal(serverHues.begin(), serverHues.end(), clientHues.begin()));
    HueTable hues;
    LoadHues(hues, *dir_);
    const std::vector<HueRecord> demo = DemoHues();
    // Hue numbers start at 1 and the vector at 0, so hue 9 is demo[8]. Index 31 is the last of a
    // hue's 32 colours.
    EXPECT_EQ(hues.Hue(9)->colours[31], demo[8].colours[31]);
    EXPECT_STREQ(hues.Hue(9)->name, demo[8].name);
    // Skin: 56 colours in groups from hue 1001; hair: 48 hues 1101-1148.
    EXPECT_EQ(hues.skinGroups.hueCount, 56);
    EXPECT_EQ(hues.skinGroups.starts.size(), 7u);
    EXPECT_EQ(hues.skinColours.size(), 56u);
    EXPECT_EQ(hues.hairGroups.hueCount, 48);
    EXPECT_STREQ(hues.Hue(1148)->name, "HairHue #1148");
    // The hair range ends at 1101 + 48 - 1 = 1148; hue 1149 is the first one past it and catches a
    // range that runs one too far.
    EXPECT_STRNE(hues.Hue(1149)->name, "HairHue #1149");
}

TEST_F(ClientFilesTest, BothTerrainsAgreeAndTheInstallStarts) {
    CDHDCache cache;
    DataCacheSettings s;
    s.hdDir = *dir_;
    s.maximumInstall = true;
    cache.Init(s);
    // The world built directly is a third source beside the two map files, so an error shared by
    // both file writers still shows.
    const DemoWorld world = BuildDemoWorld(0, 0, 1024, 1024);
    const std::vector<u8> serverMap =
        BuildServerDataMembers("ZQGoldDemo", 0, 0, 1024, 1024).at("../.rundir/ZQGoldDemo/map0.mul");
    struct Cell {
        int x, y;
    } cells[] = {{0, 0}, {7, 9}, {512, 512}, {1023, 1023}, {300, 700}, {1024, 0}, {6143, 4095}};
    // The cells take in the corners of the server's world, the first column beyond it (1024) and
    // the far corner of the client's 6144 x 4096 map.
    for (const Cell& c : cells) {
        // Blocks cover 8 x 8 cells and are numbered down each column of 512 blocks. Cell (300,
        // 700) is in block 37 * 512 + 87 = 19031.
        const u8* block = cache.GetIndexEntry(kFileMap, (c.x >> 3) * 512 + (c.y >> 3));
        ASSERT_NE(block, nullptr);
        // A block is a 4-byte header and then eight rows of eight 3-byte cells, 24 bytes a row.
        // For (300, 700) both remainders are 4, giving the offset 4 + 4 * 24 + 4 * 3 = 112.
        const u8* cell = block + 4 + (c.y & 7) * 24 + (c.x & 7) * 3;
        const u16 tile = static_cast<u16>(cell[0] | cell[1] << 8);
        // The height is signed: without the cast a byte of 0xFB would read as 251 and not as -5.
        const s8 z = static_cast<s8>(cell[2]);
        // The server's columns are only 128 blocks high, so the same cell has another block number
        // there: (300, 700) is in block 37 * 128 + 87 = 4823.
        if (c.x < 1024 && c.y < 1024) {
            // The server's file: blocks column by column over its 128 x 128 blocks.
            const u8* server = serverMap.data() + ((c.x >> 3) * 128 + (c.y >> 3)) * 196 + 4 +
                               (c.y & 7) * 24 + (c.x & 7) * 3;
            EXPECT_EQ(tile, server[0] | server[1] << 8) << c.x << "," << c.y;
            EXPECT_EQ(z, static_cast<s8>(server[2])) << c.x << "," << c.y;
            EXPECT_EQ(tile, world.terrain.At(c.x, c.y).tile);
        } else {
            EXPECT_GE(tile, demo_tiles::kWater);  // sea outside the server's world
            EXPECT_LT(tile, demo_tiles::kWater + 4);
        }
    }
    // Statics: the camp fire's block lists it at its place.
    const Location fire = world.places.campFire;
    s32 length;
    u32 extra;
    const u8* statics = cache.GetRecord(kFileStaticsIndex, kFileStatics,
                                        (fire.x >> 3) * 512 + (fire.y >> 3), &length, &extra);
    ASSERT_NE(statics, nullptr);
    bool found = false;
    // Each static takes 7 bytes: the graphic in two, then x and y within the block, then its
    // height and hue. The condition i + 7 <= length keeps the loop from reading a partial record
    // at the end.
    for (s32 i = 0; i + 7 <= length; i += 7) {
        const u16 graphic = static_cast<u16>(statics[i] | statics[i + 1] << 8);
        if (graphic == demo_tiles::kCampFire && statics[i + 2] == (fire.x & 7) &&
            statics[i + 3] == (fire.y & 7)) {
            found = true;
        }
    }
    EXPECT_TRUE(found);
    // The data files without records yet are empty mappings.
    EXPECT_EQ(cache.GetRecord(kFileAnimIndex, kFileAnim, 0, &length, &extra), nullptr);
}

TEST_F(ClientFilesTest, TheIntroIsWrittenUnderMusicAndSwitchedOn) {
    // The name holds a subdirectory that is gone once the suite's set-up has cleared the install,
    // so this also shows that the writer creates music/.
    std::ifstream in(*dir_ + "music/intro.wve", std::ios::binary);
    const std::vector<u8> written((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    EXPECT_TRUE(written == files_->at("music/intro.wve"));
    // Read as the client reads its configuration: the intro is on (whatever the default).
    CClientApp app(*dir_, false);
    app.options.showIntroAnim = false;
    const std::vector<u8>& cfg = files_->at("zq.cfg");
    // The bytes have no closing zero, so the view is given their size.
    ReadConfigText(app, std::string_view(reinterpret_cast<const char*>(cfg.data()), cfg.size()),
                   true);
    EXPECT_TRUE(app.options.showIntroAnim);
}

// The shipped settings leave every step of the front end to the player: the main menu waits
// for its login button (no chest opening that logs in alone) and the character list for a
// choice (nothing played by itself). A tap of Tab switches war mode (not held for combat,
// whatever the default).
TEST_F(ClientFilesTest, TheShippedSettingsWaitForThePlayer) {
    CClientApp app(*dir_, false);
    app.options.holdTabForCombat = true;
    const std::vector<u8>& cfg = files_->at("zq.cfg");
    ReadConfigText(app, std::string_view(reinterpret_cast<const char*>(cfg.data()), cfg.size()),
                   true);
    EXPECT_FALSE(app.options.chestOpening);
    EXPECT_FALSE(app.options.autoLogIn);
    EXPECT_TRUE(app.options.acctId.empty());
    EXPECT_FALSE(app.options.holdTabForCombat);
}

// Writes an index and data pair plus a patch file with the builder's writers, then fetches the
// records through the client's cache. Between them the records cover a plain read, a gap and a
// record replaced by a patch.
TEST(ClientFileWriters, IndexedRecordsAndPatchesReadBack) {
    const std::string dir =
        ::testing::TempDir() + "/client_file_writers_" + std::to_string(::getpid()) + "/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto write = [&](const std::string& name, const std::vector<u8>& bytes) {
        std::ofstream(dir + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    };
    // Every file the table names exists, empty at first; the three that matter here are
    // overwritten before the cache is started.
    for (int f = 0; f < kDataFileCount; ++f)
        write(DataFileTable(f).name, {});
    // A record's place in the vector is its id. Records 0, 2 and 3 keep their defaults and stand
    // for gaps in the index.
    std::vector<IndexedRecord> records(5);
    records[1] = {true, {1, 2, 3}, 0x00200010};
    records[4] = {true, {9}, 0};
    std::vector<u8> index, data;
    WriteIndexedRecords(records, index, data);
    write("gumpidx.mul", index);
    write("gumpart.mul", data);
    // Replaces record 4, so its length goes from 1 to 2 and its extra value from 0 to 5. The
    // checks at the end can only pass with the patched values.
    write("verdata.mul", WriteVerdataFile({{kFileGumpArt, 4, {7, 7}, 5}}));
    CDHDCache cache;
    DataCacheSettings s;
    s.hdDir = dir;
    cache.Init(s);
    // Patches are loaded in a step of their own after Init, and record 4 must not be fetched
    // before it.
    cache.LoadPatches();
    s32 length;
    u32 extra;
    const u8* r = cache.GetRecord(kFileGumpIndex, kFileGumpArt, 1, &length, &extra);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(extra, 0x00200010u);
    EXPECT_EQ(r[2], 3);
    EXPECT_EQ(cache.GetRecord(kFileGumpIndex, kFileGumpArt, 0, &length, &extra), nullptr);
    r = cache.GetRecord(kFileGumpIndex, kFileGumpArt, 4, &length, &extra);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(extra, 5u);
    cache.Shutdown();
    std::filesystem::remove_all(dir);
}

// Opens in binary mode so that line ends are compared as written. A missing file gives an empty
// string, which fails the caller's comparison instead of throwing.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A rebuild refreshes the data but keeps the settings the player saved in zq.cfg.
TEST(WriteClientFiles, KeepsAnExistingConfigurationFile) {
    // No closing slash here, unlike the fixture's directory: WriteClientFiles has to accept both
    // forms.
    const std::string dir =
        ::testing::TempDir() + "/client_files_cfg_" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    auto bytes = [](const std::string& text) { return std::vector<u8>(text.begin(), text.end()); };
    std::string error;
    ClientFiles first{{"zq.cfg", bytes("ShowIntroAnim=on\n")}, {"hues.txt", bytes("one")}};
    ASSERT_TRUE(WriteClientFiles(dir, first, &error)) << error;
    EXPECT_EQ(ReadAll(dir + "/zq.cfg"), "ShowIntroAnim=on\n");
    {
        // The inner block closes the stream, so the player's text is on disk before the second
        // write looks at it.
        std::ofstream saved(dir + "/zq.cfg", std::ios::trunc);
        saved << "ShowIntroAnim=off\n";
    }
    ClientFiles second{{"zq.cfg", bytes("ShowIntroAnim=on\n")}, {"hues.txt", bytes("two")}};
    // hues.txt changes between the two sets to prove that this call does write, and passes over
    // zq.cfg alone.
    ASSERT_TRUE(WriteClientFiles(dir, second, &error)) << error;
    EXPECT_EQ(ReadAll(dir + "/zq.cfg"), "ShowIntroAnim=off\n");
    EXPECT_EQ(ReadAll(dir + "/hues.txt"), "two");
    std::filesystem::remove_all(dir);
}

// A zq.cfg still holding exactly what an earlier build shipped was never the player's: a
// rebuild brings the new settings. Any other text is kept.
TEST(WriteClientFiles, ReplacesAnUneditedEarlierConfigurationFile) {
    const std::string dir =
        ::testing::TempDir() + "/client_files_old_cfg_" + std::to_string(::getpid());
    auto bytes = [](const std::string& text) { return std::vector<u8>(text.begin(), text.end()); };
    const std::string shipped = "HdUsage=max\nShowIntroAnim=on\nautoLogIn=off\n";
    struct Case {
        std::string present;
        std::string after;
    };
    // The first text equals an earlier shipped one and is replaced. The second adds a line to it
    // and the third is only its beginning; both stay, so the match must be on the whole text and
    // not on a prefix.
    const Case cases[] = {
        {"HdUsage=max\nShowIntroAnim=on\n", shipped},
        {"HdUsage=max\nShowIntroAnim=on\nSound=off\n", "HdUsage=max\nShowIntroAnim=on\nSound=off\n"},
        {"HdUsage=max\n", "HdUsage=max\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.present);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // The temporary stream closes at the end of this statement, before WriteClientFiles reads
        // the file.
        std::ofstream(dir + "/zq.cfg", std::ios::binary) << c.present;
        std::string error;
        ASSERT_TRUE(WriteClientFiles(dir, {{"zq.cfg", bytes(shipped)}}, &error)) << error;
        EXPECT_EQ(ReadAll(dir + "/zq.cfg"), c.after);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
