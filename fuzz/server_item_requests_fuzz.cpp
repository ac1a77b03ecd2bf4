// Fuzz target: the client's requests to move objects by hand, 0x07 (lift), 0x08 (drop) and
// 0x13 (put on), on a small world without scripts or vendors: Ann beside Bob, a chest with
// coin stacks and a bag, coins and a sword on the ground, a game board with a piece. Ann
// switches god mode on and off between requests. After every request the coins add up to what
// they were, every object lies in exactly one place, and the object in Ann's hand is hers.
//
// Input: requests of 8 bytes: a kind byte (0-1 lift, 2-3 drop, 4 put on, 5 god mode; bit 3
// clears the action delay), then the kind's fields, objects picked by index among the world's
// objects (an index past them is a raw serial).
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "core/packet_reader.h"
#include "core/protocol/packet_table.h"
#include "fuzz/live_world_fuzz_support.h"
#include "fuzz/wire_socket.h"
#include "platform/types.h"
#include "server/net/connection/socket.h"
#include "server/net/requests/client_dispatcher.h"
#include "server/world/items/container.h"
#include "server/world/items/trade_session.h"
#include "server/world/map/tile_data.h"
#include "server/world/mobiles/mobile_table.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"
#include "server/world/resources/resource_entry.h"
#include "tests/server/world/delete_all_objects.h"

namespace {

constexpr int kCoins = 3821;
constexpr int kPack = 3701;
constexpr int kChest = 3650;
constexpr int kBag = 3702;
constexpr int kSword = 3937;
constexpr int kBoard = 3612;
constexpr int kPiece = 13700;
int g_gold = 0;
// Inputs in which Ann held something, and in which a drop of hers was accepted.
int g_lifted = 0;
int g_dropped = 0;

void MakeWorldOnce() {
    static bool made = false;
    if (made) return;
    made = true;
    InstallLiveWorld(64);
    g_mobileTable.CreateGrid(0, 0, 64, 64);
    GetTileData().MutableStatic(kCoins)->flags = kTileGeneric;
    for (int container : {kPack, kChest, kBag, kBoard})
        GetTileData().MutableStatic(container)->flags = kTileContainer;
    for (int graphic : {kCoins, kPack, kChest, kBag, kSword, kBoard, kPiece}) {
        GetTileData().MutableStatic(graphic)->height = 1;
        GetTileData().MutableStatic(graphic)->weight = 1;
    }
    g_gold = AddResourceType("gold");
    g_objectManager.GetResourcePrototype(kCoins)->AddResource(g_gold, kResourceHeld, 1, 0, 1);
}

CItem* Coins(int n) {
    CItem* item = g_objectManager.CreateItem(kCoins);
    item->AddResource(g_gold, kResourceHeld, n, 0, n);
    return item;
}

void CheckWorld(const std::vector<u32>& tracked, s64 expectedGold, CPlayer* ann) {
    s64 gold = 0;
    const std::set<u32> seen = VisitWorldObjects([&gold](CItem* item) {
        if (item->GetType() == kCoins && !item->IsMobile()) gold += item->GetResourceAmount(g_gold);
    });
    if (gold != expectedGold) std::abort();
    for (u32 serial : tracked) {
        CItem* item = g_objectManager.FindBySerial(serial);
        if (item && seen.count(serial) != 1) std::abort();  // alive, yet nowhere
    }
    if (CItem* held = ann->GetHeldObject())
        if (held->GetContainer() != ann) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MakeWorldOnce();
    WireSocket* wires[2] = {new WireSocket, new WireSocket};
    CPlayer* ann = LivePlayer("Ann", 10, 10, wires[0], kPack);
    CPlayer* bob = LivePlayer("Bob", 11, 10, wires[1], kPack);
    CItem* chest = g_objectManager.CreateItem(kChest);
    chest->PlaceInWorld(Location(11, 11, 0));
    CItem* bag = g_objectManager.CreateItem(kBag);
    bag->AddToContainer(chest, Location(5, 5, 0));
    for (int n : {1, 5, 60})
        Coins(n)->AddToContainer(chest, Location(n, n, 0));
    Coins(7)->AddToContainer(bag, Location(1, 1, 0));
    Coins(3)->PlaceInWorld(Location(10, 11, 0));
    g_objectManager.CreateItem(kSword)->PlaceInWorld(Location(9, 10, 0));
    CItem* board = g_objectManager.CreateItem(kBoard);
    board->PlaceInWorld(Location(9, 11, 0));
    g_objectManager.CreateItem(kPiece)->AddToContainer(board, Location(2, 2, 0));
    constexpr s64 kGold = 1 + 5 + 60 + 7 + 3;

    // The objects a request may name, by index.
    const std::vector<u32> objects = WorldObjectSerials();
    auto pick = [&](u8 index, const u8* raw) -> u32 {
        if (index < objects.size()) return objects[index];
        if (index == 0xFF) return 0xFFFFFFFF;
        return u32(raw[0]) << 24 | u32(raw[1]) << 16 | u32(raw[2]) << 8 | raw[3];
    };

    CheckWorld(objects, kGold, ann);
    bool lifted = false, dropped = false;
    for (size_t at = 0; at + 8 <= size; at += 8) {
        const u8* op = data + at;
        if (op[0] & 8) ann->SetActionDelay(0);
        std::vector<u8> packet;
        switch ((op[0] & 7) % 6) {
            case 0:
            case 1:
                packet = {0x07};
                PutBe32(packet, pick(op[1], op + 4));
                packet.insert(packet.end(), {op[2], op[3]});
                break;
            case 2:
            case 3:
                packet = {0x08};
                PutBe32(packet, 0);
                packet.insert(packet.end(), {0, u8(6 + op[1] % 9), 0, u8(6 + op[2] % 9), op[3]});
                PutBe32(packet, pick(op[4], op + 4));
                break;
            case 4:
                packet = {0x13};
                PutBe32(packet, ann->GetHeldObject() && (op[1] & 1)
                                  ? ann->GetHeldObject()->GetSerial()
                                  : pick(op[1], op + 4));
                packet.push_back(op[2]);
                PutBe32(packet, (op[3] & 1) ? ann->GetSerial() : pick(op[3], op + 4));
                break;
            default:
                ann->SetFlag(kPlayerEditing, !ann->IsEditing());
                continue;
        }
        PacketReader r(packet.data(), packet.size(), 1);
        DispatchClientPacket(*ann, packet[0], r);
        CheckWorld(objects, kGold, ann);
        lifted = lifted || ann->GetHeldObject() != nullptr;
        for (WireSocket* wire : wires) {
            wire->FlushSendQueue();
            for (size_t i = 0; wire == wires[0] && i < wire->bytes.size();) {
                const int length =
                    PacketFramedLength(wire->bytes.data() + i, wire->bytes.size() - i);
                if (length <= 0) break;
                dropped = dropped || wire->bytes[i] == 0x29;
                i += size_t(length);
            }
            wire->bytes.clear();
        }
    }
    g_lifted += lifted;
    g_dropped += dropped;
    TradeSessionList::DeleteAll();
    CheckWorld(objects, kGold, ann);
    (void)bob;
    for (WireSocket* wire : wires) {
        UnlinkPlayer(wire);
        delete wire;
    }
    DeleteAllObjects();
    return 0;
}

extern "C" const char* ZqFuzzSummary() {
    static std::string line;
    line = std::to_string(g_lifted) + " inputs lifted an object, " + std::to_string(g_dropped) +
           " had a drop accepted";
    return line.c_str();
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    // Lift 3 of the 60 coins, drop them into Ann's pack; lift the sword, put it on; lift the
    // ground coins and drop them on Bob.
    const std::vector<u8> seed = {
        0x08, 6, 0, 3, 0, 0, 0, 0,     0x0A, 1, 9, 9, 0, 0, 0, 0,
        0x08, 9, 0, 0, 0, 0, 0, 0,     0x0C, 1, 1, 1, 0, 0, 0, 0,
        0x08, 10, 0, 0, 0, 0, 0, 0,    0x0A, 5, 4, 0, 1, 0, 0, 0,
        0x0D, 0, 0, 0, 0, 0, 0, 0,     0x08, 200, 0, 0, 9, 0, 0, 0};
    emit(seed.data(), seed.size());
    // Lift the bag's 7 coins, drop them on Bob (a trade opens with them), lift 3 of them back
    // out of the offer: the other 4 stay in it.
    const std::vector<u8> tradeSplit = {
        0x08, 0x06, 0x00, 0x00, 0x01, 0x03, 0xFF, 0x00,  0x3B, 0x00, 0x09, 0x29, 0x0A, 0x01, 0x00, 0x00,
        0x40, 0x06, 0x00, 0x03, 0x00, 0x00, 0x00, 0x09};
    emit(tradeSplit.data(), tradeSplit.size());
}
