/*
 * Finds what a window point touches by adding ViewScrollX and ViewScrollY, which gives the pixels
 * object boxes are kept in, and walking the cells against the drawing order, so the first hit is
 * the one painted last. IsHit is the common test: the box first, then the kinds that never answer,
 * then the picture of the land tile, item, mobile or corpse. HiddenBehindOthers samples that same
 * test across an object's box, while the land and cell lookups at the end go by boxes, heights and
 * flags alone.
 */
#include "client/world/view/picking.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "client/data/client_utils.h"
#include "client/render/dirty_rects.h"
#include "client/render/see_through_circle.h"
#include "client/world/map/land_objects.h"
#include "client/world/objects/cell_grid.h"
#include "client/world/objects/client_mobile.h"
#include "client/world/objects/client_object.h"
#include "client/world/view/mobile_draw.h"

namespace {

// The right and bottom edges lie outside, so a figure's box reduced to its anchor point holds
// nothing.
bool BoxHolds(const CDisplayObject& o, int sx, int sy) {
    return o.box.left <= sx && sx < o.box.right && o.box.top <= sy && sy < o.box.bottom;
}

// Visits the cells of the draw order from the front (the last drawn) to the back, until
// `visit` answers true.
template <class Visit>
void WalkCellsFrontToBack(Visit visit) {
    const auto& order = DiagonalOrder();
    for (auto e = order.rbegin(); e != order.rend(); ++e) {
        int column, row;
        DiagonalCell(*e, column, row);
        // A true answer ends the whole walk, not just this cell; a visitor that needs every cell
        // must keep answering false.
        if (visit(column, row)) return;
    }
}

bool IsLandHit(const CDisplayObject& land, int sx, int sy) {
    const LevelRecord& levels = TheLevels();
    // Land above the cut lets the point fall through; land exactly at cutLevel is still hit.
    if (levels.cutOn && land.loc.z > levels.cutLevel) return false;
    return IsOnLandDiamond(u16(sx - land.box.left), u16(sy - land.box.top));
}

bool IsItemHit(const CClientObject& o, int sx, int sy) {
    if (IsMarkerGraphic(o.graphic)) return false;
    const int px = u16(sx - o.box.left), py = u16(sy - o.box.top);
    const ArtRecord art = o.GetArt();
    // With no art to test, the land diamond stands in for the picture.
    if (art.words == nullptr) return IsOnLandDiamond(px, py);
    if (GetArtPixel(art.words, art.wordCount, px, py) != 0) return true;
    // A doubled item also answers for a second copy of its picture 5 pixels right and down: point
    // (12, 9) tests art pixel (7, 4).
    return o.IsDoubled() && GetArtPixel(art.words, art.wordCount, u16(px - 5), u16(py - 5)) != 0;
}

bool IsHit(CDisplayObject& o, int sx, int sy, bool skipLand) {
    // The box test has to come first: the land and item tests subtract the box corner and cast to
    // u16, so a point left of the box would wrap to a huge column.
    if (!BoxHolds(o, sx, sy) || o.IsHidden() || o.IsSpriteSlice() || o.IsEffect()) return false;
    if (o.IsLand()) return !skipLand && IsLandHit(o, sx, sy);
    if (!o.IsWorldObject()) return false;
    auto& object = static_cast<CClientObject&>(o);
    // Statics faded in the see-through circle are clicked through.
    if (TheSeeThroughCircle().enabled && object.IsUnderSeeThroughCircle()) return false;
    if (object.IsServerObject() && (object.statusFlags & 0x80) && !object.IsPlayer() &&
        !PlayerSeesHidden())
        return false;
    if (object.IsCorpse()) return CorpseCoversPoint(static_cast<CClientCorpse&>(object), sx, sy);
    // A seated figure answers by its bent picture (FigureCoversPoint).
    if (object.IsMobile()) return FigureCoversPoint(static_cast<CClientMobile&>(object), sx, sy);
    return IsItemHit(object, sx, sy);
}

}  // namespace

bool IsOnLandDiamond(int px, int py) {
    // Both diagonals must lie in 21..65: (21, 0) gives a = 21 and b = 22 and is on the diamond,
    // while the corner (0, 0) gives a = 0 and is off.
    const int a = px + py, b = (43 - px) + py;
    return a >= 21 && a <= 65 && b >= 21 && b <= 65;
}

CDisplayObject* PickObjectAt(int x, int y, bool skipLand) {
    const int sx = x + ViewScrollX, sy = y + ViewScrollY;
    CDisplayObject* found = nullptr;
    WalkCellsFrontToBack([&](int column, int row) {
        for (CDisplayObject* o = CellTopObject(column, row); o != nullptr; o = o->cellPrev) {
            if (IsHit(*o, sx, sy, skipLand)) {
                found = o;
                return true;
            }
        }
        return false;
    });
    return found;
}

bool HiddenBehindOthers(CDisplayObject& object, int step) {
    const ScreenRect& box = object.box;
    const int left = std::max(box.left, ViewScrollX);
    const int top = std::max(box.top, ViewScrollY);
    const int right = std::min(box.right, ViewScrollX + kWorldViewWidth);
    const int bottom = std::min(box.bottom, ViewScrollY + kWorldViewHeight);
    // A step below 1 would keep the sampling loops from advancing.
    if (left >= right || top >= bottom || step < 1) return false;
    // Only what is drawn after the object, over its box, can hide it.
    std::vector<CDisplayObject*> front;
    bool reached = false;
    WalkCellsFrontToBack([&](int column, int row) {
        for (CDisplayObject* o = CellTopObject(column, row); o != nullptr; o = o->cellPrev) {
            if (o == &object) {
                reached = true;
                return true;
            }
            if (o->box.left < right && left < o->box.right && o->box.top < bottom &&
                top < o->box.bottom)
                front.push_back(o);
        }
        return false;
    });
    // If the walk never met the object, `front` was gathered from every cell and says nothing
    // about what covers it.
    if (!reached) return false;
    bool pictured = false;
    for (int sy = top; sy < bottom; sy += step)
        for (int sx = left; sx < right; sx += step) {
            // Land is skipped for the object itself, so a land tile is never reported hidden, yet
            // land in front of another object counts as cover.
            if (!IsHit(object, sx, sy, true)) continue;
            pictured = true;
            if (std::none_of(front.begin(), front.end(),
                             [&](CDisplayObject* o) { return IsHit(*o, sx, sy, false); }))
                return false;
        }
    return pictured;
}

CDisplayObject* NearestLandTile(int x, int y) {
    const int sx = x + ViewScrollX, sy = y + ViewScrollY;
    CDisplayObject* best = nullptr;
    int bestDistance = 9999;
    WalkCellsFrontToBack([&](int column, int row) {
        for (CDisplayObject* o = CellHead(column, row); o != nullptr; o = o->cellNext) {
            if (!o->IsLand() || !BoxHolds(*o, sx, sy)) continue;
            const int d = std::abs(sx - (o->box.left + o->box.right) / 2) +
                          std::abs(sy - (o->box.top + o->box.bottom) / 2);
            // Neighbouring tile boxes overlap, so the centre decides: for point (30, 10), a box
            // centred at (22, 22) scores 8 + 12 = 20 and beats one centred at (44, 0) with 14 + 10
            // = 24.
            if (d < bestDistance) {
                bestDistance = d;
                best = o;
            }
        }
        return false;
    });
    return best;
}

CDisplayObject* CellTopShownObject(int x, int y) {
    const LevelRecord& levels = TheLevels();
    const bool roofsHidden = levels.roofLevel < 127;
    for (CDisplayObject* o = CellTopObject(x, y); o != nullptr; o = o->cellPrev) {
        if (o->IsHidden() || o->IsPlayer() || o->IsSpriteSlice()) continue;
        // With roofLevel 20, land at height 20 is passed over and land at 19 is answered; at 127
        // no land is skipped.
        if (roofsHidden && o->IsLand() && o->loc.z >= levels.roofLevel) continue;
        return o;
    }
    return nullptr;
}
