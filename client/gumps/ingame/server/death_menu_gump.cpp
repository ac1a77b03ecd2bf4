/*
 * Puts up a modal menu with two buttons and hands the chosen byte to a callback. OpenDeathMenuGump
 * creates it and makes it the desktop's modal gump, and the destructor gives that place up. The
 * constructor draws the panel and both texts into frame 0 once, so Draw only has to copy the frame
 * and let the buttons draw over it. The buttons call static functions, which check the gump's kind
 * before they use it.
 */
#include "client/gumps/ingame/server/death_menu_gump.h"

#include <algorithm>
#include <utility>

#include "client/data/pictures/gump_art.h"
#include "client/data/text/fonts.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/desktop/cursor_manager.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/drawing/gump_drawing.h"

namespace {

constexpr int kPanelArt = 5100;
constexpr int kButtonArt = 5050;
constexpr int kPressedButtonArt = 5051;
constexpr int kFont = 1;
constexpr int kHue = 902;

}  // namespace

CDeathMenuGump* OpenDeathMenuGump(std::function<void(u8 choice)> sendChoice) {
    CGumpDesktop& desktop = TheGumpDesktop();
    auto* menu = desktop.Open<CDeathMenuGump>(std::move(sendChoice));
    desktop.modalGump = menu;
    return menu;
}

CDeathMenuGump::CDeathMenuGump(std::function<void(u8 choice)> sendChoice)
    : sendChoice_(std::move(sendChoice)) {
    kindLabel = "DeathMenu gump";
    artId = kPanelArt;
    width = pitch = kWidth;
    height = kHeight;
    PlaceAt(kScreenWidth / 2 - kWidth / 2, kScreenHeight / 2 - kHeight / 2);
    Bitmap16& frame = MakeFrame(0);
    DrawGumpArtPanel(kPanelArt, frame, false);
    CFontTable& fonts = GetFontTable();
    int w = 0, h = 0, baseline = 0;
    // Only the baseline of this sample is used. Added to 20 and 60, it puts each text level with
    // the button that starts at the same height.
    fonts.MeasureText(kFont, "Aq", w, h, baseline);
    const TextTarget target{frame.Pixels(), width, height};
    // The texts end inside the panel's right border; one too long for it is cut with "...".
    const ClipRect inside{0, 0, width - std::max(GumpArtWidth(kPanelArt + 5), 0), height};
    fonts.DrawTextEllipsis(60, baseline + 20, kFont, kHue, "Play As Ghost", target, inside);
    fonts.DrawTextEllipsis(60, baseline + 60, kFont, kHue, "Resurrect With Penalties", target,
                           inside);
    Add<CButtonGump>(20, 20, this, CButtonGump::kPush, 0, &CDeathMenuGump::ChoosePlayAsGhost,
                     kButtonArt, kPressedButtonArt, 0);
    Add<CButtonGump>(20, 60, this, CButtonGump::kPush, 0, &CDeathMenuGump::ChooseResurrect,
                     kButtonArt, kPressedButtonArt, 0);
}

CDeathMenuGump::~CDeathMenuGump() {
    CGumpDesktop& desktop = TheGumpDesktop();
    // Another menu may have become the modal gump since, and its entry must outlast this one.
    if (desktop.modalGump == this) desktop.modalGump = nullptr;
}

void CDeathMenuGump::ChoosePlayAsGhost(CGump* gump) {
    CDeathMenuGump* menu = gump != nullptr ? gump->As<CDeathMenuGump>() : nullptr;
    if (menu == nullptr) return;
    // Sent before Close, which may end the menu and its callback. Without a callback the menu
    // still closes.
    if (menu->sendChoice_) menu->sendChoice_(kPlayAsGhostChoice);
    TheGumpDesktop().Close(menu);
}

// There is no Close here, so the menu stays the modal gump until something else closes it.
void CDeathMenuGump::ChooseResurrect(CGump* gump) {
    CDeathMenuGump* menu = gump != nullptr ? gump->As<CDeathMenuGump>() : nullptr;
    if (menu != nullptr && menu->sendChoice_) menu->sendChoice_(kResurrectChoice);
}

void CDeathMenuGump::Draw(const ClipRect& clip) {
    if (!visible) return;
    int sx = 0, sy = 0;
    LocalToScreen(sx, sy);
    // The corner is the local point (0, 0) turned into screen coordinates, since the clip is given
    // in those.
    const ClipRect own{sx, sy, sx + width, sy + height};
    if (!CGumpDesktop::RectsOverlap(own, clip)) return;
    DrawFrame(clip, SpanCopyKeyed, 0);
    // The buttons draw only within the menu.
    ClipRect inside;
    IntersectRects(own, clip, inside);
    DrawChildren(inside);
}

// The full rectangle takes the mouse, whatever the panel's pixels are: x 279 is inside, x 280 is
// not.
bool CDeathMenuGump::ContainsPoint(int px, int py) {
    return visible && px >= 0 && py >= 0 && px < width && py < height;
}

void CDeathMenuGump::OnLeftDown(int, int) {
    BringToFront(false);
}

void CDeathMenuGump::OnLeftUp(int, int) {
    ReleaseCapture();
}

// Only gives the mouse back; closing here would end the menu with no choice sent.
void CDeathMenuGump::OnRightUp(int, int) {
    ReleaseCapture();
}

void CDeathMenuGump::OnMouseOver(int, int) {
    TheCursorManager().SetShape(17);
}
