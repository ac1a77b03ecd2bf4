/*
 * Shows a book as spreads of two pages and sends a writable book's edits back to the server.
 * currentPage_ is the number of the left page and is even: 0 is the title spread with page 1 on
 * its right, 2 shows pages 2 and 3. ShowSpread turns it into the record slots left_ and right_,
 * and DrawPages paints those into frame 0. A writable book holds a record for each page, while a
 * read-only one holds two and requests their text at every turn. Edits go out before a turn and
 * when the window is destroyed.
 */
#include "client/gumps/ingame/reading/book_gump.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "client/data/logs/client_log.h"
#include "client/data/pictures/gump_art.h"
#include "client/data/text/fonts.h"
#include "client/gumps/framework/controls/input_control_gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/ingame/shared/ingame_requests.h"
#include "client/world/journal/system_message.h"
#include "client/world/world_hooks.h"

namespace {

constexpr int kTextFont = kBookTextFont;
constexpr int kNumberFont = 9;
constexpr int kHeadingHue = 0x386;
constexpr int kLineHue = 0x12;
// The top, 32, is written out again in BookPageRoom and DrawPages; all of them must change
// together.
constexpr ClipRect kLeftBox{38, 32, 38 + kBookPageTextWidth, 210};
constexpr ClipRect kRightBox{224, 32, 224 + kBookPageTextWidth, 210};
constexpr int kPageTextBottom = 211;
constexpr int kFieldX = 38, kTitleY = 62, kAuthorY = 156, kFieldWidth = 157;
constexpr int kTitleLimit = 59, kAuthorLimit = 29;
constexpr int kLeftNumberX = 116, kRightNumberX = 302, kNumberY = 202;
constexpr u32 kEnter = 13, kSpace = 32;

void MeasureAq(int font, int& height, int& baseline) {
    int w = 0;
    height = 0;
    baseline = 0;
    GetFontTable().MeasureText(font, "Aq", w, height, baseline);
}

int TextWidth(int font, const std::string& text) {
    int w = 0, h = 0, b = 0;
    GetFontTable().MeasureText(font, text, w, h, b);
    return w;
}

void PlayPageSound() {
    TheWorldHooks().PlaySound(CBookGump::kPageSound, false, 0, 0, 0);
}

}  // namespace

// Wraps one line into rows no wider than width. FindLineBreak gives the index of the row's last
// character, or a negative value when the rest fits. For "hello world" broken at 4 the rows are
// "hello" and "world", since one leading space of the rest is dropped. The loop tests at its end
// so that an empty line still yields one empty row.
void AppendBookRows(const CFontTable& fonts, std::string line, int width,
                    std::vector<std::string>& rows) {
    do {
        const int end = fonts.FindLineBreak(kTextFont, line, width);
        rows.push_back(end < 0 ? line : line.substr(0, size_t(end) + 1));
        line = end < 0 ? "" : line.substr(size_t(end) + 1);
        if (!line.empty() && line[0] == ' ') line.erase(0, 1);
    } while (!line.empty());
}

std::vector<std::string> BookPageRows(const BookPage& page, int width) {
    std::vector<std::string> rows;
    for (int i = 0; i < page.lineCount; ++i)
        AppendBookRows(GetFontTable(), page.lines[size_t(i)], width, rows);
    return rows;
}

// Counts the rows whose foot stays above kPageTextBottom. With a height of 18, nine rows end at 32
// + 162 = 194 and a tenth would end at 212, so the result is 9. Without the first test a height of
// 0 would loop forever.
int BookPageRoom(int lineHeight) {
    if (lineHeight <= 0) return 0;
    int rows = 0;
    while (32 + (rows + 1) * lineHeight < kPageTextBottom)
        ++rows;
    return rows;
}

int BookTextLineHeight() {
    int h = 0, b = 0;
    MeasureAq(kTextFont, h, b);
    return h;
}

// Makes a gump with serial 0, no size, no frame and no text fields. This is why other methods test
// the fields and the frame for null, and why SendChanges stops at serial 0.
CBookGump::CBookGump() : CGump(0, 0, nullptr, 0, 1, 0, 0) {}

CBookGump::CBookGump(int px, int py, int art, u32 book, const std::string& title,
                     const std::string& author, int pageCount, bool writable)
    : CGump(px, py, nullptr, book, 1, GumpArtWidth(art), GumpArtHeight(art)),
      pageCount_(std::max(pageCount, 0)),
      writable_(writable),
      title_(title),
      author_(author) {
    kindLabel = "book";
    // Stored negated, so the drawing and click code reads it back as -artId. The two pictures
    // after it, art + 1 and art + 2, are the left and right page corners.
    artId = -art;
    MakeFrame(0);
    // In a writable book slot n holds page n + 1. In a read-only book slot 0 is the left page of
    // the spread and slot 1 the right one.
    pages_.resize(writable_ ? size_t(pageCount_) : 2);
    int h = 0, b = 0;
    MeasureAq(kTextFont, h, b);
    titleField_ = Add<CInputControlGump>(kFieldX, kTitleY, nullptr, kFieldWidth, 2 * h + 8,
                                         CInputControlGump::kText, kTitleLimit, kTextFont, 0, false,
                                         false, false);
    titleField_->multiLine = true;
    titleField_->fixed = true;
    titleField_->SetText(title_);
    authorField_ = Add<CInputControlGump>(kFieldX, kAuthorY, nullptr, kFieldWidth, h + 4,
                                          CInputControlGump::kText, kAuthorLimit, kTextFont, 0,
                                          false, false, false);
    authorField_->fixed = true;
    authorField_->SetText(author_);
    // For a read-only book this already asks the server for the first pages, so the pages drawn
    // next are empty until the text arrives.
    ShowSpread();
    DrawPages();
    PlayPageSound();
}

// Sends the edits made since the last turn; those already sent have their flags cleared and do not
// go twice.
CBookGump::~CBookGump() {
    SendChanges();
    PlayPageSound();
}

// ShowSpread sets -1 for a side without a page; null then makes DrawPages leave that side blank.
const BookPage* CBookGump::PageAt(int slot) const {
    return slot >= 0 && slot < RecordCount() ? &pages_[size_t(slot)] : nullptr;
}

// Replaces a record's text: surplus lines and characters are cut, and unused lines are emptied so
// that nothing of the former text remains. It neither marks the page as modified nor redraws; the
// caller has to call DrawPages. For a read-only book the slot is the side of the spread, not the
// page number.
bool CBookGump::SetPage(int slot, const std::vector<std::string>& lines) {
    if (slot < 0 || slot >= RecordCount()) return false;
    BookPage& page = pages_[size_t(slot)];
    page.lineCount = std::min(static_cast<int>(lines.size()), BookPage::kLines);
    for (int i = 0; i < BookPage::kLines; ++i)
        page.lines[size_t(i)] =
            i < page.lineCount ? lines[size_t(i)].substr(0, BookPage::kLineLength) : "";
    return true;
}

void CBookGump::SetHeader(const std::string& title, const std::string& author) {
    title_ = title;
    author_ = author;
    if (titleField_ != nullptr) titleField_->SetText(title_);
    if (authorField_ != nullptr) authorField_->SetText(author_);
    DrawPages();
}

// --- Pages ------------------------------------------------------------------------------------

void CBookGump::ShowSpread() {
    if (writable_) {
        // Slots count from 0 and pages from 1. In a book of 5 pages, currentPage_ 2 gives slots 1
        // and 2 for pages 2 and 3; in a book of 4, currentPage_ 4 gives slot 3 and no right page.
        left_ = currentPage_ != 0 ? currentPage_ - 1 : -1;
        right_ = currentPage_ + 1 <= pageCount_ ? currentPage_ : -1;
        return;
    }
    left_ = currentPage_ != 0 ? 0 : -1;
    right_ = currentPage_ + 1 <= pageCount_ ? 1 : -1;
    // The two records are reused for every spread, so the former text must go before the answers
    // arrive.
    for (BookPage& page : pages_)
        page.lineCount = 0;
    if (currentPage_ != 0 && currentPage_ <= pageCount_) RequestPage(currentPage_);
    if (currentPage_ + 1 <= pageCount_) RequestPage(currentPage_ + 1);
}

void CBookGump::RequestPage(int page) {
    SendBookPageRequest(object, static_cast<u16>(page));
}

void CBookGump::SendChanges() {
    if (!writable_ || object == 0) return;
    if (headerChanged_) {
        // The fields hold what the player typed; title_ and author_ lag behind until here.
        if (titleField_ != nullptr) title_ = titleField_->Text();
        if (authorField_ != nullptr) author_ = authorField_->Text();
        SendBookHeader(object, title_, author_);
        headerChanged_ = false;
    }
    for (size_t i = 0; i < pages_.size(); ++i) {
        BookPage& page = pages_[i];
        if (!page.modified) continue;
        // Page numbers sent to the server start at 1, and only the lines in use are sent.
        SendBookPage(
            object, static_cast<u16>(i + 1),
            std::vector<std::string>(page.lines.begin(), page.lines.begin() + page.lineCount));
        page.modified = false;
    }
}

// Takes the page unchecked, so callers must pass an even number within the book. Edits are sent
// first, and ShowSpread has to set the slots before DrawPages reads them. The title and author
// fields show only on the title spread.
void CBookGump::TurnTo(int page) {
    SendChanges();
    currentPage_ = page;
    const bool titleSpread = currentPage_ == 0;
    if (titleField_ != nullptr) titleField_->visible = titleSpread;
    if (authorField_ != nullptr) authorField_->visible = titleSpread;
    ShowSpread();
    DrawPages();
    PlayPageSound();
}

void CBookGump::NextPage() {
    // Turns only if a page lies beyond the right one. With 3 pages, 0 goes to 2 and stops there,
    // as 2 + 1 is not below 3; with 4 pages it goes on to 4, where page 4 stands alone on the
    // left.
    if (currentPage_ + 1 < pageCount_) TurnTo(currentPage_ + 2);
}

void CBookGump::PrevPage() {
    if (currentPage_ != 0) TurnTo(currentPage_ - 2);
}

// The corners are tested as rectangles of their pictures' size; a click elsewhere does nothing.
void CBookGump::OnClick(int px, int py) {
    const int art = -artId;
    if (px < GumpArtWidth(art + 1) && py < GumpArtHeight(art + 1))
        PrevPage();
    else if (px >= width - GumpArtWidth(art + 2) && py < GumpArtHeight(art + 2))
        NextPage();
}

void CBookGump::OnDoubleClick(int px, int py) {
    const int art = -artId;
    if (px < GumpArtWidth(art + 1) && py < GumpArtHeight(art + 1)) {
        if (currentPage_ != 0) TurnTo(0);
    } else if (px >= width - GumpArtWidth(art + 2) && py < GumpArtHeight(art + 2)) {
        // Rounds down to an even number, the left page of the last spread: 5 pages give 4, 4 pages
        // give 4, and a single page gives 0, the title spread.
        TurnTo(pageCount_ - (pageCount_ % 2));
    }
}

void CBookGump::DrawPages() {
    Bitmap16* frame = Frame(0);
    if (frame == nullptr) return;
    // Old text and corners must be cleared, because the pictures are copied without their
    // transparent pixels.
    std::fill(frame->Pixels(), frame->Pixels() + size_t(frame->Width()) * frame->Height(), u16{0});
    const int art = -artId;
    u16* pixels = frame->Pixels();
    const int fw = frame->Width(), fh = frame->Height();
    CopyGumpToBuf(SpanCopyKeyed, u32(art), 0, 0, pixels, fw, fh);
    if (currentPage_ != 0) CopyGumpToBuf(SpanCopyKeyed, u32(art + 1), 0, 0, pixels, fw, fh);
    // The same condition as in NextPage, so the right corner appears just when a click on it would
    // turn the page.
    if (currentPage_ + 1 < pageCount_)
        CopyGumpToBuf(SpanCopyKeyed, u32(art + 2), fw - GumpArtWidth(art + 2), 0, pixels, fw, fh);
    int h = 0, b = 0;
    MeasureAq(kTextFont, h, b);
    CFontTable& fonts = GetFontTable();
    const TextTarget target{pixels, fw, fh};
    // Only the headings are painted here; the title and author themselves are child controls that
    // DrawChildren draws over the frame.
    if (left_ < 0 && currentPage_ == 0) {
        fonts.DrawText(78, b + 32, kTextFont, kHeadingHue, "TITLE", target, kLeftBox);
        fonts.DrawText(88, b + 132, kTextFont, kHeadingHue, "by", target, kLeftBox);
    }
    const int room = BookPageRoom(h);
    auto drawLines = [&](int slot, const ClipRect& box, std::vector<std::string>& drawn) {
        drawn.clear();
        const BookPage* page = PageAt(slot);
        if (page == nullptr || h <= 0) return;
        drawn = BookPageRows(*page, box.right - box.left);
        // Rows that do not fit are logged and then cut, so drawnRows_ holds what is really on the
        // page.
        if (static_cast<int>(drawn.size()) > room) {
            SayPageOverflows(slot, static_cast<int>(drawn.size()), room);
            drawn.resize(static_cast<size_t>(room));
        }
        for (size_t row = 0; row < drawn.size(); ++row)
            fonts.DrawText(box.left, 32 + static_cast<int>(row) * h + b, kTextFont, kLineHue,
                           drawn[row].c_str(), target, box);
    };
    drawLines(left_, kLeftBox, drawnRows_[0]);
    drawLines(right_, kRightBox, drawnRows_[1]);
    const ClipRect whole{0, 0, fw, fh};
    auto drawNumber = [&](int number, int centre) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", number);
        // Centres the number: one 14 pixels wide around 116 starts at 109.
        fonts.DrawText(centre - TextWidth(kNumberFont, text) / 2, b + kNumberY, kNumberFont,
                       kHeadingHue, text, target, whole);
    };
    if (currentPage_ != 0 && currentPage_ <= pageCount_) drawNumber(currentPage_, kLeftNumberX);
    if (currentPage_ + 1 <= pageCount_) drawNumber(currentPage_ + 1, kRightNumberX);
}

// --- Drawing and the mouse --------------------------------------------------------------------

void CBookGump::Draw(const ClipRect& clip) {
    if (!visible) return;
    // A spellbook shows its second picture while minimised.
    DrawFrame(clip, SpanCopyKeyed, minimised && frames.size() > 1 ? 1 : 0);
    DrawChildren(clip);
}

bool CBookGump::ContainsPoint(int px, int py) {
    // Only set pixels of frame 0 count, so a point on a transparent part misses the book.
    return FramePixelSet(px, py, 0);
}

void CBookGump::OnLeftDown(int px, int py) {
    CGumpDesktop& desktop = TheGumpDesktop();
    // Pressing on the book itself ends typing in its fields; focus held by any other control is
    // left alone.
    if (desktop.keyboardFocus != nullptr &&
        (desktop.keyboardFocus == titleField_ || desktop.keyboardFocus == authorField_))
        desktop.ClearKeyboardFocus();
    BringToFront(false);
    buttonHeld_ = true;
    moved_ = false;
    click_.Press();
    // Kept for both the drag offset and the delayed click in OnHover.
    pressX_ = px;
    pressY_ = py;
}

void CBookGump::OnDrag(int px, int py) {
    if (!buttonHeld_) return;
    // The coordinates are relative to the window. After each move the pressed spot is under the
    // cursor again, so pressX_ and pressY_ stay as they are.
    MoveBy(px - pressX_, py - pressY_, true);
}

// Acts once the double-click time has passed. A button still held means a drag or a long press,
// and moved_ tells OnLeftUp so; a released one was a single click, which is carried out at the
// place of the press and not where the mouse is now.
void CBookGump::OnHover() {
    if (!click_.TimedOut()) return;
    if (buttonHeld_)
        moved_ = true;
    else
        OnClick(pressX_, pressY_);
}

void CBookGump::OnLeftUp(int px, int py) {
    buttonHeld_ = false;
    // OnDoubleClick runs before the capture is released, hence the check that the gump still
    // exists.
    if (click_.LeftUp(moved_)) OnDoubleClick(px, py);
    // A single click waits for the double-click time to pass (OnHover).
    if (IsGumpAlive(this)) ReleaseCapture();
}

void CBookGump::OnRightUp(int, int) {
    ReleaseCapture();
    TheGumpDesktop().Close(this);
}

void CBookGump::OnMouseOver(int, int) {
    GetGumpHostServices().SetCursorMode(0);
}

void CBookGump::OnKey(u32 key) {
    if (key == kEnter || key == kSpace) ShowSystemMessage(0, 3, kWritingDisabled);
}

void CBookGump::OnControlChanged(CGump*) {
    // A change in either field marks the whole header, which SendChanges sends at the next turn or
    // on closing.
    headerChanged_ = true;
}

void CBookGump::SayPageOverflows(int slot, int rows, int room) {
    // A page's text that runs past its foot is said once per page of a book, never cut quietly.
    const int page = writable_ ? slot + 1 : currentPage_ + slot;
    // DrawPages comes here at every repaint, and the set lets each page through once. The key is
    // the page number, not the slot: in a read-only book at spread 4, slot 1 is page 5.
    if (!overflowSaid_.insert(page).second) return;
    char line[128];
    std::snprintf(line, sizeof line, "book %08X page %d: %d rows, the page shows %d", object, page,
                  rows, room);
    LogClientError("book", line);
}

// Looks through the desktop's top-level windows and returns the first with this serial, or null if
// the book is not open.
CBookGump* FindBookGump(u32 book) {
    for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
        if (CBookGump* b = g->As<CBookGump>(); b != nullptr && b->object == book) return b;
    return nullptr;
}
