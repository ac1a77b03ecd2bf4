// The typing line: its size and place at the bottom-left corner, the frame rate before the
// text, and its life beside the other windows.
#include "client/gumps/ingame/player/input_gump.h"

#include <gtest/gtest.h>

#include "tests/client/gumps/ingame/world/bark_fixture.h"

namespace {

using InputGumpTest = BarkFixture;

// Measures with the font the tests pass to SetText, so the expected widths hold whatever the glyph
// sizes are.
int TextWidth(const std::string& text) {
    int w = 0, h = 0, baseline = 0;
    GetFontTable().MeasureText(3, text, w, h, baseline);
    return w;
}

TEST_F(InputGumpTest, TheLineSitsOnTheBottomEdgeAtItsTextsSize) {
    CInputGump& line = TheTypingLine();
    struct Case {
        std::string text;
        int width;
    } cases[] = {
        {"hello_", TextWidth("hello_")},
        {"Emote: waves_", TextWidth("Emote: waves_")},
        // An empty line is two pixels wide and at least one high.
        {"", 2},
    };
    for (const Case& c : cases) {
        line.SetText(c.text, 0, 3);
        EXPECT_EQ(line.width, c.width) << c.text;
        EXPECT_GE(line.height, 1);
        EXPECT_EQ(line.x, 0);
        // The line's y has to follow its height, or a taller text would leave the bottom edge.
        EXPECT_EQ(line.y + line.height, kScreenHeight);
        EXPECT_EQ(line.pitch, line.width);
    }
    // A missing font keeps the last size.
    line.SetText("hello", 0, 3);
    const int w = line.width;
    // kSlots is one past the last font slot, so no font can be there.
    line.SetText("a much longer text", 0, CFontTable::kSlots);
    EXPECT_EQ(line.width, w);
}

TEST_F(InputGumpTest, TheFrameCounterLeadsTheText) {
    ClientSettings settings;
    settings.options.frameCounter = true;
    EditClientSettings() = settings;
    CInputGump& line = TheTypingLine();
    // This first call sets the time from which the next one counts its step.
    line.SetText("hi", 0, 3);
    struct Case {
        u32 step;
        std::string shown;
    } cases[] = {
        {20, " 50 fps hi"},
        {0, "  0 fps hi"},
        {1000, "  1 fps hi"},
        {1, "1000 fps hi"},
    };
    // The rate is 1000 divided by the milliseconds since the last SetText, padded to three places:
    // 20 gives " 50" and 1 gives "1000", which widens the line. A step of 0 shows 0 instead of
    // dividing by it. The check compares widths, not the characters.
    for (const Case& c : cases) {
        Clock().Advance(c.step);
        line.SetText("hi", 0, 3);
        EXPECT_EQ(line.width, TextWidth(c.shown)) << c.shown;
    }
}

TEST_F(InputGumpTest, OneLineStaysInFrontAndOutlivesTheOtherWindows) {
    CInputGump& line = TheTypingLine();
    ShowSystemMessage(0, 3, "over it");
    // The message must really be in front first, or the next check would prove nothing about
    // SetText raising the line.
    ASSERT_NE(TheGumpDesktop().head, &line);
    line.SetText("typing", 0, 3);
    EXPECT_EQ(TheGumpDesktop().head, &line);
    EXPECT_EQ(&TheTypingLine(), &line);
    TheGumpDesktop().DeleteNonWorldGumps();
    EXPECT_EQ(TheGumpDesktop().head, &line);
    EXPECT_EQ(TheGumpDesktop().TopLevelCount(), 1);
    TheGumpDesktop().CloseOnEscape();
    EXPECT_EQ(TheGumpDesktop().TopLevelCount(), 1);
}

}  // namespace
