#pragma once
// Builders of the map packets: 0x90 opens a map's window (the map's serial, its gump art and
// the world rectangle with the picture's size) and 0x56 edits a course pin (the map, the
// action, the pin's index and its picture x and y). Each builder answers w.Ok().
#include "core/packet_writer.h"
#include "platform/types.h"

class CMapItem;

constexpr u8 kMapDetailsId = 0x90;
constexpr u8 kCoursePinId = 0x56;
constexpr size_t kMapDetailsLength = 19;
constexpr size_t kCoursePinLength = 11;
// A map's gump art: this plus the quality byte of its graphic's tile record.
constexpr int kMapGumpArtBase = 5021;

// The course-pin actions: the edits both ways, a client's request to edit (6), the server's
// answer that editing is on or off (7) or refused (8).
enum class CoursePinAction : u8 {
    kAppend = 1,
    kInsert = 2,
    kChange = 3,
    kRemove = 4,
    kClear = 5,
    kAskToEdit = 6,
    kEditing = 7,
    kEditRefused = 8,
};

bool BuildMapDisplayPacket(PacketWriter& w, const CMapItem& map);
bool BuildMapPinPacket(PacketWriter& w, u32 serial, u8 action, u8 pin, u16 x, u16 y);
