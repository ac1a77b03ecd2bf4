// The game masters' set, query and add commands, issued by the machine's own game master.
#include "server/admin/gm_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log_sink.h"
#include "server/world/mobiles/npc.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/server/net/packet_test_support.h"
#include "tests/server/net/player_world_test.h"
#include "tests/server/world/mobiles/refused_names.h"

namespace {

// Runs the game masters' text commands in a small world and checks what they change, answer and
// log. One in-process game master issues them, aiming at herself, at a second player with a blank
// in his name, or at a creature named by its serial. Effects are read from the objects and log
// lines from a capture. Answers come through Told, which empties the queue as it reads, so a
// result covers whatever ran since the last look.
class GmCommandTest : public PlayerWorldTest {
protected:
    void SetUp() override {
        PlayerWorldTest::SetUp();
        // The flag alone does not open these commands: the gate also wants an in-process
        // connection, so ann is connected that way.
        ConnectInProcess(ann);
        ann->SetFlagWord(kPlayerGameMaster);
        bo = Player("Bo Tall", 22, 20);
        Connect(bo);
        // Empties what Bo's arrival queued for ann, so the first Told holds nothing but command
        // answers.
        Received(ann);
    }
    std::vector<std::string> Told() {
        std::vector<std::string> out;
        for (const auto& p : Received(ann)) {
            if (p[0] == 0x1C) out.push_back(ReadTextMessage(p).text);
        }
        return out;
    }
    FakePlayer* bo = nullptr;
};

TEST_F(GmCommandTest, SetChangesTheNamedTargetAndLogsIt) {
    LogCapture log;
    GmSetCommand(ann, "me hue 33");
    EXPECT_EQ(ann->GetHue(), 33);
    GmSetCommand(ann, "me phue 33");
    // phue stores the same hue with bit 15 added: 33 becomes 0x8021.
    EXPECT_EQ(ann->GetHue(), 33 | 0x8000);
    GmSetCommand(ann, "'Bo Tall' s 55");  // a quoted name with a blank; s is strength
    EXPECT_EQ(bo->GetBaseStat(0), 55);
    // Double quotes work like single ones, the name matches without regard to case, and the full
    // variable name reaches the same stat as its short form.
    GmSetCommand(ann, "\"bo tall\" strength 60");
    EXPECT_EQ(bo->GetBaseStat(0), 60);
    GmSetCommand(ann, std::to_string(bo->GetSerial()).append(" body 401").c_str());
    EXPECT_EQ(bo->GetType(), 401);
    EXPECT_TRUE(Told().empty());
    const auto lines = log.FromSource("misc");
    // Five sets ran, so at least five lines are due; the assertion also guards the indexing below.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0].severity, "godcommand");
    EXPECT_EQ(lines[0].message, "set me hue 33");
}

TEST_F(GmCommandTest, UsageTextsAndUnknownTargetsOrVariables) {
    struct Case {
        const char* text;
        std::vector<std::string> told;
    };
    // The rows fail at successive stages: a missing value, an unknown target, an unknown variable,
    // then the checks of location and skill. A missing value gives two messages, the others one.
    const Case cases[] = {
        {"me hue", {"Format: set <target> <variable> <value>",
                    "vars: strength, dexterity, intelligence, maxhp, curhp, maxmana, curmana, "
                    "maxfatigue, curfatigue, hue, notoriety, fame, karma, name, body, skill, "
                    "location, naturalac, naturalwc"}},
        {"nobody hue 3", {"Target not found."}},
        {"me colour 3", {"Variable 'colour' not found."}},
        {"me location 5", {"Usage: set target location [x y|x y z]"}},
        {"me location 999 999", {"Invalid location"}},
        {"me skill 3", {"Format: set <target> skill <value>"}},
        {"me skill nosuchskill 3", {"Invalid skill"}},
    };
    for (const Case& c : cases) {
        GmSetCommand(ann, c.text);
        EXPECT_EQ(Told(), c.told) << c.text;
    }
    GmSetCommand(nullptr, "me hue");  // a trusted caller gets no usage texts
    EXPECT_TRUE(Told().empty());
}

TEST_F(GmCommandTest, LocationWithTwoNumbersTakesTheTerrainAltitude) {
    // The cell gets its own altitude first, so the 7 in the resulting location can come from
    // nowhere but the terrain.
    g_sectorGrid.TerrainAt(30, 31)->z = 7;
    GmSetCommand(ann, "me location 30 31");
    EXPECT_EQ(ann->GetLocation(), Location(30, 31, 7));
    GmSetCommand(ann, "me location 32 33 4");
    EXPECT_EQ(ann->GetLocation(), Location(32, 33, 4));
}

// A name that is none is refused with a word to the game master and changes nothing; it is
// not logged as a change.
TEST_F(GmCommandTest, SetNameRefusesANameThatIsNone) {
    auto* rex = new CNPC;
    rex->PlaceInWorld(Location(21, 21, 0));
    const std::string target = std::to_string(rex->GetSerial());
    // The name is unquoted, yet all three words are taken: the value runs to the end of the text.
    GmSetCommand(ann, (target + " name Rex the Bold").c_str());
    EXPECT_STREQ(rex->GetRealName(), "Rex the Bold");
    EXPECT_TRUE(Told().empty());
    // Capturing starts after the accepted rename, whose own log line would otherwise spoil the
    // final check.
    LogCapture log;
    for (const RefusedName& r : RefusedNames()) {
        GmSetCommand(ann, (target + " name " + r.name).c_str());
        EXPECT_STREQ(rex->GetRealName(), "Rex the Bold") << r.why;
        // An empty or blank value is no value at all: the command's usage says so.
        const bool noValue = r.name.find_first_not_of(' ') == std::string::npos;
        const std::vector<std::string> told = Told();
        // A missing value draws the two usage lines, a refused name a single message.
        ASSERT_EQ(told.size(), noValue ? 2u : 1u) << r.why;
        if (!noValue) {
            EXPECT_EQ(told[0], "Unacceptable name.") << r.why;
        }
    }
    EXPECT_TRUE(log.FromSource("misc").empty());
}

TEST_F(GmCommandTest, QueryAndAdd) {
    ann->SetMaxHits(50);
    ann->SetCurHits(40);
    GmQueryCommand(ann, "me maxhp");
    // A query for an unknown variable answers 0, where an add answers that it was not found.
    GmQueryCommand(ann, "me nosuch");
    GmAddCommand(ann, "me curhp 5");
    GmQueryCommand(ann, "me curhp");
    GmAddCommand(ann, "me nosuch 5");
    GmAddCommand(ann, "me curhp");
    GmQueryCommand(ann, "nobody curhp");
    // Six commands speak and the successful add stays silent; its effect shows in the third value,
    // 40 + 5 = 45.
    EXPECT_EQ(Told(), (std::vector<std::string>{
                          "Value: 50", "Value: 0", "Value: 45", "Variable not found.",
                          "Format: add <target> <variable> <value>",
                          "vars: strength, dexterity, intelligence, maxhp, curhp, maxmana, "
                          "curmana, maxfatigue, curfatigue",
                          "Target not found."}));
    const int before = bo->GetBaseStat(1);
    GmAddCommand(ann, std::to_string(bo->GetSerial()).append(" dexterity 3").c_str());
    // The second add builds on the first, 3 + 2 = 5, so an add changes the current value and does
    // not replace it.
    GmAddCommand(ann, std::to_string(bo->GetSerial()).append(" dexterity 2").c_str());
    EXPECT_EQ(bo->GetBaseStat(1), before + 5);
}

}  // namespace
