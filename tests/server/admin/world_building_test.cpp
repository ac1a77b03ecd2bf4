// The world-building tools on the small test world: sets, vertices and polygons read in both
// forms, houses raised as statics, polygons drawn as lowered strokes with coast tiles, height
// and set maps painted, water lowered; malformed files refused without ending the process.
#include "server/admin/world_building.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/random.h"
#include "server/server_config.h"
#include "server/world/map/sector_grid.h"
#include "server/world/map/tile_data.h"
#include "tests/server/admin/grid_statics.h"
#include "tests/server/world/world_test_support.h"
#include "tools/content_builder/world_building_files.h"

using namespace world_building;

namespace {

constexpr int kGrassTile = 3;

class WorldBuildingTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        savedTerrain_ = g_serverConfig.terrain;
        g_serverConfig.terrain = 1;
        platform::SeedRandom(99);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                *g_sectorGrid.TerrainAt(x, y) = TerrainEntry{kGrassTile, 0};
    }
    void TearDown() override {
        ReleaseGridStatics();
        g_serverConfig.terrain = savedTerrain_;
        WorldTest::TearDown();
    }
    static TerrainSet Set(const char* name, int type, std::vector<std::pair<int, int>> members,
                          u16 hue = 0, u16 colour = 0) {
        TerrainSet s;
        s.name = name;
        s.type = type;
        s.hue = hue;
        s.colour = colour;
        for (const auto& [kind, tile] : members)
            s.members.insert(s.members.begin(), SetMember{kind, tile, "m" + std::to_string(tile)});
        return s;
    }
    static int Tile(int x, int y) { return g_sectorGrid.TerrainAt(x, y)->tile; }
    static int Altitude(int x, int y) { return g_sectorGrid.TerrainAt(x, y)->z; }
    // The tiles and heights of the statics at a spot, lowest first.
    static std::vector<std::pair<int, int>> Statics(int x, int y) {
        std::vector<std::pair<int, int>> out;
        for (const CStaticObject* s : GridStaticsAt(x, y))
            out.emplace_back(s->GetType(), s->GetLocation().z);
        std::sort(out.begin(), out.end(), [](auto a, auto b) { return a.second < b.second; });
        return out;
    }
    static void PutStatic(int x, int y, int z, int tile) {
        CStaticObject* s = CStaticObject::Acquire();
        ASSERT_NE(s, nullptr);
        s->SetType(tile);
        s->PlaceInWorld(Location(x, y, z));
    }

    int savedTerrain_ = 0;
};

// Set types by their case-sensitive words; member words by the set type, an unknown word taking
// the list's last number; sets of the other types give every member kind 0.
TEST_F(WorldBuildingTest, WordsNameTypesAndKinds) {
    EXPECT_EQ(SetTypeOfWord("WALL"), kWallSet);
    EXPECT_EQ(SetTypeOfWord("TRANSITION"), kTransitionSet);
    EXPECT_EQ(SetTypeOfWord("wall"), kUnknownSet);
    struct Case {
        int type;
        const char* word;
        int kind;
    } const cases[] = {
        {kWallSet, "NS(/)", 0},
        {kWallSet, "EW(\\)", 1},
        {kWallSet, "S_Corner", 7},
        {kWallSet, "Door", 12},
        {kRoofSet, "E_T", 16},
        {kRoofSet, "piece_1", 17},
        {kCoastlineSet, "Ravine_Floor_Tile", 16},
        {kCoastlineSet, "Reef", 17},
        {kTransitionSet, "2_TL-1_BR", 13},
        {kTransitionSet, "Tile_3", 14},
        {kTerrainSet, "Tile_2", 0},
        {kUnknownSet, "NS(/)", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MemberKindOfWord(c.type, c.word), c.kind) << c.word;
    WorldBuilder b;
    ASSERT_TRUE(
        b.ReadSets("NumSets 1\nSet low\nType wall\nColor 1\nHue 2\nMembers 1\n"
                   "  Name a\n    Type NS(/)\n    Tile 9\n",
                   true, nullptr));
    EXPECT_EQ(b.Sets()[0].type, kUnknownSet);
    EXPECT_EQ(b.Sets()[0].members[0].kind, 0);
}

// Sets, vertices and polygons written in either form read back as written (positions less 1,
// over the scale); names keep their spaces through the text form's '_'.
TEST_F(WorldBuildingTest, BothReaderFormsRoundTrip) {
    const std::vector<TerrainSet> sets = {
        Set("stone wall", kWallSet, {{0, 500}, {1, 501}, {2, 502}}, 0x21, 5),
        Set("red roof", kRoofSet, {{1, 601}, {12, 612}}, 0x30, 6),
    };
    std::vector<Vertex> vertices = {{11, 21, 1, 2, 0, 0, 1, 0}, {7, 21, 0, 1, 0, 0, 0, 2}};
    Polygon open;
    open.points = {{9, 13, 1}, {5, 7, 0}};
    Polygon closed;
    closed.closed = true;
    closed.points = {{3, 3, 0}, {5, 9, 1}, {9, 5, 0}};
    for (const bool text : {true, false}) {
        SCOPED_TRACE(text ? "text" : "packed");
        WorldBuilder b;
        std::string error;
        const std::string setBytes = WriteSets(sets, text);
        ASSERT_TRUE(b.ReadSets(setBytes, text, &error)) << error;
        ASSERT_EQ(b.Sets().size(), 2u);
        EXPECT_EQ(b.Sets()[1].name, "red roof");
        EXPECT_EQ(b.Sets()[1].hue, 0x30);
        EXPECT_EQ(b.Sets()[1].colour, 6);
        ASSERT_EQ(b.Sets()[0].members.size(), 3u);
        EXPECT_EQ(b.Sets()[0].members[0].tile, 502);  // newest first
        EXPECT_EQ(b.Sets()[0].members[0].kind, 2);
        EXPECT_EQ(b.Sets()[1].members[0].kind, 12);
        EXPECT_EQ(WriteSets(b.Sets(), text), setBytes);
        EXPECT_EQ(b.SetIndexByName("red roof"), 1);
        EXPECT_EQ(b.SetIndexByName("thatch"), 2);

        ASSERT_TRUE(b.ReadVertices(WriteVertices(vertices, sets, text), 2, text, &error)) << error;
        ASSERT_EQ(b.Vertices().size(), 2u);
        const Vertex& v = b.Vertices()[0];
        EXPECT_EQ(v.x, 5);
        EXPECT_EQ(v.y, 10);
        EXPECT_EQ(v.set, 1);
        EXPECT_EQ(v.id, 2);
        EXPECT_EQ(v.west, 1);

        std::vector<Polygon> read;
        ASSERT_TRUE(
            b.ReadPolygons(WritePolygons({open, closed}, sets, text), 2, text, read, &error))
            << error;
        ASSERT_EQ(read.size(), 2u);
        EXPECT_FALSE(read[0].closed);
        EXPECT_TRUE(read[1].closed);
        ASSERT_EQ(read[0].points.size(), 2u);
        EXPECT_DOUBLE_EQ(read[0].points[0].x, 4.0);
        EXPECT_DOUBLE_EQ(read[0].points[0].y, 6.0);
        EXPECT_EQ(read[0].points[0].set, 1);
        EXPECT_DOUBLE_EQ(read[1].points[0].x, 1.0);
        EXPECT_DOUBLE_EQ(read[1].points[2].x, 4.0);
    }
}

// Counts the bytes cannot hold, names past 127 characters, a scale of 0 and cut files are
// refused with a line saying why; nothing is added and the process goes on.
TEST_F(WorldBuildingTest, MalformedFilesAreRefused) {
    std::string bigCount = WriteSets({Set("a", kWallSet, {{0, 1}})}, false);
    bigCount[0] = '\x10';
    bigCount[1] = '\x27';
    std::string manyMembers = WriteSets({Set("a", kWallSet, {{0, 1}})}, false);
    manyMembers[4 + 8 + 128] = '\x40';
    std::string noNul = WriteSets({Set("a", kWallSet, {})}, false);
    std::fill(noNul.begin() + 12, noNul.begin() + 12 + 128, 'n');
    const std::string longName(128, 'n');
    const std::string vertices = WriteVertices({{1, 1, 0, 1, 0, 0, 0, 0}}, {}, false);
    const std::string polygons = WritePolygons({Polygon{false, {{1, 1, 0}}}}, {}, false);
    std::string manyPoints = polygons;
    manyPoints[4] = '\x7F';
    struct Case {
        const char* what;
        bool (*read)(WorldBuilder&, const std::string&, std::string*);
        std::string bytes;
    } const cases[] = {
        {"set count past the bytes",
         [](WorldBuilder& b, const std::string& s, std::string* e) {
             return b.ReadSets(s, false, e);
         },
         bigCount},
        {"member count past the bytes",
         [](WorldBuilder& b, const std::string& s, std::string* e) {
             return b.ReadSets(s, false, e);
         },
         manyMembers},
        {"packed name without its end",
         [](WorldBuilder& b, const std::string& s, std::string* e) {
             return b.ReadSets(s, false, e);
         },
         noNul},
        {"text set missing",
         [](WorldBuilder& b, const std::string& s, std::string* e) {
             return b.ReadSets(s, true, e);
         },
         "NumSets 2\nSet a\nType WALL\nColor 1\nHue 1\nMembers 0\n"},
        {"text name of 128",
         [](WorldBuilder& b, const std::string& s, std::string* e) {
             return b.ReadSets(s, true, e);
         },
         "NumSets 1\nSet " + longName + "\nType WALL\nColor 1\nHue 1\nMembers 0\n"},
        {"text tile not a number",
         [](WorldBuilder& b, const std::string& s, std::string* e) {
             return b.ReadSets(s, true, e);
         },
         "NumSets 1\nSet a\nType WALL\nColor 1\nHue 1\nMembers 1\nName b\nType NS(/)\nTile x9\n"},
        {"vertices at scale 0",
         [](WorldBuilder& b, const std::string& s, std::string* e) {
             return b.ReadVertices(s, 0, false, e);
         },
         vertices},
        {"vertex count past the bytes",
         [](WorldBuilder& b, const std::string& s, std::string* e) {
             return b.ReadVertices(s.substr(0, s.size() - 1), 1, false, e);
         },
         vertices},
        {"text vertex cut",
         [](WorldBuilder& b, const std::string& s, std::string* e) {
             return b.ReadVertices(s, 1, true, e);
         },
         "NumVertices 1\nVertex 1\n  Set a\n  xy 1\n"},
        {"polygons at scale 0",
         [](WorldBuilder& b, const std::string& s, std::string* e) {
             std::vector<Polygon> p;
             return b.ReadPolygons(s, 0, false, p, e);
         },
         polygons},
        {"point count past the bytes",
         [](WorldBuilder& b, const std::string& s, std::string* e) {
             return b.ReadAndDrawPolygons(s, 1, {}, false, e);
         },
         manyPoints},
        {"set map at scale 0",
         [](WorldBuilder& b, const std::string& s, std::string* e) {
             return b.PaintFromSetMap(s, 0, {}, e);
         },
         std::string(10, '\0')},
        {"set map past the bytes",
         [](WorldBuilder& b, const std::string& s, std::string* e) {
             return b.PaintFromSetMap(s, 1, {}, e);
         },
         std::string("\0\0\x03\0\x03\0", 6) + std::string(17, '\0')},
        {"set map header cut",
         [](WorldBuilder& b, const std::string& s, std::string* e) {
             return b.PaintFromSetMap(s, 1, {}, e);
         },
         std::string(5, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorldBuilder b;
        std::string error;
        EXPECT_FALSE(c.read(b, c.bytes, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(b.Sets().empty());
        EXPECT_TRUE(b.Vertices().empty());
        EXPECT_EQ(Tile(0, 0), kGrassTile);
    }
}

// Mirroring fills every neighbour's opposite link; a north neighbour lower on the map, or a
// vertex naming no set, makes the graph inconsistent.
TEST_F(WorldBuildingTest, TheVertexGraphIsMirroredAndChecked) {
    WorldBuilder b;
    b.AddSet(Set("w", kWallSet, {}));
    // a (10, 10) east b (14, 10); a south c (10, 13); c east d (14, 13); b south d.
    b.AddVertex({10, 10, 0, 1, 0, 3, 0, 2});
    b.AddVertex({14, 10, 0, 2, 0, 4, 0, 0});
    b.AddVertex({10, 13, 0, 3, 0, 0, 0, 4});
    b.AddVertex({14, 13, 0, 4, 0, 0, 0, 0});
    EXPECT_TRUE(b.CheckVertexGraph());
    const auto byId = [&](int id) {
        return *std::find_if(b.Vertices().begin(), b.Vertices().end(),
                             [&](const Vertex& v) { return v.id == id; });
    };
    EXPECT_EQ(byId(2).west, 1);
    EXPECT_EQ(byId(4).north, 2);
    EXPECT_EQ(byId(4).west, 3);
    EXPECT_EQ(byId(3).north, 1);

    WorldBuilder upside;
    upside.AddSet(Set("w", kWallSet, {}));
    upside.AddVertex({5, 5, 0, 1, 2, 0, 0, 0});  // its north lies south of it
    upside.AddVertex({5, 9, 0, 2, 0, 0, 0, 0});
    EXPECT_FALSE(upside.CheckVertexGraph());
    WorldBuilder setless;
    setless.AddVertex({5, 5, 3, 1, 0, 0, 0, 0});
    EXPECT_FALSE(setless.CheckVertexGraph());
}

// Walls: pieces strictly between linked vertices and a corner piece by the links, on the
// terrain, in the set's hue; vertices 1 apart get their corners only.
TEST_F(WorldBuildingTest, WallsStandBetweenTheirVertices) {
    WorldBuilder b;
    b.AddSet(Set("w", kWallSet, {{0, 500}, {1, 501}, {2, 502}, {7, 507}}, 0x21));
    b.AddVertex({10, 10, 0, 1, 0, 3, 0, 2});
    b.AddVertex({14, 10, 0, 2, 0, 4, 1, 0});
    b.AddVertex({10, 13, 0, 3, 1, 0, 0, 4});
    b.AddVertex({14, 13, 0, 4, 2, 0, 3, 0});
    b.AddVertex({20, 20, 0, 5, 0, 6, 0, 0});
    b.AddVertex({20, 21, 0, 6, 5, 0, 0, 0});
    g_sectorGrid.TerrainAt(10, 11)->z = 5;
    std::string error;
    ASSERT_TRUE(b.BuildHouses({0, 0}, &error)) << error;
    EXPECT_EQ(Statics(10, 11), (std::vector<std::pair<int, int>>{{500, 5}}));
    EXPECT_EQ(Statics(10, 12), (std::vector<std::pair<int, int>>{{500, 0}}));
    EXPECT_EQ(Statics(14, 12), (std::vector<std::pair<int, int>>{{500, 0}}));
    for (int x = 11; x <= 13; ++x) {
        EXPECT_EQ(Statics(x, 10), (std::vector<std::pair<int, int>>{{501, 0}})) << x;
        EXPECT_EQ(Statics(x, 13), (std::vector<std::pair<int, int>>{{501, 0}})) << x;
    }
    EXPECT_EQ(Statics(10, 10), (std::vector<std::pair<int, int>>{{502, 0}}));  // no north, west
    EXPECT_EQ(Statics(14, 10), (std::vector<std::pair<int, int>>{{501, 0}}));  // west and south
    EXPECT_EQ(Statics(10, 13), (std::vector<std::pair<int, int>>{{500, 0}}));  // north only
    EXPECT_EQ(Statics(14, 13), (std::vector<std::pair<int, int>>{{507, 0}}));  // north and west
    EXPECT_EQ(Statics(20, 20), (std::vector<std::pair<int, int>>{{502, 0}}));
    EXPECT_EQ(Statics(20, 21), (std::vector<std::pair<int, int>>{{500, 0}}));
    EXPECT_EQ(GridStaticsAt(10, 10)[0]->GetHue(), 0x21);

    // A wall set without the corner's member, or a vertex without a set: refused, logged.
    WorldBuilder bare;
    bare.AddSet(Set("bare", kWallSet, {{0, 500}}));
    bare.AddVertex({30, 30, 0, 1, 0, 0, 0, 0});
    EXPECT_FALSE(bare.BuildHouses({0, 0}, &error));
    EXPECT_NE(error.find("bare"), std::string::npos) << error;
    WorldBuilder setless;
    setless.AddVertex({30, 30, 4, 1, 0, 0, 0, 0});
    EXPECT_FALSE(setless.BuildHouses({0, 0}, &error));
}

// A roof over a wall five wide: pieces climb three a step from the wall's height inward, the
// middle row (an odd span) takes kind 3 at the top; roof bits fill the gable.
TEST_F(WorldBuildingTest, RoofsClimbFromTheirWall) {
    GetTileData().MutableStatic(500)->height = 20;
    WorldBuilder b;
    b.AddSet(Set("w", kWallSet, {{0, 500}, {1, 501}, {2, 502}, {7, 507}, {10, 510}}));
    b.AddSet(Set("r", kRoofSet, {{1, 601}, {2, 602}, {3, 603}}));
    b.AddVertex({10, 14, 0, 1, 0, 0, 0, 2});  // the wall's south side, 10 to 14
    b.AddVertex({14, 14, 0, 2, 0, 0, 1, 0});
    b.AddVertex({12, 10, 1, 3, 0, 4, 0, 0});  // the roof's ridge, 10 to 14
    b.AddVertex({12, 14, 1, 4, 3, 0, 0, 0});
    std::string error;
    ASSERT_TRUE(b.BuildHouses({0, 0}, &error)) << error;
    // count 2: i = 0 at x 15 (kind 1) and 11 (kind 2) +20; i = 1 at 14 and 12 +23; kind 3 at
    // 13 +26, for y 11 to 15.
    for (int y = 11; y <= 15; ++y) {
        SCOPED_TRACE(y);
        const auto has = [&](int x, int tile, int z) {
            const auto s = Statics(x, y);
            return std::find(s.begin(), s.end(), std::pair{tile, z}) != s.end();
        };
        EXPECT_TRUE(has(15, 601, 20));
        EXPECT_TRUE(has(11, 602, 20));
        EXPECT_TRUE(has(14, 601, 23));
        EXPECT_TRUE(has(12, 602, 23));
        EXPECT_TRUE(has(13, 603, 26));
    }
    // Bits on the wall's row: (13, 14) and (11, 14) at +20 for i = 1; (12, 14) at +20 and +23.
    const auto bits = Statics(12, 14);
    EXPECT_EQ(std::count(bits.begin(), bits.end(), std::pair{510, 20}), 1);
    EXPECT_EQ(std::count(bits.begin(), bits.end(), std::pair{510, 23}), 1);
}

// A build that fails part way, in its walls, its roof or over a vertex without a set, leaves
// the map as it was: what it placed before the failure goes again (statics made in play are
// saved, so half a house would stay for good); the statics there before stay.
TEST_F(WorldBuildingTest, AFailedBuildLeavesNothingBehind) {
    GetTileData().MutableStatic(500)->height = 20;
    using Members = std::vector<std::pair<int, int>>;
    const Members wall = {{0, 500}, {1, 501}, {2, 502}, {7, 507}, {10, 510}};
    const Members roof = {{1, 601}, {2, 602}, {3, 603}};
    struct Case {
        const char* what;
        Members wall, roof;
        bool setless;
        const char* error;
    } const cases[] = {
        {"the roof lacks a kind", wall, {{1, 601}, {3, 603}}, false,
         "set \"r\" has no member of kind 2"},
        {"a wall corner lacks a kind", {{0, 500}, {1, 501}, {10, 510}}, roof, false,
         "wall set \"w\" has no member of kind 2"},
        {"a vertex names no set", wall, roof, true, "vertex 5 names no set"},
    };
    PutStatic(12, 14, 0, 700);  // on the wall's row
    PutStatic(13, 12, 4, 700);  // under the roof
    const auto all = [this] {
        std::vector<std::vector<std::pair<int, int>>> cells;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                cells.push_back(Statics(x, y));
        return cells;
    };
    const auto before = all();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorldBuilder b;
        b.AddSet(Set("w", kWallSet, c.wall));
        b.AddSet(Set("r", kRoofSet, c.roof));
        if (c.setless) b.AddVertex({30, 30, 9, 5, 0, 0, 0, 0});
        b.AddVertex({10, 14, 0, 1, 0, 0, 0, 2});  // the wall, 10 to 14; built after vertex 2
        b.AddVertex({14, 14, 0, 2, 0, 0, 1, 0});
        b.AddVertex({12, 10, 1, 3, 0, 4, 0, 0});  // the roof's ridge over it
        b.AddVertex({12, 14, 1, 4, 3, 0, 0, 0});
        std::string error;
        EXPECT_FALSE(b.BuildHouses({0, 0}, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_TRUE(all() == before);
    }
    // With every member there the same house stands.
    WorldBuilder b;
    b.AddSet(Set("w", kWallSet, wall));
    b.AddSet(Set("r", kRoofSet, roof));
    b.AddVertex({10, 14, 0, 1, 0, 0, 0, 2});
    b.AddVertex({14, 14, 0, 2, 0, 0, 1, 0});
    b.AddVertex({12, 10, 1, 3, 0, 4, 0, 0});
    b.AddVertex({12, 14, 1, 4, 3, 0, 0, 0});
    std::string error;
    ASSERT_TRUE(b.BuildHouses({0, 0}, &error)) << error;
    EXPECT_FALSE(all() == before);
}

// Roof joins: of the roof pieces at a cell those below the highest go; two at the top become
// one join piece by their kinds, a {3, 7} pair by which neighbour is free of kind 3 and 7.
TEST_F(WorldBuildingTest, RoofPiecesMeetingAtACellJoin) {
    WorldBuilder b;
    b.AddSet(Set("r", kRoofSet,
                 {{1, 601},
                  {2, 602},
                  {3, 603},
                  {5, 605},
                  {6, 606},
                  {7, 607},
                  {8, 608},
                  {9, 609},
                  {10, 610},
                  {11, 611},
                  {12, 612},
                  {13, 613},
                  {14, 614},
                  {15, 615},
                  {16, 616}}));
    b.AddVertex({30, 30, 0, 1, 0, 0, 0, 0});
    struct Case {
        int x, y;
        int first, second;
        int join;
    } const cases[] = {
        {20, 20, 601, 605, 611}, {22, 20, 601, 606, 609}, {24, 20, 605, 602, 608},
        {26, 20, 602, 606, 610}, {20, 30, 603, 607, 614},  // below (y + 1) holds a kind 3: above is
                                                           // free
        {24, 30, 603, 607, 613},                           // below free
        {28, 30, 603, 602, 0},                             // no join for {3, 2}: both stay
    };
    for (const Case& c : cases) {
        PutStatic(c.x, c.y, 2, 602);  // lower: removed
        PutStatic(c.x, c.y, 8, c.first);
        PutStatic(c.x, c.y, 8, c.second);
    }
    PutStatic(20, 31, 8, 603);
    PutStatic(24, 29, 8, 607);
    PutStatic(35, 35, 8, 601);  // alone: unchanged
    std::string error;
    ASSERT_TRUE(b.BuildHouses({0, 0}, &error)) << error;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        if (c.join) {
            EXPECT_EQ(Statics(c.x, c.y), (std::vector<std::pair<int, int>>{{c.join, 8}}));
        } else {
            EXPECT_EQ(Statics(c.x, c.y).size(), 2u);
        }
    }
    EXPECT_EQ(Statics(35, 35), (std::vector<std::pair<int, int>>{{601, 8}}));
}

// Drawing: a closed triangle is three spline segments, an open pair one straight stroke, an
// open line of five points two segments and a closing stroke. The spline runs from
// (p0 + 4 p1 + p2) / 6 to (p1 + 4 p2 + p3) / 6; cells within the brush radius of a stamp sink to
// -15.
TEST_F(WorldBuildingTest, PolygonsDrawSplinesAndStrokes) {
    const auto draw = [](std::vector<PolygonPoint> points, bool closed) {
        WorldBuilder b;
        b.AddSet(Set("coast", kCoastlineSet, {}));
        b.DrawPolygon(Polygon{closed, std::move(points)}, {0, 0});
        return b.trace;
    };
    DrawTrace t = draw({{10, 10, 0}, {20, 10, 0}, {15, 20, 0}}, true);
    EXPECT_EQ(t.splineSegments, 3);
    EXPECT_EQ(t.straightStrokes, 0);
    t = draw({{10, 10, 0}, {20, 14, 0}}, false);
    EXPECT_EQ(t.splineSegments, 0);
    EXPECT_EQ(t.straightStrokes, 1);
    EXPECT_EQ(t.stamps.size(), 10u);  // ten unit steps along x
    EXPECT_EQ(t.stamps.back(), (std::pair{20, 14}));
    t = draw({{10, 10, 0}, {20, 10, 0}, {20, 20, 0}, {10, 20, 0}, {10, 30, 0}}, false);
    EXPECT_EQ(t.splineSegments, 2);
    t = draw({{10, 10, 0}, {16, 10, 0}, {16, 16, 0}, {10, 16, 0}}, false);
    EXPECT_EQ(t.splineSegments, 1);
    EXPECT_NE(std::find(t.stamps.begin(), t.stamps.end(), std::pair{15, 15}), t.stamps.end());
    EXPECT_EQ(t.stamps.back(), (std::pair{10, 16}));
    EXPECT_EQ(Altitude(15, 15), -15);
    EXPECT_EQ(Altitude(18, 15), -15);  // 3 from a stamp, inside the radius of 4
    EXPECT_EQ(Altitude(40, 40), 0);
    // A polygon whose newest point names no set draws nothing.
    WorldBuilder none;
    none.DrawPolygon(Polygon{false, {{30, 30, 5}, {40, 30, 5}}}, {0, 0});
    EXPECT_TRUE(none.trace.stamps.empty());
}

// Coast tiles and smoothing, seeded: the lowered middle takes the ravine floor, banks take the
// set's bank and edge tiles, and the same seed draws the same map twice.
TEST_F(WorldBuildingTest, CoastAndSmoothingFollowTheSeed) {
    for (int tile = 0; tile < 1000; ++tile)
        GetTileData().MutableLand(tile)->texture = 1;
    std::vector<std::pair<int, int>> members;
    for (int kind = 0; kind <= 16; ++kind)
        members.emplace_back(kind, kind == 15 ? 3 : 700 + kind);  // kind 15: the brush radius
    const std::string sets = WriteSets({Set("sea", kCoastlineSet, members)}, true);
    Polygon loop;
    loop.closed = true;
    loop.points = {{21, 21, 0}, {41, 21, 0}, {41, 41, 0}, {21, 41, 0}};
    const std::string polygons = WritePolygons({loop}, {Set("sea", kCoastlineSet, {})}, true);
    std::vector<int> first;
    for (int round = 0; round < 2; ++round) {
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                *g_sectorGrid.TerrainAt(x, y) = TerrainEntry{kGrassTile, 0};
        platform::SeedRandom(5);
        WorldBuilder b;
        std::string error;
        ASSERT_TRUE(b.ReadSets(sets, true, &error)) << error;
        ASSERT_TRUE(b.ReadAndDrawPolygons(polygons, 1, {0, 0}, true, &error)) << error;
        std::vector<int> map;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                map.push_back(Tile(x, y));
                map.push_back(Altitude(x, y));
            }
        if (round == 0) {
            first = map;
            continue;
        }
        EXPECT_EQ(map, first) << "the same seed draws the same map";
    }
    std::set<int> tiles;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            tiles.insert(Tile(x, y));
    EXPECT_TRUE(tiles.count(716)) << "a lowered cell takes the ravine floor";
    EXPECT_TRUE(tiles.count(kGrassTile));
    int banks = 0;
    for (const int tile : tiles)
        banks += tile >= 700 && tile < 716;
    EXPECT_GT(banks, 0) << "banks take bank and edge tiles";
    // Smoothing moved bank corners off 0 and -15.
    int between = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            between += Altitude(x, y) != 0 && Altitude(x, y) != -15;
    EXPECT_GT(between, 0);
}

// A height map is a square of its size's whole root; its bytes less 128 become altitudes from
// the anchor, cells off the map skipped; tiles stay.
TEST_F(WorldBuildingTest, HeightMapsSetAltitudes) {
    std::string bytes(256, static_cast<char>(128));
    bytes[2 * 16 + 3] = static_cast<char>(200);
    bytes[255] = static_cast<char>(0);
    WorldBuilder b;
    ASSERT_TRUE(b.ImportHeightMap(bytes, {10, 20}, nullptr));
    EXPECT_EQ(Altitude(13, 22), 72);
    EXPECT_EQ(Altitude(25, 35), -128);
    EXPECT_EQ(Altitude(26, 35), 0);  // past the 16 x 16 square
    EXPECT_EQ(Tile(13, 22), kGrassTile);
    std::string fifteen(255, static_cast<char>(130));
    ASSERT_TRUE(b.ImportHeightMap(fifteen, {0, 0}, nullptr));
    EXPECT_EQ(Altitude(14, 14), 2);
    EXPECT_EQ(Altitude(15, 14), 0);
    ASSERT_TRUE(b.ImportHeightMap(bytes, {56, 56}, nullptr)) << "cells off the map are skipped";
    // A read-only terrain changes nothing.
    g_serverConfig.terrain = 0;
    ASSERT_TRUE(b.ImportHeightMap(std::string(4, '\x10'), {0, 0}, nullptr));
    EXPECT_EQ(Altitude(0, 0), 2);
}

// A set map paints each TERRAIN set's colour with its members (every scale-th value), then the
// TRANSITION sets mend the borders between their two grounds.
TEST_F(WorldBuildingTest, SetMapsPaintGroundsAndTheirBorders) {
    WorldBuilder b;
    b.AddSet(Set("meadow", kTerrainSet, {{0, 5}}, 0, 7));
    b.AddSet(Set("sand", kTerrainSet, {{0, 22}}, 0, 9));
    b.AddSet(Set("shore", kTransitionSet, {{0, 5}, {1, 22}, {11, 711}, {13, 713}}));
    std::string map("\0\0\x06\0\x06\0", 6);
    for (int s = 0; s < 6; ++s)
        for (int p = 0; p < 6; ++p) {
            map.push_back(p < 3 ? 7 : 9);
            map.push_back(0);
        }
    std::string error;
    ASSERT_TRUE(b.PaintFromSetMap(map, 1, {10, 10}, &error)) << error;
    for (int s = 0; s < 6; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(Tile(10, 10 + s), 5);
        EXPECT_EQ(Tile(11, 10 + s), 5);
        // Inside rows 1 to 4 the meadow's last column borders the sand on its east: kind 11.
        EXPECT_EQ(Tile(12, 10 + s), s >= 1 && s <= 4 ? 711 : 5);
        EXPECT_EQ(Tile(13, 10 + s), 22);
    }
    // At scale 2 every other value paints one cell.
    ASSERT_TRUE(b.PaintFromSetMap(map, 2, {30, 30}, &error)) << error;
    EXPECT_EQ(Tile(30, 30), 5);
    EXPECT_EQ(Tile(31, 30), 5);  // the value at column 2
    EXPECT_EQ(Tile(32, 30), 22);
    EXPECT_EQ(Tile(33, 30), kGrassTile);
}

// Water tiles sink to -5 with their east, south-east and south neighbours on the map.
TEST_F(WorldBuildingTest, WaterCellsAreLowered) {
    g_sectorGrid.TerrainAt(5, 5)->tile = 168;
    g_sectorGrid.TerrainAt(63, 63)->tile = 171;
    g_sectorGrid.TerrainAt(30, 30)->tile = 172;
    LowerWaterCells();
    for (const auto& [x, y] : {std::pair{5, 5}, {6, 5}, {6, 6}, {5, 6}, {63, 63}})
        EXPECT_EQ(Altitude(x, y), -5) << x << ", " << y;
    EXPECT_EQ(Altitude(4, 5), 0);
    EXPECT_EQ(Altitude(30, 30), 0);
    EXPECT_EQ(Altitude(31, 31), 0);
}

// The small helpers.
TEST_F(WorldBuildingTest, HelpersRoundAndBias) {
    EXPECT_EQ(RoundHalfUp(2.5), 3);
    EXPECT_EQ(RoundHalfUp(2.49), 2);
    EXPECT_DOUBLE_EQ(BiasCurve(0.5), 2.0);
    EXPECT_DOUBLE_EQ(BiasInterpolation(0.25, 0.75, 0.0), 1.0);
    EXPECT_DOUBLE_EQ(BiasInterpolation(0.25, 0.75, 1.0), 0.0);
    EXPECT_DOUBLE_EQ(BiasLerp(0.25, 0.75, 10, 20, 0.0), 20.0);
}

}  // namespace
