/*
 * Turns the server's trade and vendor packets into prices on world items and calls to the window
 * hooks. Install ties each packet id to a method, which the dispatcher then calls with the raw
 * bytes. A handler reads its leading fields, refuses the packet through the link when a read
 * failed, then looks the serial up in the client world and quietly drops a packet about an object
 * it does not know. The shop list alone writes to world items, and does so while still reading.
 */
#include "client/net/handlers/trade_packet_handlers.h"

#include <string>
#include <vector>

#include "client/net/link/client_link.h"
#include "client/net/link/client_packets.h"
#include "client/net/object_window_hooks.h"
#include "client/net/packet_text.h"
#include "client/net/server_packet_dispatcher.h"
#include "client/world/objects/client_world.h"
#include "core/packet_reader.h"
#include "core/packet_writer.h"

namespace {

constexpr u8 kTradeStart = 0, kTradeClose = 1, kTradeUpdate = 2;
constexpr u8 kCancelTrade = 1;
constexpr size_t kTraderNameWidth = 30;

bool IsKnownMobile(u32 serial) {
    const CClientObject* o = TheClientWorld().FindBySerial(serial);
    return o != nullptr && o->IsMobile();
}

}  // namespace

void TradePacketHandlers::Install(ServerPacketDispatcher& d) {
    static const HandlerRow<TradePacketHandlers> kRows[] = {
        {0x6F, &TradePacketHandlers::OnSecureTrade},
        {0x74, &TradePacketHandlers::OnShopList},
        {0x9E, &TradePacketHandlers::OnSellList},
        {0x3B, &TradePacketHandlers::OnShopClose},
    };
    InstallHandlerRows(d, *this, kRows);
}

// The three numbers change meaning with the action. A start carries the trader's serial first and
// hands the other two to the new window; a close or update carries the trade box first, and an
// update takes the other two as check marks, nonzero for ticked.
void TradePacketHandlers::OnSecureTrade(const u8* packet, size_t length) {
    PacketReader r(packet, length, 3);
    u8 action = 0, hasName = 0;
    u32 first = 0, second = 0, third = 0;
    char name[kTraderNameWidth + 1] = {};
    r.ReadByte(action);
    r.ReadLong(first);
    r.ReadLong(second);
    r.ReadLong(third);
    r.ReadByte(hasName);
    if (hasName) r.ReadFixedText(name, sizeof name, kTraderNameWidth);
    if (!r.Ok()) return link_.RefusePacket(r);
    ObjectWindowHooks& windows = TheObjectWindowHooks();
    if (action == kTradeStart) {
        if (!IsKnownMobile(first)) return;
        if (!windows.IsIgnored(first)) return windows.OpenTradeWindow(first, second, third, name);
        // The player ignores this trader: the trade is cancelled unseen.
        u8 buffer[32];
        PacketWriter w(buffer, sizeof buffer);
        BuildTradeActionPacket(w, kCancelTrade, second, 0);
        link_.Send(w);
        return;
    }
    const CClientObject* box = TheClientWorld().FindBySerial(first);
    if (box == nullptr || !box->UsesCellShift()) return;
    if (action == kTradeClose) windows.CloseTradeWindow(first);
    if (action == kTradeUpdate) windows.SetTradeChecks(first, second != 0, third != 0);
}

// The cell shift test stands in for a container test here: only an object that passes it is cast
// to a container and has its contents walked.
void TradePacketHandlers::OnShopList(const u8* packet, size_t length) {
    PacketReader r(packet, length, 3);
    u32 serial = 0;
    u8 count = 0;
    r.ReadLong(serial);
    r.ReadByte(count);
    if (!r.Ok()) return link_.RefusePacket(r);
    const CClientObject* found = TheClientWorld().FindBySerial(serial);
    if (found == nullptr || !found->UsesCellShift()) return;
    const auto* box = static_cast<const CClientContainer*>(found);
    // Old prices and names are wiped before the pairing, so goods past the end of the new list are
    // left with price 0 and no name instead of stale ones.
    for (CClientObject* o = box->contents; o; o = o->allNext) {
        if (!o->IsServerObject()) continue;
        auto* item = static_cast<CClientItem*>(o);
        item->shopPrice = 0;
        item->shopName = std::string();
    }
    // Entries and the box's items pair up in order, as far as both go.
    CClientObject* o = box->contents;
    // An object that is not a server object still uses up an entry. With 3 entries and 2 objects
    // the third entry is never read.
    for (int i = 0; i < count && o != nullptr; ++i, o = o->allNext) {
        u32 price = 0;
        u8 nameLength = 0;
        r.ReadLong(price);
        r.ReadByte(nameLength);
        if (!r.Ok()) return link_.RefusePacket(r);
        // A name is sent with its terminator; its last byte is always taken for it. A name
        // cut by the packet's end ends there.
        const bool cut = nameLength > r.Remaining();
        // With a name length of 10 and 4 bytes left, 4 are taken and kept whole, and the loop ends
        // after this item.
        const size_t taken = cut ? r.Remaining() : nameLength;
        std::string name = ReadCountedText(r, taken);
        // A whole name of length 6 that comes back as 6 characters keeps 5; one that comes back
        // shorter is left alone.
        if (!cut && taken > 0 && name.size() == taken) name.pop_back();
        if (o->IsServerObject()) {
            auto* item = static_cast<CClientItem*>(o);
            item->shopPrice = price;
            item->shopName = std::move(name);
        }
        if (cut) break;
    }
}

void TradePacketHandlers::OnSellList(const u8* packet, size_t length) {
    PacketReader r(packet, length, 3);
    u32 vendor = 0;
    u16 count = 0;
    r.ReadLong(vendor);
    r.ReadShort(count);
    if (!r.Ok()) return link_.RefusePacket(r);
    // An empty offer is not an error: it is dropped without a refusal and leaves open windows as
    // they are.
    if (vendor == 0 || count == 0) return;
    std::vector<SellOffer> offers(count);
    for (SellOffer& offer : offers) {
        u16 nameLength = 0;
        r.ReadLong(offer.serial);
        r.ReadShort(offer.graphic);
        r.ReadShort(offer.hue);
        r.ReadShort(offer.amount);
        r.ReadShort(offer.price);
        r.ReadShort(nameLength);
        offer.name = ReadCountedText(r, nameLength);
    }
    if (!r.Ok()) return link_.RefusePacket(r);
    if (!IsKnownMobile(vendor)) return;
    ObjectWindowHooks& windows = TheObjectWindowHooks();
    windows.CloseShopWindows(vendor, false);
    windows.OpenSellWindow(vendor, offers);
}

// Flag 1 empties the vendor's lists and flag 0 closes the windows; other values do nothing.
void TradePacketHandlers::OnShopClose(const u8* packet, size_t length) {
    PacketReader r(packet, length, 3);
    u32 vendor = 0;
    u8 flag = 0;
    r.ReadLong(vendor);
    r.ReadByte(flag);
    if (!r.Ok()) return link_.RefusePacket(r);
    if (!IsKnownMobile(vendor)) return;
    if (flag == 1) TheObjectWindowHooks().ClearShopLists(vendor);
    if (flag == 0) TheObjectWindowHooks().CloseShopWindows(vendor, true);
}
