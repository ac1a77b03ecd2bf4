/*
 * Checks how an answer is chosen and worded. Candidates gathers the replies whose key fits the
 * spoken text, from the most specific context to the least, and GetReply turns one of them into
 * speech through the same codes ExpandConvoReply handles. Most tests fill a table by hand under
 * sophistication, attitude and notoriety, where 0 means any, and use SetContext to put the two
 * characters in the wanted bands before asking. Script handlers are played by triggers.onTrigger,
 * which answers through the shared result buffer that SetConvoResult writes.
 */
#include <gtest/gtest.h>

#include "server/rules/convo/convo_expansion.h"
#include "server/rules/convo/convo_manager.h"
#include "tests/server/rules/convo/convo_test_files.h"
#include "tests/server/rules/npc_test_support.h"

namespace {

// Each test has its own manager, so replies added in one are not found in another. The NPC carries
// the fragment t, which is also the default name in Table, and that link is what lets it find the
// replies added there.
class ConvoReplyTest : public NpcTest {
protected:
    void SetUp() override {
        NpcTest::SetUp();
        npc = Npc(10, 10);
        npc->SetName("Bob");
        npc->SetTown("Sorvenmar");
        npc->SetJob("smith");
        npc->AddFragment("t");
        speaker = Npc(11, 10);
        speaker->SetName("Ann");
        // The middle of each scale, so a test that sets no context starts from bands without a
        // fallback.
        SetContext(2, 3, 3);
    }
    // The NPC's sophistication (1-3) and attitude band, the speaker's notoriety band (1-5).
    void SetContext(int sophistication, int attitude, int notoriety) {
        // Bands count from 1, so the entry at index 0 only fills the place. As an example,
        // SetContext(2, 2, 4) sets intelligence 50, attitude 40, which is a score of -60, and
        // notoriety 60.
        static const int kIntelligence[] = {0, 20, 50, 80};
        static const int kAttitude[] = {0, 0, 40, 100, 160, 220};      // score attitude - 100
        static const int kNotoriety[] = {0, -100, -60, 0, 60, 120};
        npc->SetRealStat(kStatIntelligence, kIntelligence[sophistication]);
        npc->SetSatiety(0);  // no hunger in the attitude score
        npc->SetAttitude(kAttitude[attitude]);
        speaker->SetNotoriety(kNotoriety[notoriety]);
    }
    // Creates the table at the first call and returns the same one afterwards, so repeated
    // AddReply calls add up.
    ConvoTable& Table(const char* name = "t") { return manager.GetOrCreateTable(name); }
    std::vector<std::string> Replies(const char* text) {
        std::vector<std::string> out;
        for (const ConvoCandidate& c : manager.Candidates(npc, speaker, text)) out.push_back(c.reply);
        return out;
    }

    CConvoManager manager;
    CNPC* npc = nullptr;
    CNPC* speaker = nullptr;
};

TEST_F(ConvoReplyTest, ContextListsAreCollectedMostSpecificFirst) {
    // Context (2, 3, 3); filed in a scrambled order, with lists of other contexts around.
    const int lists[][3] = {{0, 0, 0}, {2, 3, 0}, {0, 3, 3}, {2, 0, 0}, {1, 3, 3},
                            {2, 0, 3}, {0, 3, 0}, {2, 3, 3}, {0, 0, 3}, {2, 4, 3}};
    for (const auto& l : lists) {
        const std::string reply = std::to_string(l[0]) + std::to_string(l[1]) + std::to_string(l[2]);
        Table().AddReply("*bank*", reply, l[0], l[1], l[2]);
        // A second key in the same lists shows that a fitting context is not enough: the text must
        // match the key as well.
        Table().AddReply("*smith*", "other", l[0], l[1], l[2]);
    }
    // Sophistication weighs most, then attitude, then notoriety, so 200 comes before 033. The
    // lists 133 and 243 are absent because one of their values is neither the current band nor 0.
    EXPECT_EQ(Replies("where is the bank?"),
              (std::vector<std::string>{"233", "230", "203", "200", "033", "030", "003", "000"}));
}

TEST_F(ConvoReplyTest, MildBandsFallBackOnlyWhenNothingAnswered) {
    Table().AddReply("*flour*", "hostile", 0, 1, 0);
    Table().AddReply("*flour*", "devoted fame", 0, 0, 5);
    Table().AddReply("*bread*", "hostile", 0, 1, 0);
    Table().AddReply("*bread*", "anyone", 0, 0, 0);
    // With attitude 2 and notoriety 4, the first search finds nothing. Then (1, 4) finds hostile,
    // (2, 5) finds devoted fame, and (1, 5) finds both, which gives four entries with repeats. The
    // bread cases show that a single answer under 0 is enough to prevent this.
    struct Case {
        int attitude, notoriety;
        const char* text;
        std::vector<std::string> replies;
    } cases[] = {
        {1, 3, "flour?", {"hostile"}},
        {2, 3, "flour?", {"hostile"}},  // 2 falls back to 1
        {3, 3, "flour?", {}},
        {4, 3, "flour?", {}},           // 4 falls back to 5: none there
        {3, 4, "flour?", {"devoted fame"}},
        // (a', n), (a, n'), then (a', n') again: the last finds both once more
        {2, 4, "flour?", {"hostile", "devoted fame", "hostile", "devoted fame"}},
        {2, 3, "bread?", {"anyone"}},  // an answer under 0: no fallback
        {1, 3, "bread?", {"hostile", "anyone"}},
    };
    for (const Case& c : cases) {
        SetContext(2, c.attitude, c.notoriety);
        EXPECT_EQ(Replies(c.text), c.replies) << c.attitude << " " << c.notoriety << " " << c.text;
    }
}

// A key that starts with @ is compared with the whole text, the @ included, without regard to
// case, and its star is an ordinary character: @b* fits @B* but not @bx. In other keys a star may
// stand for nothing, so hey* fits a bare hey.
TEST_F(ConvoReplyTest, AtKeysMatchOnlyTheSameTextAndShortTextsGetNothing) {
    Table().AddReply("@bank", "exact", 0, 0, 0);
    Table().AddReply("@b*", "literal star", 0, 0, 0);
    Table().AddReply("hey*", "wild", 0, 0, 0);
    struct Case {
        const char* text;
        std::vector<std::string> replies;
    } cases[] = {
        {"@BANK", {"exact"}},   {"bank", {}},          {"@bank please", {}},
        {"@bx", {}},            {"@B*", {"literal star"}}, {"hey", {"wild"}},
        {"hi", {}},             {"he", {}},            {"Hey you", {"wild"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Replies(c.text), c.replies) << c.text;
    EXPECT_EQ(manager.GetReply(npc, speaker, nullptr, "hey"), "wild");
    EXPECT_EQ(manager.GetReply(npc, speaker, nullptr, "hi"), "");
    EXPECT_EQ(manager.GetReply(speaker, npc, nullptr, "hey"), "");  // no fragments
}

// A table is named by the third name in the fragment, not by its file, so d.frg fills
// Sorvenmar_Default. Its key * would fit any text, yet "the smith" gets only own, because the
// default table is asked only after the NPC's own tables gave nothing.
TEST_F(ConvoReplyTest, TheDefaultTableAnswersWhenNoFragmentDoes) {
    ConvoTestFiles files;
    files.texts = {{"define.lst", ""},
                   {"fragment.lst", "#fragment t #fragment d"},
                   {"t.frg", "#fragment a, b, t { #key \"*smith*\" { \"own\" } }"},
                   {"d.frg", "#fragment a, b, Sorvenmar_Default { #key \"*\" { \"default\" } }"}};
    std::string error;
    ASSERT_TRUE(manager.Load(files.Reader(), &error)) << error;
    EXPECT_EQ(Replies("the smith"), std::vector<std::string>{"own"});
    EXPECT_EQ(Replies("the bank"), std::vector<std::string>{"default"});
    npc->AddFragment("missing");  // a name without a table is passed over
    EXPECT_EQ(Replies("the smith"), std::vector<std::string>{"own"});
}

TEST_F(ConvoReplyTest, CandidatesStopAt2048) {
    // All 3000 replies fit the text and the context, so only the cap can hold the result at 2048.
    for (int i = 0; i < 3000; ++i) Table().AddReply("*", "r" + std::to_string(i), 0, 0, 0);
    EXPECT_EQ(manager.Candidates(npc, speaker, "anything").size(), 2048u);
}

// The #...# choice follows the sex of the NPC and the $...$ choice that of the subject, with 0
// taking the first word and 1 the second. %0 gives the key without its blanks and stars, while %1
// and a lone percent sign stay. An unknown _name_ turns into nothing, a marker that is never
// closed remains as text, and a backslash at the very end is dropped.
TEST_F(ConvoReplyTest, EveryExpansionCode) {
    CNPC* subject = Npc(12, 10);
    subject->SetName("Sue");
    subject->SetSex(1);
    struct Case {
        int npcSex;
        const char* reply;
        const char* key;
        const char* said;
    } cases[] = {
        {0, "#he/she# works", "", "he works"},
        {1, "#he/she# works", "", "she works"},
        {0, "ask $him/her$", "", "ask her"},
        {0, "the %0!", "  *bank*", "the bank!"},
        {0, "100% sure, %1", "", "100% sure, %1"},
        {0, "a\\#b\\_c\\\\", "", "a#b_c\\"},
        {0, "_name_/_myname_/_toname_/_town_/_job_/_other_", "", "Sue/Bob/Ann/Sorvenmar/smith/"},
        {0, "open #end and _end and [end", "", "open #end and _end and [end"},
        {0, "trailing \\", "", "trailing "},
    };
    for (const Case& c : cases) {
        npc->SetSex(c.npcSex);
        EXPECT_EQ(ExpandConvoReply(c.reply, npc, speaker, subject, "said", c.key), c.said) << c.reply;
    }
}

TEST_F(ConvoReplyTest, AWordAsksTheNpcsConvoHandler) {
    // Plays the script: it runs while the reply is being expanded, and what it puts in the result
    // buffer replaces the bracketed word.
    triggers.onTrigger = [&](CItem*, int trigger) {
        if (trigger == kTriggerConvoFunc) SetConvoResult("noon");
    };
    // Left in the buffer beforehand to show that the expansion neither uses an old result nor
    // loses it.
    SetConvoResult("stale");
    EXPECT_EQ(ExpandConvoReply("It is [time].", npc, speaker, speaker, "what time?", ""), "It is noon.");
    ASSERT_EQ(triggers.calls.size(), 1u);
    const auto& call = triggers.calls[0];
    EXPECT_EQ(call.serial, npc->GetSerial());
    EXPECT_EQ(call.trigger, kTriggerConvoFunc);
    // The handler runs on the NPC, and the speaker is handed to it as the argument.
    EXPECT_EQ(call.args.serial, speaker->GetSerial());
    EXPECT_EQ(ConvoResult(), "stale");  // the buffer of whoever asked before is kept
}

// The buffer is shared by nested replies. The outer handler stores A and then asks for another
// reply, whose own handler stores B. Once the inner reply is finished as <B>, the buffer must hold
// A again, or the outer reply would come out with B in its middle.
TEST_F(ConvoReplyTest, AHandlerAskingForAnotherReplyKeepsTheOuterOne) {
    Table().AddReply("*inner*", "<[inner]>", 0, 0, 0);
    Table().AddReply("*outer*", "x[outer]y_myname_", 0, 0, 0);
    std::string inner;
    triggers.onTrigger = [&](CItem*, int trigger) {
        if (trigger != kTriggerConvoFunc) return;
        // The call is recorded before the handler runs, so the last entry is the one being
        // answered, and its text is the word between the brackets.
        const std::string word = triggers.calls.back().args.text;
        if (word == "outer") {
            SetConvoResult("A");
            inner = manager.GetReply(npc, speaker, nullptr, "inner please");
        } else {
            SetConvoResult("B");
        }
    };
    EXPECT_EQ(manager.GetReply(npc, speaker, nullptr, "outer"), "xAyBob");
    EXPECT_EQ(inner, "<B>");
}

// Each handler asks for the same reply again, which would never end without a depth limit. The
// innermost level gives two letters, and each level above gives twice one letter plus the level
// below: 2, 6, 14, 30.
TEST_F(ConvoReplyTest, ExpansionIsBounded) {
    Table().AddReply("*loop*", "[loop][loop]", 0, 0, 0);
    int asked = 0;
    size_t length = 1;
    triggers.onTrigger = [&](CItem*, int trigger) {
        if (trigger != kTriggerConvoFunc) return;
        ++asked;
        SetConvoResult(std::string(length, 'a') + manager.GetReply(npc, speaker, nullptr, "loop"));
    };
    // Four levels deep, two words each; a fifth level answers nothing.
    EXPECT_EQ(manager.GetReply(npc, speaker, nullptr, "loop").size(), 30u);
    EXPECT_EQ(asked, 2 + 4 + 8 + 16);
    // The handler captured length by reference, so the next run puts 5000 letters where there was
    // one. That far exceeds the limit, and the reply is cut to exactly kMaxConvoReply.
    length = 5000;
    EXPECT_EQ(manager.GetReply(npc, speaker, nullptr, "loop").size(), kMaxConvoReply);
}

// The NPC vanishes at the first code, while the rest of the reply is still to be expanded. [bye]
// and _myname_ both become empty, which leaves their two spaces, and the choice falls to its first
// word as for sex 0.
TEST_F(ConvoReplyTest, AHandlerDeletingItsNpcEndsNothingBadly) {
    Table().AddReply("*bye*", "[bye] _myname_ #he/she#.", 0, 0, 0);
    // Taken beforehand because the npc pointer must not be used once the handler has deleted the
    // object; the last check looks it up by serial instead.
    const u32 serial = npc->GetSerial();
    triggers.onTrigger = [&](CItem* object, int trigger) {
        if (trigger == kTriggerConvoFunc) object->DeleteSelf();
    };
    EXPECT_EQ(manager.GetReply(npc, speaker, nullptr, "goodbye"), "  he.");
    EXPECT_EQ(g_objectManager.FindBySerial(serial), nullptr);
}

}  // namespace
