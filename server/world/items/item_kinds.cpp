/*
 * Gives the resource holder of a map cell and the maps their own behaviour on top of CItem. A
 * holder stays where it is once cloc_ is set, deletes itself only while a switch allows it, and
 * clears its cell's entry when destroyed. A map adds its size to its value, keeps an editable
 * course of points and scales those points to world positions.
 */
#include "server/world/items/item_kinds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "server/world/map/sector_grid.h"
#include "server/world/objects/object_manager.h"

// ---------------------------------------------------------------- CSectorResources

// A holder is never shown on its own: it stands for the land of its cell.
CSectorResources::CSectorResources() {
    SetStatus(static_cast<u8>(GetStatus() | kStatusShownByMulti));
}
CSectorResources::~CSectorResources() {
    // The cell stops naming a holder that goes.
    const int cell = g_sectorGrid.CellIndexOf(GetLocation());
    // Only a cell that still names this very holder is cleared; one that names another holder by
    // now keeps it.
    if (g_sectorGrid.GetResources(cell) == this) g_sectorGrid.SetResources(cell, nullptr);
}
void CSectorResources::PlaceInWorld(const Location& at) {
    CItem::PlaceInWorld(at);
}
void CSectorResources::PlaceInWorldQuiet(const Location& at) {
    CItem::PlaceInWorldQuiet(at);
}
void CSectorResources::RemoveFromWorld() {
    CItem::RemoveFromWorld();
}

void CSectorResources::DeleteSelf() {
    if (!g_objectManager.IsOn(ObjectSwitch::kSectorResourcesDeleteAllowed)) return;
    if (DeleteSelfChecked()) delete this;
}

// While cloc_ is unset any place is accepted; after that only the same place is, and false means
// the holder did not move.
bool CSectorResources::MoveTo(const Location& at) {
    // The holder stays at its home.
    if (!cloc_.IsUnset() && !(cloc_ == at)) return false;
    return CItem::MoveTo(at);
}

// ---------------------------------------------------------------- CMapItem

CMapItem::CMapItem() {
    ++g_liveObjects.mapItems;
}
CMapItem::~CMapItem() {
    --g_liveObjects.mapItems;
}
int CMapItem::GetValue(int useTypeBase, int applyMinimum) {
    if (IsValueless()) return 0;
    // The rectangle's area by its sides' lengths, whichever corner comes first (a negative
    // area has no square root).
    const double dx = std::abs(int{extents_.x2} - int{extents_.x1});
    const double dy = std::abs(int{extents_.y2} - int{extents_.y1});
    const double picture = static_cast<double>(extents_.width) * extents_.height;
    // The base value is taken without its minimum, so the minimum applies once, to the sum. A 400
    // by 100 rectangle adds sqrt(40000) / 100 = 2 and a 200 by 200 picture adds 2, so a base of 10
    // gives 14.
    s64 value = CItem::GetValue(useTypeBase, 0);
    value +=
        static_cast<s64>(std::sqrt(dx * dy) / 100) + static_cast<s64>(std::sqrt(picture) / 100);
    const int clamped = static_cast<int>(std::min<s64>(value, 0x7FFFFFFF));
    return applyMinimum ? ApplyValueMinimum(clamped) : clamped;
}

bool CMapItem::EditCourse(int operation, int index, int x, int y) {
    SetDecayCount(0);
    const Location point(x, y, -1);
    const int size = static_cast<int>(course_.size());
    const bool full = size >= kMaxCoursePoints;
    switch (static_cast<CourseEdit>(operation)) {
        case CourseEdit::kAppend:
            if (full) return false;
            course_.push_back(point);
            return true;
        case CourseEdit::kInsert:
            if (full) return false;
            // With 3 points an index of 9 becomes 3, the end, and a negative one becomes 0, the
            // front.
            course_.insert(course_.begin() + std::clamp(index, 0, size), point);
            return true;
        case CourseEdit::kChange:
            if (index < 0 || index >= size) return false;
            course_[static_cast<size_t>(index)] = point;
            return true;
        case CourseEdit::kRemove:
            if (index < 0 || index >= size) return false;
            course_.erase(course_.begin() + index);
            return true;
        case CourseEdit::kClear:
            course_.clear();
            return true;
    }
    return false;
}

Location CMapItem::CoursePointToWorld(const Location& point) const {
    const Extents& e = extents_;
    // Multiplying before dividing keeps the fraction in whole numbers: with x1 1000, x2 1400 and
    // width 200, x 50 gives 50 * 400 / 200 + 1000 = 1100, where 50 / 200 first would give 0.
    const int x = e.width == 0 ? 0 : point.x * (int{e.x2} - int{e.x1}) / e.width + e.x1;
    const int y = e.height == 0 ? 0 : point.y * (int{e.y2} - int{e.y1}) / e.height + e.y1;
    return Location(static_cast<s16>(x), static_cast<s16>(y), point.z);
}
void CMapItem::DeleteSelf() {
    if (DeleteSelfChecked()) delete this;
}
