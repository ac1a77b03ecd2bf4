#pragma once
// Live edits of the world's data tables by a player in god mode: terrain cells, art, land
// and item tile data, hues, animation data and regions. Each data set but regions has a
// writable flag in `server.txt` (a value starting with W or w); an edit of a set whose flag
// is clear is refused and, with a requester, the requester is told once "Access Denied: <set>
// is read-only." (sets "Terrain", "Art", "Terrain TileData", "Item TileData", "Hues",
// "AnimData"). The statics, resources and multis flags are read but nothing here checks them:
// those edits (0x61, 0x62, 0x35, 0x36, 0x0A) honour no flag.
//
// Every change is recorded under its number (server/data_item_ranges.h) in the change log,
// which keeps nothing in this game (tests install a recording one). Edit batches hold back
// terrain updates: inside a batch a changed sector only gets its pending bit; the outermost
// EndEditBatch records every pending sector once and sends every player one refresh (0x5C).
// An EndEditBatch without an open batch does nothing.
//
// Every edit answers 1 when made and 0 when refused; a null requester refuses silently.
#include <cstddef>

#include "platform/types.h"
#include "server/net/staff_desk.h"

class CPlayer;
struct RegionFields;

class DataChangeLog {
public:
    virtual ~DataChangeLog() = default;
    virtual void MarkChanged(int item);
    virtual void MarkChangedWithPacket(int item, const u8* packet, size_t length);
    virtual void MarkChangedNoPacket(int item);
};
// The log in force (never null); tests install a recording one (null puts back the empty one).
DataChangeLog& GetDataChangeLog();
DataChangeLog* SetDataChangeLog(DataChangeLog* log);

// Sector change bits (SectorCell::editFlags).
enum SectorEditBit : u8 {
    kSectorChanged = 0x01,
    kSectorTerrainPending = 0x02,
    kSectorStaticsPending = 0x04,
};

void ReportReadOnly(CPlayer* requester, const char* dataSet);

// (x, y) must lie in the map (the caller checks); a tile or altitude of kKeepTerrainValue
// (server/net/staff_desk.h) is left as it is.
int SetTerrainCell(CPlayer* requester, int x, int y, int tile, int altitude);
// The same, recording an immediate change without its packet (0x47's single cell).
int SetTerrainCellNoPacket(CPlayer* requester, int x, int y, int tile, int altitude);

// Writes record `art` of the art store; length -1 with no data removes it. Refused (0, logged)
// too when the store cannot be opened or written.
int SetArt(CPlayer* requester, int art, int length, const u8* data);
int SetLandTileData(CPlayer* requester, int index, u32 flags, int texture, const char* name);
int SetItemTileData(CPlayer* requester, int index, u32 flags, int weight, int layer, u32 misc,
                    int a, int b, int c, int height, const char* name);
int SetHue(CPlayer* requester, int index, const u16 (&colours)[32], int start, int end,
           const char* name);
int SetAnimData(CPlayer* requester, int index, const u8 (&record)[68]);
// Replaces the region of that number; no writable flag.
int SetRegion(CPlayer* requester, const RegionFields& region);

// A static placed or taken away in sector `sector`: the change is recorded with the sector's
// statics packet (0x3F); inside an edit batch the sector only gets its pending bit, and the
// batch's end records it. Nothing for a sector outside the grid.
void RecordStaticsChange(int sector);

void BeginEditBatch();
void EndEditBatch();
int EditBatchDepth();

