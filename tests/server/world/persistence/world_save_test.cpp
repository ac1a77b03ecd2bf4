// The world save's text encodings and the records each class writes, the records read back
// by the loader (its edge cases, orders and triggers), the round trip of a world of every
// class, and the safe save file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include "script/script_runtime_fixture.h"
#include "server/server_services_scope.h"

#include "core/byte_order.h"
#include "core/log_sink.h"
#include "core/loop_state.h"
#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_instance.h"
#include "script/runtime/script_list.h"
#include "script/runtime/script_world_link.h"
#include "script/runtime/triggers.h"
#include "script/runtime/type_script_bits.h"
#include "server/server_config.h"
#include "server/world/items/bulletin_board.h"
#include "server/world/items/container.h"
#include "server/world/items/item_kinds.h"
#include "server/world/items/trade_session.h"
#include "server/world/items/weapon.h"
#include "server/world/mobiles/npc.h"
#include "server/world/multis/multi_instance.h"
#include "server/world/objects/object_fields.h"
#include "server/world/objects/world_bounds.h"
#include "server/world/persistence/world_data_files.h"
#include "server/world/persistence/world_init.h"
#include "server/world/persistence/world_load.h"
#include "server/world/persistence/world_save.h"
#include "server/world/players/logged_out_list.h"
#include "server/world/players/player_registry.h"
#include "server/world/time/script_scheduler.h"
#include "server/world/time/timed_callbacks.h"
#include "server/world/world_test_support.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/support/small_stack.h"
#include "tests/support/thread_cpu_time.h"

namespace {

// The statics as the scenery save writes them, to the statics save's path.
int WriteStaticsSave(std::string* error = nullptr) {
    return WriteSaveFile(StaticsSavePath(), kStaticsSaveTag, BuildStaticsPair(), error,
                         platform::SystemFileOps(), std::string());
}

// The NUL-terminated strings of a record.
std::vector<std::string> Strings(const std::string& bytes) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t end = bytes.find('\0', at);
        if (end == std::string::npos) {
            out.push_back(bytes.substr(at));
            break;
        }
        out.push_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// Joins strings into record bytes, each with its NUL.
std::string Record(const std::vector<std::string>& strings) {
    std::string out;
    for (const std::string& s : strings) {
        out += s;
        out += '\0';
    }
    return out;
}

std::string Written(CItem* object) {
    std::string out;
    object->WriteSaveFields(out, 1);
    return out;
}

// --- encodings ---------------------------------------------------------------------------

TEST(SaveEncodingTest, EscapedTextRoundTripsAndStopsAtItsEnd) {
    struct Case {
        const char* text;
        const char* escaped;
    };
    for (const Case& c : {Case{"a b\\c", "a\\ b\\\\c"}, Case{"", ""}, Case{"plain", "plain"},
                          Case{" \\", "\\ \\\\"}}) {
        std::string out;
        AppendEscapedText(out, c.text);
        EXPECT_EQ(out, c.escaped) << c.text;
        const std::string followed = out + " next";
        std::string back;
        const char* stop = UnescapeWord(followed.data(), followed.data() + followed.size(), back);
        EXPECT_EQ(back, c.text);
        EXPECT_EQ(std::string(stop), " next") << c.text;
    }
    // A backslash at the very end of the bytes reads nothing past them.
    const std::string cut = "ab\\";
    std::string back;
    EXPECT_EQ(UnescapeWord(cut.data(), cut.data() + cut.size(), back), cut.data() + 3);
    EXPECT_EQ(back, "ab");
}

TEST(SaveEncodingTest, WideTextIsFourLowerCaseDigitsPerUnit) {
    std::string out;
    AppendHexUnits(out, u"AB\xfe0a");
    EXPECT_EQ(out, "00410042fe0a");
    const std::string text = out + " rest";
    std::u16string back;
    const char* stop = DecodeHexUnits(text.data(), text.data() + text.size(), back);
    EXPECT_EQ(back, u"AB\xfe0a");
    EXPECT_EQ(std::string(stop), " rest");
    // An unfinished group at the end is dropped, never read past.
    const std::string cut = "004100";
    EXPECT_EQ(DecodeHexUnits(cut.data(), cut.data() + cut.size(), back), cut.data() + 6);
    EXPECT_EQ(back, u"A");
    // Upper-case digits are hex as well; the writer keeps to lower case.
    for (const char* digits : {"00E9FE0A", "00e9fe0a", "00e9FE0a"}) {
        const std::string upper = digits;
        DecodeHexUnits(upper.data(), upper.data() + upper.size(), back);
        EXPECT_EQ(back, u"\u00e9\ufe0a") << digits;
    }
}

class ListTextTest : public ::testing::Test {
protected:
    static std::string Text(const CScriptList& list) {
        std::string out;
        AppendListText(out, &list);
        return out;
    }
};

TEST_F(ListTextTest, NestedListsWriteAndReadBack) {
    CScriptList inner;
    inner.Append(kTypeObject, ScriptListValue::Int(7));
    CScriptList list;
    const CStr text("a b");
    list.Append(kTypeInt, ScriptListValue::Int(5));
    list.Append(kTypeString, ScriptListValue::Ptr(&text));
    list.Append(kTypeList, ScriptListValue::Ptr(&inner));
    const std::string written = Text(list);
    EXPECT_EQ(written, " int 5 str a\\ b lis 1 obj 7");

    CScriptList back;
    const char* end = ReadListText(written.data(), written.data() + written.size(), back, 3);
    EXPECT_EQ(end, written.data() + written.size());
    EXPECT_EQ(Text(back), written);
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(back.NodeAt(2)->value.l->NodeAt(0)->value.i, 7);
}

TEST_F(ListTextTest, ElementsOfEveryKindAndTheVoidWord) {
    struct Case {
        const char* what;
        std::string text;
        int count;
        std::string readBack;  // the list text of what was read
    };
    const std::vector<Case> cases = {
        {"ustring and location", " ust 00410042 loc 1 -2 3", 2, " ust 00410042 loc 1 -2 3"},
        {"void is skipped but counts", " voi int 5 int 6", 3, " int 5 int 6"},
        {"the count stops the read", " int 1 int 2 int 3", 2, " int 1 int 2"},
        {"unknown words are skipped", " xyz int 4", 2, " int 4"},
        {"cut short", " int 1 str", 5, " int 1 str "},
        {"a count larger than the text", " lis 99999 int 1", 1, " lis 1 int 1"},
    };
    for (const Case& c : cases) {
        CScriptList back;
        ReadListText(c.text.data(), c.text.data() + c.text.size(), back, c.count);
        EXPECT_EQ(Text(back), c.readBack) << c.what;
    }
}

TEST_F(ListTextTest, DeepNestingIsBounded) {
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += " lis 1";
    text += " int 1";
    CScriptList back;
    ReadListText(text.data(), text.data() + text.size(), back, 1);
    EXPECT_EQ(back.Count(), 1);
}

// --- records of each class -----------------------------------------------------------------

class SaveRecordTest : public WorldTest {
protected:
    void TearDown() override {
        DeleteAllObjects();
        WorldTest::TearDown();
    }
    CItem* Item(u32 serial, int graphic = kPlainItem) {
        CItem* item = NewItem(graphic);
        item->SetSerial(serial);
        return item;
    }
};

TEST_F(SaveRecordTest, APlainItemWritesIdTypeAndLocation) {
    CItem* item = Item(7, 3701);
    item->SetCreationLocation(Location(100, 200, 5));
    item->PlaceInWorldQuiet(Location(100, 200, 5));
    item->SetCreationLocation(Location());
    EXPECT_EQ(Strings(Written(item)),
              (std::vector<std::string>{"@=D", "id=7", "type=3701", "loc=100 200 5", ""}));
}

TEST_F(SaveRecordTest, MobileVitalsAndMoveTypeFollowTheirDefaults) {
    struct Case {
        int maxHits, curHits, moveType;
        bool hp, curhp, movetype;
    };
    for (const Case& c : {Case{50, 50, 1, true, false, false}, Case{50, 40, 0, true, true, true},
                          Case{0, 0, 1, false, false, false}}) {
        auto* m = new CMobile();
        m->SetSerial(5);
        m->SetMaxHits(c.maxHits);
        m->SetCurHits(c.curHits);
        m->SetMoveType(c.moveType);
        const std::vector<std::string> s = Strings(Written(m));
        auto has = [&](const std::string& f) {
            return std::find(s.begin(), s.end(), f) != s.end();
        };
        EXPECT_EQ(has("hp=" + std::to_string(c.maxHits)), c.hp);
        EXPECT_EQ(has("curhp=" + std::to_string(c.curHits)), c.curhp);
        EXPECT_EQ(has("movetype=0"), c.movetype);
        EXPECT_EQ(s.front(), "@=M");
        delete m;
    }
}

TEST_F(SaveRecordTest, ContentsAndWornItemsFollowTheirHolder) {
    CItem* bag = g_objectManager.CreateContainer(kBag);
    bag->SetSerial(10);
    bag->PlaceInWorldQuiet(Location(4, 4, 0));
    CItem* a = Item(11);
    CItem* b = Item(12);
    ASSERT_TRUE(b->AddToContainer(bag, Location(1, 1, 0)));
    ASSERT_TRUE(a->AddToContainer(bag, Location(2, 2, 0)));
    auto* m = new CMobile();
    m->SetSerial(20);
    m->PlaceInWorldQuiet(Location(5, 5, 0));
    CItem* hat = Item(21);
    ASSERT_TRUE(hat->EquipOn(m, 11));

    const std::vector<std::string> bagRecord = Strings(Written(bag));
    // The container's own fields, its closing empty string, then each child whole.
    std::vector<std::string> expected = {"@=C", "id=10", "type=110", "cloc=4 4 0", "loc=4 4 0", ""};
    for (CItem* child = bag->AsContainer()->GetFirstChild(); child;
         child = child->GetNextSibling()) {
        const std::vector<std::string> c = Strings(Written(child));
        EXPECT_NE(std::find(c.begin(), c.end(), "cont=10"), c.end());
        expected.insert(expected.end(), c.begin(), c.end());
    }
    EXPECT_EQ(bagRecord, expected);

    const std::vector<std::string> mobile = Strings(Written(m));
    const std::vector<std::string> worn = Strings(Written(hat));
    EXPECT_NE(std::find(worn.begin(), worn.end(), "cont=20"), worn.end());
    EXPECT_NE(std::find(worn.begin(), worn.end(), "eqpos=11"), worn.end());
    ASSERT_GE(mobile.size(), worn.size());
    EXPECT_TRUE(std::equal(worn.begin(), worn.end(), mobile.end() - worn.size()));
}

TEST_F(SaveRecordTest, PlayerSlotsFlagsAndCallbacks) {
    auto* p = new CPlayer();
    p->SetSerial(30);
    p->playerExtras.sessionIds[0] = 4;
    p->playerExtras.sessionIds[1] = 5;
    p->playerExtras.sessionIds[3] = 6;
    p->SetFlagWord(0x3000);
    AddCallback(p->TimedCallbacks(), 30, 9, 2, 4, nullptr);
    AddCallback(p->TimedCallbacks(), 30, 8, 7, 3, nullptr);  // newest first: written second
    const std::vector<std::string> s = Strings(Written(p));
    std::vector<std::string> sids, flags, callbacks;
    for (const std::string& f : s) {
        if (f.rfind("sid=", 0) == 0) sids.push_back(f);
        if (f.rfind("pflags=", 0) == 0) flags.push_back(f);
        if (f.rfind("callback=", 0) == 0) callbacks.push_back(f);
    }
    EXPECT_EQ(sids, (std::vector<std::string>{"sid=4", "sid=5"}));
    EXPECT_EQ(flags, (std::vector<std::string>{"pflags=4096"}));
    EXPECT_EQ(callbacks, (std::vector<std::string>{"callback=2 4 9 0"}));
    EXPECT_EQ(s.front(), "@=P");
    ClearCallbacks(p->TimedCallbacks());
    delete p;
}

// A living character's freeze is written as its own ("frozen") unless the death alone set it;
// "mobflags" holds the bit either way, for readers that know no "frozen".
TEST_F(SaveRecordTest, ALivingCharactersOwnFreezeIsMarked) {
    struct Case {
        const char* what;
        bool scripts, deaths;  // frozen by a script, then by a death
        bool marked;
    } const cases[] = {
        {"a script's freeze", true, false, true},
        {"a death's freeze alone", false, true, false},
        {"a death's freeze over a script's", true, true, true},
    };
    for (const Case& c : cases) {
        auto* p = new CPlayer();
        p->SetSerial(31);
        p->SetBodyType(400);
        if (c.scripts) p->SetMobFlag(kMobFrozen, true);
        if (c.deaths) p->FreezeForDeath();
        const std::vector<std::string> s = Strings(Written(p));
        auto has = [&](const std::string& f) {
            return std::find(s.begin(), s.end(), f) != s.end();
        };
        EXPECT_TRUE(has("mobflags=2")) << c.what;
        EXPECT_EQ(has("frozen=1"), c.marked) << c.what;
        delete p;
    }
}

// The scripts' standing, the maker and the crowd's standing are written by what the object
// has: a standing for an object with a script, a variable or a callback, its maker for one a
// handler made, the crowd's standing for one that is both; an object with none of them, most
// of a world, writes none.
TEST_F(SaveRecordTest, TheScriptsStandingAndMakerAreWrittenByWhatTheObjectHas) {
    ScriptScheduler& scheduler = TheScriptScheduler();
    scheduler.Reset();
    const u16 maker = MakerNamed("townsign");
    scheduler.RestoreCrowd(maker, -300, -1);
    const std::vector<std::string> all = {"scriptlag=-1250", "maker=townsign", "crowdlag=-300"};
    struct Case {
        bool made, callback, variable;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {false, false, false, {}},
        {true, false, false, {"maker=townsign"}},
        {false, true, false, {"scriptlag=-1250"}},
        {false, false, true, {"scriptlag=-1250"}},
        {true, true, false, all},
        {true, false, true, all},
    };
    u32 serial = 100;
    for (const Case& c : cases) {
        CItem* item = Item(++serial);
        item->PlaceInWorldQuiet(Location(1, 1, 0));
        if (c.made) item->SetMaker(maker);
        if (c.callback) AddCallback(item->TimedCallbacks(), serial, 40, 5, 1, nullptr);
        if (c.variable) SetObjectVariable(item, "count", kTypeInt, ScriptListValue::Int(3));
        scheduler.RestoreRecord(serial, -1250, -1);
        std::vector<std::string> fields;
        for (const std::string& f : Strings(Written(item))) {
            const std::string key = f.substr(0, f.find('='));
            if (key == "scriptlag" || key == "maker" || key == "crowdlag") fields.push_back(f);
        }
        EXPECT_EQ(fields, c.fields)
            << "made " << c.made << ", callback " << c.callback << ", variable " << c.variable;
    }
    scheduler.Reset();
}

TEST_F(SaveRecordTest, LongValuesAreWrittenWhole) {
    auto* npc = new CNPC();
    npc->SetSerial(40);
    const std::string name(20000, 'n');
    npc->SetName(name.c_str());
    npc->ai.job = std::string(5000, 'j');
    const std::vector<std::string> s = Strings(Written(npc));
    EXPECT_NE(std::find(s.begin(), s.end(), "name=" + name), s.end());
    EXPECT_NE(std::find(s.begin(), s.end(), "job=" + npc->ai.job), s.end());
    delete npc;
}

// --- loading ------------------------------------------------------------------------------

class LoadRecordTest : public SaveRecordTest {
protected:
    void SetUp() override {
        SaveRecordTest::SetUp();
        g_weaponTemplates.Clear();
        g_weaponTemplates.LoadFromText(0, "Name test sword\n");
    }
    void TearDown() override {
        g_weaponTemplates.Clear();
        SaveRecordTest::TearDown();
    }
    // Loads records into cells (cell index -> bytes) as a dynamic pair.
    int Load(const std::map<int, std::string>& cells, DynamicLoadReport* report = nullptr) {
        SectorPair pair;
        for (int n = 0; n < g_sectorGrid.GetCellCount(); ++n) {
            auto it = cells.find(n);
            u8 entry[12] = {};
            if (it == cells.end()) {
                StoreLe32(entry, 0xFFFFFFFFu);
            } else {
                StoreLe32(entry, static_cast<u32>(pair.data.size()));
                StoreLe32(entry + 4, static_cast<u32>(it->second.size()));
                pair.data.insert(pair.data.end(), it->second.begin(), it->second.end());
            }
            pair.index.insert(pair.index.end(), entry, entry + 12);
        }
        return LoadDynamicObjects(pair.index, pair.data, "dynamic0.mul", report);
    }
    // The cell of a tile.
    static int Cell(int x, int y) { return g_sectorGrid.CellIndexAt(x, y); }
    // Saves the world, empties it, loads that save (into `report`) and saves again: a loaded
    // world saves to one that loads the same, so both saves are the same bytes.
    static void ExpectSavesToItself(DynamicLoadReport& report) {
        const SectorPair once = BuildDynamicPair();
        DestroyWorldObjects();
        ASSERT_EQ(LoadDynamicObjects(once.index, once.data, "zqdemo.sav", &report), 0);
        const SectorPair twice = BuildDynamicPair();
        EXPECT_EQ(std::string(twice.data.begin(), twice.data.end()),
                  std::string(once.data.begin(), once.data.end()));
    }
};

TEST_F(LoadRecordTest, ClassLettersAreReadWithoutCase) {
    struct Case {
        const char* letter;
        bool container, mobile, npc, weapon;
    };
    for (const Case& c :
         {Case{"D", false, false, false, false}, Case{"d", false, false, false, false},
          Case{"q", false, false, false, false}, Case{"c", true, false, false, false},
          Case{"N", true, true, true, false}, Case{"w", false, false, false, true}}) {
        ASSERT_EQ(Load({{Cell(1, 1), Record({std::string("@=") + c.letter, "id=100",
                                             "type=" + std::to_string(c.weapon ? kSword : 100),
                                             "loc=1 1 0", "", "end"})}}),
                  0);
        CItem* o = g_objectManager.FindBySerial(100);
        ASSERT_NE(o, nullptr) << c.letter;
        EXPECT_EQ(o->IsContainer(), c.container) << c.letter;
        EXPECT_EQ(o->IsMobile(), c.mobile) << c.letter;
        EXPECT_EQ(o->IsNPC(), c.npc) << c.letter;
        EXPECT_EQ(o->IsWeapon(), c.weapon) << c.letter;
        DeleteAllObjects();
    }
}

TEST_F(LoadRecordTest, SerialsCollisionsAndTheCounter) {
    // The first record keeps a serial; the second, and a mobile whose serial differs only in
    // bit 30, are dropped.
    DynamicLoadReport report;
    ASSERT_EQ(
        Load({{Cell(1, 1), Record({"@=D", "id=1073741900", "loc=1 1 0", "", "@=D", "id=1073741900",
                                   "loc=1 1 0", "", "@=M", "id=76", "loc=1 1 0", "", "end"})}},
             &report),
        0);
    EXPECT_EQ(report.loaded, 1);
    EXPECT_EQ(report.Dropped(DropReason::kDuplicate), 2);
    // A mobile saved with bit 30 comes back without it, still wearing what names it with
    // the bit.
    DeleteAllObjects();
    ASSERT_EQ(
        Load({{Cell(1, 1), Record({"@=M", "id=1073741901", "loc=1 1 0", "", "@=D", "id=1073741950",
                                   "cont=1073741901", "eqpos=11", "loc=0 0 0", "", "end"})}}),
        0);
    CMobile* wearer = g_objectManager.FindMobile(77);
    ASSERT_NE(wearer, nullptr);
    EXPECT_EQ(wearer->GetLayer(11), g_objectManager.FindBySerial(1073741950));
    // The next new serial is one above the highest loaded.
    DeleteAllObjects();
    ASSERT_EQ(Load({{Cell(1, 1), Record({"@=D", "id=1090000000", "loc=1 1 0", "", "end"})}}), 0);
    CItem* fresh = NewItem();
    EXPECT_EQ(fresh->GetSerial(), 1090000001u);
}

TEST_F(LoadRecordTest, MobileFieldsReadInOrder) {
    struct Case {
        const char* what;
        std::vector<std::string> fields;
        bool frozen;
        int curHits;
    };
    const std::vector<Case> cases = {
        {"movetype 0 freezes", {"movetype=0"}, true, 0},
        {"a later mobflags 0 wins", {"movetype=0", "mobflags=0"}, false, 0},
        {"hp then curhp keeps the current value", {"hp=50", "curhp=40"}, false, 40},
        {"hp alone fills both", {"hp=50"}, false, 50},
    };
    for (const Case& c : cases) {
        std::vector<std::string> record = {"@=M", "id=300"};
        record.insert(record.end(), c.fields.begin(), c.fields.end());
        record.insert(record.end(), {"loc=2 2 0", "", "end"});
        ASSERT_EQ(Load({{Cell(2, 2), Record(record)}}), 0) << c.what;
        CMobile* m = g_objectManager.FindMobile(300);
        ASSERT_NE(m, nullptr) << c.what;
        EXPECT_EQ(m->IsFrozen(), c.frozen) << c.what;
        EXPECT_EQ(m->GetCurHits(), c.curHits) << c.what;
        DeleteAllObjects();
    }
}

// The writer leaves out a maximum of 0 hit points; a record saying 0, or nothing, loads as the
// character's next save will, so a save of a loaded world loads to the same world again.
TEST_F(LoadRecordTest, ACharacterWithNoHitPointsLoadsAsItsNextSaveWill) {
    struct Case {
        const char* hp;
        int maxHits;
        int curHits;
    } const cases[] = {{"hp=0", 50, 50}, {"hp=", 50, 50}, {"hp=30", 30, 30}, {"hp=-4", -4, -4}};
    ObjectSwitchGuard allow(ObjectSwitch::kPlayerDeleteAllowed, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hp);
        ASSERT_EQ(Load({{Cell(1, 1), Record({"@=P", "id=11", c.hp, "loc=1 1 0", "", "end"})}}), 0);
        CMobile* p = g_loggedOutList.FindBySerial(11);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetMaxHits(), c.maxHits);
        EXPECT_EQ(p->GetCurHits(), c.curHits);
        DynamicLoadReport report;
        ExpectSavesToItself(report);
        EXPECT_EQ(report.DroppedTotal(), 0);
        DestroyWorldObjects();
    }
}

// A character's freeze comes back only with a reason its record gives: its own mark or a move
// type of 0. Older saves kept the freeze of a death on a character brought back to life, who
// then never walked again. A creature's freeze and a character's other flags come back as
// they were; each loads as its next save will.
TEST_F(LoadRecordTest, ACharactersFreezeComesBackOnlyWithItsReason) {
    struct Case {
        const char* what;
        std::vector<std::string> fields;
        bool frozen, squelched;
    };
    const std::vector<Case> cases = {
        {"a death's freeze left on the living", {"@=P", "mobflags=6"}, false, true},
        {"a script's freeze", {"@=P", "mobflags=2", "frozen=1"}, true, false},
        {"a move type of 0", {"@=P", "movetype=0", "mobflags=2"}, true, false},
        {"the mark before the flags", {"@=P", "frozen=1", "mobflags=2"}, true, false},
        {"a mark without the bit", {"@=P", "frozen=1"}, false, false},
        {"a creature's freeze", {"@=M", "mobflags=2"}, true, false},
    };
    ObjectSwitchGuard allow(ObjectSwitch::kPlayerDeleteAllowed, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> record = c.fields;
        record.insert(record.begin() + 1, "id=12");
        record.insert(record.end(), {"loc=1 1 0", "", "end"});
        ASSERT_EQ(Load({{Cell(1, 1), Record(record)}}), 0);
        CMobile* m = g_loggedOutList.FindBySerial(12);
        if (!m) m = g_objectManager.FindMobile(12);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->IsFrozen(), c.frozen);
        EXPECT_EQ(m->IsSquelched(), c.squelched);
        DynamicLoadReport report;
        ExpectSavesToItself(report);
        EXPECT_EQ(report.DroppedTotal(), 0);
        DestroyWorldObjects();
    }
}

// A record repeating the serial of a live multi's master or part is dropped as a duplicate
// without reaching the live multi its keys name: the master keeps every part, no part is
// deleted or left deaf to triggers, and the world saves to one that loads the same again.
TEST_F(LoadRecordTest, ARepeatedMultiRecordLeavesTheLiveMultiWhole) {
    const std::vector<std::string> master = {"@=D",
                                             "id=1073741876",
                                             "type=1169",
                                             "multitype=slave",
                                             "mtypeid=2000",
                                             "mcarry=1",
                                             "multislave=1073741876",
                                             "multiflags=1",
                                             "multioffset=0 0 0",
                                             "multicomponent=1073741876",
                                             "multicomponent=1073741877",
                                             "multicomponent=1073741878",
                                             "loc=1 3 0",
                                             ""};
    auto part = [](const char* id, const char* at) {
        return std::vector<std::string>{"@=D",
                                        std::string("id=") + id,
                                        "type=1169",
                                        "multitype=component",
                                        "multislave=1073741876",
                                        "multiflags=1",
                                        "multioffset=0 1 0",
                                        std::string("loc=") + at,
                                        ""};
    };
    std::vector<std::string> record = master;
    for (const auto& p : {part("1073741877", "1 4 0"), part("1073741878", "2 4 0"), master,
                          part("1073741877", "3 3 0")})
        record.insert(record.end(), p.begin(), p.end());
    record.push_back("end");
    DynamicLoadReport report;
    ASSERT_EQ(Load({{Cell(1, 3), Record(record)}}, &report), 0);
    EXPECT_EQ(report.dropped[static_cast<int>(DropReason::kDuplicate)], 2);
    CItem* m = g_objectManager.FindBySerial(1073741876);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->GetMultiInstance(), nullptr);
    EXPECT_EQ(m->GetMultiInstance()->Components(),
              (std::vector<u32>{1073741876, 1073741877, 1073741878}));
    for (u32 serial : {1073741877u, 1073741878u}) {
        CItem* p = g_objectManager.FindBySerial(serial);
        ASSERT_NE(p, nullptr) << serial;
        EXPECT_EQ(p->GetStatus() & kStatusNoTriggers, 0) << serial;
        ASSERT_NE(p->GetMultiLink(), nullptr) << serial;
        EXPECT_EQ(p->GetMultiLink()->GetMasterSerial(), 1073741876u) << serial;
    }
    EXPECT_EQ(g_objectManager.FindBySerial(1073741877)->GetLocation(), Location(1, 4, 0));
    ExpectSavesToItself(report);
}

// A multi master's link names the master itself. A master record naming another serial is
// kept naming itself (one log line per load): its removal takes only the parts bound to it,
// never the parts of the multi it named. A part that may not be deleted (a sector's resource
// holder) outlives its master still hearing its triggers. Each world saves to one that loads
// the same again.
TEST_F(LoadRecordTest, AMasterTakesOnlyItsOwnPartsAndAPartItCannotDeleteStaysAwake) {
    struct Case {
        const char* name;
        const char* masterLoc;  // off the grid: the master is dropped
        const char* masterNames;
        const char* partLetter;
        const char* partNames;
        bool partKept;
        int relinked;
    } const cases[] = {
        {"kept master naming another", "loc=1 3 0", "multislave=1073741876", "@=D",
         "multislave=1073741876", true, 1},
        {"dropped master naming another", "loc=900 3 0", "multislave=1073741876", "@=D",
         "multislave=1073741876", true, 1},
        {"holder of another's master", "loc=900 3 0", "multislave=1073741876", "@=E",
         "multislave=1073741876", true, 1},
        {"dropped master's own part", "loc=900 3 0", "multislave=40", "@=D", "multislave=40", false,
         0},
        {"dropped master's own holder", "loc=900 3 0", "multislave=40", "@=E", "multislave=40",
         true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        DynamicLoadReport report;
        ASSERT_EQ(Load({{Cell(1, 3),
                         Record({c.partLetter, "id=1073741893", "type=1169", "multitype=component",
                                 c.partNames, "multiflags=1", "multioffset=1 0 0", "loc=2 3 0", "",
                                 "@=D", "id=40", "type=1169", "multitype=slave", c.masterNames,
                                 "multicomponent=40", "multicomponent=1073741893", c.masterLoc, "",
                                 "end"})}},
                       &report),
                  0);
        EXPECT_EQ(report.mastersRelinked, c.relinked);
        int relinkLines = 0;
        for (const LogRecord& r : log.FromSource("load"))
            relinkLines += r.message.find("named another master") != std::string::npos;
        EXPECT_EQ(relinkLines, c.relinked);
        if (CItem* master = g_objectManager.FindBySerial(40)) {
            ASSERT_NE(master->GetMultiInstance(), nullptr);
            EXPECT_EQ(master->GetMultiInstance()->GetMasterSerial(), 40u);
        }
        CItem* part = g_objectManager.FindBySerial(1073741893);
        ASSERT_EQ(part != nullptr, c.partKept);
        if (part) {
            EXPECT_EQ(part->GetStatus() & kStatusNoTriggers, 0);
        }
        ExpectSavesToItself(report);
        DestroyWorldObjects();
    }
}

// A player's save-only fields stay within their room: a longer password is cut to its field,
// and session ids past the eight slots are left out.
TEST_F(LoadRecordTest, APlayersSaveOnlyFieldsStayWithinTheirRoom) {
    const std::string longText(100, 'x');
    std::vector<std::string> record = {"@=P", "id=51", "pswd=" + longText};
    for (int id = 101; id <= 101 + CPlayer::kSessionSlots; ++id)
        record.push_back("sid=" + std::to_string(id));
    for (const char* line : {"name=Wren", "loc=3 3 0", "", "end"})
        record.push_back(line);
    ASSERT_EQ(Load({{Cell(3, 3), Record(record)}}), 0);
    CPlayer* p = g_loggedOutList.FindBySerial(51);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(p->GetPassword()),
              longText.substr(0, PlayerSaveExtras::kPasswordCapacity));
    for (int slot = 0; slot < CPlayer::kSessionSlots; ++slot)
        EXPECT_EQ(p->playerExtras.sessionIds[slot], u32(101 + slot)) << slot;
}

TEST_F(LoadRecordTest, PlayerSkillTimesAndLogOut) {
    // Saved inside a bag, a character still comes back standing in the world.
    ASSERT_EQ(Load({{Cell(3, 3), Record({"@=C", "id=49", "type=110", "loc=3 3 0", "", "@=P",
                                         "id=50", "tsk=4 0", "tsk=5 77", "tsk=60 1", "name=Wren",
                                         "cont=49", "loc=3 3 0", "", "end"})}}),
              0);
    EXPECT_EQ(g_objectManager.FindBySerial(49)->AsContainer()->GetFirstChild(), nullptr);
    // Logged out, it has left the serial hash for the logged-out list.
    EXPECT_EQ(g_objectManager.FindMobile(50), nullptr);
    CMobile* p = g_loggedOutList.FindBySerial(50);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetSkillUseTime(4), 872023169u);
    EXPECT_EQ(p->GetSkillUseTime(5), 77u);
    EXPECT_STREQ(p->GetRealName(), "Wren");
    // Every character loaded starts logged out, out of the world.
    EXPECT_EQ(LoggedOutCount(), 1);
    EXPECT_TRUE(p->IsDetached());
    ObjectSwitchGuard allow(ObjectSwitch::kPlayerDeleteAllowed, true);
}

// A save written while a trade was open holds the trade container inside its trader; no
// session comes back with the load, so the offer goes back to the trader's pack and the
// container (which the factory would make a board) is gone.
TEST_F(LoadRecordTest, AnOfferSavedInAnOpenTradeComesBackInItsTradersPack) {
    auto* trader = new CMobile();
    trader->SetSerial(70);
    trader->PlaceInWorldQuiet(Location(5, 5, 0));
    CItem* pack = g_objectManager.CreateContainer(kBag);
    pack->SetSerial(71);
    ASSERT_TRUE(pack->EquipOn(trader, 21));
    auto* trade = new CContainer;
    trade->SetType(kTradeContainerGraphic);
    trade->SetSerial(72);
    ASSERT_TRUE(trade->AddToContainer(trader, Location(-1, -1, 0)));
    CItem* offer = Item(73);
    ASSERT_TRUE(offer->AddToContainer(trade, Location(-1, -1, 0)));
    const std::string record = Written(trader) + Record({"end"});
    DeleteAllObjects();

    ASSERT_EQ(Load({{Cell(5, 5), record}}), 0);
    EXPECT_EQ(g_objectManager.FindBySerial(72), nullptr) << "the trade container is gone";
    CItem* back = g_objectManager.FindBySerial(73);
    ASSERT_NE(back, nullptr) << "the offer was lost";
    EXPECT_EQ(back->GetContainer(), g_objectManager.FindBySerial(71));
}

TEST_F(LoadRecordTest, APlayerWhoseSerialIsTakenIsAnErrorNamingIt) {
    CItem* item = Item(60);
    item->PlaceInWorldQuiet(Location(3, 3, 0));
    DynamicLoadReport report;
    EXPECT_EQ(Load({{Cell(3, 3), Record({"@=P", "id=60", "loc=3 3 0", "", "end"})}}, &report), -1);
    EXPECT_NE(report.error.find("dynamic0.mul"), std::string::npos) << report.error;
    EXPECT_NE(report.error.find("60"), std::string::npos) << report.error;
    EXPECT_EQ(g_objectManager.FindBySerial(60), item);
}

// A record naming serial 0 names none, an item's plain or a mobile's with only the item bit:
// it goes with the serials taken, and nothing is left under serial 0 (the object a record is
// read into has no serial until its record names one).
TEST_F(LoadRecordTest, ARecordNamingSerialZeroIsDroppedAsATakenSerial) {
    DynamicLoadReport report;
    ASSERT_EQ(Load({{Cell(1, 1), Record({"@=D", "id=0", "loc=1 1 0", "",           //
                                         "@=M", "id=1073741824", "loc=1 1 0", "",  //
                                         "@=D", "loc=1 1 0", "", "end"})}},
                   &report),
              0);
    EXPECT_EQ(report.loaded, 0);
    EXPECT_EQ(report.Dropped(DropReason::kDuplicate), 2);
    EXPECT_EQ(report.Dropped(DropReason::kNoId), 1);
    EXPECT_EQ(g_objectManager.FindBySerial(0), nullptr);
    EXPECT_EQ(g_liveObjects.items, 0);
}

TEST_F(LoadRecordTest, DroppedObjectsAreCountedByReason) {
    LogCapture log;
    DynamicLoadReport report;
    ASSERT_EQ(Load({{Cell(1, 1),
                     Record({"@=D", "loc=1 1 0", "",                            // no id
                             "@=D", "id=1000", "cont=999", "loc=1 1 0", "",     // no container
                             "@=W", "id=1001", "type=100", "loc=1 1 0", "",     // not a weapon tile
                             "@=D", "id=1002", "loc=500 500 0", "", "end"})}},  // off the grid
                   &report),
              0);
    EXPECT_EQ(report.loaded, 0);
    EXPECT_EQ(report.Dropped(DropReason::kNoId), 1);
    EXPECT_EQ(report.Dropped(DropReason::kNoContainer), 1);
    EXPECT_EQ(report.Dropped(DropReason::kOffGrid), 1);
    EXPECT_EQ(report.Dropped(DropReason::kBadWeaponTemplate), 1);
    EXPECT_EQ(g_liveObjects.items, 0);
    // One log line per reason, naming the file and the count.
    std::vector<std::string> lines;
    for (const LogRecord& r : log.FromSource("load"))
        lines.push_back(r.message);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"dynamic0.mul: dropped 1 object(s): no id",
                                        "dynamic0.mul: dropped 1 object(s): no container",
                                        "dynamic0.mul: dropped 1 object(s): outside the world",
                                        "dynamic0.mul: dropped 1 object(s): bad weapon template"}));
}

TEST_F(LoadRecordTest, AContainerOfAnotherCellIsNotFound) {
    DynamicLoadReport report;
    ASSERT_EQ(
        Load({{Cell(1, 1), Record({"@=C", "id=2000", "type=110", "loc=1 1 0", "", "end"})},
              {Cell(20, 20), Record({"@=D", "id=2001", "cont=2000", "loc=1 1 0", "", "end"})}},
             &report),
        0);
    EXPECT_EQ(report.loaded, 1);
    EXPECT_EQ(report.Dropped(DropReason::kNoContainer), 1);
}

// Saves holding a chain of bags (each in the one before) as deep as items may lie, one past the
// bound, and ten times the bound, as a game that did not bound nesting could write them: the
// load finds each container by its serial without searching the chain and never recurses along
// it. Nothing is lost: what lies deeper than the bound is kept in the deepest bag allowed, side
// by side, counted and logged, and the world saves to a save that loads the same.
TEST_F(LoadRecordTest, AVeryDeepContainerChainLoadsWholeWithinTheBound) {
    for (const int length : {kMaxContainerDepth + 1, kMaxContainerDepth + 2, 10000}) {
        SCOPED_TRACE(length);
        LogCapture log;
        std::string record = Record({"@=C", "id=100000", "type=110", "loc=1 1 0", ""});
        for (int n = 1; n < length; ++n) {
            record += Record({"@=C", "id=" + std::to_string(100000 + n), "type=110",
                              "cont=" + std::to_string(100000 + n - 1), ""});
        }
        record += Record({"end"});
        DynamicLoadReport report;
        const double start = ThreadCpuSeconds();
        ASSERT_EQ(Load({{Cell(1, 1), record}}, &report), 0);
        EXPECT_LT(ThreadCpuSeconds() - start, 20.0);
        EXPECT_FALSE(report.cutShort);
        EXPECT_EQ(report.loaded, length);
        EXPECT_EQ(report.DroppedTotal(), 0);
        // The bag on the ground and kMaxContainerDepth bags in it stand as saved; the bag at
        // depth 999 holds every bag from depth 1000 on.
        const int past = length - kMaxContainerDepth - 1;
        EXPECT_EQ(report.movedUp, past);
        const CContainer* deepestHolder =
            g_objectManager.FindBySerial(100000 + kMaxContainerDepth - 1)->AsContainer();
        ASSERT_NE(deepestHolder, nullptr);
        EXPECT_EQ(ContainerDepth(*deepestHolder), kMaxContainerDepth - 1);
        EXPECT_EQ(deepestHolder->CountItems(false), 1 + past);
        for (int n = kMaxContainerDepth; n < length; n += std::max(1, past)) {
            CItem* bag = g_objectManager.FindBySerial(static_cast<u32>(100000 + n));
            ASSERT_NE(bag, nullptr) << n;
            EXPECT_EQ(bag->GetContainer(), deepestHolder) << n;
        }
        const std::vector<LogRecord> lines = log.FromSource("load");
        ASSERT_EQ(lines.size(), past > 0 ? 1u : 0u);
        if (past > 0) {
            EXPECT_EQ(lines[0].message,
                      "dynamic0.mul: " + std::to_string(past) +
                          " object(s) lay deeper than 1000 containers; each is kept in the "
                          "deepest container allowed above it");
        }
        DynamicLoadReport again;
        ExpectSavesToItself(again);
        EXPECT_EQ(again.loaded, length);
        EXPECT_EQ(again.movedUp, 0);
        DeleteAllObjects();
    }
}

// A quit request ends a load between two records: the rest is not read, and the report says
// the load was cut short (such a world is never saved over its files).
TEST_F(LoadRecordTest, AQuitRequestEndsTheLoadBetweenRecords) {
    std::string record;
    for (int n = 0; n < 1000; ++n)
        record += Record({"@=D", "id=" + std::to_string(5000 + n), "loc=1 1 0", ""});
    record += Record({"end"});
    g_quitFlag.store(1);
    DynamicLoadReport report;
    const int result = Load({{Cell(1, 1), record}, {Cell(30, 30), record}}, &report);
    g_quitFlag.store(0);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(report.cutShort);
    EXPECT_EQ(report.loaded, 0);
    // Unasked, the same records load whole.
    DynamicLoadReport whole;
    ASSERT_EQ(Load({{Cell(1, 1), record}}, &whole), 0);
    EXPECT_FALSE(whole.cutShort);
    EXPECT_EQ(whole.loaded, 1000);
}

TEST_F(LoadRecordTest, RecordsEndAtTheFirstStringThatIsNoObjectAndAtTheirLength) {
    // No "end": the record stops at the first string that is not "@".
    ASSERT_EQ(Load({{Cell(1, 1), Record({"@=D", "id=3000", "loc=1 1 0", "", "junk", "@=D",
                                         "id=3001", "loc=1 1 0", ""})}}),
              0);
    EXPECT_NE(g_objectManager.FindBySerial(3000), nullptr);
    EXPECT_EQ(g_objectManager.FindBySerial(3001), nullptr);
    DeleteAllObjects();
    // A record whose last string runs into its end: read up to the end, no further.
    std::string cut = Record({"@=D", "id=3002", "loc=1 1 0", ""}) + "hue=5";
    cut.pop_back();
    ASSERT_EQ(
        Load({{Cell(1, 1), Record({"@=D", "id=3003", "loc=1 1 0", "hue=12345"}).substr(0, 27)}}),
        0);
}

// A record's last value cut by the record's end is read up to that end and never from the
// bytes past it, which in a save are the next cell's: here digits that would lengthen it. A key
// without '=' reads an empty value, from nowhere but itself.
TEST_F(LoadRecordTest, AValueCutByTheRecordsEndIsReadToThatEndOnly) {
    struct Case {
        std::vector<std::string> strings;
        const char* cutAfter;
        u32 serial;
        u16 hue;
    };
    const Case cases[] = {
        {{"@=D", "id=3100", "loc=1 1 0", "hue=12345", "", "end"}, "hue=1", 3100, 1},
        {{"@=D", "loc=1 1 0", "hue=7", "id=3200234", "", "end"}, "id=3200", 3200, 7},
        {{"@=D", "id=3300", "hue=9", "hue", "loc=1 1 0", "", "end"}, "end", 3300, 0},
    };
    for (const Case& c : cases) {
        const std::string whole = Record(c.strings) + "99999999999999999999";
        const size_t length = whole.find(c.cutAfter) + std::strlen(c.cutAfter);
        DynamicLoadReport report;
        ASSERT_EQ(ParseObjectRecords(reinterpret_cast<const u8*>(whole.data()), length, report), 0);
        const CItem* item = g_objectManager.FindBySerial(c.serial);
        ASSERT_NE(item, nullptr) << c.cutAfter;
        EXPECT_EQ(item->GetHue(), c.hue) << c.cutAfter;
        EXPECT_EQ(report.loaded, 1) << c.cutAfter;
        DeleteAllObjects();
    }
}

// A value that looks like a record's head is a value all the same, and a cell cut in the
// middle of a head's key ends there: the next cell's bytes follow it in the file and are that
// cell's alone.
TEST_F(LoadRecordTest, RecordHeadsInValuesAndACutHeadLoadAsWritten) {
    const std::string heads = Record(
        {"@=D", "id=6000", "loc=1 1 0", "hue=@=D", "", "@=D", "id=6001", "loc=2 1 0", "", "end"});
    const std::string cut = Record({"@=D", "id=6002", "loc=1 1 0", ""}) + "@=D" + '\0' + "i";
    DynamicLoadReport report;
    ASSERT_EQ(Load({{Cell(1, 1), heads},
                    {Cell(20, 20), cut},
                    {Cell(30, 30), Record({"@=D", "id=6003", "loc=30 30 0", "", "end"})}},
                   &report),
              0);
    for (u32 serial : {6000u, 6001u, 6002u, 6003u})
        EXPECT_NE(g_objectManager.FindBySerial(serial), nullptr) << serial;
    EXPECT_EQ(report.loaded, 4);
    EXPECT_EQ(report.Dropped(DropReason::kNoId), 1);  // the cut head's record
}

TEST_F(LoadRecordTest, CallbacksStartingWithZeroAddNone) {
    ASSERT_EQ(
        Load({{Cell(1, 1), Record({"@=D", "id=4000", "loc=1 1 0", "callback=0", "", "@=D",
                                   "id=4001", "loc=1 1 0", "callback=2 4 9 5 6 7 0", "", "end"})}}),
        0);
    EXPECT_EQ(g_objectManager.FindBySerial(4000)->TimedCallbacks(), nullptr);
    // Two callbacks, in the order they were saved.
    CStr text;
    ASSERT_TRUE(WriteCallbacks(g_objectManager.FindBySerial(4001)->TimedCallbacks(), text));
    EXPECT_STREQ(text.GetText(), "callback=2 4 9 5 6 7 0");
}

TEST_F(LoadRecordTest, FollowersRejoinTheirLeaders) {
    ASSERT_EQ(Load({{Cell(1, 1), Record({"@=M", "id=70", "master=71", "loc=1 1 0", "", "@=M",
                                         "id=71", "loc=1 1 0", "", "end"})}}),
              0);
    CMobile* leader = g_objectManager.FindMobile(71);
    ASSERT_NE(leader, nullptr);
    EXPECT_EQ(leader->GetFirstFollower(), g_objectManager.FindMobile(70));
}

TEST_F(LoadRecordTest, ChainsAndContentsKeepTheirSavedOrder) {
    const std::string record =
        Record({"@=D",       "id=5001",   "loc=1 1 0", "",          "@=C",       "id=5002",
                "type=110",  "loc=1 1 0", "",          "@=D",       "id=5003",   "cont=5002",
                "loc=5 5 0", "",          "@=D",       "id=5004",   "cont=5002", "loc=6 6 0",
                "",          "@=D",       "id=5005",   "loc=2 2 0", "",          "end"});
    ASSERT_EQ(Load({{Cell(1, 1), record}}), 0);
    std::vector<u32> chain, contents;
    for (CItem* o = g_sectorGrid.GetCell(Cell(1, 1))->objects; o; o = o->GetNextSibling())
        chain.push_back(o->GetSerial());
    for (CItem* o = g_objectManager.FindBySerial(5002)->AsContainer()->GetFirstChild(); o;
         o = o->GetNextSibling())
        contents.push_back(o->GetSerial());
    EXPECT_EQ(chain, (std::vector<u32>{5001, 5002, 5005}));
    EXPECT_EQ(contents, (std::vector<u32>{5003, 5004}));
    // And the save writes them back the same way.
    const SectorPair pair = BuildDynamicPair();
    const u32 offset = LoadLe32(pair.index.data() + Cell(1, 1) * 12);
    const u32 length = LoadLe32(pair.index.data() + Cell(1, 1) * 12 + 4);
    std::string saved(pair.data.begin() + offset, pair.data.begin() + offset + length);
    auto ids = [](const std::string& bytes) {
        std::vector<std::string> out;
        for (const std::string& s : Strings(bytes))
            if (s.rfind("id=", 0) == 0) out.push_back(s);
        return out;
    };
    EXPECT_EQ(ids(saved), ids(record));
}

TEST_F(LoadRecordTest, VariableNamesAndWideTextSurviveTwoSavesAndLoads) {
    // Names with blanks and backslashes, and wide text saved with upper-case digits.
    const std::string record = Record({"@=D", "id=5101", "loc=1 1 0", "wom_var=int a\\ b 5",
                                       "wom_var=int c\\\\d 6", "wom_var=ust w 00E9", "", "end"});
    ASSERT_EQ(Load({{Cell(1, 1), record}}), 0);
    for (int round = 1; round <= 2; ++round) {
        const SectorPair pair = BuildDynamicPair();
        DeleteAllObjects();
        ASSERT_EQ(LoadDynamicObjects(pair.index, pair.data, "save", nullptr), 0) << round;
        CItem* back = g_objectManager.FindBySerial(5101);
        ASSERT_NE(back, nullptr) << round;
        s32 value = 0;
        EXPECT_TRUE(ObjVars::GetInt(back->ScriptAttachments(), "a b", value)) << round;
        EXPECT_EQ(value, 5) << round;
        EXPECT_TRUE(ObjVars::GetInt(back->ScriptAttachments(), "c\\d", value)) << round;
        EXPECT_EQ(value, 6) << round;
        EXPECT_EQ(ObjVars::Find(back->ScriptAttachments(), "a"), nullptr) << round;
        const CUStr* wide = ObjVars::GetUString(back->ScriptAttachments(), "w");
        ASSERT_NE(wide, nullptr) << round;
        EXPECT_EQ(std::u16string(wide->GetText()), u"\u00e9") << round;
    }
}

// An item whose weight a script fixed (its "overloadedWeight" variable) weighs that again after a
// load, whatever its saved status byte says: the variable alone brings the override back.
TEST_F(LoadRecordTest, AFixedWeightComesBackWithItsVariable) {
    ASSERT_EQ(Load({{Cell(1, 1), Record({"@=D", "id=5201", "type=100", "loc=1 1 0", "stat=0",
                                         "wom_var=int overloadedWeight 77", "", "@=D", "id=5202",
                                         "type=100", "loc=1 1 0", "stat=0", "", "end"})}}),
              0);
    CItem* fixed = g_objectManager.FindBySerial(5201);
    CItem* plain = g_objectManager.FindBySerial(5202);
    ASSERT_NE(fixed, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(fixed->GetStatus() & kStatusWeightOverride, kStatusWeightOverride);
    EXPECT_EQ(fixed->GetWeight(), 77);
    EXPECT_EQ(plain->GetStatus() & kStatusWeightOverride, 0);
}

// A new NPC starts as a mystic llamaherder of the wilderness, and its titled name says so; an
// NPC's job and town, whether made up, given or none at all, come back from a save as they were.
TEST_F(LoadRecordTest, NpcJobsAndTownsStartAsANewNpcsAndSurviveASave) {
    struct Case {
        u32 serial;
        const char* job;  // null: the new NPC's own
        const char* town;
        const char* titled;
    } cases[] = {
        {7001, nullptr, nullptr, "Rex the mystic llamaherder"},
        {7002, "no job", "no town", "Rex"},
        {7003, "smith", "Ashford", "Rex the smith"},
    };
    for (const Case& c : cases) {
        auto* npc = new CNPC();
        npc->SetSerial(c.serial);
        npc->SetName("Rex");
        if (c.job) npc->SetJob(c.job);
        if (c.town) npc->SetTown(c.town);
        npc->PlaceInWorld(Location(2, 2, 0));
    }
    for (int round = 0; round <= 1; ++round) {
        if (round == 1) {
            const SectorPair pair = BuildDynamicPair();
            DeleteAllObjects();
            ASSERT_EQ(LoadDynamicObjects(pair.index, pair.data, "save", nullptr), 0);
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.serial) + " round " + std::to_string(round));
            CItem* found = g_objectManager.FindBySerial(c.serial);
            ASSERT_NE(found, nullptr);
            CNPC* npc = found->AsNPC();
            ASSERT_NE(npc, nullptr);
            EXPECT_EQ(npc->GetJob(), c.job ? c.job : "mystic llamaherder");
            EXPECT_EQ(npc->GetTown(), c.town ? c.town : "the wilderness");
            CStr titled;
            npc->GetTitledName(titled);
            EXPECT_STREQ(titled.CText(), c.titled);
        }
    }
}

// --- scripts: triggers and the round trip ------------------------------------------------------

class WorldSaveScripts : public LoadRecordTest {
protected:
    void SetUp() override {
        LoadRecordTest::SetUp();
        GetScriptManager().SetClassSource(&source);
        realServices_.emplace();
    }
    void TearDown() override {
        {
            ObjectSwitchGuard allow(ObjectSwitch::kPlayerDeleteAllowed, true);
            DeleteAllObjects();
        }
        TypeScriptBits().reset();
        GetScriptManager().FreeReleasedInstances();
        FreeReleasedValues();
        realServices_.reset();
        GetScriptManager().UnloadAll();
        GetScriptManager().SetClassSource(nullptr);
        LoadRecordTest::TearDown();
    }
    void Compile(const std::vector<std::pair<std::string, std::string>>& sources) {
        ASSERT_EQ(CompileSources(sources, source), "");
    }
    static s32 Member(CItem* item, const char* cls, const char* name) {
        CScriptInstance* in = ObjScripts::FindClassNamed(item->ScriptAttachments(), cls);
        return in ? in->Member(in->GetClass()->members.Find(name)).i : -1;
    }
    MemoryClassSource source;
    std::optional<ServerServicesScope> realServices_;
};

TEST_F(WorldSaveScripts, ObjectLoadedWaitsForTheDeferralAndCreationForTheWholeLoad) {
    Compile({{"watch",
              "member int loaded;\ntrigger objectloaded {\n loaded = loaded + 1;\n"
              " return 1;\n}\n"},
             {"100",
              "member int created;\ntrigger creation {\n created = created + 1;\n"
              " return 1;\n}\n"}});
    TypeScriptBits().set(100);
    const std::string record = Record({"@=D", "id=6000", "type=100", "loc=1 1 0",
                                       "wom_scr=watch 2 obj this 6000 int loaded 0", "", "@=D",
                                       "id=6001", "type=100", "loc=1 1 0", "", "end"});
    BeginDeferCreationTriggers();
    BeginDeferLoadedTriggers();
    ASSERT_EQ(Load({{Cell(1, 1), record}}), 0);
    CItem* first = g_objectManager.FindBySerial(6000);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Member(first, "watch", "loaded"), 0);
    EXPECT_EQ(Member(first, "100", "created"), 0);
    EXPECT_EQ(QueuedLoadedTriggerCount(), 2);  // both carry a script by now
    // An object deleted before the triggers run drops its triggers.
    g_objectManager.FindBySerial(6001)->SetStatus(kStatusNoTriggers);
    delete g_objectManager.FindBySerial(6001);
    FireDeferredCreationTriggers();
    EndDeferLoadedTriggers();
    EXPECT_EQ(Member(first, "100", "created"), 1);
    EXPECT_EQ(Member(first, "watch", "loaded"), 1);
    EXPECT_EQ(QueuedLoadedTriggerCount(), 0);
    // Without the deferral the trigger comes at the end of each record.
    DeleteAllObjects();
    ASSERT_EQ(Load({{Cell(1, 1), record}}), 0);
    EXPECT_EQ(Member(g_objectManager.FindBySerial(6000), "watch", "loaded"), 1);
}

// A save written while class names still told letter case apart may list one class under
// several spellings: it loads as one script with the first record's members, and saves as one.
TEST_F(WorldSaveScripts, OneClassSavedUnderSeveralSpellingsLoadsAsOneScript) {
    Compile({{"keeper", "member int n;\n"}});
    ASSERT_EQ(Load({{Cell(1, 1), Record({"@=D", "id=6000", "type=100", "loc=1 1 0",
                                         "wom_scr=Keeper 2 obj this 6000 int n 3",
                                         "wom_scr=KEEPER 2 obj this 6000 int n 5",
                                         "wom_scr=keeper 2 obj this 6000 int n 7", "", "end"})}}),
              0);
    CItem* o = g_objectManager.FindBySerial(6000);
    ASSERT_NE(o, nullptr);
    std::vector<CScriptInstance*> scripts;
    ObjScripts::Collect(o->ScriptAttachments(), scripts);
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0]->GetClass()->name, "keeper");
    EXPECT_EQ(Member(o, "KeePer", "n"), 3);
    const std::string written = Written(o);
    size_t records = 0;
    for (size_t at = written.find("wom_scr="); at != std::string::npos;
         at = written.find("wom_scr=", at + 1))
        ++records;
    EXPECT_EQ(records, 1u) << written;
    EXPECT_NE(written.find("wom_scr=keeper 2 "), std::string::npos) << written;
    DynamicLoadReport report;
    ExpectSavesToItself(report);
    scripts.clear();
    ObjScripts::Collect(g_objectManager.FindBySerial(6000)->ScriptAttachments(), scripts);
    EXPECT_EQ(scripts.size(), 1u);
}

// A world of every class with scripts, variables, callbacks and resources.
TEST_F(WorldSaveScripts, SaveLoadSaveGivesTheSameBytes) {
    Compile({{"keeper",
              "member int n;\nmember string s;\nmember ustring u;\nmember location at;\n"
              "member list l;\n"},
             {"other", "member int k;\n"}});
    // Items, containers, a board, a corpse, a map, a weapon, sector resources.
    CItem* plain = Item(0x40000100);
    plain->SetHue(33);
    plain->SetHome(Location(9, 9, 0));
    plain->AddResource(5, 3, 1, 2, 3);
    plain->AddResource(6, 1, -4, 5, 6);
    plain->PlaceInWorldQuiet(Location(1, 1, 0));
    ASSERT_EQ(AttachScript(plain, "other", 0), nullptr);
    ASSERT_EQ(AttachScript(plain, "keeper", 0), nullptr);
    CScriptInstance* keeper = ObjScripts::FindClassNamed(plain->ScriptAttachments(), "keeper");
    const auto& members = keeper->GetClass()->members;
    keeper->Member(members.Find("n")).i = -12;
    *keeper->Member(members.Find("s")).s = "two words\\";
    *keeper->Member(members.Find("u")).q = u"\x263a!";
    SetSlotLocation(keeper->Member(members.Find("at")), Location(3, -4, 5));
    CScriptList nested;
    nested.Append(kTypeObject, ScriptListValue::Int(77));
    keeper->Member(members.Find("l")).l->Append(kTypeList, ScriptListValue::Ptr(&nested));
    const CStr text("a value");
    SetObjectVariable(plain, "first", kTypeInt, ScriptListValue::Int(4));
    SetObjectVariable(plain, "second", kTypeString, ScriptListValue::Ptr(&text));
    SetObjectVariable(plain, "third", kTypeList, ScriptListValue::Ptr(&nested));
    AddCallback(plain->TimedCallbacks(), plain->GetSerial(), 10, 2, 1, nullptr);
    AddCallback(plain->TimedCallbacks(), plain->GetSerial(), 20, 5, 2, nullptr);

    CItem* bag = g_objectManager.CreateContainer(kBag);
    bag->SetSerial(0x40000101);
    bag->PlaceInWorldQuiet(Location(1, 1, 0));
    for (u32 s : {0x40000102u, 0x40000103u, 0x40000104u}) {
        CItem* child = Item(s);
        ASSERT_TRUE(child->AddToContainer(bag, Location(static_cast<int>(s & 15), 2, 0)));
    }
    auto* board = new CBulletinBoard();
    board->SetSerial(0x40000105);
    board->SetType(7774);
    board->PlaceInWorldQuiet(Location(2, 1, 0));
    auto* corpse = new CCorpse();
    corpse->SetSerial(0x40000106);
    corpse->SetCorpseType(400);
    corpse->PlaceInWorldQuiet(Location(2, 2, 0));
    CItem* shirt = Item(0x40000107);
    ASSERT_TRUE(shirt->AddToContainer(corpse, Location(3, 3, 0)));
    corpse->worn[5] = shirt;
    auto* map = new CMapItem();
    map->SetSerial(0x40000108);
    map->SetType(kMapGraphic);
    map->PlaceInWorldQuiet(Location(3, 1, 0));
    map->SetExtents({0, 0, 400, 400, 200, 200});
    map->EditCourse(1, 0, 10, 20);
    map->EditCourse(1, 0, -3, 7);
    CItem* sword = g_objectManager.CreateWeapon(kSword);
    sword->SetSerial(0x40000109);
    sword->AsWeapon()->SetTemplateNumber(0);
    sword->AsWeapon()->SetWeaponClass(Dice("2d6+3"));
    sword->AsWeapon()->SetArmorClass(4);
    sword->AsWeapon()->SetHitPoints(9);
    sword->AsWeapon()->SetMaxHitPoints(12);
    sword->PlaceInWorldQuiet(Location(20, 20, 0));
    auto* holder = new CSectorResources();
    holder->SetSerial(0x4000010A);
    holder->AddResource(9, 3, 100, 200, 100);
    holder->PlaceInWorldQuiet(Location(30, 30, 0));
    g_sectorGrid.SetResources(g_sectorGrid.CellIndexAt(30, 30), holder);

    // Mobiles of every class, with the fields of their records.
    const std::string mobiles = Record({"@=S",
                                        "restockCounter=7",
                                        "flags=3",
                                        "frag=greeting",
                                        "frag=trade",
                                        "job=smith",
                                        "town=Ashford",
                                        "npcflee=20",
                                        "desireLoc=1 2 3",
                                        "lastDesireLoc=4 5 6",
                                        "homeLoc=7 8 9",
                                        "followObjs=1 2 3",
                                        "npcInfo1=4 5 6 7",
                                        "homeInfo=1 2 3",
                                        "npcInfo2=4 5",
                                        "loiterInfo=-1 2 -3 4",
                                        "stateInfo=4 8 9 10",
                                        "skill=3 500",
                                        "skillmod=3 -20",
                                        "skillslush=4",
                                        "str=50",
                                        "dex=40",
                                        "int=30",
                                        "strmod=2",
                                        "hp=60",
                                        "curhp=55",
                                        "mana=30",
                                        "fat=40",
                                        "curfat=10",
                                        "clocks=1 2 3 4",
                                        "not=-5",
                                        "fame=300",
                                        "karma=-200",
                                        "hung=3",
                                        "att=2",
                                        "deftexthue=55",
                                        "dir=3",
                                        "stclk=9",
                                        "stom=4",
                                        "sex=1",
                                        "name=Brann the smith",
                                        "lt=2",
                                        "lv=3",
                                        "lifeclock=100",
                                        "sfxdie=4",
                                        "sfxhit=8",
                                        "movetype=2",
                                        "savedriding=44",
                                        "mobflags=5",
                                        "attacking=77 40",
                                        "attackedby=78 50",
                                        "id=300",
                                        "type=400",
                                        "cloc=10 10 0",
                                        "loc=10 10 0",
                                        "",
                                        "@=G",
                                        "id=301",
                                        "type=401",
                                        "clocks=0 0 0 0",
                                        "name=guard",
                                        "movetype=0",
                                        "mobflags=2",
                                        "loc=11 10 0",
                                        "",
                                        "@=D",
                                        "id=1073742400",
                                        "type=100",
                                        "loc=0 0 0",
                                        "cont=301",
                                        "eqpos=11",
                                        "",
                                        "@=N",
                                        "id=302",
                                        "master=300",
                                        "clocks=0 0 0 0",
                                        "name=pet",
                                        "loc=12 10 0",
                                        "",
                                        "@=M",
                                        "id=303",
                                        "clocks=0 0 0 0",
                                        "name=beast",
                                        "loc=13 10 0",
                                        "",
                                        "@=P",
                                        "cct=2",
                                        "pswd=secret",
                                        "sid=11",
                                        "sid=12",
                                        "ltype=401",
                                        "dc=3",
                                        "fs=1",
                                        "fa=-2",
                                        "fw=3",
                                        "pflags=4106",
                                        "frnd=500",
                                        "frndallw=501",
                                        "lastvalidloc=14 10 0",
                                        "acct=6 99",
                                        "playage=1234",
                                        "tsk=0 5",
                                        "id=304",
                                        "type=400",
                                        "clocks=0 0 0 0",
                                        "name=Wren",
                                        "loc=14 10 0",
                                        "",
                                        "end"});
    ASSERT_EQ(ParseObjectRecords(reinterpret_cast<const u8*>(mobiles.data()), mobiles.size(),
                                 *std::make_unique<DynamicLoadReport>()),
              0);
    EXPECT_EQ(ResolveDeferredFollowers(), 1);
    for (CPlayer* p : [] {
             std::vector<CPlayer*> out;
             GetPlayerRegistry().CollectOnline(out);
             return out;
         }())
        AddLoggedOutPlayer(p);

    const SectorPair first = BuildDynamicPair();
    const int before = g_liveObjects.items;
    {
        ObjectSwitchGuard allow(ObjectSwitch::kPlayerDeleteAllowed, true);
        DeleteAllObjects();
    }
    g_sectorGrid.SetResources(g_sectorGrid.CellIndexAt(30, 30), nullptr);
    DynamicLoadReport report;
    ASSERT_EQ(LoadDynamicObjects(first.index, first.data, "save", &report), 0);
    EXPECT_EQ(g_liveObjects.items, before);
    for (int r = 0; r < static_cast<int>(DropReason::kCount); ++r)
        EXPECT_EQ(report.dropped[r], 0) << DropReasonName(static_cast<DropReason>(r));
    const SectorPair second = BuildDynamicPair();
    EXPECT_EQ(first.index, second.index);
    ASSERT_EQ(std::string(first.data.begin(), first.data.end()),
              std::string(second.data.begin(), second.data.end()));
    // The fields came back into the objects, not only into the bytes.
    CItem* back = g_objectManager.FindBySerial(0x40000100);
    ASSERT_NE(back, nullptr);
    CScriptInstance* kept = ObjScripts::FindClassNamed(back->ScriptAttachments(), "keeper");
    ASSERT_NE(kept, nullptr);
    EXPECT_STREQ(kept->Member(members.Find("s")).s->GetText(), "two words\\");
    EXPECT_EQ(kept->Member(members.Find("l")).l->Count(), 1);
    auto* shop = dynamic_cast<CShopKeeper*>(g_objectManager.FindMobile(300));
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->restockCounter, 7);
    EXPECT_EQ(shop->ai.town, "Ashford");
    EXPECT_EQ(shop->GetFirstFollower(), g_objectManager.FindMobile(302));
    CItem* corpseBack = g_objectManager.FindBySerial(0x40000106);
    EXPECT_EQ(dynamic_cast<CCorpse*>(corpseBack)->worn[5],
              g_objectManager.FindBySerial(0x40000107));
    g_sectorGrid.SetResources(g_sectorGrid.CellIndexAt(30, 30), nullptr);
}

// --- the save file -------------------------------------------------------------------------------

// File operations that fail at one chosen step.
class FailingFileOps : public platform::FileOps {
public:
    enum Step { kOpen, kWrite, kSync, kClose, kRename, kSyncDir, kNone };
    explicit FailingFileOps(Step step) : step_(step) {}
    int OpenForWrite(const std::string& path) override {
        return step_ == kOpen ? -1 : FileOps::OpenForWrite(path);
    }
    bool Write(int fd, const void* bytes, size_t size) override {
        // A short write: half the bytes reach the file.
        if (step_ == kWrite) {
            FileOps::Write(fd, bytes, size / 2);
            return false;
        }
        return FileOps::Write(fd, bytes, size);
    }
    bool Sync(int fd) override { return step_ != kSync && FileOps::Sync(fd); }
    bool Close(int fd) override {
        const bool closed = FileOps::Close(fd);
        return step_ != kClose && closed;
    }
    bool Rename(const std::string& from, const std::string& to) override {
        return step_ != kRename && FileOps::Rename(from, to);
    }
    bool SyncDirectory(const std::string& dir) override {
        return step_ != kSyncDir && FileOps::SyncDirectory(dir);
    }

private:
    Step step_;
};

class SaveFileTest : public SaveRecordTest {
protected:
    void SetUp() override {
        SaveRecordTest::SetUp();
        dir_ =
            std::filesystem::temp_directory_path() / ("zq_save_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        SetWorldSavePaths((dir_ / "world.sav").string(), (dir_ / "world.sta").string());
    }
    void TearDown() override {
        SetWorldSavePaths("", "");
        std::filesystem::remove_all(dir_);
        SaveRecordTest::TearDown();
    }
    std::vector<u8> ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<u8>((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    }
    void WriteBytes(const std::string& path, const std::vector<u8>& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path dir_;
};

TEST_F(SaveFileTest, AFailureAtAnyStepLeavesTheLastSave) {
    CItem* item = Item(0x40000200);
    item->PlaceInWorldQuiet(Location(1, 1, 0));
    ASSERT_EQ(SaveWorld(), 0);
    SectorPair last;
    ASSERT_EQ(ReadSaveFile(WorldSavePath(), kWorldSaveTag, last, nullptr), 0);
    // The world changes; every failed save leaves the last one loading unchanged.
    item->SetHue(99);
    for (auto step : {FailingFileOps::kOpen, FailingFileOps::kWrite, FailingFileOps::kSync,
                      FailingFileOps::kClose, FailingFileOps::kRename}) {
        FailingFileOps ops(step);
        std::string error;
        EXPECT_EQ(SaveWorld(&error, ops), 1) << step;
        EXPECT_NE(error.find(WorldSavePath()), std::string::npos) << error;
        SectorPair now;
        std::string why;
        ASSERT_EQ(ReadSaveFile(WorldSavePath(), kWorldSaveTag, now, &why), 0) << step << why;
        EXPECT_EQ(now.data, last.data) << step;
        EXPECT_FALSE(std::filesystem::exists(platform::TemporaryPathFor(WorldSavePath())));
    }
    // The directory flush failing after the rename: the new save is whole and in place,
    // but the save says it may not have reached the disk.
    FailingFileOps ops(FailingFileOps::kSyncDir);
    std::string error;
    EXPECT_EQ(SaveWorld(&error, ops), 1);
    EXPECT_NE(error.find("is in place, but its directory"), std::string::npos) << error;
    SectorPair now;
    ASSERT_EQ(ReadSaveFile(WorldSavePath(), kWorldSaveTag, now, nullptr), 0);
    EXPECT_EQ(now.data, BuildDynamicPair().data);
}

// A tree as deep as items may lie: a chest on the ground, a bag in it, a bag in that bag and so
// on down to depth kMaxContainerDepth, each bag holding a pebble beside the next bag. It saves,
// is deleted (its destroyed triggers, then the world's teardown) and loads whole, each walk along
// it keeping its stack on the heap.
TEST_F(SaveFileTest, ATreeAsDeepAsItemsMayLieSavesDeletesAndLoadsWhole) {
    CItem* chest = g_objectManager.CreateContainer(kBag);
    chest->PlaceInWorldQuiet(Location(3, 3, 0));
    const u32 top = chest->GetSerial();
    CItem* holder = chest;
    for (int depth = 1; depth <= kMaxContainerDepth; ++depth) {
        ASSERT_TRUE(NewItem(kPlainItem)->AddToContainer(holder, Location(1, 1, 0))) << depth;
        CItem* bag = g_objectManager.CreateContainer(kBag);
        ASSERT_TRUE(bag->AddToContainer(holder, Location(2, 2, 0))) << depth;
        holder = bag;
    }
    const u32 deepest = holder->GetSerial();
    CItem* past = NewItem(kPlainItem);
    EXPECT_FALSE(past->AddToContainer(holder, Location(1, 1, 0)));
    past->DeleteSelf();
    constexpr int kTree = 2 * kMaxContainerDepth + 1;
    const int before = g_liveObjects.items;

    std::string error;
    int saved = -1;
    OnSmallStack([&] { saved = SaveWorld(&error); });
    ASSERT_EQ(saved, 0) << error;
    const SectorPair written = BuildDynamicPair();
    OnSmallStack([&] { g_objectManager.FindBySerial(top)->DeleteSelf(); });
    EXPECT_EQ(g_liveObjects.items, before - kTree);
    EXPECT_EQ(g_objectManager.FindBySerial(deepest), nullptr);

    DynamicLoadReport report;
    OnSmallStack([&] {
        SectorPair pair;
        ASSERT_EQ(ReadSaveFile(WorldSavePath(), kWorldSaveTag, pair, &error), 0) << error;
        ASSERT_EQ(LoadDynamicObjects(pair.index, pair.data, WorldSavePath(), &report), 0);
    });
    EXPECT_EQ(report.loaded, kTree);
    EXPECT_EQ(report.DroppedTotal() + report.movedUp, 0);
    ASSERT_NE(g_objectManager.FindBySerial(deepest), nullptr);
    EXPECT_EQ(ContainerDepth(*g_objectManager.FindBySerial(deepest)), kMaxContainerDepth);
    EXPECT_TRUE(BuildDynamicPair().data == written.data);
    OnSmallStack([] { DestroyWorldObjects(); });
    EXPECT_EQ(g_objectManager.FindBySerial(top), nullptr);
}

// Reading the world save counts the record marks of its data on the way (the digest's pass): a
// mark inside a text counts too, so the count never falls below the records. The load sizes its
// lookups by it, and loads the same objects with the count, without it, or with one too small.
TEST_F(SaveFileTest, TheSavesReaderCountsTheRecordMarksTheLoadSizesItsLookupsBy) {
    for (int n = 0; n < 40; ++n)
        Item(0x40000300u + static_cast<u32>(n))->PlaceInWorldQuiet(Location(n % 30, n % 20, 0));
    const CStr text("mail@host and @ again");
    SetObjectVariable(g_objectManager.FindBySerial(0x40000300u), "note", kTypeString,
                      ScriptListValue::Ptr(&text));
    std::string error;
    ASSERT_EQ(SaveWorld(&error), 0) << error;
    SectorPair pair;
    SaveFileHeader header;
    ASSERT_EQ(ReadSaveFile(WorldSavePath(), kWorldSaveTag, pair, &error, &header), 0) << error;
    EXPECT_EQ(header.recordMarks,
              static_cast<size_t>(std::count(pair.data.begin(), pair.data.end(), kRecordMark)));
    EXPECT_EQ(header.recordMarks, 40u + 2u);
    const SectorPair written = BuildDynamicPair();
    for (const size_t marks : {header.recordMarks, kRecordMarksUnknown, size_t{0}}) {
        SCOPED_TRACE(marks);
        DestroyWorldObjects();
        DynamicLoadReport report;
        ASSERT_EQ(LoadDynamicObjects(pair.index, pair.data, WorldSavePath(), &report, marks), 0);
        EXPECT_EQ(report.loaded, 40);
        EXPECT_TRUE(BuildDynamicPair().data == written.data);
    }
}

// A world whose records run past several of the save's write buffers, one of them filling in
// the middle of a cell: mobiles with long names, two in one cell, small items between them.
class StreamedSaveTest : public SaveFileTest {
protected:
    void FillPastTheWriteBuffers(u32 firstSerial) {
        const std::string name(kRecordFlushBytes / 2 + 1000, 'n');
        const Location places[] = {Location(1, 1, 0), Location(1, 1, 0), Location(20, 1, 0),
                                   Location(40, 30, 0), Location(60, 60, 0)};
        u32 serial = firstSerial;
        for (const Location& at : places) {
            auto* mobile = new CMobile();
            mobile->SetSerial(serial++);
            mobile->SetName(name.c_str());
            mobile->PlaceInWorldQuiet(at);
            CItem* item = NewItem(kPlainItem);
            item->SetSerial(0x40000000u | serial++);
            item->PlaceInWorldQuiet(Location(at.x + 1, at.y, 0));
        }
    }
};

// The save goes to its file a buffer at a time as its records are made, the header and the
// index last: the file is byte for byte the one encoded from the records made whole (header,
// links, clock, index, digest), with a clock to carry and without.
TEST_F(StreamedSaveTest, ASaveWrittenAsItsRecordsAreMadeIsTheFileOfTheWholeRecords) {
    FillPastTheWriteBuffers(0x900);
    std::vector<u8> index;
    std::string data;
    ASSERT_TRUE(BuildDynamicRecords(index, data));
    ASSERT_GT(data.size(), 2 * kRecordFlushBytes);
    SectorPair whole;
    whole.index = index;
    whole.data.assign(data.begin(), data.end());
    static const SavedGameClock running{1, 2, 3, 4, 5, 6, 7, 8};
    const SaveLinks links{0x1122334455667788ull, 0x99};
    for (const bool withClock : {true, false}) {
        SCOPED_TRACE(withClock ? "with a clock" : "without");
        if (withClock)
            SetSavedClockSource([] { return running; });
        else
            SetSavedClockSource(nullptr);
        std::string error;
        size_t bytes = 0;
        ASSERT_EQ(SaveWorld(&error, platform::SystemFileOps(), std::string(), links, &bytes), 0)
            << error;
        const std::vector<u8> file = ReadBytes(WorldSavePath());
        EXPECT_TRUE(file == EncodeSaveFile(kWorldSaveTag, RunningWorldIdentity(), whole, links,
                                           withClock ? &running : nullptr));
        EXPECT_EQ(bytes, file.size());
    }
    SetSavedClockSource(nullptr);
}

// File operations whose writes, write-backs or read-backs fail from a chosen call on, as a
// disk that fills up while the save is written.
class DiskFullFrom : public platform::FileOps {
public:
    enum Step { kRecords, kHeader, kReadBack };
    explicit DiskFullFrom(Step step) : step_(step) {}
    bool Write(int fd, const void* bytes, size_t size) override {
        // The first write is the room of the header and the index, the next ones the records.
        if (step_ == kRecords && ++writes_ >= 3) return Full();
        return FileOps::Write(fd, bytes, size);
    }
    bool WriteAt(int fd, u64 offset, const void* bytes, size_t size) override {
        return step_ == kHeader ? Full() : FileOps::WriteAt(fd, offset, bytes, size);
    }
    bool ReadAt(int fd, u64 offset, void* bytes, size_t size) override {
        if (step_ == kReadBack) {
            errno = EIO;
            return false;
        }
        return FileOps::ReadAt(fd, offset, bytes, size);
    }

private:
    static bool Full() {
        errno = ENOSPC;
        return false;
    }
    Step step_;
    int writes_ = 0;
};

// A save that fails anywhere after its first records reached the file leaves the last save as
// it was and no temporary file, and says which step failed.
TEST_F(StreamedSaveTest, ASaveFailingMidwayLeavesTheLastSave) {
    FillPastTheWriteBuffers(0x900);
    ASSERT_EQ(SaveWorld(), 0);
    const std::vector<u8> last = ReadBytes(WorldSavePath());
    FillPastTheWriteBuffers(0xA00);
    const std::string temp = platform::TemporaryPathFor(WorldSavePath());
    const struct Case {
        DiskFullFrom::Step step;
        std::string error;
    } cases[] = {
        {DiskFullFrom::kRecords, "cannot write " + temp + ": No space left on device"},
        {DiskFullFrom::kHeader, "cannot write " + temp + ": No space left on device"},
        {DiskFullFrom::kReadBack, "cannot read back " + temp + ": Input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        DiskFullFrom ops(c.step);
        std::string error;
        EXPECT_EQ(SaveWorld(&error, ops), 1);
        EXPECT_EQ(error,
                  "the save " + WorldSavePath() + " was not written safely (" + c.error + ")");
        EXPECT_TRUE(ReadBytes(WorldSavePath()) == last);
        EXPECT_FALSE(std::filesystem::exists(temp));
    }
}

using SaveFileLimitDeathTest = SaveFileTest;

// Under a file-size limit smaller than the save, writing it fails with a message naming the
// save, the process goes on, and the last save still loads: the signal the limit raises would
// otherwise end the game in the middle of the write.
TEST_F(SaveFileLimitDeathTest, ASavePastTheFileSizeLimitIsReportedAndTheLastSaveStays) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CItem* item = Item(0x40000280);
    item->PlaceInWorldQuiet(Location(1, 1, 0));
    ASSERT_EQ(SaveWorld(), 0);
    const std::vector<u8> last = ReadBytes(WorldSavePath());
    for (u32 serial = 0x40000281; serial < 0x40000281 + 400; ++serial)
        Item(serial)->PlaceInWorldQuiet(Location(2, 2, 0));
    auto saveUnderTheLimit = [&] {
        const rlimit limit{rlim_t(last.size()), rlim_t(last.size())};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const int result = SaveWorld(&error);
        const bool kept = ReadBytes(WorldSavePath()) == last;
        std::fprintf(stderr, "result %d kept %d: %s\n", result, kept, error.c_str());
        std::_Exit(0);
    };
    EXPECT_EXIT(saveUnderTheLimit(), ::testing::ExitedWithCode(0),
                "result 1 kept 1: the save .*world.sav was not written safely \\(cannot write "
                ".*File too large\\)");
}

// The writer and the reader keep one bound on a save's size: a save that would pass it is not
// written and the last one stays whole; a file past it is not read; a save just at it is both.
TEST_F(SaveFileTest, WriterAndReaderKeepOneSizeBound) {
    CItem* item = Item(0x40000290);
    item->PlaceInWorldQuiet(Location(1, 1, 0));
    ASSERT_EQ(SaveWorld(), 0);
    const std::vector<u8> last = ReadBytes(WorldSavePath());
    struct LimitGuard {
        size_t old;
        ~LimitGuard() { SetSaveFileByteLimit(old); }
    } guard{SetSaveFileByteLimit(last.size())};
    // Exactly at the bound: written and read.
    std::string error;
    ASSERT_EQ(SaveWorld(&error), 0) << error;
    SectorPair pair;
    ASSERT_EQ(ReadSaveFile(WorldSavePath(), kWorldSaveTag, pair, &error), 0) << error;
    // One object more: refused with one line naming the file and both sizes, the last save
    // untouched and no temporary file left.
    Item(0x40000291)->PlaceInWorldQuiet(Location(2, 2, 0));
    const size_t wanted = EncodedSaveFileSize(BuildDynamicPair());
    ASSERT_GT(wanted, last.size());
    EXPECT_EQ(SaveWorld(&error), 1);
    EXPECT_EQ(error, "the save " + WorldSavePath() + " was not written: it would be " +
                         std::to_string(wanted) + " bytes, more than the " +
                         std::to_string(last.size()) +
                         " a save may hold; the last save stays as it was");
    EXPECT_EQ(ReadBytes(WorldSavePath()), last);
    EXPECT_FALSE(std::filesystem::exists(platform::TemporaryPathFor(WorldSavePath())));
    // The reader holds the same line: a file one byte past it is refused, naming it.
    std::vector<u8> longer = last;
    longer.push_back(0);
    WriteBytes(WorldSavePath(), longer);
    EXPECT_EQ(ReadSaveFile(WorldSavePath(), kWorldSaveTag, pair, &error), -1);
    EXPECT_NE(error.find("more than any save can hold"), std::string::npos) << error;
    EXPECT_EQ(SaveFileByteLimit(), last.size());
    SetSaveFileByteLimit(guard.old);
    EXPECT_EQ(SaveFileByteLimit(), kMaxSaveFileBytes);
}

TEST_F(SaveFileTest, CutOrFlippedSavesAreRefusedNamingTheFile) {
    CItem* item = Item(0x40000300);
    item->PlaceInWorldQuiet(Location(1, 1, 0));
    ASSERT_EQ(SaveWorld(), 0);
    const std::vector<u8> good = ReadBytes(WorldSavePath());
    std::vector<std::vector<u8>> bad;
    for (size_t keep : {size_t{0}, size_t{5}, size_t{20}, good.size() / 2, good.size() - 1})
        bad.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(keep));
    for (size_t at : {size_t{0}, size_t{9}, size_t{25}, good.size() / 2, good.size() - 1}) {
        bad.push_back(good);
        bad.back()[at] ^= 0x10;
    }
    for (size_t k = 0; k < bad.size(); ++k) {
        WriteBytes(WorldSavePath(), bad[k]);
        SectorPair pair;
        std::string error;
        EXPECT_EQ(ReadSaveFile(WorldSavePath(), kWorldSaveTag, pair, &error), -1) << k;
        EXPECT_NE(error.find(WorldSavePath()), std::string::npos) << error;
    }
    // No save at all is no error; a leftover temporary file goes.
    std::filesystem::remove(WorldSavePath());
    WriteBytes(platform::TemporaryPathFor(WorldSavePath()), good);
    SectorPair pair;
    EXPECT_EQ(ReadSaveFile(WorldSavePath(), kWorldSaveTag, pair, nullptr), 1);
    EXPECT_FALSE(std::filesystem::exists(platform::TemporaryPathFor(WorldSavePath())));
}

// The save is read from its file in parts (header, index, data, digest) into the pair: every
// file, whole, cut anywhere, grown or damaged, is answered as the decoder of its whole bytes
// answers it, with the same reason.
TEST_F(SaveFileTest, TheFileReadInPartsAnswersAsTheWholeBytesDecode) {
    for (u32 n = 0; n < 40; ++n)
        Item(0x40000600 + n)->PlaceInWorldQuiet(Location(1 + n % 5, 1 + n / 5 * 40, 0));
    ASSERT_EQ(SaveWorld(), 0);
    const std::vector<u8> good = ReadBytes(WorldSavePath());
    const size_t header = 8 + 128 + 16 + 12;
    std::vector<std::pair<std::string, std::vector<u8>>> files = {{"whole", good}};
    for (size_t keep : {size_t{7}, header - 1, header + 5, good.size() / 2, good.size() - 3})
        files.emplace_back("cut to " + std::to_string(keep),
                           std::vector<u8>(good.begin(), good.begin() + std::ptrdiff_t(keep)));
    files.emplace_back("a byte more", good);
    files.back().second.push_back(0);
    for (size_t at : {size_t{3}, header + 2, good.size() - 20, good.size() - 2}) {
        files.emplace_back("flipped at " + std::to_string(at), good);
        files.back().second[at] ^= 0x40;
    }
    for (const auto& [what, bytes] : files) {
        SCOPED_TRACE(what);
        WriteBytes(WorldSavePath(), bytes);
        SectorPair read, decoded;
        std::string error, why;
        const bool decodes = DecodeSaveFile(bytes, kWorldSaveTag, decoded, &why);
        EXPECT_EQ(ReadSaveFile(WorldSavePath(), kWorldSaveTag, read, &error), decodes ? 0 : -1);
        if (decodes) {
            EXPECT_EQ(read.index, decoded.index);
            EXPECT_EQ(read.data, decoded.data);
        } else {
            EXPECT_EQ(error, "the world save " + WorldSavePath() + " is unusable: " + why);
            EXPECT_TRUE(read.index.empty() && read.data.empty());
        }
    }
}

// The world a save belongs to travels with it: a save made for another world, another corner
// or another size would put its objects in the wrong places or drop them, and the next save
// would make that permanent. Such a save is refused naming both worlds.
TEST_F(SaveFileTest, ASaveOfAnotherWorldOrShapeIsRefusedNamingBoth) {
    const std::string savedName = g_serverConfig.serverName;
    g_serverConfig.serverName = "ZQGoldDemo";
    CItem* item = Item(0x40000400);
    item->PlaceInWorldQuiet(Location(1, 1, 0));
    const SectorPair pair = BuildDynamicPair();
    const SavedWorldIdentity running = RunningWorldIdentity();
    ASSERT_EQ(running.name, "ZQGoldDemo");
    ASSERT_EQ(running.width, 64);

    struct Case {
        const char* what;
        SavedWorldIdentity world;
        bool oneCell;       // the header claims a single cell
        const char* named;  // the message names this besides the running world
    };
    auto with = [&](auto change) {
        SavedWorldIdentity w = running;
        change(w);
        return w;
    };
    const Case cases[] = {
        {"another world's name", with([](auto& w) { w.name = "ZQSmallDemo"; }), false,
         "ZQSmallDemo"},
        {"another corner", with([](auto& w) { w.x = 8; }), false, "corner 8, 0"},
        {"another width", with([](auto& w) { w.width = 32; }), false, "32 x 64"},
        {"another height", with([](auto& w) { w.height = 128; }), false, "64 x 128"},
        {"one cell of the same world", running, true, "holds 1 cells"},
    };
    for (const Case& c : cases) {
        SectorPair written = pair;
        if (c.oneCell) written.index.resize(12);
        const std::vector<u8> bytes = EncodeSaveFile(kWorldSaveTag, c.world, written);
        WriteBytes(WorldSavePath(), bytes);
        SectorPair out;
        std::string error;
        EXPECT_EQ(ReadSaveFile(WorldSavePath(), kWorldSaveTag, out, &error), -1) << c.what;
        EXPECT_NE(error.find(WorldSavePath()), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.named), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(running.Describe()), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(out.index.empty() && out.data.empty()) << c.what;
        // The refused save stays as it was.
        EXPECT_EQ(ReadBytes(WorldSavePath()), bytes) << c.what;
    }
    // Its own world's save loads, and says whose it is.
    ASSERT_EQ(SaveWorld(), 0);
    SectorPair out;
    SaveFileHeader header;
    std::string why;
    ASSERT_TRUE(DecodeSaveFile(ReadBytes(WorldSavePath()), kWorldSaveTag, out, &why, &header));
    EXPECT_TRUE(header.hasWorld);
    EXPECT_EQ(header.world, running);
    EXPECT_EQ(ReadSaveFile(WorldSavePath(), kWorldSaveTag, out, &why), 0) << why;
    EXPECT_EQ(out.data, pair.data);
    g_serverConfig.serverName = savedName;
}

// Saves written before the world was recorded in them still load when their cell count fits
// the running world, and are refused, naming the running world, when it does not.
TEST_F(SaveFileTest, ASaveWithoutItsWorldLoadsOnlyWhenItsCellsFit) {
    CItem* item = Item(0x40000500);
    item->PlaceInWorldQuiet(Location(1, 1, 0));
    auto firstForm = [](const SectorPair& pair) {
        std::vector<u8> out(20);
        std::memcpy(out.data(), "ZQWORLD1", 8);
        StoreLe32(out.data() + 8, static_cast<u32>(pair.index.size() / 12));
        StoreLe32(out.data() + 12, static_cast<u32>(pair.index.size()));
        StoreLe32(out.data() + 16, static_cast<u32>(pair.data.size()));
        out.insert(out.end(), pair.index.begin(), pair.index.end());
        out.insert(out.end(), pair.data.begin(), pair.data.end());
        const u64 digest = SaveFileDigest(out.data(), out.size());
        u8 tail[8];
        StoreLe32(tail, static_cast<u32>(digest));
        StoreLe32(tail + 4, static_cast<u32>(digest >> 32));
        out.insert(out.end(), tail, tail + 8);
        return out;
    };
    const SectorPair pair = BuildDynamicPair();
    WriteBytes(WorldSavePath(), firstForm(pair));
    SectorPair out;
    std::string error;
    ASSERT_EQ(ReadSaveFile(WorldSavePath(), kWorldSaveTag, out, &error), 0) << error;
    EXPECT_EQ(out.index, pair.index);
    EXPECT_EQ(out.data, pair.data);

    SectorPair oneCell = pair;
    oneCell.index.resize(12);
    oneCell.data.clear();
    WriteBytes(WorldSavePath(), firstForm(oneCell));
    EXPECT_EQ(ReadSaveFile(WorldSavePath(), kWorldSaveTag, out, &error), -1);
    EXPECT_NE(error.find("a world of 1 cells"), std::string::npos) << error;
    EXPECT_NE(error.find(RunningWorldIdentity().Describe()), std::string::npos) << error;
}

// Whatever stands at the save's name, start-up neither blocks nor reads without bound: only
// a regular file of a bounded size is read; anything else is refused naming the file.
TEST_F(SaveFileTest, OnlyARegularFileOfBoundedSizeIsRead) {
    const std::string path = WorldSavePath();
    struct Case {
        const char* what;
        void (*make)(const std::string& path);
        const char* reason;
    };
    const Case cases[] = {
        {"a directory", [](const std::string& p) { std::filesystem::create_directory(p); },
         "not a regular file"},
        {"a named pipe without a writer",
         [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "not a regular file"},
        {"an endless device",
         [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
         "not a regular file"},
        {"a file larger than any save (sparse)",
         [](const std::string& p) {
             std::ofstream(p, std::ios::binary).put('Z');
             ASSERT_EQ(::truncate(p.c_str(), off_t{600} << 20), 0);
         },
         "more than any save can hold"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(path);
        c.make(path);
        SectorPair out;
        std::string error;
        EXPECT_EQ(ReadSaveFile(path, kWorldSaveTag, out, &error), -1) << c.what;
        EXPECT_NE(error.find(path), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
    std::filesystem::remove_all(path);
}

// A world without objects (or without statics) saves files whose data is empty; they read
// back as such.
TEST_F(SaveFileTest, SavesWithoutDataReadBack) {
    struct Case {
        const char* tag;
        int (*save)(std::string*, platform::FileOps&);
        std::string (*path)();
    } const cases[] = {
        {kWorldSaveTag, [](std::string* e, platform::FileOps& o) { return SaveWorld(e, o); },
         WorldSavePath},
        {kStaticsSaveTag, [](std::string* e, platform::FileOps&) { return WriteStaticsSave(e); },
         StaticsSavePath},
    };
    for (const Case& c : cases) {
        std::string error;
        ASSERT_EQ(c.save(&error, platform::SystemFileOps()), 0) << c.tag << ": " << error;
        SectorPair out;
        ASSERT_EQ(ReadSaveFile(c.path(), c.tag, out, &error), 0) << c.tag << ": " << error;
        EXPECT_TRUE(out.data.empty()) << c.tag;
        EXPECT_EQ(out.index.size(), static_cast<size_t>(g_sectorGrid.GetCellCount()) * 12) << c.tag;
    }
}

// The game clock travels with the world save: a world started again goes on at the day, the
// hour and the pulse it stopped at. A save without one carries none and still loads;
// a clock outside its periods is damage, refused naming the file; a form newer than the
// reader knows is no world save.
TEST_F(SaveFileTest, TheGameClockTravelsWithTheWorldSave) {
    Item(0x40000700)->PlaceInWorldQuiet(Location(1, 1, 0));
    static SavedGameClock running;
    running = SavedGameClock{2, 11, 3, 6, 17, 59, 19, 0x3FFFFFFF};
    SetSavedClockSource([] { return running; });
    struct SourceGuard {
        ~SourceGuard() { SetSavedClockSource(nullptr); }
    } guard;
    ASSERT_EQ(SaveWorld(), 0);
    std::vector<u8> bytes = ReadBytes(WorldSavePath());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "ZQWORLD4");
    EXPECT_EQ(bytes.size(), EncodedSaveFileSize(BuildDynamicPair()));
    SectorPair pair;
    SaveFileHeader header;
    std::string error;
    ASSERT_EQ(ReadSaveFile(WorldSavePath(), kWorldSaveTag, pair, &error, &header), 0) << error;
    EXPECT_TRUE(header.hasClock);
    EXPECT_EQ(header.clock, running);
    EXPECT_EQ(pair.data, BuildDynamicPair().data);

    // Without a clock to carry the save is of the form before, read without one.
    SetSavedClockSource(nullptr);
    ASSERT_EQ(SaveWorld(), 0);
    bytes = ReadBytes(WorldSavePath());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "ZQWORLD3");
    header = SaveFileHeader{};
    ASSERT_EQ(ReadSaveFile(WorldSavePath(), kWorldSaveTag, pair, &error, &header), 0) << error;
    EXPECT_TRUE(header.hasWorld);
    EXPECT_FALSE(header.hasClock);

    const SectorPair written = BuildDynamicPair();
    auto with = [](auto change) {
        SavedGameClock c{};
        change(c);
        return c;
    };
    struct Case {
        const char* what;
        SavedGameClock clock;
    } damaged[] = {
        {"month 12", with([](auto& c) { c.month = 12; })},
        {"week 4", with([](auto& c) { c.week = 4; })},
        {"day 7", with([](auto& c) { c.day = 7; })},
        {"hour 24", with([](auto& c) { c.hour = 24; })},
        {"minute -1", with([](auto& c) { c.minute = -1; })},
        {"pulse in minute 20", with([](auto& c) { c.pulseInMinute = 20; })},
        {"pulse past 30 bits", with([](auto& c) { c.pulse = 0x40000000; })},
        {"year -1", with([](auto& c) { c.year = -1; })},
    };
    for (const Case& c : damaged) {
        SCOPED_TRACE(c.what);
        WriteBytes(WorldSavePath(),
                   EncodeSaveFile(kWorldSaveTag, RunningWorldIdentity(), written, {}, &c.clock));
        EXPECT_EQ(ReadSaveFile(WorldSavePath(), kWorldSaveTag, pair, &error), -1);
        EXPECT_EQ(error, "the world save " + WorldSavePath() +
                             " is unusable: its game clock is malformed");
    }
    std::vector<u8> newer =
        EncodeSaveFile(kWorldSaveTag, RunningWorldIdentity(), written, {}, &running);
    newer[7] = '5';
    WriteBytes(WorldSavePath(), newer);
    EXPECT_EQ(ReadSaveFile(WorldSavePath(), kWorldSaveTag, pair, &error), -1);
    EXPECT_NE(error.find("it is not a world save"), std::string::npos) << error;
    // The statics save never carries a clock, even while the world save has one to carry.
    SetSavedClockSource([] { return running; });
    ASSERT_EQ(WriteStaticsSave(), 0);
    EXPECT_EQ(ReadBytes(StaticsSavePath())[7], '2');
}

TEST_F(SaveFileTest, StaticsSaveTheSameWayAndComeBackInOrder) {
    const Location places[] = {Location(9, 15, -5), Location(10, 14, 3), Location(9, 15, 20)};
    for (const Location& at : places) {
        CStaticObject* s = CStaticObject::Acquire();
        s->SetType(300 + at.z);
        s->SetHue(7);
        s->PlaceInWorldQuiet(at);
    }
    auto chain = [] {
        std::vector<Location> out;
        for (CStaticObject* s = g_sectorGrid.CellAt(9, 15)->statics; s; s = s->next)
            out.push_back(s->GetLocation());
        return out;
    };
    const std::vector<Location> before = chain();
    ASSERT_EQ(WriteStaticsSave(), 0);
    while (CStaticObject* s = g_sectorGrid.CellAt(9, 15)->statics)
        s->Release();
    SectorPair pair;
    ASSERT_EQ(ReadSaveFile(StaticsSavePath(), kStaticsSaveTag, pair, nullptr), 0);
    EXPECT_EQ(LoadStatics(pair.index, pair.data), 3);
    EXPECT_EQ(chain(), before);
    EXPECT_EQ(g_sectorGrid.CellAt(9, 15)->statics->GetHue(), 7);
    while (CStaticObject* s = g_sectorGrid.CellAt(9, 15)->statics)
        s->Release();
}

TEST_F(LoadRecordTest, BookStatusAndCountKeysLandOnTheRightKindOfBook) {
    struct Case {
        int graphic;
        const char* status;  // expected "bookStatus", or null for none
        const char* pages;   // expected "bookPages"
        const char* number;  // expected "bookNum"
    } const cases[] = {
        {4081, "2", "300", nullptr},      // a writable book: its status byte and its page count
        {4079, nullptr, nullptr, "300"},  // a read-only book: the count is its text's number
        {100, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Load({{Cell(1, 1), Record({"@=D", "id=700", "type=" + std::to_string(c.graphic),
                                             "loc=1 1 0", "qual=258", "quan=65836", "", "end"})}}),
                  0);
        CItem* o = g_objectManager.FindBySerial(700);
        ASSERT_NE(o, nullptr);
        auto value = [&](const char* name) {
            s32 v = 0;
            return ObjVars::GetInt(o->ScriptAttachments(), name, v) ? std::to_string(v)
                                                                    : std::string("none");
        };
        EXPECT_EQ(value("bookStatus"), c.status ? c.status : "none") << c.graphic;
        EXPECT_EQ(value("bookPages"), c.pages ? c.pages : "none") << c.graphic;
        EXPECT_EQ(value("bookNum"), c.number ? c.number : "none") << c.graphic;
        DeleteAllObjects();
    }
}

}  // namespace
