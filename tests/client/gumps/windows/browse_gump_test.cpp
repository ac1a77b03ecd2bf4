// The gump-art pager: it pages through the art that exists, wrapping at both ends, sizes
// itself to the art and its number, fills on space and closes on Escape.
#include "client/gumps/windows/browse_gump.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/client/gumps/framework/gump_fixture.h"

namespace {

// Drives the gump-art pager by typing characters at the desktop and reads back the art number,
// size and frame pixels that result. Both tests register solid pictures first, so the art to be
// found and its dimensions are known. The typed keys reach the pager because opening it gives it
// the keyboard focus.
class BrowseGumpTest : public GumpDesktopTest {};

TEST_F(BrowseGumpTest, PagesThroughTheArtThatExistsWrappingAtBothEnds) {
    art.Solid(5, 20, 30, 0x7C00);
    art.Solid(70, 40, 10, 0x03E0);
    art.Solid(65535, 2, 2, 0x001F);
    auto* browse = Desktop().Open<CBrowseGump>();
    EXPECT_EQ(browse->x, 50);
    EXPECT_EQ(browse->y, 50);
    EXPECT_EQ(Desktop().keyboardFocus, browse);

    struct Step {
        u32 key;
        int art;
    };
    // One pager runs through the whole table, so each row starts from the art the row before left.
    // Key 0 types nothing and checks the opening art; '+' wraps from 65535 to 5, and '-' wraps
    // back. The last key moves from 70 to 65535, as '+' does.
    const Step steps[] = {{0, 5},          {'+', 70}, {'+', 65535}, {'+', 5},
                          {'-', 65535},    {'-', 70}, {0xE000 + 46, 65535}};
    for (const Step& s : steps) {
        if (s.key != 0) Desktop().TypedCharacter(s.key);
        SCOPED_TRACE(s.art);
        ASSERT_EQ(browse->artId, s.art);
        int artWidth = 0, artHeight = 0;
        GetGumpArtSize(static_cast<u32>(s.art), artWidth, artHeight);
        int numberWidth = 0, numberHeight = 0, baseline = 0;
        GetFontTable().MeasureText(1, std::to_string(s.art), numberWidth, numberHeight, baseline);
        EXPECT_EQ(browse->width, std::max(artWidth, numberWidth));
        EXPECT_EQ(browse->height, std::max(artHeight, numberHeight) + 16);
        const Bitmap16& frame = *browse->Frame(0);
        // The art starts at row 16 against the left edge, so the far corner of the 20 by 30 art 5
        // is (19, 45).
        EXPECT_NE(frame.At(artWidth - 1, 16 + artHeight - 1), 0) << "the art under the number";
        bool numberDrawn = false;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < browse->width; ++x)
                numberDrawn = numberDrawn || frame.At(x, y) != 0;
        EXPECT_TRUE(numberDrawn);
    }
}

TEST_F(BrowseGumpTest, SpaceFillsTheWindowAndEscapeClosesIt) {
    art.Solid(9, 20, 20, 0x7C00);
    auto* browse = Desktop().Open<CBrowseGump>();
    Desktop().TypedCharacter(' ');
    const Bitmap16& frame = *browse->Frame(0);
    // The fill covers the number's rows too, so the check starts at row 0.
    for (int y = 0; y < browse->height; ++y)
        for (int x = 0; x < browse->width; ++x)
            ASSERT_EQ(frame.At(x, y), CBrowseGump::kFillColour) << x << "," << y;
    Desktop().TypedCharacter(27);
    EXPECT_EQ(Desktop().TopLevelCount(), 0);
    EXPECT_EQ(Desktop().keyboardFocus, nullptr);
}

}  // namespace
