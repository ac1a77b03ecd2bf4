#include "server/world/persistence/world_save.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <unordered_map>

#include "core/archive.h"
#include "core/byte_order.h"
#include "platform/bounded_file_read.h"
#include "platform/large_pages.h"
#include "script/runtime/obj_attachments.h"
#include "server/server_config.h"
#include "server/world/items/item.h"
#include "server/world/map/sector_grid.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"

namespace {

constexpr u8 kScriptHiddenStatus = 0x08;
constexpr size_t kTagSize = 8;
// The header after the tag: the world (name field, corner and size), the world save's links
// to its scenery, its game clock, then the cell count and the two lengths. Earlier forms lack
// the clock, the links or the world.
constexpr size_t kWorldFieldsSize = kSavedWorldNameSize + 16;
constexpr size_t kLinksSize = 16;
constexpr size_t kClockFieldsSize = 8 * 4;
constexpr size_t kCountsSize = 12;
constexpr size_t kDigestSize = 8;
size_t g_saveFileByteLimit = kMaxSaveFileBytes;
static_assert(kMaxObjectVariableBytes * 4 == kMaxSaveFileBytes,
              "the world's object variables may fill a quarter of the largest save");

// A form a kind of save file was written in. A kind's forms share the first seven
// characters of their tags; the writer uses the one the caller names, or for a world save
// without a clock to carry the form after it in this table (the same without the clock).
struct SaveForm {
    const char* tag;
    bool hasWorld;
    bool hasLinks;
    bool hasClock;
    bool written;  // one the writer still writes
};
constexpr SaveForm kSaveForms[] = {
    {kWorldSaveTag, true, true, true, true},     {"ZQWORLD3", true, true, false, true},
    {"ZQWORLD2", true, false, false, false},     {"ZQWORLD1", false, false, false, false},
    {kStaticsSaveTag, true, false, false, true}, {"ZQSTATC1", false, false, false, false},
    {kTerrainSaveTag, true, false, false, true},
};

size_t HeaderSizeOf(const SaveForm& form) {
    return kTagSize + (form.hasWorld ? kWorldFieldsSize : 0) + (form.hasLinks ? kLinksSize : 0) +
           (form.hasClock ? kClockFieldsSize : 0) + kCountsSize;
}

// The form named by the tag (null for a tag no save was written with).
const SaveForm* FormOfTag(const u8* tag) {
    for (const SaveForm& form : kSaveForms)
        if (std::memcmp(form.tag, tag, kTagSize) == 0) return &form;
    return nullptr;
}

// The form a file of the kind `tag` is written in, with or without a clock.
const SaveForm& WrittenForm(const char* tag, bool withClock) {
    const SaveForm* form = FormOfTag(reinterpret_cast<const u8*>(tag));
    return form->hasClock && !withClock ? form[1] : *form;
}

// The form a file's tag names, when it is one of the kind of `tag`.
const SaveForm* FormOfKind(const u8* fileTag, const char* tag) {
    const SaveForm* form = FormOfTag(fileTag);
    return form && std::memcmp(form->tag, tag, kTagSize - 1) == 0 ? form : nullptr;
}

SavedGameClock (*g_clockSource)() = nullptr;

// The clock the world save carries now, or null without a source.
const SavedGameClock* RunningClock(SavedGameClock& storage) {
    if (!g_clockSource) return nullptr;
    storage = g_clockSource();
    return &storage;
}

std::string g_worldSavePath;
std::string g_staticsSavePath;
std::string g_terrainSavePath;

// Where a save's parts lie, read from its header.
struct SaveLayout {
    SaveFileHeader header;
    bool hasLinks = false;
    size_t headerSize = 0;
    u64 indexSize = 0;
    u64 dataSize = 0;
};
bool ReadSaveLayout(std::span<const u8> head, u64 fileSize, const char* tag, SaveLayout& layout,
                    std::string* why);
bool ReadSaveWorld(std::span<const u8> head, SaveLayout& layout, std::string* why);
std::vector<u8> EncodeSaveHeader(const char* tag, const SavedWorldIdentity& world,
                                 const SaveLinks& links, const SavedGameClock* clock,
                                 size_t indexSize, size_t dataSize);
u64 ContinueDigest(u64 h, const u8* bytes, size_t size);
u64 ContinueDigestCounting(u64 h, const u8* bytes, size_t size, u8 mark, u64& marks);
constexpr u64 kDigestStart = 0xcbf29ce484222325ull;

void StoreLe64(u8* p, u64 v) {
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

void StoreRecord(SectorPair& pair, const std::string& record) {
    if (record.empty()) {
        AppendIndexEntry(pair.index, 0xFFFFFFFFu, 0);
        return;
    }
    AppendIndexEntry(pair.index, static_cast<u32>(pair.data.size()),
                     static_cast<u32>(record.size()));
    pair.data.insert(pair.data.end(), record.begin(), record.end());
}

std::string PathBesideOpenArchive(const char* extension) {
    return PathBesideArchive(
        GetDataArchive() ? GetDataArchive()->Label() : std::string(kArchiveFileName), extension);
}

// The refusal of a save that would pass the size bound: a file the reader would refuse is
// never written, and the last save stays instead.
std::string TooLargeToSave(const std::string& path, u64 size) {
    return "the save " + path + " was not written: it would be " + std::to_string(size) +
           " bytes, more than the " + std::to_string(g_saveFileByteLimit) +
           " a save may hold; the last save stays as it was";
}

std::string NotWrittenSafely(const std::string& path, const std::string& why) {
    return "the save " + path + " was not written safely (" + why + ")";
}

// Whether the save's header fits the running world; the reason otherwise.
bool FitsRunningWorld(const SaveFileHeader& header, std::string& why) {
    const SavedWorldIdentity running = RunningWorldIdentity();
    const u32 cells = static_cast<u32>(g_sectorGrid.GetCellCount());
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
    if (header.cellCount == cells) return true;
    why = "it is the save of a world of " + std::to_string(header.cellCount) +
          " cells, not of the world " + running.Describe() + " (" + std::to_string(cells) +
          " cells) that runs";
    return false;
}

}  // namespace

bool BuildDynamicRecords(std::vector<u8>& index, std::string& data, const RecordFlush& flush) {
    index.clear();
    data.clear();
    const int cells = g_sectorGrid.GetCellCount();
    index.reserve(static_cast<size_t>(cells) * 12);
    // The logged-out characters belong to the cells they left.
    std::unordered_map<int, std::vector<CPlayer*>> away;
    std::vector<CPlayer*> loggedOut;
    CollectLoggedOutPlayers(loggedOut);
    for (CPlayer* player : loggedOut) {
        const int cell = g_sectorGrid.CellIndexOf(player->GetLocation());
        if (cell >= 0) away[cell].push_back(player);
    }
    // The bytes handed on so far: where `data` starts in the whole.
    size_t handedOn = 0;
    // Between two records: a full buffer goes on, and the room it held takes the next ones.
    auto handOn = [&](size_t atLeast) {
        if (!flush || data.size() < atLeast || data.empty()) return true;
        if (!flush(data)) return false;
        handedOn += data.size();
        data.clear();
        return true;
    };
    // The chains lie in no order of memory: a cursor runs kLookahead objects ahead of the
    // walk, through the cells in turn, and asks the processor for each object's first lines
    // (an item's fields and links) as it passes, so that they have come when the walk reaches
    // the object. The cursor's own step reads a link that came long before.
    constexpr int kLookahead = 8;
    int aheadCell = 0;
    const CItem* ahead = nullptr;
    auto stepAhead = [&] {
        if (ahead) ahead = ahead->GetNextSibling();
        while (!ahead && aheadCell < cells)
            ahead = g_sectorGrid.GetCell(aheadCell++)->objects;
        if (!ahead) return;
        const char* lines = reinterpret_cast<const char*>(ahead);
        for (int line = 0; line < 3; ++line)
            __builtin_prefetch(lines + 64 * line);
    };
    for (int i = 0; i < kLookahead; ++i)
        stepAhead();
    for (int n = 0; n < cells; ++n) {
        const SectorCell* cell = g_sectorGrid.GetCell(n);
        auto it = away.find(n);
        if (!cell->objects && it == away.end()) {
            AppendIndexEntry(index, 0xFFFFFFFFu, 0);
            continue;
        }
        // Each record is written in place in the buffer, never into a text of its own first.
        const size_t start = handedOn + data.size();
        if (it != away.end()) {
            for (CPlayer* player : it->second) {
                player->WriteSaveFields(data, 1);
                if (!handOn(kRecordFlushBytes)) return false;
            }
        }
        for (CItem* o = cell->objects; o; o = o->GetNextSibling()) {
            stepAhead();
            if (o->GetStatus() & kScriptHiddenStatus) continue;
            o->WriteSaveFields(data, 1);
            if (!handOn(kRecordFlushBytes)) return false;
        }
        data.append("end", 4);
        AppendIndexEntry(index, static_cast<u32>(start),
                         static_cast<u32>(handedOn + data.size() - start));
    }
    return handOn(0);
}

SectorPair BuildDynamicPair() {
    SectorPair pair;
    std::string data;
    BuildDynamicRecords(pair.index, data, [&pair](const std::string& bytes) {
        pair.data.insert(pair.data.end(), bytes.begin(), bytes.end());
        return true;
    });
    return pair;
}

SectorPair BuildStaticsPair() {
    SectorPair pair;
    const int cells = g_sectorGrid.GetCellCount();
    std::string record;
    for (int n = 0; n < cells; ++n) {
        record.clear();
        for (const CStaticObject* s = g_sectorGrid.GetCell(n)->statics; s; s = s->next) {
            u8 r[7];
            StoreLe16(r, s->GetType());
            r[2] = static_cast<u8>(s->GetLocation().x & 7);
            r[3] = static_cast<u8>(s->GetLocation().y & 7);
            r[4] = static_cast<u8>(s->GetLocation().z);
            StoreLe16(r + 5, s->GetHue());
            record.append(reinterpret_cast<const char*>(r), 7);
        }
        StoreRecord(pair, record);
    }
    return pair;
}

std::string SavedWorldIdentity::Describe() const {
    return (name.empty() ? std::string("(unnamed)") : name) + " (corner " + std::to_string(x) +
           ", " + std::to_string(y) + "; " + std::to_string(width) + " x " +
           std::to_string(height) + " tiles)";
}

SavedWorldIdentity RunningWorldIdentity() {
    SavedWorldIdentity world;
    world.name = g_serverConfig.serverName.substr(0, kSavedWorldNameSize - 1);
    world.x = g_sectorGrid.GetX0();
    world.y = g_sectorGrid.GetY0();
    world.width = g_sectorGrid.GetWidth();
    world.height = g_sectorGrid.GetHeight();
    return world;
}

size_t EncodedSaveFileSize(const SectorPair& pair) {
    return HeaderSizeOf(WrittenForm(kWorldSaveTag, g_clockSource != nullptr)) + pair.index.size() +
           pair.data.size() + kDigestSize;
}

bool IsValidSavedClock(const SavedGameClock& c) {
    return c.year >= 0 && c.month >= 0 && c.month < 12 && c.week >= 0 && c.week < 4 && c.day >= 0 &&
           c.day < 7 && c.hour >= 0 && c.hour < 24 && c.minute >= 0 && c.minute < 60 &&
           c.pulseInMinute >= 0 && c.pulseInMinute < 20 && c.pulse >= 0 && c.pulse <= 0x3FFFFFFF;
}

void SetSavedClockSource(SavedGameClock (*source)()) {
    g_clockSource = source;
}

u64 SaveFileDigestOf(const char* tag, const SectorPair& pair) {
    const std::vector<u8> header = EncodeSaveHeader(tag, RunningWorldIdentity(), SaveLinks(),
                                                    nullptr, pair.index.size(), pair.data.size());
    u64 h = ContinueDigest(kDigestStart, header.data(), header.size());
    h = ContinueDigest(h, pair.index.data(), pair.index.size());
    return ContinueDigest(h, pair.data.data(), pair.data.size());
}

size_t SaveFileByteLimit() {
    return g_saveFileByteLimit;
}

size_t SetSaveFileByteLimit(size_t bytes) {
    const size_t old = g_saveFileByteLimit;
    g_saveFileByteLimit = bytes;
    return old;
}

// FNV-1a over 64 bits: any changed byte changes it.
u64 SaveFileDigest(const u8* bytes, size_t size) {
    return ContinueDigest(kDigestStart, bytes, size);
}

std::vector<u8> EncodeSaveFile(const char* tag, const SavedWorldIdentity& world,
                               const SectorPair& pair, const SaveLinks& links,
                               const SavedGameClock* clock) {
    std::vector<u8> out =
        EncodeSaveHeader(tag, world, links, clock, pair.index.size(), pair.data.size());
    out.insert(out.end(), pair.index.begin(), pair.index.end());
    out.insert(out.end(), pair.data.begin(), pair.data.end());
    const u64 digest = SaveFileDigest(out.data(), out.size());
    out.resize(out.size() + kDigestSize);
    StoreLe64(out.data() + out.size() - kDigestSize, digest);
    return out;
}

bool DecodeSaveFile(const std::vector<u8>& bytes, const char* tag, SectorPair& out,
                    std::string* why, SaveFileHeader* headerOut) {
    const std::span<const u8> all(bytes.data(), bytes.size());
    SaveLayout layout;
    if (!ReadSaveLayout(all, all.size(), tag, layout, why)) return false;
    const size_t body = bytes.size() - kDigestSize;
    if (SaveFileDigest(bytes.data(), body) != LoadLe64(bytes.data() + body)) {
        if (why) *why = "its digest does not match: the file is damaged";
        return false;
    }
    if (!ReadSaveWorld(all, layout, why)) return false;
    const auto index = bytes.begin() + static_cast<std::ptrdiff_t>(layout.headerSize);
    const auto data = index + static_cast<std::ptrdiff_t>(layout.indexSize);
    out.index.assign(index, data);
    out.data.assign(data, bytes.begin() + static_cast<std::ptrdiff_t>(body));
    if (headerOut) {
        *headerOut = layout.header;
        headerOut->digest = LoadLe64(bytes.data() + body);
    }
    return true;
}

namespace {

u64 ContinueDigest(u64 h, const u8* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        h ^= bytes[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

// The same, counting the bytes `mark` on the way: the digest waits on each step's multiply,
// and the count costs nothing beside it.
u64 ContinueDigestCounting(u64 h, const u8* bytes, size_t size, u8 mark, u64& marks) {
    u64 seen = 0;
    for (size_t i = 0; i < size; ++i) {
        h ^= bytes[i];
        h *= 0x100000001b3ull;
        seen += bytes[i] == mark;
    }
    marks += seen;
    return h;
}

std::vector<u8> EncodeSaveHeader(const char* tag, const SavedWorldIdentity& world,
                                 const SaveLinks& links, const SavedGameClock* clock,
                                 size_t indexSize, size_t dataSize) {
    // Only the kinds' written forms are (each has the world's fields).
    const SaveForm& form = WrittenForm(tag, clock != nullptr);
    std::vector<u8> out(HeaderSizeOf(form));
    u8* p = out.data();
    std::memcpy(p, form.tag, kTagSize);
    u8* fields = p + kTagSize;
    std::memcpy(fields, world.name.data(), std::min(world.name.size(), kSavedWorldNameSize - 1));
    StoreLe32(fields + kSavedWorldNameSize, static_cast<u32>(world.x));
    StoreLe32(fields + kSavedWorldNameSize + 4, static_cast<u32>(world.y));
    StoreLe32(fields + kSavedWorldNameSize + 8, static_cast<u32>(world.width));
    StoreLe32(fields + kSavedWorldNameSize + 12, static_cast<u32>(world.height));
    u8* counts = fields + kWorldFieldsSize;
    if (form.hasLinks) {
        StoreLe64(counts, links.statics);
        StoreLe64(counts + 8, links.terrain);
        counts += kLinksSize;
    }
    if (form.hasClock) {
        const s32 values[8] = {clock->year, clock->month,  clock->week,          clock->day,
                               clock->hour, clock->minute, clock->pulseInMinute, clock->pulse};
        for (s32 v : values) {
            StoreLe32(counts, static_cast<u32>(v));
            counts += 4;
        }
    }
    StoreLe32(counts, static_cast<u32>(indexSize / 12));
    StoreLe32(counts + 4, static_cast<u32>(indexSize));
    StoreLe32(counts + 8, static_cast<u32>(dataSize));
    return out;
}

// The kind, header size and lengths from the file's first bytes (`head`: as many as the file
// has, up to the end of the longer header) and its whole size.
bool ReadSaveLayout(std::span<const u8> head, u64 fileSize, const char* tag, SaveLayout& layout,
                    std::string* why) {
    auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    if (head.size() < kTagSize) return fail("it is cut short");
    const SaveForm* form = FormOfKind(head.data(), tag);
    if (!form) return fail("it is not a world save");
    layout.header.hasWorld = form->hasWorld;
    layout.header.current = form->written;
    layout.header.hasClock = form->hasClock;
    layout.hasLinks = form->hasLinks;
    layout.headerSize = HeaderSizeOf(*form);
    if (fileSize < layout.headerSize + kDigestSize || head.size() < layout.headerSize)
        return fail("it is cut short");
    const u8* counts = head.data() + layout.headerSize - kCountsSize;
    layout.indexSize = LoadLe32(counts + 4);
    layout.dataSize = LoadLe32(counts + 8);
    const u64 whole = layout.headerSize + layout.indexSize + layout.dataSize + kDigestSize;
    if (whole != fileSize)
        return fail(fileSize < whole ? "it is cut short"
                                     : "its length does not match its contents");
    layout.header.cellCount = LoadLe32(counts);
    return true;
}

// The checks of the header that follow the digest's: the index's shape and the world's fields.
bool ReadSaveWorld(std::span<const u8> head, SaveLayout& layout, std::string* why) {
    auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    SaveFileHeader& header = layout.header;
    if (layout.indexSize % 12 != 0 || header.cellCount != layout.indexSize / 12)
        return fail("its index is malformed");
    if (header.hasWorld) {
        const u8* fields = head.data() + kTagSize;
        const u8* nameEnd = static_cast<const u8*>(std::memchr(fields, 0, kSavedWorldNameSize));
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
    const u8* after = head.data() + kTagSize + (header.hasWorld ? kWorldFieldsSize : 0);
    if (layout.hasLinks) {
        header.links.statics = LoadLe64(after);
        header.links.terrain = LoadLe64(after + 8);
        after += kLinksSize;
    }
    if (header.hasClock) {
        s32 values[8];
        for (s32& v : values) {
            v = static_cast<s32>(LoadLe32(after));
            after += 4;
        }
        SavedGameClock& c = header.clock;
        c.year = values[0];
        c.month = values[1];
        c.week = values[2];
        c.day = values[3];
        c.hour = values[4];
        c.minute = values[5];
        c.pulseInMinute = values[6];
        c.pulse = values[7];
        if (!IsValidSavedClock(c)) return fail("its game clock is malformed");
    }
    return true;
}

}  // namespace

std::string PathBesideArchive(const std::string& archivePath, const char* extension) {
    std::string base = archivePath;
    const size_t slash = base.find_last_of('/');
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.erase(dot);
    return base + extension;
}

std::string WorldSavePath() {
    return g_worldSavePath.empty() ? PathBesideOpenArchive(".sav") : g_worldSavePath;
}

std::string StaticsSavePath() {
    return g_staticsSavePath.empty() ? PathBesideOpenArchive(".sta") : g_staticsSavePath;
}

std::string TerrainSavePath() {
    if (!g_terrainSavePath.empty()) return g_terrainSavePath;
    return g_worldSavePath.empty() ? PathBesideOpenArchive(".ter")
                                   : PathBesideArchive(g_worldSavePath, ".ter");
}

void SetWorldSavePaths(const std::string& world, const std::string& statics,
                       const std::string& terrain) {
    g_worldSavePath = world;
    g_staticsSavePath = statics;
    g_terrainSavePath = terrain;
}

int SaveWorld(std::string* error, platform::FileOps& ops, const std::string& keepOldAs,
              const SaveLinks& links, size_t* fileBytes) {
    // The records go to the file as they are made, a buffer at a time, behind room left for the
    // header and the index, which are written last: a large world's save is never held whole.
    // The digest, which runs over the header first, is taken over the records read back.
    // The buffer and the index of one save are the next one's room.
    static std::vector<u8> index;
    static std::string buffer;
    const std::string path = WorldSavePath();
    SavedGameClock storage;
    const SavedGameClock* clock = RunningClock(storage);
    const size_t headerSize = HeaderSizeOf(WrittenForm(kWorldSaveTag, clock != nullptr));
    const size_t indexSize = static_cast<size_t>(g_sectorGrid.GetCellCount()) * 12;
    const u64 dataAt = headerSize + indexSize;
    if (fileBytes) *fileBytes = 0;
    auto failed = [&](const std::string& why) {
        if (error) *error = NotWrittenSafely(path, why);
        return 1;
    };
    platform::SafeFileWriter file(path, ops);
    if (!file.Open()) return failed(file.Error());
    // The room of the header and the index, zeros until they are known.
    buffer.assign(dataAt, '\0');
    if (!file.Append(buffer.data(), buffer.size())) return failed(file.Error());
    // A save that passes the bound is made to its end all the same, unwritten, so that the
    // refusal can say how large it would be.
    u64 dataSize = 0;
    bool tooLarge = false;
    const bool built = BuildDynamicRecords(index, buffer, [&](const std::string& bytes) {
        dataSize += bytes.size();
        tooLarge = tooLarge || dataAt + dataSize + kDigestSize > g_saveFileByteLimit;
        return tooLarge || file.Append(bytes.data(), bytes.size());
    });
    if (!built) return failed(file.Error());
    const u64 size = dataAt + dataSize + kDigestSize;
    if (fileBytes) *fileBytes = static_cast<size_t>(size);
    if (tooLarge) {
        file.Abandon();
        if (error) *error = TooLargeToSave(path, size);
        return 1;
    }
    const std::vector<u8> header =
        EncodeSaveHeader(kWorldSaveTag, RunningWorldIdentity(), links, clock, index.size(),
                         static_cast<size_t>(dataSize));
    u64 h = ContinueDigest(kDigestStart, header.data(), header.size());
    h = ContinueDigest(h, index.data(), index.size());
    buffer.resize(kRecordFlushBytes);
    for (u64 at = 0; at < dataSize;) {
        const size_t piece = static_cast<size_t>(std::min<u64>(buffer.size(), dataSize - at));
        if (!file.ReadAt(dataAt + at, buffer.data(), piece)) return failed(file.Error());
        h = ContinueDigest(h, reinterpret_cast<const u8*>(buffer.data()), piece);
        at += piece;
    }
    u8 digest[kDigestSize];
    StoreLe64(digest, h);
    if (!file.Append(digest, kDigestSize) || !file.WriteAt(0, header.data(), header.size()) ||
        !file.WriteAt(headerSize, index.data(), index.size()) || !file.Commit(keepOldAs))
        return failed(file.Error());
    return 0;
}

int WriteSaveFile(const std::string& path, const char* tag, const SectorPair& pair,
                  std::string* error, platform::FileOps& ops, const std::string& keepOldAs,
                  u64* digestOut) {
    // The pair is held whole: the header, the index and the data go to the file as they are,
    // with the digest taken over them in turn.
    const std::vector<u8> header = EncodeSaveHeader(tag, RunningWorldIdentity(), SaveLinks(),
                                                    nullptr, pair.index.size(), pair.data.size());
    const size_t size = header.size() + pair.index.size() + pair.data.size() + kDigestSize;
    if (size > g_saveFileByteLimit) {
        if (error) *error = TooLargeToSave(path, size);
        return 1;
    }
    u64 h = ContinueDigest(kDigestStart, header.data(), header.size());
    h = ContinueDigest(h, pair.index.data(), pair.index.size());
    h = ContinueDigest(h, pair.data.data(), pair.data.size());
    u8 digest[kDigestSize];
    StoreLe64(digest, h);
    if (digestOut) *digestOut = h;
    std::string why;
    if (!platform::WriteFileSafely(path,
                                   {{header.data(), header.size()},
                                    {pair.index.data(), pair.index.size()},
                                    {pair.data.data(), pair.data.size()},
                                    {digest, kDigestSize}},
                                   &why, ops, keepOldAs)) {
        if (error) *error = NotWrittenSafely(path, why);
        return 1;
    }
    return 0;
}

int ReadSaveFile(const std::string& path, const char* tag, SectorPair& out, std::string* error,
                 SaveFileHeader* header) {
    platform::RemoveLeftoverTemporary(path);
    auto unusable = [&](const std::string& why) {
        if (error) *error = "the world save " + path + " is unusable: " + why;
        out = SectorPair{};
        return -1;
    };
    auto unreadable = [&](const std::string& reason) {
        if (error) *error = "the world save " + path + " cannot be read (" + reason + ")";
        out = SectorPair{};
        return -1;
    };
    int opened = -1;
    unsigned long long size = 0;
    const platform::FileReadResult open = platform::OpenRegularFile(
        path, g_saveFileByteLimit, platform::Oversize::kWholeOnly, opened, size);
    switch (open.status) {
        case platform::FileReadStatus::kRead:
            break;
        case platform::FileReadStatus::kMissing:
            return 1;
        case platform::FileReadStatus::kNotAFile:
            return unusable("it is not a regular file (" + open.reason + ")");
        case platform::FileReadStatus::kTooLarge:
            return unusable("it is " + open.reason + ", more than any save can hold");
        case platform::FileReadStatus::kUnreadable:
            return unreadable(open.reason);
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{opened};
    // The header, then the index and the data straight into the pair: the file is read once
    // and its bytes are not copied again. The digest is taken over the parts in turn.
    std::vector<u8> head(
        static_cast<size_t>(std::min<unsigned long long>(size, HeaderSizeOf(kSaveForms[0]))));
    if (!platform::ReadExactly(opened, head.data(), head.size()))
        return errno ? unreadable(std::strerror(errno)) : unusable("it is cut short");
    std::string why;
    SaveLayout layout;
    if (!ReadSaveLayout(head, size, tag, layout, &why)) return unusable(why);
    // An older form's header is shorter: the head read holds the index's first bytes.
    const size_t inHead = head.size() - layout.headerSize;
    out.index.resize(static_cast<size_t>(layout.indexSize));
    const size_t fromHead = std::min<size_t>(inHead, out.index.size());
    // An empty part (a world without objects has no data) has no memory to copy into.
    if (fromHead > 0) std::memcpy(out.index.data(), head.data() + layout.headerSize, fromHead);
    // The data of a large world is tens of megabytes, filled once: on large pages its memory
    // costs a fault every 2 MiB instead of one every 4 KiB.
    out.data.reserve(static_cast<size_t>(layout.dataSize));
    platform::AdviseLargePages(out.data.data(), out.data.capacity());
    out.data.resize(static_cast<size_t>(layout.dataSize));
    const size_t dataFromHead = std::min<size_t>(inHead - fromHead, out.data.size());
    if (dataFromHead > 0)
        std::memcpy(out.data.data(), head.data() + layout.headerSize + fromHead, dataFromHead);
    u8 digest[kDigestSize + 1];
    const size_t digestFromHead = inHead - fromHead - dataFromHead;
    std::memcpy(digest, head.data() + head.size() - digestFromHead, digestFromHead);
    if (!platform::ReadExactly(opened, out.index.data() + fromHead, out.index.size() - fromHead) ||
        !platform::ReadExactly(opened, out.data.data() + dataFromHead,
                               out.data.size() - dataFromHead) ||
        !platform::ReadExactly(opened, digest + digestFromHead, kDigestSize - digestFromHead))
        return errno ? unreadable(std::strerror(errno)) : unusable("it is cut short");
    // A file that grew since it was measured is not the save its header describes.
    ssize_t more = 0;
    do {
        more = ::read(opened, digest + kDigestSize, 1);
    } while (more < 0 && errno == EINTR);
    if (more < 0) return unreadable(std::strerror(errno));
    if (more > 0) return unusable("its length does not match its contents");
    u64 h = ContinueDigest(kDigestStart, head.data(), layout.headerSize);
    h = ContinueDigest(h, out.index.data(), out.index.size());
    u64 marks = 0;
    h = ContinueDigestCounting(h, out.data.data(), out.data.size(), kRecordMark, marks);
    if (h != LoadLe64(digest)) return unusable("its digest does not match: the file is damaged");
    if (!ReadSaveWorld(head, layout, &why) || !FitsRunningWorld(layout.header, why))
        return unusable(why);
    if (header) {
        *header = layout.header;
        header->digest = h;
        header->recordMarks = static_cast<size_t>(marks);
    }
    return 0;
}
