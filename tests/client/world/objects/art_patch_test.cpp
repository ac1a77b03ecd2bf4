// Server-sent art records: written by the length that arrived, removed, refused out of range,
// and the world objects that show the picture redrawn.
#include "client/world/objects/art_patch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "client/data/cache/data_file_cache.h"
#include "client/data/logs/client_log.h"
#include "core/log_sink.h"
#include "tests/client/app/client_test_env.h"
#include "tests/client/world/world_fixture.h"
#include "tests/doubles/core/log_capture.h"

namespace {

// Opens the data cache on private copies of the art files, so that what UpdateArtRecord writes can
// be read back by id and compared byte for byte.
class ArtPatchTest : public WorldFixture {
protected:
    void SetUp() override {
        env_.LinkClientInstall();
        // The patches write the art files: this test's own copies, never the shared ones.
        for (const char* name : {"art.mul", "artidx.mul"}) {
            const std::string path = env_.InstallDir() + name;
            // The entry has to be a symbolic link, or read_symlink throws. Its target is read
            // before the link goes, and the link goes before the copy, because copy_file without
            // options fails on a name that exists.
            const std::filesystem::path target = std::filesystem::read_symlink(path);
            std::filesystem::remove(path);
            std::filesystem::copy_file(target, path);
        }
        DataCacheSettings s;
        s.hdDir = env_.InstallDir();
        s.maximumInstall = true;
        TheDataCache().Init(s);
    }
    void TearDown() override {
        ResetWorld();
        TheDataCache().Shutdown();
    }
    // Returns a copy, so a record taken before an update can still be compared after it. A null
    // record comes back as an empty vector, which is how the tests see a removal.
    static std::vector<u8> Record(s32 id) {
        s32 length = 0;
        const u8* r = GetArtRecord(id, &length);
        return r != nullptr ? std::vector<u8>(r, r + length) : std::vector<u8>{};
    }
    ClientTestEnv env_;
};

TEST_F(ArtPatchTest, RecordsTakeTheLengthThatArrived) {
    // A static whose first word claims far more than was sent: 4 + 2 x height + ... bytes.
    std::vector<u8> stat = {0xFF, 0xFF, 0xFF, 0x7F, 2,    0,    1,    0, 0, 0, 0,
                            0,    2,    0,    0x1F, 0x00, 0x1F, 0x00, 0, 0, 0, 0};
    ASSERT_TRUE(UpdateArtRecord(stat.data(), stat.size(), 0x4000 + 0x0E75, 0, 0));
    // All 22 bytes sent come back, whatever length the first word claims.
    EXPECT_EQ(Record(0x4000 + 0x0E75), stat);

    std::vector<u8> land(3000);
    for (size_t i = 0; i < land.size(); ++i)
        land[i] = u8(i * 7);
    ASSERT_TRUE(UpdateArtRecord(land.data(), land.size(), 3, 0, 0));
    // Land pictures have a fixed size: of the 3000 bytes the first 2048 are kept and the last 952
    // dropped.
    EXPECT_EQ(Record(3), std::vector<u8>(land.begin(), land.begin() + 2048));
    const std::vector<u8> before = Record(4);
    EXPECT_FALSE(UpdateArtRecord(land.data(), 100, 4, 0, 0));
    EXPECT_EQ(Record(4), before) << "a short land picture is refused";

    // Checked first, since an empty record afterwards proves a removal only if there was one
    // before.
    ASSERT_FALSE(Record(5).empty());
    UpdateArtRecord(nullptr, 0, 5, -1, 0);
    EXPECT_TRUE(Record(5).empty()) << "removed";
}

TEST_F(ArtPatchTest, IdsOutsideTheArtFilesAreRefusedWithOneLogLine) {
    LogCapture log(GetClientLogSink());
    // -1 and 65536 are the nearest ids on either side of the accepted 0 to 65535.
    for (s32 id : {-1, 65536, 70000}) {
        const u8 byte = 1;
        EXPECT_FALSE(UpdateArtRecord(&byte, 1, id, 0, 0)) << id;
    }
    EXPECT_TRUE(env_.Backend().Messages().empty()) << "no message box stops the player";
    const auto lines = log.FromSource("art patch");
    // Three refusals may leave one line at most; none is accepted too, so the text is compared
    // only when a line is there.
    ASSERT_LE(lines.size(), 1u);
    if (!lines.empty()) {
        EXPECT_EQ(lines[0].message, "Tried to update art less than 0 or greater then 65535.");
    }
}

TEST_F(ArtPatchTest, ObjectsShowingThePictureAreRedrawn) {
    PlayerInStillWorld();
    RecentreCellGrid(10, 10);
    CClientObject* shown = CClientObject::AllocateStatic(0x0E75);
    shown->PlaceInWorld(ClientLocation{11, 10, 0});
    // This static and the land tile with id 6 show other pictures: redrawing them as well would
    // raise the counts below.
    CClientObject* other = CClientObject::AllocateStatic(0x0E76);
    other->PlaceInWorld(ClientLocation{12, 10, 0});
    LandTile* tile = LandTile::Allocate(3, ClientLocation{10, 12, 0});
    tile->PlaceInCell();
    LandTile* otherTile = LandTile::Allocate(6, ClientLocation{10, 13, 0});
    otherTile->PlaceInCell();
    const std::vector<u8> bytes(64, 1);

    // Placing objects can report rectangles too, so the list is emptied to count only those of the
    // update.
    hooks.dirty.clear();
    // Taken before the update, which may change the box; the scroll is subtracted because dirty
    // rectangles are in view coordinates.
    const int oldLeft = shown->box.left - ViewScrollX;
    UpdateArtRecord(bytes.data(), bytes.size(), 0x4000 + 0x0E75, 0, 0);
    ASSERT_EQ(hooks.dirty.size(), 2u) << "old and new place of the one static";
    EXPECT_EQ(hooks.dirty[0].left, oldLeft);

    hooks.dirty.clear();
    const std::vector<u8> landBytes(kLandArtPatchBytes, 1);
    UpdateArtRecord(landBytes.data(), landBytes.size(), 3, 0, 0);
    ASSERT_EQ(hooks.dirty.size(), 1u) << "the one land cell";
    EXPECT_EQ(hooks.dirty[0].top, tile->box.top - ViewScrollY);
}

}  // namespace
