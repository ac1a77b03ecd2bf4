#pragma once
// World-building tools: building parts of the map from design data. Nothing in the game calls
// them (a library for building tools and tests); the world-edit scripts' QLOAD reaches
// RunTerrainScriptCommand, which has no terrain scripts to load and does nothing.
//
// Design data:
// - Terrain sets: named sets of tiles by type (WALL 0, HOUSE 1, TREE 2, TERRAIN 3, ROOF 4,
//   FLATROOF 5, COASTLINE 6, TRANSITION 7; any other word 666), each member a tile with a kind
//   named by a word the set's type interprets (kMemberWords below).
// - Vertices: points on the map with a set and the ids of their north, south, west and east
//   neighbours; houses are raised on them (walls of WALL sets, roofs of ROOF sets).
// - Polygons: closed or open lines of points drawn into the terrain as lowered strokes with
//   coast tiles along their banks.
// - A height map (a square of bytes, altitude = byte - 128) and a set map (colours naming
//   TERRAIN sets, whose borders TRANSITION sets smooth).
//
// Formats (numbers little-endian in the packed forms; names 128 bytes, NUL-padded):
// - Sets, text: "NumSets n", per set "Set name Type word Color n Hue n Members n", per member
//   "Name name Type word Tile n" ('_' in a name stands for a space). Packed: u32 count; per set
//   u32 type, u16 hue, u16 colour, name, u32 member count; per member u32 kind, u32 tile, name.
// - Vertices, text: "NumVertices n", per vertex "Vertex id Set name xy x y nswe n s w e" (the
//   set by name). Packed: u32 count; per vertex u16 x, u16 y, u32 set index, id, north, south,
//   west, east. A position becomes (value - 1) / scale.
// - Polygons, text: "NumPolies n", per polygon "Closed n NumPoints n", per point
//   "x y set x y name". Packed: u32 count; per polygon u32 point count, u32 closed, per point
//   u32 x, u32 y, u32 set index. A position becomes (value - 1) / scale.
// - Height map: a square of bytes, side = whole part of sqrt(size + 0.01), rows first.
// - Set map: two skipped bytes, u16 width, u16 height, width x height u16 colours, rows first.
//
// Every reader takes the file's bytes and fails (false, with one line in `error`) on a count
// that the bytes cannot hold, a malformed field, a name longer than 127 characters or a scale
// of 0; nothing ends the process. Work stays in proportion to a map: vertex positions lie in
// 0-65535, polygon points within 16,384 of the anchor, a wall run or roof spans at most 512
// cells (a longer one fails BuildHouses), a brush is at most 32 wide. Every edit goes through
// SetTerrainCell (no requester: a read-only terrain refuses silently) or places static objects;
// cells off the map are skipped. Random picks draw from platform::Rand().
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

class CPlayer;
class CStaticObject;

namespace world_building {

enum SetType : int {
    kWallSet = 0,
    kHouseSet = 1,
    kTreeSet = 2,
    kTerrainSet = 3,
    kRoofSet = 4,
    kFlatRoofSet = 5,
    kCoastlineSet = 6,
    kTransitionSet = 7,
    kUnknownSet = 666,
};

constexpr size_t kNameBytes = 128;  // names keep 127 characters

struct SetMember {
    int kind = 0;
    int tile = 0;
    std::string name;
};

struct TerrainSet {
    int type = kUnknownSet;
    u16 hue = 0;
    u16 colour = 0;
    std::string name;
    std::vector<SetMember> members;  // newest first

    bool HasMember(int kind, int tile) const;
    // A member of kind 1, 2, 3, 5, 6 or 7 has the tile.
    bool IsRoofPieceTile(int tile) const;
    bool IsKind3Or7Tile(int tile) const;
    // The kind of the first member with the tile, else 0.
    int KindOfTile(int tile) const;
    // A member of the kind picked at random (in list order), or null when there is none.
    const SetMember* RandomMemberOfKind(int kind) const;
};

// The type of a set type word (case-sensitive), and the kind of a member type word under a
// set type (a word not in the list gets the list's last number; sets of other types give 0).
int SetTypeOfWord(std::string_view word);
int MemberKindOfWord(int setType, std::string_view word);
// The words a writer gives them: a type's word ("OTHER" for 666), a kind's first word under the
// set type ("Other" for the list's last number).
std::string SetTypeWord(int type);
std::string MemberWordOfKind(int setType, int kind);

struct Vertex {
    int x = 0, y = 0;
    int set = 0;
    int id = 0;
    int north = 0, south = 0, west = 0, east = 0;  // ids; 0 or an absent id: none
};

struct PolygonPoint {
    double x = 0, y = 0;
    int set = 0;
};

struct Polygon {
    bool closed = false;
    std::vector<PolygonPoint> points;  // newest first
};

// A place a stroke or a house is offset by (the anchor object's x and y).
struct Anchor {
    int x = 0, y = 0;
};

// The brush's stamps, the spline's points and the pieces placed, for tests and tools that
// look at what a drawing did.
struct DrawTrace {
    std::vector<std::pair<int, int>> stamps;
    int splineSegments = 0;
    int straightStrokes = 0;
};

class WorldBuilder {
public:
    // Sets, read order kept: index 0 is the set read first.
    const std::vector<TerrainSet>& Sets() const { return sets_; }
    const std::vector<Vertex>& Vertices() const { return vertices_; }  // newest first
    void AddSet(TerrainSet set) { sets_.push_back(std::move(set)); }
    void AddVertex(const Vertex& v) { vertices_.insert(vertices_.begin(), v); }
    const TerrainSet* SetByIndex(int index) const;
    // The read-order index of the named set, or the number of sets when there is none.
    int SetIndexByName(std::string_view name) const;
    const TerrainSet* FindSetByTypeAndColour(int type, int colour) const;

    bool ReadSets(std::string_view bytes, bool text, std::string* error);
    bool ReadVertices(std::string_view bytes, int scale, bool text, std::string* error);
    // Reads each polygon, draws it and then runs the pattern and smoothing passes.
    bool ReadAndDrawPolygons(std::string_view bytes, int scale, Anchor anchor, bool text,
                             std::string* error);
    // The polygons of a file without drawing them (positions scaled).
    bool ReadPolygons(std::string_view bytes, int scale, bool text, std::vector<Polygon>& out,
                      std::string* error) const;

    // Mirrors every vertex's links into its neighbours, then answers whether every vertex is
    // consistent (its set exists; north has the same x and a smaller y and points back, and
    // so on).
    bool CheckVertexGraph();
    // Raises walls, roofs and roof joins on the vertices; false (logged) when a set or member
    // the houses need is missing or a span is too long, and then nothing it placed stays.
    bool BuildHouses(Anchor anchor, std::string* error);

    void DrawPolygon(const Polygon& polygon, Anchor anchor);
    // The pattern passes and the smoothing pass over the sectors strokes marked.
    void FinishPolygons();

    bool ImportHeightMap(std::string_view bytes, Anchor anchor, std::string* error);
    bool PaintFromSetMap(std::string_view bytes, int scale, Anchor anchor, std::string* error);

    DrawTrace trace;

private:
    const Vertex* FindVertex(int id) const;
    // Each adds the statics it placed to `placed`.
    bool BuildWalls(const Vertex& v, const TerrainSet& wall, Anchor anchor,
                    std::vector<CStaticObject*>& placed, std::string* error);
    bool BuildRoof(const Vertex& roof, const Vertex& far, bool southward, Anchor anchor,
                   std::vector<CStaticObject*>& placed, std::string* error);
    void JoinRoofPieces(int x, int y, const TerrainSet& roof);
    void DrawSplineSegment(const PolygonPoint& p0, const PolygonPoint& p1, const PolygonPoint& p2,
                           const PolygonPoint& p3, Anchor anchor);
    void StartStroke(double x, double y, Anchor anchor);
    void StrokeTo(double x, double y, Anchor anchor);
    void StampBrush(int x, int y);
    void PlaceCoastTiles(const TerrainSet& set);
    void MarkSector(int x, int y, u8 bits);

    std::vector<TerrainSet> sets_;
    std::vector<Vertex> vertices_;
    std::vector<u8> sectorFlags_;
    int brushRadius_ = 4;
    int strokeX_ = 0, strokeY_ = 0;
};

// Every cell with a water tile (168-171) and its east, south-east and south neighbours on the
// map get altitude -5.
void LowerWaterCells();

// Small helpers of the toolkit.
double BiasCurve(double v);
double BiasInterpolation(double a, double b, double x);
double BiasLerp(double a, double b, double c, double d, double x);
int RoundHalfUp(double v);

}  // namespace world_building

// QLOAD's terrain script: there are no terrain scripts to load, so nothing happens.
void RunTerrainScriptCommand(CPlayer* player, const char* name, int count);
