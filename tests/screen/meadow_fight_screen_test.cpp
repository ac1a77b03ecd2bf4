// A newcomer's first fight on the real game under a virtual X server, on the settings the build
// ships: a new character walks out of the town's south gate along the meadow path, turns to war
// mode with one tap of Tab (the figure takes its war stance) and fights a wolf of the meadow
// until the wolf dies, the swings changing the picture around the player; the other wolf kills
// the character. The player plays on as a ghost in a grey world, walks back to the shrine on the
// square, uses it and lives again, the world in colour. A frame of each step is saved beside
// the test's scratch files; the window trace tells what the player fights and who dies. Every
// wait is bounded and names its step.
#include <cmath>

#include "screen/demo_drive.h"

namespace {

using namespace screen;

constexpr int kWolfBody = 225;
constexpr Tile kShrine{394, 578};
// Around the player's figure and the tiles beside it, where a fight is seen.
constexpr Rect kAroundPlayer{230, 130, 410, 300};

class MeadowFight : public DemoDriveFixture {
protected:
    // Path walks toward `goal` a few tiles at a time (each hop's tile on screen), until the
    // player stands within two tiles of it: deer, wolves and townsfolk stand in the way or on
    // the tile clicked, and the player clicks again, as a player would (bounded).
    void Toward(Tile goal, const std::string& leg) {
        for (int hop = 0; hop < 20 && TileDistance(Here(), goal) > 2; ++hop) {
            const Tile at = Here();
            const Tile next{at.x + std::clamp(goal.x - at.x, -4, 4),
                            at.y + std::clamp(goal.y - at.y, -4, 4)};
            ASSERT_NO_FATAL_FAILURE(PathOnce(next, leg));
        }
        ASSERT_LE(TileDistance(Here(), goal), 2)
            << "leg " << leg << ": ended at " << Here().x << "," << Here().y << "\n"
            << e2e::MoveTraceText(trace_.Leg()) << Shot(leg);
    }

    size_t Lines(const std::string& prefix) const { return Windows().Count(prefix); }
    bool DeathMenuOpen() const { return !Windows().Last("open DeathMenu gump").empty(); }

    // The view now, saved under the step's name; the text names the file.
    std::string Shot(const std::string& step) {
        std::string name = "meadow_" + step;
        std::replace(name.begin(), name.end(), ' ', '_');
        return SaveFrame(hand_->Shot(), name);
    }

    static size_t GrassInView(const Frame& f) {
        return CountPixels(f, {0, 0, kWidth, kHeight}, Grass);
    }

    // Fights of the player with a wolf so far (the trace names the target by its body).
    size_t WolfFights() const { return Lines("fight body=" + std::to_string(kWolfBody)); }
    size_t WolfDeaths() const { return Lines("die body=" + std::to_string(kWolfBody)); }
    Tile wolfAt_{0, 0};  // where the wolf the player attacked last was seen
    bool FightingAWolf() const {
        return Windows().Last("fight ") == "fight body=" + std::to_string(kWolfBody);
    }

    // The tile a figure seen at `p` stands on: its body shows some 20 pixels above the middle
    // of its tile, and the view keeps the player's tile in the middle.
    Tile TileUnder(Point p) {
        const int across = p.x - 319, down = p.y + 20 - 239;  // (dx - dy) and (dx + dy) x 22
        const Tile at = Here();
        return {at.x + int(std::lround((across + down) / 44.0)),
                at.y + int(std::lround((down - across) / 44.0))};
    }

    // In war mode, a double click on something that moves in the view attacks it: tried on
    // the moving places the view shows until the player fights a wolf (a deer or the grass
    // may take the click instead), `looks` times at most.
    bool AttackAWolf(int looks) {
        const size_t fights = WolfFights();
        for (int look = 0; look < looks; ++look)
            for (const Point spot : WalkerSpots({})) {
                DoubleClick(spot);
                hand_->MoveTo(kPointerParked);
                if (Poll(1500, [&] { return WolfFights() > fights; })) {
                    wolfAt_ = TileUnder(spot);
                    return true;
                }
                if (DeathMenuOpen()) return false;
            }
        return false;
    }

    // Until a wolf fights the player (one that hunts people comes by itself) or the player
    // dies: the wolves hunt the herd about the path's bend as well, so the player looks where
    // it stands, then walks between the wolves' ground and the bend and looks again (bounded).
    void FightAWolf(const std::string& leg) {
        const size_t fights = WolfFights();
        const Tile lookouts[] = {{392, 604}, {398, 611}};
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(100);
        for (int round = 0; std::chrono::steady_clock::now() < giveUp; ++round) {
            if (Poll(3000, [&] { return WolfFights() > fights || DeathMenuOpen(); })) return;
            if (AttackAWolf(2) || DeathMenuOpen()) return;
            ASSERT_NO_FATAL_FAILURE(Toward(lookouts[round % 2], leg));
        }
    }
};

TEST_F(MeadowFight, AWolfFoughtDiesAWolfKillsTheNewcomerAndTheShrineBringsTheGhostBack) {
    ASSERT_NO_FATAL_FAILURE(StartNewCharacter());
    const Frame living = hand_->Shot();
    EXPECT_GT(GrassInView(living), living.size() / 10) << SaveFrame(living, "meadow_start");

    // Out of the south gate and along the path to its bend, then south-east to the wolves'
    // ground.
    ASSERT_NO_FATAL_FAILURE(Toward({390, 590}, "to the south gate"));
    ASSERT_NO_FATAL_FAILURE(Toward({390, 603}, "to the path's bend"));
    Shot("path bend");
    ASSERT_NO_FATAL_FAILURE(Toward({398, 611}, "to the wolves"));
    hand_->MoveTo(kPointerParked);
    hand_->Settle();
    const Frame peace = hand_->Shot();
    SaveFrame(peace, "meadow_arrived");

    // One tap of Tab: the shipped settings toggle war mode, so one request goes, and the
    // figure takes its war stance and keeps it.
    const size_t warRequests = Lines("send 72");
    hand_->Tap(XK_Tab);
    ASSERT_TRUE(Poll(10000, [&] { return Lines("send 72") > warRequests; }))
        << "leg war: Tab asked for no war\n"
        << Windows().Text();
    size_t stance = 0;
    const bool changed = Poll(5000, [&] {
        stance =
            DifferingIn(peace, hand_->Shot(), kFigureLeft, kFigureTop, kFigureRight, kFigureBottom);
        return stance >= 150;
    });
    EXPECT_TRUE(changed) << "leg war: the figure kept its stance (" << stance << " pixels); "
                         << Shot("war stance");
    Shot("war stance");
    EXPECT_EQ(Lines("send 72"), warRequests + 1) << "leg war: a tap asked twice\n"
                                                 << Windows().Text();

    // The wolves hunt people as well as the herd: one comes, or the player attacks what moves
    // until it fights a wolf. A wolf busy with a deer does not turn on the player: the player
    // walks up to it and attacks again. Meanwhile the picture around the player changes with
    // the swings (the figures' frames, not the land), watched and kept as it changes, until the
    // wolf dies (bounded).
    std::vector<Frame> fight;
    Frame last = hand_->Shot();
    const auto fightEnds = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    while (WolfDeaths() == 0 && !DeathMenuOpen() && std::chrono::steady_clock::now() < fightEnds) {
        if (!FightingAWolf()) {
            wolfAt_ = {0, 0};
            ASSERT_NO_FATAL_FAILURE(FightAWolf("to a wolf"));
            if (wolfAt_.x != 0 && TileDistance(Here(), wolfAt_) > 1) {
                ASSERT_NO_FATAL_FAILURE(PathOnce(wolfAt_, "up to the wolf"));
            }
            hand_->MoveTo(kPointerParked);
        }
        Poll(10000, [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(120));
            const Frame now = hand_->Shot();
            if (FightingAWolf() && DifferingIn(last, now, kAroundPlayer.left, kAroundPlayer.top,
                                               kAroundPlayer.right, kAroundPlayer.bottom) >= 100) {
                if (fight.size() < 6)
                    SaveFrame(now, "meadow_fight_" + std::to_string(fight.size()));
                fight.push_back(now);
            }
            last = now;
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

    // The other wolf kills the newcomer: the screen fades and the death menu asks.
    // The other wolf kills the newcomer: the screen fades and the death menu asks. Should it
    // keep away, it is sought out.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    while (!DeathMenuOpen() && std::chrono::steady_clock::now() < giveUp) {
        if (Poll(15000, [&] { return FightingAWolf() || DeathMenuOpen(); }))
            Poll(20000, [&] { return DeathMenuOpen(); });
        else
            ASSERT_NO_FATAL_FAILURE(FightAWolf("to the other wolf"));
    }
    ASSERT_TRUE(DeathMenuOpen()) << "leg death: no death menu; " << Shot("no death") << "\n"
                                 << Windows().Text() << game_->Stderr();
    const Rect menu = [&] {
        const std::string line = Windows().Last("open DeathMenu gump");
        const Point at = WindowTrace::At(line);
        return Rect{at.x, at.y, at.x + 1, at.y + 1};
    }();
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
    SaveFrame(grey, "meadow_ghost");

    // Back to the square as a ghost, to the shrine's south side, and a double click on it.
    ASSERT_NO_FATAL_FAILURE(Toward({kShrine.x, kShrine.y + 2}, "the ghost to the shrine"));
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
    const Frame again = hand_->Shot();
    SaveFrame(again, "meadow_alive_again");
    EXPECT_TRUE(alive) << "leg shrine: the ghost did not live again (" << Lines("send 06") - uses
                       << " uses); the world shows " << GrassInView(again) << " grass pixels\n"
                       << Windows().Text();
    ASSERT_NO_FATAL_FAILURE(Stop());
}

}  // namespace
