#include "world_test_support.h"

#include <cstring>
#include <string>

#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_world_link.h"
#include "server/world/mobiles/skill_table.h"
#include "server/world/multis/placement_record.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_type.h"
#include "server/world/time/script_scheduler.h"
#include "server/world/time/timed_callbacks.h"
#include "server/world/world_script_link.h"

namespace {
void SetStatic(int graphic, u32 flags, int height, const char* name, int weight = 1,
               int baseValue = 0) {
    StaticTileRecord* r = GetTileData().MutableStatic(graphic);
    r->flags = flags;
    r->height = static_cast<u8>(height);
    r->weight = static_cast<u8>(weight);
    r->light = static_cast<u16>(baseValue);  // word 14: the base value
    std::memcpy(r->name, name, strnlen(name, 20));
}
void SetLand(int tile, u32 flags, const char* name) {
    LandTileRecord* r = GetTileData().MutableLand(tile);
    r->flags = flags;
    std::memcpy(r->name, name, strnlen(name, 20));
}
}  // namespace

void InstallTestTileSet() {
    GetTileData().Clear();
    SetStatic(kPlainItem, 0, 1, "pebble");
    // The misc word is the amount the packets of an item that is not stackable carry.
    GetTileData().MutableStatic(kPlainItem)->value = 1;
    SetStatic(kTable, kTileSurface, 6, "table");
    SetStatic(kWall, kTileImpassable | kTileWall | kTileNoShoot, 20, "wall");
    SetStatic(kWindow, kTileImpassable, 20, "window");
    SetStatic(kDoorGraphic, kTileImpassable | kTileDoor | kTileNoShoot, 20, "door");
    SetStatic(kDoorGraphic + 1, kTileDoor, 20, "open door");
    SetStatic(kBridgePart, kTileSurface | kTileBridge, 4, "bridge");
    SetStatic(kLowWall, kTileImpassable, 9, "low wall");
    SetStatic(kBag, kTileContainer, 3, "bag");
    SetStatic(kSword, kTileWeapon, 1, "sword");
    SetStatic(kMapGraphic, kTileMap, 1, "map");
    SetStatic(7774, kTileContainer, 1, "board");
    SetStatic(kValued, 0, 1, "trinket", 1, 5);
    SetLand(kGrass, 0, "grass");
    SetLand(kWater, kTileWet | kTileImpassable, "water");
    SetLand(kRock, kTileImpassable | kTileBackground, "rock");
}

void ClearEconomy() {
    GetResourceTypes().Clear();
    for (int graphic = 0; graphic < kTileCount; ++graphic)
        g_objectManager.GetResourcePrototype(graphic)->ClearResources();
}

int InstallGoldCoins(int graphic) {
    GetTileData().MutableStatic(graphic)->flags = kTileGeneric;
    auto* type = new CResourceType;
    type->SetNumber(GetResourceTypes().AllocNumber());
    type->SetInternalName("gold");
    GetResourceTypes().Add(type);
    const int gold = type->GetNumber();
    g_objectManager.GetResourcePrototype(graphic)->AddResource(gold, kResourceHeld, 1, 0, 1);
    return gold;
}

int LoadFlatSkillTable() {
    std::string text = "version 0\nStatCurve 500\nSkillCurve 500\n";
    for (int i = 0; i < kMobileSkills; ++i) {
        text += "--\nName S" + std::to_string(i) +
                "\nStr 0\nDex 0\nInt 0\nW 0\nW 0\nW 0\nCurve 1600 1600 1600\nSpare 0\nPct 100"
                "\nUse T\nCap 1\nScript s\n";
    }
    return g_skillTable.LoadFromText(text);
}

void ReleaseAllStatics() {
    for (int n = 0; n < g_sectorGrid.GetCellCount(); ++n) {
        while (CStaticObject* s = g_sectorGrid.GetCell(n)->statics)
            s->Release();
    }
}

CPlayer* PlacedPlayer(const char* name, int x, int y) {
    CPlayer* p = new CPlayer;
    p->SetSerial(g_objectManager.NewSerial());
    p->SetName(name);
    p->PlaceInWorldQuiet(Location(x, y, 0));
    p->SetFlag(kPlayerLoggedIn, true);
    return p;
}

void WorldTest::SetUp() {
    InstallTestTileSet();
    ClearEconomy();
    g_sectorGrid.Build(0, 0, 64, 64);
    g_mobileTable.CreateGrid(0, 0, 64, 64);
    savedTriggers_ = SetTriggerServices(&triggers);
    savedPackets_ = SetPacketServices(&packets);
    // Timed callbacks and object variables reach the objects through the world's link.
    savedObjects_ = SetScriptObjectServices(&WorldScriptObjectServices());
    // Each test is a world that starts: no standing, no waiting work, the account of script
    // time full (an earlier test's costly runs would otherwise hold this one's work back).
    TheScriptScheduler().Reset();
}

void WorldTest::TearDown() {
    // The objects go while the stand-ins are in force: they free what the objects carry. The
    // pulse after drops them from the timed callbacks' schedule, which keeps a deleted object
    // until a pulse finds it gone, and frees the variables' records the objects released; the
    // heartbeat sweep drops the wake requests of the NPCs that went (a test that issues serials
    // from the first again would otherwise wake its own NPCs under them).
    DeleteAllObjects();
    RunAllCallbacks();
    g_mobileTable.NpcHeartbeatSweep();
    FreeReleasedValues();
    ClearEconomy();
    SetTriggerServices(savedTriggers_);
    SetPacketServices(savedPackets_);
    SetScriptObjectServices(savedObjects_);
    EXPECT_EQ(g_liveObjects.items, 0);
}

CItem* WorldTest::NewItem(int graphic) {
    return g_objectManager.CreateItem(graphic);
}

CItem* WorldTest::PlacedItem(int x, int y, int z, int graphic) {
    CItem* item = NewItem(graphic);
    item->PlaceInWorld(Location(x, y, z));
    return item;
}

CItem* WorldTest::BagChainIn(CItem* top, int levels) {
    CItem* holder = top;
    for (int i = 0; i < levels; ++i) {
        CItem* bag = NewItem(kBag);
        EXPECT_TRUE(bag->AddToContainer(holder, Location(5, 5, 0))) << i;
        holder = bag;
    }
    return holder;
}
