// The demo world's banks alive: the shipped world loaded as the server loads it, then driven
// pulse by pulse through the world tick on the manual clock. The spawns fill the meadow to
// their limits; a deer deleted and a herb picked come back; a holder drained by a script's
// take fills again in a regrowth sweep; the statistics line is logged. The town well and the
// miner's vein run dry and fill again sweep by sweep; the crier's horn calls at each change
// of a moon's phase.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/archive.h"
#include "core/log_sink.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "script/language/script_class.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_instance.h"
#include "script/runtime/script_manager.h"
#include "server/area/bank_spawning.h"
#include "server/area/moons.h"
#include "server/area/regions.h"
#include "server/area/resource_bank.h"
#include "server/area/sector_resources.h"
#include "server/frame/time_manager.h"
#include "server/net/login/startup_texts.h"
#include "server/server_config.h"
#include "server/world/items/item.h"
#include "server/world/items/item_kinds.h"
#include "server/world/map/sector_grid.h"
#include "server/world/multis/multi_table.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/object_templates.h"
#include "server/world/persistence/autosave.h"
#include "server/world/persistence/world_data_files.h"
#include "server/world/persistence/world_init.h"
#include "server/world/persistence/world_save.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_type.h"
#include "server/world/time/timed_callbacks.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/doubles/platform/manual_clock.h"
#include "tests/server/player/player_walk_support.h"
#include "tests/server/server_services_scope.h"
#include "tests/test_paths.h"
#include "tools/content_builder/terrain.h"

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
        dir_ = std::filesystem::temp_directory_path() /
               ("zq_demo_banks_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        SetWorldSavePaths((dir_ / "w.sav").string(), (dir_ / "w.sta").string());
        ASSERT_TRUE(InitDataArchive(TestArchivePath().c_str())) << DataArchiveError();
        std::string error;
        ASSERT_TRUE(ReadServerConfig(g_serverConfig, &error)) << error;
        services_.emplace();
        platform::SeedRandom(4242);
        g_sectorGrid.SetCorner(0, 0);
        ASSERT_EQ(g_sectorGrid.Create(1024, 1024), 0);
        WorldLoadContext context;
        context.read = ReadArchiveFile;
        context.world = "ZQGoldDemo";
        ASSERT_EQ(RunWorldLoadSequence(context, nullptr, &error), 0) << error;
    }
    void TearDown() override {
        // What the world's load put in force goes, as the server's own shutdown leaves it, so
        // that the suites after this one in the same process find no world: no object, none
        // waiting in the timed callbacks' schedule (the pulse after drops the deleted), no
        // world to save.
        DestroyWorldObjects();
        RunAllCallbacks();
        ForgetLoadedWorld();
        // Nor the greeting and tips the load read: a reader that finds no file empties them.
        LoadTextFiles([](const std::string&, size_t, std::vector<u8>&) { return false; });
        g_multiTable.Clear();
        GetScriptManager().FreeReleasedInstances();
        FreeReleasedValues();
        services_.reset();
        GetScriptManager().UnloadAll();
        g_templateTable.Unload();
        g_regionManager.Clear();
        ShutdownDataArchive();
        SetWorldSavePaths("", "");
        std::filesystem::remove_all(dir_);
    }
    // Runs the tick `pulses` times, 250 ms apart.
    void Pulses(int pulses) {
        for (int i = 0; i < pulses; ++i) {
            tm.Update(platform::NowMs());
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

    // One regrowth sweep from its start every 4096th pulse to its end, 100 cells a pulse.
    void Sweep() {
        tm.SetPulseNum(4095);
        Pulses(1 + g_sectorGrid.GetCellCount() / 100 + 1);
        ASSERT_EQ(g_resourceBankManager.RegrowthCursor(), -1);
    }

    ManualClock clock{100000};
    CTimeManager tm;
    std::filesystem::path dir_;
    // The world's services and builtins, put back as they were for the suites after this one.
    std::optional<ServerServicesScope> services_;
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
    CSectorResources* holder = g_sectorGrid.ResourcesAt(288, 390);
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

// What a cell's holder holds of a type now (index 2), can hold (0) or regrows a sweep (1).
s32 Held(const Location& at, int type, int index) {
    const CSectorResources* holder = g_sectorGrid.ResourcesAt(at.x, at.y);
    return holder ? SumHeldAmounts(holder->GetResources(), type, index) : -1;
}

TEST_F(DemoBanksTest, TheWellAndTheVeinRunDryAndFillAgainSweepBySweep) {
    const DemoPlaces places = BuildDemoWorld(0, 0, 1024, 1024).places;
    const int water = GetResourceTypes().FindNumber("water");
    const int ore = GetResourceTypes().FindNumber("ore");
    ASSERT_GT(ore, 0);
    // The town's land holds no water and the hill's no ore: the cells hold what the well's
    // and the vein's graphics yield, full.
    const struct {
        const char* what;
        Location at;
        int type;
        s32 capacity, regrowth;
    } sources[] = {{"well", places.well, water, 40, 10}, {"vein", places.vein, ore, 20, 10}};
    for (const auto& s : sources) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(Held(s.at, s.type, 0), s.capacity);
        EXPECT_EQ(Held(s.at, s.type, 1), s.regrowth);
        EXPECT_EQ(Held(s.at, s.type, 2), s.capacity);
    }
    const CResourceBank* hills = g_resourceBankManager.FindBankAt(places.vein);
    ASSERT_STREQ(hills->GetName(), "hills");
    EXPECT_STREQ(g_resourceBankManager.FindBankAt(places.well)->GetName(), "city");

    // A bucket draws the well dry and a miner works the vein out, six at a time, until a draw
    // brings nothing more.
    for (const auto& s : sources) {
        SCOPED_TRACE(s.what);
        CSectorResources* holder = g_sectorGrid.ResourcesAt(s.at.x, s.at.y);
        CItem* taker = g_objectManager.CreateItem(100);
        int draws = 0;
        s32 drawn = 0, last = 0;
        do {
            ++draws;
            taker->TakeResources(holder, 6, s.type);
            const s32 now = SumHeldAmounts(taker->GetResources(), s.type, 2);
            last = now - drawn;
            drawn = now;
        } while (last > 0);
        EXPECT_EQ(draws, (s.capacity + 5) / 6 + 1);
        EXPECT_EQ(SumHeldAmounts(taker->GetResources(), s.type, 2), s.capacity);
        EXPECT_EQ(Held(s.at, s.type, 2), 0);
        EXPECT_EQ(Held(s.at, s.type, 0), s.capacity) << "a dry holder keeps its capacity";
        taker->DeleteSelf();
    }

    // Each sweep gives back the regrowth, up to the capacity; the hills pay the vein's ore.
    const s32 hillsOre = hills->GetAmount(ore);
    const s32 expected[][2] = {{10, 10}, {20, 20}, {30, 20}, {40, 20}};
    for (const auto& e : expected) {
        Sweep();
        EXPECT_EQ(Held(places.well, water, 2), e[0]);
        EXPECT_EQ(Held(places.vein, ore, 2), e[1]);
    }
    EXPECT_EQ(hills->GetAmount(ore), hillsOre - 20);
}

// The crier's horn listens to the moons: its handler runs once at the clock's first look and
// then at each 10-minute step of the game clock, when a phase turns, and not in between.
TEST_F(DemoBanksTest, TheCrierCallsAtEachPhaseChange) {
    CItem* horn = g_objectManager.GetTemplateHead(1016);
    ASSERT_NE(horn, nullptr);
    CScriptInstance* crier = ObjScripts::FindClassNamed(horn->ScriptAttachments(), "crier");
    ASSERT_NE(crier, nullptr);
    EXPECT_GE(g_moons.CountListeners(), 1);
    const int member = crier->GetClass()->members.Find("calls");
    auto calls = [&] { return crier->Member(member).i; };
    const s32 before = calls();

    Pulses(1);
    EXPECT_EQ(calls(), before + 1) << "the first look tells both phases";
    // From 12:00 the next steps are at 12:10 (Ilvessa) and 12:20 (both moons).
    std::vector<std::pair<int, int>> heard;  // hour, minute of each call
    for (int pulse = 0; pulse < 2 * 10 * kPulsesPerGameMinute + 20; ++pulse) {
        const s32 had = calls();
        Pulses(1);
        if (calls() != had) heard.push_back({tm.GetHour(), tm.GetMinute()});
    }
    const std::vector<std::pair<int, int>> want = {{12, 10}, {12, 20}};
    EXPECT_EQ(heard, want);
    EXPECT_EQ(CMoons::CorvanePhaseAt(12, 10), CMoons::CorvanePhaseAt(12, 0));
    EXPECT_NE(CMoons::CorvanePhaseAt(12, 20), CMoons::CorvanePhaseAt(12, 10));
}

// A character standing by the crier's horn hears it call the moons through a whole game day
// and its midnight: six rounds of Corvane and eighteen of Ilvessa. Each call names the phases
// at that hour, and they only move on: Ilvessa a phase at every call (each ten game minutes),
// Corvane a phase at every third, never back and never skipping one.
TEST_F(DemoBanksTest, TheCriersMoonsMoveOnOneWayThroughAWholeDay) {
    CItem* horn = g_objectManager.GetTemplateHead(1016);
    ASSERT_NE(horn, nullptr);
    // The crier's words read the moons of this test's clock.
    static const CTimeManager* clock;
    clock = &tm;
    // At the end the moons go back to the world's clock, which outlives this test's.
    struct BackToTheWorldClock {
        ~BackToTheWorldClock() { clock = &g_timeManager; }
    } back;
    g_moons.SetClock([](int& hour, int& minute) {
        hour = clock->GetHour();
        minute = clock->GetMinute();
    });
    const Location at = horn->GetLocation();
    CPlayer* listener = ConnectedCharacter("Listener", Location(at.x + 1, at.y + 1, at.z));
    ASSERT_NE(listener, nullptr);
    const std::string kCall = "Hear ye! Corvane stands ";
    struct Call {
        int corvane, ilvessa;
    };
    std::vector<Call> calls;
    auto listen = [&] {
        for (const std::string& text : ReceivedBy(listener).Messages()) {
            if (text.rfind(kCall, 0) != 0) continue;
            // "<Corvane's glyph>, Ilvessa <Ilvessa's glyph>": the glyphs are 128 + phase.
            const size_t second = text.find(", Ilvessa ");
            ASSERT_NE(second, std::string::npos) << text;
            ASSERT_EQ(text.size(), second + 11) << text;
            calls.push_back({static_cast<u8>(text[kCall.size()]) - 128,
                             static_cast<u8>(text[second + 10]) - 128});
        }
    };
    const int kDay = 24 * 60 * kPulsesPerGameMinute;
    for (int pulse = 0; pulse < kDay + 21 * kPulsesPerGameMinute; pulse += kPulsesPerGameMinute) {
        Pulses(kPulsesPerGameMinute);
        ASSERT_NO_FATAL_FAILURE(listen());
    }
    // The first look and one call every ten minutes of a day and twenty minutes more.
    ASSERT_EQ(calls.size(), 1u + 144 + 2);
    int corvaneSteps = 0;
    for (size_t i = 1; i < calls.size(); ++i) {
        SCOPED_TRACE("call " + std::to_string(i));
        const Call& was = calls[i - 1];
        const Call& now = calls[i];
        ASSERT_TRUE(now.corvane >= 0 && now.corvane < 8 && now.ilvessa >= 0 && now.ilvessa < 8);
        EXPECT_EQ(now.ilvessa, (was.ilvessa + 1) % 8);
        const int corvaneMoved = (now.corvane - was.corvane + 8) % 8;
        EXPECT_LE(corvaneMoved, 1);
        corvaneSteps += corvaneMoved;
        // Corvane's steps keep a beat of three calls, midnight too.
        if (corvaneMoved == 1 && i >= 3) {
            EXPECT_EQ(calls[i - 3].corvane, was.corvane);
        }
    }
    const int turns = static_cast<int>(calls.size()) - 1;
    EXPECT_GE(corvaneSteps, turns / 3);
    EXPECT_LE(corvaneSteps, (turns + 2) / 3);
}

}  // namespace
