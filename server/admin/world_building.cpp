/*
 * Builds parts of the world from text or packed files: houses from a graph of vertices, coasts
 * from polygons, ground from height and colour maps. Sets are read first, because vertices and
 * polygons refer to them by index, and the builders then draw random members of a set by kind
 * number. Drawing a polygon lowers the ground and marks sectors in sectorFlags_; PlaceCoastTiles
 * uses up one mark after each polygon and FinishPolygons the other after the last. The readers
 * collect a whole file before they hand over its content, so a file that fails adds nothing.
 */
#include "server/admin/world_building.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/log_sink.h"
#include "platform/random.h"
#include "server/admin/live_edits.h"
#include "server/world/map/map_queries.h"
#include "server/world/map/sector_grid.h"
#include "server/world/map/tile_data.h"
#include "server/world/objects/base_object.h"

namespace world_building {

namespace {

// The brush presses the ground to this height, and the -15 entries of the coast and smoothing
// tables stand for the same level. The three have to change together, or the tables no longer
// match what was drawn.
constexpr int kLoweredAltitude = -15;
constexpr int kWaterAltitude = -5;
constexpr int kDefaultBrushRadius = 4;
constexpr int kSplineSteps = 16;  // the spline step 0.0625
// The joining pass covers 15 cells to each side of a roof vertex, a square of 31 by 31.
constexpr int kJoinReach = 15;
// A sector bit set by the brush and cleared by PlaceCoastTiles, so each polygon's coast pass
// handles just the sectors touched since the last one.
constexpr u8 kCoastPending = 0x20;
// Set together with the coast bit but kept until FinishPolygons, which handles the sectors of all
// polygons at once.
constexpr u8 kSmoothPending = 0x40;
// Bounds that keep a drawing's work in proportion to a map: a wall run or a roof spans at most
// kMaxSpan cells, a point lies within kMaxCoordinate of the anchor, a brush is at most
// kMaxBrushRadius wide.
constexpr int kMaxSpan = 512;
constexpr double kMaxCoordinate = 16384;
constexpr int kMaxBrushRadius = 32;
constexpr size_t kPackedNameBytes = kNameBytes;

// One row of a word table. Searches run until the row whose word is null, so new words must stand
// before it.
struct WordKind {
    const char* word;
    int kind;
};

// The member words of each set type that names them; the last entry is the "other" number.
constexpr WordKind kWallWords[] = {{"NS(/)", 0},    {"EW(\\)", 1},      {"N_Corner", 2},
                                   {"S_Corner", 7}, {"Roof_Bit_1", 10}, {"Roof_Bit_2", 11},
                                   {nullptr, 12}};
constexpr WordKind kRoofWords[] = {{"Piece_1", 0}, {"Piece_2", 1}, {"Piece_3", 2},  {"Piece_4", 3},
                                   {"Piece_5", 4}, {"Piece_6", 5}, {"Piece_7", 6},  {"Piece_8", 7},
                                   {"SW_Join", 8}, {"NE_Join", 9}, {"NW_Join", 10}, {"SE_Join", 11},
                                   {"X_Join", 12}, {"N_T", 13},    {"S_T", 14},     {"W_T", 15},
                                   {"E_T", 16},    {nullptr, 17}};
constexpr WordKind kCoastWords[] = {
    {"Bank_TL-BR", 0},        {"Bank_TR-BL", 1},         {"Bank_T-B", 2},
    {"Edge_TL-Bank_BR_1", 3}, {"Edge_TL-Bank_BR_2", 4},  {"Edge_TR-Bank_BL_1", 5},
    {"Edge_TR-Bank_BL_2", 6}, {"Edge_BL-Bank_TR_1", 7},  {"Edge_BL-Bank_TR_2", 8},
    {"Edge_BR-Bank_TL_1", 9}, {"Edge_BR-Bank_TL_2", 10}, {"Edge_T-Bank_B", 11},
    {"Edge_L-Bank_R", 12},    {"Edge_R-Bank_L", 13},     {"Edge_B-Bank_T", 14},
    {"Ravine_Width", 15},     {"Ravine_Floor_Tile", 16}, {nullptr, 17}};
constexpr WordKind kTransitionWords[] = {
    {"Tile_1", 0},          {"Tile_2", 1},        {"2_Corner_Top", 2}, {"2_Corner_Right", 3},
    {"2_Corner_Bottom", 4}, {"2_Corner_Left", 5}, {"1_Corner_Top", 6}, {"1_Corner_Right", 7},
    {"1_Corner_Bottom", 8}, {"1_Corner_Left", 9}, {"2_TR-1_BL", 10},   {"1_TL-2_BR", 11},
    {"1_TR-2_BL", 12},      {"2_TL-1_BR", 13},    {nullptr, 14}};

// The position in this list is the type number that SetTypeOfWord returns, so the order must stay
// as it is.
constexpr const char* kSetTypeWords[] = {"WALL", "HOUSE",    "TREE",      "TERRAIN",
                                         "ROOF", "FLATROOF", "COASTLINE", "TRANSITION"};

// Null means that the set type has no named members; both callers have an answer of their own for
// that.
const WordKind* MemberWords(int setType) {
    switch (setType) {
        case kWallSet:
            return kWallWords;
        case kRoofSet:
            return kRoofWords;
        case kCoastlineSet:
            return kCoastWords;
        case kTransitionSet:
            return kTransitionWords;
        default:
            return nullptr;
    }
}

// Coast records: first kind, second kind (counted from 1), four corner heights.
struct CoastRecord {
    // The two kinds are alternatives for the same corner pattern. PlaceCoastTiles subtracts 1
    // before it looks up the tile.
    int first, second;
    int corners[4];
};
// The first row whose corners match is used. Corners {0, -15, -15, 0}, for example, give kind 4 or
// 5, that is entry 3 or 4 of the tile list.
constexpr CoastRecord kCoast[] = {
    {1, 1, {-15, -15, -15, 0}},    {2, 2, {-15, 0, -15, -15}}, {3, 3, {0, -15, -15, -15}},
    {3, 3, {-15, -15, 0, -15}},    {4, 5, {0, -15, -15, 0}},   {6, 7, {0, 0, -15, -15}},
    {8, 9, {-15, -15, 0, 0}},      {10, 11, {-15, 0, 0, -15}}, {12, 12, {0, 0, -15, 0}},
    {13, 13, {0, -15, 0, 0}},      {14, 14, {0, 0, 0, -15}},   {15, 15, {-15, 0, 0, 0}},
    {17, 17, {-15, -15, -15, -15}}};

// Smoothing records: four corner heights, four new heights, the jitter range.
struct SmoothRecord {
    // The corners are matched with some tolerance, and the heights are what the corner points get
    // instead. The range is how far JitterHeight may move such a height up or down.
    int corners[4];
    int heights[4];
    int range;
};
constexpr SmoothRecord kSmooth[] = {
    {{-15, 0, 0, 0}, {-15, -3, 2, -3}, 1},     {{0, 0, -15, -15}, {-1, -1, -15, -15}, 4},
    {{0, -15, -15, 0}, {-1, -15, -15, -1}, 4}, {{-15, -15, 0, 0}, {-15, -15, -1, -1}, 2},
    {{-15, 0, 0, -15}, {-15, -1, -1, -15}, 2}, {{0, -15, 0, 0}, {-2, -15, 0, 0}, 1},
    {{0, 0, 0, -15}, {-2, 0, 0, -15}, 1},      {{0, 0, -15, 0}, {1, -1, -15, -1}, 4}};

// The corner points of a cell in the order the tables use.
constexpr int kCornerDx[4] = {0, 1, 1, 0};
constexpr int kCornerDy[4] = {0, 0, 1, 1};

// Returns false in every case, so a caller can log, report and leave in one return statement. The
// error pointer may be null; the log line is written either way.
bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    GetLogSink().Log(0, 0, 0, "", "worldbuild", "error", why.c_str());
    return false;
}

// ---------------------------------------------------------------- readers

// The words of a text file, read as formatted reads read them.
class TextReader {
public:
    // Only a view is kept: the text must outlive the reader, and the words handed out point into
    // it.
    explicit TextReader(std::string_view text) : text_(text) {}
    // At the end of the text the word is empty and the answer false; that is how the other readers
    // notice a file that is cut short.
    bool Word(std::string_view& out) {
        while (at_ < text_.size() && IsSpace(text_[at_]))
            ++at_;
        const size_t start = at_;
        while (at_ < text_.size() && !IsSpace(text_[at_]))
            ++at_;
        out = text_.substr(start, at_ - start);
        return !out.empty();
    }
    // The word is consumed even when it is not the keyword. There is no way back, so callers treat
    // a false answer as the end of the file's reading.
    bool Expect(std::string_view keyword) {
        std::string_view w;
        return Word(w) && w == keyword;
    }
    // The whole word must be a number: "+12" is read as 12, while "12a" and a lone "-" fail. On
    // failure `out` keeps its old value.
    bool Int(int& out) {
        std::string_view w;
        if (!Word(w)) return false;
        size_t i = 0;
        const bool negative = w[0] == '-';
        if (w[0] == '-' || w[0] == '+') ++i;
        if (i == w.size()) return false;
        long long value = 0;
        for (; i < w.size(); ++i) {
            if (w[i] < '0' || w[i] > '9') return false;
            value = value * 10 + (w[i] - '0');
            // Testing after each digit keeps the value below about 21.5 billion, so the long long
            // cannot overflow however long the word is. The limit holds for the size without the
            // sign, so -2147483648 is refused too.
            if (value > 0x7FFFFFFFLL) return false;
        }
        out = static_cast<int>(negative ? -value : value);
        return true;
    }
    // A name word: at most 127 characters, '_' standing for a space.
    bool Name(std::string& out) {
        std::string_view w;
        if (!Word(w) || w.size() >= kNameBytes) return false;
        out.assign(w);
        std::replace(out.begin(), out.end(), '_', ' ');
        return true;
    }
    bool AtEnd() {
        while (at_ < text_.size() && IsSpace(text_[at_]))
            ++at_;
        return at_ >= text_.size();
    }

private:
    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    std::string_view text_;
    size_t at_ = 0;
};

// Little-endian fields of a packed file, bounded by its bytes.
class PackedReader {
public:
    // Like the text reader, this keeps a view, so the bytes must outlive it.
    explicit PackedReader(std::string_view bytes) : bytes_(bytes) {}
    // The position moves only by amounts already checked against this, so the subtraction cannot
    // go below zero.
    size_t Left() const { return bytes_.size() - at_; }
    bool U16(u32& out) { return Number(2, out); }
    bool U32(u32& out) { return Number(4, out); }
    // A NUL-padded 128-byte name; one without a NUL inside is refused.
    bool Name(std::string& out) {
        if (Left() < kPackedNameBytes) return false;
        const std::string_view field = bytes_.substr(at_, kPackedNameBytes);
        // The position moves past the whole field before the terminator is looked for, and what
        // follows the terminator is ignored.
        at_ += kPackedNameBytes;
        const size_t end = field.find('\0');
        if (end == std::string_view::npos) return false;
        out.assign(field.substr(0, end));
        return true;
    }

private:
    // Bytes 34 12 (hex) give 0x1234. The cast to u8 keeps a byte of 0x80 or more from being
    // sign-extended over the higher bits. With too few bytes left, neither `out` nor the position
    // changes.
    bool Number(int n, u32& out) {
        if (Left() < static_cast<size_t>(n)) return false;
        out = 0;
        for (int i = 0; i < n; ++i)
            out |= static_cast<u32>(static_cast<u8>(bytes_[at_ + static_cast<size_t>(i)]))
                   << (8 * i);
        at_ += static_cast<size_t>(n);
        return true;
    }
    std::string_view bytes_;
    size_t at_ = 0;
};

// ---------------------------------------------------------------- the map

TerrainEntry* Cell(int x, int y) {
    return g_sectorGrid.TerrainAt(x, y);
}

// A cell off the map reads as tile 0, the same as a cell that holds tile 0. Callers that go on to
// write rely on SetTile to drop the position.
int TileAt(int x, int y) {
    const TerrainEntry* e = Cell(x, y);
    return e ? e->tile : 0;
}

bool IsTile(int tile) {
    return tile >= 0 && tile < kTileCount;
}

// A tile outside the tile data (a set's member may name any number) is not set.
void SetTile(int x, int y, int tile) {
    // Positions off the map are dropped here, so the drawing code can run over the edge without
    // clipping. kKeepTerrainValue leaves the altitude alone.
    if (g_sectorGrid.Contains(x, y) && IsTile(tile))
        SetTerrainCell(nullptr, x, y, tile, kKeepTerrainValue);
}

void SetAltitude(int x, int y, int z) {
    // The counterpart of SetTile: the height changes and the tile stays.
    if (g_sectorGrid.Contains(x, y)) SetTerrainCell(nullptr, x, y, kKeepTerrainValue, z);
}

// The static placed, or null when there is none to place (off the map, no such tile).
CStaticObject* PlaceStaticAt(int x, int y, int z, int tile, u16 hue) {
    if (!g_sectorGrid.Contains(x, y) || !IsTile(tile) || z < -128 || z > 127) return nullptr;
    CStaticObject* s = CStaticObject::Acquire();
    if (!s) return nullptr;
    s->SetType(tile);
    s->SetHue(hue);
    s->PlaceInWorld(Location(x, y, z));
    return s;
}

// The raise is counted from the ground of the piece's own cell, so a wall on a slope follows the
// ground piece by piece.
CStaticObject* PlaceStaticAboveTerrain(int x, int y, int raise, int tile, u16 hue) {
    const TerrainEntry* e = Cell(x, y);
    return e ? PlaceStaticAt(x, y, e->z + raise, tile, hue) : nullptr;
}

// The sector lists the statics of all its cells, so the position is filtered here. The result is a
// copy of the pointers, which lets a caller release statics while it walks the list.
std::vector<CStaticObject*> StaticsAt(int x, int y) {
    std::vector<CStaticObject*> out;
    const SectorCell* cell = g_sectorGrid.CellAt(x, y);
    for (CStaticObject* s = cell ? cell->statics : nullptr; s; s = s->next)
        if (s->GetLocation().x == x && s->GetLocation().y == y) out.push_back(s);
    return out;
}

// No kind-3 or kind-7 piece of the set at the cell (outside the grid: free).
bool IsFreeOfRoofPieces(int x, int y, const TerrainSet& roof) {
    if (!g_sectorGrid.Contains(x, y)) return true;
    for (const CStaticObject* s : StaticsAt(x, y))
        if (roof.IsKind3Or7Tile(s->GetType())) return false;
    return true;
}

bool PointsOnAMap(std::vector<Polygon>& polygons, std::string* error) {
    for (size_t i = 0; i < polygons.size(); ++i)
        for (const PolygonPoint& p : polygons[i].points)
            if (std::fabs(p.x) > kMaxCoordinate || std::fabs(p.y) > kMaxCoordinate) {
                // One bad point discards all polygons, so a caller cannot draw part of a refused
                // file.
                polygons.clear();
                return Fail(error, "polygons: a point of polygon " + std::to_string(i + 1) +
                                       " lies off any map");
            }
    return true;
}

bool AllFourTilesTextured(int x, int y) {
    // A corner point is shared by the four cells around it: the one to the north-west, the north,
    // the west and the cell itself. A single one off the map or without a texture makes the answer
    // false.
    for (const auto& [dx, dy] : {std::pair{-1, -1}, {0, -1}, {-1, 0}, {0, 0}}) {
        if (!g_sectorGrid.Contains(x + dx, y + dy)) return false;
        if (GetTileData().Land(TileAt(x + dx, y + dy)).texture == 0) return false;
    }
    return true;
}

int JitterHeight(int value, int range) {
    // Ground level and the lowered level stay exact; other heights get a random shift. Value -3
    // with range 1 takes an offset of 0, 1 or 2 and ends at -4, -3 or -2.
    if (value == 0 || value == kLoweredAltitude) return value;
    const int offset = platform::Rand() % (2 * range + 1);
    return value + offset - range;
}

}  // namespace

// ---------------------------------------------------------------- sets

std::string MemberWordOfKind(int setType, int kind) {
    const WordKind* words = MemberWords(setType);
    // The loop does not run for a set type without words, so such a type gets "Other", as does a
    // number that is not in the table.
    for (const WordKind* w = words; w && w->word; ++w)
        if (w->kind == kind) return w->word;
    return "Other";
}

std::string SetTypeWord(int type) {
    return type >= 0 && type < 8 ? kSetTypeWords[type] : "OTHER";
}

int SetTypeOfWord(std::string_view word) {
    // The word must match in case as well: "WALL" gives 0, while "wall" gives kUnknownSet.
    for (int i = 0; i < 8; ++i)
        if (word == kSetTypeWords[i]) return i;
    return kUnknownSet;
}

// Has three outcomes: 0 for a set type without words, the listed number for a known word, and the
// closing row's number for an unknown one. In a roof set "SW_Join" gives 8 and "Piece_9" gives 17.
int MemberKindOfWord(int setType, std::string_view word) {
    const WordKind* w = MemberWords(setType);
    if (!w) return 0;
    for (; w->word; ++w)
        if (word == w->word) return w->kind;
    return w->kind;
}

bool TerrainSet::HasMember(int kind, int tile) const {
    return std::any_of(members.begin(), members.end(),
                       [&](const SetMember& m) { return m.kind == kind && m.tile == tile; });
}

// These are the six kinds BuildRoof lays from a roof set. The join kinds from 8 up are left out,
// so a join already placed is not taken for a piece when a neighbouring vertex's square covers the
// same cell again.
bool TerrainSet::IsRoofPieceTile(int tile) const {
    for (const int kind : {1, 2, 3, 5, 6, 7})
        if (HasMember(kind, tile)) return true;
    return false;
}

bool TerrainSet::IsKind3Or7Tile(int tile) const {
    return HasMember(3, tile) || HasMember(7, tile);
}

// The first member with the tile decides. The 0 for an unknown tile is also a real kind, so ask
// only about tiles known to belong to the set, as JoinRoofPieces does.
int TerrainSet::KindOfTile(int tile) const {
    for (const SetMember& m : members)
        if (m.tile == tile) return m.kind;
    return 0;
}

// Counts the members of the kind, then walks to the chosen one: with three of them and pick 1, the
// second is returned. Null means there is none, and no random number is used up then. The pointer
// leads into the set and is valid only while its members stay unchanged.
const SetMember* TerrainSet::RandomMemberOfKind(int kind) const {
    const int count = static_cast<int>(std::count_if(
        members.begin(), members.end(), [&](const SetMember& m) { return m.kind == kind; }));
    if (count == 0) return nullptr;
    int pick = platform::Rand() % count;
    for (const SetMember& m : members)
        if (m.kind == kind && pick-- == 0) return &m;
    return nullptr;
}

// Null for an index out of range. A name that was not found comes back as such an index from
// SetIndexByName.
const TerrainSet* WorldBuilder::SetByIndex(int index) const {
    return index >= 0 && index < static_cast<int>(sets_.size()) ? &sets_[static_cast<size_t>(index)]
                                                                : nullptr;
}

// An unknown name gives the number of sets, one past the last, which SetByIndex answers with null.
// Read the sets before the files that name them, since a set read later would take that index.
int WorldBuilder::SetIndexByName(std::string_view name) const {
    for (size_t i = 0; i < sets_.size(); ++i)
        if (sets_[i].name == name) return static_cast<int>(i);
    return static_cast<int>(sets_.size());
}

// With two sets of the same type and colour the one read first is used.
const TerrainSet* WorldBuilder::FindSetByTypeAndColour(int type, int colour) const {
    for (const TerrainSet& s : sets_)
        if (s.type == type && s.colour == colour) return &s;
    return nullptr;
}

// Fills a local list and appends it to sets_ only at the end, so a malformed file leaves the sets
// as they were. Appending also keeps the indexes held by vertices and polygons valid when a second
// file is read.
bool WorldBuilder::ReadSets(std::string_view bytes, bool text, std::string* error) {
    std::vector<TerrainSet> read;
    if (text) {
        TextReader in(bytes);
        int count = 0;
        if (!in.Expect("NumSets") || !in.Int(count) || count < 0)
            return Fail(error, "terrain sets: no set count");
        for (int i = 0; i < count; ++i) {
            TerrainSet set;
            std::string_view typeWord;
            int colour = 0, hue = 0, members = 0;
            if (!in.Expect("Set") || !in.Name(set.name) || !in.Expect("Type") ||
                !in.Word(typeWord) || !in.Expect("Color") || !in.Int(colour) || !in.Expect("Hue") ||
                !in.Int(hue) || !in.Expect("Members") || !in.Int(members) || members < 0)
                return Fail(error, "terrain sets: set " + std::to_string(i + 1) + " of " +
                                       std::to_string(count) + " is missing or malformed");
            // The type must be known before the members are read, because their kind words are
            // looked up in the table of this type.
            set.type = SetTypeOfWord(typeWord);
            set.colour = static_cast<u16>(colour);
            set.hue = static_cast<u16>(hue);
            for (int m = 0; m < members; ++m) {
                SetMember member;
                std::string_view kindWord;
                if (!in.Expect("Name") || !in.Name(member.name) || !in.Expect("Type") ||
                    !in.Word(kindWord) || !in.Expect("Tile") || !in.Int(member.tile))
                    return Fail(error, "terrain sets: member " + std::to_string(m + 1) +
                                           " of set \"" + set.name + "\" is missing or malformed");
                member.kind = MemberKindOfWord(set.type, kindWord);
                // Inserting at the front reverses the file's order. KindOfTile takes the first
                // match, so for a tile listed twice the later line in the file decides.
                set.members.insert(set.members.begin(), std::move(member));
            }
            read.push_back(std::move(set));
        }
    } else {
        PackedReader in(bytes);
        u32 count = 0;
        if (!in.U32(count)) return Fail(error, "terrain sets: no set count");
        constexpr size_t kSetBytes = 4 + 2 + 2 + kPackedNameBytes + 4;
        constexpr size_t kMemberBytes = 4 + 4 + kPackedNameBytes;
        // Dividing the bytes left avoids the overflow that multiplying a huge count could cause. A
        // set takes at least 140 bytes, so 1400 bytes left admit at most 10 sets.
        if (count > in.Left() / kSetBytes)
            return Fail(error, "terrain sets: " + std::to_string(count) +
                                   " sets need more bytes than the file holds");
        for (u32 i = 0; i < count; ++i) {
            TerrainSet set;
            u32 type = 0, hue = 0, colour = 0, members = 0;
            // The packed form stores the hue before the colour, the reverse of the text form.
            if (!in.U32(type) || !in.U16(hue) || !in.U16(colour) || !in.Name(set.name) ||
                !in.U32(members))
                return Fail(error, "terrain sets: set " + std::to_string(i + 1) + " is cut short");
            // The same test for the 136 bytes of a member, made before the first one is read.
            if (members > in.Left() / kMemberBytes)
                return Fail(error, "terrain sets: set \"" + set.name + "\" counts " +
                                       std::to_string(members) + " members the file cannot hold");
            set.type = static_cast<int>(type);
            set.hue = static_cast<u16>(hue);
            set.colour = static_cast<u16>(colour);
            for (u32 m = 0; m < members; ++m) {
                SetMember member;
                u32 kind = 0, tile = 0;
                if (!in.U32(kind) || !in.U32(tile) || !in.Name(member.name))
                    return Fail(error,
                                "terrain sets: a member of \"" + set.name + "\" is malformed");
                member.kind = static_cast<int>(kind);
                member.tile = static_cast<int>(tile);
                set.members.insert(set.members.begin(), std::move(member));
            }
            read.push_back(std::move(set));
        }
    }
    // Reached only when the whole file has been read without an error.
    for (TerrainSet& s : read)
        sets_.push_back(std::move(s));
    return true;
}

bool WorldBuilder::ReadVertices(std::string_view bytes, int scale, bool text, std::string* error) {
    // The scale is a divisor below, so zero must not get through.
    if (scale <= 0) return Fail(error, "vertices: scale " + std::to_string(scale) + " refused");
    std::vector<Vertex> read;
    if (text) {
        TextReader in(bytes);
        int count = 0;
        if (!in.Expect("NumVertices") || !in.Int(count) || count < 0)
            return Fail(error, "vertices: no vertex count");
        for (int i = 0; i < count; ++i) {
            Vertex v;
            std::string setName;
            if (!in.Expect("Vertex") || !in.Int(v.id) || !in.Expect("Set") || !in.Name(setName) ||
                !in.Expect("xy") || !in.Int(v.x) || !in.Int(v.y) || !in.Expect("nswe") ||
                !in.Int(v.north) || !in.Int(v.south) || !in.Int(v.west) || !in.Int(v.east))
                return Fail(error, "vertices: vertex " + std::to_string(i + 1) + " of " +
                                       std::to_string(count) + " is missing or malformed");
            // The text form is held to 0 to 65535, the range the 16-bit fields of the packed form
            // can express.
            if (v.x < 0 || v.x > 0xFFFF || v.y < 0 || v.y > 0xFFFF)
                return Fail(error,
                            "vertices: vertex " + std::to_string(v.id) + " lies off any map");
            v.set = SetIndexByName(setName);
            read.push_back(v);
        }
    } else {
        PackedReader in(bytes);
        u32 count = 0;
        if (!in.U32(count)) return Fail(error, "vertices: no vertex count");
        // A packed vertex is two u16 and six u32, 28 bytes. This test covers the whole loop, which
        // is why the reads inside it are not checked.
        if (count > in.Left() / 28)
            return Fail(error, "vertices: " + std::to_string(count) +
                                   " vertices need more bytes than the file holds");
        for (u32 i = 0; i < count; ++i) {
            u32 x = 0, y = 0, fields[6] = {};
            in.U16(x);
            in.U16(y);
            for (u32& f : fields)
                in.U32(f);
            // The braces fill Vertex in the order its fields are declared, so that order has to
            // stay equal to the order in the file.
            read.push_back(Vertex{static_cast<int>(x), static_cast<int>(y),
                                  static_cast<int>(fields[0]), static_cast<int>(fields[1]),
                                  static_cast<int>(fields[2]), static_cast<int>(fields[3]),
                                  static_cast<int>(fields[4]), static_cast<int>(fields[5])});
        }
    }
    for (Vertex& v : read) {
        // File coordinates count from 1 and are finer by the scale: 17 at scale 8 becomes 16 / 8 =
        // 2. The division drops the remainder.
        v.x = (v.x - 1) / scale;
        v.y = (v.y - 1) / scale;
        AddVertex(v);
    }
    return true;
}

bool WorldBuilder::ReadPolygons(std::string_view bytes, int scale, bool text,
                                std::vector<Polygon>& out, std::string* error) const {
    if (scale <= 0) return Fail(error, "polygons: scale " + std::to_string(scale) + " refused");
    // Emptied first, so a failed read does not leave polygons from an earlier call in the list.
    out.clear();
    // Held as a double so that polygon points keep their fraction: 4 at scale 2 becomes 1.5, where
    // vertices are cut to whole cells.
    const double s = scale;
    if (text) {
        TextReader in(bytes);
        int count = 0;
        if (!in.Expect("NumPolies") || !in.Int(count) || count < 0)
            return Fail(error, "polygons: no polygon count");
        for (int i = 0; i < count; ++i) {
            Polygon p;
            int closed = 0, points = 0;
            if (!in.Expect("Closed") || !in.Int(closed) || !in.Expect("NumPoints") ||
                !in.Int(points) || points < 0)
                return Fail(error, "polygons: polygon " + std::to_string(i + 1) + " of " +
                                       std::to_string(count) + " is missing or malformed");
            p.closed = closed != 0;
            for (int k = 0; k < points; ++k) {
                int x = 0, y = 0;
                std::string setName;
                // The three keywords stand together before the three values, as in "x y set 10 20
                // Name".
                if (!in.Expect("x") || !in.Expect("y") || !in.Expect("set") || !in.Int(x) ||
                    !in.Int(y) || !in.Name(setName))
                    return Fail(error, "polygons: point " + std::to_string(k + 1) + " of polygon " +
                                           std::to_string(i + 1) + " is malformed");
                // Points are put in front, so the polygon runs from the file's last point to its
                // first. DrawPolygon takes the set from the front, which is therefore the one
                // named by the file's last point.
                p.points.insert(p.points.begin(),
                                PolygonPoint{(x - 1) / s, (y - 1) / s, SetIndexByName(setName)});
            }
            out.push_back(std::move(p));
        }
        return PointsOnAMap(out, error);
    }
    PackedReader in(bytes);
    u32 count = 0;
    if (!in.U32(count)) return Fail(error, "polygons: no polygon count");
    // Each polygon begins with two u32, so it needs at least 8 bytes even without points.
    if (count > in.Left() / 8)
        return Fail(error, "polygons: " + std::to_string(count) +
                               " polygons need more bytes than the file holds");
    for (u32 i = 0; i < count; ++i) {
        u32 points = 0, closed = 0;
        if (!in.U32(points) || !in.U32(closed))
            return Fail(error, "polygons: polygon " + std::to_string(i + 1) + " is cut short");
        // A point takes 12 bytes; after this test the three reads in the loop cannot run short.
        if (points > in.Left() / 12)
            return Fail(error, "polygons: polygon " + std::to_string(i + 1) + " counts " +
                                   std::to_string(points) + " points the file cannot hold");
        Polygon p;
        p.closed = closed != 0;
        for (u32 k = 0; k < points; ++k) {
            u32 x = 0, y = 0, set = 0;
            in.U32(x);
            in.U32(y);
            in.U32(set);
            // The words are read as signed, so a point may lie west or north of the anchor.
            // Turning them into doubles before subtracting 1 keeps the lowest value from
            // overflowing.
            p.points.insert(p.points.begin(),
                            PolygonPoint{(static_cast<double>(static_cast<s32>(x)) - 1) / s,
                                         (static_cast<double>(static_cast<s32>(y)) - 1) / s,
                                         static_cast<int>(set)});
        }
        out.push_back(std::move(p));
    }
    return PointsOnAMap(out, error);
}

bool WorldBuilder::ReadAndDrawPolygons(std::string_view bytes, int scale, Anchor anchor, bool text,
                                       std::string* error) {
    std::vector<Polygon> polygons;
    // A file that fails is refused before the first stroke, so the map stays untouched.
    if (!ReadPolygons(bytes, scale, text, polygons, error)) return false;
    for (const Polygon& p : polygons)
        DrawPolygon(p, anchor);
    // Runs once after all polygons, because filling and smoothing look at neighbouring cells,
    // which a later polygon could still change.
    FinishPolygons();
    return true;
}

// ---------------------------------------------------------------- the vertex graph

const Vertex* WorldBuilder::FindVertex(int id) const {
    // An id of 0 in a link means that there is no neighbour on that side, so it is not searched
    // for.
    if (id == 0) return nullptr;
    for (const Vertex& v : vertices_)
        if (v.id == id) return &v;
    return nullptr;
}

// Completes the links and then checks them. A link given on one side only is enough, since the
// first loop writes the way back into the neighbour. The second loop demands a known set, links
// that agree in both directions and neighbours that lie straight in the named direction. The house
// builders count on those straight runs. A link to an id that does not exist is passed over, and
// the builders treat it as no neighbour.
bool WorldBuilder::CheckVertexGraph() {
    for (const Vertex& v : vertices_) {
        const auto mirror = [&](int id, int Vertex::*back) {
            // When two vertices name the same neighbour on the same side, the later one overwrites
            // the link back, and the check below then refuses the earlier one.
            for (Vertex& n : vertices_)
                if (id != 0 && n.id == id) {
                    n.*back = v.id;
                    break;
                }
        };
        mirror(v.north, &Vertex::south);
        mirror(v.south, &Vertex::north);
        mirror(v.west, &Vertex::east);
        mirror(v.east, &Vertex::west);
    }
    for (const Vertex& v : vertices_) {
        if (!SetByIndex(v.set)) return false;
        const Vertex* n = FindVertex(v.north);
        const Vertex* s = FindVertex(v.south);
        const Vertex* w = FindVertex(v.west);
        const Vertex* e = FindVertex(v.east);
        // North means the same x and a smaller y; the other three follow the same pattern.
        if (n && (n->south != v.id || n->x != v.x || n->y >= v.y)) return false;
        if (s && (s->north != v.id || s->x != v.x || s->y <= v.y)) return false;
        if (w && (w->east != v.id || w->y != v.y || w->x >= v.x)) return false;
        if (e && (e->west != v.id || e->y != v.y || e->x <= v.x)) return false;
    }
    return true;
}

// ---------------------------------------------------------------- houses

bool WorldBuilder::BuildWalls(const Vertex& v, const TerrainSet& wall, Anchor anchor,
                              std::vector<CStaticObject*>& placed, std::string* error) {
    // Lays one random piece of the kind at ground level. A set that lacks the kind is an error,
    // while a position where nothing can be placed is just skipped. Pieces placed are recorded, so
    // BuildHouses can take them back.
    const auto place = [&](int x, int y, int kind) {
        const SetMember* m = wall.RandomMemberOfKind(kind);
        if (!m)
            return Fail(error, "houses: wall set \"" + wall.name + "\" has no member of kind " +
                                   std::to_string(kind));
        if (CStaticObject* s = PlaceStaticAboveTerrain(x + anchor.x, y + anchor.y, 0, m->tile,
                                                       wall.hue))
            placed.push_back(s);
        return true;
    };
    const Vertex* north = FindVertex(v.north);
    const Vertex* south = FindVertex(v.south);
    const Vertex* west = FindVertex(v.west);
    const Vertex* east = FindVertex(v.east);
    if ((south && south->y - v.y > kMaxSpan) || (east && east->x - v.x > kMaxSpan))
        return Fail(error, "houses: vertex " + std::to_string(v.id) + " spans more than " +
                               std::to_string(kMaxSpan) + " cells");
    // Only the runs to the south and east are laid, so a run between two vertices is built once,
    // from its north or west end. The end cells are left to the corner pieces: vertices at y = 10
    // and y = 14 give wall cells 11, 12 and 13.
    for (int y = v.y + 1; south && y < south->y; ++y)
        if (!place(v.x, y, 0)) return false;
    for (int x = v.x + 1; east && x < east->x; ++x)
        if (!place(x, v.y, 1)) return false;
    // The vertex's own piece depends on its neighbours: 2 without north and west, 7 with both, 1
    // with west and south. In what remains, 1 goes to a vertex with neither north nor south and 0
    // to the others, such as one linked only north and east.
    int corner = 0;
    if (!north && !west) {
        corner = 2;
    } else if (north && west) {
        corner = 7;
    } else if (west && south) {
        corner = 1;
    } else {
        corner = !north && !south ? 1 : 0;
    }
    return place(v.x, v.y, corner);
}

// Lays the roof between a roof vertex and its neighbour to the south or east. It first finds the
// wall run that crosses the roof's axis, since that run gives the width and the base height. Then
// it lays roof rows from both edges inward, a step higher each time, and fills the wall's end
// below them. One body serves both directions: along, across and span swap the axes.
bool WorldBuilder::BuildRoof(const Vertex& roofVertex, const Vertex& far, bool southward,
                             Anchor anchor, std::vector<CStaticObject*>& placed,
                             std::string* error) {
    // Along: the axis the roof runs (y for a southward roof); across: the wall's axis.
    const auto along = [&](const Vertex& v) { return southward ? v.y : v.x; };
    const auto across = [&](const Vertex& v) { return southward ? v.x : v.y; };
    const auto span = [&](const Vertex& w) -> const Vertex* {
        return FindVertex(southward ? w.east : w.south);
    };
    const Vertex* wall = nullptr;
    const Vertex* wallEnd = nullptr;
    // The wall at the far end is tried first and the one at the near end only if there is none.
    for (const Vertex* row : {&far, &roofVertex}) {
        for (const Vertex& w : vertices_) {
            const TerrainSet* set = SetByIndex(w.set);
            const Vertex* end = span(w);
            if (!set || set->type != kWallSet || !end || along(w) != along(*row)) continue;
            // The run must enclose the roof vertex strictly; a wall that merely ends level with it
            // does not count.
            if (across(w) < across(*row) && across(*row) < across(*end)) {
                wall = &w;
                wallEnd = end;
                break;
            }
        }
        if (wall) break;
    }
    if (!wall) return true;  // no wall under it: no roof
    const TerrainSet& wallSet = *SetByIndex(wall->set);
    const TerrainSet& roof = *SetByIndex(roofVertex.set);
    // This piece is chosen only for its height, which is where the roof starts above the ground.
    const SetMember* base = wallSet.RandomMemberOfKind(0);
    if (!base) return Fail(error, "houses: wall set \"" + wallSet.name + "\" has no NS piece");
    const int baseHeight = GetTileData().Static(base->tile).height;
    // d is the low end of the wall run, c its high end, and row the line on which the run lies.
    const int d = across(*wall), c = across(*wallEnd), row = along(*wall);
    if (c - d > kMaxSpan || along(far) - along(roofVertex) > kMaxSpan)
        return Fail(error, "houses: the roof of vertex " + std::to_string(roofVertex.id) +
                               " spans more than " + std::to_string(kMaxSpan) + " cells");
    // The number of roof rows on each side. A run from d = 10 to c = 15 is 6 cells wide and gives
    // 3 rows per side; one to c = 14 is 5 wide and gives 2 rows per side and a ridge.
    const int count = (c - d + 1) / 2;
    const int bitKind = southward ? 10 : 11;
    const int firstKind = southward ? 1 : 5, secondKind = southward ? 2 : 6;
    const int oddKind = southward ? 3 : 7;
    // A piece at (across a, along b) of the roof's axes.
    const auto place = [&](int a, int b, int raise, const TerrainSet& set, int kind) -> bool {
        const SetMember* m = set.RandomMemberOfKind(kind);
        if (!m)
            return Fail(error, "houses: set \"" + set.name + "\" has no member of kind " +
                                   std::to_string(kind));
        const int x = (southward ? a : b) + anchor.x, y = (southward ? b : a) + anchor.y;
        if (CStaticObject* s = PlaceStaticAboveTerrain(x, y, raise, m->tile, set.hue))
            placed.push_back(s);
        return true;
    };
    // Each round moves one cell inward and 3 units up. With d = 10 and c = 15, rows lie at 16 and
    // 11, then 15 and 12, then 14 and 13. The roof is shifted by one cell against the walls on
    // both axes.
    for (int i = 0; i < count; ++i) {
        // Stacks the wall pieces that close the end under this row: none in round 0, one in round
        // 1, two in round 2, each 3 units above the last.
        for (int j = 0; j < i; ++j)
            if (!place(c - i, row, baseHeight + 3 * j, wallSet, bitKind) ||
                !place(d + i, row, baseHeight + 3 * j, wallSet, bitKind))
                return false;
        for (int b = along(roofVertex) + 1; b <= along(far) + 1; ++b)
            if (!place(c - i + 1, b, baseHeight + 3 * i, roof, firstKind) ||
                !place(d + i + 1, b, baseHeight + 3 * i, roof, secondKind))
                return false;
    }
    // An odd width leaves one line in the middle. It gets a full stack of wall pieces at the end
    // and a single ridge row on top: for d = 10 and c = 14 the stack stands at 12 and the ridge at
    // 13.
    if ((c - d + 1) % 2 != 0) {
        for (int i = 0; i < count; ++i)
            if (!place(c - count, row, baseHeight + 3 * i, wallSet, bitKind)) return false;
        for (int b = along(roofVertex) + 1; b <= along(far) + 1; ++b)
            if (!place(d + count + 1, b, baseHeight + 3 * count, roof, oddKind)) return false;
    }
    return true;
}

// Clears up a cell where roofs overlap. Lower pieces are removed, and if exactly two remain at the
// top height they are replaced by the join piece that fits their kinds. A cell with fewer than two
// pieces is left alone.
void WorldBuilder::JoinRoofPieces(int x, int y, const TerrainSet& roof) {
    std::vector<CStaticObject*> pieces;
    for (CStaticObject* s : StaticsAt(x, y))
        if (roof.IsRoofPieceTile(s->GetType())) pieces.push_back(s);
    if (pieces.size() < 2) return;
    int top = pieces.front()->GetLocation().z;
    for (const CStaticObject* s : pieces)
        top = std::max(top, static_cast<int>(s->GetLocation().z));
    std::vector<CStaticObject*> highest;
    for (CStaticObject* s : pieces) {
        // Lower pieces go even when no join follows, since the higher roof covers them.
        if (s->GetLocation().z < top) {
            s->Release();
        } else {
            highest.push_back(s);
        }
    }
    if (highest.size() != 2) return;
    const int a = roof.KindOfTile(highest[0]->GetType());
    const int b = roof.KindOfTile(highest[1]->GetType());
    // Compares the two kinds in either order, because the sector's list does not say which roof
    // was laid first.
    const auto pair = [&](int p, int q) { return (a == p && b == q) || (a == q && b == p); };
    int join = -1;
    // Kinds 1 and 2 are the two sides of a southward roof, 5 and 6 those of an eastward one, and 3
    // and 7 the ridges. Each pairing of one side from each roof has its own join.
    if (pair(1, 5)) join = 11;
    if (pair(1, 6)) join = 9;
    if (pair(5, 2)) join = 8;
    if (pair(2, 6)) join = 10;
    if (pair(3, 7)) {
        join = 12;
        // Two ridges cross here. Join 12 is for ridges that go on in all four directions;
        // otherwise the first open side decides, tried in the order south, north, east, west.
        if (IsFreeOfRoofPieces(x, y + 1, roof)) {
            join = 13;
        } else if (IsFreeOfRoofPieces(x, y - 1, roof)) {
            join = 14;
        } else if (IsFreeOfRoofPieces(x + 1, y, roof)) {
            join = 15;
        } else if (IsFreeOfRoofPieces(x - 1, y, roof)) {
            join = 16;
        }
    }
    const SetMember* piece = join >= 0 ? roof.RandomMemberOfKind(join) : nullptr;
    if (!piece) return;  // no join for these two: both stay
    highest[0]->Release();
    highest[1]->Release();
    PlaceStaticAt(x, y, top, piece->tile, roof.hue);
}

bool WorldBuilder::BuildHouses(Anchor anchor, std::string* error) {
    // A build that fails leaves nothing behind: the pieces it placed before the failure go
    // again (statics made in play are saved, so half a house would stay for good).
    std::vector<CStaticObject*> placed;
    const auto undo = [&placed] {
        // Releases the pieces in the reverse order of placing and returns false, so a failed step
        // can leave with a single statement.
        for (auto s = placed.rbegin(); s != placed.rend(); ++s)
            (*s)->Release();
        return false;
    };
    // Checked for all vertices before a piece is placed; the loops below use the result of
    // SetByIndex without a test.
    for (const Vertex& v : vertices_) {
        if (!SetByIndex(v.set))
            return Fail(error, "houses: vertex " + std::to_string(v.id) + " names no set");
    }
    for (const Vertex& v : vertices_) {
        const TerrainSet* set = SetByIndex(v.set);
        if (set->type == kWallSet && !BuildWalls(v, *set, anchor, placed, error)) return undo();
    }
    for (const Vertex& v : vertices_) {
        const TerrainSet* set = SetByIndex(v.set);
        if (set->type != kRoofSet) continue;
        // Only the links to the south and east are followed, so a roof between two vertices is
        // built once.
        if (const Vertex* s = FindVertex(v.south))
            if (!BuildRoof(v, *s, true, anchor, placed, error)) return undo();
        if (const Vertex* e = FindVertex(v.east))
            if (!BuildRoof(v, *e, false, anchor, placed, error)) return undo();
    }
    // Joining releases statics that `placed` still points to. It therefore has to come after the
    // last step that can fail: an undo after this point would release them twice.
    for (const Vertex& v : vertices_) {
        const TerrainSet* set = SetByIndex(v.set);
        if (set->type != kRoofSet) continue;
        for (int dy = -kJoinReach; dy <= kJoinReach; ++dy)
            for (int dx = -kJoinReach; dx <= kJoinReach; ++dx)
                JoinRoofPieces(v.x + dx + anchor.x, v.y + dy + anchor.y, *set);
    }
    return true;
}

// ---------------------------------------------------------------- polygons

void WorldBuilder::MarkSector(int x, int y, u8 bits) {
    const int sector = g_sectorGrid.CellIndexAt(x, y);
    if (sector < 0) return;
    // The flags are allocated at the first mark and start again from zero when the grid's cell
    // count has changed, since the old indexes would then name other sectors.
    if (sectorFlags_.size() != static_cast<size_t>(g_sectorGrid.GetCellCount()))
        sectorFlags_.assign(static_cast<size_t>(g_sectorGrid.GetCellCount()), 0);
    sectorFlags_[static_cast<size_t>(sector)] |= bits;
}

void WorldBuilder::StampBrush(int x, int y) {
    // Each stamp is recorded, even one that turns out to lie off the map.
    trace.stamps.emplace_back(x, y);
    const int r = brushRadius_;
    const int x0 = g_sectorGrid.GetX0(), y0 = g_sectorGrid.GetY0();
    if (x + r < x0 || y + r < y0 || x - r >= x0 + g_sectorGrid.GetWidth() ||
        y - r >= y0 + g_sectorGrid.GetHeight())
        return;  // the whole brush lies off the map
    for (int i = -r; i <= r; ++i)
        for (int j = -r; j <= r; ++j) {
            if (!g_sectorGrid.Contains(x + j, y + i)) continue;
            // The whole square is marked, not just the lowered disc, because cells beside the disc
            // share its corner points and may need new tiles as well.
            MarkSector(x + j, y + i, kCoastPending | kSmoothPending);
            // The edge itself is not lowered: with radius 4 the point (3, 2) at 3.6 goes down and
            // (4, 0) does not. Radius 0 lowers nothing, though the cell's sector is still marked.
            if (std::sqrt(static_cast<double>(j * j + i * i)) < r)
                SetAltitude(x + j, y + i, kLoweredAltitude);
        }
}

// Sets the pen down without stamping, so drawing begins with the first step of the next StrokeTo.
void WorldBuilder::StartStroke(double x, double y, Anchor anchor) {
    strokeX_ = static_cast<int>(x) + anchor.x;
    strokeY_ = static_cast<int>(y) + anchor.y;
}

void WorldBuilder::StrokeTo(double x, double y, Anchor anchor) {
    const int tx = static_cast<int>(x) + anchor.x, ty = static_cast<int>(y) + anchor.y;
    const int dx = tx - strokeX_, dy = ty - strokeY_;
    // The longer axis sets the number of steps, so two stamps in a row are at most one cell apart
    // on either axis. From (0, 0) to (4, 2) the stamps are (1, 0), (2, 1), (3, 1) and (4, 2).
    const int steps = std::max(std::abs(dx), std::abs(dy));
    if (steps == 0) {
        // A stroke that stays in its cell still stamps it once.
        StampBrush(tx, ty);
    } else {
        for (int i = 1; i <= steps; ++i)
            StampBrush(strokeX_ + dx * i / steps, strokeY_ + dy * i / steps);
    }
    strokeX_ = tx;
    strokeY_ = ty;
}

// Draws one segment of a uniform cubic B-spline as 16 short strokes. The curve is pulled towards
// the control points but need not pass through them. It ends at (p1 + 4 * p2 + p3) / 6, which is
// where the segment starting with p1 begins, so neighbouring segments meet without a gap.
void WorldBuilder::DrawSplineSegment(const PolygonPoint& p0, const PolygonPoint& p1,
                                     const PolygonPoint& p2, const PolygonPoint& p3,
                                     Anchor anchor) {
    ++trace.splineSegments;
    const auto coefficients = [](double q0, double q1, double q2, double q3, double(&k)[4]) {
        // The coefficients of t cubed, t squared, t and 1 for one axis. At t = 0 only the last is
        // left, and it equals the starting point used below.
        k[0] = (q3 - q0 + 3 * (q1 - q2)) / 6;
        k[1] = (q2 + q0 - 2 * q1) / 2;
        k[2] = (q2 - q0) / 2;
        k[3] = (4 * q1 + q0 + q2) / 6;
    };
    double kx[4], ky[4];
    coefficients(p0.x, p1.x, p2.x, p3.x, kx);
    coefficients(p0.y, p1.y, p2.y, p3.y, ky);
    StartStroke((p0.x + 4 * p1.x + p2.x) / 6, (p0.y + 4 * p1.y + p2.y) / 6, anchor);
    for (int step = 1; step <= kSplineSteps; ++step) {
        const double t = static_cast<double>(step) / kSplineSteps;
        StrokeTo(((kx[0] * t + kx[1]) * t + kx[2]) * t + kx[3],
                 ((ky[0] * t + ky[1]) * t + ky[2]) * t + ky[3], anchor);
    }
}

void WorldBuilder::DrawPolygon(const Polygon& polygon, Anchor anchor) {
    const std::vector<PolygonPoint>& p = polygon.points;
    if (p.empty()) return;
    // The first point's set serves the whole polygon; the sets of the other points are not used.
    const TerrainSet* set = SetByIndex(p.front().set);
    if (!set) return;
    // The member of kind 15 is no tile to lay: its number is the brush radius. It is clamped to 0
    // to 32, and 4 is used when the set has none.
    const SetMember* width = set->RandomMemberOfKind(15);
    brushRadius_ = width ? std::clamp(width->tile, 0, kMaxBrushRadius) : kDefaultBrushRadius;
    const size_t n = p.size();
    if (polygon.closed) {
        // The indexes wrap round, giving as many segments as points. With four points the last
        // segment uses points 3, 0, 1 and 2.
        for (size_t i = 0; i < n; ++i)
            DrawSplineSegment(p[i], p[(i + 1) % n], p[(i + 2) % n], p[(i + 3) % n], anchor);
    } else if (n > 3) {
        StartStroke((p[0].x + 4 * p[1].x + p[2].x) / 6, (p[0].y + 4 * p[1].y + p[2].y) / 6, anchor);
        // Five points give two segments. The curve stops short of the last point, so the stroke
        // after the loop runs straight on to it.
        for (size_t i = 0; i + 3 < n; ++i)
            DrawSplineSegment(p[i], p[i + 1], p[i + 2], p[i + 3], anchor);
        StrokeTo(p[n - 1].x, p[n - 1].y, anchor);
    } else {
        // Three points or fewer cannot supply the four a segment needs and are joined by straight
        // strokes. A single point stamps nothing, since StartStroke only sets the pen down.
        StartStroke(p[0].x, p[0].y, anchor);
        for (size_t i = 1; i < n; ++i) {
            ++trace.straightStrokes;
            StrokeTo(p[i].x, p[i].y, anchor);
        }
    }
    // Has to run before the next polygon, which may belong to another set: the marked sectors must
    // get the coast tiles of this one.
    PlaceCoastTiles(*set);
}

void WorldBuilder::PlaceCoastTiles(const TerrainSet& set) {
    int tiles[17];
    // One member per kind is drawn for the whole call, so a polygon uses the same tile for a kind
    // throughout. A kind without a member gives tile 0, and FinishPolygons later fills cells that
    // hold tile 0.
    for (int k = 0; k < 17; ++k) {
        const SetMember* m = set.RandomMemberOfKind(k);
        tiles[k] = m ? m->tile : 0;
    }
    for (size_t sector = 0; sector < sectorFlags_.size(); ++sector) {
        if (!(sectorFlags_[sector] & kCoastPending)) continue;
        sectorFlags_[sector] &= static_cast<u8>(~kCoastPending);
        int x0 = 0, y0 = 0;
        // The corner is the sector's first cell; a sector is 8 by 8 cells.
        g_sectorGrid.CellCorner(static_cast<int>(sector), x0, y0);
        for (int y = y0; y < y0 + 8; ++y)
            for (int x = x0; x < x0 + 8; ++x) {
                const int* h = g_worldMap.GetCornerHeights(x, y);
                for (const CoastRecord& r : kCoast) {
                    // The four heights must match exactly. A cell with other heights, such as
                    // untouched ground at 0, keeps its tile.
                    if (!std::equal(h, h + 4, r.corners)) continue;
                    // The second kind comes up once in four times, which varies the rows that name
                    // two kinds.
                    const int kind = platform::Rand() % 4 == 0 ? r.second : r.first;
                    SetTile(x, y, tiles[kind - 1]);
                    break;
                }
            }
    }
}

// Makes two sweeps over the sectors marked for smoothing. The first fills cells that hold tile 0
// by looking at their neighbours, the second adjusts corner heights. The mark is cleared only in
// the second, because the first needs it in all 25 of its rounds.
void WorldBuilder::FinishPolygons() {
    // Pattern n marks neighbours (0-8 row by row from the north-west, 4 the cell itself) that
    // must not be flat (patterns 0-11) or must hold a bank tile 80-87 (12-23); 24 marks none.
    static constexpr int kMarks[12][2] = {{1, 3},  {1, 5},  {5, 7},  {3, 7},  {1, -1}, {5, -1},
                                          {7, -1}, {3, -1}, {0, -1}, {2, -1}, {8, -1}, {6, -1}};
    const auto flat = [](int x, int y) {
        const int* h = g_worldMap.GetCornerHeights(x, y);
        return h[0] == h[1] && h[1] == h[2] && h[2] == h[3];
    };
    const auto matches = [&](int n, int x, int y) {
        if (n == 24) return true;
        for (const int position : kMarks[n % 12]) {
            if (position < 0) continue;
            // Turns a position into a neighbour: 5 gives column 2 and row 1, which is x + 1 and y,
            // the cell to the east.
            const int nx = x - 1 + position % 3, ny = y - 1 + position / 3;
            if (n < 12 && flat(nx, ny)) return false;
            if (n >= 12 && (TileAt(nx, ny) < 80 || TileAt(nx, ny) > 87)) return false;
        }
        return true;
    };
    // The pattern loop must stay outside the sector loop. Patterns 4 to 11 place tiles 80 to 87,
    // and patterns 12 to 23 look for those tiles next to a cell, so they must find them finished
    // in all sectors. A cell once filled is not touched again, and pattern 24 gives tile 100 to
    // whatever is left.
    for (int n = 0; n <= 24; ++n)
        for (size_t sector = 0; sector < sectorFlags_.size(); ++sector) {
            if (!(sectorFlags_[sector] & kSmoothPending)) continue;
            int x0 = 0, y0 = 0;
            g_sectorGrid.CellCorner(static_cast<int>(sector), x0, y0);
            for (int y = y0; y < y0 + 8; ++y)
                for (int x = x0; x < x0 + 8; ++x)
                    if (TileAt(x, y) == 0 && matches(n, x, y)) SetTile(x, y, 76 + n);
        }
    for (size_t sector = 0; sector < sectorFlags_.size(); ++sector) {
        if (!(sectorFlags_[sector] & kSmoothPending)) continue;
        sectorFlags_[sector] &= static_cast<u8>(~kSmoothPending);
        int x0 = 0, y0 = 0;
        g_sectorGrid.CellCorner(static_cast<int>(sector), x0, y0);
        for (int y = y0; y < y0 + 8; ++y)
            for (int x = x0; x < x0 + 8; ++x)
                for (const SmoothRecord& r : kSmooth) {
                    // Read again for each record, because a record applied just before may have
                    // moved these corners. There is no break, so several records can act on one
                    // cell.
                    const int* h = g_worldMap.GetCornerHeights(x, y);
                    bool near = true;
                    // Each corner may be up to 8 off, so -15 accepts -23 to -7 and 0 accepts -8 to
                    // 8. Heights already jittered for a neighbouring cell can therefore still
                    // match.
                    for (int k = 0; k < 4; ++k)
                        near = near && std::abs(h[k] - r.corners[k]) <= 8;
                    if (!near) continue;
                    for (int k = 0; k < 4; ++k) {
                        const int px = x + kCornerDx[k], py = y + kCornerDy[k];
                        // A corner point belongs to four cells, so it is moved only when all four
                        // are on the map and have a texture.
                        if (AllFourTilesTextured(px, py))
                            SetAltitude(px, py, JitterHeight(r.heights[k], r.range));
                    }
                }
    }
}

// ---------------------------------------------------------------- height and set maps

bool WorldBuilder::ImportHeightMap(std::string_view bytes, Anchor anchor, std::string*) {
    // The data is taken as a square of one byte per cell. The small addition keeps a root that
    // comes out just under a whole number from losing a row: 65536 bytes give 256. Bytes beyond
    // the square are ignored.
    const int side = static_cast<int>(std::sqrt(static_cast<double>(bytes.size()) + 0.01));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const u8 b = static_cast<u8>(bytes[static_cast<size_t>(y * side + x)]);
            // Byte 128 is altitude 0, and the full range runs from -128 to 127.
            SetAltitude(anchor.x + x, anchor.y + y, b - 128);
        }
    return true;
}

bool WorldBuilder::PaintFromSetMap(std::string_view bytes, int scale, Anchor anchor,
                                   std::string* error) {
    if (scale <= 0) return Fail(error, "set map: scale " + std::to_string(scale) + " refused");
    PackedReader in(bytes);
    u32 skipped = 0, width = 0, height = 0;
    // The header is three u16; the first is read only to get past it.
    if (!in.U16(skipped) || !in.U16(width) || !in.U16(height))
        return Fail(error, "set map: the header is cut short");
    // A colour takes two bytes. This test lets the loop read colours without checking each one.
    if (static_cast<size_t>(width) * height > in.Left() / 2)
        return Fail(error, "set map: " + std::to_string(width) + " x " + std::to_string(height) +
                               " colours need more bytes than the file holds");
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    for (int s = 0; s < h; ++s)
        for (int p = 0; p < w; ++p) {
            u32 colour = 0;
            // The colour is read before the scale test, because the reader has to advance over the
            // skipped ones too.
            in.U16(colour);
            if (p % scale != 0 || s % scale != 0) continue;
            // At scale 2 the columns 0, 2, 4 and 6 are used and land at x offsets 0, 1, 2 and 3.
            const int x = anchor.x + p / scale, y = anchor.y + s / scale;
            if (!g_sectorGrid.Contains(x, y)) continue;
            const TerrainSet* set = FindSetByTypeAndColour(kTerrainSet, static_cast<int>(colour));
            if (!set || set->members.empty()) continue;
            const int pick = platform::Rand() % static_cast<int>(set->members.size());
            const int tile = set->members[static_cast<size_t>(pick)].tile;
            // A member with tile 0 leaves the cell as it is.
            if (tile != 0) SetTile(x, y, tile);
        }
    // Each pass: for every cell, the first row of every TRANSITION set whose neighbours match.
    struct Row {
        // Two neighbours that share a side with the cell, then the diagonal one between them.
        int dx1, dy1, dx2, dy2, dx3, dy3;
        int kind;
    };
    static constexpr Row kCorners[4] = {{1, 0, 0, -1, 1, -1, 3},
                                        {1, 0, 0, 1, 1, 1, 4},
                                        {-1, 0, 0, 1, -1, 1, 5},
                                        {-1, 0, 0, -1, -1, -1, 2}};
    // Entry i belongs to row i of kCorners: the same three neighbours, but all of them of the
    // second tile.
    static constexpr int kOuterKinds[4] = {9, 6, 7, 8};
    // The offset of one neighbour and the kind to use when it holds the second tile.
    static constexpr int kSides[4][3] = {{1, 0, 11}, {-1, 0, 13}, {0, 1, 12}, {0, -1, 10}};
    for (int pass = 0; pass < 3; ++pass)
        for (int y = anchor.y + 1; y <= anchor.y + h - 2; ++y)
            for (int x = anchor.x + 1; x <= anchor.x + w - 2; ++x) {
                if (!g_sectorGrid.Contains(x, y)) continue;
                for (const TerrainSet& set : sets_) {
                    if (set.type != kTransitionSet) continue;
                    const auto a = [&](int dx, int dy) {
                        return set.HasMember(0, TileAt(x + dx, y + dy));
                    };
                    const auto b = [&](int dx, int dy) {
                        return set.HasMember(1, TileAt(x + dx, y + dy));
                    };
                    // Only cells that hold the set's first tile are changed, so a border is drawn
                    // on that side alone.
                    if (!a(0, 0)) continue;
                    int kind = -1;
                    for (int i = 0; i < 4 && kind < 0; ++i) {
                        const Row& r = kCorners[i];
                        // The pass order matters. Pass 0 takes cells where only the diagonal
                        // differs, pass 1 those where both sides and the diagonal do, and pass 2
                        // those with one differing side. A cell fit for pass 1 would also satisfy
                        // pass 2, so the side test must come last.
                        if (pass == 0 && a(r.dx1, r.dy1) && a(r.dx2, r.dy2) && b(r.dx3, r.dy3))
                            kind = r.kind;
                        if (pass == 1 && b(r.dx1, r.dy1) && b(r.dx2, r.dy2) && b(r.dx3, r.dy3))
                            kind = kOuterKinds[i];
                        if (pass == 2 && b(kSides[i][0], kSides[i][1])) kind = kSides[i][2];
                    }
                    if (kind < 0) continue;
                    // A set without a member of the kind leaves the cell.
                    if (const SetMember* m = set.RandomMemberOfKind(kind)) SetTile(x, y, m->tile);
                }
            }
    return true;
}

// Lowers all four corner points of each cell with tile 168 to 171. The points are shared, so the
// edges of neighbouring cells slope down with them; points beyond the map are dropped by
// SetAltitude.
void LowerWaterCells() {
    const int x0 = g_sectorGrid.GetX0(), y0 = g_sectorGrid.GetY0();
    for (int y = y0; y < y0 + g_sectorGrid.GetHeight(); ++y)
        for (int x = x0; x < x0 + g_sectorGrid.GetWidth(); ++x) {
            const int tile = TileAt(x, y);
            if (tile < 168 || tile > 171 || !g_sectorGrid.Contains(x, y)) continue;
            for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}})
                SetAltitude(x + dx, y + dy, kWaterAltitude);
        }
}

// ---------------------------------------------------------------- helpers

double BiasCurve(double v) {
    // For a positive v this comes to 1 / v: with v = 4 the logarithms divide to -2, and 2 to the
    // power -2 is 0.25. Zero and negative values have no usable logarithm.
    return std::pow(2.0, std::log(v) / std::log(0.5));
}

// Runs from 1 at x = 0 down to 0 at x = 1 along a reciprocal curve: a = 1, b = 2 and x = 0.5 give
// (0.667 - 0.5) / (1 - 0.5), about 0.33. The ends must be positive and different, or the division
// has no meaning.
double BiasInterpolation(double a, double b, double x) {
    return (BiasCurve(a + (b - a) * x) - BiasCurve(b)) / (BiasCurve(a) - BiasCurve(b));
}

// Because the interpolation falls from 1 to 0, x = 0 gives d and x = 1 gives c.
double BiasLerp(double a, double b, double c, double d, double x) {
    return c + (d - c) * BiasInterpolation(a, b, x);
}

int RoundHalfUp(double v) {
    // The cast drops the fraction, which then decides: 2.4 gives 2 and 2.5 gives 3.
    const int whole = static_cast<int>(v);
    return v - whole >= 0.5 ? whole + 1 : whole;
}

}  // namespace world_building

void RunTerrainScriptCommand(CPlayer*, const char*, int) {}
