/*
 * Lists a bulletin board's messages as line windows and scrolls, folds and opens them. lines_
 * keeps a thread's replies straight after it, and top_ is the line at the head of the view.
 * Adding, removing, folding and scrolling change these and then call LayOut, which works out
 * positions and visibility afresh; removing, folding and the scroll buttons also bring thumb_ into
 * step. Opening a message goes through one request record shared by the boards, which lets a
 * single request wait at a time.
 */
#include "client/gumps/ingame/reading/board_gump.h"

#include <algorithm>
#include <cstdlib>

#include "client/data/pictures/gump_art.h"
#include "client/data/text/fonts.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/controls/thumb_gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/ingame/reading/board_message_gump.h"
#include "client/gumps/ingame/shared/ingame_requests.h"
#include "client/world/journal/system_message.h"
#include "client/world/objects/client_object.h"
#include "client/world/objects/client_world.h"

namespace {

constexpr u8 kReadMessage = 3;
constexpr int kNameCentreX = 240, kNameCentreY = 47;
constexpr int kThumbX = 356, kThumbY = 162, kThumbTrackEnd = 316;
constexpr int kIconX = 18, kTextGap = 24;

CBBGump* BoardOf(CGump* g) {
    return g != nullptr ? g->As<CBBGump>() : nullptr;
}

// The board's client object as a container, or null.
CClientContainer* BoardContainer(u32 board) {
    CClientObject* o = TheClientWorld().FindBySerial(board);
    return o != nullptr && o->UsesCellShift() ? static_cast<CClientContainer*>(o) : nullptr;
}

}  // namespace

BoardMessageRequest& TheBoardMessageRequest() {
    // Made on the first call and shared by the board windows, so a request pending from one board
    // holds back the lines of the others.
    static BoardMessageRequest request;
    return request;
}

// --- The board window ---------------------------------------------------------------------------

CBBGump::CBBGump(u32 board, const std::string& name) : name_(name) {
    kindLabel = "bulletinboard gump";
    object = board;
    artId = kArt;
    width = pitch = GumpArtWidth(kArt);
    height = GumpArtHeight(kArt);
    PlaceAt((kScreenWidth - width) / 2, (kScreenHeight - height) / 2);
    Bitmap16& frame = MakeFrame(0);
    CopyGumpToBuf(SpanCopyKeyed, kArt, 0, 0, frame.Pixels(), width, height);
    CFontTable& fonts = GetFontTable();
    int w = 0, h = 0, baseline = 0;
    fonts.MeasureText(kNameFont, name_, w, h, baseline);
    // A name 100 wide starts at 240 - 50 = 190. The y is the top of the centred text plus the
    // baseline, because DrawText places text by its baseline.
    fonts.DrawText(kNameCentreX - w / 2, kNameCentreY - h / 2 + baseline, kNameFont, kTextHue,
                   name_.c_str(), TextTarget{frame.Pixels(), width, height},
                   ClipRect{0, 0, width, height});
    thumb_ = Add<CThumbGump>(kThumbX, kThumbY, true, kThumbTrackEnd, this, kThumbArt);
    thumb_->SetPosition(0, 1);
    Add<CButtonGump>(21, 171, 92, 250, this, CButtonGump::kPush, 0, &CBBGump::PostDisabled, 0);
    Add<CButtonGump>(
        356, 144, 374, 156, this, CButtonGump::kRepeat, 0,
        [](CGump* g) {
            if (CBBGump* b = BoardOf(g)) b->ScrollUp();
        },
        0);
    Add<CButtonGump>(
        356, 320, 374, 334, this, CButtonGump::kRepeat, 0,
        [](CGump* g) {
            if (CBBGump* b = BoardOf(g)) b->ScrollDown();
        },
        0);
}

CBBGump::~CBBGump() {
    // Set first: RemoveLine and DropLinesOfGoneMessages return at once while it holds, so deleting
    // the messages below cannot edit the list of a window being torn down.
    closing_ = true;
    lines_.clear();
    top_ = nullptr;
    // A request this window made may never be answered now.
    TheBoardMessageRequest() = {};
    // The messages are the window's: the server sends them again when the board opens again.
    if (CClientContainer* board = BoardContainer(object)) board->DeleteContents();
}

void CBBGump::PostDisabled(CGump*) {
    ShowSystemMessage(0, 3, kPostingDisabled);
}

// A line that is not in the list gives lines_.size(), which RemoveLine tests for.
size_t CBBGump::IndexOf(const CBBLineGump* line) const {
    return static_cast<size_t>(std::find(lines_.begin(), lines_.end(), line) - lines_.begin());
}

// Counts up to the next line without a parent, which works because replies stand directly after
// their thread: thread, reply, reply, thread gives 2 for index 0.
int CBBGump::RepliesAfter(size_t index) const {
    int n = 0;
    for (size_t i = index + 1; i < lines_.size() && lines_[i]->parent_ != 0; ++i)
        ++n;
    return n;
}

CBBLineGump* CBBGump::LineOf(u32 message) const {
    for (CBBLineGump* line : lines_)
        if (line->object == message) return line;
    return nullptr;
}

// Shown means not folded away. Lines scrolled out of the window are included, so a position in
// this list serves as a scroll position.
std::vector<CBBLineGump*> CBBGump::ShownLines() const {
    std::vector<CBBLineGump*> shown;
    for (CBBLineGump* line : lines_)
        if (line->IsShown()) shown.push_back(line);
    return shown;
}

int CBBGump::ShownIndex(const CBBLineGump* line) const {
    const std::vector<CBBLineGump*> shown = ShownLines();
    const auto at = std::find(shown.begin(), shown.end(), line);
    return at == shown.end() ? -1 : static_cast<int>(at - shown.begin());
}

CBBLineGump* CBBGump::AddLine(u32 message, u32 parent, const std::string& author,
                              const std::string& subject, const std::string& time) {
    // A message that already has a line gets it back unchanged, so adding it again makes no second
    // line.
    if (CBBLineGump* old = LineOf(message)) return old;
    CBBLineGump* parentLine = parent != 0 ? LineOf(parent) : nullptr;
    // A reply whose thread has no line is listed as a thread.
    const bool reply = parentLine != nullptr;
    const int x = reply ? kListLeft + kReplyIndent : kListLeft;
    const int w = reply ? kListRight - kListLeft - 19 : kListRight - kListLeft + 1;
    CBBLineGump* line =
        Add<CBBLineGump>(x, kListTop, w, message, reply ? parent : 0, author, subject, time);
    size_t at = lines_.size();
    if (reply) {
        const size_t p = IndexOf(parentLine);
        // A new reply goes behind those the thread has: a thread at index 2 with 3 replies gives 2
        // + 1 + 3 = 6.
        at = p + 1 + static_cast<size_t>(RepliesAfter(p));
        // The first reply gives its thread a marker and leaves it folded, so IsShown keeps the
        // reply out of view until the thread is expanded.
        if (parentLine->expand_ == CBBLineGump::kNoReplies) {
            parentLine->expand_ = CBBLineGump::kCollapsed;
            parentLine->DrawMarker();
            for (CBBMsgGump* window : BoardMessageWindowsOf(parent))
                window->DropDeleteButton();
        }
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), line);
    if (top_ == nullptr) top_ = line;
    LayOut();
    return line;
}

void CBBGump::RemoveLine(CBBLineGump* line) {
    if (closing_ || line == nullptr) return;
    const size_t index = IndexOf(line);
    if (index == lines_.size()) return;
    if (line->parent_ != 0) {
        // When a thread loses its last reply, its marker goes too. The line being removed is still
        // in lines_ here, so the search has to leave it out.
        const bool others = std::any_of(lines_.begin(), lines_.end(), [line](CBBLineGump* l) {
            return l != line && l->parent_ == line->parent_;
        });
        CBBLineGump* parentLine = LineOf(line->parent_);
        if (!others && parentLine != nullptr) {
            parentLine->expand_ = CBBLineGump::kNoReplies;
            parentLine->DrawMarker();
        }
    }
    // The successor must be found while the line is still in lines_, since both searches start
    // from its index. The next shown line is preferred, then the previous one; with neither, top_
    // becomes null.
    if (top_ == line) {
        if (CBBLineGump* next = line->NextShownLine())
            top_ = next;
        else
            top_ = line->PrevShownLine();
    }
    // Taken out of the list before its window closes, so LayOut and the searches do not meet a
    // closed line.
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
    TheGumpDesktop().Close(line);
    LayOut();
    if (top_ != nullptr) {
        const int n = static_cast<int>(ShownLines().size());
        // The range is the last shown position, but at least 1: five lines give 4, and one line
        // gives 1 instead of 0.
        SyncThumb(std::max(n, 2) - 1);
    }
}

void CBBGump::DropLinesOfGoneMessages() {
    if (closing_) return;
    const CClientObject* board = BoardContainer(object);
    // Collected first because RemoveLine erases from lines_, which would upset a loop running over
    // it.
    std::vector<CBBLineGump*> gone;
    for (CBBLineGump* line : lines_) {
        const CClientObject* o = TheClientWorld().FindBySerial(line->object);
        // IsServerObject() is tested before the cast to CClientItem. If the board's own object is
        // gone, no line passes and the list empties.
        const bool onBoard = o != nullptr && board != nullptr && o->IsServerObject() &&
                             static_cast<const CClientItem*>(o)->holder == board;
        if (!onBoard) gone.push_back(line);
    }
    for (CBBLineGump* line : gone)
        RemoveLine(line);
}

void CBBGump::LayOut() {
    // Folding a thread can hide top_. The nearest shown line above takes over, which for a reply
    // just folded away is its thread.
    if (top_ != nullptr && !top_->IsShown()) {
        CBBLineGump* replacement = top_->PrevShownLine();
        top_ = replacement != nullptr ? replacement : top_->NextShownLine();
    }
    const int topIndex = top_ != nullptr ? std::max(ShownIndex(top_), 0) : 0;
    // Counting starts above the list by the lines scrolled past, so that top_ lands on kListTop:
    // with topIndex 3 the first shown line stands 3 line heights above it and is not visible.
    int y = kListTop - topIndex * kLineHeight;
    for (CBBLineGump* line : lines_) {
        const bool shown = line->IsShown();
        // A line that is not shown stands where it would show, taking no room.
        line->y = y;
        line->visible = shown && y >= kListTop && y + kLineHeight <= kListBottom;
        if (shown) y += kLineHeight;
    }
}

void CBBGump::SyncThumb(int range) {
    if (thumb_ == nullptr || top_ == nullptr) return;
    thumb_->SetPosition(std::max(ShownIndex(top_), 0), range);
}

void CBBGump::ScrollUp() {
    if (top_ == nullptr) return;
    CBBLineGump* previous = top_->PrevShownLine();
    if (previous == nullptr) return;
    top_ = previous;
    LayOut();
    // top_ and the line it moved from are both shown, so the range is at least 1 without the
    // std::max that RemoveLine needs.
    SyncThumb(static_cast<int>(ShownLines().size()) - 1);
}

void CBBGump::ScrollDown() {
    if (top_ == nullptr) return;
    CBBLineGump* next = top_->NextShownLine();
    if (next == nullptr) return;
    top_ = next;
    LayOut();
    SyncThumb(static_cast<int>(ShownLines().size()) - 1);
}

void CBBGump::OnSliderMoved(int position, int range, CGump*) {
    if (top_ == nullptr || range <= 0) return;
    const std::vector<CBBLineGump*> shown = ShownLines();
    const int n = static_cast<int>(shown.size());
    if (n == 0) return;
    // Maps the thumb to a line: with 5 lines and a range of 4, position 2 gives 10 / 4 = 2, and
    // position 4 gives 5, which the clamp brings back to 4, the last line.
    int k = position * n / range;
    k = std::clamp(k, 0, n - 1);
    top_ = shown[static_cast<size_t>(k)];
    LayOut();
}

void CBBGump::Draw(const ClipRect& clip) {
    if (!visible) return;
    DrawFrame(clip, SpanCopyKeyed, 0);
    DrawChildren(clip);
}

bool CBBGump::ContainsPoint(int px, int py) {
    return px >= 0 && py >= 0 && px < width && py < height && FramePixelSet(px, py, 0);
}

void CBBGump::OnRightUp(int, int) {
    ReleaseCapture();
    TheGumpDesktop().Close(this);
}

void CBBGump::OnMouseOver(int, int) {
    GetGumpHostServices().SetCursorMode(0);
}

// --- A line of the board ------------------------------------------------------------------------

CBBLineGump::CBBLineGump(int px, int py, int lineWidth, u32 message, u32 parent,
                         const std::string& author, const std::string& subject,
                         const std::string& time)
    : CGump(px, py, nullptr, message, 1, lineWidth, CBBGump::kLineHeight), parent_(parent) {
    kindLabel = "bbline gump";
    Bitmap16& frame = MakeFrame(0);
    if (GumpArtWidth(kIconArt) <= 0) return;
    CopyGumpToBuf(SpanCopyKeyed, kIconArt, kIconX, 0, frame.Pixels(), width, height);
    const std::string text = author + " - " + subject + " [" + time + "]";
    CFontTable& fonts = GetFontTable();
    int w = 0, h = 0, baseline = 0;
    fonts.MeasureText(kTextFont, text, w, h, baseline);
    fonts.DrawTextEllipsis(GumpArtWidth(kIconArt) + kTextGap, (height - h) / 2 + baseline,
                           kTextFont, CBBGump::kTextHue, text.c_str(),
                           TextTarget{frame.Pixels(), width, height},
                           ClipRect{0, 0, width, height});
}

CBBGump* CBBLineGump::Board() const {
    // parent is the window this line sits in; parent_ is the serial of the message it replies to,
    // 0 for a thread.
    return parent != nullptr ? parent->As<CBBGump>() : nullptr;
}

bool CBBLineGump::IsShown() const {
    if (parent_ == 0) return true;
    const CBBGump* board = Board();
    const CBBLineGump* thread = board != nullptr ? board->LineOf(parent_) : nullptr;
    // A reply whose thread went stays in view.
    return thread == nullptr || thread->expand_ == kExpanded;
}

CBBLineGump* CBBLineGump::NextShownLine() const {
    const CBBGump* board = Board();
    if (board == nullptr) return nullptr;
    const std::vector<CBBLineGump*>& lines = board->lines_;
    for (size_t i = board->IndexOf(this) + 1; i < lines.size(); ++i)
        if (lines[i]->IsShown()) return lines[i];
    return nullptr;
}

CBBLineGump* CBBLineGump::PrevShownLine() const {
    const CBBGump* board = Board();
    if (board == nullptr) return nullptr;
    const std::vector<CBBLineGump*>& lines = board->lines_;
    // i is tested and then lowered, so the search begins just above this line and ends at 0
    // without the unsigned index wrapping: from index 2 it looks at 1, then 0.
    for (size_t i = board->IndexOf(this); i-- > 0;)
        if (lines[i]->IsShown()) return lines[i];
    return nullptr;
}

void CBBLineGump::DrawMarker() {
    Bitmap16* frame = Frame(0);
    int w = 0, h = 0;
    if (frame == nullptr || !GetGumpArtSize(kMarkerArt, w, h)) return;
    // The keyed copies below leave pixels under transparent parts alone, so the old marker is
    // wiped first. With kNoReplies nothing is drawn afterwards and the place stays blank.
    for (int row = 0; row < std::min(h, height); ++row)
        std::fill(frame->Pixels() + row * width, frame->Pixels() + row * width + std::min(w, width),
                  u16{0});
    if (expand_ == kCollapsed)
        CopyGumpToBuf(SpanCopyKeyed, kCollapsedArt, 0, 0, frame->Pixels(), width, height);
    else if (expand_ == kExpanded)
        CopyGumpToBuf(SpanCopyKeyed, kExpandedArt, 0, 0, frame->Pixels(), width, height);
}

void CBBLineGump::ToggleReplies(int px, int py) {
    int w = 0, h = 0;
    if (expand_ == kNoReplies || !GetGumpArtSize(kMarkerArt, w, h)) return;
    // Points off the marker do nothing, which lets OnHover pass on a timed-out click from anywhere
    // on the line.
    if (px < 0 || py < 0 || px >= w || py >= h) return;
    CBBGump* board = Board();
    if (board == nullptr) return;
    // Has to change before LayOut, which reads it through IsShown.
    expand_ = expand_ == kCollapsed ? kExpanded : kCollapsed;
    board->LayOut();
    DrawMarker();
    const int n = static_cast<int>(board->ShownLines().size());
    board->SyncThumb(std::max(n, 2) - 1);
}

void CBBLineGump::OpenMessage() {
    BoardMessageRequest& request = TheBoardMessageRequest();
    // Further attempts to open a message are ignored while a request is pending. Closing a board
    // window resets the record.
    if (request.pending) return;
    const CBBGump* board = Board();
    if (board == nullptr) return;
    request.pending = true;
    request.parentSerial = parent_;
    SendBoardRequest(kReadMessage, board->object, object);
}

void CBBLineGump::Draw(const ClipRect& clip) {
    if (!visible) return;
    DrawFrame(clip, SpanCopyKeyed, 0);
}

bool CBBLineGump::ContainsPoint(int px, int py) {
    // Folded and scrolled-out lines keep a position, so without the test of visible they would
    // take clicks meant for something else.
    return visible && px >= 0 && py >= 0 && px < width && py < height;
}

void CBBLineGump::OnLeftDown(int px, int py) {
    if (CBBGump* board = Board()) board->BringToFront(false);
    pressed_ = true;
    dragging_ = false;
    pressX_ = px;
    pressY_ = py;
    click_.Press();
}

void CBBLineGump::OnDrag(int px, int py) {
    if (!pressed_) return;
    if (px == pressX_ && py == pressY_) return;
    // A press that moves the board is no click.
    dragging_ = true;
    click_.state = ClickState::kNone;
    // px is relative to the line, which moves along with the board, so the offset from the press
    // is just what is still to be moved.
    if (CBBGump* board = Board()) board->MoveBy(px - pressX_, py - pressY_, true);
}

void CBBLineGump::OnHover() {
    if (!click_.TimedOut()) return;
    // A press held past the timeout counts as a drag, so its release toggles nothing. With the
    // button up, the wait for a second click is over and the single click acts at the point that
    // was pressed.
    if (pressed_)
        dragging_ = true;
    else
        ToggleReplies(pressX_, pressY_);
}

void CBBLineGump::OnLeftUp(int px, int py) {
    pressed_ = false;
    ReleaseCapture();
    // Read before LeftUp, which moves click_ on to another state. The release of a second press
    // must not toggle the replies.
    const bool second = click_.state == ClickState::kSecondPress;
    const bool dragged = dragging_;
    if (click_.LeftUp(dragging_)) {
        OpenMessage();
        return;
    }
    if (second || dragged) return;
    // A first click on the marker acts at once instead of waiting for the timeout in OnHover.
    if (click_.state == ClickState::kWaiting && px < kMarkerWidth) {
        // Toggled now, so the waiting click must not toggle it back when it times out.
        click_.state = ClickState::kNone;
        ToggleReplies(px, py);
    }
}

void CBBLineGump::OnRightUp(int, int) {
    if (CBBGump* board = Board()) board->OnRightUp(0, 0);
}

void CBBLineGump::OnMouseOver(int, int) {
    GetGumpHostServices().SetCursorMode(0);
}

// --- Finding the windows -----------------------------------------------------------------------

CBBGump* FindBoardGump(u32 board) {
    for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
        if (CBBGump* b = g->As<CBBGump>(); b != nullptr && b->object == board) return b;
    return nullptr;
}

CBBLineGump* FindBoardLine(u32 message) {
    // Folded and scrolled-out lines are found too, and the first board that lists the message
    // wins.
    for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
        if (CBBGump* b = g->As<CBBGump>())
            if (CBBLineGump* line = b->LineOf(message)) return line;
    return nullptr;
}
