#pragma once
// A book of the world shown open: a title spread with the title and the author, then two
// pages at a time, turned by the dog-eared top corners (a click turns one spread, a double
// click jumps to the first or the last). The server describes the book (0x93) and sends its
// text page by page (0x66) when the window asks for the pages on show. Writing is not offered:
// the title and author are read-only and typing Enter or Space only says so.
//
// A book that is not writable keeps two page records (the spread on show); a writable one
// keeps one per page and sends its changed pages and header before each turn and when it
// closes. The spellbook builds on this window and replaces its five page operations.
#include <array>
#include <set>
#include <string>
#include <vector>

#include "client/gumps/framework/desktop/click_state.h"
#include "client/gumps/framework/desktop/gump.h"

class CFontTable;
class CInputControlGump;

// One page of a book: at most 20 lines of at most 79 characters.
struct BookPage {
    static constexpr int kLines = 20;
    static constexpr size_t kLineLength = 79;
    int lineCount = 0;
    std::array<std::string, kLines> lines;
    // Changed here and not yet sent (writable books).
    bool modified = false;
};

// The books' text font and the width of a page's text box.
constexpr int kBookTextFont = 4;
constexpr int kBookPageTextWidth = 156;

// The rows one line takes in the books' text font of `fonts` on a page `width` pixels wide,
// added to `rows`: a line wider than the page goes on, broken at a blank, in the rows below
// it. Every character but the blank at a break is kept; an empty line is an empty row.
void AppendBookRows(const CFontTable& fonts, std::string line, int width,
                    std::vector<std::string>& rows);
// The rows of all a page's lines in the game's font table.
std::vector<std::string> BookPageRows(const BookPage& page, int width);
// How many rows of `lineHeight` a page shows above its foot, and the text font's line height.
int BookPageRoom(int lineHeight);
int BookTextLineHeight();

class CBookGump : public CGump {
public:
    static constexpr GumpKind kKind = GumpKind::kBook;
    GumpKind Kind() const override { return kKind; }

    static constexpr int kBookArt = 510;
    static constexpr int kPageSound = 0x55;
    static constexpr const char* kWritingDisabled =
        "Writing in books is disabled for the demo - try it in Varnok Online!";

    // The book `book` (serial) at (x, y) with the pictures from `art` on (art + 1 the back
    // corner, art + 2 the forward corner); asks for the pages on show.
    CBookGump(int x, int y, int art, u32 book, const std::string& title, const std::string& author,
              int pageCount, bool writable);
    ~CBookGump() override;

    // The window's pictures and the text of the spread on show, into frame 0.
    virtual void DrawPages();
    virtual void NextPage();
    virtual void PrevPage();
    // A click or a double click at a window point (the corners turn the pages).
    virtual void OnClick(int x, int y);
    virtual void OnDoubleClick(int x, int y);

    // A new title and author from the server; the pages are drawn again.
    void SetHeader(const std::string& title, const std::string& author);
    // Record `slot` takes the lines (at most 20 of at most 79 characters; the rest emptied).
    // False for a slot the book does not keep.
    bool SetPage(int slot, const std::vector<std::string>& lines);
    // The page records kept: two for a book that is not writable, one a page otherwise.
    int RecordCount() const { return static_cast<int>(pages_.size()); }
    const BookPage* PageAt(int slot) const;
    bool Writable() const { return writable_; }
    // The page on the left (0: the title spread); always even for a book.
    int CurrentPage() const { return currentPage_; }
    int PageCount() const { return pageCount_; }
    const std::string& Title() const { return title_; }
    const std::string& Author() const { return author_; }
    // The rows drawn on the left (0) or right (1) page of the spread on show.
    const std::vector<std::string>& DrawnRows(int side) const { return drawnRows_[side != 0]; }

    void Draw(const ClipRect& clip) override;
    // The window takes the pointer where its picture is drawn (the picture is its own frame,
    // not a gump art of its number).
    bool ContainsPoint(int x, int y) override;
    bool IsTransparent() override { return true; }
    bool ClosesOnEscape() override { return true; }
    void OnLeftDown(int x, int y) override;
    void OnLeftUp(int x, int y) override;
    void OnRightUp(int x, int y) override;
    void OnMouseOver(int x, int y) override;
    void OnDrag(int x, int y) override;
    void OnHover() override;
    void OnKey(u32 key) override;
    void OnControlChanged(CGump* control) override;

protected:
    // An empty book for the spellbook to fill: no pages, no fields, nothing asked.
    CBookGump();

    // The press state both windows share.
    bool buttonHeld_ = false;
    bool moved_ = false;
    ClickState click_;
    int pressX_ = 0, pressY_ = 0;
    int currentPage_ = 0;
    int pageCount_ = 0;

private:
    // Points the left and right records at the spread on show; a book that is not writable
    // empties them and asks the server for the pages.
    void ShowSpread();
    void RequestPage(int page);
    // The changed header and pages of a writable book go to the server.
    void SendChanges();
    void TurnTo(int page);
    // A page whose rows do not all fit: logged once per page of the book.
    void SayPageOverflows(int slot, int rows, int room);

    std::vector<BookPage> pages_;
    int left_ = -1;   // record on the left, -1 none
    int right_ = -1;  // record on the right, -1 none
    bool writable_ = false;
    bool headerChanged_ = false;
    std::string title_, author_;
    CInputControlGump* titleField_ = nullptr;
    CInputControlGump* authorField_ = nullptr;
    std::vector<std::string> drawnRows_[2];
    std::set<int> overflowSaid_;
};

// The open window of a book (a spellbook's too), or null.
CBookGump* FindBookGump(u32 book);
