// The resize band: the journal resized through the mouse route its button starts, the band's
// size rules (even widths, least and greatest size), its white edges, a window that closes while
// its band is up, and the tips window's resize.
#include "client/gumps/ingame/shared/resize_gump.h"

#include <gtest/gtest.h>

#include <string>

#include "client/data/pictures/pixel_format.h"
#include "client/gumps/framework/controls/dumb_gump.h"
#include "client/gumps/framework/controls/thumb_gump.h"
#include "client/gumps/framework/controls/toggle_control_gump.h"
#include "client/gumps/framework/desktop/cursor_manager.h"
#include "client/gumps/ingame/player/journal_gump.h"
#include "client/gumps/ingame/reading/tips_gump.h"
#include "tests/client/gumps/ingame/world/bark_fixture.h"

namespace {

class ResizeGumpTest : public BarkFixture {
protected:
    ResizeGumpTest() { JournalArt(); }

    static CResizeGump* Band() {
        for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
            if (CResizeGump* band = g->As<CResizeGump>()) return band;
        return nullptr;
    }
    static void Click(int sx, int sy) {
        TheCursorManager().OnLeftDown(sx, sy);
        TheCursorManager().OnLeftUp(sx, sy);
    }
    static void MoveTo(int sx, int sy) {
        TheCursorManager().SetPosition(sx, sy);
        TheCursorManager().TickHover();
    }
    // White pixels of an edge's picture.
    static int WhiteIn(CGump* edge) {
        const Bitmap16* frame = edge->Frame(0);
        const u16 white = RgbToPixel16(255, 255, 255);
        int n = 0;
        for (int i = 0; i < frame->Width() * frame->Height(); ++i)
            n += frame->Pixels()[i] == white;
        return n;
    }
};

TEST_F(ResizeGumpTest, TheJournalsButtonPutsUpABandThatSetsItsHeightOnTheNextRelease) {
    for (int i = 0; i < 40; ++i)
        TheJournal().AddLine("line " + std::to_string(i), 0);
    CTextGump* j = TheGumpDesktop().Open<CTextGump>(0, 0);
    j->PlaceAt(40, 20);
    const int h2094 = 10;  // the fixture's resize art
    Click(40 + 137 + 2, 20 + 300 - h2094 - 3 + 2);
    CResizeGump* band = Band();
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(TheCursorManager().Captured(), band);
    EXPECT_EQ(band->x, 40);
    EXPECT_EQ(band->y, 20);
    EXPECT_EQ(band->maxHeight, 440);
    EXPECT_EQ(band->minWidth, 280);
    EXPECT_EQ(band->maxWidth, 280);

    // The band follows the pointer within the journal's limits; the window waits.
    MoveTo(40 + 500, 20 + 100);
    EXPECT_EQ(band->currentWidth, 280);
    EXPECT_EQ(band->currentHeight, 220);
    EXPECT_EQ(j->height, 300);
    MoveTo(40 + 10, 20 + 390);
    EXPECT_EQ(band->currentHeight, 390);
    TheGumpDesktop().DrawGumps({0, 0, kScreenWidth, kScreenHeight}, true);

    Click(40 + 10, 20 + 390);
    EXPECT_EQ(Band(), nullptr);
    EXPECT_EQ(TheCursorManager().Captured(), nullptr);
    EXPECT_EQ(j->height, 390);
    EXPECT_EQ(j->width, 280);
    EXPECT_EQ(j->areaBottom, 390 - 78);
}

TEST_F(ResizeGumpTest, WidthsAreEvenAndTheSizeStaysWithinItsLimits) {
    struct Case {
        int minW, maxW, startW, dragX, dragY;
        int wantMinW, wantMaxW, wantW, wantH;
    } cases[] = {
        {33, 41, 35, 37, 50, 34, 42, 38, 50},    // odd limits and sizes are raised
        {33, 41, 35, 10, 5, 34, 42, 34, 20},     // below the least size
        {33, 41, 35, 900, 900, 34, 42, 42, 80},  // beyond the greatest
        {60, 40, 50, 10, 30, 60, 60, 60, 30},    // a greatest below the least is the least
    };
    for (const Case& c : cases) {
        CResizeGump* band = TheGumpDesktop().Open<CResizeGump>(100, 100, c.startW, 40, c.minW, 20,
                                                               c.maxW, 80, nullptr, 3);
        band->OnDrag(c.dragX, c.dragY);
        EXPECT_EQ(band->minWidth, c.wantMinW) << c.dragX;
        EXPECT_EQ(band->maxWidth, c.wantMaxW) << c.dragX;
        EXPECT_EQ(band->currentWidth, c.wantW) << c.dragX;
        EXPECT_EQ(band->currentHeight, c.wantH) << c.dragX;
        EXPECT_FALSE(band->ContainsPoint(1, 1));
        EXPECT_FALSE(band->ClosesOnEscape());
        TheGumpDesktop().Close(band);
    }
}

TEST_F(ResizeGumpTest, TheEdgesAreTwoPixelWhiteLinesAtTheChosenSize) {
    CResizeGump* band =
        TheGumpDesktop().Open<CResizeGump>(0, 0, 100, 100, 20, 20, 200, 150, nullptr, 0);
    band->OnDrag(60, 70);
    CGump* edges[4] = {};
    int n = 0;
    for (CGump* c = band->firstChild; c != nullptr; c = c->nextSibling)
        edges[n++] = c;
    ASSERT_EQ(n, 4);
    int whiteAcross = 0, whiteDown = 0;
    for (CGump* e : edges) {
        if (e->width == 200) whiteAcross += WhiteIn(e);
        if (e->height == 150) whiteDown += WhiteIn(e);
        if (e->height == 2 && e->y != 0) {
            EXPECT_EQ(e->y, 68);
        }
        if (e->width == 2 && e->x != 0) {
            EXPECT_EQ(e->x, 58);
        }
    }
    EXPECT_EQ(whiteAcross, 2 * 60 * 2);
    EXPECT_EQ(whiteDown, 2 * 70 * 2);
    TheGumpDesktop().Close(band);
}

TEST_F(ResizeGumpTest, AWindowClosedUnderItsBandHearsNothingOnRelease) {
    CTextGump* j = TheGumpDesktop().Open<CTextGump>(0, 0);
    OpenResizeGump(j);
    CResizeGump* band = Band();
    ASSERT_NE(band, nullptr);
    TheGumpDesktop().Close(j);
    EXPECT_EQ(band->owner, nullptr);
    Click(5, 300);
    EXPECT_EQ(Band(), nullptr);
    EXPECT_EQ(TheCursorManager().Captured(), nullptr);
}

TEST_F(ResizeGumpTest, TheTipsWindowKeepsItsButtonsAtTheBottomWhenResized) {
    CTipsGump* tips = TheGumpDesktop().Open<CTipsGump>(
        std::vector<std::string>{"one", "two", "three"}, true, true, TipsLink{});
    tips->PlaceAt(0, 100);
    const int boxY = tips->dontShow->y;
    OpenResizeGump(tips);
    ASSERT_NE(Band(), nullptr);
    EXPECT_EQ(Band()->maxHeight, 360);
    Band()->OnDrag(10, 250);
    Band()->OnLeftUp(0, 0);
    EXPECT_EQ(tips->height, 250);
    EXPECT_EQ(tips->areaBottom, 250 - 78);
    EXPECT_EQ(tips->dontShow->y, boxY - 50);
    EXPECT_EQ(tips->thumb->y, 72);
}

}  // namespace
