#pragma once
// A server menu of pictures: a strip of item pictures scrolled sideways a picture at a time,
// the name of the picture under the pointer below it, and a double click on a picture to
// choose it. The window is movable and not modal; however it closes, it answers the menu
// (entry 0 when nothing was chosen).
#include <string>
#include <vector>

#include "client/gumps/framework/desktop/click_state.h"
#include "client/gumps/framework/desktop/gump.h"
#include "client/net/object_window_hooks.h"

class CInputControlGump;

class CObjPickerGump : public CGump {
public:
    static constexpr GumpKind kKind = GumpKind::kObjPicker;
    GumpKind Kind() const override { return kKind; }

    static constexpr int kArt = 2320;
    // The picture strip (window coordinates, right and bottom outside).
    static constexpr int kStripLeft = 40, kStripTop = 47, kStripRight = 257, kStripBottom = 91;
    static constexpr int kNoArtWidth = 44;

    CObjPickerGump(int x, int y, const ServerMenu& menu);
    ~CObjPickerGump() override;

    void Redraw();
    void ScrollLeft();
    void ScrollRight();
    // The entry at a window x inside the strip (-1 none), counted as the strip draws them.
    int EntryAt(int x) const;
    // The width an entry's picture takes in the strip (44 without art). Graphics above 0x4000
    // take no room, for the pointer as in the picture.
    int PictureWidth(int entry) const;

    void Draw(const ClipRect& clip) override;
    bool ContainsPoint(int x, int y) override;
    void OnLeftDown(int x, int y) override;
    void OnLeftUp(int x, int y) override;
    void OnRightUp(int x, int y) override;
    void OnMouseOver(int x, int y) override;
    void OnDrag(int x, int y) override;
    void OnHover() override;
    void Tick() override;

    bool Scrolling() const { return scrolling_; }
    int FirstShown() const { return first_; }
    int Offset() const { return offset_; }
    int Speed() const { return speed_; }
    int Hovered() const { return hovered_; }
    const CInputControlGump* NameLine() const { return nameLine_; }

private:
    bool InStrip(int x, int y) const;

    u32 serial_ = 0;
    u16 menuId_ = 0;
    std::vector<ServerMenu::Entry> entries_;
    bool scrolling_ = false;
    int first_ = 0;
    int offset_ = 0;
    int speed_ = 0;
    int hovered_ = -1;
    int chosen_ = 0;
    CInputControlGump* nameLine_ = nullptr;
    bool leftDown_ = false;
    ClickState click_;
};
