// World-edit scripts run by the `escript` builtin on the real world: a compiled script hands a
// player and a script name to the staff desk, the script edits the terrain through the live
// edits, places objects in the sector grid and talks to the player in 0x1C messages. The
// demo's own scripts run from a writable copy of the build's archive.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/archive.h"
#include "core/archive_builder.h"
#include "server/server_config.h"
#include "server/world/items/item.h"
#include "server/world/map/sector_grid.h"
#include "server/world/objects/base_object.h"
#include "server/world/objects/world_bounds.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/server/admin/grid_statics.h"
#include "tests/server/script_api/builtin_script_fixture.h"
#include "tests/test_paths.h"

namespace {

constexpr const char* kRunner =
    "trigger use { escript(getObjVar(this, \"o\"), getObjVar(this, \"name\"), "
    "getObjVar(this, \"args\")); return 1; }";

class EScriptBuiltin : public BuiltinScriptTest {
protected:
    void SetUp() override {
        BuiltinScriptTest::SetUp();
        Compile({{"runner", kRunner}});
        savedTerrain_ = g_serverConfig.terrain;
        g_serverConfig.terrain = 1;
        archive_ = ::testing::TempDir() + "zq_escript_" + std::to_string(getpid()) + ".dat";
    }
    void TearDown() override {
        ReleaseGridStatics();
        ShutdownDataArchive();
        std::filesystem::remove(archive_);
        g_serverConfig.terrain = savedTerrain_;
        BuiltinScriptTest::TearDown();
    }
    // An archive of escripts/<name>.esc members.
    void Scripts(const std::vector<std::pair<std::string, std::string>>& scripts) {
        ArchiveBuilder builder;
        for (const auto& [name, text] : scripts)
            ASSERT_TRUE(
                builder.Add("../.rundir/escripts/" + name + ".esc", std::string_view(text)));
        ASSERT_TRUE(builder.Write(archive_)) << builder.Error();
        ASSERT_TRUE(InitDataArchive(archive_.c_str())) << DataArchiveError();
    }
    // The runner's use: escript(o, name, args).
    void RunFor(u32 serial, const char* name, const char* args) {
        CItem* runner = Scripted("runner", 60, 60);
        ObjVars::Set(runner->ScriptAttachments(), "o", kTypeObject,
                     ScriptListValue::Int(static_cast<s32>(serial)));
        const CStr nameText(name), argsText(args);
        ObjVars::Set(runner->ScriptAttachments(), "name", kTypeString,
                     ScriptListValue::Ptr(&nameText));
        ObjVars::Set(runner->ScriptAttachments(), "args", kTypeString,
                     ScriptListValue::Ptr(&argsText));
        EXPECT_EQ(Use(runner), 1);
    }
    // The texts of the 0x1C messages the player received, each checked to be a plain system
    // message (no speaker, type 6, hue 946, font 0).
    static std::vector<std::string> Messages(CPlayer* player) {
        std::vector<std::string> texts;
        for (const auto& p : ReceivedOf(player, 0x1C)) {
            EXPECT_GE(p.size(), 45u);
            if (p.size() < 45) continue;
            EXPECT_EQ(p[9], 6);
            EXPECT_EQ((p[10] << 8) | p[11], 946);
            EXPECT_EQ((p[12] << 8) | p[13], 0);
            texts.push_back(TextOf(p));
        }
        return texts;
    }
    static int Altitude(int x, int y) { return g_sectorGrid.TerrainAt(x, y)->z; }
    static int Tile(int x, int y) { return g_sectorGrid.TerrainAt(x, y)->tile; }
    static std::vector<int> StaticsAt(int x, int y) {
        std::vector<int> types;
        for (const CStaticObject* s : GridStaticsAt(x, y))
            types.push_back(s->GetType());
        return types;
    }
    static CItem* ItemAt(int x, int y, int type) {
        for (CItem* i = g_sectorGrid.CellAt(x, y)->objects; i; i = i->GetNextSibling())
            if (i->GetLocation().x == x && i->GetLocation().y == y && i->GetType() == type)
                return i;
        return nullptr;
    }

    std::string archive_;
    int savedTerrain_ = 0;
};

constexpr const char* kRaise =
    "@GETALT@ [%z% %_PLAYERX% %_PLAYERY%]\n"
    "@SETALT@ [#%z% + %_ARG1%# %_PLAYERX% %_PLAYERY%]\n"
    "@SETTERR@ [#22# #%_PLAYERX% + 1# %_PLAYERY%]\n"
    "@NEWOBJ@ [STATIC #102# %_PLAYERX% %_PLAYERY% #0#]\n"
    "@NEWOBJ@ [DYNAMIC #3821# #%_PLAYERX% + 1# %_PLAYERY% #0#]\n"
    "@PRINTVARS@ [%_OBJTYPE% %_OBJX%]\n"
    "@MESSAGE@ [raised]\n";

// The builtin runs the script for the player: the cell rises, the next one takes a new tile, a
// static and a dynamic object stand there, and the player reads the script's messages.
TEST_F(EScriptBuiltin, TheBuiltinRunsTheScriptForThePlayer) {
    Scripts({{"raise", kRaise}});
    FakePlayer* ann = Player("Ann", 20, 20);
    Received(ann);
    const int start = Altitude(20, 20);
    RunFor(ann->GetSerial(), "Raise", "2");
    EXPECT_EQ(Altitude(20, 20), start + 2);
    EXPECT_EQ(Tile(21, 20), 22);
    EXPECT_EQ(StaticsAt(20, 20), std::vector<int>{102});
    EXPECT_NE(ItemAt(21, 20, 3821), nullptr);
    EXPECT_EQ(Messages(ann), (std::vector<std::string>{"_OBJTYPE=3821 _OBJX=21 ", "EScr: raised"}));
}

// A missing script is told to the player who ran it; a read-only terrain refuses the first edit
// with its own message and ends the run; anything but a player runs nothing.
TEST_F(EScriptBuiltin, RefusalsReachThePlayerWhoRanTheScript) {
    Scripts({{"raise", kRaise}});
    FakePlayer* ann = Player("Ann", 20, 20);
    FakePlayer* bob = Player("Bob", 22, 22);
    Received(ann);
    Received(bob);
    RunFor(ann->GetSerial(), "nosuch", "");
    // No line was read: the error line's brackets are empty, not the name.
    EXPECT_EQ(Messages(ann), std::vector<std::string>{"EScr: failed to open []"});
    EXPECT_TRUE(Messages(bob).empty());
    RunFor(ann->GetSerial(), "", "");
    EXPECT_EQ(Messages(ann), std::vector<std::string>{"EScr: failed to open []"});

    g_serverConfig.terrain = 0;
    const int start = Altitude(20, 20);
    RunFor(ann->GetSerial(), "raise", "2");
    EXPECT_EQ(Altitude(20, 20), start);
    EXPECT_EQ(Messages(ann), std::vector<std::string>{"Access Denied: Terrain is read-only."});
    EXPECT_TRUE(StaticsAt(20, 20).empty());

    g_serverConfig.terrain = 1;
    CItem* stone = PlacedItem(20, 21, 0);
    RunFor(stone->GetSerial(), "raise", "2");
    EXPECT_EQ(Altitude(20, 20), start);
    EXPECT_TRUE(Messages(ann).empty());
}

// A world-edit loop placing objects without end meets the bound of what scripts may make (for
// the class that runs it, which holds all it placed: nine tenths of the bound): the run ends
// with its error to the player, and the log says so once.
TEST_F(EScriptBuiltin, AnEndlessPlacingLoopEndsAtTheWorldsBound) {
    Scripts({{"heap",
              "@WHILE@ [#1#]\n"
              "@NEWOBJ@ [DYNAMIC #100# %_PLAYERX% %_PLAYERY% #0#]\n"
              "@ENDLOOP@ []\n"}});
    FakePlayer* ann = Player("Ann", 20, 20);
    Received(ann);
    LogCapture log;
    const int before = g_liveObjects.items;  // and the runner RunFor makes
    RunFor(ann->GetSerial(), "heap", "");
    EXPECT_EQ(g_liveObjects.items, kScriptWorldObjectsForAnyClass);
    EXPECT_EQ(Messages(ann),
              std::vector<std::string>{"EScr: the world holds as many objects as scripts may make "
                                       "[@NEWOBJ@ [DYNAMIC #100# %_PLAYERX% %_PLAYERY% #0#]]"});
    const std::vector<LogRecord> said = log.FromSource("script");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].message,
              "escript NEWOBJ refused in class runner: the world holds 90000 objects, " +
                  std::to_string(kScriptWorldObjectsForAnyClass - before - 1) +
                  " of them made by this class, and a class holding 1000 adds none past 90000");
}

// The demo's hill, from a writable copy of the build's archive: the cells around the player
// rise, most under his feet and two steps less each ring out, up to the radius; stamp.esc
// raises a smaller hill through it and marks its corners with graphic 1.
TEST_F(EScriptBuiltin, TheDemoHillRaisesTheCellsAroundThePlayer) {
    std::filesystem::copy_file(TestArchivePath(), archive_,
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(InitDataArchive(archive_.c_str())) << DataArchiveError();
    FakePlayer* ann = Player("Ann", 30, 30);
    Received(ann);
    int before[13][13];
    for (int dy = -6; dy <= 6; ++dy)
        for (int dx = -6; dx <= 6; ++dx)
            before[dy + 6][dx + 6] = Altitude(30 + dx, 30 + dy);
    RunFor(ann->GetSerial(), "hill", "3");
    EXPECT_EQ(Messages(ann), std::vector<std::string>{"EScr: The ground rises."});
    for (int dy = -6; dy <= 6; ++dy)
        for (int dx = -6; dx <= 6; ++dx) {
            const int ring = std::max(std::abs(dx), std::abs(dy));
            const int rise = ring <= 3 ? (3 + 1 - ring) * 2 : 0;
            EXPECT_EQ(Altitude(30 + dx, 30 + dy), before[dy + 6][dx + 6] + rise)
                << dx << ", " << dy;
        }

    RunFor(ann->GetSerial(), "stamp", "");
    EXPECT_EQ(Messages(ann), (std::vector<std::string>{"EScr: The ground rises.",
                                                       "EScr: The corners are marked."}));
    EXPECT_EQ(Altitude(30, 30), before[6][6] + 8 + 6);
    for (const auto& [dx, dy] : {std::pair{2, 2}, {-2, 2}, {2, -2}, {-2, -2}}) {
        EXPECT_EQ(StaticsAt(30 + dx, 30 + dy), std::vector<int>{1}) << dx << ", " << dy;
        EXPECT_EQ(Altitude(30 + dx, 30 + dy), before[dy + 6][dx + 6] + 4 + 2);
    }
}

}  // namespace
