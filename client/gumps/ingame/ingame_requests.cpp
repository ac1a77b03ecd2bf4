/*
 * Turns in-game actions into packets for the server. Most calls hand a small builder to SendBuilt,
 * which writes the packet into a stack buffer and passes it to the current link; use and status
 * requests go straight to methods of the link. Without a link a request is dropped silently, and
 * no call reports back whether anything was sent.
 */
#include "client/gumps/ingame/ingame_requests.h"

#include "client/net/client_link.h"
#include "client/net/client_packets.h"
#include "client/net/world_packet_handlers.h"
#include "client/world/client_mobile.h"
#include "core/packet_writer.h"

namespace {

// kBytes is the whole room for one packet, so a longer one needs its own size, as the book and
// text calls give. The builder runs before this returns, which is why callers may capture strings
// by reference.
template <size_t kBytes = 64, typename Build>
void SendBuilt(Build build) {
    ClientLink* link = TheClientLink();
    if (link == nullptr) return;
    u8 buffer[kBytes];
    PacketWriter w(buffer, sizeof buffer);
    build(w);
    link->Send(w);
}

// A page of 20 lines of 79 characters with their zeros and the header.
constexpr size_t kBookPageBytes = 13 + 20 * 80;
// A text command's type, text and zero.
constexpr size_t kTextCommandBytes = 4 + 256;

}  // namespace

void SendLookAtRequest(u32 serial) {
    SendBuilt([serial](PacketWriter& w) { BuildLookAtPacket(w, serial); });
}

void SendUseRequest(u32 serial) {
    if (ClientLink* link = TheClientLink()) link->SendUseObject(serial);
}

void SendPickUpRequest(u32 serial, u16 amount) {
    SendBuilt([serial, amount](PacketWriter& w) { BuildPickUpItemPacket(w, serial, amount); });
}

void SendDropRequest(u32 serial, u16 x, u16 y, u8 z, u32 target) {
    SendBuilt([=](PacketWriter& w) { BuildDropItemPacket(w, serial, x, y, z, target); });
}

void SendWearRequest(u32 serial, u8 layer, u32 mobile) {
    SendBuilt([=](PacketWriter& w) { BuildWearItemPacket(w, serial, layer, mobile); });
}

void SendStatusRequest(u8 type, u32 serial) {
    if (ClientLink* link = TheClientLink()) link->SendStatusRequest(type, serial);
}

void SendRenameRequest(u32 serial, const std::string& name) {
    SendBuilt([serial, &name](PacketWriter& w) { BuildRenamePacket(w, serial, name); });
}

void SendWarModeToggle() {
    ClientLink* link = TheClientLink();
    if (link == nullptr) return;
    const CClientPlayer* player = ThePlayer();
    // Asks for the opposite of the player's present mode: 0 when in war mode, 1 when not or when
    // there is no player. The local flag is not changed here.
    const u8 wanted = player != nullptr && player->warMode ? 0 : 1;
    const u8* style = link->WorldHandlers().warModeBytes;
    SendBuilt([wanted, style](PacketWriter& w) { BuildWarModeRequestPacket(w, wanted, style); });
}

void SendBookPageRequest(u32 book, u16 page) {
    SendBuilt([book, page](PacketWriter& w) { BuildBookPageRequestPacket(w, book, page); });
}

void SendBookPage(u32 book, u16 page, const std::vector<std::string>& lines) {
    SendBuilt<kBookPageBytes>(
        [book, page, &lines](PacketWriter& w) { BuildBookPagePacket(w, book, page, lines); });
}

void SendBookHeader(u32 book, const std::string& title, const std::string& author) {
    SendBuilt<128>([book, &title, &author](PacketWriter& w) {
        BuildBookHeaderPacket(w, book, title, author);
    });
}

void SendTextCommand(u8 type, const std::string& text) {
    SendBuilt<kTextCommandBytes>(
        [type, &text](PacketWriter& w) { BuildTextCommandPacket(w, type, text); });
}

// The casts keep the low 16 bits, so an x of -1 is sent as 65535.
void SendCoursePinRequest(u32 map, u8 action, u8 pin, int x, int y) {
    SendBuilt([=](PacketWriter& w) { BuildCoursePinPacket(w, map, action, pin, u16(x), u16(y)); });
}
