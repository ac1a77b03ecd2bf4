// A newcomer's first fight on the real game under a virtual X server, on the settings the build
// ships: a new character takes the long sword of its kit from the pack into its hand and walks
// out through the town's south gate to the young wolf of the meadow, which comes at it. As
// soon as it comes, the player pulls the wolf's health bar out of the view (a newcomer
// strikes back even in peace, and the fight is short); then it turns to war mode with one
// tap of Tab (the figure takes its war stance) and fights the wolf until the wolf dies, the
// swings changing the picture around the player and the bar's hits falling with the blows
// until the wolf dies. Then the character walks on to the orcs' camp and strikes an orc, a
// close fight that no wolf joins; should it live, the wolves by their rocks kill it. The
// player plays on as a ghost in a grey world, walks to the shrine on the square,
// uses it and lives again, the world in colour. A frame of each step is saved beside the
// test's scratch files; the window trace tells what the player fights, who dies, where the
// wolf stands and what its bar shows. Every wait is bounded and names its step.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "screen/demo_drive.h"

namespace {

using namespace screen;

// The young wolf by the ruin, the wolf the newcomer fights first, has a body of its own; the
// grey wolves of the rocks have theirs.
constexpr int kYoungWolfBody = 223;
constexpr int kGreyWolfBody = 225;
// The trace line of the pelt a wolf carries, shown in a container window.
constexpr const char* kPeltItem = "item 1078";
constexpr Tile kShrine{394, 578};
// The town's south gate, the way between the meadow and the square (town.txt).
constexpr Tile kSouthGate{390, 590};
// The young wolf's ground by the ruin at the end of the meadow path's south-west arm
// (town.txt), and two places on and beside the path to look for it from should it loiter out of
// sight.
constexpr Tile kLookouts[] = {{378, 616}, {374, 622}};
// The orcs' camp out in the meadow, south-east of the grey wolves (town.txt).
constexpr Tile kOrcsCamp{411, 624};
// The wolves' ground, a tile from their rocks, where the rocks set the two grey wolves on
// whoever steps onto it (town.txt).
constexpr Tile kWolvesGround{411, 610};
// Around the player's figure and the tiles beside it, where a fight is seen.
constexpr Rect kAroundPlayer{230, 130, 410, 300};
// Where the player lets a health bar go (its middle), clear of the fight; where the bar's hits
// lie within it, and their full length.
constexpr Point kBarPlace{500, 420};
constexpr int kBarWidth = 150, kBarHeight = 58;
constexpr int kBarHitsLeft = 34, kBarHitsTop = 38, kBarHitsLength = 109;
// How long a leg that waits on the creatures (a wolf found, a fight fought) may take: the
// fights come at the server's pace, which a busy machine slows several times over, so the
// bound is for a leg that never ends, not for a slow one.
constexpr auto kLegBound = std::chrono::seconds(180);

class MeadowFight : public DemoDriveFixture {
protected:
    // Path walks toward `goal` a few tiles at a time (each hop's tile on screen), until the
    // player stands within two tiles of it or `stop` holds: townsfolk and creatures stand in
    // the way or on the tile clicked, and the player clicks again, as a player would (bounded).
    // A hop that left the player where it stood clicked a tile no path reaches (a tree's):
    // the next one clicks beside it.
    void Toward(Tile goal, const std::string& leg, const std::function<bool()>& stop = {}) {
        static constexpr Tile kAside[] = {{0, 0}, {2, -2}, {-2, 2}, {3, 0}, {0, 3}};
        int stuck = 0;
        for (int hop = 0; hop < 20 && TileDistance(Here(), goal) > 2; ++hop) {
            if (stop && stop()) return;
            const Tile at = Here();
            const Tile aside = kAside[stuck % std::size(kAside)];
            const Tile next{at.x + std::clamp(goal.x - at.x, -5, 5) + aside.x,
                            at.y + std::clamp(goal.y - at.y, -5, 5) + aside.y};
            ASSERT_NO_FATAL_FAILURE(PathOnce(next, leg));
            stuck = Here() == at ? stuck + 1 : 0;
        }
        if (stop && stop()) return;
        ASSERT_LE(TileDistance(Here(), goal), 2)
            << "leg " << leg << ": ended at " << Here().x << "," << Here().y << "\n"
            << e2e::MoveTraceText(trace_.Leg()) << Shot(leg);
    }

    const std::chrono::steady_clock::time_point began_ = std::chrono::steady_clock::now();

    size_t Lines(const std::string& prefix) const { return Windows().Count(prefix); }
    bool DeathMenuOpen() const { return !Windows().Last("open DeathMenu gump").empty(); }

    // The view now, saved under the step's name; the text names the file. The log tells
    // when each step was reached, for a slow run to show where its time went.
    std::string Shot(const std::string& step) {
        std::cerr << "["
                  << std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::steady_clock::now() - began_)
                         .count()
                  << " s] " << step << "\n";
        std::string name = "meadow_" + step;
        std::replace(name.begin(), name.end(), ' ', '_');
        return SaveFrame(hand_->Shot(), name);
    }

    static size_t GrassInView(const Frame& f) {
        return CountPixels(f, {0, 0, kWidth, kHeight}, Grass);
    }

    // The kit's long sword goes from the pack into the hand, as a player arms: the paperdoll
    // opens with a double click on the figure, the pack with its key (F3), and the sword is
    // carried from the pack onto the figure's chest (a wear request, 0x13) until the
    // paperdoll shows it in the hand. The server's refusal of a lift can come after the sword
    // was let go: it is then back in the pack, and the player takes it up again (bounded).
    // Both windows close again with a right click.
    void WearTheSword() {
        const Point doll = OpenPaperdoll();
        ASSERT_GE(doll.x, 0);
        // The server ignores a use that follows the paperdoll's too closely: F3 again.
        const size_t packs = Lines("open container gump");
        bool packOpen = false;
        for (int attempt = 0; attempt < 4 && !packOpen; ++attempt) {
            hand_->Tap(XK_F3);
            packOpen = WaitMore("open container gump", packs, 2000);
        }
        ASSERT_TRUE(packOpen) << "leg arm: F3 opened no pack\n" << Windows().Text();
        ASSERT_TRUE(Poll(10000, [&] { return !Windows().Last(kSwordItem).empty(); }))
            << "leg arm: the pack shows no sword\n"
            << Windows().Text();
        const Point pack = WindowTrace::At(Windows().Last("open container gump"));
        const Frame unarmed = hand_->Shot();
        const auto armed = [&] {
            return DifferingIn(unarmed, hand_->Shot(), doll.x + kSwordLeft, doll.y + kSwordTop,
                               doll.x + kSwordRight, doll.y + kSwordBottom) > 100;
        };
        bool worn = false;
        for (int attempt = 0; attempt < 4 && !worn; ++attempt) {
            const size_t wears = Lines("send 13");
            ASSERT_TRUE(
                Carry(ItemPoint(kSwordItem), {doll.x + kDollChest.x, doll.y + kDollChest.y}))
                << "leg arm: the sword in the pack was not taken up\n"
                << Windows().Text();
            hand_->MoveTo(kPointerParked);
            worn = WaitMore("send 13", wears, 5000) && Poll(5000, armed);
        }
        ASSERT_TRUE(worn) << "leg arm: the paperdoll shows no sword in the hand; " << Shot("arm")
                          << "\n"
                          << Windows().Text();
        Shot("armed");
        for (const auto& [at, closes] :
             {std::pair{Point{pack.x + 40, pack.y + 20}, std::string("close container gump")},
              std::pair{Point{doll.x + 100, doll.y + 60}, std::string("close paperdoll gump")}}) {
            const size_t closed = Lines(closes);
            hand_->MoveTo(at);
            hand_->Settle();
            hand_->Button(3, true);
            hand_->Button(3, false);
            ASSERT_TRUE(WaitMore(closes, closed)) << "leg arm: " << closes << "\n"
                                                  << Windows().Text();
        }
        hand_->MoveTo(kPointerParked);
        hand_->Settle();
    }

    // Fights of the player with the young wolf so far (the trace names the target by its
    // body), and with any wolf, the grey ones too.
    size_t WolfFights() const { return Lines("fight body=" + std::to_string(kYoungWolfBody)); }
    size_t AnyWolfFights() const {
        return WolfFights() + Lines("fight body=" + std::to_string(kGreyWolfBody));
    }
    size_t WolfDeaths() const { return Lines("die body=" + std::to_string(kYoungWolfBody)); }
    bool FightingAWolf() const {
        return Windows().Last("fight ") == "fight body=" + std::to_string(kYoungWolfBody);
    }

    // The hits the wolf's health bar showed, in order: the trace's "bar body=223 hits=h/m".
    std::vector<std::pair<int, int>> WolfBarHits() const {
        const std::string prefix = "bar body=" + std::to_string(kYoungWolfBody) + " hits=";
        std::vector<std::pair<int, int>> shown;
        for (const std::string& line : Windows().Lines()) {
            int hits = 0, maximum = 0;
            if (line.rfind(prefix, 0) == 0 &&
                std::sscanf(line.c_str() + prefix.size(), "%d/%d", &hits, &maximum) == 2)
                shown.push_back({hits, maximum});
        }
        return shown;
    }

    // The columns of a health bar's hits that show in a colour on the screen, on the row
    // through the middle of the bar's hits: the fill's, or the empty socket's around it.
    static constexpr u16 kFilled = 6 << 10 | 20 << 5 | 8, kEmpty = 3 << 10 | 3 << 5 | 3;
    static int BarColumns(const Frame& f, const Rect& bar, u16 colour) {
        const int y = bar.top + kBarHitsTop + 5;
        if (y < 0 || y >= kHeight) return 0;
        const std::vector<u16> row =
            Pixels555(f, {std::max(bar.left + kBarHitsLeft, 0), y,
                          std::min(bar.left + kBarHitsLeft + kBarHitsLength, kWidth), y + 1});
        return int(std::count(row.begin(), row.end(), colour));
    }
    // The bar shows at the place: its hits' row is all fill or socket.
    static bool BarShows(const Frame& f, const Rect& bar) {
        return BarColumns(f, bar, kFilled) + BarColumns(f, bar, kEmpty) >= kBarHitsLength - 4;
    }

    // The young wolves the client knows, by serial, each on the tile the window trace last
    // gave it ("mobile serial=... body=223 at=x,y"), and the one of them nearest the player.
    struct Wolf {
        std::string serial;
        Tile at{0, 0};
    };
    std::vector<Wolf> Wolves() const {
        std::vector<Wolf> wolves;
        for (const MobileSeen& m : MobilesSeen({kYoungWolfBody}))
            wolves.push_back({m.serial, m.at});
        return wolves;
    }
    bool NearestWolf(Wolf& out) {
        const Tile here = Here();
        bool found = false;
        for (const Wolf& w : Wolves()) {
            if (!found || TileDistance(w.at, here) < TileDistance(out.at, here)) out = w;
            found = true;
        }
        return found;
    }

    // The young wolf's coat as the view shows it: the light, even greys of the highlight a
    // creature that fights the player is drawn in (the rocks and the ruin lean to yellow and
    // the sword's blade to blue; the player's hair is darker); before that, its own light
    // fawn, by day red four above green and green six above blue in the game's 5-bit
    // channels, which nothing about its ground shows (the path's dirt is darker, the player's
    // skin and the palisade's stakes are of other browns).
    static bool WolfCoat(u32 pixel) {
        const u32 r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
        if (r == g && g == b && r >= 100 && r <= 200) return true;
        const int r5 = int(r >> 3), g5 = int(g >> 3), b5 = int(b >> 3);
        return r5 - g5 == 4 && g5 - b5 == 6 && r5 >= 21;
    }
    // A point of the wolf's picture as the frame shows it, near `tile` (where the trace puts
    // the wolf; the wolf or the player may be a step away from it): of the coat's points whose
    // neighbours are coat too, the one nearest the tile's middle, a little above it. The
    // world view picks what is drawn in front at a pixel, so a press there finds the wolf,
    // not the figure over it or the grass beside its legs. False when none shows.
    static bool OnTheCoat(const Frame& f, Point tile, Point& out) {
        const Point aim{tile.x, tile.y - 14};
        int best = -1;
        for (int y = std::max(tile.y - 66, 1); y < std::min(tile.y + 22, kHeight - 1); ++y)
            for (int x = std::max(tile.x - 66, 1); x < std::min(tile.x + 66, kWidth - 1); ++x) {
                bool inside = true;
                for (int dy = -1; dy <= 1 && inside; ++dy)
                    for (int dx = -1; dx <= 1 && inside; ++dx)
                        inside = WolfCoat(f[size_t(y + dy) * kWidth + size_t(x + dx)]);
                const int d = std::abs(x - aim.x) + std::abs(y - aim.y);
                if (inside && (best < 0 || d < best)) {
                    best = d;
                    out = {x, y};
                }
            }
        return best >= 0;
    }

    // The player pulls the wolf's health bar out of the view, as the wolf comes at it or
    // fights it: the press is made on the wolf's coat as the view shows it about the tile the
    // window trace last put the wolf on, and pulled a little brings the bar out on the pointer
    // (the client asks for the wolf's status), which the player lets go at the view's lower
    // right, clear of the fight. The wolf may step away under the press, and a bar of
    // something else that came out (the player's own) is closed again with a right click:
    // the player presses again where the wolf now shows, until the wolf's bar is out, the
    // fight is over or the bound has passed. Answers where the bar lies (an empty rectangle
    // when none came out) and the wolf's serial.
    struct WolfsBar {
        Rect bar{0, 0, 0, 0};
        std::string wolf;
    };
    WolfsBar DragOutTheWolfsBar() {
        const Rect view{16, 16, kWidth - 16, kHeight - 16};
        const auto giveUp = std::chrono::steady_clock::now() + kLegBound;
        while (std::chrono::steady_clock::now() < giveUp && WolfDeaths() == 0 && !DeathMenuOpen()) {
            Wolf wolf;
            Point p{-1, -1};
            const bool inSight = Poll(2000, [&] {
                if (!NearestWolf(wolf)) return false;
                const Point tile = ScreenOf(wolf.at, Here());
                return view.Contains(tile) && OnTheCoat(hand_->Shot(), tile, p);
            });
            if (!inSight) continue;
            const size_t asked = Lines("send 34"), bars = Lines("bar body=");
            hand_->MoveTo(p);
            hand_->Button(1, true);
            hand_->MoveTo({p.x + 12, p.y + 12});
            if (!WaitMore("send 34", asked, 1500)) {
                hand_->Button(1, false);
                hand_->MoveTo(kPointerParked);
                continue;
            }
            // The bar follows the pointer; it is let go once it shows at the place.
            const size_t placed = Lines("place status gump");
            hand_->MoveTo({(p.x + kBarPlace.x) / 2, (p.y + kBarPlace.y) / 2});
            hand_->MoveTo(kBarPlace);
            const Rect there{kBarPlace.x - kBarWidth / 2, kBarPlace.y - kBarHeight / 2,
                             kBarPlace.x + kBarWidth / 2, kBarPlace.y + kBarHeight / 2};
            Poll(3000, [&] { return BarShows(hand_->Shot(), there); });
            hand_->Button(1, false);
            if (!WaitMore("place status gump", placed, 3000)) continue;
            const Rect bar = WindowTrace::RectOf(Windows().Last("place status gump"));
            const std::string wolfBar = "bar body=" + std::to_string(kYoungWolfBody) + " ";
            if (Poll(2000, [&] {
                    return Lines("bar body=") > bars &&
                           Windows().Last("bar body=").rfind(wolfBar, 0) == 0;
                }))
                return {bar, wolf.serial};
            const size_t closed = Lines("close status gump");
            hand_->MoveTo({(bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2});
            hand_->Button(3, true);
            hand_->Button(3, false);
            WaitMore("close status gump", closed, 3000);
            hand_->MoveTo(kPointerParked);
        }
        return {};
    }

    // In war mode, a double click on something that moves in the view attacks it: tried on the
    // body of the nearest wolf where the window trace puts it, then on the moving places the
    // view shows, until the player fights a wolf (the grass may take the click instead),
    // `looks` times at most.
    bool AttackAWolf(int looks) {
        const size_t fights = WolfFights();
        for (int look = 0; look < looks; ++look) {
            std::vector<Point> spots;
            Wolf wolf;
            if (NearestWolf(wolf)) {
                const Point p = ScreenOf(wolf.at, Here());
                for (const Point d : {Point{0, -12}, Point{0, -4}})
                    spots.push_back({p.x + d.x, p.y + d.y});
            }
            for (const Point spot : WalkerSpots({}))
                spots.push_back(spot);
            for (const Point spot : spots) {
                DoubleClick(spot);
                hand_->MoveTo(kPointerParked);
                if (Poll(1500, [&] { return WolfFights() > fights; })) return true;
                if (DeathMenuOpen()) return false;
            }
        }
        return false;
    }

    // Until the wolf fights the player (it hunts people and comes by itself once it sees one)
    // or the player dies: should it loiter out of sight, the player attacks what moves in the
    // view, then walks on to the wolf's other side and looks again (bounded).
    void FightAWolf(const std::string& leg) {
        const size_t fights = WolfFights();
        const auto found = [&] { return WolfFights() > fights || DeathMenuOpen(); };
        const auto giveUp = std::chrono::steady_clock::now() + kLegBound;
        for (int round = 0; std::chrono::steady_clock::now() < giveUp; ++round) {
            if (Poll(3000, found)) return;
            if (AttackAWolf(1) || DeathMenuOpen()) return;
            ASSERT_NO_FATAL_FAILURE(Toward(kLookouts[round % 2], leg, found));
        }
    }
};

TEST_F(MeadowFight, AWolfFoughtDiesAnOrcIsACloseFightAndTheShrineBringsTheGhostBack) {
    ASSERT_NO_FATAL_FAILURE(StartNewCharacter());
    const Frame living = hand_->Shot();
    EXPECT_GT(GrassInView(living), living.size() / 10) << SaveFrame(living, "meadow_start");

    // The newcomer takes the sword of its kit in hand on the square, then walks to the south
    // gate, where the meadow begins, and on toward the wolf's ground, in peace, until the wolf
    // is in sight some tiles off: it sees the player long before and comes at it, and they
    // meet out in the meadow, beyond the gate guard's reach. The young wolf falls to a blow or
    // two, so the player stops there, to have the bar out before the first blow. Should it
    // loiter out of sight, the player looks for it from the path's other side (bounded).
    ASSERT_NO_FATAL_FAILURE(WearTheSword());
    const auto wolfClose = [&] {
        Wolf w;
        return NearestWolf(w) && TileDistance(w.at, Here()) <= 8;
    };
    ASSERT_NO_FATAL_FAILURE(Toward(kSouthGate, "to the south gate", wolfClose));
    for (int round = 0; round < 4 && !wolfClose(); ++round) {
        ASSERT_NO_FATAL_FAILURE(Toward(kLookouts[round % 2], "to the wolf", wolfClose));
        Poll(5000, wolfClose);
    }
    ASSERT_TRUE(wolfClose()) << "leg wolf: no wolf came near; " << Shot("no wolf") << "\n"
                             << Windows().Text();
    hand_->MoveTo(kPointerParked);
    Shot("the wolf came");

    // Before the blows decide the fight, the player pulls the wolf's health bar out of the
    // view to watch the fight on it.
    const WolfsBar found = DragOutTheWolfsBar();
    const Rect bar = found.bar;
    ASSERT_GT(bar.right, bar.left) << "leg bar: no press on the wolf brought out its health "
                                      "bar; "
                                   << Shot("no bar") << "\n"
                                   << Windows().Text();
    hand_->MoveTo(kPointerParked);
    // From now on the view is watched at every look until the wolf dies: the wolf is already
    // at the player, who strikes back in peace too, and a fight with a newcomer's sword lasts
    // seconds. The bar's fill is kept as it changes, and so is the picture around the player
    // while it fights a wolf and the swings change it (the figures' frames, not the land).
    std::vector<int> filled;  // the bar's filled columns on the screen, as they changed
    std::vector<Frame> fight;
    Frame last = hand_->Shot();
    const auto watch = [&](const Frame& now) {
        if (BarShows(now, bar)) {
            const int columns = BarColumns(now, bar, kFilled);
            if (filled.empty() || filled.back() != columns) {
                filled.push_back(columns);
                SaveFrame(now, "meadow_bar_" + std::to_string(filled.size()));
            }
        }
        if (FightingAWolf() && DifferingIn(last, now, kAroundPlayer.left, kAroundPlayer.top,
                                           kAroundPlayer.right, kAroundPlayer.bottom) >= 100) {
            if (fight.size() < 6) SaveFrame(now, "meadow_fight_" + std::to_string(fight.size()));
            fight.push_back(now);
        }
        last = now;
    };
    Poll(3000, [&] {
        const Frame now = hand_->Shot();
        watch(now);
        return BarShows(now, bar);
    });
    Shot("the wolf's bar");

    // One tap of Tab: the shipped settings toggle war mode, so one request goes, and the
    // figure takes its war stance and keeps it. Then the player fights the wolf until the
    // wolf dies (bounded). The picture never holds still in a fight: no wait for it to settle.
    const Frame peace = last;
    const size_t warRequests = Lines("send 72");
    hand_->Tap(XK_Tab);
    ASSERT_TRUE(Poll(10000, [&] { return Lines("send 72") > warRequests; }))
        << "leg war: Tab asked for no war\n"
        << Windows().Text();
    size_t stance = 0;
    const bool changed = Poll(5000, [&] {
        const Frame now = hand_->Shot();
        watch(now);
        stance = DifferingIn(peace, now, kFigureLeft, kFigureTop, kFigureRight, kFigureBottom);
        return stance >= 150;
    });
    EXPECT_TRUE(changed) << "leg war: the figure kept its stance (" << stance << " pixels); "
                         << Shot("war stance");
    Shot("war stance");
    EXPECT_EQ(Lines("send 72"), warRequests + 1) << "leg war: a tap asked twice\n"
                                                 << Windows().Text();
    const auto fightEnds = std::chrono::steady_clock::now() + 2 * kLegBound;
    while (WolfDeaths() == 0 && !DeathMenuOpen() && std::chrono::steady_clock::now() < fightEnds) {
        if (!FightingAWolf()) {
            ASSERT_NO_FATAL_FAILURE(FightAWolf("to a wolf"));
            hand_->MoveTo(kPointerParked);
        }
        Poll(10000, [&] {
            watch(hand_->Shot());
            return WolfDeaths() > 0 || DeathMenuOpen() || !FightingAWolf();
        });
    }
    ASSERT_GT(WolfFights(), 0u) << "leg fight: the player never fought a wolf; " << Shot("no wolf")
                                << "\n"
                                << Windows().Text();
    ASSERT_GT(WolfDeaths(), 0u) << "leg fight: the wolf did not die first; " << Shot("fight end")
                                << "\n"
                                << Windows().Text();
    EXPECT_GE(fight.size(), 3u) << "leg fight: the swings did not show";
    Shot("wolf dead");
    // The bar showed the wolf's hits from its status on and fell with the blows to none; on
    // the screen its fill stood at the share of the hits it showed and grew only with them,
    // and the dead wolf's bar stays empty until the player closes it with a right click.
    const std::vector<std::pair<int, int>> shown = WolfBarHits();
    ASSERT_FALSE(shown.empty()) << "leg bar: the wolf's bar showed no hits";
    std::string told;
    int falls = 0, rises = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        told += std::to_string(shown[i].first) + "/" + std::to_string(shown[i].second) + " ";
        falls += i > 0 && shown[i].first < shown[i - 1].first;
        rises += i > 0 && shown[i].first > shown[i - 1].first;
    }
    EXPECT_GE(falls, 1) << "leg bar: the bar's hits never fell: " << told;
    EXPECT_EQ(shown.back().first, 0) << "leg bar: " << told;
    // The window shows the last hits with a frame of its own, which a busy machine presents a
    // little after the client took them in: the shot waits for it, within a bound.
    Frame after = hand_->Shot();
    Poll(5000, [&] {
        after = hand_->Shot();
        return !BarShows(after, bar) || BarColumns(after, bar, kFilled) == 0;
    });
    ASSERT_TRUE(BarShows(after, bar)) << "leg bar: the dead wolf's bar went; " << Shot("bar gone");
    if (filled.empty() || filled.back() != BarColumns(after, bar, kFilled))
        filled.push_back(BarColumns(after, bar, kFilled));
    std::string seen;
    for (const int columns : filled)
        seen += std::to_string(columns) + " ";
    for (size_t i = 0; i < filled.size(); ++i) {
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                                [&](const std::pair<int, int>& h) {
                                    const int share =
                                        h.second > 0 ? kBarHitsLength * h.first / h.second : 0;
                                    return std::abs(filled[i] - share) <= 2;
                                }))
            << "leg bar: " << seen << "columns filled for the hits " << told;
        // A slow fight gives the wolf time to heal a point between blows: the fill may grow
        // only when the hits the bar showed did.
        if (i > 0 && rises == 0) {
            EXPECT_LT(filled[i], filled[i - 1]) << "leg bar: the fill grew: " << seen;
        }
    }
    EXPECT_GT(filled.front(), 0) << "leg bar: columns filled " << seen;
    EXPECT_EQ(filled.back(), 0) << "leg bar: columns filled " << seen;
    const size_t barsClosed = Lines("close status gump");
    hand_->MoveTo({(bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2});
    hand_->Settle();
    hand_->Button(3, true);
    hand_->Button(3, false);
    ASSERT_TRUE(WaitMore("close status gump", barsClosed)) << "leg bar: the bar stayed\n"
                                                           << Windows().Text();
    hand_->MoveTo(kPointerParked);

    // The wolf's corpse lies where it fell, beside the player: a double click opens its
    // window on the pelt the wolf carried (the server ignores a use too soon after the last
    // action, and the player clicks again); a right click closes it.
    const size_t windows = Lines("open container gump");
    // The corpse lies on the tile the trace last put the wolf on; its picture stands up from
    // the tile's middle.
    Tile fell{0, 0};
    for (const Wolf& w : Wolves())
        if (w.serial == found.wolf) fell = w.at;
    const Tile here = Here();
    const Point corpse = ScreenOf(fell, here);
    bool opened = false;
    for (const Point d : {Point{0, -6}, Point{0, -14}, Point{-10, -8}, Point{10, -8}, Point{0, 0}})
        if (!opened) opened = UseAt({corpse.x + d.x, corpse.y + d.y}, "open container gump");
    hand_->MoveTo(kPointerParked);
    ASSERT_TRUE(opened) << "leg corpse: no double click opened the wolf's corpse at " << fell.x
                        << "," << fell.y << " (the player at " << here.x << "," << here.y << "); "
                        << Shot("no corpse") << "\n"
                        << Windows().Text();
    EXPECT_GT(Lines("open container gump"), windows);
    EXPECT_TRUE(Poll(5000, [&] { return !Windows().Last(kPeltItem).empty(); }))
        << "leg corpse: the corpse's window shows no pelt; " << Shot("corpse") << "\n"
        << Windows().Text();
    Shot("the wolf's corpse");
    const Point window = WindowTrace::At(Windows().Last("open container gump"));
    const size_t closed = Lines("close container gump");
    hand_->MoveTo({window.x + 30, window.y + 20});
    hand_->Settle();
    hand_->Button(3, true);
    hand_->Button(3, false);
    ASSERT_TRUE(WaitMore("close container gump", closed)) << "leg corpse: the window stayed\n"
                                                          << Windows().Text();
    hand_->MoveTo(kPointerParked);
    EXPECT_EQ(Lines("send 72"), warRequests + 1)
        << "leg fight: the client asked for war or peace by itself\n"
        << Windows().Text();

    // On east to the orcs' camp, where the player strikes an orc (body 400; no townsfolk walk
    // there). One orc alone is a close fight for the starting kit, which no wolf joins: it is
    // over when one of the two dies or the orc, at its last hits, runs off out of reach, after
    // as long as the server's pace makes it (the log tells how long and how it ended). A deer
    // or the grass may take a double click, and an orc steps about: the player keeps beside
    // the orc it struck and strikes again (bounded). Should the newcomer live, it steps onto the
    // wolves' ground by their rocks, where the two grey wolves are set on it: it dies, and the
    // screen fades and the death menu asks.
    constexpr unsigned kOrcBody = 400;
    const std::string orcFight = "fight body=" + std::to_string(kOrcBody);
    const auto fightingAnOrc = [&] { return Windows().Last("fight ") == orcFight; };
    const auto orcDeaths = [&] { return Lines("die body=" + std::to_string(kOrcBody)); };
    // The orc the player fights once it struck one (before, the nearest), where the window
    // trace last put it; its distance from the player, -1 when the client knows no orc.
    std::string fought;
    const auto theOrc = [&](Tile& at) {
        int best = -1;
        for (const MobileSeen& m : MobilesSeen({kOrcBody})) {
            const int d = TileDistance(m.at, Here());
            if (fought.empty() ? best < 0 || d < best : m.serial == fought) {
                best = d;
                at = m.at;
            }
        }
        return best;
    };
    // A double click on the orc's figure (it stands up from its tile's middle), else on what
    // moves in the view.
    const auto strikeTheOrc = [&] {
        Tile at{0, 0};
        if (theOrc(at) >= 0) {
            const Point p = ScreenOf(at, Here());
            for (const Point d : {Point{0, -24}, Point{0, -36}, Point{0, -12}}) {
                DoubleClick({p.x + d.x, p.y + d.y});
                hand_->MoveTo(kPointerParked);
                if (Poll(1500, [&] { return fightingAnOrc() || DeathMenuOpen(); })) return;
            }
        }
        for (const Point spot : WalkerSpots({})) {
            DoubleClick(spot);
            hand_->MoveTo(kPointerParked);
            if (Poll(1500, [&] { return fightingAnOrc() || DeathMenuOpen(); })) return;
        }
    };
    ASSERT_NO_FATAL_FAILURE(
        Toward(kOrcsCamp, "to the orcs' camp", [&] { return DeathMenuOpen(); }));
    Shot("orcs camp");
    const size_t wolfFightsBefore = AnyWolfFights();
    std::chrono::steady_clock::time_point firstBlow{};
    bool orcRanOff = false;
    const auto fightBound = std::chrono::steady_clock::now() + 3 * kLegBound;
    while (!DeathMenuOpen() && orcDeaths() == 0 && !orcRanOff &&
           std::chrono::steady_clock::now() < fightBound) {
        Tile orc{0, 0};
        const int away = theOrc(orc);
        if (firstBlow != std::chrono::steady_clock::time_point{} && away > 8) {
            orcRanOff = true;
            break;
        }
        if (away > 1) {
            // To the tile beside the orc on the player's side (the orc's own is taken).
            const Tile here = Here();
            const Tile beside{orc.x + (here.x > orc.x) - (here.x < orc.x),
                              orc.y + (here.y > orc.y) - (here.y < orc.y)};
            ASSERT_NO_FATAL_FAILURE(PathOnce(beside, "after the orc"));
        }
        if (!fightingAnOrc() || away > 1) strikeTheOrc();
        if (fightingAnOrc() && firstBlow == std::chrono::steady_clock::time_point{}) {
            firstBlow = std::chrono::steady_clock::now();
            int nearest = -1;
            for (const MobileSeen& m : MobilesSeen({kOrcBody}))
                if (nearest < 0 || TileDistance(m.at, Here()) < nearest) {
                    nearest = TileDistance(m.at, Here());
                    fought = m.serial;
                }
            Shot("an orc fought");
        }
        Poll(3000, [&] {
            Tile at{0, 0};
            return DeathMenuOpen() || orcDeaths() > 0 || !fightingAnOrc() || theOrc(at) > 1;
        });
    }
    ASSERT_NE(firstBlow, std::chrono::steady_clock::time_point{})
        << "leg orc: the player never fought an orc; " << Shot("no orc") << "\n"
        << Windows().Text();
    ASSERT_TRUE(DeathMenuOpen() || orcDeaths() > 0 || orcRanOff)
        << "leg orc: the fight did not end; " << Shot("no end") << "\n"
        << Windows().Text();
    std::cerr << "[orc fight] "
              << (DeathMenuOpen()   ? "the orc won"
                  : orcDeaths() > 0 ? "the newcomer won"
                                    : "the orc ran off at its last hits")
              << " after "
              << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() -
                                                                  firstBlow)
                     .count()
              << " s\n";
    Shot("orc fight over");
    EXPECT_EQ(AnyWolfFights(), wolfFightsBefore) << "leg orc: a wolf joined the fight\n"
                                                 << Windows().Text();
    if (!DeathMenuOpen()) {
        ASSERT_NO_FATAL_FAILURE(
            Toward(kWolvesGround, "onto the wolves' ground", [&] { return DeathMenuOpen(); }));
        Poll(int(std::chrono::duration_cast<std::chrono::milliseconds>(2 * kLegBound).count()),
             [&] { return DeathMenuOpen(); });
    }
    ASSERT_TRUE(DeathMenuOpen()) << "leg death: the newcomer did not die; " << Shot("no death")
                                 << "\n"
                                 << Windows().Text();
    const Rect menu = WindowTrace::RectOf(Windows().Last("open DeathMenu gump"));
    Shot("death menu");

    // "Play As Ghost": the upper of the menu's two round buttons.
    const size_t choices = Lines("send 2C");
    hand_->Click({menu.left + 30, menu.top + 30});
    ASSERT_TRUE(
        Poll(5000, [&] { return Lines("send 2C") > choices && Lines("close DeathMenu gump") > 0; }))
        << "leg ghost: Play As Ghost sent nothing or the menu stayed\n"
        << Windows().Text();
    hand_->MoveTo(kPointerParked);
    Frame grey;
    Poll(15000, [&] {
        grey = hand_->Shot();
        return GrassInView(grey) < 100u;
    });
    EXPECT_LT(GrassInView(grey), 100u)
        << "leg ghost: the world is not grey; " << SaveFrame(grey, "meadow_ghost");
    Shot("ghost");

    // Back to the square as a ghost through the south gate (hops straight at the shrine end
    // at the town's wall), to the tile south of the shrine (a use reaches a tile or two), and
    // a double click on it.
    ASSERT_NO_FATAL_FAILURE(Toward(kSouthGate, "the ghost to the south gate"));
    ASSERT_NO_FATAL_FAILURE(Toward({kShrine.x, kShrine.y + 2}, "the ghost to the shrine"));
    ASSERT_NO_FATAL_FAILURE(PathTo({kShrine.x, kShrine.y + 1}, "the ghost beside the shrine"));
    const size_t uses = Lines("send 06");
    bool alive = false;
    for (int attempt = 0; attempt < 5 && !alive; ++attempt) {
        const Point s = ScreenOf(kShrine, Here());
        DoubleClick({s.x, s.y - 16});
        hand_->MoveTo(kPointerParked);
        alive = Poll(6000, [&] {
            return Lines("send 06") > uses && GrassInView(hand_->Shot()) > living.size() / 10;
        });
    }
    Shot("alive again");
    const Frame again = hand_->Shot();
    EXPECT_TRUE(alive) << "leg shrine: the ghost did not live again (" << Lines("send 06") - uses
                       << " uses); the world shows " << GrassInView(again) << " grass pixels\n"
                       << Windows().Text();
    ASSERT_NO_FATAL_FAILURE(Stop());
}

// A newcomer comes back from the meadow at a run up the path's east side, a step off its dirt,
// holding Ctrl and Page Up (north) the whole way: the path widens before the gate to the
// gateway's full width, so the run goes straight through beside the east gatepost and on into
// the town, without a step refused. A frame is saved at each step of the run.
TEST_F(MeadowFight, ARunUpThePathsEastSideGoesStraightThroughTheSouthGate) {
    constexpr Tile kEastSide{392, 600};  // a step east of the path's dirt, below the gate
    constexpr int kInside = 589;         // four rows inside the palisade
    ASSERT_NO_FATAL_FAILURE(StartNewCharacter());
    ASSERT_NO_FATAL_FAILURE(Toward(kEastSide, "to the path's east side"));
    ASSERT_NO_FATAL_FAILURE(PathTo(kEastSide, "onto the path's east side"));
    ASSERT_TRUE(Here() == kEastSide) << "ended at " << Here().x << "," << Here().y;
    trace_.StartLeg();
    hand_->Key(XK_Control_L, true);
    for (int step = 0; step < 16 && Here().y > kInside; ++step) {
        ASSERT_NO_FATAL_FAILURE(WalkKey(XK_Prior, "the run north"));
        Shot("south gate run " + std::to_string(step));
    }
    hand_->Key(XK_Control_L, false);
    ASSERT_NO_FATAL_FAILURE(ExpectAgreement("the run north"));
    EXPECT_EQ(Here().x, kEastSide.x) << e2e::MoveTraceText(trace_.Leg());
    EXPECT_LE(Here().y, kInside) << "the run stopped at " << Here().x << "," << Here().y << "\n"
                                 << e2e::MoveTraceText(trace_.Leg());
    EXPECT_EQ(trace_.Count("client", "blocked"), 0u) << e2e::MoveTraceText(trace_.Leg());
    for (const auto& l : trace_.Leg())
        if (l.event == "request") {
            EXPECT_EQ(l.direction, 0x80 | 0) << "not a run north";
        }
}

}  // namespace
