#pragma once
// Writing the world back: every cell's dynamic objects as text records (object_fields.h)
// and the cells' statics as 7-byte records, each set as a sector pair (12-byte index entries
// {offset, length, 0}, offset 0xFFFFFFFF for an empty cell, and the data), kept in one file
// beside the data archive with a digest over its bytes. The file is written safely
// (platform/save_file.h): a failed or interrupted save leaves the last one as it was.
//
// At start-up the world loads from its save when there is one, else from the archive's
// `dynidx0.mul`/`dynamic0.mul`. A save that cannot be read, is cut short or fails its digest
// is an error naming the file: the server never starts on an empty world instead.
#include <functional>
#include <string>
#include <vector>

#include "platform/save_file.h"
#include "platform/types.h"

struct SectorPair {
    std::vector<u8> index;
    std::vector<u8> data;
};

// The dynamic pair of the whole world. Logged-out characters are written with their cells,
// ahead of the cell's chain; objects whose status has bit 0x08 are left out.
SectorPair BuildDynamicPair();
// The same records as the save writes them, each cell's entry appended to `index` and its
// record to `data` where it stays (both emptied first, their room kept). With `flush`, whenever
// `data` holds kRecordFlushBytes or more between two objects, and once at the end, the bytes in
// it are handed on (whole objects: no object's record is ever cut) and `data` is emptied for the
// next ones; the index's offsets count every byte made. Answers false when `flush` did, which
// ends the build.
using RecordFlush = std::function<bool(const std::string& bytes)>;
inline constexpr size_t kRecordFlushBytes = size_t{1} << 20;
bool BuildDynamicRecords(std::vector<u8>& index, std::string& data,
                         const RecordFlush& flush = nullptr);
// The statics pair of the whole world, one 7-byte record per static object in chain order.
SectorPair BuildStaticsPair();

// The world a save belongs to: the world's name (its directory in the data archive) and the
// area it covers, corner and size in tiles. A save only ever loads into that same world: the
// cells of another area would put its objects in the wrong places or drop them.
struct SavedWorldIdentity {
    std::string name;
    s32 x = 0;
    s32 y = 0;
    s32 width = 0;
    s32 height = 0;

    bool operator==(const SavedWorldIdentity&) const = default;
    // "ZQGoldDemo (corner 0, 0; 1024 x 1024 tiles)", for messages.
    std::string Describe() const;
};
// The world that runs: the configured name with the sector grid's corner and size.
SavedWorldIdentity RunningWorldIdentity();

// The save files beside the world save that hold its scenery: the statics and the terrain
// edits (scenery_save.h). The world save names the two it was written with by their digests
// (0: none, the data archive's own statics or terrain), so a load never pairs the objects
// of one save with the scenery of another.
struct SaveLinks {
    u64 statics = 0;
    u64 terrain = 0;

    bool operator==(const SaveLinks&) const = default;
};

// The game clock a world save carries: the world tick's calendar and its pulse counter, so
// that a world started again goes on at the hour it stopped and its periodic steps (the look
// at the day's light every 4800th pulse among them) keep their pace across the restart.
struct SavedGameClock {
    s32 year = 0;
    s32 month = 0;          // 0-11
    s32 week = 0;           // 0-3
    s32 day = 0;            // 0-6
    s32 hour = 0;           // 0-23
    s32 minute = 0;         // 0-59
    s32 pulseInMinute = 0;  // 0-19
    s32 pulse = 0;          // 0 to 0x3FFFFFFF

    bool operator==(const SavedGameClock&) const = default;
};
// Whether every field lies within its period (a year below 0 is none).
bool IsValidSavedClock(const SavedGameClock& clock);
// Where the world save reads the running clock: the server's composition root installs it
// (null removes it). Without one a world save carries no clock and a world started from it
// begins at the archive's hour.
void SetSavedClockSource(SavedGameClock (*source)());

// The save file of one pair: an 8-byte kind tag, the world it belongs to (its name in a
// 128-byte field padded with NULs, then corner and size as four s32), for the world save the
// digests of its statics and terrain saves (two u64) and, in its newest form, the game clock
// (the eight s32 of SavedGameClock in their order), then the cell count, the two lengths, the
// pair and a digest of everything before it. A world save without a clock to carry is written
// in the form before (links, no clock). Files of an earlier form are read too: the world
// save's second form names no scenery (what lies beside it is read), and the first form of
// the world and statics saves carries no world either (read when its cell count fits the
// running world).
inline constexpr char kWorldSaveTag[] = "ZQWORLD4";
inline constexpr char kStaticsSaveTag[] = "ZQSTATC2";
inline constexpr char kTerrainSaveTag[] = "ZQTERRN1";
inline constexpr size_t kSavedWorldNameSize = 128;
// Without a clock a world save is written in the form before its newest (no clock fields).
std::vector<u8> EncodeSaveFile(const char* tag, const SavedWorldIdentity& world,
                               const SectorPair& pair, const SaveLinks& links = SaveLinks(),
                               const SavedGameClock* clock = nullptr);
// The size of the world save SaveWorld writes for that pair (with the clock when a source is
// installed).
size_t EncodedSaveFileSize(const SectorPair& pair);

// The one bound of a save file's size, which the writer and the reader share: a save that
// would pass it is not written (the last one stays), and a file past it is not read. Far
// above any world this game makes (the demo's save is a few hundred kilobytes), and four
// times what the world's object variables may hold together.
inline constexpr size_t kMaxSaveFileBytes = size_t{512} << 20;
// The bound in force; tests lower it (answers the one before) to show both sides keep it.
size_t SaveFileByteLimit();
size_t SetSaveFileByteLimit(size_t bytes);
// The digest that ends a save file, over the bytes before it.
u64 SaveFileDigest(const u8* bytes, size_t size);
// What a save file's header says besides its pair.
struct SaveFileHeader {
    bool hasWorld = false;  // false for a file of the first form
    bool current = false;   // written in the kind's current form
    SavedWorldIdentity world;
    SaveLinks links;        // the world save's third and fourth forms only
    bool hasClock = false;  // a world save of the fourth form
    SavedGameClock clock;
    u32 cellCount = 0;
    u64 digest = 0;  // the file's own digest (its last 8 bytes)
    // How many bytes of the data are kRecordMark: every object record of a world save begins
    // with one, so the loader sizes its lookups by it without a pass of its own (a text may
    // hold the mark too: the count is never below the records').
    size_t recordMarks = 0;
};
inline constexpr u8 kRecordMark = '@';
// False, with the reason, when the bytes are not a complete, intact save of that kind.
bool DecodeSaveFile(const std::vector<u8>& bytes, const char* tag, SectorPair& out,
                    std::string* why, SaveFileHeader* header = nullptr);

// Where the saves live: beside the data archive, named after it ("zqdemo.dat" gives
// "zqdemo.sav", "zqdemo.sta" and "zqdemo.ter"). Tests may set the paths; a terrain path
// left empty is the world save's with the extension ".ter".
// The file beside an archive path with the archive's extension replaced: the save, the world
// lock and the log are all named this way, so they always sit together.
std::string PathBesideArchive(const std::string& archivePath, const char* extension);
std::string WorldSavePath();
std::string StaticsSavePath();
std::string TerrainSavePath();
void SetWorldSavePaths(const std::string& world, const std::string& statics,
                       const std::string& terrain = std::string());

// Writes the world's dynamic objects to the save, naming the scenery saves it goes with. 0,
// or 1 with the reason in `error` (a save past SaveFileByteLimit is not written, and the last
// one stays). With `keepOldAs` the save it replaces stays under that name (made just before
// the new one takes its place, so the save's own name always holds a whole save). The records
// go to the file as they are made; the save is never held whole in memory. `fileBytes` (when
// given) receives the size of the file written, or of the one refused (0 when the records were
// never made).
int SaveWorld(std::string* error = nullptr, platform::FileOps& ops = platform::SystemFileOps(),
              const std::string& keepOldAs = std::string(), const SaveLinks& links = SaveLinks(),
              size_t* fileBytes = nullptr);
// Writes a save file of that kind the safe way, with the world's identity: the path, 0 or 1
// with the reason, and `keepOldAs` as SaveWorld's; `digest` (when given) receives the file's
// digest.
int WriteSaveFile(const std::string& path, const char* tag, const SectorPair& pair,
                  std::string* error, platform::FileOps& ops, const std::string& keepOldAs,
                  u64* digest = nullptr);
// The digest the save file of that kind, the running world and the pair would carry.
u64 SaveFileDigestOf(const char* tag, const SectorPair& pair);

// Reads a save file of that kind. 1 when there is none (`out` untouched), 0 when it was read,
// -1 when it is there but unusable (`error` names the file and says why): not a regular
// file, larger than any save can be, damaged (a game clock outside its periods included), or
// the save of another world than the running one (the message names both). A temporary file
// left by an interrupted save is removed first. `header` (when given) receives what the
// file's header says.
int ReadSaveFile(const std::string& path, const char* tag, SectorPair& out, std::string* error,
                 SaveFileHeader* header = nullptr);
