#pragma once
// The demo world's terrain and scenery, generated from fixed integer rules (the same bytes on
// every build): an island in the sea with a sandy shore, grass, a forest in the west, hills with
// a rocky peak in the north-east and a miner's vein at the rock's foot, a river from the hills
// to the south coast crossed by a bridge, a small town of stone houses (walls, door, windows,
// floors, roofs) with a square and its well inside a palisade whose gateways let the dirt paths
// out, a watchtower by the east road, the bank north of the town, and a path into the meadow
// south of the town that forks to the ruin where the young wolf roams and to the orcs' camp,
// with trees, bushes, boulders, the wolves' rocks, a brook and its pond to steer by.
#include <string>
#include <vector>

#include "core/location.h"
#include "tools/content_builder/map_files.h"

// A well-mixed hash of a grid point and a seed: the terrain's variation and the land art's
// texture take their chance from it.
u32 GridHash(int x, int y, u32 seed);

// Places of the demo world that tests and start-up content refer to.
struct DemoPlaces {
    Location townSquare;    // the middle of the cobbled square
    Location houseInside;   // on the floor inside the first house
    Location houseDoor;     // the doorway of the first house (its door is a town object)
    Location houseWall;     // a wall tile of the first house
    Location houseWindow;   // a window of the first house
    Location bridgeMiddle;  // on the bridge over the river
    Location riverWater;    // river water away from the bridge
    Location hillTop;       // the grassy top of the lower hill
    Location rockPeak;      // the rocky peak of the high hill
    Location beach;         // the sand of the south shore
    Location sea;           // open water off the island
    Location tree;          // a tree trunk in the forest
    Location campFire;      // a camp fire at the forest's edge
    Location well;          // the town well by the square
    Location vein;          // the miner's vein at the foot of the high hill's rock
    Location caveMouth;     // before the mouth of the cave's tunnel, outside
    Location caveHeart;     // the middle of the cave's chamber
    Location innBench;      // a bench at the inn's long table
    Location watchPost;     // the watchtower's floor, where its watchman stands
    Location meadowPath;    // the meadow path's fork south of the town, by its signpost
    Location southGate;     // the meadow path's first tile past the town's south gate
    Location westGate;      // the west gate's north tile, where its north leaf shuts
    Location eastGate;      // the east road's first tile past the town's east gate
    Location campPath;      // the end of the path's south-east arm, at the orcs' camp
    Location orcsCamp;      // the camp fire in the middle of the orcs' camp
    Location ruinPath;      // the end of the path's south-west arm, by the ruin
    Location ruin;          // inside the ruin's broken walls
    Location pond;          // the middle of the pond the meadow's brook runs into
    Location bankDoor;      // the doorway of the bank north of the town
};

// A path of the world: its centre line runs from the first waypoint to the last, between two
// waypoints straight or diagonally (a step in x, in y or in both at a time). It is three tiles
// wide: across x where it steps in y, across y where it runs along x. A path that leaves the
// town starts on the first tile inside the palisade and goes out by the gateway named `gate`;
// over its first kGateFlare tiles it is five tiles wide, and so is its gateway, so that one
// who comes up along the path's edge, or a step off it, runs straight through the gate.
struct DemoPath {
    std::string name;
    std::string gate;
    std::vector<Location> waypoints;
};

// Centre-line tiles of a path that leaves the town over which it flares to its gateway: the
// first inside the palisade, the palisade's own and three outside.
inline constexpr int kGateFlare = 5;

// One tile of a path's centre line, the step across the path there (one tile to the side) and
// how many such steps the path reaches to either side of it (1, or 2 where it flares).
struct DemoPathTile {
    int x, y;
    int acrossX, acrossY;
    int half = 1;
};
// The centre line of the path, tile by tile from its first waypoint to its last.
std::vector<DemoPathTile> PathCentreLine(const DemoPath& path);

// A gateway of the town's palisade: the tiles of the palisade's ring left open.
struct DemoGate {
    std::string name;
    std::vector<Location> tiles;
};

// The town's palisade: the ring of tiles round the town's box (x left..right on rows top and
// bottom, y top..bottom on columns left and right), open at its gateways.
struct DemoTownWall {
    int left = 0, top = 0, right = 0, bottom = 0;
    std::vector<DemoGate> gates;
};

// A named rectangle (exclusive right and bottom) for the resource regions.
struct DemoRegion {
    std::string name;
    int left, top, right, bottom;
};

struct DemoWorld {
    TerrainGrid terrain;
    std::vector<StaticEntry> statics;
    DemoPlaces places;
    std::vector<DemoRegion> resourceRegions;
    std::vector<DemoPath> paths;
    DemoTownWall townWall;
};

// The world over the rectangle (x0, y0, width, height); width and height are whole cells
// (multiples of 8) of at least 256 tiles.
DemoWorld BuildDemoWorld(int x0, int y0, int width, int height);
