/*
 * Shows a message with one button and holds the keyboard focus meanwhile. The constructor
 * remembers the focused gump, puts the bare art in frame 1, composes frame 0 from it and adds the
 * button. The button and Enter both end in OnButton. The destructor undoes the wait cursor, gives
 * up the desktop's modal and notice slots and hands the focus back. A gump built directly is not
 * modal; ShowWaitingGump adds that.
 */
#include "client/gumps/windows/waiting_gump.h"

#include "client/data/pictures/gump_art.h"
#include "client/data/text/fonts.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/controls/input_control_gump.h"
#include "client/gumps/framework/desktop/cursor_manager.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/gump_host_services.h"

CWaitingGump::CWaitingGump(int wx, int wy, const std::string& text, CGump* targetGump, bool cancel,
                           int boxStyle, bool quitOnButton)
    : style(boxStyle),
      quit(quitOnButton),
      message(text.substr(0, kMaxMessage)),
      target(targetGump) {
    kindLabel = "waiting gump";
    artId = style == 1 ? 1140 : 2070;
    CGumpDesktop& desktop = TheGumpDesktop();
    // Must be read before SetKeyboardFocus, which replaces it with this gump.
    previousFocus = desktop.keyboardFocus;
    desktop.SetKeyboardFocus(this);
    GetGumpArtSize(static_cast<u32>(artId), width, height);
    pitch = width;
    // An x of -1 makes y irrelevant too. The centre is that of a 640 by 480 screen: an art of 200
    // by 100 lands at (220, 190).
    if (style == 1)
        PlaceAt(121, 102);
    else if (wx == -1)
        PlaceAt(320 - width / 2, 240 - height / 2);
    else
        PlaceAt(wx, wy);
    Bitmap16& bare = MakeFrame(1);
    CopyGumpToBuf(SpanCopyKeyed, static_cast<u32>(artId), 0, 0, bare.Pixels(), width, height);
    DrawMessage();
    if (style == 1 && cancel) {
        // Remembers that BeginWait was called, so that the destructor calls EndWait only when
        // there is a wait to end.
        waitCursor = true;
        TheCursorManager().BeginWait();
        TheCursorManager().SetShape(17, true);
    }
    int bx = 65, by = 75, normal = cancel ? 2071 : 2074;
    if (style == 1) {
        // 282 and 292 are screen coordinates, and a child is placed relative to its parent. With
        // the gump at (121, 102) the button's offset is (161, 190), so PlaceAt has to come first.
        bx = 282 - x;
        by = 292 - y;
        normal = cancel ? 1144 : 1147;
    }
    auto* button = Add<CButtonGump>(
        bx, by, this, CButtonGump::kPush, 0, [this](CGump*) { OnButton(); }, normal, normal + 1, 0);
    // The three arts of a button are consecutive: the small box with cancel uses 2071 and 2072,
    // and 2073 for hovering.
    button->hoverArt = normal + 2;
}

CWaitingGump* ShowWaitingGump(const std::string& message, CGump* target, int style, bool quit) {
    CGumpDesktop& desktop = TheGumpDesktop();
    CWaitingGump* gump = desktop.Open<CWaitingGump>(-1, -1, message, target, false, style, quit);
    // The slot holds one gump: an earlier modal gump is replaced, and the slot becomes null, not
    // the earlier gump, when this one goes.
    desktop.modalGump = gump;
    return gump;
}

CWaitingGump::~CWaitingGump() {
    CGumpDesktop& desktop = TheGumpDesktop();
    if (waitCursor) {
        TheCursorManager().EndWait();
        TheCursorManager().SetShape(17, true);
    }
    if (desktop.modalGump == this) desktop.modalGump = nullptr;
    if (desktop.noticeGump == this) desktop.noticeGump = nullptr;
    // The focus goes back only to a gump that still exists (ForgetGump cleared it otherwise).
    if (previousFocus != nullptr) {
        desktop.SetKeyboardFocus(previousFocus);
        if (auto* field = previousFocus->As<CInputControlGump>()) field->Redraw();
    } else if (desktop.keyboardFocus == this) {
        desktop.ClearKeyboardFocus();
    }
}

// Drops the plain pointers to a gump that is going away. Without its target OnButton has nothing
// to show again, and without previousFocus the destructor clears the focus instead of restoring
// it.
void CWaitingGump::ForgetGump(CGump* gump) {
    if (target == gump) target = nullptr;
    if (previousFocus == gump) previousFocus = nullptr;
}

// Recomposes frame 0 from the bare art, so a shorter message leaves nothing of a longer one
// behind. Text below the clip box, at 170 in the large box or 63 in the small one, is cut off.
void CWaitingGump::DrawMessage() {
    Bitmap16& frame = MakeFrame(0);
    if (const Bitmap16* bare = Frame(1)) frame = *bare;
    const TextTarget target0{frame.Pixels(), width, height};
    if (style == 1)
        GetFontTable().DrawWrappedText(62, 46, 2, 902, message.c_str(), 268, target0,
                                       ClipRect{62, 46, 330, 170}, 0, 0);
    else
        GetFontTable().DrawWrappedText(33, 30, 1, 902, message.c_str(), 115, target0,
                                       ClipRect{33, 30, 148, 63}, 0, 0);
}

void CWaitingGump::SetMessage(const std::string& text) {
    message = text.substr(0, kMaxMessage);
    DrawMessage();
}

void CWaitingGump::OnButton() {
    CGumpDesktop& desktop = TheGumpDesktop();
    // The members are used before Close, which may end this gump's life; nothing may touch them
    // after it.
    if (target != nullptr) target->visible = true;
    if (desktop.connectionGump == this) desktop.connectionGump = nullptr;
    if (quit)
        GetGumpHostServices().PostQuit();
    else
        desktop.Close(this);
}

bool CWaitingGump::ContainsPoint(int px, int py) {
    return FramePixelSet(px, py, 0);
}

void CWaitingGump::Draw(const ClipRect& clip) {
    if (!visible) return;
    DrawFrame(clip, SpanCopy, 0);
    DrawChildren(clip);
}

void CWaitingGump::OnLeftDown(int px, int py) {
    if (TheGumpDesktop().modalGump != this) BringToFront(false);
    dragging = true;
    grabX = px;
    grabY = py;
}

void CWaitingGump::OnDrag(int px, int py) {
    // Only the small box can be dragged. A press at (10, 5) followed by a drag to (14, 5) moves it
    // by (4, 0).
    if (dragging && style == 0) MoveBy(px - grabX, py - grabY, true);
}

void CWaitingGump::OnLeftUp(int, int) {
    dragging = false;
    ReleaseCapture();
}

void CWaitingGump::OnKey(u32 key) {
    if (key == 13) OnButton();
}
