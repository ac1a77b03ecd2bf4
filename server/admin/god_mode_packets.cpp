/*
 * Decodes the editing packets of a god mode client and carries them out on terrain, statics,
 * objects, resources and the data tables. FindGodModeHandler looks a packet id up in kHandlers,
 * and the handler it returns gets the player and a reader standing at the first field. The
 * handlers here read their fields in wire order, check numbers and places, and then call the world
 * editor, the live edit functions or the object itself. A packet that breaks off early changes
 * nothing, and a number outside its table is logged through Refuse. HandleMoveObject works the
 * same way but is called directly, not through the table.
 */
#include "server/admin/god_mode_packets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/log_sink.h"
#include "core/packet_reader.h"
#include "core/zq_assert.h"
#include "server/admin/editor_commands.h"
#include "server/admin/editor_protocol.h"
#include "server/admin/live_edits.h"
#include "server/admin/object_inspector.h"
#include "server/admin/world_editor.h"
#include "server/net/object_checks.h"
#include "server/net/packets/data_packets.h"
#include "server/server_config.h"
#include "server/world/items/item.h"
#include "server/world/map/sector_grid.h"
#include "server/world/map/tile_data.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_type.h"

namespace {

// The reach given to FindNear when a packet names an object by serial: deleting, moving and
// editing its resources.
constexpr int kNearTiles = 18;
constexpr u32 kLastArt = 0xFFFF;
// Art numbers up to this one are land tiles with a fixed size of kLandArtBytes; those above it
// carry their length in their own data.
constexpr u32 kLastLandArt = 0x3FFF;
constexpr size_t kLandArtBytes = 2048;
// As the width in packet 0x47 this means the single cell (x, y), whatever the height says.
constexpr u16 kOneCell = 0xFFFF;
// As the number in packet 0x35 this asks for a new resource type; numbers up to kLastResourceType
// name existing ones.
constexpr u32 kNewResourceType = 99999;
constexpr u32 kLastResourceType = 101;
constexpr int kRegionNumbers = 8192;

// The reader delivers unsigned values while heights and offsets are signed: 0xFF becomes -1, and
// in the 16-bit form 0xFFFB becomes -5.
s8 Signed(u8 v) {
    return static_cast<s8>(v);
}
s16 Signed(u16 v) {
    return static_cast<s16>(v);
}

// An index outside its table: nothing changes, one line says so.
void Refuse(const CPlayer& player, u8 id, const char* what, long long value) {
    // The value arrives as long long so that an unsigned 32-bit number is logged as it was sent:
    // 0xFFFFFFFF appears as 4294967295, not -1.
    char text[128];
    std::snprintf(text, sizeof text, "packet 0x%02X refused: %s %lld outside its table", id, what,
                  value);
    GetLogSink().Log(player.GetAccountKey(), static_cast<u8>(player.GetCharacterKey()),
                     player.GetSerial(), player.GetRealName(), "godcommand", "warning", text);
}

// A text field of at most 128 bytes, up to its first zero.
bool ReadText(PacketReader& packet, size_t width, std::string& out) {
    // One more than the widest field, 128, for the terminator; a wider field needs a larger
    // buffer, or the assertion fails.
    char text[129];
    ZQ_ASSERT(width < sizeof text, "a field the buffer holds with its terminator");
    if (!packet.ReadFixedText(text, sizeof text, width)) return false;
    out = text;
    return true;
}

void EditRequest(CPlayer& player, PacketReader& packet) {  // 0x0A
    u8 kind = 0, z = 0;
    u16 x = 0, y = 0, graphic = 0, hue = 0;
    if (!packet.ReadByte(kind) || !packet.ReadShort(x) || !packet.ReadShort(y) ||
        !packet.ReadShort(graphic) || !packet.ReadByte(z) || !packet.ReadShort(hue))
        return;
    // Only the height is converted; kind, place, graphic and hue go on as received, for
    // ApplyEditRequest to judge.
    g_worldEditor.ApplyEditRequest(player, kind, x, y, Signed(z), graphic, hue);
}

void TileDataEdit(CPlayer& player, PacketReader& packet) {  // 0x0C
    u16 tile = 0, a = 0, b = 0, c = 0, texture = 0;
    u32 flags = 0, misc = 0;
    u8 weight = 0, layer = 0, height = 0;
    std::string name;
    if (!packet.ReadShort(tile) || !packet.ReadLong(flags) || !packet.ReadByte(weight) ||
        !packet.ReadByte(layer) || !packet.ReadLong(misc) || !packet.ReadShort(a) ||
        !packet.ReadShort(b) || !packet.ReadShort(c) || !packet.ReadByte(height) ||
        !packet.ReadShort(texture) || !ReadText(packet, 20, name))
        return;
    // The top bit is masked for the check alone: 0x8005 is checked as 5 but handed on as 0x8005.
    if ((tile & 0x7FFF) >= kTileCount) return Refuse(player, 0x0C, "tile", tile & 0x7FFF);
    g_worldEditor.SetTileData(&player, tile, flags, weight, layer, misc, a, b, c, height, texture,
                              name.c_str());
}

void TemplateEdit(CPlayer& player, PacketReader& packet) {  // 0x0E
    u16 number = 0, mode = 0, value = 0;
    std::string name, description;
    if (!packet.ReadShort(number) || !packet.ReadShort(mode)) return;
    if (mode == 0) return;  // deleting a template is not offered in this game
    // The fields are read just to see that the packet is complete; one cut short gets no read-only
    // message.
    if (!ReadText(packet, 30, name) || !ReadText(packet, 128, description) ||
        !packet.ReadShort(value))
        return;
    // Storing one is not offered either; a read-only set still says so.
    if (!g_serverConfig.templates) ReportReadOnly(&player, "Templates");
}

// The cells of a rectangle that lie in the map: x from left up to right, y from top up to
// bottom (both ends excluded).
struct MapCells {
    // Since the far ends are excluded, right - left is the width and bottom - top the height, as
    // TerrainSetFill uses them.
    int left = 0, top = 0, right = 0, bottom = 0;
};

// False when no cell of the rectangle at (x, y) lies in the map.
bool InsideMap(u32 x, u32 y, u16 width, u16 height, MapCells& out) {
    // Worked in 64 bits, since a 32-bit x plus a width could wrap and land inside the map. In a
    // map of 10 columns starting at 0, which ends at 80, x 75 with width 10 is clipped to 75 up to
    // 80: five cells.
    const long long left = std::max<long long>(x, g_sectorGrid.GetX0());
    const long long top = std::max<long long>(y, g_sectorGrid.GetY0());
    const long long right = std::min<long long>(static_cast<long long>(x) + width,
                                                g_sectorGrid.GetX0() + g_sectorGrid.GetColumns() * 8);
    const long long bottom = std::min<long long>(static_cast<long long>(y) + height,
                                                 g_sectorGrid.GetY0() + g_sectorGrid.GetRows() * 8);
    // Also catches a rectangle of zero width or height, which has no cells even inside the map.
    if (left >= right || top >= bottom) return false;
    out = {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
           static_cast<int>(bottom)};
    return true;
}

void AltitudeEdit(CPlayer& player, PacketReader& packet) {  // 0x14
    u16 x = 0, y = 0;
    u8 change = 0;
    if (!packet.ReadShort(x) || !packet.ReadShort(y) || !packet.ReadByte(change)) return;
    const TerrainEntry* entry = g_sectorGrid.TerrainAt(x, y);
    if (!entry) return;
    // The change is relative to the present height: on a cell at 20, a byte of 0xF6 is -10 and
    // gives 10.
    const int altitude = entry->z + Signed(change);
    // The edit is dropped, not clamped: 120 raised by 10 would be 130, so the cell stays at 120.
    if (altitude < -128 || altitude > 127) return;  // would wrap the signed height
    SetTerrainCell(&player, x, y, kKeepTerrainValue, altitude);
}

// Takes the packet's five bytes off the reader and changes nothing.
void ReadOnlyPair(CPlayer&, PacketReader& packet) {  // 0x19
    u32 value = 0;
    u8 byte = 0;
    packet.ReadLong(value);
    packet.ReadByte(byte);
}

void DeleteObject(CPlayer& player, PacketReader& packet) {  // 0x1D
    u32 serial = 0;
    if (!packet.ReadLong(serial)) return;
    CItem* object = g_objectManager.FindNear(player, serial, kNearTiles);
    // Players are spared: a player's serial finds the object, but nothing is deleted.
    if (object && !object->IsPlayer()) object->DeleteSelf();
}

void ResourceTypeEdit(CPlayer& player, PacketReader& packet) {  // 0x35
    u32 number = 0, first = 0, second = 0;
    std::string names[5];
    if (!packet.ReadLong(number)) return;
    // All five names and both values are read before any type is touched, so a short packet cannot
    // leave one half changed.
    for (std::string& n : names) {
        if (!ReadText(packet, 128, n)) return;
    }
    if (!packet.ReadLong(first) || !packet.ReadLong(second)) return;
    if (number > kLastResourceType && number != kNewResourceType)
        return Refuse(player, 0x35, "resource type", number);
    CResourceType* type = nullptr;
    // Owns a new type until the table takes it over, so that the early returns below free it.
    std::unique_ptr<CResourceType> made;
    if (number == kNewResourceType) {
        made = std::make_unique<CResourceType>();
        type = made.get();
    } else {
        type = GetResourceTypes().GetByNumber(static_cast<int>(number));
    }
    // The number may lie within the range and still have no type.
    if (!type) return;
    type->SetInternalName(names[0].c_str());
    type->SetFoodName(names[1].c_str());
    type->SetShelterName(names[2].c_str());
    type->SetDesireName(names[3].c_str());
    type->SetProductionName(names[4].c_str());
    type->SetValue1(static_cast<s32>(first));
    type->SetValue2(static_cast<s32>(second));
    if (made) {
        const int fresh = GetResourceTypes().AllocNumber();
        // A negative number means none could be allocated; the new type is then freed with made.
        if (fresh < 0) return;
        made->SetNumber(fresh);
        // The number is set before the type is handed over; release passes ownership to the table,
        // so made must not be used afterwards.
        GetResourceTypes().Add(made.release());
    }
}

// The entry at a 1-based position of a list; null past its end.
ResourceEntry* EntryAt(ResourceEntry* list, int index) {
    // Counting starts at 1, so index 0 finds nothing and is refused like one past the end.
    for (int i = 1; list; list = list->next, ++i) {
        if (i == index) return list;
    }
    return nullptr;
}

// Modes 0 and 1 remove and add an entry on a graphic's prototype; modes 2 and 3 add and remove one
// on a single nearby object. The mode also decides the layout: the serial is present from mode 2
// up, the entry's fields in every mode but 0.
void ResourceListEdit(CPlayer& player, PacketReader& packet) {  // 0x36
    u16 graphic = 0, mode = 0, index = 0;
    u32 serial = 0;
    if (!packet.ReadShort(graphic) || !packet.ReadShort(mode)) return;
    if (mode > 1 && !packet.ReadLong(serial)) return;
    if (!packet.ReadShort(index)) return;
    u16 amounts[3] = {}, kind = 0, type = 0;
    u32 ignored = 0;
    // Mode 3 carries these fields too, although it uses just the index, so a mode 3 packet without
    // them is ignored.
    if (mode != 0) {
        for (u16& a : amounts) {
            if (!packet.ReadShort(a)) return;
        }
        if (!packet.ReadShort(kind) || !packet.ReadLong(ignored) || !packet.ReadLong(ignored) ||
            !packet.ReadShort(type))
            return;
    }
    // Called only where an entry is about to be added, after the target has been found, so a
    // refused request allocates nothing. Of kind the low byte is kept: 0x0102 becomes 2.
    auto newEntry = [&]() {
        ResourceEntry* e = AllocResourceEntry();
        e->kind = static_cast<u8>(kind & 0xFF);
        e->type = type;
        for (int i = 0; i < 3; ++i)
            e->amounts[i] = amounts[i];
        return e;
    };
    switch (mode) {
        case 0:
        case 1: {
            // A graphic with the top bit set is ignored without a log line, unlike one that is
            // merely past the table.
            if (graphic & 0x8000) return;
            if (graphic >= kTileCount) return Refuse(player, 0x36, "graphic", graphic);
            CCountedObject* prototype = g_objectManager.GetResourcePrototype(graphic);
            if (!prototype) return;
            if (mode == 1) {
                g_worldEditor.AddGraphicResource(graphic, newEntry());
                return;
            }
            ResourceEntry* e = EntryAt(prototype->GetResources(), index);
            if (!e) return Refuse(player, 0x36, "list index", index);
            g_worldEditor.RemoveGraphicResource(graphic, e);
            return;
        }
        case 2:
        case 3: {
            CItem* object = g_objectManager.FindNear(player, serial, kNearTiles);
            if (!object) return;
            if (mode == 2) {
                object->InsertResource(newEntry());
                return;
            }
            ResourceEntry* e = EntryAt(object->GetResources(), index);
            if (!e) return Refuse(player, 0x36, "list index", index);
            // Unlinked first and then freed, so the object's list never holds a freed entry.
            FreeResourceEntry(object->UnlinkResource(e));
            return;
        }
        default:
            return;
    }
}

u32 LoadLe32(const u8* p) {
    // Each byte is widened before its shift, because a plain byte becomes a signed int and 24
    // places could reach its sign bit. The bytes 10 01 00 00 (hex) give 0x110, or 272.
    return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24;
}

void ArtEdit(CPlayer& player, PacketReader& packet) {  // 0x46
    u32 art = 0;
    if (!packet.ReadLong(art)) return;
    if (art > kLastArt) return Refuse(player, 0x46, "art number", art);
    // Taken before any data is read, so it is the full length of the art that follows the number.
    const size_t present = packet.Remaining();
    const u8* data = nullptr;
    size_t length = kLandArtBytes;
    if (art > kLastLandArt) {
        if (present < 8) return Refuse(player, 0x46, "art length", static_cast<long long>(present));
        const u8* head = nullptr;
        // Reads through a copy, so the packet itself stays at the start of the data: these 8 bytes
        // are part of what SetArt receives.
        PacketReader peek = packet;
        if (!peek.ReadFixedBytes(head, 8)) return;
        // The length follows from the header: a first field of 100 and a 16-bit field of 44 give
        // 100 + 88 + 8 = 196 bytes. The sum is made in 64 bits so that a huge first field cannot
        // wrap to a small length.
        const u64 wanted = u64(LoadLe32(head)) + 2 * u64(u16(head[6] | head[7] << 8)) + 8;
        // Capped at the largest int, since SetArt takes the length as one.
        length = wanted > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<size_t>(wanted);
    }
    // The lengths must agree exactly, so both missing and surplus bytes refuse the packet; the
    // logged number is the length expected, not the one received.
    if (length != present) return Refuse(player, 0x46, "art length", static_cast<long long>(length));
    if (!packet.ReadFixedBytes(data, length)) return;
    SetArt(&player, static_cast<int>(art), static_cast<int>(length), data);
}

void TerrainEdit(CPlayer& player, PacketReader& packet) {  // 0x47
    u16 x = 0, y = 0, tile = 0, width = 0, height = 0;
    if (!packet.ReadShort(x) || !packet.ReadShort(y) || !packet.ReadShort(tile) ||
        !packet.ReadShort(width) || !packet.ReadShort(height))
        return;
    // Drops the top bit, so 0x8003 sets tile 3.
    tile &= 0x7FFF;
    if (width == kOneCell) {
        // This form uses the call without a packet, unlike the rectangle below, where even a size
        // of 1 by 1 goes through SetTerrainCell.
        if (g_sectorGrid.Contains(x, y)) SetTerrainCellNoPacket(&player, x, y, tile, kKeepTerrainValue);
        return;
    }
    // The same cells as the whole rectangle: only those inside the map change.
    MapCells cells;
    if (!InsideMap(x, y, width, height, cells)) return;
    // Asked once before the loop, so a read-only map ends the whole request with this one report.
    if (!g_serverConfig.terrain) return ReportReadOnly(&player, "Terrain");
    // Judged by the size asked for, not the clipped one. Begin and End must stay paired, so no
    // return may be put between them.
    const bool batch = width > 1 || height > 1;
    if (batch) BeginEditBatch();
    for (int cy = cells.top; cy < cells.bottom; ++cy) {
        for (int cx = cells.left; cx < cells.right; ++cx)
            SetTerrainCell(&player, cx, cy, tile, kKeepTerrainValue);
    }
    if (batch) EndEditBatch();
}

void AnimDataEdit(CPlayer& player, PacketReader& packet) {  // 0x48
    u32 index = 0;
    const u8* bytes = nullptr;
    if (!packet.ReadLong(index) || !packet.ReadFixedBytes(bytes, kAnimRecordSize)) return;
    if (index >= static_cast<u32>(kTileCount)) return Refuse(player, 0x48, "animation index", index);
    u8 record[68];
    // Copies the array's full 68 bytes, so kAnimRecordSize, the number of bytes read, must not
    // fall below that.
    std::memcpy(record, bytes, sizeof record);
    SetAnimData(&player, static_cast<int>(index), record);
}

void HueEdit(CPlayer& player, PacketReader& packet) {  // 0x49
    u32 index = 0;
    u16 colours[32] = {};
    u16 start = 0, end = 0;
    std::string name;
    if (!packet.ReadLong(index)) return;
    for (u16& c : colours) {
        if (!packet.ReadShort(c)) return;
    }
    if (!packet.ReadShort(start) || !packet.ReadShort(end) || !ReadText(packet, 20, name)) return;
    // Checked as unsigned before the cast, so a large index cannot pass as a negative one.
    if (index >= static_cast<u32>(kHueCount)) return Refuse(player, 0x49, "hue index", index);
    SetHue(&player, static_cast<int>(index), colours, start, end, name.c_str());
}

void ArtRemoval(CPlayer& player, PacketReader& packet) {  // 0x4A
    u32 art = 0;
    if (!packet.ReadLong(art)) return;
    // Art 0 cannot be removed; the request is ignored without a log line.
    if (art == 0) return;
    if (art > kLastArt) return Refuse(player, 0x4A, "art number", art);
    // Length -1 with no data is how a removal is asked of SetArt, which ArtEdit calls with real
    // data.
    SetArt(&player, static_cast<int>(art), -1, nullptr);
}

void RegionEdit(CPlayer& player, PacketReader& packet) {  // 0x58
    RegionFields region;
    const char* text = nullptr;
    if (!ReadText(packet, 40, region.firstName) || !packet.ReadLong(region.value)) return;
    for (u16& v : region.six) {
        if (!packet.ReadShort(v)) return;
    }
    if (!ReadText(packet, 40, region.secondName)) return;
    for (u16& v : region.three) {
        if (!packet.ReadShort(v)) return;
    }
    // The closing text has to be present for the packet to count, but it is not among the fields
    // given to SetRegion.
    if (!packet.ReadByte(region.byte) || !packet.ReadCText(text)) return;
    if (region.value >= static_cast<u32>(kRegionNumbers))
        return Refuse(player, 0x58, "region number", region.value);
    SetRegion(&player, region);
}

// The first static of the cell at exactly (x, y, z) of that graphic.
CStaticObject* FindStatic(int x, int y, int z, int graphic) {
    SectorCell* cell = g_sectorGrid.CellAt(x, y);
    if (!cell) return nullptr;
    // Place, height and graphic must all agree. Of several identical statics in a cell the first
    // in the list is taken, so one request affects one of them.
    for (CStaticObject* s = cell->statics; s; s = s->next) {
        const Location& at = s->GetLocation();
        if (at.x == x && at.y == y && at.z == z && s->GetType() == graphic) return s;
    }
    return nullptr;
}

// The height comes out as sent, unsigned; callers pass it through Signed before comparing, or a
// static below zero would never be found.
bool ReadStaticSpot(PacketReader& packet, u16& x, u16& y, u16& z, u16& graphic) {
    return packet.ReadShort(x) && packet.ReadShort(y) && packet.ReadShort(z) &&
           packet.ReadShort(graphic);
}

void StaticRemoval(CPlayer&, PacketReader& packet) {  // 0x61
    u16 x = 0, y = 0, z = 0, graphic = 0;
    if (!ReadStaticSpot(packet, x, y, z, graphic)) return;
    // When nothing matches, for instance because the static is already gone, the request has no
    // effect.
    if (CStaticObject* s = FindStatic(x, y, Signed(z), graphic)) s->Release();
}

// The place shifted by the offsets, when it stays in the map and in a signed byte's height.
bool Shifted(const Location& at, int dx, int dy, int dz, Location& out) {
    // The sums are made as ints, so they cannot wrap: height 120 with an offset of 10 is 130 and
    // is refused. On false, out is left untouched.
    const int x = at.x + dx;
    const int y = at.y + dy;
    const int z = at.z + dz;
    if (!g_sectorGrid.Contains(x, y) || z < -128 || z > 127) return false;
    out = Location(x, y, z);
    return true;
}

void StaticMove(CPlayer&, PacketReader& packet) {  // 0x62
    u16 x = 0, y = 0, z = 0, graphic = 0, dz = 0, dy = 0, dx = 0;
    // The offsets come height first, then y, then x; Shifted takes them in the opposite order.
    if (!ReadStaticSpot(packet, x, y, z, graphic) || !packet.ReadShort(dz) ||
        !packet.ReadShort(dy) || !packet.ReadShort(dx))
        return;
    CStaticObject* s = FindStatic(x, y, Signed(z), graphic);
    Location to;
    // The new place is settled before the static leaves the world, so a refused move leaves it
    // where it was.
    if (!s || !Shifted(s->GetLocation(), Signed(dx), Signed(dy), Signed(dz), to)) return;
    // Removed before it is placed again, so that it leaves its old cell before entering the new
    // one.
    s->RemoveFromWorld();
    s->PlaceInWorld(to);
}

void TerrainSetFill(CPlayer&, PacketReader& packet) {  // 0x67
    u32 x = 0, y = 0, ignored = 0, set = 0;
    u16 width = 0, height = 0;
    if (!packet.ReadLong(x) || !packet.ReadLong(y) || !packet.ReadLong(ignored) ||
        !packet.ReadShort(width) || !packet.ReadShort(height) || !packet.ReadLong(set))
        return;
    // The cast turns 0xFFFFFFFF into -1 and 0xFFFFFFFE into -2, which the next line drops together
    // with numbers past the last set.
    const int index = static_cast<int>(set);
    if (index < 0 || index >= CWorldEditor::kSetCount) return;  // -1, -2: control values
    // Each request is its own batch, so its terrain always reaches the players.
    MapCells cells;
    if (!InsideMap(x, y, width, height, cells)) return;
    BeginEditBatch();
    // FillTerrainSet takes a corner and a size, so the excluded ends of the clipped rectangle are
    // turned back into width and height.
    g_worldEditor.FillTerrainSet(cells.left, cells.top, cells.right - cells.left,
                                 cells.bottom - cells.top, index);
    EndEditBatch();
}

void GmHelpAnswer(CPlayer&, PacketReader& packet) {  // 0x9C
    u8 a = 0, b = 0;
    u32 serial = 0;
    const u8* skipped = nullptr;
    if (!packet.ReadByte(a) || !packet.ReadByte(b) || !packet.ReadLong(serial)) return;
    // Three fixed fields, 302 bytes together, are taken off the reader and dropped; the packet has
    // no effect on the world.
    packet.ReadFixedBytes(skipped, 31 + 15 + 256);
}

void GmRelayRecord(CPlayer&, PacketReader& packet) {  // 0x9D
    u8 kind = 0, byte = 0;
    u32 a = 0, b = 0, c = 0;
    u16 x = 0, y = 0, z = 0;
    const u8* name = nullptr;
    if (!packet.ReadByte(kind) || !packet.ReadLong(a) || !packet.ReadLong(b) ||
        !packet.ReadShort(x) || !packet.ReadShort(y) || !packet.ReadShort(z) ||
        !packet.ReadLong(c) || !packet.ReadByte(byte))
        return;
    // The record is read to its end and not used: nothing is stored or passed on.
    packet.ReadFixedBytes(name, 30);
}

struct Row {
    u8 id;
    GodModeHandler handler;
};

// Searched from the front, so the order of rows does not matter as long as each id stands once.
constexpr Row kHandlers[] = {
    {0x0A, EditRequest},    {0x0C, TileDataEdit},     {0x0E, TemplateEdit},
    {0x14, AltitudeEdit},   {0x19, ReadOnlyPair},     {0x1D, DeleteObject},
    {0x35, ResourceTypeEdit}, {0x36, ResourceListEdit}, {0x46, ArtEdit},
    {0x47, TerrainEdit},    {0x48, AnimDataEdit},     {0x49, HueEdit},
    {0x4A, ArtRemoval},     {0x58, RegionEdit},       {0x61, StaticRemoval},
    {0x62, StaticMove},     {0x67, TerrainSetFill},   {0x9C, GmHelpAnswer},
    {0x9D, GmRelayRecord},  {0x79, HandleAdminQuery},  {0x7E, HandleMobileOverview},
    {0x87, HandleBankEdit}, {0x8A, HandleObjectInspector}, {0x96, HandleEditorRequest},
};
// Stops the build when a row is added or lost without changing this number too.
static_assert(sizeof kHandlers / sizeof kHandlers[0] == 24);

}  // namespace

GodModeHandler FindGodModeHandler(u8 id) {
    for (const Row& row : kHandlers) {
        if (row.id == id) return row.handler;
    }
    // Null tells the caller that the id is not a god mode packet of this table; it must be tested
    // before the call.
    return nullptr;
}

void HandleMoveObject(CPlayer& player, PacketReader& packet) {
    u32 serial = 0;
    u8 dz = 0, dy = 0, dx = 0;
    if (!packet.ReadLong(serial) || !packet.ReadByte(dz) || !packet.ReadByte(dy) ||
        !packet.ReadByte(dx))
        return;
    // Null when no object of that serial is within reach, and the request then ends without an
    // answer.
    CItem* object = g_objectManager.FindNear(player, serial, kNearTiles);
    Location to;
    // The offsets count from the object's place in the world, one signed byte each: dx 0xFF moves
    // it one cell towards lower x.
    if (!object || !Shifted(object->GetWorldLocation(), Signed(dx), Signed(dy), Signed(dz), to))
        return;
    object->MoveToChecked(to);
}
