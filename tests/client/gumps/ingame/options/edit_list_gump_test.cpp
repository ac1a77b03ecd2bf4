// The options window's edit lists: where rows are laid out and how far they move, the spare
// row, the row limit, removing an emptied row with the focus going up, the values variant's
// Delete and "(new)" row, the scroll buttons, and the filled-rows picture.
#include "client/gumps/ingame/options/edit_list_gump.h"

#include <gtest/gtest.h>

#include "client/data/pictures/gump_art.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/controls/input_control_gump.h"
#include "tests/client/gumps/ingame/options/options_window_fixture.h"

namespace {

constexpr u32 kKeyDelete = 0xE000 + 46;

class EditListTest : public OptionsWindowTest {
protected:
    // A plain list at the top level over a parent that counts what it hears.
    CEditListGump* Plain(int rowLimit, const std::vector<std::string>& words) {
        CEditListGump* l = owner->Add<CEditListGump>(10, 10, 2431, rowLimit, 29);
        for (const std::string& w : words)
            l->AddEntry(w, 0);
        l->AddEntry("", 0);
        return l;
    }
    void SetUp() override {
        OptionsWindowTest::SetUp();
        owner = MakeFilledGump(100, 100, 300, 200, 0x1111);
    }
    static std::vector<int> RowYs(const CEditListGump* l) {
        std::vector<int> ys;
        for (int i = 0; i < l->Count(); ++i)
            ys.push_back(l->RowField(i)->y);
        return ys;
    }
    CGump* owner = nullptr;
};

TEST_F(EditListTest, RowsAreLaidOutSeventeenApartWithThreeSetLower) {
    CEditListGump* l = Plain(20, {"a", "b", "c", "d", "e"});
    // The sixth row (88) no longer fits the 96-pixel list and is hidden.
    EXPECT_EQ(RowYs(l), (std::vector<int>{3, 20, 38, 55, 73, 88}));
    std::vector<bool> shown;
    for (int i = 0; i < l->Count(); ++i)
        shown.push_back(l->RowField(i)->visible);
    EXPECT_EQ(shown, (std::vector<bool>{true, true, true, true, true, false}));
    // Rows move by the pitch picture's height + 1.
    EXPECT_EQ(GumpArtHeight(5031) + 1, 17);
}

TEST_F(EditListTest, TheRowLimitCountsTheSpareRowAndAFullListHasNone) {
    CEditListGump* l = Plain(3, {"one", "two"});
    ASSERT_EQ(l->Count(), 3);
    l->AddEntry("four", 0);
    EXPECT_EQ(l->Count(), 3) << "beyond the limit nothing is added";
    // Typing into the spare row of a full list makes it an entry with no spare after it:
    // the owner stores all three rows.
    Type(l->RowField(2), "x");
    EXPECT_EQ(l->Count(), 3);
    EXPECT_EQ(l->StoredRows().size(), 3u);
}

TEST_F(EditListTest, TypingIntoTheSpareRowAppendsANewSpareRow) {
    for (bool values : {false, true}) {
        SCOPED_TRACE(values ? "values" : "plain");
        CEditListGump* l = values ? owner->Add<CEditListGump>(10, 10, 2433, 20)
                                  : owner->Add<CEditListGump>(10, 10, 2431, 20, 29);
        l->AddEntry(values ? CEditListGump::kNewRow : "", 0);
        // Clicked, then typed into, as a player does.
        int sx = 0, sy = 0;
        ScreenOf(l->RowField(0), sx, sy);
        Click(sx + 3, sy + 3);
        Desktop().TypedCharacter('w');
        if (values) {
            EXPECT_EQ(l->Count(), 1) << "a values row is not typed into";
            EXPECT_EQ(l->RowField(0)->Text(), "(new)");
        } else {
            ASSERT_EQ(l->Count(), 2);
            EXPECT_EQ(l->RowField(0)->Text(), "w");
            EXPECT_EQ(l->RowField(1)->Text(), "");
            EXPECT_EQ(l->RowField(1)->y, 20);
        }
        Desktop().Close(l);
    }
}

TEST_F(EditListTest, EmptyingAMiddleRowRemovesItAndTheFocusGoesToTheEndOfTheRowAbove) {
    CEditListGump* l = Plain(20, {"alpha", "be", "gamma"});
    CInputControlGump* above = l->RowField(0);
    Type(l->RowField(1), "");
    TheGumpDesktop().TypedCharacter(8);
    TheGumpDesktop().TypedCharacter(8);
    ASSERT_EQ(l->Count(), 3);
    EXPECT_EQ(l->RowField(1)->Text(), "gamma");
    // Laid out at 38 and 55, the rows below move up by the pitch of 17.
    EXPECT_EQ(RowYs(l), (std::vector<int>{3, 21, 38}));
    EXPECT_EQ(Desktop().keyboardFocus, above);
    EXPECT_EQ(above->caret, 5);
    // The first row emptied sends the focus to the row below it.
    Type(l->RowField(0), "");
    for (int i = 0; i < 5; ++i)
        TheGumpDesktop().TypedCharacter(8);
    EXPECT_EQ(l->RowField(0)->Text(), "gamma");
    EXPECT_EQ(Desktop().keyboardFocus, l->RowField(0));
}

TEST_F(EditListTest, DeleteRemovesTheHighlightedValuesRowButNeverTheNewRow) {
    CEditListGump* l = owner->Add<CEditListGump>(10, 10, 2433, 20);
    l->AddEntry("Ana", 0x101);
    l->AddEntry("Bo", 0x102);
    l->AddEntry(CEditListGump::kNewRow, 0);
    int sx = 0, sy = 0;
    ScreenOf(l->RowField(0), sx, sy);
    Click(sx + 4, sy + 4);
    EXPECT_EQ(l->RowField(0)->hue, CEditListGump::kHighlightHue);
    EXPECT_EQ(l->RowField(1)->hue, CEditListGump::kTextHue);
    EXPECT_EQ(Desktop().keyboardFocus, l) << "a values row leaves the focus with its list";
    Desktop().TypedCharacter('z');
    EXPECT_EQ(l->RowField(0)->Text(), "Ana");
    l->OnKey(kKeyDelete);
    ASSERT_EQ(l->Count(), 2);
    EXPECT_EQ(l->RowField(0)->Text(), "Bo");
    EXPECT_EQ(l->Rows()[0].value, 0x102u);
    ScreenOf(l->RowField(1), sx, sy);
    Click(sx + 4, sy + 4);
    l->OnKey(kKeyDelete);
    EXPECT_EQ(l->Count(), 2) << "the (new) row stays";
    // Losing the focus takes the highlight away and gives the row its colour back.
    Desktop().ClearKeyboardFocus();
    for (int i = 0; i < l->Count(); ++i)
        EXPECT_EQ(l->RowField(i)->hue, CEditListGump::kTextHue) << i;
}

// A clicked row takes the highlight and keeps it while the focus stays in the list: in a plain
// list the row holds the focus (it takes it through the list), and Tab to the next row keeps it;
// in a values list the list holds the focus. Another window taking the focus ends it.
TEST_F(EditListTest, AClickedRowKeepsTheHighlightWhileTheFocusStaysInTheList) {
    for (bool values : {false, true}) {
        SCOPED_TRACE(values ? "values" : "plain");
        CEditListGump* l = values ? owner->Add<CEditListGump>(10, 10, 2433, 20)
                                  : owner->Add<CEditListGump>(10, 10, 2431, 20, 29);
        for (const char* text : {"aa", "bb", "cc"})
            l->AddEntry(text, values ? 0x101u : 0u);
        l->AddEntry(values ? CEditListGump::kNewRow : "", 0);
        auto hues = [&] {
            std::vector<int> out;
            for (int i = 0; i < l->Count(); ++i)
                out.push_back(l->RowField(i)->hue);
            return out;
        };
        constexpr int kLit = CEditListGump::kHighlightHue, kText = CEditListGump::kTextHue;
        for (int row : {0, 1}) {
            int sx = 0, sy = 0;
            ScreenOf(l->RowField(row), sx, sy);
            Click(sx + 4, sy + 4);
        }
        EXPECT_EQ(hues(), (std::vector<int>{kText, kLit, kText, kText})) << "aa, then bb";
        EXPECT_EQ(Desktop().keyboardFocus, values ? static_cast<CGump*>(l) : l->RowField(1));
        if (!values) {
            Desktop().TypedCharacter(9);
            EXPECT_EQ(Desktop().keyboardFocus, l->RowField(2));
            EXPECT_EQ(hues(), (std::vector<int>{kText, kLit, kText, kText})) << "after Tab";
        }
        Desktop().SetKeyboardFocus(owner);
        EXPECT_EQ(hues(), (std::vector<int>{kText, kText, kText, kText})) << "focus elsewhere";
        Desktop().ClearKeyboardFocus();
        Desktop().Close(l);
    }
}

TEST_F(EditListTest, TheScrollButtonsFollowTheFirstRowInView) {
    CEditListGump* l = Plain(20, {});
    EXPECT_FALSE(l->upButton->visible);
    EXPECT_FALSE(l->downButton->visible) << "one row: nothing to scroll";
    l->AddEntry("x", 0);
    EXPECT_TRUE(l->downButton->visible) << "shown once a second row exists";
    for (const char* w : {"c", "d", "e", "f"})
        l->AddEntry(w, 0);
    l->ScrollDown();
    EXPECT_EQ(l->FirstVisibleIndex(), 1);
    EXPECT_TRUE(l->upButton->visible);
    EXPECT_EQ(l->RowField(0)->y, -14);
    EXPECT_FALSE(l->RowField(0)->visible);
    EXPECT_TRUE(l->RowField(5)->visible) << "88 - 17 = 71 now fits";
    l->ScrollUp();
    EXPECT_EQ(l->FirstVisibleIndex(), 0);
    EXPECT_FALSE(l->upButton->visible) << "hidden whenever the first row is in view";
    EXPECT_EQ(RowYs(l)[0], 3);
    // Tab from a row whose next row is out of view scrolls it in.
    Desktop().SetKeyboardFocus(l->RowField(4));
    l->OnFieldTab();
    EXPECT_EQ(Desktop().keyboardFocus, l->RowField(5));
    EXPECT_EQ(l->FirstVisibleIndex(), 1);
}

TEST_F(EditListTest, TheFilledRowsPictureCoversTheRowsInViewAndNothingOfAnEmptyList) {
    CEditListGump* l = owner->Add<CEditListGump>(10, 10, 2431, 20, 29);
    const u16 empty = l->Frame(0)->At(20, 10);
    EXPECT_EQ(empty, GetGumpArtPixel(2431, 20, 10));
    l->AddEntry("", 0);
    // One row: the filled picture down to 17 + 9 = 26.
    EXPECT_EQ(l->Frame(0)->At(20, 10), GetGumpArtPixel(2432, 20, 10));
    EXPECT_EQ(l->Frame(0)->At(20, 40), GetGumpArtPixel(2431, 20, 40));
}

}  // namespace
