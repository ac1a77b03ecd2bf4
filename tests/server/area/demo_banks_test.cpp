// The demo world's banks alive: the shipped world loaded as the server loads it, then driven
// pulse by pulse through the world tick on the manual clock. The spawns fill the meadow to
// their limits; a deer deleted and a herb picked come back; a holder drained by a script's
// take fills again in a regrowth sweep; the statistics line is logged.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/archive.h"
#include "core/log_sink.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "server/area/bank_spawning.h"
#include "server/area/resource_bank.h"
#include "server/area/sector_resources.h"
#include "server/frame/server_services.h"
#include "server/frame/time_manager.h"
#include "server/server_config.h"
#include "server/world/item.h"
#include "server/world/item_kinds.h"
#include "server/world/object_manager.h"
#include "server/world/object_templates.h"
#include "server/world/resource_entry.h"
#include "server/world/resource_type.h"
#include "server/world/sector_grid.h"
#include "server/world/world_data_files.h"
#include "server/world/world_init.h"
#include "server/world/world_save.h"

namespace {

constexpr int kSparrow = 500, kWolf = 501, kDeer = 502, kHerb = 1600;
// The meadow_south region of the demo's regions.txt, all ends included.
constexpr int kMeadowX1 = 420, kMeadowY1 = 655, kMeadowX2 = 600, kMeadowY2 = 710;

int InMeadow(int templateNumber) {
    return CountTemplateObjectsInBox(templateNumber, kMeadowX1, kMeadowY1, -128, kMeadowX2,
                                     kMeadowY2, 127);
}

class DemoBanksTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("zq_demo_banks_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        SetWorldSavePaths((dir_ / "w.sav").string(), (dir_ / "w.sta").string());
        ASSERT_TRUE(InitDataArchive(ZQ_RUN_DIR "/zqdemo.dat")) << DataArchiveError();
        std::string error;
        ASSERT_TRUE(ReadServerConfig(g_serverConfig, &error)) << error;
        InstallServerServices();
        platform::SeedRandom(4242);
        g_sectorGrid.SetCorner(0, 0);
        ASSERT_EQ(g_sectorGrid.Create(1024, 1024), 0);
        WorldLoadContext context;
        context.read = ReadArchiveFile;
        context.world = "ZQGoldDemo";
        ASSERT_EQ(RunWorldLoadSequence(context, nullptr, &error), 0) << error;
    }
    void TearDown() override {
        DestroyWorldObjects();
        ShutdownDataArchive();
        SetWorldSavePaths("", "");
        std::filesystem::remove_all(dir_);
    }
    // Runs the tick `pulses` times, 250 ms apart.
    void Pulses(int pulses) {
        for (int i = 0; i < pulses; ++i) {
            tm.Update();
            clock.Advance(250);
        }
    }
    // The first object of the template standing in the meadow, or null.
    static CItem* OneInMeadow(int templateNumber) {
        for (CItem* o = g_objectManager.GetTemplateHead(templateNumber); o; o = o->templateNext) {
            const Location& at = o->GetLocation();
            if (at.x >= kMeadowX1 && at.x <= kMeadowX2 && at.y >= kMeadowY1 && at.y <= kMeadowY2)
                return o;
        }
        return nullptr;
    }

    platform::ManualClock clock{100000};
    CTimeManager tm;
    std::filesystem::path dir_;
};

TEST_F(DemoBanksTest, SpawnsFillTheirLimitsAndWhatIsTakenComesBack) {
    // The load built the banks (forest, hills, city, meadow), read bankdefs.txt and found the
    // holders in the saved world rather than building them.
    CResourceBankManager& banks = g_resourceBankManager;
    ASSERT_EQ(banks.BankCount(), 4);
    const CResourceBank* city = banks.FindBankAt(Location(390, 573, 0));
    EXPECT_STREQ(city->GetName(), "city");
    EXPECT_EQ(city->kind, 1);
    EXPECT_EQ(city->scaling, 1);
    const int water = GetResourceTypes().FindNumber("water");
    EXPECT_EQ(banks.NamedType(NamedResource::kWater), water);
    EXPECT_GT(city->GetCapacity(water), 3 * 200 - 1) << "the town's water is set three times";
    EXPECT_GT(CountSectorResourceHolders(), 10000);
    const CResourceBank* meadow = banks.FindBankAt(Location(500, 680, 0));
    ASSERT_STREQ(meadow->GetName(), "meadow");
    EXPECT_FALSE(meadow->SpawnEntries().empty())
        << SpawnRegionNameCount() << " rows, " << meadow->SpawnAreas().size() << " areas, "
        << g_templateTable.TemplateCount() << " templates";

    // Spawn passes every 32nd pulse: the meadow fills to its limits and no further.
    Pulses(32 * 40);
    EXPECT_EQ(InMeadow(kHerb), 6);
    EXPECT_LE(InMeadow(kDeer), 8);
    EXPECT_LE(InMeadow(kSparrow), 6);
    EXPECT_LE(InMeadow(kWolf), 2);
    EXPECT_GT(InMeadow(kDeer) + InMeadow(kSparrow) + InMeadow(kWolf), 0);
    EXPECT_EQ(CountTemplateObjectsInBox(kHerb, 385, 568, -128, 395, 578, 127), 0)
        << "nothing spawns on the town square";

    // A herb picked (deleted) and a deer gone come back in later passes.
    CItem* herb = OneInMeadow(kHerb);
    ASSERT_NE(herb, nullptr);
    herb->DeleteSelf();
    ASSERT_EQ(InMeadow(kHerb), 5);
    const int deer = InMeadow(kDeer);
    if (CItem* one = OneInMeadow(kDeer)) one->DeleteSelf();
    Pulses(32 * 20);
    EXPECT_EQ(InMeadow(kHerb), 6);
    EXPECT_GE(InMeadow(kDeer), std::min(deer, 1));

    // A forest holder drained through the resource take scripts use fills again in a sweep.
    const int wood = GetResourceTypes().FindNumber("wood");
    CSectorResources* holder = g_sectorGrid.CellAt(288, 390)->resources;
    ASSERT_NE(holder, nullptr);
    const s32 full = SumHeldAmounts(holder->GetResources(), wood, 2);
    ASSERT_GT(full, 0);
    CItem* basket = g_objectManager.CreateItem(100);
    basket->TakeResources(holder, full, wood);
    EXPECT_EQ(SumHeldAmounts(holder->GetResources(), wood, 2), 0);
    basket->DeleteSelf();
    const s32 forestWood = banks.FindBankAt(holder->GetLocation())->GetAmount(wood);
    tm.SetPulseNum(4095);
    LogCapture log;
    Pulses(1 + g_sectorGrid.GetCellCount() / 100 + 1);
    EXPECT_EQ(banks.RegrowthCursor(), -1);
    const s32 regrown = SumHeldAmounts(holder->GetResources(), wood, 2);
    EXPECT_GT(regrown, 0);
    EXPECT_LT(banks.FindBankAt(holder->GetLocation())->GetAmount(wood), forestWood);

    // The statistics line.
    tm.SetPulseNum(8191);
    Pulses(1);
    bool logged = false;
    for (const LogRecord& r : log.FromSource("resbank")) {
        if (r.message.find(" creations tried, ") != std::string::npos) logged = true;
    }
    EXPECT_TRUE(logged);
}

}  // namespace
