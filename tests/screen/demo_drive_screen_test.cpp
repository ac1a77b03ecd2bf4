// The real game on a virtual X server, played through synthetic input the way a player would:
// log in with a typed account, make a character through every creation screen, enter the
// world and walk with the keys and the mouse, path-walk with a double right click, open a
// house's door and step in under its roof (which the picture then leaves out) and name the
// people inside with F9, while the movement trace shows that server and client agree after
// every leg. Then the player clicks the inn's board (its name label comes), speaks (a bubble
// comes back) and opens its paperdoll and, from its buttons, the journal, the skill window
// and the status window, as the window trace shows, then its backpack by its key, and goes to
// war and back; the next run's desktop puts the windows back where they were, with the
// fighting bar a prepared desktop record adds. The game runs on the settings the build ships
// (only the intro is switched off): the first run's list is empty and offers New; a second
// run in the same directory lists the saved character and waits for the player to choose it.
// At the start in the market square the townsfolk are seen to walk about while the player
// stands still. Every wait is on the window's pixels, its title or the trace, and bounded; a
// failure names the step.
#include "screen/demo_drive.h"

namespace {

using namespace screen;

class DemoDrive : public DemoDriveFixture {
protected:
    void ExpectTownsfolkWalk() {
        hand_->MoveTo(kPointerParked);
        hand_->Settle();
        const size_t asked = trace_.Count("client", "request");
        const Frame first = hand_->Shot();
        size_t around = 0, total = 0;
        const bool walked = Poll(20000, [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            const Frame now = hand_->Shot();
            total = Differing(first, now);
            around = total -
                     DifferingIn(first, now, kFigureLeft, kFigureTop, kFigureRight, kFigureBottom);
            return around >= kWalkerChange && total < first.size() / 4;
        });
        EXPECT_TRUE(walked) << "step: the townsfolk walk; " << around << " pixels changed "
                            << "around the player, " << total << " in all";
        EXPECT_EQ(trace_.Count("client", "request"), asked) << "step: the player stood still";
    }

    void PathLeg() {
        const Tile from = Here();
        // South across the square: no lamp or sign is drawn over that ground.
        const Tile goal{from.x - 2, from.y + 4};
        const size_t start = trace_.Lines();
        ASSERT_NO_FATAL_FAILURE(PathTo(goal, "double right click"));
        EXPECT_GE(trace_.CountSince(start, "server", "accept"), 3u)
            << e2e::MoveTraceText(trace_.Leg());
        // A townsperson may step onto the planned path after the client planned it: the
        // server refuses that one step and the client walks on around. More than one refusal
        // is a walk the server and the client disagree on.
        EXPECT_LE(trace_.CountSince(start, "server", "refuse"), 1u)
            << e2e::MoveTraceText(trace_.Leg());
    }

    // The inn: a house whose door (a town object, closed) is in the middle of its south
    // wall, a roof over all of it.
    void HouseLeg() {
        // From east of the inn round its south-east corner to its door: the inn's walls stand
        // between. One double right click walks all of it, unless a townsperson steps in the
        // way. (Three tiles off the wall, the first press's step toward the pointer is free.)
        ASSERT_NO_FATAL_FAILURE(PathTo({383, 584}, "east of the house"));
        PathInOneDoubleClick(kBeforeInnDoor, "round the inn's corner");
        ASSERT_NO_FATAL_FAILURE(ToTheInnDoor());
        hand_->MoveTo(kPointerParked);
        hand_->Settle();
        const Frame outside = hand_->Shot();
        // North (Page Up) into the doorway, then into the house.
        // A step north moves the picture 22 pixels left and 22 down. Where the roof covered
        // the rooms' back half before the doorway, the floor and walls show from it on, and
        // still one step further in. (The serving hand standing in there changes fewer.) The
        // roof goes with a frame of its own after the step's, which a busy machine presents a
        // little later: each shot waits for it, within a bound.
        auto shotWithoutTheRoof = [&](int steps, size_t& gone) {
            hand_->Settle();
            Frame shot = hand_->Shot();
            Poll(3000, [&] {
                shot = hand_->Shot();
                gone = ShiftedDiffering(outside, shot, steps);
                return gone > kRoofArea / 2;
            });
            return shot;
        };
        ASSERT_NO_FATAL_FAILURE(ThroughTheDoor(kInnDoor, XK_Prior, kInnDoor, "into the doorway"));
        size_t roofGone = 0;
        const Frame inDoorway = shotWithoutTheRoof(1, roofGone);
        ASSERT_NO_FATAL_FAILURE(
            ThroughTheDoor(kInnDoor, XK_Prior, {kInnDoor.x, kInnDoor.y - 1}, "into the house"));
        size_t stillGone = 0;
        const Frame inHouse = shotWithoutTheRoof(2, stillGone);
        EXPECT_GT(roofGone, kRoofArea / 2)
            << "leg into the doorway: the roof still shows (" << roofGone << " pixels changed); "
            << SaveFrame(outside, "house_outside") << ", " << SaveFrame(inDoorway, "house_doorway");
        EXPECT_GT(stillGone, kRoofArea / 2)
            << "leg into the house: the roof came back (" << stillGone << " pixels changed); "
            << SaveFrame(outside, "house_outside") << ", " << SaveFrame(inHouse, "house_inside");
    }

    // F9 asks for the name of everyone on the screen. Inside the inn the roof is off, and the
    // patrons in their seats and the serving hand at her post are in sight, none of whom ever
    // leaves its place: F9 asks for each of their names, and each answer floats over its
    // bearer as a label. (Out in the street the townsfolk may all have wandered off the
    // screen.)
    void NamesLeg() {
        const WindowTrace windows(windowTracePath_);
        const size_t names = windows.Count("send 09");
        const auto labels = [&] {
            return windows.Count("open bark gump") + windows.Count("open unicode bark");
        };
        const size_t labelled = labels();
        // A key the busy game missed is pressed again, as a player would.
        bool asked = false;
        for (int press = 0; press < 3 && !asked; ++press) {
            hand_->Tap(XK_F9);
            asked = Poll(5000, [&] { return windows.Count("send 09") > names; });
        }
        ASSERT_TRUE(asked) << "leg names: F9 asked for no name; "
                           << SaveFrame(hand_->Shot(), "names_f9") << "\n"
                           << windows.Text();
        ASSERT_TRUE(Poll(10000, [&] { return windows.Count("send 09") >= names + kStillInInn; }))
            << "leg names: F9 asked for " << windows.Count("send 09") - names << " names, not "
            << "those of the " << kStillInInn << " patrons and serving hand in sight; "
            << SaveFrame(hand_->Shot(), "names_f9") << "\n"
            << windows.Text();
        // The labels come before the next leg counts its own.
        const size_t asks = windows.Count("send 09") - names;
        ASSERT_TRUE(Poll(10000, [&] { return labels() >= labelled + asks; }))
            << "leg names: " << labels() - labelled << " labels came for " << asks << " names\n"
            << windows.Text();
    }

    // A name label, speech and the player's own windows: a click on an item brings its name;
    // "hello" goes out and comes back as a bubble; a
    // double click on the player opens the paperdoll, whose buttons open the journal, the
    // skill window and the status window. Answers where the windows opened.
    struct WindowPlaces {
        Point paperdoll, journal, skills, status;
    };
    void WindowsLeg(WindowPlaces& places) {
        // Out of the house, back before its door (End is south; the first press may
        // only turn the player): inside, its walls hide the player's figure.
        ASSERT_NO_FATAL_FAILURE(
            ThroughTheDoor(kInnDoor, XK_End, kBeforeInnDoor, "out of the house"));
        const WindowTrace windows(windowTracePath_);
        // A single click on the inn's board, three tiles east, asks its name (0x09); the
        // answer floats over it as a label.
        {
            const size_t labels = windows.Count("open bark gump");
            const size_t asked = windows.Count("send 09");
            // The board's face stands on two legs above its tile.
            const Point board = ScreenOf({377, 588}, {374, 588});
            hand_->QuickClick({board.x, board.y - 50});
            ASSERT_TRUE(Poll(10000,
                             [&] {
                                 return windows.Count("send 09") > asked &&
                                        windows.Count("open bark gump") > labels;
                             }))
                << "leg name label: a click on the board brought no label\n"
                << windows.Text();
            hand_->MoveTo(kPointerParked);
            hand_->Settle();
        }
        const size_t bubbles = windows.Count("open bark gump") + windows.Count("open unicode bark");
        hand_->Type("hello");
        hand_->Tap(XK_Return);
        ASSERT_TRUE(Poll(10000,
                         [&] {
                             return windows.Count("open bark gump") +
                                        windows.Count("open unicode bark") >
                                    bubbles;
                         }))
            << "leg speech: no bubble came back\n"
            << windows.Text();
        EXPECT_TRUE(windows.Count("send 03") + windows.Count("send AD") > 0) << windows.Text();

        // The player stands at the view's centre, its figure above its tile. A townsperson
        // passing in front of it may take the double click: its paperdoll has no journal
        // button, and is closed again for another try once it moved on.
        const auto button = [&](int y) {
            // The paperdoll's own buttons, 70 x 22, at x 185.
            return Point{places.paperdoll.x + 185 + 35, places.paperdoll.y + y + 11};
        };
        const int kJournalButton = 124;
        bool own = false;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(40);
        while (!own && std::chrono::steady_clock::now() < giveUp) {
            const size_t dolls = windows.Count("open paperdoll gump");
            DoubleClickOnThePlayer();
            if (!WaitMore("open paperdoll gump", dolls, 3000)) continue;
            places.paperdoll = WindowTrace::At(windows.Last("open paperdoll gump"));
            const size_t journals = windows.Count("open text gump");
            hand_->Click(button(kJournalButton));
            own = WaitMore("open text gump", journals, 3000);
            if (!own) {
                ASSERT_NO_FATAL_FAILURE(ClosePaperdoll());
            }
        }
        ASSERT_TRUE(own) << "leg paperdoll: a double click on the player opened no paperdoll "
                         << "whose journal button works\n"
                         << windows.Text();
        places.journal = WindowTrace::At(windows.Last("open text gump"));
        const struct {
            int y;
            const char* opens;
            Point* place;
        } buttons[] = {{233, "open status gump", &places.status},
                       {151, "open Skill gump", &places.skills}};
        for (const auto& b : buttons) {
            hand_->Click(button(b.y));
            ASSERT_TRUE(Poll(10000, [&] { return !windows.Last(b.opens).empty(); }))
                << "leg paperdoll: its button at y " << b.y << " opened no window\n"
                << windows.Text();
            *b.place = WindowTrace::At(windows.Last(b.opens));
        }
        hand_->MoveTo(kPointerParked);
        hand_->Settle();
    }

    // The demo's keys: F3 opens the backpack, Tab asks for war and then for peace again.
    void KeysLeg() {
        const WindowTrace windows(windowTracePath_);
        const size_t boxes = windows.Count("open container gump");
        // The server ignores a use that follows the player's last one too closely (the
        // paperdoll's): the player presses again.
        bool opened = false;
        for (int press = 0; press < 3 && !opened; ++press) {
            hand_->Tap(XK_F3);
            opened = Poll(5000, [&] { return windows.Count("open container gump") > boxes; });
        }
        ASSERT_TRUE(opened) << "leg keys: F3 opened no backpack\n" << windows.Text();
        const size_t war = windows.Count("send 72");
        hand_->Tap(XK_Tab);
        ASSERT_TRUE(Poll(10000, [&] { return windows.Count("send 72") > war; }))
            << "leg keys: Tab asked for no war\n"
            << windows.Text();
        hand_->Tap(XK_Tab);
        ASSERT_TRUE(Poll(10000, [&] { return windows.Count("send 72") > war + 1; }))
            << "leg keys: the second Tab asked for no peace\n"
            << windows.Text();
    }

    // The people F9 names from inside the doorway: the serving hand and the patrons at the
    // long table and the old table. (The one on the throne in the far corner sits behind the
    // east wall from there.)
    static constexpr size_t kStillInInn = 4;

    // Pixels of the area under the roof, behind the doorway, that differ between a frame and
    // the one `steps` steps north.
    static constexpr int kRoofLeft = 330, kRoofTop = 44, kRoofRight = 480, kRoofBottom = 144;
    static constexpr size_t kRoofArea = size_t(kRoofRight - kRoofLeft) * (kRoofBottom - kRoofTop);
    static size_t ShiftedDiffering(const Frame& before, const Frame& after, int steps) {
        const int shift = 22 * steps;
        size_t n = 0;
        for (int y = kRoofTop; y < kRoofBottom; ++y)
            for (int x = kRoofLeft; x < kRoofRight; ++x)
                n +=
                    after[size_t(y) * kWidth + x] != before[size_t(y - shift) * kWidth + x + shift];
        return n;
    }
};

TEST_F(DemoDrive, LogInCreateEnterAndWalkThenChooseTheCharacterOnTheNextRun) {
    trace_ = WalkTrace(tracePath_);
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(LogIn());

    // The account has no character: the empty list waits (no notice over it) and offers New.
    const Frame emptyList = hand_->Shot();
    ASSERT_NO_FATAL_FAILURE(CreateCharacter());

    // The demo's start: a block stands three cells east and five north of it, a plaza around.
    ASSERT_TRUE(Poll(5000, [&] { return Place().event == "reset" && Place().x != 0; }))
        << e2e::MoveTraceText(trace_.Read());
    const e2e::MoveTraceLine start = Place();
    ASSERT_NO_FATAL_FAILURE(ExpectTownsfolkWalk());

    trace_.StartLeg();
    // Screen right is north-east; the first press may only turn the player.
    for (int i = 0; i < 6 && Place().x < start.x + 3; ++i)
        ASSERT_NO_FATAL_FAILURE(WalkKey(XK_Right, "walk keys"));
    ASSERT_NO_FATAL_FAILURE(ExpectAgreement("walk keys"));
    EXPECT_EQ(Place().x, start.x + 3);
    EXPECT_EQ(Place().y, start.y - 3);
    for (const auto& l : trace_.Leg())
        if (l.event == "request") {
            EXPECT_EQ(l.direction & 0x80, 0) << "a walk key ran";
        }

    trace_.StartLeg();
    // Page Up is north: up to the block, then once into it.
    for (int i = 0; i < 4 && Place().y > start.y - 4; ++i)
        ASSERT_NO_FATAL_FAILURE(WalkKey(XK_Prior, "to the wall"));
    ASSERT_NO_FATAL_FAILURE(ExpectAgreement("to the wall"));
    ASSERT_EQ(Place().y, start.y - 4) << e2e::MoveTraceText(trace_.Read());
    const e2e::MoveTraceLine beforeWall = Place();
    trace_.StartLeg();
    ASSERT_NO_FATAL_FAILURE(WalkKey(XK_Prior, "into the wall"));
    ASSERT_NO_FATAL_FAILURE(ExpectAgreement("into the wall"));
    EXPECT_EQ(trace_.Count("server", "accept"), 0u) << e2e::MoveTraceText(trace_.Leg());
    EXPECT_TRUE(Place().SamePlace(beforeWall)) << e2e::MoveTraceText(trace_.Leg());
    {
        const auto all = trace_.Read();
        EXPECT_TRUE(trace_.LastServer(all)->SamePlace(beforeWall));
    }

    trace_.StartLeg();
    // Ctrl runs: screen left is south-west, back across the plaza.
    hand_->Key(XK_Control_L, true);
    for (int i = 0; i < 3; ++i)
        ASSERT_NO_FATAL_FAILURE(WalkKey(XK_Left, "Ctrl-run"));
    hand_->Key(XK_Control_L, false);
    ASSERT_NO_FATAL_FAILURE(ExpectAgreement("Ctrl-run"));
    // A townsperson crossing the plaza may stand in the way of a press for a moment, and on a
    // busy machine a press may last long enough to ask for a second step.
    EXPECT_GE(trace_.Count("client", "request") + trace_.Count("client", "blocked"), 3u);
    EXPECT_GE(trace_.Count("client", "request"), 1u);
    for (const auto& l : trace_.Leg())
        if (l.event == "request") {
            EXPECT_EQ(l.direction, 0x80 | 5) << "Ctrl did not run";
        }
    EXPECT_FALSE(Place().SamePlace(beforeWall));

    trace_.StartLeg();
    // The held right button walks toward the pointer, far left of the player: running
    // south-west for as long as it is held.
    const e2e::MoveTraceLine beforeMouse = Place();
    hand_->MoveTo(kFarSouthWest);
    hand_->Settle();
    hand_->Button(3, true);
    const bool walked = Poll(10000, [&] { return trace_.Count("client", "ack") >= 3; });
    hand_->Button(3, false);
    ASSERT_TRUE(walked) << "leg right button\n" << e2e::MoveTraceText(trace_.Leg());
    ASSERT_NO_FATAL_FAILURE(ExpectAgreement("right button"));
    for (const auto& l : trace_.Leg())
        if (l.event == "request") {
            EXPECT_EQ(l.direction & 7, 5) << "not toward the pointer";
        }
    EXPECT_LT(Place().x, beforeMouse.x);
    EXPECT_GT(Place().y, beforeMouse.y);

    ASSERT_NO_FATAL_FAILURE(PathLeg());
    ASSERT_NO_FATAL_FAILURE(HouseLeg());
    ASSERT_NO_FATAL_FAILURE(NamesLeg());
    WindowPlaces places;
    ASSERT_NO_FATAL_FAILURE(WindowsLeg(places));
    ASSERT_NO_FATAL_FAILURE(KeysLeg());

    ASSERT_NO_FATAL_FAILURE(Stop());

    // A prepared desktop: the fighting bar joins the saved windows (kind 7, x and y
    // little-endian, not minimised), as a player who had it open would have left it.
    const Point fightingBar{200, 380};
    {
        const std::string desktop = dir_.Path() + "/desktop.zq1";
        ASSERT_TRUE(std::ifstream(desktop).good()) << "the first run saved no desktop";
        std::ofstream out(desktop, std::ios::binary | std::ios::app);
        const u8 record[] = {7,
                             u8(fightingBar.x),
                             u8(fightingBar.x >> 8),
                             0,
                             0,
                             u8(fightingBar.y),
                             u8(fightingBar.y >> 8),
                             0,
                             0,
                             0};
        out.write(reinterpret_cast<const char*>(record), sizeof record);
        ASSERT_TRUE(out.good());
    }

    // The next run: the list shows the saved character and waits for the player's choice.
    std::remove(tracePath_.c_str());
    std::remove(windowTracePath_.c_str());
    trace_ = WalkTrace(tracePath_);
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(LogIn());
    const std::string accountTitle = hand_->Title();
    const Frame list = hand_->Shot();
    // The first row holds the character's name where the first run's list had none.
    EXPECT_GT(DifferingIn(emptyList, list, 205, 181, 330, 197), 50u)
        << "step: the second run's list shows no character";
    // Nothing plays by itself: for two seconds the window still shows the list and the title
    // still names the account.
    EXPECT_FALSE(Poll(2000, [&] { return hand_->Title() != accountTitle; }))
        << "step: the list waits; title " << hand_->Title();
    EXPECT_LT(Differing(hand_->Shot(), list), kScreenChange) << "step: the list waits";
    // Its row is the selected one (the slot last played): the play button plays it.
    ASSERT_TRUE(hand_->Click(kListPlay, kScreenChange)) << "step: Play";
    ASSERT_NO_FATAL_FAILURE(ExpectInTheWorld("the second run plays the chosen character"));
    // The desktop file put the player's windows back where they were, the fighting bar too.
    {
        const WindowTrace windows(windowTracePath_);
        const struct {
            const char* opens;
            Point place;
        } restored[] = {{"open paperdoll gump", places.paperdoll},
                        {"open text gump", places.journal},
                        {"open status gump", places.status},
                        {"open Skill gump", places.skills},
                        {"open Fighting gump", fightingBar}};
        for (const auto& r : restored) {
            ASSERT_TRUE(Poll(10000, [&] { return !windows.Last(r.opens).empty(); }))
                << "step: the restored desktop has no \"" << r.opens << "\"\n"
                << windows.Text();
            const Point at = WindowTrace::At(windows.Last(r.opens));
            EXPECT_EQ(at.x, r.place.x) << r.opens;
            EXPECT_EQ(at.y, r.place.y) << r.opens;
        }
    }
    ASSERT_NO_FATAL_FAILURE(Stop());
}

}  // namespace
