// The fighting bar: one style button always on, the sliders only for the second style, the
// settings 0 and 100 at the track's ends, Apply and OK sending 0x72 with the war-mode flag,
// Reset sending nothing, and the minimised picture that a double click restores.
#include "client/gumps/ingame/player/fighting_gump.h"

#include <gtest/gtest.h>

#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/controls/thumb_gump.h"
#include "client/net/handlers/world_packet_handlers.h"
#include "platform/clock.h"
#include "tests/client/gumps/framework/gump_fixture.h"
#include "tests/client/net/link_fixture.h"
#include "tests/doubles/platform/manual_clock.h"

namespace {

// Drives the real bar by clicks at screen points and judges it by its thumbs, its button frames
// and the bytes the client sent. Each test sets the stored war-mode bytes first and opens the bar
// after, since the bar takes its style and settings from them as it opens. ClientSent hands over
// what was sent since it was last asked, so SetUp calls it once to drop the bytes of the
// connection, and every later check sees the bar's own packets alone.
class FightingBarTest : public GumpDesktopTest {
protected:
    void SetUp() override {
        GumpDesktopTest::SetUp();
        art.Solid(2110, 290, 210, 0x2945);
        art.Solid(2131, 40, 30, 0x3DEF);
        art.Solid(2117, 12, 12, 0x7FE0);
        art.Solid(2118, 12, 12, 0x7FE1);
        // Every picture the bar draws needs a size here, because the clicks land by picture size:
        // the smallest is 12 x 12, so a click 2 pixels inside a child's corner still hits it.
        for (u32 id = 2111; id <= 2116; ++id)
            art.Solid(id, 20, 20, static_cast<u16>(0x0400 + id));
        for (u32 id = 2119; id <= 2130; ++id)
            art.Solid(id, 40, 20, static_cast<u16>(0x0800 + id));
        net.link.OpenLocalConnection();
        SetTheClientLink(&net.link);
        net.ClientSent();
    }
    // The base goes down while the link is still set. The global pointer is cleared after it
    // because net dies with this fixture.
    void TearDown() override {
        GumpDesktopTest::TearDown();
        SetTheClientLink(nullptr);
    }
    // The server's last word on the style (what 0x72 stored).
    void ServerStyle(u8 style, u8 first, u8 second) {
        // Written straight into the handler's store, with no packet, in the order style, first
        // setting, second setting. Call it before Open: a bar already open is not told.
        u8* bytes = net.link.WorldHandlers().warModeBytes;
        bytes[0] = style;
        bytes[1] = first;
        bytes[2] = second;
    }
    CFightingGump* Open(int x = 100, int y = 100) {
        return Desktop().Open<CFightingGump>(x, y);
    }
    // A click on a child at its top-left corner + 2.
    static void ClickChild(const CGump* bar, const CGump* child) {
        // A child's x and y count from the bar's corner, so the bar's place is added to get a
        // screen point. The child must not be null.
        Click(bar->x + child->x + 2, bar->y + child->y + 2);
    }
    // Finds a child by its exact place and gives null when none sits there, so a changed button
    // layout must be followed in the four places below.
    static CGump* ChildAt(const CGump* bar, int x, int y) {
        for (CGump* c = bar->firstChild; c != nullptr; c = c->nextSibling)
            if (c->x == x && c->y == y) return c;
        return nullptr;
    }
    // Apply sits one pixel lower than the other three buttons, at 178 against 177.
    static CGump* ApplyButton(const CGump* bar) { return ChildAt(bar, 88, 178); }
    static CGump* ResetButton(const CGump* bar) { return ChildAt(bar, 151, 177); }
    static CGump* OkButton(const CGump* bar) { return ChildAt(bar, 213, 177); }
    static CGump* CloseButton(const CGump* bar) { return ChildAt(bar, 25, 177); }

    LinkFixture net;
    ManualClock clock{1000};
};

TEST_F(FightingBarTest, TheStyleButtonsExcludeEachOtherAndOneStaysOn) {
    CFightingGump* bar = Open();
    EXPECT_EQ(Desktop().fightingGump, bar);
    EXPECT_FALSE(bar->Slider(0)->visible);
    EXPECT_FALSE(bar->Slider(1)->visible);
    // Frame 1 is the picture of a chosen style and frame 0 of the other one.
    EXPECT_EQ(bar->StyleButton(0)->frameIndex, 1);
    ClickChild(bar, bar->StyleButton(1));
    EXPECT_EQ(bar->StyleButton(1)->frameIndex, 1);
    EXPECT_EQ(bar->StyleButton(0)->frameIndex, 0);
    EXPECT_TRUE(bar->Slider(0)->visible);
    EXPECT_TRUE(bar->Slider(1)->visible);
    ClickChild(bar, bar->StyleButton(1));  // clicked again: still the chosen style
    EXPECT_EQ(bar->StyleButton(1)->frameIndex, 1);
    EXPECT_EQ(bar->StyleButton(0)->frameIndex, 0);
    EXPECT_TRUE(bar->Slider(0)->visible);
    // Choosing a style is local to the window: no packet goes out before Apply or OK.
    EXPECT_TRUE(net.ClientSent().empty());
    Desktop().Close(bar);
    EXPECT_EQ(Desktop().fightingGump, nullptr);
}

// The sent bytes are 0x72, the war-mode flag, the style and the two settings: 50 goes out as 0x32,
// 100 as 0x64, 20 as 0x14 and 70 as 0x46. The third case shows that the first style still sends
// both settings, though its sliders are hidden.
TEST_F(FightingBarTest, ApplySendsTheStyleAndTheSettingsWithZeroAndOneHundredAtTheEnds) {
    struct Case {
        const char* name;
        u8 style, first, second;
        int firstAt;   // -1 track start, +1 track end, 0 as the server said
        int secondAt;
        Bytes sent;
    };
    const Case cases[] = {
        {"as the server said", 1, 50, 0, 0, 0, {0x72, 0x00, 0x01, 0x32, 0x00}},
        {"both ends", 1, 50, 50, -1, +1, {0x72, 0x00, 0x01, 0x00, 0x64}},
        {"first style", 0, 20, 70, 0, 0, {0x72, 0x00, 0x00, 0x14, 0x46}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Apply leaves the bar open, so the bar of the case before has to go before the new bytes
        // are set and read.
        Desktop().DeleteAllGumps();
        ServerStyle(c.style, c.first, c.second);
        CFightingGump* bar = Open();
        const int at[2] = {c.firstAt, c.secondAt};
        for (int i = 0; i < 2; ++i) {
            CThumbGump* s = bar->Slider(i);
            // Only the thumb's place is changed, with no slider event. The sent setting must
            // therefore come from that place: the server's 50 and 50 become 0 and 100.
            if (at[i] < 0) s->x = s->minX;
            if (at[i] > 0) s->x = s->maxX;
        }
        ClickChild(bar, ApplyButton(bar));
        EXPECT_EQ(net.ClientSent(), c.sent);
        // Apply also stores the new values on the client at once; no server answer is played here.
        const u8* stored = net.link.WorldHandlers().warModeBytes;
        EXPECT_EQ(stored[0], c.sent[2]);
        EXPECT_EQ(stored[1], c.sent[3]);
        EXPECT_EQ(stored[2], c.sent[4]);
        EXPECT_EQ(Desktop().head, bar);
    }
}

TEST_F(FightingBarTest, TheStepAreasMoveAShownSliderOnePixelWithinItsTrack) {
    ServerStyle(1, 0, 100);
    CFightingGump* bar = Open();
    CThumbGump* first = bar->Slider(0);
    CThumbGump* second = bar->Slider(1);
    EXPECT_EQ(first->x, first->minX);
    EXPECT_EQ(second->x, second->maxX);
    // Up is at x 200 and down at x 85; y 110 is the first slider's row and y 155 the second's. The
    // first goes to minX + 1, back to minX and stays there; the second goes to maxX - 1, back to
    // maxX and stays. Without the limits they would end at minX - 1 and maxX + 1.
    Click(bar->x + 200, bar->y + 110);  // first up
    Click(bar->x + 85, bar->y + 110);   // first down
    Click(bar->x + 85, bar->y + 110);   // first down, at the start already
    Click(bar->x + 85, bar->y + 155);   // second down
    Click(bar->x + 200, bar->y + 155);  // second up
    Click(bar->x + 200, bar->y + 155);  // second up, at the end already
    EXPECT_EQ(first->x, first->minX);
    EXPECT_EQ(second->x, second->maxX);
    // The six clicks above end where they began, so this one proves that a step area really moves
    // its thumb.
    Click(bar->x + 200, bar->y + 110);
    EXPECT_EQ(first->x, first->minX + 1);
    // Hidden sliders do not move.
    ClickChild(bar, ResetButton(bar));
    Click(bar->x + 200, bar->y + 110);
    EXPECT_EQ(first->x, first->minX + 1);
}

TEST_F(FightingBarTest, ResetSendsNothingResetThenOkSendsTheFirstStyleWithTheSameSettings) {
    ServerStyle(1, 50, 0);
    CFightingGump* bar = Open();
    ClickChild(bar, ResetButton(bar));
    EXPECT_EQ(bar->StyleButton(0)->frameIndex, 1);
    EXPECT_EQ(bar->StyleButton(1)->frameIndex, 0);
    EXPECT_FALSE(bar->Slider(0)->visible);
    ClickChild(bar, CloseButton(bar));
    EXPECT_EQ(Desktop().head, nullptr);
    EXPECT_TRUE(net.ClientSent().empty());

    bar = Open();
    ClickChild(bar, ResetButton(bar));
    ClickChild(bar, OkButton(bar));
    // Reset changed the style to 0 but kept the settings, so 50 (0x32) and 0 still go out.
    EXPECT_EQ(net.ClientSent(), (Bytes{0x72, 0x00, 0x00, 0x32, 0x00}));
    EXPECT_EQ(Desktop().head, nullptr);
    EXPECT_EQ(Desktop().fightingGump, nullptr);
}

TEST_F(FightingBarTest, AMinimisedBarShowsOnlyItsPictureAndADoubleClickRestoresIt) {
    ServerStyle(1, 0, 0);
    CFightingGump* bar = Open(200, 150);
    Click(bar->x + 260, bar->y + 30);  // the minimise area
    ASSERT_TRUE(bar->minimised);
    DrawFrame();
    const int mx = bar->x, my = bar->y;
    EXPECT_EQ(Shown(mx + 5, my + 5), 0x3DEF);
    // The minimised picture is 40 pixels wide, so 45 to the right is past its edge and must show
    // the world picture, which is stored in rows of 640.
    EXPECT_EQ(Shown(mx + 45, my + 5), world[static_cast<size_t>(my + 5) * 640 + mx + 45]);
    Click(mx + 5, my + 5);
    EXPECT_TRUE(bar->minimised) << "a single click leaves it";
    // The test does not advance the clock between the two clicks, so the second one makes a double
    // click.
    Click(mx + 5, my + 5);
    EXPECT_FALSE(bar->minimised);
    EXPECT_EQ(bar->x, 200);
    EXPECT_EQ(bar->y, 150);
}

TEST_F(FightingBarTest, ThePanelFollowsThePointerAndARightClickClosesIt) {
    CFightingGump* bar = Open(100, 100);
    TheCursorManager().OnLeftDown(110, 110);
    Tick(113, 112);
    Tick(130, 140);
    TheCursorManager().OnLeftUp(130, 140);
    // The pointer went from (110, 110) to (130, 140), that is 20 right and 30 down, and the bar
    // from (100, 100) by the same amount: the short first move to (113, 112) is not lost.
    EXPECT_EQ(bar->x, 120);
    EXPECT_EQ(bar->y, 130);
    TheCursorManager().OnRightDown(125, 135);
    TheCursorManager().OnRightUp(125, 135);
    EXPECT_EQ(Desktop().head, nullptr);
    EXPECT_TRUE(net.ClientSent().empty());
}

}  // namespace
