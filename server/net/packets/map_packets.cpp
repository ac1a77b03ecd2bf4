/*
 * Builds the fixed-length packets that open a map's window and edit its course pins, taking the
 * map's picture from its tile record.
 */
#include "server/net/packets/map_packets.h"

#include "server/world/items/item_kinds.h"
#include "server/world/map/tile_data.h"

bool BuildMapDisplayPacket(PacketWriter& w, const CMapItem& map) {
    const CMapItem::Extents& e = map.GetExtents();
    w.Begin(kMapDetailsId, false);
    w.AppendLong(map.GetSerial());
    // The quality byte named in the header is read from the record's layer field.
    w.AppendShort(static_cast<u16>(kMapGumpArtBase + GetTileData().Static(map.GetType()).layer));
    for (u16 v : {e.x1, e.y1, e.x2, e.y2, e.width, e.height}) w.AppendShort(v);
    return w.Ok();
}

bool BuildMapPinPacket(PacketWriter& w, u32 serial, u8 action, u8 pin, u16 x, u16 y) {
    w.Begin(kCoursePinId, false);
    w.AppendLong(serial);
    w.AppendByte(action);
    w.AppendByte(pin);
    w.AppendShort(x);
    w.AppendShort(y);
    return w.Ok();
}
