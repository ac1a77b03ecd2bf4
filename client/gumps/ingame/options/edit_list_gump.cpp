/*
 * Keeps an ordered column of text fields in rows_ and scrolls it by moving the fields themselves,
 * with firstVisible_ recording which row is at the top. Fields report back through
 * OnControlChanged, OnFieldClicked, OnFieldTab and OnFieldEndEditing, and those handlers add,
 * remove, highlight or refocus rows. A change then goes on to the parent. Two pieces of state tie
 * the handlers together: savedHue_ holds the highlighted row's own colour, and focusPassing_ must
 * be set before the focus moves between rows, or the loss of focus would drop the highlight.
 */
#include "client/gumps/ingame/options/edit_list_gump.h"

#include <algorithm>
#include <cstdlib>

#include "client/data/pictures/gump_art.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/controls/input_control_gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/gump_host_services.h"

namespace {

constexpr int kUpArt = 2435;
constexpr int kUpHoverArt = 2436;
constexpr int kDownArt = 2437;
constexpr int kDownHoverArt = 2438;
constexpr int kPitchArt = 5031;
constexpr int kTopRow = 3;
constexpr int kDragSlop = 4;
// Key codes here are a key number added to 0xE000, so End (35) is 0xE023 and Delete (46) is
// 0xE02E.
constexpr u32 kKeyEnd = 0xE000 + 35;
constexpr u32 kKeyDelete = 0xE000 + 46;
constexpr int kFont = 1;

// The y of a row added `index` rows below the first in view: 17 apart from 3, with three
// rows set a little lower.
int AddedRowY(int index) {
    const int y = index * CEditListGump::kRowHeight + kTopRow;
    if (y == 37) return 38;
    if (y == 54) return 55;
    if (y == 71) return 73;
    return y;
}

}  // namespace

CEditListGump::CEditListGump(int px, int py, int art, int limit, int characters)
    : rowLimit(limit), textLimit(characters) {
    Build(px, py, art);
}

CEditListGump::CEditListGump(int px, int py, int art, int limit)
    : rowLimit(limit), textLimit(kValuesTextLimit), valuesMode(true) {
    Build(px, py, art);
}

// Both constructors set the limits and valuesMode before coming here. No row is made, so the list
// stays empty, without a spare row to type into, until AddEntry is first called.
void CEditListGump::Build(int px, int py, int art) {
    kindLabel = "edit list gump";
    PlaceAt(px, py);
    backgroundArt_ = art;
    artId = art;
    GetGumpArtSize(static_cast<u32>(art), width, height);
    pitch = width;
    frames.resize(1);
    RedrawBackground();
    upButton = Add<CButtonGump>(
        width - 14, 8, this, CButtonGump::kRepeat, 0,
        [this](CGump*) { ScrollUp(); },
        kUpArt, kUpArt, 0);
    upButton->hoverArt = kUpHoverArt;
    upButton->visible = false;
    downButton = Add<CButtonGump>(
        width - 14, height - 20, this, CButtonGump::kRepeat, 0,
        [this](CGump*) { ScrollDown(); },
        kDownArt, kDownArt, 0);
    downButton->hoverArt = kDownHoverArt;
    downButton->visible = false;
}

CEditListGump::~CEditListGump() {
    rows_.clear();
    highlighted_ = nullptr;
}

int CEditListGump::Pitch() {
    return GumpArtHeight(kPitchArt) + 1;
}

int CEditListGump::IndexOf(const CGump* field) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i] == field) return static_cast<int>(i);
    return -1;
}

CInputControlGump* CEditListGump::RowField(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return rows_[static_cast<size_t>(index)];
}

std::vector<CEditListGump::Row> CEditListGump::Rows() const {
    std::vector<Row> out;
    for (const CInputControlGump* f : rows_)
        out.push_back({f->Text(), static_cast<u32>(f->number)});
    return out;
}

// In a values list "(new)" counts as spare only while its number is 0; once a value is written the
// row is an entry, whatever its text. In a plain list a typed "(new)" is an ordinary entry.
bool CEditListGump::EndsInSpare() const {
    if (rows_.empty()) return false;
    const CInputControlGump* last = rows_.back();
    if (last->Text().empty()) return true;
    return valuesMode && last->number == 0 && last->Text() == kNewRow;
}

std::vector<CEditListGump::Row> CEditListGump::StoredRows() const {
    std::vector<Row> out = Rows();
    if (EndsInSpare()) out.pop_back();
    return out;
}

void CEditListGump::ColourRow(int index, u16 hue) {
    CInputControlGump* f = RowField(index);
    if (f == nullptr) return;
    // The highlight hue stays on screen; the new colour waits in savedHue_ and appears when the
    // highlight goes.
    if (f == highlighted_) {
        savedHue_ = hue;
        return;
    }
    f->hue = hue;
    f->Redraw();
}

void CEditListGump::RedrawBackground() {
    Bitmap16& frame = MakeFrame(0);
    std::fill(frame.Pixels(), frame.Pixels() + static_cast<size_t>(width) * height, u16(0));
    CopyGumpToBuf(SpanCopyKeyed, static_cast<u32>(backgroundArt_), 0, 0, frame.Pixels(), width,
                  height);
    if (rows_.empty()) return;
    // The filled art reaches just past the last row. With 5 rows and the first in view at index 2,
    // that is 3 * 17 + 9 = 60 pixels, cut to the list's height if greater.
    const int filled = (Count() - firstVisible_) * kRowHeight + 9;
    CopyGumpToBufClipped(SpanCopyKeyed, static_cast<u32>(backgroundArt_ + 1),
                         {0, 0, width, std::min(filled, height)}, 0, 0, frame.Pixels(), width,
                         height);
}

void CEditListGump::AddEntry(const std::string& text, u32 value) {
    if (Count() >= rowLimit) return;
    // Count() is still the new row's own index here, because the field joins rows_ further down.
    // Until then OnControlChanged would ignore a report from it, since IndexOf gives -1.
    const int y = AddedRowY(Count() - firstVisible_);
    CInputControlGump* f = Add<CInputControlGump>(leftMargin, y, this, kRowWidth, kRowHeight,
                                                  CInputControlGump::kText, textLimit, kFont,
                                                  kTextHue, !valuesMode, false, false);
    f->pickPlayer = valuesMode;
    f->visible = !(y < kTopRow || y + kRowHeight > height);
    f->number = static_cast<s32>(value);
    f->SetText(text);
    // A row not being typed into shows its text from the start.
    f->scroll = 0;
    f->Redraw();
    rows_.push_back(f);
    // The down button shows once a row lies below the first in view.
    if (firstVisible_ + 1 < Count()) downButton->visible = true;
    RedrawBackground();
}

// Closes one row and moves those below it up by a pitch. The parent is told from here, so callers
// must not report the same removal again. The field is gone afterwards, and a caller's pointer to
// it must not be used.
void CEditListGump::RemoveEntry(int index) {
    CInputControlGump* f = RowField(index);
    if (f == nullptr) return;
    // The saved hue is not put back, since the row is about to close.
    if (f == highlighted_) highlighted_ = nullptr;
    const bool wasFirstVisible = index == firstVisible_;
    const int p = Pitch();
    for (size_t i = static_cast<size_t>(index) + 1; i < rows_.size(); ++i) {
        CInputControlGump* r = rows_[i];
        r->y -= p;
        r->normalY = r->y;
        if (r->y + p < height) r->visible = r->y >= kTopRow;
    }
    // The pointer leaves rows_ before the field is closed, so later loops over the rows cannot
    // reach a closed field.
    rows_.erase(rows_.begin() + index);
    // The row below takes the first place in view; above it the index stays.
    if (!wasFirstVisible && index < firstVisible_) --firstVisible_;
    if (firstVisible_ > 0 && firstVisible_ >= Count()) firstVisible_ = Count() - 1;
    TheGumpDesktop().Close(f);
    if (firstVisible_ + 1 >= Count()) downButton->visible = false;
    RedrawBackground();
    if (parent != nullptr) parent->OnControlChanged(this);
}

void CEditListGump::Clear() {
    // This must come before the fields close, because it recolours and redraws the highlighted
    // one. The parent is not told, and no spare row is added: whoever refills the list has to add
    // it.
    Deselect();
    for (CInputControlGump* f : rows_)
        TheGumpDesktop().Close(f);
    rows_.clear();
    firstVisible_ = 0;
    upButton->visible = false;
    downButton->visible = false;
    RedrawBackground();
}

void CEditListGump::ScrollUp() {
    if (firstVisible_ <= 0) return;
    --firstVisible_;
    const int p = Pitch();
    for (CInputControlGump* r : rows_) {
        r->y += p;
        r->normalY = r->y;
        r->visible = r->y >= kTopRow && r->y + p <= height;
    }
    if (firstVisible_ == 0) upButton->visible = false;
    downButton->visible = true;
    RedrawBackground();
}

void CEditListGump::ScrollDown() {
    // Scrolling goes on until the last row is the first in view, so a list of 3 rows stops at
    // index 2 even if all of them would fit.
    if (firstVisible_ + 1 >= Count()) return;
    ++firstVisible_;
    const int p = Pitch();
    for (CInputControlGump* r : rows_) {
        r->y -= p;
        r->normalY = r->y;
        // A row is shown only when it fits whole between the top row's place and the bottom edge;
        // partly covered rows are hidden.
        r->visible = r->y >= kTopRow && r->y + p <= height;
    }
    if (firstVisible_ >= Count() - 1) downButton->visible = false;
    upButton->visible = true;
    RedrawBackground();
}

void CEditListGump::Deselect() {
    if (highlighted_ == nullptr) return;
    highlighted_->hue = savedHue_;
    highlighted_->Redraw();
    highlighted_ = nullptr;
}

// --- Rows reporting -----------------------------------------------------------------------------

void CEditListGump::OnControlChanged(CGump* control) {
    const int index = IndexOf(control);
    if (index < 0) return;
    CInputControlGump* f = rows_[static_cast<size_t>(index)];
    bool removed = false;
    // Text in the last row calls for a new spare below it, which AddEntry refuses when the list is
    // full. An emptied last row is not removed: it simply becomes the spare.
    if (index == Count() - 1) {
        if (!f->Text().empty()) AddEntry(valuesMode ? kNewRow : "", 0);
    } else if (f->Text().empty()) {
        // The caret goes to the end of the row above (or below, for the first row).
        CInputControlGump* next = RowField(index > 0 ? index - 1 : index + 1);
        CGumpDesktop& desktop = TheGumpDesktop();
        // Set before the focus is cleared, so the end-of-editing calls this sets off leave the
        // highlight alone.
        focusPassing_ = next;
        desktop.ClearKeyboardFocus();
        if (next != nullptr) {
            desktop.SetKeyboardFocus(next);
            next->OnKey(kKeyEnd);
            next->Redraw();
            if (next->y < 8) ScrollUp();
        }
        focusPassing_ = nullptr;
        // The focus has already moved to a neighbour, so the field being closed no longer holds
        // it. From here f must not be touched, which is what the removed flag guards.
        RemoveEntry(index);
        removed = true;
    }
    // Editing a row returns it to the text colour. For the highlighted row savedHue_ has to
    // follow, or the next Deselect would bring the old colour back.
    if (!removed && f->hue != kTextHue) {
        f->hue = kTextHue;
        if (f == highlighted_) savedHue_ = kTextHue;
        f->Redraw();
    }
    if (!removed && parent != nullptr) parent->OnControlChanged(this);
}

void CEditListGump::OnFieldClicked(CGump* field) {
    // The old highlight is undone before the new hue is saved. Otherwise a second click on the
    // same row would save 88 as its own colour, and the row would stay that way.
    if (highlighted_ != nullptr) {
        highlighted_->hue = savedHue_;
        highlighted_->Redraw();
        highlighted_ = nullptr;
    }
    const int index = IndexOf(field);
    if (index < 0) return;
    CInputControlGump* f = rows_[static_cast<size_t>(index)];
    savedHue_ = f->hue;
    f->hue = kHighlightHue;
    f->Redraw();
    highlighted_ = f;
    // An editable row then takes the focus for itself (the list's loss of it to the row keeps
    // the highlight); a values row leaves it with the list.
    focusPassing_ = f->editable && !f->selectedLook ? f : nullptr;
    TheGumpDesktop().SetKeyboardFocus(this);
}

void CEditListGump::OnFieldEndEditing(CGump*) {
    // The mark is only read here, not cleared; clearing it is left to EndEditing or to the code
    // that set it.
    if (focusPassing_ == nullptr) Deselect();
}

void CEditListGump::EndEditing() {
    // The mark serves for one loss of focus by the list: it is used up here, and the next loss
    // removes the highlight.
    if (focusPassing_ != nullptr) {
        focusPassing_ = nullptr;
        return;
    }
    Deselect();
}

void CEditListGump::OnKey(u32 key) {
    if (!valuesMode || key != kKeyDelete) return;
    const int index = IndexOf(highlighted_);
    // The spare row cannot be deleted, but the last row of a full list can, as it is an entry.
    if (index < 0 || (index == Count() - 1 && EndsInSpare())) return;
    RemoveEntry(index);
    // The spare comes back when a full list loses a row: at a limit of 5, four entries remain and
    // "(new)" becomes the fifth row. The parent heard of the removal before this, which does not
    // matter to StoredRows, as it leaves the spare out either way.
    if (!EndsInSpare()) AddEntry(kNewRow, 0);
}

void CEditListGump::OnFieldTab() {
    const int index = IndexOf(TheGumpDesktop().keyboardFocus);
    if (index < 0 || index + 1 >= Count()) return;
    CInputControlGump* next = rows_[static_cast<size_t>(index) + 1];
    focusPassing_ = next;
    TheGumpDesktop().SetKeyboardFocus(next);
    focusPassing_ = nullptr;
    next->Redraw();
    // The newly focused row may lie below the bottom edge; one step of scrolling brings the next
    // row up.
    if (next->y + Pitch() > height) ScrollDown();
}

// --- Drawing and mouse --------------------------------------------------------------------------

void CEditListGump::Draw(const ClipRect& clip) {
    if (!visible) return;
    DrawFrame(clip, SpanCopyKeyed, 0);
    DrawChildren(clip);
}

bool CEditListGump::ContainsPoint(int px, int py) {
    return visible && px >= 0 && py >= 0 && px < width && py < height;
}

void ListBodyPress::Press(CGump& list, int px, int py) {
    list.BringToFront(false);
    pressed = true;
    list.grabX = px;
    list.grabY = py;
    click.Press();
}

void ListBodyPress::Drag(CGump& list, int px, int py) {
    // A pointer 4 pixels away on either axis still counts as a click; at 5 the click is dropped
    // and the press becomes a drag.
    if (pressed && click.state != ClickState::kNone &&
        (std::abs(px - list.grabX) > kDragSlop || std::abs(py - list.grabY) > kDragSlop)) {
        click.state = ClickState::kNone;
        dragging = true;
    }
    if (pressed && list.parent != nullptr)
        list.parent->MoveBy(px - list.grabX, py - list.grabY, true);
}

void ListBodyPress::Hover() {
    if (click.TimedOut() && pressed) dragging = true;
}

void ListBodyPress::Release(CGump& list) {
    pressed = false;
    // LeftUp needs to know whether this press was a drag, so the flag is reset only afterwards.
    click.LeftUp(dragging);
    dragging = false;
    list.ReleaseCapture();
}

void CEditListGump::OnLeftDown(int px, int py) {
    body_.Press(*this, px, py);
}

void CEditListGump::OnDrag(int px, int py) {
    body_.Drag(*this, px, py);
}

void CEditListGump::OnHover() {
    body_.Hover();
}

void CEditListGump::OnLeftUp(int, int) {
    body_.Release(*this);
}

void CEditListGump::OnRightUp(int, int) {
    // The capture is let go before the parent acts on the right click, since the parent may close
    // and take this list with it.
    ReleaseCapture();
    if (parent != nullptr) parent->OnRightUp(0, 0);
}

void CEditListGump::OnMouseOver(int, int) {
    GetGumpHostServices().SetCursorMode(0);
}
