#pragma once
// The picture of the world's land the course map paints (mroridop.rle): the writer of the
// format client/data/pictures/world_map_picture.h reads, and the demo island's picture.
#include <vector>

#include "platform/types.h"
#include "tools/content_builder/map_files.h"

// The run bytes of a W x H picture whose land pixels are set (row by row), with its header.
std::vector<u8> WriteWorldMapPicture(int width, int height, const std::vector<bool>& land);

// The whole world at one pixel per two units a side: land where the terrain is not water.
std::vector<u8> BuildWorldMapPicture(const TerrainGrid& terrain);
