// The options window on the real game under a virtual X server, as a player uses it: opened
// from the paperdoll, the sound thumb dragged to its low end, Music unticked, a speech colour
// picked from the hue picker, a macro recorded (F12 says a line), a townsperson pointed at into
// the ignore list, then Okay: the settings files hold what was chosen. Every wait is on the
// window trace or the window's pixels, and bounded; a failure names the step.
#include <algorithm>
#include <cstdio>
#include <fstream>

#include "screen/demo_drive.h"

namespace {

using namespace screen;

// The paperdoll's Options button (70 x 22 at (185, 71)).
constexpr Point kDollOptions{185 + 35, 71 + 11};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class OptionsScreen : public DemoDriveFixture {
protected:
    Point At(Point window, int x, int y) const { return {window.x + x, window.y + y}; }
    size_t Changed(const Frame& before, Rect r) {
        return DifferingIn(before, hand_->Shot(), r.left, r.top, r.right, r.bottom);
    }
    // Where the options window stands now: where it was last let go after a drag, else where
    // it opened. A press meant for a control that lands on the window's stone drags the
    // window instead; every step reads the place afresh, so one such slip shows in its own step.
    Point Options() const {
        const WindowTrace windows = Windows();
        const std::string placed = windows.Last("place client cfg gump");
        return WindowTrace::At(placed.empty() ? windows.Last("open client cfg gump") : placed);
    }
    size_t Placings() const { return Windows().Count("place client cfg gump"); }
    // The options window drawn `dy` down by its bare stone at (20, `stoneY`), until its own
    // trace line puts it there. On a busy machine the client may take the button's release
    // before the pointer's last move (the window stops short): the rest is drawn again. A
    // press that reaches the world instead tears a townsperson's status bar off: that is
    // closed and the drag tried again (bounded).
    void MoveOptions(int stoneY, int dy, const std::string& step) {
        const int goal = Options().y + dy;
        for (int attempt = 0; attempt < 4 && Options().y != goal; ++attempt) {
            const Point o = Options();
            const size_t placings = Placings(), bars = Windows().Count("open status gump");
            hand_->DragDown(At(o, 20, stoneY), goal - o.y);
            if (Poll(2000, [&] { return Placings() > placings; })) continue;
            if (Windows().Count("open status gump") > bars) {
                const Point bar = WindowTrace::At(Windows().Last("open status gump"));
                hand_->MoveTo({bar.x + 10, bar.y + 10});
                hand_->Settle();
                hand_->Button(3, true);
                hand_->Button(3, false);
                hand_->Settle();
            }
        }
        ASSERT_EQ(Options().y, goal) << "step: " << step << ": the options window did not move by "
                                     << dy << "\n"
                                     << Windows().Text();
    }
};

TEST_F(OptionsScreen, SettingsChosenInTheOptionsWindowAreWrittenByOkay) {
    ASSERT_NO_FATAL_FAILURE(StartNewCharacter());
    const WindowTrace windows = Windows();

    // The paperdoll (the player's own: its Options button opens the window).
    ASSERT_NO_FATAL_FAILURE(
        PressOnOwnPaperdoll(kDollOptions, "client cfg gump", "the paperdoll's Options button"));
    ASSERT_NO_FATAL_FAILURE(ClosePaperdoll());

    // The sound thumb: pressed on its track and drawn to the middle, then let go.
    {
        const Point o = Options();
        const size_t placings = Placings();
        const Frame before = hand_->Shot();
        hand_->MoveTo(At(o, 240, 131));
        hand_->Settle();
        hand_->Button(1, true);
        hand_->MoveTo(At(o, 275, 131));
        hand_->Settle();
        hand_->Button(1, false);
        hand_->Settle();
        EXPECT_EQ(Placings(), placings) << "step: the press on the sound track drew the window";
        EXPECT_GT(Changed(before, {o.x + 230, o.y + 122, o.x + 330, o.y + 145}), 50u)
            << "step: the sound thumb did not move";
    }
    // Music unticked: its switch changes and its thumb goes.
    {
        const Point o = Options();
        const Frame before = hand_->Shot();
        hand_->Click(At(o, 76, 100));
        hand_->Settle();
        EXPECT_GT(Changed(before, {o.x + 210, o.y + 98, o.x + 310, o.y + 118}), 20u)
            << "step: the music thumb stayed";
    }
    // A speech colour: the sample button opens the picker; a swatch, then OK.
    const size_t pickers = windows.Count("open hue gump");
    hand_->Click(At(Options(), 212, 162));
    ASSERT_TRUE(WaitMore("open hue gump", pickers)) << "step: the speech sample\n"
                                                    << windows.Text();
    const Point p = WindowTrace::At(windows.Last("open hue gump"));
    hand_->Click(At(p, 34 + 8 * 7 + 4, 34 + 8 * 4 + 4));
    const size_t closedPickers = windows.Count("close hue gump");
    hand_->Click(At(p, 208 + 23, 138 + 11));
    ASSERT_TRUE(WaitMore("close hue gump", closedPickers)) << "step: the picker's OK\n"
                                                           << windows.Text();

    // A macro: Add, F12 into the key field, "Say" chosen for the first step and its text.
    const Point o = Options();
    hand_->Click(At(o, 133 + 35, 32 + 10));
    hand_->Click(At(o, 80 + 24, 89 + 10));
    hand_->Click(At(o, 61 + 40, 122 + 10));
    hand_->Tap(XK_F12);
    {
        const Point field = At(o, 48 + 10 + 4 + 40, 154 + 14 + 4 + 10);
        hand_->MoveTo(field);
        hand_->Settle();
        hand_->Button(1, true);
        hand_->Settle();
        // The chooser of the 21 actions and "(NONE)", 15 pixels a row below a 4-pixel top,
        // hangs below the field unless that runs past the screen; its first row is "Say".
        const int fieldBottom = o.y + 154 + 14 + 4 + 23;
        const int top = std::min(fieldBottom + 1, kHeight - (4 + 22 * 15));
        hand_->MoveTo({field.x, top + 4 + 7});
        hand_->Settle();
        hand_->Button(1, false);
        hand_->Settle();
        hand_->Click(At(o, 48 + 10 + 4 + 100 + 4 + 60, 154 + 14 + 4 + 10));
        hand_->Type("Well met");
        EXPECT_EQ(Placings(), 0u) << "step: a press meant for the macro drew the window";
    }

    // The ignore list: the window is drawn down out of the middle of the view (pressed on its
    // bare stone), a double click on "(new)" asks for a player, and a townsperson is pointed
    // at (the client asks the server for its name, 0x98). Then the window goes back up.
    hand_->Click(At(Options(), 220 + 35, 32 + 10));
    constexpr int kDown = 200;
    ASSERT_NO_FATAL_FAILURE(MoveOptions(150, kDown, "the window down"));
    const Point low = Options();
    const Rect options{low.x, low.y, low.x + 372, kHeight};
    // The tries take the two nearest townsfolk standing still in turn, until one is pointed at
    // (one may start a walk between the look and the click). The click is a quick one, at
    // once: a button held on a person draws its status bar out instead.
    bool pointed = false;
    const auto pointUntil = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    for (int attempt = 0; !pointed && std::chrono::steady_clock::now() < pointUntil; ++attempt) {
        const size_t asked = windows.Count("send 98");
        DoubleClick(At(low, 209 + 40, 111 + 10));
        const std::vector<Point> spots = TownsfolkStanding({options});
        if (spots.empty()) continue;
        hand_->MoveTo(spots[static_cast<size_t>(attempt) % std::min<size_t>(spots.size(), 2)]);
        hand_->Button(1, true);
        hand_->Button(1, false);
        pointed = WaitMore("send 98", asked, 2000);
    }
    ASSERT_TRUE(pointed) << "step: point at a townsperson\n" << windows.Text();
    {
        // The name replaces "(mobile)" in the row when the server's answer comes.
        const Frame named = hand_->Shot();
        Poll(5000, [&] {
            return DifferingIn(named, hand_->Shot(), low.x + 213, low.y + 114, low.x + 350,
                               low.y + 130) > 0;
        });
    }
    ASSERT_NO_FATAL_FAILURE(MoveOptions(70, -kDown, "the window up"));

    const size_t closed = windows.Count("close client cfg gump");
    hand_->Click(At(Options(), 295 + 30, 245 + 11));
    ASSERT_TRUE(WaitMore("close client cfg gump", closed)) << "step: Okay\n" << windows.Text();
    EXPECT_GE(windows.Count("send 69"), 2u) << "Okay sends both character lists";

    const std::string chardata = ReadAll(dir_.Path() + "/chardata.mul");
    ASSERT_EQ(chardata.size(), 20u);
    const int picked = 400 + 7 * 5 + (690 - 2) % 5 + 2;
    bool found = false;
    for (int slot = 0; slot < 5; ++slot)
        found = found || (u8(chardata[2 * slot]) | u8(chardata[2 * slot + 1]) << 8) == picked;
    EXPECT_TRUE(found) << "the picked speech colour is in chardata.mul";
    const std::string macros = ReadAll(dir_.Path() + "/macros.txt");
    EXPECT_NE(macros.find("F12 0 0 0\nSay Well met\n"), std::string::npos) << macros;
    const std::string ignore = ReadAll(dir_.Path() + "/ignore.lst");
    ASSERT_EQ(ignore.size(), 34u);
    EXPECT_NE(ignore.substr(30, 4), std::string(4, '\0')) << "the townsperson's serial";

    ASSERT_NO_FATAL_FAILURE(Stop());
}

}  // namespace
