/*
 * Turns the link's login events into changes on the desktop. A character list is filled while held
 * in pending_, then moves to the desktop's loginGump slot, where later calls find it. The server
 * chooser is given callbacks that select a server, return to the main menu on cancel, and start
 * and collect ping timings. The ping measurement and its wait flag belong to the whole file, so a
 * measurement can outlast the chooser that started it.
 */
#include "client/gumps/frontend/flow/gump_login_front_end.h"

#include "client/data/client_settings.h"
#include "client/data/pictures/gump_art.h"
#include "client/gumps/framework/controls/scroll_choice_gump.h"
#include "client/gumps/framework/desktop/cursor_manager.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/frontend/flow/screen_flow.h"
#include "client/gumps/frontend/front_end_screens.h"
#include "client/gumps/frontend/login/login_gump.h"
#include "client/gumps/windows/waiting_gump.h"
#include "client/net/login/login_ping.h"

namespace {

// The ping sort of the server list: the configured login servers timed on a worker thread
// while the wait cursor shows; row i of the list takes login server i's total.
LoginPing& ThePing() {
    static LoginPing ping;
    return ping;
}

// The wait cursor shows from the start of a measurement until its result is taken or the
// list closes.
bool g_pingWait = false;

void EndLoginPingWait() {
    // The flag pairs each BeginWait with one EndWait, although both taking the result and closing
    // the list come through here.
    if (!g_pingWait) return;
    g_pingWait = false;
    TheCursorManager().EndWait();
}

void StartLoginPing() {
    // A measurement still running, perhaps from an earlier list, is left to finish.
    if (ThePing().Running()) return;
    std::vector<LoginPingServer> servers;
    for (const LoginServerEntry& e : TheClientSettings().options.loginServers) {
        LoginPingServer s;
        s.address = e.address;
        servers.push_back(s);
    }
    // Start is tried even when the wait cursor already shows, as after a finished measurement
    // nobody took; only the second BeginWait is skipped.
    if (!ThePing().Start(servers) || g_pingWait) return;
    g_pingWait = true;
    TheCursorManager().BeginWait();
}

bool TakeLoginPings(std::vector<ServerChoiceEntry>& rows) {
    std::vector<LoginPingServer> timed;
    LoginPingReport report;
    if (!ThePing().Take(timed, report)) return false;
    EndLoginPingWait();
    // The shorter list sets the limit: with five rows and three timed servers, the last two rows
    // keep the ping they had.
    for (size_t i = 0; i < rows.size() && i < timed.size(); ++i) rows[i].ping = timed[i].total;
    // Only the first notice of the report is shown.
    if (!report.notices.empty()) ShowWaitingGump(report.notices.front(), nullptr, 0, false);
    return true;
}

CLoginGump* ShownList() {
    return static_cast<CLoginGump*>(TheGumpDesktop().loginGump);
}

CGump* NoticeTarget(NoticeOwner owner) {
    // The result is also null when the owner's screen is not on the desktop.
    CGumpDesktop& desktop = TheGumpDesktop();
    switch (owner) {
        case NoticeOwner::kAccountLogin:
            return desktop.accountLoginGump;
        case NoticeOwner::kMainMenu:
            return desktop.mainMenuGump;
        case NoticeOwner::kCharacterList:
            return desktop.loginGump;
        case NoticeOwner::kNone:
            break;
    }
    return nullptr;
}

}  // namespace

GumpLoginFrontEnd::~GumpLoginFrontEnd() {
    // A list that was never shown is in no desktop slot, so it has to be closed here.
    TheGumpDesktop().Close(pending_);
}

void GumpLoginFrontEnd::CreateCharacterList() {
    CGumpDesktop& desktop = TheGumpDesktop();
    // A list begun earlier but never shown goes first, since the assignment below drops the last
    // pointer to it.
    desktop.Close(pending_);
    // The row of the character last played starts selected.
    LoginScreenActions* actions = TheLoginScreenActions();
    // Row 0 is selected when no login actions are set. The list stays unlinked until
    // ShowCharacterList attaches it.
    pending_ = desktop.Make<CLoginGump>(actions != nullptr ? actions->State().chosenSlot : 0);
    FollowScreen(FrontEndScreen::kCharacterList, pending_);
}

void GumpLoginFrontEnd::AddCharacter(const std::string& name, const std::string&, int slot) {
    // A list still being filled takes the character ahead of the one on screen.
    if (CLoginGump* list = pending_ != nullptr ? pending_ : ShownList())
        list->AddCharacter(name, slot);
}

void GumpLoginFrontEnd::RemoveCharacter(int slot) {
    // Unlike adding, this touches only the list on screen, not a pending one.
    if (CLoginGump* list = ShownList()) list->RemoveCharacter(slot);
}

void GumpLoginFrontEnd::ShowCharacterList() {
    if (pending_ == nullptr) return;
    CGumpDesktop& desktop = TheGumpDesktop();
    DeleteCurrentFrontEndNotice();
    // The old list must be closed before its slot is overwritten below.
    desktop.Close(desktop.loginGump);
    HideAccountLogin();
    pending_->AttachTo(nullptr);
    desktop.loginGump = pending_;
    // The desktop slot holds the list from here on. If pending_ kept it, the destructor or the
    // next CreateCharacterList would close the list on screen.
    pending_ = nullptr;
}

bool GumpLoginFrontEnd::HasCharacterList() const {
    // A pending list does not count until it is shown.
    return ShownList() != nullptr;
}

void GumpLoginFrontEnd::DeleteCharacterList() {
    CGumpDesktop& desktop = TheGumpDesktop();
    desktop.Close(desktop.loginGump);
}

void GumpLoginFrontEnd::SetCharacterListVisible() {
    if (CLoginGump* list = ShownList()) list->visible = true;
}

void GumpLoginFrontEnd::CharacterListFieldEnter() {
    // The entry is passed on only when the login choices ask for play straight after the list.
    if (!TheLoginChoices().playAfterList) return;
    if (CLoginGump* list = ShownList()) list->OnFieldEnter();
}

void GumpLoginFrontEnd::DeleteCurrentNotice() {
    DeleteCurrentFrontEndNotice();
}

void GumpLoginFrontEnd::ShowNotice(const LoginNotice& notice) {
    CGump* target = NoticeTarget(notice.owner);
    // A notice without a button is shown as progress, and its style, centring and value are
    // ignored.
    if (!notice.button) {
        ShowProgressNotice(notice.text, target);
        return;
    }
    // Centring overrides the style: a centred notice of style 3 is passed on with 0.
    ShowFrontEndNotice(notice.text, target, notice.centred ? 0 : notice.style, notice.value == 1);
}

bool GumpLoginFrontEnd::HasAccountLogin() const {
    return TheGumpDesktop().accountLoginGump != nullptr;
}

void GumpLoginFrontEnd::HideAccountLogin() {
    // The screen is hidden, not closed, so HasAccountLogin still answers true.
    if (CGump* screen = TheGumpDesktop().accountLoginGump) screen->visible = false;
}

void GumpLoginFrontEnd::DeleteCharacterCreation() {
    CGumpDesktop& desktop = TheGumpDesktop();
    // Only these two slots are closed; the stat and skill screens are left alone.
    desktop.Close(desktop.charCreationGump);
    desktop.Close(desktop.cityChoiceGump);
}

void GumpLoginFrontEnd::ShowServerChoice(const std::string& title, int art, int,
                                         const std::vector<ServerChoiceItem>& items) {
    CGumpDesktop& desktop = TheGumpDesktop();
    DeleteCurrentFrontEndNotice();
    // Without the sort buttons' art the list still opens, behind a message that says so.
    int sortWidth = 0, sortHeight = 0;
    // The size itself is not used; the call only tells whether the art is there.
    if (!GetGumpArtSize(CScrollChoiceGump::kFirstSortArt, sortWidth, sortHeight))
        ShowWaitingGump("Missing gump!", nullptr, 0, false);
    auto* chooser = desktop.Open<CScrollChoiceGump>(desktop.mainMenuGump, art);
    chooser->title = title;
    for (size_t i = 0; i < items.size(); ++i) {
        chooser->AddItem(items[i].id, items[i].name, items[i].hue);
        // The sort buttons work on this copy: the first key keeps the link's order.
        ServerChoiceEntry entry;
        entry.name = items[i].name;
        entry.id = items[i].id;
        // The key is one byte, so it holds positions 0 to 255.
        entry.firstKey = static_cast<u8>(i);
        chooser->servers.push_back(entry);
    }
    chooser->measurePings = &StartLoginPing;
    // The callback holds a plain pointer to the chooser it is stored in, so it must not be called
    // after the chooser is gone.
    chooser->pingsMeasured = [chooser] { return TakeLoginPings(chooser->servers); };
    chooser->onServerChosen = [](int id, const std::string& name) {
        LoginScreenActions* actions = TheLoginScreenActions();
        if (actions == nullptr) return;
        actions->State().chosenServerName = name;
        actions->SendSelectServer(id);
    };
    chooser->onServerListClosed = [](bool cancelled) {
        // This comes before the cancel test so that both ways of closing end the wait cursor. The
        // measurement itself is not stopped.
        EndLoginPingWait();
        CGumpDesktop& d = TheGumpDesktop();
        LoginScreenActions* actions = TheLoginScreenActions();
        if (cancelled) {
            // The menu returns even without login actions; only closing the connection and
            // forgetting the server name need them.
            ShowMainMenu();
            if (actions != nullptr) {
                actions->CloseConnection();
                actions->State().chosenServerName.clear();
            }
            return;
        }
        auto* connecting = d.Open<CWaitingGump>(-1, -1, "Connecting... ", nullptr, true, 1, false);
        if (connecting->firstChild != nullptr) connecting->firstChild->visible = false;
        d.connectionGump = connecting;
        // The next list or notice of the link replaces it.
        d.noticeGump = connecting;
    };
    // Drawn once, after all the rows are in.
    chooser->Redraw();
    desktop.modalGump = chooser;
}
