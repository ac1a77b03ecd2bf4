/*
 * Paints dirty rectangles of the world view into their pixel buffer. While the level cut is on the
 * pieces are blacked first; then one walk of the cells offers each object to the pieces. An object
 * draws itself into those its box meets, and a hidden one is passed over unless its graphic has
 * the see-through flag.
 */
#include "client/world/view/world_draw.h"

#include <algorithm>

#include "client/data/pictures/back_buffer.h"
#include "client/data/tables/tile_data.h"
#include "client/render/dirty_rects.h"
#include "client/render/span_blit.h"
#include "client/world/map/land_objects.h"
#include "client/world/objects/cell_grid.h"
#include "client/world/objects/client_object.h"

namespace {

// Boxes include the scroll and pieces do not: with ViewScrollX 100, a piece spanning 0 to 50 meets
// boxes between 100 and 150.
bool BoxMeets(const CDisplayObject& o, const ScreenRect& r) {
    const ScreenRect& b = o.box;
    // A box that only touches the piece is drawn (and clipped away pixel by pixel).
    return !(r.bottom + ViewScrollY < b.top || b.bottom < r.top + ViewScrollY ||
             r.right + ViewScrollX < b.left || b.right < r.left + ViewScrollX);
}

void DrawInto(CDisplayObject& o, const WorldPiece& piece) {
    const BlitTarget target{piece.pixels, kBackBufferWidth, kBackBufferHeight};
    if (!o.IsHidden()) {
        o.Draw(target, piece.r);
        return;
    }
    if (!o.IsWorldObject()) return;
    auto& object = static_cast<CClientObject&>(o);
    if (!(StaticTileOf(object.graphic).flags & 0x20000)) return;
    DrawingSeeThrough = true;
    o.Draw(target, piece.r);
    // This is shared state, so it must be dropped at once or later objects would be drawn under
    // it.
    DrawingSeeThrough = false;
}

}  // namespace

void DrawWorldPieces(const WorldPiece* pieces, int count) {
    if (count > 0) NoteWorldViewChange();
    int drawn = 0;
    for (int i = 0; i < count; ++i) {
        const WorldPiece& p = pieces[i];
        if (p.pixels == nullptr) continue;
        ++drawn;
        if (!TheLevels().cutOn) continue;
        const ScreenRect& r = p.r;
        const int left = std::max(r.left, 0), right = std::min(r.right, kBackBufferWidth);
        const int top = std::max(r.top, 0), bottom = std::min(r.bottom, kBackBufferHeight);
        // An off-screen piece can leave left beyond right, which would give std::fill a reversed
        // range.
        for (int y = top; y < bottom && left < right; ++y)
            std::fill(p.pixels + y * kBackBufferWidth + left,
                      p.pixels + y * kBackBufferWidth + right, u16{0});
    }
    if (drawn == 0) return;
    WalkCellsInDrawOrder([pieces, count](CDisplayObject& o) {
        for (int i = 0; i < count; ++i) {
            if (pieces[i].pixels != nullptr && BoxMeets(o, pieces[i].r)) DrawInto(o, pieces[i]);
        }
    });
}
