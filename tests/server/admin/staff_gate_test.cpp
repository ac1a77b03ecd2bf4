// The staff gate: which flag words open which role, that only the in-process link holds a
// role, and that refusals are logged sparingly.
#include "server/admin/staff_gate.h"

#include <gtest/gtest.h>

#include "core/log_sink.h"
#include "platform/clock.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/doubles/platform/manual_clock.h"
#include "tests/server/net/player_world_test.h"

namespace {

// Checks the staff gate against a table of flag words and roles, first over a network link and
// then over the in-process one. Each refusal must leave one log line naming the player, the role,
// the request and the link, while an opened gate logs nothing. The gate's log keeps state between
// calls, so it is reset wherever a line is expected afresh, and a manual clock decides when a
// repeated refusal may be logged again.
constexpr u32 kRights = kPlayerGodRights;
constexpr u32 kGod = kPlayerGodRights | kPlayerEditing;
constexpr u32 kCounselorFlags = kPlayerCounselor | kPlayerNonCombatant;
constexpr u32 kGmFlags = kPlayerGameMaster;

struct State {
    const char* name;
    u32 flags;
};
// The order must match the rows of kServed, which is indexed by position; a state added here needs
// a row there.
const State kStates[] = {
    {"no rights", 0},          {"rights, god mode off", kRights}, {"god mode", kGod},
    {"counselor", kCounselorFlags}, {"game master", kGmFlags},
    {"god mode game master", kGod | kGmFlags},
};
// These are the columns of kServed, in the same order. The game master flags also open the
// counselor role, but not the reverse.
const StaffRole kRoles[] = {StaffRole::kGodRights, StaffRole::kGodMode,
                            StaffRole::kGodModeGameMaster, StaffRole::kCounselor,
                            StaffRole::kGameMaster};
// Served[state][role], for the in-process link.
const bool kServed[6][5] = {
    {false, false, false, false, false},  // no rights
    {true, false, false, false, false},   // rights
    {true, true, false, false, false},    // god mode
    {false, false, false, true, false},   // counselor
    {false, false, false, true, true},    // game master
    {true, true, true, true, true},       // god mode game master
};

class StaffGateTest : public PlayerWorldTest {
protected:
    // The reset keeps refusals logged by an earlier test from using up this one's allowance.
    void SetUp() override {
        PlayerWorldTest::SetUp();
        ResetStaffGateLog();
    }
    ManualClock clock{5000};
};

TEST_F(StaffGateTest, EachRoleOpensOnlyForItsFlagsAndOnlyOnTheInProcessLink) {
    // The network pass comes first because ann stays on the in-process link once connected to it.
    for (bool inProcess : {false, true}) {
        if (inProcess) ConnectInProcess(ann);
        EXPECT_EQ(IsOnInProcessLink(*ann), inProcess);
        for (size_t s = 0; s < std::size(kStates); ++s) {
            for (size_t r = 0; r < std::size(kRoles); ++r) {
                ann->SetFlagWord(kStates[s].flags);
                // The clock stands still here, so without this reset the second refusal would be
                // held back and the line count below would fail.
                ResetStaffGateLog();
                LogCapture log;
                const bool expected = inProcess && kServed[s][r];
                EXPECT_EQ(StaffGateOpens(*ann, kRoles[r], "packet 0x47"), expected)
                    << kStates[s].name << " / " << StaffRoleName(kRoles[r])
                    << (inProcess ? " in-process" : " network");
                EXPECT_EQ(ann->GetFlagWord(), kStates[s].flags) << "the gate changes no flag";
                const auto lines = log.FromSource("godcommand");
                ASSERT_EQ(lines.size(), expected ? 0u : 1u) << kStates[s].name;
                if (!expected) {
                    EXPECT_EQ(lines[0].serial, ann->GetSerial());
                    EXPECT_EQ(lines[0].actorName, "Ann");
                    const std::string text = lines[0].message;
                    EXPECT_NE(text.find("packet 0x47"), std::string::npos) << text;
                    EXPECT_NE(text.find(StaffRoleName(kRoles[r])), std::string::npos) << text;
                    EXPECT_NE(text.find(inProcess ? "in-process link" : "network link"),
                              std::string::npos)
                        << text;
                }
            }
        }
    }
}

TEST_F(StaffGateTest, AFloodOfRefusalsLogsOneLineASecondCountingTheRest) {
    LogCapture log;
    for (int i = 0; i < 10000; ++i) {
        EXPECT_FALSE(StaffGateOpens(*ann, StaffRole::kGodMode, "packet 0x0A"));
        // The clock moves 250 after every 1000 refusals, so they run from 5000 to 7250. Lines are
        // due near 5000, 6000 and 7000, three in all, within the bounds of 2 to 4.
        if (i % 1000 == 999) clock.Advance(250);
    }
    const auto lines = log.FromSource("godcommand");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_LE(lines.size(), 4u);
    EXPECT_NE(lines[1].message.find("more refused since"), std::string::npos) << lines[1].message;

    // Another player has its own allowance.
    FakePlayer* bo = Player("Bo", 22, 20);
    Connect(bo);
    // This drops Ann's lines, so the single line counted next is Bo's, logged although the clock
    // has not moved.
    log.Clear();
    EXPECT_FALSE(StaffGateOpens(*bo, StaffRole::kCounselor, "command .jail"));
    EXPECT_EQ(log.FromSource("godcommand").size(), 1u);
}

TEST_F(StaffGateTest, APlayerWithoutAConnectionHoldsNoRole) {
    FakePlayer* cy = Player("Cy", 24, 20);
    // With every staff flag set, only the absent connection can be the reason for refusing.
    cy->SetFlagWord(kGod | kGmFlags | kCounselorFlags);
    for (StaffRole role : kRoles)
        EXPECT_FALSE(HoldsStaffRole(*cy, role)) << StaffRoleName(role);
}

}  // namespace
