#pragma once
// The edit list of the options window: a scrolling list of one-line text rows edited in place,
// always ending in one spare row. Typing into the spare row makes it an entry and adds a new
// spare row below; emptying a row removes it. In the values variant every row carries a 32-bit
// value (a mobile's serial) and is filled by pointing at a mobile instead of typing; its spare
// row reads "(new)". The list saves nothing: its owner reads the rows back (StoredRows), the
// spare row left out. A full list has no spare row: its last row is an entry like the others,
// is stored, and can be deleted (the spare row then comes back).
//
// Rows are laid out 17 pixels apart when added (3, 20, 38, 55, 73, 88, 105, ...: three rows
// sit a pixel or two lower) and move by the pitch of gump art 5031's height + 1 when the list
// scrolls, tabs or loses a row. A row's value lives in its field's `number` (as the serial's
// bits), where the pick of a mobile writes it.
//
// A clicked row is highlighted (hue 88) until another row is clicked or the keyboard focus
// leaves the list and its rows: the focus passing between them (a click on an editable row,
// which takes the focus through the list, Tab, the focus moving off an emptied row) keeps it.
#include <string>
#include <vector>

#include "client/gumps/framework/desktop/click_state.h"
#include "client/gumps/framework/desktop/gump.h"

class CButtonGump;
class CInputControlGump;

// A press on the body of a list inside a window (between its rows): clicks are counted, a
// pointer more than 4 pixels from the press point (or a press held past the double-click
// time) moves the window holding the list, and a double click does nothing.
struct ListBodyPress {
    void Press(CGump& list, int x, int y);
    void Drag(CGump& list, int x, int y);
    void Hover();
    void Release(CGump& list);

    bool pressed = false;
    bool dragging = false;
    ClickState click;
};

class CEditListGump : public CGump {
public:
    static constexpr GumpKind kKind = GumpKind::kEditList;
    GumpKind Kind() const override { return kKind; }

    static constexpr int kRowWidth = 136;
    static constexpr int kRowHeight = 17;
    static constexpr int kTextHue = 902;
    static constexpr int kHighlightHue = 88;
    static constexpr int kValuesTextLimit = 29;
    static constexpr const char* kNewRow = "(new)";

    struct Row {
        std::string text;
        u32 value = 0;
    };

    // A plain list: rows typed in, up to `textLimit` characters.
    CEditListGump(int x, int y, int art, int rowLimit, int textLimit);
    // A values list: rows filled by pointing at a mobile.
    CEditListGump(int x, int y, int art, int rowLimit);
    ~CEditListGump() override;

    // Appends a row; nothing when the list holds its row limit.
    void AddEntry(const std::string& text, u32 value);
    // Removes every row.
    void Clear();
    void ScrollUp();
    void ScrollDown();
    // The highlight goes (the keyboard focus left the list).
    void Deselect();
    // Repaints the background and the filled-rows art over the rows in view.
    void RedrawBackground();

    // Every row in order, the spare row included.
    std::vector<Row> Rows() const;
    // The rows the owner stores: every row but the spare one (the last, when it is empty or
    // reads "(new)" with no value).
    std::vector<Row> StoredRows() const;
    int Count() const { return static_cast<int>(rows_.size()); }
    CInputControlGump* RowField(int index) const;
    // Row `index` takes the text colour (and is redrawn).
    void ColourRow(int index, u16 hue);
    int FirstVisibleIndex() const { return firstVisible_; }
    // The last row is the spare row.
    bool EndsInSpare() const;

    void Draw(const ClipRect& clip) override;
    bool ContainsPoint(int x, int y) override;
    void OnLeftDown(int x, int y) override;
    void OnLeftUp(int x, int y) override;
    void OnRightUp(int x, int y) override;
    void OnMouseOver(int x, int y) override;
    void OnDrag(int x, int y) override;
    void OnHover() override;
    void OnKey(u32 key) override;
    void OnControlChanged(CGump* control) override;
    void OnFieldTab() override;
    void OnFieldClicked(CGump* field) override;
    void OnFieldEndEditing(CGump* field) override;
    void EndEditing() override;

    CButtonGump* upButton = nullptr;
    CButtonGump* downButton = nullptr;
    int leftMargin = 10;
    int rowLimit = 0;
    int textLimit = 0;
    bool valuesMode = false;

private:
    void Build(int x, int y, int art);
    int IndexOf(const CGump* field) const;
    // The distance rows move when the list scrolls or loses a row.
    static int Pitch();
    void RemoveEntry(int index);

    std::vector<CInputControlGump*> rows_;
    int firstVisible_ = 0;
    CInputControlGump* highlighted_ = nullptr;
    // The row the keyboard focus is passing to from the list or another row: the focus stays
    // in the list, and so does the highlight. Null when no pass is under way.
    CInputControlGump* focusPassing_ = nullptr;
    u16 savedHue_ = 0;
    int backgroundArt_ = 0;
    ListBodyPress body_;
};
