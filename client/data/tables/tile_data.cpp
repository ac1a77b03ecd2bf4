/*
 * Keeps the land and static tile records in memory and carries block edits through to the file
 * they came from. LoadTileData fills both tables and remembers the path. The update methods then
 * decode a block, store its records, notify the listener and write the raw block at its place in
 * the file, while ApplyPatchBlock changes memory only. Block numbers run through the land blocks
 * first and the static blocks after them.
 */
#include "client/data/tables/tile_data.h"

#include <cstdio>

#include "client/data/client_file_read.h"
#include "client/data/logs/data_log.h"

// Both tables have their full size from the start, so lookups before a load find empty records.
ClientTileData::ClientTileData() : land_(kTileCount), statics_(kTileCount) {}

void ClientTileData::LoadTileData(const std::string& path) {
    // Emptied first and set again only once the read hasn't failed; an empty path is what makes
    // WriteBlock leave the disk alone.
    path_.clear();
    land_.assign(kTileCount, LandTileRecord{});
    statics_.assign(kTileCount, StaticTileRecord{});
    std::string bytes;
    const ClientFileRead read =
        ReadClientFile(path, kTileDataFileSize, true, bytes, "the tile data stays empty");
    // A file that is no regular file is never written back to either.
    if (read == ClientFileRead::kFailed) return;
    path_ = path;
    if (read == ClientFileRead::kMissing) return;
    ReadImage(reinterpret_cast<const u8*>(bytes.data()), bytes.size());
    if (bytes.size() < static_cast<size_t>(kTileDataFileSize)) {
        ReportShortClientFile(path, bytes.size(), kTileDataFileSize,
                              "the tiles past its end stay empty");
    }
}

void ClientTileData::ReadImage(const u8* bytes, size_t size) {
    ReadTileDataImage(bytes, size, land_.data(), statics_.data());
}

// Returns a reference into the live table, so a later update shows through it. Outside the range
// it refers to one shared empty record.
const LandTileRecord& ClientTileData::Land(int tile) const {
    static const LandTileRecord none{};
    return tile >= 0 && tile < kTileCount ? land_[tile] : none;
}

const StaticTileRecord& ClientTileData::Static(int graphic) const {
    static const StaticTileRecord none{};
    return graphic >= 0 && graphic < kTileCount ? statics_[graphic] : none;
}

bool ClientTileData::UpdateTileBlock(int block, const u8* data, size_t length) {
    if (block >= 0 && block < kLandBlockCount) return UpdateLandTileBlock(block, data, length);
    // Negative and too large numbers also come here and are refused by the range check.
    return UpdateStaticTileBlock(block, data, length);
}

bool ClientTileData::UpdateLandTileBlock(int block, const u8* data, size_t length) {
    if (block < 0 || block >= kLandBlockCount || !data || length < kLandBlockBytes) return false;
    for (int i = 0; i < kTileGroupSize; ++i) {
        const int tile = block * kTileGroupSize + i;
        const LandTileRecord next = ReadLandTileRecord(data + 4 + i * kLandRecordSize);
        // Must be compared before the record is overwritten. The listener is called after the
        // store, so it finds the new record if it looks the tile up.
        const bool textureChanged = next.texture != land_[tile].texture;
        land_[tile] = next;
        if (textureChanged && listener_) listener_->RefreshLandGraphic(tile);
    }
    // A failed write is only logged; the update still counts as done because memory holds it.
    WriteBlock(static_cast<long>(block) * kLandBlockBytes, data, kLandBlockBytes,
               "land block " + std::to_string(block));
    return true;
}

bool ClientTileData::UpdateStaticTileBlock(int block, const u8* data, size_t length) {
    if (block < kLandBlockCount || block >= 2 * kLandBlockCount || !data ||
        length < kStaticBlockBytes) {
        return false;
    }
    const int first = (block - kLandBlockCount) * kTileGroupSize;
    bool rebuild = false;
    for (int i = 0; i < kTileGroupSize; ++i) {
        const int graphic = first + i;
        const StaticTileRecord next = ReadStaticTileRecord(data + 4 + i * kStaticRecordSize);
        // A reference, not a copy: after the assignment below it would show the new record, so
        // both comparisons must come first.
        const StaticTileRecord& old = statics_[graphic];
        // The XOR leaves the bits that differ, so gaining or losing either flag asks for a
        // rebuild.
        if ((old.flags ^ next.flags) & (kClientTileLightSource | kClientTileAnimated))
            rebuild = true;
        const bool replace = old.flags != next.flags || old.hue != next.hue;
        statics_[graphic] = next;
        if (replace && listener_) listener_->RefreshStaticGraphic(graphic);
    }
    WriteBlock(kStaticBlocksStart + static_cast<long>(block - kLandBlockCount) * kStaticBlockBytes,
               data, kStaticBlockBytes, "static block " + std::to_string(block));
    // Left until the whole block is stored, so the lists are rebuilt at most once per block and
    // from complete data.
    if (rebuild && listener_) listener_->RebuildLightAndAnimatedLists();
    return true;
}

// Opens with "r+b", which overwrites in place and keeps the rest of the file, but fails when the
// file doesn't exist.
void ClientTileData::WriteBlock(long offset, const u8* data, size_t bytes,
                                const std::string& what) const {
    // The block's bytes are the file's layout: header word and records in field order.
    FILE* f = path_.empty() ? nullptr : std::fopen(path_.c_str(), "r+b");
    bool written =
        f && std::fseek(f, offset, SEEK_SET) == 0 && std::fwrite(data, 1, bytes, f) == bytes;
    // fclose comes first in the test so the file is closed even after a failed write; it also
    // flushes, so a full disk may show only here.
    if (f) written = std::fclose(f) == 0 && written;
    if (!written)
        DataLog("tile data " + what + " not written to " + path_ + "; updated in memory only");
}

// Neither the listener nor the file hears of these changes. A short block or an id past the static
// blocks is ignored.
void ClientTileData::ApplyPatchBlock(u32 id, const u8* data, size_t length) {
    if (id < static_cast<u32>(kLandBlockCount)) {
        if (length < kLandBlockBytes) return;
        for (int i = 0; i < kTileGroupSize; ++i)
            land_[id * kTileGroupSize + i] = ReadLandTileRecord(data + 4 + i * kLandRecordSize);
    } else if (id < 2u * kLandBlockCount) {
        if (length < kStaticBlockBytes) return;
        const u32 first = (id - kLandBlockCount) * kTileGroupSize;
        for (int i = 0; i < kTileGroupSize; ++i)
            statics_[first + i] = ReadStaticTileRecord(data + 4 + i * kStaticRecordSize);
    }
}

ClientTileData& TheClientTileData() {
    static ClientTileData data;
    return data;
}
