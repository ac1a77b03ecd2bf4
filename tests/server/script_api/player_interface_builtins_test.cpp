// The player-interface builtins from a compiled script: the dialogs and gumps a player's
// client receives, texts too long for their packets cut to fit, the flagged gump's serial
// field, nothing for a serial that is no player, the staff predicates and help requests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/admin/counselor_queue.h"

#include "server/world/gm_list.h"
#include "tests/server/net/packet_test_support.h"
#include "tests/server/script_api/builtin_script_fixture.h"

namespace {

constexpr const char* kDialogs = R"(
trigger use {
    obj o = user;
    int kind = getObjVar(this, "kind");
    string longText = getObjVar(this, "long");
    switch (kind) {
        case 0: textEntry(this, o, 7, 1, "Name?"); break;
        case 1: stringQuery(o, this, 300, "Say", 1, 2, 99, "yes"); break;
        case 2: webBrowse(o, "http://zq.test/"); break;
        case 3: openGump(o, 5010); break;
        case 4: closeGump(o, 5010); break;
        case 5: openGump(o, 9); break;
        case 6: closeGump(o, 9); break;
        case 7: textEntry(this, o, 7, 1, longText); break;
        case 8: stringQuery(o, this, 300, longText, 1, 2, 99, longText); break;
        case 9: webBrowse(o, longText); break;
        case 10: textEntry(this, this, 7, 1, "Name?"); break;
    }
    setObjVar(this, "after", 1);
    return 1;
}
)";

constexpr const char* kHelp = R"(
trigger use {
    obj o = getObjVar(this, "o");
    int n = getObjVar(this, "n");
    addHelpRequestToQueue(o, n / 10, n % 10, "lost at sea");
    setObjVar(this, "after", 1);
    return 1;
}
)";

constexpr const char* kStaff = R"(
trigger use {
    int bits = isEditing(user) + (2 * isCounselor(user));
    bits = bits + (4 * isGameMaster(user));
    bits = bits + (8 * isManifesting(user));
    setObjVar(this, "bits", bits);
    doLookAt(user, this);
    setObjVar(this, "status", getGMCallStatus());
    setGMCallStatus(getGMCallStatus() + 1);
    return 1;
}
)";

class PlayerInterfaceBuiltins : public BuiltinScriptTest {
protected:
    void SetUp() override {
        BuiltinScriptTest::SetUp();
        Compile({{"dialogs", kDialogs}, {"staff", kStaff}, {"help", kHelp}});
        asker = Scripted("dialogs", 21, 21);
    }
    // Runs case `kind` for the user; the packets of the dialog ids it received.
    std::vector<std::vector<u8>> Ask(int kind, CItem* user, const std::string& longText = "") {
        ObjVars::Set(asker->ScriptAttachments(), "kind", kTypeInt, ScriptListValue::Int(kind));
        CStr text(longText.c_str());
        ObjVars::Set(asker->ScriptAttachments(), "long", kTypeString, ScriptListValue::Ptr(&text));
        Use(asker, user->GetSerial());
        EXPECT_EQ(VarInt(asker, "after"), 1) << kind;
        std::vector<std::vector<u8>> out;
        if (CPlayer* p = user->AsPlayer())
            for (auto& packet : Received(p))
                if (packet[0] == 0x9A || packet[0] == 0xAB || packet[0] == 0xA5 ||
                    packet[0] == 0x24)
                    out.push_back(std::move(packet));
        return out;
    }
    std::string Serial(u32 s) { return ToHex({u8(s >> 24), u8(s >> 16), u8(s >> 8), u8(s)}); }
    CItem* asker = nullptr;
};

TEST_F(PlayerInterfaceBuiltins, DialogsAndGumpsReachThePlayer) {
    FakePlayer* ann = Player("Ann", 20, 20);
    const std::string me = Serial(asker->GetSerial());
    const std::string her = Serial(ann->GetSerial());
    struct Case {
        int kind;
        std::string packet;
    } const cases[] = {
        {0, "9A 00 15 " + me + " 00 00 00 07 00 00 00 01 4E 61 6D 65 3F 00"},
        {1, "AB 00 1B " + me + " 01 2C 00 04 53 61 79 00 01 02 00 00 00 63 00 04 79 65 73 00"},
        {2, "A5 00 13 68 74 74 70 3A 2F 2F 7A 71 2E 74 65 73 74 2F 00"},
        // The flagged gump carries open (1) or closed (0) where others carry the player.
        {3, "24 00 00 00 01 13 92"},
        {4, "24 00 00 00 00 13 92"},
        {5, "24 " + her + " 00 09"},
        {6, "24 " + her + " 00 09"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto got = Ask(c.kind, ann);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(ToHex(got[0]), c.packet);
    }
    // A serial that is no player gets nothing, and the script goes on.
    EXPECT_TRUE(Ask(10, ann).empty());
}

TEST_F(PlayerInterfaceBuiltins, TextsTooLongForTheirPacketsAreCutToFit) {
    FakePlayer* ann = Player("Ann", 20, 20);
    const std::string longText(70000, 'w');
    for (int kind : {7, 8, 9}) {
        SCOPED_TRACE(kind);
        const auto got = Ask(kind, ann, longText);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].size(), 65535u);
        EXPECT_EQ(Be16(got[0], 1), 65535u);
        EXPECT_EQ(got[0].back(), 0) << "the last text keeps its zero";
    }
}

TEST_F(PlayerInterfaceBuiltins, StaffPredicatesReadThePlayersFlags) {
    FakePlayer* ann = Player("Ann", 20, 20);
    CItem* staff = Scripted("staff", 22, 22);
    struct Case {
        u32 flags;
        int bits;
    } const cases[] = {
        {0, 0},
        {kPlayerEditing, 1},
        {kPlayerCounselor, 2},
        {kPlayerGameMaster, 4},
        {kPlayerGhostHeard, 8},
        {kPlayerEditing | kPlayerCounselor | kPlayerGameMaster | kPlayerGhostHeard, 15},
    };
    const u32 others = ann->GetFlagWord() & ~cases[5].flags;
    for (const Case& c : cases) {
        ann->SetFlagWord(others | c.flags);
        Use(staff, ann->GetSerial());
        EXPECT_EQ(VarInt(staff, "bits"), c.bits) << c.flags;
    }
    Use(staff, staff->GetSerial());
    EXPECT_EQ(VarInt(staff, "bits"), 0) << "an item is no player";
}

TEST_F(PlayerInterfaceBuiltins, APlayerLooksAtAnObjectAndTheHelpCallStatusIsKept) {
    FakePlayer* ann = Player("Ann", 20, 20);
    CItem* staff = Scripted("staff", 22, 22);
    GetGmList().SetStatus(41);
    Use(staff, ann->GetSerial());
    EXPECT_EQ(VarInt(staff, "status"), 41);
    EXPECT_EQ(GetGmList().GetStatus(), 42);
    ASSERT_FALSE(ann->calls.empty());
    EXPECT_EQ(ann->calls.back(), "look " + std::to_string(staff->GetSerial()));
    ann->calls.clear();
    Use(staff, staff->GetSerial());
    EXPECT_TRUE(ann->calls.empty()) << "an item looks at nothing";
    GetGmList().SetStatus(0);
}

// addHelpRequestToQueue: a player's first request joins the counselors' queue with its name,
// kind and text; a second one, one for the game masters (flag not 0) or one for an object that
// is no player adds nothing, and the script goes on.
TEST_F(PlayerInterfaceBuiltins, HelpRequestsJoinTheCounselorsQueueOncePerPlayer) {
    g_counselorQueue.Clear();
    FakePlayer* ann = Player("Ann", 20, 20);
    FakePlayer* bo = Player("Bo", 21, 21);
    CItem* item = PlacedItem(30, 30, 0);
    struct Case {
        u32 who;
        int n;  // the flag in the tens, the kind in the units
        std::vector<std::string> queue;  // "serial status kind name text" afterwards
    };
    const std::string a = std::to_string(ann->GetSerial());
    const std::string b = std::to_string(bo->GetSerial());
    const Case cases[] = {
        {ann->GetSerial(), 3, {a + " n 3 Ann lost at sea"}},
        {ann->GetSerial(), 5, {a + " n 3 Ann lost at sea"}},
        {bo->GetSerial(), 12, {a + " n 3 Ann lost at sea"}},
        {item->GetSerial(), 4, {a + " n 3 Ann lost at sea"}},
        {bo->GetSerial(), 7, {a + " n 3 Ann lost at sea", b + " n 7 Bo lost at sea"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.who) + " " + std::to_string(c.n));
        CItem* probe = RunProbe("help", 0, c.who, c.n);
        EXPECT_EQ(VarInt(probe, "after"), 1);
        std::vector<std::string> queue;
        for (const HelpRequest& e : g_counselorQueue.Entries())
            queue.push_back(std::to_string(e.player) + " " + e.status + " " +
                            std::to_string(e.kind) + " " + e.name + " " + e.text);
        EXPECT_EQ(queue, c.queue);
    }
    g_counselorQueue.Clear();
}

}  // namespace
