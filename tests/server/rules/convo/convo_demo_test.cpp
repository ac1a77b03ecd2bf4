// The demo's conversation data as the server loads it from the build's archive, and what the
// townsfolk, the smith, the armourer and the baker answer from it.
#include <gtest/gtest.h>

#include "core/archive.h"
#include "core/log_sink.h"
#include "server/rules/convo/convo_manager.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/server/rules/npc_test_support.h"
#include "tests/test_paths.h"
#include "tools/content_builder/convo_files.h"

namespace {

// Fixture over conversation data that is loaded once for the suite into the process-wide manager.
// The tests share those tables and only read them, while the NPCs and the player are made anew for
// each test.
class ConvoDemoTest : public NpcTest {
protected:
    // The archive is closed as soon as the load is done, because the manager answers from its
    // compiled tables and does not need it again. The load logs its errors instead of returning
    // them, so the first test checks what was loaded.
    static void SetUpTestSuite() {
        ASSERT_TRUE(InitDataArchive(TestArchivePath().c_str())) << DataArchiveError();
        LoadConversationDataLogged();
        ShutdownDataArchive();
    }
    // The manager outlives the suite, so its tables are dropped here and do not reach later tests
    // in the same process.
    static void TearDownTestSuite() { TheConvoManager().Clear(); }
    void SetUp() override {
        NpcTest::SetUp();
        // The speaker is a CNPC too, placed one step from the spot where Person puts its NPC.
        player = Npc(11, 10);
        player->SetName("Ann");
    }
    // A townsperson of the fragments with intelligence and attitude score (-100 .. 155).
    CNPC* Person(std::initializer_list<const char*> fragments, int intelligence = 50,
                 int attitudeScore = 0) {
        CNPC* npc = Npc(10, 10);
        for (const char* f : fragments) npc->AddFragment(f);
        npc->SetRealStat(kStatIntelligence, intelligence);
        // Zero satiety keeps hunger out of the attitude score, so the score depends on the value
        // set next.
        npc->SetSatiety(0);
        // The stored attitude is the score shifted by 100: a score of -60 is stored as 40 and a
        // score of 60 as 160.
        npc->SetAttitude(attitudeScore + 100);
        return npc;
    }
    // Lists every candidate in order with its codes unexpanded, so _toname_ and [time] show as
    // written. GetReply would give a single expanded answer instead.
    std::vector<std::string> Replies(CNPC* npc, const char* text) {
        std::vector<std::string> out;
        for (const ConvoCandidate& c : TheConvoManager().Candidates(npc, player, text))
            out.push_back(c.reply);
        return out;
    }
    CNPC* player = nullptr;
};

// Compiles the content folder directly and compares it with what came out of the archive. The
// comparison is by number of tables and by pair count for five named tables, not by reply text.
TEST_F(ConvoDemoTest, TheArchiveHoldsTheContentFilesCompiledCleanly) {
    CConvoManager fromContent;
    std::string error;
    ASSERT_TRUE(fromContent.Load(
        ConvoDirectoryReader(std::string(TestSourceDir()) + "/content/Convo"), &error))
        << error;
    const CConvoManager& loaded = TheConvoManager();
    EXPECT_TRUE(loaded.Warnings().empty());
    ASSERT_NE(loaded.DefaultTable(), nullptr);
    EXPECT_EQ(loaded.DefaultTable()->Name(), "Sorvenmar_Default");
    ASSERT_EQ(loaded.Tables().size(), fromContent.Tables().size());
    for (const char* name : {"Sorvenmar_Default", "townsfolk", "smith", "armourer", "baker"}) {
        ASSERT_NE(loaded.FindTable(name), nullptr) << name;
        EXPECT_EQ(loaded.FindTable(name)->PairCount(), fromContent.FindTable(name)->PairCount());
    }
}

TEST_F(ConvoDemoTest, TownsfolkGreetByTheSpeakersFame) {
    CNPC* person = Person({"townsfolk"});
    // Two letters are too short to be answered, so the result is empty although a greeting is
    // meant.
    EXPECT_EQ(TheConvoManager().GetReply(person, player, nullptr, "hi"), "");
    const std::string hello = TheConvoManager().GetReply(person, player, nullptr, "hello there");
    // Two replies fit and GetReply may give either, so both are accepted, here with the player's
    // name filled in.
    EXPECT_TRUE(hello == "Well met, Ann." || hello == "Greetings to thee, Ann.") << hello;
    EXPECT_EQ(Replies(person, "hey"),
              (std::vector<std::string>{"Well met, _toname_.", "Greetings to thee, _toname_."}));
    // The same person is asked again after only the speaker's notoriety has changed, which shows
    // that the band is worked out at each question and not kept with the NPC.
    player->SetNotoriety(-120);
    EXPECT_EQ(Replies(person, "hello"), (std::vector<std::string>{
                                            "Keep thy distance, cutthroat.",
                                            "Guards! No... just keep walking."}));
    player->SetNotoriety(60);  // 4 falls back to 5
    EXPECT_EQ(Replies(person, "hello"),
              std::vector<std::string>{"An honour, _toname_! The whole town knows thy name."});
    EXPECT_EQ(Replies(person, "where is the bank?"),
              std::vector<std::string>{"The bank stands north of the well, by the market."});
    EXPECT_EQ(Replies(person, "what time is it"),
              std::vector<std::string>{"By my reckoning it is [time]."});
}

// Intelligence 20, 50 and 80 selects low, medium and high sophistication. Attitude scores of -60,
// 0 and 60 fall in bands 2, 3 and 4, and band 4 may fall back to 5 as band 2 does to 1. An empty
// list means that neither the NPC's own table nor the default one has an answer.
TEST_F(ConvoDemoTest, TheSmithTheArmourerAndTheBakerBySophisticationAndAttitude) {
    struct Case {
        const char* fragment;
        int intelligence, attitude;
        const char* text;
        std::vector<std::string> replies;
    } cases[] = {
        {"smith", 20, 0, "a sword", {"Swords. Sharp ones. Thou buy?"}},
        {"smith", 50, 0, "a sword", {"A good blade wants good steel, and mine is the best in town."}},
        {"smith", 80, 0, "a sword",
         {"Steel folded thrice and quenched in the river: the edge holds a season of fighting."}},
        {"smith", 50, 60, "trade?", {"Gladly, _toname_! See what the forge has made."}},
        {"smith", 50, -60, "trade?", {"Show me thy coin first."}},
        {"smith", 50, 0, "trade?", {"Let us trade, then."}},
        // The armourer mends and sends a buyer to the smith.
        {"armourer", 50, 0, "a sword",
         {"Say repair and show me the piece: two coins a point of wear, and it is whole again."}},
        {"armourer", 50, 60, "trade?",
         {"I sell nothing. The smith by the square sells blades; I mend them."}},
        {"baker", 50, -60, "flour?", {"That is my business, not thine."}},  // 2 falls back to 1
        {"baker", 50, 0, "flour?", {}},
        {"baker", 50, 0, "the smith?",
         {"The smith works by the river. Follow the sound of the hammer."}},  // the default
    };
    for (const Case& c : cases) {
        CNPC* npc = Person({c.fragment}, c.intelligence, c.attitude);
        EXPECT_EQ(Replies(npc, c.text), c.replies) << c.fragment << " " << c.text;
        // The NPC is removed before the next case puts another one on the same spot.
        npc->DeleteSelf();
    }
}

// Without the files the world still loads; the log names the missing file and the NPCs say
// nothing.
TEST(ConvoLoad, AMissingFileIsLoggedByName) {
    // The capture has to exist before the load, or the message would go to the log unseen.
    LogCapture log;
    LoadConversationDataLogged();  // no archive open
    // Asserted before the entry is read, and the single entry shows that one missing file gives
    // one message, not one for each file that could not be read.
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].severity + ": " + log.Entries()[0].message,
              "error: conversation data: The conversation file ../.rundir/Convo/define.lst is "
              "missing. NPCs will not talk.");
    EXPECT_TRUE(TheConvoManager().Tables().empty());
}

}  // namespace
