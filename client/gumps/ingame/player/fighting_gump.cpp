/*
 * Shows the fighting style as two toggle buttons and a pair of sliders, and turns them back into
 * style bytes on request. The constructor loads the bar from the bytes kept by the connection;
 * from then on the buttons' frames and the thumbs' positions are the state, which Shown() reads.
 * Apply passes that to SendFightingStyle, which stores the bytes and sends them. Both style
 * buttons must keep exactly one of them on, which OnControlChanged sees to, because Shown() looks
 * at the second style's button alone.
 */
#include "client/gumps/ingame/player/fighting_gump.h"

#include <algorithm>
#include <cstdlib>

#include "client/data/pictures/gump_art.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/controls/thumb_gump.h"
#include "client/gumps/framework/desktop/click_state.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/desktop/two_frame_window.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/net/handlers/world_packet_handlers.h"
#include "client/net/link/client_link.h"
#include "client/net/link/client_packets.h"
#include "client/world/objects/client_mobile.h"
#include "core/packet_writer.h"

namespace {

constexpr int kSliderArt = 2117;
constexpr int kSliderHoverArt = 2118;
constexpr int kSliderX = 92;
constexpr int kSliderY[2] = {107, 150};
constexpr int kTrackEnd = 197;
constexpr int kMoveSlop = 5;

}  // namespace

FightingStyle CurrentFightingStyle() {
    FightingStyle style;
    if (ClientLink* link = TheClientLink()) {
        const u8* bytes = link->WorldHandlers().warModeBytes;
        style.style = bytes[0];
        style.settings[0] = bytes[1];
        style.settings[1] = bytes[2];
    }
    return style;
}

// Writes the connection's own bytes first and builds the packet from them, so a bar opened later
// starts with what was last sent. Without a player the war-mode flag goes out as 0.
void SendFightingStyle(const FightingStyle& style) {
    ClientLink* link = TheClientLink();
    if (link == nullptr) return;
    u8* bytes = link->WorldHandlers().warModeBytes;
    bytes[0] = style.style;
    bytes[1] = style.settings[0];
    bytes[2] = style.settings[1];
    const CClientPlayer* player = ThePlayer();
    u8 buffer[8];
    PacketWriter w(buffer, sizeof buffer);
    BuildWarModeRequestPacket(w, player != nullptr && player->warMode ? 1 : 0, bytes);
    link->Send(w);
}

CFightingGump::CFightingGump(int px, int py) {
    kindLabel = "Fighting gump";
    PlaceAt(px, py);
    // The desktop's pointer to the bar is set here and taken back in the destructor.
    TheGumpDesktop().fightingGump = this;
    artId = kArt;
    GetGumpArtSize(kArt, width, height);
    pitch = width;
    Bitmap16& open = MakeFrame(0);
    CopyGumpToBuf(SpanCopyKeyed, kArt, 0, 0, open.Pixels(), width, height);
    MakeMinimisedFrame(*this, kMinimisedArt);

    const FightingStyle style = CurrentFightingStyle();
    for (int i = 0; i < 2; ++i) {
        CThumbGump* slider =
            Add<CThumbGump>(kSliderX, kSliderY[i], false, kTrackEnd, this, kSliderArt);
        slider->hoverArt = kSliderHoverArt;
        // The settings belong to style 1, so the sliders start hidden under the other style but
        // still receive their stored positions.
        slider->visible = style.style == 1;
        slider->SetPosition(style.settings[i], 100);
        sliders_[i] = slider;
    }
    struct Step {
        int left, top, right, bottom, slider, by;
    };
    // Narrow areas at the two ends of both tracks: left, top, right, bottom, then the slider they
    // move and the direction. The track runs between them, from 92 to 197.
    static constexpr Step kSteps[] = {{81, 108, 91, 121, 0, -1},
                                      {198, 108, 206, 121, 0, 1},
                                      {81, 150, 91, 164, 1, -1},
                                      {198, 150, 206, 164, 1, 1}};
    for (const Step& s : kSteps)
        Add<CButtonGump>(
            s.left, s.top, s.right, s.bottom, this, CButtonGump::kRepeat, 0,
            [s](CGump* g) {
                if (CFightingGump* bar = g != nullptr ? g->As<CFightingGump>() : nullptr)
                    bar->StepSlider(s.slider, s.by);
            },
            0);
    // The two toggles start with opposite frames, so one style is chosen from the beginning.
    style1_ = Add<CButtonGump>(151, 64, this, CButtonGump::kToggle, style.style == 1 ? 1 : 0,
                               nullptr, 2111, 2112, 0);
    style1_->hoverArt = 2113;
    style0_ = Add<CButtonGump>(85, 64, this, CButtonGump::kToggle, style.style == 1 ? 0 : 1,
                               nullptr, 2114, 2115, 0);
    style0_->hoverArt = 2116;
    Add<CButtonGump>(
        254, 20, 277, 44, this, CButtonGump::kPush, 0, [](CGump* g) { g->Minimize(); }, 0);
    struct Bottom {
        int x, y, art;
        void (*action)(CGump*);
    };
    // The three pictures of a button follow one another: the first one uses 2119 and 2120 for its
    // frames and 2121 under the pointer.
    static constexpr Bottom kBottom[] = {{25, 177, 2119, &CloseParentGump},
                                         {88, 178, 2122, &CFightingGump::Apply},
                                         {151, 177, 2125, &CFightingGump::Reset},
                                         {213, 177, 2128, &CFightingGump::ApplyAndClose}};
    for (const Bottom& b : kBottom) {
        auto* button =
            Add<CButtonGump>(b.x, b.y, this, CButtonGump::kPush, 0, b.action, b.art, b.art + 1, 0);
        button->hoverArt = b.art + 2;
    }
}

CFightingGump::~CFightingGump() {
    CGumpDesktop& desktop = TheGumpDesktop();
    // Cleared only if it still points to this bar, so that destroying an old bar does not drop a
    // newer one from the desktop.
    if (desktop.fightingGump == this) desktop.fightingGump = nullptr;
}

FightingStyle CFightingGump::Shown() const {
    FightingStyle style;
    style.style = style1_->frameIndex == 1 ? 1 : 0;
    for (int i = 0; i < 2; ++i) {
        const CThumbGump& s = *sliders_[i];
        const int travel = s.maxX - s.minX, offset = s.x - s.minX;
        // The smallest setting that places the thumb here (the thumb stands at offset
        // setting x (travel + 1) / 100): an untouched bar applies the settings it was opened
        // with instead of creeping down one step on every Apply. The track's end is 100.
        int setting = 0;
        // With a travel of 104, setting 30 puts the thumb at 30 x 105 / 100 = 31, and (3100 + 104)
        // / 105 gives 30 again, where plain 3100 / 105 would give 29.
        if (travel > 0 && offset >= travel)
            setting = 100;
        else if (travel > 0 && offset > 0)
            setting = (offset * 100 + travel) / (travel + 1);
        style.settings[i] = static_cast<u8>(setting);
    }
    return style;
}

void CFightingGump::StepSlider(int index, int by) {
    CThumbGump& s = *sliders_[index];
    // The step areas stay in place under style 0 too, so without this test they would move a
    // hidden slider.
    if (!s.visible) return;
    // The step is one pixel, not one setting, and stops at the ends of the track.
    s.x = std::clamp(s.x + by, s.minX, s.maxX);
}

void CFightingGump::OnControlChanged(CGump* child) {
    CButtonGump* changed = child != nullptr ? child->As<CButtonGump>() : nullptr;
    // Frame 0 after a click means the chosen style was clicked again. Returning here leaves the
    // other button and the sliders as they were.
    if (changed != nullptr && changed->frameIndex == 0) {
        // One style is always chosen: a style switched off goes back on.
        changed->frameIndex = 1;
        return;
    }
    // Turns off the other style by setting all other buttons to frame 0; for the push buttons that
    // is the frame they were built with.
    for (CGump* c = firstChild; c != nullptr; c = c->nextSibling)
        if (c != child && c->IsKind(GumpKind::kButton)) c->frameIndex = 0;
    const bool second = style1_->frameIndex == 1;
    sliders_[0]->visible = sliders_[1]->visible = second;
}

void CFightingGump::Apply(CGump* gump) {
    CFightingGump* bar = gump != nullptr ? gump->As<CFightingGump>() : nullptr;
    if (bar != nullptr) SendFightingStyle(bar->Shown());
}

void CFightingGump::Reset(CGump* gump) {
    CFightingGump* bar = gump != nullptr ? gump->As<CFightingGump>() : nullptr;
    if (bar == nullptr) return;
    // The frame must be 1 before the call below, which would otherwise take the button for one
    // switched off and return early. The sliders are hidden but keep their positions, so going
    // back to style 1 shows the same settings.
    bar->style0_->frameIndex = 1;
    bar->OnControlChanged(bar->style0_);
}

void CFightingGump::ApplyAndClose(CGump* gump) {
    CFightingGump* bar = gump != nullptr ? gump->As<CFightingGump>() : nullptr;
    if (bar == nullptr) return;
    // The values are read from the bar's controls, so sending has to come before closing.
    Apply(bar);
    TheGumpDesktop().Close(bar);
}

void CFightingGump::Draw(const ClipRect& clip) {
    if (!visible || !ShownFrameMeets(*this, clip)) return;
    DrawFrame(clip, SpanCopyKeyed, ShownFrameIndex(*this));
    // The children belong to the full picture, so a minimised bar draws its small frame alone.
    if (!minimised) DrawChildren(clip);
}

bool CFightingGump::ContainsPoint(int px, int py) {
    return FramePixelSet(px, py, ShownFrameIndex(*this));
}

void CFightingGump::OnLeftDown(int px, int py) {
    BringToFront(false);
    buttonHeld_ = true;
    pressX_ = px;
    pressY_ = py;
    click_.Press();
}

void CFightingGump::OnDrag(int px, int py) {
    GetGumpHostServices().SetCursorMode(0);
    if (!buttonHeld_) return;
    // A shift of five pixels or more on either axis makes the press a move instead of a click: 2
    // across and 5 down is enough.
    if (click_.state != ClickState::kNone &&
        (std::abs(px - pressX_) >= kMoveSlop || std::abs(py - pressY_) >= kMoveSlop)) {
        moved_ = true;
        click_.state = ClickState::kNone;
    }
    // The press point stays fixed, so the difference is how far the pointer has run ahead of the
    // bar.
    MoveBy(px - pressX_, py - pressY_, true);
}

void CFightingGump::OnHover() {
    // A button held past the click time counts as a move, even if the pointer has stayed still.
    if (click_.TimedOut() && buttonHeld_) moved_ = true;
}

void CFightingGump::OnLeftUp(int, int) {
    buttonHeld_ = false;
    // A double click matters only to the minimised bar, which it restores.
    if (click_.LeftUp(moved_) && minimised) Restore();
    ReleaseCapture();
}

void CFightingGump::OnRightUp(int, int) {
    ReleaseCapture();
    // Closing comes last, as the bar must not be used after it.
    TheGumpDesktop().Close(this);
}

void CFightingGump::OnMouseOver(int, int) {
    GetGumpHostServices().SetCursorMode(0);
}
