// The demo town's scripts run whole on the shipped town: the guide greets, remembers and
// offers its places, the sign names the way to the bank, the wand sends what is chosen to the
// fountain, the bell wakes the lamps, the crier's horn calls out on its own, the way-stone
// points the way chosen from its menu of texts, the healing stone spends its charges on the
// wounded only and the nearer shopkeeper opens its shop to a player who asks to trade;
// the shrine moves karma, the training dummy teaches, the armourer mends, tracking finds the
// meadow's animals, the watchman hails those he sees, the banker keeps gold, the fountain
// counts its coins, the lantern by the bank never decays and the miner's cart digs the vein out.
// Every script the demo ships is also used once as the game uses it: each class on the object
// the town puts it on (else on a player, or on an item at the player's feet), every trigger it
// handles fired with a player as the one acting. A script thread that stops fails, unless it
// is one of the pinned stops: builtins whose world operation is still to be bound. That list
// only shrinks: a pinned stop that no longer happens fails too, to be struck off.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "core/log_sink.h"
#include "core/loop_state.h"
#include "core/packet_reader.h"
#include "script/language/script_class.h"
#include "script/language/trigger_table.h"
#include "script/runtime/builtin_call.h"
#include "script/runtime/script_list.h"
#include "script/runtime/script_manager.h"
#include "server/admin/counselor_queue.h"
#include "server/admin/staff_services.h"
#include "server/area/sector_resources.h"
#include "server/net/requests/client_dispatcher.h"
#include "server/net/speech/speech.h"
#include "server/player/player_use.h"
#include "server/rules/effect_sequence.h"
#include "server/world/items/bulletin_board.h"
#include "server/world/items/container.h"
#include "server/world/items/decay.h"
#include "server/world/items/weapon.h"
#include "server/world/map/map_queries.h"
#include "server/world/map/sector_grid.h"
#include "server/world/mobiles/skill_table.h"
#include "server/world/multis/multi_instance.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player_registry.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/time/timed_callbacks.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/doubles/default_doubles.h"
#include "tests/doubles/server/refusing_staff_desk.h"
#include "tests/doubles/server/staffless_player_life.h"
#include "tests/server/net/net_test_support.h"
#include "tests/server/script_api/builtin_script_fixture.h"
#include "tests/server/world/demo_town_fixture.h"
#include "tests/support/own_process.h"
#include "tests/test_paths.h"

namespace {

// "class builtin": the demo's scripts that still stop on an unbound builtin when used.
const std::set<std::string> kPinnedStops = {};

// The classes the server attaches to the player itself.
bool OnThePlayer(const std::string& cls) {
    return cls.rfind("skill", 0) == 0 || cls == "help" || cls == "punishable" ||
           cls == "crimeaware" || cls == "useristracking" || cls == "jailcheck";
}

// The builtin a log line names as having no handler, or "" for any other line.
std::string UnboundName(const std::string& message) {
    const std::string head = "script builtin '";
    if (message.rfind(head, 0) != 0 || message.find("has no handler bound") == std::string::npos)
        return "";
    return message.substr(head.size(), message.find('\'', head.size()) - head.size());
}

class DemoScripts : public DemoTownTest {
protected:
    void SetUp() override {
        DemoTownTest::SetUp();
        std::string error;
        ASSERT_TRUE(BuildDemoTown(content->placements, serials, &error)) << error;
        saved_ = SetPlayerRegistry(&registry);
        ann = registry.Add("Ann");
        ann->PlaceInWorld(Location(388, 572, 0));
        ConnectInGame(ann, 1 << 22);
        TakeReceivedPackets(ann);
    }
    void TearDown() override {
        EndRegisteredPlayers(registry, saved_);
        DemoTownTest::TearDown();
    }
    CItem* First(int templateId, const char* script) {
        for (u32 s : serials) {
            CItem* item = g_objectManager.FindBySerial(s);
            if (item && item->GetTemplateId() == templateId && HasScript(item, script)) return item;
        }
        return nullptr;
    }
    // The texts of the 0x1C messages Ann read, and whether a packet of the id came.
    std::vector<std::string> Texts(std::vector<u8>* ids = nullptr) {
        std::vector<std::string> out;
        for (const auto& p : TakeReceivedPackets(ann)) {
            if (ids) ids->push_back(p[0]);
            if (p[0] == 0x1C && p.size() > 44) out.push_back(reinterpret_cast<const char*>(&p[44]));
        }
        return out;
    }
    static bool Has(const std::vector<std::string>& texts, const std::string& text) {
        for (const std::string& t : texts)
            if (t == text) return true;
        return false;
    }
    // Ann stands at the place, in the world.
    void MoveAnn(int x, int y, int z) {
        ann->RemoveFromWorld();
        ann->PlaceInWorld(Location(x, y, z));
        TakeReceivedPackets(ann);
    }
    // A pile of gold coins, lying nowhere yet.
    static CItem* Gold(int coins) {
        CItem* pile = g_objectManager.CreateItem(demo_tiles::kGold);
        pile->AddTypeResources(Location(0, 0, 0), coins);
        return pile;
    }
    void Say(CItem* listener, const char* text) {
        ScriptTriggerArgs args;
        args.select = text;
        args.params = {TriggerValue::Obj(ann->GetSerial()), TriggerValue::Str(text)};
        sendTrigger(listener, kTriggerSpeech, args);
    }

    // The object the town attached the class to, or null.
    CItem* TownHost(const std::string& cls) {
        for (u32 s : serials) {
            CItem* item = g_objectManager.FindBySerial(s);
            if (item && HasScript(item, cls.c_str())) return item;
        }
        return nullptr;
    }
    // Fires each handler of the class's chains once (one per distinct argument) on the host,
    // with Ann as the one acting and a pebble as the other object.
    void UseAll(CItem* host, const CScriptClass& cls) {
        const u32 serial = host->GetSerial();
        CItem* pebble = g_objectManager.CreateItem(100);
        pebble->PlaceInWorld(Location(389, 573, 0));
        // A list argument holds what a message's sender puts first: who asks, then a number.
        CScriptList asked;
        asked.Append(kTypeObject, ScriptListValue::Int(static_cast<s32>(ann->GetSerial())));
        asked.Append(kTypeInt, ScriptListValue::Int(1));
        for (int t = 0; t < kTriggerCount; ++t) {
            if (t == kTriggerCreation) continue;  // ran when the class was attached
            std::set<std::pair<std::string, s32>> fired;
            for (const TriggerHandler* h = cls.handlers[t]; h; h = h->next) {
                if (!fired.insert({h->textArg, h->intArg}).second) continue;
                if (g_objectManager.FindBySerial(serial) != host) return;
                const TriggerInfo& info = GetTriggerInfo(t);
                ScriptTriggerArgs args;
                args.select = h->hasArg && !h->textArg.empty() ? h->textArg : "hello";
                args.key = h->intArg;
                int objects = 0;
                for (int p = 0; p < info.paramCount; ++p) {
                    switch (info.params[p].type) {
                        case 'o':
                            args.params.push_back(TriggerValue::Obj(
                                objects++ == 0 ? ann->GetSerial() : pebble->GetSerial()));
                            break;
                        case 'c':
                            args.params.push_back(TriggerValue::Loc(ann->GetLocation()));
                            break;
                        case 's':
                            args.params.push_back(TriggerValue::Str(args.select.c_str()));
                            break;
                        case 'l':
                            args.params.push_back(TriggerValue::List(&asked));
                            break;
                        default:
                            args.params.push_back(TriggerValue::Int(1));
                            break;
                    }
                }
                sendTrigger(host, t, args);
                TakeReceivedPackets(ann);
            }
        }
    }

    std::vector<u32> serials;
    PlacedPlayersRegistry registry;
    FakePlayer* ann = nullptr;

private:
    CPlayerRegistry* saved_ = nullptr;
};

TEST_F(DemoScripts, TheGuideGreetsRemembersAndOffersItsPlaces) {
    CItem* guide = First(10, "townguide");
    ASSERT_NE(guide, nullptr);
    Say(guide, "hello");
    std::vector<std::string> heard = Texts();
    EXPECT_TRUE(Has(heard, "Well met, traveller!"));
    EXPECT_TRUE(Has(heard, "I shall remember thy face."));
    Say(guide, "hello again");
    EXPECT_TRUE(Has(Texts(), "Welcome back, friend."));
    std::vector<u8> ids;
    Say(guide, "what places are there");
    Texts(&ids);
    EXPECT_NE(std::find(ids.begin(), ids.end(), 0x7C), ids.end()) << "the menu of places";
}

TEST_F(DemoScripts, TheSignNamesTheWayToTheBank) {
    CItem* sign = First(1001, "townsign");
    ASSERT_NE(sign, nullptr);
    ScriptTriggerArgs args;
    args.params = {TriggerValue::Obj(ann->GetSerial())};
    sendTrigger(sign, kTriggerLookedAt, args);
    EXPECT_TRUE(Has(Texts(), "The bank is just a short way, to the north."));
}

// The meadow path's signposts name its places from where the looker stands: the near ones as a
// few paces away, the far ones by their paces and their way. Every signpost tells of all four.
TEST_F(DemoScripts, TheMeadowSignpostsTellThePathsPlacesAndTheirWays) {
    int signposts = 0;
    for (u32 s : serials) {
        CItem* item = g_objectManager.FindBySerial(s);
        if (!item || item->GetTemplateId() != 1190) continue;
        ++signposts;
        EXPECT_TRUE(HasScript(item, "meadowsign"));
    }
    EXPECT_EQ(signposts, 3);
    CItem* signpost = First(1190, "meadowsign");
    ASSERT_NE(signpost, nullptr);
    struct Case {
        Location at;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        // At the end of the arm to the orcs' camp.
        {Location(412, 621, 2),
         {"The meadow path.", "The town's south gate: 27 paces to the northwest.",
          "The ruin, where the young wolf roams: 41 paces to the west.",
          "The wolves' rocks: a few paces away.", "The orcs' camp: a few paces away."}},
        // Just past the south gate.
        {Location(390, 595, 4),
         {"The meadow path.", "The town's south gate: a few paces away.",
          "The ruin, where the young wolf roams: 20 paces to the southwest.",
          "The wolves' rocks: 19 paces to the southeast.",
          "The orcs' camp: 30 paces to the southeast."}},
    };
    for (const Case& c : cases) {
        MoveAnn(c.at.x, c.at.y, c.at.z);
        ScriptTriggerArgs args;
        args.params = {TriggerValue::Obj(ann->GetSerial())};
        sendTrigger(signpost, kTriggerLookedAt, args);
        EXPECT_EQ(Texts(), c.told) << c.at.x << "," << c.at.y;
    }
}

TEST_F(DemoScripts, TheWandTheBellAndTheCrier) {
    CItem* wand = First(1014, "wand");
    ASSERT_NE(wand, nullptr);
    TriggerArgs use;
    use.serial = ann->GetSerial();
    GetTriggerServices().SendTrigger(wand, kTriggerUse, use);
    std::vector<u8> ids;
    Texts(&ids);
    EXPECT_NE(std::find(ids.begin(), ids.end(), 0x6C), ids.end()) << "a target cursor";
    // Ann's client answers with a pebble: the wand sends it to the fountain.
    CItem* pebble = g_objectManager.CreateItem(100);
    pebble->PlaceInWorld(Location(389, 574, 0));
    ScriptTriggerArgs target;
    target.params = {TriggerValue::Obj(ann->GetSerial()), TriggerValue::Obj(pebble->GetSerial())};
    sendTrigger(wand, kTriggerTargetObj, target);
    EXPECT_EQ(pebble->GetLocation().x, 390);
    EXPECT_EQ(pebble->GetLocation().y, 575);
    // A cancelled cursor (Escape: no object, no place) sends nothing, not the one who cancelled,
    // and says nothing.
    MoveAnn(388, 573, 0);
    Texts();
    const u32 w = wand->GetSerial();
    const std::vector<u8> cancel = {0x6C, 0, u8(w >> 24), u8(w >> 16), u8(w >> 8), u8(w), 0, 0, 0,
                                    0,    0, 0xFF,        0xFF,        0xFF,       0xFF,  0, 0, 0,
                                    0};
    PacketReader reader(cancel.data(), cancel.size(), 1);
    DispatchClientPacket(*ann, 0x6C, reader);
    EXPECT_EQ(ann->GetLocation(), Location(388, 573, 0)) << "the cancel sent Ann away";
    EXPECT_EQ(Texts(), std::vector<std::string>{});

    CItem* bell = First(1015, "bell");
    ASSERT_NE(bell, nullptr);
    GetTriggerServices().SendTrigger(bell, kTriggerUse, use);
    int lit = 0;
    for (u32 s : serials) {
        CItem* lamp = g_objectManager.FindBySerial(s);
        if (!lamp || !HasScript(lamp, "lamppost")) continue;
        CScriptInstance* in = ObjScripts::FindClassNamed(lamp->ScriptAttachments(), "lamppost");
        lit += in->Member(in->GetClass()->members.Find("lit")).i;
    }
    EXPECT_EQ(lit, 4) << "the bell woke the four lamps";

    ASSERT_NE(First(1016, "crier"), nullptr);
    Texts();
    bool called = false;
    for (int pulse = 0; pulse < 121 && !called; ++pulse) {
        RunAllCallbacks();
        called = Has(Texts(), "Hear ye! The market is open until dusk!");
    }
    EXPECT_TRUE(called) << "the crier calls within its period";
}

// The way-stone asks a player the way as a menu of texts (its first entry has no picture, so
// the client shows the list of texts), and nothing else at the same time. The client's answer
// (0x7D) names the entry chosen: the stone tells the way from where the player stands, in
// paces and the direction; a list closed without a choice asks nothing more.
TEST_F(DemoScripts, TheWayStoneAsksItsMenuOfTextsAndPointsTheWay) {
    CItem* stone = First(1050, "waystone");
    ASSERT_NE(stone, nullptr);
    TriggerArgs use;
    use.serial = ann->GetSerial();
    GetTriggerServices().SendTrigger(stone, kTriggerUse, use);
    int menus = 0;
    for (const auto& p : TakeReceivedPackets(ann)) {
        EXPECT_NE(p[0], 0xAB) << "no text query beside the menu";
        if (p[0] != 0x7C) continue;
        ++menus;
        // u32 serial, u16 menu id, u8 title length, the title, u8 count, then the first entry.
        ASSERT_GT(p.size(), 12u);
        EXPECT_EQ(p[7] << 8 | p[8], 50);
        const size_t first = 10 + p[9];
        ASSERT_GT(p.size(), first + 3);
        EXPECT_EQ(p[first], 3) << "three ways";
        EXPECT_EQ(p[first + 1] << 8 | p[first + 2], 0) << "no picture: a list of texts";
    }
    EXPECT_EQ(menus, 1);

    // Ann at (388, 572), just south of the stone. Answers: entry (1-based, 0 none) and value.
    const auto answer = [&](int entry, int value) {
        const u32 serial = stone->GetSerial();
        const std::vector<u8> bytes = {0x7D,         u8(serial >> 24), u8(serial >> 16),
                                       u8(serial >> 8), u8(serial),  0, 50, 0, u8(entry), 0,
                                       u8(value),    0,             0};
        PacketReader reader(bytes.data(), bytes.size(), 1);
        DispatchClientPacket(*ann, 0x7D, reader);
        return Texts();
    };
    struct Case {
        int entry, value;
        std::vector<std::string> told;
    } cases[] = {
        {1, 0, {"The inn lies 15 paces to the southwest."}},
        {2, 1, {"The smithy lies 14 paces to the northwest."}},
        {3, 2, {"The well lies 2 paces to the east."}},
        {0, 0, {}},  // closed without a choice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(answer(c.entry, c.value), c.told);
    }
}

// The healing stone heals whoever needs it and spends a charge for it; one who is not hurt is
// told so and the stone keeps its charge for the wounded. Used as a player uses it (the use
// routine, its reach and its triggers).
TEST_F(DemoScripts, TheHealingStoneSpendsItsChargesOnTheWoundedOnly) {
    CItem* stone = First(1003, "healstone");
    ASSERT_NE(stone, nullptr);
    CScriptInstance* in = ObjScripts::FindClassNamed(stone->ScriptAttachments(), "healstone");
    ASSERT_NE(in, nullptr);
    const auto charges = [&] { return in->Member(in->GetClass()->members.Find("charges")).i; };
    const Location at = stone->GetLocation();
    MoveAnn(at.x + 1, at.y, 0);
    ann->SetMaxHits(40);
    struct Case {
        const char* what;
        int hits, healed, charges;
        std::vector<std::string> told;
    } cases[] = {
        {"not hurt", 40, 40, 3,
         {"You are not hurt: the stone keeps its warmth for the wounded."}},
        {"wounded", 10, 30, 2, {"The stone's warmth closes your wounds.", "Charges left: 2"}},
        {"a scratch", 39, 40, 1, {"The stone's warmth closes your wounds.", "Charges left: 1"}},
        {"whole again", 40, 40, 1,
         {"You are not hurt: the stone keeps its warmth for the wounded."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ann->SetCurHits(c.hits);
        Texts();
        UseObject(ann, ann->GetSerial(), ann->GetLocation(), stone, 0);
        EXPECT_EQ(Texts(), c.told);
        EXPECT_EQ(ann->GetCurHits(), c.healed);
        EXPECT_EQ(charges(), c.charges);
    }
}

// Both shops listen to what is said around them; a word of trade, yelled so that both hear
// it, opens the shop of the nearer one only (Ann stands nine tiles from the smith and ten
// from the provisioner), and other talk opens none.
TEST_F(DemoScripts, AWordOfTradeOpensTheNearerShop) {
    CItem* smith = First(1040, "shopkeeper");
    CItem* provisioner = First(1041, "shopkeeper");
    ASSERT_NE(smith, nullptr);
    ASSERT_NE(provisioner, nullptr);
    const auto opened = [&](const char* text) {
        g_objectManager.SendSpeechTrigger(ann, ann->GetLocation(), text, kYellRange);
        std::vector<u32> shops;
        for (const auto& p : TakeReceivedPackets(ann))
            // 0x24: u32 serial, u16 gump (0x30 the shop).
            if (p[0] == 0x24 && p.size() >= 7 && (p[5] << 8 | p[6]) == 0x30)
                shops.push_back(u32(p[1]) << 24 | u32(p[2]) << 16 | u32(p[3]) << 8 | p[4]);
        return shops;
    };
    EXPECT_TRUE(opened("fine weather today").empty());
    EXPECT_EQ(opened("I would BUY a blade"), std::vector<u32>{smith->GetSerial()});
    EXPECT_EQ(opened("let us trade"), std::vector<u32>{smith->GetSerial()});
}

// A dying character's shroud tells the ghost the way to the shrine once it walks, and the
// town's sign names it too. The ghost is told to come closer from afar and is resurrected
// beside it (the out-of-reach use, which the dead still have); the living only hear what it
// is for.
TEST_F(DemoScripts, TheShrineBringsAGhostBackAndTheWayToItIsTold) {
    const std::string way =
        "Thou art a ghost: touch the shrine on the town square's south side to live again.";
    CItem* shrine = First(1060, "shrine");
    ASSERT_NE(shrine, nullptr);
    const Location at = shrine->GetLocation();
    const auto use = [&](int dx, int dy) {
        ann->RemoveFromWorld();
        ann->PlaceInWorld(Location(at.x + dx, at.y + dy, 0));
        Texts();
        ann->calls.clear();
        UseObject(ann, ann->GetSerial(), ann->GetLocation(), shrine, 0);
        return Texts();
    };
    EXPECT_TRUE(Has(use(-1, -1), "A ghost who touches this shrine lives again."));
    EXPECT_TRUE(ann->calls.empty()) << "the living are not resurrected";

    ann->Kill(nullptr, 1);
    ASSERT_TRUE(ann->IsGhost());
    // The shroud's line waits while the death screen shows (the client says "You are dead."
    // there), looking again each second, and comes once the ghost walks.
    CItem* robe = ann->GetLayer(22);
    ASSERT_NE(robe, nullptr);
    ScriptTriggerArgs look;
    look.key = 1;
    EXPECT_FALSE(Has(Texts(), way)) << "told before the death screen was answered";
    sendTrigger(robe, kTriggerCallback, look);
    EXPECT_FALSE(Has(Texts(), way)) << "told while the death screen still shows";
    // The death screen answered: the ghost walks.
    ann->SetMobFlag(kMobFrozen, false);
    sendTrigger(robe, kTriggerCallback, look);
    EXPECT_TRUE(Has(Texts(), way)) << "the journal keeps the way to the shrine";
    EXPECT_TRUE(Has(use(-4, 0), "Come closer to the shrine."));
    EXPECT_TRUE(ann->calls.empty());
    const std::vector<std::string> told = use(0, -2);
    EXPECT_EQ(ann->calls, std::vector<std::string>{"resurrect 1"});
    EXPECT_TRUE(Has(told, "The shrine's light fills thee, and thou livest again."));
    EXPECT_FALSE(Has(told, "I am dead and cannot do that.")) << "the shrine ends the use";

    CItem* sign = First(1001, "townsign");
    ASSERT_NE(sign, nullptr);
    ScriptTriggerArgs looked;
    looked.params = {TriggerValue::Obj(ann->GetSerial())};
    sendTrigger(sign, kTriggerLookedAt, looked);
    bool named = false;
    for (const std::string& t : Texts())
        named = named || t.find("shrine on the square's south side") != std::string::npos;
    EXPECT_TRUE(named) << "the sign names the shrine";
}

// The trapped chest by the smithy burns the first to open it inside a sequence of effects: a
// victim the blow kills still sees the fire and lightning go out framed, and the world's
// effects are not held back after it. The victim is Ann, opening it as a player does, then an
// NPC that Ann watches.
TEST_F(DemoScripts, TheTrappedChestsSequenceGoesOutWhenTheBlowKills) {
    CItem* chest = First(1061, "trappedchest");
    ASSERT_NE(chest, nullptr);
    const Location at = chest->GetLocation();
    // The ids of the effects and sequence markers Ann received.
    const auto effects = [&] {
        std::string out;
        for (const auto& p : TakeReceivedPackets(ann))
            if (p[0] == 0x70 || p[0] == 0x7B) out += ToHex({p[0]}) + " ";
        return out;
    };
    MoveAnn(at.x, at.y + 1, 0);
    ann->SetCurHits(3);
    UseObject(ann, ann->GetSerial(), ann->GetLocation(), chest, 0);
    EXPECT_TRUE(ann->IsGhost());
    EXPECT_FALSE(g_effectSequence.IsOpen());
    EXPECT_EQ(effects(), "7B 70 70 7B ");

    // Armed again, as its callback does two minutes on.
    ScriptTriggerArgs rearm;
    rearm.key = 1;
    sendTrigger(chest, kTriggerCallback, rearm);
    auto* npc = new CNPC;
    npc->SetBodyType(400);
    npc->SetMaxHits(3);
    npc->SetCurHits(3);
    npc->PlaceInWorld(Location(at.x + 1, at.y, 0));
    TakeReceivedPackets(ann);
    ScriptTriggerArgs used;
    used.params = {TriggerValue::Obj(npc->GetSerial())};
    sendTrigger(chest, kTriggerUse, used);
    EXPECT_FALSE(g_effectSequence.IsOpen());
    EXPECT_EQ(effects(), "7B 70 70 7B ");
}

// A stop on a builtin with no handler is logged once for the process's life, naming the first
// class that meets it: the test starts as the game does, in a process of its own.
TEST_F(DemoScripts, NoDemoScriptStopsBeyondThePinnedBuiltins) {
    InAProcessOfItsOwn([&] {
        std::set<std::string> stops;
        std::vector<std::string> otherErrors;
        for (const std::string& name : ContentScriptClasses(kContentDir)) {
            LogCapture log;
            CItem* host = TownHost(name);
            if (!host && OnThePlayer(name)) host = ann;
            if (!host) {
                host = g_objectManager.CreateItem(3702);
                host->PlaceInWorld(Location(388, 573, 0));
            }
            if (!HasScript(host, name.c_str())) AttachScript(host, name.c_str(), 1);
            const CScriptClass* cls = GetScriptManager().FindClass(name.c_str());
            ASSERT_NE(cls, nullptr) << name;
            if (g_objectManager.FindBySerial(host->GetSerial()) == host) UseAll(host, *cls);
            for (const LogRecord& r : log.Entries()) {
                if (r.severity != "error") continue;
                const std::string builtin = UnboundName(r.message);
                if (!builtin.empty())
                    stops.insert(name + " " + builtin);
                else if (r.source == "script")
                    otherErrors.push_back(name + ": " + r.message);
            }
            if (host == ann && HasScript(ann, name.c_str())) DetachScript(ann, name.c_str());
        }
        std::string added, gone;
        for (const std::string& s : stops)
            if (!kPinnedStops.count(s)) added += "\n  " + s;
        for (const std::string& s : kPinnedStops)
            if (!stops.count(s)) gone += "\n  " + s;
        EXPECT_EQ(added, "") << "demo scripts stopping on a builtin not bound";
        EXPECT_EQ(gone, "") << "pinned stops that no longer happen: strike them off the list";
        EXPECT_TRUE(otherErrors.empty()) << ::testing::PrintToString(otherErrors);
    });
}

// A click on each of the square's things names it for what it is: no stone or horn borrows
// the name of a sign.
TEST_F(DemoScripts, EveryThingOfTheSquareIsNamedForWhatItIs) {
    const std::vector<std::pair<int, std::string>> named = {
        {1001, "signpost"},     {1003, "healing stone"},
        {1050, "way-stone"},    {1060, "resurrection shrine"},
        {1016, "crier's horn"}, {1014, "wand"},
        {1015, "bell"},         {1007, "baker's sign"},
        {1177, "help stone"},
    };
    for (const auto& [templateId, name] : named) {
        CItem* thing = nullptr;
        for (u32 s : serials) {
            CItem* item = g_objectManager.FindBySerial(s);
            if (item && item->GetTemplateId() == templateId) thing = item;
        }
        ASSERT_NE(thing, nullptr) << templateId;
        const char* shown = thing->GetName(0);
        EXPECT_EQ(std::string(shown ? shown : ""), name) << templateId;
    }
}

// The demo's skill table, for the scripts of the skills.
class DemoSkillScripts : public DemoScripts {
protected:
    void SetUp() override {
        DemoScripts::SetUp();
        std::ifstream in(std::string(TestSourceDir()) + "/content/skills.txt");
        std::stringstream text;
        text << in.rdbuf();
        ASSERT_EQ(g_skillTable.LoadFromText(text.str()), 46);
    }
    void TearDown() override {
        g_skillTable.LoadFromText("");
        DemoScripts::TearDown();
    }
};

// The shrine moves karma a step toward good and says where one stands; the training dummy
// tests the striker's tactics and teaches the players watching.
TEST_F(DemoSkillScripts, TheShrineAndTheTrainingDummy) {
    CItem* shrine = First(1060, "shrine");
    CItem* dummy = First(1062, "trainingdummy");
    ASSERT_NE(shrine, nullptr);
    ASSERT_NE(dummy, nullptr);
    TriggerArgs use;
    use.serial = ann->GetSerial();
    ann->SetKarma(0);
    GetTriggerServices().SendTrigger(shrine, kTriggerUse, use);
    EXPECT_EQ(ann->GetKarma(), 50);
    std::vector<std::string> heard = Texts();
    EXPECT_TRUE(Has(heard, "You have gained a lot of karma."));
    EXPECT_TRUE(Has(heard, "The shrine is silent: you are neither good nor wicked."));
    ann->SetKarma(6000);
    GetTriggerServices().SendTrigger(shrine, kTriggerUse, use);
    EXPECT_EQ(ann->GetKarma(), 6000) << "already past the shrine's good";
    EXPECT_TRUE(Has(Texts(), "The shrine glows warmly: you are held in the highest regard."));

    // Bob stands beside Ann and faces her: he practises what she does.
    FakePlayer* bob = registry.Add("Bob");
    const Location at = ann->GetLocation();
    bob->PlaceInWorld(Location(at.x + 1, at.y, 0));
    bob->SetDirection(6);
    ConnectInGame(bob, 1 << 22);
    ann->SetSkill(27, 500);
    bob->SetSkill(27, 0);
    GetTriggerServices().SendTrigger(dummy, kTriggerUse, use);
    heard = Texts();
    EXPECT_TRUE(Has(heard, "You land a clean blow on the dummy.") ||
                Has(heard, "Your blow glances off the dummy."));
    EXPECT_GE(bob->GetSkillRepeatCount(27), 1);
}

// Say "repair" by the armourer, show him a worn sword: two coins a point of wear, and it is
// whole; without the coin he names his price and mends nothing.
TEST_F(DemoScripts, TheArmourerMendsAWeaponForCoin) {
    CItem* armourer = First(14, "armourer");
    ASSERT_NE(armourer, nullptr);
    CItem* pack = g_objectManager.CreateItem(3701);
    ASSERT_NE(pack, nullptr);
    ASSERT_TRUE(pack->EquipOn(ann, 21));
    CItem* coins = g_objectManager.CreateItem(3821);
    coins->AddTypeResources(ann->GetLocation(), 25);
    ASSERT_TRUE(coins->AddToContainer(pack, Location(-1, -1, 0)));
    CItem* made = g_objectManager.CreateWeapon(3937);
    ASSERT_NE(made, nullptr);
    CWeapon* sword = made->AsWeapon();
    sword->PlaceInWorld(Location(ann->GetLocation().x, ann->GetLocation().y + 1, 0));
    sword->SetMaxHitPoints(20);
    sword->SetHitPoints(5);

    std::vector<u8> ids;
    Say(armourer, "I need a repair");
    Texts(&ids);
    EXPECT_NE(std::count(ids.begin(), ids.end(), 0x6C), 0) << "a target cursor";
    ScriptTriggerArgs shown;
    shown.params = {TriggerValue::Obj(ann->GetSerial()), TriggerValue::Obj(sword->GetSerial())};
    sendTrigger(armourer, kTriggerTargetObj, shown);
    EXPECT_EQ(sword->GetHitPoints(), 5) << "30 gold, and Ann has 25";
    EXPECT_EQ(ann->CountCarried(3821), 25);

    sword->SetHitPoints(10);
    sendTrigger(armourer, kTriggerTargetObj, shown);
    EXPECT_EQ(sword->GetHitPoints(), 20);
    EXPECT_EQ(ann->CountCarried(3821), 5);
    EXPECT_EQ(static_cast<CMobile*>(armourer)->CountCarried(3821) >= 20, true);
    sendTrigger(armourer, kTriggerTargetObj, shown);
    EXPECT_EQ(ann->CountCarried(3821), 5) << "nothing to mend, nothing paid";
}

// The tracking skill's script: the kind menu, the creatures of the kind chosen (the wolves and
// the deer of the meadow are animals), a trail picked; a cancel ends it.
TEST_F(DemoSkillScripts, TrackingFindsTheMeadowsAnimals) {
    ann->SetSkill(38, 500);
    auto message = [&](const char* name) {
        ScriptTriggerArgs args;
        args.select = name;
        args.params = {TriggerValue::Obj(ann->GetSerial())};
        sendTrigger(ann, kTriggerMessage, args);
    };
    auto choose = [&](int menu, int index, int graphic) {
        ScriptTriggerArgs args;
        args.key = menu;
        args.params = {TriggerValue::Obj(ann->GetSerial()), TriggerValue::Int(index),
                       TriggerValue::Int(graphic), TriggerValue::Int(0)};
        sendTrigger(ann, kTriggerTypeSelected, args);
    };
    // The menus Ann got: (id, entry count).
    auto menus = [&] {
        std::vector<std::pair<int, int>> out;
        for (const auto& p : TakeReceivedPackets(ann)) {
            if (p[0] != 0x7C) continue;
            const size_t entries = 10 + p[9];
            out.push_back({p[7] << 8 | p[8], p[entries]});
        }
        return out;
    };
    ASSERT_EQ(AttachScript(ann, "useristracking", 1), nullptr);
    message("useSkill");
    EXPECT_EQ(menus(), (std::vector<std::pair<int, int>>{{40, 3}}));
    choose(40, 1, 8482);
    const auto offered = menus();
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].first, 41);
    EXPECT_GE(offered[0].second, 6) << "four deer and two wolves at least";
    choose(41, 1, 0);
    EXPECT_FALSE(HasScript(ann, "useristracking")) << "tracking ended";

    ASSERT_EQ(AttachScript(ann, "useristracking", 1), nullptr);
    message("useSkill");
    choose(40, 0, 0);  // cancelled
    for (int pulse = 0; pulse < 2; ++pulse)
        RunAllCallbacks();
    EXPECT_FALSE(HasScript(ann, "useristracking"));
}

// The watchman in the tower by the east road hails by name whoever comes near where he can
// see them: through the windows to the east, never through the solid south wall, never a
// hidden one.
TEST_F(DemoScripts, TheWatchmanHailsThoseHeSees) {
    CItem* watchman = First(1170, "watchtower");
    ASSERT_NE(watchman, nullptr);
    const Location post = watchman->GetWorldLocation();
    const auto comes = [&](int dx, int dy) {
        MoveAnn(post.x + dx, post.y + dy, g_worldMap.GetElevation(post.x + dx, post.y + dy));
        ScriptTriggerArgs args;
        args.key = 7;
        args.params = {TriggerValue::Obj(ann->GetSerial())};
        sendTrigger(watchman, kTriggerEnterRange, args);
        return Texts();
    };
    ann->loggedIn = true;
    const std::string hail = "Halt, Ann! The east road is watched.";
    EXPECT_TRUE(Has(comes(7, 0), hail)) << "seen through the east windows";
    EXPECT_TRUE(comes(0, 7).empty()) << "the south wall hides the road";
    ann->SetHidden(true);
    EXPECT_TRUE(comes(7, 0).empty()) << "hidden";
    ann->SetHidden(false);
    ann->loggedIn = false;
    EXPECT_TRUE(comes(6, 1).empty()) << "no one in the game";
}

// The banker keeps a customer's gold: "deposit" takes what the customer carries, "balance"
// tells it, "withdraw 12" pays twelve into the pack.
TEST_F(DemoScripts, TheBankerKeepsGold) {
    CItem* banker = First(1171, "banker");
    ASSERT_NE(banker, nullptr);
    const Location at = banker->GetWorldLocation();
    MoveAnn(at.x, at.y + 1, at.z);
    CItem* pack = g_objectManager.CreateItem(demo_tiles::kBackpack);
    ASSERT_TRUE(pack->EquipOn(ann, 21));
    ASSERT_TRUE(Gold(30)->AddToContainer(pack, Location(1, 1, 0)));
    Say(banker, "balance");
    EXPECT_TRUE(Has(Texts(), "Thy bank holds 0 gold."));
    Say(banker, "I deposit my coins");
    EXPECT_TRUE(Has(Texts(), "Thy bank holds 30 gold now."));
    EXPECT_EQ(pack->AsContainer()->CountAmount(demo_tiles::kGold), 0);
    Say(banker, "withdraw 12");
    EXPECT_TRUE(Has(Texts(), "Here is thy gold. Thy bank holds 18 more."));
    EXPECT_EQ(pack->AsContainer()->CountAmount(demo_tiles::kGold), 12);
    Say(banker, "withdraw");
    EXPECT_TRUE(Has(Texts(), "Say how much: withdraw 50."));
    Say(banker, "withdraw 100");
    EXPECT_TRUE(Has(Texts(), "Here is thy gold. Thy bank holds 0 more."));
    Say(banker, "withdraw 5");
    EXPECT_TRUE(Has(Texts(), "Thy bank holds no gold to give."));
    EXPECT_EQ(pack->AsContainer()->CountAmount(demo_tiles::kGold), 30);
}

// The fountain counts the coins thrown onto its spot; the lantern beside it never decays.
TEST_F(DemoScripts, TheFountainCountsItsCoinsAndTheLanternNeverDecays) {
    CItem* fountain = First(1172, "fountain");
    CItem* lantern = First(1173, "lantern");
    ASSERT_NE(fountain, nullptr);
    ASSERT_NE(lantern, nullptr);
    EXPECT_EQ(lantern->GetDecayCount(), kNeverDecays);
    const Location at = fountain->GetWorldLocation();
    MoveAnn(at.x, at.y + 1, at.z);
    ASSERT_EQ(sendTrigger(fountain, kTriggerUse,
                          ScriptTriggerArgs{{TriggerValue::Obj(ann->GetSerial())}}),
              1);
    EXPECT_TRUE(Has(Texts(), "The basin is empty. Throw in a coin for luck."));
    Gold(3)->PlaceInWorld(at);
    Gold(4)->PlaceInWorld(Location(at.x, at.y, at.z + 2));
    Gold(9)->PlaceInWorld(Location(at.x + 1, at.y, at.z));  // beside the basin
    sendTrigger(fountain, kTriggerUse, ScriptTriggerArgs{{TriggerValue::Obj(ann->GetSerial())}});
    EXPECT_TRUE(Has(Texts(), "7 coins glitter in the water."));
}

// The miner's cart takes the vein's ore one at a time until the vein is worked out.
TEST_F(DemoScripts, TheMinersCartDigsTheVeinOut) {
    RebuildSectorResources();
    CItem* cart = First(1174, "orecart");
    ASSERT_NE(cart, nullptr);
    const Location at = cart->GetWorldLocation();
    MoveAnn(at.x, at.y + 1, at.z);
    const auto use = [&] {
        sendTrigger(cart, kTriggerUse, ScriptTriggerArgs{{TriggerValue::Obj(ann->GetSerial())}});
        return Texts();
    };
    EXPECT_TRUE(Has(use(), "The cart holds 1 ore."));
    std::vector<std::string> last;
    for (int i = 0; i < 40 && !Has(last, "The vein is worked out for now."); ++i)
        last = use();
    EXPECT_TRUE(Has(last, "The vein is worked out for now."));
    // What the cell's ground held is in the cart now, and the cart still stands where it was.
    s32 held = 0;
    ResourceEntry::GetAmount(
        cart->FindResource(GetResourceTypes().FindNumber("ore"), kResourceHeld), 2, held);
    EXPECT_GE(held, 20);
    EXPECT_EQ(cart->GetWorldLocation(), at);
    const ObjectSwitchGuard allow(ObjectSwitch::kSectorResourcesDeleteAllowed, true);
    SettleAndDeleteSectorResources();
}

// "board": the crier names the nearest notice board and posts its first notice afresh.
TEST_F(DemoScripts, TheCrierPointsToTheNearestBoardAndRenewsItsFirstNotice) {
    CItem* crier = TownHost("crier");
    ASSERT_NE(crier, nullptr);
    CBulletinBoard* board = CBulletinBoard::FindClosest(crier->GetWorldLocation());
    ASSERT_NE(board, nullptr);
    const Location where = board->GetWorldLocation();
    Say(crier, "where is the board?");
    const std::string named = "The notice board stands at " + std::to_string(where.x) + ", " +
                              std::to_string(where.y) + ".";
    EXPECT_TRUE(Has(Texts(), named)) << named;

    CItem* notice = g_objectManager.CreateItem(kMessageGraphic);
    ASSERT_TRUE(notice->AddToContainer(board, Location(1, 1, 0)));
    SetLoopTime(987654);
    Say(crier, "the board");
    EXPECT_TRUE(Has(Texts(), "Its first notice is posted afresh, for all to read today!"));
    s32 msgTime = 0;
    EXPECT_TRUE(ObjVars::GetInt(notice->ScriptAttachments(), "msgTime", msgTime));
    EXPECT_EQ(msgTime, 987654);
    EXPECT_TRUE(ObjVars::Has(notice->ScriptAttachments(), "postTime", kTypeInt));
    SetLoopTime(0);
}

// The help stone puts the one who touches it in the counselors' queue, once however often it is
// touched, and says so.
TEST_F(DemoScripts, TheHelpStoneQueuesOneCallForHelp) {
    InstallStaffServices();
    g_counselorQueue.Clear();
    CItem* stone = First(1177, "helpstone");
    ASSERT_NE(stone, nullptr);
    TriggerArgs use;
    use.serial = ann->GetSerial();
    for (int touch = 0; touch < 2; ++touch) {
        GetTriggerServices().SendTrigger(stone, kTriggerUse, use);
        EXPECT_TRUE(
            Has(Texts(), "Your call for help is in the counselors' queue. Someone will come."));
        EXPECT_EQ(g_counselorQueue.GetEntryCount(), 1) << "touch " << touch;
    }
    EXPECT_NE(g_counselorQueue.Find(ann->GetSerial()), nullptr);
    g_counselorQueue.Clear();
    SetStaffDesk(&doubles::Current<RefusingStaffDesk>());
    SetPlayerLifeServices(&doubles::Current<StafflessPlayerLife>());
}

// A jailed player stays in the yard: whatever carries it off, the jail's check puts it back at
// the yard's first cell within ten seconds, or as it comes back into the game, and tells it
// why. Released, it goes where it likes.
TEST_F(DemoScripts, TheJailKeepsItsPrisonerInTheYardUntilReleased) {
    InstallStaffServices();
    g_counselorQueue.Clear();
    FakePlayer* cy = registry.Add("Cy");
    cy->PlaceInWorld(Location(390, 572, 0));
    cy->SetFlagWord(kPlayerCounselor);
    g_counselorQueue.AddRequest(ann->GetSerial(), ann->GetRealName(), 0, "stuck");
    CounselorCommand(*cy, ".next");
    LogCapture log;
    CounselorCommand(*cy, ".jail");
    ASSERT_TRUE(HasScript(ann, "jailcheck"));
    Location firstCell;
    ASSERT_TRUE(FindNamedLocation("jail1", firstCell));
    const auto at = [&](int x, int y) {
        const Location l = ann->GetWorldLocation();
        return l.x == x && l.y == y;
    };
    const auto cells = JailCells();
    EXPECT_TRUE(std::any_of(cells.begin(), cells.end(), [&](const Location& c) {
        return at(c.x, c.y);
    }));
    const char* told = "You are jailed: stay in the yard until a counselor releases you.";
    struct Escape {
        const char* what;
        bool online;  // back into the game: looked at at once
    } const escapes[] = {{"carried off", false}, {"back into the game", true}};
    for (const Escape& e : escapes) {
        SCOPED_TRACE(e.what);
        MoveAnn(388, 572, 0);
        if (e.online) GetTriggerServices().SendTrigger(ann, kTriggerOnline, TriggerArgs{});
        int pulses = 0;
        while (!at(firstCell.x, firstCell.y) && pulses++ < 41)
            RunAllCallbacks();
        EXPECT_TRUE(at(firstCell.x, firstCell.y));
        if (e.online) {
            EXPECT_EQ(pulses, 0);
        }
        EXPECT_TRUE(Has(Texts(), told));
        // Within the yard it is left where it stands.
        MoveAnn(firstCell.x + 3, firstCell.y + 2, 0);
        for (int pulse = 0; pulse < 41; ++pulse)
            RunAllCallbacks();
        EXPECT_TRUE(at(firstCell.x + 3, firstCell.y + 2));
    }
    CounselorCommand(*cy, ".release eldermere");
    EXPECT_FALSE(HasScript(ann, "jailcheck"));
    MoveAnn(388, 572, 0);
    for (int pulse = 0; pulse < 82; ++pulse)
        RunAllCallbacks();
    EXPECT_TRUE(at(388, 572)) << "released, it goes free";
    EXPECT_FALSE(Has(Texts(), told));
    for (const LogRecord& r : log.Entries())
        EXPECT_NE(r.severity, "error") << r.source << ": " << r.message;
    g_counselorQueue.Clear();
    SetStaffDesk(&doubles::Current<RefusingStaffDesk>());
    SetPlayerLifeServices(&doubles::Current<StafflessPlayerLife>());
}

// The orcs of the meadow's camp mutter now and then while someone is near, in words of their own
// tongue: lower-case syllables, a space between some of them.
TEST_F(DemoScripts, TheOrcsMutterInTheirOwnTongue) {
    std::vector<CItem*> orcs;
    for (u32 s : serials) {
        CItem* item = g_objectManager.FindBySerial(s);
        if (item && item->GetTemplateId() == 700 && HasScript(item, "orc")) orcs.push_back(item);
    }
    ASSERT_EQ(orcs.size(), 2u);
    const Location camp = orcs[0]->GetWorldLocation();
    MoveAnn(camp.x - 2, camp.y, camp.z);
    ann->loggedIn = true;
    // Ann steps within their range, as the world's step tells them.
    for (CItem* orc : orcs) {
        ScriptTriggerArgs near;
        near.key = 10;
        near.params = {TriggerValue::Obj(ann->GetSerial())};
        sendTrigger(orc, kTriggerEnterRange, near);
    }
    std::vector<std::string> heard;
    for (int pulse = 0; pulse < 121 && heard.size() < 2; ++pulse) {
        RunAllCallbacks();
        for (const std::string& text : Texts())
            heard.push_back(text);
    }
    ASSERT_EQ(heard.size(), 2u) << "each orc mutters within two minutes";
    for (const std::string& words : heard) {
        ASSERT_FALSE(words.empty());
        EXPECT_NE(words.front(), ' ');
        for (char c : words)
            EXPECT_TRUE((c >= 'a' && c <= 'z') || c == ' ') << words;
    }
    // With no one left to hear them they fall silent and stop counting.
    ann->loggedIn = false;
    for (int pulse = 0; pulse < 121; ++pulse)
        RunAllCallbacks();
    for (CItem* orc : orcs)
        EXPECT_FALSE(HasCallback(orc->TimedCallbacks(), 5, 1));
}

// The deed in the chest by the square asks where the cottage shall stand with the multi cursor
// (the client shows cottage 1 under the pointer); a place where it fits gets the cottage and
// spends the deed, one where it does not keeps the deed.
TEST_F(DemoScripts, AHouseDeedShowsTheCottageBuildsItWhereItFitsAndKeepsItsCancel) {
    CItem* deed = nullptr;
    for (u32 s : serials) {
        CItem* chest = g_objectManager.FindBySerial(s);
        if (!chest || chest->GetTemplateId() != 1178 || deed) continue;
        for (CItem* in = chest->AsContainer()->GetFirstChild(); in; in = in->GetNextSibling())
            if (HasScript(in, "housedeed")) deed = in;
    }
    ASSERT_NE(deed, nullptr);
    const u32 deedSerial = deed->GetSerial();
    TriggerArgs use;
    use.serial = ann->GetSerial();
    GetTriggerServices().SendTrigger(deed, kTriggerUse, use);
    std::vector<std::vector<u8>> cursors;
    for (auto& p : TakeReceivedPackets(ann))
        if (p[0] == 0x99) cursors.push_back(p);
    ASSERT_EQ(cursors.size(), 1u);
    ASSERT_EQ(cursors[0].size(), 26u);
    EXPECT_EQ(LoadBe32(&cursors[0][2]), deedSerial) << "the deed answers the cursor";
    EXPECT_EQ(LoadBe16(&cursors[0][18]), 1) << "the cottage";

    const auto answer = [&](const Location& at) {
        ScriptTriggerArgs args;
        args.params = {TriggerValue::Obj(ann->GetSerial()), TriggerValue::Loc(at),
                       TriggerValue::Int(0)};
        sendTrigger(deed, kTriggerTargetLoc, args);
        return Texts();
    };
    // A cancelled cursor (Escape) answers with no place, as the client sends it: nothing is
    // said and the deed is kept. Ann stands by the chest, as the one who took the deed does.
    MoveAnn(395, 573, 0);
    const std::vector<u8> cancel = {0x6C,
                                    0,
                                    u8(deedSerial >> 24),
                                    u8(deedSerial >> 16),
                                    u8(deedSerial >> 8),
                                    u8(deedSerial),
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0xFF,
                                    0xFF,
                                    0xFF,
                                    0xFF,
                                    0,
                                    0,
                                    0,
                                    0};
    PacketReader reader(cancel.data(), cancel.size(), 1);
    DispatchClientPacket(*ann, 0x6C, reader);
    EXPECT_EQ(Texts(), std::vector<std::string>{}) << "a cancel is no failure";
    ASSERT_EQ(g_objectManager.FindBySerial(deedSerial), deed);
    // The square is full of things: the cottage does not fit there.
    EXPECT_TRUE(Has(answer(Location(390, 574, 0)), "Something is in the way of the cottage."));
    ASSERT_EQ(g_objectManager.FindBySerial(deedSerial), deed);
    // The level grass west of the meadow's camp takes it.
    EXPECT_TRUE(Has(answer(Location(406, 640, 2)), "The cottage stands where you chose."));
    EXPECT_EQ(g_objectManager.FindBySerial(deedSerial), nullptr) << "the deed is spent";
    EXPECT_NE(IsAnyMultiAt(Location(406, 640, 2)), 0u) << "the cottage stands there";
}

}  // namespace
