// Every script the demo ships, used once as the game uses it: each class on the object the
// town puts it on (else on a player, or on an item at the player's feet), every trigger it
// handles fired with a player as the one acting. A script thread that stops fails the test,
// unless it is one of the stops pinned below: builtins whose world operation is still to be
// bound. The list only shrinks: a pinned stop that no longer happens fails too, so that it is
// struck off when its builtin is bound.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/log_sink.h"
#include "script/language/script_class.h"
#include "script/language/trigger_table.h"
#include "script/runtime/script_list.h"
#include "script/runtime/script_manager.h"
#include "server/world/object_manager.h"
#include "server/world/player_registry.h"
#include "tests/server/net/net_test_support.h"
#include "tests/server/script_api/builtin_script_fixture.h"
#include "tests/server/world/demo_town_fixture.h"

namespace {

// "class builtin": the demo's scripts that still stop on an unbound builtin when used.
const std::set<std::string> kPinnedStops = {
    "baseitem getCurHP", "convo getHour",      "crier getCorvanePhase",
    "crier getHint",     "healstone getCurHP", "waystone textEntry",
};

// The classes the server attaches to the player itself.
bool OnThePlayer(const std::string& cls) {
    return cls.rfind("skill", 0) == 0 || cls == "help" || cls == "punishable" ||
           cls == "crimeaware";
}

// The builtin a log line names as not built, or "" for any other line.
std::string UnbuiltName(const std::string& message) {
    const std::string head = "script builtin '";
    if (message.rfind(head, 0) != 0 || message.find("is not built yet") == std::string::npos)
        return "";
    return message.substr(head.size(), message.find('\'', head.size()) - head.size());
}

class DemoScriptUses : public DemoTownTest {
protected:
    void SetUp() override {
        DemoTownTest::SetUp();
        std::string error;
        ASSERT_TRUE(BuildDemoTown(content->placements, serials, &error)) << error;
        saved_ = SetPlayerRegistry(&registry);
        ann = registry.Add("Ann");
        ann->PlaceInWorld(Location(388, 572, 0));
        ConnectInGame(ann, 1 << 24);
    }
    void TearDown() override {
        EndRegisteredPlayers(registry, saved_);
        DemoTownTest::TearDown();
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
        CScriptList empty;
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
                        case 'c': args.params.push_back(TriggerValue::Loc(ann->GetLocation())); break;
                        case 's': args.params.push_back(TriggerValue::Str(args.select.c_str())); break;
                        case 'l': args.params.push_back(TriggerValue::List(&empty)); break;
                        default: args.params.push_back(TriggerValue::Int(1)); break;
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

TEST_F(DemoScriptUses, NoDemoScriptStopsBeyondThePinnedBuiltins) {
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
            const std::string builtin = UnbuiltName(r.message);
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
}

}  // namespace
