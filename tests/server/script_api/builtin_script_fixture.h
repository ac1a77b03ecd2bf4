#pragma once
// World builtins run from compiled scripts on the real world: the small test world with the
// server's services in force, players standing in it on test connections whose bytes are read
// back as the client reads them, and a scripted item whose use handler is the script under
// test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/runtime/script_manager.h"
#include "script/runtime/trigger_services.h"
#include "script/runtime/triggers.h"
#include "server/world/mobiles/npc.h"
#include "server/world/players/player_registry.h"
#include "tests/server/net/net_test_support.h"
#include "tests/server/world/world_scripts_fixture.h"

// The recording registry, finding players in range as the server's does: only those standing in
// the world.
class PlacedPlayersRegistry : public RecordingRegistry {
public:
    void CollectInRange(std::vector<CPlayer*>& out, const Location& at, int radius) override {
        std::vector<CPlayer*> all;
        RecordingRegistry::CollectInRange(all, at, radius);
        for (CPlayer* p : all)
            if (!p->IsDetached()) out.push_back(p);
    }
};

class BuiltinScriptTest : public WorldScriptsTest {
protected:
    void SetUp() override {
        WorldScriptsTest::SetUp();
        savedRegistry_ = SetPlayerRegistry(&registry);
    }
    void TearDown() override {
        EndRegisteredPlayers(registry, savedRegistry_);
        WorldScriptsTest::TearDown();
    }
    // A player standing at (x, y, 0) with a connection in game.
    FakePlayer* Player(const char* name, int x, int y) {
        FakePlayer* p = registry.Add(name);
        p->PlaceInWorld(Location(x, y, 0));
        ConnectInGame(p, 1 << 22);
        return p;
    }
    // The packets the player's client has received since the last look.
    static std::vector<std::vector<u8>> Received(CPlayer* player) {
        return TakeReceivedPackets(player);
    }
    // The packets of one id the player received since the last look.
    static std::vector<std::vector<u8>> ReceivedOf(CPlayer* player, u8 id) {
        std::vector<std::vector<u8>> out;
        for (auto& p : Received(player))
            if (p[0] == id) out.push_back(std::move(p));
        return out;
    }
    // The text of a received 0x1C (from byte 44).
    static std::string TextOf(const std::vector<u8>& packet) {
        return packet.size() > 44 ? std::string(reinterpret_cast<const char*>(&packet[44])) : "";
    }
    // A scripted item at (x, y, z) carrying the class.
    CItem* Scripted(const char* cls, int x = 10, int y = 10, int z = 0) {
        CItem* item = PlacedItem(x, y, z);
        EXPECT_EQ(AttachScript(item, cls, 0), nullptr);
        return item;
    }
    // Fires use on the item (the handler's `user` is the given serial); the trigger's answer.
    static int Use(CItem* item, u32 user = 0) {
        TriggerArgs args;
        args.serial = user;
        return GetTriggerServices().SendTrigger(item, kTriggerUse, args);
    }
    static s32 VarInt(CItem* item, const char* name) {
        s32 v = -12345;
        ObjVars::GetInt(item->ScriptAttachments(), name, v);
        return v;
    }
    // An object variable's serial; 0xFFFFFFFF when there is none of that type.
    static u32 VarObj(CItem* item, const char* name) {
        u32 v = 0xFFFFFFFF;
        ObjVars::GetObject(item->ScriptAttachments(), name, v);
        return v;
    }
    // A string variable's text; "(none)" when there is none of that type.
    static std::string VarText(CItem* item, const char* name) {
        const CStr* s = ObjVars::GetString(item->ScriptAttachments(), name);
        return s ? s->CText() : "(none)";
    }
    // The values of a list variable (serials, or numbers), in order.
    static std::vector<u32> VarList(CItem* item, const char* name) {
        std::vector<u32> out;
        const CScriptList* l = ObjVars::GetList(item->ScriptAttachments(), name);
        EXPECT_NE(l, nullptr) << name;
        for (const CScriptListNode* n = l ? l->Head() : nullptr; n; n = l->Next(n))
            out.push_back(static_cast<u32>(n->value.i));
        return out;
    }
    // Sets a string variable.
    static void SetVarText(CItem* item, const char* name, const char* text) {
        CStr value;
        value.Assign(text);
        ObjVars::Set(item->ScriptAttachments(), GetScriptManager().InternString(name), kTypeString,
                     ScriptListValue::Ptr(&value));
    }
    // The class names of the item's scripts, most recently attached first.
    static std::vector<std::string> ScriptNames(CItem* item) {
        std::vector<CScriptInstance*> list;
        ObjScripts::Collect(item->ScriptAttachments(), list);
        std::vector<std::string> names;
        for (const CScriptInstance* s : list)
            names.push_back(s->GetClass()->name);
        return names;
    }
    static Location VarLoc(CItem* item, const char* name) {
        Location l;
        EXPECT_TRUE(ObjVars::GetLocation(item->ScriptAttachments(), name, l)) << name;
        return l;
    }
    // A probe at (60, 60), far from what the tests place, carrying the class: its inputs are
    // an object in "o", a number in "n" and a place in "at"; its use handler runs with `user`.
    // Answers the probe, whose variables hold what the handler kept.
    CItem* RunProbe(const char* cls, u32 user, u32 o = 0, int n = 0,
                    const Location& at = Location(0, 0, 0)) {
        CItem* probe = Scripted(cls, 60, 60);
        ObjVars::Set(probe->ScriptAttachments(), "o", kTypeObject,
                     ScriptListValue::Int(static_cast<s32>(o)));
        ObjVars::Set(probe->ScriptAttachments(), "n", kTypeInt, ScriptListValue::Int(n));
        ObjVars::Set(probe->ScriptAttachments(), "at", kTypeLocation, ScriptListValue::Ptr(&at));
        Use(probe, user);
        return probe;
    }
    // An NPC of a human body standing at (x, y, z).
    static CNPC* PlacedNpc(int x, int y, int z = 0) {
        auto* npc = new CNPC;
        npc->SetBodyType(400);
        npc->PlaceInWorld(Location(x, y, z));
        return npc;
    }

    PlacedPlayersRegistry registry;

private:
    CPlayerRegistry* savedRegistry_ = nullptr;
};
