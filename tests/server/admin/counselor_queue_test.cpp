// The counselors' help queue and dot commands on a world of 1024 x 1024 tiles (the demo's
// size, so the jail yard and the release towns lie inside it).
#include "server/admin/counselor_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/random.h"
#include "script/runtime/obj_attachments.h"
#include "server/admin/staff_services.h"
#include "server/world/mobiles/mobile_table.h"
#include "tests/server/net/packet_test_support.h"
#include "tests/server/net/player_world_test.h"
#include "tests/server/net/unlogged_protocol_packets.h"

namespace {

// Ann is the counselor who gives the commands, while Bo and Cy are connected players who ask for
// help. They stand far apart, so a move of ann to one of them shows in her position.
class CounselorTest : public PlayerWorldTest {
protected:
    void SetUp() override {
        PlayerWorldTest::SetUp();
        // Ann leaves the world before both grids are rebuilt and is placed again afterwards, so
        // that she is registered in the new grids and not in the old ones.
        ann->RemoveFromWorld();
        g_sectorGrid.Build(0, 0, 1024, 1024);
        g_mobileTable.CreateGrid(0, 0, 1024, 1024);
        ann->PlaceInWorld(Location(20, 20, 0));
        ann->SetFlagWord(kPlayerCounselor);
        // The queue is global and outlives a test, so it is emptied both here and in TearDown.
        g_counselorQueue.Clear();
        bo = Player("Bo", 300, 300);
        Connect(bo);
        cy = Player("Cy", 400, 400);
        Connect(cy);
    }
    void TearDown() override {
        g_counselorQueue.Clear();
        PlayerWorldTest::TearDown();
    }
    // The texts the player was told since the last look.
    std::vector<std::string> Told(FakePlayer* p) {
        std::vector<std::string> out;
        for (const auto& packet : Received(p)) {
            // Only text messages (0x1C) count; movement, status and other packets are dropped
            // along with this look.
            if (packet[0] == 0x1C) out.push_back(ReadTextMessage(packet).text);
        }
        return out;
    }
    std::vector<std::string> Command(const char* text) {
        // Whatever ann was sent earlier is thrown away first, so the result holds this command's
        // answers alone. Texts sent to other players stay waiting for their own Told.
        Received(ann);
        CounselorCommand(*ann, text);
        return Told(ann);
    }
    void Ask(FakePlayer* p, const char* text) {
        g_counselorQueue.AddRequest(p->GetSerial(), p->GetRealName(), 3, text);
    }
    u32 Victim() {
        // Stays 0 when ann carries no counVictim variable, which the tests read as having no
        // current player.
        u32 serial = 0;
        ObjVars::GetObject(ann->ScriptAttachments(), "counVictim", serial);
        return serial;
    }
    // The queue line as the commands print it: serial, status letter, quoted name, text, as in 57
    // n "Bo" lost for a player with serial 57.
    std::string Line(FakePlayer* p, char status, const char* text) {
        return std::to_string(p->GetSerial()) + " " + status + " \"" + p->GetRealName() + "\" " +
               text;
    }
    static bool At(FakePlayer* p, const Location& where) {
        // Height is left out of the comparison, so a move may settle at another z.
        const Location at = p->GetWorldLocation();
        return at.x == where.x && at.y == where.y;
    }
    static bool InJail(FakePlayer* p) {
        const auto cells = JailCells();
        return std::any_of(cells.begin(), cells.end(), [&](const Location& c) { return At(p, c); });
    }

    FakePlayer* bo = nullptr;
    FakePlayer* cy = nullptr;
};

// Follows two entries through one queue; each step depends on the state left by the one before.
// Status 'n' marks a waiting entry and 'h' one that a counselor is handling.
TEST_F(CounselorTest, TheQueueLivesFromRequestThroughNextToItsEnd) {
    EXPECT_EQ(Command(".next"), std::vector<std::string>{"There are no pending queue entries"});
    EXPECT_EQ(Victim(), 0u);

    Ask(bo, "lost");
    Ask(bo, "again");  // one entry a player
    Ask(cy, "stuck");
    EXPECT_EQ(g_counselorQueue.GetEntryCount(), 2);
    EXPECT_EQ(Command(".q"), (std::vector<std::string>{"2 help request(s) in queue",
                                                       Line(bo, 'n', "lost"),
                                                       Line(cy, 'n', "stuck")}));
    // The command may also start with '=' and be written in capitals.
    EXPECT_EQ(Command("=NEXT"), (std::vector<std::string>{"Going to next player",
                                                          "Current: " + Line(bo, 'h', "lost")}));
    EXPECT_EQ(Victim(), bo->GetSerial());
    EXPECT_TRUE(At(ann, bo->GetWorldLocation()));
    EXPECT_EQ(Command(".who"), std::vector<std::string>{"Current: " + Line(bo, 'h', "lost")});

    // The next one drops the handled entry first.
    EXPECT_EQ(Command(".next"),
              (std::vector<std::string>{"Removed previous player from queue", "Going to next player",
                                        "Current: " + Line(cy, 'h', "stuck")}));
    // Bo's entry is gone, but Cy's stays in the queue while it is being handled.
    EXPECT_EQ(g_counselorQueue.GetEntryCount(), 1);
    EXPECT_EQ(Command(".rel"), std::vector<std::string>{"Player request relinquished"});
    // Giving a request back keeps its entry and makes it waiting again, so the later .next can
    // pick Cy once more. Only .clear takes the entry out.
    EXPECT_EQ(g_counselorQueue.Entries()[0].status, 'n');
    EXPECT_EQ(Command(".rel"), std::vector<std::string>{"You have no current player set, sorry"});

    Command(".next");
    EXPECT_EQ(Command(".clear"), std::vector<std::string>{"Player request cleared from queue"});
    EXPECT_EQ(g_counselorQueue.GetEntryCount(), 0);
    EXPECT_EQ(Command(".gotocur"), std::vector<std::string>{"No current help request."});
    EXPECT_EQ(Command(".aq"), std::vector<std::string>{"0 help request(s) in queue"});
}

TEST_F(CounselorTest, ALeavingPlayersEntryIsDroppedAndTheCounselorSeesItGone) {
    StaffLifeServices life;
    Ask(bo, "lost");
    Command(".next");
    // Removes the queue entry only: ann's counVictim still names Bo, which is how the next
    // commands can tell an invalid request from none at all.
    life.WithdrawHelpRequest(*bo);
    EXPECT_EQ(g_counselorQueue.GetEntryCount(), 0);
    EXPECT_EQ(Command(".gotocur"), std::vector<std::string>{"Current help request invalid"});
    // The .gotocur before this reported the stale request but left it set; .who is the one that
    // also forgets it, hence the 0 below.
    EXPECT_EQ(Command(".who"),
              std::vector<std::string>{"Invalid request, player request cleared from queue"});
    EXPECT_EQ(Victim(), 0u);

    // Entries are counted by call and not by person: ann enters twice and leaves once, so 2 - 1 =
    // 1 remains.
    life.CounselorEntered(*ann);
    life.CounselorEntered(*ann);
    life.CounselorLeft(*ann);
    EXPECT_EQ(g_counselorQueue.GetCounselorCount(), 1);
}

TEST_F(CounselorTest, CommandWordsWholeOrPrefixInTheirOrder) {
    Ask(bo, "lost");
    Ask(cy, "stuck");
    struct Case {
        const char* text;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {".qq", {"Unknown counselor command"}},           // q is a whole word
        {".helpme", {}},                                  // helpme needs a text
        {".helpme  ", {"GM help request entered."}},      // a blank, then a text of a blank
        {".HelpMe please", {"GM help request entered."}},
        {".gmx", {"You have no current player set, sorry"}},  // gm is a prefix
        {".goto", {}},                                        // goto needs a second word
        {".goto 5", {"That queue entry does not exist"}},
        {".goto nowhere", {"Invalid location"}},
        {".releasex", {"You have no current player set, sorry"}},  // release is a prefix
        {".jailx", {"Unknown counselor command"}},                 // jail is a whole word
        {".where", {"(20, 20, 0)"}},
        {".who", {"You are not currently handling a help request"}},
        {".", {"Unknown counselor command"}},
    };
    // The cases share one queue and run in order. None of them takes a request or moves ann, so
    // the answers about no current player hold throughout and .where still shows her starting
    // tile.
    for (const Case& c : cases)
        EXPECT_EQ(Command(c.text), c.told) << c.text;

    // goto with a position moves to that player without taking the request.
    EXPECT_EQ(Command(".goto 1"), std::vector<std::string>{});
    // Positions count from 0, so 1 is Cy, the second to ask.
    EXPECT_TRUE(At(ann, cy->GetWorldLocation()));
    EXPECT_EQ(Victim(), 0u);
    EXPECT_EQ(g_counselorQueue.Entries()[1].status, 'n');

    // goto a place takes the current player along.
    Command(".next");
    // The .next above took Bo, the first waiting entry, so he is the one carried along. He is told
    // separately, in words that name ann.
    EXPECT_EQ(Command(".goto Wyndale"),
              (std::vector<std::string>{"Transfering Bo to Wyndale", "Transfering to Wyndale"}));
    EXPECT_EQ(Told(bo), std::vector<std::string>{"Ann is transfering you to Wyndale"});
    Location wyndale;
    // The lookup is given the name in small letters and must find the same place the command found
    // with a capital.
    ASSERT_TRUE(FindNamedLocation("wyndale", wyndale));
    EXPECT_TRUE(At(ann, wyndale));
    EXPECT_TRUE(At(bo, wyndale));

    // gm hands the request on with the entry's own text or the given one.
    EXPECT_EQ(Command(".gm"), std::vector<std::string>{"Transfered request to GM queue"});
    // Handing over ends ann's part and removes Bo's entry, leaving only Cy's of the two.
    EXPECT_EQ(Victim(), 0u);
    EXPECT_EQ(g_counselorQueue.GetEntryCount(), 1);
}

TEST_F(CounselorTest, JailUnjailAndReleaseInTheYard) {
    // A fixed seed makes random picks repeat from run to run. The checks below still accept any
    // cell or release town, so they do not depend on which one this seed gives.
    platform::SeedRandom(7);
    Ask(bo, "grief");
    Command(".next");
    const Location before = bo->GetWorldLocation();
    // The command announces itself before it looks for the stored location, so a refusal comes as
    // a second line after the first.
    EXPECT_EQ(Command(".unjail"), (std::vector<std::string>{
                                      "Unjailing player",
                                      "Victim has no unjail location set, use release."}));

    EXPECT_EQ(Command(".jail"), std::vector<std::string>{"Jailing player"});
    EXPECT_TRUE(InJail(bo));
    EXPECT_TRUE(At(ann, bo->GetWorldLocation())) << "the counselor goes along";
    Location kept;
    // Jailing stores where the player stood beforehand, not the cell, and .unjail later reads it
    // to send him back.
    ASSERT_TRUE(ObjVars::GetLocation(bo->ScriptAttachments(), "UnJailLoc", kept));
    EXPECT_TRUE(At(bo, kept) == false);
    EXPECT_EQ(kept.x, before.x);
    EXPECT_EQ(kept.y, before.y);

    EXPECT_EQ(Command(".unjail"), std::vector<std::string>{"Unjailing player"});
    EXPECT_TRUE(At(bo, before));
    // The stored location is used up by the return; a leftover one would let a later .unjail send
    // him to an outdated place.
    EXPECT_FALSE(ObjVars::GetLocation(bo->ScriptAttachments(), "UnJailLoc", kept));

    Command(".jail");
    // Bo is still the current player from the single .next above, so he can be jailed again. An
    // unknown town must leave him in his cell.
    EXPECT_EQ(Command(".release atlantis"),
              (std::vector<std::string>{"Releasing player", "Invalid release location"}));
    EXPECT_TRUE(InJail(bo)) << "nobody moved";
    EXPECT_EQ(Command(".release eldermere"), std::vector<std::string>{"Releasing player"});
    Location eldermere;
    ASSERT_TRUE(FindNamedLocation("eldermere", eldermere));
    EXPECT_TRUE(At(bo, eldermere));
    // Release drops the stored location as well, although it never sends the player there.
    EXPECT_FALSE(ObjVars::GetLocation(bo->ScriptAttachments(), "UnJailLoc", kept));

    Command(".jail");
    EXPECT_EQ(Command(".release"), std::vector<std::string>{"Releasing player"});
    const auto places = ReleasePlaces();
    EXPECT_EQ(places.size(), 14u);
    // Without a town name the command chooses one itself, so any of the listed places is right.
    EXPECT_TRUE(std::any_of(places.begin(), places.end(),
                            [&](const Location& p) { return At(bo, p); }));
}

TEST_F(CounselorTest, TheYardAndTheReleaseTownsLieInsideTheDemoWorld) {
    const auto cells = JailCells();
    ASSERT_EQ(cells.size(), 10u);
    for (const Location& c : cells) {
        // Guards the built-in coordinates: a cell or town moved beyond the 1024 tiles of this grid
        // fails here, with its position printed.
        EXPECT_TRUE(g_sectorGrid.Contains(c.x, c.y)) << c.x << "," << c.y;
    }
    for (const Location& p : ReleasePlaces())
        EXPECT_TRUE(g_sectorGrid.Contains(p.x, p.y)) << p.x << "," << p.y;
}

TEST_F(CounselorTest, NearbyMobilesTellTheirSerialsPrivately) {
    // Dee stands 10 tiles east of ann at (20, 20), near enough to be listed.
    FakePlayer* dee = Player("Dee", 30, 20);
    Connect(dee);
    FakePlayer* far = Player("Far", 38, 20);  // 18 tiles: not near
    Connect(far);
    // Drops what Dee was sent on connecting, so the emptiness check at the end speaks of .showids
    // alone.
    Received(dee);
    UnloggedProtocolPackets real;  // the barks go out as the game sends them
    SetPacketServices(&real);
    std::vector<std::string> told;
    // The comma operator fixes the order: drain ann's old packets, run the command, then loop over
    // what it sent.
    for (const auto& packet : (Received(ann), (CounselorCommand(*ann, ".showids"), Received(ann))))
        if (packet[0] == 0x1C) told.push_back(ReadTextMessage(packet).text);
    EXPECT_NE(std::find(told.begin(), told.end(), std::to_string(dee->GetSerial()) + ": Dee"),
              told.end());
    EXPECT_EQ(std::find(told.begin(), told.end(), std::to_string(far->GetSerial()) + ": Far"),
              told.end());
    EXPECT_TRUE(Told(dee).empty()) << "private to the counselor";
    // The fixture's packet services go back in before the local ones are destroyed at the end of
    // the test, since teardown may still send through them.
    SetPacketServices(&packets);
}

}  // namespace
