// The moon builtins run from a compiled script against the moons, on a game clock the test
// sets: the phases at that time and the gate's destination, negative sums and the int's
// ends included.
#include "server/area/moons.h"
#include "server/script_api/world_builtins.h"
#include "tests/script/script_runtime_fixture.h"

namespace {

int g_hour = 0;
int g_minute = 0;

class WorldInfoBuiltins : public ScriptRuntimeTest {
protected:
    void SetUp() override {
        ScriptRuntimeTest::SetUp();
        std::string error;
        ASSERT_TRUE(BindWorldBuiltins(error)) << error;
        g_moons.SetClock([](int& hour, int& minute) {
            hour = g_hour;
            minute = g_minute;
        });
    }
    void TearDown() override {
        g_moons.SetClock(nullptr);
        ScriptRuntimeTest::TearDown();
    }
};

TEST_F(WorldInfoBuiltins, ThePhasesAndTheGateFollowTheClock) {
    Compile({{"moons", R"(
member int corvane;
member int ilvessa;
member int gate0;
member int gate5;
member int gateNegative;
member int gateHighest;
member int gateLowest;
trigger use {
    corvane = getCorvanePhase();
    ilvessa = getIlvessaPhase();
    gate0 = getMoonGateDest(0);
    gate5 = getMoonGateDest(5);
    gateNegative = getMoonGateDest(0 - 13);
    gateHighest = getMoonGateDest(2147483647);
    gateLowest = getMoonGateDest(0 - 2147483647 - 1);
    return 1;
}
)"}});
    struct Case {
        int hour, minute;
        int corvane, ilvessa, gate0, gate5, gateNegative, gateHighest, gateLowest;
    } const cases[] = {
        // Midnight: both moons at 4, so the gate leads where it was sent.
        {0, 0, 4, 4, 0, 5, -5, 7, 0},
        // One in the morning: Corvane 6, Ilvessa 2; the sums carry the sign of the dividend.
        {1, 0, 6, 2, 4, 1, -1, 3, -4},
        {12, 35, 5, 7, 6, 3, -7, 5, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute));
        g_hour = c.hour;
        g_minute = c.minute;
        CScriptInstance* in = Instance("moons");
        Fire(in, kTriggerUse, {0});
        EXPECT_EQ(Int(in, "corvane"), c.corvane);
        EXPECT_EQ(Int(in, "ilvessa"), c.ilvessa);
        EXPECT_EQ(Int(in, "gate0"), c.gate0);
        EXPECT_EQ(Int(in, "gate5"), c.gate5);
        EXPECT_EQ(Int(in, "gateNegative"), c.gateNegative);
        EXPECT_EQ(Int(in, "gateHighest"), c.gateHighest);
        EXPECT_EQ(Int(in, "gateLowest"), c.gateLowest);
    }
}

}  // namespace
