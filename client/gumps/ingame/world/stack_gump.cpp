/*
 * Keeps one number, amount_, in step with its text and its slider: OnSliderMoved derives it from
 * the thumb's position, OnKey from typed digits, and both redraw the frame. OpenAmountChooser
 * opens the window and gives it the mouse capture, so drags carry it until a button-up lets go.
 * Confirm copies the serial and the amount, closes the window and looks the stack up again before
 * taking anything up.
 */
#include "client/gumps/ingame/world/stack_gump.h"

#include <algorithm>
#include <string>

#include "client/data/pictures/gump_art.h"
#include "client/data/text/fonts.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/controls/thumb_gump.h"
#include "client/gumps/framework/desktop/cursor_manager.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/ingame/world/drag_gump.h"
#include "client/world/objects/client_world.h"

namespace {

constexpr int kFont = 1;
constexpr int kHue = 902;
constexpr u32 kEnter = 13;
constexpr u32 kBackspace = 8;
constexpr int kStackArtId = 49;

// The sample text fixes the baseline, so a line keeps its height whatever characters it holds.
int Baseline() {
    int w = 0, h = 0, baseline = 0;
    GetFontTable().MeasureText(kFont, "Aq", w, h, baseline);
    return baseline;
}

// Null both for an unknown serial and for an object that is not the server's, so callers need one
// test.
CClientObject* ServerObject(u32 serial) {
    CClientObject* o = TheClientWorld().FindBySerial(serial);
    return o != nullptr && o->IsServerObject() ? o : nullptr;
}

}  // namespace

CStackGump::CStackGump(int px, int py, u32 stack) {
    kindLabel = "stack gump";
    object = stack;
    artId = kArt;
    int w = 0, h = 0;
    GetGumpArtSize(kArt, w, h);
    // Rounds the width up to a multiple of 8: 130 becomes 136, and 136 stays 136.
    width = pitch = (w + 7) & ~7;
    height = h;
    PlaceAt(px, py);
    KeepWhole();
    const CClientObject* o = ServerObject(stack);
    // The choice starts at the whole stack. A stack not found gives 0, with which Confirm takes
    // nothing up.
    maximum_ = amount_ = o != nullptr ? o->amount : 0;
    text_ = std::to_string(amount_);
    // The focus comes before Redraw, which draws the cursor only for the window that holds it.
    TheGumpDesktop().SetKeyboardFocus(this);
    Redraw();
    thumb_ = Add<CThumbGump>(28, 16, false, 136, this, kThumbArt);
    thumb_->hoverArt = kThumbHoverArt;
    thumb_->SetPosition(amount_, maximum_);
    auto* ok = Add<CButtonGump>(102, 37, this, CButtonGump::kPush, 0, &CStackGump::Confirm, kOkArt,
                                kOkPressedArt, 0);
    ok->hoverArt = kOkHoverArt;
}

void CStackGump::Redraw() {
    Bitmap16& frame = MakeFrame(0);
    CopyGumpToBuf(SpanCopyKeyed, kArt, 0, 0, frame.Pixels(), width, height);
    if (text_.empty() && TheGumpDesktop().keyboardFocus != this) return;
    const int b = Baseline();
    const TextTarget target{frame.Pixels(), width, height};
    const ClipRect all{0, 0, width, height};
    CFontTable& fonts = GetFontTable();
    if (!text_.empty()) fonts.DrawText(29, b + 42, kFont, kHue, text_.c_str(), target, all);
    if (TheGumpDesktop().keyboardFocus == this) {
        int w = 0, h = 0, baseline = 0;
        fonts.MeasureText(kFont, text_, w, h, baseline);
        // The cursor stands one pixel past the text, which starts at 29: text 20 wide puts it at
        // 50.
        fonts.DrawText(w + 30, b + 42, kFont, kHue, "_", target, all);
    }
}

// Acts as if the window had been pressed at its centre; without pressed_ OnDrag would ignore the
// pointer.
void CStackGump::FollowPointer() {
    pressed_ = true;
    grabX = width / 2;
    grabY = height / 2;
    TheCursorManager().Capture(this);
}

void CStackGump::Confirm(CGump* gump) {
    CStackGump* chooser = gump != nullptr ? gump->As<CStackGump>() : nullptr;
    if (chooser == nullptr) return;
    // Both values are copied out because the window closes below and must not be read after that.
    const u32 stack = chooser->object;
    const int amount = chooser->amount_;
    chooser->OnRightUp(0, 0);
    CClientObject* o = ServerObject(stack);
    if (o == nullptr || amount == 0) return;
    TakeUpObject(o, static_cast<u16>(amount));
}

bool CStackGump::ContainsPoint(int px, int py) {
    return px >= 0 && py >= 0 && px < width && py < height;
}

void CStackGump::Draw(const ClipRect& clip) {
    if (!visible) return;
    DrawFrame(clip, SpanCopyKeyed, 0);
    DrawChildren(clip);
}

void CStackGump::OnLeftDown(int px, int py) {
    pressed_ = true;
    grabX = px;
    grabY = py;
    BringToFront(false);
    TheGumpDesktop().SetKeyboardFocus(this);
    Redraw();
}

void CStackGump::OnDrag(int px, int py) {
    if (!pressed_) return;
    MoveBy(px - grabX, py - grabY, true);
    KeepWhole();
}

void CStackGump::KeepWhole() {
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow; a
    // window larger than the screen stays at 0.
    PlaceAt(std::clamp(x, 0, std::max(0, kScreenWidth - width)),
            std::clamp(y, 0, std::max(0, kScreenHeight - height)));
}

void CStackGump::OnLeftUp(int, int) {
    pressed_ = false;
    ReleaseCapture();
}

void CStackGump::OnRightUp(int, int) {
    ReleaseCapture();
    TheGumpDesktop().Close(this);
}

void CStackGump::OnMouseOver(int, int) {
    GetGumpHostServices().SetCursorMode(0);
}

void CStackGump::OnSliderMoved(int position, int range, CGump*) {
    // A track without room keeps the amount.
    if (range <= 0) return;
    // Integer division truncates: position 33 of 100 with a maximum of 50 gives 16. The full range
    // gives exactly the maximum.
    amount_ = position * maximum_ / range;
    text_ = std::to_string(amount_);
    Redraw();
}

void CStackGump::OnKey(u32 key) {
    if (key == kEnter) {
        Confirm(this);
        return;
    }
    const bool digit = key >= '0' && key <= '9';
    if (!digit && key != kBackspace) return;
    // The first digit or backspace drops the preset number as a whole, so typing replaces it
    // instead of adding to it.
    if (!typed_) {
        text_.clear();
        typed_ = true;
    }
    if (key == kBackspace) {
        if (!text_.empty()) text_.pop_back();
    } else if (!(key == '0' && text_.empty())) {
        text_.push_back(static_cast<char>(key));
        // A digit that would pass the maximum is taken back: with 60, typing 7 and then 5 leaves
        // 7. This also keeps the text short enough for stol.
        if (std::stol(text_) > maximum_) text_.pop_back();
    }
    // Empty text counts as 0 and must not reach stol, which throws on it.
    amount_ = text_.empty() ? 0 : static_cast<int>(std::stol(text_));
    Redraw();
    thumb_->SetPosition(amount_, maximum_);
}

CStackGump* OpenAmountChooser(u32 stack) {
    CGump* g = TheGumpDesktop().OpenGump(stack, kStackArtId, nullptr, false);
    CStackGump* chooser = g != nullptr ? g->As<CStackGump>() : nullptr;
    if (chooser != nullptr) chooser->FollowPointer();
    return chooser;
}
