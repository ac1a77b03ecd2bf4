#pragma once
// A window the server describes completely (0xB0): pictures, panels, texts, buttons, check
// boxes, radio buttons and text entries laid out on pages and in groups. The player presses
// buttons, ticks boxes, picks one radio button of a group and types into entries; a reply
// button or a right click answers the server with one reply (0xB1) carrying the button, the
// ticked switches and the entries' texts, and closes the window. Escape closes it without a
// reply. The picture is remade from the elements shown each time something changes, so the
// window grows and shrinks with the page on show.
#include <string>
#include <vector>

#include "client/gumps/framework/desktop/gump.h"
#include "client/gumps/ingame/server/generic_gump_layout.h"

class GenericGump : public CGump {
public:
    static constexpr GumpKind kKind = GumpKind::kGeneric;
    GumpKind Kind() const override { return kKind; }

    GenericGump(int x, int y, const std::string& layout, const std::vector<std::u16string>& lines,
                u32 serial, u32 gumpId);

    // Remakes the picture from the elements shown.
    void Rebuild();
    // Answers the server with the button (0 for a right click); nothing for serial 0.
    void SendReply(u32 button);
    void SetPage(int page) { currentPage_ = page; }
    int CurrentPage() const { return currentPage_; }
    const GenericLayout& Layout() const { return layout_; }
    u32 Serial() const { return serial_; }
    u32 GumpId() const { return gumpId_; }
    // The element under a window point (the deepest, the last of its siblings), or null.
    GenericElement* ElementAt(int x, int y);

    void Draw(const ClipRect& clip) override;
    bool ContainsPoint(int x, int y) override;
    bool IsTransparent() override { return true; }
    bool ClosesOnEscape() override { return layout_.disposable; }
    void OnLeftDown(int x, int y) override;
    void OnLeftUp(int x, int y) override;
    void OnRightUp(int x, int y) override;
    void OnDrag(int x, int y) override;
    void OnKey(u32 key) override;
    void EndEditing() override;

private:
    bool Shown(const GenericElement& e) const { return e.page == 0 || e.page == currentPage_; }
    void DrawElement(const GenericElement& e, Bitmap16& picture);
    // Releases the press of a top-level element's hit; false when the window closed.
    bool Release(GenericElement& hit, int rx, int ry);

    GenericLayout layout_;
    u32 serial_ = 0;
    u32 gumpId_ = 0;
    int currentPage_ = 1;
    bool pressing_ = false;
    int pressX_ = 0, pressY_ = 0;
    GenericElement* pressed_ = nullptr;
    GenericElement* focused_ = nullptr;
};
