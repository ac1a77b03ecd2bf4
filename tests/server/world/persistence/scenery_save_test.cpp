// The scenery saved with the world: statics placed and removed in play and terrain edits are
// written beside the world save, only when they changed, and read back at the next start
// with the world save they were written with, whatever step of a save a crash interrupted.
#include "server/world/persistence/scenery_save.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/byte_order.h"
#include "core/log_sink.h"
#include "server/admin/live_edits.h"
#include "server/server_config.h"
#include "server/world/persistence/autosave.h"
#include "server/world/persistence/world_init.h"
#include "server/world/persistence/world_save.h"
#include "tests/doubles/core/log_capture.h"
#include "tools/content_builder/map_files.h"
#include "server/world/objects/object_manager.h"
#include "server/world/world_test_support.h"

namespace {

// The statics as the scenery save writes them, to the statics save's path.
int WriteStaticsSave(std::string* error = nullptr) {
    return WriteSaveFile(StaticsSavePath(), kStaticsSaveTag, BuildStaticsPair(), error,
                         platform::SystemFileOps(), std::string());
}

constexpr u16 kGrass = 3;
constexpr u16 kSand = 22;
constexpr u16 kWell = 500;
constexpr u16 kLamp = 501;
constexpr u16 kMade = 777;

using StaticKey = std::tuple<int, int, int, int>;  // x, y, z, graphic

// Counts the files a save writes (by the temporary file each safe write opens) and fails a
// chosen step for one of them: a crash at that point leaves what the steps before it wrote.
class WatchedFileOps : public platform::FileOps {
public:
    std::string failRenameTo;  // the rename onto this file fails
    std::string failOpenFor;   // the temporary file of this file cannot be made
    std::vector<std::string> written;

    int OpenForWrite(const std::string& path) override {
        const std::string target = path.substr(0, path.rfind('.'));
        if (!failOpenFor.empty() && target == failOpenFor) return -1;
        written.push_back(target);
        return FileOps::OpenForWrite(path);
    }
    bool Rename(const std::string& from, const std::string& to) override {
        if (to == failRenameTo) return false;
        return FileOps::Rename(from, to);
    }
};

class ScenerySaveTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        TileSet tiles;
        files["../.rundir/tiledata.mul"] = WriteTileDataFile(tiles);
        const TerrainGrid terrain(0, 0, 64, 64, kGrass, 3);
        files["../.rundir/Demo/map0.mul"] = WriteMapFile(terrain);
        WriteStaticsFiles(terrain, {{kWell, 10, 10, 0, 0}, {kLamp, 20, 21, 5, 7}},
                          files["../.rundir/Demo/staidx0.mul"],
                          files["../.rundir/Demo/statics0.mul"]);
        dir_ = std::filesystem::temp_directory_path() /
               ("zq_scenery_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        SetWorldSavePaths((dir_ / "w.sav").string(), (dir_ / "w.sta").string());
        context.read = [this](const std::string& path, std::vector<u8>& out) {
            auto it = files.find(path);
            if (it == files.end()) return false;
            out = it->second;
            return true;
        };
        context.world = "Demo";
        savedTerrainFlag_ = g_serverConfig.terrain;
        g_serverConfig.terrain = 1;
    }
    void TearDown() override {
        g_serverConfig.terrain = savedTerrainFlag_;
        Stop();
        SetWorldSavePaths("", "");
        std::filesystem::remove_all(dir_);
        WorldTest::TearDown();
    }
    // Ends the running world as the process does at its end: objects, statics and all.
    void Stop() {
        DestroyWorldObjects();
        ForgetLoadedWorld();
        for (int n = 0; n < g_sectorGrid.GetCellCount(); ++n) {
            while (CStaticObject* s = g_sectorGrid.GetCell(n)->statics)
                s->Release();
            for (auto& row : g_sectorGrid.GetCell(n)->terrain)
                for (TerrainEntry& t : row)
                    t = TerrainEntry{0, 0};
        }
    }
    // Stops the world and starts it again from its files: the load sequence's result.
    int Restart(std::string* error = nullptr) {
        Stop();
        return RunWorldLoadSequence(context, nullptr, error);
    }
    int Save(platform::FileOps& ops = platform::SystemFileOps(), std::string* error = nullptr) {
        return SaveRunningWorld(0, error, ops);
    }
    // Places a static as createStatic does.
    static void MakeStatic(int x, int y, int z, u16 graphic) {
        CStaticObject* s = CStaticObject::Acquire();
        s->SetType(graphic);
        s->PlaceInWorld(Location(x, y, z));
    }
    static void RemoveStaticAt(int x, int y) {
        for (CStaticObject* s = g_sectorGrid.CellAt(x, y)->statics; s; s = s->next) {
            if (s->GetLocation().x == x && s->GetLocation().y == y) {
                s->Release();
                return;
            }
        }
    }
    static std::vector<StaticKey> Statics() {
        std::vector<StaticKey> out;
        for (int n = 0; n < g_sectorGrid.GetCellCount(); ++n) {
            for (const CStaticObject* s = g_sectorGrid.GetCell(n)->statics; s; s = s->next) {
                const Location& l = s->GetLocation();
                out.emplace_back(l.x, l.y, l.z, s->GetType());
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    static TerrainEntry Terrain(int x, int y) { return *g_sectorGrid.TerrainAt(x, y); }
    std::string Path(const char* name) const { return (dir_ / name).string(); }
    bool Exists(const char* name) const { return std::filesystem::exists(dir_ / name); }
    SaveFileHeader WorldHeader() {
        SectorPair pair;
        SaveFileHeader header;
        EXPECT_EQ(ReadSaveFile(WorldSavePath(), kWorldSaveTag, pair, nullptr, &header), 0);
        return header;
    }

    std::map<std::string, std::vector<u8>> files;
    WorldLoadContext context;
    std::filesystem::path dir_;
    int savedTerrainFlag_ = 0;
};

const std::vector<StaticKey> kArchiveStatics = {{10, 10, 0, kWell}, {20, 21, 5, kLamp}};

TEST_F(ScenerySaveTest, StaticsAndTerrainEditedInPlayComeBackAtTheNextStart) {
    std::string error;
    ASSERT_EQ(Restart(&error), 0) << error;
    ASSERT_EQ(Statics(), kArchiveStatics);
    // A static made, one of the archive's taken away, a tile and an altitude changed.
    MakeStatic(12, 30, -4, kMade);
    RemoveStaticAt(10, 10);
    ASSERT_EQ(SetTerrainCell(nullptr, 40, 41, kSand, kKeepTerrainValue), 1);
    ASSERT_EQ(SetTerrainCell(nullptr, 41, 41, kKeepTerrainValue, -20), 1);
    const std::vector<StaticKey> edited = Statics();
    ASSERT_EQ(Save(platform::SystemFileOps(), &error), 0) << error;

    ASSERT_EQ(Restart(&error), 0) << error;
    EXPECT_EQ(Statics(), edited);
    EXPECT_EQ(Terrain(40, 41).tile, kSand);
    EXPECT_EQ(Terrain(40, 41).z, 3);
    EXPECT_EQ(Terrain(41, 41).tile, kGrass);
    EXPECT_EQ(Terrain(41, 41).z, -20);
    EXPECT_EQ(Terrain(42, 41).tile, kGrass) << "only the edited cells are laid over the map";
    // The world save names the two files it was written with.
    const SaveFileHeader world = WorldHeader();
    SectorPair pair;
    SaveFileHeader statics, terrain;
    ASSERT_EQ(ReadSaveFile(StaticsSavePath(), kStaticsSaveTag, pair, nullptr, &statics), 0);
    ASSERT_EQ(ReadSaveFile(TerrainSavePath(), kTerrainSaveTag, pair, nullptr, &terrain), 0);
    EXPECT_EQ(world.links, (SaveLinks{statics.digest, terrain.digest}));

    // Saved again with nothing changed, and restarted: still the same scenery.
    ASSERT_EQ(Save(), 0);
    ASSERT_EQ(Restart(&error), 0) << error;
    EXPECT_EQ(Statics(), edited);
    EXPECT_EQ(Terrain(41, 41).z, -20);
}

TEST_F(ScenerySaveTest, AScenerySaveIsWrittenOnlyWhenItChanged) {
    std::string error;
    ASSERT_EQ(Restart(&error), 0) << error;
    struct Step {
        const char* what;
        void (*edit)();
        std::vector<std::string> written;  // besides the world save
    } const steps[] = {
        {"nothing changed since the archive", [] {}, {}},
        {"a static made", [] { MakeStatic(5, 5, 0, kMade); }, {"w.sta"}},
        {"nothing changed since", [] {}, {}},
        {"a tile changed", [] { SetTerrainCell(nullptr, 3, 3, kSand, kKeepTerrainValue); },
         {"w.ter"}},
        {"a static placed and taken away again", [] {
             MakeStatic(6, 6, 0, kMade);
             RemoveStaticAt(6, 6);
         }, {}},
        {"both", [] {
             MakeStatic(7, 7, 0, kMade);
             SetTerrainCell(nullptr, 4, 3, kSand, kKeepTerrainValue);
         }, {"w.sta", "w.ter"}},
    };
    for (const Step& step : steps) {
        step.edit();
        WatchedFileOps ops;
        ASSERT_EQ(Save(ops, &error), 0) << step.what << ": " << error;
        std::vector<std::string> expected;
        for (const std::string& name : step.written)
            expected.push_back(Path(name.c_str()));
        expected.push_back(WorldSavePath());
        EXPECT_EQ(ops.written, expected) << step.what;
    }
    // What the saves left is what the last start reads.
    const std::vector<StaticKey> statics = Statics();
    ASSERT_EQ(Restart(&error), 0) << error;
    EXPECT_EQ(Statics(), statics);
    EXPECT_EQ(Terrain(4, 3).tile, kSand);
}

// A crash (or a failed write) at any step of a save leaves a world whose parts agree: the
// last world save with the scenery it was written with, or the new save whole.
TEST_F(ScenerySaveTest, ACrashBetweenTheFilesLeavesTheWorldSaveWithItsOwnScenery) {
    std::string error;
    ASSERT_EQ(Restart(&error), 0) << error;
    MakeStatic(5, 5, 0, kMade);
    SetTerrainCell(nullptr, 3, 3, kSand, kKeepTerrainValue);
    CItem* marker = PlacedItem(30, 30, 0);
    marker->SetHue(1);
    const u32 markerSerial = marker->GetSerial();
    ASSERT_EQ(Save(), 0);
    const std::vector<StaticKey> first = Statics();

    struct Crash {
        const char* what;
        std::string failRenameTo;
        std::string failOpenFor;
    } const crashes[] = {
        {"before the statics save took its place", StaticsSavePath(), ""},
        {"before the terrain save was begun", "", TerrainSavePath()},
        {"before the terrain save took its place", TerrainSavePath(), ""},
        {"before the world save took its place", WorldSavePath(), ""},
    };
    for (const Crash& crash : crashes) {
        // A second save changes all three parts, and stops where the crash is.
        ASSERT_EQ(Restart(&error), 0) << crash.what << ": " << error;
        MakeStatic(8, 8, 0, kMade);
        SetTerrainCell(nullptr, 3, 3, kGrass, -9);
        ASSERT_NE(g_objectManager.FindBySerial(markerSerial), nullptr) << crash.what;
        g_objectManager.FindBySerial(markerSerial)->SetHue(2);
        WatchedFileOps ops;
        ops.failRenameTo = crash.failRenameTo;
        ops.failOpenFor = crash.failOpenFor;
        EXPECT_EQ(Save(ops, &error), 1) << crash.what;

        // The next start reads the first save whole: objects, statics and terrain.
        ASSERT_EQ(Restart(&error), 0) << crash.what << ": " << error;
        EXPECT_EQ(Statics(), first) << crash.what;
        EXPECT_EQ(Terrain(3, 3).tile, kSand) << crash.what;
        EXPECT_EQ(Terrain(3, 3).z, 3) << crash.what;
        ASSERT_NE(g_objectManager.FindBySerial(markerSerial), nullptr) << crash.what;
        EXPECT_EQ(g_objectManager.FindBySerial(markerSerial)->GetHue(), 1) << crash.what;
    }

    // A save that goes through replaces all three, and the kept files go.
    ASSERT_EQ(Restart(&error), 0) << error;
    MakeStatic(9, 9, 0, kMade);
    SetTerrainCell(nullptr, 3, 3, kGrass, -9);
    const std::vector<StaticKey> second = Statics();
    ASSERT_EQ(Save(platform::SystemFileOps(), &error), 0) << error;
    EXPECT_FALSE(Exists("w.sta.prev"));
    EXPECT_FALSE(Exists("w.ter.prev"));
    ASSERT_EQ(Restart(&error), 0) << error;
    EXPECT_EQ(Statics(), second);
    EXPECT_EQ(Terrain(3, 3).z, -9);
}

TEST_F(ScenerySaveTest, AWorldSaveWithoutItsSceneryEndsTheStartNamingTheFiles) {
    std::string error;
    ASSERT_EQ(Restart(&error), 0) << error;
    MakeStatic(5, 5, 0, kMade);
    SetTerrainCell(nullptr, 3, 3, kSand, kKeepTerrainValue);
    ASSERT_EQ(Save(), 0);
    struct Case {
        const char* what;
        const char* file;
        bool replace;  // another save of the kind in its place, else none at all
    } const cases[] = {
        {"the statics save is gone", "w.sta", false},
        {"the terrain save is gone", "w.ter", false},
        {"the statics save is another", "w.sta", true},
    };
    for (const Case& c : cases) {
        const std::string path = Path(c.file);
        const std::string kept = path + ".keep";
        std::filesystem::rename(path, kept);
        if (c.replace) {
            SectorPair other;
            ASSERT_EQ(ReadSaveFile(kept, kStaticsSaveTag, other, nullptr), 0);
            other.data.push_back(0);
            const std::vector<u8> bytes =
                EncodeSaveFile(kStaticsSaveTag, RunningWorldIdentity(), other);
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
        EXPECT_EQ(Restart(&error), 2) << c.what;
        EXPECT_NE(error.find(path), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(WorldSavePath()), std::string::npos) << c.what << ": " << error;
        std::filesystem::rename(kept, path);
        ASSERT_EQ(Restart(&error), 0) << c.what << ": " << error;
    }
}

TEST_F(ScenerySaveTest, OnlyAWorldSaveOfTheFormBeforeTheLinksReadsTheStaticsBesideIt) {
    std::string error;
    ASSERT_EQ(Restart(&error), 0) << error;
    MakeStatic(5, 5, 0, kMade);
    ASSERT_EQ(WriteStaticsSave(&error), 0) << error;
    const std::vector<StaticKey> edited = Statics();
    // A world save of the second form: the world, no links.
    const SectorPair objects = BuildDynamicPair();
    std::vector<u8> bytes = EncodeSaveFile(kWorldSaveTag, RunningWorldIdentity(), objects);
    std::vector<u8> second(bytes.begin(), bytes.begin() + 8 + 144);
    std::memcpy(second.data(), "ZQWORLD2", 8);
    second.insert(second.end(), bytes.begin() + 8 + 144 + 16, bytes.end() - 8);
    const u64 digest = SaveFileDigest(second.data(), second.size());
    for (int k = 0; k < 8; ++k)
        second.push_back(static_cast<u8>(digest >> (8 * k)));
    std::ofstream(WorldSavePath(), std::ios::binary)
        .write(reinterpret_cast<const char*>(second.data()),
               static_cast<std::streamsize>(second.size()));
    ASSERT_EQ(Restart(&error), 0) << error;
    EXPECT_EQ(Statics(), edited);

    // Without a world save, a statics save lying there belongs to no world: the archive's
    // statics are read, and the log says why.
    std::filesystem::remove(WorldSavePath());
    LogCapture log;
    ASSERT_EQ(Restart(&error), 0) << error;
    EXPECT_EQ(Statics(), kArchiveStatics);
    int told = 0;
    for (const LogRecord& line : log.FromSource("load"))
        if (line.message.find(StaticsSavePath()) != std::string::npos) ++told;
    EXPECT_EQ(told, 1);
}

// The terrain save's records, written and read back; a record of another length or outside
// the data is refused whole, and the start ends naming the file.
TEST_F(ScenerySaveTest, TheTerrainSaveRoundTripsAndAMalformedOneIsRefused) {
    std::string error;
    ASSERT_EQ(Restart(&error), 0) << error;
    SetTerrainCell(nullptr, 0, 0, kSand, -1);
    SetTerrainCell(nullptr, 63, 63, 1000, 100);
    const SectorPair pair = BuildTerrainPair();
    ASSERT_EQ(pair.data.size(), 2 * kTerrainRecordSize);
    Stop();
    ASSERT_TRUE(ApplyTerrainPair(pair, &error)) << error;
    EXPECT_EQ(Terrain(0, 0).tile, kSand);
    EXPECT_EQ(Terrain(0, 0).z, -1);
    EXPECT_EQ(Terrain(63, 63).tile, 1000);
    EXPECT_EQ(Terrain(63, 63).z, 100);
    EXPECT_EQ(Terrain(1, 0).tile, kGrass) << "a record holds its whole cell as it was";
    EXPECT_EQ(Terrain(8, 0).tile, 0) << "a cell without a record is left as it is";
    const SectorPair again = BuildTerrainPair();
    EXPECT_EQ(again.index, pair.index);
    EXPECT_EQ(again.data, pair.data);

    struct Bad {
        const char* what;
        size_t field;  // byte of the second record's index entry to change
        u32 value;
    } const bads[] = {
        {"a short record", 4, kTerrainRecordSize - 3},
        {"a long record", 4, kTerrainRecordSize + 3},
        {"a record past the data", 0, kTerrainRecordSize + 1},
    };
    const size_t second = static_cast<size_t>(g_sectorGrid.GetCellCount() - 1) * 12;
    for (const Bad& bad : bads) {
        SectorPair broken = pair;
        StoreLe32(broken.index.data() + second + bad.field, bad.value);
        Stop();
        EXPECT_FALSE(ApplyTerrainPair(broken, &error)) << bad.what;
        EXPECT_NE(error.find("cell " + std::to_string(g_sectorGrid.GetCellCount() - 1)),
                  std::string::npos)
            << bad.what << ": " << error;
        EXPECT_EQ(Terrain(0, 0).tile, 0) << bad.what << ": nothing is laid over the map";
    }
    // At start-up: the save names it, the start ends naming it.
    ASSERT_EQ(Restart(&error), 0) << error;
    SetTerrainCell(nullptr, 0, 0, kSand, -1);
    ASSERT_EQ(Save(), 0);
    SectorPair saved;
    ASSERT_EQ(ReadSaveFile(TerrainSavePath(), kTerrainSaveTag, saved, nullptr), 0);
    StoreLe32(saved.index.data() + 4, kTerrainRecordSize - 1);
    const std::vector<u8> bytes = EncodeSaveFile(kTerrainSaveTag, RunningWorldIdentity(), saved);
    std::ofstream(TerrainSavePath(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // The world save names the file by its digest: relink it to the damaged one.
    SectorPair objects;
    SaveFileHeader world;
    ASSERT_EQ(ReadSaveFile(WorldSavePath(), kWorldSaveTag, objects, nullptr, &world), 0);
    world.links.terrain = SaveFileDigest(bytes.data(), bytes.size() - 8);
    const std::vector<u8> relinked =
        EncodeSaveFile(kWorldSaveTag, RunningWorldIdentity(), objects, world.links);
    std::ofstream(WorldSavePath(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(relinked.data()),
               static_cast<std::streamsize>(relinked.size()));
    EXPECT_EQ(Restart(&error), 2);
    EXPECT_NE(error.find(TerrainSavePath()), std::string::npos) << error;
}

}  // namespace
