// Golden frames of the bulletin board (threads, one opened with its replies, more lines than
// the list holds) and of a message window before and after it was made taller, on the demo's
// gump art and fonts, each in the 555 and the 565 layout.
#include <gtest/gtest.h>

#include "client/data/pictures/pixel_format.h"
#include "tests/client/gumps/ingame/reading/board_windows_fixture.h"
#include "tests/client/render/world_view_ring.h"
#include "tests/golden_frame.h"
#include "tests/tools/content_builder/built_font_and_gump_files.h"

namespace {

// Post i of the table below gets the serial kFirst + i, so the posts' serials start above the
// board's own 0x40000900.
constexpr u32 kFirst = 0x40000910;

class BoardWindowsGoldenTest : public BoardWindowsTest {
protected:
    BoardWindowsGoldenTest() {
        const std::vector<u8>& fonts = BuiltFontAndGumpFiles().at("fonts.mul");
        GetFontTable().LoadBytes(fonts.data(), fonts.size());
    }
    // The windows go here, while the built art member is still alive; the base destructor runs
    // only after that member is gone. The pixel format is global, so it is put back to 555 for the
    // tests that follow.
    ~BoardWindowsGoldenTest() override {
        TheGumpDesktop().DeleteAllGumps();
        SetPixelFormat565(false);
    }
    ::testing::AssertionResult Matches(const std::string& name, bool use565, const CGump* g) {
        // The frame is drawn first because the region is cut from the presented pixels, at the
        // window's position and size at the time of the call.
        DrawFrame();
        return MatchesGoldenRegion(name, use565, host.presented.data(), kScreenWidth, g->x, g->y,
                                   g->width, g->height);
    }
    // Runs the body once for each pixel layout. The format is set before the backdrop is filled
    // and the body opens its windows, and windows of the previous pass are deleted first, so both
    // passes start alike.
    template <typename Body>
    void InBothLayouts(Body body) {
        for (bool use565 : {false, true}) {
            SCOPED_TRACE(use565 ? "565" : "555");
            SetPixelFormat565(use565);
            TheGumpDesktop().DeleteAllGumps();
            std::fill(screen.begin(), screen.end(), use565 ? Convert555To565(0x0842) : u16{0x0842});
            TheGumpDesktop().SetScreen(screen.data());
            PlaceRing(0);
            MoveTo(639, 479);
            // An ASSERT that fails in the body returns from the lambda only, so the other layout
            // is still run.
            body(use565);
        }
    }

    BuiltGumpArt built;
};

struct Post {
    int answers;  // index of the post answered, -1 for a thread
    const char* author;
    const char* subject;
    const char* time;
};

// A reply stands after the post it answers, so its parent has already been sent when its summary
// arrives. Posts 2 and 4 answer post 0, and post 6 answers post 3.
const Post kPosts[] = {
    {-1, "Maren", "Wolves in the meadow", "Day 1 @ 9:30"},
    {-1, "Odel", "The chronicle", "Day 2 @ 14:05"},
    {0, "Hollin", "Re: Wolves in the meadow", "Day 2 @ 18:45"},
    {-1, "Brisa", "Lost: a silver ring", "Day 3 @ 8:10"},
    {0, "Tamsin", "Re: Wolves in the meadow", "Day 3 @ 11:00"},
    {-1, "Garrow", "Fresh bread at dawn", "Day 3 @ 12:20"},
    {3, "Odel", "Re: Lost: a silver ring", "Day 3 @ 16:40"},
    {-1, "Ysolde", "The way-stone", "Day 4 @ 10:05"},
    {-1, "Corvin", "Ore from the hills", "Day 4 @ 13:30"},
    {-1, "Maren", "Fishing at the bridge and the long way round the mill", "Day 5 @ 7:15"},
    {-1, "Hollin", "The gates at night", "Day 5 @ 19:00"},
};

TEST_F(BoardWindowsGoldenTest, BoardWithAnOpenThread) {
    InBothLayouts([this](bool use565) {
        ServerOpensBoard("bulletin board");
        CBBGump* b = Board();
        ASSERT_NE(b, nullptr);
        for (size_t i = 0; i < std::size(kPosts); ++i) {
            const Post& p = kPosts[i];
            // A parent of 0 marks a thread. Post 6 answers post 3, so it goes out as 0x40000916
            // with parent 0x40000913.
            ServerSendsSummary(kFirst + u32(i), p.answers < 0 ? 0 : kFirst + u32(p.answers),
                               p.author, p.subject, p.time);
        }
        EXPECT_TRUE(Matches("board_threads", use565, b));
        b->Lines()[0]->ToggleReplies(4, 4);
        EXPECT_TRUE(Matches("board_open_thread", use565, b));
    });
}

TEST_F(BoardWindowsGoldenTest, MessageWindowAndItsTallerSelf) {
    InBothLayouts([this](bool use565) {
        // Unlike the summary helper, ServerSendsBody does not make the message object, so it is
        // made here first.
        Message(kFirst);
        ServerSendsBody(
            kFirst,
            {"I lost my mother's ring", "on the way from the well", "to the smithy, on the day",
             "of the rain.", "", "It is a plain silver band", "with a small blue stone",
             "and two leaves cut into", "the inside.", "", "Whoever finds it, bring",
             "it to me at the inn. I", "will pay what I can, and", "the tapster will stand",
             "you a mug of cider."},
            "Tester", "Lost: a silver ring", "Day 3 @ 8:10");
        CBBMsgGump* m = MessageWindow();
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(Matches("board_message", use565, m));
        // The width is kept and only the height changes; Matches reads the new height, so the
        // second picture covers the taller window.
        m->OnResized(m->width, 400, 0);
        m->ScrollDown();
        EXPECT_TRUE(Matches("board_message_taller", use565, m));
    });
}

}  // namespace
