// The chat window kit: a text box's lines, scrolling and editing, and its notifications to the
// window that owns it; the frame bar's tiling.
#include <gtest/gtest.h>

#include "client/chat/chat_kit.h"
#include "client/data/pictures/gump_art.h"
#include "tests/client/chat/chat_fixture.h"

namespace {

// A kit window that notes what its parts tell it.
class RecordingOwner : public ChatKitWindow {
public:
    RecordingOwner() {
        width = pitch = 300;
        height = 200;
    }
    void OnScrollRangeChanged(int position, int range, int kind) override {
        ++rangeNotes;
        lastPosition = position;
        lastRange = range;
        lastKind = kind;
    }
    int OnTextEntered(const std::u16string& text, ChatTextBox*) override {
        entered.push_back(text);
        return 1;
    }
    void OnLineClicked(const std::u16string& text, ChatKitWindow*) override {
        clicked.push_back(text);
    }
    int rangeNotes = 0, lastPosition = 0, lastRange = 0, lastKind = -1;
    std::vector<std::u16string> entered, clicked;
};

constexpr u32 kWhite = 0x7FFF;
constexpr u32 kKeyEnd = 0xE023, kKeyHome = 0xE024, kKeyLeft = 0xE025, kKeyRight = 0xE027,
              kKeyDelete = 0xE02E;

class ChatKitTest : public ChatTest {
protected:
    ChatKitTest() { owner = TheGumpDesktop().Open<RecordingOwner>(); }
    // A box of the owner at (10, 10), `rows` rows high.
    ChatTextBox* Box(bool wrap, bool selectable, int maxLines, int rows, int kind = 7) {
        ChatTextBox* box = owner->Add<ChatTextBox>(wrap, selectable, maxLines, kind);
        box->SetRect(10, 10, 200, rows * kChatRowHeight);
        return box;
    }
    RecordingOwner* owner = nullptr;
};

TEST_F(ChatKitTest, AFullBoxDropsItsFirstLineAndKeepsShowingTheBottom) {
    ChatTextBox* box = Box(false, false, 12, 4);
    for (int i = 0; i < 12; ++i)
        box->AddLine(u"line " + std::u16string(1, char16_t(u'a' + i)), kWhite, 0, -1, -1);
    ASSERT_EQ(box->scrollRange, 12 * 18 - 4 * 18);
    EXPECT_EQ(box->scrollPosition, box->scrollRange);
    box->AddLine(u"thirteenth", kWhite, 0, -1, -1);
    EXPECT_EQ(box->LineCount(), 12);
    EXPECT_EQ(LinesOf(box).front(), u"line b");
    EXPECT_EQ(LinesOf(box).back(), u"thirteenth");
    EXPECT_EQ(box->scrollPosition, box->scrollRange);
    EXPECT_EQ(owner->lastKind, 7);
    EXPECT_EQ(owner->lastRange, box->scrollRange);

    // Scrolled to the top, a dropped line would take the position below 0: it stays at 0.
    box->ScrollTo(0);
    box->AddLine(u"fourteenth", kWhite, 0, -1, -1);
    EXPECT_EQ(box->scrollPosition, 0);
}

TEST_F(ChatKitTest, ShortContentSitsAtTheBottomAfterSetRectButFillsFromTheTopAfterClear) {
    ChatTextBox* box = Box(false, false, 10, 5);
    box->AddLine(u"one", kWhite, 0, -1, -1);
    box->AddLine(u"two", kWhite, 0, -1, -1);
    box->SetRect(10, 10, 200, 5 * 18);
    // Two rows of five: the range is negative and the box shows its bottom.
    EXPECT_EQ(box->scrollRange, 2 * 18 - 5 * 18);
    EXPECT_EQ(box->scrollPosition, box->scrollRange);

    // Steps cannot move a box whose lines do not fill it, and tell nobody.
    const int notes = owner->rangeNotes;
    box->ScrollStep(1);
    box->ScrollStep(0);
    EXPECT_EQ(box->scrollPosition, box->scrollRange);
    EXPECT_EQ(owner->rangeNotes, notes);

    box->Clear();
    EXPECT_EQ(box->scrollPosition, 0);
    EXPECT_EQ(box->scrollRange, -5 * 18);
    box->AddLine(u"again", kWhite, 0, -1, -1);
    // Position 0 is not the range: the new line is drawn at the top.
    EXPECT_EQ(box->scrollPosition, 0);
    int top = 99;
    TheCursorManager().MoveTo(20, 10 + 5);
    const ChatLine* under = box->LineAtMouse(top);
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(under->text, u"again");
    EXPECT_EQ(top, 0);

    // Clearing an empty box changes nothing and tells nobody.
    box->Clear();
    const int after = owner->rangeNotes;
    box->Clear();
    EXPECT_EQ(owner->rangeNotes, after);
}

TEST_F(ChatKitTest, AnEmptyLineTakesOneRowAndWrappedLinesTakeMore) {
    ChatTextBox* box = Box(true, false, 10, 3);
    box->AddLine(u"", kWhite, 0, -1, -1);
    EXPECT_EQ(box->LastLineHeight(), 18);
    box->AddLine(std::u16string(200, u'w'), kWhite, 0, -1, -1);
    EXPECT_GE(box->LastLineHeight(), 36);
    EXPECT_EQ(box->LastLineHeight() % 18, 0);
}

TEST_F(ChatKitTest, EditingKeysMoveTheCaretAndChangeTheLastLine) {
    ChatTextBox* box = Box(true, false, 12, 3);
    box->AddLine(u"", kWhite, 0, -1, -1);
    box->CaretToEnd();
    for (char16_t c : std::u16string(u"helo"))
        box->OnKey(c);
    struct Case {
        u32 key;
        int caret;
        const char16_t* text;
    };
    const Case cases[] = {
        {kKeyLeft, 3, u"helo"},  {u'l', 4, u"hello"},   {kKeyEnd, 5, u"hello"},
        {kKeyDelete, 5, u"hello"},  // nothing stands at the caret
        {8, 4, u"hell"},         {kKeyHome, 0, u"hell"},  {8, 0, u"hell"},  // nothing before it
        {kKeyDelete, 0, u"ell"}, {kKeyRight, 1, u"ell"},  {9, 1, u"ell"},   // Tab is ignored
        {0xE026, 0, u"ell"},     {0xE028, 3, u"ell"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        box->OnKey(c.key);
        EXPECT_EQ(box->caret, c.caret);
        EXPECT_EQ(box->GetText(), c.text);
    }
    // A unit the font has no glyph for is not taken; nor is a unit past 1023.
    box->OnKey(0x4E00);
    EXPECT_EQ(box->GetText(), u"ell");
    box->SetText(std::u16string(1023, u'a'));
    box->CaretToEnd();
    box->OnKey(u'b');
    EXPECT_EQ(box->GetText().size(), 1023u);

    // Losing the focus hides the caret.
    box->OnFocusLost();
    EXPECT_EQ(box->caret, -1);
}

TEST_F(ChatKitTest, EnterHandsTheLineToTheOwnerAndStartsANewOne) {
    ChatTextBox* history = Box(true, false, 12, 3);
    history->AddLine(u"", kWhite, 0, -1, -1);
    history->CaretToEnd();
    for (char16_t c : std::u16string(u"hi"))
        history->OnKey(c);
    history->OnKey(13);
    EXPECT_EQ(owner->entered, std::vector<std::u16string>{u"hi"});
    EXPECT_EQ(LinesOf(history), (std::vector<std::u16string>{u"hi", u""}));
    EXPECT_EQ(history->caret, 0);

    // In a box of one line the history has no room: the box is emptied.
    ChatTextBox* single = Box(true, false, 1, 1);
    single->AddLine(u"typed", kWhite, 0, -1, -1);
    single->OnKey(13);
    EXPECT_EQ(LinesOf(single), std::vector<std::u16string>{u""});
}

TEST_F(ChatKitTest, ADollarAtTheEndSubmitsTheLineAtOnce) {
    ChatTextBox* box = Box(true, false, 12, 3);
    box->AddLine(u"", kWhite, 0, -1, -1);
    box->SetText(u"/msg ");
    EXPECT_TRUE(owner->entered.empty());
    EXPECT_EQ(box->GetText(), u"/msg ");
    box->AppendText(u"Beta");
    EXPECT_EQ(box->GetText(), u"/msg Beta");
    box->SetText(u"/receive$");
    EXPECT_EQ(owner->entered, std::vector<std::u16string>{u"/receive"});
    EXPECT_EQ(LinesOf(box).back(), u"");
}

TEST_F(ChatKitTest, AListReportsTheClickedLineAndNothingOutsideItsLines) {
    ChatTextBox* list = Box(false, true, 20, 4);
    list->AddLine(u"Beta", kWhite, 0, -1, -1);
    list->AddLine(u"Gamma", kWhite, 0, -1, -1);
    list->ScrollTo(0);
    ClickOn(list, 20, 18 + 4);
    EXPECT_EQ(owner->clicked, std::vector<std::u16string>{u"Gamma"});
    ClickOn(list, 20, 3 * 18 + 4);
    EXPECT_EQ(owner->clicked.size(), 1u);
}

TEST_F(ChatKitTest, ABarTilesItsArtToItsLengthAndCutsTheLastCopy) {
    ChatBorder* bar = owner->Add<ChatBorder>();
    const int w = GumpArtWidth(chat_art::kBarHorizontal), h = GumpArtHeight(chat_art::kBarHorizontal);
    ASSERT_GT(w, 0);
    bar->Layout(false, chat_art::kBarHorizontal, 3, 4, 2 * w + 3);
    EXPECT_EQ(bar->x, 3);
    EXPECT_EQ(bar->width, 2 * w + 3);
    EXPECT_EQ(bar->height, h);
    const Bitmap16* picture = bar->Frame(0);
    ASSERT_NE(picture, nullptr);
    for (int col = 0; col < 3; ++col)
        EXPECT_EQ(picture->At(2 * w + col, 1), picture->At(col, 1));
    // A bar of art that does not exist is 0 pixels thick.
    bar->Layout(true, 9999, 0, 0, 40);
    EXPECT_EQ(bar->width, 0);
}

TEST_F(ChatKitTest, TheScrollBarsArrowsAndThumbReachTheOwner) {
    struct Owner : RecordingOwner {
        void OnScrollStep(int direction, ChatScrollBar*) override { steps.push_back(direction); }
        void OnScrollBarMoved(int position, int range, ChatScrollBar*) override {
            moved.emplace_back(position, range);
        }
        std::vector<int> steps;
        std::vector<std::pair<int, int>> moved;
    };
    auto* window = TheGumpDesktop().Open<Owner>();
    ChatScrollBar* bar = window->Add<ChatScrollBar>();
    bar->Layout(5, 5, 100);
    EXPECT_EQ(bar->width, GumpArtWidth(chat_art::kTrack));
    EXPECT_EQ(bar->down->y, 100 - bar->down->height);
    ClickOn(bar->down, 3, 3);
    ClickOn(bar->up, 3, 3);
    EXPECT_EQ(window->steps, (std::vector<int>{1, 0}));
    bar->OnSliderMoved(10, 40, bar->thumb);
    EXPECT_EQ(window->moved, (std::vector<std::pair<int, int>>{{10, 40}}));
    // The thumb runs between the arrows; a range of 0 counts as 1.
    bar->SetThumb(40, 40);
    EXPECT_EQ(bar->thumb->y, 100 - bar->down->height - bar->thumb->height);
    bar->SetThumb(0, 0);
    EXPECT_EQ(bar->thumb->y, bar->up->height);
}

}  // namespace
