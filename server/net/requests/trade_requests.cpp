/*
 * Reads a secure-trade request and passes its action, container and value to the trade session
 * list.
 */
#include "server/net/requests/trade_requests.h"

#include "core/packet_reader.h"
#include "server/world/items/trade_session.h"
#include "server/world/players/player.h"

void HandleSecureTrade(CPlayer& player, PacketReader& packet) {
    u8 action = 0;
    u32 container = 0, value = 0, ignored = 0;
    u8 ignoredByte = 0;
    // The two ignored fields must be present too, or nothing is requested.
    if (!packet.ReadByte(action) || !packet.ReadLong(container) || !packet.ReadLong(value) ||
        !packet.ReadLong(ignored) || !packet.ReadByte(ignoredByte)) {
        return;
    }
    TradeSessionList::Request(&player, action, container, value);
}
