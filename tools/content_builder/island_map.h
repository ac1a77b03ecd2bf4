#pragma once
// The map of the island for the README, drawn from the world data alone: the terrain and its
// statics from above in the overview's colours (radarcol.mul), north up, a pixel for two tiles
// a side; beside it the town and the meadow south of it, four pixels a tile, with the places a
// newcomer looks for marked and named in the game's own lettering (the bank, the square's
// shrine, the south gate, the signposts, the ruin where the young wolf roams, the wolves'
// ground, the herd and the orcs' camp, from town.txt and the terrain's places).
//
//   content_builder --content content --island-map docs/island_map.png
#include <string>
#include <vector>

#include "platform/types.h"

struct IslandMap {
    int width = 0;
    int height = 0;
    std::vector<u16> pixels;  // 5-5-5, row after row
};

// The map of the world (x0, y0, width, height) with the town of `contentDir`; false with one
// line when the content or the lettering cannot be read.
bool BuildIslandMap(const std::string& contentDir, int x0, int y0, int width, int height,
                    IslandMap& out, std::string* error);
