/*
 * Applies edits to the world's data tables and reports them to a replaceable change log. An edit
 * passes its checks, writes the new values, and is logged under the start of its data set's number
 * range plus an index or block. The log hears of a change first as a bare mark and then, once the
 * data is written, with the packet built from it. Terrain and statics share one recording path
 * that looks at the batch depth: while a batch is open they leave only pending bits on the sector,
 * and closing the outermost batch turns those into log entries and one refresh for the online
 * players.
 */
#include "server/admin/live_edits.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/log_sink.h"
#include "core/packet_writer.h"
#include "core/sector_store.h"
#include "core/service_slot.h"
#include "server/area/regions.h"
#include "server/data_item_ranges.h"
#include "server/net/packets/data_packets.h"
#include "server/net/packets/effect_packets.h"
#include "server/net/packets/text_packets.h"
#include "server/net/senders/packet_senders.h"
#include "server/net/speech/speech.h"
#include "server/server_config.h"
#include "server/world/map/sector_grid.h"
#include "server/world/map/tile_data.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"

namespace {

// Read through GetDataChangeLog at the time of use, so a log installed between two edits receives
// the second one.
ServiceSlot<DataChangeLog> g_changeLog;

constexpr int kRegionNumbers = 8192;
constexpr int kHueColours = 32;

// Counts open batches, so they may nest: 0 means sector changes are recorded at once, above 0 they
// are held back.
int g_batchDepth = 0;
// The world folder's art, beside the folder the game runs in.
constexpr char kArtIndexPath[] = "../.rundir/artidx.mul";
constexpr char kArtDataPath[] = "../.rundir/art.mul";

// Runs before anything is touched in the edits that have a flag, so a refusal leaves neither data
// nor log changed.
bool Writable(int flag, CPlayer* requester, const char* name) {
    if (flag) return true;
    ReportReadOnly(requester, name);
    return false;
}

// Keeps at most 19 characters and zeroes the rest, so no bytes of a longer former name stay
// behind; a null name clears the field.
void CopyName(char (&to)[kTileNameSize + 1], const char* name) {
    std::memset(to, 0, sizeof to);
    if (name) std::snprintf(to, sizeof to, "%.19s", name);
}

// Low byte first whatever the machine's byte order: 0x1234 is stored as 0x34, 0x12. Bits above the
// sixteenth are dropped.
void StoreLe16(u8* at, int value) {
    at[0] = static_cast<u8>(value);
    at[1] = static_cast<u8>(value >> 8);
}

// Records the change of a tile-data group (land groups first, then item groups) with its
// block packet.
void RecordTileDataGroup(int group) {
    // One number stands for a whole group, so edits of two tiles in the same group are logged
    // under the same number.
    const int item = GetDataItemRanges().tileData + group;
    GetDataChangeLog().MarkChanged(item);
    u8 buffer[kMaxTileDataLength];
    PacketWriter w(buffer, sizeof buffer);
    BuildTileDataPacket(w, group);
    // The packet lies in a buffer on the stack, so a log that wants to keep it must copy the bytes
    // during the call.
    GetDataChangeLog().MarkChangedWithPacket(item, w.Data(), w.Length());
}

// Records the change of a sector's terrain or statics (item): at once with the block packet
// `build` makes (or without it), or inside an edit batch only as the pending bit, which the
// batch's end records.
template <class Build>
void RecordSectorChange(SectorCell& cell, int item, u8 pendingBit, bool withPacket,
                        size_t packetRoom, Build build) {
    // The changed bit and the first mark are set even inside a batch; only the second log entry
    // waits. withPacket is not remembered there, as the batch's end records without packets in
    // either case.
    cell.editFlags |= kSectorChanged;
    DataChangeLog& log = GetDataChangeLog();
    log.MarkChanged(item);
    if (g_batchDepth > 0) {
        cell.editFlags |= pendingBit;
        return;
    }
    std::vector<u8> buffer(packetRoom);
    PacketWriter w(buffer.data(), buffer.size());
    const bool built = build(w);
    if (!withPacket) {
        // When a packet was wanted but could not be built, neither branch runs and the log holds
        // only the first mark.
        log.MarkChangedNoPacket(item);
    } else if (built) {
        log.MarkChangedWithPacket(item, w.Data(), w.Length());
    }
}

int ChangeTerrain(CPlayer* requester, int x, int y, int tile, int altitude, bool withPacket) {
    if (!Writable(g_serverConfig.terrain, requester, "Terrain")) return 0;
    // The terrain entry is looked up and written between BeginAccess and EndAccess, and its
    // pointer is not used after that.
    g_sectorGrid.BeginAccess();
    const int sector = g_sectorGrid.CellIndexAt(x, y);
    SectorCell* cell = g_sectorGrid.GetCell(sector);
    TerrainEntry* entry = g_sectorGrid.TerrainAt(x, y);
    // Tile and altitude are tested separately, so one call can change either and keep the other.
    // The tile keeps its low 16 bits, the altitude its low 8 as a signed value.
    if (entry && tile != kKeepTerrainValue) entry->tile = static_cast<u16>(tile);
    if (entry && altitude != kKeepTerrainValue) entry->z = static_cast<s8>(altitude);
    g_sectorGrid.EndAccess();
    if (!cell) return 0;
    cell->terrainEdited = true;
    RecordSectorChange(*cell, GetDataItemRanges().terrainSectors + sector, kSectorTerrainPending,
                       withPacket, kTerrainBlockLength,
                       [&](PacketWriter& w) { return BuildTerrainBlockPacket(w, sector); });
    return 1;
}

}  // namespace

// The base log drops everything; a recording log overrides these three.
void DataChangeLog::MarkChanged(int) {}
void DataChangeLog::MarkChangedWithPacket(int, const u8*, size_t) {}
void DataChangeLog::MarkChangedNoPacket(int) {}

DataChangeLog& GetDataChangeLog() {
    return g_changeLog.Get();
}

DataChangeLog* SetDataChangeLog(DataChangeLog* log) {
    return g_changeLog.Set(log);
}

// The text holds 95 characters and the fixed words take 29, leaving 66 for the set's name before
// it is cut.
void ReportReadOnly(CPlayer* requester, const char* dataSet) {
    if (!requester) return;
    char text[96];
    std::snprintf(text, sizeof text, "Access Denied: %s is read-only.", dataSet);
    SendPlainSystemMessage(*requester, text);
}

int SetTerrainCell(CPlayer* requester, int x, int y, int tile, int altitude) {
    return ChangeTerrain(requester, x, y, tile, altitude, true);
}

int SetTerrainCellNoPacket(CPlayer* requester, int x, int y, int tile, int altitude) {
    return ChangeTerrain(requester, x, y, tile, altitude, false);
}

// Unlike the other edits this one writes to files, opening and closing the store on every call.
// The first mark comes before the write, so a failed write leaves that mark in the log without the
// closing entry.
int SetArt(CPlayer* requester, int art, int length, const u8* data) {
    if (!Writable(g_serverConfig.art, requester, "Art")) return 0;
    if (art < 0 || art > 0xFFFF) return 0;
    const int item = GetDataItemRanges().art + art;
    GetDataChangeLog().MarkChanged(item);
    SectorStore store;
    bool written = store.Open(kArtIndexPath, kArtDataPath, "r+b");
    // Null data forces the length to -1, the removal, whatever length the caller passed.
    if (written) written = store.Write(art, data, data ? length : -1, 0);
    store.Close();
    if (!written) {
        char text[96];
        std::snprintf(text, sizeof text, "art %d not written: the art store %s is not writable",
                      art, kArtIndexPath);
        GetLogSink().Log(0, 0, requester ? requester->GetSerial() : 0,
                         requester ? requester->GetRealName() : "", "godcommand", "error", text);
        return 0;
    }
    // Art is logged with a null packet of length 0, so a recording log must accept a null pointer
    // here.
    GetDataChangeLog().MarkChangedWithPacket(item, nullptr, 0);
    return 1;
}

int SetLandTileData(CPlayer* requester, int index, u32 flags, int texture, const char* name) {
    if (!Writable(g_serverConfig.tiledata, requester, "Terrain TileData")) return 0;
    LandTileRecord* record = GetTileData().MutableLand(index);
    if (index < 0 || index >= kTileCount || !record) return 0;
    record->flags = flags;
    record->texture = static_cast<u16>(texture);
    CopyName(record->name, name);
    // Recorded after the record is filled, because the packet is built from the stored table. Land
    // groups count from 0.
    RecordTileDataGroup(index / kTileGroupSize);
    return 1;
}

// The numbers are cut to the width of their fields: a weight of 300 is stored as 44. The values a,
// b and c go to animation, hue and light.
int SetItemTileData(CPlayer* requester, int index, u32 flags, int weight, int layer, u32 misc,
                    int a, int b, int c, int height, const char* name) {
    if (!Writable(g_serverConfig.tiledata, requester, "Item TileData")) return 0;
    StaticTileRecord* record = GetTileData().MutableStatic(index);
    if (index < 0 || index >= kTileCount || !record) return 0;
    record->flags = flags;
    record->weight = static_cast<u8>(weight);
    record->layer = static_cast<u8>(layer);
    record->value = misc;
    record->animation = static_cast<u16>(a);
    record->hue = static_cast<u16>(b);
    record->light = static_cast<u16>(c);
    record->height = static_cast<u8>(height);
    CopyName(record->name, name);
    // Item groups follow the land groups in the same number range, so item tile 0 falls in group
    // kLandBlockCount.
    RecordTileDataGroup(kLandBlockCount + index / kTileGroupSize);
    return 1;
}

// Fills the raw record in place: 32 colours in bytes 0 to 63, start at 64, end at 66 and the name
// from 68, numbers little-endian. The log entry and packet cover the whole block the hue belongs
// to.
int SetHue(CPlayer* requester, int index, const u16 (&colours)[32], int start, int end,
           const char* name) {
    if (!Writable(g_serverConfig.hues, requester, "Hues")) return 0;
    if (index < 0 || index >= kHueCount) return 0;
    u8* record = GetTileData().MutableHueRecord(index);
    if (!record) return 0;
    const int block = index / kHueGroupSize;
    const int item = GetDataItemRanges().hues + block;
    GetDataChangeLog().MarkChanged(item);
    for (int i = 0; i < kHueColours; ++i)
        StoreLe16(record + 2 * i, colours[i]);
    StoreLe16(record + 2 * kHueColours, start);
    StoreLe16(record + 2 * kHueColours + 2, end);
    char padded[kTileNameSize] = {};
    // Copies one byte less than the zeroed field, so the stored name always ends in a zero.
    if (name) std::strncpy(padded, name, kTileNameSize - 1);
    std::memcpy(record + 2 * kHueColours + 4, padded, kTileNameSize);
    u8 buffer[kHueBlockLength];
    PacketWriter w(buffer, sizeof buffer);
    BuildHueBlockPacket(w, block);
    GetDataChangeLog().MarkChangedWithPacket(item, w.Data(), w.Length());
    return 1;
}

int SetAnimData(CPlayer* requester, int index, const u8 (&record)[68]) {
    if (!Writable(g_serverConfig.animdata, requester, "AnimData")) return 0;
    if (index < 0 || index >= kTileCount) return 0;
    u8* stored = GetTileData().MutableAnimRecord(index);
    if (!stored) return 0;
    const int block = index / kAnimGroupSize;
    const int item = GetDataItemRanges().animData + block;
    GetDataChangeLog().MarkChanged(item);
    // Must come before the packet is built, which covers the whole block of records including this
    // one.
    std::memcpy(stored, record, kAnimRecordSize);
    u8 buffer[kAnimDataLength];
    PacketWriter w(buffer, sizeof buffer);
    BuildAnimDataPacket(w, static_cast<u32>(block), 0, block);
    GetDataChangeLog().MarkChangedWithPacket(item, w.Data(), w.Length());
    return 1;
}

int SetRegion(CPlayer*, const RegionFields& fields) {
    // Keeps the log number within the 8192 that start at the regions range. This is the only
    // check, as regions have no flag.
    if (fields.value >= static_cast<u32>(kRegionNumbers)) return 0;
    const int item = GetDataItemRanges().regions + static_cast<int>(fields.value);
    GetDataChangeLog().MarkChanged(item);
    auto region = std::make_unique<CRegion>();
    region->id = fields.value;
    std::snprintf(region->name, sizeof region->name, "%s", fields.firstName.c_str());
    region->x = static_cast<s16>(fields.six[0]);
    region->y = static_cast<s16>(fields.six[1]);
    region->width = static_cast<s16>(fields.six[2]);
    region->height = static_cast<s16>(fields.six[3]);
    region->zLow = static_cast<s16>(fields.six[4]);
    region->zHigh = static_cast<s16>(fields.six[5]);
    std::snprintf(region->description, sizeof region->description, "%s",
                  fields.secondName.c_str());
    region->first = fields.three[0];
    region->second = fields.three[1];
    region->third = fields.three[2];
    region->place = fields.byte;
    region->fourth = fields.last;
    // Hands the region over to the manager, so the code below works from fields and not from the
    // moved pointer.
    g_regionManager.ReplaceRegion(std::move(region));
    // The packet is logged only if the manager now finds the region; the answer is 1 either way.
    if (g_regionManager.FindById(fields.value)) {
        u8 buffer[kRegionLength];
        PacketWriter w(buffer, sizeof buffer);
        BuildRegionPacket(w, fields);
        GetDataChangeLog().MarkChangedWithPacket(item, w.Data(), w.Length());
    }
    return 1;
}

void RecordStaticsChange(int sector) {
    SectorCell* cell = g_sectorGrid.GetCell(sector);
    if (!cell) return;
    RecordSectorChange(*cell, GetDataItemRanges().staticsSectors + sector, kSectorStaticsPending,
                       true, kMaxDataPacketLength,
                       [&](PacketWriter& w) { return BuildStaticsBlockPacket(w, sector); });
}

void BeginEditBatch() {
    ++g_batchDepth;
}

void EndEditBatch() {
    // Keeps the depth from going below 0, which would make a later BeginEditBatch fail to open a
    // batch.
    if (g_batchDepth == 0) return;
    if (--g_batchDepth != 0) return;
    const DataItemRanges& ranges = GetDataItemRanges();
    DataChangeLog& log = GetDataChangeLog();
    for (int sector = 0; sector < g_sectorGrid.GetCellCount(); ++sector) {
        SectorCell* cell = g_sectorGrid.GetCell(sector);
        if (cell->editFlags & kSectorStaticsPending) {
            // Clears the pending bit so that the next batch does not record the sector again, and
            // keeps the changed bit: 0x05 becomes 0x01.
            cell->editFlags = static_cast<u8>((cell->editFlags & ~kSectorStaticsPending) | kSectorChanged);
            log.MarkChanged(ranges.staticsSectors + sector);
            log.MarkChangedNoPacket(ranges.staticsSectors + sector);
        }
        if (cell->editFlags & kSectorTerrainPending) {
            cell->editFlags = static_cast<u8>((cell->editFlags & ~kSectorTerrainPending) | kSectorChanged);
            log.MarkChanged(ranges.terrainSectors + sector);
            log.MarkChangedNoPacket(ranges.terrainSectors + sector);
        }
    }
    u8 buffer[kEditRefreshLength];
    PacketWriter w(buffer, sizeof buffer);
    // Sent once per outermost batch, even when no sector was pending.
    BuildEditRefreshPacket(w);
    std::vector<CPlayer*> players;
    GetPlayerRegistry().CollectOnline(players);
    SendPacketToPlayers(players, w);
}

int EditBatchDepth() {
    return g_batchDepth;
}
