// The basic requests of a playing client through the dispatcher: what each changes, what the
// client reads back, and requests whose fields run past the packet.
#include "server/net/requests/player_requests.h"

#include <gtest/gtest.h>

#include "core/log_sink.h"
#include "core/packet_reader.h"
#include "core/protocol/packet_table.h"
#include "server/admin/staff_services.h"
#include "server/net/packets/data_packets.h"
#include "server/net/requests/client_dispatcher.h"
#include "server/net/requests/packet_framer.h"
#include "server/world/mobiles/skill_table.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_type.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/doubles/default_doubles.h"
#include "tests/doubles/server/noon_clock_world.h"
#include "tests/doubles/server/refusing_staff_desk.h"
#include "tests/doubles/server/staffless_player_life.h"
#include "tests/server/net/net_test_support.h"
#include "tests/server/net/packet_test_support.h"
#include "tests/server/net/player_world_test.h"
#include "tests/server/world/world_test_support.h"

namespace {

using RequestTest = PlayerWorldTest;

// Calls the handlers directly, without the dispatcher, twice per id: a whole packet must be read
// to its last byte, and one a byte short must fail without an answer, a recorded call or a changed
// flag.
TEST_F(RequestTest, EachHandlerReadsItsWholePacketAndStopsWhenItIsOneByteShort) {
    // Each id with the offset of its last field, where a packet one byte short fails.
    const std::pair<int, size_t> ids[] = {{0x02, 2}, {0x04, 1}, {0x05, 1},  {0x09, 1}, {0x22, 2},
                                          {0x2C, 1}, {0x34, 6}, {0x6C, 17}, {0x72, 4}, {0x73, 1}};
    for (auto [id, lastField] : ids) {
        const ClientPacketHandler handler = FindClientPacketHandler(u8(id));
        ASSERT_NE(handler, nullptr);
        // The buffer is as long as the packet table says for the id and filled with zeros, so
        // fields after the id hold 0. The reader below starts at 1, past the id byte.
        std::vector<u8> packet(PacketTableWord(id), 0);
        packet[0] = u8(id);
        PacketReader whole(packet.data(), packet.size(), 1);
        handler(*ann, whole);
        EXPECT_TRUE(whole.Ok()) << std::hex << id;
        EXPECT_EQ(whole.Remaining(), 0u) << std::hex << id;

        // What the whole packet caused is cleared here. The queue has to be flushed before the
        // wire is emptied; otherwise an answer still queued would go out at the next flush and
        // count as one to the short packet.
        ann->calls.clear();
        sock->FlushSendQueue();
        sock->wire.clear();
        // The flag word is compared too, since a request such as 0x04 changes the player's flags
        // without necessarily showing up in the recorded calls.
        const u32 flags = ann->GetFlagWord();
        PacketReader cut(packet.data(), packet.size() - 1, 1);
        handler(*ann, cut);
        EXPECT_FALSE(cut.Ok()) << std::hex << id;
        // The reader reports where the failed field begins, not where the packet ends. Id 0x34 has
        // ten bytes with a four-byte serial last, so nine bytes fail at offset 6, not at 9.
        EXPECT_EQ(cut.FailOffset(), lastField) << std::hex << id;
        sock->FlushSendQueue();
        EXPECT_TRUE(sock->wire.empty()) << "a short request gets no answer " << std::hex << id;
        EXPECT_TRUE(ann->calls.empty()) << std::hex << id;
        EXPECT_EQ(ann->GetFlagWord(), flags) << std::hex << id;
    }
}

TEST_F(RequestTest, SpeechWithoutItsTerminatorClosesTheConnectionNamingIdAndOffset) {
    LogCapture log;
    // The text starts at offset 8 and holds "AB" with no zero byte after it. The search for the
    // terminator runs off the end, and the log names the start of the text as the failing offset.
    EXPECT_EQ(RunHex("03 00 00 00 00 00 00 03 41 42"), "");
    EXPECT_EQ(sock->state, u32(kSocketClosing));
    ASSERT_EQ(log.FromSource("badness").size(), 1u);
    EXPECT_EQ(log.FromSource("badness")[0].message,
              "client packet 0x03 read past its end at offset 8");
}

TEST_F(RequestTest, WalkLookResyncAndKeepAliveReachThePlayer) {
    EXPECT_EQ(RunHex("02 03 09"), "");
    // The serial 40 00 00 2A is 0x40000000 + 42, which the recorded call shows in decimal as
    // 1073741866.
    EXPECT_EQ(RunHex("09 40 00 00 2A"), "");
    EXPECT_EQ(RunHex("73 00"), "") << "keep-alive: no answer";
    const auto resync = Run(Request("22 00 00"));
    // Three calls for four requests, in the order sent: the keep-alive leaves no trace on the
    // player.
    EXPECT_EQ(ann->calls,
              (std::vector<std::string>{"walk 3 9", "look 1073741866", "surroundings"}));
    ASSERT_EQ(resync.size(), 1u);
    EXPECT_EQ(ToHex({resync[0].begin(), resync[0].begin() + 5}), "20 " + Serial(ann->GetSerial()))
        << "the player's own update after its surroundings";
}

// With the server's own answers in force a resync shows the player facing where it faces: the
// figure never turns north by itself.
TEST_F(RequestTest, AResyncKeepsThePlayersFacing) {
    // The real facing has to reach the packet here, so the fixture's recording world is replaced
    // for this test and put back at the end.
    SetProtocolWorldServices(&doubles::Current<NoonClockWorld>());
    // Facing 0 alone would also pass if the answer showed north regardless; 2, 5 and 7 rule that
    // out.
    for (int facing : {0, 2, 5, 7}) {
        ann->SetDirection(facing);
        const auto resync = Run(Request("22 00 00"));
        ASSERT_EQ(resync.size(), 1u);
        ASSERT_EQ(resync[0][0], 0x20);
        EXPECT_EQ(resync[0][17], facing);
    }
    SetProtocolWorldServices(&world);
}

TEST_F(RequestTest, GodModeNeedsTheRightsAndIsAlwaysAnswered) {
    struct Case {
        const char* name;
        u32 flags;
        const char* request;
        bool editing;
        const char* answer;
        const char* line;
    };
    // The rights and the editing state are separate flags. Turning on needs the rights, while
    // turning off works without them: the last case starts in editing mode and ends out of it. A
    // refused request is answered with 2B 00 just like one that turns the mode off.
    const Case cases[] = {
        {"on with rights", kPlayerGodRights, "04 01", true, "2B 01", "god mode enabled"},
        {"any non-zero value is on", kPlayerGodRights, "04 7F", true, "2B 01", "god mode enabled"},
        {"off", kPlayerGodRights | kPlayerEditing, "04 00", false, "2B 00", "god mode disabled"},
        {"on without rights is off", 0, "04 01", false, "2B 00", "god mode disabled"},
        {"off without rights", kPlayerEditing, "04 00", false, "2B 00", "god mode disabled"},
    };
    // The machine's own player, with the staff desk in force.
    ConnectInProcess(ann);
    // The fixture normally runs with a desk that refuses staff rights, so the real services have
    // to be in force for the rights flag to count at all.
    InstallStaffServices();
    for (const Case& c : cases) {
        // The whole flag word is replaced, so the editing state left by the previous case cannot
        // leak into this one.
        ann->SetFlagWord(c.flags);
        // A new capture per case makes the count of exactly one "godmode" line hold for this
        // request alone.
        LogCapture log;
        EXPECT_EQ(RunHex(c.request), c.answer) << c.name;
        EXPECT_EQ(ann->IsEditing(), c.editing) << c.name;
        const auto lines = log.FromSource("godmode");
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_EQ(lines[0].message, c.line) << c.name;
        EXPECT_EQ(lines[0].severity, "misc") << c.name;
        EXPECT_EQ(lines[0].serial, ann->GetSerial()) << c.name;
    }
    // A network player's rights flag proves nothing: off, answered, the refusal logged.
    FakePlayer* bo = Player("Bo", 22, 20);
    Connect(bo);
    // Bo has the same rights flag that was enough for Ann, and the game master flag besides; what
    // differs is that he is connected over the network.
    bo->SetFlagWord(kPlayerGodRights | kPlayerGameMaster);
    LogCapture log;
    EXPECT_EQ(ToHex(Run(Request("04 01"), bo).at(0)), "2B 00");
    EXPECT_FALSE(bo->IsEditing());
    // The refusal is logged under "godcommand", a different source from the "godmode" lines
    // checked above.
    EXPECT_EQ(log.FromSource("godcommand").size(), 1u);
    // The staff desk and player life services are shared by the whole test program, so the
    // refusing doubles go back in for the tests that follow.
    SetStaffDesk(&doubles::Current<RefusingStaffDesk>());
    SetPlayerLifeServices(&doubles::Current<StafflessPlayerLife>());
}

TEST_F(RequestTest, AnAttackStartsOnAMobileWithin18TilesUnlessTheAttackerIsAGhost) {
    // Near and Far stand on either side of the limit: x 38 is the last tile that still counts, x
    // 39 the first that does not.
    FakePlayer* near = Player("Near", 38, 20);
    FakePlayer* far = Player("Far", 39, 20);
    CItem* stone = PlacedItem(21, 20, 0);
    const std::string nearAttack =
        std::to_string(ann->GetSerial()) + " -> " + std::to_string(near->GetSerial()) + ", 1";
    Run(Request("05 " + Serial(near->GetSerial())));
    Run(Request("05 " + Serial(far->GetSerial())));
    Run(Request("05 " + Serial(stone->GetSerial())));
    // No object has this serial. Together with the far player and the stone it makes three
    // requests that must leave no attack in the record.
    Run(Request("05 7F 00 00 01"));
    EXPECT_EQ(world.attacks, std::vector<std::string>{nearAttack});
    // Near is still in reach and was attacked a moment ago, so the ghost body alone explains why
    // the next request adds nothing.
    ann->SetBodyType(kGhostBodies[0]);
    Run(Request("05 " + Serial(near->GetSerial())));
    EXPECT_EQ(world.attacks.size(), 1u) << "a ghost does not attack";
}

// The death screen's answer acts only for a frozen ghost; a resurrection that works costs 10 %
// of the stats (60 each: f = 10000 - 10 * 100 * 115 / 150, so 56).
TEST_F(RequestTest, TheDeathMenuAnswerCountsOnlyForAFrozenGhost) {
    struct Case {
        const char* name;
        bool ghost, frozen, resurrects;
        const char* request;
        const char* answer;
        std::vector<std::string> calls;
        bool frozenAfter;
        int strengthAfter;
    };
    // A living player stays frozen, which shows the answer was ignored altogether. A frozen ghost
    // is released whatever it chooses, but choice 1 alone calls for the resurrection and is
    // echoed. When that resurrection fails, the echo and the release still happen and strength
    // stays at 60.
    const Case cases[] = {
        {"a living player", false, true, true, "2C 01", "", {}, true, 60},
        {"a ghost not frozen", true, false, true, "2C 01", "", {}, false, 60},
        {"stay a ghost", true, true, true, "2C 00", "", {}, false, 60},
        {"any other choice is a walking ghost", true, true, true, "2C 02", "", {}, false, 60},
        {"resurrect", true, true, true, "2C 01", "2C 01", {"resurrect 1"}, false, 56},
        {"a resurrection that fails costs nothing",
         true,
         true,
         false,
         "2C 01",
         "2C 01",
         {"resurrect 1"},
         false,
         60},
    };
    ann->loggedIn = true;
    for (const Case& c : cases) {
        ann->calls.clear();
        // The stats are set again for every case because a resurrection that works leaves them
        // lowered, and the next case expects to start from 60.
        for (int stat = kStatStrength; stat <= kStatIntelligence; ++stat)
            ann->SetRealStat(stat, 60);
        ann->SetBodyType(c.ghost ? kGhostBodies[1] : 400);
        ann->SetMobFlag(kMobFrozen, c.frozen);
        // The fake player's resurrection succeeds or fails as this field says, which lets the cost
        // be tested apart from the resurrection itself.
        ann->resurrects = c.resurrects;
        // Drops the packets that setting up the case may have sent, so that the request's own
        // answer is compared alone.
        Received(ann);
        EXPECT_EQ(RunHex(c.request), c.answer) << c.name;
        EXPECT_EQ(ann->calls, c.calls) << c.name;
        EXPECT_EQ(ann->IsFrozen(), c.frozenAfter) << c.name;
        EXPECT_EQ(ann->GetBaseStat(kStatStrength), c.strengthAfter) << c.name;
    }
}

TEST_F(RequestTest, StatusOfOneselfIsFullOfOthersShortUnlessInGodMode) {
    FakePlayer* bo = Player("Bo", 25, 25);
    FakePlayer* far = Player("Far", 50, 50);
    // Current and maximum hits differ, so a packet with the two fields swapped would be noticed.
    ann->SetMaxHits(80);
    ann->SetCurHits(77);
    Received(ann);
    // Asks for the status of a serial; the marker can be replaced to show that a request with a
    // wrong one is ignored.
    auto status = [&](u32 serial, const char* marker = "ED ED ED ED") {
        return Run(Request(std::string("34 ") + marker + " 04 " + Serial(serial)));
    };
    auto own = status(ann->GetSerial());
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0][0], 0x11);
    EXPECT_EQ(Be32(own[0], 3), ann->GetSerial());
    EXPECT_EQ(Be16(own[0], 37), 77) << "the mobile's own hits";
    EXPECT_EQ(Be16(own[0], 39), 80);
    EXPECT_EQ(own[0][42], 1) << "full about oneself";
    EXPECT_EQ(ann->GetLastExamined(0), 0u) << "oneself is not remembered";

    auto other = status(bo->GetSerial());
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other[0][42], 0) << "short about another";
    EXPECT_EQ(ann->GetLastExamined(0), bo->GetSerial());
    // From here on Ann is in god mode, and the later requests run with that flag still set.
    ann->SetFlagWord(kPlayerEditing);
    other = status(bo->GetSerial());
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other[0][42], 1) << "full in god mode";

    EXPECT_TRUE(status(far->GetSerial()).empty()) << "more than 18 tiles away";
    EXPECT_EQ(ann->GetLastExamined(0), far->GetSerial()) << "remembered even when not found";
    // Slot 0 holds the latest serial asked about, and the one before it has moved to slot 1.
    EXPECT_EQ(ann->GetLastExamined(1), bo->GetSerial());
    // One wrong marker byte is enough. Bo is near and Ann is in god mode, so nothing else could
    // keep the answer back.
    EXPECT_TRUE(status(bo->GetSerial(), "ED ED ED EE").empty()) << "without the marker";
}

TEST_F(RequestTest, SkillsAllAndOneWithinTheTable) {
    // Three skills whose effective value is the skill itself (no stat share).
    std::string table = "version 0\n";
    for (int i = 0; i < 3; ++i)
        table += "--\nName S" + std::to_string(i) +
                 "\nStr 0\nDex 0\nInt 0\nW 0\nW 0\nW 0\nCurve 0 500 800\nSpare 0\nPct 100\n"
                 "Use T\nCap 1\nScript s\n";
    // The skill table is global. The test replaces it with three entries and empties it at the
    // end, so other tests do not find these skills.
    ASSERT_EQ(g_skillTable.LoadFromText(table), 3);
    ann->SetSkill(0, 500);
    ann->SetSkill(1, 1000);
    Received(ann);
    // The length 00 12 is 18: four bytes of header, three skills of four bytes and a closing 00
    // 00. Skills are numbered from 1 on the wire, so skill 0 with value 500 is sent as 00 01 01
    // F4.
    EXPECT_EQ(RunHex("34 ED ED ED ED 05 00 00 00 00"),
              "3A 00 12 00 00 01 01 F4 00 02 03 E8 00 03 00 00 00 00");
    const auto one = Run(Request("34 ED ED ED ED 06 00 00 00 01"));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0][0], 0x3A);
    // Skill 3 is the first past a table of three. The two requests after it have the top bit set
    // and would be negative as signed numbers, so a check of the upper bound alone might let them
    // through.
    EXPECT_EQ(RunHex("34 ED ED ED ED 06 00 00 00 03"), "") << "past the skill table";
    EXPECT_EQ(RunHex("34 ED ED ED ED 06 FF FF FF FF"), "");
    EXPECT_EQ(RunHex("34 ED ED ED ED 06 80 00 00 00"), "");
    g_skillTable.LoadFromText("");
}

// The resource requests of a player with god rights: a graphic's resource list (a header, then
// each entry with its index), every resource type by number, and a near object's entries with
// the last one flagged. Without the rights, or for a number past the item graphics, nothing.
TEST_F(RequestTest, ResourceStatusRequestsAnswerAPlayerWithGodRights) {
    LogCapture log;
    // 3821 is 0x0EED, the graphic named by the first request below.
    constexpr int kCoins = 3821;
    const int gold = InstallGoldCoins(kCoins);
    auto* wood = new CResourceType;
    wood->SetNumber(GetResourceTypes().AllocNumber());
    wood->SetInternalName("wood");
    wood->SetFoodName("logs");
    wood->SetValue1(7);
    // A negative value shows how the sign travels: -1 must arrive as FF FF FF FF.
    wood->SetValue2(-1);
    ASSERT_TRUE(GetResourceTypes().Add(wood));
    g_objectManager.GetResourcePrototype(kCoins)->AddResource(wood->GetNumber(), kResourceHeld, 5,
                                                              6, 7);
    CItem* pile = PlacedItem(21, 20, 0, kCoins);
    // Gives the pile resource entries of its own, which the object request reads; the graphic
    // request reads those of the prototype.
    pile->AddTypeResources(pile->GetLocation(), 2);
    // The type numbers of the prototype's entries, in list order.
    std::vector<int> keys;
    // The order is taken from the list itself, so the check does not depend on whether new entries
    // go to its front or its end.
    for (const ResourceEntry* e = g_objectManager.GetResourcePrototype(kCoins)->GetResources(); e;
         e = e->next)
        keys.push_back(e->type);
    ASSERT_EQ(keys.size(), 2u);
    const std::string pileSerial = Serial(pile->GetSerial());
    // In order: the resources of graphic 0x0EED, the resource types, the entries of the pile, and
    // graphic 0x4000. The first three are answered once Ann has the rights, so their silence
    // before that comes from the missing rights.
    const std::vector<std::string> requests = {
        "34 ED ED ED ED 02 00 00 0E ED", "34 ED ED ED ED 03 00 00 00 00",
        "34 ED ED ED ED FD " + pileSerial, "34 ED ED ED ED 02 00 00 40 00"};
    for (const std::string& r : requests)
        EXPECT_EQ(RunHex(r), "") << "no rights: " << r;

    ann->SetFlagWord(kPlayerGodRights);
    const auto list = Run(Request(requests[0]));
    // One header and two entries, gold and wood.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(ToHex(list[0]), "36 00 09 0E ED 00 00 00 00");
    for (int i = 1; i <= 2; ++i) {
        ASSERT_EQ(list[i].size(), kGraphicResourceEntryLength);
        EXPECT_EQ(Be16(list[i], 5), 1) << "an entry";
        EXPECT_EQ(Be16(list[i], 7), i) << "its index";
        EXPECT_EQ(Be16(list[i], 25), keys[i - 1]);
    }

    const auto types = Run(Request(requests[1]));
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(Be32(types[0], 1), static_cast<u32>(gold));
    EXPECT_STREQ(reinterpret_cast<const char*>(&types[0][5]), "gold");
    EXPECT_EQ(Be32(types[1], 1), static_cast<u32>(wood->GetNumber()));
    EXPECT_STREQ(reinterpret_cast<const char*>(&types[1][5]), "wood");
    // The food name starts 128 bytes after the internal name at offset 5. Comparing as C strings
    // also needs a zero byte right after each name.
    EXPECT_STREQ(reinterpret_cast<const char*>(&types[1][133]), "logs");
    EXPECT_EQ(Be32(types[1], 645), 7u);
    EXPECT_EQ(Be32(types[1], 649), 0xFFFFFFFFu);

    const auto entries = Run(Request(requests[2]));
    ASSERT_EQ(entries.size(), 2u);
    const ResourceEntry* e = pile->GetResources();
    // The pile's list is walked in step with the packets, so they must come in list order. Indexes
    // count from 1, and the flag is 0 on the first entry and 1 on the second, which tells the
    // client the list has ended.
    for (int i = 0; i < 2; ++i, e = e->next) {
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(entries[i].size(), kResourceEntryLength);
        EXPECT_EQ(Be16(entries[i], 3), i == 1 ? 1 : 0) << "the last entry is flagged";
        EXPECT_EQ(Be32(entries[i], 7), pile->GetSerial());
        EXPECT_EQ(Be16(entries[i], 11), i + 1);
        EXPECT_EQ(Be16(entries[i], 13), e->amounts[0]);
        EXPECT_EQ(Be16(entries[i], 29), e->type);
    }
    EXPECT_EQ(RunHex(requests[3]), "") << "0x4000 is no item graphic";
    EXPECT_EQ(RunHex("34 ED ED ED ED FD 7F 00 00 01"), "") << "no such object";
    // The capture has run since before the first request, so this covers the refused requests as
    // well as the answered ones.
    for (const LogRecord& entry : log.Entries())
        EXPECT_EQ(entry.message.find("not built"), std::string::npos) << entry.message;
}

TEST_F(RequestTest, WarModeIsSetStoredAndEchoedExceptForANonCombatant) {
    EXPECT_EQ(RunHex("72 01 22 33 44"), "72 01 22 33 44");
    EXPECT_EQ(ann->calls, std::vector<std::string>{"war 1"});
    // The four bytes after the id are kept as they came, besides setting the war state.
    EXPECT_EQ(ToHex({ann->GetWarModeBytes(), ann->GetWarModeBytes() + 4}), "01 22 33 44");
    // The first byte of the answer is the state and not what was sent: 05 turns war mode on and
    // comes back as 01.
    EXPECT_EQ(RunHex("72 05 00 00 00"), "72 01 00 00 00") << "the resulting war state";
    ann->SetFlagWord(kPlayerNonCombatant);
    EXPECT_EQ(RunHex("72 00 00 00 00"), "");
    // The two calls are those of the earlier requests; the non-combatant's request added none.
    EXPECT_EQ(ann->calls.size(), 2u);
}

// Target answers reach the requester's scripts: triggers 56 and 24 for an object, 25 always,
// each after looking the requester up again. Only the cursor the player was sent last is
// answered, once.
class TargetTest : public RequestTest {
protected:
    void SetUp() override {
        RequestTest::SetUp();
        requester = PlacedItem(22, 20, 0);
        target = PlacedItem(23, 20, 0);
    }
    // The answer to the cursor the requester's script sent (noted as the player's open one).
    std::vector<u8> Answer(int cursor, u32 requesterSerial, u32 targetSerial) {
        ann->SetOpenCursor(requesterSerial, false);
        return Unasked(cursor, requesterSerial, targetSerial);
    }
    // The same answer with no cursor noted.
    std::vector<u8> Unasked(int cursor, u32 requesterSerial, u32 targetSerial) {
        // After the cursor kind and the requester come a zero byte, the target's serial, x 0x15, y
        // 0x16, the height FF FE, which is -2 as a signed number, and the graphic 0x0E10. The kind
        // is written as one digit after a 0, so it has to stay below 10.
        return Request("6C 0" + std::to_string(cursor) + " " + Serial(requesterSerial) + " 00 " +
                       Serial(targetSerial) + " 00 15 00 16 FF FE 0E 10");
    }
    // Counts the triggers on the requester alone, looked up by its serial.
    std::vector<int> Fired() const { return triggers.TriggersFor(requester->GetSerial()); }
    CItem* requester = nullptr;
    CItem* target = nullptr;
};

TEST_F(TargetTest, ALocationFiresOnlyTargetLocWithThePlaceAndGraphic) {
    // Kind 1 picks a place, so the target serial is 0 and neither of the two object triggers may
    // fire.
    Run(Answer(1, requester->GetSerial(), 0));
    ASSERT_EQ(Fired(), std::vector<int>{kTriggerTargetLoc});
    const TriggerArgs& a = triggers.calls[0].args;
    EXPECT_EQ(a.serial, ann->GetSerial());
    EXPECT_EQ(a.a, Location(0x15, 0x16, -2));
    EXPECT_EQ(a.value, 0x0E10);
}

TEST_F(TargetTest, AnObjectFiresTheThreeTriggersUntilOneRefuses) {
    struct Case {
        const char* name;
        int refuses;  // the trigger that answers 0, or -1
        std::vector<int> fired;
    };
    // The triggers run from out-of-range to object to location, and an answer of 0 ends the chain
    // after the trigger that gave it.
    const Case cases[] = {
        {"none refuses", -1, {kTriggerOorTargetObj, kTriggerTargetObj, kTriggerTargetLoc}},
        {"out-of-range refuses", kTriggerOorTargetObj, {kTriggerOorTargetObj}},
        {"targetobj refuses", kTriggerTargetObj, {kTriggerOorTargetObj, kTriggerTargetObj}},
    };
    for (const Case& c : cases) {
        triggers.calls.clear();
        triggers.answers.clear();
        if (c.refuses >= 0) triggers.answers[{requester->GetSerial(), c.refuses}] = 0;
        Run(Answer(0, requester->GetSerial(), target->GetSerial()));
        EXPECT_EQ(Fired(), c.fired) << c.name;
        EXPECT_EQ(triggers.calls[0].args.other, target->GetSerial()) << c.name;
    }
}

TEST_F(TargetTest, AnUnreachableTargetReachesTargetObjAsZeroButOutOfRangeAsSent) {
    CItem* distant = PlacedItem(60, 60, 0);
    // The target lies beyond reach, yet the chain still runs to its end: the out-of-range trigger
    // gets the serial as sent, and the next one gets 0 in its place.
    Run(Answer(0, requester->GetSerial(), distant->GetSerial()));
    ASSERT_EQ(triggers.calls.size(), 3u);
    EXPECT_EQ(triggers.calls[0].args.other, distant->GetSerial());
    EXPECT_EQ(triggers.calls[1].args.other, 0u);
}

TEST_F(TargetTest, ARequesterDeletedByATriggerHearsNoMore) {
    // The serial is copied first, because the object is gone by the time the record is checked.
    const u32 serial = requester->GetSerial();
    triggers.onTrigger = [&](CItem* object, int trigger) {
        if (trigger == kTriggerOorTargetObj && object == requester) {
            // Deleting the requester fires its destroyed trigger from inside the out-of-range one.
            // The lookup by serial then finds nothing, so the object and location triggers do not
            // follow.
            object->DeleteSelf();
            requester = nullptr;
        }
    };
    Run(Answer(0, serial, target->GetSerial()));
    EXPECT_EQ(triggers.TriggersFor(serial),
              (std::vector<int>{kTriggerOorTargetObj, kTriggerDestroyed}));
}

TEST_F(TargetTest, TheCallbackSeesEveryAnswerFirstEvenWithoutARequester) {
    // Being static, the list can be used by the callback without a capture. It also outlives the
    // test body, so it is cleared before use in case the test is repeated.
    static std::vector<std::string> seen;
    seen.clear();
    ann->SetTargetCallback([](CPlayer&, int cursor, u32 t, int x, int y, int z) {
        seen.push_back(std::to_string(cursor) + " " + std::to_string(t) + " " + std::to_string(x) +
                       " " + std::to_string(y) + " " + std::to_string(z));
    });
    CItem* distant = PlacedItem(60, 60, 0);
    Run(Answer(0, 0, target->GetSerial()));
    Run(Answer(0, requester->GetSerial(), distant->GetSerial()));
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "0 " + std::to_string(target->GetSerial()) + " 21 22 -2", "0 0 21 22 -2"}))
        << "the second target is out of reach";
    // All three come from the second answer; the first named requester 0 and reached the callback
    // alone.
    EXPECT_EQ(triggers.calls.size(), 3u) << "no requester: no trigger";
}

// An answer goes only to the cursor the player was shown, and only once; the answer to a
// placement cursor (a multi or a list of objects) stands on the spot's standing height,
// whatever z it carries.
TEST_F(TargetTest, OnlyTheOpenCursorIsAnsweredAndAPlacementStandsOnTheGround) {
    PlacedItem(0x15, 0x16, 7, kTable);  // the place's top: 7 + 6
    struct Case {
        const char* what;
        u32 open;  // the cursor out, by its owner (0: none)
        bool placement;
        std::vector<int> fired;
        int z;  // the place's z the trigger gets
    } const cases[] = {
        {"no cursor out", 0, false, {}, 0},
        {"another object's cursor", target->GetSerial(), false, {}, 0},
        {"its cursor", requester->GetSerial(), false, {kTriggerTargetLoc}, -2},
        {"its placement cursor", requester->GetSerial(), true, {kTriggerTargetLoc}, 13},
    };
    for (const Case& c : cases) {
        triggers.calls.clear();
        ann->SetOpenCursor(c.open, c.placement);
        // Sent without noting a cursor, so the one set for this case decides. The other helper
        // would open a matching cursor first and hide the refusals.
        Run(Unasked(1, requester->GetSerial(), 0));
        ASSERT_EQ(Fired(), c.fired) << c.what;
        if (!c.fired.empty()) {
            EXPECT_EQ(triggers.calls[0].args.a, Location(0x15, 0x16, c.z)) << c.what;
        }
        // The cursor is closed: the same answer again reaches nothing.
        triggers.calls.clear();
        Run(Unasked(1, requester->GetSerial(), 0));
        EXPECT_TRUE(Fired().empty()) << c.what;
    }
}

}  // namespace
