// The options window: volumes that take effect at once, the switches and colours that wait
// for Apply, Cancel, Defaults by page, the sample pickers, Okay's files and packets, the
// minimised window, the macro page and the filter pages.
#include "client/gumps/ingame/options/client_cfg_gump.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "client/data/text/client_word_lists.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/controls/list_box_control_gump.h"
#include "client/gumps/framework/controls/thumb_gump.h"
#include "client/gumps/framework/controls/toggle_control_gump.h"
#include "client/gumps/ingame/options/edit_list_gump.h"
#include "client/gumps/ingame/options/hue_gump.h"
#include "client/gumps/ingame/options/macro_list_gump.h"
#include "client/gumps/windows/waiting_gump.h"
#include "client/app/hooks/shell_status_windows.h"
#include "platform/keys.h"
#include "tests/client/net/text_packet_builder.h"
#include "tests/client/gumps/ingame/options/options_window_fixture.h"
#include "tests/support/scoped_env.h"

namespace {

// Drives the options window by calling its methods, feeding its controls and sending clicks, then
// reads the outcome from the fixture's services and from the bytes the client sent. Settings and
// macros are put into the services before Open, because the window takes its own copy and edits
// that copy. Apply and Okay carry the copy back, and Close drops it, while a moved volume thumb
// reaches the services straight away. Tests of server packets install the shell's text-window
// hooks first and put the earlier ones back at the end. The helpers count top-level windows, flip
// switches, pick from a chooser and list the macro rows' action codes.
class ClientCfgTest : public OptionsWindowTest {
protected:
    // The message of the open waiting gump, or "".
    static std::string WaitingMessage() {
        for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
            if (CWaitingGump* w = g->As<CWaitingGump>()) return w->message;
        return "";
    }
    // Walks the desktop's top-level chain and does not descend into children, so the result is the
    // number of windows of that kind, not of controls.
    static int TopLevel(GumpKind kind) {
        int n = 0;
        for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
            n += g->IsKind(kind) ? 1 : 0;
        return n;
    }
    // Hands the release straight to the control with no hit test, so a switch can be flipped
    // whichever page the window is showing.
    static void Toggle(CToggleControlGump* t) { t->OnLeftUp(0, 0); }
    // Picks `value` from the chooser a press on the field opens.
    static void Choose(CInputControlGump* field, int index) {
        // The press below goes directly to the field and moves no cursor, so the cursor is first
        // placed at the same spot, 4 pixels in from the field's corner.
        int sx = 0, sy = 0;
        ScreenOf(field, sx, sy);
        TheCursorManager().MoveTo(sx + 4, sy + 4);
        field->OnLeftDown(4, 4);
        CListBoxControlGump* box = nullptr;
        // The chooser opens as a top-level gump of its own, so it is looked for on the desktop and
        // not among the window's children.
        for (CGump* g = TheGumpDesktop().head; g != nullptr && box == nullptr; g = g->nextSibling)
            box = g->As<CListBoxControlGump>();
        // A fatal assertion in a helper returns from the helper alone; the calling test records
        // the failure and runs on.
        ASSERT_NE(box, nullptr);
        // The index counts from 0, and the extra 2 pixels put the point inside the row instead of
        // on its edge. Drag and release get the same y so that both mean the same row.
        const int rowY = box->TopOfRows() + index * CListBoxControlGump::kRowHeight + 2;
        box->OnDrag(10, rowY);
        box->OnLeftUp(10, rowY);
    }
    // Gives one code per row from the top down. A chooser index is one less than the code it sets:
    // index 0 gives 1 (Say) and index 17 gives 18 (Bow). The empty row reads 0.
    static std::vector<int> RowActions(const CClientCfgGump* w) {
        std::vector<int> out;
        for (const CMacroCmdGump* r : w->stepList->Rows())
            out.push_back(r->Action());
        return out;
    }
    // The key is F1 with Ctrl, which the key field test relies on. The steps are all Bow, code 18,
    // so macros built here differ in their number of steps alone.
    static Macro MacroOfSteps(int steps) {
        Macro m = MacroForScanCode(0x3B, true, false, false);
        for (int i = 0; i < steps; ++i)
            m.actions.push_back({MacroActionType::kBow, 0, ""});
        return m;
    }
};

TEST_F(ClientCfgTest, VolumesFollowTheThumbAtOnceAndAnArrowMovesOnePixel) {
    CClientCfgGump* w = Open();
    ASSERT_NE(w, nullptr);
    CThumbGump* t = w->soundThumb;
    // The thumb's travel in pixels, taken from the thumb itself so that the expected volumes
    // follow the window's layout.
    const int range = t->maxX - t->minX;
    struct Case {
        const char* what;
        int position;
        int volume;
    };
    // Volume is position * 256 / range in whole numbers, held to 255 at the top, where the formula
    // alone would give 256. With a range of 93, one pixel would give 256 / 93 = 2.
    const Case cases[] = {{"far left", 0, 0}, {"far right", range, 255}, {"one pixel", 1, 256 / range}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w->OnSliderMoved(c.position, range, t);
        EXPECT_EQ(services.soundVolume, c.volume);
    }
    // An arrow step from the left end reports exactly as a one-pixel drag.
    t->x = t->minX;
    w->SoundVolumeUp();
    EXPECT_EQ(t->x, t->minX + 1);
    EXPECT_EQ(services.soundVolume, 256 / range);
    // The thumb stands one pixel above its low end, so the first step brings it back there and the
    // second must leave it in place.
    w->SoundVolumeDown();
    w->SoundVolumeDown();
    EXPECT_EQ(t->x, t->minX) << "never past its low end";
    EXPECT_EQ(services.soundVolume, 0);
    CThumbGump* m = w->musicThumb;
    w->MusicVolumeUp();
    // The test does not set where the music thumb starts, so the expected volume is worked out
    // from where it ended. The formula has no cap, so it fits as long as the thumb is short of its
    // right end.
    EXPECT_EQ(services.musicVolume, (m->x - m->minX) * 256 / (m->maxX - m->minX));
    // Only the sound thumb's release plays the level.
    w->OnSliderReleased(5, range, w->musicThumb);
    EXPECT_TRUE(services.sounds.empty());
    // Releasing at the far right also sets the level, as the 255 below shows, so a release works
    // without a move before it.
    w->OnSliderReleased(range, range, t);
    EXPECT_EQ(services.sounds, std::vector<int>{CClientCfgGump::kReleaseSound});
    EXPECT_EQ(services.soundVolume, 255);
}

TEST_F(ClientCfgTest, SwitchesHideTheirThumbsAtOnceAndWaitForApply) {
    services.settings.sound = true;
    CClientCfgGump* w = Open();
    Toggle(w->soundToggle);
    EXPECT_FALSE(w->soundThumb->visible);
    // Read after the switch went off, so the comparison covers the arrow step alone.
    const int before = services.soundVolume;
    w->SoundVolumeUp();
    EXPECT_EQ(services.soundVolume, before) << "a hidden thumb's arrows do nothing";
    EXPECT_TRUE(services.settings.sound) << "the sound stays on until Apply";
    Toggle(w->musicToggle);
    EXPECT_FALSE(w->musicThumb->visible);
    w->Apply();
    EXPECT_FALSE(services.settings.sound);
    EXPECT_FALSE(services.settings.music);
}

TEST_F(ClientCfgTest, CancelKeepsTheNewVolumeButNothingElse) {
    CClientCfgGump* w = Open();
    // Position 0 gives volume 0 whatever the range, so the 93 has no effect on the result.
    w->OnSliderMoved(0, 93, w->soundThumb);
    Toggle(w->fullScreenToggle);
    Toggle(w->footstepsToggle);
    w->speechHue = 77;
    // Closing without Apply drops the switches and the hue, but the volume has already gone to the
    // services and is not rolled back.
    w->Close();
    EXPECT_EQ(Desktop().optionsGump, nullptr);
    EXPECT_EQ(services.applies, 0);
    EXPECT_EQ(services.saves, 0);
    EXPECT_EQ(services.soundVolume, 0);
}

TEST_F(ClientCfgTest, DefaultsWorkOnTheShownPageOnly) {
    services.settings.sound = false;
    services.settings.music = false;
    services.settings.fullScreen = true;
    services.settings.footsteps = false;
    services.settings.obscenityFilter = true;
    services.settings.obsceneWords = {"gosh"};
    services.settings.ignoreList = {{"Ana", 5}};
    services.settings.filterPWOn = true;
    CClientCfgGump* w = Open();
    // The scripted numbers are used in order, speech before emote, and each hue is the number plus
    // one: 41 gives 42 and 998 gives 999.
    host.scripted = {41, 998};
    w->RestoreDefaults();
    EXPECT_EQ(w->speechHue, 42);
    EXPECT_EQ(w->emoteHue, 999);
    EXPECT_EQ(w->soundToggle->state, 1);
    EXPECT_EQ(w->musicToggle->state, 1);
    EXPECT_EQ(w->fullScreenToggle->state, 0);
    EXPECT_EQ(w->footstepsToggle->state, 0) << "the other switches are left alone";
    // The thumbs were hidden when the window opened with sound off. Defaults sets the switch's
    // state without telling the window, so nothing shows them again.
    EXPECT_FALSE(w->soundThumb->visible) << "no change notification: the thumbs stay as they were";
    w->ShowMacroPage();
    const std::vector<int> rows = RowActions(w);
    w->RestoreDefaults();
    EXPECT_EQ(RowActions(w), rows) << "Defaults does nothing on the macro page";
    // ShowPage goes straight to the page. ShowFilterPage would first ask for the password when the
    // filter is locked.
    w->ShowPage(CClientCfgGump::kFilterPage, 2403);
    w->RestoreDefaults();
    EXPECT_EQ(w->obscenityToggle->state, 0);
    const std::vector<CEditListGump::Row> words = w->profanityList->StoredRows();
    // Must be fatal, because the loop below indexes the built-in words by this size. StoredRows
    // leaves out the empty spare row, which Rows still holds.
    ASSERT_EQ(words.size(), kDefaultProfanityWords);
    for (size_t i = 0; i < words.size(); ++i)
        EXPECT_EQ(words[i].text, BuiltInObsceneWords()[i]);
    EXPECT_EQ(w->profanityList->Rows().back().text, "") << "then an empty spare row";
    EXPECT_EQ(w->ignoreList->StoredRows().size(), 1u) << "the ignore list is untouched";
    EXPECT_EQ(w->lockToggle->state, 1) << "and so is the lock";
}

TEST_F(ClientCfgTest, OnePickerPerSampleAndClosingTheWindowClosesThemUnwritten) {
    services.settings.speechHue = 690;
    CClientCfgGump* w = Open();
    w->PickSpeechHue();
    CHueGump* first = FindHuePicker(CHueGump::Role::kSpeech);
    ASSERT_NE(first, nullptr);
    MakeFilledGump(0, 0, 10, 10, 0x1234);  // something in front of it
    w->PickSpeechHue();
    // The second request found the open speech picker, so the count stays at one; the emote picker
    // below is a different role and opens beside it.
    EXPECT_EQ(TopLevel(GumpKind::kHue), 1);
    EXPECT_EQ(Desktop().head, first) << "the open picker is raised";
    w->PickEmoteHue();
    EXPECT_EQ(TopLevel(GumpKind::kHue), 2);
    // OK writes the hue into the window.
    first->hue = 345;
    first->Accept();
    EXPECT_EQ(w->speechHue, 345);
    FindHuePicker(CHueGump::Role::kEmote)->hue = 12;
    // The emote picker holds 12 but was never accepted, so closing the window throws the number
    // away along with the picker.
    w->Close();
    EXPECT_EQ(TopLevel(GumpKind::kHue), 0);
    // Compared with a freshly built settings record, so the test holds whatever the default emote
    // hue is.
    EXPECT_EQ(services.settings.emoteHue, OptionSettings{}.emoteHue);
}

TEST_F(ClientCfgTest, OkayAppliesSavesSendsBothListsAndCloses) {
    CClientCfgGump* w = Open();
    // Takes away whatever was sent while opening, so the comparison at the end sees Okay's bytes
    // alone.
    net.ClientSent();
    Toggle(w->circleToggle);
    w->speechHue = 321;
    w->Okay();
    EXPECT_EQ(Desktop().optionsGump, nullptr);
    EXPECT_EQ(services.applies, 1);
    EXPECT_EQ(services.saves, 1);
    EXPECT_TRUE(services.settings.useCircleTrans);
    EXPECT_EQ(services.settings.speechHue, 321);
    // The lists are unchanged and still two packets go: the right list (mode 1), then the
    // left (mode 2).
    EXPECT_EQ(net.ClientSent(), (Bytes{0x69, 0x00, 0x05, 0x01, 0x00, 0x69, 0x00, 0x05, 0x02, 0x00}));
}

TEST_F(ClientCfgTest, AMinimisedWindowShowsItsPictureAndADoubleClickRestoresIt) {
    CClientCfgGump* w = Open();
    w->Minimize();
    // Shown reads the drawn picture, so a frame has to be drawn after minimising and before the
    // pixel is compared.
    DrawFrame();
    int sx = w->x + 5, sy = w->y + 5;
    EXPECT_EQ(Shown(sx, sy), GetGumpArtPixel(CClientCfgGump::kMinimisedArt, 5, 5));
    EXPECT_EQ(w->Frame(1)->Width(), w->minimisedWidth);
    // Two whole clicks at one point with no tick between them make the double click.
    TheCursorManager().OnLeftDown(sx, sy);
    TheCursorManager().OnLeftUp(sx, sy);
    TheCursorManager().OnLeftDown(sx, sy);
    TheCursorManager().OnLeftUp(sx, sy);
    EXPECT_FALSE(w->minimised);
}

// The server's character lists reach the open window through the shell's text-window hooks;
// Okay's first packet follows the window's switch, whatever mode the server sent since.
TEST_F(ClientCfgTest, TheServersListsFillTheOpenWindowAndOkaySendsWhatItShows) {
    ShellStatusWindows shell;
    // The hooks now point at a local object, so the previous ones must be put back before the test
    // ends and the shell is destroyed.
    TextWindowHooks* previous = SetTextWindowHooks(&shell);
    CClientCfgGump* w = Open();
    // Passes a whole packet to the link's dispatcher, so the lists take the same path as bytes
    // from the server.
    auto send = [this](const TextPacket& p) {
        const std::vector<u8> bytes = p.Bytes();
        net.link.Dispatcher().Dispatch(bytes.data(), bytes.size());
    };
    // Builds mode, count, then for each name its text with a closing zero and a four-byte serial.
    // Serials count up from 100, so Ana is 100 and Bo is 101.
    auto list = [](u8 mode, const std::vector<std::string>& names) {
        TextPacket p = TextPacket::Var(0x69);
        p.B(mode).B(u32(names.size()));
        for (size_t i = 0; i < names.size(); ++i)
            p.CText(names[i]).L(u32(100 + i));
        return p;
    };
    send(list(2, {"Ana", "Bo"}));
    // Two names and the "(new)" spare row make three. The check is fatal because the rows are
    // indexed next.
    ASSERT_EQ(w->leftList->Count(), 3);
    EXPECT_EQ(w->leftList->Rows()[1].text, "Bo");
    EXPECT_EQ(w->leftList->Rows()[1].value, 101u);
    EXPECT_EQ(w->leftList->Rows()[2].text, "(new)");
    TextPacket states = TextPacket::Var(0x69);
    // Mode 3 with a count of 2, then one state for each row in order: 1 for Ana and 0 for Bo,
    // which get different hues.
    states.B(3).B(2).B(1).B(0);
    send(states);
    EXPECT_EQ(w->leftList->RowField(0)->hue, 902);
    EXPECT_EQ(w->leftList->RowField(1)->hue, 33);
    TextPacket online = TextPacket::Fixed(0x6A);
    online.B(0).B(1);
    send(online);
    EXPECT_EQ(w->leftList->RowField(0)->hue, 368) << "named alike, ignoring case";
    send(list(1, {"Cy"}));
    EXPECT_EQ(w->rightList->Rows()[0].text, "Cy");
    TextPacket request = TextPacket::Var(0x69);
    request.B(0).B(0);
    send(request);
    // The server's request came after the window opened, so it does not move the switch, and Okay
    // below sends mode 1 and not mode 0.
    EXPECT_EQ(w->listsToggle->state, 0);
    net.ClientSent();
    w->Okay();
    // The length counts the whole packet: 5 bytes of header, then each name, its zero and 4 bytes
    // of serial. Cy gives 5 + 3 + 4 = 12 (0x0C); Ana and Bo give 5 + 8 + 7 = 20 (0x14). The
    // "(new)" row is not sent.
    EXPECT_EQ(net.ClientSent(),
              (Bytes{0x69, 0x00, 0x0C, 0x01, 0x01, 'C', 'y', 0, 0, 0, 0, 100,  //
                     0x69, 0x00, 0x14, 0x02, 0x02, 'A', 'n', 'a', 0, 0, 0, 0, 100, 'B', 'o', 0,
                     0, 0, 0, 101}));
    SetTextWindowHooks(previous);
}

// The server's request for the lists (mode 0) stands until the right list comes (mode 1): a left
// list after it changes only the left list, so the window opens with the switch on and Okay
// answers the request again (mode 0) before the left list.
TEST_F(ClientCfgTest, ALeftListKeepsTheServersRequestForOkay) {
    ShellStatusWindows shell;
    TextWindowHooks* previous = SetTextWindowHooks(&shell);
    auto send = [this](const TextPacket& p) {
        const std::vector<u8> bytes = p.Bytes();
        net.link.Dispatcher().Dispatch(bytes.data(), bytes.size());
    };
    TextPacket request = TextPacket::Var(0x69);
    request.B(0).B(0);
    send(request);
    TextPacket left = TextPacket::Var(0x69);
    left.B(2).B(1).CText("Ana").L(100);
    send(left);
    // Opened after both packets, so the window has to pick up the request and the list from what
    // was kept while it was closed.
    CClientCfgGump* w = Open();
    EXPECT_EQ(w->listsToggle->state, 1);
    EXPECT_EQ(w->leftList->Rows()[0].text, "Ana");
    net.ClientSent();
    w->Okay();
    // The answer to the request is 5 bytes with no names. The left list is 5 + 4 + 4 = 13 bytes
    // (0x0D).
    EXPECT_EQ(net.ClientSent(), (Bytes{0x69, 0x00, 0x05, 0x00, 0x00,  //
                                       0x69, 0x00, 0x0D, 0x02, 0x01, 'A', 'n', 'a', 0, 0, 0, 0, 100}));
    SetTextWindowHooks(previous);
}

// --- Macros -----------------------------------------------------------------------------------

TEST_F(ClientCfgTest, AMacroShowsItsStepsAndOneEmptyRowBelowFewerThanTen) {
    struct Case {
        int steps;
        size_t rows;
    };
    // The row count is the steps plus one empty row, held to ten: 9 steps give 10 rows, and 10
    // steps also give 10 because no empty row is added.
    for (const Case c : {Case{0, 1}, Case{3, 4}, Case{9, 10}, Case{10, 10}}) {
        SCOPED_TRACE(c.steps);
        services.macros = {MacroOfSteps(c.steps)};
        CClientCfgGump* w = Open();
        const std::vector<int> actions = RowActions(w);
        ASSERT_EQ(actions.size(), c.rows);
        // Nine and ten steps show the same number of rows, so the last row's code tells them
        // apart: 0 for the empty row, 18 for a Bow.
        EXPECT_EQ(actions.back(), c.steps == 10 ? 18 : 0);
        // Rows start at 14 and are 26 apart, so the second is at 40. With no steps there is one
        // row, and that row is checked instead.
        EXPECT_EQ(w->stepList->Rows()[1 < c.rows ? 1 : 0]->y, 1 < c.rows ? 40 : 14);
        w->Close();
    }
}

TEST_F(ClientCfgTest, ChoosingNoneRemovesARowAndOneEmptyRowRemains) {
    Macro m = MacroOfSteps(0);
    // Three kinds of argument: Say carries text, Walk a direction number shown by name, and Bow
    // nothing.
    m.actions = {{MacroActionType::kSay, 0, "hail"}, {MacroActionType::kWalk, 3, ""},
                 {MacroActionType::kBow, 0, ""}};
    services.macros = {m};
    CClientCfgGump* w = Open();
    ASSERT_EQ(RowActions(w), (std::vector<int>{1, 5, 18, 0}));
    EXPECT_EQ(w->stepList->Rows()[0]->Text(), "hail");
    EXPECT_EQ(w->stepList->Rows()[1]->argumentField->Text(), "E (bottomright)");
    Choose(w->stepList->Rows()[0]->actionField, 21);  // "(NONE)"
    EXPECT_EQ(RowActions(w), (std::vector<int>{5, 18, 0}));
    std::vector<int> ys;
    for (const CMacroCmdGump* r : w->stepList->Rows())
        ys.push_back(r->y);
    // The rows below the removed one move up and leave no gap: 14, 40, 66.
    EXPECT_EQ(ys, (std::vector<int>{14, 40, 66}));
    w->Apply();
    ASSERT_EQ(services.macros.size(), 1u);
    // The empty row is not stored as a step, so three rows give two actions, and Walk keeps its
    // parameter 3 after moving up a row.
    ASSERT_EQ(services.macros[0].actions.size(), 2u);
    EXPECT_EQ(services.macros[0].actions[0].type, MacroActionType::kWalk);
    EXPECT_EQ(services.macros[0].actions[0].parameter, 3);
}

TEST_F(ClientCfgTest, FillingTheEmptyRowGrowsTheListToTen) {
    services.macros = {MacroOfSteps(0)};
    CClientCfgGump* w = Open();
    // The last row is looked up afresh on each pass, because filling the empty row puts a new one
    // below it. The tenth pass fills the tenth row and nothing follows.
    for (int i = 0; i < 10; ++i)
        Choose(w->stepList->Rows().back()->actionField, 17);  // Bow
    const std::vector<int> actions = RowActions(w);
    EXPECT_EQ(actions, std::vector<int>(10, 18)) << "ten steps and no empty row";
    w->Apply();
    EXPECT_EQ(services.macros[0].actions.size(), 10u);
    // Removing one of ten full rows brings the empty row back.
    Choose(w->stepList->Rows()[4]->actionField, 21);
    // Nine steps and the empty row also make ten, so the size alone would not show the removal;
    // the 0 in the last row does.
    EXPECT_EQ(RowActions(w).size(), 10u);
    EXPECT_EQ(RowActions(w).back(), 0);
}

TEST_F(ClientCfgTest, WithoutAMacroThePageIsEmptyAndChoosingChangesNoRecord) {
    CClientCfgGump* w = Open();
    EXPECT_EQ(w->CurrentMacro(), -1);
    EXPECT_EQ(w->keyField->Text(), "");
    // The sum is 0 when all three switches are off.
    EXPECT_EQ(w->ctrlToggle->state + w->altToggle->state + w->shiftToggle->state, 0);
    ASSERT_EQ(RowActions(w), std::vector<int>{0});
    Choose(w->stepList->Rows()[0]->actionField, 0);  // Say
    EXPECT_TRUE(w->WorkingMacros().empty());
    // The row takes the choice and a new empty row follows, though there is no macro record to
    // hold it.
    EXPECT_EQ(RowActions(w), (std::vector<int>{1, 0}));
}

TEST_F(ClientCfgTest, DeletingMacrosMovesTheCurrentOneOnAndAddingAppends) {
    services.macros = {MacroOfSteps(1), MacroOfSteps(2)};
    CClientCfgGump* w = Open();
    w->DeleteMacro();
    ASSERT_EQ(w->WorkingMacros().size(), 1u);
    EXPECT_EQ(w->CurrentMacro(), 0);
    // The macros were built with one and two steps, so the step count tells which one is left.
    EXPECT_EQ(w->WorkingMacros()[0].actions.size(), 2u) << "the next became first and current";
    w->DeleteMacro();
    EXPECT_EQ(w->CurrentMacro(), -1) << "deleting the only macro leaves none current";
    w->AddMacro();
    w->AddMacro();
    EXPECT_EQ(w->WorkingMacros().size(), 2u);
    EXPECT_EQ(w->CurrentMacro(), 1);
    w->PreviousMacro();
    EXPECT_EQ(w->CurrentMacro(), 0);
    // Already at the first macro, so a further step back stays at 0 and does not wrap round to the
    // last.
    w->PreviousMacro();
    EXPECT_EQ(w->CurrentMacro(), 0);
    EXPECT_EQ(services.macros.size(), 2u) << "the client's list changes only on Apply";
}

TEST_F(ClientCfgTest, TheKeyFieldShowsTheCapturedKeysNameNotTypedText) {
    services.macros = {MacroOfSteps(1)};
    CClientCfgGump* w = Open();
    EXPECT_EQ(w->keyField->Text(), "F1");
    EXPECT_EQ(w->ctrlToggle->state, 1);
    EXPECT_FALSE(w->CaptureKey(platform::kVkF1 + 1, 0x3C0000)) << "the field has no focus";
    // This call changes the field's art and not the focus; the focus is given separately below,
    // and CaptureKey refuses keys without it.
    w->OnFieldClicked(w->keyField);
    EXPECT_EQ(w->keyField->artId, 2444);
    Desktop().SetKeyboardFocus(w->keyField);
    // The second argument is laid out like a Windows key message: scan code 0x3C from bit 16, with
    // bit 30 marking a key that was already down. That bit is dropped, and 0x3C0000 is stored.
    EXPECT_TRUE(w->CaptureKey(platform::kVkF1 + 1, 0x3C0000 | 1u << 30));
    Desktop().TypedCharacter('q');
    EXPECT_EQ(w->keyField->Text(), "F2");
    EXPECT_EQ(w->WorkingMacros()[0].keyCode, 0x3C0000u);
    Toggle(w->shiftToggle);
    EXPECT_TRUE(w->WorkingMacros()[0].shift);
    Desktop().ClearKeyboardFocus();
    EXPECT_EQ(w->keyField->artId, 2443) << "the field's art goes back with the focus";
}

// --- Filter pages -----------------------------------------------------------------------------

TEST_F(ClientCfgTest, ALockedFilterPageAsksForThePasswordFirst) {
    services.settings.filterPWOn = true;
    services.settings.filterPassword = "Sesame";
    CClientCfgGump* w = Open();
    w->ShowFilterPage();
    EXPECT_EQ(w->page, CClientCfgGump::kUnlockPage);
    // Differs from the stored password in its first letter's case alone, so the refusal shows that
    // case counts.
    Type(w->unlockField, "sesame");
    w->UnlockFilterPage();
    EXPECT_EQ(WaitingMessage(), "Password incorrect!");
    EXPECT_EQ(w->page, CClientCfgGump::kUnlockPage);
    // Clears the notice and the window together, so the next attempt starts from a new window with
    // nothing typed.
    Desktop().DeleteAllGumps();
    w = Open();
    w->ShowFilterPage();
    Type(w->unlockField, "Sesame");
    w->UnlockFilterPage();
    EXPECT_EQ(w->page, CClientCfgGump::kFilterPage);
    w->ShowGeneralPage();
    w->ShowFilterPage();
    EXPECT_EQ(w->page, CClientCfgGump::kFilterPage) << "unlocked until the window closes";
}

TEST_F(ClientCfgTest, ANewPasswordMustBeTypedTwiceAlike) {
    services.settings.filterPassword = "old";
    CClientCfgGump* w = Open();
    w->ShowFilterPage();
    w->BeginSetFilterPassword();
    EXPECT_EQ(w->page, CClientCfgGump::kNewPasswordPage);
    Type(w->newPasswordField, "Abc");
    Type(w->verifyPasswordField, "abc");
    w->ConfirmFilterPassword();
    EXPECT_EQ(WaitingMessage(), "Passwords did not match!");
    EXPECT_EQ(w->filterPassword, "old");
    // The empty text adds no letters. The three backspaces (character 8) then remove "abc" one
    // letter at a time, so the second try starts from an empty field.
    Type(w->verifyPasswordField, "");
    Desktop().TypedCharacter(8);
    Desktop().TypedCharacter(8);
    Desktop().TypedCharacter(8);
    Type(w->verifyPasswordField, "Abc");
    w->ConfirmFilterPassword();
    EXPECT_EQ(w->filterPassword, "Abc");
    EXPECT_EQ(w->page, CClientCfgGump::kFilterPage);
    w->Okay();
    EXPECT_EQ(services.settings.filterPassword, "Abc");
}

TEST_F(ClientCfgTest, ThePictureGivesWayToTheProfanityListForGood) {
    services.settings.obsceneWords = {"drat"};
    CClientCfgGump* w = Open();
    w->ShowFilterPage();
    // A control is hidden by giving it the hidden page's number; the click on the picture swaps
    // the pages of the picture and the list.
    EXPECT_EQ(w->profanityList->page, CClientCfgGump::kHiddenPage);
    int sx = 0, sy = 0;
    ScreenOf(w, sx, sy);
    Click(sx + 100, sy + 150);
    EXPECT_EQ(w->profanityList->page, CClientCfgGump::kFilterPage);
    EXPECT_EQ(w->profanityPicture->page, CClientCfgGump::kHiddenPage);
    w->ShowGeneralPage();
    w->ShowFilterPage();
    EXPECT_EQ(w->profanityList->page, CClientCfgGump::kFilterPage);
}

TEST_F(ClientCfgTest, AFullIgnoreListKeepsItsLastPlayerWhoCanBeDeleted) {
    // Nineteen players and the "(new)" row make twenty, the most the list holds.
    for (int i = 0; i < 19; ++i)
        services.settings.ignoreList.push_back({"P" + std::to_string(i), u32(100 + i)});
    CClientCfgGump* w = Open();
    ASSERT_EQ(w->ignoreList->Count(), 20);
    // The "(new)" row, made a player by pointing, is the list's last row: no spare follows.
    CInputControlGump* last = w->ignoreList->RowField(19);
    // Serial and name are set by hand and the list is then notified, which stands in for pointing
    // at a player.
    last->number = 0x555;
    last->SetText("Zed");
    w->ignoreList->OnControlChanged(last);
    EXPECT_EQ(w->ignoreList->Count(), 20);
    w->Apply();
    ASSERT_EQ(services.settings.ignoreList.size(), 20u) << "a full list has no spare row to drop";
    EXPECT_EQ(services.settings.ignoreList.back().name, "Zed");
    EXPECT_EQ(services.settings.ignoreList.back().serial, 0x555u);
    // The last row is a real player: Delete takes it, and the spare row comes back.
    int sx = 0, sy = 0;
    w->ShowFilterPage();
    // The click below needs the row in view, so the list is scrolled first; its screen position is
    // taken afterwards because scrolling moves the row.
    while (!last->visible)
        w->ignoreList->ScrollDown();
    ScreenOf(last, sx, sy);
    Click(sx + 3, sy + 3);
    // 46 is the virtual key code of Delete.
    w->ignoreList->OnKey(0xE000 + 46);
    // Nineteen players and the returned spare row make twenty again, so the last row's text has to
    // show that the player went.
    ASSERT_EQ(w->ignoreList->Count(), 20);
    EXPECT_EQ(w->ignoreList->Rows().back().text, "(new)");
    w->Apply();
    EXPECT_EQ(services.settings.ignoreList.size(), 19u);
}


// The window trace follows the window when a player draws it by its stone (and only then):
// a plain click there leaves no line.
TEST_F(ClientCfgTest, ADrawnWindowWritesWhereItWasLetGo) {
    // The process id keeps test runs at the same time from sharing one file.
    const std::string path =
        ::testing::TempDir() + "zq_options_trace_" + std::to_string(getpid()) + ".txt";
    std::filesystem::remove(path);
    CClientCfgGump* w = Open();
    const int x0 = w->x, y0 = w->y, gx = x0 + 20, gy = y0 + 150;
    // The press must land on the window itself, because a child under the point would take it and
    // the window would not be drawn along.
    ASSERT_EQ(TheGumpDesktop().GumpAt(gx, gy, nullptr, false), w) << "the stone is the window's own";
    {
        // The trace variable is set for this block alone, so the window's opening and anything
        // after the block are outside the trace.
        ScopedEnv trace("ZQ_WINDOW_TRACE", path.c_str());
        Click(gx, gy);
        TheCursorManager().OnLeftDown(gx, gy);
        // Two moves of 40 pixels make up one drag, which ends 80 below the start with x unchanged.
        Tick(gx, gy + 40);
        Tick(gx, gy + 80);
        TheCursorManager().OnLeftUp(gx, gy + 80);
    }
    EXPECT_EQ(w->y, y0 + 80);
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Comparing the whole file proves two things at once: the plain click wrote nothing, and the
    // drag wrote one line with its final place and not one for each move.
    EXPECT_EQ(text, "place client cfg gump at=" + std::to_string(x0) + "," + std::to_string(y0 + 80) +
                        " size=" + std::to_string(w->width) + "," + std::to_string(w->height) +
                        "\n");
    std::filesystem::remove(path);
}

}  // namespace
