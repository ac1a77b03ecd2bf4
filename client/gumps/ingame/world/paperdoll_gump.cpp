/*
 * Composes a mobile's figure into one frame, from background, name plate, body and worn items, and
 * turns mouse gestures on it into actions. The gump remembers only the mobile's serial and looks
 * the mobile up whenever it draws or hit-tests. Drawing walks a fixed layer order from back to
 * front, and hit testing walks the same order backwards. A press notes the layer under the
 * pointer; then a drag takes that item off or moves the window, a timeout acts as a click or a
 * take-off, and a quick second click uses the item. Opening first raises a paperdoll already
 * showing that mobile.
 */
#include "client/gumps/ingame/world/paperdoll_gump.h"

#include <cstdlib>

#include "client/data/pictures/gump_art.h"
#include "client/data/pictures/pixel_spans.h"
#include "client/data/tables/tile_data.h"
#include "client/data/text/fonts.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/desktop/cursor_manager.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/desktop/two_frame_window.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/ingame/shared/ingame_requests.h"
#include "client/gumps/ingame/world/drag_gump.h"
#include "client/gumps/ingame/world/status_gump.h"
#include "client/gumps/ingame/world/war_mode.h"
#include "client/gumps/windows/yes_no_gump.h"
#include "client/net/handlers/server_feature_flag.h"
#include "client/net/input/speech_line.h"
#include "client/net/input/target_cursor.h"
#include "client/net/link/client_link.h"
#include "client/world/journal/system_message.h"
#include "client/world/objects/client_mobile.h"
#include "client/world/objects/client_world.h"
#include "client/world/view/mobile_draw.h"

namespace {

// The figure's pictures share this top left corner. LayerAt subtracts it again to find a pixel in
// a worn item's picture, so drawing and hit testing have to use the same values.
constexpr int kPictureX = 8;
constexpr int kPictureY = 19;
constexpr int kProfileX = 27;
constexpr int kProfileY = 196;
// The name and title are written inside the dark plate under the figure.
constexpr ClipRect kNamePlate{39, 259, 221, 289};
constexpr int kNameLineStep = 13;
constexpr int kNameFont = 1;
constexpr int kNameHue = 902;
constexpr size_t kTextLimit = 60;
constexpr int kMaleBodyArt = 12;
constexpr int kFemaleBodyArt = 13;
constexpr int kGhostView = 987;
constexpr int kGhostViewHue = 1002;
constexpr int kGhostOverlayArt = 50987;
constexpr int kHairLayer = 11;
constexpr int kBeardLayer = 16;
constexpr int kDragSlop = 4;
constexpr int kUsableWhileDead = 51;
constexpr u8 kPaperdollPlacement = 0;
constexpr u16 kBarkHue = 946;
constexpr u16 kBarkFont = 3;
// A mask, not a bit position: the test is flags & 1.
constexpr int kChatFeatureBit = 1;

// Hues count from 1 and the index from 0; the mask keeps the low 14 bits. Hue 0x8002 becomes
// 0x8001, then index 1. Hue 0 would wrap to 0x3FFF, so the callers test for 0 first and copy
// without a hue.
int HueIndex(u16 hue) {
    return (hue - 1) & 0x3FFF;
}

bool IsDeadBody(int body) {
    return body == 402 || body == 403;
}

// With no player yet the answer is false, so a true answer also means that ThePlayer() is not
// null; OnDoubleClick relies on that.
bool PlayerIsDead() {
    const CClientPlayer* player = ThePlayer();
    return player != nullptr && IsDeadBody(player->graphic);
}

// The paperdoll number of a graphic (the tile's animation field).
int PaperdollNumber(int graphic) {
    return StaticTileOf(graphic).animation;
}

void CopyArt(Bitmap16& frame, BlitSpan span, int art, int x, int y) {
    CopyGumpToBuf(span, static_cast<u32>(art), x, y, frame.Pixels(), frame.Width(), frame.Height());
}

// A picture of the figure (body, worn things): it ends above the name plate, however tall.
void CopyFigureArt(Bitmap16& frame, BlitSpan span, int art) {
    // Passing 258 as the height (the plate's top, 259, less 1) cuts tall pictures there. LayerAt
    // stops at the same row, so a cut-off part cannot be hit.
    CopyGumpToBuf(span, static_cast<u32>(art), kPictureX, kPictureY, frame.Pixels(), frame.Width(),
                  std::min(frame.Height(), kNamePlate.top - 1));
}

void ToggleWar(CGump*) {
    SendWarModeToggle();
}

void OpenJournal(CGump*) {
    TheGumpDesktop().OpenGump(0, 7, nullptr, false);
}

void AskForSkills(CGump*) {
    const CClientPlayer* player = ThePlayer();
    if (player == nullptr) return;
    // Nothing opens here: the request goes out, and the host is told to open the skills once the
    // list arrives.
    SendStatusRequest(5, player->serial);
    GetGumpHostServices().SetOpenSkillsOnList();
}

// An open chat window comes to the front; without one the chat service is asked to open the
// chat (it answers by asking for a chat name).
void OpenChat(CGump*) {
    if (CGump* chat = TheGumpDesktop().chatGump) {
        chat->BringToFront(false);
        return;
    }
    if (RequestsCanGo()) SendChatOpen(u"");
}

void OpenOptions(CGump*) {
    TheGumpDesktop().OpenGump(0, 5000, nullptr, false);
}

void AskForHelp(CGump*) {
    SendHelpRequest();
}

void AskToQuit(CGump*) {
    TheGumpDesktop().Open<CYesNoGump>(
        CYesNoGump::kQuitQuestion, [](CGump*) { GetGumpHostServices().PostQuit(); },
        [](CGump* question) { TheGumpDesktop().Close(question); }, 0);
}

void OpenStatusOfParent(CGump* gump) {
    if (gump != nullptr) OpenStatusWindowOf(gump->object);
}

}  // namespace

// Back to front: later layers paint over earlier ones. Each layer from 1 to 25 stands here once.
// DrawLayers reads it forwards and LayerAt backwards, so a change of order changes both what is
// seen and what is hit.
const u8 PaperdollLayerOrder[25] = {20, 5,  4,  3,  24, 13, 17, 8, 9, 14, 15, 19, 7,
                                    23, 22, 12, 10, 11, 16, 18, 6, 1, 2,  21, 25};

// A female picture is used only when the art has one, told by a width other than 0; otherwise the
// common item picture with the same number serves.
int PaperdollArtOf(const CClientItem& item, bool female) {
    const int number = AnimationBodyOf(item);
    if (female && GumpArtWidth(CPaperdollGump::kFemaleArtBase + number) != 0)
        return CPaperdollGump::kFemaleArtBase + number;
    return CPaperdollGump::kItemArtBase + number;
}

// --- Construction ------------------------------------------------------------------------------

CPaperdollGump::CPaperdollGump(int px, int py, u32 mobile, const std::string& text, u8 warFlag) {
    kindLabel = "paperdoll gump";
    CGumpDesktop& desktop = TheGumpDesktop();
    PendingPlacement placement;
    // Without a placement of its own left in a restore, the paperdoll takes the place it was
    // given, as it does outside a restore.
    if (desktop.restoring && desktop.TakePendingPlacement(kPaperdollPlacement, placement)) {
        PlaceAt(placement.x, placement.y);
        // During a restore the gump stands at its saved place, while the place given by the caller
        // is kept as its normal one.
        normalX = px;
        normalY = py;
        minimised = placement.minimised == 1;
    } else {
        PlaceAt(px, py);
    }
    // The serial and own_ must be set before Redraw and AddButtons: Redraw finds the mobile by the
    // serial and picks the background by own_, and AddButtons picks the set of buttons by own_.
    object = mobile;
    const CClientPlayer* player = ThePlayer();
    own_ = player != nullptr && player->serial == mobile;
    artId = kArt;
    GetGumpArtSize(kArt, width, height);
    pitch = width;
    MakeFrame(0);
    MakeMinimisedFrame(*this, kMinimisedArt);
    text_ = text.substr(0, kTextLimit);
    Redraw();
    AddButtons(warFlag);
}

CPaperdollGump::~CPaperdollGump() {
    // The labels this paperdoll showed go with it.
    CGumpDesktop& desktop = TheGumpDesktop();
    // Closing a gump changes the list being walked, so each close ends the pass and the search
    // starts again from the head. It is over when a whole pass closes nothing.
    for (bool closed = true; closed;) {
        closed = false;
        for (CGump* g = desktop.head; g != nullptr; g = g->nextSibling)
            if (g != this && g->IsKind(GumpKind::kBark) && g->OwnerGump() == this) {
                desktop.Close(g);
                closed = true;
                break;
            }
    }
}

void CPaperdollGump::AddButtons(u8 warFlag) {
    // The pictures of a button are numbered in a row: normal, pressed, hover. Art 2012 thus brings
    // 2013 for pressed and 2014 for hover.
    auto button = [this](int bx, int by, int art, void (*action)(CGump*)) {
        auto* b = Add<CButtonGump>(bx, by, this, CButtonGump::kPush, 0, action, art, art + 1, 0);
        b->hoverArt = art + 2;
        return b;
    };
    button(185, 233, kStatusArt, &OpenStatusOfParent);
    // Another mobile's paperdoll has the status button and no other; what follows acts for the
    // player.
    if (!own_) return;
    warButton_ = button(185, 205, kPeaceArt, &ToggleWar);
    SetWarArts(warFlag != 0);
    button(185, 124, 2012, &OpenJournal);
    button(185, 151, 2015, &AskForSkills);
    chatButton_ = button(185, 179, 2018, &OpenChat);
    // The feature flag is read here once, while the buttons are being made.
    chatButton_->disabled = (GetServerFeatureFlag() & kChatFeatureBit) == 0;
    button(185, 71, 2006, &OpenOptions);
    button(185, 44, 2031, &AskForHelp);
    button(185, 98, 2009, &AskToQuit);
    // This button is given no art numbers; it is an area in the lower right corner that minimises
    // the window.
    Add<CButtonGump>(
        223, 258, 245, 280, this, CButtonGump::kPush, 0, [](CGump* g) { g->Minimize(); }, 0);
}

void CPaperdollGump::SetWarArts(bool war) {
    // Only the player's own paperdoll makes a war button, so on any other this does nothing.
    if (warButton_ == nullptr) return;
    const int art = war ? kWarArt : kPeaceArt;
    // All three pictures change together, in the same row of numbers that AddButtons uses;
    // otherwise pressing or hovering would show the other mode.
    warButton_->artId = art;
    warButton_->pressedArt = art + 1;
    warButton_->hoverArt = art + 2;
}

// Looked up anew on each call, because the mobile may leave the world while its paperdoll stays
// open. Null when the serial is unknown or belongs to something other than a mobile, so callers
// have to test it.
CClientMobile* CPaperdollGump::Mobile() const {
    CClientObject* o = TheClientWorld().FindBySerial(object);
    return o != nullptr && o->IsMobile() ? static_cast<CClientMobile*>(o) : nullptr;
}

// --- Composing ---------------------------------------------------------------------------------

void CPaperdollGump::Redraw() {
    Bitmap16& frame = MakeFrame(0);
    CopyArt(frame, SpanCopyKeyed, own_ ? kArt : kOtherArt, 0, 0);
    GetFontTable().DrawTextInBox(kNamePlate, kNameFont, kNameHue, text_.c_str(), kNameLineStep,
                                 {frame.Pixels(), width, height});
    CClientMobile* mobile = Mobile();
    // Without the mobile the frame keeps just the background and the text.
    if (mobile == nullptr) return;
    CopyArt(frame, SpanCopyKeyed, kProfileArt, kProfileX, kProfileY);
    int bodyArt = -1;
    u16 bodyHue = mobile->hue;
    // Graphics outside these cases leave bodyArt at -1. No body is drawn then, and DrawLayers
    // shows nothing but the backpack layer.
    switch (mobile->graphic) {
        case 400:
        case 402:
            bodyArt = kMaleBodyArt;
            break;
        case 401:
        case 403:
            bodyArt = kFemaleBodyArt;
            break;
        case kGhostView:
            bodyArt = kMaleBodyArt;
            bodyHue = kGhostViewHue;
            break;
        default:
            break;
    }
    if (bodyArt >= 0) {
        // Only the grey pixels of the body take its hue.
        const BlitSpan span = mobile->hue != 0 ? BlitSpan(SpanHueGreyKeyed, HueIndex(bodyHue))
                                               : BlitSpan(SpanCopyKeyed);
        CopyFigureArt(frame, span, bodyArt);
        // The ghost view takes a second picture over the body, and this one is tinted with the
        // mobile's own hue.
        if (mobile->graphic == kGhostView)
            CopyFigureArt(frame,
                          mobile->hue != 0 ? BlitSpan(SpanHueGreyKeyed, HueIndex(mobile->hue))
                                           : BlitSpan(SpanCopyKeyed),
                          kGhostOverlayArt);
    }
    DrawLayers(*mobile, bodyArt >= 0);
    mobile->Invalidate();
}

void CPaperdollGump::DrawLayers(CClientMobile& mobile, bool bodyDrawn) {
    Bitmap16& frame = *Frame(0);
    const bool female = mobile.graphic == 401;
    const CClientWorld& world = TheClientWorld();
    for (const u8 layer : PaperdollLayerOrder) {
        // Without a body there is nothing to dress, so every layer but the backpack is passed
        // over.
        if (!bodyDrawn && layer != kBackpackLayer) continue;
        const CClientItem* item = mobile.layers[layer];
        if (item != nullptr && !IsEquipmentLayerHidden(layer, mobile.layers)) {
            BlitSpan span(SpanCopyKeyed);
            // Hue 0 keeps the picture's own colours. For a tile flagged as partly hued only the
            // grey pixels are tinted, otherwise the whole picture is.
            if (item->hue != 0)
                span = BlitSpan((item->Tile().flags & kClientTilePartialHue) != 0 ? SpanHueGreyKeyed
                                                                                  : SpanHueKeyed,
                                HueIndex(item->hue));
            CopyFigureArt(frame, span, PaperdollArtOf(*item, female));
        } else if (layer == wearPreviewLayer && world.dragging) {
            // What the dragged object would look like worn here, three-quarters opaque.
            const DragRecord& drag = world.drag;
            // The increment is added before the tile is looked up, so both the hue flag and the
            // paperdoll picture belong to the graphic actually being dragged.
            const int graphic = drag.graphic + drag.increment;
            BlitSpan span(SpanBlendOverKeyed);
            if (drag.hue != 0)
                span = BlitSpan((StaticTileOf(graphic).flags & kClientTilePartialHue) != 0
                                    ? SpanHueGreyBlendOverKeyed
                                    : SpanHueBlendOverKeyed,
                                HueIndex(drag.hue));
            CopyFigureArt(frame, span, kItemArtBase + PaperdollNumber(graphic));
        }
    }
}

// --- Hit testing and drawing -------------------------------------------------------------------

int CPaperdollGump::LayerAt(int px, int py, bool backpackAllowed) {
    // The minimised picture shows no figure, so no layer can be hit.
    if (minimised) return -1;
    CClientMobile* mobile = Mobile();
    if (mobile == nullptr) return -1;
    // Starting from the end finds the topmost picture first. The table holds bytes, so sizeof is
    // its count; the index is signed so that the loop can end below 0.
    for (int i = static_cast<int>(sizeof PaperdollLayerOrder) - 1; i >= 0; --i) {
        const int layer = PaperdollLayerOrder[i];
        const CClientItem* item = mobile->layers[layer];
        // Hair and beard are never hit: a point on them goes to whatever lies beneath, or to
        // nothing.
        if (item == nullptr || layer == kHairLayer || layer == kBeardLayer) continue;
        // A press passes false, so pressing on the backpack picks what is behind it or moves the
        // window instead of taking the pack off. Clicks and double clicks pass true and can reach
        // it.
        if (layer == kBackpackLayer && !backpackAllowed) continue;
        // Hidden layers still count: what covers them may not cover this point.
        const int number = AnimationBodyOf(*item);
        // The bounds keep the pixel offsets from going negative and stop where the figure is cut
        // off. Point (50, 100) reads pixel (42, 81) of the item's picture, and a pixel of 0 is a
        // hole that lets the search go on to lower layers.
        if (number != 0 && number < 0xFFF6 && px > kPictureX - 1 && py > kPictureY - 1 &&
            py < kNamePlate.top - 1 &&
            GetGumpArtPixel(static_cast<u32>(kItemArtBase + number), px - kPictureX,
                            py - kPictureY) != 0)
            return layer;
    }
    return -1;
}

void CPaperdollGump::Draw(const ClipRect& clip) {
    if (!visible) return;
    if (ShownFrameMeets(*this, clip)) DrawFrame(clip, SpanCopyKeyed, ShownFrameIndex(*this));
    DrawChildren(clip);
}

bool CPaperdollGump::ContainsPoint(int px, int py) {
    return FramePixelSet(px, py, ShownFrameIndex(*this));
}

// --- Mouse -------------------------------------------------------------------------------------

void CPaperdollGump::OnLeftDown(int px, int py) {
    pressed_ = true;
    grabX = px;
    grabY = py;
    BringToFront(false);
    click_.Press();
    // -1 here means that the press hit no item, which is what lets OnDrag move the window.
    // DrawLayers also reads this field to place the preview of a dragged object.
    wearPreviewLayer = LayerAt(px, py, false);
}

void CPaperdollGump::OnDrag(int px, int py) {
    // Either axis must pass 4 pixels: from (50, 50), a move to (54, 54) is still a click and one
    // to (55, 50) is a drag. Clearing the click state makes this run once per press and keeps
    // OnHover from treating the press as a click.
    if (pressed_ && click_.state != ClickState::kNone &&
        (std::abs(px - grabX) > kDragSlop || std::abs(py - grabY) > kDragSlop)) {
        dragStarted_ = true;
        click_.state = ClickState::kNone;
        TakeOff();
    }
    // The window moves from the first pixel, without waiting for the drag distance. After a
    // successful take-off pressed_ is already false, so the window stays put.
    if (pressed_ && wearPreviewLayer == -1) MoveBy(px - grabX, py - grabY, true);
}

void CPaperdollGump::OnHover() {
    // The wait is over. If the button is up, this was a single click, answered at the press point
    // and not where the pointer is now; if it is still held, the item is picked up as if dragged.
    if (!click_.TimedOut()) return;
    if (!pressed_) {
        OnClick(grabX, grabY);
        return;
    }
    dragStarted_ = true;
    TakeOff();
}

void CPaperdollGump::OnLeftUp(int px, int py) {
    pressed_ = false;
    // Cleared so that a later drag over the paperdoll does not find the layer of this press as its
    // preview place.
    wearPreviewLayer = -1;
    ReleaseCapture();
    if (click_.LeftUp(dragStarted_)) OnDoubleClick(px, py);
}

void CPaperdollGump::OnRightUp(int, int) {
    ReleaseCapture();
    TheGumpDesktop().Close(this);
}

void CPaperdollGump::OnMouseOver(int, int) {
    if (TheClientWorld().targeting)
        TheCursorManager().SetShape(CursorManager::kShapeTarget);
    else
        GetGumpHostServices().SetCursorMode(0);
}

// --- Actions -----------------------------------------------------------------------------------

void CPaperdollGump::TakeOff() {
    const int layer = wearPreviewLayer;
    CClientMobile* mobile = Mobile();
    // The item may have gone between the press and now, so the layer is checked again. These early
    // returns leave the press as it is, and a press on no layer can go on moving the window.
    if (layer < 0 || mobile == nullptr || mobile->layers[layer] == nullptr) return;
    // Only the living player undresses, and only themself.
    if (!own_ || PlayerIsDead()) return;
    if (TakeUpObject(mobile->layers[layer], 0))
        if (CDragGump* drag = TheDragGump()) drag->SetHighlightedPaperdoll(this);
    // wearPreviewLayer still names the layer here, so if it is now empty and a drag is under way,
    // the piece is drawn blended in its old place.
    Redraw();
    // The gesture ends even when nothing could be taken up, so the same press does not try again.
    pressed_ = false;
    dragStarted_ = false;
    click_.state = ClickState::kNone;
}

// The "Character Profile" label floats over the player's own backpack (layer 21), whose
// bubbles are placed on the player's paperdoll and close with it; without a backpack it is a
// line of the system corner.
void CPaperdollGump::ShowProfileLabel() {
    static const char kText[] = "Character Profile";
    CClientPlayer* player = ThePlayer();
    CClientItem* pack = player != nullptr ? player->layers[kBackpackLayer] : nullptr;
    if (pack != nullptr)
        pack->AddBark(kText, kBarkHue, kBarkFont, 0);
    else
        ShowSystemMessage(kBarkHue, kBarkFont, kText);
}

void CPaperdollGump::OnClick(int px, int py) {
    const int layer = LayerAt(px, py, true);
    CClientMobile* mobile = Mobile();
    // Off every item, only the profile picture's box answers, edges included. It is tested as a
    // rectangle, without regard to empty pixels.
    if (layer < 0 || mobile == nullptr) {
        const int w = GumpArtWidth(kProfileArt), h = GumpArtHeight(kProfileArt);
        if (px >= kProfileX && py >= kProfileY && px <= kProfileX + w && py <= kProfileY + h)
            ShowProfileLabel();
        return;
    }
    // Not null: LayerAt has just found an item in this layer of the same mobile.
    CClientItem* item = mobile->layers[layer];
    ClientLink* link = TheClientLink();
    // With a target cursor up the click answers the target and does not also ask for the item's
    // name.
    if (TheClientWorld().targeting && link != nullptr) {
        link->Target().TargetPicked(item);
        return;
    }
    SendLookAtRequest(item->serial);
}

void CPaperdollGump::OnDoubleClick(int px, int py) {
    // While a target cursor is up, a double click must not use the item as well.
    if (TheClientWorld().targeting) return;
    // Tested before the layers, because LayerAt finds none on a minimised paperdoll and the window
    // could not be restored this way.
    if (minimised) {
        Restore();
        return;
    }
    const int layer = LayerAt(px, py, true);
    CClientMobile* mobile = Mobile();
    if (layer < 0 || mobile == nullptr || mobile->layers[layer] == nullptr) return;
    CClientItem* item = mobile->layers[layer];
    // A dead player may use one graphic only; anything else gets a line over the player and no
    // request.
    if (PlayerIsDead() && item->graphic != kUsableWhileDead) {
        ThePlayer()->AddBark("I am dead and cannot do that.", kBarkHue, kBarkFont, 0);
        return;
    }
    if (item->IsServerObject()) TheClientWorld().UseObject(item);
}

// --- Opening -----------------------------------------------------------------------------------

CPaperdollGump* FindPaperdoll(u32 mobile) {
    for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
        if (CPaperdollGump* doll = g->As<CPaperdollGump>();
            doll != nullptr && doll->object == mobile)
            return doll;
    return nullptr;
}

// Null means that none is open for this mobile, and the caller may then make one. A minimised
// window is restored before it comes to the front.
CPaperdollGump* RaisePaperdoll(u32 mobile) {
    CPaperdollGump* open = FindPaperdoll(mobile);
    if (open == nullptr) return nullptr;
    if (open->minimised) open->Restore();
    open->BringToFront(false);
    return open;
}

CPaperdollGump* OpenPaperdoll(u32 mobile, const std::string& text, u8 warFlag) {
    CClientObject* o = TheClientWorld().FindBySerial(mobile);
    if (o == nullptr || !o->IsMobile()) return nullptr;
    // An open paperdoll is raised as it stands: the new text and war flag are not applied to it.
    if (CPaperdollGump* open = RaisePaperdoll(mobile)) return open;
    // Set against the right edge of the screen by the width of its picture: on a 640 pixel screen,
    // one 200 wide would start at 440.
    const int x = kScreenWidth - GumpArtWidth(o->IsPlayer() ? 10 : 11);
    return TheGumpDesktop().Open<CPaperdollGump>(x, 0, mobile, text, warFlag);
}
