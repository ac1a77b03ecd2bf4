/*
 * Writes map, tile, hue, region, multi and resource data, and some account answers, as packets.
 * The data comes from the sector grid, the tile-data tables or the caller's structs, and is
 * appended field by field in wire order. Bad block or group numbers in the statics, terrain and
 * tile builders are refused before the packet is begun, while missing anim and hue records are
 * filled with zeros to keep the packet at its fixed length. Packets begun with true carry a length
 * word after the id; those begun with false have a fixed size.
 */
#include "server/net/packets/data_packets.h"

#include "core/byte_order.h"
#include "server/net/packets/packet_build.h"
#include "server/world/map/sector_grid.h"
#include "server/world/map/tile_data.h"
#include "server/world/objects/base_object.h"

namespace {

constexpr size_t kTileNameField = 20;
constexpr int kHueColours = 32;
constexpr int kRegionNameField = 40;

}  // namespace

bool BuildStaticsBlockPacket(PacketWriter& w, int block) {
    const SectorCell* cell = g_sectorGrid.GetCell(block);
    if (!cell) return RefusePacket(0x3F, "no such statics block");
    // The count precedes the records, so the list is walked once to count and once to write; it
    // must not change in between.
    u32 count = 0;
    for (const CStaticObject* s = cell->statics; s; s = s->next)
        ++count;
    w.Begin(0x3F, true);
    w.AppendLong(static_cast<u32>(block));
    w.AppendLong(count);
    w.AppendLong(0);
    for (const CStaticObject* s = cell->statics; s && w.Ok(); s = s->next) {
        const Location& at = s->GetLocation();
        w.AppendShort(s->GetType());
        // Only the place inside the 8 by 8 cell is sent, the block number giving the rest: x 1237
        // becomes 1237 & 7 = 5.
        w.AppendByte(static_cast<u8>(at.x & 7));
        w.AppendByte(static_cast<u8>(at.y & 7));
        w.AppendByte(static_cast<u8>(at.z));
        w.AppendShort(s->GetHue());
    }
    return FinishPacket(w, 0x3F);
}

// Cells go row by row, x running fastest, with 3 bytes each: 1 + 4 + 64 * 3 + 4 = 201 bytes in
// all.
bool BuildTerrainBlockPacket(PacketWriter& w, int block) {
    const SectorCell* cell = g_sectorGrid.GetCell(block);
    if (!cell) return RefusePacket(0x40, "no such terrain block");
    w.Begin(0x40, false);
    w.AppendLong(static_cast<u32>(block));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            w.AppendShort(cell->terrain[y][x].tile);
            w.AppendByte(static_cast<u8>(cell->terrain[y][x].z));
        }
    }
    w.AppendLong(0);
    return FinishPacket(w, 0x40);
}

// Land and static groups share one numbering but not one record: a land record takes 4 + 2 + 20 =
// 26 bytes, a static one 37. The maximum length is therefore that of a static group.
bool BuildTileDataPacket(PacketWriter& w, int group) {
    if (group < 0 || group >= kTileDataGroups) return RefusePacket(0x41, "no such tile group");
    const TileData& tiles = GetTileData();
    w.Begin(0x41, true);
    w.AppendLong(static_cast<u32>(group));
    w.AppendLong(0);
    for (int i = 0; i < kTileGroupSize; ++i) {
        if (group < kLandTileGroups) {
            const LandTileRecord& r = tiles.Land(group * kTileGroupSize + i);
            w.AppendLong(r.flags);
            w.AppendShort(r.texture);
            w.AppendFixedText(r.name, kTileNameField);
        } else {
            // Static tiles are numbered on from the land tiles, so kTileCount is taken off to get
            // the index into the static table.
            const StaticTileRecord& r = tiles.Static(group * kTileGroupSize + i - kTileCount);
            w.AppendLong(r.flags);
            w.AppendByte(r.weight);
            w.AppendByte(r.layer);
            w.AppendLong(r.value);
            w.AppendShort(r.animation);
            w.AppendShort(r.hue);
            w.AppendShort(r.light);
            w.AppendByte(r.height);
            w.AppendFixedText(r.name, kTileNameField);
        }
    }
    return FinishPacket(w, 0x41);
}

bool BuildRawDataPacket(PacketWriter& w, u32 a, u32 b, const u8* data, int length) {
    const bool withData = data && length > 0;
    w.Begin(0x42, true);
    w.AppendLong(a);
    w.AppendLong(b);
    // Null data sends 0xFFFFFFFF whatever the length says, which sets it apart from data of length
    // 0, sent as 0. No bytes follow in either case.
    w.AppendLong(data ? static_cast<u32>(length) : 0xFFFFFFFFu);
    if (withData) w.AppendBytes(data, static_cast<size_t>(length));
    return FinishPacket(w, 0x42);
}

bool BuildAnimDataPacket(PacketWriter& w, u32 a, u32 b, int block) {
    w.Begin(0x43, false);
    w.AppendLong(a);
    w.AppendLong(b);
    for (int i = 0; i < kAnimGroupSize; ++i) {
        const u8* record = GetTileData().AnimRecord(block * kAnimGroupSize + i);
        if (record) {
            w.AppendBytes(record, kAnimRecordSize);
        } else {
            // The packet has no length word, so a missing record must still take up its full size
            // or the records after it would shift.
            w.AppendZeros(kAnimRecordSize);
        }
    }
    return FinishPacket(w, 0x43);
}

bool BuildHueBlockPacket(PacketWriter& w, int block) {
    w.Begin(0x44, false);
    w.AppendLong(static_cast<u32>(block));
    w.AppendLong(0);
    for (int i = 0; i < kHueGroupSize; ++i) {
        const u8* record = GetTileData().HueRecord(block * kHueGroupSize + i);
        if (!record) {
            w.AppendZeros(kHueRecordSize);
            continue;
        }
        // The file keeps the colours, start and end little-endian; the packet sends them in
        // network order.
        for (int c = 0; c < kHueColours + 2; ++c)
            w.AppendShort(LoadLe16(record + 2 * c));
        w.AppendBytes(record + 2 * (kHueColours + 2), kTileNameField);
    }
    return FinishPacket(w, 0x44);
}

// The fields fill 110 bytes: 1 + 40 + 4 + 12 + 4 + 40 + 6 + 1 + 2. The long of 0 between the six
// words and the second name has no member in RegionFields.
bool BuildRegionPacket(PacketWriter& w, const RegionFields& r) {
    w.Begin(0x57, false);
    w.AppendFixedText(r.firstName.c_str(), kRegionNameField);
    w.AppendLong(r.value);
    for (u16 v : r.six)
        w.AppendShort(v);
    w.AppendLong(0);
    w.AppendFixedText(r.secondName.c_str(), kRegionNameField);
    for (u16 v : r.three)
        w.AppendShort(v);
    w.AppendByte(r.byte);
    w.AppendShort(r.last);
    return FinishPacket(w, 0x57);
}

bool BuildMultiDataPacket(PacketWriter& w, u32 multi, const u8* data, size_t length) {
    w.Begin(0x92, true);
    w.AppendLong(multi);
    w.AppendLong(0);
    if (data && length < 0xFFFF) {
        // Testing the end of a component before reading it keeps the loads inside the data: with
        // 30 bytes, the components at 0 and 12 are sent and the last 6 bytes are left out.
        for (size_t at = 0; at + kMultiComponentSize <= length && w.Ok();
             at += kMultiComponentSize) {
            const u8* c = data + at;
            for (int field = 0; field < 4; ++field)
                w.AppendShort(LoadLe16(c + 2 * field));
            // The first four fields are 16-bit words in bytes 0 to 7; the last is one 32-bit
            // value, so it has to be loaded and swapped as a whole.
            w.AppendLong(LoadLe32(c + 8));
        }
    }
    return FinishPacket(w, 0x92);
}

bool BuildTerrainCellPacket(PacketWriter& w, int x, int y, int z) {
    w.Begin(0x14, false);
    w.AppendShort(FieldWord(x));
    w.AppendShort(FieldWord(y));
    w.AppendByte(static_cast<u8>(z));
    return FinishPacket(w, 0x14);
}

bool BuildResourceTypePacket(PacketWriter& w, const ResourceTypeFields* type) {
    // Answers before Begin, so the writer is left untouched.
    if (!type) return false;
    w.Begin(0x35, false);
    w.AppendLong(static_cast<u32>(type->number));
    // The order of this list is the wire order of the five names, each in a field of 128 bytes: 1
    // + 4 + 5 * 128 + 8 = 653.
    for (const std::string* name : {&type->internalName, &type->foodName, &type->shelterName,
                                    &type->desireName, &type->productionName})
        w.AppendFixedText(name->c_str(), 128);
    w.AppendLong(type->first);
    w.AppendLong(type->second);
    return FinishPacket(w, 0x35);
}

namespace {
// The 18 bytes common to both forms of 0x36: three amounts, the kind, two longs of 0 and the key.
// A change here alters kResourceEntryLength (13 + 18) and kGraphicResourceEntryLength (9 + 18)
// alike.
void AppendResourceEntry(PacketWriter& w, const ResourceEntryFields& e) {
    for (int amount : e.amounts)
        w.AppendShort(FieldWord(amount));
    w.AppendShort(FieldWord(e.kind));
    w.AppendLong(0);
    w.AppendLong(0);
    w.AppendShort(FieldWord(e.key));
}
}  // namespace

bool BuildResourceEntryPacket(PacketWriter& w, u32 request, bool last, int index,
                              const ResourceEntryFields& entry) {
    w.Begin(0x36, true);
    w.AppendShort(last ? 1 : 0);
    // The second word differs between the forms of 0x36: 2 here, and 1 or 0 from
    // BuildGraphicResourcePacket, with or without an entry.
    w.AppendShort(2);
    w.AppendLong(request);
    w.AppendShort(FieldWord(index));
    AppendResourceEntry(w, entry);
    return FinishPacket(w, 0x36);
}

bool BuildGraphicResourcePacket(PacketWriter& w, int graphic, int index,
                                const ResourceEntryFields* entry) {
    w.Begin(0x36, true);
    w.AppendShort(FieldWord(graphic));
    w.AppendShort(entry ? 1 : 0);
    // Without an entry the index passed in is ignored and 0 is sent, and the packet ends after its
    // 9 header bytes.
    w.AppendShort(FieldWord(entry ? index : 0));
    if (entry) AppendResourceEntry(w, *entry);
    return FinishPacket(w, 0x36);
}

bool BuildNineValuesPacket(PacketWriter& w, const u32 (&values)[9]) {
    w.Begin(0x3E, false);
    for (u32 v : values)
        w.AppendLong(v);
    return FinishPacket(w, 0x3E);
}

bool BuildValueBlockPacket(PacketWriter& w, u32 value, const u8 (&block)[76]) {
    w.Begin(0x50, true);
    w.AppendLong(value);
    // The parameter is a reference to an array, so sizeof gives its 76 bytes; with a plain pointer
    // it would give the size of the pointer.
    w.AppendBytes(block, sizeof block);
    return FinishPacket(w, 0x50);
}

bool BuildTextPacket51(PacketWriter& w, const char* text) {
    w.Begin(0x51, true);
    w.AppendCText(text);
    return FinishPacket(w, 0x51);
}

bool BuildRecordTextPacket(PacketWriter& w, int byte, bool recordFlag, const char* text) {
    w.Begin(0x94, true);
    w.AppendByte(static_cast<u8>(byte));
    w.AppendLong(0);
    w.AppendByte(recordFlag ? 1 : 0);
    w.AppendCText(text);
    return FinishPacket(w, 0x94);
}

bool BuildTwoValuesPacket(PacketWriter& w, u32 a, u32 b) {
    w.Begin(0x15, false);
    w.AppendLong(a);
    w.AppendLong(b);
    return FinishPacket(w, 0x15);
}

bool BuildThreeWordsPacket(PacketWriter& w, int a, int b, int c) {
    w.Begin(0x38, false);
    w.AppendShort(FieldWord(a));
    w.AppendShort(FieldWord(b));
    w.AppendShort(FieldWord(c));
    return FinishPacket(w, 0x38);
}

bool BuildWordAndBytePacket(PacketWriter& w, int word, int byte) {
    w.Begin(0x1E, false);
    w.AppendShort(FieldWord(word));
    w.AppendByte(static_cast<u8>(byte));
    return FinishPacket(w, 0x1E);
}

bool BuildOneByte3DPacket(PacketWriter& w, int value) {
    return BuildOneBytePacket(w, 0x3D, value);
}

bool BuildAccountRefusedPacket(PacketWriter& w, int reason) {
    return BuildOneBytePacket(w, 0x82, reason);
}

bool BuildDeleteResultPacket(PacketWriter& w, int result) {
    return BuildOneBytePacket(w, 0x85, result);
}

// The count tells how many slots are filled, but the packet always has five: 4 + 5 * 60 = 304
// bytes. Characters past the fifth are left out, and the test on i keeps a shorter list from being
// read past its end.
bool BuildAccountCharactersPacket(PacketWriter& w, const std::vector<AccountCharacter>& list) {
    constexpr size_t kSlots = 5;
    const size_t count = list.size() > kSlots ? kSlots : list.size();
    w.Begin(0x86, true);
    w.AppendByte(static_cast<u8>(count));
    for (size_t i = 0; i < kSlots; ++i) {
        w.AppendFixedText(i < count ? list[i].name.c_str() : "", 30);
        w.AppendFixedText(i < count ? list[i].password.c_str() : "", 30);
    }
    return FinishPacket(w, 0x86);
}

// Takes 1 + 4 + 2 + 4 = 11 bytes; the first long is sent as 0, and only the port and key come from
// the caller.
bool BuildServerAddressPacket(PacketWriter& w, int port, u32 key) {
    w.Begin(0x8C, false);
    w.AppendLong(0);
    w.AppendShort(FieldWord(port));
    w.AppendLong(key);
    return FinishPacket(w, 0x8C);
}
