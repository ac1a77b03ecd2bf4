#pragma once
// The client's own table of the world's named regions, kept in `regions.mul` in the install
// directory: up to 8192 slots, each a rectangle with a name, a height range and a few values
// the server supplies (kept and written back, read by nothing here). The table is read when
// the client's data starts; an edit server replaces one slot at a time (0x57), and the whole
// table is then written back.
//
// regions.mul, little-endian and packed. The first u16 selects the layout:
//   below 0xFACE: no header (records start at offset 0), 58-byte records: name[40], slot u16,
//     x, y, width, height, z low, z high (s16), stamp u32;
//   0xFACE: a header word, then 103-byte records: the above, second name[40], value 1 u16,
//     value 2 u16, value 4 u8;
//   above 0xFACE (written as 0xFACF): a header word, then 107-byte records: the above, second
//     name[40], values 1, 2, 3 u16, value 4 u8, value 5 u16.
// Fields an older layout lacks are 0. Names are read within their 40 bytes whether or not
// they end in a NUL. Records are taken whole or not at all; a slot of 8192 or more is skipped.
// The stamp is not kept; the writer writes 0.
//
// A region's name begins with the kind of place it is: "dungn", "tavern", "city" and the
// "wild_" kinds (RegionKindNumber).
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"

constexpr int kClientRegionSlots = 8192;
constexpr size_t kRegionNameBytes = 40;
constexpr u16 kRegionsHeaderShort = 0xFACE;
constexpr u16 kRegionsHeaderLong = 0xFACF;
constexpr size_t kRegionRecordOld = 58;
constexpr size_t kRegionRecordShort = 103;
constexpr size_t kRegionRecordLong = 107;

struct ClientRegion {
    char name[kRegionNameBytes] = {};
    s16 x = 0, y = 0, width = 0, height = 0;
    s16 zLow = 0, zHigh = 0;
    char secondName[kRegionNameBytes] = {};
    u16 value1 = 0, value2 = 0, value3 = 0;
    u8 value4 = 0;
    u16 value5 = 0;

    // The name as text (at most 40 characters).
    std::string Name() const;
    void SetName(const std::string& text);
    // x..x + width - 1, y..y + height - 1, z low..z high.
    bool Contains(int px, int py, int pz) const;
};

class ClientRegionTable {
public:
    ClientRegionTable() = default;
    ClientRegionTable(const ClientRegionTable&) = delete;
    ClientRegionTable& operator=(const ClientRegionTable&) = delete;

    // Empties the table and reads the file at `path` (which Save later writes). A missing file
    // leaves it empty and says so once in the client's log; a short or cut file keeps the
    // whole records before the cut.
    void Load(const std::string& path);
    // Reads the bytes of a regions.mul into the empty table.
    void LoadBytes(const u8* data, size_t size);
    // Writes the table in the newest layout to the loaded path: a temporary file renamed over
    // the old one, so a failed write leaves the old table whole. False (with a line in the
    // client's log) when it could not be written.
    bool Save();
    // The region record an edit server sent for a slot: every underscore of its name becomes a
    // space, the slot's region is replaced (an empty name frees the slot) and the table is
    // saved. A slot outside 0..8191 changes nothing (one line in the log).
    void SetFromServer(int slot, const ClientRegion& record);

    // The region of a slot, or null.
    const ClientRegion* Get(int slot) const;
    int UsedCount() const;
    // The first slot whose region's name equals `name`, or -1.
    int FindByName(const std::string& name) const;
    // The first empty slot, or -1.
    int FindFreeSlot() const;
    // The kind number of the first used region holding the place whose name has a kind, or -1.
    int KindAt(int x, int y, int z) const;
    void Clear();
    const std::string& Path() const { return path_; }

private:
    std::array<std::unique_ptr<ClientRegion>, kClientRegionSlots> slots_;
    std::string path_;
};

// The table the client keeps (loaded from the install when the client's data starts).
ClientRegionTable& TheClientRegions();

// The file bytes of regions in the newest layout, in ascending slot order (stamps 0).
std::vector<u8> FormatRegionsFile(const std::vector<std::pair<int, ClientRegion>>& regions);

// The kind of place a region's name begins with: "dungn" 7, "tavern" 20-22 (one draw of the
// generator per lookup), "city" 9, "wild_jungle" 10, "wild_swamp" 19, "wild_forest" 8,
// "wild_mountain" 11, "wild_plains" 17; -1 for any other name.
int RegionKindNumber(const char* name);
// Compares the first n characters without regard to case (A-Z lowered), ending early with 0
// when either text ends: 0 when they agree, 1 when a's character is the greater at the first
// difference, -1 when b's is; -2 when either is null.
int ComparePrefix(const char* a, const char* b, size_t n);
void ReplaceSpaces(char* text, size_t size);
void ReplaceUnderscores(char* text, size_t size);
