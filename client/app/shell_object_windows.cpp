/*
 * Turns requests about world objects into work on the gump desktop, and targeting and ignore
 * queries into calls on the client application. Nothing is stored here: an open container, book or
 * sign is looked up by its object's serial on each call. The refresh, raise and sign methods
 * report whether such a window was found.
 */
#include "client/app/shell_object_windows.h"

#include "client/app/client_app.h"
#include "client/gumps/framework/gump_desktop.h"
#include "client/gumps/ingame/container_gump.h"
#include "client/gumps/ingame/generic_gump.h"
#include "client/gumps/ingame/paperdoll_gump.h"
#include "client/gumps/ingame/spellbook_gump.h"
#include "client/gumps/windows/sign_gump.h"
#include "client/world/client_world.h"

void ShellObjectWindows::OpenGump(u32 object, int gumpId, bool container) {
    TheGumpDesktop().OpenGump(object, gumpId, nullptr, container);
}

void ShellObjectWindows::CloseRadar() {
    CGumpDesktop& desktop = TheGumpDesktop();
    if (desktop.radarGump != nullptr) desktop.Close(desktop.radarGump);
}

bool ShellObjectWindows::RefreshContainerWindow(u32 container) {
    // The book is tried first, as it redraws pages and not items. With neither window open the
    // answer is false, and nothing is opened.
    if (CSpellbookGump* book = FindSpellbookGump(container)) {
        book->DrawPages();
        return true;
    }
    CContainerGump* box = FindContainerGump(container);
    if (box == nullptr) return false;
    box->RedrawAll();
    return true;
}

void ShellObjectWindows::OpenSpellbook(u32 book) {
    // An open book is only redrawn, so asking twice for one serial does not stack a second window.
    if (CSpellbookGump* open = FindSpellbookGump(book))
        open->DrawPages();
    else
        TheGumpDesktop().Open<CSpellbookGump>(-1, -1, book);
}

void ShellObjectWindows::OpenServerGump(const ServerGumpRequest& r) {
    TheGumpDesktop().Open<GenericGump>(r.x, r.y, r.layout, r.lines, r.serial, r.gumpId);
}

bool ShellObjectWindows::SignWindowOpen(u32 object) {
    // Kind and serial must both match: another window of the same object does not count as its
    // sign.
    for (const CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
        if (g->IsKind(GumpKind::kSign) && g->object == object) return true;
    return false;
}

void ShellObjectWindows::OpenSign(u32 object, u16 art, const std::string& title,
                                  const std::string& text) {
    TheGumpDesktop().Open<CSignGump>(100, 100, int(art), title, text, object);
}

void ShellObjectWindows::ShowTargetCursor(bool on) {
    CClientApp* app = CClientApp::Instance();
    if (app == nullptr) return;
    if (on)
        app->BeginTargeting();
    else
        app->EndTargeting();
}

bool ShellObjectWindows::IsIgnored(u32 serial) {
    const CClientApp* app = CClientApp::Instance();
    // Without an application nobody is ignored; the null test has to stay in front of the call.
    return app != nullptr && app->IsIgnored(serial);
}

// The paperdoll packet (0x88): the open paperdoll is raised, or a new one opens.
bool ShellObjectWindows::RaisePaperdoll(u32 mobile) {
    // The leading :: reaches the free function; without it the name would find this method.
    return ::RaisePaperdoll(mobile) != nullptr;
}

void ShellObjectWindows::OpenPaperdoll(u32 mobile, bool, const std::string& text, u8 flag) {
    ::OpenPaperdoll(mobile, text, flag);
}
