/*
 * Gives tests a world in which every lift, drop and equip passes through the real packet
 * dispatcher. Each helper writes the request bytes, hands them to the dispatcher and returns what
 * the client received since the last look, so effects and answers can be checked together. Scripts
 * and skill tests give answers the test has chosen. Tile data and services are shared by the whole
 * program, so SetUp must run before anything is created and TearDown puts the services back.
 */
#pragma once
// A small world for moving objects by hand: Ann at (10, 10) with a backpack and a connection,
// coins (graphic 3821, one gold per coin), and the requests sent as her client sends them.
// What her client receives is summarised packet by packet: "27 0" (lift refused, reason),
// "28 x,y" (bounce), "29" (accepted), "sound N", "23" (drag picture), else the id in hex.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/packet_reader.h"
#include "script/language/script_value.h"
#include "server/net/connection/socket.h"
#include "server/net/requests/client_dispatcher.h"
#include "server/player/player_items.h"
#include "server/world/area_services.h"
#include "server/world/mobiles/npc.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_type.h"
#include "server/world/rules_services.h"
#include "tests/doubles/default_doubles.h"
#include "tests/doubles/server/regionless_area.h"
#include "tests/doubles/server/witnessless_rules.h"
#include "tests/server/net/net_test_support.h"
#include "tests/server/world/world_test_support.h"

namespace hands {

constexpr int kPack = 3701;
constexpr int kChest = 3650;
constexpr int kBankBoxGraphic = 3708;
constexpr int kHair = 8251;
constexpr int kAnvil = 300;  // weight 255: nobody moves it
constexpr int kCrate = 301;  // weight 80
constexpr u32 kGround = 0xFFFFFFFF;

// SetUp doesn't install this; a test that wants it passes `justice` to SetAreaServices, and
// TearDown brings the default area back.
struct JusticeEverywhere : RegionlessArea {
    bool IsInJusticeRegion(const Location&) override { return true; }
};

struct FixedRules : WitnesslessRules {
    // The result of each skill test, whatever the skill; a test changes it before sending its
    // request.
    int answer = -1;
    int TestSkill(CMobile&, int, CItem*, int) override { return answer; }
};

class HandsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        SetTile(kCoinGraphic, kTileGeneric, 0, "gold coin");
        SetTile(kPack, kTileContainer, 3, "backpack");
        SetTile(kChest, kTileContainer, 5, "chest");
        SetTile(kBankBoxGraphic, kTileContainer, 0, "bank box");
        SetTile(3612, kTileContainer, 2, "game board");
        SetTile(kFirstGamePiece, 0, 1, "game piece");
        SetTile(kHair, kTileWearable, 0, "hair");
        SetTile(kAnvil, 0, 255, "anvil");
        SetTile(kCrate, 0, 80, "crate");
        GetTileData().MutableStatic(kHair)->layer = 11;
        auto* type = new CResourceType;
        // The number is needed before the type is added, and `gold` keeps it for the coins. The
        // type is handed to the registry, and the fixture never deletes it.
        type->SetNumber(GetResourceTypes().AllocNumber());
        type->SetInternalName("gold");
        GetResourceTypes().Add(type);
        gold = type->GetNumber();
        g_objectManager.GetResourcePrototype(kCoinGraphic)->AddResource(gold, kResourceHeld, 1, 0,
                                                                        1);
        // `rules` is a member of the fixture, so the services in use before are kept and restored
        // before it is destroyed.
        savedRules_ = SetRulesServices(&rules);
        ann = Person("Ann", 10, 10);
        pack = Worn(ann, kPack, 21);
    }
    void TearDown() override {
        // Connections go first, while the players they belong to still exist.
        DeleteAllSockets();
        SetRulesServices(savedRules_);
        SetAreaServices(&doubles::Current<RegionlessArea>());
        WorldTest::TearDown();
    }

    static void SetTile(int graphic, u32 flags, int weight, const char* name) {
        StaticTileRecord* r = GetTileData().MutableStatic(graphic);
        r->flags = flags;
        r->weight = static_cast<u8>(weight);
        r->height = 1;
        // Wiped first so that no tail of a longer earlier name remains; then at most 20 bytes are
        // copied.
        std::memset(r->name, 0, sizeof r->name);
        std::memcpy(r->name, name, strnlen(name, 20));
    }
    // A player with a connection in game.
    static CPlayer* Person(const char* name, int x, int y) {
        CPlayer* p = new CPlayer;
        p->SetSerial(g_objectManager.NewSerial());
        p->SetName(name);
        p->SetBodyType(400);
        p->PlaceInWorldQuiet(Location(x, y, 0));
        ConnectInGame(p);
        return p;
    }
    static CNPC* Npc(int x, int y) {
        CNPC* npc = new CNPC;
        npc->SetSerial(g_objectManager.NewSerial());
        npc->SetBodyType(400);
        npc->PlaceInWorld(Location(x, y, 0));
        return npc;
    }
    CContainer* Worn(CMobile* on, int graphic, int layer) {
        CItem* item = NewItem(graphic);
        EXPECT_TRUE(item->EquipOn(on, layer));
        return item->AsContainer();
    }
    CItem* Coins(int n) {
        CItem* item = NewItem(kCoinGraphic);
        // With 0 the item gets no gold added, which lets a test start from a bare coin item.
        if (n) item->AddResource(gold, kResourceHeld, n, 0, n);
        return item;
    }
    CItem* CoinsAt(int n, int x, int y, int z = 0) {
        CItem* item = Coins(n);
        item->PlaceInWorld(Location(x, y, z));
        return item;
    }
    CItem* CoinsIn(int n, CItem* container) {
        CItem* item = Coins(n);
        EXPECT_TRUE(item->AddToContainer(container, Location(30, 30, 0)));
        return item;
    }
    CContainer* ChestAt(int x, int y) {
        CItem* chest = PlacedItem(x, y, 0, kChest);
        return chest->AsContainer();
    }
    static void SetIntVar(CItem* on, const char* name, int value) {
        ObjVars::Set(on->ScriptAttachments(), name, kTypeInt, ScriptListValue::Int(value));
    }
    static void SetLocationVar(CItem* on, const char* name, const Location& at) {
        ObjVars::Set(on->ScriptAttachments(), name, kTypeLocation, ScriptListValue::Ptr(&at));
    }

    static void Send(CPlayer* who, std::vector<u8> bytes) {
        // Reading starts at index 1, past the id that selects the handler. The bytes go straight
        // to the dispatcher without framing, so they must not be empty.
        PacketReader r(bytes.data(), bytes.size(), 1);
        DispatchClientPacket(*who, bytes[0], r);
    }
    static void Put32(std::vector<u8>& p, u32 v) {
        // High byte first: 0x12345678 is added as 12 34 56 78.
        for (int shift = 24; shift >= 0; shift -= 8)
            p.push_back(u8(v >> shift));
    }
    static void Put16(std::vector<u8>& p, int v) {
        p.push_back(u8(v >> 8));
        p.push_back(u8(v));
    }
    // 0x07 (the action delay is cleared first unless `keepDelay`).
    std::vector<std::string> Lift(CItem* item, int amount = 0, CPlayer* who = nullptr) {
        return LiftSerial(item->GetSerial(), amount, who);
    }
    std::vector<std::string> LiftSerial(u32 serial, int amount, CPlayer* who = nullptr) {
        who = who ? who : ann;
        // Cleared on every lift, so lifts in a row don't hinder each other. A test of the delay
        // itself has to build its 0x07 and call Send.
        who->SetActionDelay(0);
        std::vector<u8> p = {0x07};
        Put32(p, serial);
        Put16(p, amount);
        Send(who, p);
        return Received(who);
    }
    // 0x08 with the container serial (kGround for the ground).
    std::vector<std::string> Drop(int x, int y, int z, u32 target, CPlayer* who = nullptr) {
        who = who ? who : ann;
        CItem* held = who->GetHeldObject();
        std::vector<u8> p = {0x08};
        // With empty hands the request still goes out, naming serial 0.
        Put32(p, held ? held->GetSerial() : 0);
        Put16(p, x);
        Put16(p, y);
        // Height travels as one byte, so -5 is sent as FB.
        p.push_back(u8(z));
        Put32(p, target);
        Send(who, p);
        return Received(who);
    }
    std::vector<std::string> DropOn(CItem* target) {
        // The drop carries the target's own world position along with its serial, so the
        // coordinates always agree with the target.
        const Location at = target->GetWorldLocation();
        return Drop(at.x, at.y, at.z, target->GetSerial());
    }
    std::vector<std::string> Equip(u32 serial, int layer, u32 wearer) {
        std::vector<u8> p = {0x13};
        Put32(p, serial);
        p.push_back(u8(layer));
        Put32(p, wearer);
        // Ann is the sender even when `wearer` names somebody else, which allows dressing another
        // mobile to be tried.
        Send(ann, p);
        return Received(ann);
    }
    // What the player's client received since the last look, summarised.
    static std::vector<std::string> Received(CPlayer* who) {
        std::vector<std::string> out;
        // Taking the packets empties the queue, so each summary covers only the latest request.
        for (const std::vector<u8>& p : TakeReceivedPackets(who)) {
            switch (p[0]) {
                case 0x27: out.push_back("27 " + std::to_string(p[1])); break;
                case 0x28:
                    // Coordinates are two bytes each, high byte first: 00 0A 00 0C gives "28
                    // 10,12".
                    out.push_back("28 " + std::to_string(p[1] << 8 | p[2]) + "," +
                                  std::to_string(p[3] << 8 | p[4]));
                    break;
                case 0x29: out.push_back("29"); break;
                case 0x54: out.push_back("sound " + std::to_string(p[2] << 8 | p[3])); break;
                default: out.push_back(ToHex({p[0]})); break;
            }
        }
        return out;
    }
    // The messages the player was told (system messages), since the last look.
    std::vector<std::string> Told() {
        std::vector<std::string> out;
        for (const std::string& line : packets.With("msg ")) {
            // The log line is "msg", a receiver and the text, so the text begins after the first
            // blank from index 4 on.
            const size_t text = line.find(' ', 4);
            out.push_back(line.substr(text + 1));
        }
        packets.log.clear();
        return out;
    }
    // Answers of the scripts: (object, trigger) -> answer.
    void Answer(const CItem* object, int trigger, int answer) {
        // Stored by serial and trigger, and it stays in force until it is replaced or removed.
        triggers.answers[{object->GetSerial(), trigger}] = answer;
    }
    // Holds(nullptr) is true when Ann's hands are empty.
    bool Holds(const CItem* item) const { return ann->GetHeldObject() == item; }

    CPlayer* ann = nullptr;
    CContainer* pack = nullptr;
    FixedRules rules;
    JusticeEverywhere justice;
    int gold = 0;

private:
    RulesServices* savedRules_ = nullptr;
};

using Packets = std::vector<std::string>;

}  // namespace hands
