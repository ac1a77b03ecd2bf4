#include "tools/content_builder/art_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "core/byte_order.h"
#include "tools/content_builder/art_sources.h"
#include "tools/content_builder/effect_art.h"
#include "tools/content_builder/svg_render.h"
#include "tools/content_builder/terrain.h"
#include "tools/content_builder/tile_set.h"

namespace {

u16 Rgb5(int r, int g, int b) {
    return Rgb555(r, g, b);
}

struct Picture {
    int width, height;
    std::vector<u16> pixels;
    Picture(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
    u16& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    void Set(int x, int y, u16 c) {
        if (x >= 0 && y >= 0 && x < width && y < height) At(x, y) = c;
    }
};

// --- Land ----------------------------------------------------------------------------------
//
// Land is drawn from rules rather than drawings: a texture that repeats with the tile grid, so
// that neighbouring tiles of one kind join without a seam, and a few kinds of detail on it.
// A screen point (x, y) of a tile lies at a = x + y, b = y - x along the grid's two axes; the
// next tile along either axis is 44 further on one of them, so anything periodic in a and b
// with a period dividing 44 continues across the tile's edges.

u32 LatticeHash(int i, int j, u32 seed) {
    return GridHash(i, j, seed);
}

// Smooth noise 0..255 over the grid axes, repeating every 44 along each; `cells` (a divisor
// of 44) lattice points per period.
int TiledNoise(int a, int b, int cells, u32 seed) {
    const int step = 44 / cells;
    a = ((a % 44) + 44) % 44;
    b = ((b % 44) + 44) % 44;
    const int i = a / step, j = b / step;
    const int fa = (a % step) * 256 / step, fb = (b % step) * 256 / step;
    auto corner = [&](int ci, int cj) {
        return static_cast<int>(LatticeHash(ci % cells, cj % cells, seed) & 0xFF);
    };
    const int top = corner(i, j) * (256 - fa) + corner(i + 1, j) * fa;
    const int bottom = corner(i, j + 1) * (256 - fa) + corner(i + 1, j + 1) * fa;
    return (top * (256 - fb) + bottom * fb) >> 16;
}

// A pixel's own speckle 0..255, repeating with the grid as well.
int Speckle(int a, int b, u32 seed) {
    return static_cast<int>(LatticeHash(((a % 44) + 44) % 44, ((b % 44) + 44) % 44, seed) & 0xFF);
}

struct Colour {
    int r, g, b;
};

Colour Shade(Colour c, int percent) {
    return {c.r * percent / 100, c.g * percent / 100, c.b * percent / 100};
}

enum class LandKind { kVoid, kGrass, kSand, kDirt, kWater, kForest, kRock, kCobbles, kCaveFloor };

LandKind LandKindOf(int tile) {
    using namespace demo_tiles;
    auto in = [tile](u16 first) { return tile >= first && tile < first + 4; };
    if (in(kGrass)) return LandKind::kGrass;
    if (in(kSand)) return LandKind::kSand;
    if (in(kDirt)) return LandKind::kDirt;
    if (in(kWater)) return LandKind::kWater;
    if (in(kForest)) return LandKind::kForest;
    if (in(kRock)) return LandKind::kRock;
    if (in(kCobbles)) return LandKind::kCobbles;
    if (in(kCaveFloor)) return LandKind::kCaveFloor;
    return LandKind::kVoid;
}

// The colour of the land of `kind` at grid point (a, b); `variant` 0-3 tells the four tiles of
// a kind apart (their details differ, their colours match so that they mix without seams).
Colour LandColour(LandKind kind, int variant, int a, int b) {
    const u32 seed = static_cast<u32>(kind) * 16 + static_cast<u32>(variant);
    const int broad = TiledNoise(a, b, 2, 100 + static_cast<u32>(kind)) - 128;  // -128..127
    const int fine = TiledNoise(a, b, 11, seed) - 128;
    const int dot = Speckle(a, b, seed);
    switch (kind) {
        case LandKind::kVoid:
            // Nothing there: near black, with a faint grain so that it does not read as a hole.
            return {1 + (dot > 200 ? 1 : 0), 1 + (dot > 200 ? 1 : 0), 2};
        case LandKind::kGrass: {
            // Blades: short dark and light strokes down the screen, a flower now and then.
            Colour c = {7 + broad / 64, 15 + broad / 40 + fine / 64, 5};
            const int blade = Speckle(a / 4 * 4, b / 2 * 2, seed + 7);
            if (blade < 40) c = Shade(c, 84);
            if (blade > 225) c = {c.r + 2, c.g + 2, c.b + 1};
            if (variant == 3 && dot > 252) c = {30, 28, 10};
            if (variant == 1 && dot > 253) c = {30, 22, 26};
            return c;
        }
        case LandKind::kForest: {
            Colour c = {8 + fine / 48, 11 + broad / 48 + fine / 48, 4};
            if (dot < 30) c = {13, 9, 4};  // fallen leaves
            if (dot > 240) c = {5, 9, 3};
            return c;
        }
        case LandKind::kDirt: {
            Colour c = {18 + broad / 64 + fine / 64, 13 + broad / 64 + fine / 80, 8 + fine / 96};
            if (dot > 246) c = {22, 20, 17};  // a pebble
            if (dot < 14) c = Shade(c, 75);
            return c;
        }
        case LandKind::kSand: {
            // Ripples across the grid and a fine grain.
            const int ripple = ((a + b / 2 + variant * 5) % 11) < 2 ? -2 : 0;
            return {26 + ripple + fine / 96, 23 + ripple + fine / 96, 15 + ripple + dot / 128};
        }
        case LandKind::kWater: {
            // Light crests on deep water.
            const int wave = TiledNoise(a * 2, b, 4, seed + 3) - 128;
            Colour c = {3 + broad / 96, 8 + broad / 64, 20 + broad / 40 + fine / 64};
            if (wave > 80) c = {c.r + 3, c.g + 4, c.b + 4};
            if (wave > 112) c = {14, 19, 27};
            return c;
        }
        case LandKind::kRock: {
            Colour c = {14 + broad / 40 + fine / 40, 13 + broad / 40 + fine / 40, 12 + broad / 40};
            if (std::abs(fine) < 6) c = Shade(c, 60);  // cracks along the noise's middle
            if (dot > 248) c = {20, 19, 18};
            return c;
        }
        case LandKind::kCobbles: {
            // Rounded stones of 11 along each axis, offset every other row, in mortar.
            const int row = b / 11;
            const int ua = ((a + (row % 2) * 5) % 11 + 11) % 11, ub = (b % 11 + 11) % 11;
            const int da = std::min(ua, 10 - ua), db = std::min(ub, 10 - ub);
            if (std::min(da, db) == 0) return {9, 8, 7};
            const int stone = static_cast<int>(LatticeHash(((a + (row % 2) * 5) / 11 + 4) % 4,
                                                           (row + 4) % 4, seed) %
                                               5) -
                              2;
            const int lit = (da + db > 6 ? 2 : 0) - (ua > 7 || ub > 7 ? 2 : 0);
            return {16 + stone + lit, 15 + stone + lit, 13 + stone + lit};
        }
        case LandKind::kCaveFloor: {
            Colour c = {10 + fine / 48, 9 + fine / 48, 7 + fine / 64};
            if (dot > 245) c = {14, 13, 11};
            return c;
        }
    }
    return {15, 15, 15};
}

// The 44 x 44 diamond of a land tile.
Picture LandPicture(int tile) {
    Picture p(44, 44);
    const LandKind kind = tile == 0 ? LandKind::kVoid : LandKindOf(tile);
    for (int y = 0; y < 44; ++y) {
        const int first = y < 22 ? 21 - y : y - 22;
        const int count = y < 22 ? 2 * y + 2 : 88 - 2 * y;
        for (int x = first; x < first + count; ++x) {
            const Colour c = LandColour(kind, tile & 3, x + y, y - x + 44);
            p.At(x, y) = Rgb5(c.r, c.g, c.b);
        }
    }
    return p;
}

// --- Statics and items ---------------------------------------------------------------------

// The drawing of each static graphic (content/art/<name>.svg). The drawings are sized for the
// client's anchor: the bottom row stands on the tile's lowest corner, the middle column on
// its middle; a picture that stands on the whole tile is 44 wide with its footprint's diamond
// in the bottom 44 rows.
struct StaticDrawing {
    u16 first;
    int count;
    const char* name;
};

const std::vector<StaticDrawing>& StaticDrawings() {
    using namespace demo_tiles;
    static const std::vector<StaticDrawing> drawings = {
        {kPlaceholder, 1, "placeholder"},
        {kStoneWall, 4, "stone_wall"},
        {kWindowWall, 1, "window"},
        {kWoodFloor, 4, "wooden_floor"},
        {kThreshold, 1, "threshold"},
        {kRoof, 4, "roof"},
        {kStairs, 1, "stairs"},
        {kDoor, 1, "door"},
        {kDoorOpen, 1, "door_open"},
        {kGateLeafNorth, 1, "gate_leaf"},
        {kGateLeafNorth + 1, 1, "gate_leaf_open_north"},
        {kGateLeafSouth, 1, "gate_leaf"},
        {kGateLeafSouth + 1, 1, "gate_leaf_open_south"},
        {kBridge, 4, "bridge"},
        {kCampFire, 1, "camp_fire_1"},
        {kCampFire + 1, 1, "camp_fire_2"},
        {kCampFire + 2, 1, "camp_fire_3"},
        {kCampFire + 3, 1, "camp_fire_4"},
        {kWallTorch, 1, "torch"},
        {kTable, 1, "table"},
        // The chairs by the way their sitters face: east, south, north and west.
        {kChairs, 1, "chair_east"},
        {kChairs + 1, 1, "chair_south"},
        {kChairs + 2, 1, "chair_north"},
        {kChairs + 3, 1, "chair_west"},
        {kChairs + 4, 1, "chair_east"},
        {kChairs + 5, 1, "chair_south"},
        {kChairs + 6, 1, "chair_north"},
        {kChairs + 7, 1, "chair_west"},
        {kChairs + 8, 1, "chair_east"},
        {kChairs + 9, 1, "chair_south"},
        {kChairs + 10, 1, "chair_west"},
        {kChairs + 11, 1, "chair_north"},
        {kChairs + 12, 1, "chair_east"},
        {kChairs + 13, 1, "chair_south"},
        {kChairs + 14, 1, "chair_north"},
        {kChairs + 15, 1, "chair_west"},
        {kBench, 1, "bench_y"},
        {kBench + 1, 1, "bench_x"},
        {kThrone, 1, "throne_south"},
        {kThrone + 1, 1, "throne_east"},
        {kCaveWall, 4, "cave_wall"},
        {kCaveCeiling, 4, "cave_ceiling"},
        {kTree, 4, "tree_trunk"},
        {kLeaves, 1, "leaves"},
        {kBackpack, 1, "backpack"},
        {kChest, 1, "chest"},
        {kBag, 1, "bag"},
        {kGold, 1, "gold_one"},
        {kGold + 1, 1, "gold_few"},
        {kGold + 2, 1, "gold_pile"},
        {kLogs, 1, "logs"},
        {kIngots, 1, "ingots"},
        {kBread, 1, "bread"},
        {kLantern, 1, "lantern"},
        {kHouseKey, 1, "key"},
        {kLampPost, 1, "lamp_post"},
        {kShopSign, 1, "shop_sign"},
        {kLongSword, 1, "long_sword"},
        {kTunic, 1, "tunic"},
        {kShield, 1, "shield"},
        {kStaff, 1, "staff"},
        {kMace, 1, "mace"},
        {kSpear, 1, "spear"},
        {kBow, 1, "bow"},
        {kArrows, 1, "arrows"},
        {kLeatherCap, 1, "leather_cap"},
        {kGorget, 1, "gorget"},
        {kArmGuards, 1, "sleeves"},
        {kGloves, 1, "gloves"},
        {kBlood, 1, "blood"},
        {kCorpse, 1, "corpse"},
        {kPelt, 1, "pelt"},
        {kPants, 1, "pants"},
        {kShirt, 1, "shirt"},
        {kSkirt, 1, "skirt"},
        {kDeathRobe, 1, "death_robe"},
        {kRobe, 1, "robe"},
        {kBoots, 1, "boots"},
        {kMountItems, 4, "mount"},
        {kMap, 1, "map"},
        {kShortHair, 1, "hair_short"},
        {kLongHair, 1, "hair_long"},
        {kPonyTail, 1, "ponytail"},
        {kMohawk, 1, "mohawk"},
        {kGoatee, 1, "goatee"},
        {kBeard, 1, "beard"},
        {kShortBeard, 1, "short_beard"},
        {kBoard, 2, "board"},
        {kBoardMessage, 1, "message"},
        {kSpellbook, 1, "spellbook"},
        {kScrollOfLight, 1, "scroll_light"},
        {kScrollOfMending, 1, "scroll_mending"},
        {kReadOnlyBook, 1, "book_red"},
        {kReadOnlyBook + 1, 1, "book_brown"},
        {kWritableBook, 1, "journal"},
        {kWritableBook + 1, 1, "book_brown"},
        {kSignpost, 1, "signpost"},
        {kWell, 1, "well"},
        {kOreVein, 1, "ore_vein"},
        {kLayoutBox, 1, "chest"},  // the shops' layout boxes, worn out of sight
        {kHealingStone, 1, "healing_stone"},
        {kWayStone, 1, "way_stone"},
        {kShrine, 1, "shrine"},
        {kHornPost, 1, "horn_post"},
        {kWand, 1, "wand"},
        {kBellPost, 1, "bell_post"},
        {kGateLever, 1, "gate_lever"},
        {kHelpStone, 1, "help_stone"},
        {kHouseDeed, 1, "house_deed"},
        {kBoulder, 1, "boulder"},
        {kKettleHelm, 1, "kettle_helm"},
        {kGuardMail, 1, "guard_mail"},
        {kHalberd, 1, "halberd"},
        {kApron, 1, "apron"},
        {kGoldPurse, 1, "gold_purse"},
        {kSmithHammer, 1, "smith_hammer"},
        {kBreadBasket, 1, "bread_basket"},
        {kBankSign, 1, "bank_sign"},
        {kMarketStall, 1, "market_stall"},
        {kFence, 1, "fence_x"},
        {kFence + 1, 1, "fence_y"},
        {kTent, 1, "tent"},
        {kRuinWall, 1, "ruin_wall_1"},
        {kRuinWall + 1, 1, "ruin_wall_2"},
        {kAnvil, 1, "anvil"},
        {kWeaponRack, 1, "weapon_rack"},
        {kPalisade, 1, "palisade_x"},
        {kPalisade + 1, 1, "palisade_y"},
        {kPalisadeCorner, 1, "palisade_corner_nw"},
        {kPalisadeCorner + 1, 1, "palisade_corner_ne"},
        {kPalisadeCorner + 2, 1, "palisade_corner_se"},
        {kPalisadeCorner + 3, 1, "palisade_corner_sw"},
        {kGatepost, 1, "gatepost_opens_north"},
        {kGatepost + 1, 1, "gatepost_opens_east"},
        {kGatepost + 2, 1, "gatepost_opens_south"},
        {kGatepost + 3, 1, "gatepost_opens_west"},
        {kFineGown, 1, "fine_gown"},
        {kOrcFace, 1, "tusks"},
        {kOrcArmour, 1, "orc_armour"},
        {kOrcAxe, 1, "orc_axe"},
        {kBankCounter, 1, "bank_counter"},
        {kPlateArmour, 1, "plate_armour"},
        {kSteelHelm, 1, "steel_helm"},
        {kArmourStand, 1, "armour_stand"},
        {kBakersApron, 1, "bakers_apron"},
        {kBreadOven, 1, "bread_oven"},
        {kBakersCounter, 1, "bakers_counter"},
        {kBakerySign, 1, "bakery_sign"},
    };
    return drawings;
}

constexpr int kCursorSize = 28;

bool IsWarCursor(u32 art) {
    return art < 0x606A;
}

// The image index of the peace twin range: 0x606A.. counts like 0x6053...
int CursorIndex(u32 art) {
    return static_cast<int>(IsWarCursor(art) ? art - kFirstCursorArt : art - 0x606A);
}

Picture CursorPicture(u32 art) {
    Picture p(kCursorSize, kCursorSize);
    const CursorHotSpot hot = DemoCursorHotSpot(art);
    const int k = CursorIndex(art);
    // War pointers are greys (the client tints them by their red channel), peace ones gold.
    const bool war = IsWarCursor(art);
    auto body = [&](int level) {
        return war ? Rgb5(level, level, level) : Rgb5(level, level * 4 / 5, level / 4);
    };
    const u16 outline = Rgb5(2, 2, 2);
    auto dot = [&](int x, int y, u16 c) {
        if (x >= 1 && y >= 1) p.Set(x, y, c);
    };
    if (k < 8) {
        // A direction arrow from the middle towards direction k (0 up-right, clockwise).
        const double angle = (-45.0 + 45.0 * k) * 3.14159265358979 / 180.0;
        const double ux = std::sin(angle), uy = -std::cos(angle);
        for (int t = -4; t <= 12; ++t) {
            for (int w = -2; w <= 2; ++w) {
                const int half = t > 6 ? 12 - t : 2;
                if (std::abs(w) > half + (t > 6 ? 0 : 0)) continue;
                const int x = hot.x + static_cast<int>(std::lround(ux * t - uy * w));
                const int y = hot.y + static_cast<int>(std::lround(uy * t + ux * w));
                dot(x, y, std::abs(w) == half ? outline : body(28 - std::abs(w) * 2));
            }
        }
    } else if (k == 12) {
        // Target: a ring and a cross around the hot spot.
        for (int a = 0; a < 64; ++a) {
            const double t = a * 3.14159265358979 / 32;
            dot(hot.x + static_cast<int>(std::lround(8 * std::cos(t))),
                hot.y + static_cast<int>(std::lround(8 * std::sin(t))), body(28));
        }
        for (int d = -11; d <= 11; ++d) {
            if (std::abs(d) < 2) continue;
            dot(hot.x + d, hot.y, body(30));
            dot(hot.x, hot.y + d, body(30));
        }
    } else if (k == 13) {
        // Wait: an hourglass.
        for (int y = 0; y < 20; ++y) {
            const int half = y < 10 ? 9 - y : y - 10;
            for (int x = -half - 1; x <= half + 1; ++x) {
                const bool edge = std::abs(x) == half + 1 || y == 0 || y == 19;
                dot(hot.x + x, hot.y - 10 + y, edge ? outline : body(y < 10 ? 26 : 20));
            }
        }
    } else {
        // The pointer: an arrow whose tip is the hot spot.
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x <= y * 2 / 3 && x < 14; ++x) {
                const bool edge = x == 0 || x == y * 2 / 3 || y == 19;
                dot(hot.x + x, hot.y + y, edge ? outline : body(24 + (x + y) % 3));
            }
        }
        for (int y = 14; y < 26 - hot.y; ++y)
            for (int x = 3; x < 6; ++x)
                dot(hot.x + x + (y - 14) / 2, hot.y + y, x == 3 || x == 5 ? outline : body(22));
    }
    // The markers: a dark first pixel in the top row (so that row never counts as the hot
    // spot's row), green at the hot spot's column of the top row and at its row of the first
    // column.
    for (int x = 0; x < kCursorSize; ++x)
        p.At(x, 0) = 0;
    for (int y = 0; y < kCursorSize; ++y)
        p.At(0, y) = 0;
    p.At(0, 0) = Rgb5(1, 1, 1);
    p.At(hot.x, 0) = kHotSpotGreen;
    p.At(0, hot.y) = kHotSpotGreen;
    return p;
}

}  // namespace

std::vector<u8> EncodeLandArt(const u16* square) {
    std::vector<u8> out;
    out.reserve(2024);
    for (int y = 0; y < 44; ++y) {
        const int first = y < 22 ? 21 - y : y - 22;
        const int count = y < 22 ? 2 * y + 2 : 88 - 2 * y;
        for (int x = first; x < first + count; ++x)
            AppendLe16(out, square[y * 44 + x]);
    }
    return out;
}

std::vector<u8> EncodeStaticArt(const u16* pixels, int width, int height) {
    std::vector<u16> rows;  // the runs, in words after the offset table
    std::vector<u16> offsets;
    for (int y = 0; y < height; ++y) {
        offsets.push_back(static_cast<u16>(rows.size()));
        const u16* row = pixels + static_cast<size_t>(y) * width;
        int x = 0, end = 0;
        while (x < width) {
            if (row[x] == 0) {
                ++x;
                continue;
            }
            int n = 0;
            while (x + n < width && row[x + n] != 0)
                ++n;
            rows.push_back(static_cast<u16>(x - end));
            rows.push_back(static_cast<u16>(n));
            rows.insert(rows.end(), row + x, row + x + n);
            x += n;
            end = x;
        }
        rows.push_back(0);
        rows.push_back(0);
    }
    std::vector<u8> out;
    AppendLe32(out, 0);
    AppendLe16(out, static_cast<u16>(width));
    AppendLe16(out, static_cast<u16>(height));
    for (u16 o : offsets)
        AppendLe16(out, o);
    for (u16 w : rows)
        AppendLe16(out, w);
    return out;
}

CursorHotSpot DemoCursorHotSpot(u32 art) {
    const int k = CursorIndex(art);
    if (k < 8 || k == 12 || k == 13) return {kCursorSize / 2, kCursorSize / 2};
    return {1, 1};
}

const char* StaticDrawingName(int graphic) {
    for (const StaticDrawing& d : StaticDrawings())
        if (graphic >= d.first && graphic < d.first + d.count) return d.name;
    return nullptr;
}

std::vector<int> DrawnStaticGraphics() {
    std::vector<int> graphics;
    for (const StaticDrawing& d : StaticDrawings())
        for (int i = 0; i < d.count; ++i)
            graphics.push_back(d.first + i);
    std::sort(graphics.begin(), graphics.end());
    return graphics;
}

bool BuildDemoArt(std::vector<IndexedRecord>& records, std::string* error) {
    records.assign(kArtRecordCount, IndexedRecord{});
    const TileSet& tiles = DemoTileSet();
    for (int i = 0; i < kTileCount; ++i) {
        const LandTileRecord& land = tiles.land[i];
        if (land.name[0] != '\0' || i == 0) {
            const Picture p = LandPicture(i);
            records[i] = {true, EncodeLandArt(p.pixels.data()), 0};
        }
    }
    // A drawing several graphics share (the chairs, the chest, the brown book) is drawn once.
    std::map<std::string, std::vector<u8>> drawn;
    for (const StaticDrawing& d : StaticDrawings()) {
        auto it = drawn.find(d.name);
        if (it == drawn.end()) {
            const char* source = FindArtSource(d.name);
            if (source == nullptr) {
                if (error)
                    *error = std::string("art ") + d.name + ": no content/art/" + d.name + ".svg";
                return false;
            }
            Picture16 picture;
            if (!RenderSvg(source, d.name, picture, error)) return false;
            std::vector<u8> bytes =
                EncodeStaticArt(picture.pixels.data(), picture.width, picture.height);
            it = drawn.emplace(d.name, std::move(bytes)).first;
        }
        for (int i = 0; i < d.count; ++i)
            records[0x4000 + static_cast<size_t>(d.first + i)] = {true, it->second, 0};
    }
    AddEffectArt(records);
    for (u32 art = kFirstCursorArt; art <= kLastCursorArt; ++art) {
        const Picture p = CursorPicture(art);
        records[art] = {true, EncodeStaticArt(p.pixels.data(), p.width, p.height), 0};
    }
    return true;
}

const std::vector<IndexedRecord>& BuildDemoArt() {
    // Drawn once a process: the content builder and the tests ask for it more than once.
    static const std::vector<IndexedRecord> art = BuiltOrExit(&BuildDemoArt);
    return art;
}

std::vector<std::pair<u16, u16>> MeasureStaticArt(const std::vector<IndexedRecord>& art) {
    std::vector<std::pair<u16, u16>> sizes(kTileCount);
    for (int i = 0; i < kTileCount; ++i) {
        const size_t id = 0x4000 + static_cast<size_t>(i);
        if (id >= art.size() || !art[id].present || art[id].bytes.size() < 8) continue;
        const u8* b = art[id].bytes.data();
        sizes[i] = {static_cast<u16>(b[4] | b[5] << 8), static_cast<u16>(b[6] | b[7] << 8)};
    }
    return sizes;
}
