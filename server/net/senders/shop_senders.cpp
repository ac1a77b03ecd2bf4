/*
 * Answers the shop rules' reports by building the matching packet and queuing it for one player,
 * doing nothing when that player is null. The lists of varying length are built in heap buffers
 * sized for their largest form and sent only if the build succeeds; the two small window packets
 * use the stack helper. The object holds no state, so each call stands alone.
 */
#include "server/net/senders/shop_senders.h"

#include <vector>

#include "server/net/packets/container_packets.h"
#include "server/net/packets/world_packet_values.h"
#include "server/net/senders/packet_senders.h"
#include "server/world/items/container.h"
#include "server/world/mobiles/npc.h"

void ProtocolShopReports::SendShopContents(CPlayer* player, const CContainer& container,
                                           bool units) {
    if (!player) return;
    std::vector<u8> buffer(kMaxContainerContentsLength);
    PacketWriter w(buffer.data(), buffer.size());
    // The one `units` flag sets both of the builder's switches; an ordinary container opened by a
    // player passes false for both.
    if (BuildContainerContentsPacket(w, container, units, units, GetWorldItemPacketValues()))
        SendPacketToPlayer(player, w);
}

void ProtocolShopReports::SendShopList(CPlayer* player, const CContainer& container,
                                       CShopKeeper& shop, int percent, bool onlyStocked) {
    if (!player) return;
    std::vector<u8> buffer(kMaxShopListLength);
    PacketWriter w(buffer.data(), buffer.size());
    // Lets the packet builder ask this shopkeeper for each price without knowing the shop.
    // GetPrice takes a non-const item, hence the cast. The shop is captured by reference, so the
    // function must not be kept beyond this call.
    const ShopPriceFn price = [&shop](const CItem& item) {
        return shop.GetPrice(const_cast<CItem*>(&item));
    };
    if (BuildShopListPacket(w, container, percent, onlyStocked, price, GetWorldItemPacketValues()))
        SendPacketToPlayer(player, w);
}

void ProtocolShopReports::SendOpenGump(CPlayer* player, u32 serial, int gump) {
    if (!player) return;
    BuildAndSendToPlayer<kOpenGumpLength>(
        *player, [&](PacketWriter& w) { BuildOpenGumpPacket(w, serial, gump); });
}

void ProtocolShopReports::SendSellList(CPlayer* player, u32 vendor,
                                       const std::vector<ShopSellOffer>& offers) {
    if (!player) return;
    std::vector<u8> buffer(kMaxSellListLength);
    PacketWriter w(buffer.data(), buffer.size());
    if (BuildSellListPacket(w, vendor, offers)) SendPacketToPlayer(player, w);
}

void ProtocolShopReports::SendShopClose(CPlayer* player, u32 vendor) {
    if (!player) return;
    BuildAndSendToPlayer<kShopCloseLength>(
        *player, [&](PacketWriter& w) { BuildShopClosePacket(w, vendor, 0); });
}
