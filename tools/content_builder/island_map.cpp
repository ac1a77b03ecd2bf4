/*
 * Paints two panels side by side on one canvas: the island at a pixel for two tiles, and an
 * enlarged part round the town with marks and names. BuildIslandMap reads the town's placements
 * and the lettering first, as these can fail, then builds the world and measures both panels
 * before it sizes the canvas. TileColours answers what colour a tile has, Lettering measures and
 * draws names, and Canvas clips whatever is painted. Ground comes first, then frames, then marks,
 * since later pixels overwrite earlier ones.
 */
#include "tools/content_builder/island_map.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

#include "core/location.h"
#include "tools/content_builder/art_files.h"
#include "tools/content_builder/font_files.h"
#include "tools/content_builder/terrain.h"
#include "tools/content_builder/tile_set.h"
#include "tools/content_builder/town_content.h"
#include "tools/content_builder/world_view_files.h"

namespace {

constexpr int kMargin = 12;
constexpr int kZoom = 4;           // pixels a tile side in the town's panel
constexpr int kZoomAround = 7;     // tiles kept round the marked places
constexpr int kLetteringSlot = 2;  // the small sans lettering, light with a dark rim
// Also stands for tiles outside the terrain and for land without a radar colour.
constexpr u16 kBackground = 0x0C63;
constexpr u16 kFrame = 0x6318;
constexpr u16 kRim = 0x0421;

// Template numbers of what the map marks (templatestable.dat).
constexpr int kShrine = 1060;
constexpr int kYoungWolf = 504;
constexpr int kWolf = 501;
constexpr int kDeer = 502;
constexpr int kSignpost = 1190;

// `pixels` must hold width * height entries before the first Set. Set drops points outside the
// canvas, so the other methods, which paint through it, may run over the edges.
struct Canvas {
    int width, height;
    std::vector<u16> pixels;
    void Set(int x, int y, u16 c) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[static_cast<size_t>(y) * width + x] = c;
    }
    void Fill(int x, int y, int w, int h, u16 c) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                Set(i, j, c);
    }
    void Box(int x, int y, int w, int h, u16 c) {
        for (int i = x; i < x + w; ++i) {
            Set(i, y, c);
            Set(i, y + h - 1, c);
        }
        for (int j = y; j < y + h; ++j) {
            Set(x, j, c);
            Set(x + w - 1, j, c);
        }
    }
    // Paints a disc with a dark rim one pixel wide. Radius 1 colours the centre and its four
    // neighbours; the rim takes the points whose squared distance is 2 to 4.
    void Dot(int cx, int cy, int radius, u16 c) {
        for (int y = -radius - 1; y <= radius + 1; ++y)
            for (int x = -radius - 1; x <= radius + 1; ++x) {
                const int d = x * x + y * y;
                if (d <= radius * radius)
                    Set(cx + x, cy + y, c);
                else if (d <= (radius + 1) * (radius + 1))
                    Set(cx + x, cy + y, kRim);
            }
    }
};

// The colour of each tile seen from above: its highest static's, else its land's.
class TileColours {
public:
    // Keeps one static a tile, the one with the greatest z; at equal z the later one in the list
    // wins. World and radar are held by reference and must outlive this object.
    TileColours(const DemoWorld& world, const std::vector<u16>& radar)
        : world_(world), radar_(radar) {
        for (const StaticEntry& s : world.statics) {
            auto [it, added] = top_.try_emplace(Key(s.x, s.y), s);
            if (!added && s.z >= it->second.z) it->second = s;
        }
    }
    // Land colours are indexed by tile number and statics from 0x4000 on, so `radar` must reach
    // 0x4000 plus the largest graphic. Colour 0 counts as none: the lookup then falls to the land,
    // not to a lower static.
    u16 At(int x, int y) const {
        auto it = top_.find(Key(x, y));
        if (it != top_.end() && radar_[0x4000 + it->second.graphic] != 0)
            return radar_[0x4000 + it->second.graphic];
        const TerrainGrid& t = world_.terrain;
        if (!t.Contains(x, y)) return kBackground;
        const u16 c = radar_[t.At(x, y).tile & 0x3FFF];
        return c != 0 ? c : kBackground;
    }

private:
    // Distinct for y from 0 to 2^20 - 1: (1, 5) gives 1048576 + 5 = 1048581.
    static long Key(int x, int y) { return static_cast<long>(x) << 20 | y; }
    const DemoWorld& world_;
    const std::vector<u16>& radar_;
    std::map<long, StaticEntry> top_;
};

class Lettering {
public:
    bool Load(std::string* error) { return BuildFontGlyphs(kLetteringSlot, glyphs_, error); }
    // Skips characters without a glyph just as Draw does, so the measured width is the width
    // drawn.
    int Width(const std::string& text) const {
        int w = 0;
        for (unsigned char ch : text)
            if (const FontGlyphRecord* g = Glyph(ch)) w += g->width;
        return w;
    }
    // `text` with its baseline at y, from x.
    void Draw(Canvas& c, int x, int y, const std::string& text) const {
        for (unsigned char ch : text) {
            const FontGlyphRecord* g = Glyph(ch);
            if (!g) continue;
            // The descent hangs below the baseline: a glyph 12 high with descent 3 starts at y -
            // 9.
            const int top = y - (g->height - g->descent);
            for (int j = 0; j < g->height; ++j)
                for (int i = 0; i < g->width; ++i)
                    if (const u16 p = g->pixels[static_cast<size_t>(j) * g->width + i]; p != 0)
                        c.Set(x + i, top + j, p);
            x += g->width;
        }
    }

private:
    const FontGlyphRecord* Glyph(unsigned char ch) const {
        // The glyph list starts at character 32. Before Load has filled it the size test fails for
        // each character, so nothing is drawn.
        if (ch < 32 || static_cast<size_t>(ch - 32) >= glyphs_.size()) return nullptr;
        return &glyphs_[ch - 32];
    }
    std::vector<FontGlyphRecord> glyphs_;
};

// A mark with an empty name gets a smaller dot and no lettering.
struct Mark {
    Location at;
    std::string name;
    u16 colour;
};

}  // namespace

bool BuildIslandMap(const std::string& contentDir, int x0, int y0, int width, int height,
                    IslandMap& out, std::string* error) {
    TownContent town;
    if (!ReadTownContent(contentDir, town, error)) return false;
    Lettering lettering;
    if (!lettering.Load(error)) return false;
    const DemoWorld world = BuildDemoWorld(x0, y0, width, height);
    const DemoPlaces& p = world.places;
    std::vector<u16> radar(0x10000, 0);
    {
        const std::vector<u8> bytes = BuildWorldViewFiles(BuildDemoArt())["radarcol.mul"];
        // Entries are 16 bits, low byte first; those past the end of the data stay 0, which
        // TileColours takes as no colour.
        for (size_t i = 0; i < radar.size() && 2 * i + 1 < bytes.size(); ++i)
            radar[i] = static_cast<u16>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    }
    const TileColours colours(world, radar);

    // The overview: the island's land and what stands on it, a pixel for two tiles.
    int left = x0 + width, top = y0 + height, right = x0, bottom = y0;
    // The extents start inside out, so the first tile that is not water sets all four of them.
    for (int y = y0; y < y0 + height; ++y)
        for (int x = x0; x < x0 + width; ++x) {
            const u16 tile = world.terrain.At(x, y).tile;
            if (tile >= demo_tiles::kWater && tile < demo_tiles::kWater + 4) continue;
            left = std::min(left, x), top = std::min(top, y);
            right = std::max(right, x), bottom = std::max(bottom, y);
        }
    // Eight tiles of sea are kept round the land, within the world. The left and top edges are
    // rounded down to even numbers to suit the two-tile pixels.
    left = std::max(x0, left - 8) & ~1, top = std::max(y0, top - 8) & ~1;
    right = std::min(x0 + width - 1, right + 8), bottom = std::min(y0 + height - 1, bottom + 8);
    // Both edges are inclusive: left 100 and right 301 give 201 / 2 + 1 = 101 pixels, the last one
    // showing tile 300.
    const int overviewW = (right - left) / 2 + 1, overviewH = (bottom - top) / 2 + 1;

    // The town and the meadow: the box round the places marked there.
    std::vector<Mark> marks = {
        {p.bankDoor, "Bank", 0x7EE0},
        {p.townSquare, "Town square", 0x7FFF},
        {p.caveMouth, "Cave", 0x4210},
        {p.ruin, "Ruin", 0x5294},
        {p.orcsCamp, "Orcs' camp", 0x1B06},
        {p.pond, "Pond", 0x213F},
    };
    // The palisade's gateways, each at its middle tile.
    for (const DemoGate& gate : world.townWall.gates) {
        std::string name = gate.name;
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        // Of three tiles this takes index 1, of four index 2; a gate must have at least one tile.
        marks.push_back({gate.tiles[gate.tiles.size() / 2], name, 0x7FFF});
    }
    // Wolves and deer are marked at their first placement alone. The flags are therefore raised at
    // the end of each pass, after the tests that read them.
    bool wolves = false, deer = false;
    for (const TownPlacement& t : town.placements) {
        if (t.templateNumber == kShrine) marks.push_back({t.at, "Shrine", 0x7FFF});
        if (t.templateNumber == kYoungWolf) marks.push_back({t.at, "Young wolf", 0x7C00});
        if (t.templateNumber == kWolf && !wolves) marks.push_back({t.at, "Wolves", 0x7C00});
        if (t.templateNumber == kDeer && !deer) marks.push_back({t.at, "Deer", 0x6A88});
        if (t.templateNumber == kSignpost) marks.push_back({t.at, "", 0x5A00});
        wolves = wolves || t.templateNumber == kWolf;
        deer = deer || t.templateNumber == kDeer;
    }
    int zl = p.southGate.x, zt = p.southGate.y, zr = zl, zb = zt;
    for (const Mark& m : marks) {
        // Places more than 60 tiles east or west of the square do not stretch the panel.
        if (m.at.x < p.townSquare.x - 60 || m.at.x > p.townSquare.x + 60) continue;
        zl = std::min<int>(zl, m.at.x), zt = std::min<int>(zt, m.at.y);
        zr = std::max<int>(zr, m.at.x), zb = std::max<int>(zb, m.at.y);
        // Room for the name to the right of its mark.
        const int name = (kZoom / 2 + 6 + lettering.Width(m.name) + kZoom - 1) / kZoom;
        if (!m.name.empty()) zr = std::max<int>(zr, m.at.x + name - kZoomAround);
    }
    zl -= kZoomAround, zt -= kZoomAround, zr += kZoomAround, zb += kZoomAround;
    const int zoomW = (zr - zl + 1) * kZoom, zoomH = (zb - zt + 1) * kZoom;

    // Three margins across: left, between the panels and right. The panels share the top edge, so
    // the taller one sets the height.
    Canvas c{kMargin * 3 + overviewW + zoomW, kMargin * 2 + std::max(overviewH, zoomH), {}};
    c.pixels.assign(static_cast<size_t>(c.width) * c.height, kBackground);
    const int ox = kMargin, oy = kMargin, zx = kMargin * 2 + overviewW, zy = kMargin;
    for (int j = 0; j < overviewH; ++j)
        for (int i = 0; i < overviewW; ++i)
            c.Set(ox + i, oy + j, colours.At(left + 2 * i, top + 2 * j));
    // Dividing by kZoom repeats each tile over a 4 x 4 block.
    for (int j = 0; j < zoomH; ++j)
        for (int i = 0; i < zoomW; ++i)
            c.Set(zx + i, zy + j, colours.At(zl + i / kZoom, zt + j / kZoom));
    // Outlines on the overview the part that the town's panel enlarges, with its tile distances
    // halved to pixels.
    c.Box(ox + (zl - left) / 2, oy + (zt - top) / 2, (zr - zl) / 2 + 1, (zb - zt) / 2 + 1,
          0x7FFF);
    // The frames lie one pixel outside the panels, in the margins, and so cover no tile.
    c.Box(zx - 1, zy - 1, zoomW + 2, zoomH + 2, kFrame);
    c.Box(ox - 1, oy - 1, overviewW + 2, overviewH + 2, kFrame);

    // The overview's names, and the marks of the town's panel.
    Location jail;
    FindNamedLocation("jail1", jail);
    const std::vector<Mark> regions = {{p.townSquare, "Town", 0x7FFF},
                                       {p.tree, "Forest", 0x7FFF},
                                       {p.rockPeak, "Hills", 0x7FFF},
                                       {p.bridgeMiddle, "Bridge", 0x7FFF},
                                       {jail, "Jail yard", 0x7FFF},
                                       {p.beach, "Beach", 0x7FFF}};
    for (const Mark& m : regions) {
        const int x = ox + (m.at.x - left) / 2, y = oy + (m.at.y - top) / 2;
        // Compared in world tiles, before anything is painted: a place beyond the overview gets
        // neither dot nor name.
        if (m.at.x < left || m.at.y < top || m.at.x > right || m.at.y > bottom) continue;
        c.Dot(x, y, 1, m.colour);
        lettering.Draw(c, x + 4, y + 4, m.name);
    }
    for (const Mark& m : marks) {
        const int x = zx + (m.at.x - zl) * kZoom + kZoom / 2;
        const int y = zy + (m.at.y - zt) * kZoom + kZoom / 2;
        c.Dot(x, y, m.name.empty() ? 2 : 3, m.colour);
        if (m.name.empty()) continue;
        // The name to the right of its mark, or to the left where the panel ends.
        const int w = lettering.Width(m.name);
        // In a panel 400 wide, a name 50 wide whose mark is at 380 would end at 436, so it starts
        // at 380 - 56 = 324 instead.
        const int tx = x + 6 + w < zx + zoomW ? x + 6 : x - 6 - w;
        lettering.Draw(c, tx, y + 4, m.name);
    }
    // `out` is first written here, so a failed build leaves it unchanged.
    out.width = c.width;
    out.height = c.height;
    out.pixels = std::move(c.pixels);
    return true;
}
