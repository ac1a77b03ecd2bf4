/*
 * Turns requests about objects, shops, trades and menus into windows on the gump desktop. Windows
 * are found again by the serial they stand for, so no pointers are kept here between calls. Some
 * requests reuse an open window, while others make a new one each time. Windows needing a chosen
 * spot are made, placed and then attached, in that order; the rest go through the desktop's Open.
 */
#include "client/app/hooks/shell_object_windows.h"

#include "client/app/shell/client_app.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/desktop/window_places.h"
#include "client/gumps/ingame/options/hue_gump.h"
#include "client/gumps/ingame/options/player_pick.h"
#include "client/gumps/ingame/player/spellbook_gump.h"
#include "client/gumps/ingame/reading/course_gump.h"
#include "client/gumps/ingame/server/generic_gump.h"
#include "client/gumps/ingame/server/obj_picker_gump.h"
#include "client/gumps/ingame/server/string_picker_gump.h"
#include "client/gumps/ingame/server/string_query_gump.h"
#include "client/gumps/ingame/world/container_gump.h"
#include "client/gumps/ingame/world/paperdoll_gump.h"
#include "client/gumps/ingame/world/shop_gump.h"
#include "client/gumps/ingame/world/trade_gump.h"
#include "client/gumps/windows/sign_gump.h"
#include "client/world/objects/client_world.h"

void ShellObjectWindows::OpenGump(u32 object, int gumpId, bool container) {
    TheGumpDesktop().OpenGump(object, gumpId, nullptr, container);
}

void ShellObjectWindows::CloseRadar() {
    CGumpDesktop& desktop = TheGumpDesktop();
    if (desktop.radarGump != nullptr) desktop.Close(desktop.radarGump);
}

// Tries the serial as a spellbook, then as a container, then as one of the boxes of a trade
// window. False means that no window shows it, so nothing was redrawn.
bool ShellObjectWindows::RefreshContainerWindow(u32 container) {
    if (CSpellbookGump* book = FindSpellbookGump(container)) {
        book->DrawPages();
        return true;
    }
    CContainerGump* box = FindContainerGump(container);
    if (box == nullptr)
        if (CTradeGump* trade = FindTradeGump(container)) box = trade->BoxOf(container);
    // Still null when there is no trade window or when BoxOf finds no box, so one test covers
    // both.
    if (box == nullptr) return false;
    box->RedrawAll();
    box->TraceItems();
    return true;
}

// A spellbook opens beside the player and the windows already open, as the player's own
// windows do, rather than in the middle of the view over the player.
void ShellObjectWindows::OpenSpellbook(u32 book) {
    // An open book is only redrawn; it is neither moved nor raised, and no second window is made.
    if (CSpellbookGump* open = FindSpellbookGump(book)) {
        open->DrawPages();
        return;
    }
    CSpellbookGump* made = TheGumpDesktop().Make<CSpellbookGump>(-1, -1, book);
    PlaceWindow(*made, PlacedWindow::kSpellbook);
    made->AttachTo(nullptr);
}

void ShellObjectWindows::OpenServerGump(const ServerGumpRequest& r) {
    TheGumpDesktop().Open<GenericGump>(r.x, r.y, r.layout, r.lines, r.serial, r.gumpId);
}

// 0x90: x1, y1, x2, y2 of the world and the picture's width and height.
void ShellObjectWindows::OpenCourseMap(u32 mapItem, u16 gumpId, const u16 v[6]) {
    // For a map already open, the new art and the values in v are ignored; the window just comes
    // to the front.
    if (CCourseGump* open = FindCourseGump(mapItem)) {
        open->BringToFront(false);
        return;
    }
    CCourseGump* map = TheGumpDesktop().Make<CCourseGump>(0, 0, int(gumpId), mapItem, v[0], v[1],
                                                          v[2], v[3], v[4], v[5]);
    PlaceWindow(*map, PlacedWindow::kCourseMap);
    map->AttachTo(nullptr);
}

bool ShellObjectWindows::CourseMapOpen(u32 mapItem) {
    return FindCourseGump(mapItem) != nullptr;
}

void ShellObjectWindows::RedrawCoursePins(u32 mapItem) {
    if (CCourseGump* open = FindCourseGump(mapItem)) open->DrawMap();
}

void ShellObjectWindows::SetCourseEditMode(u32 mapItem, bool on) {
    if (CCourseGump* open = FindCourseGump(mapItem)) open->SetEditing(on);
}

// Both kind and object must match, because a window of another kind may belong to the same object.
bool ShellObjectWindows::SignWindowOpen(u32 object) {
    for (const CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
        if (g->IsKind(GumpKind::kSign) && g->object == object) return true;
    return false;
}

void ShellObjectWindows::OpenSign(u32 object, u16 art, const std::string& title,
                                  const std::string& text) {
    CSignGump* sign = TheGumpDesktop().Make<CSignGump>(100, 100, int(art), title, text, object);
    PlaceWindow(*sign, PlacedWindow::kSign);
    sign->AttachTo(nullptr);
}

void ShellObjectWindows::ShowTargetCursor(bool on) {
    CClientApp* app = CClientApp::Instance();
    // Targeting state lives in the application object, so without one the request is dropped.
    if (app == nullptr) return;
    if (on)
        app->BeginTargeting();
    else
        app->EndTargeting();
}

bool ShellObjectWindows::IsIgnored(u32 serial) {
    const CClientApp* app = CClientApp::Instance();
    // Without an application object, nobody counts as ignored.
    return app != nullptr && app->IsIgnored(serial);
}

// The paperdoll packet (0x88): the open paperdoll is raised, or a new one opens.
bool ShellObjectWindows::RaisePaperdoll(u32 mobile) {
    // The leading :: is needed: inside the class, the plain name finds this member instead of the
    // free function.
    return ::RaisePaperdoll(mobile) != nullptr;
}

// The unnamed bool is part of the interface's signature and has no effect here.
void ShellObjectWindows::OpenPaperdoll(u32 mobile, bool, const std::string& text, u8 flag) {
    ::OpenPaperdoll(mobile, text, flag);
}

// --- Shops ---------------------------------------------------------------------------------------

void ShellObjectWindows::CloseShopWindows(u32 vendor, bool all) {
    CGumpDesktop& desktop = TheGumpDesktop();
    // The old value is put back rather than false, so a call made while the desktop is already
    // deleting gumps does not end that state early.
    const bool wasTearing = desktop.deletingGumps;
    desktop.deletingGumps = true;
    for (CShopGump* shop : ShopWindowsOf(vendor)) {
        desktop.Close(shop);
        if (!all) break;
    }
    desktop.deletingGumps = wasTearing;
}

// The windows stay open: each one is emptied and then unlocked.
void ShellObjectWindows::ClearShopLists(u32 vendor) {
    for (CShopGump* shop : ShopWindowsOf(vendor)) {
        shop->ClearList();
        shop->Unlock();
    }
}

// Opens a new window without closing any the vendor already has; CloseShopWindows is the separate
// step for that.
void ShellObjectWindows::OpenSellWindow(u32 vendor, const std::vector<SellOffer>& offers) {
    TheGumpDesktop().Open<CShopGump>(100, 0, vendor, offers);
}

// --- Secure trade --------------------------------------------------------------------------------

void ShellObjectWindows::OpenTradeWindow(u32 partner, u32 ownBox, u32 partnerBox,
                                         const std::string& name) {
    OpenTradeGump(partner, ownBox, partnerBox, name);
}

// A serial without a trade window is ignored, so closing twice does no harm here.
void ShellObjectWindows::CloseTradeWindow(u32 box) {
    if (CTradeGump* trade = FindTradeGump(box)) TheGumpDesktop().Close(trade);
}

void ShellObjectWindows::SetTradeChecks(u32 box, bool first, bool second) {
    if (CTradeGump* trade = FindTradeGump(box)) trade->SetChecks(first, second);
}

// --- Menus and queries ---------------------------------------------------------------------------

void ShellObjectWindows::OpenPictureMenu(const ServerMenu& menu) {
    TheGumpDesktop().Open<CObjPickerGump>(0, 0, menu);
}

void ShellObjectWindows::OpenTextMenu(const ServerMenu& menu) {
    TheGumpDesktop().Open<CStringPickerGump>(menu);
}

void ShellObjectWindows::OpenTextQuery(const TextQuery& query) {
    TheGumpDesktop().Open<CStringQueryGump>(query);
}

void ShellObjectWindows::OpenHuePicker(u32 serial, u16 value, u16 graphic) {
    TheGumpDesktop().Open<CHueGump>(serial, value, graphic);
}

// Passes the name to the picker code, which decides where it goes; no window is looked up here.
void ShellObjectWindows::FillNameField(const std::string& name) {
    FillPickedName(name);
}
