/*
 * Passes status, shop and options-list updates from the packet handlers to the windows that show
 * them. Status updates and the text pop-up go straight to free functions, while shop windows are
 * found by walking the desktop's top-level gumps. Updates for the options lists are dropped when
 * that window is not open.
 */
#include "client/app/hooks/shell_status_windows.h"

#include "client/chat/text_popup_window.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/ingame/options/client_cfg_gump.h"
#include "client/gumps/ingame/world/shop_gump.h"
#include "client/gumps/ingame/world/status_gump.h"

void ShellStatusWindows::UpdateStatusWindows(const StatusRecord& status, bool renamable) {
    UpdateStatusWindowsOf(status, renamable);
}

void ShellStatusWindows::UpdateStatusBars(u32 mobile, const StatBars& bars) {
    UpdateStatusBarsOf(mobile, bars);
}

// Every open shop window gets the new amount, whichever vendor it belongs to.
void ShellStatusWindows::SetShopMoney(u16 gold) {
    for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
        if (CShopGump* shop = g->As<CShopGump>()) shop->SetGold(gold);
}

// --- The options window's character lists ------------------------------------------------------

namespace {
// A missing window and a gump of another kind both come out as null, so the callers below need
// just one test.
CClientCfgGump* OptionsWindow() {
    CGump* g = TheGumpDesktop().optionsGump;
    return g != nullptr ? g->As<CClientCfgGump>() : nullptr;
}
}  // namespace

bool ShellStatusWindows::OptionsWindowOpen() {
    return OptionsWindow() != nullptr;
}

void ShellStatusWindows::FillOptionsList(int list, const std::vector<std::string>& entries) {
    if (CClientCfgGump* o = OptionsWindow()) o->FillCharacterList(list, entries);
}

void ShellStatusWindows::ColourOptionsEntry(int list, int index, u16 hue) {
    if (CClientCfgGump* o = OptionsWindow()) o->ColourCharacterRow(list, index, hue);
}

void ShellStatusWindows::ColourOptionsEntriesNamed(int list, const std::string& name, u16 hue) {
    if (CClientCfgGump* o = OptionsWindow()) o->ColourCharacterRowsNamed(list, name, hue);
}

void ShellStatusWindows::OpenTextPopup(int x, int y, int width, int height,
                                       const std::u16string& text) {
    OpenTextPopupWindow(x, y, width, height, text);
}
