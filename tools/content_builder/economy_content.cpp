#include "tools/content_builder/economy_content.h"

#include <cstring>
#include <string>

#include "core/byte_order.h"
#include "server/world/map/tile_data.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_type.h"
#include "tools/content_builder/tile_set.h"

namespace {

struct DemoType {
    const char* name;
    const char* food;  // what it is when eaten, or the default
};

// The server asks for these by name: the held values of items, alignment, the food rules,
// the weapon materials, the ridable food of mounts, and wheat for bread.
const DemoType kTypes[] = {
    {"meat", "raw meat"},  {"water", "fresh water"}, {"self", nullptr},         {"humans", nullptr},
    {"feathers", nullptr}, {"hide", nullptr},        {"wool", nullptr},         {"gold", nullptr},
    {"magic", nullptr},    {"darkness", nullptr},    {"metal", nullptr},        {"cloth", nullptr},
    {"leather", nullptr},  {"wood", nullptr},        {"good", nullptr},         {"evil", nullptr},
    {"jewels", nullptr},   {"danger", nullptr},      {"CARNIVOREMEAT", "prey"}, {"bone", nullptr},
    {"weapon", nullptr},   {"RIDABLE", "hay"},       {"wheat", "grain"},
    {"fish", "raw fish"},  {"ore", nullptr},
};

int TypeNumber(const char* name) {
    int n = 1;
    for (const DemoType& t : kTypes) {
        if (std::strcmp(t.name, name) == 0) return n;
        ++n;
    }
    return 0;
}

struct Need {
    u16 graphic;
    const char* type;
    s32 perUnit;
};

// What one unit of each stackable graphic of the tile set is made of.
const Need kNeeds[] = {
    {demo_tiles::kGold, "gold", 1},    {demo_tiles::kLogs, "wood", 1},
    {demo_tiles::kIngots, "metal", 1}, {demo_tiles::kBread, "wheat", 1},
    {demo_tiles::kArrows, "wood", 1},  {demo_tiles::kPelt, "hide", 1},
    // What the shops keep in units: a sword's metal, a tunic's cloth, a bag's leather.
    {demo_tiles::kLongSword, "metal", 8}, {demo_tiles::kTunic, "cloth", 2},
    {demo_tiles::kBag, "leather", 2},
};

// What the land yields (kind 3: capacity, regrowth per sweep, current = capacity), per tile of
// a terrain class (the prototypes 6500-6508 for classes 0-8, 6519-6521 for 9-11) and per
// standing object. The classes the demo's land does not use still yield a little, so that land
// drawn with them later regrows too.
struct Yield {
    u16 graphic;
    const char* type;
    s32 capacity;
    s32 regrowth;
};

const Yield kYields[] = {
    {6500, "ore", 1, 1},                               // class 0: stony ground
    {6501, "wood", 2, 1},    {6501, "meat", 1, 1},     // forest floor: wood and game
    {6502, "RIDABLE", 1, 1},                           // grass: hay
    {6503, "wood", 1, 1},                              // class 3: thicket
    {6504, "ore", 1, 1},                               // class 4: rocky edges
    {6505, "fish", 1, 1},                              // the shore
    {6506, "meat", 1, 1},                              // class 6: scrub with game
    {6507, "fish", 1, 1},                              // class 7: marsh
    {6508, "fish", 1, 1},                              // water: fish
    {6519, "wheat", 1, 1},                             // the dirt paths
    {6520, "RIDABLE", 1, 1},                           // class 10: more pasture
    {6521, "wheat", 1, 1},                             // class 11: tilled ground
    // The town well: the square's water, refilled a quarter at a time by the sweeps.
    {demo_tiles::kWell, "water", 40, 10},
    // The miner's vein: runs out after a few takes and fills again over the sweeps.
    {demo_tiles::kOreVein, "ore", 20, 10},
    {demo_tiles::kTree, "wood", 20, 2},     {demo_tiles::kTree + 1, "wood", 20, 2},
    {demo_tiles::kTree + 2, "wood", 20, 2}, {demo_tiles::kTree + 3, "wood", 20, 2},
};

}  // namespace

const std::vector<const char*>& DemoResourceTypeNames() {
    static const std::vector<const char*> names = [] {
        std::vector<const char*> out;
        for (const DemoType& t : kTypes)
            out.push_back(t.name);
        return out;
    }();
    return names;
}

std::vector<u8> DemoResourceTypesFile() {
    std::vector<u8> out;
    AppendLe32(out, static_cast<u32>(std::size(kTypes)));
    int number = 1;
    for (const DemoType& t : kTypes) {
        CResourceType type;
        type.SetNumber(number++);
        type.SetInternalName(t.name);
        if (t.food) type.SetFoodName(t.food);
        type.Write(out);
    }
    return out;
}

std::vector<u8> DemoItemResourcesFile() {
    std::vector<u8> out;
    for (int graphic = 0; graphic < kTileCount; ++graphic) {
        std::vector<ResourceEntry> entries;
        for (const Need& need : kNeeds) {
            if (need.graphic != graphic) continue;
            ResourceEntry e;
            e.type = static_cast<u16>(TypeNumber(need.type));
            e.amounts[0] = need.perUnit;
            e.amounts[2] = need.perUnit;
            entries.push_back(e);
        }
        for (const Yield& y : kYields) {
            if (y.graphic != graphic) continue;
            ResourceEntry e;
            e.type = static_cast<u16>(TypeNumber(y.type));
            e.amounts[0] = y.capacity;
            e.amounts[1] = y.regrowth;
            e.amounts[2] = y.capacity;
            entries.push_back(e);
        }
        AppendLe32(out, static_cast<u32>(entries.size()));
        for (const ResourceEntry& e : entries)
            e.Write(out);
    }
    return out;
}
