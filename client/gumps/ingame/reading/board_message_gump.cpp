/*
 * Draws the message window into two frames: DrawBackground paints the scroll and header into frame
 * 1, and Redraw copies that to frame 0 and writes the body lines over it. What shows depends on
 * three shared values: height, textBottom_ derived from it, and first_, the index of the topmost
 * body line. Scrolling, the thumb and resizing change those and then repaint. AddTextLine only
 * stores a line, so new text appears at the next Redraw.
 */
#include "client/gumps/ingame/reading/board_message_gump.h"

#include <algorithm>

#include "client/data/pictures/gump_art.h"
#include "client/data/text/fonts.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/controls/thumb_gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/drawing/gump_art_strips.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/ingame/reading/board_gump.h"
#include "client/gumps/ingame/shared/ingame_requests.h"
#include "client/gumps/ingame/shared/resize_gump.h"
#include "client/world/journal/system_message.h"

namespace {

constexpr int kScreenBottomMargin = 20;
constexpr int kThumbX = 254;
constexpr int kUpX = 246, kUpY = 106;
constexpr int kReplyX = 37, kDeleteX = 235, kResizeX = 139;

// Button callbacks receive the window as a plain CGump; the result is null when it is null or of
// another kind, and the callers then do nothing.
CBBMsgGump* MessageOf(CGump* g) {
    return g != nullptr ? g->As<CBBMsgGump>() : nullptr;
}

int TextWidth(int font, const std::string& text) {
    int w = 0, h = 0, baseline = 0;
    GetFontTable().MeasureText(font, text, w, h, baseline);
    return w;
}

int Baseline(int font, const std::string& text) {
    int w = 0, h = 0, baseline = 0;
    GetFontTable().MeasureText(font, text, w, h, baseline);
    return baseline;
}

// The height of the resize handle: the scroll's foot is kept free for it.
int FootHeight() {
    return GumpArtHeight(CBBMsgGump::kResizeArt);
}

}  // namespace

// The order matters: height, lineHeight_ and textBottom_ are set first, then DrawBackground makes
// the frames, and only then can Redraw fill frame 0. The controls are placed from the foot of the
// scroll, so OnResized has to shift them later.
CBBMsgGump::CBBMsgGump(u32 message, u32 parentSerial, const std::string& author,
                       const std::string& subject, const std::string& time)
    : parent_(parentSerial),
      author_(author.substr(0, kAuthorChars)),
      subject_(subject.substr(0, kSubjectChars)),
      time_(time.substr(0, kTimeChars)) {
    kindLabel = "bbmsg gump";
    // BoardMessageWindowsOf finds the window by this serial.
    object = message;
    artId = kArt;
    width = pitch = GumpArtWidth(kArt);
    height = kStartHeight;
    int w = 0, baseline = 0;
    GetFontTable().MeasureText(kTextFont, "Aq", w, lineHeight_, baseline);
    // OnResized repeats this formula; both must leave the same room above the foot for the lower
    // rule and the buttons.
    textBottom_ = height - FootHeight() - 50;
    DrawBackground();
    Redraw();
    const int bottom = height - FootHeight();
    thumb_ = Add<CThumbGump>(kThumbX, kTextTop, true, bottom - 50, this, kThumbArt);
    thumb_->SetPosition(0, 1);
    resize_ = Add<CButtonGump>(kResizeX, bottom - 3, this, CButtonGump::kPush, 0,
                               &CBBMsgGump::OpenResize, kResizeArt, kResizeArt, 0);
    resize_->hoverArt = kResizeHoverArt;
    Add<CButtonGump>(
        kUpX, kUpY, this, CButtonGump::kRepeat, 0,
        [](CGump* g) {
            if (CBBMsgGump* m = MessageOf(g)) m->ScrollUp();
        },
        kUpArt, kUpArt, 0);
    Add<CButtonGump>(
        kUpX, bottom - 52, this, CButtonGump::kRepeat, 0,
        [](CGump* g) {
            if (CBBMsgGump* m = MessageOf(g)) m->ScrollDown();
        },
        kDownArt, kDownArt, 0);
    reply_ = Add<CButtonGump>(kReplyX, bottom - 24, this, CButtonGump::kPush, 0,
                              &CBBMsgGump::ReplyDisabled, kReplyArt, kReplyArt, 0);
    // Only the author's own message, and only while nobody has answered it.
    const CBBLineGump* line = FindBoardLine(message);
    // Without a line in an open board window the message counts as unanswered. A collapsed thread
    // has replies too, so the test is against kNoReplies and not against kExpanded.
    const bool answered = line != nullptr && line->ExpandState() != CBBLineGump::kNoReplies;
    // The test for an empty author keeps a message without an author from matching a player name
    // that is still empty.
    if (author_ == ClientPlayerName() && !author_.empty() && !answered)
        delete_ = Add<CButtonGump>(kDeleteX, bottom - 24, this, CButtonGump::kPush, 0,
                                   &CBBMsgGump::DeleteDisabled, kDeleteArt, kDeleteArt, 0);
}

CBBMsgGump::~CBBMsgGump() = default;

bool CBBMsgGump::AddTextLine(const std::string& text) {
    if (lines_.size() >= kMaxLines) return false;
    lines_.push_back(text);
    return true;
}

// Uses the current height, so callers set it first. Frame 0 is made anew as well and needs a
// Redraw afterwards.
void CBBMsgGump::DrawBackground() {
    Bitmap16& back = MakeFrame(1);
    MakeFrame(0);
    const int bottom = height - FootHeight();
    DrawGumpArtColumn(kArt, 2, back, 0, FootHeight());
    CopyGumpToBuf(SpanCopyKeyed, kRuleArt, 30, 34, back.Pixels(), width, height);
    CopyGumpToBuf(SpanCopyKeyed, kRuleArt, 30, bottom - 48, back.Pixels(), width, height);
    CFontTable& fonts = GetFontTable();
    const TextTarget target{back.Pixels(), width, height};
    const ClipRect header{0, 0, kTextRight, height};
    struct Field {
        const char* label;
        int labelY, valueY;
        const std::string& value;
    } const fields[] = {
        {"Author:", 40, 46, author_}, {"Time:", 56, 62, time_}, {"Subject:", 72, 78, subject_}};
    // The y values are the tops of the texts; each text's own baseline is added because label and
    // value use different fonts. A value starts 4 pixels after its label and is cut with an
    // ellipsis at kTextRight.
    for (const Field& f : fields) {
        fonts.DrawText(kTextLeft, f.labelY + Baseline(kLabelFont, f.label), kLabelFont, kLabelHue,
                       f.label, target, header);
        fonts.DrawTextEllipsis(kTextLeft + TextWidth(kLabelFont, f.label) + 4,
                               f.valueY + Baseline(kTextFont, f.value), kTextFont, kTextHue,
                               f.value.c_str(), target, header);
    }
    DrawGumpArtRow(30, 110, kDividerArt, back, ClipRect{0, 0, kTextRight, height});
}

void CBBMsgGump::Redraw() {
    Bitmap16* shown = Frame(0);
    Bitmap16* back = Frame(1);
    if (shown == nullptr || back == nullptr) return;
    // Copying the whole background wipes the lines drawn before. It relies on both frames having
    // one size, which DrawBackground ensures.
    std::copy(back->Pixels(), back->Pixels() + size_t(back->Width()) * back->Height(),
              shown->Pixels());
    if (lineHeight_ <= 0) return;
    CFontTable& fonts = GetFontTable();
    const TextTarget target{shown->Pixels(), width, height};
    const ClipRect area{kTextLeft, kTextTop, kTextRight, textBottom_};
    int y = kTextTop;
    // A line is drawn only if its foot lies above textBottom_. With a line height of 18 and
    // textBottom_ at 210, lines start at 120, 138, 156 and 174; one at 192 would end at 210 and is
    // left out. first_ must not be negative, or the cast would skip every line.
    for (size_t i = size_t(first_); i < lines_.size() && y + lineHeight_ < textBottom_; ++i) {
        fonts.DrawTextEllipsis(kTextLeft, y + Baseline(kTextFont, "Aq"), kTextFont, kTextHue,
                               lines_[i].c_str(), target, area);
        y += lineHeight_;
    }
}

// Counts with the same conditions as the loop in Redraw; the two must change together.
int CBBMsgGump::VisibleLineCount() const {
    if (lineHeight_ <= 0) return 0;
    int n = 0;
    for (int y = kTextTop; size_t(first_ + n) < lines_.size() && y + lineHeight_ < textBottom_;
         y += lineHeight_)
        ++n;
    return n;
}

void CBBMsgGump::SyncThumb() {
    if (thumb_ != nullptr) thumb_->SetPosition(first_, static_cast<int>(lines_.size()));
}

void CBBMsgGump::ScrollUp() {
    if (first_ > 0) --first_;
    Redraw();
    SyncThumb();
}

// Stops when the last line stands at the top, not when it reaches the foot. With no lines first_
// stays 0.
void CBBMsgGump::ScrollDown() {
    if (first_ + 1 < static_cast<int>(lines_.size())) ++first_;
    Redraw();
    SyncThumb();
}

void CBBMsgGump::OnSliderMoved(int position, int range, CGump*) {
    const int count = static_cast<int>(lines_.size());
    if (count == 0 || range <= 0) return;
    first_ = std::clamp(position * count / range, 0, count - 1);
    Redraw();
}

void CBBMsgGump::DropDeleteButton() {
    if (delete_ == nullptr) return;
    TheGumpDesktop().Close(delete_);
    // Cleared so that a second reply does not close the button again.
    delete_ = nullptr;
}

int CBBMsgGump::MaxHeight() const {
    // At y = 100 this gives 480 - 100 - 20 = 360; at y = 240 it would give 220, so kMinHeight
    // wins. The result is never below kMinHeight, which keeps the clamp in OnResized valid.
    return std::max(kMinHeight, kScreenHeight - y - kScreenBottomMargin);
}

void CBBMsgGump::OpenResize(CGump* window) {
    CBBMsgGump* m = MessageOf(window);
    if (m == nullptr) return;
    // The window's width is given for both width limits, so only the height can change.
    TheGumpDesktop().Open<CResizeGump>(m->x, m->y, m->width, m->height, m->width, kMinHeight,
                                       m->width, m->MaxHeight(), m, 0);
}

void CBBMsgGump::OnResized(int, int newHeight, int) {
    newHeight = std::clamp(newHeight, kMinHeight, MaxHeight());
    const int oldHeight = height;
    const int dy = newHeight - oldHeight;
    // Controls in the lower half move with the foot and the others stay. From 300 to 340 dy is 40:
    // the down arrow moves, while the up arrow at 106 is above 150 and stays. Even at the least
    // height, 260, the half is 130, so the up arrow is never taken along.
    for (CGump* c = firstChild; c != nullptr; c = c->nextSibling) {
        if (CThumbGump* t = c->As<CThumbGump>()) {
            // Its track's foot follows the bottom; it stays where it is on the track.
            t->maxY += dy;
            // When the window shrinks, the thumb may lie below the new end of its track and is
            // pulled up to it.
            t->y = std::min(t->y, t->maxY);
        } else if (c->y > oldHeight / 2) {
            c->y += dy;
        }
    }
    height = newHeight;
    textBottom_ = height - FootHeight() - 50;
    // The frames must be remade at the new height before the text is drawn on them.
    DrawBackground();
    first_ = std::min(first_, std::max(static_cast<int>(lines_.size()) - 1, 0));
    Redraw();
    SyncThumb();
}

void CBBMsgGump::ReplyDisabled(CGump*) {
    ShowSystemMessage(0, 3, kReplyingDisabled);
}

void CBBMsgGump::DeleteDisabled(CGump*) {
    ShowSystemMessage(0, 3, kDeletingDisabled);
}

void CBBMsgGump::Draw(const ClipRect& clip) {
    if (!visible) return;
    DrawFrame(clip, SpanCopyKeyed, 0);
    DrawChildren(clip);
}

bool CBBMsgGump::ContainsPoint(int px, int py) {
    // The whole rectangle takes the mouse, including places where the scroll's picture is
    // transparent.
    return px >= 0 && py >= 0 && px < width && py < height;
}

void CBBMsgGump::OnRightUp(int, int) {
    // The capture is released while the window is still there; Close comes last.
    ReleaseCapture();
    TheGumpDesktop().Close(this);
}

void CBBMsgGump::OnMouseOver(int, int) {
    GetGumpHostServices().SetCursorMode(0);
}

std::vector<CBBMsgGump*> BoardMessageWindowsOf(u32 message) {
    // Several windows may show the same message, so all are gathered. The pointers do not own the
    // windows and hold only while those stay open.
    std::vector<CBBMsgGump*> found;
    for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
        if (CBBMsgGump* m = g->As<CBBMsgGump>(); m != nullptr && m->object == message)
            found.push_back(m);
    return found;
}
