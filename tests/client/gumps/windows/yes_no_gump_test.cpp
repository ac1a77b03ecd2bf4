// The yes/no question: modal at the screen's centre, deaf to Enter, Escape and right clicks,
// and closed only by a callback of its creator; the quit question's look.
#include "client/gumps/windows/yes_no_gump.h"

#include <gtest/gtest.h>

#include "client/data/text/fonts.h"
#include "tests/client/gumps/framework/gump_fixture.h"
#include "tests/golden_frame.h"
#include "tests/tools/content_builder/built_font_and_gump_files.h"

namespace {

class YesNoGumpTest : public GumpDesktopTest {
protected:
    void SetUp() override {
        GumpDesktopTest::SetUp();
        art.Solid(2070, 200, 100, 0x5294);
        for (int id = 2071; id <= 2076; ++id)
            art.Solid(static_cast<u32>(id), 30, 14, 0x7FFF);
    }
};

TEST_F(YesNoGumpTest, TheYesNoQuestionIgnoresEnterEscapeAndRightClicks) {
    int yes = 0, no = 0;
    auto* question = Desktop().Open<CYesNoGump>(
        "Quit?", [&yes](CGump*) { ++yes; },
        [&no](CGump* g) {
            ++no;
            TheGumpDesktop().Close(g);
        },
        7);
    EXPECT_EQ(Desktop().modalGump, question);
    EXPECT_EQ(question->x, 220);
    EXPECT_EQ(question->y, 190);
    Desktop().TypedCharacter(13);
    Desktop().TypedCharacter(27);
    TheCursorManager().OnRightDown(question->x + 5, question->y + 5);
    TheCursorManager().OnRightUp(question->x + 5, question->y + 5);
    EXPECT_EQ(Desktop().head, question);
    EXPECT_EQ(TheCursorManager().Captured(), nullptr);
    Click(question->x + 100 + 3, question->y + 75 + 3);
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(Desktop().head, question);
    Click(question->x + 37 + 3, question->y + 75 + 3);
    EXPECT_EQ(no, 1);
    EXPECT_EQ(Desktop().head, nullptr);
    EXPECT_EQ(Desktop().modalGump, nullptr);
}

// The game's questions, in the game's own font, wrap inside the question's box: no line wider
// than the box and all of them above its foot.
TEST(YesNoQuestions, EveryQuestionOfTheGameFitsItsBox) {
    CFontTable fonts;
    const std::vector<u8>& bytes = BuiltFontAndGumpFiles().at("fonts.mul");
    ASSERT_TRUE(fonts.LoadBytes(bytes.data(), bytes.size()));
    for (const char* question : {CYesNoGump::kQuitQuestion, CYesNoGump::kCriminalQuestion,
                                 CYesNoGump::kNotorietyQuestion}) {
        int widest = 0, height = 0, baseline = 0;
        ASSERT_TRUE(fonts.MeasureWrappedText(CYesNoGump::kQuestionFont, question,
                                             CYesNoGump::kQuestionWidth, widest, height, baseline,
                                             0));
        EXPECT_LE(widest, CYesNoGump::kQuestionWidth) << question;
        EXPECT_LE(height, CYesNoGump::kQuestionBottom - CYesNoGump::kQuestionTop) << question;
    }
}

// The quit question as the player sees it, in the game's font on the game's art: "Quit" on a
// line of its own and "Varnok Online?" under it, where the blanks between them once joined
// "Varnok" to the first line, spread apart.
class YesNoGoldenTest : public GumpDesktopTest {
protected:
    void SetUp() override {
        GumpDesktopTest::SetUp();
        const std::vector<u8>& fonts = BuiltFontAndGumpFiles().at("fonts.mul");
        ASSERT_TRUE(GetFontTable().LoadBytes(fonts.data(), fonts.size()));
    }
    BuiltGumpArt built;
};

TEST_F(YesNoGoldenTest, TheQuitQuestion) {
    auto* question = Desktop().Open<CYesNoGump>(
        CYesNoGump::kQuitQuestion, [](CGump*) {}, [](CGump*) {}, 0);
    DrawFrame();
    std::vector<u16> shown;
    for (int y = question->y; y < question->y + question->height; ++y)
        for (int x = question->x; x < question->x + question->width; ++x)
            shown.push_back(Shown(x, y));
    EXPECT_TRUE(MatchesGolden("quit_question", shown.data(), question->width, question->height));
}

}  // namespace
