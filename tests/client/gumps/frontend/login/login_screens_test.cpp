// The login screens driven with the mouse and the keyboard: the main menu, account login with
// typed name and password, the character list and its notices; first against a recording fake
// of the connection, then against the client link on in-process queues.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "client/data/client_settings.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/controls/input_control_gump.h"
#include "client/gumps/framework/controls/scroll_choice_gump.h"
#include "client/gumps/framework/controls/toggle_control_gump.h"
#include "client/gumps/frontend/flow/gump_login_front_end.h"
#include "client/gumps/frontend/flow/link_login_actions.h"
#include "client/gumps/frontend/front_end_screens.h"
#include "client/gumps/frontend/login/acct_login_gump.h"
#include "client/gumps/frontend/login/char_password_dialog.h"
#include "client/gumps/frontend/login/login_gump.h"
#include "client/gumps/frontend/login/main_menu_gump.h"
#include "client/gumps/windows/waiting_gump.h"
#include "client/world/objects/client_world.h"
#include "tests/client/data/pictures/gump_art_fixture.h"
#include "tests/client/gumps/framework/gump_fixture.h"
#include "tests/client/gumps/frontend/login_screens_fixture.h"
#include "tests/client/net/link_fixture.h"
#include "tests/tools/content_builder/built_font_and_gump_files.h"

namespace {

TEST_F(LoginScreensTest, EveryScreenKeepsItsChildrenInsideAndClickable) {
    ShowMainMenu();
    ExpectChildrenInsideAndHittable(D().mainMenuGump);
    CAcctLoginGump* login = OpenAccountLogin();
    ExpectChildrenInsideAndHittable(login);
    login->visible = false;
    CLoginGump* list = ShowList({{"Alda", 0}, {"Bran", 1}, {"Cora", 2}, {"Dane", 3}, {"Eve", 4}});
    ExpectChildrenInsideAndHittable(list);
    // The casts give both dialogs the common base type, which a braced list in a range-for needs.
    // Make leaves the gump unattached, so AttachTo has to come before the hit checks.
    for (CGump* dialog : {static_cast<CGump*>(TheGumpDesktop().Make<CPlayCharGump>("Alda")),
                          static_cast<CGump*>(TheGumpDesktop().Make<CDeleteCharGump>("Alda"))}) {
        dialog->AttachTo(nullptr);
        ExpectChildrenInsideAndHittable(dialog);
        TheGumpDesktop().Close(dialog);
    }
    for (int style : {1, 0}) {
        CGump* notice = ShowFrontEndNotice("A notice", list, style, false);
        ExpectChildrenInsideAndHittable(notice);
        // The notice is deleted in each pass, so the next style starts without one on the desktop.
        DeleteCurrentFrontEndNotice();
    }
}

TEST_F(LoginScreensTest, TypedAccountAndPasswordLogIn) {
    CAcctLoginGump* login = OpenAccountLogin();
    ASSERT_NE(login, nullptr);
    EXPECT_FALSE(D().mainMenuGump->visible);
    ClickOn(login->account);
    Type("tester");
    Type("\t");
    Type("secret");
    EXPECT_EQ(login->account->Text(), "tester");
    EXPECT_EQ(login->password->Text(), "secret");
    Type("\r");
    // The connection is opened before the login is sent; one Enter in the password field causes
    // both calls, in this order.
    EXPECT_EQ(actions.calls, (std::vector<std::string>{"Connect", "AccountLogin tester secret"}));
    EXPECT_EQ(actions.state.accountName, "tester");
    EXPECT_FALSE(login->visible);
    EXPECT_EQ(NoticeText(), "Entering Sorvenmar... ");
    // The progress notice has no way to be closed by the player.
    EXPECT_FALSE(D().noticeGump->firstChild->visible);
}

TEST_F(LoginScreensTest, AccountLoginIsPrefilledAndRemembersThePasswordOnlyWhenAsked) {
    actions.state.accountName = "saved";
    actions.state.accountPassword = "pw";
    // The account name is filled in both times; only the password depends on the choice.
    for (bool remember : {true, false}) {
        SCOPED_TRACE(remember);
        TheLoginChoices().rememberPassword = remember;
        CAcctLoginGump* login = OpenAccountLogin();
        EXPECT_EQ(login->account->Text(), "saved");
        EXPECT_EQ(login->password->Text(), remember ? "pw" : "");
        EXPECT_EQ(login->remember->state, remember ? 1 : 0);
        // Closes the screen so that the next pass opens a new one, which reads the changed choice.
        CAcctLoginGump::Back(login);
    }
}

TEST_F(LoginScreensTest, FailedConnectShowsTheNoticeThatReturnsToAccountLogin) {
    actions.connectSucceeds = false;
    CAcctLoginGump* login = OpenAccountLogin();
    ClickOn(ButtonWithArt(login, 1048));
    // When the connection fails the login stops there: no AccountLogin call follows.
    EXPECT_EQ(actions.calls, (std::vector<std::string>{"Connect"}));
    EXPECT_EQ(NoticeText(),
              "Couldn't connect to Varnok Online.  Please try again in a few moments.");
    ClickOn(D().noticeGump->firstChild);
    EXPECT_EQ(D().noticeGump, nullptr);
    EXPECT_TRUE(login->visible);
}

TEST_F(LoginScreensTest, BackFromAccountLoginClosesAndShowsTheMenu) {
    // The fake reports an open connection, which Back then closes before it sets the title.
    actions.open = true;
    CAcctLoginGump* login = OpenAccountLogin();
    Type("\x1b");  // no field has the focus: Escape does not close the screen
    EXPECT_EQ(D().accountLoginGump, login);
    ClickOn(ButtonWithArt(login, 1045));
    EXPECT_EQ(D().accountLoginGump, nullptr);
    EXPECT_TRUE(D().mainMenuGump->visible);
    EXPECT_EQ(actions.calls, (std::vector<std::string>{"Close", "Title "}));
}

// A row is a place on the screen, a slot the server's number for the character. Cora is in row 1
// with slot 2, and it is the 2 that is played and stored.
TEST_F(LoginScreensTest, RowsKeepTheServersSlotNumbers) {
    CLoginGump* list = ShowList({{"Alda", 0}, {"Cora", 2}});
    EXPECT_EQ(list->count, 2);
    EXPECT_EQ(list->rows[1]->Text(), "Cora");
    EXPECT_EQ(list->slots[1], 2);
    ClickOn(list->rows[1]);
    EXPECT_EQ(list->selected, 1);
    EXPECT_TRUE(list->rows[1]->selectedLook);
    EXPECT_FALSE(list->rows[0]->selectedLook);
    ClickOn(ButtonWithArt(list, 1113));
    // The brackets hold the password typed in the dialog; this character has none, so no dialog
    // came up.
    EXPECT_EQ(actions.calls, (std::vector<std::string>{"Play Cora [] 2"}));
    EXPECT_EQ(actions.state.chosenSlot, 2);
    EXPECT_EQ(actions.state.playerName, "Cora");
    EXPECT_FALSE(list->visible);
    EXPECT_EQ(NoticeText(), "Entering Sorvenmar... ");
}

// Every way of playing a character gives the player the colours of that character's slot
// (the client's character colours), not of its row: the Play button, a double click, the Enter
// a list takes when it arrives, and the password dialog's OK.
TEST_F(LoginScreensTest, PlayingACharacterSpeaksInItsSlotsColours) {
    struct Case {
        const char* how;
        std::function<void(CLoginGump*)> play;
        bool password;  // the character has a password: the dialog asks for it
    };
    // Every case has to end with Cora, in row 1 with slot 2, being played; only the last one goes
    // through the password dialog.
    const Case cases[] = {
        {"the Play button", [](CLoginGump* l) { ClickOn(ButtonWithArt(l, 1113)); }, false},
        {"a double click on the row",
         [](CLoginGump* l) {
             // Two clicks in a row on the same place count as a double click; the first alone only
             // selects.
             ClickOn(l->rows[1]);
             ClickOn(l->rows[1]);
         },
         false},
        {"Enter after the list", [this](CLoginGump*) { frontEnd.CharacterListFieldEnter(); },
         false},
        {"the password dialog's OK",
         [](CLoginGump* l) {
             ClickOn(ButtonWithArt(l, 1113));
             Type("typed\r");
         },
         true},
    };
    // The settings and the speech style are global. A destructor puts them back even when a failed
    // ASSERT leaves the test early, so later tests start from the defaults.
    struct Restore {
        ~Restore() {
            EditClientSettings() = ClientSettings{};
            TheClientWorld().speech = SpeechStyle{};
        }
    } restore;
    ClientSettings& settings = EditClientSettings();
    for (int slot = 0; slot < kCharacterSlots; ++slot) {
        // Each slot gets its own pair of hues, so the result shows which number was used: slot 2
        // gives 102 and 202, while row 1 would give 101 and 201.
        settings.slotSpeechHues[slot] = u16(100 + slot);
        settings.slotEmoteHues[slot] = u16(200 + slot);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Each case starts with no gumps, calls or state from the one before, whose notice would
        // otherwise still be on the desktop.
        D().DeleteAllGumps();
        actions.calls.clear();
        actions.state = ClientStateRecord{};
        TheClientWorld().speech = SpeechStyle{};
        // The list selects its row 1 (the last played slot, 1) and shows Cora of slot 2 there.
        actions.state.chosenSlot = 1;
        // The characters are indexed by slot, so Cora's record is 2, not her row 1.
        if (c.password) actions.state.characters[2].password = "stored";
        CLoginGump* list = ShowList({{"Alda", 0}, {"Cora", 2}});
        ASSERT_EQ(list->selected, 1);
        c.play(list);
        ASSERT_EQ(actions.calls.size(), 1u);
        // Only the first ten characters are compared, because the password in brackets after them
        // differs between the cases.
        EXPECT_EQ(actions.calls[0].substr(0, 10), "Play Cora ");
        // The stored number has changed from the 1 set above to the slot of the character that was
        // played.
        EXPECT_EQ(actions.state.chosenSlot, 2);
        EXPECT_EQ(TheClientWorld().speech.speechHue, 102);
        EXPECT_EQ(TheClientWorld().speech.emoteHue, 202);
    }
}

TEST_F(LoginScreensTest, RemoveCharacterMovesLaterRowsUp) {
    struct Case {
        int slot;
        int count;
        std::vector<std::string> names;
        std::vector<int> slots;
    };
    // Removing slot 0 moves Bran and Cora up to rows 0 and 1 with their slots 1 and 4, and row 2
    // becomes empty with slot -1. The argument is a slot, so 4 removes Cora from row 2, and 3
    // changes nothing.
    const Case cases[] = {
        {0, 2, {"Bran", "Cora", ""}, {1, 4, -1}},
        {1, 2, {"Alda", "Cora", ""}, {0, 4, -1}},
        {4, 2, {"Alda", "Bran", ""}, {0, 1, -1}},
        {3, 3, {"Alda", "Bran", "Cora"}, {0, 1, 4}},  // no row holds slot 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        D().DeleteAllGumps();
        CLoginGump* list = ShowList({{"Alda", 0}, {"Bran", 1}, {"Cora", 4}});
        // The return value is the number of characters left, which stays 3 when no row holds the
        // slot.
        EXPECT_EQ(list->RemoveCharacter(c.slot), c.count);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(list->rows[i]->Text(), c.names[static_cast<size_t>(i)]);
            EXPECT_EQ(list->slots[i], c.slots[static_cast<size_t>(i)]);
        }
    }
}

TEST_F(LoginScreensTest, PlayOnAnEmptySelectedRowSaysSo) {
    actions.state.chosenSlot = 3;  // the last played slot selects row 3
    // Two characters fill rows 0 and 1, yet the selection follows the stored 3 on to an empty row.
    CLoginGump* list = ShowList({{"Alda", 0}, {"Bran", 1}});
    EXPECT_EQ(list->selected, 3);
    Type("\r");  // the rows never hold the focus; the front end's Enter plays
    frontEnd.CharacterListFieldEnter();
    EXPECT_TRUE(actions.calls.empty());
    EXPECT_EQ(NoticeText(), "No character to login with.");
    EXPECT_FALSE(list->visible);
    // Closing the notice brings back the list it had hidden.
    ClickOn(D().noticeGump->firstChild);
    EXPECT_TRUE(list->visible);
}

// The account's list as it arrives: with play-after-list the selected character plays at
// once (an empty list says it has none); without, the list stays up and waits, no notice.
TEST_F(LoginScreensTest, AnArrivingListPlaysItsSelectionOnlyWhenAskedTo) {
    struct Case {
        bool playAfterList;
        std::vector<std::pair<std::string, int>> characters;
        std::vector<std::string> calls;
        const char* notice;  // null: none
    };
    // The four cases pair the choice with a filled and an empty list. Only when asked to play does
    // an empty list give a notice; otherwise both lists just stay up.
    const Case cases[] = {
        {true, {{"Alda", 0}}, {"Play Alda [] 0"}, "Entering Sorvenmar... "},
        {true, {}, {}, "No character to login with."},
        {false, {{"Alda", 0}}, {}, nullptr},
        {false, {}, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.playAfterList) + " " +
                     std::to_string(c.characters.size()));
        D().DeleteAllGumps();
        actions.calls.clear();
        TheLoginChoices().playAfterList = c.playAfterList;
        CLoginGump* list = ShowList(c.characters);
        // Stands for the Enter that follows an arriving list, since ShowList does not send it. The
        // same call plays the selection or does nothing, depending on the choice set above.
        frontEnd.CharacterListFieldEnter();
        EXPECT_EQ(actions.calls, c.calls);
        if (c.notice != nullptr) {
            EXPECT_EQ(NoticeText(), c.notice);
            EXPECT_FALSE(list->visible);
        } else {
            EXPECT_EQ(D().noticeGump, nullptr);
            EXPECT_TRUE(list->visible);
        }
    }
}

TEST_F(LoginScreensTest, DoubleClickPlaysAFilledRow) {
    CLoginGump* list = ShowList({{"Alda", 0}});
    int sx, sy;
    // The point is taken once, before the clicks, so both land on the same place of the row.
    CentreOf(list->rows[0], sx, sy);
    Click(sx, sy);
    Click(sx, sy);
    EXPECT_EQ(actions.calls, (std::vector<std::string>{"Play Alda [] 0"}));
}

TEST_F(LoginScreensTest, ListButtonsThatDoNotLeaveTheList) {
    // Five characters fill the list, which is what makes the sixth one refused below.
    CLoginGump* list = ShowList({{"A", 0}, {"B", 1}, {"C", 2}, {"D", 3}, {"E", 4}});
    // Change password is disabled: nothing happens.
    ClickOn(list->changePassword);
    EXPECT_EQ(D().noticeGump, nullptr);
    EXPECT_TRUE(list->visible);
    // A sixth character is refused with a small notice; the list stays.
    ClickOn(ButtonWithArt(list, 1107));
    EXPECT_EQ(NoticeText(), "You already have 5 characters.");
    // A style 0 notice leaves the gump behind it visible, unlike the notices that hide the list.
    EXPECT_EQ(static_cast<CWaitingGump*>(D().noticeGump)->style, 0);
    EXPECT_TRUE(list->visible);
    EXPECT_TRUE(actions.calls.empty());
}

TEST_F(LoginScreensTest, BackFromTheListDisconnectsAndShowsTheMenu) {
    // The menu must already exist, hidden, as it does after a real login, for Back to have
    // something to show.
    ShowMainMenu();
    D().mainMenuGump->visible = false;
    CLoginGump* list = ShowList({{"Alda", 0}});
    ClickOn(ButtonWithArt(list, 1110));
    EXPECT_EQ(D().loginGump, nullptr);
    EXPECT_TRUE(D().mainMenuGump->visible);
    // The server is told of the leave first; only then is the connection closed and the title set.
    EXPECT_EQ(actions.calls, (std::vector<std::string>{"Disconnect", "Close", "Title "}));
}

TEST_F(LoginScreensTest, ACharacterWithAPasswordIsPlayedThroughTheDialog) {
    CLoginGump* list = ShowList({{"Alda", 0}});
    // Set after the list is up: whether a password is asked for is decided when Play is pressed,
    // not when the list is built.
    actions.state.characters[0].password = "stored";
    ClickOn(ButtonWithArt(list, 1113));
    EXPECT_TRUE(actions.calls.empty());
    EXPECT_FALSE(list->visible);
    CGump* dialog = D().head;
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(dialog->kindLabel, "PlayChar gump");
    Type("typed\r");  // the password field has the focus from the start
    EXPECT_EQ(actions.calls, (std::vector<std::string>{"Play Alda [typed] 0"}));
    // The dialog is gone from the desktop and the notice has taken its place at the head.
    EXPECT_EQ(D().head, D().noticeGump);
    EXPECT_EQ(NoticeText(), "Entering Sorvenmar... ");
    EXPECT_FALSE(list->visible);
}

// Whichever way the dialog is closed, the list comes back, becomes the head again and nothing is
// sent.
TEST_F(LoginScreensTest, EveryWayOfClosingADialogShowsTheListAgain) {
    enum Way { kCancel, kRightClick, kEscape };
    for (Way way : {kCancel, kRightClick, kEscape}) {
        SCOPED_TRACE(way);
        D().DeleteAllGumps();
        CLoginGump* list = ShowList({{"Alda", 0}});
        ClickOn(ButtonWithArt(list, 1101));
        CGump* dialog = D().head;
        ASSERT_STREQ(dialog->kindLabel, "DeleteChar gump");
        EXPECT_FALSE(list->visible);
        if (way == kCancel) ClickOn(ButtonWithArt(dialog, 1144));
        if (way == kRightClick) {
            // A point just inside the dialog's corner, turned into screen coordinates because the
            // cursor manager takes those. The right click is a press and a release at the same
            // point.
            int sx = 5, sy = 5;
            dialog->LocalToScreen(sx, sy);
            TheCursorManager().OnRightDown(sx, sy);
            TheCursorManager().OnRightUp(sx, sy);
        }
        if (way == kEscape) Type("\x1b");
        EXPECT_EQ(D().head, list);
        EXPECT_TRUE(list->visible);
        EXPECT_TRUE(actions.calls.empty());
    }
}

TEST_F(LoginScreensTest, DeleteSendsTheTypedPasswordAndTheSlot) {
    CLoginGump* list = ShowList({{"Alda", 0}, {"Cora", 2}});
    ClickOn(list->rows[1]);
    ClickOn(ButtonWithArt(list, 1101));
    Type("pw");
    ClickOn(ButtonWithArt(D().head, 1147));
    // The typed password and Cora's slot 2 are sent, not her row 1.
    EXPECT_EQ(actions.calls, (std::vector<std::string>{"Delete [pw] 2"}));
    EXPECT_EQ(NoticeText(), "Deleting character... ");
    EXPECT_FALSE(list->visible);
}

TEST_F(LoginScreensTest, DeleteOnAnEmptyRowSaysSo) {
    CLoginGump* list = ShowList({{"Alda", 0}});
    // Only row 0 is filled, so the selection moves to an empty row before Delete is pressed.
    ClickOn(list->rows[3]);
    ClickOn(ButtonWithArt(list, 1101));
    EXPECT_EQ(NoticeText(), "No character to delete.");
    ClickOn(D().noticeGump->firstChild);
    EXPECT_TRUE(list->visible);
}

TEST_F(LoginScreensTest, ChestAnimationLogsInByItselfOnThe21stTick) {
    // The generated chest pictures, each as a full screen.
    auto picture = [](int id) {
        std::vector<u16> p(CGumpDesktop::kScreenPixels, 0);
        CopyGumpToBuf(SpanCopyKeyed, static_cast<u32>(id), 0, 0, p.data(), 640, 480);
        return p;
    };
    // Copies the overlay's own frame, so the check does not depend on what else the desktop has
    // drawn.
    auto shownByOverlay = [](CGump* overlay) {
        const u16* p = overlay->Frame(0)->Pixels();
        return std::vector<u16>(p, p + CGumpDesktop::kScreenPixels);
    };
    // Guards the checks below: were the first two pictures alike, the change at tick 7 could not
    // be seen.
    ASSERT_NE(picture(1400), picture(1401));
    // Nobody types in this test, so the login at the end has to take the name and the password
    // from the saved state.
    actions.state.accountName = "saved";
    actions.state.accountPassword = "pw";
    // Has to be set before the menu is shown, because the overlay is there as soon as the menu is.
    TheLoginChoices().chestOpening = true;
    ShowMainMenu();
    auto* menu = static_cast<CMainMenuGump*>(D().mainMenuGump);
    ASSERT_NE(menu->overlay, nullptr);
    int menuX = 0, menuY = 0;
    menu->LocalToScreen(menuX, menuY);
    // No input reaches the menu while the chest opens.
    EXPECT_NE(D().GumpAt(menuX + 150, menuY + 75, nullptr, false), menu->firstChild);
    for (int tick = 1; tick <= 20; ++tick) {
        SCOPED_TRACE(tick);
        D().Update();
        // The first picture holds for six ticks, then each tick shows the next one: tick 7 gives
        // 1401, tick 20 gives 1414.
        const int shown = tick <= 6 ? 1400 : 1394 + tick;
        EXPECT_TRUE(shownByOverlay(menu->overlay) == picture(shown));
        EXPECT_EQ(D().head, menu->overlay);
        EXPECT_TRUE(actions.calls.empty());
    }
    // Tick 21 removes the overlay and logs in within the same update.
    D().Update();
    EXPECT_EQ(menu->overlay, nullptr);
    EXPECT_EQ(actions.calls, (std::vector<std::string>{"Connect", "AccountLogin saved pw"}));
    EXPECT_TRUE(screen == picture(1000));  // the title picture is back
}

TEST_F(LoginScreensTest, QuitButtonEndsTheClient) {
    ShowMainMenu();
    ClickOn(ButtonWithArt(D().mainMenuGump, 1026));
    // Searched for among all the host's calls, since showing the menu may record others.
    EXPECT_TRUE(std::find(host.calls.begin(), host.calls.end(), "PostQuit") != host.calls.end());
}

// The screens against the client link on in-process queues: the bytes the player's clicks
// send, and the screens the server's answers make.
class LoginScreensOnLinkTest : public GumpDesktopTest {
protected:
    // Joins both directions: the link reports the server's answers to the front end, which makes
    // the screens, and the screens send through the link actions. The base fixture comes first
    // because the screens need its desktop.
    void SetUp() override {
        GumpDesktopTest::SetUp();
        link.link.SetFrontEnd(&frontEnd);
        previous = SetLoginScreenActions(&actions);
    }
    void TearDown() override {
        // The actions object is a member and dies with the fixture, so the global pointer has to
        // be put back first.
        SetLoginScreenActions(previous);
        GumpDesktopTest::TearDown();
    }
    // True when the bytes of part stand together, in order, anywhere in bytes; the tests can look
    // for a name without knowing its offset.
    static bool Has(const Bytes& bytes, const Bytes& part) {
        return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
    }

    BuiltGumpArt builtArt;
    LinkFixture link;
    GumpLoginFrontEnd frontEnd;
    // Declared after the link because it is built from it: members are constructed in the order of
    // declaration and destroyed in reverse.
    LinkLoginActions actions{link.link};
    LoginScreenActions* previous = nullptr;
};

TEST_F(LoginScreensOnLinkTest, LogInAndPlayTheChosenCharacter) {
    ShowMainMenu();
    CMainMenuGump::OpenAccountLogin(nullptr);
    auto* login = static_cast<CAcctLoginGump*>(TheGumpDesktop().accountLoginGump);
    // The fields are filled and the handler is called directly; typing and clicking are covered by
    // the tests on the recording fake.
    login->account->SetText("tester");
    login->password->SetText("secret");
    CAcctLoginGump::OnAccountLogin(login);
    const Bytes sent = link.ClientSent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], 0x80);
    // The account name travels as plain characters inside the login packet.
    EXPECT_TRUE(Has(sent, {'t', 'e', 's', 't', 'e', 'r'}));

    // The answer passes through the link to the front end, which builds the list, hides the login
    // screen and goes straight on to play.
    link.ServerSends(CharacterList({"Alda", "Bran"}, 1, {{0, "Standalone"}}, {}));
    auto* list = static_cast<CLoginGump*>(TheGumpDesktop().loginGump);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 2);
    EXPECT_FALSE(login->visible);
    // After the list the chosen character is played at once: slot 0 here.
    const Bytes play = link.ClientSent();
    EXPECT_TRUE(Has(play, {'A', 'l', 'd', 'a'}));
    // The packet id is looked for anywhere, because other bytes may have been queued before it.
    EXPECT_TRUE(std::find(play.begin(), play.end(), 0x5D) != play.end());
    EXPECT_FALSE(list->visible);
    EXPECT_EQ(static_cast<CWaitingGump*>(TheGumpDesktop().noticeGump)->message,
              "Entering Sorvenmar... ");
}

// The game-server list the link shows when the login server answers with servers: a modal
// chooser over the main menu; a choice sends 0xA0 and waits, a cancel goes back to the menu.
TEST_F(LoginScreensTest, TheServerListChoosesAGameServerOrGoesBackToTheMenu) {
    for (bool choose : {true, false}) {
        SCOPED_TRACE(choose);
        D().DeleteAllGumps();
        actions.calls.clear();
        ShowMainMenu();
        D().mainMenuGump->visible = false;
        // The notice that is up while the login waits; the chooser has to take it away.
        ShowProgressNotice("Entering Sorvenmar... ", D().mainMenuGump);
        frontEnd.ShowServerChoice("Sorted by time zone.", 1228, 205,
                                  {{4, "Sorvenmar", 0}, {7, "Brask", 946}});
        auto* chooser = static_cast<CScrollChoiceGump*>(D().modalGump);
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(D().noticeGump, nullptr);
        EXPECT_EQ(chooser->Count(), 2);
        ExpectChildrenInsideAndHittable(chooser);
        // Sorting keeps every server.
        chooser->SortByFirstColumn();
        EXPECT_EQ(chooser->Count(), 2);
        if (choose) {
            ASSERT_TRUE(screen_input::PickRow(1));
            // The call carries the server's own number, 7 for Brask, not the row that was picked.
            EXPECT_EQ(actions.calls, (std::vector<std::string>{"SelectServer 7"}));
            EXPECT_EQ(actions.state.chosenServerName, "Brask");
            EXPECT_EQ(NoticeText(), "Connecting... ");
            // The same waiting notice is also kept as the connection gump.
            EXPECT_EQ(D().connectionGump, D().noticeGump);
            EXPECT_FALSE(D().mainMenuGump->visible);
        } else {
            Type("\x1b");
            EXPECT_EQ(actions.calls, (std::vector<std::string>{"Close"}));
            // After a cancel the menu, hidden at the start of the pass, is the screen to return
            // to.
            EXPECT_TRUE(D().mainMenuGump->visible);
            EXPECT_EQ(D().noticeGump, nullptr);
        }
        EXPECT_EQ(D().modalGump, nullptr);
    }
}

// The ping sort measures first: the list keeps its order while the measurement runs and is
// sorted by the totals once they are in, servers of status '2' keeping their places.
TEST_F(LoginScreensTest, ThePingSortWaitsForTheMeasurementAndKeepsStatusTwoInPlace) {
    ShowMainMenu();
    frontEnd.ShowServerChoice("Sorted by time zone.", 1228, 205,
                              {{4, "Sorvenmar", 0}, {7, "Brask", 0}, {9, "Hollow", 0}});
    auto* chooser = static_cast<CScrollChoiceGump*>(D().modalGump);
    ASSERT_NE(chooser, nullptr);
    int started = 0;
    bool done = false;
    // The two callbacks play the part of the measurement: the first counts how often it is
    // started, the second says whether the totals are in and fills them on the servers.
    chooser->measurePings = [&] { ++started; };
    chooser->pingsMeasured = [&] {
        // False keeps the chooser waiting with its order unchanged. The flag is captured by
        // reference, so setting it later is seen by the next Tick.
        if (!done) return false;
        chooser->servers[0].ping = 900;
        chooser->servers[1].ping = 50;
        chooser->servers[1].status = '2';
        chooser->servers[2].ping = 300;
        return true;
    };
    chooser->SortByPing();
    // SortByPing only starts the measurement, once; it is Tick that asks for the totals and then
    // sorts.
    EXPECT_EQ(started, 1);
    chooser->Tick();
    EXPECT_EQ(chooser->markers[2], -1);  // not sorted yet
    done = true;
    chooser->Tick();
    // Hollow (300) before Sorvenmar (900); Brask, of status '2', stays second.
    EXPECT_EQ(chooser->markers[2], 9);
    // Brask has the lowest ping, 50, and would come first in a plain sort. Status '2' keeps it in
    // row 1, so picking that row still selects server 7.
    ASSERT_TRUE(screen_input::PickRow(1));
    EXPECT_EQ(actions.calls, (std::vector<std::string>{"SelectServer 7"}));
}

}  // namespace
