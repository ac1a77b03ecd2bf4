#pragma once
// The item classes without children: the per-sector resource holder and maps (weapons:
// weapon.h). The resource holder's own fields and rules come with sector resources.
#include <vector>

#include "core/location.h"
#include "server/world/items/item.h"
#include "server/world/items/weapon.h"

class CSectorResources : public CItem {
public:
    CSectorResources();
    ~CSectorResources() override;
    void PlaceInWorld(const Location& at) override;
    void PlaceInWorldQuiet(const Location& at) override;
    void RemoveFromWorld() override;
    u32 GetMoveClass(int) const override { return 0; }
    void DeleteSelf() override;
    bool IsSectorResources() const override { return true; }
    bool MoveTo(const Location& at) override;
    bool AddToContainer(CItem*, const Location&) override { return false; }
    bool EquipOn(CMobile*, int) override { return false; }
};

// A map shows a rectangle of the world (x1, y1)-(x2, y2) as a picture of width x height
// pixels, and carries a course: points on the picture, in order (z unset, -1). A course holds
// at most 256 points, as many as a pin's index byte can name.
class CMapItem : public CItem {
public:
    static constexpr int kMaxCoursePoints = 256;
    struct Extents {
        u16 x1 = 0, y1 = 0, x2 = 0, y2 = 0, width = 0, height = 0;
    };
    enum class CourseEdit : int { kAppend = 1, kInsert = 2, kChange = 3, kRemove = 4, kClear = 5 };

    CMapItem();
    ~CMapItem() override;
    int GetValue(int useTypeBase, int applyMinimum) override;
    void DeleteSelf() override;
    bool IsMap() const override { return true; }

    const Extents& GetExtents() const { return extents_; }
    void SetExtents(const Extents& extents) { extents_ = extents; }
    // A map with a picture to show (width and height not 0); a blank one has none.
    bool HasMapDetails() const { return extents_.width != 0 && extents_.height != 0; }
    const std::vector<Location>& GetCourse() const { return course_; }
    // Edits the course: 1 appends (x, y); 2 inserts it as point `index` (an index at or past
    // the end appends); 3 moves point `index`; 4 removes it; 5 clears; other operations and
    // missing points change nothing, and a full course takes no more points. Every call
    // resets the decay count. Answers whether the course changed.
    bool EditCourse(int operation, int index, int x, int y);
    // The world position of a course point: the picture scaled onto the rectangle (x 0 when
    // the width is 0, y 0 when the height is 0), with the point's z.
    Location CoursePointToWorld(const Location& point) const;
    // The player editing the course, 0 for none (not saved).
    u32 GetCourseEditor() const { return editor_; }
    void SetCourseEditor(u32 serial) { editor_ = serial; }

private:
    std::vector<Location> course_;
    Extents extents_;
    u32 editor_ = 0;
};
