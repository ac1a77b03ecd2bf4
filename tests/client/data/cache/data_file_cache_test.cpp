/*
 * Builds small client installs in a test directory and checks which bytes, length and extra value
 * come back for a record id. The fixture's Start writes the data files to the hard disk or CD
 * folder and initialises the cache, and Read fetches one art record as text, with "<null>" for an
 * absent one. Around these two the tests vary the install: patch files, updated records, odd file
 * types, a file-size limit and files that are missing. Patches have to be written before Start and
 * take effect only after LoadPatches. A test that starts the same cache several times shuts it
 * down in between.
 */
#include "client/data/cache/data_file_cache.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "client/data/logs/data_log.h"
#include "client/data/tables/anim_data.h"
#include "client/data/tables/tile_data.h"
#include "tests/client/app/client_test_env.h"
#include "tests/client/data/cache/data_files_fixture.h"

namespace {

// Art records 0-3: two present, one absent, one whose index points past the data file.
std::vector<IndexedRecord> FourArtRecords() {
    // The default-made record 2 is the absent one. Record 3 is still whole here: it reaches past
    // the data file only after Start has raised its length in the index.
    return {Record("alpha", 7), Record("bravo!", 8), IndexedRecord{}, Record("charlie", 9)};
}

// The members' order matters: cache_ is declared after env_, so it is destroyed first, while the
// environment it was started in still exists.
class DataFileCacheTest : public ::testing::Test {
protected:
    // Paths are joined by plain concatenation, so both folders need their closing slash.
    std::string Hd() const { return env_.Dir() + "/hd/"; }
    std::string Cd() const { return env_.Dir() + "/cd/"; }
    void Start(bool onCd, bool useVerData = true, int cacheSize = 1) {
        DataCacheSettings s;
        s.hdDir = Hd();
        s.cdDir = Cd();
        s.cacheSize = cacheSize;
        s.useVerData = useVerData;
        // A fresh install each time; a patch file stays.
        const std::vector<u8> verdata = ReadBytes(Hd() + "verdata.mul");
        // The patch file lies in the hard disk folder even for a CD install. Its bytes therefore
        // have to be read before the folder is removed, and are written back afterwards.
        std::filesystem::remove_all(Hd());
        std::filesystem::remove_all(Cd());
        std::filesystem::create_directories(Hd());
        if (!verdata.empty()) WriteBytes(Hd() + "verdata.mul", verdata);
        WriteDataFiles(onCd ? Cd() : Hd(), FourArtRecords());
        // Record 3 claims more bytes than the data file holds.
        std::vector<u8> index = ReadBytes((onCd ? Cd() : Hd()) + "artidx.mul");
        // An index entry is 12 bytes: offset at 0, length at 4, extra at 8. Byte 3 * 12 + 4 = 40
        // is the low byte of record 3's length, which goes from 7 to 200.
        index[3 * 12 + 4] = 200;
        WriteBytes((onCd ? Cd() : Hd()) + "artidx.mul", index);
        cache_.Init(s);
    }
    std::string Read(s32 id, s32* length = nullptr, u32* extra = nullptr) {
        s32 l;
        u32 e;
        // l and e start without a value, so GetRecord has to set both even when it finds no
        // record; the tests compare them for absent ids too.
        const u8* p = cache_.GetRecord(kFileArtIndex, kFileArt, id, &l, &e);
        if (length) *length = l;
        if (extra) *extra = e;
        return AsText(p, l);
    }
    ClientTestEnv env_;
    CDHDCache cache_;
};

TEST_F(DataFileCacheTest, RecordsReadTheSameFromDiskAndThroughTheCache) {
    // Record 3 keeps its extra value 9 although it has no bytes: its index entry is readable and
    // only the data range fails. Ids outside the index have no entry to take a value from and give
    // 0.
    struct Case {
        s32 id;
        std::string bytes;
        s32 length;
        u32 extra;
    } cases[] = {
        {0, "alpha", 5, 7},   {1, "bravo!", 6, 8}, {2, "<null>", 0, 0},  // offset -1: absent
        {3, "<null>", 0, 9},  // runs past the end of the data file
        {4, "<null>", 0, 0},  // past the end of the index
        {-1, "<null>", 0, 0},
    };
    for (bool onCd : {false, true}) {
        Start(onCd);
        EXPECT_EQ(cache_.IsOnHardDisk(kFileArt), !onCd);
        EXPECT_EQ(cache_.HasBlockCache(), true);
        for (int pass = 0; pass < 2; ++pass) {  // the second pass is served by the cache
            for (const Case& c : cases) {
                s32 length;
                u32 extra;
                EXPECT_EQ(Read(c.id, &length, &extra), c.bytes) << onCd << " " << c.id;
                EXPECT_EQ(length, c.length) << onCd << " " << c.id;
                EXPECT_EQ(extra, c.extra) << onCd << " " << c.id;
            }
        }
        EXPECT_EQ(cache_.Cache().CheckConsistency(), "");
        cache_.Shutdown();
    }
}

TEST_F(DataFileCacheTest, ACacheSizeBelowOneCountsAsOne) {
    // A size of 0 gives the file that size 1 would: 1000000 bytes with 4000 entry slots.
    Start(true, true, 0);
    EXPECT_EQ(std::filesystem::file_size(Hd() + "cache.zq"), 1000000u);
    EXPECT_EQ(cache_.Cache().EntryCount(), 4000);
    EXPECT_EQ(Read(1), "bravo!");
}

TEST_F(DataFileCacheTest, PatchesOverrideHideAndStayInsideTheirFile) {
    std::vector<VerdataPatch> patches = {
        {kFileArt, 0, Bytes("first"), 1},
        {kFileArt, 0, Bytes("second"), 2},  // the later record wins
        {kFileArt, 1, {}, 0},               // length 0 hides the file's record
        {kFileArt, 1024, Bytes("same bucket as 0"), 3},
        {99, 0, Bytes("unknown kind, ignored"), 0},
        {kFileArt, 4, Bytes("outside"), 0},
    };
    std::vector<u8> verdata = WriteVerdataFile(patches);
    // The last record claims more bytes than the file holds: ignored.
    verdata[4 + 5 * 20 + 12] = 0xFF;
    // With the byte before it this makes the length 0xFFFF. The file starts with a 4-byte count
    // followed by 20-byte records with the length at 12, so the sixth record's length begins at 4
    // + 5 * 20 + 12 = 116.
    verdata[4 + 5 * 20 + 13] = 0xFF;
    WriteBytes(Hd() + "verdata.mul", verdata);

    for (bool onCd : {false, true}) {
        Start(onCd);
        cache_.LoadPatches();
        u32 extra;
        EXPECT_EQ(Read(0, nullptr, &extra), "second");
        EXPECT_EQ(extra, 2u);
        EXPECT_EQ(Read(1), "<null>");
        // The index has four entries, so this id exists through its patch alone. It shares a
        // bucket with id 0, and each must still find its own bytes.
        EXPECT_EQ(Read(1024), "same bucket as 0");
        EXPECT_EQ(Read(4), "<null>");  // no file record, and the patch lies outside
        cache_.Shutdown();
    }
    // With UseVerData off the files speak for themselves.
    Start(false, false);
    // The patch file is still in place and LoadPatches is still called; the setting alone keeps
    // the patches out, including the one that hid record 1.
    cache_.LoadPatches();
    EXPECT_EQ(Read(0), "alpha");
    EXPECT_EQ(Read(1), "bravo!");
}

TEST_F(DataFileCacheTest, TableAndFontPatchesReachTheirTablesWithinBounds) {
    std::vector<u8> tileBlock(kStaticBlockBytes, 0);
    tileBlock[4] = 0x40;  // first record's flags
    tileBlock[4 + 17] = 'x';
    std::vector<u8> animBlock(kAnimDataBlockBytes, 0);
    animBlock[4 + 65] = 3;  // frame count of the first record
    std::vector<u32> fonts;
    // The handler is static and holds a reference to the local list, so it has to be taken out
    // again before this test returns.
    CDHDCache::SetFontPatchHandler([&](u32 font, const u8*, size_t) { fonts.push_back(font); });
    // Tile data ids from 512 on are blocks of 32 statics: 512 + 3 is block 3, whose first static
    // is 3 * 32 = 96, and the short patch 600 would be block 88. Animation blocks hold 8 entries,
    // so block 2 starts at entry 16.
    WriteBytes(Hd() + "verdata.mul",
               WriteVerdataFile({{kPatchTileData, 512 + 3, tileBlock},
                                 {kPatchTileData, 1024, tileBlock},  // outside: ignored
                                 {kPatchTileData, 600, Bytes("short")},
                                 {kPatchAnimData, 2, animBlock},
                                 {kPatchAnimData, 2048, animBlock},  // outside: ignored
                                 {kPatchFont, 5, Bytes("glyphs")}}));
    TheClientTileData().LoadTileData("");
    TheAnimData().LoadAnimData("");
    Start(false);
    cache_.LoadPatches();
    CDHDCache::SetFontPatchHandler(nullptr);
    EXPECT_EQ(TheClientTileData().Static(3 * 32).flags, 0x40u);
    EXPECT_STREQ(TheClientTileData().Static(3 * 32).name, "x");
    EXPECT_EQ(TheClientTileData().Static(88 * 32).flags, 0u);
    EXPECT_EQ(TheAnimData().Entry(16).frameCount, 3);
    EXPECT_EQ(fonts, std::vector<u32>{5});
    // These tables are shared by the whole process, so they are loaded anew to keep the patched
    // entries from reaching later tests.
    TheClientTileData().LoadTileData("");
    TheAnimData().LoadAnimData("");
}

TEST_F(DataFileCacheTest, IndexBlocksOfACdFileStopAtTheFileEnd) {
    Start(true);
    // Four index entries in a 4096-entry block: the fifth is outside the file.
    EXPECT_NE(cache_.GetIndexEntry(kFileArtIndex, 3), nullptr);
    EXPECT_EQ(cache_.GetIndexEntry(kFileArtIndex, 4), nullptr);
    EXPECT_EQ(cache_.GetIndexEntry(kFileMap, 0), nullptr);  // map0.mul is empty
    EXPECT_EQ(cache_.GetIndexEntry(kDataFileCount, 0), nullptr);
}

std::vector<u8> IndexEntry(const std::string& path, s32 id) {
    // There is no bounds check: the file has to hold at least (id + 1) * 12 bytes.
    const std::vector<u8> index = ReadBytes(path);
    return std::vector<u8>(index.begin() + id * 12, index.begin() + id * 12 + 12);
}

TEST_F(DataFileCacheTest, UpdateRecordWritesOverLongerAtTheEndAndZeroRemoves) {
    struct Case {
        const char* name;
        std::string replacement;
        s32 expectedOffset;  // -1 absent; -2 the old data file's end
    } cases[] = {
        {
            "shorter",
            "bra",
            5,
        },
        {"equal", "BRAVO?", 5},
        {"longer", "bravissimo", -2},
        {"zero", "", -1},
    };
    for (const Case& c : cases) {
        Start(false);
        // Taken before the update, because a longer replacement is appended and moves the end.
        // Shorter and equal ones stay at offset 5, right behind the five bytes of "alpha".
        const size_t oldEnd = std::filesystem::file_size(Hd() + "art.mul");
        ASSERT_EQ(Read(1), "bravo!");
        ASSERT_TRUE(cache_.UpdateRecord(kFileArtIndex, kFileArt, 1, 0x55,
                                        reinterpret_cast<const u8*>(c.replacement.data()),
                                        static_cast<s32>(c.replacement.size())))
            << c.name;
        const std::vector<u8> entry = IndexEntry(Hd() + "artidx.mul", 1);
        // The offset is stored little-endian; four 0xFF bytes give -1, the mark of an absent
        // record.
        const s32 offset =
            static_cast<s32>(entry[0] | entry[1] << 8 | entry[2] << 16 | entry[3] << 24);
        const s32 expected = c.expectedOffset == -2 ? static_cast<s32>(oldEnd) : c.expectedOffset;
        EXPECT_EQ(offset, expected) << c.name;
        // One byte is enough to compare, since the longest replacement has 10 bytes.
        EXPECT_EQ(entry[4], c.replacement.size()) << c.name;
        EXPECT_EQ(entry[8], 0x55) << c.name;
        u32 extra;
        EXPECT_EQ(Read(1, nullptr, &extra), c.replacement.empty() ? "<null>" : c.replacement)
            << c.name;
        // The extra value is written and read back even for the removed record, which has no bytes
        // left.
        EXPECT_EQ(extra, 0x55u) << c.name;
        EXPECT_EQ(Read(0), "alpha") << c.name;  // neighbours untouched
        cache_.Shutdown();
    }
}

TEST_F(DataFileCacheTest, UpdateRecordOnACdInstallOnlyForgetsTheCachedCopy) {
    Start(true);
    const std::vector<u8> index = ReadBytes(Cd() + "artidx.mul");
    const std::vector<u8> data = ReadBytes(Cd() + "art.mul");
    ASSERT_EQ(Read(1), "bravo!");
    ASSERT_EQ(cache_.Cache().UsedMostRecentFirst().size(), 2u);  // index block and record
    const std::string replacement = "changed";
    EXPECT_FALSE(cache_.UpdateRecord(kFileArtIndex, kFileArt, 1, 0,
                                     reinterpret_cast<const u8*>(replacement.data()), 7));
    // The update returns false, yet the record's cached copy is dropped and only the index block
    // remains. The last Read then fetches the unchanged bytes from the CD folder again.
    EXPECT_EQ(cache_.Cache().UsedMostRecentFirst().size(), 1u);
    EXPECT_EQ(ReadBytes(Cd() + "artidx.mul"), index);
    EXPECT_EQ(ReadBytes(Cd() + "art.mul"), data);
    EXPECT_FALSE(std::filesystem::exists(Hd() + "art.mul"));
    EXPECT_EQ(Read(1), "bravo!");
}

TEST_F(DataFileCacheTest, ArtRecordsComeFromTheClientsCache) {
    std::filesystem::create_directories(Hd());
    WriteDataFiles(Hd(), FourArtRecords());
    DataCacheSettings s;
    s.hdDir = Hd();
    s.maximumInstall = true;
    // GetArtRecord reads through the process-wide cache and not the fixture's cache_, so this test
    // has to initialise that one and shut it down itself.
    TheDataCache().Init(s);
    s32 length = -1;
    const u8* art = GetArtRecord(1, &length);
    EXPECT_EQ(AsText(art, length), "bravo!");
    EXPECT_EQ(GetArtRecord(2, &length), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(GetArtRecord(0x4000), nullptr);  // no static art in this install
    TheDataCache().Shutdown();
}

// A data file replaced by a directory, an endless device or a pipe: the start neither waits
// nor fails; the mapping's message names the file and what stands there, and its records
// read as absent.
TEST_F(DataFileCacheTest, ADataFileThatIsNoRegularFileIsNamedAndReadsAsAbsent) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> place;
        const char* reason;
    } cases[] = {
        {"directory", [](const std::string& p) { std::filesystem::create_directory(p); },
         "(Is a directory)"},
        {"endless device",
         [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
         "(not a regular file)"},
        {"pipe", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
         "(not a regular file)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages pile up over the cases, so each start is measured against the count before it
        // and must add exactly one.
        const size_t before = env_.Backend().Messages().size();
        std::filesystem::remove_all(Hd());
        WriteDataFiles(Hd(), FourArtRecords());
        // The regular file has to go first, since a directory, link or pipe cannot be created
        // under a name that is taken.
        std::filesystem::remove(Hd() + "art.mul");
        c.place(Hd() + "art.mul");
        DataCacheSettings s;
        s.hdDir = Hd();
        s.maximumInstall = true;
        cache_.Init(s);
        const auto& messages = env_.Backend().Messages();
        ASSERT_EQ(messages.size(), before + 1);
        EXPECT_NE(messages.back().text.find("mmf " + Hd() + "art.mul: Error"), std::string::npos)
            << messages.back().text;
        EXPECT_NE(messages.back().text.find(c.reason), std::string::npos) << messages.back().text;
        EXPECT_EQ(Read(0), "<null>");
        cache_.Shutdown();
    }
}

using DataFileCacheLimitDeathTest = DataFileCacheTest;

// Under a file-size limit below the block cache's size the cache cannot be written: the
// client says so once and reads the CD's records in place instead of dying by SIGXFSZ.
TEST_F(DataFileCacheLimitDeathTest, ACacheFilePastTheFileSizeLimitIsReportedOnceAndLeftOut) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto startUnderTheLimit = [this] {
        // The limit is 65536 bytes: the small data files fit under it, the 1000000-byte block
        // cache does not. It stays in force for the process that sets it, so this lambda may run
        // only inside the death test's child.
        const rlimit limit{64 << 10, 64 << 10};
        setrlimit(RLIMIT_FSIZE, &limit);
        Start(true);
        const bool saidOnce = env_.Backend().Messages().size() == 1;
        const bool reads = Read(0) == "alpha" && Read(1) == "bravo!" && Read(2) == "<null>";
        const bool gone = !std::filesystem::exists(Hd() + "cache.zq");
        // The parent sees nothing of the child but its exit code and stderr, so the findings are
        // printed there and matched by the pattern below.
        std::fprintf(stderr, "once %d reads %d cache %d gone %d\n", saidOnce, reads,
                     cache_.HasBlockCache(), gone);
        std::_Exit(0);
    };
    EXPECT_EXIT(startUnderTheLimit(), ::testing::ExitedWithCode(0),
                "Failed to write .*/hd/cache.zq \\(File too large\\); the client goes on "
                "without its disk cache.*once 1 reads 1 cache 0 gone 1");
}

TEST(DataFileCacheDeathTest, AFileFoundNowhereEndsTheClient) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ClientTestEnv env;
    DataCacheSettings s;
    s.hdDir = env.Dir() + "/";
    CDHDCache cache;
    // The folder is empty and no CD folder is set, so both places fail. With a maximum install
    // only the hard disk is tried, which gives the second message. Each Init runs in a child
    // process, so this cache object stays uninitialised between the two.
    EXPECT_EXIT(cache.Init(s), ::testing::ExitedWithCode(1),
                "Unable to open file: Failed to open 'map0.mul' both from CD and HD.");
    s.maximumInstall = true;
    EXPECT_EXIT(cache.Init(s), ::testing::ExitedWithCode(1),
                "Failed to open 'map0.mul' from HD using a maximum install.  Either");
}

}  // namespace
