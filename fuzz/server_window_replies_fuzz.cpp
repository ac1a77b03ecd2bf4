// Fuzz target: the player's answers to windows and its text commands (0x12, 0x6F, 0x71, 0x75,
// 0x7D, 0x95, 0x98, 0x9A, 0x9B, 0xAC, 0xB1) through the in-game dispatcher, on a small world
// without scripts where a player stands beside a bulletin board with a post, a door, a pet and
// a plain item, carrying a spellbook; in god mode or not. After each packet the player's client
// holds only whole packets, and the objects of the world are all still there (only a board
// post may come or go).
//
// Input: packets, each a byte whose low bits pick the id and whose top bit god mode, a u16
// (big-endian) body length, then the body. A fixed-length id takes its body cut or padded to
// the table's length; the four bytes 'O' 'B' 'J' k anywhere in a body stand for the serial of
// the world's object k (0 the player, 1 the board, 2 its post, 3 the door, 4 the plain item),
// so the seeds reach the objects whatever serials this run gave them.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/packet_reader.h"
#include "core/protocol/packet_table.h"
#include "fuzz/fuzz_wire.h"
#include "fuzz/live_world_fuzz_support.h"
#include "platform/types.h"
#include "server/net/connection/socket.h"
#include "server/net/requests/client_dispatcher.h"
#include "server/world/items/bulletin_board.h"
#include "server/world/map/tile_data.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"
#include "tests/server/world/delete_all_objects.h"

namespace {

constexpr u8 kIds[] = {0x12, 0x6F, 0x71, 0x75, 0x7D, 0x95, 0x98, 0x9A, 0x9B, 0xAC, 0xB1};
constexpr int kIdCount = sizeof kIds;
constexpr u8 kObjectMark[] = {'O', 'B', 'J'};

void MakeWorldOnce() {
    static bool made = false;
    if (made) return;
    made = true;
    InstallLiveWorld(64);
    GetTileData().MutableStatic(3834)->flags = kTileContainer;
    GetTileData().MutableStatic(1653)->flags = kTileDoor;
    GetTileData().MutableStatic(120)->value = 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MakeWorldOnce();
    CPlayer* ann = NewAnn(10, 10);
    ann->SetDirection(2);
    WireSocket* wire = new WireSocket;
    LinkPlayerToSocket(ann, wire);
    auto* board = static_cast<CBulletinBoard*>(g_objectManager.CreateItem(7775));
    board->PlaceInWorld(Location(11, 11, 0));
    board->Post(ann, nullptr, "Hello", {"a line"}, BoardPostClock{});
    CItem* door = g_objectManager.CreateItem(1653);
    door->PlaceInWorld(Location(11, 10, 0));
    CItem* plain = g_objectManager.CreateItem(100);
    plain->PlaceInWorld(Location(9, 10, 0));
    CItem* book = g_objectManager.CreateContainer(3834);
    CItem* scroll = g_objectManager.CreateItem(120);
    if (book && scroll) {
        scroll->AddToContainer(book, Location(0, 0, 0));
        book->EquipOn(ann, 1);
    }
    const std::vector<u32> kept = {ann->GetSerial(), board->GetSerial(), door->GetSerial(),
                                   plain->GetSerial()};
    CItem* post = board->GetFirstChild();
    const u32 named[] = {ann->GetSerial(), board->GetSerial(), post ? post->GetSerial() : 0,
                         door->GetSerial(), plain->GetSerial()};

    size_t at = 0;
    while (size - at >= 3) {
        const u8 pick = data[at];
        const size_t body =
            std::min<size_t>(size_t(data[at + 1]) << 8 | data[at + 2], size - at - 3);
        const u8 id = kIds[(pick & 0x7F) % kIdCount];
        if (pick & 0x80) {
            ann->SetFlagWord(ann->GetFlagWord() | kPlayerEditing);
        } else {
            ann->SetFlagWord(ann->GetFlagWord() & ~u32(kPlayerEditing));
        }
        std::vector<u8> packet = {id};
        if (PacketTableIsVariable(id)) packet.insert(packet.end(), {0, 0});
        packet.insert(packet.end(), data + at + 3, data + at + 3 + body);
        at += 3 + body;
        for (size_t i = 1; i + 4 <= packet.size(); ++i) {
            if (std::equal(kObjectMark, kObjectMark + 3, packet.begin() + long(i)) &&
                packet[i + 3] < 5) {
                const u32 s = named[packet[i + 3]];
                packet[i] = u8(s >> 24), packet[i + 1] = u8(s >> 16);
                packet[i + 2] = u8(s >> 8), packet[i + 3] = u8(s);
            }
        }
        if (!FinishRequest(packet)) continue;
        PacketReader r(packet.data(), packet.size(), PacketHeaderSize(id));
        DispatchClientPacket(*ann, id, r);
        CheckWire(*wire);
        for (u32 serial : kept) {
            if (!g_objectManager.FindBySerial(serial)) std::abort();
        }
    }
    UnlinkPlayer(wire);
    delete wire;
    DeleteAllObjects();  // the player too
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    // The world's objects by their marks: the player, the board, the post, the door, the
    // plain item.
    auto serial = [](u8 n, std::vector<u8>& out) {
        out.insert(out.end(), {'O', 'B', 'J', n});
    };
    auto add = [](std::vector<u8>& seed, u8 pick, const std::vector<u8>& body) {
        seed.insert(seed.end(), {pick, u8(body.size() >> 8), u8(body.size())});
        seed.insert(seed.end(), body.begin(), body.end());
    };
    std::vector<u8> seed;
    // 0x12: open the door ahead, cast spell 1, bow, flip flag 7.
    add(seed, 0, {88, 0});
    add(seed, 0, {86, '1', 0});
    add(seed, 0, {199, 'b', 'o', 'w', 0});
    add(seed, 0, {87, '7', 0});
    // 0x71: read the post, post a reply, remove it (in god mode).
    std::vector<u8> read = {3};
    serial(1, read);
    serial(2, read);
    add(seed, 2, read);
    std::vector<u8> post = {5};
    serial(1, post);
    serial(2, post);
    post.insert(post.end(), {3, 'H', 'i', 0, 1, 2, 'x', 0});
    add(seed, 2, post);
    read[0] = 6;
    add(seed, 0x82, read);
    // 0x7D and 0x95 on the plain item, 0x98 of the player, 0xB1 with a switch and a text.
    std::vector<u8> menu;
    serial(4, menu);
    menu.insert(menu.end(), {0, 1, 0, 2, 0, 3, 0, 4});
    add(seed, 4, menu);
    std::vector<u8> name;
    serial(0, name);
    add(seed, 6, name);
    std::vector<u8> gump;
    serial(4, gump);
    gump.insert(gump.end(), {0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 1, 0, 2,
                             0, 2, 0, 'o', 0, 'k'});
    add(seed, 10, gump);
    emit(seed.data(), seed.size());
}
