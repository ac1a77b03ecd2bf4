/*
 * Builds and sends the packets that answer a player moving items by hand. Rejections and
 * acceptances go to that player alone, while the drag effect is built once and sent to the players
 * near either end of the flight.
 */
#include "server/net/senders/item_senders.h"

#include "core/packet_writer.h"
#include "server/net/packets/container_packets.h"
#include "server/net/packets/world_packet_values.h"
#include "server/net/senders/packet_senders.h"
#include "server/world/items/item.h"
#include "server/world/players/player.h"

namespace {
// How far onlookers see an object fly.
constexpr int kDragSeenRange = 18;
}  // namespace

void SendPickUpReject(CPlayer& player, int reason) {
    BuildAndSendToPlayer<kPickUpRejectLength>(
        player, [&](PacketWriter& w) { BuildPickUpRejectPacket(w, reason); });
}

void SendDropReject(CPlayer& player, int x, int y) {
    BuildAndSendToPlayer<kDropRejectLength>(
        player, [&](PacketWriter& w) { BuildDropRejectPacket(w, x, y); });
}

void SendDropAccept(CPlayer& player) {
    BuildAndSendToPlayer<kDropAcceptLength>(player,
                                            [&](PacketWriter& w) { BuildDropAcceptPacket(w); });
}

void SendDragEffect(const CItem& object, u32 sourceSerial, const Location& source, u32 targetSerial,
                    const Location& target, const CPlayer* except) {
    DragEffect drag;
    drag.graphic = static_cast<u16>(object.GetType());
    // The shown graphic is sent as a step above the base type: type 0x0EED shown as 0x0EEF gives
    // 2. One byte carries it, so only steps of 0 to 255 survive the cast.
    drag.increment = static_cast<u8>(object.GetShownGraphic() - object.GetType());
    drag.hue = static_cast<u16>(object.GetHue());
    drag.amount = static_cast<u16>(ItemPacketAmount(object, GetWorldItemPacketValues()));
    drag.sourceSerial = sourceSerial;
    drag.source = source;
    drag.targetSerial = targetSerial;
    drag.target = target;
    u8 buffer[kDragEffectLength];
    PacketWriter w(buffer, sizeof buffer);
    // The builder can decline, and then no onlooker is sent anything.
    if (!BuildDragEffectPacket(w, drag)) return;
    SendPacketToRangeOfEither(w, source, target, kDragSeenRange, except);
}
