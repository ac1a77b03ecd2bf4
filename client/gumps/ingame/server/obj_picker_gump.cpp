/*
 * Shows a server menu as a sliding strip of item pictures and sends the player's choice back when
 * the window is destroyed. The strip is painted into the window's own frame, from the first shown
 * entry rightwards. The arrow buttons only start a slide; each tick then moves the offset and
 * repaints until the next picture stands at the left edge. Painting and pointer lookup add up the
 * same picture widths, so they must change together. A double click records the entry and closes
 * the window, and the destructor turns that record into the answer.
 */
#include "client/gumps/ingame/server/obj_picker_gump.h"

#include <algorithm>

#include "client/data/pictures/gump_art.h"
#include "client/data/pictures/pixel_format.h"
#include "client/data/text/fonts.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/controls/input_control_gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/ingame/shared/art_frame.h"
#include "client/gumps/ingame/shared/ingame_requests.h"
#include "client/gumps/ingame/shared/item_picture.h"
#include "client/world/objects/client_object.h"

namespace {

constexpr int kFont = 1;
constexpr int kHue = 902;
constexpr int kStaticBase = 0x4000;
constexpr int kSlowEdge = 6;   // the last pixels of a scroll go 3 at a time
constexpr int kSlowStep = 3;
constexpr u16 kStripFill = 1 << 10 | 1 << 5 | 1;

constexpr ClipRect kStrip{CObjPickerGump::kStripLeft, CObjPickerGump::kStripTop,
                          CObjPickerGump::kStripRight, CObjPickerGump::kStripBottom};

// The picture of a graphic: its static art, art 0x4000 when missing; none above 0x4000.
ArtRecord PictureOf(u16 graphic) {
    if (graphic > kStaticBase) return {};
    ArtRecord art = StaticArtRecord(kStaticBase + graphic);
    if (art.words == nullptr) art = StaticArtRecord(kStaticBase);
    return art;
}

}  // namespace

// Copies the entries, since they are still needed for painting, naming and the final answer after
// the menu is gone.
CObjPickerGump::CObjPickerGump(int px, int py, const ServerMenu& menu)
    : serial_(menu.object), menuId_(menu.menuId), entries_(menu.entries) {
    kindLabel = "object picker gump";
    PlaceAt(px, py);
    Bitmap16& frame = TakeArtFrame(*this, kArt);
    for (ServerMenu::Entry& e : entries_)
        if (e.text.empty()) e.text = GetTileName(e.graphic, false);
    GetFontTable().DrawText(39, 18, kFont, kHue, menu.title.c_str(),
                            {frame.Pixels(), width, height}, {0, 0, width, height});
    nameLine_ = Add<CInputControlGump>(39, 103, this, 218, 16, CInputControlGump::kText,
                                       CInputControlGump::kMaxText, kFont, kHue, false, true,
                                       false);
    Redraw();
    // The callbacks get a plain CGump and check its kind before use. A call during a slide does
    // nothing, as both scroll methods return while scrolling_ is set.
    Add<CButtonGump>(22, 61, 35, 79, this, CButtonGump::kRepeat, 0,
                     [](CGump* g) {
                         if (auto* p = g != nullptr ? g->As<CObjPickerGump>() : nullptr)
                             p->ScrollLeft();
                     },
                     0);
    Add<CButtonGump>(261, 61, 274, 79, this, CButtonGump::kRepeat, 0,
                     [](CGump* g) {
                         if (auto* p = g != nullptr ? g->As<CObjPickerGump>() : nullptr)
                             p->ScrollRight();
                     },
                     0);
}

// The only place that answers the menu, so a window sends one answer whatever closed it. chosen_
// counts from 1: 3 means entries_[2], and 0 means nothing was chosen.
CObjPickerGump::~CObjPickerGump() {
    if (chosen_ > 0) {
        const ServerMenu::Entry& e = entries_[static_cast<size_t>(chosen_ - 1)];
        SendMenuChoice(serial_, menuId_, static_cast<u16>(chosen_), e.graphic, e.hue);
    } else {
        SendMenuChoice(serial_, menuId_, 0, 0, 0);
    }
}

int CObjPickerGump::PictureWidth(int entry) const {
    const u16 graphic = entries_[static_cast<size_t>(entry)].graphic;
    if (graphic > kStaticBase) return 0;
    int w = 0, h = 0;
    // PictureOf already falls back to a substitute art, so the fixed width is used only when that
    // has no size either.
    return ArtRecordSize(PictureOf(graphic), w, h) ? w : kNoArtWidth;
}

void CObjPickerGump::Redraw() {
    Bitmap16* frame = Frame(0);
    if (frame == nullptr) return;
    // RGB (8, 8, 8) in 5-5-5, widened on a 5-6-5 screen like the pictures on it.
    const u16 fill = Use565() ? Convert555To565(kStripFill) : kStripFill;
    for (int row = kStripTop; row < std::min(kStripBottom, frame->Height()); ++row)
        for (int col = kStripLeft; col < std::min(kStripRight, frame->Width()); ++col)
            frame->At(col, row) = fill;
    // A slide hides offset_ pixels of the first picture: with offset 10 painting starts at 30,
    // left of the strip's edge at 40.
    int px = kStripLeft - (scrolling_ ? offset_ : 0);
    for (int i = first_; i < static_cast<int>(entries_.size()) && px < kStripRight; ++i) {
        const ServerMenu::Entry& e = entries_[static_cast<size_t>(i)];
        const ArtRecord art = PictureOf(e.graphic);
        int w = 0, h = 0;
        if (ArtRecordSize(art, w, h)) {
            const int stripHeight = kStripBottom - kStripTop;
            // Centred by height: in the strip of 44 rows a picture 20 high starts 12 down. A
            // taller one starts at the top.
            const int dy = h < stripHeight ? (stripHeight - h) / 2 : 0;
            const BlitSpan span = e.hue != 0 ? BlitSpan(SpanHue, e.hue) : BlitSpan(SpanCopy);
            DrawItemPicture(*frame, span, art, kStrip, px, kStripTop + dy);
        }
        // Moves on even when nothing was drawn, which keeps the places equal to those EntryAt
        // counts.
        px += PictureWidth(i);
    }
}

void CObjPickerGump::ScrollLeft() {
    if (scrolling_ || first_ <= 0) return;
    // The earlier picture becomes the first at once and starts with all but one column hidden,
    // then slides in. A width of 44 gives offset 43 and speed -9.
    --first_;
    const int w = PictureWidth(first_);
    offset_ = w - 1;
    speed_ = (w - kSlowEdge) / -4;
    scrolling_ = true;
}

void CObjPickerGump::ScrollRight() {
    if (scrolling_ || first_ + 1 >= static_cast<int>(entries_.size())) return;
    // first_ stays as it is during the slide; Tick moves it on at the end.
    offset_ = 1;
    speed_ = (PictureWidth(first_) - kSlowEdge) / 4;
    scrolling_ = true;
}

// Moves a running slide by one step. Scrolling right over a picture 50 wide has speed 11: the
// offset goes 1, 12, 23, 34, 45, then by the slow step to 48 and 51. As 51 is past 49, the slide
// ends, the offset returns to 0 and the next entry becomes the first.
void CObjPickerGump::Tick() {
    if (!scrolling_) return;
    const int w = PictureWidth(first_);
    int step = speed_;
    if (speed_ > 0 && offset_ >= w - kSlowEdge) step = kSlowStep;
    if (speed_ <= 0 && offset_ <= kSlowEdge) step = -kSlowStep;
    offset_ += step;
    if (speed_ > 0 && offset_ >= w - 1) {
        scrolling_ = false;
        offset_ = 0;
        ++first_;
    } else if (speed_ <= 0 && offset_ <= 0) {
        scrolling_ = false;
        offset_ = 0;
    }
    // Needed after the last step too, to paint the strip at rest with offset 0.
    Redraw();
}

bool CObjPickerGump::InStrip(int px, int py) const {
    return px >= kStripLeft && px < kStripRight && py >= kStripTop && py < kStripBottom;
}

// Takes off widths from the first shown entry until the rest falls below 0. With pictures 44 wide
// and first_ 0, x 90 leaves 50, 6, then -38, which gives entry 1. Past the last picture the rest
// stays above 0 and the answer is -1. The slide's offset is not counted, so callers ask only when
// the strip is at rest.
int CObjPickerGump::EntryAt(int px) const {
    int rest = px - kStripLeft;
    int i = first_;
    while (rest > 0 && i < static_cast<int>(entries_.size()))
        rest -= PictureWidth(i++);
    return rest < 0 ? i - 1 : -1;
}

void CObjPickerGump::Draw(const ClipRect& clip) {
    if (!visible) return;
    DrawFrame(clip, SpanCopyKeyed, 0);
    DrawChildren(clip);
}

bool CObjPickerGump::ContainsPoint(int px, int py) {
    return FramePixelSet(px, py, 0);
}

void CObjPickerGump::OnLeftDown(int px, int py) {
    BringToFront(false);
    leftDown_ = true;
    grabX = px;
    grabY = py;
    click_.Press();
}

void CObjPickerGump::OnDrag(int px, int py) {
    // The grab point is in window coordinates, so the difference is how far the window still has
    // to move to keep that point under the pointer.
    if (leftDown_) MoveBy(px - grabX, py - grabY, true);
}

void CObjPickerGump::OnHover() {
    click_.TimedOut();
}

void CObjPickerGump::OnLeftUp(int px, int py) {
    leftDown_ = false;
    ReleaseCapture();
    // Only the release of a second press can choose; a single click or the end of a drag stops
    // here.
    if (click_.state != ClickState::kSecondPress) return;
    click_.state = ClickState::kNone;
    if (scrolling_ || !InStrip(px, py)) return;
    const int entry = EntryAt(px);
    if (entry < 0) return;
    // Set before the close, because the destructor reads it. A plain right click enters OnRightUp
    // with chosen_ still 0 and so answers with nothing chosen.
    chosen_ = entry + 1;
    OnRightUp(px, py);
}

void CObjPickerGump::OnRightUp(int, int) {
    ReleaseCapture();
    TheGumpDesktop().Close(this);
}

void CObjPickerGump::OnMouseOver(int px, int py) {
    GetGumpHostServices().SetCursorMode(0);
    const int entry = scrolling_ || !InStrip(px, py) ? -1 : EntryAt(px);
    // Moves within one picture change nothing, so the name line is redrawn only when the entry
    // differs. During a slide the entry is -1 and the line is emptied.
    if (entry == hovered_) return;
    hovered_ = entry;
    nameLine_->SetText(entry < 0 ? std::string() : entries_[static_cast<size_t>(entry)].text);
    nameLine_->Redraw();
}
