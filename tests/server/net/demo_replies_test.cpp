// The demo's own answers with its real scripts: a new character's spellbook holds the scrolls
// of spells 1 and 2, and casting one speaks its words; a usable skill runs its script, which
// keeps the player waiting a few moments and then leaves; asking for help shows the help
// script's lines each time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/loop_state.h"
#include "core/packet_reader.h"
#include "core/protocol/packet_table.h"
#include "server/net/client_dispatcher.h"
#include "server/net/socket.h"
#include "server/net/text_commands.h"
#include "server/world/player_registry.h"
#include "server/world/skill_table.h"
#include "server/world/timed_callbacks.h"
#include "tests/server/net/packet_test_support.h"
#include "tests/server/player/player_walk_support.h"
#include "tests/server/world/demo_town_fixture.h"

namespace {

// Sends client packets through the dispatcher against the demo's content and compares the text
// lines that come back. SetUp loads the skill table and connects one character, Command and Send
// turn a request into packet bytes, and Heard turns the answers into strings marked with their
// speaker. Reading the answers uses them up, so each Heard covers what arrived since the last
// read. Time stands still unless a test calls Pulses.
class DemoRepliesTest : public DemoTownTest {
protected:
    void SetUp() override {
        DemoTownTest::SetUp();
        SetWorldPulse(1000);
        std::ifstream skills(kContentDir + "/skills.txt");
        std::ostringstream text;
        text << skills.rdbuf();
        // A file that cannot be opened leaves the text empty, so this count is the check that
        // skills were read.
        ASSERT_GT(g_skillTable.LoadFromText(text.str()), 0);
        ann = ConnectedCharacter("Ann", Location(400, 580, 0));
        // Drops what connecting sent, so that the first Heard holds a test's own answers.
        ReceivedBy(ann);
    }
    void TearDown() override {
        DeleteAllSockets();
        // The table and the pulse are shared with other tests, so both are put back.
        g_skillTable.LoadFromText("");
        SetWorldPulse(0);
        DemoTownTest::TearDown();
    }
    void Send(std::vector<u8> bytes) {
        PacketReader packet(bytes.data(), bytes.size(), PacketHeaderSize(bytes[0]));
        DispatchClientPacket(*ann, bytes[0], packet);
    }
    void Command(int subCode, const std::string& text) {
        std::vector<u8> bytes = {0x12, 0, 0, u8(subCode)};
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        // Just the low length byte is filled, which limits the text to 250 characters: 4 + 250 + 1
        // = 255. The text "1" gives a length of 6.
        bytes[2] = u8(bytes.size());
        Send(bytes);
    }
    // The texts of the 0x1C packets Ann's client read, and who said them ("sys" or "Ann").
    std::vector<std::string> Heard() {
        std::vector<std::string> out;
        for (const auto& p : ReceivedBy(ann).Of(0x1C)) {
            const TextMessageFields f = ReadTextMessage(p);
            out.push_back((f.serial == ann->GetSerial() ? "Ann: " : "sys: ") + f.text);
        }
        return out;
    }
    void Pulses(int count) {
        for (int i = 0; i < count; ++i) {
            // Steps one pulse at a time, so callbacks run at each pulse in between instead of
            // after one jump.
            SetWorldPulse(GetWorldPulse() + 1);
            RunAllCallbacks();
        }
    }

    CPlayer* ann = nullptr;
};

TEST_F(DemoRepliesTest, TheStartingSpellbookCastsItsTwoScrolls) {
    CItem* pack = ann->GetLayer(21);
    ASSERT_NE(pack, nullptr);
    CItem* book = nullptr;
    for (CItem* c = pack->AsContainer()->GetFirstChild(); c; c = c->GetNextSibling())
        if (c->IsSpellbook()) book = c;
    ASSERT_NE(book, nullptr) << "a spellbook in the pack";
    std::vector<int> spells;
    for (CItem* c = book->AsContainer()->GetFirstChild(); c; c = c->GetNextSibling())
        spells.push_back(SpellNumberOf(*c));
    EXPECT_EQ(spells, (std::vector<int>{1, 2}));

    Command(kTextCommandCastSpell, "1");
    EXPECT_EQ(Heard(), std::vector<std::string>{"Ann: Let there be light!"});
    Command(kTextCommandCastFromBook, "2 " + std::to_string(book->GetSerial()));
    EXPECT_EQ(Heard(), std::vector<std::string>{"Ann: Mend, flesh and bone!"});
    Command(kTextCommandCastSpell, "3");
    EXPECT_EQ(Heard(), std::vector<std::string>{"sys: You do not have that spell!"});
}

TEST_F(DemoRepliesTest, ASkillScriptKeepsThePlayerWaitingThenLeaves) {
    Command(kTextCommandUseSkill, "0 0");  // brewing
    EXPECT_EQ(Heard(), std::vector<std::string>{"sys: You practise brewing."});
    Command(kTextCommandUseSkill, "1 0");
    EXPECT_EQ(Heard(),
              std::vector<std::string>{"sys: You must wait a few moments to use another skill."});
    // No pulse passed before the refusal above; after 14 the wait has to be over.
    Pulses(14);
    Command(kTextCommandUseSkill, "1 0");  // bone lore
    EXPECT_EQ(Heard(), std::vector<std::string>{"sys: You practise bone lore."});
    // Bone lore has just started, yet the answer is not the waiting line: whether a skill is
    // usable is decided before the wait.
    Command(kTextCommandUseSkill, "5 0");  // not directly usable
    EXPECT_EQ(Heard(), std::vector<std::string>{"sys: That skill cannot be used directly."});
}

TEST_F(DemoRepliesTest, HelpShowsItsLinesEachTime) {
    std::vector<u8> help(258, 0);
    help[0] = 0x9B;
    for (int i = 0; i < 2; ++i) {
        Send(help);
        const std::vector<std::string> heard = Heard();
        ASSERT_EQ(heard.size(), 2u) << i;
        // Searching backwards from position 0 can match just at the start, so this tests the
        // prefix.
        EXPECT_EQ(heard[0].rfind("sys: Help: ", 0), 0u) << heard[0];
    }
}

}  // namespace
