// Fuzz target: the five request bodies of the world-editing protocol (0x79, 0x7E, 0x87, 0x8A,
// 0x96) from a player in god mode on a small world holding a bank, an NPC, a container and a
// placeholder. After each request the player's client holds only whole packets, the player
// still exists and the editing lock is in one of its three states.
//
// Input: requests, each a byte picking the id, a u16 (big-endian) body length, then the body.
// A fixed-length id takes its body cut or padded to the table's length.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/packet_reader.h"
#include "core/protocol/packet_table.h"
#include "fuzz/fuzz_wire.h"
#include "fuzz/live_world_fuzz_support.h"
#include "platform/types.h"
#include "server/admin/editor_commands.h"
#include "server/admin/editor_protocol.h"
#include "server/admin/god_mode_packets.h"
#include "server/area/resource_bank.h"
#include "server/net/connection/socket.h"
#include "server/world/mobiles/npc.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"
#include "server/world/resources/resource_entry.h"
#include "tests/server/world/delete_all_objects.h"

namespace {

constexpr u8 kIds[] = {0x79, 0x7E, 0x87, 0x8A, 0x96};

void MakeWorldOnce() {
    static bool made = false;
    if (made) return;
    made = true;
    InstallLiveWorld(64);
    for (int i = 0; i < 3; ++i) {
        auto* type = new CResourceType;
        type->SetNumber(GetResourceTypes().AllocNumber());
        GetResourceTypes().Add(type);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MakeWorldOnce();
    g_resourceBankManager.RemoveAllBanks();
    g_resourceBankManager.AddBank(new CResourceBank("fuzz", 0, 0, 40, 40));
    CPlayer* ann = NewAnn(10, 10);
    ann->SetFlagWord(kPlayerGodRights | kPlayerEditing | kPlayerGameMaster);
    WireSocket* wire = new WireSocket;
    LinkPlayerToSocket(ann, wire);
    CItem* plain = g_objectManager.CreateItem(100);
    plain->PlaceInWorld(Location(11, 10, 0));
    plain->SetTemplateId(3);
    plain->AddResource(1, kResourceHeld, 1, 2, 3);
    CItem* bag = g_objectManager.CreateItem(110);
    if (bag) bag->PlaceInWorld(Location(12, 10, 0));
    auto* npc = new CNPC;
    npc->SetBodyType(400);
    npc->PlaceInWorld(Location(13, 10, 0));

    size_t at = 0;
    std::vector<u8> packet;
    while (NextRequest(data, size, at, kIds, packet)) {
        const u8 id = packet[0];
        PacketReader r(packet.data(), packet.size(), PacketHeaderSize(id));
        FindGodModeHandler(id)(*ann, r);
        CheckWire(*wire);
        if (!g_objectManager.FindBySerial(ann->GetSerial())) std::abort();
        if (EditLockState() < 0 || EditLockState() > 2) std::abort();
    }
    ResetEditLock();
    ResetEditBuffers();
    UnlinkPlayer(wire);
    delete wire;
    DeleteAllObjects();
    g_resourceBankManager.RemoveAllBanks();
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    auto add = [](std::vector<u8>& seed, u8 pick, const std::vector<u8>& body) {
        seed.insert(seed.end(), {pick, u8(body.size() >> 8), u8(body.size())});
        seed.insert(seed.end(), body.begin(), body.end());
    };
    std::vector<u8> seed;
    add(seed, 0, {3, 0, 0, 0, 0, 0, 0, 0});   // 0x79 3: type count
    add(seed, 0, {4, 0, 0, 0, 0, 0, 0, 0});   // 0x79 4: bank delta
    add(seed, 0, {16, 0, 0, 0, 0, 0, 0, 1});  // 0x79 16: bank here
    add(seed, 1, {0});                        // 0x7E
    add(seed, 4, {8, 0, 0, 0, 0});            // 0x96 8: acquire
    add(seed, 4, {13, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    add(seed, 2, {1, 0, 0, 0, 17, 1, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0, 9, 0, 0, 0, 1, 0});  // 0x87 1
    add(seed, 3, {13, 0, 0, 0, 20, 100, 0, 0, 0, 11, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    add(seed, 3, {16, 0, 1, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 64, 0, 0, 0, 64, 0, 0, 0});  // 0x8A 16
    add(seed, 4, {8, 0, 255, 0, 0});  // 0x96 8: release
    emit(seed.data(), seed.size());
    // Two new banks (0x87 1) whose corners lie near the ends of the 32-bit range: refused
    // before the bank split could subtract them.
    static const u8 kFarCorners[] = {
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x17, 0x01, 0x00, 0x00,
        0x00, 0x11, 0x01, 0x00, 0x00, 0x80, 0x01, 0x00, 0x40, 0x00, 0x09, 0x04, 0x00, 0x20, 0x80,
        0x01, 0x00, 0x00, 0x00, 0x09, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x02, 0x00, 0x17, 0x01, 0x00, 0x00, 0x00, 0x11, 0x01, 0x00, 0x00, 0x81, 0x01,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x11, 0x01, 0x00, 0x00, 0x80, 0x01, 0x00, 0x00, 0x00, 0x09,
        0x00, 0x00, 0x08, 0x00, 0x00, 0x04, 0x09, 0x00, 0x27, 0x00,
    };
    emit(kFarCorners, sizeof kFarCorners);
}
