// All names (F9) in the generated town: a name is asked for what the player sees, so the inn's
// patrons are named from inside the inn but not through its roof from the street, nor is one
// standing behind the inn, while a townsperson in the open is named from either place.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "client/app/shell/keyboard_commands.h"
#include "client/world/map/land_objects.h"
#include "client/world/objects/client_mobile.h"
#include "tests/client/world/view/world_view_scene.h"

namespace {

class AllNamesInView : public WorldViewScene {
protected:
    void TearDown() override {
        TheLevels() = LevelRecord{};
        WorldViewScene::TearDown();
    }
    // A man of the town standing at (x, y), facing south.
    static u32 Person(u32 serial, int x, int y) {
        TheClientWorld().UpdateObject(serial, 400, 0, 0, x, y, 0, 4, 1002, 0);
        return serial;
    }
    static bool Named(const std::vector<u32>& named, u32 serial) {
        return std::find(named.begin(), named.end(), serial) != named.end();
    }
};

TEST_F(AllNamesInView, NamesGoToWhatThePlayerSees) {
    const Location bench = Places().innBench;
    // The inn's north-west corner: its walls run 8 cells east and 6 south, under its roof.
    const int left = bench.x - 5, top = bench.y - 2;
    enum Who { kPatron, kBehindTheInn, kPasserBy };
    const struct {
        Who who;
        int x, y;
    } people[] = {{kPatron, bench.x, bench.y},
                  {kPatron, bench.x + 1, bench.y + 2},
                  {kPatron, left + 2, top + 3},
                  {kBehindTheInn, left + 4, top - 1}};
    struct Case {
        const char* where;
        int x, y;
        bool inside;  // the roof is hidden over a player standing inside
    } cases[] = {
        {"in the street south of the inn", left + 4, top + 8, false},
        {"inside the inn", left + 4, top + 4, true},
    };
    for (const Case& c : cases) {
        CentreOn(c.x, c.y, 0);
        if (c.inside) TheLevels().roofLevel = TheLevels().floodLevel = 16;
        const u32 passer = Person(0x70, c.x + 2, c.y + 1);
        u32 serial = 0x60;
        for (const auto& p : people)
            Person(serial++, p.x, p.y);
        const std::vector<u32> named = AllNamesSerials();
        EXPECT_TRUE(Named(named, passer)) << c.where;
        serial = 0x60;
        for (const auto& p : people) {
            const bool seen = Named(named, serial++);
            if (p.who == kPatron) {
                EXPECT_EQ(seen, c.inside) << c.where << ": patron at " << p.x << "," << p.y;
            } else if (!c.inside) {
                EXPECT_FALSE(seen) << c.where << ": behind the inn";
            }
        }
        ResetWorld();
        TheLevels() = LevelRecord{};
    }
}

}  // namespace
