// The journal window: following the newest text, locking by scrolling, the lock button, the
// scroll track's paging, the full journal under a locked view, resizing and an empty journal.
#include "client/gumps/ingame/player/journal_gump.h"

#include <gtest/gtest.h>

#include <string>

#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/controls/thumb_gump.h"
#include "tests/client/gumps/ingame/world/bark_fixture.h"

namespace {

// Fills the shared journal with lines, opens the window on it and follows the text through
// topEntry, the first entry shown, and topOffset, the pixels of it scrolled off above. An unlocked
// window keeps the newest text at the bottom; scrolling locks it, and then new lines leave the
// view alone. The journal art is loaded in the constructor, before a test can open the window.
class JournalGumpTest : public BarkFixture {
protected:
    JournalGumpTest() { JournalArt(); }

    static void Say(int n, const std::string& stem = "line ") {
        for (int i = 0; i < n; ++i)
            TheJournal().AddLine(stem + std::to_string(i), 0);
    }
    static CTextGump* Open() { return TheGumpDesktop().Open<CTextGump>(0, 0); }
    // The row below the newest text's last row.
    static int EndOfText(const CTextGump& j) {
        // Starts where the top entry's first row would be, above the area when it is partly
        // scrolled off, and adds the height of each newer entry. A larger result means the text
        // has moved down, toward older lines. With no entries it is just the start.
        int y = j.areaTop - j.topOffset;
        for (const JournalEntry* e = j.topEntry; e; e = TheJournal().Newer(e))
            y += j.EntryHeight(*e);
        return y;
    }
    // The arrow is known only by its place, and the cast relies on a button being there.
    static CButtonGump* UpArrow(CTextGump& j) {
        for (CGump* c = j.firstChild; c; c = c->nextSibling)
            if (c->x == 249 && c->y == 56) return static_cast<CButtonGump*>(c);
        return nullptr;
    }
};

TEST_F(JournalGumpTest, TheNewestTextEndsFourPixelsAboveTheBottomUntilLocked) {
    Say(60);
    CTextGump* j = Open();
    EXPECT_EQ(j->width, 280);
    EXPECT_EQ(j->areaRight, 231);
    EXPECT_EQ(j->areaBottom, 222);
    // The end is the row below the last one: with the bottom at 222 it is 219, so the text's last
    // row is 218, four pixels higher than the bottom.
    EXPECT_EQ(EndOfText(*j), j->areaBottom - 3);
    Say(1, "new ");
    EXPECT_EQ(EndOfText(*j), j->areaBottom - 3);

    j->ScrollUp();
    EXPECT_TRUE(j->Locked());
    const JournalEntry* top = j->topEntry;
    const int offset = j->topOffset;
    Say(3, "more ");
    // Both must stay: the same entry with another offset would still shift the text.
    EXPECT_EQ(j->topEntry, top);
    EXPECT_EQ(j->topOffset, offset);
}

TEST_F(JournalGumpTest, ArrowsMoveSixPixelsAndTheLockButtonJumpsBack) {
    Say(60);
    CTextGump* j = Open();
    const int end = EndOfText(*j);
    CButtonGump* up = UpArrow(*j);
    ASSERT_NE(up, nullptr);
    up->OnLeftDown(1, 1);  // a repeat button fires on the press
    EXPECT_TRUE(j->Locked());
    // Scrolling up shows older text, so the end moves down by six pixels.
    EXPECT_EQ(EndOfText(*j), end + 6);
    EXPECT_EQ(j->lockButton->frameIndex, 1);
    up->OnLeftUp(1, 1);
    j->ScrollDown();
    EXPECT_EQ(EndOfText(*j), end);
    // The lock button released back to frame 0 follows the newest text again.
    Say(2, "later ");
    j->lockButton->OnLeftUp(1, 1);
    EXPECT_FALSE(j->Locked());
    EXPECT_EQ(EndOfText(*j), j->areaBottom - 3);
}

TEST_F(JournalGumpTest, TheTrackPagesTenEntriesOnThePressAndEverySecondTick) {
    Say(80);
    CTextGump* j = Open();
    // One snapshot is enough because no line is added in this test; the index would be wrong after
    // an addition to a full journal.
    const std::vector<const JournalEntry*> all = CTextGump::Entries();
    const auto indexOfTop = [&]() {
        return int(std::find(all.begin(), all.end(), j->topEntry) - all.begin());
    };
    const int start = indexOfTop();
    // A press in the track above the thumb.
    j->OnLeftDown(j->width - 30, j->areaTop + 2);
    struct Step {
        int pagesBack;
    } steps[] = {{1}, {1}, {2}, {2}, {3}};
    // The press and the first tick together give one page, then every second tick gives another: a
    // top at entry 60 would go to 50, 50, 40, 40, 30. The index stops at 0, the oldest entry.
    for (const Step& s : steps) {
        j->OnHover();
        EXPECT_EQ(indexOfTop(), std::max(0, start - 10 * s.pagesBack));
    }
    EXPECT_TRUE(j->Locked());
    j->OnLeftUp(j->width - 30, j->areaTop + 2);
    // Outside the track nothing pages.
    const int before = indexOfTop();
    j->ClickTrack(40, j->areaTop + 2);
    EXPECT_EQ(indexOfTop(), before);
}

TEST_F(JournalGumpTest, AFullJournalMovesALockedTopToTheNextEntry) {
    Say(int(CJournal::kCapacity));
    CTextGump* j = Open();
    // Position 0 of 100 is the oldest entry, and moving the slider there locks the view on it.
    j->OnSliderMoved(0, 100, j->thumb);
    ASSERT_EQ(j->topEntry, &TheJournal().Entries().front());
    const JournalEntry* second = TheJournal().Newer(j->topEntry);
    Say(1, "101st ");
    EXPECT_EQ(TheJournal().Count(), CJournal::kCapacity);
    // The new line pushes out the very entry the locked view starts with. The window has to step
    // to the next one, or topEntry would point at an entry that is gone.
    EXPECT_EQ(j->topEntry, second);
    EXPECT_EQ(j->topEntry, &TheJournal().Entries().front());
}

TEST_F(JournalGumpTest, OnlyTheHeightChangesWithinItsLimits) {
    Say(90);
    struct Case {
        int y, askedWidth, askedHeight, height;
    } cases[] = {
        {0, 280, 100, 220},
        {0, 500, 350, 350},
        {0, 280, 1000, 460},
        {100, 280, 1000, 360},
    };
    // The height is held between 220 and 460 less the window's y, so at y 100 an asked 1000 gives
    // 360. The asked width is ignored.
    for (const Case& c : cases) {
        CTextGump* j = Open();
        j->PlaceAt(0, c.y);
        const int lockY = j->lockButton->y;
        j->OnResized(c.askedWidth, c.askedHeight, 0);
        EXPECT_EQ(j->width, 280);
        EXPECT_EQ(j->height, c.height);
        EXPECT_EQ(j->areaBottom, c.height - 78);
        // The window opens 300 high and the lock button keeps its distance from the bottom: at
        // height 220 it moves up by 80.
        EXPECT_EQ(j->lockButton->y, lockY + c.height - 300);
        EXPECT_EQ(EndOfText(*j), j->areaBottom - 3);
        // Closed so that the next case opens a new window at the starting height, which the lock
        // button's sum relies on.
        TheGumpDesktop().Close(j);
    }
}

TEST_F(JournalGumpTest, AnEmptyJournalShowsAnEmptyScroll) {
    CTextGump* j = Open();
    EXPECT_EQ(j->topEntry, nullptr);
    // With no top entry each way of scrolling, and the drawing after it, has to cope with null.
    j->ScrollUp();
    j->ScrollDown();
    j->ClickTrack(j->width - 30, j->areaTop + 2);
    j->OnSliderMoved(5, 10, j->thumb);
    TheGumpDesktop().DrawGumps({0, 0, kScreenWidth, kScreenHeight}, true);
    // The first line arrives and shows.
    Say(1);
    // The scrolling above may have locked the view; releasing the lock button makes it follow the
    // newest line, here the only one.
    j->lockButton->OnLeftUp(1, 1);
    EXPECT_EQ(j->topEntry, &TheJournal().Entries().front());
}

TEST_F(JournalGumpTest, TheDesktopOpensOneJournal) {
    CTextGump* j = Open();
    // Minimised first, so that the restoring by the second request can be seen.
    j->Minimize();
    // A second request raises and restores the one already open.
    EXPECT_EQ(TheGumpDesktop().OpenGump(0, 7, nullptr, false), j);
    EXPECT_FALSE(j->minimised);
}

}  // namespace
