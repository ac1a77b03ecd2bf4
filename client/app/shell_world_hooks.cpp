/*
 * Applies changes in the world model to the windows that show them: it finds gumps by kind or by
 * object serial, then redraws, raises or closes them. Bulk closing goes through one shared helper
 * that takes a test, while single windows come from their own find functions. A window that is not
 * open is no error, and the call then does nothing or returns false.
 */
#include "client/app/shell_world_hooks.h"

#include "client/gumps/framework/gump_desktop.h"
#include "client/gumps/ingame/bark_gump.h"
#include "client/gumps/ingame/container_gump.h"
#include "client/gumps/ingame/course_gump.h"
#include "client/gumps/ingame/paperdoll_gump.h"
#include "client/gumps/ingame/radar_gump.h"
#include "client/gumps/ingame/spellbook_gump.h"
#include "client/gumps/ingame/stack_gump.h"
#include "client/gumps/ingame/status_gump.h"
#include "client/world/client_mobile.h"
#include "client/world/client_world.h"
#include "client/world/reach.h"

namespace {

// Closes every top-level gump the test selects. The walk starts again after each close: a
// closing window may take others with it.
template <typename Test>
void CloseTopLevelWhere(Test test) {
    CGumpDesktop& desktop = TheGumpDesktop();
    // The loop ends only after a full walk without a match, so the test must stop matching once
    // its gump is closed: a gump that stayed in the list would be closed again forever. Two
    // unrelated matches cost three walks.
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

}  // namespace

void ShellWorldHooks::CloseOnEscapeGumps() {
    TheGumpDesktop().CloseOnEscape();
}

void ShellWorldHooks::DeleteChoiceGump() {
    CGumpDesktop& desktop = TheGumpDesktop();
    if (desktop.modalGump != nullptr) desktop.Close(desktop.modalGump);
    // Cleared here as well, so the pointer is null on return whatever Close did with it.
    desktop.modalGump = nullptr;
}

void ShellWorldHooks::DeleteDragGump() {
    CloseTopLevelWhere([](CGump* g) { return g->IsKind(GumpKind::kDrag); });
}

void ShellWorldHooks::DeleteFreeBarks() {
    CloseTopLevelWhere([](CGump* g) {
        if (!g->IsKind(GumpKind::kBark)) return false;
        const CBarkGump* b = CBarkGump::Live(g);
        // A live bark is judged by its anchor object. When Live yields null, the gump's own serial
        // decides, with 0 meaning that it belongs to no object.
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
        // Paperdoll and status window can both carry the player's serial, so the walk goes on
        // after a hit and the casts below pick the right update.
        if (g->object != player->serial) continue;
        if (CPaperdollGump* doll = g->As<CPaperdollGump>()) doll->SetWarArts(player->warMode != 0);
        if (CStatusGump* status = g->As<CStatusGump>()) status->Refresh();
    }
}

void ShellWorldHooks::OpenAmountGump(u32 serial) {
    OpenAmountChooser(serial);
}

void ShellWorldHooks::DeleteGumpsOf(u32 serial) {
    // Serial 0 marks gumps without an object; letting it through would close all of those except
    // the barks.
    if (serial == 0) return;
    // An object's speech bubbles go with its own chain of texts, not with its windows.
    CloseTopLevelWhere(
        [serial](CGump* g) { return g->object == serial && !g->IsKind(GumpKind::kBark); });
}

// --- Container windows -------------------------------------------------------------------------

void ShellWorldHooks::ContainerItemAdded(u32 container, u32 item) {
    if (CSpellbookGump* book = FindSpellbookGump(container)) return book->DrawPages();
    CContainerGump* box = FindContainerGump(container);
    // The item is looked up only when the container is open, so a non-null o implies a non-null
    // box and one test covers both.
    const CClientObject* o = box != nullptr ? TheClientWorld().FindBySerial(item) : nullptr;
    if (o != nullptr) box->RedrawItem(*o);
}

void ShellWorldHooks::RedrawContainerRect(u32 container, const ScreenRect& r) {
    // Rectangles reported while the contents are being listed are dropped, not kept for later.
    if (TheClientWorld().listingContents) return;
    if (CContainerGump* box = FindContainerGump(container))
        box->RedrawRect({r.left, r.top, r.right, r.bottom});
}

void ShellWorldHooks::DeleteBankBoxGump() {
    if (CContainerGump* box = TheBankBoxGump()) TheGumpDesktop().Close(box);
}

void ShellWorldHooks::CloseFarContainerGumps() {
    CloseTopLevelWhere([](CGump* g) {
        if (!g->IsKind(GumpKind::kContainer)) return false;
        const CClientObject* o = TheClientWorld().FindBySerial(g->object);
        // An object the world no longer knows counts as out of reach, so its window closes too.
        // The null test comes first because the object is dereferenced for IsInReach.
        return o == nullptr || !IsInReach(*o);
    });
}

bool ShellWorldHooks::RaiseCourseGump(u32 mapItem) {
    CCourseGump* course = FindCourseGump(mapItem);
    if (course == nullptr) return false;
    // A minimised course is restored before it is raised, so the caller gets true only with the
    // full window in front.
    if (course->minimised) course->Restore();
    course->BringToFront(false);
    return true;
}

void ShellWorldHooks::RedrawRadar() {
    if (CRadarGump* radar = TheRadarGump()) radar->Redraw();
}
