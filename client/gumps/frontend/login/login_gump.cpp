/*
 * Shows up to five characters in rows and turns clicks and buttons into outcomes for the flow or
 * requests to the server. Rows fill from the top without gaps, and slots[row] keeps the slot
 * number that requests carry, so row and slot may differ. Play reports for the password dialog
 * when the character has a password, otherwise it goes straight to PlayRow, which that dialog also
 * uses. The static callbacks find the list through the desktop's loginGump slot and act on its
 * state, not on their argument.
 */
#include "client/gumps/frontend/login/login_gump.h"

#include "client/data/client_settings.h"
#include "client/data/pictures/gump_art.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/controls/dumb_gump.h"
#include "client/gumps/framework/controls/input_control_gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/frontend/front_end_screens.h"
#include "client/world/objects/client_world.h"

namespace {

constexpr int kArt = 1100;

// art is the first of three consecutive numbers: 1116 is the normal look, 1117 the hover look,
// 1118 the selected look.
struct RowPlace {
    int x, y, art, margin;
};
// The margins put every name at x = 103 within the list.
constexpr RowPlace kRowPlaces[CLoginGump::kRows] = {
    {81, 77, 1116, 22},  {93, 96, 1119, 10},  {100, 114, 1122, 3},
    {92, 134, 1125, 11}, {78, 153, 1128, 25},
};

CLoginGump* List() {
    return static_cast<CLoginGump*>(TheGumpDesktop().loginGump);
}

}  // namespace

CLoginGump::CLoginGump(int selectedRow) : selected(selectedRow) {
    SetUpScreenArt(*this, "Login gump", kArt, 124, 104);
    for (int i = 0; i < kRows; ++i) {
        const RowPlace& p = kRowPlaces[i];
        auto* row = Add<CInputControlGump>(p.x, p.y, this, p.art, p.art + 2,
                                           CInputControlGump::kText, 30, 1, 902, false, false, 0);
        row->hoverArt = static_cast<u16>(p.art + 1);
        row->leftMargin = static_cast<u8>(p.margin);
        row->topMargin = 0;
        // A selected value outside the rows, such as -1, leaves them unmarked.
        row->selectedLook = i == selected;
        row->Redraw();
        rows[i] = row;
    }
    struct ButtonPlace {
        int x, y, art;
        void (*callback)(CGump*);
    };
    const ButtonPlace buttons[] = {
        {63, 30, 1107, &CLoginGump::NewCharacter},
        {57, 183, 1101, &CLoginGump::DeleteCharacter},
        {246, 183, 1104, &CLoginGump::ChangePassword},
        {245, 30, 1113, &CLoginGump::Play},
        {160, 13, 1110, &CLoginGump::Back},
    };
    for (const ButtonPlace& b : buttons) {
        auto* button = Add<CButtonGump>(b.x, b.y, this, CButtonGump::kPush, 0, b.callback, b.art,
                                        b.art + 1, 0);
        button->hoverArt = b.art + 2;
        // Finds the button by its art number, so the number has to match the table above;
        // changePassword is used right after the loop.
        if (b.art == 1104) changePassword = button;
    }
    // The change-password dialog is not reachable from this screen.
    changePassword->disabled = true;
}

// Characters in slots 0 and 2 land in rows 0 and 1, with 0 and 2 recorded in slots. An empty name
// or a full list changes nothing.
void CLoginGump::AddCharacter(const std::string& name, int slot) {
    if (name.empty() || count >= kRows) return;
    rows[count]->SetText(name);
    rows[count]->Redraw();
    slots[count] = slot;
    ++count;
}

// Returns how many characters remain; an unknown slot changes nothing. With slots 0, 2 and 3,
// removing 2 leaves 0 and 3 in the first two rows, blanks the third, sets its slot to -1 and
// returns 2.
int CLoginGump::RemoveCharacter(int slot) {
    int row = 0;
    while (row < count && slots[row] != slot)
        ++row;
    if (row == count) return count;
    // Runs from the gap towards the end, so each row is read before it is overwritten.
    for (int i = row; i + 1 < count; ++i) {
        rows[i]->SetText(rows[i + 1]->Text());
        rows[i]->Redraw();
        slots[i] = slots[i + 1];
    }
    rows[count - 1]->SetText("");
    rows[count - 1]->Redraw();
    slots[count - 1] = -1;
    return --count;
}

// The -1 that RowOf gives for an unknown field is ignored. There is no upper check, so row must be
// below kRows.
void CLoginGump::Select(int row) {
    if (row < 0 || row == selected) return;
    if (selected >= 0 && selected < kRows) {
        rows[selected]->selectedLook = false;
        rows[selected]->Redraw();
    }
    selected = row;
    rows[row]->selectedLook = true;
    rows[row]->Redraw();
}

int CLoginGump::RowOf(CGump* field) const {
    for (int i = 0; i < kRows; ++i)
        if (rows[i] == field) return i;
    return -1;
}

void CLoginGump::OnFieldClicked(CGump* field) {
    Select(RowOf(field));
}

void CLoginGump::OnFieldReleased(CGump* field) {
    const int row = RowOf(field);
    if (row < 0) return;
    // Play works on the selected row, so the selection has to move first.
    Select(row);
    if (rows[row]->Text().empty())
        NewCharacter(this);
    else
        Play(this);
}

void CLoginGump::Play(CGump*) {
    CLoginGump* list = List();
    LoginScreenActions* actions = TheLoginScreenActions();
    if (list == nullptr) return;
    const int row = list->selected;
    if (row < 0 || row >= kRows || list->rows[row]->Text().empty()) {
        list->visible = false;
        ShowFrontEndNotice("No character to login with.", list, 1, false);
        return;
    }
    if (actions == nullptr) return;
    ClientStateRecord& state = actions->State();
    const int slot = list->slots[row];
    // The slot range is tested before characters is indexed. A character with a password goes to
    // the dialog; one without is played with an empty password.
    if (slot >= 0 && slot < ClientStateRecord::kSlots && !state.characters[slot].password.empty()) {
        list->Report(ScreenOutcome::kPlayWithPassword);
        return;
    }
    list->PlayRow(*actions, row, "");
}

// The row must be valid and filled; Play and the password dialog check that before they call.
void CLoginGump::PlayRow(LoginScreenActions& actions, int row, const std::string& password) {
    ClientStateRecord& state = actions.State();
    const int slot = slots[row];
    state.playerName = rows[row]->Text();
    state.chosenSlot = slot;
    // The hues are kept per slot, so a slot out of range leaves the speech style as it was.
    if (slot >= 0 && slot < kCharacterSlots) {
        const ClientSettings& settings = TheClientSettings();
        SpeechStyle& speech = TheClientWorld().speech;
        speech.speechHue = settings.slotSpeechHues[slot];
        speech.emoteHue = settings.slotEmoteHues[slot];
    }
    DeleteCurrentFrontEndNotice();
    ShowProgressNotice("Entering Sorvenmar... ", this);
    actions.SendPlayCharacter(state.playerName, password, slot);
    visible = false;
}

void CLoginGump::NewCharacter(CGump*) {
    CLoginGump* list = List();
    if (list == nullptr) return;
    if (list->count >= kRows) {
        // The list stays visible here, so the notice gets no return gump.
        ShowFrontEndNotice("You already have 5 characters.", nullptr, 0, false);
        return;
    }
    list->Report(ScreenOutcome::kNewCharacter);
}

namespace {

// The selected row's dialog in place of the list (`outcome`), or the notice `empty` when the
// row has no character.
void ReportRowDialog(ScreenOutcome outcome, const char* empty) {
    CLoginGump* list = List();
    if (list == nullptr) return;
    const int row = list->selected;
    if (row < 0 || row >= CLoginGump::kRows || list->rows[row]->Text().empty()) {
        // Hidden for the notice, which gets the list as its return gump.
        list->visible = false;
        ShowFrontEndNotice(empty, list, 1, false);
        return;
    }
    list->Report(outcome);
}

}  // namespace

void CLoginGump::DeleteCharacter(CGump*) {
    ReportRowDialog(ScreenOutcome::kDeleteCharacter, "No character to delete.");
}

void CLoginGump::ChangePassword(CGump*) {
    // The list's button is disabled: only a direct call comes here.
    ReportRowDialog(ScreenOutcome::kChangePassword, "No character to change password on.");
}

void CLoginGump::Back(CGump*) {
    LoginScreenActions* actions = TheLoginScreenActions();
    // Goes out before CloseConnection, while the connection can still carry it.
    if (actions != nullptr) actions->SendDisconnect();
    // The report may close the list, so it is not used afterwards.
    if (CLoginGump* list = List()) list->Report(ScreenOutcome::kBack);
    if (actions != nullptr) {
        actions->CloseConnection();
        actions->SetWindowTitle("");
    }
}

bool CLoginGump::ContainsPoint(int px, int py) {
    return px >= 0 && py >= 0 && px < width && py < height;
}

void CLoginGump::OnLeftUp(int, int) {
    ReleaseCapture();
}

// Only releases the capture; unlike in the password dialogs, a right click does not close the
// screen.
void CLoginGump::OnRightUp(int, int) {
    ReleaseCapture();
}

void CLoginGump::OnMouseOver(int, int) {
    GetGumpHostServices().SetCursorMode(0);
}
