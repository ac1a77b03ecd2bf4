#pragma once
// The world editor: what a player in god mode asks of the live world object by object. Edit
// requests (0x0A) create a dynamic object, a static or an NPC, delete the highest object at a
// spot or set the pass-through flag; the terrain-set fill (0x67) paints cells with tiles of
// a terrain set that fit their neighbours; tile-data records and graphic resource lists are
// edited for 0x0C and 0x36. Every create and delete is logged under "godcommand".
#include <array>
#include <memory>

#include "platform/types.h"

class CItem;
class CMobile;
class CPlayer;
struct ResourceEntry;

// A terrain set as the fill reads it. A terrain tile belongs to the set when its low 15 bits
// equal a member's. A pattern holds 9 neighbour constraints over the 3 x 3 block around the
// painted cell ([x offset + 1][y offset + 1]): 255 the cell's tile belongs to this set, 254
// none, a set index below 254 the tile belongs to that set (an index above 63 or an empty
// entry never holds); then up to 64 candidate tiles from the front, -1 after the last.
struct TerrainSet {
    static constexpr int kMembers = 64;
    static constexpr int kPatterns = 64;
    static constexpr u8 kThisSet = 255;
    static constexpr u8 kAnything = 254;
    struct Pattern {
        u8 constraint[3][3] = {};
        std::array<int, 64> candidates{};
    };
    std::array<int, kMembers> members{};
    std::array<Pattern, kPatterns> patterns{};
    bool Holds(int tile) const;
};

class CWorldEditor {
public:
    static constexpr int kSetCount = 64;

    // Packet 0x0A: by kind (see the file's notes in world_editor.cpp); nothing unless the
    // player is in god mode.
    void ApplyEditRequest(CPlayer& player, int kind, int x, int y, int z, int graphic, int hue);
    // Packet 0x67: paints the rectangle column by column; answers x + width. A set index
    // outside 0..63 paints nothing.
    int FillTerrainSet(int x, int y, int width, int height, int set);
    // Packet 0x0C: bit 15 of the tile number picks a land tile.
    int SetTileData(CPlayer* player, int tile, u32 flags, int weight, int layer, u32 misc,
                    int a, int b, int c, int height, int texture, const char* name);
    // Packet 0x36 modes 1 and 0: a graphic with bit 15 set is left alone (answer 1).
    int AddGraphicResource(int graphic, ResourceEntry* entry);
    int RemoveGraphicResource(int graphic, ResourceEntry* entry);

    // The terrain-set table (nothing in the game loads one; tests install theirs).
    void SetTerrainSet(int index, std::unique_ptr<TerrainSet> set);
    const TerrainSet* GetTerrainSet(int index) const;

private:
    std::array<std::unique_ptr<TerrainSet>, kSetCount> sets_;
};

extern CWorldEditor g_worldEditor;

// Equips the item on the mobile at the layer its tile data gives, when it is a wearable item
// graphic with a layer below 30; the equip's answer, else false.
bool EquipByTileLayer(CItem& item, CMobile& mobile);
