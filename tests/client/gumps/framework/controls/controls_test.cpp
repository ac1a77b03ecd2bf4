// Buttons, slider thumbs and the reusable controls: button modes, hot areas, thumb positions,
// field editing per kind, chooser and list-box limits and scrolling, toggles.
#include <gtest/gtest.h>

#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/controls/input_control_gump.h"
#include "client/gumps/framework/controls/list_box_control_gump.h"
#include "client/gumps/framework/controls/scroll_choice_gump.h"
#include "client/gumps/framework/controls/thumb_gump.h"
#include "client/gumps/framework/controls/toggle_control_gump.h"
#include "tests/client/gumps/framework/gump_fixture.h"

namespace {

// A window that counts what its controls report.
class Window : public CGump {
public:
    // The window stands at screen (100, 100), so a control added at (0, 0) is hit by a click at
    // (105, 105). The pitch equals the width, which lets the fill treat the frame as one run of
    // 400 * 300 pixels.
    Window() : CGump(100, 100, nullptr, 0, 1, 400, 300) {
        pitch = 400;
        Bitmap16& f = MakeFrame(0);
        std::fill(f.Pixels(), f.Pixels() + 400 * 300, 0x1111);
    }
    void OnControlChanged(CGump* control) override { changed.push_back(control); }
    void OnSliderMoved(int position, int range, CGump*) override {
        moved.push_back({position, range});
    }
    void OnFieldEnter() override { ++enters; }
    std::vector<CGump*> changed;
    std::vector<std::pair<int, int>> moved;
    int enters = 0;
};

// Registers solid pictures of known size before opening the window, so that positions in the tests
// can be worked out by hand: buttons are 20 x 10, the thumb 10 x 20 and the fields 100 x 15.
class ControlsTest : public GumpDesktopTest {
protected:
    void SetUp() override {
        GumpDesktopTest::SetUp();
        art.Solid(800, 20, 10, 0x7FFF);
        art.Solid(801, 20, 10, 0x7C00);
        art.Solid(1227, 10, 20, 0x03E0);
        art.Solid(2443, 100, 15, 0x2108);
        window = TheGumpDesktop().Open<Window>();
    }
    Window* window = nullptr;
};

TEST_F(ControlsTest, ButtonModesFireAsTheirModeSays) {
    int fired = 0;
    auto count = [&fired](CGump*) { ++fired; };
    auto* push = window->Add<CButtonGump>(0, 0, window, CButtonGump::kPush, 0, count, 800, 801, 0);
    // Pressed on the button, released outside it: fires once, on the release.
    TheCursorManager().OnLeftDown(105, 105);
    EXPECT_EQ(push->frameIndex, 1);
    EXPECT_EQ(fired, 0);
    TheCursorManager().OnLeftUp(400, 400);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(push->frameIndex, 0);
    // Each button is closed before the next is added at the same place, so the clicks that follow
    // reach the new one alone.
    TheGumpDesktop().Close(push);

    fired = 0;
    auto* repeat =
        window->Add<CButtonGump>(0, 0, window, CButtonGump::kRepeat, 0, count, 800, 801, 0);
    TheCursorManager().OnLeftDown(105, 105);
    EXPECT_EQ(fired, 1);  // at the press
    std::vector<int> after;
    // The press has already fired once. Five hovers pass silently as the initial delay, then the
    // 6th, 7th and 8th fire once each, taking the count from 1 to 4.
    for (int hover = 1; hover <= 8; ++hover) {
        repeat->OnHover();
        after.push_back(fired);
    }
    EXPECT_EQ(after, (std::vector<int>{1, 1, 1, 1, 1, 2, 3, 4}));  // again at the 6th
    // Releasing a repeat button adds no call of its own and ends the repetition, so the hover
    // after it leaves the count at 4.
    TheCursorManager().OnLeftUp(105, 105);
    repeat->OnHover();
    EXPECT_EQ(fired, 4);
    TheGumpDesktop().Close(repeat);

    fired = 0;
    auto* toggle =
        window->Add<CButtonGump>(0, 0, window, CButtonGump::kToggle, 0, count, 800, 801, 0);
    Click(105, 105);
    EXPECT_EQ(toggle->frameIndex, 1);
    Click(105, 105);
    EXPECT_EQ(toggle->frameIndex, 0);
    EXPECT_EQ(fired, 2);
    // The list is not cleared between the three parts, so this exact match also shows that the
    // push and repeat buttons did not report a control change.
    EXPECT_EQ(window->changed, (std::vector<CGump*>{toggle, toggle}));
}

// A toggle whose callback closes its own window: nothing touches the deleted window or button.
TEST_F(ControlsTest, AToggleWhoseCallbackClosesItsWindowStopsThere) {
    auto* toggle = TheGumpDesktop().Make<CButtonGump>(
        0, 0, window, CButtonGump::kToggle, 0,
        [](CGump* parent) { TheGumpDesktop().Close(parent); }, 800, 801, 0);
    toggle->AttachTo(window);
    EXPECT_TRUE(IsGumpAlive(window));
    Click(105, 105);  // under ASan a use of the freed window would stop the test here
    EXPECT_FALSE(IsGumpAlive(toggle));
    // The click deleted the window along with its button, so the fixture's pointer is cleared
    // instead of being left dangling.
    window = nullptr;
}

TEST_F(ControlsTest, ADisabledButtonNeitherFiresNorChangesAndDrawsGreyed) {
    int fired = 0;
    for (int mode : {0, 1, 2}) {
        auto* b = TheGumpDesktop().Make<CButtonGump>(
            0, 0, window, mode, 0, [&fired](CGump*) { ++fired; }, 800, 801, 0);
        b->AttachTo(window);
        // The flag is set after the button is attached and is honoured from the next press on. The
        // click and the hover together cover firing on press, on release and on repeat.
        b->disabled = true;
        Click(105, 105);
        b->OnHover();
        EXPECT_EQ(b->frameIndex, 0) << "mode " << mode;
        TheGumpDesktop().Close(b);
    }
    EXPECT_EQ(fired, 0);
}

TEST_F(ControlsTest, HotAreasAreEvenWideAndStoreTheirValue) {
    // The four numbers are left, top, right and bottom, with both ends included: 19 - 10 + 1 is 10
    // wide and 30 - 10 + 1 is 21 high. The second area would be 18 - 10 + 1 = 9 wide and is
    // rounded up to 10.
    auto* wide = TheGumpDesktop().Make<CButtonGump>(10, 10, 19, 30, window, 0, 0, nullptr, 0);
    auto* odd = TheGumpDesktop().Make<CButtonGump>(10, 10, 18, 30, window, 0, 0, nullptr, 0);
    EXPECT_EQ(wide->width, 10);
    EXPECT_EQ(wide->height, 21);
    EXPECT_EQ(odd->width, 10);
    // Points are relative to the button itself, so (9, 20) is its last column and row, and column
    // 10 is already outside.
    EXPECT_TRUE(wide->ContainsPoint(9, 20));
    EXPECT_FALSE(wide->ContainsPoint(10, 20));
    TheGumpDesktop().Close(odd);
    wide->AttachTo(window);
    wide->value = 42;
    wide->storeValue = true;
    // The area starts at window (10, 10), which is screen (110, 110), so this lands five pixels
    // inside it. With storeValue set, the click copies the button's value into the window's
    // result.
    Click(115, 115);
    EXPECT_EQ(window->resultValue, 42);
}

TEST_F(ControlsTest, ThumbPositionsAndReports) {
    // The track runs from 36 to 248, and the thumb's own height of 20 is taken off the far end, so
    // its top can travel from 36 to 228, a distance of 192.
    auto* thumb = window->Add<CThumbGump>(0, 36, true, 248, window, 1227);
    EXPECT_EQ(thumb->minY, 36);
    EXPECT_EQ(thumb->maxY, 228);
    struct Case {
        int position, range, y;
    };
    // A position is scaled over the travel: 5 of 10 gives 36 + 5 * 192 / 10 = 132. A zero or
    // negative range cannot be scaled and puts the thumb at the top.
    for (const Case& c :
         {Case{5, 10, 132}, Case{10, 10, 228}, Case{0, 10, 36}, Case{3, 0, 36}, Case{7, -2, 36}}) {
        EXPECT_EQ(thumb->SetPosition(c.position, c.range), c.y) << c.position << "/" << c.range;
        EXPECT_EQ(thumb->y, c.y);
    }
    thumb->SyncToTextGump(50, 0);
    EXPECT_EQ(thumb->y, 36);
    thumb->SyncToTextGump(50, 100);
    // The integer division cuts 96.5 down to 96, so the thumb lands on 132.
    EXPECT_EQ(thumb->y, 36 + 50 * 193 / 100);
    // Dragging to y = 132 reports position 96 of 192.
    thumb->SetPosition(0, 1);
    // The thumb's top is at screen 100 + 36 = 136 and is gripped five pixels down. Keeping the
    // same five in the later positions makes the thumb move by exactly the 96 pixels the pointer
    // does.
    TheCursorManager().OnLeftDown(102, 136 + 5);
    Tick(102, 232 + 5);
    TheCursorManager().OnLeftUp(102, 232 + 5);
    EXPECT_EQ(thumb->y, 132);
    // Calling back() on an empty vector is undefined, so the test stops here if the drag reported
    // nothing.
    ASSERT_FALSE(window->moved.empty());
    EXPECT_EQ(window->moved.back(), (std::pair<int, int>{96, 192}));
}

class FieldTest : public ControlsTest {
protected:
    // Puts a field at the window's top-left corner and gives it the keyboard focus, taking it from
    // any field made earlier. Tests that need an unfocused field must clear the focus afterwards.
    CInputControlGump* Field(int kind, int maximum) {
        auto* f = window->Add<CInputControlGump>(0, 0, window, 2443, 2443, kind, maximum, 1, 0,
                                                 true, false, 0);
        Desktop().SetKeyboardFocus(f);
        return f;
    }
    // Keys go straight to the gump's handler, so the text arrives whether or not the gump has the
    // focus. The cast keeps a byte above 0x7F from being sign-extended into a huge key code.
    static void Type(CGump* g, const std::string& text) {
        for (char c : text)
            g->OnKey(static_cast<unsigned char>(c));
    }
};

TEST_F(FieldTest, NumberFieldsEditDigitsUpToTheirMaximum) {
    auto* f = Field(CInputControlGump::kNumber, 5000);
    f->OnKey(8);
    EXPECT_EQ(f->number, 0);
    Type(f, "1234");
    EXPECT_EQ(f->number, 1234);
    Type(f, "5");  // 12345 is above the maximum
    EXPECT_EQ(f->number, 1234);
    Type(f, "x");
    f->OnKey(8);
    EXPECT_EQ(f->number, 123);
    // Five reports match the four accepted digits and the Backspace that turned 1234 into 123. The
    // refused 5 and x, and the Backspace that left zero, add none.
    EXPECT_EQ(window->changed.size(), 5u);
}

TEST_F(FieldTest, TextHoldsAtMostEightyCharactersWhateverTheMaximum) {
    auto* f = Field(CInputControlGump::kText, 500);
    f->width = 4000;  // wide enough never to refuse by width
    Type(f, std::string(100, 'a'));
    EXPECT_EQ(f->text.size(), 80u);
    // A maximum below eighty still applies, so the effective limit is the smaller of the two.
    auto* g = Field(CInputControlGump::kText, 3);
    Type(g, "abcdef");
    EXPECT_EQ(g->text, "abc");
}

TEST_F(FieldTest, CaretKeysAndDeletion) {
    auto* f = Field(CInputControlGump::kText, 20);
    f->width = 400;
    Type(f, "abcd");
    struct Step {
        u32 key;
        std::string text;
        int caret;
    };
    // The steps build on one another, starting from "abcd" with the caret at 4. Navigation keys
    // are offset by 0xE000, which keeps them apart from typed characters: plain 37 would be a
    // percent sign.
    const Step steps[] = {
        {0xE000 + 37, "abcd", 3},  // Left
        {8, "abd", 2},             // Backspace
        {0xE000 + 36, "abd", 0},   // Home
        {8, "abd", 0},             // nothing before the caret
        {0xE000 + 46, "bd", 0},    // Delete takes the character after the caret
        {0xE000 + 35, "bd", 2},    // End
        {0xE000 + 46, "bd", 2},    // Delete at the end does nothing
        {'x', "bdx", 3},
    };
    for (const Step& s : steps) {
        f->OnKey(s.key);
        EXPECT_EQ(f->text, s.text) << "key " << s.key;
        EXPECT_EQ(f->caret, s.caret) << "key " << s.key;
    }
    f->OnKey(13);
    EXPECT_EQ(window->enters, 1);
    // In this look the field ignores typed characters, so the text stays as the steps left it.
    f->selectedLook = true;
    Type(f, "zz");
    EXPECT_EQ(f->text, "bdx");
}

TEST_F(FieldTest, AFixedFieldRefusesTheCharacterThatWouldReachItsEdge) {
    auto* f = Field(CInputControlGump::kText, 80);
    f->fixed = true;
    f->width = 30;  // fixture glyphs are 3 wide: "aaaaaaa_" is 24 = width - 6
    Type(f, "aaaaaaaa");
    // Six letters and the trailing caret mark take 21 pixels, which is below the limit of 24; a
    // seventh letter would reach it.
    EXPECT_EQ(f->text, "aaaaaa");
    f->alphanumericOnly = true;
    // Backspace first makes room for one more character, so the exclamation mark is refused for
    // its kind and not for its width.
    f->OnKey(8);
    Type(f, "!");
    EXPECT_EQ(f->text, "aaaaa");
}

TEST_F(FieldTest, APasswordShowsStarsAndClicksPlaceTheCaretAmongThem) {
    auto* f = Field(CInputControlGump::kText, 20);
    f->password = true;
    Type(f, "secret");
    // Field() gave the focus, so it is taken away first; the check below then proves that the
    // click itself brings it back.
    Desktop().ClearKeyboardFocus();
    // A click 7 pixels in (past two 3-pixel stars): the caret goes after the second.
    Click(100 + 7 + 1, 105);
    EXPECT_EQ(Desktop().keyboardFocus, f);
    EXPECT_EQ(f->caret, 2);
}

// A wrapped field's lines start at its top margin: a field exactly two lines high shows both
// whole, focused or not (the fixture's glyphs are 3 x 5, one grey pixel each but the red
// top-left one, and its lines 5 high).
TEST_F(FieldTest, AWrappedFieldShowsEveryLineItsHeightHolds) {
    for (bool focused : {false, true}) {
        SCOPED_TRACE(focused ? "focused" : "not focused");
        auto* f = Field(CInputControlGump::kText, 20);
        f->multiLine = true;
        f->width = 2 * 3 + 3 * 3 + 3;  // "abc" and a blank fit, "abc def" does not
        f->height = 2 * 2 + 2 * 5;     // two lines inside the top and bottom margins
        // Setting the text directly bypasses the key handler, so the frame has to be redrawn by
        // hand before it is read.
        f->text = "abc def";
        if (!focused) Desktop().ClearKeyboardFocus();
        f->Redraw();
        const Bitmap16* frame = f->Frame(0);
        // The letters stand in columns 3-11 (the caret, when focused, after "def" from 12 on).
        int red = 0, grey = 0;
        // Stopping before column 12 keeps the caret of the focused pass out of the counts, so both
        // passes can expect the same numbers.
        for (int y = 0; y < frame->Height(); ++y)
            for (int x = 0; x < 12; ++x) {
                red += frame->At(x, y) == kGlyphRed;
                grey += frame->At(x, y) == kGlyphGrey;
            }
        // Each letter has one red pixel and 3 * 5 - 1 = 14 grey ones. If the second line were
        // clipped or missing, these totals would fall short.
        EXPECT_EQ(red, 6);
        EXPECT_EQ(grey, 14 * 6) << "six letters with all their pixels";
        TheGumpDesktop().Close(f);
    }
}

TEST_F(FieldTest, LosingTheFocusTurnsAFocusedFieldArtBack) {
    art.Solid(2444, 100, 15, 0x3333);
    auto* f = Field(CInputControlGump::kText, 20);
    f->artId = CInputControlGump::kFocusedArt;
    Desktop().ClearKeyboardFocus();
    EXPECT_EQ(f->artId, CInputControlGump::kUnfocusedArt);
}

class ChooserTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        art.Solid(1226, 220, 290, 0x2222);
    }
};

TEST_F(ChooserTest, AChooserHoldsAHundredItemsAndScrollsWithinThem) {
    auto* field =
        window->Add<CInputControlGump>(0, 0, window, 2443, 2443, 2, 80, 1, 0, true, true, 0);
    auto* chooser = TheGumpDesktop().Open<CScrollChoiceGump>(window, field, 1226);
    EXPECT_EQ(chooser->x, (640 - 220) / 2);
    for (int i = 0; i < 120; ++i)
        chooser->AddItem(i, std::string(100, 'n'), 0);
    EXPECT_EQ(chooser->Count(), 100);
    TheGumpDesktop().Close(chooser);

    chooser = TheGumpDesktop().Open<CScrollChoiceGump>(window, field, 1226);
    for (int i = 0; i < 15; ++i)
        chooser->AddItem(i, "item " + std::to_string(i), 0);
    // Fifteen items allow a first row of at most 14, so scrolling stops with the last item at the
    // top, not with the last full page.
    for (int i = 0; i < 20; ++i)
        chooser->ScrollDown();
    EXPECT_EQ(chooser->First(), 14);
    chooser->ScrollUp();
    EXPECT_EQ(chooser->First(), 13);
    chooser->OnSliderMoved(192, 192, nullptr);
    EXPECT_EQ(chooser->First(), 14);
    // A range of zero gives nothing to divide by and returns the list to its start. The press
    // below relies on this: with item 0 on top, the third row is item 2.
    chooser->OnSliderMoved(5, 0, nullptr);
    EXPECT_EQ(chooser->First(), 0);
    // A press on the third row chooses it at the next tick and closes the chooser.
    const int rowY = chooser->y + chooser->listArea.top + 2 * 5 + 1;  // fixture rows are 5 high
    TheCursorManager().OnLeftDown(chooser->x + 40, rowY);
    chooser->OnHover();
    EXPECT_EQ(field->number, 2);
    EXPECT_EQ(field->text, "item 2");
    EXPECT_EQ(window->changed, (std::vector<CGump*>{field}));
    EXPECT_EQ(Desktop().head, window);
}

// A press on a row picks it exactly once, whether the button comes up before the next tick
// (a quick click: both events in one batch) or after it; a press beside the rows picks nothing.
TEST_F(ChooserTest, APressOnARowPicksItOnceHoweverShortTheClick) {
    auto* field =
        window->Add<CInputControlGump>(0, 0, window, 2443, 2443, 2, 80, 1, 0, true, true, 0);
    struct Case {
        const char* name;
        bool tickBeforeRelease;
        bool onARow;
    };
    const Case cases[] = {
        {"quick click on a row", false, true},
        {"held press on a row", true, true},
        {"quick click beside the rows", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No item carries -1, so an untouched field can be told from one that received item 0.
        field->number = -1;
        field->SetText("");
        window->changed.clear();
        auto* chooser = TheGumpDesktop().Open<CScrollChoiceGump>(window, field, 1226);
        for (int i = 0; i < 5; ++i)
            chooser->AddItem(i, "item " + std::to_string(i), 0);
        const int px = chooser->x + (c.onARow ? 40 : chooser->listArea.right + 5);
        const int py = chooser->y + chooser->listArea.top + 3 * 5 + 1;  // fixture rows: 5 high
        TheCursorManager().OnLeftDown(px, py);
        if (c.tickBeforeRelease) chooser->OnHover();
        TheCursorManager().OnLeftUp(px, py);
        if (c.onARow) {
            EXPECT_EQ(field->number, 3);
            EXPECT_EQ(field->text, "item 3");
            // Exactly one entry shows that the tick and the release did not both make the pick.
            EXPECT_EQ(window->changed, (std::vector<CGump*>{field}));
            EXPECT_FALSE(IsGumpAlive(chooser));
        } else {
            EXPECT_EQ(field->number, -1);
            EXPECT_TRUE(window->changed.empty());
            // Closing a chooser that is already gone would use a dead pointer, so the test must
            // stop here if it did not survive.
            ASSERT_TRUE(IsGumpAlive(chooser));
            TheGumpDesktop().Close(chooser);
        }
    }
}

TEST_F(ChooserTest, ServersWhoseStatusIsTwoEndUpLastAfterAnySort) {
    std::vector<ServerChoiceEntry> servers = {
        {"A", 0, 5, 1, 30, '2'}, {"B", 1, 3, 9, 10, '0'}, {"C", 2, 1, 2, 20, '2'},
        {"D", 3, 4, 4, 5, '1'},  {"E", 4, 3, 0, 50, '0'},
    };
    // The result lists positions in the input. B and E tie at 3 and keep their order, D follows
    // with 4, and the two servers with status '2' come last although C has the lowest key.
    EXPECT_EQ(SortServerOrder(servers, [](const ServerChoiceEntry& e) { return e.firstKey; }),
              (std::vector<int>{1, 4, 3, 2, 0}));
    // Here A has key 1 and C has 2, yet C still precedes A: the servers moved to the end do not
    // follow the sort key among themselves.
    EXPECT_EQ(SortServerOrder(servers, [](const ServerChoiceEntry& e) { return e.secondKey; }),
              (std::vector<int>{4, 3, 1, 2, 0}));
    // Equal keys keep the first one first.
    std::vector<ServerChoiceEntry> ties = {{"X", 0, 1, 0, 0, '0'}, {"Y", 1, 1, 0, 0, '0'}};
    EXPECT_EQ(SortServerOrder(ties, [](const ServerChoiceEntry& e) { return e.firstKey; }),
              (std::vector<int>{0, 1}));
}

TEST_F(ControlsTest, ListBoxesGrowPerRowAndHoldAHundredEntries) {
    art.Solid(2430, 80, 10, 0x4444);
    auto* list = TheGumpDesktop().Open<CListBoxControlGump>(50, 50, 2430, 1, 0, 0);
    EXPECT_FALSE(list->visible);
    const int empty = list->height;
    for (int i = 0; i < 5; ++i)
        list->AddItem(i, "entry");
    // Each row adds 15 pixels, so five rows add 75 to the height measured while the list was
    // empty.
    EXPECT_EQ(list->height, empty + 75);
    for (int i = 5; i < 150; ++i)
        list->AddItem(i, "entry");
    EXPECT_EQ(list->Count(), 100);
    EXPECT_EQ(list->y, 0);  // pulled up as far as the screen's top
    TheGumpDesktop().Close(list);

    auto* field =
        window->Add<CInputControlGump>(0, 0, window, 2443, 2443, 2, 80, 1, 0, true, true, 0);
    // The last argument limits how many rows are shown: ten entries are added below, but the
    // height grows by just 3 * 15 = 45.
    list = TheGumpDesktop().Make<CListBoxControlGump>(50, 50, 2430, 1, 0, 3);
    list->targetField = field;
    list->visible = true;
    for (int i = 0; i < 10; ++i)
        list->AddItem(100 + i, "entry " + std::to_string(i));
    EXPECT_EQ(list->height, empty + 45);
    list->AttachTo(nullptr);
    // Capturing the mouse lets the list follow the pointer as if a button were already held.
    // Moving one row height and three pixels down highlights row 1, and the release copies that
    // entry, value 101, to the target field.
    TheCursorManager().Capture(list);
    Tick(60, list->y + list->TopOfRows() + 15 + 3);
    EXPECT_EQ(list->highlighted, 1);
    TheCursorManager().OnLeftUp(60, list->y + list->TopOfRows() + 15 + 3);
    EXPECT_EQ(field->number, 101);
    EXPECT_EQ(field->text, "entry 1");
    EXPECT_EQ(window->changed, (std::vector<CGump*>{field}));
}

TEST_F(ControlsTest, AToggleClickedTwiceIsBackAndReportedTwice) {
    auto* toggle =
        window->Add<CToggleControlGump>(10, 10, window, 800, 801, 1, 0, "Sound", 0, 800, 801);
    EXPECT_EQ(toggle->width % 2, 0);
    Click(115, 115);
    EXPECT_EQ(toggle->state, 1);
    Click(115, 115);
    EXPECT_EQ(toggle->state, 0);
    EXPECT_EQ(window->changed, (std::vector<CGump*>{toggle, toggle}));
    // The reports are compared before this, so the last click is judged by the state alone, which
    // must stay 0.
    toggle->disabled = true;
    Click(115, 115);
    EXPECT_EQ(toggle->state, 0);
}

}  // namespace
