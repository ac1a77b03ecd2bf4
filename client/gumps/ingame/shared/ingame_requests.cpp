/*
 * Turns calls from the in-game windows into packets for the server. Most senders wrap one packet
 * builder in a lambda and hand it to SendBuilt, which supplies the buffer, finds the link and
 * sends the result at once; the use and status requests call the link's own methods instead. Where
 * a packet may outgrow the default buffer, its sender passes a size worked out from the text or
 * list, or a fixed greatest size. The two shop orders are first cut to what a packet can hold.
 */
#include "client/gumps/ingame/shared/ingame_requests.h"

#include <vector>

#include "client/net/handlers/world_packet_handlers.h"
#include "client/net/link/client_link.h"
#include "client/net/link/client_packets.h"
#include "client/world/objects/client_mobile.h"
#include "core/packet_writer.h"

namespace {

// Without a link the builder is never called. It runs before this returns, which is why the
// senders' lambdas may capture their arguments and locals by reference. The size has to cover the
// whole packet, header included.
template <typename Build>
void SendBuilt(Build build, size_t size = 64) {
    ClientLink* link = TheClientLink();
    if (link == nullptr) return;
    std::vector<u8> buffer(size);
    PacketWriter w(buffer.data(), buffer.size());
    build(w);
    link->Send(w);
}

// A page of 20 lines of 79 characters with their zeros and the header.
constexpr size_t kBookPageBytes = 13 + 20 * 80;
// A text command's type, text and zero.
constexpr size_t kTextCommandBytes = 4 + 256;

}  // namespace

void SendChatOpen(const std::u16string& name) {
    SendBuilt([&name](PacketWriter& w) { BuildChatOpenPacket(w, name); });
}

void SendChatCommand(const std::u16string& text) {
    // Each UTF-16 unit takes two bytes: a text of 10 units gets a buffer of 5 + 20 = 25 bytes.
    SendBuilt([&text](PacketWriter& w) { BuildChatCommandPacket(w, text); }, 5 + 2 * text.size());
}

void SendProfileUpdate(u32 serial, u16 ownFlag, const std::u16string& text) {
    SendBuilt([&](PacketWriter& w) { BuildProfileUpdatePacket(w, serial, ownFlag, text); },
              12 + 2 * text.size());
}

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

std::string ClientPlayerName() {
    constexpr size_t kMaxPlayerName = 29;
    const ClientLink* link = TheClientLink();
    if (link == nullptr) return "";
    // substr stops at the end of the string, so a name shorter than 29 characters comes back
    // whole.
    return link->state.playerName.substr(0, kMaxPlayerName);
}

void SendRenameRequest(u32 serial, const std::string& name) {
    SendBuilt([serial, &name](PacketWriter& w) { BuildRenamePacket(w, serial, name); });
}

namespace {

// An order longer than a packet holds goes out with the entries that fit (a packet that does
// not fit is never sent, and the shop would wait for an answer for ever).
template <typename Entry>
std::vector<Entry> FittingEntries(const std::vector<Entry>& entries, size_t header, size_t each) {
    // The division drops the entry that would fit only in part. With a limit of 1000 bytes, a
    // header of 8 and 7 bytes an entry, 992 / 7 gives 141 entries, which fill 995 bytes. The
    // header has to be smaller than the limit, since the subtraction is unsigned.
    const size_t most = (PacketWriter::kMaxPacketLength - header) / each;
    if (entries.size() <= most) return entries;
    return std::vector<Entry>(entries.begin(), entries.begin() + static_cast<ptrdiff_t>(most));
}

}  // namespace

void SendBuyOrder(u32 vendor, const std::vector<BoughtEntry>& bill) {
    // The 8 and 7 here must match the buffer size below, so they change together: three entries
    // take 8 + 21 = 29 bytes. Entries are cut from the end of the bill.
    const std::vector<BoughtEntry> sent = FittingEntries(bill, 8, 7);
    SendBuilt([vendor, &sent](PacketWriter& w) { BuildBuyItemsPacket(w, vendor, sent); },
              8 + 7 * sent.size());
}

void SendSellOrder(u32 vendor, const std::vector<SoldEntry>& list) {
    // A sell order has a 9-byte header and 6 bytes an entry, so three entries take 27 bytes; the
    // cut again falls on the end of the list.
    const std::vector<SoldEntry> sent = FittingEntries(list, 9, 6);
    SendBuilt([vendor, &sent](PacketWriter& w) { BuildSellItemsPacket(w, vendor, sent); },
              9 + 6 * sent.size());
}

void SendMenuChoice(u32 serial, u16 menu, u16 entry, u16 graphic, u16 hue) {
    SendBuilt([=](PacketWriter& w) { BuildMenuChoicePacket(w, serial, menu, entry, graphic, hue); });
}

void SendQueryReply(u32 serial, u16 query, u8 button, const std::string& text) {
    // The buffer grows with the text and one byte more: "abc" gets 12 + 3 + 1 = 16 bytes, an empty
    // answer 13.
    SendBuilt([=, &text](PacketWriter& w) { BuildTextEntryReplyPacket(w, serial, query, button, text); },
              12 + text.size() + 1);
}

void SendTradeAction(u8 action, u32 ownContainer, u32 value) {
    SendBuilt([=](PacketWriter& w) { BuildTradeActionPacket(w, action, ownContainer, value); });
}

bool RequestsCanGo() {
    ClientLink* link = TheClientLink();
    // This asks for more than the senders do: SendBuilt looks only for a link, while here its
    // connection must be open too.
    return link != nullptr && link->Connection().IsOpen();
}

void SendBookPageRequest(u32 book, u16 page) {
    SendBuilt([book, page](PacketWriter& w) { BuildBookPageRequestPacket(w, book, page); });
}

void SendBoardRequest(u8 action, u32 board, u32 message) {
    SendBuilt([=](PacketWriter& w) { BuildBulletinBoardPacket(w, action, board, message); });
}

void SendBookPage(u32 book, u16 page, const std::vector<std::string>& lines) {
    // The buffer is that of the fullest page, 13 + 1600 = 1613 bytes, however few lines are given.
    SendBuilt([book, page, &lines](PacketWriter& w) { BuildBookPagePacket(w, book, page, lines); },
              kBookPageBytes);
}

void SendBookHeader(u32 book, const std::string& title, const std::string& author) {
    SendBuilt([book, &title, &author](
                  PacketWriter& w) { BuildBookHeaderPacket(w, book, title, author); },
              128);
}

void SendTextCommand(u8 type, const std::string& text) {
    SendBuilt([type, &text](PacketWriter& w) { BuildTextCommandPacket(w, type, text); },
              kTextCommandBytes);
}

void SendCoursePinRequest(u32 map, u8 action, u8 pin, int x, int y) {
    // The coordinates are narrowed to 16 bits, so they arrive unchanged only from 0 to 65535.
    SendBuilt([=](PacketWriter& w) { BuildCoursePinPacket(w, map, action, pin, u16(x), u16(y)); });
}

void SendHueChoice(u32 serial, u16 value, u16 hue) {
    SendBuilt([=](PacketWriter& w) { BuildHueChoicePacket(w, serial, value, hue); });
}

void SendCharacterList(u8 type, const std::vector<OptionListEntry>& entries) {
    // 20 entries of a 29-character name, its zero and a serial, after the header.
    constexpr size_t kListBytes = 5 + 20 * 34;
    // 5 + 680 = 685 bytes are set aside even when the list is empty.
    SendBuilt([type, &entries](PacketWriter& w) { BuildOptionListsPacket(w, type, entries); },
              kListBytes);
}
