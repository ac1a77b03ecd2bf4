/*
 * Picks a window class by art id, makes the window through the desktop and hands it back for the
 * caller to link. The journal and the player's own status window also go through PlaceWindow,
 * while the other windows keep the position given when they are made.
 */
#include "client/gumps/ingame/player/player_windows.h"

#include "client/data/pictures/gump_art.h"
#include "client/gumps/framework/desktop/cursor_manager.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/desktop/window_places.h"
#include "client/gumps/ingame/player/journal_gump.h"
#include "client/gumps/ingame/world/paperdoll_gump.h"
#include "client/gumps/ingame/world/stack_gump.h"
#include "client/gumps/ingame/world/status_gump.h"
#include "client/world/objects/client_mobile.h"

CGump* MakePlayerWindow(int artId, u32 object) {
    CGumpDesktop& desktop = TheGumpDesktop();
    const CClientPlayer* player = ThePlayer();
    // Without a player nothing counts as own, so a status window then takes the path for other
    // objects.
    const bool own = player != nullptr && object == player->serial;
    switch (artId) {
        case 10:
            return desktop.Make<CPaperdollGump>(kScreenWidth - GumpArtWidth(10), 0, object, "", 0);
        case 7: {
            CTextGump* journal = desktop.Make<CTextGump>(0, 0);
            PlaceWindow(*journal, PlacedWindow::kJournal);
            return journal;
        }
        case 8: {
            if (object == 0) return nullptr;
            CStatusGump* status = desktop.Make<CStatusGump>(object, !own);
            if (own) PlaceWindow(*status, PlacedWindow::kStatus);
            return status;
        }
        case 49: {
            if (object == 0) return nullptr;
            int hx = 0, hy = 0;
            TheCursorManager().GetHotSpotPos(hx, hy);
            // The chooser opens 50 pixels left of and 37 above the cursor's hot spot, which puts
            // the pointer over it.
            return desktop.Make<CStackGump>(hx - 50, hy - 37, object);
        }
        default:
            return nullptr;
    }
}
