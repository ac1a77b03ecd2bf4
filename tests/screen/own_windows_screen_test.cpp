// The player's own windows on the real game under a virtual X server, each leg a game of its
// own so that they run beside the long drive. Status bars: the player drags its own figure out
// of the world view and lets its bar go; then drags a townsperson out and lets that bar go
// overlapping the first, which it docks to, edge to edge. Death: a weak character attacks a
// townsperson at the market in war mode; the guard comes and kills the criminal; the screen
// fades, the death menu asks, "Play As Ghost" is chosen and the ghost stands where the player
// stood, in a world drawn grey. Windows: the keys that open the backpack, the journal, the
// skills and the status open them beside the player, each at a place of its own, and there
// again when they are closed and opened in another order while the others leave that place
// free. Every wait is on the window trace or the window's pixels, and bounded; a failure names
// the step.
#include <algorithm>
#include <vector>

#include "golden_frame.h"
#include "screen/demo_drive.h"

namespace {

using namespace screen;

class OwnWindows : public DemoDriveFixture {
protected:
    // A press at `at`, the pointer drawn away and the button held: true once a status bar
    // came out of the world view onto the pointer (the button still held), else the button is
    // let go again.
    bool TearOffAt(Point at) {
        const WindowTrace windows(windowTracePath_);
        const size_t opened = windows.Count("open status gump");
        hand_->MoveTo(at);
        hand_->Button(1, true);
        hand_->MoveTo({at.x + 12, at.y + 12});
        if (Poll(1500, [&] { return windows.Count("open status gump") > opened; })) return true;
        hand_->Button(1, false);
        return false;
    }

    // Carries the bar on the pointer to `to`, lets it go there and answers where it came to
    // rest (its trace line).
    std::string LetGoAt(Point to, const std::string& leg) {
        const WindowTrace windows(windowTracePath_);
        const size_t placed = windows.Count("place status gump");
        // In two moves, as a hand does; the bar follows at the game's next tick.
        hand_->MoveTo({(to.x + kOnThePlayer.x) / 2, (to.y + kOnThePlayer.y) / 2});
        hand_->MoveTo(to);
        hand_->Settle();
        hand_->Button(1, false);
        EXPECT_TRUE(Poll(5000, [&] { return windows.Count("place status gump") > placed; }))
            << "leg " << leg << ": the bar was never let go\n"
            << windows.Text();
        return windows.Last("place status gump");
    }

    // Finds a townsperson and does `act` there until it reports success (bounded tries). A
    // walker often steps on before the press reaches it, and the townsfolk on the square rest
    // between their walks: the player watches for the next step a dozen times at most.
    bool AtATownsperson(const std::vector<Rect>& avoid, const std::function<bool(Point)>& act) {
        for (int look = 0; look < 12; ++look)
            for (const Point spot : WalkerSpots(avoid))
                if (act(spot)) return true;
        return false;
    }

    // The near black of the death robe the ghost wears.
    static bool RobeDark(int r, int g, int b) { return std::max({r, g, b}) <= 24; }
};

TEST_F(OwnWindows, StatusBarsDragOutOfTheViewAndDockEdgeToEdge) {
    ASSERT_NO_FATAL_FAILURE(StartNewCharacter());
    const WindowTrace windows(windowTracePath_);

    // The player's own bar: pressed on its figure once nobody stands in front of it, carried
    // to the top left and let go; it hangs from the pointer by its centre. A press that took
    // nothing (on a busy machine the first may come before the game drew the figure) is tried
    // again, as a player would.
    bool torn = false;
    for (int press = 0; press < 5 && !torn; ++press) {
        hand_->MoveTo(kOnThePlayer);
        AwaitNobodyInFrontOfThePlayer();
        torn = TearOffAt(kOnThePlayer);
    }
    ASSERT_TRUE(torn) << "leg own bar: no bar came off the player; "
                      << SaveFrame(hand_->Shot(), "own_bar_press") << "\n"
                      << windows.Text();
    const Point ownDrop{110, 60};
    const std::string ownLine = LetGoAt(ownDrop, "own bar");
    const Rect own = WindowTrace::RectOf(ownLine);
    ASSERT_GT(own.right, own.left) << ownLine;
    EXPECT_EQ(own.left, ownDrop.x - (own.right - own.left) / 2) << ownLine;
    EXPECT_EQ(own.top, ownDrop.y - (own.bottom - own.top) / 2) << ownLine;

    // A townsperson's bar let go overlapping the right quarter of the first, a little lower:
    // it docks at the first bar's right edge, level with it.
    const int w = own.right - own.left, h = own.bottom - own.top;
    const Point dockDrop{own.left + w * 5 / 4, own.top + h / 2 + 6};
    const Rect keepClear{0, 0, dockDrop.x + w, own.bottom + 40};
    ASSERT_TRUE(AtATownsperson({keepClear}, [&](Point spot) { return TearOffAt(spot); }))
        << "leg townsperson's bar: no townsperson's bar came out\n"
        << windows.Text();
    const std::string dockLine = LetGoAt(dockDrop, "docked bar");
    const Rect docked = WindowTrace::RectOf(dockLine);
    EXPECT_EQ(docked.left, own.right) << "own " << ownLine << "\ndocked " << dockLine;
    EXPECT_EQ(docked.top, own.top) << "own " << ownLine << "\ndocked " << dockLine;
    EXPECT_EQ(windows.Count("open status gump"), 2u) << windows.Text();

    // The player's bar as it rests there: a new character's hits, mana and stamina full.
    hand_->MoveTo(kPointerParked);
    hand_->Settle();
    const std::vector<u16> bar = Pixels555(hand_->Shot(), own);
    EXPECT_TRUE(MatchesGolden("screen_own_status_bar", bar.data(), w, h));
    ASSERT_NO_FATAL_FAILURE(Stop());
}

TEST_F(OwnWindows, KeysOpenTheOwnWindowsBesideThePlayerNotOnOneAnother) {
    ASSERT_NO_FATAL_FAILURE(StartNewCharacter());
    const WindowTrace windows(windowTracePath_);
    // The shipped macros: F3 the backpack, F5 the journal, F7 the skills, F6 the status.
    struct Key {
        KeySym key;
        const char* opens;
    } keys[] = {{XK_F3, "open container gump"},
                {XK_F5, "open text gump"},
                {XK_F7, "open Skill gump"},
                {XK_F6, "open status gump"}};
    std::vector<std::string> opened;
    for (const Key& k : keys) {
        hand_->MoveTo(kPointerParked);
        hand_->Settle();
        bool open = false;
        // A key the busy game missed is pressed again, as a player would.
        for (int press = 0; press < 3 && !open; ++press) {
            hand_->Tap(k.key);
            open = Poll(8000, [&] { return windows.Count(k.opens) > 0; });
        }
        ASSERT_TRUE(open) << "leg " << k.opens << ": the key opened nothing\n" << windows.Text();
        opened.push_back(windows.Last(k.opens));
    }
    const Rect figure{kFigureLeft, kFigureTop, kFigureRight, kFigureBottom};
    for (size_t i = 0; i < opened.size(); ++i) {
        const Rect a = WindowTrace::RectOf(opened[i]);
        EXPECT_EQ(Overlap(a, figure), 0) << opened[i] << " covers the player";
        for (size_t j = 0; j < i; ++j) {
            const Rect b = WindowTrace::RectOf(opened[j]);
            const int smaller = std::min((a.right - a.left) * (a.bottom - a.top),
                                         (b.right - b.left) * (b.bottom - b.top));
            EXPECT_LT(Overlap(a, b), smaller / 2) << opened[i] << " lies on " << opened[j];
        }
    }
    hand_->MoveTo(kPointerParked);
    hand_->Settle();
    const std::string shot = SaveFrame(hand_->Shot(), "own_windows_by_keys");
    if (HasFailure()) ADD_FAILURE() << shot << "\n" << windows.Text();

    // Each closed with a right click and opened again, in another order: each comes back at
    // its own place while the windows opened again before it leave all of that place free.
    // Where one covers some of it, even a strip along its edge (four windows leave the screen
    // no room to stand all apart), it opens elsewhere, hiding no larger share of any of them
    // than its own place would.
    for (size_t i = 0; i < std::size(keys); ++i) {
        const std::string closes = "close " + std::string(keys[i].opens).substr(5);
        const Rect r = WindowTrace::RectOf(opened[i]);
        const size_t closed = windows.Count(closes);
        bool gone = false;
        for (int press = 0; press < 3 && !gone; ++press) {
            hand_->MoveTo({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
            hand_->Button(3, true);
            hand_->Button(3, false);
            gone = Poll(5000, [&] { return windows.Count(closes) > closed; });
        }
        ASSERT_TRUE(gone) << "leg " << closes << ": a right click closed nothing\n"
                          << windows.Text();
    }
    // The largest share (in thousandths) of any of the windows that `r` would hide.
    const auto largestShare = [](const Rect& r, const std::vector<Rect>& others) {
        int largest = 0;
        for (const Rect& o : others)
            largest = std::max(largest, Overlap(r, o) * 1000 /
                                            std::max(1, (o.right - o.left) * (o.bottom - o.top)));
        return largest;
    };
    std::vector<Rect> reopened;
    for (size_t i : {size_t(3), size_t(2), size_t(0), size_t(1)}) {
        const size_t before = windows.Count(keys[i].opens);
        hand_->MoveTo(kPointerParked);
        hand_->Settle();
        bool open = false;
        for (int press = 0; press < 3 && !open; ++press) {
            hand_->Tap(keys[i].key);
            open = Poll(8000, [&] { return windows.Count(keys[i].opens) > before; });
        }
        ASSERT_TRUE(open) << "leg again " << keys[i].opens << ": the key opened nothing\n"
                          << windows.Text();
        const Rect first = WindowTrace::RectOf(opened[i]);
        const Rect again = WindowTrace::RectOf(windows.Last(keys[i].opens));
        int ownCovered = 0;
        for (const Rect& other : reopened)
            ownCovered += Overlap(first, other);
        if (ownCovered == 0) {
            EXPECT_EQ(again.left, first.left)
                << windows.Last(keys[i].opens) << " was " << opened[i];
            EXPECT_EQ(again.top, first.top) << windows.Last(keys[i].opens) << " was " << opened[i];
        } else {
            EXPECT_FALSE(again.left == first.left && again.top == first.top)
                << windows.Last(keys[i].opens)
                << ": its place is covered in part, yet it opened there";
            EXPECT_LE(largestShare(again, reopened), largestShare(first, reopened))
                << windows.Last(keys[i].opens) << " hides more than its own place would";
        }
        EXPECT_EQ(Overlap(again, figure), 0) << windows.Last(keys[i].opens) << " covers the player";
        reopened.push_back(again);
    }
    if (HasFailure()) ADD_FAILURE() << SaveFrame(hand_->Shot(), "own_windows_again");
    ASSERT_NO_FATAL_FAILURE(Stop());
}

TEST_F(OwnWindows, AKilledPlayerPlaysAsAGhost) {
    // Attacking an innocent asks no question first, and Tab toggles war mode (it is not held).
    std::ifstream shipped(dir_.Path() + "/zq.cfg", std::ios::binary);
    const std::string cfg((std::istreambuf_iterator<char>(shipped)),
                          std::istreambuf_iterator<char>());
    dir_.Write("zq.cfg", cfg + "NotorietyQuery=off\nHoldTabForCombat=off\n");
    // The weakest character the creation screen makes: the guard needs few blows.
    ASSERT_NO_FATAL_FAILURE(StartNewCharacter(kWeakestStrength));
    const WindowTrace windows(windowTracePath_);
    const Frame living = hand_->Shot();

    // War mode (Tab), then a double click on a townsperson attacks it (0x05).
    const size_t war = windows.Count("send 72");
    hand_->Tap(XK_Tab);
    ASSERT_TRUE(Poll(10000, [&] { return windows.Count("send 72") > war; }))
        << "leg war: Tab asked for no war\n"
        << windows.Text();
    const bool attacked = AtATownsperson({}, [&](Point spot) {
        const size_t attacks = windows.Count("send 05");
        hand_->MoveTo(spot);
        for (int i = 0; i < 2; ++i) {
            hand_->Button(1, true);
            hand_->Button(1, false);
        }
        return Poll(1500, [&] { return windows.Count("send 05") > attacks; });
    });
    ASSERT_TRUE(attacked) << "leg attack: no townsperson was attacked\n" << windows.Text();
    hand_->MoveTo(kPointerParked);

    // The guard comes and kills the criminal: the screen fades and the death menu asks. The
    // guard walks and strikes at the server's pace, which a busy machine slows several times
    // over: the bound is for a guard that never comes.
    ASSERT_TRUE(Poll(180000, [&] { return !windows.Last("open DeathMenu gump").empty(); }))
        << "leg death: no death menu\n"
        << windows.Text() << game_->Stderr();
    const Rect menu = WindowTrace::RectOf(windows.Last("open DeathMenu gump"));
    // "Play As Ghost": the upper of its two round buttons (20 pixels) at (20, 20).
    const size_t choices = windows.Count("send 2C");
    hand_->Click({menu.left + 30, menu.top + 30});
    ASSERT_TRUE(Poll(5000,
                     [&] {
                         return windows.Count("send 2C") > choices &&
                                windows.Count("close DeathMenu gump") > 0;
                     }))
        << "leg ghost: Play As Ghost sent nothing or the menu stayed\n"
        << windows.Text();

    // The ghost sees the world in grey: no green is left of the grass that filled the view,
    // and where the living player stood on the light grey square stands the ghost in its death
    // robe. The guard and the townsfolk still walk about and talk over their heads, and one
    // passing in front hides part of the ghost for a moment: the view is looked at until both hold
    // (bounded), and a failure shows the last look.
    hand_->MoveTo(kPointerParked);
    hand_->Settle();
    const Rect all{0, 0, kWidth, kHeight};
    const Rect body{314, 196, 326, 222};
    const size_t bodySize = size_t(body.right - body.left) * (body.bottom - body.top);
    EXPECT_GT(CountPixels(living, all, Grass), living.size() / 10)
        << SaveFrame(living, "living_view");
    EXPECT_LT(CountPixels(living, body, RobeDark), bodySize / 4)
        << SaveFrame(living, "living_view");
    Frame ghost;
    const auto ghostShows = [&] {
        ghost = hand_->Shot();
        return CountPixels(ghost, all, Grass) < 100u &&
               CountPixels(ghost, body, RobeDark) >= bodySize / 2;
    };
    if (!Poll(15000, ghostShows)) {
        // The guard that killed the player may stay on its tile and hide the ghost: the ghost
        // walks a step off it, and the view, which follows the player, shows it there.
        const size_t steps = windows.Count("send 02");
        hand_->MoveTo({kWidth / 2 + 60, kHeight / 2 - 50});
        hand_->Button(3, true);
        Poll(5000, [&] { return windows.Count("send 02") > steps; });
        hand_->Button(3, false);
        hand_->MoveTo(kPointerParked);
        Poll(15000, ghostShows);
    }
    EXPECT_LT(CountPixels(ghost, all, Grass), 100u)
        << "the world around the ghost is not grey; " << SaveFrame(ghost, "ghost_view");
    EXPECT_GE(CountPixels(ghost, body, RobeDark), bodySize / 2)
        << "no ghost in its robe at the player's place; " << SaveFrame(ghost, "ghost_view");
    ASSERT_NO_FATAL_FAILURE(Stop());
}

}  // namespace
