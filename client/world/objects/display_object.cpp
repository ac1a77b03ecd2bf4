/*
 * Keeps drawn objects in the depth-sorted lists of a cell grid and reports the screen areas that
 * change. Placing sets the sort keys first, because the insertion sorts by them, then links the
 * object, computes its box and invalidates it. Removing goes the other way, since Invalidate does
 * nothing once the in-cell flag is clear. A sprite slice holds a place in the grid for one band of
 * its owner and has the owner draw through a narrowed clip.
 */
#include "client/world/objects/display_object.h"

#include "client/render/dirty_rects.h"
#include "client/render/see_through_circle.h"
#include "client/world/objects/cell_grid.h"
#include "client/world/objects/client_object.h"

bool DrawingSlice = false;

CDisplayObject::~CDisplayObject() {
    if (inCell) UnlinkFromCell();
}

bool CDisplayObject::IsBoxOutside(const ScreenRect& rect) const {
    const int left = box.left - ViewScrollX, right = box.right - ViewScrollX;
    const int top = box.top - ViewScrollY, bottom = box.bottom - ViewScrollY;
    return !(rect.left <= left && right <= rect.right && rect.top <= top && bottom <= rect.bottom);
}

void CDisplayObject::PlaceInCell() {
    SetKeys(loc.z);
    InsertIntoCell(loc.x, loc.y);
}

void CDisplayObject::RemoveFromCell() {
    if (!inCell) return;
    if (!IsHidden()) Invalidate();
    UnlinkFromCell();
}

void CDisplayObject::Invalidate() const {
    if (!inCell) return;
    ScreenRect r{box.left - ViewScrollX, box.top - ViewScrollY, box.right - ViewScrollX,
                 box.bottom - ViewScrollY};
    TheWorldHooks().InvalidateRect(r);
    // What fades around the player follows the player's changes.
    if (IsPlayer() && TheSeeThroughCircle().enabled)
        TheWorldHooks().InvalidateRect(TheSeeThroughCircle().Box());
}

void CDisplayObject::InsertIntoCell(int column, int row, bool boxFirst) {
    // Only the new box is invalidated below, so a caller that needs the old area redrawn must
    // invalidate it before moving the object.
    if (inCell) UnlinkFromCell();
    if (UsesCellShift()) {
        const int shift = static_cast<const CClientContainer*>(this)->cellShift;
        column += shift;
        row -= shift;
    }
    // Cells repeat every 64 tiles: column 130 goes to cell 2 and column -1 to cell 63.
    column &= 63;
    row &= 63;
    CDisplayObject*& head = CellHead(column, row);
    CDisplayObject* after = nullptr;
    // Equal keys keep their order of arrival: a 5 entered into 0, 5, 10 lands after the 5 already
    // there. The search relies on a sorted list, so a depth key must not change while its object
    // is linked.
    for (CDisplayObject* o = head; o && o->depthKey <= depthKey; o = o->cellNext)
        after = o;
    if (after) {
        cellNext = after->cellNext;
        cellPrev = after;
        if (after->cellNext) after->cellNext->cellPrev = this;
        after->cellNext = this;
    } else {
        cellPrev = nullptr;
        cellNext = head;
        if (head) head->cellPrev = this;
        head = this;
    }
    cellColumn = column;
    cellRow = row;
    inCell = 1;
    // A hidden object reports no rectangle, but the cell's order still changed under a point.
    NoteWorldViewChange();
    if (!boxFirst) UpdateScreenBox();
    if (!IsHidden()) Invalidate();
}

void CDisplayObject::UnlinkFromCell() {
    if (!inCell) return;
    NoteLeavingCell(this);
    if (cellNext) cellNext->cellPrev = cellPrev;
    if (cellPrev) {
        cellPrev->cellNext = cellNext;
    } else {
        CDisplayObject*& head = CellHead(cellColumn, cellRow);
        if (head == this) head = cellNext;
    }
    cellNext = cellPrev = nullptr;
    inCell = 0;
    NoteWorldViewChange();
}

CSpriteSlice::CSpriteSlice(int x, int y, int top, int bottom, CClientContainer* o)
    : bandTop(top), bandBottom(bottom), owner(o) {
    loc.Set(x, y, o->loc.z);
    columnKey = o->columnKey;
    rowKey = x + y;
    depthKey = o->depthKey;
    box = {o->box.left, top, o->box.right, bottom};
    nextSlice = o->firstSlice;
    if (nextSlice) nextSlice->prevSlice = this;
    o->firstSlice = this;
}

CSpriteSlice::~CSpriteSlice() {
    // This has to happen here, while the slice's own IsHidden still applies and the owner is
    // alive; the base destructor would unlink the slice without invalidating its band.
    if (inCell) RemoveFromCell();
    if (nextSlice) nextSlice->prevSlice = prevSlice;
    if (prevSlice) {
        prevSlice->nextSlice = nextSlice;
    } else if (owner->firstSlice == this) {
        owner->firstSlice = nextSlice;
    }
}

bool CSpriteSlice::IsHidden() const {
    return !inCell || owner->IsHidden();
}

void CSpriteSlice::Draw(const BlitTarget& target, const ScreenRect& clip) {
    // Bands are stored before scrolling: one from 144 to 188 with a scroll of 100 limits the clip
    // to rows 44 to 88.
    ScreenRect r = clip;
    if (r.top < bandTop - ViewScrollY) r.top = bandTop - ViewScrollY;
    if (r.bottom > bandBottom - ViewScrollY) r.bottom = bandBottom - ViewScrollY;
    DrawingSlice = true;
    owner->Draw(target, r);
    DrawingSlice = false;
}

bool RectsOverlapStrictly(const ScreenRect& a, const ScreenRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
