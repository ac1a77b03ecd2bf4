// Directions and distances from compiled scripts: the numbers, the words, the wrap around the
// surface and the area beyond it.
#include <gtest/gtest.h>

#include <string>

#include "tests/server/script_api/builtin_script_fixture.h"

namespace {

// Feeds pairs of locations to a compiled script and compares what the direction and distance
// builtins answer with tables of expected results. The fixture compiles the script before each
// test, and each question goes through a fresh probe object whose script variables carry the two
// locations in and five answers out. The tests then compare plain C++ values and never touch the
// probe.
class DirectionBuiltins : public BuiltinScriptTest {
protected:
    void SetUp() override {
        BuiltinScriptTest::SetUp();
        Compile({{"compass", R"(
trigger use {
    loc a = getObjVar(this, "a");
    loc b = getObjVar(this, "b");
    setObjVar(this, "dir", getDirectionInternal(a, b));
    setObjVar(this, "tiles", getDistanceInTiles(a, b));
    setObjVar(this, "way", getDirection(a, b));
    setObjVar(this, "far", getDistance(a, b));
    setObjVar(this, "mid", interpose(a, b));
    return 1;
}
)"}});
    }
    struct Answer {
        int dir, tiles;
        std::string way, far;
        Location mid;
    };
    // The locations must be stored before Use, because the trigger reads them from the probe's
    // variables. A string the script did not leave behind stays "" here, which matches no expected
    // wording, so the comparison fails instead of a null being read.
    Answer Ask(const Location& a, const Location& b) {
        CItem* probe = Scripted("compass");
        ObjVars::Set(probe->ScriptAttachments(), "a", kTypeLocation, ScriptListValue::Ptr(&a));
        ObjVars::Set(probe->ScriptAttachments(), "b", kTypeLocation, ScriptListValue::Ptr(&b));
        Use(probe);
        Answer out{VarInt(probe, "dir"), VarInt(probe, "tiles"), "", "", Location()};
        const CObjAttachments* vars = probe->ScriptAttachments();
        if (const CStr* s = ObjVars::GetString(vars, "way")) out.way = s->CText();
        if (const CStr* s = ObjVars::GetString(vars, "far")) out.far = s->CText();
        ObjVars::GetLocation(vars, "mid", out.mid);
        // The words are already copied into std::string members, so nothing in the answer depends
        // on the probe any longer.
        probe->DeleteSelf();
        return out;
    }
};

TEST_F(DirectionBuiltins, NumbersAndWords) {
    struct Case {
        Location a, b;
        int dir, tiles;
        const char* way;
        const char* far;
    };
    // Directions run clockwise from 0 for north, with y growing southward, and the tile count is
    // the larger of the two axis differences. Ten across and 4 down is still east (2), while 10
    // across and 6 down is southeast (3). The direction words start at 10 tiles: 9 tiles west
    // still gives direction 6 but reads "right here". The wrap is 5120 by 4096, so from y 4090 to
    // y 20 is 6 + 20 = 26 tiles south.
    const Case cases[] = {
        {{100, 100, 0}, {100, 100, 0}, 0, 0, "right here", "right here"},
        {{100, 100, 0}, {110, 104, 0}, 2, 10, "to the east", "right here"},
        {{100, 100, 0}, {110, 106, 0}, 3, 10, "to the southeast", "right here"},
        {{100, 100, 0}, {100, 90, 0}, 0, 10, "to the north", "right here"},
        {{100, 100, 0}, {91, 100, 0}, 6, 9, "right here", "right here"},
        {{100, 100, 0}, {90, 110, 0}, 5, 10, "to the southwest", "right here"},
        {{100, 100, 0}, {90, 90, 0}, 7, 10, "to the northwest", "right here"},
        {{100, 100, 0}, {110, 90, 0}, 1, 10, "to the northeast", "right here"},
        {{100, 100, 0}, {100, 115, 0}, 4, 15, "to the south", "right here"},
        {{100, 100, 0}, {125, 100, 0}, 2, 25, "to the east", "just a short way"},
        {{100, 100, 0}, {160, 100, 0}, 2, 60, "to the east", "a ways"},
        {{100, 100, 0}, {100, 410, 0}, 4, 310, "to the south", "a long journey"},
        // Around the surface: 10 tiles west of x 5 is x 5115, and back east again.
        {{5, 100, 0}, {5115, 100, 0}, 6, 10, "to the west", "right here"},
        {{5115, 100, 0}, {5, 100, 0}, 2, 10, "to the east", "right here"},
        {{100, 4090, 0}, {100, 20, 0}, 4, 26, "to the south", "just a short way"},
        // The area beyond the surface is far from it.
        {{100, 100, 0}, {5200, 100, 0}, 2, 9999, "to the east", "a long journey"},
        {{5200, 100, 0}, {5210, 100, 0}, 2, 10, "to the east", "right here"},
    };
    for (const Case& c : cases) {
        const Answer got = Ask(c.a, c.b);
        EXPECT_EQ(got.dir, c.dir) << c.b.x << "," << c.b.y;
        EXPECT_EQ(got.tiles, c.tiles) << c.b.x << "," << c.b.y;
        EXPECT_EQ(got.way, c.way) << c.b.x << "," << c.b.y;
        EXPECT_EQ(got.far, c.far) << c.b.x << "," << c.b.y;
    }
}

TEST_F(DirectionBuiltins, InterposeRoundsTowardTheSecondAndKeepsTheFirstsHeight) {
    EXPECT_EQ(Ask({10, 10, 5}, {20, 21, 9}).mid, Location(15, 16, 5));
    // Halfway from 21 to 10 is 15.5, which becomes 15 because the second point is lower; in the
    // line above, 15.5 between 10 and 21 becomes 16.
    EXPECT_EQ(Ask({21, 10, 5}, {10, 10, 0}).mid, Location(15, 10, 5));
    EXPECT_EQ(Ask({-3, 0, 0}, {0, 0, 0}).mid, Location(-1, 0, 0));
}

}  // namespace
