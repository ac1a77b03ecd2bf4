#include "client/world/walking/path_search.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "client/data/text/fonts.h"
#include "client/world/journal/journal.h"
#include "tests/client/data/text/font_fixture.h"
#include "tests/client/world/walking/walk_fixture.h"

namespace {

class PathSearchTest : public WalkFixture {
protected:
    // The nodes from the start to `goal` once linked forward.
    std::vector<const PathNode*> Chain(PathNode* goal) {
        std::vector<const PathNode*> out;
        for (const PathNode* n = TheClientPath().LinkForward(goal); n; n = n->nextOnPath)
            out.push_back(n);
        return out;
    }
    void Wall(int x, int y0, int y1) {
        for (int y = y0; y <= y1; ++y)
            StaticAt(kStaticBlocker, x, y, 0);
    }
};

TEST_F(PathSearchTest, AGoalAtTheStartIsFoundInOneIteration) {
    PlayerAt(10, 10, 0);
    FlatLand(10, 10, 3);
    ClientPath& path = TheClientPath();
    PathNode* goal = path.FindPath(10, 10, 0, 10, 10, 0, 100, 0);
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(path.iterations, 1);
    EXPECT_EQ(goal->parent, nullptr);
    // Within the tolerance counts as there.
    goal = path.FindPath(10, 10, 0, 11, 11, 0, 100, 1);
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(path.iterations, 1);
}

TEST_F(PathSearchTest, AStraightRunAndTheLimit) {
    PlayerAt(10, 10, 0);
    FlatLand(14, 10, 6);
    ClientPath& path = TheClientPath();
    PathNode* goal = path.FindPath(10, 10, 0, 16, 10, 0, 500, 0);
    ASSERT_NE(goal, nullptr);
    const auto chain = Chain(goal);
    ASSERT_EQ(chain.size(), 7u);
    for (size_t i = 0; i < chain.size(); ++i)
        EXPECT_EQ(chain[i]->x, 10 + int(i));
    // Behind a wall that needs more expansions than the limit: nothing, and no node kept.
    Wall(13, 4, 16);
    EXPECT_EQ(path.FindPath(10, 10, 0, 16, 10, 0, 5, 0), nullptr);
    EXPECT_EQ(path.LiveNodes(), 0u);
    // An unreachable goal: the search ends when nothing is left to expand, and frees its nodes.
    EXPECT_EQ(path.FindPath(10, 10, 0, 100, 100, 0, 100000, 0), nullptr);
    EXPECT_LE(path.iterations, ClientPath::kMaxIterations + 1);
    EXPECT_EQ(path.LiveNodes(), 0u);
}

TEST_F(PathSearchTest, ADiagonalBetweenTwoBlockedSidesIsNeverTaken) {
    PlayerAt(10, 10, 0);
    FlatLand(10, 10, 4);
    StaticAt(kStaticBlocker, 10, 9, 0);   // north
    StaticAt(kStaticBlocker, 11, 10, 0);  // east
    PathNode* goal = TheClientPath().FindPath(10, 10, 0, 11, 9, 0, 500, 0);
    ASSERT_NE(goal, nullptr);
    const auto chain = Chain(goal);
    EXPECT_GT(chain.size(), 2u);
    for (size_t i = 1; i < chain.size(); ++i) {
        const int dx = chain[i]->x - chain[i - 1]->x, dy = chain[i]->y - chain[i - 1]->y;
        EXPECT_TRUE(std::abs(dx) <= 1 && std::abs(dy) <= 1);
        if (dx != 0 && dy != 0) {
            // Both side cells of every diagonal step are open.
            EXPECT_FALSE(chain[i - 1]->x + dx == 11 && chain[i - 1]->y == 10);
            EXPECT_FALSE(chain[i - 1]->x == 10 && chain[i - 1]->y + dy == 9);
        }
    }
}

TEST_F(PathSearchTest, ToleranceAndHeight) {
    struct Case {
        const char* name;
        int goalZ, tolerance;
        bool goalBlocked, found;
    };
    const Case cases[] = {
        {"a blocked goal, tolerance 0", 0, 0, true, false},
        {"a blocked goal, tolerance 1: next to it", 0, 1, true, true},
        {"goal 8 above the ground", 8, 0, false, true},
        {"goal 9 above the ground", 9, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetWorld();
        PlayerAt(10, 10, 0);
        FlatLand(12, 10, 3);
        if (c.goalBlocked) StaticAt(kStaticBlocker, 13, 10, 0);
        PathNode* goal = TheClientPath().FindPath(10, 10, 0, 13, 10, c.goalZ, 60, c.tolerance);
        EXPECT_EQ(goal != nullptr, c.found);
        if (goal && c.tolerance == 1) {
            EXPECT_EQ(goal->x, 12);
        }
    }
}

TEST_F(PathSearchTest, OnlyThe19thPathRequestPlansAndTheWalkerFollows) {
    CClientPlayer* p = PlayerAt(10, 10, 0, 2);
    FlatLand(12, 10, 5);
    ClientPath& path = TheClientPath();
    const Bytes request = ServerPacket(0x38, {0, 15, 0, 10, 0, 0}, false);
    for (int i = 0; i < 18; ++i)
        net.ServerSends(request);
    EXPECT_EQ(p->firstBark, nullptr);
    EXPECT_EQ(path.active, 0);
    net.ServerSends(request);
    ASSERT_NE(p->firstBark, nullptr);
    EXPECT_EQ(p->firstBark->text, "Pathfinding to 15, 10, 0.");
    ASSERT_NE(p->firstBark->older, nullptr);
    EXPECT_EQ(p->firstBark->older->text, "15 10 0");
    EXPECT_EQ(path.active, 1);
    ASSERT_NE(path.current, nullptr);
    EXPECT_EQ(path.current->x, 10);
    // The walker asks for steps while fewer than 3 are queued, then waits.
    Sent();
    for (int i = 0; i < 6; ++i)
        path.WalkerStep();
    EXPECT_EQ(TheWalkQueue().count, 3);
    EXPECT_EQ(Sent().size(), 3u);
    // With every step answered and shown, the walk reaches the goal and the path is freed.
    for (int i = 0; i < 40 && path.active; ++i) {
        CWalkQueue& q = TheWalkQueue();
        for (int k = 0; k < q.count; ++k) {
            if (!q.entries[k].acknowledged) q.Acknowledge(q.entries[k].sequence);
        }
        TickUntilShown();
        path.WalkerStep();
    }
    EXPECT_EQ(path.active, 0);
    EXPECT_EQ(path.LiveNodes(), 0u);
    // Tolerance 1: the walk ends next to the goal.
    EXPECT_EQ(p->loc.x, 14);
    EXPECT_EQ(p->loc.y, 10);
}

// The client path's walker on the server's path and after a followed mobile: a step refused on
// the way (by the walk queue's own test, the way shut since the path was planned, or by the
// server, which puts the player back) ends the walk there with the system line; an unhindered
// walk says nothing.
TEST_F(PathSearchTest, AWalkStoppedOnThePathEndsThereWithTheSystemLine) {
    const std::vector<u8> fonts = FixtureFontsMulIn({3});
    GetFontTable().LoadBytes(fonts.data(), fonts.size());
    enum class Stop { kNone, kWallPutUp, kServerRefuses };
    struct Case {
        const char* what;
        bool follow;
        Stop stop;
        const char* told;  // null: nothing
    } cases[] = {
        {"the server's path, unhindered", false, Stop::kNone, nullptr},
        {"the server's path, a wall put up ahead", false, Stop::kWallPutUp, "Can't get there."},
        {"the server's path, a step refused", false, Stop::kServerRefuses, "Can't get there."},
        {"following, a wall put up ahead", true, Stop::kWallPutUp, "Can't get there (follow)"},
        {"following, a step refused", true, Stop::kServerRefuses, "Can't get there (follow)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetWorld();
        TheJournal().Reset();
        TheWalkQueue().Clear();
        TheClientPath().Clear();
        TheClientPath().active = 0;
        CClientPlayer* p = PlayerAt(10, 10, 0, 2);
        FlatLand(14, 10, 8);
        ClientPath& path = TheClientPath();
        if (c.follow) {
            ASSERT_TRUE(path.Follow(18, 10, 0));
        } else {
            path.pathRequestCountdown = 1;
            path.PathfindTo(18, 10, 0);
        }
        ASSERT_EQ(path.active, 1);
        // Three steps east asked (to 13, 10), answered and shown.
        for (int i = 0; i < 3; ++i)
            path.WalkerStep();
        CWalkQueue& q = TheWalkQueue();
        ASSERT_EQ(q.count, 3);
        if (c.stop == Stop::kServerRefuses) {
            // The second step refused: the player is put back where the first one ended.
            q.Acknowledge(q.entries[0].sequence);
            q.Reset(q.entries[1].sequence, 11, 10, 0);
        } else {
            for (int k = 0; k < 3; ++k)
                q.Acknowledge(q.entries[k].sequence);
            TickUntilShown();
            if (c.stop == Stop::kWallPutUp) StaticAt(kStaticBlocker, 14, 10, 0);
        }
        for (int i = 0; i < 40 && path.active; ++i) {
            for (int k = 0; k < q.count; ++k)
                if (!q.entries[k].acknowledged) q.Acknowledge(q.entries[k].sequence);
            TickUntilShown();
            path.WalkerStep();
        }
        EXPECT_EQ(path.active, 0);
        // The server's path also has the player say where it goes: only the system line counts.
        std::vector<std::string> lines;
        for (const auto& e : TheJournal().Entries())
            if (e.text.rfind("Can't get there", 0) == 0) lines.push_back(e.text);
        if (c.told) {
            EXPECT_EQ(lines, std::vector<std::string>{c.told});
            // The walk ends where it was stopped.
            EXPECT_EQ(p->loc.x, c.stop == Stop::kWallPutUp ? 13 : 11);
        } else {
            EXPECT_TRUE(lines.empty()) << lines.front();
            EXPECT_EQ(p->loc.x, 17);
        }
    }
    TheJournal().Reset();
    GetFontTable().Clear();
}

}  // namespace

namespace {

TEST_F(PathSearchTest, AFollowedMobileOutOfReachIsFollowedOrReported) {
    WalkHooks hooks;
    WorldHooks* old = SetWorldHooks(&hooks);
    const std::vector<u8> fonts = FixtureFontsMulIn({3});
    GetFontTable().LoadBytes(fonts.data(), fonts.size());
    TheJournal().Reset();
    CClientPlayer* p = PlayerAt(10, 10, 0, 2);
    FlatLand(12, 10, 6);
    p->following = 1;
    p->followedSerial = 0x55;
    TheClientWorld().UpdateObject(0x55, 400, 0, 0, 13, 10, 0, 2, 0, 0);
    EXPECT_EQ(TheClientPath().active, 0);  // within 3 cells
    TheClientWorld().UpdateObject(0x55, 400, 0, 0, 14, 10, 0, 2, 0, 0);
    EXPECT_EQ(TheClientPath().active, 1);
    EXPECT_EQ(TheJournal().Count(), 0u);
    // Behind a wall with no way round within 100 expansions.
    for (int y = 4; y <= 16; ++y)
        StaticAt(kStaticBlocker, 16, y, 0);
    TheClientWorld().UpdateObject(0x55, 400, 0, 0, 17, 10, 0, 2, 0, 0);
    EXPECT_EQ(TheClientPath().active, 0);
    // A system line of the client's own: it is in the journal.
    ASSERT_EQ(TheJournal().Count(), 1u);
    EXPECT_EQ(TheJournal().Entries().back().text, "Can't get there (follow)");
    TheJournal().Reset();
    GetFontTable().Clear();
    SetWorldHooks(old);
}

}  // namespace
