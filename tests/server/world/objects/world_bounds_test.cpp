// What scripts may add to the world, through compiled scripts on the real world: a creation
// loop of one class stops at nine tenths of the bound of objects, the rest left to classes that
// hold little, up to the bound itself, for NPCs alike; a class refused again and again logs a
// line a minute, which counts the refusals in between; the world it made is saved and loaded
// whole. Each other bound (timed callbacks, resource entries, statics) refuses a handler's
// additions past it the same way, while a callback that only replaces one is never refused.
// The largest records an item and a creature can have, read by the loader and written by the
// save, stay within what the bounds' reckoning allows them.
#include "server/world/objects/world_bounds.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "server/world/items/weapon.h"
#include "server/world/map/sector_grid.h"
#include "server/world/mobiles/combat_lists.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/mobiles/mobile_name.h"
#include "server/world/objects/base_object.h"
#include "server/world/objects/object_fields.h"
#include "server/world/objects/object_templates.h"
#include "server/world/persistence/autosave.h"
#include "server/world/persistence/world_init.h"
#include "server/world/persistence/world_load.h"
#include "server/world/persistence/world_save.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_type.h"
#include "server/world/rules_services.h"
#include "server/world/time/script_scheduler.h"
#include "server/world/time/timed_callbacks.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/server/script_api/builtin_script_fixture.h"

namespace {

constexpr int kCoins = 120;

class WorldBounds : public BuiltinScriptTest {
protected:
    void SetUp() override {
        BuiltinScriptTest::SetUp();
        serialCounter_ = g_objectManager.PeekSerialCounter();
        InstallGoldCoins(kCoins);
        auto* salt = new CResourceType;
        salt->SetNumber(GetResourceTypes().AllocNumber());
        salt->SetInternalName("salt");
        GetResourceTypes().Add(salt);
        g_templateTable.LoadTemplatesText("<95>\n<type normal 401>\n<@@@ END @@@>\n");
        dir_ = std::filesystem::temp_directory_path() /
               ("zq_world_bounds_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        SetWorldSavePaths((dir_ / "world.sav").string(), (dir_ / "world.sta").string());
    }
    void TearDown() override {
        ForgetLoadedWorld();
        SetWorldSavePaths("", "");
        std::filesystem::remove_all(dir_);
        g_templateTable.Unload();
        BuiltinScriptTest::TearDown();
        // The serials the loads read moved the counter on.
        g_objectManager.SetSerialCounter(serialCounter_);
    }
    // The script lines of the log, the refusals of the bounds among them.
    static std::vector<std::string> ScriptLines(const LogCapture& log) {
        std::vector<std::string> lines;
        for (const LogRecord& r : log.FromSource("script")) {
            EXPECT_EQ(r.severity, "error") << r.message;
            lines.push_back(r.message);
        }
        return lines;
    }
    static void SetVarInt(CItem* item, const char* name, s32 value) {
        ObjVars::Set(item->ScriptAttachments(), name, kTypeInt, ScriptListValue::Int(value));
    }

    std::filesystem::path dir_;
    u32 serialCounter_ = 0;
};

// A handler that makes items until three are refused, spread over the map; `made` counts them
// across its runs.
constexpr const char* kFiller = R"(
member int made;
trigger use {
    int refused = 0;
    while (refused < 3) {
        int x = 8 + (made % 48);
        int y = 8 + ((made / 48) % 48);
        loc at = x, y, 0;
        if (createNoResObjectAt(100, at) == NULL()) {
            refused++;
        } else {
            made++;
        }
    }
    return 1;
}
)";

// A class that fills the world stops at nine tenths of the bound of objects, and a class
// refused again and again writes one line a minute at most, the next one counting the
// refusals in between. The world it made is saved and loaded whole.
TEST_F(WorldBounds, ACreationLoopStopsAtNineTenthsWithALineAMinuteAndTheWorldStillSavesAndLoads) {
    Compile({{"filler", kFiller}});
    CItem* filler = Scripted("filler", 60, 60);
    const u32 fillerSerial = filler->GetSerial();
    const int before = g_liveObjects.items;
    LogCapture log;
    Use(filler);
    const int made = kScriptWorldObjectsForAnyClass - before;
    EXPECT_EQ(g_liveObjects.items, kScriptWorldObjectsForAnyClass);
    EXPECT_EQ(MemberInt(First(filler), "made"), made);
    const std::string line =
        "createNoResObjectAt refused in class filler: the world holds 90000 "
        "objects, " +
        std::to_string(made) +
        " of them made by this class, and a class holding 1000 adds none "
        "past 90000";
    EXPECT_EQ(ScriptLines(log), std::vector<std::string>{line});
    // Within the minute the refusals are only counted; the first after it says how many.
    log.Clear();
    Use(filler);
    clock.Advance(59'999);
    Use(filler);
    EXPECT_EQ(ScriptLines(log), std::vector<std::string>());
    clock.Advance(1);
    Use(filler);
    EXPECT_EQ(ScriptLines(log), std::vector<std::string>{line + "; 8 more refused since"});
    EXPECT_EQ(g_liveObjects.items, kScriptWorldObjectsForAnyClass);

    // The world as the game saves it between ticks and at its end, then read back by the
    // loader from the file; twice, as two restarts. What the class holds comes back with the
    // objects it made, so it is refused as before and gains nothing by a restart.
    NoteWorldLoaded("archive", false, 0);
    EXPECT_EQ(ClassHolds("filler", WorldBound::kObjects), made);
    for (int restart = 1; restart <= 2; ++restart) {
        SCOPED_TRACE("restart " + std::to_string(restart));
        std::string error;
        ASSERT_EQ(SaveRunningWorld(0, &error), 0) << error;
        DestroyWorldObjects();
        ASSERT_EQ(g_liveObjects.items, 0);
        ASSERT_EQ(ClassHolds("filler", WorldBound::kObjects), 0);
        SectorPair pair;
        ASSERT_EQ(ReadSaveFile(WorldSavePath(), kWorldSaveTag, pair, &error), 0) << error;
        DynamicLoadReport report;
        ASSERT_EQ(LoadDynamicObjects(pair.index, pair.data, WorldSavePath(), &report), 0)
            << report.error;
        EXPECT_EQ(report.loaded, kScriptWorldObjectsForAnyClass);
        EXPECT_EQ(report.DroppedTotal(), 0);
        EXPECT_EQ(g_liveObjects.items, kScriptWorldObjectsForAnyClass);
        EXPECT_EQ(ClassHolds("filler", WorldBound::kObjects), made);
        CItem* again = g_objectManager.FindBySerial(fillerSerial);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(MemberInt(First(again), "made"), made);
        clock.Advance(60'000);
        log.Clear();
        Use(again);
        EXPECT_EQ(MemberInt(First(again), "made"), made);
        EXPECT_EQ(g_liveObjects.items, kScriptWorldObjectsForAnyClass);
        const std::vector<std::string> lines = ScriptLines(log);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind(line, 0), 0u) << lines[0];
    }
}

// Use makes items (NPCs, with `npcs` set) until refused, counted in made.
constexpr const char* kRunaway = R"(
member int made;
trigger use {
    while (made < 1000000) {
        loc at = 8 + (made % 48), 8 + ((made / 48) % 48), 0;
        obj o = NULL();
        if (getObjVar(this, "npcs")) {
            o = createGlobalNPCAtSpecificLoc(95, at);
        } else {
            o = createNoResObjectAt(100, at);
        }
        if (o == NULL()) {
            return 1;
        }
        made++;
    }
    return 1;
}
)";

// Each use brings in up to `n` NPCs (or items, with `items` set), counted in made.
constexpr const char* kPost = R"(
member int made;
trigger use {
    int n = getObjVar(this, "n");
    int k = 0;
    loc at = 40, 40, 0;
    while (k < n) {
        obj o = NULL();
        if (getObjVar(this, "items")) {
            o = createNoResObjectAt(100, at);
        } else {
            o = createGlobalNPCAtSpecificLoc(95, at);
        }
        if (o != NULL()) {
            made++;
        }
        k++;
    }
    return 1;
}
)";

// The last tenth of the bounds of objects and NPCs is left to the classes that hold little: a
// post bringing in its few goes on beside a class that filled the world, up to the bound
// itself; a class that made its share within the tenth is refused there too.
TEST_F(WorldBounds, TheLastTenthIsLeftToTheClassesThatHoldLittle) {
    Compile({{"heap", kRunaway}, {"crowd", kRunaway}, {"post", kPost}, {"den", kPost}});
    const struct {
        const char* filler;
        WorldBound bound;
        int forAnyClass, most, share;
        bool items;  // the post makes items rather than NPCs
        const char* noun;
        const char* builtin;
    } cases[] = {
        {"heap", WorldBound::kObjects, kScriptWorldObjectsForAnyClass, kMaxScriptWorldObjects,
         kMostObjectsOfAFillingClass, true, "objects", "createNoResObjectAt"},
        {"crowd", WorldBound::kNpcs, kScriptWorldNpcsForAnyClass, kMaxScriptWorldNpcs,
         kMostNpcsOfAFillingClass, false, "NPCs", "createGlobalNPCAtSpecificLoc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filler);
        CItem* filler = Scripted(c.filler, 60, 60);
        SetVarInt(filler, "npcs", !c.items);
        CItem* post = Scripted("post", 61, 60);
        CItem* other = Scripted("den", 62, 60);
        SetVarInt(post, "items", c.items);
        SetVarInt(other, "items", c.items);
        LogCapture log;
        Use(filler);
        EXPECT_EQ(WorldBoundCount(c.bound), c.forAnyClass);
        // Twelve more, beside it.
        SetVarInt(post, "n", 12);
        Use(post);
        EXPECT_EQ(MemberInt(First(post), "made"), 12);
        EXPECT_EQ(WorldBoundCount(c.bound), c.forAnyClass + 12);
        // A second class may make its share within the tenth, and no more.
        SetVarInt(other, "n", c.share + 5);
        Use(other);
        EXPECT_EQ(MemberInt(First(other), "made"), c.share);
        const std::vector<std::string> lines = ScriptLines(log);
        ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
        EXPECT_EQ(lines[0].rfind(std::string(c.builtin) + " refused in class " + c.filler + ":", 0),
                  0u)
            << lines[0];
        EXPECT_EQ(lines[1], std::string(c.builtin) + " refused in class den: the world holds " +
                                std::to_string(c.forAnyClass + 12 + c.share) + " " + c.noun + ", " +
                                std::to_string(c.share) +
                                " of them made by this class, and a class holding " +
                                std::to_string(c.share) + " adds none past " +
                                std::to_string(c.forAnyClass));
        // Brought to the bound by the game's own means but one: the post makes one more there.
        while (WorldBoundCount(c.bound) < c.most - 1) {
            if (c.items) {
                g_objectManager.CreateItem(100);
            } else {
                new CNPC;
            }
        }
        SetVarInt(post, "n", 2);
        log.Clear();
        Use(post);
        EXPECT_EQ(MemberInt(First(post), "made"), 13);
        EXPECT_EQ(WorldBoundCount(c.bound), c.most);
        EXPECT_EQ(ScriptLines(log),
                  std::vector<std::string>{
                      std::string(c.builtin) + " refused in class post: the world holds " +
                      std::to_string(c.most) + " " + c.noun + ", and scripts add none past " +
                      std::to_string(c.most)});
        DeleteAllObjects();
    }
}

// Each use makes up to `n` of what `kind` names (0 NPCs, 1 items, 2 items given their type's
// resources), counted in made.
constexpr const char* kMaker = R"(
member int made;
trigger use {
    int n = getObjVar(this, "n");
    int kind = getObjVar(this, "kind");
    int k = 0;
    loc at = 40, 40, 0;
    while (k < n) {
        obj o = NULL();
        if (kind == 0) {
            o = createGlobalNPCAtSpecificLoc(95, at);
        }
        if (kind == 1) {
            o = createNoResObjectAt(100, at);
        }
        if (kind == 2) {
            o = createGlobalObjectAt(100, at);
        }
        if (o != NULL()) {
            made++;
        }
        k++;
    }
    return 1;
}
)";

// Templates naming four classes, the world's own: keeper (twice), Lamp (with a chance), bell and
// gong. Each holds a quarter of the reserve: 2,500 objects, 125 NPCs.
constexpr const char* kFourClassTemplates =
    "<96>\n<type item 100>\n<script keeper>\n<@@@ END @@@>\n"
    "<97>\n<type item 100>\n<script Lamp 50>\n<@@@ END @@@>\n"
    "<98>\n<type normal 401>\n<script bell>\n<script keeper>\n<@@@ END @@@>\n"
    "<99>\n<type item 100>\n<script gong>\n<@@@ END @@@>\n";

// Past the bounds of objects, NPCs and resource entries, brought there by the game and a class
// that filled the world, a class the templates name makes its share of the reserve and no
// more, and a class they do not name is refused as ever. Past the reserve of resource entries,
// which no class holds, the templates' classes are refused too.
TEST_F(WorldBounds, TheClassesOfTheTemplatesDrawOnTheirReservePastTheBounds) {
    Compile({{"heap", kRunaway}, {"keeper", kMaker}, {"lamp", kMaker}, {"stray", kMaker}});
    g_templateTable.LoadTemplatesText(kFourClassTemplates);
    ASSERT_EQ(g_templateTable.ScriptClassCount(), 4);
    EXPECT_TRUE(g_templateTable.NamesScriptClass("lamp"));
    EXPECT_FALSE(g_templateTable.NamesScriptClass("stray"));
    std::vector<ResourceEntry*> entries;
    const struct {
        const char* what;
        WorldBound bound;
        int kind;
        int most, share;
        const char* noun;
        const char* builtin;
        std::function<void(s64)> fill;  // adds that many by the game's own means
    } cases[] = {
        {"objects", WorldBound::kObjects, 1, kMaxScriptWorldObjects, kWorldClassObjectsReserve / 4,
         "objects", "createNoResObjectAt",
         [](s64 n) {
             for (s64 i = 0; i < n; ++i)
                 g_objectManager.CreateItem(100);
         }},
        {"NPCs", WorldBound::kNpcs, 0, kMaxScriptWorldNpcs, kWorldClassNpcsReserve / 4, "NPCs",
         "createGlobalNPCAtSpecificLoc",
         [](s64 n) {
             for (s64 i = 0; i < n; ++i)
                 new CNPC;
         }},
        {"resource entries", WorldBound::kResourceEntries, 2, kMaxScriptResourceEntries,
         kWorldClassObjectsReserve / 4, "resource entries", "createGlobalObjectAt",
         [&](s64 n) {
             for (s64 i = 0; i < n; ++i)
                 entries.push_back(AllocResourceEntry());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CItem* heap = Scripted("heap", 60, 60);
        SetVarInt(heap, "npcs", c.bound == WorldBound::kNpcs);
        CItem* keeper = Scripted("keeper", 61, 60);
        CItem* stray = Scripted("stray", 62, 60);
        CItem* lamp = Scripted("lamp", 63, 60);
        for (CItem* maker : {keeper, stray, lamp})
            SetVarInt(maker, "kind", c.kind);
        if (c.bound != WorldBound::kResourceEntries) Use(heap);
        c.fill(c.most - WorldBoundCount(c.bound));
        ASSERT_EQ(WorldBoundCount(c.bound), c.most);
        LogCapture log;
        SetVarInt(keeper, "n", c.share + 5);
        Use(keeper);
        EXPECT_EQ(MemberInt(First(keeper), "made"), c.share);
        const s64 reached = WorldBoundCount(c.bound);
        if (c.bound != WorldBound::kResourceEntries) {
            EXPECT_EQ(reached, c.most + c.share);
        }
        SetVarInt(stray, "n", 3);
        Use(stray);
        EXPECT_EQ(MemberInt(First(stray), "made"), 0);
        const std::string most = std::to_string(c.most);
        const std::string atReached = ": the world holds " + std::to_string(reached) + " " +
                                      c.noun + ", and scripts add none past " + most;
        EXPECT_EQ(ScriptLines(log),
                  (std::vector<std::string>{
                      std::string(c.builtin) + " refused in class keeper" + atReached +
                          "; a class of the templates adds past it while it holds fewer than " +
                          std::to_string(c.share) + " (this one holds " +
                          std::to_string(c.share) + ")",
                      std::string(c.builtin) + " refused in class stray" + atReached}));
        if (c.bound == WorldBound::kResourceEntries) {
            // The reserve taken by the game's own, the other class of the templates finds none.
            c.fill(kMaxScriptResourceEntries + kWorldClassResourceEntriesReserve - reached);
            log.Clear();
            SetVarInt(lamp, "n", 1);
            Use(lamp);
            EXPECT_EQ(MemberInt(First(lamp), "made"), 0);
            EXPECT_EQ(ScriptLines(log),
                      std::vector<std::string>{
                          std::string(c.builtin) + " refused in class lamp: the world holds " +
                          std::to_string(kMaxScriptResourceEntries +
                                         kWorldClassResourceEntriesReserve) +
                          " resource entries, and scripts add none past " + most +
                          ", nor the classes of the templates past " +
                          std::to_string(kMaxScriptResourceEntries +
                                         kWorldClassResourceEntriesReserve)});
        }
        for (ResourceEntry* e : entries)
            FreeResourceEntry(e);
        entries.clear();
        DeleteAllObjects();
        clock.Advance(60'000);
    }
}

// What the reserve holds stays within its size, whatever the templates come to name: classes
// that fill the bound of NPCs with their own, a class of the templates that drew its whole
// share while it was the only one, and then, the templates read again naming two, the second
// finds the reserve taken.
TEST_F(WorldBounds, TheReserveHoldsNoMoreThanItsSizeWhenTheTemplatesChange) {
    std::vector<std::pair<std::string, std::string>> classes = {
        {"throng", kRunaway}, {"pen", kMaker}, {"lair", kMaker}};
    for (int i = 0; i < 10; ++i)
        classes.emplace_back("few" + std::to_string(i), kRunaway);
    Compile(classes);
    // The throng fills nine tenths, the ten others their fifty each up to the bound.
    ASSERT_EQ(WorldBoundCount(WorldBound::kNpcs), 0);
    for (const auto& named : classes) {
        if (named.first == "pen" || named.first == "lair") continue;
        CItem* filler = Scripted(named.first.c_str(), 60, 60);
        SetVarInt(filler, "npcs", 1);
        Use(filler);
    }
    ASSERT_EQ(WorldBoundCount(WorldBound::kNpcs), kMaxScriptWorldNpcs);
    g_templateTable.LoadTemplatesText("<96>\n<type item 100>\n<script pen>\n<@@@ END @@@>\n");
    CItem* pen = Scripted("pen", 61, 60);
    SetVarInt(pen, "n", kWorldClassNpcsReserve + 1);
    Use(pen);
    EXPECT_EQ(MemberInt(First(pen), "made"), kWorldClassNpcsReserve);

    g_templateTable.UnloadTemplates();
    g_templateTable.LoadTemplatesText(
        "<95>\n<type normal 401>\n<@@@ END @@@>\n"
        "<96>\n<type item 100>\n<script pen>\n<@@@ END @@@>\n"
        "<97>\n<type item 100>\n<script lair>\n<@@@ END @@@>\n");
    CItem* lair = Scripted("lair", 62, 60);
    SetVarInt(lair, "n", 1);
    LogCapture log;
    Use(lair);
    EXPECT_EQ(MemberInt(First(lair), "made"), 0);
    const std::string most = std::to_string(kMaxScriptWorldNpcs + kWorldClassNpcsReserve);
    EXPECT_EQ(ScriptLines(log),
              std::vector<std::string>{
                  "createGlobalNPCAtSpecificLoc refused in class lair: the world holds " + most +
                  " NPCs, and scripts add none past " + std::to_string(kMaxScriptWorldNpcs) +
                  ", nor the classes of the templates past " + most});
}

// Each bound lets a handler add up to it and refuses the rest, with one line for the run: the
// world is brought to two short of the bound by the game's own means first.
TEST_F(WorldBounds, EachBoundRefusesAHandlersAdditionsPastIt) {
    Compile({{"npcs", R"(
trigger use {
    int k = 0;
    while (k < 4) {
        loc at = 20 + k, 20, 0;
        createGlobalNPCAtSpecificLoc(95, at);
        k++;
    }
    return 1;
}
)"},
             // The last call replaces the callback of key 1: never refused.
             {"callbacks", R"(
trigger use {
    int k = 1;
    while (k <= 4) {
        shortCallback(this, 100, k);
        k++;
    }
    shortCallback(this, 7, 1);
    return 1;
}
)"},
             {"resources", R"(
trigger use {
    int kind = 0;
    while (kind < 3) {
        defineResource(this, "gold", kind, 1, 0);
        kind++;
    }
    defineResource(this, "salt", 0, 1, 0);
    return 1;
}
)"},
             {"statics", R"(
trigger use {
    int k = 0;
    while (k < 4) {
        loc at = 30 + k, 30, 0;
        createStatic(at, 102);
        k++;
    }
    return 1;
}
)"}});
    std::vector<CNPC*> npcs;
    std::vector<CItem*> holders;
    std::vector<ResourceEntry*> entries;
    std::vector<CStaticObject*> statics;
    const struct {
        WorldBound bound;
        const char* cls;
        const char* builtin;
        const char* noun;
        int most;
        std::function<void(int)> fill;  // adds that many by the game's own means
    } cases[] = {
        {WorldBound::kNpcs, "npcs", "createGlobalNPCAtSpecificLoc", "NPCs", kMaxScriptWorldNpcs,
         [&](int n) {
             for (int i = 0; i < n; ++i)
                 npcs.push_back(new CNPC);
         }},
        {WorldBound::kCallbacks, "callbacks", "shortCallback", "timed callbacks",
         kMaxScriptWorldCallbacks,
         [&](int n) {
             for (int i = 0; i < n; ++i) {
                 if (i % 100 == 0) holders.push_back(PlacedItem(2 + i / 100 % 40, 50, 0));
                 AddCallback(holders.back()->TimedCallbacks(), holders.back()->GetSerial(), 1000, 5,
                             i % 100, nullptr);
             }
         }},
        {WorldBound::kResourceEntries, "resources", "defineResource", "resource entries",
         kMaxScriptResourceEntries,
         [&](int n) {
             for (int i = 0; i < n; ++i)
                 entries.push_back(AllocResourceEntry());
         }},
        {WorldBound::kStatics, "statics", "createStatic", "statics", kMaxScriptWorldStatics,
         [&](int n) {
             for (int i = 0; i < n; ++i)
                 statics.push_back(CStaticObject::Acquire());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        CItem* probe = Scripted(c.cls, 60, 60);
        c.fill(c.most - 2 - static_cast<int>(WorldBoundCount(c.bound)));
        LogCapture log;
        Use(probe);
        EXPECT_EQ(WorldBoundCount(c.bound), c.most);
        const std::string line = std::string(c.builtin) + " refused in class " + c.cls +
                                 ": the world holds " + std::to_string(c.most) + " " + c.noun +
                                 ", and scripts add none past " + std::to_string(c.most);
        EXPECT_EQ(ScriptLines(log), std::vector<std::string>{line});
        // A minute later, the next run's first refusal counts the first run's other one.
        log.Clear();
        clock.Advance(60'000);
        Use(probe);
        EXPECT_EQ(WorldBoundCount(c.bound), c.most);
        EXPECT_EQ(ScriptLines(log), std::vector<std::string>{line + "; 1 more refused since"});
        if (c.bound == WorldBound::kCallbacks) {
            // At the bound the callback replacing the one of key 1 was still taken.
            const TimedCallback* first = probe->TimedCallbacks();
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(first->key, 1);
            EXPECT_EQ(CallbackTicksLeft(*first), 7);
        }
        // What the case added goes, as the game would see it go.
        for (CNPC* npc : npcs)
            delete npc;
        npcs.clear();
        for (CItem* holder : holders)
            ClearCallbacks(holder->TimedCallbacks());
        holders.clear();
        for (ResourceEntry* e : entries)
            FreeResourceEntry(e);
        entries.clear();
        for (CStaticObject* s : statics)
            s->Release();
        statics.clear();
        DeleteAllObjects();
        ReleaseAllStatics();
    }
}

// A record field "key=value" with its NUL.
std::string Field(const std::string& key, const std::string& value) {
    return key + "=" + value + std::string(1, '\0');
}

// The keys of a record's fields, in order (the class letter's "@" among them).
std::vector<std::string> Keys(const std::string& record) {
    std::vector<std::string> keys;
    for (size_t at = 0; at < record.size();) {
        const size_t end = record.find('\0', at);
        const std::string field = record.substr(at, end - at);
        if (!field.empty()) keys.push_back(field.substr(0, field.find('=')));
        at = end == std::string::npos ? record.size() : end + 1;
    }
    return keys;
}

// Loads one cell's records with the game's loader.
int LoadCellRecords(int x, int y, const std::string& records, DynamicLoadReport& report) {
    SectorPair pair;
    const int cell = g_sectorGrid.CellIndexAt(x, y);
    for (int n = 0; n < g_sectorGrid.GetCellCount(); ++n) {
        u8 entry[12] = {};
        StoreLe32(entry, n == cell ? 0 : 0xFFFFFFFFu);
        StoreLe32(entry + 4, n == cell ? static_cast<u32>(records.size()) : 0);
        pair.index.insert(pair.index.end(), entry, entry + 12);
    }
    pair.data.assign(records.begin(), records.end());
    return LoadDynamicObjects(pair.index, pair.data, "widest", &report);
}

// Every field a creature and an item can have, each at its widest (a creature's
// lists at their caps), read by the loader and written back: the item's record, with the line
// it adds to a multi master's and to a corpse's, stays within kLargestItemRecordBytes, the
// creature's own within kLargestNpcRecordBytes more. Their script data, timed callbacks and
// resource entries are counted apart (one callback here stands for the field's own words).
TEST_F(WorldBounds, TheLargestRecordsStayWithinTheirShareOfTheSave) {
    // A loaded weapon takes the template its graphic names.
    constexpr int kWidestType = 16383, kWidestTemplate = WeaponTemplateTable::kSlots - 1;
    g_weaponTemplates.Clear();
    g_weaponTemplates.LoadFromText(kWidestTemplate, "Name test sword\n");
    StaticTileRecord& tile = *GetTileData().MutableStatic(kWidestType);
    const StaticTileRecord before = tile;
    tile.value = kWidestTemplate;
    const std::string minInt = "-2147483648", maxU32 = "4294967295", place = "20 20 0";
    const std::string wide = "-32768 -32768 -32768", u32Neg = "2147483648";
    auto itemFields = [&](const std::string& id, const std::string& type) {
        std::string out =
            Field("id", id) + Field("type", type) + Field("stat", "247") + Field("hue", "65535") +
            Field("home", wide) + Field("lastcont", u32Neg) + Field("lastmob", u32Neg) +
            Field("lastmobeqpos", "65535") + Field("lastloc", wide) + Field("lastcontloc", wide) +
            Field("template", "65534") + Field("decayCount", "254") + Field("cloc", wide) +
            Field("callback", "19 " + minInt + " " + minInt + " 0") +
            Field("scriptlag", std::to_string(kMaxSavedLeadMs)) +
            Field("maker", std::string(kMaxScriptClassNameBytes, 'm')) +
            Field("crowdlag", std::to_string(kMaxSavedLeadMs));
        return out;
    };
    std::string npc = std::string("@=N", 4) + itemFields("1000000001", "401") + Field("loc", place);
    for (int n = 0; n < kMobileSkills; ++n)
        npc += Field("skill", std::to_string(n) + " 65535") +
               Field("skillmod", std::to_string(n) + " -32768");
    for (const char* key :
         {"skillslush", "hp", "mana", "fat", "dir", "stclk", "lifeclock", "savedriding", "flags"})
        npc += Field(key, std::string(key) == "savedriding" ? u32Neg : minInt);
    npc += Field("clocks", minInt + " " + minInt + " " + minInt + " " + minInt);
    for (const char* key : {"curhp", "curmana", "curfat"})
        npc += Field(key, "-2147483647");
    for (const char* key : {"str", "dex", "int", "fame", "deftexthue", "sfxdie", "sfxnotice",
                            "sfxidle", "sfxhit", "sfxwashit"})
        npc += Field(key, "65534");
    for (const char* key : {"strmod", "dexmod", "intmod", "karma"})
        npc += Field(key, "-32768");
    npc += Field("not", "-128");
    for (const char* key :
         {"hung", "att", "stom", "sex", "lt", "lv", "movetype", "mobflags", "npcflee"})
        npc += Field(key, "254");
    npc += Field("name", std::string(kMaxMobileNameBytes, 'n'));
    for (u32 k = 0; k < AttackList::kMostEntries; ++k) {
        npc += Field("attacking", std::to_string(0xFFFFFFF0u + k) + " 65535");
        npc += Field("attackedby", std::to_string(0xFFFFFFF0u + k) + " 65535");
    }
    for (int k = 0; k < 128; ++k)
        npc += Field("frag", std::string(119, static_cast<char>('a' + k % 26)));
    // A job and a town as long as a template's or a region's line may give them.
    npc += Field("job", std::string(255, 'j')) + Field("town", std::string(255, 't'));
    for (const char* key : {"desireLoc", "lastDesireLoc", "homeLoc"})
        npc += Field(key, wide);
    npc += Field("followObjs", maxU32 + " " + maxU32 + " " + minInt) +
           Field("npcInfo1", minInt + " " + minInt + " " + minInt + " " + minInt) +
           Field("homeInfo", "255 255 " + maxU32) + Field("npcInfo2", "255 " + minInt) +
           Field("loiterInfo", wide + " " + minInt) +
           Field("stateInfo", minInt + " " + minInt + " " + minInt + " " + minInt);
    npc += std::string(1, '\0');
    const std::string weapon =
        std::string("@=W", 4) + itemFields("1000000002", std::to_string(kWidestType)) +
        Field("multitype", "component") + Field("multislave", u32Neg) + Field("multiflags", "255") +
        Field("multioffset", wide) + Field("loc", place) +
        Field("wtemp", std::to_string(kWidestTemplate)) +
        Field("wcstr", "2147483647d2147483647+2147483647") + Field("mac", "255") +
        Field("chp", "255") + Field("mhp", "255") + std::string(1, '\0');
    DynamicLoadReport report;
    ASSERT_EQ(LoadCellRecords(20, 20, npc + weapon + std::string("end", 4), report), 0)
        << report.error;
    for (int r = 0; r < static_cast<int>(DropReason::kCount); ++r)
        EXPECT_EQ(report.Dropped(static_cast<DropReason>(r)), 0)
            << DropReasonName(static_cast<DropReason>(r));
    ASSERT_EQ(report.loaded, 2);
    CItem* creature = g_objectManager.FindBySerial(1000000001);
    CItem* item = g_objectManager.FindBySerial(1000000002);
    ASSERT_NE(creature, nullptr);
    ASSERT_NE(item, nullptr);
    std::string creatureRecord, itemRecord;
    WriteObjectRecord(*item, itemRecord, true);
    WriteObjectRecord(*creature, creatureRecord, true);
    // Every field given came back, as many times as given (a home is kept among the object's
    // variables too: script data, counted apart).
    for (const auto& [given, written] : {std::pair{weapon, itemRecord}, {npc, creatureRecord}}) {
        std::vector<std::string> asked = Keys(given), kept = Keys(written), missing, extra;
        std::erase(kept, "wom_var");
        std::sort(asked.begin(), asked.end());
        std::sort(kept.begin(), kept.end());
        std::set_difference(asked.begin(), asked.end(), kept.begin(), kept.end(),
                            std::back_inserter(missing));
        std::set_difference(kept.begin(), kept.end(), asked.begin(), asked.end(),
                            std::back_inserter(extra));
        EXPECT_EQ(missing, std::vector<std::string>()) << Keys(given).front();
        EXPECT_EQ(extra, std::vector<std::string>()) << Keys(given).front();
    }
    const u64 elsewhere =
        Field("multicomponent", minInt).size() + Field("corpitem", "25 " + minInt).size();
    const u64 itemBytes = itemRecord.size() + elsewhere;
    const u64 creatureBytes = creatureRecord.size();
    EXPECT_LE(itemBytes, kLargestItemRecordBytes);
    EXPECT_LE(creatureBytes, kLargestItemRecordBytes + kLargestNpcRecordBytes);
    tile = before;
    g_weaponTemplates.Clear();
}

}  // namespace
