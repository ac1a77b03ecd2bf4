#include "server/net/requests/item_requests.h"

#include "core/location.h"
#include "core/packet_reader.h"
#include "server/world/players/player.h"

void HandlePickUp(CPlayer& player, PacketReader& packet) {
    u32 serial = 0;
    u16 amount = 0;
    if (!packet.ReadLong(serial) || !packet.ReadShort(amount)) return;
    player.PickUpRequest(serial, amount);
}

void HandleDrop(CPlayer& player, PacketReader& packet) {
    u32 serial = 0;  // the client names the object, but the one in the hand is dropped
    u16 x = 0, y = 0;
    u8 z = 0;
    u32 target = 0;
    if (!packet.ReadLong(serial) || !packet.ReadShort(x) || !packet.ReadShort(y) ||
        !packet.ReadByte(z) || !packet.ReadLong(target))
        return;
    // The z byte is signed: a cellar lies below 0.
    player.DropRequest(Location(static_cast<s16>(x), static_cast<s16>(y), static_cast<s8>(z)),
                       target);
}

void HandleEquipRequest(CPlayer& player, PacketReader& packet) {
    u32 serial = 0;
    u8 layer = 0;
    u32 wearer = 0;
    if (!packet.ReadLong(serial) || !packet.ReadByte(layer) || !packet.ReadLong(wearer)) return;
    player.EquipRequest(serial, layer, wearer);
}
