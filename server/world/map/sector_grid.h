#pragma once
// The server's rectangle of the world cut into cells of 8 x 8 tiles. Each cell holds the
// terrain of its tiles, the chains of static and dynamic objects standing in it, the
// objects listening for movement near them, and the ambience of the place.
#include <vector>

#include "core/location.h"
#include "platform/types.h"

class CBaseObject;
class CItem;
class CPlayer;
class CStaticObject;
class CSectorResources;

struct TerrainEntry {
    u16 tile;
    s8 z;
};

struct RangeListener {
    CItem* object;
    int range;
    int trigger;
    RangeListener* next;
};

struct SectorCell {
    TerrainEntry terrain[8][8] = {};  // [y & 7][x & 7]; a fresh cell is tile 0 at z 0
    CStaticObject* statics = nullptr;
    CItem* objects = nullptr;
    // The tiles where an object of `objects` may stand, a bit each (SectorTileBit). A bit is
    // set whenever an object is placed on or moved to its tile; a walk over the whole chain
    // makes the mask exact again (VisitObjectsOnTile). A clear bit means no object stands
    // there, so a look at one tile need not walk the cell's chain: in a crowded world that
    // walk waits on memory for every object of the cell.
    mutable u64 objectTiles = ~u64{0};
    RangeListener* listeners = nullptr;
    u8 editFlags = 0;
    // The cell's terrain was edited since the map file was read (or came from the terrain
    // save): it goes into the terrain save.
    bool terrainEdited = false;
    u16 music = 0xFFFF;
    u16 daySound = 0xFFFF;
    u16 nightSound = 0xFFFF;
    u16 light = 0;
};

// A tile's bit in its cell's masks.
constexpr u64 SectorTileBit(int x, int y) {
    return u64{1} << (((y & 7) << 3) | (x & 7));
}

// The ambience a region gives the cells it covers (the region manager hands these over).
struct AmbienceRegion {
    int x, y, width, height;
    u16 music;
    u16 daySound;
    u16 nightSound;
    u16 light;
};

class CSectorGrid {
public:
    static constexpr int kCellShift = 3;
    static constexpr int kRangeCapacity = 256;
    static constexpr int kListenerCapacity = 1024;

    CSectorGrid() = default;
    ~CSectorGrid();
    CSectorGrid(const CSectorGrid&) = delete;
    CSectorGrid& operator=(const CSectorGrid&) = delete;

    // Sizes the cells over the rectangle (x0, y0, width, height); width and height are cut
    // to whole cells. Any previous cells are dropped (their chains must be empty). Answers 0,
    // or -1 for a size that is not positive or too large.
    int Build(int x0, int y0, int width, int height);
    // The world build step: the cells over the configured corner, then the mobile table's
    // grid (the player and NPC grids, regions and the world load come with their parts).
    int Create(int width, int height);
    void SetCorner(int x0, int y0) {
        x0_ = x0;
        y0_ = y0;
    }

    void BeginAccess() {}
    void EndAccess() {}

    int GetX0() const { return x0_; }
    int GetY0() const { return y0_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetColumns() const { return columns_; }
    int GetRows() const { return rows_; }
    int GetCellCount() const { return static_cast<int>(cells_.size()); }

    // Inline: a load or a save asks for millions of cells.
    int CellIndexAt(int x, int y) const {
        if (x < x0_ || y < y0_ || x >= x0_ + columns_ * 8 || y >= y0_ + rows_ * 8) return -1;
        return ((x - x0_) >> 3) * rows_ + ((y - y0_) >> 3);
    }
    int CellIndexOf(const Location& at) const { return CellIndexAt(at.x, at.y); }
    void CellCorner(int cell, int& x, int& y) const;
    SectorCell* GetCell(int cell) {
        return cell >= 0 && cell < static_cast<int>(cells_.size()) ? &cells_[cell] : nullptr;
    }
    const SectorCell* GetCell(int cell) const {
        return cell >= 0 && cell < static_cast<int>(cells_.size()) ? &cells_[cell] : nullptr;
    }
    SectorCell* CellAt(int x, int y) { return GetCell(CellIndexAt(x, y)); }
    // An object now stands on the tile (nothing outside the grid).
    void MarkObjectTile(int x, int y) {
        if (SectorCell* cell = CellAt(x, y)) cell->objectTiles |= SectorTileBit(x, y);
    }
    // The land resources holder of a cell (null for none or outside the grid). The holders
    // lie beside the cells, not in them: the regrowth step reads a hundred cells' holders a
    // pulse, and a dense array holds them in a few cache lines where the cells lie hundreds
    // of bytes apart.
    CSectorResources* GetResources(int cell) const {
        return cell >= 0 && cell < static_cast<int>(resources_.size())
                   ? resources_[static_cast<size_t>(cell)]
                   : nullptr;
    }
    CSectorResources* ResourcesAt(int x, int y) const { return GetResources(CellIndexAt(x, y)); }
    // Outside the grid: nothing is kept.
    void SetResources(int cell, CSectorResources* holder);
    // The terrain entry of a tile; null outside the grid.
    TerrainEntry* TerrainAt(int x, int y);
    const TerrainEntry* TerrainAt(int x, int y) const;

    bool Contains(int x, int y) const { return CellIndexAt(x, y) >= 0; }
    // How far, along x or y, the grid's farthest tile lies from (x, y): the rings of a search
    // around the place hold no tile of the grid past it.
    int FarthestTileDistance(int x, int y) const;
    static bool IsInWorld(int x, int y) { return x >= 0 && x <= 6143 && y >= 0 && y <= 4095; }
    bool IsNearServerEdge(int x, int y) const;
    bool IsForeignArea(const Location&) const { return false; }
    // The cells the square of the radius around the Location touches, ended by -1; at most
    // capacity - 1 indices. Answers how many were written (without the -1).
    int CellsInRange(const Location& at, int radius, int* out, int capacity) const;

    void CollectObjectsAt(std::vector<CItem*>& out, const Location& at);
    void CollectObjectsAtOrAbove(std::vector<CItem*>& out, const Location& at);
    void CollectObjectsAtOrBelow(std::vector<CItem*>& out, const Location& at);

    // Sets the music, sounds and light of the cells from the regions: regions without music
    // or day sound first, then the others by decreasing area, so that the smallest region
    // with music or sound wins a cell.
    void ApplyRegionAmbience(const std::vector<AmbienceRegion>& regions);

    // Objects that lost what they stood on.
    void SettleObjects(const std::vector<u32>& serials);
    void SettleEach(const std::vector<u32>& serials);

    // Server-edge flags (north, west, south, east); nothing sets them in this system.
    int edgeNorth = 0;
    int edgeWest = 0;
    int edgeSouth = 0;
    int edgeEast = 0;

private:
    void SendToSafety(CPlayer* player);
    void GiveUp(CItem* object);
    bool SettleObject(CItem* object);

    int x0_ = 0;
    int y0_ = 0;
    int width_ = 0;
    int height_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    std::vector<SectorCell> cells_;
    std::vector<CSectorResources*> resources_;  // one a cell
};

extern CSectorGrid g_sectorGrid;

// Visits the dynamic objects of every cell the square of `radius` around `at` touches (no
// distance test: those cells may hold objects a little farther away). `Item` stays a template
// parameter so that this header needs no complete item class.
template <typename Visit, typename Item = CItem>
void ForObjectsInCellsNear(const Location& at, int radius, Visit visit) {
    int cells[CSectorGrid::kRangeCapacity];
    g_sectorGrid.CellsInRange(at, radius, cells, CSectorGrid::kRangeCapacity);
    for (int i = 0; cells[i] != -1; ++i) {
        for (Item* item = g_sectorGrid.GetCell(cells[i])->objects; item;
             item = item->GetNextSibling())
            visit(item);
    }
}

// Visits the dynamic objects of the cell that stand on the tile (x, y) until `visit` answers
// true, and answers whether it did. The walk is passed over when the cell's mask says no object
// stands there, and a walk that went through the whole chain makes the mask exact. `visit`
// only looks: it may not change the cell's chain.
template <typename Visit, typename Item = CItem>
bool VisitObjectsOnTile(const SectorCell& cell, int x, int y, Visit visit) {
    if (!(cell.objectTiles & SectorTileBit(x, y))) return false;
    u64 tiles = 0;
    for (Item* item = cell.objects; item; item = item->GetNextSibling()) {
        const Location& l = item->GetLocation();
        tiles |= SectorTileBit(l.x, l.y);
        if (l.x == x && l.y == y && visit(item)) return true;
    }
    cell.objectTiles = tiles;
    return false;
}

// Range listeners: the objects whose scripts want to hear of movement near them.
void AddRangeListeners(CItem* object);
void RemoveRangeListeners(CItem* object);
// 1 when every listener within 7 tiles of `from` let the mover pass; 0 when one refused or the
// mover no longer exists.
int FireRangeTriggers(CItem* mover, const Location& from, const Location& to);
