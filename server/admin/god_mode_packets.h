#pragma once
// The world-editing packets of a player in god mode (the staff desk lets only such a player
// through) and 0x37, moving an object by an offset. Layouts (offsets from the id; numbers
// big-endian; a variable packet's fields start at offset 3):
//   0x0A 11: kind, x, y, graphic, s8 z, hue            0x0C var: tile (bit 15 land), flags,
//     weight, layer, misc, three u16, height, texture, 20-byte name
//   0x0E var: template, mode; mode not 0: 30-byte name, 128-byte description, value
//   0x14 6: x, y, s8 altitude change                   0x19 var: u32, u8 (read only)
//   0x1D 5: serial                                     0x35 653: type number (99999 new),
//     five 128-byte names, two u32
//   0x36 var: graphic, mode, [serial when mode > 1], index (from 1), then when mode is not 0
//     three amounts, kind, u32, u32, type
//   0x46 var: art number (0-0xFFFF), art data (land art 2048 bytes; else the data's own
//     little-endian length + 2 x its height + 8, which must be the bytes present)
//   0x47 11: x, y, tile (bit 15 ignored), width (0xFFFF one cell), height
//   0x48 73: index, 68-byte record      0x49 93: index, 32 colours, start, end, 20-byte name
//   0x4A 5: art number                  0x58 106: region record and a terminated text
//   0x61 9: x, y, s16 z, graphic        0x62 15: x, y, s16 z, graphic, s16 dz, dy, dx
//   0x67 21: u32 x, u32 y, u32, width, height, u32 terrain set (-1, -2: paint nothing)
//   0x9C 309 and 0x9D 51 (game masters): read, nothing kept (no relay takes them)
//   0x37 8: serial, s8 dz, dy, dx
// The world-editing protocol's requests 0x79, 0x7E (editor_protocol.h), 0x87, 0x96
// (editor_commands.h) and 0x8A (object_inspector.h) are found here too.
// A field past the packet stops the handler; an index outside its table is refused and
// logged under "godcommand". Moves that would leave the map or wrap the height are refused.
#include "platform/types.h"

class CPlayer;
class PacketReader;

using GodModeHandler = void (*)(CPlayer& player, PacketReader& packet);

// The handler of a world-editing id; null for any other id.
GodModeHandler FindGodModeHandler(u8 id);

void HandleMoveObject(CPlayer& player, PacketReader& packet);  // 0x37

