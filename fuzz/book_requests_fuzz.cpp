// Fuzz target: the client's book packets, 0x66 (ask for or write a page) and 0x93 (change the
// header), on a small world where a player stands beside a journal opened for writing and a
// read-only chronicle. Whatever the client writes, opening each book again answers whole
// packets of at most 65,535 bytes.
//
// Input: packets, each a byte whose bit 0 picks 0x66 or 0x93 and bit 1 the book, a u16
// (big-endian) body length, then the body after the serial (the serial is the book's).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/packet_reader.h"
#include "core/protocol/packet_table.h"
#include "fuzz/fuzz_wire.h"
#include "fuzz/live_world_fuzz_support.h"
#include "platform/types.h"
#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "server/net/connection/socket.h"
#include "server/net/requests/book_requests.h"
#include "server/player/player_use.h"
#include "server/world/items/books.h"
#include "server/world/map/tile_data.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"
#include "tests/server/world/delete_all_objects.h"

namespace {

void MakeWorldOnce() {
    static bool made = false;
    if (made) return;
    made = true;
    InstallLiveWorld(64);
    GetTileData().MutableStatic(4081)->value = 64;
    GetReadOnlyBooks().Set(0, BookRecord{"Chronicle", "Scribe", {{"a", "b"}, {"c"}}});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MakeWorldOnce();
    CPlayer* ann = new AnnPlayer;
    ann->SetSerial(g_objectManager.NewSerial());
    ann->PlaceInWorldQuiet(Location(10, 10, 0));
    WireSocket* wire = new WireSocket;
    LinkPlayerToSocket(ann, wire);
    CItem* books[2] = {g_objectManager.CreateItem(4081), g_objectManager.CreateItem(4079)};
    for (CItem* book : books) book->PlaceInWorld(Location(11, 10, 0));
    OpenBook(*ann, *books[0]);
    CheckWire(*wire);

    size_t at = 0;
    while (size - at >= 3) {
        const u8 pick = data[at];
        const size_t body = std::min<size_t>(size_t(data[at + 1]) << 8 | data[at + 2],
                                             size - at - 3);
        const u8 id = (pick & 1) ? 0x93 : 0x66;
        const u32 serial = books[(pick >> 1) & 1]->GetSerial();
        std::vector<u8> packet = {id};
        if (id == 0x66) packet.insert(packet.end(), {0, 0});
        packet.insert(packet.end(), {u8(serial >> 24), u8(serial >> 16), u8(serial >> 8),
                                     u8(serial)});
        packet.insert(packet.end(), data + at + 3, data + at + 3 + body);
        at += 3 + body;
        if (id == 0x66) {
            if (packet.size() > 0xFFFF) continue;
            packet[1] = u8(packet.size() >> 8);
            packet[2] = u8(packet.size());
            PacketReader r(packet.data(), packet.size(), 3);
            HandleBookPage(*ann, r);
        } else {
            PacketReader r(packet.data(), packet.size(), 1);
            HandleBookHeader(*ann, r);
        }
        CheckWire(*wire);
    }
    for (CItem* book : books) OpenBook(*ann, *book);
    CheckWire(*wire);
    UnlinkPlayer(wire);
    delete wire;
    DeleteAllObjects();  // the player too
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    // Write page 2 of the journal with two lines, ask for it, change the header, ask the
    // chronicle's page 1.
    const std::vector<u8> seed = {
        0x00, 0x00, 0x0E, 0x00, 0x01, 0x00, 0x02, 0x00, 0x02, 'h', 'i', 0x00, 'y', 'o', 0x00,
        0x00, 0x00, 0x06, 0x00, 0x01, 0x00, 0x02, 0xFF, 0xFF,
        0x01, 0x00, 0x5D, 0x01, 0x00, 0x01, 'T', 'i', 't', 'l', 'e'};
    std::vector<u8> full = seed;
    full.resize(seed.size() + 0x5D - 8, 0);
    const std::vector<u8> ask = {0x02, 0x00, 0x06, 0x00, 0x01, 0x00, 0x01, 0xFF, 0xFF};
    full.insert(full.end(), ask.begin(), ask.end());
    emit(full.data(), full.size());
}
