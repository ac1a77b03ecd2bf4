/*
 * Turns the world into save files and reads such files back into sector pairs. Saving goes from
 * the grid to a pair with one index entry per cell, then through a size check and the encoder to a
 * safe write. Reading goes the other way: a bounded read, a decoder that checks lengths, digest
 * and fields, then a comparison with the world that runs. Encoder and decoder share the layout
 * constants below, so a change of layout must reach both. The grid must already have its corner
 * and size, since the cell count and the world's identity come from it.
 */
#include "server/world/world_save.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <unordered_map>

#include "core/archive.h"
#include "core/byte_order.h"
#include "platform/bounded_file_read.h"
#include "script/runtime/obj_attachments.h"
#include "server/server_config.h"
#include "server/world/item.h"
#include "server/world/player.h"
#include "server/world/player_registry.h"
#include "server/world/sector_grid.h"

namespace {

constexpr u8 kScriptHiddenStatus = 0x08;
constexpr size_t kTagSize = 8;
// The header after the tag: the world (name field, corner and size), then the cell count and
// the two lengths. The first form of the file had the counts only.
constexpr size_t kWorldFieldsSize = kSavedWorldNameSize + 16;
// Three 32-bit words. Both header forms end with them, so the decoder finds them by counting back
// from the header's end.
constexpr size_t kCountsSize = 12;
constexpr size_t kHeaderSize = kTagSize + kWorldFieldsSize + kCountsSize;
// 8 bytes of tag and 12 of counts: 20 bytes, with no world fields between them.
constexpr size_t kFirstFormHeaderSize = kTagSize + kCountsSize;
constexpr size_t kDigestSize = 8;
// Writer and reader obey the same limit, so a file that WritePair lets through is not too large
// for ReadSaveFile while the limit stands.
size_t g_saveFileByteLimit = kMaxSaveFileBytes;
static_assert(kMaxObjectVariableBytes * 4 == kMaxSaveFileBytes,
              "the world's object variables may fill a quarter of the largest save");

// The tag of the first form of a save of the same kind ("ZQWORLD1" for "ZQWORLD2").
std::string FirstFormTag(const char* tag) {
    // Just the last of the eight characters differs between the two forms.
    std::string first(tag, kTagSize);
    first.back() = '1';
    return first;
}

std::string g_worldSavePath;
std::string g_staticsSavePath;

// Declared ahead because DecodeSaveFile calls it before its definition.
bool DecodeSaveBytes(std::span<const u8> bytes, const char* tag, SectorPair& out,
                     std::string* why, SaveFileHeader* headerOut);

void StoreLe64(u8* p, u64 v) {
    // The low half goes first, and LoadLe64 must join the halves in the same order.
    StoreLe32(p, static_cast<u32>(v));
    StoreLe32(p + 4, static_cast<u32>(v >> 32));
}

u64 LoadLe64(const u8* p) {
    return LoadLe32(p) | (static_cast<u64>(LoadLe32(p + 4)) << 32);
}

void AppendIndexEntry(std::vector<u8>& index, u32 offset, u32 length) {
    AppendLe32(index, offset);
    AppendLe32(index, length);
    AppendLe32(index, 0);
}

// Adds exactly one index entry per call, so entry n belongs to cell n as long as the callers store
// a record for empty cells too. Records of 10, 0 and 7 bytes give the entries {0, 10},
// {0xFFFFFFFF, 0} and {10, 7}.
void StoreRecord(SectorPair& pair, const std::string& record) {
    if (record.empty()) {
        AppendIndexEntry(pair.index, 0xFFFFFFFFu, 0);
        return;
    }
    // The offset is the data's size before the record is appended, so the entry has to come first.
    AppendIndexEntry(pair.index, static_cast<u32>(pair.data.size()),
                     static_cast<u32>(record.size()));
    pair.data.insert(pair.data.end(), record.begin(), record.end());
}

std::string PathBesideOpenArchive(const char* extension) {
    // With no archive open, the default archive name decides the place.
    return PathBesideArchive(
        GetDataArchive() ? GetDataArchive()->Label() : std::string(kArchiveFileName), extension);
}

// Returns 0, or 1 with the reason in `error` when the caller gave one. The size is worked out from
// the pair alone, so an oversized save is refused before its bytes are built or the file is
// touched.
int WritePair(const std::string& path, const char* tag, const SectorPair& pair, std::string* error,
              platform::FileOps& ops, const std::string& keepOldAs = std::string()) {
    // A file the reader would refuse is never written: the last save stays instead.
    const size_t size = EncodedSaveFileSize(pair);
    if (size > g_saveFileByteLimit) {
        if (error) {
            *error = "the save " + path + " was not written: it would be " + std::to_string(size) +
                     " bytes, more than the " + std::to_string(g_saveFileByteLimit) +
                     " a save may hold; the last save stays as it was";
        }
        return 1;
    }
    const std::vector<u8> bytes = EncodeSaveFile(tag, RunningWorldIdentity(), pair);
    std::string why;
    if (!platform::WriteFileSafely(path, bytes.data(), bytes.size(), &why, ops, keepOldAs)) {
        if (error) *error = "the save " + path + " was not written safely (" + why + ")";
        return 1;
    }
    return 0;
}

// Whether the save's header fits the running world; the reason otherwise.
bool FitsRunningWorld(const SaveFileHeader& header, std::string& why) {
    const SavedWorldIdentity running = RunningWorldIdentity();
    const u32 cells = static_cast<u32>(g_sectorGrid.GetCellCount());
    // A header with a world must agree in both identity and cell count. The first reason is
    // replaced when the identity agrees, since the count alone is then what differs.
    if (header.hasWorld) {
        if (header.world == running && header.cellCount == cells) return true;
        why = "it is the save of the world " + header.world.Describe() + ", not of the world " +
              running.Describe() + " that runs";
        if (header.world == running) {
            why = "it holds " + std::to_string(header.cellCount) + " cells, not the " +
                  std::to_string(cells) + " of the world " + running.Describe() + " that runs";
        }
        return false;
    }
    // The first form names no world, so the cell count is all there is to compare.
    if (header.cellCount == cells) return true;
    why = "it is the save of a world of " + std::to_string(header.cellCount) +
          " cells, not of the world " + running.Describe() + " (" + std::to_string(cells) +
          " cells) that runs";
    return false;
}

}  // namespace

// Logged-out players are first sorted by cell, because they are collected from outside the cells'
// chains; then each cell is written in index order.
SectorPair BuildDynamicPair() {
    SectorPair pair;
    const int cells = g_sectorGrid.GetCellCount();
    // The logged-out characters belong to the cells they left.
    std::unordered_map<int, std::vector<CPlayer*>> away;
    std::vector<CPlayer*> loggedOut;
    CollectLoggedOutPlayers(loggedOut);
    for (CPlayer* player : loggedOut) {
        const int cell = g_sectorGrid.CellIndexOf(player->GetLocation());
        // A negative index is no cell, so such a player joins no record.
        if (cell >= 0) away[cell].push_back(player);
    }
    std::string record;
    for (int n = 0; n < cells; ++n) {
        // One buffer serves all cells; without the clear a cell would repeat the records before
        // it.
        record.clear();
        const SectorCell* cell = g_sectorGrid.GetCell(n);
        auto it = away.find(n);
        // Only a cell with neither a chain nor logged-out players counts as empty. One whose
        // objects are all skipped below still gets a record, holding just the 4-byte end mark.
        if (!cell->objects && it == away.end()) {
            StoreRecord(pair, record);
            continue;
        }
        if (it != away.end()) {
            for (CPlayer* player : it->second)
                player->WriteSaveFields(record, 1);
        }
        for (CItem* o = cell->objects; o; o = o->GetNextSibling()) {
            if (o->GetStatus() & kScriptHiddenStatus) continue;
            o->WriteSaveFields(record, 1);
        }
        // The length 4 takes in the NUL after the three letters, so the mark is stored as an ended
        // string.
        record.append("end", 4);
        StoreRecord(pair, record);
    }
    return pair;
}

// A cell's record is 7 bytes times its statics, with no end mark: three statics give 21 bytes. The
// index length alone tells a reader where it stops.
SectorPair BuildStaticsPair() {
    SectorPair pair;
    const int cells = g_sectorGrid.GetCellCount();
    std::string record;
    for (int n = 0; n < cells; ++n) {
        record.clear();
        for (const CStaticObject* s = g_sectorGrid.GetCell(n)->statics; s; s = s->next) {
            u8 r[7];
            StoreLe16(r, s->GetType());
            // Only the place within a block of eight tiles is kept, as the entry's position in the
            // index tells the cell: x 1234 is stored as 2.
            r[2] = static_cast<u8>(s->GetLocation().x & 7);
            r[3] = static_cast<u8>(s->GetLocation().y & 7);
            // Only the low byte of the height is kept: -5 is stored as 0xFB and has to be read
            // back as signed.
            r[4] = static_cast<u8>(s->GetLocation().z);
            StoreLe16(r + 5, s->GetHue());
            record.append(reinterpret_cast<const char*>(r), 7);
        }
        StoreRecord(pair, record);
    }
    return pair;
}

// Words the world for the refusal messages of FitsRunningWorld.
std::string SavedWorldIdentity::Describe() const {
    return (name.empty() ? std::string("(unnamed)") : name) + " (corner " + std::to_string(x) +
           ", " + std::to_string(y) + "; " + std::to_string(width) + " x " +
           std::to_string(height) + " tiles)";
}

SavedWorldIdentity RunningWorldIdentity() {
    SavedWorldIdentity world;
    // The name is cut to what the header field holds beside its ending NUL. A longer name left
    // whole would not equal the cut one read back from the world's own save.
    world.name = g_serverConfig.serverName.substr(0, kSavedWorldNameSize - 1);
    world.x = g_sectorGrid.GetX0();
    world.y = g_sectorGrid.GetY0();
    world.width = g_sectorGrid.GetWidth();
    world.height = g_sectorGrid.GetHeight();
    return world;
}

// FNV-1a over 64 bits: any changed byte changes it.
u64 SaveFileDigest(const u8* bytes, size_t size) {
    // The standard FNV offset basis, with the FNV prime below. Changing either would make the
    // saves already written fail their digest check.
    u64 h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < size; ++i) {
        h ^= bytes[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

// Has to match the length EncodeSaveFile produces, because WritePair checks the limit against this
// figure.
size_t EncodedSaveFileSize(const SectorPair& pair) {
    return kHeaderSize + pair.index.size() + pair.data.size() + kDigestSize;
}

size_t SaveFileByteLimit() {
    return g_saveFileByteLimit;
}

size_t SetSaveFileByteLimit(size_t bytes) {
    // The old limit is answered so that a caller can put it back.
    const size_t old = g_saveFileByteLimit;
    g_saveFileByteLimit = bytes;
    return old;
}

std::vector<u8> EncodeSaveFile(const char* tag, const SavedWorldIdentity& world,
                               const SectorPair& pair) {
    const size_t body = kHeaderSize + pair.index.size() + pair.data.size();
    // The vector starts zeroed, which pads the name field with the NULs that the decoder insists
    // on.
    std::vector<u8> out(body + kDigestSize);
    u8* p = out.data();
    std::memcpy(p, tag, kTagSize);
    u8* fields = p + kTagSize;
    // At most one byte less than the field is copied, so a NUL always ends the name.
    std::memcpy(fields, world.name.data(), std::min(world.name.size(), kSavedWorldNameSize - 1));
    StoreLe32(fields + kSavedWorldNameSize, static_cast<u32>(world.x));
    StoreLe32(fields + kSavedWorldNameSize + 4, static_cast<u32>(world.y));
    StoreLe32(fields + kSavedWorldNameSize + 8, static_cast<u32>(world.width));
    StoreLe32(fields + kSavedWorldNameSize + 12, static_cast<u32>(world.height));
    u8* counts = fields + kWorldFieldsSize;
    // The cell count is derived from the index at 12 bytes an entry: 36 bytes of index mean 3
    // cells.
    StoreLe32(counts, static_cast<u32>(pair.index.size() / 12));
    StoreLe32(counts + 4, static_cast<u32>(pair.index.size()));
    StoreLe32(counts + 8, static_cast<u32>(pair.data.size()));
    // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!pair.index.empty()) std::memcpy(p + kHeaderSize, pair.index.data(), pair.index.size());
    if (!pair.data.empty()) {
        std::memcpy(p + kHeaderSize + pair.index.size(), pair.data.data(), pair.data.size());
    }
    // The digest covers the header as well as the pair, so it comes after all other fields are
    // stored.
    StoreLe64(p + body, SaveFileDigest(p, body));
    return out;
}

bool DecodeSaveFile(const std::vector<u8>& bytes, const char* tag, SectorPair& out,
                    std::string* why, SaveFileHeader* headerOut) {
    return DecodeSaveBytes(std::span<const u8>(bytes.data(), bytes.size()), tag, out, why,
                           headerOut);
}

namespace {

// The save file's bytes where they were read: only the pair is copied out of them.
bool DecodeSaveBytes(std::span<const u8> bytes, const char* tag, SectorPair& out,
                     std::string* why, SaveFileHeader* headerOut) {
    auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    // The tag has to be there before it can be compared; the full header length is known only once
    // the tag has told the form.
    if (bytes.size() < kTagSize) return fail("it is cut short");
    SaveFileHeader header;
    if (std::memcmp(bytes.data(), tag, kTagSize) == 0) {
        header.hasWorld = true;
    } else if (std::memcmp(bytes.data(), FirstFormTag(tag).data(), kTagSize) != 0) {
        return fail("it is not a world save");
    }
    const size_t headerSize = header.hasWorld ? kHeaderSize : kFirstFormHeaderSize;
    if (bytes.size() < headerSize + kDigestSize) return fail("it is cut short");
    const u8* counts = bytes.data() + headerSize - kCountsSize;
    // The lengths are widened to 64 bits so that the sum below cannot wrap, even with both at
    // 0xFFFFFFFF.
    const u64 indexSize = LoadLe32(counts + 4);
    const u64 dataSize = LoadLe32(counts + 8);
    // The length must fit exactly. A first-form file with 24 bytes of index and 17 of data is 20 +
    // 24 + 17 + 8 = 69 bytes; 68 is cut short and 70 does not match.
    if (headerSize + indexSize + dataSize + kDigestSize != bytes.size())
        return fail(bytes.size() < headerSize + indexSize + dataSize + kDigestSize
                        ? "it is cut short"
                        : "its length does not match its contents");
    const size_t body = bytes.size() - kDigestSize;
    if (SaveFileDigest(bytes.data(), body) != LoadLe64(bytes.data() + body))
        return fail("its digest does not match: the file is damaged");
    header.cellCount = LoadLe32(counts);
    // The index must hold whole 12-byte entries, as many as the header counts.
    if (indexSize % 12 != 0 || header.cellCount != indexSize / 12)
        return fail("its index is malformed");
    if (header.hasWorld) {
        const u8* fields = bytes.data() + kTagSize;
        const u8* nameEnd = static_cast<const u8*>(std::memchr(fields, 0, kSavedWorldNameSize));
        // Without a NUL inside the field, the name would have no end before the corner's bytes.
        if (!nameEnd) return fail("its world name is not ended");
        // The writer pads the field with NULs: anything else after the name is damage.
        if (std::any_of(nameEnd, fields + kSavedWorldNameSize, [](u8 b) { return b != 0; }))
            return fail("its world name field is malformed");
        header.world.name.assign(fields, nameEnd);
        header.world.x = static_cast<s32>(LoadLe32(fields + kSavedWorldNameSize));
        header.world.y = static_cast<s32>(LoadLe32(fields + kSavedWorldNameSize + 4));
        header.world.width = static_cast<s32>(LoadLe32(fields + kSavedWorldNameSize + 8));
        header.world.height = static_cast<s32>(LoadLe32(fields + kSavedWorldNameSize + 12));
    }
    // The pair is copied out only after every check has passed, so a refused file leaves `out` as
    // it was.
    out.index.assign(bytes.begin() + headerSize, bytes.begin() + headerSize + indexSize);
    out.data.assign(bytes.begin() + headerSize + indexSize, bytes.begin() + body);
    if (headerOut) *headerOut = header;
    return true;
}

}  // namespace

std::string PathBesideArchive(const std::string& archivePath, const char* extension) {
    std::string base = archivePath;
    const size_t slash = base.find_last_of('/');
    const size_t dot = base.find_last_of('.');
    // A dot counts as the start of an extension only after the last slash: "saves/zqdemo.dat"
    // becomes "saves/zqdemo.sav", while "data.d/zqdemo" keeps its folder and gives
    // "data.d/zqdemo.sav".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.erase(dot);
    return base + extension;
}

std::string WorldSavePath() {
    return g_worldSavePath.empty() ? PathBesideOpenArchive(".sav") : g_worldSavePath;
}

std::string StaticsSavePath() {
    return g_staticsSavePath.empty() ? PathBesideOpenArchive(".sta") : g_staticsSavePath;
}

// An empty string brings back the default place beside the archive for that save.
void SetWorldSavePaths(const std::string& world, const std::string& statics) {
    g_worldSavePath = world;
    g_staticsSavePath = statics;
}

int SaveWorld(std::string* error, platform::FileOps& ops, const std::string& keepOldAs) {
    // The whole pair is built in memory before the save file is touched.
    return WritePair(WorldSavePath(), kWorldSaveTag, BuildDynamicPair(), error, ops, keepOldAs);
}

int SaveStatics(std::string* error, platform::FileOps& ops) {
    return WritePair(StaticsSavePath(), kStaticsSaveTag, BuildStaticsPair(), error, ops);
}

int ReadSaveFile(const std::string& path, const char* tag, SectorPair& out, std::string* error) {
    platform::RemoveLeftoverTemporary(path);
    auto unusable = [&](const std::string& why) {
        if (error) *error = "the world save " + path + " is unusable: " + why;
        return -1;
    };
    std::string text;
    const platform::FileReadResult read =
        platform::ReadBoundedFile(path, g_saveFileByteLimit, platform::Oversize::kWholeOnly, text);
    switch (read.status) {
        case platform::FileReadStatus::kRead:
            break;
        case platform::FileReadStatus::kMissing:
            // A missing file is no error: `error` is left alone and the caller can load from
            // elsewhere.
            return 1;
        case platform::FileReadStatus::kNotAFile:
            return unusable("it is not a regular file (" + read.reason + ")");
        case platform::FileReadStatus::kTooLarge:
            return unusable("it is " + read.reason + ", more than any save can hold");
        case platform::FileReadStatus::kUnreadable:
            if (error) *error = "the world save " + path + " cannot be read (" + read.reason + ")";
            return -1;
    }
    std::string why;
    SaveFileHeader header;
    // The span looks into `text` without copying, so `text` must outlive the decoding.
    const std::span<const u8> bytes(reinterpret_cast<const u8*>(text.data()), text.size());
    // Decoding fills the header that the world check then reads, so the order matters; whichever
    // refuses leaves its reason in `why`.
    if (!DecodeSaveBytes(bytes, tag, out, &why, &header) || !FitsRunningWorld(header, why)) {
        // A save of another world has been decoded into `out` by now; emptying it keeps those
        // cells from the caller.
        out = SectorPair{};
        return unusable(why);
    }
    return 0;
}
