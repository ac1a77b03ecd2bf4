/*
 * Shows a trade as two container boxes in one picture, each with a check box, and leaves the
 * decisions to the server. A click on the player's check box, or a right click while the offer is
 * live, sends a request; SetChecks sets the ticks. The window knows its containers by serial and
 * looks them up again before acting, since they can leave the world first. Its destructor destroys
 * the containers it shows, so closing the window also ends the client's copy of both offers.
 */
#include "client/gumps/ingame/world/trade_gump.h"

#include <algorithm>

#include "client/data/pictures/gump_art.h"
#include "client/data/text/fonts.h"
#include "client/gumps/framework/controls/toggle_control_gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/desktop/window_places.h"
#include "client/gumps/framework/drawing/gump_drawing.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/ingame/shared/art_frame.h"
#include "client/gumps/ingame/shared/ingame_requests.h"
#include "client/gumps/ingame/world/container_gump.h"
#include "client/world/objects/client_world.h"

namespace {

constexpr int kFont = 1;
constexpr int kHue = 902;
constexpr int kOwnCheckX = 52, kOwnCheckY = 29;
constexpr int kPartnerCheckX = 266, kPartnerCheckY = 160;
constexpr int kCheckOff = 2151, kCheckOffHover = 2152, kCheckOn = 2153, kCheckOnHover = 2154;
constexpr int kOwnNameX = 84, kOwnNameDy = 40;
constexpr int kPartnerNameRight = 260, kPartnerNameDy = 170;
constexpr u8 kCancel = 1, kAcceptState = 2;

// Holds for an object that is in the world and uses the cell shift; a serial of 0 is never looked
// up.
bool IsClientContainer(u32 serial) {
    const CClientObject* o = serial != 0 ? TheClientWorld().FindBySerial(serial) : nullptr;
    return o != nullptr && o->UsesCellShift();
}

}  // namespace

// The name ends at its first null character or at kNameLength, whichever comes first; when there
// is none, find gives npos and the limit decides.
CTradeGump::CTradeGump(u32 partner, u32 ownContainer, u32 partnerContainer,
                       const std::string& name)
    : ownSerial_(ownContainer), partnerSerial_(partnerContainer),
      name_(name.substr(0, std::min(name.find('\0'), kNameLength))) {
    kindLabel = "trade gump";
    object = partner;
    PlaceAt(0, 0);
    Bitmap16& frame = TakeArtFrame(*this, kArt);
    // own_ has to be set before the partner's box is made, because MakeBox reads it for that box.
    own_ = MakeBox(ownContainer, kOwnBoxX, kOwnBoxY);
    partner_ = MakeBox(partnerContainer, kPartnerBoxX, kPartnerBoxY);
    ownCheck_ = Add<CToggleControlGump>(kOwnCheckX, kOwnCheckY, this, kCheckOff, kCheckOn, kFont,
                                        kHue, "", 0, kCheckOff, kCheckOn);
    ownCheck_->hoverArtOff = kCheckOffHover;
    ownCheck_->hoverArtOn = kCheckOnHover;
    partnerCheck_ = Add<CToggleControlGump>(kPartnerCheckX, kPartnerCheckY, this, kCheckOff,
                                            kCheckOn, kFont, kHue, "", 0, kCheckOff, kCheckOn);
    // The partner's box takes no clicks; its tick changes through SetChecks.
    partnerCheck_->disabled = true;
    partnerCheck_->Redraw();
    CFontTable& fonts = GetFontTable();
    int w = 0, h = 0, b = 0;
    fonts.MeasureText(kFont, "Aq", w, h, b);
    const TextTarget target{frame.Pixels(), width, height};
    const ClipRect all{0, 0, width, height};
    const std::string own = ClientPlayerName();
    // Both names are painted straight into the window's frame, once, so drawing the window later
    // needs no text.
    fonts.DrawText(kOwnNameX, b + kOwnNameDy, kFont, kHue, own.c_str(), target, all);
    int nameWidth = 0;
    // The height and baseline are not needed, so h and w just take them up.
    fonts.MeasureText(kFont, name_, nameWidth, h, w);
    // Set flush right: a name 50 wide starts at 210 and ends at 260.
    fonts.DrawText(kPartnerNameRight - nameWidth, b + kPartnerNameDy, kFont, kHue, name_.c_str(),
                   target, all);
}

CContainerGump* CTradeGump::MakeBox(u32 serial, int bx, int by) {
    // Without its container a side has no box, so own_ and partner_ may be null and are tested
    // wherever they are used.
    if (!IsClientContainer(serial)) return nullptr;
    int w = 0, h = 0;
    GetGumpArtSize(kBoxArt, w, h);
    CContainerGump* box = Add<CContainerGump>(bx, by, serial, 1, w, h, kBoxArt);
    box->tradeOwner = this;
    // Only the player's own offer (made first) takes drops and gives items back.
    box->tradeOwnSide = serial == ownSerial_ ? box : own_;
    return box;
}

CTradeGump::~CTradeGump() {
    // Both offers leave the client with the window, and everything in them.
    CGumpDesktop& desktop = TheGumpDesktop();
    // The old value is kept and put back, so a teardown already going on around this one is not
    // marked as finished.
    const bool wasTearing = desktop.deletingGumps;
    desktop.deletingGumps = true;
    for (u32 serial : {ownSerial_, partnerSerial_}) {
        if (serial == 0) continue;
        // A container that never had a box here is left alone. BoxOf compares serials and tests
        // pointers without reading the boxes themselves.
        if (BoxOf(serial) == nullptr) continue;
        if (CClientObject* o = TheClientWorld().FindBySerial(serial); o != nullptr && o->UsesCellShift())
            o->Destroy();
    }
    desktop.deletingGumps = wasTearing;
}

// A serial of 0 gives null, since MakeBox makes no box for it.
CContainerGump* CTradeGump::BoxOf(u32 container) const {
    if (own_ != nullptr && container == ownSerial_) return own_;
    if (partner_ != nullptr && container == partnerSerial_) return partner_;
    return nullptr;
}

// 0 means there is no offer left to act on: either no box was made or its container has gone
// since.
u32 CTradeGump::LiveOwnContainer() const {
    return own_ != nullptr && IsClientContainer(ownSerial_) ? ownSerial_ : 0;
}

void CTradeGump::SetChecks(bool own, bool partner) {
    // The states are written directly, so the boxes have to be redrawn by hand.
    ownCheck_->state = own ? 1 : 0;
    partnerCheck_->state = partner ? 1 : 0;
    ownCheck_->Redraw();
    partnerCheck_->Redraw();
}

void CTradeGump::PartnerLeft() {
    if (ownSerial_ != 0) SendTradeAction(kCancel, ownSerial_, 0);
    // Cleared before closing, so FindTradeGumpOf no longer finds this window under the partner.
    object = 0;
    TheGumpDesktop().Close(this);
}

// --- Drawing and mouse --------------------------------------------------------------------------

void CTradeGump::Draw(const ClipRect& clip) {
    if (!visible) return;
    int sx = 0, sy = 0;
    LocalToScreen(sx, sy);
    const ClipRect own{sx, sy, sx + width, sy + height};
    if (!CGumpDesktop::RectsOverlap(own, clip)) return;
    ClipRect inner{};
    // The children get the part of the window that lies inside the clip, so nothing in the boxes
    // is drawn past the window's edge.
    IntersectRects(own, clip, inner);
    DrawFrame(inner, SpanCopyKeyed, 0);
    DrawChildren(inner);
}

bool CTradeGump::ContainsPoint(int px, int py) {
    // Goes by the pixel in the picture, so the window is grabbed by its shape and not its
    // rectangle.
    return FramePixelSet(px, py, 0);
}

void CTradeGump::OnLeftDown(int px, int py) {
    BringToFront(false);
    moving_ = true;
    grabX = px;
    grabY = py;
}

void CTradeGump::OnDrag(int px, int py) {
    if (moving_) MoveBy(px - grabX, py - grabY, true);
}

void CTradeGump::OnLeftUp(int, int) {
    moving_ = false;
    ReleaseCapture();
}

void CTradeGump::OnMouseOver(int, int) {
    GetGumpHostServices().SetCursorMode(0);
}

void CTradeGump::OnRightUp(int, int) {
    ReleaseCapture();
    const u32 own = LiveOwnContainer();
    // With no live offer there is nothing to cancel at the server, so the window closes right
    // here.
    if (own == 0) {
        TheGumpDesktop().Close(this);
        return;
    }
    // The server closes the window when it ends the trade.
    SendTradeAction(kCancel, own, 0);
}

void CTradeGump::OnControlChanged(CGump* control) {
    // Changes of other controls are ignored; the partner's box has no request of its own.
    if (control != ownCheck_) return;
    const u32 own = LiveOwnContainer();
    if (own == 0 || !RequestsCanGo()) return;
    // The click only asks: the box shows what the server answers.
    const bool asked = ownCheck_->state != 0;
    // Undoes the click: ticking an empty box sets state to 1, so it goes back to 0 while the
    // request carries 1.
    ownCheck_->state = asked ? 0 : 1;
    ownCheck_->Redraw();
    SendTradeAction(kAcceptState, own, asked ? 1 : 0);
}

// --- Finding and opening ------------------------------------------------------------------------

CTradeGump* FindTradeGump(u32 container) {
    // A window may hold 0 for a container, so looking for 0 could find a trade that has nothing to
    // do with the caller.
    if (container == 0) return nullptr;
    for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
        if (CTradeGump* t = g->As<CTradeGump>();
            t != nullptr && (t->OwnContainer() == container || t->PartnerContainer() == container))
            return t;
    return nullptr;
}

CTradeGump* FindTradeGumpOf(u32 partner) {
    // PartnerLeft sets object to 0, and such a window must not be found as somebody's trade.
    if (partner == 0) return nullptr;
    for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
        if (CTradeGump* t = g->As<CTradeGump>(); t != nullptr && t->object == partner) return t;
    return nullptr;
}

CTradeGump* OpenTradeGump(u32 partner, u32 ownContainer, u32 partnerContainer,
                          const std::string& name) {
    // A second window for the same partner replaces the first.
    if (CTradeGump* older = FindTradeGumpOf(partner)) TheGumpDesktop().Close(older);
    // Made unlinked and then placed, so it joins the desktop at its final position and not at the
    // 0, 0 of the constructor.
    CTradeGump* trade =
        TheGumpDesktop().Make<CTradeGump>(partner, ownContainer, partnerContainer, name);
    PlaceWindow(*trade, PlacedWindow::kTrade);
    trade->AttachTo(nullptr);
    return trade;
}
