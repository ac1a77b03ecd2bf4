#pragma once
// The player's hand and eyes on the real game under a virtual X server: pointer, buttons and
// keys through XTest, the window's pixels and title read back, the movement and window traces
// the game writes when asked, and a fixture that starts the game in a directory of its own on
// the settings the build ships (intro off), logs in, makes a character and walks. Every wait
// is bounded and names its step when it fails.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e/move_trace_lines.h"
#include "e2e/process_runner.h"
#include "platform/png_file.h"
#include "platform/types.h"

// X11 last: its macros (None, Status, ...) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "screen/x_window_search.h"

namespace screen {
constexpr int kWidth = 640, kHeight = 480;
constexpr const char* kCharacter = "Tamsin";
// The trace line of the starting kit's long sword shown in a container window.
constexpr const char* kSwordItem = "item 0F61";

// Window places of the front end's controls.
struct Point {
    int x, y;
};
constexpr Point kMenuLogIn{283, 198};
constexpr Point kAccountField{293, 147};
constexpr Point kListNew{210, 145};
constexpr Point kListPlay{392, 145};
constexpr Point kNameField{305, 139};
constexpr Point kProfession{330, 188};
constexpr Point kLastProfessionRow{276, 336};
constexpr Point kStrengthTrack{255, 225};
// The strength slider's left end: the weakest character the screen makes.
constexpr Point kWeakestStrength{181, 225};
constexpr Point kStatNext{431, 321};
constexpr Point kFirstSkillTrack{380, 174};
constexpr Point kSkillsNext{403, 314};
constexpr Point kSex{139, 247};
constexpr Point kHair{139, 93};
constexpr Point kLongHairRow{264, 166};
constexpr Point kSkinTrack{266, 360};
constexpr Point kLookNext{454, 429};
constexpr Point kCity{297, 219};
constexpr Point kFirstCityRow{260, 132};
constexpr Point kCreate{423, 292};
constexpr Point kTutorialFinish{585, 458};
// Where the pointer rests while keys walk: the top-right corner of the view.
constexpr Point kPointerParked{620, 20};
// Far to the left of the player in the middle of the view: running south-west.
constexpr Point kFarSouthWest{100, 215};

// Pixel changes at least this large mean another screen (or a chooser opened or closed).
constexpr size_t kScreenChange = 10000;
// The player's figure above its tile in the middle of the view.
constexpr int kFigureLeft = 290, kFigureTop = 150, kFigureRight = 350, kFigureBottom = 265;
// How many pixels a townsperson's step changes at least.
constexpr size_t kWalkerChange = 150;
// The bodies of people, a man's and a woman's; a standing person's chest shows this far above
// the centre of its tile.
constexpr unsigned kMaleBody = 400, kFemaleBody = 401;
constexpr int kChestAboveFeet = 35;

using Frame = std::vector<u32>;

inline size_t Differing(const Frame& a, const Frame& b) {
    if (a.size() != b.size()) return a.size() + b.size();
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}

struct Rect {
    int left, top, right, bottom;
    bool Contains(Point p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
};

// The area two rectangles share.
inline int Overlap(const Rect& a, const Rect& b) {
    const int w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// The window's pixels in a rectangle as the game's 15-bit colours (a 16-bit frame's green
// loses its lowest bit).
inline std::vector<u16> Pixels555(const Frame& f, const Rect& r) {
    std::vector<u16> out;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const u32 p = f[size_t(y) * kWidth + x];
            out.push_back(u16((p >> 19 & 0x1F) << 10 | (p >> 11 & 0x1F) << 5 | (p >> 3 & 0x1F)));
        }
    return out;
}

// Pixels in a rectangle whose colour answers `is` (red, green, blue).
inline size_t CountPixels(const Frame& f, const Rect& r, bool (*is)(int, int, int)) {
    size_t n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const u32 p = f[size_t(y) * kWidth + x];
            n += is(int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF));
        }
    return n;
}
// The meadow's and the square's green (none is left in a ghost's grey world).
inline bool Grass(int r, int g, int b) {
    return g > r + 30 && g > b + 30;
}

// Writes the frame beside the test's scratch files for a failure to name.
inline std::string SaveFrame(const Frame& f, const std::string& name) {
    const char* tmp = std::getenv("TEST_TMPDIR");
    const std::string path = std::string(tmp != nullptr ? tmp : "/tmp") + "/" + name + ".png";
    const std::vector<u16> pixels = Pixels555(f, {0, 0, kWidth, kHeight});
    platform::WriteFramePng(path, pixels.data(), kWidth, kHeight, false);
    return "the frame is " + path;
}

// Where the centre of a ground tile shows in the window, the player standing on the ground at
// `at`: the view keeps the player's tile centred, a tile is 44 pixels wide and 44 high.
struct Tile {
    int x, y;
    bool operator==(const Tile& o) const { return x == o.x && y == o.y; }
};
inline Point ScreenOf(Tile tile, Tile at) {
    const int dx = tile.x - at.x, dy = tile.y - at.y;
    return {319 + (dx - dy) * 22, 239 + (dx + dy) * 22};
}

// The world direction (0 north, clockwise) the held right button walks with the pointer at `p`:
// eight screen sectors around the centre, screen up being north-west.
inline int WorldDirectionOfPointer(Point p) {
    const int dx = p.x - 320, dy = p.y - 240;
    int screen;
    if (dx > 0)
        screen = dy < -2 * dx ? 0 : 2 * dy < -dx ? 1 : 2 * dy < dx ? 2 : dy < 2 * dx ? 3 : 4;
    else
        screen = dy > -2 * dx ? 4 : 2 * dy > -dx ? 5 : 2 * dy > dx ? 6 : dy > 2 * dx ? 7 : 0;
    return (screen + 7) & 7;
}

inline int TileDistance(Tile a, Tile b) {
    return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
}

inline bool Poll(int timeoutMs, const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
}

// The player's hand and eyes on one game window: pointer, buttons and keys through XTest,
// the window's pixels and title read back from the X server.
class Hand {
public:
    Hand(Display* d, Window w) : d_(d), w_(w) {}

    Frame Shot() {
        XSync(d_, False);
        XImage* image = XGetImage(d_, w_, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        Frame out;
        if (!image) return out;
        out.resize(static_cast<size_t>(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                out[static_cast<size_t>(y) * kWidth + x] =
                    static_cast<u32>(XGetPixel(image, x, y) & 0xFFFFFF);
        XDestroyImage(image);
        return out;
    }

    std::string Title() {
        XTextProperty text{};
        std::string name;
        if (XGetWMName(d_, w_, &text) && text.value) {
            name.assign(reinterpret_cast<const char*>(text.value), text.nitems);
            XFree(text.value);
        }
        return name;
    }

    // Waits until the picture holds still: the same over four reads 40 ms apart (bounded).
    void Settle() {
        Frame last = Shot();
        int same = 0;
        Poll(4000, [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            Frame now = Shot();
            same = now == last ? same + 1 : 0;
            last.swap(now);
            return same >= 3;
        });
    }

    void MoveTo(Point p) {
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(d_, w_, DefaultRootWindow(d_), p.x, p.y, &rx, &ry, &child);
        XTestFakeMotionEvent(d_, -1, rx, ry, CurrentTime);
        XSync(d_, False);
    }
    void Button(unsigned button, bool down) {
        XTestFakeButtonEvent(d_, button, down, CurrentTime);
        XSync(d_, False);
    }
    // Pressed at `from`, drawn `dy` pixels down (up if negative) in two moves, as a hand draws,
    // and let go, the picture settled after each step.
    void DragDown(Point from, int dy) {
        MoveTo(from);
        Settle();
        Button(1, true);
        MoveTo({from.x, from.y + dy / 2});
        Settle();
        MoveTo({from.x, from.y + dy});
        Settle();
        Button(1, false);
        Settle();
    }
    // A key pressed again within 2 ms of its release is the keyboard's auto-repeat to the
    // game's window system: the release is dropped and the press comes as a repeat, which
    // the game rightly ignores where a key toggles. No finger taps that fast; the hand leaves
    // a player's gap between a release and the same key's next press.
    void Key(KeySym sym, bool down) {
        const KeyCode code = XKeysymToKeycode(d_, sym);
        const auto now = std::chrono::steady_clock::now();
        if (down && code == lastReleased_ && now < releasedAt_ + kRetapGap)
            std::this_thread::sleep_until(releasedAt_ + kRetapGap);
        XTestFakeKeyEvent(d_, code, down, CurrentTime);
        XSync(d_, False);
        if (!down) {
            lastReleased_ = code;
            releasedAt_ = std::chrono::steady_clock::now();
        }
    }
    void Tap(KeySym sym) {
        Key(sym, true);
        Key(sym, false);
    }
    void Type(const std::string& text) {
        for (char c : text) {
            const bool upper = std::isupper(static_cast<unsigned char>(c));
            if (upper) Key(XK_Shift_L, true);
            Tap(static_cast<KeySym>(std::tolower(static_cast<unsigned char>(c))));
            if (upper) Key(XK_Shift_L, false);
        }
        Settle();
    }

    // A left click at `p` held as a player holds it, until the press shows; then the
    // release. True when the picture changed by at least `atLeast` pixels from before the
    // press.
    bool Click(Point p, size_t atLeast = 1) {
        MoveTo(p);
        Settle();
        const Frame before = Shot();
        Button(1, true);
        Poll(3000, [&] { return Shot() != before; });
        Button(1, false);
        const bool changed = Poll(8000, [&] { return Differing(Shot(), before) >= atLeast; });
        Settle();
        return changed;
    }

    // A quick left click at `p`: press and release reach the game in one batch, before any
    // of its ticks. True when the picture changed by at least `atLeast` pixels.
    bool QuickClick(Point p, size_t atLeast = 1) {
        MoveTo(p);
        Settle();
        const Frame before = Shot();
        XTestFakeButtonEvent(d_, 1, True, CurrentTime);
        XTestFakeButtonEvent(d_, 1, False, CurrentTime);
        XSync(d_, False);
        const bool changed = Poll(8000, [&] { return Differing(Shot(), before) >= atLeast; });
        Settle();
        return changed;
    }

private:
    static constexpr auto kRetapGap = std::chrono::milliseconds(30);
    Display* d_;
    Window w_;
    KeyCode lastReleased_ = 0;
    std::chrono::steady_clock::time_point releasedAt_;
};

// Pixels that differ between two frames within a rectangle.
inline size_t DifferingIn(const Frame& a, const Frame& b, int left, int top, int right,
                          int bottom) {
    size_t n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            n += a[size_t(y) * kWidth + x] != b[size_t(y) * kWidth + x];
    return n;
}

// The trace's view of the walk: which requests both sides have answered, and where each side
// last put the player.
class WalkTrace {
public:
    explicit WalkTrace(std::string path) : path_(std::move(path)) {}

    std::vector<e2e::MoveTraceLine> Read() const { return e2e::ReadMoveTrace(path_); }
    // Lines from the start of the current leg on.
    std::vector<e2e::MoveTraceLine> Leg() const {
        auto all = Read();
        return std::vector<e2e::MoveTraceLine>(all.begin() + std::min(legStart_, all.size()),
                                               all.end());
    }
    void StartLeg() { legStart_ = Read().size(); }
    size_t Lines() const { return Read().size(); }
    size_t Count(const std::string& side, const std::string& event) const {
        return CountSince(legStart_, side, event);
    }
    // Lines of the event from line `from` of the trace on (across legs).
    size_t CountSince(size_t from, const std::string& side, const std::string& event) const {
        const auto all = Read();
        size_t n = 0;
        for (size_t i = std::min(from, all.size()); i < all.size(); ++i)
            n += all[i].side == side && all[i].event == event;
        return n;
    }

    // Every request of the leg has the server's answer and the client's after it.
    bool Settled() const {
        const auto lines = Leg();
        for (size_t i = 0; i < lines.size(); ++i) {
            const auto& r = lines[i];
            if (r.side != "client" || r.event != "request") continue;
            bool server = false, client = false;
            for (size_t k = i + 1; k < lines.size(); ++k) {
                const auto& l = lines[k];
                if (l.side == "server" && l.sequence == r.sequence) server = true;
                if (l.side == "client" && ((l.event == "ack" && l.sequence == r.sequence) ||
                                           l.event == "refuse" || l.event == "reset"))
                    client = true;
            }
            if (!server || !client) return false;
        }
        return true;
    }
    // The player's place as each side last gave it.
    const e2e::MoveTraceLine* LastServer(const std::vector<e2e::MoveTraceLine>& all) const {
        return e2e::LastMoveTraceLine(all, "server", "accept refuse");
    }
    const e2e::MoveTraceLine* LastClient(const std::vector<e2e::MoveTraceLine>& all) const {
        return e2e::LastMoveTraceLine(all, "client", "ack refuse reset");
    }

private:
    std::string path_;
    size_t legStart_ = 0;
};

// The client's window trace: windows opened and closed and the packets the client sent.
class WindowTrace {
public:
    explicit WindowTrace(std::string path) : path_(std::move(path)) {}
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::ifstream in(path_);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The last line starting with `prefix`, or empty.
    std::string Last(const std::string& prefix) const {
        std::string found;
        for (const std::string& line : Lines())
            if (line.rfind(prefix, 0) == 0) found = line;
        return found;
    }
    size_t Count(const std::string& prefix) const {
        size_t n = 0;
        for (const std::string& line : Lines())
            n += line.rfind(prefix, 0) == 0;
        return n;
    }
    std::string Text() const {
        std::string text;
        for (const std::string& line : Lines())
            text += line + "\n";
        return text;
    }
    // The place an "open" line gives ("at=x,y"); (-1, -1) without one.
    static Point At(const std::string& line) {
        Point p{-1, -1};
        const size_t at = line.find(" at=");
        if (at != std::string::npos) std::sscanf(line.c_str() + at, " at=%d,%d", &p.x, &p.y);
        return p;
    }
    // A window's place and size as an "open" or "place" line gives them ("at=x,y size=w,h").
    static Rect RectOf(const std::string& line) {
        const Point at = At(line);
        int w = -1, h = -1;
        const size_t size = line.find(" size=");
        if (size != std::string::npos) std::sscanf(line.c_str() + size, " size=%d,%d", &w, &h);
        return {at.x, at.y, at.x + w, at.y + h};
    }

private:
    std::string path_;
};

class DemoDriveFixture : public ::testing::Test {
protected:
    void SetUp() override {
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr) << "no X display";
        dir_.CopyIn(e2e::RunDir() + "/zqdemo.dat", "zqdemo.dat");
        // The settings the build ships, the intro switched off after them.
        std::ifstream shipped(e2e::RunDir() + "/zq.cfg", std::ios::binary);
        ASSERT_TRUE(shipped) << "the build wrote no zq.cfg";
        const std::string cfg((std::istreambuf_iterator<char>(shipped)),
                              std::istreambuf_iterator<char>());
        // Speech bubbles (the path's "Pathfinding!" over the player takes clicks as the
        // player's own) vanish at the next tick, so the clicks of the legs reach the world.
        dir_.Write("zq.cfg", cfg + "ShowIntroAnim=off\nBarkTimeModifier=1\n");
        dir_.LinkClientInstall();
        tracePath_ = dir_.Path() + "/moves.txt";
        windowTracePath_ = dir_.Path() + "/windows.txt";
    }
    void TearDown() override {
        if (display_) XCloseDisplay(display_);
    }

    WindowTrace Windows() const { return WindowTrace(windowTracePath_); }

    // Waits until the trace holds more lines starting with `prefix` than `before`.
    bool WaitMore(const std::string& prefix, size_t before, int ms = 10000) {
        const WindowTrace windows = Windows();
        return Poll(ms, [&] { return windows.Count(prefix) > before; });
    }

    // Where a townsperson may stand: the view is watched while the player stands still until
    // something outside the player's figure moves (only the townsfolk walk by themselves); once
    // the step has ended, the places that changed, the most changed first, are where the walker
    // stood and where it stands now. Places inside `avoid` (open windows) are left out.
    std::vector<Point> WalkerSpots(const std::vector<Rect>& avoid) {
        hand_->MoveTo(kPointerParked);
        hand_->Settle();
        const Frame first = hand_->Shot();
        const bool moved = Poll(20000, [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const Frame now = hand_->Shot();
            const size_t total = Differing(first, now);
            const size_t around = total - DifferingIn(first, now, kFigureLeft, kFigureTop,
                                                      kFigureRight, kFigureBottom);
            return around >= kWalkerChange && total < first.size() / 4;
        });
        if (!moved) return {};
        hand_->Settle();
        const Frame after = hand_->Shot();
        constexpr int kCell = 12;
        std::vector<std::pair<size_t, Point>> cells;
        for (int y = 0; y + kCell <= kHeight; y += kCell)
            for (int x = 0; x + kCell <= kWidth; x += kCell) {
                const Point centre{x + kCell / 2, y + kCell / 2};
                const Rect figure{kFigureLeft, kFigureTop, kFigureRight, kFigureBottom};
                if (figure.Contains(centre)) continue;
                if (std::any_of(avoid.begin(), avoid.end(),
                                [&](const Rect& r) { return r.Contains(centre); }))
                    continue;
                const size_t n = DifferingIn(first, after, x, y, x + kCell, y + kCell);
                if (n >= kCell * kCell / 2) cells.push_back({n, centre});
            }
        std::stable_sort(cells.begin(), cells.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<Point> spots;
        for (size_t i = 0; i < cells.size() && spots.size() < 8; ++i)
            spots.push_back(cells[i].second);
        return spots;
    }

    // The mobiles of these bodies the client knows, in the order it first placed them, each on
    // the tile the window trace last gave it ("mobile serial=... body=... at=x,y", one line for
    // every move the server sent), with the number of its moves so far.
    struct MobileSeen {
        std::string serial;
        unsigned body = 0;
        Tile at{0, 0};
        size_t moves = 0;
    };
    std::vector<MobileSeen> MobilesSeen(const std::vector<unsigned>& bodies) const {
        std::vector<MobileSeen> seen;
        for (const std::string& line : Windows().Lines()) {
            char serial[16] = {};
            MobileSeen m;
            if (std::sscanf(line.c_str(), "mobile serial=%15s body=%u at=%d,%d", serial, &m.body,
                            &m.at.x, &m.at.y) != 4 ||
                std::find(bodies.begin(), bodies.end(), m.body) == bodies.end())
                continue;
            const auto known = std::find_if(
                seen.begin(), seen.end(), [&](const MobileSeen& s) { return s.serial == serial; });
            if (known != seen.end()) {
                known->at = m.at;
                ++known->moves;
            } else {
                m.serial = serial;
                m.moves = 1;
                seen.push_back(m);
            }
        }
        return seen;
    }

    // The townsfolk standing still in sight, from the client's own record of the moves the
    // server sent it: a point on each one's body, the nearest to the player first. One that
    // moved while the hand watched is left out: in the middle of a step a figure is drawn
    // between two tiles, and a click where it was drawn a moment ago meets the ground.
    std::vector<Point> TownsfolkStanding(const std::vector<Rect>& avoid) {
        const std::vector<MobileSeen> before = MobilesSeen({kMaleBody, kFemaleBody});
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        const Tile here = Here();
        const Rect figure{kFigureLeft, kFigureTop, kFigureRight, kFigureBottom};
        std::vector<std::pair<int, Point>> standing;
        for (const MobileSeen& now : MobilesSeen({kMaleBody, kFemaleBody})) {
            const auto was = std::find_if(before.begin(), before.end(), [&](const MobileSeen& m) {
                return m.serial == now.serial;
            });
            if (was == before.end() || was->moves != now.moves) continue;
            const Point feet = ScreenOf(now.at, here);
            const Point body{feet.x, feet.y - kChestAboveFeet};
            if (now.at == here || body.x < 8 || body.x >= kWidth - 8 || body.y < 8 ||
                feet.y >= kHeight || figure.Contains(body) ||
                std::any_of(avoid.begin(), avoid.end(),
                            [&](const Rect& r) { return r.Contains(body) || r.Contains(feet); }))
                continue;
            standing.push_back({TileDistance(now.at, here), body});
        }
        std::stable_sort(standing.begin(), standing.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<Point> spots;
        for (const auto& s : standing)
            spots.push_back(s.second);
        return spots;
    }

    // Two quick presses of the left button at `p`, as a player double-clicks.
    void DoubleClick(Point p) {
        hand_->MoveTo(p);
        hand_->Settle();
        for (int i = 0; i < 2; ++i) {
            hand_->Button(1, true);
            hand_->Button(1, false);
        }
    }

    // The player's figure stands above the middle of the view, where a press takes hold of it.
    static constexpr Point kOnThePlayer{319, 215};
    // Whether a townsperson stands, by the client's record of the moves the server sent it,
    // where its figure is drawn over the player's: on the tile south of the player or on
    // either tile beside that one.
    bool TownspersonInFrontOfThePlayer() {
        const std::vector<MobileSeen> people = MobilesSeen({kMaleBody, kFemaleBody});
        const Tile here = Here();
        return std::any_of(people.begin(), people.end(), [&](const MobileSeen& m) {
            const int dx = m.at.x - here.x, dy = m.at.y - here.y;
            return (dx == 1 && dy == 1) || (dx == 1 && dy == 0) || (dx == 0 && dy == 1);
        });
    }
    // Waits until nobody has stood in front of the player for half a second (the picture of a
    // step ends a moment after the move that began it), or the bound has passed: a press on
    // the player's figure then takes hold of the player, not of a townsperson passing in
    // front. The pointer is at the place to press already, so that nothing comes between.
    void AwaitNobodyInFrontOfThePlayer() {
        auto clearSince = std::chrono::steady_clock::now();
        Poll(20000, [&] {
            const auto now = std::chrono::steady_clock::now();
            if (TownspersonInFrontOfThePlayer()) clearSince = now;
            return now - clearSince >= std::chrono::milliseconds(500);
        });
    }
    // A double click on the player's own figure, once nobody stands in front of it.
    void DoubleClickOnThePlayer() {
        hand_->MoveTo(kOnThePlayer);
        hand_->Settle();
        AwaitNobodyInFrontOfThePlayer();
        for (int i = 0; i < 2; ++i) {
            hand_->Button(1, true);
            hand_->Button(1, false);
        }
    }

    // Double-clicks `p` until a window whose trace line starts with `opens` comes, a few times
    // at most: the server ignores a use that follows the player's last one too closely (the
    // paperdoll, the pack, a door), and the player tries again. A townsperson passing in front
    // takes the double click: the paperdoll that opens is closed again, and that try does not
    // count (within a bound on the time).
    bool UseAt(Point p, const std::string& opens) {
        const size_t before = Windows().Count(opens);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(40);
        for (int attempt = 0; attempt < 4 && std::chrono::steady_clock::now() < giveUp;
             ++attempt) {
            const size_t dolls = Windows().Count("open paperdoll gump");
            DoubleClick(p);
            if (WaitMore(opens, before, 1500)) return true;
            if (Windows().Count("open paperdoll gump") > dolls) {
                ClosePaperdoll();
                if (HasFatalFailure()) return false;
                --attempt;
            }
        }
        return false;
    }

    // Presses at `from` and pulls the pointer a few pixels, which takes up what lies there
    // (the client asks the server for it: 0x07), then carries it to `to` and lets go there.
    // The server refuses a lift that follows the player's last action too closely and the
    // picture in the hand goes at once: the player lets go and takes it up again. False when
    // nothing was taken up.
    bool Carry(Point from, Point to) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            const size_t lifted = Windows().Count("send 07");
            const size_t refused = Windows().Count("close drag gump");
            hand_->MoveTo(from);
            hand_->Settle();
            hand_->Button(1, true);
            hand_->MoveTo({from.x + 8, from.y + 8});
            const bool taken = WaitMore("send 07", lifted, 5000);
            // A press the client did not take as a lift, or a lift the server refused, is
            // let go and tried again.
            if (!taken || WaitMore("close drag gump", refused, 800)) {
                hand_->Button(1, false);
                hand_->Settle();
                continue;
            }
            hand_->MoveTo({(from.x + to.x) / 2, (from.y + to.y) / 2});
            hand_->Settle();
            hand_->MoveTo(to);
            hand_->Settle();
            hand_->Button(1, false);
            hand_->Settle();
            return true;
        }
        return false;
    }

    // The screen point where the trace last put an item of the container windows.
    Point ItemPoint(const char* item) { return WindowTrace::At(Windows().Last(item)); }

    // A double click on the player (its figure stands above the middle of the view) opens
    // the paperdoll; answers where it opened.
    Point OpenPaperdoll() {
        DoubleClickOnThePlayer();
        const bool opened =
            Poll(10000, [&] { return !Windows().Last("open paperdoll gump").empty(); });
        hand_->MoveTo(kPointerParked);
        hand_->Settle();
        EXPECT_TRUE(opened) << "leg paperdoll: a double click on the player opened nothing\n"
                            << Windows().Text() << game_->Stderr();
        return WindowTrace::At(Windows().Last("open paperdoll gump"));
    }

    // The backpack on the paperdoll's figure (behind the left shoulder) and the figure's
    // chest (the shirt), in paperdoll coordinates.
    static constexpr Point kDollPack{148, 149};
    static constexpr Point kDollChest{88, 150};
    // The worn sword in the right hand (on the picture's left: the figure faces the viewer):
    // paperdoll left, top, right, bottom.
    static constexpr int kSwordLeft = 41, kSwordTop = 120, kSwordRight = 65, kSwordBottom = 157;

    // A double click on the door at `door` from the tile beside it, left of the door tile's
    // middle and clear of the player. On a busy machine two presses may reach the client as
    // two single clicks: the player clicks again until the client asks the server to use the
    // door (0x06). Townsfolk come and go through doors: one standing on the spot takes the
    // double click, and the paperdoll that opens is closed again (it would cover the view).
    void UseDoor(Tile door) {
        const WindowTrace windows = Windows();
        const size_t dolls = windows.Count("open paperdoll gump");
        const Point d = ScreenOf(door, Here());
        const size_t used = windows.Count("send 06");
        for (int attempt = 0; attempt < 4; ++attempt) {
            DoubleClick({d.x - 8, d.y - 50});
            if (WaitMore("send 06", used, 1500)) break;
        }
        if (WaitMore("open paperdoll gump", dolls, 1000)) {
            ASSERT_NO_FATAL_FAILURE(ClosePaperdoll());
        }
        hand_->MoveTo(kPointerParked);
        hand_->Settle();
    }

    // Opens the player's own paperdoll (a double click on its figure) and presses its button
    // at `button` (within the paperdoll) until a window labelled `opens` opens. A townsperson
    // in the way takes the double click: that paperdoll is closed and the player tries again.
    void PressOnOwnPaperdoll(Point button, const std::string& opens, const std::string& step) {
        const WindowTrace windows = Windows();
        const size_t before = windows.Count("open " + opens);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(40);
        bool opened = false;
        while (!opened && std::chrono::steady_clock::now() < giveUp) {
            const size_t dolls = windows.Count("open paperdoll gump");
            DoubleClickOnThePlayer();
            if (!WaitMore("open paperdoll gump", dolls, 3000)) continue;
            const Point doll = WindowTrace::At(windows.Last("open paperdoll gump"));
            hand_->Click({doll.x + button.x, doll.y + button.y});
            opened = WaitMore("open " + opens, before, 3000);
            if (!opened) {
                ASSERT_NO_FATAL_FAILURE(ClosePaperdoll());
            }
        }
        ASSERT_TRUE(opened) << "step: " << step << "\n" << windows.Text();
    }

    // A right click closes the paperdoll that opened last.
    void ClosePaperdoll() {
        const WindowTrace windows = Windows();
        const Point at = WindowTrace::At(windows.Last("open paperdoll gump"));
        const size_t closed = windows.Count("close paperdoll gump");
        hand_->MoveTo({at.x + 100, at.y + 60});
        hand_->Settle();
        hand_->Button(3, true);
        hand_->Button(3, false);
        ASSERT_TRUE(WaitMore("close paperdoll gump", closed))
            << "a paperdoll (not the player's) did not close\n"
            << windows.Text();
    }

    // The inn (the south-west house): its door in the middle of the south wall.
    static constexpr Tile kInnDoor{374, 587}, kBeforeInnDoor{374, 588};

    // From near the inn (a place the path finder reaches in one walk) to the tile before its
    // door. Someone standing on that tile ends the path one tile east; the player then steps
    // west (Home) once it moved on.
    void ToTheInnDoor() {
        ASSERT_NO_FATAL_FAILURE(PathTo(kBeforeInnDoor, "to the inn's door"));
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Here() == Tile{kBeforeInnDoor.x + 1, kBeforeInnDoor.y} &&
               std::chrono::steady_clock::now() < giveUp)
            ASSERT_NO_FATAL_FAILURE(WalkKey(XK_Home, "to the door, once free"));
        ASSERT_EQ(TileDistance(Here(), kBeforeInnDoor), 0)
            << "leg to the door: ended at " << Here().x << "," << Here().y << "\n"
            << e2e::MoveTraceText(trace_.Leg()) << game_->Stderr();
    }

    // Steps with `key` until the player stands on `to`, through the doorway of `door`. A step
    // the closed door refuses opens it first. The door closes by itself a while after it
    // opened; townsfolk open it too, and stand in the doorway or behind it for a while.
    void ThroughTheDoor(Tile door, KeySym key, Tile to, const std::string& leg) {
        trace_.StartLeg();
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(45);
        while (!(Here() == to) && std::chrono::steady_clock::now() < giveUp) {
            const size_t blocked = trace_.Count("client", "blocked");
            ASSERT_NO_FATAL_FAILURE(WalkKey(key, leg));
            if (trace_.Count("client", "blocked") > blocked && TileDistance(Here(), door) == 1) {
                ASSERT_NO_FATAL_FAILURE(UseDoor(door));
            }
        }
        ASSERT_NO_FATAL_FAILURE(ExpectAgreement(leg));
        ASSERT_TRUE(Here() == to) << "leg " << leg << ": ended at " << Here().x << "," << Here().y
                                  << "\n"
                                  << e2e::MoveTraceText(trace_.Leg());
    }

    // Starts the game and finds its window; the pointer and the keyboard go to it.
    void Start() {
        std::vector<std::string> env = {"ZQ_CONFIG_DIR=" + dir_.Path() + "/config",
                                        "ZQ_MOVE_TRACE=" + tracePath_,
                                        "ZQ_WINDOW_TRACE=" + windowTracePath_};
        env.insert(env.end(), extraEnv_.begin(), extraEnv_.end());
        game_ = std::make_unique<e2e::ChildProcess>(program_, dir_.Path(), env);
        ASSERT_TRUE(game_->Started());
        // The game loads its world before the window opens, slowly on a busy machine: the
        // bound is for a window that never shows.
        window_ = screen::FindShownWindow(display_, "Varnok Online", game_->Pid(), 120000);
        ASSERT_NE(window_, 0u) << "the game window never showed\n" << game_->Stderr();
        XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
        hand_ = std::make_unique<Hand>(display_, window_);
        hand_->MoveTo({320, 400});
        hand_->Settle();
    }
    void Stop() {
        screen::AskToClose(display_, window_);
        // The server looks for the window every 5 s, then saves the world, which a busy
        // machine makes slow: the bound is for a game that never ends.
        EXPECT_EQ(game_->WaitForExit(120000), 0) << game_->Stderr();
        game_.reset();
    }

    // Main menu, account login, typed account and password.
    void LogIn() {
        // A press the menu missed (it changed the picture otherwise: a line in the corner) is
        // tried again, as a player would.
        const WindowTrace windows(windowTracePath_);
        for (int i = 0; i < 3 && windows.Count("open AcctLogin gump") == 0; ++i)
            hand_->Click(kMenuLogIn, kScreenChange);
        ASSERT_GT(windows.Count("open AcctLogin gump"), 0u) << "step: the menu's Log In\n"
                                                            << windows.Text();
        hand_->Click(kAccountField);
        hand_->Type("tester");
        hand_->Tap(XK_Tab);
        hand_->Type("secret");
        const Frame before = hand_->Shot();
        hand_->Tap(XK_Return);
        // The title names the account, and the character once one plays.
        ASSERT_TRUE(Poll(15000, [&] { return hand_->Title().rfind("Varnok Online - ", 0) == 0; }))
            << "step: log in; title " << hand_->Title() << "\n"
            << WindowTrace(windowTracePath_).Text() << game_->Stderr();
        ASSERT_TRUE(Poll(15000, [&] { return Differing(hand_->Shot(), before) >= kScreenChange; }))
            << "step: the screen after the login";
        hand_->Settle();
    }

    void ExpectInTheWorld(const char* step) {
        ASSERT_TRUE(Poll(
            20000, [&] { return hand_->Title() == std::string("Varnok Online - ") + kCharacter; }))
            << "step: " << step << "; title " << hand_->Title() << "\n"
            << game_->Stderr();
        hand_->MoveTo(kPointerParked);
        hand_->Settle();
        // The world view fills the window: land and statics, not a black or front-end frame.
        const Frame world = hand_->Shot();
        size_t black = 0;
        std::vector<u32> colours;
        for (u32 p : world) {
            black += p == 0;
            if (colours.size() < 16 &&
                std::find(colours.begin(), colours.end(), p) == colours.end())
                colours.push_back(p);
        }
        EXPECT_LT(black, world.size() / 20) << "step: " << step << ": the world view is black";
        EXPECT_GE(colours.size(), 16u) << "step: " << step << ": the world view is flat";
    }

    // Waits until both sides answered every request of the leg, then checks they agree.
    void ExpectAgreement(const std::string& leg) {
        ASSERT_TRUE(Poll(10000, [&] { return trace_.Settled(); }))
            << "leg " << leg << ": requests left unanswered\n"
            << e2e::MoveTraceText(trace_.Leg());
        const auto all = trace_.Read();
        const e2e::MoveTraceLine* server = trace_.LastServer(all);
        const e2e::MoveTraceLine* client = trace_.LastClient(all);
        ASSERT_TRUE(server && client) << "leg " << leg << "\n" << e2e::MoveTraceText(all);
        EXPECT_TRUE(server->SamePlace(*client))
            << "leg " << leg << ": server at " << server->x << "," << server->y << "," << server->z
            << ", client at " << client->x << "," << client->y << "," << client->z << "\n"
            << e2e::MoveTraceText(trace_.Leg());
    }
    e2e::MoveTraceLine Place() {
        const auto all = trace_.Read();
        const e2e::MoveTraceLine* client = trace_.LastClient(all);
        return client ? *client : e2e::MoveTraceLine{};
    }

    // One press of a walk key, held until the client has asked for the step or its own
    // terrain refused it.
    void WalkKey(KeySym sym, const std::string& leg) {
        const size_t asked = trace_.Count("client", "request") + trace_.Count("client", "blocked");
        hand_->Key(sym, true);
        const bool seen = Poll(3000, [&] {
            return trace_.Count("client", "request") + trace_.Count("client", "blocked") > asked;
        });
        hand_->Key(sym, false);
        ASSERT_TRUE(seen) << "leg " << leg << ": the key asked for no step";
        ASSERT_TRUE(Poll(10000, [&] { return trace_.Settled(); }))
            << "leg " << leg << "\n"
            << e2e::MoveTraceText(trace_.Leg());
    }

    // The townsfolk loiter about the market square the player starts in: while the player
    // stands still, a later capture of the world view differs from the first around them.
    // The player's own figure in the middle of the view is left out, and the change must
    // leave most of the window as it was (a light change or a step of the player's would
    // alter all of it). Townsfolk rest some seconds between their walks, and three of them
    // loiter in sight: within the bound one of them walks (a run sees one in about a second).
    Tile Here() {
        const e2e::MoveTraceLine p = Place();
        return {p.x, p.y};
    }
    // Both sides answered every request and no new one came for a while: a path walked on.
    bool Quiet() {
        size_t asked = trace_.Count("client", "request");
        int still = 0;
        return Poll(15000, [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const size_t now = trace_.Count("client", "request");
            still = now == asked && trace_.Settled() ? still + 1 : 0;
            asked = now;
            return still >= 10;
        });
    }

    // A double right click on the ground at `goal`: the client finds a path and walks it.
    // The first press also asks for a step toward the pointer, and a path is only sought while
    // no step is being shown: the player first faces away, so that this request only turns.
    // A townsperson loitering across the path stops the walk where it stands ("blocked"),
    // and one standing on the clicked tile or beside it when the path is sought makes the
    // path end short of it: the player clicks again, as a player would, a few times at most.
    void PathTo(Tile goal, const std::string& leg) {
        for (int attempt = 0; attempt < 4 && TileDistance(Here(), goal) > 1; ++attempt)
            ASSERT_NO_FATAL_FAILURE(PathOnce(goal, leg));
        EXPECT_LE(TileDistance(Here(), goal), 1)
            << "leg " << leg << ": ended at " << Here().x << "," << Here().y << ", clicked "
            << goal.x << "," << goal.y << "\n"
            << e2e::MoveTraceText(trace_.Leg());
    }
    void PathOnce(Tile goal, const std::string& leg) {
        // A right button let go while a step was being shown leaves one more step toward the
        // pointer for the next tick: let it happen first.
        trace_.StartLeg();
        hand_->MoveTo(ScreenOf(goal, Here()));
        ASSERT_TRUE(Quiet()) << "leg " << leg << "\n" << e2e::MoveTraceText(trace_.Leg());
        const Point at = ScreenOf(goal, Here());
        hand_->MoveTo(at);
        hand_->Settle();
        const int toward = WorldDirectionOfPointer(at);
        const auto all = trace_.Read();
        const auto* last = e2e::LastMoveTraceLine(all, "client", "request");
        if (last && (last->direction & 7) == toward) {
            trace_.StartLeg();
            ASSERT_NO_FATAL_FAILURE(WalkKey(toward == 1 ? XK_Left : XK_Right, leg + " (a turn)"));
        }
        trace_.StartLeg();
        // A path is not sought while the last step is still being shown: on a busy machine the
        // double click can come that early, and the player clicks again (bounded).
        bool asked = false;
        for (int attempt = 0; attempt < 3 && !asked; ++attempt) {
            for (int i = 0; i < 2; ++i) {
                hand_->Button(3, true);
                hand_->Button(3, false);
            }
            asked = Poll(attempt < 2 ? 2500 : 5000,
                         [&] { return trace_.Count("client", "request") > 0; });
        }
        ASSERT_TRUE(asked) << "leg " << leg << ": the double right click asked for no step\n"
                           << game_->Stderr();
        ASSERT_TRUE(Quiet()) << "leg " << leg << ": the walk never ended\n"
                             << e2e::MoveTraceText(trace_.Leg());
        hand_->MoveTo(kPointerParked);
        ASSERT_NO_FATAL_FAILURE(ExpectAgreement(leg));
    }

    // One double right click on `goal` as a player makes it, without first facing away: the
    // first press asks for a step toward the pointer, still being shown when the second press
    // comes, and the path is then planned from where that step ends and walked whole. A
    // townsperson on the way may stop the walk (the client's "blocked" or the server's
    // refusal): only an unhindered walk must reach the goal. Answers whether it was hindered.
    bool PathInOneDoubleClick(Tile goal, const std::string& leg) {
        hand_->MoveTo(ScreenOf(goal, Here()));
        if (!Quiet()) {
            ADD_FAILURE() << "leg " << leg << "\n" << e2e::MoveTraceText(trace_.Leg());
            return true;
        }
        // The player faces the pointer first (a key's press only turns it), so that the first
        // press's step is a move, still being shown when the second press comes.
        {
            const int toward = WorldDirectionOfPointer(ScreenOf(goal, Here()));
            const auto all = trace_.Read();
            const auto* last = e2e::LastMoveTraceLine(all, "client", "request");
            if (!last || (last->direction & 7) != toward) {
                static constexpr KeySym kKeyOf[8] = {XK_Prior, XK_Right, XK_Next, XK_Down,
                                                     XK_End,   XK_Left,  XK_Home, XK_Up};
                trace_.StartLeg();
                WalkKey(kKeyOf[toward], leg + " (facing the pointer)");
            }
        }
        trace_.StartLeg();
        const size_t start = trace_.Lines();
        const Tile from = Here();
        hand_->MoveTo(ScreenOf(goal, from));
        hand_->Settle();
        // A hand's double click: the second press comes once the first one's step toward
        // the pointer has been asked for (well within the double click's time).
        hand_->Button(3, true);
        hand_->Button(3, false);
        Poll(250, [&] { return trace_.CountSince(start, "client", "request") > 0; });
        hand_->Button(3, true);
        hand_->Button(3, false);
        const bool asked =
            Poll(5000, [&] { return trace_.CountSince(start, "client", "request") > 0; });
        EXPECT_TRUE(asked) << "leg " << leg << ": the double right click asked for no step";
        EXPECT_TRUE(Quiet()) << "leg " << leg << ": the walk never ended\n"
                             << e2e::MoveTraceText(trace_.Leg());
        hand_->MoveTo(kPointerParked);
        // What stopped a step once the walk began (the first press's own step may only meet
        // the wall: that one is not the path's).
        size_t firstRequest = start;
        const auto all = trace_.Read();
        while (firstRequest < all.size() && !(all[firstRequest].side == "client" &&
                                              all[firstRequest].event == "request"))
            ++firstRequest;
        const bool hindered = trace_.CountSince(firstRequest, "client", "blocked") +
                                  trace_.CountSince(firstRequest, "server", "refuse") >
                              0;
        // The spot is read under the pointer while the first step scrolls the view: it may
        // lie a tile off the one aimed at, and the path ends beside a tile a townsperson took.
        if (hindered) std::printf("leg %s: a step was refused on the way\n", leg.c_str());
        if (!hindered) {
            EXPECT_LE(TileDistance(Here(), goal), 2)
                << "leg " << leg << ": from " << from.x << "," << from.y << " the walk ended at "
                << Here().x << "," << Here().y << ", clicked " << goal.x << "," << goal.y << "\n"
                << e2e::MoveTraceText(trace_.Leg());
        }
        return hindered;
    }

    // From the empty character list through every creation screen into the world, as a
    // player does it: New, a name, a profession, the stats (strength where `strength` is
    // clicked on its slider), a skill, the looks and the city.
    void CreateCharacter(Point strength = kStrengthTrack) {
        ASSERT_TRUE(hand_->Click(kListNew, kScreenChange)) << "step: New on the empty list";
        hand_->Click(kNameField);
        hand_->Type(kCharacter);
        // The choosers' rows are picked with quick clicks, as a player clicks.
        ASSERT_TRUE(hand_->Click(kProfession, kScreenChange)) << "step: the profession chooser";
        ASSERT_TRUE(hand_->QuickClick(kLastProfessionRow, kScreenChange))
            << "step: pick a profession";
        ASSERT_TRUE(hand_->Click(strength)) << "step: the strength slider";
        ASSERT_TRUE(hand_->Click(kStatNext, kScreenChange)) << "step: Next to the skills";
        ASSERT_TRUE(hand_->Click(kFirstSkillTrack)) << "step: the first skill's slider";
        ASSERT_TRUE(hand_->Click(kSkillsNext, kScreenChange)) << "step: Next to the appearance";
        ASSERT_TRUE(hand_->Click(kSex)) << "step: the sex button";
        ASSERT_TRUE(hand_->Click(kHair, kScreenChange)) << "step: the hair chooser";
        ASSERT_TRUE(hand_->QuickClick(kLongHairRow, kScreenChange)) << "step: pick a hair style";
        ASSERT_TRUE(hand_->Click(kSkinTrack)) << "step: the skin slider";
        ASSERT_TRUE(hand_->Click(kLookNext, kScreenChange)) << "step: Next to the city";
        ASSERT_TRUE(hand_->Click(kCity, kScreenChange)) << "step: the city chooser";
        ASSERT_TRUE(hand_->QuickClick(kFirstCityRow, kScreenChange)) << "step: pick the city";
        ASSERT_TRUE(hand_->Click(kCreate, kScreenChange)) << "step: Create (the tutorial slides)";
        hand_->Click(kTutorialFinish);
        ASSERT_NO_FATAL_FAILURE(ExpectInTheWorld("Finish enters the world"));
    }

    // A new game in the fixture's directory: started, logged in, a character made and in the
    // world, the movement trace read from the start.
    void StartNewCharacter(Point strength = kStrengthTrack) {
        trace_ = WalkTrace(tracePath_);
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_NO_FATAL_FAILURE(LogIn());
        ASSERT_NO_FATAL_FAILURE(CreateCharacter(strength));
    }

    Display* display_ = nullptr;
    // The game program Start runs: the game, or a test program built from the same entry.
    std::string program_ = e2e::RunDir() + "/zqdemo";
    // Environment settings Start adds for the game (NAME=value).
    std::vector<std::string> extraEnv_;
    e2e::TempDir dir_;
    std::string tracePath_;
    std::string windowTracePath_;
    WalkTrace trace_{""};
    std::unique_ptr<e2e::ChildProcess> game_;
    Window window_ = 0;
    std::unique_ptr<Hand> hand_;
};

}  // namespace screen
