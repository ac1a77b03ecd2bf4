/*
 * Carries out the world model's requests on the screen, the windows, the sound and the walk queue.
 * Most methods look up the current window or service on each call and do nothing, or return 0 or
 * false, when it is absent. Changes to a container fan out: vendors' shop windows and board
 * windows are told first, then the spellbook or container window that shows the contents. Requests
 * that close windows by a condition share one helper, which copes with the window list changing
 * under it.
 */
#include "client/app/hooks/shell_world_hooks.h"

#include <algorithm>

#include "client/app/hooks/shell_board_windows.h"
#include "client/app/shell/client_app.h"
#include "client/app/shell/keyboard_commands.h"
#include "client/app/sound/shell_sound.h"

#include "client/gumps/framework/desktop/cursor_manager.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/ingame/player/radar_gump.h"
#include "client/gumps/ingame/player/spellbook_gump.h"
#include "client/gumps/ingame/reading/course_gump.h"
#include "client/gumps/ingame/world/bark_gump.h"
#include "client/gumps/ingame/world/client_weather.h"
#include "client/gumps/ingame/world/container_gump.h"
#include "client/gumps/ingame/world/map_gump.h"
#include "client/gumps/ingame/world/paperdoll_gump.h"
#include "client/gumps/ingame/world/shop_gump.h"
#include "client/gumps/ingame/world/stack_gump.h"
#include "client/gumps/ingame/world/status_gump.h"
#include "client/gumps/ingame/world/trade_gump.h"
#include "client/gumps/ingame/world/war_mode.h"
#include "client/data/message_box.h"
#include "client/render/dirty_rects.h"
#include "client/world/effects/graphic_effect.h"
#include "client/world/objects/client_mobile.h"
#include "client/world/objects/client_world.h"
#include "client/world/view/mobile_draw.h"
#include "client/world/view/picking.h"
#include "client/world/walking/reach.h"
#include "client/world/walking/walk_queue.h"

namespace {

// Closes every top-level gump the test selects. The walk starts again after each close: a
// closing window may take others with it.
template <typename Test>
void CloseTopLevelWhere(Test test) {
    CGumpDesktop& desktop = TheGumpDesktop();
    // After a close, neither g nor its neighbours can be relied on, so the inner loop breaks off
    // and the walk restarts at the head. It ends when a full pass selects nothing, which depends
    // on Close taking the gump off the list.
    for (bool closed = true; closed;) {
        closed = false;
        for (CGump* g = desktop.head; g != nullptr; g = g->nextSibling) {
            if (!test(g)) continue;
            desktop.Close(g);
            closed = true;
            break;
        }
    }
}

// The window showing a container: its own window, or its side of a trade window.
CContainerGump* OpenContainerGump(u32 container) {
    if (CContainerGump* box = FindContainerGump(container)) return box;
    CTradeGump* trade = FindTradeGump(container);
    return trade != nullptr ? trade->BoxOf(container) : nullptr;
}

// An item of a vendor's goods came or changed (item) or went (0): the vendor's open buy windows
// that are not waiting on an order follow it (a removal is checked on the window's next tick).
void UpdateVendorShops(u32 container, u32 item) {
    // Shop windows may themselves be going while the desktop deletes its gumps, so they are left
    // alone then.
    if (TheGumpDesktop().deletingGumps) return;
    const CClientObject* box = TheClientWorld().FindBySerial(container);
    // The cast below relies on this test.
    if (box == nullptr || !box->UsesCellShift()) return;
    const auto* worn = static_cast<const CClientItem*>(box);
    if (worn->holder == nullptr || !worn->holder->IsMobile()) return;
    // Goods count only in a container worn by a mobile on one of the two shop layers; changes in
    // any other container stop here.
    if (worn->layer != CShopGump::kStockLayer && worn->layer != CShopGump::kSingleLayer) return;
    const u32 vendor = static_cast<const CClientItem*>(worn->holder)->serial;
    for (CShopGump* shop : ShopWindowsOf(vendor)) {
        if (shop->Locked() || shop->mode() != CShopGump::kBuy) continue;
        if (item != 0)
            shop->UpdateShoppingListItem(item);
        else
            shop->NoteGoodsLeft();
        shop->Redraw();
    }
}

}  // namespace

// --- The renderer ------------------------------------------------------------------------------

void ShellWorldHooks::InvalidateRect(const ScreenRect& r) {
    AddDirtyRect(r);
}

// The :: picks the renderer's free function. An unqualified call would find this method again and
// never end; ScrollWorldView and SetWarMode are written the same way for that reason.
void ShellWorldHooks::InvalidateWorldView() {
    ::InvalidateWorldView();
}

void ShellWorldHooks::ScrollWorldView(int dx, int dy) {
    ::ScrollWorldView(dx, dy);
}

void ShellWorldHooks::ClearScreenBuffer() {
    NoteWorldViewChange();
    // The screen pointer can be null, in which case there is nothing to blank.
    if (u16* screen = WorldViewScreen()) std::fill(screen, screen + kWorldViewPixels, u16{0});
}

bool ShellWorldHooks::FigureBox(const CClientContainer& figure, ScreenRect& box) {
    return FigureScreenBox(figure, box);
}

// --- The gump desktop --------------------------------------------------------------------------

void ShellWorldHooks::CloseOnEscapeGumps() {
    TheGumpDesktop().CloseOnEscape();
}

void ShellWorldHooks::DeleteChoiceGump() {
    CGumpDesktop& desktop = TheGumpDesktop();
    if (desktop.modalGump != nullptr) desktop.Close(desktop.modalGump);
    // Cleared here too, so that no pointer to the closed window is left behind.
    desktop.modalGump = nullptr;
}

void ShellWorldHooks::DeleteDragGump() {
    CloseTopLevelWhere([](CGump* g) { return g->IsKind(GumpKind::kDrag); });
}

void ShellWorldHooks::DeleteFreeBarks() {
    CloseTopLevelWhere([](CGump* g) {
        if (!g->IsKind(GumpKind::kBark)) return false;
        // A live bark is judged by the object it is anchored to. When Live gives none, the gump's
        // own serial decides, with 0 meaning that it belongs to no object.
        const CBarkGump* b = CBarkGump::Live(g);
        return b != nullptr ? b->anchorObject == nullptr : g->object == 0;
    });
}

// --- The player's own windows ------------------------------------------------------------------

void ShellWorldHooks::RedrawPaperdoll(u32 mobile) {
    for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
        if (CPaperdollGump* doll = g->As<CPaperdollGump>();
            doll != nullptr && doll->object == mobile)
            doll->Redraw();
}

void ShellWorldHooks::RefreshPlayerStatus() {
    const CClientPlayer* player = ThePlayer();
    if (player == nullptr) return;
    for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling) {
        // Only windows of the player's own serial follow; paperdolls and status windows of other
        // mobiles are passed over.
        if (g->object != player->serial) continue;
        if (CPaperdollGump* doll = g->As<CPaperdollGump>()) doll->SetWarArts(player->warMode != 0);
        if (CStatusGump* status = g->As<CStatusGump>()) status->Refresh();
    }
}

void ShellWorldHooks::OpenAmountGump(u32 serial) {
    OpenAmountChooser(serial);
}

void ShellWorldHooks::DeleteGumpsOf(u32 serial) {
    // Windows that belong to no object carry serial 0, so without this test a call with 0 would
    // close all of those at top level except the bubbles.
    if (serial == 0) return;
    // A trade partner that leaves cancels the trade on its way out.
    if (CTradeGump* trade = FindTradeGumpOf(serial)) trade->PartnerLeft();
    // An object's speech bubbles go with its own chain of texts, not with its windows.
    CloseTopLevelWhere(
        [serial](CGump* g) { return g->object == serial && !g->IsKind(GumpKind::kBark); });
}

void ShellWorldHooks::ShowMessage(const std::string& text, const std::string& caption) {
    ShowMessageBox(text, caption, false);
}

// --- Container windows -------------------------------------------------------------------------

void ShellWorldHooks::ContainerItemAdded(u32 container, u32 item) {
    // These two run before the search for an open window, because vendor and board windows must
    // hear of the item even if the container itself is not shown.
    UpdateVendorShops(container, item);
    AskBoardSummary(container, item);
    // A spellbook draws its pages again as a whole, so the steps for a single item do not apply.
    if (CSpellbookGump* book = FindSpellbookGump(container)) return book->DrawPages();
    CContainerGump* box = OpenContainerGump(container);
    const CClientObject* o = box != nullptr ? TheClientWorld().FindBySerial(item) : nullptr;
    // Covers both cases, no open window and an unknown item, so box is certain to be set below.
    if (o == nullptr) return;
    box->RedrawItem(*o);
    // While a whole contents list is being read in, items are drawn but not traced one by one.
    if (!TheClientWorld().listingContents) box->TraceItem(*o);
}

void ShellWorldHooks::RedrawContainerRect(u32 container, const ScreenRect& r) {
    // Item 0 stands for a removal: the shop windows note that goods left instead of updating an
    // entry.
    UpdateVendorShops(container, 0);
    DropGoneBoardLines(container);
    // Redrawing is skipped during a contents list, but the shop and board windows above have been
    // told by then.
    if (TheClientWorld().listingContents) return;
    if (CContainerGump* box = OpenContainerGump(container))
        box->RedrawRect({r.left, r.top, r.right, r.bottom});
}

void ShellWorldHooks::DeleteBankBoxGump() {
    if (CContainerGump* box = TheBankBoxGump()) TheGumpDesktop().Close(box);
}

void ShellWorldHooks::CloseFarContainerGumps() {
    CloseTopLevelWhere([](CGump* g) {
        if (!g->IsKind(GumpKind::kContainer)) return false;
        const CClientObject* o = TheClientWorld().FindBySerial(g->object);
        // A container whose object is no longer in the world counts as out of reach, so its window
        // closes as well.
        return o == nullptr || !IsInReach(*o);
    });
}

void ShellWorldHooks::PlaySound(int sound, bool panned, int x, int y, int z) {
    // World coordinates are narrowed to 16 bits here, as they are for footsteps.
    if (ShellSound* s = TheShellSound()) s->PlayWorldSound(sound, panned, {s16(x), s16(y), s16(z)});
}

void ShellWorldHooks::PlayFootstep(int sound, bool panned, int x, int y, int z) {
    if (ShellSound* s = TheShellSound()) s->PlayFootstep(sound, panned, {s16(x), s16(y), s16(z)});
}

void ShellWorldHooks::PlayMusic(int piece, bool repeat, bool forced) {
    if (ShellSound* s = TheShellSound()) s->Music().PlayTrack(piece, repeat, forced);
}

void ShellWorldHooks::StopWeather() {
    TheClientWeather().Stop();
}

// Before the client app is made (the start's first steps) the option's default holds.
bool ShellWorldHooks::FootstepsOn() {
    const CClientApp* app = CClientApp::Instance();
    return app == nullptr || app->options.footsteps;
}

// Returns false when the map has no course window, which tells the caller that nothing was raised.
bool ShellWorldHooks::RaiseCourseGump(u32 mapItem) {
    CCourseGump* course = FindCourseGump(mapItem);
    if (course == nullptr) return false;
    if (course->minimised) course->Restore();
    course->BringToFront(false);
    return true;
}

void ShellWorldHooks::RedrawRadar() {
    if (CRadarGump* radar = TheRadarGump()) radar->Redraw();
}

// --- The placement preview ---------------------------------------------------------------------

bool ShellWorldHooks::PointerWorldTile(int& x, int& y) {
    int px = 0, py = 0;
    TheCursorManager().GetHotSpotPos(px, py);
    CMapGump* view = TheMapGump();
    // The topmost gump at the hot spot must be the world view itself. Any window lying over it
    // hides the land, and then no tile is reported.
    if (view == nullptr || TheGumpDesktop().GumpAt(px, py, nullptr, false) != view) return false;
    const CDisplayObject* land = NearestLandTile(px, py);
    if (land == nullptr) return false;
    // x and y are written only on success; after a false return they hold what the caller put in.
    x = land->loc.x;
    y = land->loc.y;
    return true;
}

// --- What the world-view gump marks ------------------------------------------------------------

u32 ShellWorldHooks::MarkedObjectSerial() {
    // 0 means that nothing is marked, or that there is no world view; the same goes for the marked
    // mobile.
    const CMapGump* view = TheMapGump();
    return view != nullptr ? view->HoveredItem() : 0;
}

u32 ShellWorldHooks::MarkedMobileSerial() {
    const CMapGump* view = TheMapGump();
    return view != nullptr ? view->HighlightedMobile() : 0;
}

// --- Effects and walking -----------------------------------------------------------------------

void ShellWorldHooks::DeleteMovingEffects() {
    TheGraphicEffects().DeleteAll();
}

void ShellWorldHooks::ResetWalkQueue() {
    TheWalkQueue().Reset(-1, -1, -1, -1);
}

int ShellWorldHooks::PlayerStepFrames() {
    return TheWalkQueue().stepFrames;
}

// --- Keyboard commands -------------------------------------------------------------------------

void ShellWorldHooks::SetWarMode(int mode) {
    ::SetWarMode(mode);
}

void ShellWorldHooks::BeginScrollCommand(u32 serial, int mode) {
    ::BeginScrollCommand(std::string(), mode, serial);
}
