/*
 * Makes, places and paints the two kinds of land cell, and answers height questions about the
 * sloped kind. Allocate takes an object from its pool, PlaceInCell links it into the grid, and
 * Destroy unlinks it and hands it back. For a sloped cell Allocate works out the diagonal, the two
 * triangles and their highest corners once from the corner heights, and Draw and IsHidden rely on
 * those stored results. Whoever changes the corners later must therefore derive them again. The
 * level cut is read from the single record behind TheLevels, which the roof code shares.
 */
#include "client/world/map/land_objects.h"

#include <cstdlib>
#include <vector>

#include "client/data/cache/data_file_cache.h"
#include "client/data/tables/tile_data.h"
#include "client/render/land_draw.h"
#include "client/render/land_vector.h"
#include "client/render/record_pixels.h"
#include "client/world/objects/cell_grid.h"
#include "client/world/objects/client_mobile.h"

namespace {

LevelRecord g_levels;
ObjectPool<LandTile, 128> g_flat;
ObjectPool<TexturedLandTile, 128> g_textured;

// The pools are handed the cell chain's own link field, so an object may be in a cell or in a
// pool, but not in both at once.
CDisplayObject*& CellLink(CDisplayObject* o) {
    return o->cellNext;
}

template <typename T, int N>
void Release(ObjectPool<T, N>& pool, T* o) {
    // Unlinking has to come first: the cell's chain still runs through cellNext, and the pool is
    // about to be given that field.
    if (o->inCell) o->RemoveFromCell();
    pool.Give(o, CellLink);
}

}  // namespace

LevelRecord& TheLevels() {
    return g_levels;
}

LandTile* LandTile::Allocate(int graphic, const ClientLocation& at) {
    LandTile* o = g_flat.Take(CellLink);
    o->landGraphic = graphic;
    o->loc = at;
    return o;
}

void LandTile::Destroy() {
    Release(g_flat, this);
}

void LandTile::Draw(const BlitTarget& target, const ScreenRect& clip) {
    if (landGraphic == 2) return;
    const ClipRect rect{clip.left, clip.top, clip.right, clip.bottom};
    const int x = box.left - ViewScrollX, y = box.top - ViewScrollY;
    if (PlayerSeesAsGhost())
        DrawLandTileGrey(target, landGraphic, x, y, rect);
    else
        DrawLandTile(target, landGraphic, x, y, rect);
}

void LandTile::UpdateScreenBox() {
    // Neighbouring column keys lie 22 pixels apart while the box is 44 wide, so boxes overlap by
    // half. Each unit of height lifts the tile 4 pixels: row key 10 at height 5 gives top 200 and
    // bottom 244.
    box.left = columnKey * 22 - 22;
    box.top = rowKey * 22 - loc.z * 4;
    box.right = box.left + 44;
    box.bottom = box.top + 44;
}

void LandTile::PlaceInCell() {
    SetKeys(loc.z - 2);
    InsertIntoCell(loc.x, loc.y);
}

bool LandTile::IsHidden() const {
    // A tile exactly at the cut level still shows; only higher ones are left out.
    return !inCell || (g_levels.cutOn && loc.z > g_levels.cutLevel);
}

TexturedLandTile* TexturedLandTile::Allocate(int graphic, const ClientLocation& at, const s8 c[4]) {
    TexturedLandTile* o = g_textured.Take(CellLink);
    o->landGraphic = graphic;
    o->loc = at;
    for (int i = 0; i < 4; ++i)
        o->corners[i] = c[i];
    // The cell's cut diagonal: corners 0-2 when |c1 - c3| >= |c0 - c2|, else 1-3.
    const bool main = std::abs(c[1] - c[3]) >= std::abs(c[0] - c[2]);
    // Heights 0, 10, 0, 0 compare 10 with 0 and pick corners 0 and 2. A level cell ties at 0 and
    // picks the same pair.
    o->cutCorner[0] = main ? 0 : 1;
    o->cutCorner[1] = main ? 2 : 3;
    // On level land corner 2 lies 44 pixels below corner 0, and each unit of height lifts it by 4.
    // At 11 units above it has caught up with corner 0, so the cell shows no front.
    o->steepFlag = c[2] >= c[0] + 11 ? 1 : 0;
    if (main) {
        o->triangles[0][0] = 0, o->triangles[0][1] = 1, o->triangles[0][2] = 2;
        o->triangles[1][0] = 2, o->triangles[1][1] = 3, o->triangles[1][2] = 0;
    } else {
        o->triangles[0][0] = 0, o->triangles[0][1] = 1, o->triangles[0][2] = 3;
        o->triangles[1][0] = 1, o->triangles[1][1] = 2, o->triangles[1][2] = 3;
    }
    // Highest corner, ties going to the first in scan order: 0, 1, third for the first
    // triangle; 2, 3, third for the second.
    const int scan[2][3] = {{0, 1, o->triangles[0][2]}, {2, 3, main ? 0 : 1}};
    for (int t = 0; t < 2; ++t) {
        // Heights 5, 9, 9, 2 use diagonal 0-2. The first triangle picks corner 1, since the equal
        // corner 2 does not displace it, and the second picks corner 2.
        int best = scan[t][0];
        for (int i = 1; i < 3; ++i)
            if (c[scan[t][i]] > c[best]) best = scan[t][i];
        o->highest[t] = best;
    }
    for (int& l : o->lights)
        l = 5;
    return o;
}

void TexturedLandTile::SetCornerLights(const s8 nine[9][4]) {
    LandCornerLights(nine, lights);
}

void TexturedLandTile::Draw(const BlitTarget& target, const ScreenRect& clip) {
    if (steepFlag || landGraphic == 2) return;
    const int texture = TheClientTileData().Land(landGraphic & 0x3FFF).texture;
    if (texture < 1 || texture > 4095) return;
    s32 length = 0;
    u32 sizeCode = 0;
    const u8* record =
        TheDataCache().GetRecord(kFileTextureIndex, kFileTextures, texture, &length, &sizeCode);
    if (record == nullptr || sizeCode > 1) return;
    const size_t side = size_t{64} << sizeCode;
    // Size code 0 needs 8192 bytes and code 1 needs 32768. The sign is tested first because a
    // negative length cast to size_t would pass as a huge one.
    if (length < 0 || static_cast<size_t>(length) < side * side * 2) return;
    // Texture records carry no alignment promise: one that is not the host's values in
    // place is read into a buffer.
    static thread_local std::vector<u16> buffer;
    buffer.resize(side * side);
    const LandTexture tex{RecordPixels(buffer.data(), record, buffer.size()), buffer.size(),
                          static_cast<int>(sizeCode)};

    // The base line comes from the row key, not box.top: the box already includes the corner
    // heights, which are subtracted again for each vertex below.
    const int a = box.left - ViewScrollX, b = rowKey * 22 - ViewScrollY;
    // One pixel past the diamond at top and bottom and two at the right: no gaps between
    // neighbouring cells.
    TriVertex v[4] = {{a + 22, b - 4 * corners[0] - 1, 1},
                      {a + 46, b - 4 * corners[1] + 22, 2},
                      {a + 23, b - 4 * corners[2] + 45, 3},
                      {a, b - 4 * corners[3] + 22, 4}};
    const ClipRect rect{clip.left, clip.top, clip.right, clip.bottom};
    const bool grey = PlayerSeesAsGhost();
    auto fill = [&](int t) {
        const int* i = triangles[t];
        if (grey)
            FillTexturedTriangleGrey(target, tex, v[i[0]], v[i[1]], v[i[2]], lights[i[0]],
                                     lights[i[1]], lights[i[2]], rect);
        else
            FillTexturedTriangle(target, tex, v[i[0]], v[i[1]], v[i[2]], lights[i[0]],
                                 lights[i[1]], lights[i[2]], rect);
    };
    const LevelRecord& levels = g_levels;
    if (levels.cutOn) {
        // Each triangle is judged by its own highest corner, so with the cut at 10 and highest
        // corners of 10 and 12 only the first is filled.
        for (int t = 0; t < 2; ++t)
            if (levels.cutLevel >= corners[highest[t]]) fill(t);
    } else if (corners[0] == corners[1] && corners[1] == corners[2] &&
               corners[3] - corners[0] > 20) {
        fill(0);
        // The lambda sees v by reference, so moving corner 0 after the first fill shifts only the
        // second triangle. Heights 0, 0, 0, 21 take this path.
        v[0].x += 1;
        fill(1);
    } else {
        fill(0);
        fill(1);
    }
}

void TexturedLandTile::Destroy() {
    Release(g_textured, this);
}

void TexturedLandTile::UpdateScreenBox() {
    const int y = rowKey * 22;
    const int lines[4] = {y - 4 * corners[0], y - 4 * corners[1] + 22, y - 4 * corners[2] + 44,
                          y - 4 * corners[3] + 22};
    box.left = columnKey * 22 - 22;
    box.right = box.left + 44;
    // The box spans the highest and lowest corner lines. Row key 10 on level land at 0 gives 220
    // to 264; raising corner 2 to 15 moves its line to 204, so the box becomes 204 to 242.
    box.top = box.bottom = lines[0];
    for (int v : lines) {
        if (v < box.top) box.top = v;
        if (v > box.bottom) box.bottom = v;
    }
}

void TexturedLandTile::PlaceInCell() {
    SetKeys(loc.z - 2);
    InsertIntoCell(loc.x, loc.y);
}

bool TexturedLandTile::IsHidden() const {
    if (!inCell) return true;
    // Both diagonal corners must be above the cut: at cut 10, diagonal heights 12 and 8 keep the
    // cell.
    return g_levels.cutOn && corners[cutCorner[0]] > g_levels.cutLevel &&
           corners[cutCorner[1]] > g_levels.cutLevel;
}

int TexturedLandTile::GetStandZ() const {
    // Picks the same diagonal as Allocate, ties included, so the standing height lies on the edge
    // the two triangles share. The shift rounds down: 3 and 4 give 3.
    const bool main = std::abs(corners[0] - corners[2]) <= std::abs(corners[1] - corners[3]);
    return main ? (corners[0] + corners[2]) >> 1 : (corners[1] + corners[3]) >> 1;
}

int TexturedLandTile::GetLowZ() const {
    int lo = corners[0];
    for (s8 c : corners)
        lo = c < lo ? c : lo;
    return lo;
}

int TexturedLandTile::GetEdgeZ(int d) const {
    // Odd directions name a corner, even ones the middle of an edge. Direction 3 gives corner 2,
    // direction 2 the mean of corners 1 and 2, and direction 7 wraps round to corner 0.
    const int a = corners[((d >> 1) + 1) & 3];
    if (d & 1) return a;
    return (corners[(d >> 1) & 3] + a) >> 1;
}
