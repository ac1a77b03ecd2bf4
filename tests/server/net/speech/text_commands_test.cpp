// Text commands (0x12) through the framer as the client sends them: the spelled-out echo, the
// spells cast from books (worn, in the pack, in a bag in the pack: not found), the spellbook
// and the door ahead used as by a double click, the command flags, the war-mode bytes, bow and
// salute, skill use with its messages in order, and the empty s-command table.
#include "server/net/speech/text_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log_sink.h"
#include "server/world/mobiles/skill_table.h"
#include "server/world/objects/object_manager.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/server/net/player_world_test.h"

namespace {

// The tile value SetUp writes for a scroll graphic is the spell number the cast commands compare:
// 120 gets 5 and 121 gets 6.
constexpr int kScrollGraphic = 120;
constexpr int kOtherScrollGraphic = 121;
constexpr int kSpellbookGraphic = 3834;

// The text of a system message (0x1C), or the packet's id in hex for anything else.
std::string Shown(const std::vector<u8>& p) {
    // The text starts at byte 44, so a packet needs more than 44 bytes to have one, and it is read
    // up to its zero byte. An empty message therefore shows as "" and not as "1C".
    if (p.size() > 44 && p[0] == 0x1C) return std::string(reinterpret_cast<const char*>(&p[44]));
    return ToHex({p[0]});
}

class TextCommandsTest : public PlayerWorldTest {
protected:
    // The tile table is shared by all tests in the program, so every value written here has to be
    // undone in TearDown. The base SetUp runs first because it provides ann.
    void SetUp() override {
        PlayerWorldTest::SetUp();
        // The triggers are recorded by serial and the gesture packets carry it, so ann needs a
        // real one before any command runs.
        ann->SetSerial(g_objectManager.NewSerial());
        ann->loggedIn = true;
        ann->SetBodyType(400);
        GetTileData().MutableStatic(kScrollGraphic)->value = 5;
        GetTileData().MutableStatic(kOtherScrollGraphic)->value = 6;
        GetTileData().MutableStatic(kSpellbookGraphic)->flags = kTileContainer;
        pack = g_objectManager.CreateContainer(kBag);
        ASSERT_TRUE(pack->EquipOn(ann, 21));
    }
    // The scroll values go back first, but the spellbook keeps its container flag until the base
    // class has torn down the world. Books a test leaves behind are thus still containers by their
    // tile data during that step.
    void TearDown() override {
        GetTileData().MutableStatic(kScrollGraphic)->value = 0;
        GetTileData().MutableStatic(kOtherScrollGraphic)->value = 0;
        PlayerWorldTest::TearDown();
        GetTileData().MutableStatic(kSpellbookGraphic)->flags = 0;
    }
    // The command as the client sends it; answers what the player was shown.
    std::vector<std::string> Command(int subCode, const std::string& text,
                                     FakePlayer* from = nullptr) {
        // Layout: id, two length bytes, sub-code, then the text with a closing zero byte.
        std::vector<u8> bytes = {0x12, 0, 0, u8(subCode)};
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        // Only the low length byte is filled in, so the whole packet must stay within 255 bytes,
        // which leaves 250 for the text. "5" makes 6 bytes: four of header, one character and the
        // zero.
        bytes[2] = u8(bytes.size());
        std::vector<std::string> out;
        // Each packet sent gives one entry, so an empty result means that nothing at all was sent,
        // which is different from one empty message.
        for (const auto& p : Run(bytes, from)) out.push_back(Shown(p));
        return out;
    }
    // A spellbook with a scroll of spell 5 in it.
    CItem* Book(CItem* holder) {
        // The scroll of spell 6 is there so that a lookup taking just any scroll of the book would
        // be noticed. With a null holder the book is left without a place, and the caller has to
        // put it somewhere.
        CItem* book = g_objectManager.CreateContainer(kSpellbookGraphic);
        CItem* other = g_objectManager.CreateItem(kOtherScrollGraphic);
        CItem* scroll = g_objectManager.CreateItem(kScrollGraphic);
        EXPECT_TRUE(other->AddToContainer(book, Location(0, 0, 0)));
        EXPECT_TRUE(scroll->AddToContainer(book, Location(0, 0, 0)));
        if (holder) {
            EXPECT_TRUE(book->AddToContainer(holder, Location(0, 0, 0)));
        }
        // Each call overwrites this, so a test must compare with it before it makes the next book.
        lastScroll = scroll;
        return book;
    }
    // The serials that got trigger "use", in order.
    std::vector<u32> Used() {
        std::vector<u32> out;
        for (const auto& c : triggers.calls)
            if (c.trigger == kTriggerUse) out.push_back(c.serial);
        // The whole record is dropped, other triggers included, so each call reports only what
        // happened since the one before.
        triggers.calls.clear();
        return out;
    }

    // The argument must be a container; an empty one answers null, which the deletion test relies
    // on.
    static CItem* FirstChildOf(CItem* container) {
        return container->AsContainer()->GetFirstChild();
    }

    CItem* pack = nullptr;
    // The spell 5 scroll of the book that Book() made last.
    CItem* lastScroll = nullptr;
};

// Letters are upper-cased and '-' goes only between two neighbouring characters that are not
// blanks, digits included: "x1y" becomes "X-1-Y". Empty text is still answered, with one empty
// message.
TEST_F(TextCommandsTest, SpellingCapitalisesAndJoinsTheLettersOfEachWord) {
    struct Case {
        const char* text;
        const char* shown;
    } cases[] = {
        {"ab", "A-B"},
        {"hello  you", "H-E-L-L-O  Y-O-U"},  // runs of blanks stay, no '-' beside them
        {" a ", " A "},
        {"x1y", "X-1-Y"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Command(kTextCommandSpell, c.text), std::vector<std::string>{c.shown}) << c.text;
}

TEST_F(TextCommandsTest, CastingFindsTheScrollInAWornBookOrOneInThePackButNotDeeper) {
    // In a bag inside the pack: not found.
    CItem* bag = g_objectManager.CreateContainer(kBag);
    ASSERT_TRUE(bag->AddToContainer(pack, Location(0, 0, 0)));
    // This book does hold spell 5, so the refusal below can only come from its depth. It stays in
    // the bag for the rest of the test.
    Book(bag);
    EXPECT_EQ(Command(kTextCommandCastSpell, "5"),
              std::vector<std::string>{"You do not have that spell!"});
    EXPECT_TRUE(Used().empty());
    // Directly in the pack: the scroll of spell 5 is used, not the other one.
    Book(pack);
    EXPECT_EQ(Command(kTextCommandCastSpell, "5"), std::vector<std::string>{});
    EXPECT_EQ(Used(), std::vector<u32>{lastScroll->GetSerial()});
    // The book in the pack holds spells 5 and 6 only, so 7 is refused although a book was found.
    EXPECT_EQ(Command(kTextCommandCastSpell, "7"),
              std::vector<std::string>{"You do not have that spell!"});
    // From a named book: the player's own, or one lying near; not one out of reach.
    CItem* book = Book(pack);
    EXPECT_EQ(Command(kTextCommandCastFromBook, "5 " + std::to_string(book->GetSerial())),
              std::vector<std::string>{});
    EXPECT_EQ(Used(), std::vector<u32>{lastScroll->GetSerial()});
    CItem* farBook = Book(nullptr);
    // Ann stands at (20, 20), so this book lies 40 tiles away. It contains the spell, which leaves
    // distance as the reason for the refusal.
    farBook->PlaceInWorld(Location(60, 20, 0));
    EXPECT_EQ(Command(kTextCommandCastFromBook, "5 " + std::to_string(farBook->GetSerial())),
              std::vector<std::string>{"You do not have that spell!"});
    EXPECT_TRUE(Used().empty());
}

TEST_F(TextCommandsTest, OpeningTheSpellbookUsesTheFirstWornOrTheOneInAWornContainer) {
    // With no spellbook to be found the command stays silent, unlike a cast, which tells the
    // player.
    EXPECT_EQ(Command(kTextCommandOpenSpellbook, ""), std::vector<std::string>{});
    EXPECT_TRUE(Used().empty());
    CItem* book = Book(pack);
    Command(kTextCommandOpenSpellbook, "");
    // The trigger goes to the book itself, not to the pack around it or a scroll inside.
    EXPECT_EQ(Used(), std::vector<u32>{book->GetSerial()});
}

// The leading number counts and the rest is ignored, so "17 junk" flips bit 17. 4294967296 is 2 to
// the 32nd: cut to 32 bits it would become 0 and wrongly flip the first flag.
TEST_F(TextCommandsTest, CommandFlagsFlipOnlyForBitsZeroTo255) {
    struct Case {
        const char* text;
        int bit;        // the bit that flips, -1 for none
    } cases[] = {
        {"0", 0},       {"255", 255},  {"17 junk", 17}, {"256", -1},
        {"-1", -1},     {"abc", -1},   {"", -1},        {"99999999999999999999", -1},
        {"4294967296", -1},
    };
    for (const Case& c : cases) {
        // Flips add up from case to case, so each case compares with a fresh snapshot. A bit of -1
        // matches no index, which makes the loop demand that every flag is unchanged.
        std::vector<bool> before;
        for (int b = 0; b < CPlayer::kCommandFlagCount; ++b) before.push_back(ann->TestCommandFlag(b));
        Command(kTextCommandFlipFlag, c.text);
        for (int b = 0; b < CPlayer::kCommandFlagCount; ++b)
            EXPECT_EQ(ann->TestCommandFlag(b), b == c.bit ? !before[b] : before[b]) << c.text << " bit " << b;
    }
    // The player's own methods hold the range too: one past the end and one below zero both answer
    // false.
    EXPECT_FALSE(ann->FlipCommandFlag(256));
    EXPECT_FALSE(ann->TestCommandFlag(-1));
}

TEST_F(TextCommandsTest, WarModeBytesTakeThreeNumbersAndSendNothing) {
    // Four different values, so that a byte left alone can be told from one written.
    const u8 start[CPlayer::kWarModeByteCount] = {1, 2, 3, 4};
    ann->SetWarModeBytes(start);
    EXPECT_TRUE(Command(kTextCommandWarModeBytes, "9 258 7").empty());
    const u8* b = ann->GetWarModeBytes();
    // The three numbers land in bytes 1 to 3 and byte 0 keeps its 1. 258 is 0x102, of which only
    // the low byte, 2, is stored.
    EXPECT_EQ(std::vector<int>(b, b + 4), (std::vector<int>{1, 9, 2, 7}));
    Command(kTextCommandWarModeBytes, "5 6");  // two numbers: nothing changes
    EXPECT_EQ(std::vector<int>(b, b + 4), (std::vector<int>{1, 9, 2, 7}));
}

TEST_F(TextCommandsTest, BowAndSaluteAreExactWordsForAnUnmountedHuman) {
    FakePlayer* bob = Player("Bob", 25, 20);
    Connect(bob);
    bob->SetSerial(g_objectManager.NewSerial());
    bob->loggedIn = true;
    const std::string s = Serial(ann->GetSerial());
    struct Case {
        const char* text;
        std::string seen;  // what Bob receives
    } cases[] = {
        {"bow", "6E " + s + " 00 20 00 05 00 01 00 00 01"},
        {"salute", "6E " + s + " 00 21 00 05 00 01 00 00 01"},
        {"Bow", ""},
        {"bow ", ""},
    };
    for (const Case& c : cases) {
        Command(kTextCommandGesture, c.text);
        std::string got;
        // All packets Bob got are joined, so a second or unexpected one would also break the
        // comparison.
        for (const auto& p : Received(bob)) got += ToHex(p);
        EXPECT_EQ(got, c.seen) << c.text;
    }
    // From here on one condition is broken at a time: first the body, then, with the human body
    // 400 restored, the mount worn on layer 25.
    ann->SetBodyType(200);
    Command(kTextCommandGesture, "bow");
    EXPECT_TRUE(Received(bob).empty()) << "not a human body";
    ann->SetBodyType(400);
    CItem* mount = g_objectManager.CreateItem(kPlainItem);
    ASSERT_TRUE(mount->EquipOn(ann, 25));
    Command(kTextCommandGesture, "bow");
    EXPECT_TRUE(Received(bob).empty()) << "mounted";
}

TEST_F(TextCommandsTest, TheDoorAheadOpensWhenItsZIsWithinEight) {
    ann->SetDirection(2);  // east: the tile (21, 20)
    // Four items test one condition each: this door is at the height limit, the next one above it,
    // the third is on the tile behind Ann and the last is no door. The single serial expected in
    // Used() rules out the other three.
    CItem* door = PlacedItem(21, 20, 8, kDoorGraphic);
    CItem* high = PlacedItem(21, 20, 9, kDoorGraphic);
    CItem* behind = PlacedItem(19, 20, 0, kDoorGraphic);
    CItem* plain = PlacedItem(21, 20, 0, kPlainItem);
    EXPECT_EQ(Command(kTextCommandOpenDoor, ""), std::vector<std::string>{"Opening door..."});
    EXPECT_EQ(Used(), std::vector<u32>{door->GetSerial()});
    (void)high, (void)behind, (void)plain;
}

// A handler may delete what the command goes on to: the next door, the book of the scroll.
TEST_F(TextCommandsTest, AHandlerDeletingTheNextDoorOrTheBookStopsNothingElse) {
    ann->SetDirection(2);
    CItem* first = PlacedItem(21, 20, 0, kDoorGraphic);
    CItem* second = PlacedItem(21, 20, 0, kDoorGraphic);
    // The serials are taken before the command because one of the two pointers will be dangling
    // after it.
    const u32 firstSerial = first->GetSerial();
    const u32 secondSerial = second->GetSerial();
    // Whichever door is used first deletes the other, so the test doesn't depend on the order in
    // which the tile's items are visited.
    triggers.onTrigger = [&](CItem* object, int trigger) {
        if (trigger != kTriggerUse) return;
        const u32 other = object->GetSerial() == firstSerial ? secondSerial : firstSerial;
        if (CItem* o = g_objectManager.FindBySerial(other)) o->DeleteSelf();
    };
    EXPECT_EQ(Command(kTextCommandOpenDoor, ""), std::vector<std::string>{"Opening door..."});
    EXPECT_EQ(Used().size(), 1u);
    // True only when exactly one door is left: the first is gone just when the second still
    // exists.
    EXPECT_EQ(g_objectManager.FindBySerial(firstSerial) == nullptr,
              g_objectManager.FindBySerial(secondSerial) != nullptr);

    CItem* book = Book(pack);
    triggers.onTrigger = [book](CItem*, int trigger) {
        if (trigger == kTriggerUse) book->DeleteSelf();  // the scroll goes with it
    };
    // The book and its scroll vanish during the use, yet the cast must not go on to tell the
    // player that the spell is missing.
    EXPECT_EQ(Command(kTextCommandCastSpell, "5"), std::vector<std::string>{});
    EXPECT_EQ(Used().size(), 1u);
    EXPECT_EQ(FirstChildOf(pack), nullptr);
}

TEST_F(TextCommandsTest, FixedAnswersAndIgnoredSubCodes) {
    // Triggers recorded while the fixture was set up would otherwise spoil the final check for
    // none.
    triggers.calls.clear();
    EXPECT_EQ(Command(kTextCommandMemoryNote, ""),
              std::vector<std::string>{"Memory debugging not enabled"});
    for (int code : {7, 8, 9, 0, 40, 255})
        EXPECT_TRUE(Command(code, "36 0").empty()) << code;
    EXPECT_TRUE(triggers.calls.empty());
}

// Adds a table of two skills: 0 may be used directly and 1 may not. Any higher number, such as the
// 7 in the test, is undefined.
class SkillCommandTest : public TextCommandsTest {
protected:
    void SetUp() override {
        TextCommandsTest::SetUp();
        auto record = [](const char* name, const char* use, const char* script) {
            return std::string("--\nName ") + name +
                   "\nStr 0\nDex 0\nInt 0\nW 0\nW 0\nW 0\nCurve 0 500 800\nSpare 0\nPct 100\nUse " +
                   use + "\nCap 1\nScript " + script + "\n";
        };
        ASSERT_EQ(g_skillTable.LoadFromText("version 0\n" + record("Usable", "TRUE", "skill_usable") +
                                            record("Passive", "FALSE", "none")),
                  2);
    }
    void TearDown() override {
        g_skillTable.LoadFromText("");
        TextCommandsTest::TearDown();
    }
    // The messages the rule sent and the triggers the player got, in order.
    std::vector<std::string> Events() {
        std::vector<std::string> out;
        for (const std::string& line : packets.log) {
            // A log line is "msg", a receiver and the text. In "msg 12 hello" the search from
            // index 4 finds the blank at 6, and the text starts at 7.
            if (line.rfind("msg ", 0) == 0) out.push_back(line.substr(line.find(' ', 4) + 1));
        }
        packets.log.clear();
        return out;
    }
    std::vector<std::string> Messages() {
        std::vector<std::string> out;
        // The position of a call in triggers.calls picks its text, so the two lists must match
        // entry for entry. That is why they are cleared together.
        for (const auto& c : triggers.calls)
            if (c.trigger == kTriggerMessage) out.push_back(messageTexts[&c - &triggers.calls[0]]);
        triggers.calls.clear();
        messageTexts.clear();
        return out;
    }
    // Filled by the onTrigger handler of the test, one entry for each recorded call.
    std::vector<std::string> messageTexts;
};

TEST_F(SkillCommandTest, SkillUseTellsWhyItIsRefusedAndAsksTheScriptsInOrder) {
    triggers.onTrigger = [this](CItem*, int) {
        const char* t = triggers.calls.back().args.text;
        // A call without text still adds an entry, or the later texts would slip to the wrong
        // calls.
        messageTexts.push_back(t ? t : "");
    };
    struct Case {
        const char* name;
        // Changes the player before the command. The changes stay for the following cases, so the
        // order of the table matters.
        std::function<void()> prepare;
        const char* text;
        std::vector<std::string> shown;
        std::vector<std::string> messages;
    } cases[] = {
        {"ghost", [&] { ann->SetBodyType(402); }, "0 0",
         {"You can not use skills while dead."}, {}},
        {"non-combatant", [&] { ann->SetBodyType(400), ann->SetFlag(kPlayerNonCombatant, true); },
         "0 0", {"You can not use skills."}, {}},
        {"undefined skill", [&] { ann->SetFlag(kPlayerNonCombatant, false); }, "7 0", {}, {}},
        {"not usable", [] {}, "1 0", {"That skill cannot be used directly."}, {}},
        {"overflowing number", [] {}, "99999999999 0", {}, {}},
        {"used", [&] { ann->SetHidden(true); }, "0 0", {}, {"canUseSkill", "useSkill"}},
        {"refused once", [&] { triggers.answers[{ann->GetSerial(), kTriggerMessage}] = 0; }, "0",
         {"You must wait a few moments to use another skill."}, {"canUseSkill"}},
        {"refused twice", [] {}, "0", {"You must wait a few moments to use another skill."},
         {"canUseSkill"}},
        {"refused thrice: quiet", [] {}, "0", {}, {"canUseSkill"}},
        {"allowed again", [&] { triggers.answers.clear(); }, "0", {}, {"canUseSkill", "useSkill"}},
        {"refused after a use: told again", [&] { triggers.answers[{ann->GetSerial(), kTriggerMessage}] = 0; },
         "0", {"You must wait a few moments to use another skill."}, {"canUseSkill"}},
    };
    // The refusals are counted across cases: the first two in a row are told, the third is silent,
    // and a successful use starts the count again. An answer of 0 from the script means refused.
    for (const Case& c : cases) {
        c.prepare();
        Command(kTextCommandUseSkill, c.text);
        EXPECT_EQ(Events(), c.shown) << c.name;
        EXPECT_EQ(Messages(), c.messages) << c.name;
        if (std::string(c.name) == "used") {
            EXPECT_FALSE(ann->IsHidden()) << "a skill use shows the player";
        }
    }
}

TEST(SCommands, EveryCommandIsUnknownAndNothingIsLogged) {
    // Must exist before the commands run, or their log entries would not be caught.
    LogCapture log;
    for (const char* text : {"", "kill", "\"quoted words\" rest", "GO somewhere"})
        EXPECT_FALSE(RunSCommand(nullptr, nullptr, text, -1)) << text;
    EXPECT_TRUE(log.Entries().empty());
}

}  // namespace
