// Fuzz target: the world-building readers on a 64 x 64 world. The first byte picks the reader
// and form (sets, vertices then houses, polygons drawn, height map, set map; text or packed),
// the rest is the file. Sets the seeds make come first, so that vertices and polygons name
// real ones. Whatever the bytes, a reader answers, edits stay on the map and the statics it
// placed go back to the pool.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/random.h"
#include "platform/types.h"
#include "server/admin/world_building.h"
#include "server/frame/server_services.h"
#include "server/server_config.h"
#include "server/world/map/sector_grid.h"
#include "server/world/objects/base_object.h"
#include "tools/content_builder/world_building_files.h"

using namespace world_building;

namespace {

std::vector<TerrainSet> SeedSets() {
    std::vector<TerrainSet> sets(3);
    sets[0].name = "wall";
    sets[0].type = kWallSet;
    for (const int kind : {0, 1, 2, 7, 10, 11})
        sets[0].members.push_back(SetMember{kind, 500 + kind, "w"});
    sets[1].name = "roof";
    sets[1].type = kRoofSet;
    for (int kind = 1; kind <= 16; ++kind)
        sets[1].members.push_back(SetMember{kind, 600 + kind, "r"});
    sets[2].name = "coast";
    sets[2].type = kCoastlineSet;
    for (int kind = 0; kind <= 16; ++kind)
        sets[2].members.push_back(SetMember{kind, kind == 15 ? 2 : 700 + kind, "c"});
    return sets;
}

void ReleaseStatics() {
    for (int i = 0; i < g_sectorGrid.GetCellCount(); ++i)
        CStaticObject::ReleaseCell(i);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        InstallServerServices();  // the game's own services, as the server starts
        g_sectorGrid.Build(0, 0, 64, 64);
        g_serverConfig.terrain = 1;
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    platform::SeedRandom(11);
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const bool text = (data[0] & 1) != 0;
    WorldBuilder b;
    const std::vector<TerrainSet> seeds = SeedSets();
    b.ReadSets(WriteSets(seeds, false), false, nullptr);
    const Anchor anchor{data[0] >> 4, 3};
    switch ((data[0] >> 1) % 5) {
        case 0:
            b.ReadSets(bytes, text, nullptr);
            break;
        case 1:
            if (b.ReadVertices(bytes, 1 + data[0] % 3, text, nullptr)) {
                b.CheckVertexGraph();
                b.BuildHouses(anchor, nullptr);
            }
            break;
        case 2:
            b.ReadAndDrawPolygons(bytes, 1 + data[0] % 3, anchor, text, nullptr);
            break;
        case 3:
            b.ImportHeightMap(bytes, anchor, nullptr);
            LowerWaterCells();
            break;
        default:
            b.PaintFromSetMap(bytes, 1 + data[0] % 3, anchor, nullptr);
            break;
    }
    ReleaseStatics();
    // Every tile a reader set is one of the tile data's.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            TerrainEntry* e = g_sectorGrid.TerrainAt(x, y);
            if (e->tile >= 0x4000) __builtin_trap();
            *e = TerrainEntry{3, 0};
        }
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    const std::vector<TerrainSet> sets = SeedSets();
    const auto send = [&](u8 selector, const std::string& file) {
        std::string input(1, static_cast<char>(selector));
        input += file;
        emit(reinterpret_cast<const u8*>(input.data()), input.size());
    };
    for (const bool text : {false, true}) {
        const u8 form = text ? 1 : 0;
        send(static_cast<u8>(0 | form), WriteSets(sets, text));
        const std::vector<Vertex> house = {{15, 10, 1, 4, 3, 0, 0, 0},
                                           {15, 5, 1, 3, 0, 4, 0, 0},
                                           {20, 10, 0, 2, 0, 0, 1, 0},
                                           {11, 10, 0, 1, 0, 0, 0, 2}};
        send(static_cast<u8>(2 | form), WriteVertices(house, sets, text));
        Polygon loop;
        loop.closed = true;
        loop.points = {{10, 10, 2}, {30, 10, 2}, {30, 30, 2}, {10, 30, 2}};
        Polygon line;
        line.points = {{40, 40, 2}, {50, 45, 2}};
        send(static_cast<u8>(4 | form), WritePolygons({loop, line}, sets, text));
    }
    send(6, std::string(256, '\x70'));
    std::string map("\0\0\x04\0\x04\0", 6);
    map += std::string(32, '\x01');
    send(8, map);
}
