/*
 * Builds the account-login screen and carries a login from the typed fields to the connection. The
 * button callbacks are static and take the screen from the desktop's accountLoginGump slot instead
 * of their argument. A login stores the typed values in the link's state, connects if no
 * connection is open, and then sends the account from that state behind a progress notice. Going
 * back reports the outcome first and then closes the connection.
 */
#include "client/gumps/frontend/login/acct_login_gump.h"

#include "client/data/pictures/gump_art.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/controls/input_control_gump.h"
#include "client/gumps/framework/controls/toggle_control_gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/frontend/front_end_screens.h"

namespace {

constexpr int kArt = 1040;
constexpr int kHue = 902;

}  // namespace

CAcctLoginGump::CAcctLoginGump() {
    SetUpScreenArt(*this, "AcctLogin gump", kArt, 128, 108);
    account = MakeScreenTextField(this, 91, 30, {1055, 1042, 1056, 1041}, 30, 2, 5, 1);
    password = MakeScreenTextField(this, 89, 65, {1057, 1044, 1058, 1043}, 30, 2, 7, 2);
    password->password = true;
    password->Redraw();
    auto* login = Add<CButtonGump>(243, 114, this, CButtonGump::kPush, 0,
                                   &CAcctLoginGump::OnAccountLogin, 1048, 1049, 0);
    login->hoverArt = 1050;
    auto* back = Add<CButtonGump>(33, 114, this, CButtonGump::kPush, 0, &CAcctLoginGump::Back, 1045,
                                  1046, 0);
    back->hoverArt = 1047;
    remember = Add<CToggleControlGump>(133, 104, this, 1051, 1053, 1, kHue, "",
                                       TheLoginChoices().rememberPassword ? 1 : 0, 0, 0);
    remember->hoverArtOff = 1052;
    remember->hoverArtOn = 1054;
    remember->Redraw();
}

// Without installed actions there is no state to read, and the fields stay as they are. An empty
// saved name leaves its field alone, while a remembered password is written even when empty.
void CAcctLoginGump::FillSavedAccount() {
    LoginScreenActions* actions = TheLoginScreenActions();
    if (actions == nullptr) return;
    const ClientStateRecord& state = actions->State();
    if (!state.accountName.empty()) account->SetText(state.accountName);
    if (TheLoginChoices().rememberPassword) password->SetText(state.accountPassword);
    account->Redraw();
    password->Redraw();
}

void CAcctLoginGump::OnAccountLogin(CGump*) {
    CGumpDesktop& desktop = TheGumpDesktop();
    auto* screen = static_cast<CAcctLoginGump*>(desktop.accountLoginGump);
    LoginScreenActions* actions = TheLoginScreenActions();
    if (screen == nullptr || actions == nullptr) return;
    ClientStateRecord& state = actions->State();
    // The state is written before the connect step, so a failed attempt still leaves the typed
    // values there for FillSavedAccount.
    state.accountLastName.clear();
    state.accountName = screen->account->Text();
    state.accountPassword = screen->password->Text();
    TheLoginChoices().rememberPassword = screen->remember->state != 0;
    if (!actions->ConnectionOpen()) {
        screen->visible = false;
        CGump* progress = ShowProgressNotice("Connecting... ", desktop.mainMenuGump);
        // Shown before the connect step, which may take a while.
        desktop.DrawGumps({0, 0, kScreenWidth, kScreenHeight}, true);
        const bool connected = actions->Connect();
        // Compared first, because the slot may hold a different notice by the time Connect
        // returns, and that one must stay.
        if (desktop.noticeGump == progress) DeleteCurrentFrontEndNotice();
        if (!connected) {
            // The screen is still hidden here and goes to the notice as its return gump; no login
            // is sent.
            ShowFrontEndNotice(
                "Couldn't connect to Varnok Online.  Please try again in a few moments.", screen, 1,
                false);
            return;
        }
    }
    DeleteCurrentFrontEndNotice();
    ShowProgressNotice("Entering Sorvenmar... ", screen);
    actions->SendAccountLogin(state.accountName, state.accountPassword);
    screen->visible = false;
}

// The report may close the screen, so nothing after it uses the pointer.
void CAcctLoginGump::Back(CGump*) {
    if (auto* screen = static_cast<CAcctLoginGump*>(TheGumpDesktop().accountLoginGump))
        screen->Report(ScreenOutcome::kBack);
    if (LoginScreenActions* actions = TheLoginScreenActions()) {
        actions->CloseConnection();
        actions->SetWindowTitle("");
    }
}

// Goes by the rectangle alone: 0 is inside, width and height themselves are outside.
bool CAcctLoginGump::ContainsPoint(int px, int py) {
    return px >= 0 && py >= 0 && px < width && py < height;
}

void CAcctLoginGump::OnLeftDown(int, int) {
    BringToFront(false);
}

void CAcctLoginGump::OnLeftUp(int, int) {
    ReleaseCapture();
}

void CAcctLoginGump::OnMouseOver(int, int) {
    GetGumpHostServices().SetCursorMode(0);
}

void CAcctLoginGump::OnFieldTab() {
    MoveFocusInCycle({account, password});
}
