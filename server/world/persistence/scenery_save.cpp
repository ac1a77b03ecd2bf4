#include "server/world/persistence/scenery_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "core/byte_order.h"
#include "core/log_sink.h"
#include "server/world/map/sector_grid.h"

namespace {

constexpr u32 kEmptyRecord = 0xFFFFFFFFu;

// What the saves know of one kind of scenery file.
struct SceneryState {
    bool known = false;  // the load noted it (until then nothing is written)
    u64 loadedLink = 0;  // the file the load read (0: the data archive's scenery)
    u64 synced = 0;      // the digest its data would have, as last read or written
    u64 link = 0;        // the file that holds that data (0: the data archive's scenery)
    u64 committed = 0;   // the file the world save on disk names
};

struct SceneryKind {
    const char* tag;
    const char* name;  // for messages
    std::string (*path)();
    SectorPair (*build)();
    u64 SaveLinks::*link;
    SceneryState state;
};

SceneryKind g_kinds[] = {
    {kStaticsSaveTag, "statics", StaticsSavePath, BuildStaticsPair, &SaveLinks::statics, {}},
    {kTerrainSaveTag, "terrain", TerrainSavePath, BuildTerrainPair, &SaveLinks::terrain, {}},
};

SceneryKind& KindOf(const char* tag) {
    for (SceneryKind& kind : g_kinds)
        if (std::string_view(kind.tag) == tag) return kind;
    return g_kinds[0];
}

// The digest a save file carries in its last 8 bytes (0 when there is no such file). Only
// the files the saves wrote themselves are asked, each written whole by the safe write.
u64 StoredDigest(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st {};
    u8 digest[8] = {};
    const bool read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 8 &&
                      ::pread(fd, digest, 8, st.st_size - 8) == 8;
    ::close(fd);
    return read ? LoadLe32(digest) | (u64{LoadLe32(digest + 4)} << 32) : 0;
}

std::string Hex(u64 value) {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

std::string KeptSceneryPath(const std::string& path) {
    return path + ".prev";
}

SectorPair BuildTerrainPair() {
    SectorPair pair;
    const int cells = g_sectorGrid.GetCellCount();
    pair.index.reserve(static_cast<size_t>(cells) * 12);
    for (int n = 0; n < cells; ++n) {
        const SectorCell* cell = g_sectorGrid.GetCell(n);
        if (!cell->terrainEdited) {
            AppendLe32(pair.index, kEmptyRecord);
            AppendLe32(pair.index, 0);
            AppendLe32(pair.index, 0);
            continue;
        }
        AppendLe32(pair.index, static_cast<u32>(pair.data.size()));
        AppendLe32(pair.index, static_cast<u32>(kTerrainRecordSize));
        AppendLe32(pair.index, 0);
        for (const auto& row : cell->terrain) {
            for (const TerrainEntry& entry : row) {
                AppendLe16(pair.data, entry.tile);
                pair.data.push_back(static_cast<u8>(entry.z));
            }
        }
    }
    return pair;
}

bool ApplyTerrainPair(const SectorPair& pair, std::string* why) {
    const int cells = g_sectorGrid.GetCellCount();
    auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    if (pair.index.size() != static_cast<size_t>(cells) * 12)
        return fail("its index holds " + std::to_string(pair.index.size() / 12) +
                    " cells, not the world's " + std::to_string(cells));
    // Everything is checked before anything is laid over the map.
    for (int pass = 0; pass < 2; ++pass) {
        for (int n = 0; n < cells; ++n) {
            const u8* entry = pair.index.data() + static_cast<size_t>(n) * 12;
            const u32 offset = LoadLe32(entry);
            const u32 length = LoadLe32(entry + 4);
            if (offset == kEmptyRecord && length == 0) continue;
            if (length != kTerrainRecordSize || offset > pair.data.size() ||
                pair.data.size() - offset < kTerrainRecordSize)
                return fail("its record of cell " + std::to_string(n) + " is not " +
                            std::to_string(kTerrainRecordSize) + " bytes of its data");
            if (pass == 0) continue;
            SectorCell* cell = g_sectorGrid.GetCell(n);
            const u8* record = pair.data.data() + offset;
            for (int i = 0; i < 64; ++i) {
                TerrainEntry& t = cell->terrain[i / 8][i % 8];
                t.tile = LoadLe16(record + i * 3);
                t.z = static_cast<s8>(record[i * 3 + 2]);
            }
            cell->terrainEdited = true;
        }
    }
    return true;
}

int ReadSavedScenery(const char* tag, const SaveFileHeader* world, SectorPair& pair,
                     bool& fromSave, std::string* error) {
    SceneryKind& kind = KindOf(tag);
    kind.state.loadedLink = 0;
    fromSave = false;
    pair = SectorPair{};
    const std::string path = kind.path();
    if (!world) {
        if (FileExists(path)) {
            const std::string line = "the " + std::string(kind.name) + " save " + path +
                                     " lies beside no world save: the data archive's " +
                                     kind.name + " are read instead";
            GetLogSink().Log(0, 0, 0, "", "load", "warning", line.c_str());
        }
        return 0;
    }
    if (!world->current) {
        // A world save of an earlier form names no scenery: what lies beside it is its own.
        SaveFileHeader header;
        const int read = ReadSaveFile(path, tag, pair, error, &header);
        if (read < 0) return -1;
        fromSave = read == 0;
        if (fromSave) kind.state.loadedLink = header.digest;
        return 0;
    }
    const u64 link = world->links.*kind.link;
    if (link == 0) return 0;
    const std::string kept = KeptSceneryPath(path);
    for (const std::string& candidate : {path, kept}) {
        SaveFileHeader header;
        if (ReadSaveFile(candidate, tag, pair, nullptr, &header) == 0 && header.digest == link) {
            fromSave = true;
            kind.state.loadedLink = link;
            return 0;
        }
    }
    pair = SectorPair{};
    if (error) {
        *error = "the world save " + WorldSavePath() + " was written with the " + kind.name +
                 " save of digest " + Hex(link) + ", but neither " + path + " nor " + kept +
                 " is that file";
    }
    return -1;
}

void NoteSceneryLoaded(const SaveFileHeader* world) {
    for (SceneryKind& kind : g_kinds) {
        SceneryState& s = kind.state;
        s.known = true;
        s.synced = SaveFileDigestOf(kind.tag, kind.build());
        s.link = s.loadedLink;
        // A world save of an earlier form goes with what was read beside it.
        s.committed = world && world->current ? world->links.*kind.link : s.loadedLink;
    }
}

void ForgetScenery() {
    for (SceneryKind& kind : g_kinds)
        kind.state = SceneryState{};
}

int SaveChangedScenery(SaveLinks& links, std::string* error, platform::FileOps& ops) {
    for (SceneryKind& kind : g_kinds) {
        SceneryState& s = kind.state;
        const SectorPair pair = kind.build();
        const u64 now = SaveFileDigestOf(kind.tag, pair);
        if (!s.known) {
            // Not loaded by the load sequence: what stands is taken as the archive's.
            s.known = true;
            s.synced = now;
        }
        if (now != s.synced) {
            const std::string path = kind.path();
            std::string keepOldAs;
            if (s.committed != 0 && StoredDigest(path) == s.committed) {
                // The file the world save names is about to be replaced: it is kept aside
                // until a world save naming the new one is written. What lies aside now is
                // named by no world save.
                keepOldAs = KeptSceneryPath(path);
                ops.Remove(keepOldAs);
            }
            u64 written = 0;
            if (WriteSaveFile(path, kind.tag, pair, error, ops, keepOldAs, &written) != 0)
                return 1;
            s.synced = now;
            s.link = written;
        }
        links.*kind.link = s.link;
    }
    return 0;
}

void NoteWorldSaveCommitted(const SaveLinks& links, platform::FileOps& ops) {
    for (SceneryKind& kind : g_kinds) {
        SceneryState& s = kind.state;
        if (!s.known) continue;
        s.committed = links.*kind.link;
        const std::string kept = KeptSceneryPath(kind.path());
        const u64 aside = StoredDigest(kept);
        if (aside != 0 && aside != s.committed) ops.Remove(kept);
    }
}
