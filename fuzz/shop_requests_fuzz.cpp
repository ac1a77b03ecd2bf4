// Fuzz target: a customer's requests to a shop and to a map, 0x3B (buy), 0x9F (sell) and
// 0x56 (course pin), on a small world: a shopkeeper with stock for sale, goods it bought back
// and samples of what it buys, gold in its bank; beside it Ann with coins and goods in her
// pack and a map on the ground, and Bob watching. The requests name objects by index or by
// raw serial, with any amounts, flags and list lengths, and may be cut short. After every
// request each object lies in exactly one place, every child's container is its parent, no
// pile of coins holds less than one, and what the players were sent frames whole.
//
// Input: requests of 8 bytes: a kind byte (0 buy, 1 sell, 2 course pin, 3 open the shop's
// window or its buying list, 4 the kind's packet from the raw bytes that follow), then its
// fields; at most kMostRequests of them.
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "core/packet_reader.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_wire.h"
#include "fuzz/live_world_fuzz_support.h"
#include "platform/types.h"
#include "script/language/script_value.h"
#include "script/runtime/triggers.h"
#include "server/area/resource_bank.h"
#include "server/net/connection/socket.h"
#include "server/net/requests/client_dispatcher.h"
#include "server/net/senders/shop_senders.h"
#include "server/rules/shop_keeper.h"
#include "server/world/items/container.h"
#include "server/world/items/item_kinds.h"
#include "server/world/map/tile_data.h"
#include "server/world/mobiles/mobile_table.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_tables.h"
#include "server/world/resources/resource_type.h"
#include "tests/server/world/delete_all_objects.h"

namespace {

constexpr int kCoins = 3821;
constexpr int kPack = 3701;
constexpr int kShopBox = 11000;
constexpr int kMap = 5355;
constexpr int kFirstGood = 3900;  // goods 3900-3903, each a unit of metal
constexpr int kGoods = 4;
// Requests past this many in one input are not run: longer inputs reach nothing new and
// would only slow the run down.
constexpr size_t kMostRequests = 48;
int g_bought = 0;
int g_sold = 0;

void MakeWorldOnce() {
    static bool made = false;
    if (made) return;
    made = true;
    InstallLiveWorld(64);
    g_mobileTable.CreateGrid(0, 0, 64, 64);
    static ProtocolShopReports reports;
    SetShopReports(&reports);
    GetTileData().MutableStatic(kCoins)->flags = kTileGeneric;
    for (int container : {kPack, kShopBox})
        GetTileData().MutableStatic(container)->flags = kTileContainer;
    GetTileData().MutableStatic(kMap)->flags = kTileMap;
    GetTileData().MutableStatic(kMap)->layer = 2;
    for (int graphic = kFirstGood; graphic < kFirstGood + kGoods; ++graphic) {
        GetTileData().MutableStatic(graphic)->weight = 1;
        GetTileData().MutableStatic(graphic)->height = 1;
        GetTileData().MutableStatic(graphic)->value = u32(3 + graphic % 5);
    }
    const int gold = AddResourceType("gold");
    const int metal = AddResourceType("metal");
    std::vector<u8> table;
    for (int graphic = 0; graphic < 0x4000; ++graphic) {
        const bool good = graphic >= kFirstGood && graphic < kFirstGood + kGoods;
        AppendLe32(table, good ? 1u : 0u);
        if (!good) continue;
        ResourceEntry e;
        e.type = metal;
        e.amounts[0] = e.amounts[2] = 1;
        e.Write(table);
    }
    std::string error;
    LoadItemResources(table, &error);
    // A coin is one unit of gold (after the table, which sets every graphic's units).
    g_objectManager.GetResourcePrototype(kCoins)->AddResource(gold, kResourceHeld, 1, 0, 1);
    g_resourceBankManager.AddBank(new CResourceBank("market", 0, 0, 63, 63));
}

CItem* Gold(int n) {
    CItem* pile = g_objectManager.CreateItem(kCoins);
    const int gold = GetResourceTypes().FindNumber("gold");
    pile->AddResource(gold, kResourceHeld, n, 0, n);
    return pile;
}

CItem* Good(int graphic, const Location& at, int units) {
    CItem* item = g_objectManager.CreateItem(graphic);
    item->AddTypeResources(at, units);
    return item;
}

CShopKeeper* Shop(const Location& at) {
    auto* shop = new CShopKeeper;
    shop->SetSerial(g_objectManager.NewSerial());
    shop->SetName("Smith");
    shop->SetBodyType(400);
    shop->PlaceInWorldQuiet(at);
    shop->EnsureContainers();
    CContainer* stock = shop->GetLayer(kShopStockLayer)->AsContainer();
    CContainer* resale = shop->GetLayer(kShopResaleLayer)->AsContainer();
    CContainer* samples = shop->GetLayer(kShopSampleLayer)->AsContainer();
    for (int i = 0; i < kGoods; ++i) {
        CItem* item = Good(kFirstGood + i, at, 4 + i);
        SetObjectVariable(item, "stockTarget", kTypeInt, ScriptListValue::Int(10));
        item->AddToContainer(stock, Location(-1, -1, 0));
        Good(kFirstGood + i, at, 1)->AddToContainer(samples, Location(-1, -1, 0));
    }
    Good(kFirstGood + 1, at, 2)->AddToContainer(resale, Location(-1, -1, 0));
    CItem* bank = Gold(500);
    if (shop->PutMoneyInBank(bank, 500) != -1) bank->DeleteSelf();
    return shop;
}

void CheckWorld() {
    VisitWorldObjects([](CItem* item) {
        if (item->GetType() == kCoins && !item->IsMobile()) FUZZ_CHECK(item->GetQuantity() >= 1);
    });
}

// The serials of what the containers hold, in order.
std::vector<u32> Contents(std::initializer_list<CItem*> containers) {
    std::vector<u32> out;
    for (CItem* item : containers)
        if (CContainer* c = item ? item->AsContainer() : nullptr)
            for (CItem* child = c->GetFirstChild(); child; child = child->GetNextSibling())
                out.push_back(child->GetSerial());
    return out;
}

void Put16(std::vector<u8>& p, u16 v) {
    p.push_back(u8(v >> 8));
    p.push_back(u8(v));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MakeWorldOnce();
    WireSocket* wires[2] = {new WireSocket, new WireSocket};
    CShopKeeper* shop = Shop(Location(20, 20, 0));
    CPlayer* ann = LivePlayer("Ann", 21, 20, wires[0], kPack);
    LivePlayer("Bob", 22, 21, wires[1], kPack);
    CContainer* pack = ann->GetLayer(kShopBackpackLayer)->AsContainer();
    Gold(40)->AddToContainer(pack, Location(-1, -1, 0));
    Gold(3)->AddToContainer(pack, Location(-1, -1, 0));
    for (int i = 0; i < kGoods; i += 2)
        Good(kFirstGood + i, ann->GetWorldLocation(), 2)->AddToContainer(pack, Location(-1, -1, 0));
    CItem* map = g_objectManager.CreateItem(kMap);
    map->PlaceInWorld(Location(21, 21, 0));

    const std::vector<u32> objects = WorldObjectSerials();
    auto pick = [&](u8 index, u8 raw) -> u32 {
        if (index < objects.size()) return objects[index];
        if (index == 0xFF) return 0xFFFFFFFF;
        return u32(raw) << 8 | index;
    };
    // Lines name the shop's goods (buying) or Ann's (selling) first, then any object.
    auto among = [&](const std::vector<u32>& first, u8 index, u8 raw) -> u32 {
        return index < first.size() ? first[index] : pick(u8(index - first.size()), raw);
    };
    CheckWorld();
    bool bought = false, sold = false;
    for (size_t at = 0; at + 8 <= size && at < 8 * kMostRequests; at += 8) {
        const u8* op = data + at;
        std::vector<u8> packet;
        const std::vector<u32> wares =
            Contents({shop->GetLayer(kShopStockLayer), shop->GetLayer(kShopResaleLayer)});
        const std::vector<u32> carried = Contents({pack});
        switch (op[0] % 5) {
            case 0:  // buy: one or two lines from the stock or the goods bought back
                packet = {0x3B, 0, 0};
                PutBe32(packet, (op[1] & 0x80) ? pick(op[1] & 0x7F, op[7]) : shop->GetSerial());
                packet.push_back((op[1] & 0x40) ? op[7] : 2);
                for (int line = 0; line < 1 + (op[1] & 1); ++line) {
                    packet.push_back(u8((op[1] & 2) ? op[6] : kShopStockLayer + (op[2 + 2 * line] & 1)));
                    PutBe32(packet, among(wares, op[2 + 2 * line] >> 1, op[7]));
                    Put16(packet, u16(op[3 + 2 * line]) | u16((op[1] & 4) ? op[6] << 8 : 0));
                }
                break;
            case 1: {  // sell: a count, then up to three lines
                packet = {0x9F, 0, 0};
                PutBe32(packet, (op[1] & 0x80) ? pick(op[1] & 0x7F, op[7]) : shop->GetSerial());
                const int lines = op[1] & 3;
                Put16(packet, (op[1] & 4) ? u16(op[6] << 8 | op[7]) : u16(lines));
                for (int line = 0; line < lines; ++line) {
                    PutBe32(packet, among(carried, op[2 + line], op[7]));
                    Put16(packet, u16(op[5] >> (2 * line) & 7));
                }
                break;
            }
            case 2:  // course pin on the map (or another object)
                packet = {0x56};
                PutBe32(packet, (op[1] & 0x80) ? pick(op[1] & 0x7F, op[7]) : map->GetSerial());
                packet.insert(packet.end(), {u8(op[2] % 9), op[3], 0, op[4], 0, op[5]});
                if (op[1] & 1) packet[7] = op[6];  // x beyond the map
                break;
            case 3:
                if (op[1] & 1)
                    shop->OpenBuying(ann);
                else
                    shop->OpenBusiness(ann);
                CheckWire(*wires[0]);
                continue;
            default: {  // the raw bytes as the kind's body, perhaps cut short
                const u8 ids[] = {0x3B, 0x9F, 0x56};
                packet = {ids[op[1] % 3]};
                if (packet[0] != 0x56) packet.insert(packet.end(), {0, 0});
                packet.insert(packet.end(), op + 2, op + 2 + op[1] / 3 % 7);
                break;
            }
        }
        if (packet[0] != 0x56) {
            packet[1] = u8(packet.size() >> 8);
            packet[2] = u8(packet.size());
        }
        const s64 goldBefore = ann->CountCarried(kCoins);
        PacketReader r(packet.data(), packet.size(), packet[0] == 0x56 ? 1 : 3);
        DispatchClientPacket(*ann, packet[0], r);
        CheckWorld();
        FUZZ_CHECK(ann->GetHeldObject() == nullptr);
        bought = bought || CheckWire(*wires[0], 0x3B) > 0;
        CheckWire(*wires[1]);
        sold = sold || ann->CountCarried(kCoins) > goldBefore;
    }
    g_bought += bought;
    g_sold += sold;
    for (WireSocket* wire : wires) {
        UnlinkPlayer(wire);
        delete wire;
    }
    DeleteAllObjects();
    return 0;
}

extern "C" const char* ZqFuzzSummary() {
    static std::string line;
    line = std::to_string(g_bought) + " inputs closed a purchase, " + std::to_string(g_sold) +
           " had a sale paid";
    return line.c_str();
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    // Open the shop and buy 2 of the first stock item and 1 bought back; open the buying
    // list and sell three lines of what Ann carries; ask to edit the map's course and pin
    // points; a cut-short sell request.
    const std::vector<u8> seed = {
        3, 0, 0, 0, 0, 0, 0, 0,   0, 1, 0, 2, 9, 1, 0, 0,    3, 1, 0, 0, 0, 0, 0, 0,
        1, 3, 0, 1, 2, 0x15, 0, 0,
        2, 0, 1, 0, 0, 0, 0, 0,   2, 0, 2, 0, 40, 30, 0, 0,  2, 0, 3, 1, 41, 31, 0, 0,
        4, 4, 1, 2, 3, 4, 5, 6};
    emit(seed.data(), seed.size());
    // Buying each ware in turn, then selling one unit of each thing carried.
    std::vector<u8> all;
    for (u8 ware = 0; ware < 2 * (2 * kGoods + 1); ware += 2)
        all.insert(all.end(), {0, 0, ware, 1, 0, 0, 0, 0});
    for (u8 thing = 0; thing < 8; ++thing)
        all.insert(all.end(), {1, 1, thing, 0, 0, 1, 0, 0});
    emit(all.data(), all.size());
}
