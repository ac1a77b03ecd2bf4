// The demo's own answers with its real scripts: a new character's spellbook holds the scrolls
// of spells 1 and 2, and casting one speaks its words and does what its name says; a usable skill runs its script, which
// keeps the player waiting a few moments and then leaves; asking for help shows the help
// script's lines each time.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/loop_state.h"
#include "core/packet_reader.h"
#include "core/protocol/packet_table.h"
#include "server/net/connection/socket.h"
#include "server/net/requests/client_dispatcher.h"
#include "server/net/speech/text_commands.h"
#include "server/world/mobiles/skill_table.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player_registry.h"
#include "server/world/time/timed_callbacks.h"
#include "tests/server/net/packet_test_support.h"
#include "tests/server/player/player_walk_support.h"
#include "tests/server/world/demo_town_fixture.h"

namespace {

class DemoRepliesTest : public DemoTownTest {
protected:
    void SetUp() override {
        DemoTownTest::SetUp();
        SetWorldPulse(1000);
        std::ifstream skills(kContentDir + "/skills.txt");
        std::ostringstream text;
        text << skills.rdbuf();
        ASSERT_GT(g_skillTable.LoadFromText(text.str()), 0);
        ann = ConnectedCharacter("Ann", Location(400, 580, 0));
        ReceivedBy(ann);
    }
    void TearDown() override {
        DeleteAllSockets();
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
    EXPECT_EQ(Heard(), (std::vector<std::string>{"Ann: Let there be light!",
                                                  "sys: A warm light kindles about you."}));
    Command(kTextCommandCastFromBook, "2 " + std::to_string(book->GetSerial()));
    EXPECT_EQ(Heard(), std::vector<std::string>{"Ann: Mend, flesh and bone!"});
    Command(kTextCommandCastSpell, "3");
    EXPECT_EQ(Heard(), std::vector<std::string>{"sys: You do not have that spell!"});
}

// Mend Cut is answered through the target cursor the cast sends (0x6C, the scroll as the
// cursor's id). The one picked is mended when it is a living creature within reach with a
// wound, for the spell's 4 mana; otherwise the caster hears why, and keeps its mana and the
// target its hit points. A cancelled cursor (no object, no place) casts nothing and says
// nothing; too little mana at the cast asks no target at all.
TEST_F(DemoRepliesTest, MendCutMendsTheWoundedLivingWithinReachOnly) {
    CPlayer* bob = ConnectedCharacter("Bob", Location(402, 580, 0));
    CItem* pebble = g_objectManager.CreateItem(100);
    pebble->PlaceInWorld(Location(401, 581, 0));
    ReceivedBy(bob);
    struct Case {
        const char* what;
        std::function<void()> setUp;
        CItem* target;     // null: the cursor is cancelled
        int manaAtAnswer;  // the caster's mana when the answer comes
        std::vector<std::string> heard;
        int targetHits;  // after the answer (a mobile target's, else the caster's)
        int mana;        // the caster's, after the answer
    };
    const auto wound = [](CPlayer* p, int hits) { return [=] { p->SetCurHits(hits); }; };
    const auto far = [=] {
        bob->RemoveFromWorld();
        // Beyond the spell's 12 tiles, within the 18 a target answer may name.
        bob->PlaceInWorld(Location(415, 580, 0));
    };
    const auto near = [=] {
        bob->RemoveFromWorld();
        bob->PlaceInWorld(Location(402, 580, 0));
    };
    const Case cases[] = {
        {"herself", wound(ann, 3), ann, 30, {"sys: Your wounds close."}, 13, 26},
        {"another", wound(bob, 5), bob, 30, {"sys: The spell closes the wounds."}, 15, 26},
        {"cancelled", wound(ann, 3), nullptr, 30, {}, 3, 30},
        {"no wound", wound(ann, 30), ann, 30, {"sys: There is no wound to mend."}, 30, 30},
        {"a thing", [] {}, pebble, 30, {"sys: The spell mends only the living."}, 0, 30},
        {"too far", [=] {
             far();
             bob->SetCurHits(5);
         },
         bob, 30, {"sys: That is too far away."}, 5, 30},
        {"mana gone meanwhile", [=] {
             near();
             bob->SetCurHits(5);
         },
         bob, 3, {"sys: You have not enough mana to cast Mend Cut."}, 5, 3},
        {"dead", [=] { bob->Kill(nullptr, 1); }, bob, 30, {"sys: The spell cannot mend the dead."},
         0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ann->SetCurMana(30);
        c.setUp();
        ReceivedBy(ann);
        Command(kTextCommandCastSpell, "2");
        const std::vector<std::vector<u8>> cursors = ReceivedBy(ann).Of(0x6C);
        ASSERT_EQ(cursors.size(), 1u);
        const u32 scroll = Be32(cursors[0], 2);
        ann->SetCurMana(c.manaAtAnswer);
        const u32 target = c.target ? c.target->GetSerial() : 0;
        const u16 place = c.target ? 0 : 0xFFFF;
        Send({0x6C, 0, u8(scroll >> 24), u8(scroll >> 16), u8(scroll >> 8), u8(scroll), 0,
              u8(target >> 24), u8(target >> 16), u8(target >> 8), u8(target), u8(place >> 8),
              u8(place), u8(place >> 8), u8(place), 0, 0, 0, 0});
        EXPECT_EQ(Heard(), c.heard);
        const CMobile* hurt = c.target ? c.target->AsMobile() : ann;
        if (hurt) {
            EXPECT_EQ(hurt->GetCurHits(), c.targetHits);
        }
        EXPECT_EQ(ann->GetCurMana(), c.mana);
    }
    // Too little mana at the cast: no words, no cursor.
    ann->SetCurMana(3);
    ReceivedBy(ann);
    Command(kTextCommandCastSpell, "2");
    const Received got = ReceivedBy(ann);
    EXPECT_TRUE(got.Of(0x6C).empty());
    EXPECT_EQ(got.Messages(),
              std::vector<std::string>{"You have not enough mana to cast Mend Cut."});
}

TEST_F(DemoRepliesTest, ASkillScriptKeepsThePlayerWaitingThenLeaves) {
    Command(kTextCommandUseSkill, "0 0");  // brewing
    EXPECT_EQ(Heard(), std::vector<std::string>{"sys: You practise brewing."});
    Command(kTextCommandUseSkill, "1 0");
    EXPECT_EQ(Heard(),
              std::vector<std::string>{"sys: You must wait a few moments to use another skill."});
    Pulses(14);
    Command(kTextCommandUseSkill, "1 0");  // bone lore
    EXPECT_EQ(Heard(), std::vector<std::string>{"sys: You practise bone lore."});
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
        EXPECT_EQ(heard[0].rfind("sys: Help: ", 0), 0u) << heard[0];
    }
}

}  // namespace
