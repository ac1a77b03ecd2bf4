// Object and mobile state builtins from compiled scripts: hidden and invisible are one state,
// poison and curse tell those near only when they change, the wait limit keeps 8 bits, names
// and titles (a non-player's titled name is the fixed one, a name that is none is refused),
// templates (65535 for none, the bank box kept through becomeTemplate), the side setAlignment
// gives, light with its packet, homes, creation places, kinds and a script's use of an item.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log_sink.h"
#include "core/log_text.h"
#include "server/world/mobiles/npc.h"
#include "server/world/objects/object_templates.h"
#include "server/world/persistence/world_save.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_type.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/server/script_api/builtin_script_fixture.h"
#include "tests/server/world/mobiles/refused_names.h"

namespace {

class ObjectStateBuiltins : public BuiltinScriptTest {
protected:
    void TearDown() override {
        g_templateTable.Unload();
        BuiltinScriptTest::TearDown();
    }
    CItem* Probe(const char* cls, u32 user, u32 o = 0, int n = 0) {
        return RunProbe(cls, user, o, n);
    }
};

// A hostile script names NPCs and gives them conversation fragments with strings of the
// language's largest size, over and over: every text is cut where it is set (a name to what the
// packets carry, a fragment to what the save keeps, and no more fragments past the bound), so
// what the world's save writes stays small.
TEST_F(ObjectStateBuiltins, HostileNamesAndFragmentsAreCutWhereTheyAreSet) {
    Compile({{"huge", R"(
trigger use {
    string s = "n";
    while (strlen(s) < 16777216) { s = s + s; }
    int i = 0;
    while (i < 200) {
        setRealName(user, s);
        addFragment(user, s);
        i++;
    }
    setObjVar(this, "name", strlen(getRealName(user)));
    return 1;
}
)"}});
    std::vector<CNPC*> npcs;
    for (int k = 0; k < 6; ++k)
        npcs.push_back(PlacedNpc(12 + k, 12));
    FakePlayer* ann = Player("Ann", 20, 20);
    LogCapture log;
    for (CNPC* npc : npcs) {
        EXPECT_EQ(VarInt(Probe("huge", npc->GetSerial()), "name"), 30);
        EXPECT_EQ(std::string(npc->GetRealName()), std::string(30, 'n'));
        ASSERT_EQ(npc->GetFragments().size(), 128u);
        EXPECT_EQ(npc->GetFragments().front().size(), 119u) << "what the save keeps of one";
    }
    // A player's name is cut the same way (the test's player answers a name of its own).
    Probe("huge", ann->GetSerial());
    EXPECT_EQ(std::string(ann->CPlayer::GetRealName()), std::string(30, 'n'));
    bool refused = false;
    for (const LogRecord& r : log.Entries()) {
        refused = refused || r.message.find("an NPC holds at most 128") != std::string::npos;
        EXPECT_LE(r.message.size(), kMaxLogMessageBytes + 64) << "a log line quotes it whole";
    }
    EXPECT_TRUE(refused);
    std::vector<u8> index;
    std::string records;
    BuildDynamicRecords(index, records);
    EXPECT_LT(records.size(), size_t{1} << 20);
}

TEST_F(ObjectStateBuiltins, HiddenAndInvisibleAreOneStateForEveryObject) {
    Compile({{"hide", R"(
trigger use {
    setInvisible(user, 1);
    string s = "" + isHidden(user) + isInvisible(user);
    setHidden(user, 0);
    s = s + isHidden(user) + isInvisible(user);
    setHidden(user, 5);
    s = s + isHidden(user) + isInvisible(user);
    setObjVar(this, "s", s);
    return 1;
}
)"}});
    FakePlayer* ann = Player("Ann", 20, 20);
    struct Case {
        const char* what;
        u32 serial;
        const char* answers;
    };
    const Case cases[] = {
        {"item", PlacedItem(10, 10, 0)->GetSerial(), "110011"},
        {"npc", PlacedNpc(12, 12)->GetSerial(), "110011"},
        {"player", ann->GetSerial(), "110011"},
        {"detached", NewItem()->GetSerial(), "000000"},
        {"nothing", 0, "000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VarText(Probe("hide", c.serial), "s"), c.answers) << c.what;
}

TEST_F(ObjectStateBuiltins, PoisonAndCurseTellThoseNearOnlyWhenTheyChange) {
    Compile({{"poison", R"(
trigger use {
    setPoisoned(user, 1);
    setPoisoned(user, 7);
    setCursed(user, 1);
    setCursed(user, 0);
    setCursed(user, 0);
    setWaitState(user, 300);
    setObjVar(this, "wait", waitState(user));
    return 1;
}
)"}});
    FakePlayer* ann = Player("Ann", 20, 20);
    CNPC* npc = PlacedNpc(22, 20);
    Received(ann);
    CItem* probe = Probe("poison", npc->GetSerial());
    EXPECT_EQ(npc->GetStatusByte() & (kMobilePoisoned | kMobileCursed), kMobilePoisoned);
    // Poisoned once, cursed once, cured once: three updates of the NPC.
    EXPECT_EQ(ReceivedOf(ann, 0x77).size(), 3u);
    EXPECT_EQ(npc->GetWaitLimit(), 44) << "the low 8 bits of 300";
    EXPECT_EQ(npc->GetWaitCount(), 0);
    EXPECT_EQ(VarInt(probe, "wait"), 0) << "nothing started a wait";
    // Not a mobile: nothing.
    CItem* item = PlacedItem(30, 30, 0);
    EXPECT_EQ(VarInt(Probe("poison", item->GetSerial()), "wait"), 0);
    EXPECT_EQ(item->GetStatus(), 0);
}

TEST_F(ObjectStateBuiltins, NamesAndTitles) {
    g_templateTable.LoadNamesText("<3>\n<male Bob>\n<female Ann>\n<@@@ END @@@>\n");
    Compile({{"names", R"(
trigger use {
    obj o = getObjVar(this, "o");
    setObjVar(this, "name", getName(o));
    setObjVar(this, "before", getRealName(user));
    setRealName(user, "Osric");
    setObjVar(this, "after", getRealName(user));
    setObjVar(this, "titled", getTitledName(user));
    setObjVar(this, "itemReal", getRealName(o));
    setRealNameFromTemplate(user, getObjVar(this, "n"));
    setObjVar(this, "drawn", getRealName(user));
    return 1;
}
)"}});
    CItem* pebble = PlacedItem(10, 10, 0);
    CNPC* npc = PlacedNpc(12, 12);
    npc->SetSex(1);
    CItem* probe = Probe("names", npc->GetSerial(), pebble->GetSerial(), 3);
    EXPECT_EQ(VarText(probe, "name"), std::string(pebble->GetName(1)));
    EXPECT_EQ(VarText(probe, "after"), "Osric");
    EXPECT_EQ(VarText(probe, "titled"), "Bramwick") << "an NPC is no player";
    EXPECT_EQ(VarText(probe, "itemReal"), "");
    EXPECT_EQ(VarText(probe, "drawn"), "Ann");
    EXPECT_EQ(VarText(Probe("names", npc->GetSerial(), 0, 77), "drawn"), "error");

    // A player: its titled name as the world gives it, and its status again after a new name.
    FakePlayer* ann = Player("Ann", 20, 20);
    Received(ann);
    CItem* player = Probe("names", ann->GetSerial(), 0, 3);
    CStr titled;
    ann->GetTitledName(titled);
    EXPECT_EQ(VarText(player, "titled"), std::string(titled.CText()));
    EXPECT_FALSE(ReceivedOf(ann, 0x11).empty());
}

// A script's name that is none is refused: the mobile keeps its name, and a player is sent no
// status for it.
TEST_F(ObjectStateBuiltins, SetRealNameRefusesANameThatIsNone) {
    Compile({{"rename", R"(
trigger use {
    setRealName(user, getObjVar(this, "text"));
    return 1;
}
)"}});
    CNPC* npc = PlacedNpc(12, 12);
    npc->SetName("Rex");
    FakePlayer* ann = Player("Ann", 20, 20);
    ann->SetName("Ann");
    for (const RefusedName& r : RefusedNames()) {
        CItem* probe = Scripted("rename", 60, 60);
        SetVarText(probe, "text", r.name.c_str());
        Received(ann);
        Use(probe, npc->GetSerial());
        Use(probe, ann->GetSerial());
        EXPECT_STREQ(npc->GetRealName(), "Rex") << r.why;
        EXPECT_STREQ(ann->CPlayer::GetRealName(), "Ann") << r.why;
        EXPECT_TRUE(ReceivedOf(ann, 0x11).empty()) << r.why;
    }
}

TEST_F(ObjectStateBuiltins, TemplatesLooksAndAlignment) {
    g_templateTable.LoadTemplatesText(
        "<95>\n<type normal 401>\n<alignment evil>\n<eq 110 0 0 -1 wear>\n<@@@ END @@@>\n");
    Compile({{"templates", R"(
trigger use {
    obj o = getObjVar(this, "o");
    obj none;
    setObjVar(this, "t", "" + getTemplate(o) + "," + getTemplate(none));
    setObjVar(this, "align", "" + getDefaultAlignment(95) + "," + getDefaultAlignment(96));
    setLooksLikeTemplate(user, 70000);
    becomeTemplate(user, getObjVar(this, "n"));
    return 1;
}
)"}});
    CItem* plain = PlacedItem(10, 10, 0);
    CItem* made = PlacedItem(11, 10, 0);
    made->SetTemplateField(1234);
    auto* m = static_cast<CMobile*>(PlacedNpc(20, 20));
    CItem* shirt = NewItem(kPlainItem);
    ASSERT_TRUE(shirt->EquipOn(m, 5));
    const u32 shirtSerial = shirt->GetSerial();
    CContainer* bank = m->EnsureBankBox();
    CItem* coins = NewItem(kPlainItem);
    ASSERT_TRUE(coins->AddToContainer(bank, Location(1, 1, 0)));

    CItem* probe = Probe("templates", m->GetSerial(), plain->GetSerial(), 95);
    EXPECT_EQ(VarText(probe, "t"), "65535,0");
    EXPECT_EQ(VarText(Probe("templates", 0, made->GetSerial(), 0), "t"), "1234,0");
    EXPECT_EQ(VarText(probe, "align"), "2,0");
    EXPECT_EQ(m->GetLooksLikeTemplate(), 4464);
    // The template made the mobile again: the old shirt went, the bank box and its coins
    // stayed.
    EXPECT_EQ(m->GetBody(), 401);
    EXPECT_EQ(g_objectManager.FindBySerial(shirtSerial), nullptr);
    EXPECT_EQ(m->GetLayer(kBankBoxLayer), bank);
    EXPECT_EQ(coins->GetContainer(), bank);
}

// setAlignment puts a mobile on the side its number names: what it held of the old side goes,
// the new side's resources and flag bytes follow; other numbers and other objects change
// nothing.
TEST_F(ObjectStateBuiltins, SetAlignmentPutsAMobileOnASide) {
    for (const char* name : {"good", "evil", "humans", "meat"}) {
        auto* t = new CResourceType;
        t->SetInternalName(name);
        t->SetNumber(GetResourceTypes().AllocNumber());
        GetResourceTypes().Add(t);
    }
    Compile({{"side", R"(
trigger use {
    setAlignment(user, getObjVar(this, "n"));
    return 1;
}
)"}});
    const auto held = [](const CItem* o, const char* name) {
        const ResourceEntry* e =
            o->FindResource(GetResourceTypes().FindNumber(name), kResourceHeld);
        return e ? e->amounts[2] : 0;
    };
    struct Case {
        const char* what;
        int alignment;
        u8 a, b;  // the flag bytes after
        s32 good, evil;  // what it holds after
    } const cases[] = {
        {"neutral", 0, 0x00, 0x00, 0, 0},       {"good", 1, 0x08, 0x04, 1, 0},
        {"evil", 2, 0x04, 0x0A, 0, 1},          {"chaotic", 3, 0x00, 0x01, 0, 0},
        {"beyond the sides", 4, 0x00, 0x00, 0, 2}, {"below them", -1, 0x00, 0x00, 0, 2},
    };
    const LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* m = static_cast<CMobile*>(PlacedNpc(20, 20));
        // Two units of evil held, before the script gives it a side.
        m->AddResource(GetResourceTypes().FindNumber("evil"), kResourceHeld, 2, 0, 2);
        RunProbe("side", m->GetSerial(), 0, c.alignment);
        EXPECT_EQ(m->GetAlignmentFlags(0), c.a);
        EXPECT_EQ(m->GetAlignmentFlags(1), c.b);
        EXPECT_EQ(held(m, "good"), c.good);
        EXPECT_EQ(held(m, "evil"), c.evil);
    }
    // An item is no mobile: it takes no side.
    CItem* stone = PlacedItem(12, 12, 0);
    RunProbe("side", stone->GetSerial(), 0, 1);
    EXPECT_EQ(held(stone, "good"), 0);
    for (const LogRecord& r : log.Entries())
        EXPECT_EQ(r.message.find("setAlignment"), std::string::npos) << r.message;
}

TEST_F(ObjectStateBuiltins, LightIsSentToAPlayerInTheGameWhenItChanges) {
    Compile({{"light", R"(
trigger use {
    setLight(user, 5, 20);
    setLight(user, 5, 30);
    setObjVar(this, "val", getLightVal(user));
    setObjVar(this, "time", getLightTime(user));
    setLight(user, 300, 256);
    setObjVar(this, "wrapped", "" + getLightVal(user) + "," + getLightTime(user));
    return 1;
}
)"}});
    FakePlayer* ann = Player("Ann", 20, 20);
    ann->loggedIn = true;
    Received(ann);
    CItem* probe = Probe("light", ann->GetSerial());
    EXPECT_EQ(VarInt(probe, "val"), 5);
    EXPECT_EQ(VarInt(probe, "time"), 30);
    EXPECT_EQ(VarText(probe, "wrapped"), "44,0");
    const auto lights = ReceivedOf(ann, 0x4E);
    ASSERT_EQ(lights.size(), 2u) << "5, then 44; the second 5 changed nothing";
    EXPECT_EQ(lights[0][5], 5);
    EXPECT_EQ(lights[1][5], 44);
    // Out of the game: stored, not sent.
    ann->loggedIn = false;
    CNPC* npc = PlacedNpc(22, 20);
    Probe("light", npc->GetSerial());
    Probe("light", ann->GetSerial());
    EXPECT_TRUE(ReceivedOf(ann, 0x4E).empty());
    EXPECT_EQ(npc->GetLightLevel(), 44);
}

TEST_F(ObjectStateBuiltins, HomesAndCreationPlaces) {
    Compile({{"homes", R"(
trigger use {
    obj o = getObjVar(this, "o");
    setObjVar(this, "at", "" + isAtHome(o) + thinksItsAtHome(o));
    setObjVar(this, "has", hasHome(user));
    setObjVar(this, "home", getHome(user));
    loc there = 5, 6, 7;
    setHome(user, there);
    setObjVar(this, "moved", getHome(user));
    setObjVar(this, "created", getCreationLoc(o));
    return 1;
}
)"}});
    CNPC* npc = PlacedNpc(20, 20);
    npc->ai.homeLoc = Location(1, 2, 3);
    npc->ai.claimSerial = 99;
    CItem* home = PlacedItem(10, 10, 4);
    home->SetHome(Location(10, 10, 4));
    home->SetCreationLocation(Location(9, 9, 9));
    CItem* away = PlacedItem(11, 10, 0);
    away->SetHome(Location(10, 10, 0));
    CItem* nothing = PlacedItem(12, 10, 0);
    struct Case {
        const char* what;
        CItem* o;
        const char* at;
    };
    const Case cases[] = {
        // No city region here: at home only in its own eyes.
        {"at its home", home, "01"},
        {"away from it", away, "00"},
        {"without one", nothing, "00"},
        {"an npc", npc, "00"},
    };
    for (const Case& c : cases) {
        CItem* probe = Probe("homes", npc->GetSerial(), c.o->GetSerial());
        EXPECT_EQ(VarText(probe, "at"), c.at) << c.what;
        EXPECT_EQ(VarLoc(probe, "created"), c.o->GetCreationLocation()) << c.what;
    }
    EXPECT_EQ(home->GetCreationLocation(), Location(9, 9, 9));
    // The NPC's home: any stored place; only the flag says it has one.
    CItem* probe = Probe("homes", npc->GetSerial(), home->GetSerial());
    EXPECT_EQ(VarInt(probe, "has"), 0);
    EXPECT_EQ(VarLoc(probe, "moved"), Location(5, 6, 7));
    EXPECT_EQ(npc->ai.claimSerial, 0u);
    EXPECT_FALSE(npc->HasNpcFlags(kNpcHoldsClaim));
    npc->SetNpcFlags(kNpcHoldsClaim);
    CItem* flagged = Probe("homes", npc->GetSerial(), home->GetSerial());
    EXPECT_EQ(VarInt(flagged, "has"), 1);
    EXPECT_EQ(VarLoc(flagged, "home"), Location(5, 6, 7));
    // Not an NPC: the defaults.
    CItem* item = Probe("homes", home->GetSerial(), 0);
    EXPECT_EQ(VarLoc(item, "home"), Location(-1, -1, 0));
    EXPECT_EQ(VarLoc(item, "created"), Location(-1, -1, 0));
}

TEST_F(ObjectStateBuiltins, KindsValidityAndAScriptsUseOfAnItem) {
    StaticTileRecord* hair = GetTileData().MutableStatic(0x203B);
    hair->flags = kTileWearable;
    hair->layer = 11;
    GetTileData().MutableStatic(120)->flags = kTileGeneric;
    Compile({{"kinds", R"(
trigger use {
    obj o = getObjVar(this, "o");
    setObjVar(this, "s", "" + isValid(o) + isHair(o) + canBeGeneric(o) + isGeneric(o));
    useItem(user, o);
    setObjVar(this, "after", 1);
    return 1;
}
)"},
             {"usable", R"(
trigger ooruse {
    setObjVar(this, "ooruse", user);
    return 1;
}
trigger use {
    setObjVar(this, "used", user);
    return 1;
}
)"}});
    CItem* hairItem = PlacedItem(10, 10, 0);
    hairItem->SetType(0x203B);
    CItem* loose = NewItem(120);
    CItem* gone = PlacedItem(12, 10, 0);
    const u32 goneSerial = gone->GetSerial();
    gone->DeleteSelf();
    struct Case {
        const char* what;
        u32 serial;
        const char* answers;
    };
    const Case cases[] = {
        {"hair", hairItem->GetSerial(), "1100"},
        {"detached, of a generic graphic", loose->GetSerial(), "1000"},
        {"deleted", goneSerial, "0000"},
        {"nothing", 0, "0000"},
    };
    FakePlayer* ann = Player("Ann", 20, 20);
    for (const Case& c : cases)
        EXPECT_EQ(VarText(Probe("kinds", ann->GetSerial(), c.serial), "s"), c.answers) << c.what;
    CItem* placed = PlacedItem(14, 10, 0, 120);
    EXPECT_EQ(VarText(Probe("kinds", ann->GetSerial(), placed->GetSerial()), "s"), "1010")
        << "a generic graphic without its resources is no generic item";

    // useItem: the item's scripts hear the user; a door toggles by itself.
    CItem* bell = Scripted("usable", 16, 10);
    CNPC* npc = PlacedNpc(17, 10);
    EXPECT_EQ(VarInt(Probe("kinds", npc->GetSerial(), bell->GetSerial()), "after"), 1);
    u32 heard = 0;
    EXPECT_TRUE(ObjVars::GetObject(bell->ScriptAttachments(), "ooruse", heard));
    EXPECT_EQ(heard, npc->GetSerial());
    EXPECT_TRUE(ObjVars::GetObject(bell->ScriptAttachments(), "used", heard));
    CItem* door = PlacedItem(30, 30, 0, kDoorGraphic);
    Probe("kinds", ann->GetSerial(), door->GetSerial());
    EXPECT_NE(door->GetLocation(), Location(30, 30, 0)) << "the door opened";
    // A user that is no mobile uses nothing.
    CItem* other = Scripted("usable", 18, 10);
    Probe("kinds", hairItem->GetSerial(), other->GetSerial());
    EXPECT_FALSE(ObjVars::GetObject(other->ScriptAttachments(), "used", heard));
}

}  // namespace
