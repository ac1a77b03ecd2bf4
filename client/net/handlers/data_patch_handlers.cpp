/*
 * Takes the server's patches to the client's data files and tables. Tile data, art, multis, skills
 * and regions are changed, and only when the link has an edit server set; the other patches are
 * read for their length and left. Two kinds of failure are kept apart: a packet too short for its
 * fixed fields is refused through the link, edit server or not, while a bad index or record size
 * only drops the patch and is logged by Refused. Data in the network's byte order is converted
 * before it is stored, where its format is known here.
 */
#include "client/net/handlers/data_patch_handlers.h"

#include <set>
#include <vector>

#include "client/data/cache/data_file_cache.h"
#include "client/data/logs/client_log.h"
#include "client/data/tables/client_regions.h"
#include "client/data/tables/tile_data.h"
#include "client/net/link/client_link.h"
#include "client/net/server_packet_dispatcher.h"
#include "client/world/multis/multi_parts.h"
#include "client/world/objects/art_patch.h"
#include "core/byte_order.h"
#include "core/packet_reader.h"

namespace {

// Land blocks come first, then as many static blocks: 0-511 are land and 512-1023 static.
constexpr int kTileBlocks = 2 * kLandBlockCount;
// Stands in the size field and means removal, so it must be tested before the size limits, which
// it would fail.
constexpr u32 kArtRemoved = 0xFFFFFFFF;
constexpr size_t kArtPatchLargest = 0x10000;
constexpr size_t kHueBlockBytes = 704;
constexpr size_t kTerrainCells = 64;
constexpr size_t kStaticsEntryBytes = 7;
constexpr size_t kDataRecord43Bytes = 544;
// Counts the value read ahead of the loop as well as those read inside it.
constexpr int kValues3E = 8;

// Big-endian fields of a block turned to host order in place.
void Swap16(u8* p) {
    // The value is loaded whole before it is stored over itself: bytes 12 34 become 34 12.
    StoreLe16(p, LoadBe16(p));
}
void Swap32(u8* p) {
    StoreLe32(p, LoadBe32(p));
}

// A tile-data block (header and 32 records) in file order.
void ConvertTileBlock(std::vector<u8>& block, bool land) {
    // The block's 4-byte header comes before the records, hence the 4 in the offset of each record
    // below.
    Swap32(block.data());
    for (int i = 0; i < kTileGroupSize; ++i) {
        u8* r = block.data() + 4 + size_t(i) * (land ? kLandRecordSize : kStaticRecordSize);
        Swap32(r);
        // Only the multi-byte numbers are turned. A land record has two, at 0 and 4; in a static
        // one, weight and quality at 4 and 5 are single bytes, and height and name stay as they
        // came.
        if (land) {
            Swap16(r + 4);
        } else {
            // flags, weight, quality, a 32-bit word, three 16-bit words, height, name
            Swap32(r + 6);
            Swap16(r + 10);
            Swap16(r + 12);
            Swap16(r + 14);
        }
    }
}

}  // namespace

void DataPatchHandlers::Install(ServerPacketDispatcher& d) {
    static const HandlerRow<DataPatchHandlers> kRows[] = {
        {0x41, &DataPatchHandlers::OnTileDataPatch}, {0x42, &DataPatchHandlers::OnArtPatch},
        {0x92, &DataPatchHandlers::OnMultiPatch},    {0x94, &DataPatchHandlers::OnSkillPatch},
        {0x57, &DataPatchHandlers::OnRegionPatch},   {0x44, &DataPatchHandlers::OnHuePatch},
        {0x40, &DataPatchHandlers::OnTerrainPatch},  {0x3F, &DataPatchHandlers::OnStaticsPatch},
        {0x43, &DataPatchHandlers::OnDataPatch43},   {0x45, &DataPatchHandlers::OnDataPatch45},
        {0x3E, &DataPatchHandlers::OnDataPatch3E},
    };
    InstallHandlerRows(d, *this, kRows);
}

void DataPatchHandlers::Refused(const char* kind, const std::string& why) {
    // Lives as long as the program, so a server repeating a bad patch fills no log: the first
    // refusal of each kind is written, and later ones are silent even for another reason.
    static std::set<std::string> said;
    if (!said.insert(kind).second) return;
    LogClientError("data patch", (std::string(kind) + " patch refused: " + why).c_str());
}

void DataPatchHandlers::OnTileDataPatch(const u8* packet, size_t length) {
    PacketReader r(packet, length, 3);
    u32 index = 0;
    r.ReadLong(index);
    if (!r.Ok()) return link_.RefusePacket(r);
    if (!ClientLink::EditServerSet()) return;
    // Checked while still unsigned, so a huge index cannot turn negative in the cast to int
    // further down.
    if (index >= u32(kTileBlocks)) return Refused("tile-data", "block outside 0-1023");
    const bool land = index < u32(kLandBlockCount);
    const size_t bytes = land ? kLandBlockBytes : kStaticBlockBytes;
    const u8* data = nullptr;
    // Bytes past a full block are ignored; a short block drops the patch but keeps the link.
    if (!r.ReadFixedBytes(data, bytes))
        return Refused("tile-data", "block shorter than 32 records");
    // A copy is needed because the conversion works in place and the packet is const.
    std::vector<u8> block(data, data + bytes);
    ConvertTileBlock(block, land);
    TheClientTileData().UpdateTileBlock(int(index), block.data(), block.size());
}

void DataPatchHandlers::OnArtPatch(const u8* packet, size_t length) {
    PacketReader r(packet, length, 3);
    u32 id = 0, extra = 0, size = 0;
    r.ReadLong(id);
    r.ReadLong(extra);
    r.ReadLong(size);
    if (!r.Ok()) return link_.RefusePacket(r);
    if (!ClientLink::EditServerSet()) return;
    if (size == kArtRemoved) {
        // A removal passes no data and -1 where a new record passes 0.
        UpdateArtRecord(nullptr, 0, s32(id), -1, extra);
        return;
    }
    // The record is what the length says, and the packet must carry all of it.
    if (size > kArtPatchLargest || size > r.Remaining())
        return Refused("art", "a length beyond the record that arrived");
    const u8* data = nullptr;
    // Cannot fail, since the size was held against the bytes remaining just above.
    r.ReadFixedBytes(data, size);
    UpdateArtRecord(data, size, s32(id), 0, extra);
}

void DataPatchHandlers::OnMultiPatch(const u8* packet, size_t length) {
    PacketReader r(packet, length, 3);
    u32 multi = 0, extra = 0;
    r.ReadLong(multi);
    r.ReadLong(extra);
    if (!r.Ok()) return link_.RefusePacket(r);
    if (!ClientLink::EditServerSet()) return;
    CDHDCache& cache = TheDataCache();
    // The number must be an existing index entry: a patch can replace a multi but not add one past
    // the end.
    if (multi >= u32(cache.IndexEntryCount(kFileMultiIndex)))
        return Refused("multi", "a multi number past multi.idx");
    // The record has no length of its own and runs to the packet's end. With 11 bytes of id, size,
    // number and extra in front, a packet of 35 bytes carries 24.
    const size_t rest = r.Remaining();
    const u8* data = nullptr;
    r.ReadFixedBytes(data, rest);
    // Whole components converted; a tail shorter than one is written as zeros.
    const std::vector<u8> block = ConvertMultiNetworkRecords(data, rest);
    // The size written is that of the converted block, which need not equal the bytes received.
    cache.UpdateRecord(kFileMultiIndex, kFileMulti, s32(multi), extra, block.data(),
                       s32(block.size()));
}

void DataPatchHandlers::OnSkillPatch(const u8* packet, size_t length) {
    PacketReader r(packet, length, 3);
    u8 skill = 0;
    u32 extra = 0;
    r.ReadByte(skill);
    r.ReadLong(extra);
    if (!r.Ok()) return link_.RefusePacket(r);
    if (!ClientLink::EditServerSet()) return;
    CDHDCache& cache = TheDataCache();
    if (skill >= cache.IndexEntryCount(kFileSkillsIndex))
        return Refused("skill", "a skill number past skills.idx");
    const size_t rest = r.Remaining();
    const u8* data = nullptr;
    r.ReadFixedBytes(data, rest);
    // Unlike a multi, the record is stored byte for byte as it came, all that follows the first 8
    // bytes of the packet.
    cache.UpdateRecord(kFileSkillsIndex, kFileSkills, skill, extra, data, s32(rest));
}

void DataPatchHandlers::OnRegionPatch(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    ClientRegion region;
    u32 index = 0, stamp = 0;
    u16 x = 0, y = 0, w = 0, h = 0, zLow = 0, zHigh = 0;
    const u8* name = nullptr;
    const u8* second = nullptr;
    r.ReadFixedBytes(name, kRegionNameBytes);
    r.ReadLong(index);
    for (u16* v : {&x, &y, &w, &h, &zLow, &zHigh})
        r.ReadShort(*v);
    // Read only to reach the second name; the value is not kept.
    r.ReadLong(stamp);
    r.ReadFixedBytes(second, kRegionNameBytes);
    r.ReadShort(region.value1);
    r.ReadShort(region.value2);
    r.ReadShort(region.value3);
    r.ReadByte(region.value4);
    r.ReadShort(region.value5);
    // Has to pass before the two names are copied, as their pointers are still null if a read
    // failed.
    if (!r.Ok()) return link_.RefusePacket(r);
    if (!ClientLink::EditServerSet()) return;
    std::copy(name, name + kRegionNameBytes, region.name);
    std::copy(second, second + kRegionNameBytes, region.secondName);
    // Coordinates and heights are read unsigned and taken as signed 16-bit values: 0xFFF6 becomes
    // -10.
    region.x = s16(x);
    region.y = s16(y);
    region.width = s16(w);
    region.height = s16(h);
    region.zLow = s16(zLow);
    region.zHigh = s16(zHigh);
    // The slot is tested last, but nothing outside the local region has been touched by then.
    if (index >= u32(kClientRegionSlots)) return Refused("region", "a slot outside 0-8191");
    TheClientRegions().SetFromServer(int(index), region);
}

void DataPatchHandlers::OnHuePatch(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    u32 index = 0, extra = 0;
    const u8* data = nullptr;
    r.ReadLong(index);
    r.ReadLong(extra);
    // Read in one piece with the two words before it: 1 + 4 + 4 + 704 makes the 713 bytes the
    // length table gives for 0x44.
    r.ReadFixedBytes(data, kHueBlockBytes);
    if (!r.Ok()) return link_.RefusePacket(r);
    // The hue table keeps its values: the block is read and left.
}

void DataPatchHandlers::OnTerrainPatch(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    u32 block = 0, tail = 0;
    r.ReadLong(block);
    // Each cell is a 16-bit tile and a height byte, so the packet is 1 + 4 + 64 * 3 + 4 = 201
    // bytes.
    for (size_t cell = 0; cell < kTerrainCells; ++cell) {
        u16 tile = 0;
        u8 z = 0;
        r.ReadShort(tile);
        r.ReadByte(z);
    }
    r.ReadLong(tail);
    if (!r.Ok()) return link_.RefusePacket(r);
    // The client map keeps its terrain: the block is read and left.
}

void DataPatchHandlers::OnStaticsPatch(const u8* packet, size_t length) {
    PacketReader r(packet, length, 3);
    u32 block = 0, count = 0, word = 0;
    r.ReadLong(block);
    r.ReadLong(count);
    r.ReadLong(word);
    if (!r.Ok()) return link_.RefusePacket(r);
    if (!ClientLink::EditServerSet()) return;
    // Dividing what remains avoids a product that could wrap in 32 bits: 613566757 entries of 7
    // bytes would come out as 3. With 20 bytes left, at most 2 entries are accepted.
    if (count > r.Remaining() / kStaticsEntryBytes)
        return Refused("statics", "more entries than the packet carries");
    // The client map keeps its statics: the block is read and left.
}

void DataPatchHandlers::OnDataPatch43(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    u32 index = 0, value = 0;
    const u8* record = nullptr;
    r.ReadLong(index);
    r.ReadLong(value);
    // The record's 544 bytes, two words and the id add up to 553, the table's length for 0x43.
    r.ReadFixedBytes(record, kDataRecord43Bytes);
    if (!r.Ok()) return link_.RefusePacket(r);
    // The animation data stays as it is: the record is read and left.
}

void DataPatchHandlers::OnDataPatch45(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    u32 number = 0;
    r.ReadLong(number);
    if (!r.Ok()) return link_.RefusePacket(r);
    // Nothing in the client is patched by it: read and left.
}

void DataPatchHandlers::OnDataPatch3E(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    u32 number = 0, first = 0;
    r.ReadLong(number);
    r.ReadLong(first);
    // Starts at 1 because the first value is already read; seven more follow, making 1 + 4 + 8 * 4
    // = 37 bytes.
    for (int i = 1; i < kValues3E; ++i) {
        u32 value = 0;
        r.ReadLong(value);
    }
    if (!r.Ok()) return link_.RefusePacket(r);
    // Nothing in the client is patched by it: read and left.
}
