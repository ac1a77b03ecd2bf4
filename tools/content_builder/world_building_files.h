#pragma once
// Writers of the world-building tools' design files (server/admin/world_building.h describes
// the formats): terrain sets, vertices and polygons, each packed or as text. The demo ships
// none; tests and fuzz seeds make theirs with these.
#include <string>
#include <vector>

#include "server/admin/world_building.h"

namespace world_building {

// Members and vertices are written oldest first, so that a reader's newest-first lists come out
// as given. Vertex and polygon positions are written as given: a reader gives them back less 1,
// over its scale.
std::string WriteSets(const std::vector<TerrainSet>& sets, bool text);
std::string WriteVertices(const std::vector<Vertex>& vertices, const std::vector<TerrainSet>& sets,
                          bool text);
std::string WritePolygons(const std::vector<Polygon>& polygons, const std::vector<TerrainSet>& sets,
                          bool text);

}  // namespace world_building
