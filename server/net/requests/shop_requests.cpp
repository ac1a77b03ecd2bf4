/*
 * Turns a client's buy and sell lists into entries for a shopkeeper. Both handlers bound the
 * number of lines, find the shopkeeper near the player and collect every line before making one
 * call to the shop. A failed read therefore leaves the shop uncalled instead of applying half a
 * list.
 */
#include "server/net/requests/shop_requests.h"

#include <string>
#include <vector>

#include "core/log_sink.h"
#include "core/packet_reader.h"
#include "server/net/requests/player_requests.h"
#include "server/rules/shop_keeper.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"

namespace {

constexpr u8 kBuyFlag = 2;
// One layer byte, a four-byte serial and a two-byte amount: 1 + 4 + 2.
constexpr size_t kBuyRecordLength = 7;
// A serial and an amount, 4 + 2; a sale line has no layer.
constexpr size_t kSellRecordLength = 6;

// The kind is tested before the cast because a static_cast checks nothing at run time.
CShopKeeper* ShopKeeperNear(CPlayer& player, u32 serial) {
    CItem* found = g_objectManager.FindNear(player, serial, kRequestRadius);
    return found && found->IsShopKeeper() ? static_cast<CShopKeeper*>(found) : nullptr;
}

void LogRefused(const char* what, size_t count) {
    const std::string text = std::string(what) + ": a list of " + std::to_string(count) +
                             " lines is refused whole (at most " +
                             std::to_string(kMaxShopListEntries) + ")";
    GetLogSink().Log(0, 0, 0, "", "net", "warning", text.c_str());
}

}  // namespace

void HandleBuyRequest(CPlayer& player, PacketReader& packet) {
    u32 vendor = 0;
    u8 flag = 0;
    if (!packet.ReadLong(vendor) || !packet.ReadByte(flag)) return;
    // What follows the vendor and the flag is the list: whole records only.
    const size_t count = packet.Remaining() / kBuyRecordLength;
    // With 20 bytes left the count is 2, and the odd 6 bytes are not read. The limit comes before
    // the reserve, so it also bounds the memory taken.
    if (count > static_cast<size_t>(kMaxShopListEntries)) {
        LogRefused("buy request (0x3B)", count);
        return;
    }
    CShopKeeper* shop = ShopKeeperNear(player, vendor);
    if (!shop || flag != kBuyFlag) return;
    std::vector<ShopOrderEntry> entries;
    entries.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        u8 layer = 0;
        u32 serial = 0;
        u16 amount = 0;
        if (!packet.ReadByte(layer) || !packet.ReadLong(serial) || !packet.ReadShort(amount)) return;
        entries.push_back({layer, serial, amount});
    }
    shop->Buy(&player, entries);
}

// Unlike a purchase, a sale states its own line count, which must fit the bytes left: 10 lines
// need 60, so with 59 left none is read.
void HandleSellRequest(CPlayer& player, PacketReader& packet) {
    u32 vendor = 0;
    u16 count = 0;
    if (!packet.ReadLong(vendor) || !packet.ReadShort(count)) return;
    if (count > kMaxShopListEntries) {
        LogRefused("sell request (0x9F)", count);
        return;
    }
    // A count that passes the framed packet refuses it whole.
    if (static_cast<size_t>(count) * kSellRecordLength > packet.Remaining()) return;
    CShopKeeper* shop = ShopKeeperNear(player, vendor);
    if (!shop) return;
    std::vector<ShopSaleEntry> entries;
    entries.reserve(count);
    for (u16 i = 0; i < count; ++i) {
        u32 serial = 0;
        u16 amount = 0;
        if (!packet.ReadLong(serial) || !packet.ReadShort(amount)) return;
        entries.push_back({serial, amount});
    }
    shop->SellItems(&player, entries);
}
