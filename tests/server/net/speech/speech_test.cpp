// Typed speech: who hears it, in which hue and font, which texts are dropped, what ghosts are
// heard as, and which scripted objects hear it.
#include "server/net/speech/speech.h"

#include <gtest/gtest.h>

#include "core/log_sink.h"
#include "platform/random.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/server/net/packet_test_support.h"
#include "tests/server/net/player_world_test.h"

namespace {

// 0x1C fields: type [9], hue [10-11], font [12-13], text from [44].
struct Heard {
    // The two-byte fields are widened to int so they compare directly with the plain numbers of
    // the case tables.
    int type, hue, font;
    std::string text;
};

// Drives typed speech from the raw 0x03 packet to the 0x1C messages that players' clients read.
// Say builds the packet and runs it for the speaker, Listener places a connected player within or
// beyond hearing, and HeardBy reads that player's messages. Reading empties the queue, so a test
// that says several things must read a listener after each one or expect the sum.
class SpeechTest : public PlayerWorldTest {
protected:
    // Ann says `text` with the given type, hue and font; answers the messages Ann reads.
    std::vector<Heard> Say(const std::string& text, int type = 0, int hue = 946, int font = 3,
                           FakePlayer* speaker = nullptr) {
        // The two zeros hold the place of the length, which is known only once the text and its
        // closing zero are in. Hue and font go high byte first.
        std::vector<u8> p = {0x03, 0, 0, u8(type), u8(hue >> 8), u8(hue), u8(font >> 8), u8(font)};
        p.insert(p.end(), text.begin(), text.end());
        p.push_back(0);
        // The length counts the whole packet: "hi" gives 8 + 2 + 1 = 11, sent as 00 0B.
        p[1] = u8(p.size() >> 8);
        p[2] = u8(p.size());
        return ToHeard(Run(p, speaker));
    }
    // The 0x1C messages a player's client read since the last look.
    static std::vector<Heard> HeardBy(FakePlayer* p) { return ToHeard(Received(p)); }
    static std::vector<Heard> ToHeard(const std::vector<std::vector<u8>>& packets) {
        std::vector<Heard> out;
        for (const auto& packet : packets) {
            // Other packets are skipped here but have already left the queue, so a later look will
            // not find them.
            if (packet[0] != 0x1C) continue;
            out.push_back({packet[9], Be16(packet, 10), Be16(packet, 12),
                           std::string(reinterpret_cast<const char*>(&packet[44]))});
        }
        return out;
    }
    FakePlayer* Listener(const char* name, int x, int y) {
        FakePlayer* p = Player(name, x, y);
        Connect(p);
        return p;
    }
};

TEST_F(SpeechTest, HueAndFontAreClampedOutsideGodMode) {
    FakePlayer* bo = Listener("Bo", 22, 20);
    struct Case {
        bool godMode;
        int hue, font;
        int heardHue, heardFont;
    };
    // Outside god mode the hues 2 to 1001 are kept and the others become 1001, so both edges are
    // tried from either side: 1 and 2, 1001 and 1002. Each font tried there comes out as 3. In god
    // mode 0 and 2000 pass unchanged, and so do fonts 7 and 1.
    const Case cases[] = {
        {false, 0, 3, 1001, 3},    {false, 1, 3, 1001, 3},    {false, 2, 3, 2, 3},
        {false, 1001, 7, 1001, 3}, {false, 1002, 3, 1001, 3}, {false, 2000, 0, 1001, 3},
        {true, 0, 7, 0, 7},        {true, 2000, 1, 2000, 1},
    };
    for (const Case& c : cases) {
        // Replaces the whole flag word, so god mode from one case does not carry over into the
        // next.
        ann->SetFlagWord(c.godMode ? u32(kPlayerEditing) : 0u);
        Say("hi", 0, c.hue, c.font);
        const auto heard = HeardBy(bo);
        ASSERT_EQ(heard.size(), 1u) << c.hue;
        EXPECT_EQ(heard[0].hue, c.heardHue) << c.hue << " god mode " << c.godMode;
        EXPECT_EQ(heard[0].font, c.heardFont) << c.hue << " god mode " << c.godMode;
        EXPECT_EQ(ann->GetDefaultTextHue(), c.heardHue) << "the hue is kept as the speaker's";
    }
}

TEST_F(SpeechTest, BlankTextsAreDroppedLookingAtTheFirst240Characters) {
    FakePlayer* bo = Listener("Bo", 22, 20);
    struct Case {
        std::string text;
        bool heard;
    };
    // With 239 blanks the x is the 240th character and still counts. With 240 blanks it is the
    // 241st, and the text is dropped as blank although it holds a letter.
    const Case cases[] = {
        {"", false},
        {"   ", false},
        {" \t ", false},
        {"x", true},
        {"  x", true},
        {std::string(239, ' ') + "x", true},
        {std::string(240, ' ') + "x", false},
    };
    for (const Case& c : cases) {
        Say(c.text);
        EXPECT_EQ(HeardBy(bo).size(), c.heard ? 1u : 0u) << "'" << c.text << "'";
    }
}

TEST_F(SpeechTest, EachTypeCarriesItsRange) {
    struct Case {
        const char* name;
        int type;
        int range;  // -1: nobody hears
    };
    const Case cases[] = {
        {"normal", 0, 9},  {"type 3", 3, 9},    {"type 4", 4, 9},  {"emote", 2, 7},
        {"whisper", 8, 1}, {"yell", 9, 18},     {"type 5", 5, -1}, {"system", 6, -1},
        {"type 7", 7, -1}, {"type 10", 10, -1},
    };
    for (const Case& c : cases) {
        // The types that nobody hears are tried on a listener one tile away, so distance cannot be
        // what silences them.
        const int d = c.range < 0 ? 1 : c.range;
        // The inner listener stands east and the outer one south, one tile farther: for a yell at
        // 38, 20 and 20, 39.
        FakePlayer* inside = Listener("In", 20 + d, 20);
        FakePlayer* outside = Listener("Out", 20, 20 + d + 1);
        Say("hello", c.type);
        const auto heard = HeardBy(inside);
        // Stops the test on a wrong count, since heard[0] is read next.
        ASSERT_EQ(heard.size(), c.range < 0 ? 0u : 1u) << c.name;
        if (c.range >= 0) {
            EXPECT_EQ(heard[0].type, c.type) << c.name;
            EXPECT_EQ(heard[0].text, "hello") << c.name;
        }
        EXPECT_TRUE(HeardBy(outside).empty()) << c.name;
        // Both leave the world so the next case is heard by its own pair and not by listeners from
        // an earlier range.
        inside->RemoveFromWorld();
        outside->RemoveFromWorld();
    }
}

TEST_F(SpeechTest, AWallStopsSpeechAndBroadcastNeedsGodMode) {
    // The wall stands between ann at 20, 20 and the listener at 20, 24. Four tiles is well inside
    // normal range, so only the wall can stop the words.
    PlacedItem(20, 22, 0, kWall);
    FakePlayer* behind = Listener("Behind", 20, 24);
    // 40 tiles away, beyond even a yell, so only a broadcast can get here.
    FakePlayer* far = Listener("Far", 60, 60);
    Say("hello");
    EXPECT_TRUE(HeardBy(behind).empty());
    Say("to all", 1);
    EXPECT_TRUE(HeardBy(far).empty()) << "broadcast outside god mode is dropped";
    ann->SetFlagWord(kPlayerEditing);
    Say("to all", 1);
    EXPECT_EQ(HeardBy(far).size(), 1u);
    // Behind was not read after the refused broadcast, so a count of one also shows that the first
    // attempt did not arrive. The wall does not hold back a broadcast.
    EXPECT_EQ(HeardBy(behind).size(), 1u);
}

// A game master in the game-master body speaks as "GM <name>", whether alive and heard in
// range, as a ghost or broadcasting; in another body, or without the role, the plain name.
TEST_F(SpeechTest, AGameMasterInTheGameMasterBodySpeaksAsGm) {
    FakePlayer* bo = Listener("Bo", 22, 20);
    // The name field of the 0x1C messages Bo read.
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& packet : Received(bo))
            if (packet[0] == 0x1C) out.push_back(reinterpret_cast<const char*>(&packet[14]));
        return out;
    };
    // Captures the log across the cases for the check at the end.
    LogCapture log;
    struct Case {
        const char* what;
        u32 flags;
        int body;
        int type;
        const char* name;
    };
    // The prefix needs both the role and body 987: the last two rows take away one of them each
    // and get the plain name. The broadcast row adds god mode because type 1 is dropped without
    // it.
    const Case cases[] = {
        {"game master, game-master body", kPlayerGameMaster, 987, 0, "GM Ann"},
        {"broadcast in god mode", kPlayerGameMaster | kPlayerEditing, 987, 1, "GM Ann"},
        {"yell", kPlayerGameMaster, 987, 9, "GM Ann"},
        {"game master, human body", kPlayerGameMaster, 400, 0, "Ann"},
        {"game-master body, no role", 0, 987, 0, "Ann"},
    };
    for (const Case& c : cases) {
        ann->SetFlagWord(c.flags);
        ann->SetBodyType(c.body);
        Say("hear me", c.type, 946, 3);
        // Comparing the whole list also checks that Bo read exactly one message for each case.
        EXPECT_EQ(names(), std::vector<std::string>{c.name}) << c.what;
    }
    // A packet that could not be built would leave a "not built" line, even where the names came
    // out right.
    for (const LogRecord& entry : log.Entries())
        EXPECT_EQ(entry.message.find("not built"), std::string::npos) << entry.message;
}

TEST_F(SpeechTest, ScriptedObjectsHearNormalSpeechAndYellsUnlessTheSpeakerIsANonCombatant) {
    // Five tiles from ann, inside the range of both normal speech and a yell.
    CItem* nearby = PlacedItem(25, 20, 0);
    // 30 tiles from ann, past the 18 of a yell, so this object stays silent in each case.
    CItem* distant = PlacedItem(20, 50, 0);
    triggers.scripted = {nearby->GetSerial(), distant->GetSerial()};
    struct Case {
        const char* name;
        u32 flags;
        int type;
        std::vector<int> nearbyHeard, distantHeard;
    };
    // Emotes and whispers reach no script. The non-combatant flag silences normal speech for
    // scripts but lets a yell through, so the last two rows differ only in type.
    const Case cases[] = {
        {"normal", 0, 0, {kTriggerSpeech}, {}},
        {"emote", 0, 2, {}, {}},
        {"whisper", 0, 8, {}, {}},
        {"yell", 0, 9, {kTriggerSpeech}, {}},
        {"non-combatant speaking", kPlayerNonCombatant, 0, {}, {}},
        {"non-combatant yelling", kPlayerNonCombatant, 9, {kTriggerSpeech}, {}},
    };
    for (const Case& c : cases) {
        // Calls pile up in the recorder, so without this a case would also count those of the
        // cases before it.
        triggers.calls.clear();
        ann->SetFlagWord(c.flags);
        Say("open sesame", c.type);
        EXPECT_EQ(triggers.TriggersFor(nearby->GetSerial()), c.nearbyHeard) << c.name;
        EXPECT_EQ(triggers.TriggersFor(distant->GetSerial()), c.distantHeard) << c.name;
        // Whatever was recorded must carry the spoken text and name the speaker, not the listener.
        // Where no call is expected the loop has nothing to check.
        for (const auto& call : triggers.calls) {
            EXPECT_STREQ(call.args.text, "open sesame") << c.name;
            EXPECT_EQ(call.args.serial, ann->GetSerial()) << c.name;
        }
    }
}

// A scripted listener hears said speech within nine tiles and a yell within eighteen, however the
// map's cells of eight tiles fall around the speaker; whispers and emotes reach no script. Each
// speaker has listeners at the limit (east, and diagonally to the south-west) and one tile past
// it (east and west): past the limit in the limit's own cell, or across a cell's edge from it.
TEST_F(SpeechTest, AScriptedListenerHearsWithinTheSpeechsReachWhereverTheCellsEdgesFall) {
    struct Case {
        const char* name;
        int type;
        int speakerX;
        int reach;  // how far the words carry: the listeners stand at it and one tile past it
        bool scriptsHear;
    };
    // Cells begin at multiples of eight: 16, 24, 32, 40. The speaker's column moves so that the
    // limit falls once inside a cell and once on its last tile, which would expose a search that
    // accepts or drops whole cells without measuring the distance. The whispered and emoted rows
    // have listeners at the reach of the type, so their silence comes from the type itself.
    const Case cases[] = {
        // At x 16 the limits (25, 7) share their cells with the tiles past them (26, 6).
        {"said, from a cell's west edge", 0, 16, 9, true},
        // At x 22 the limit east (31) ends a cell, the tile past it (32) begins the next.
        {"said, the limit at a cell's edge", 0, 22, 9, true},
        {"said, from a cell's east edge", 0, 23, 9, true},
        {"type 3 is said", 3, 20, 9, true},
        // At x 23 the limits (41, 5) share their cells with the tiles past them (42, 4).
        {"yelled, from a cell's east edge", 9, 23, 18, true},
        // At x 21 the limit east (39) ends a cell, the tile past it (40) begins the next.
        {"yelled, the limit at a cell's edge", 9, 21, 18, true},
        {"whispered", 8, 20, 1, false},
        {"emoted", 2, 20, 7, false},
    };
    // Ten rows below ann, who is not the speaker in this test.
    constexpr int kY = 30;
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int x = c.speakerX, d = c.reach;
        CItem* atLimit = PlacedItem(x + d, kY, 0);
        // Distance is the larger of the two axis differences, so d tiles on both axes is still d.
        // For the speaker at x 22 the four listeners stand at x 31, 13, 32 and 12.
        CItem* diagonal = PlacedItem(x - d, kY + d, 0);
        CItem* pastEast = PlacedItem(x + d + 1, kY, 0);
        CItem* pastWest = PlacedItem(x - d - 1, kY, 0);
        for (CItem* listener : {atLimit, diagonal, pastEast, pastWest})
            triggers.scripted.insert(listener->GetSerial());
        FakePlayer* speaker = Listener(("Speaker" + std::to_string(row++)).c_str(), x, kY);
        // Emptied after the listeners and speaker are placed, so only what the speech sets off is
        // counted.
        triggers.calls.clear();
        Say("open sesame", c.type, 946, 3, speaker);
        const std::vector<int> silent;
        const std::vector<int> heard = c.scriptsHear ? std::vector<int>{kTriggerSpeech} : silent;
        EXPECT_EQ(triggers.TriggersFor(atLimit->GetSerial()), heard);
        EXPECT_EQ(triggers.TriggersFor(diagonal->GetSerial()), heard);
        EXPECT_EQ(triggers.TriggersFor(pastEast->GetSerial()), silent);
        EXPECT_EQ(triggers.TriggersFor(pastWest->GetSerial()), silent);
        speaker->RemoveFromWorld();
        // The listeners are deleted, since one left behind could stand within reach of the next
        // case's speaker.
        for (CItem* listener : {atLimit, diagonal, pastEast, pastWest})
            listener->DeleteSelf();
    }
}

TEST_F(SpeechTest, ASquelchedPlayerIsToldSoAndNobodyHears) {
    FakePlayer* bo = Listener("Bo", 22, 20);
    ann->SetMobFlag(kMobSquelched, true);
    // Holds what ann's own client read, which is the notice and not an echo of her words.
    const auto told = Say("hello");
    EXPECT_TRUE(HeardBy(bo).empty());
    ASSERT_EQ(told.size(), 1u);
    // The notice arrives as type 6, a type that players' own speech cannot use: typed in, it is
    // heard by nobody.
    EXPECT_EQ(told[0].type, 6);
    EXPECT_EQ(told[0].hue, 946);
    EXPECT_EQ(told[0].font, 3);
    EXPECT_EQ(told[0].text, "You can not say anything, you have been squelched.");
}

TEST_F(SpeechTest, CounselorCommandsAreNotSpokenAndCounselorSpeechIsLogged) {
    FakePlayer* bo = Listener("Bo", 22, 20);
    ann->SetFlagWord(kPlayerCounselor);
    LogCapture log;
    // A leading . or = marks a counselor's command, which Bo does not hear.
    Say(".next");
    Say("=x");
    EXPECT_TRUE(HeardBy(bo).empty());
    Say("hello");
    EXPECT_EQ(HeardBy(bo).size(), 1u);
    const auto lines = log.FromSource("misc");
    // The two commands are logged as well, a line each, so the spoken text is the third.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].severity, "counselortext");
    EXPECT_EQ(lines[2].message, "hello");
}

TEST_F(SpeechTest, AHiddenLivingSpeakerGetsTheUninvisMessage) {
    ann->SetHidden(true);
    Say("boo");
    // The trigger goes to the speaker herself. The check stops the test if it is missing, because
    // calls[0] is read next.
    ASSERT_EQ(triggers.TriggersFor(ann->GetSerial()), std::vector<int>{kTriggerMessage});
    EXPECT_STREQ(triggers.calls[0].args.text, "uninvis");
    EXPECT_EQ(triggers.calls[0].args.serial, ann->GetSerial());
}

// Needs no world or connections, because whether the listener sees the ghost is handed in as an
// argument.
TEST(GhostHearing, TheMatrixOfSightGodModeFlagsAndGhosts) {
    using H = GhostHearing;
    struct Case {
        const char* name;
        u32 speakerFlags;
        bool listenerGhost;
        u32 listenerFlags;
        bool sees;
        H heard;
    };
    // God mode and counselors hear clearly even unseen; for the others being unseen means hearing
    // nothing. A seen ghost listener hears clearly whatever the speaker's flags. For the living,
    // the speaker's kPlayerGhostHeard decides whether anything is heard, and kPlayerHearsGhosts on
    // the listener only turns garbled into clear: alone it gives nothing.
    const Case cases[] = {
        {"living listener", 0, false, 0, true, H::kNothing},
        {"ghost listener", 0, true, 0, true, H::kClear},
        {"living listener, hears ghosts", 0, false, kPlayerHearsGhosts, true, H::kNothing},
        {"living listener, heard ghost", kPlayerGhostHeard, false, 0, true, H::kGarbled},
        {"hears ghosts, heard ghost", kPlayerGhostHeard, false, kPlayerHearsGhosts, true,
         H::kClear},
        {"ghost listener, heard ghost", kPlayerGhostHeard, true, 0, true, H::kClear},
        {"god mode", 0, false, kPlayerEditing, true, H::kClear},
        {"counselor", 0, false, kPlayerCounselor, true, H::kClear},
        {"unseen ghost listener", 0, true, 0, false, H::kNothing},
        {"unseen, heard ghost", kPlayerGhostHeard, false, kPlayerHearsGhosts, false, H::kNothing},
        {"unseen god mode", 0, false, kPlayerEditing, false, H::kClear},
        {"unseen counselor", 0, false, kPlayerCounselor, false, H::kClear},
    };
    for (const Case& c : cases) {
        // Fresh players for each case, so no body or flag carries over.
        FakePlayer speaker("Ghost");
        speaker.SetBodyType(kGhostBodies[0]);
        speaker.SetFlagWord(c.speakerFlags);
        FakePlayer listener("Listener");
        listener.SetBodyType(c.listenerGhost ? kGhostBodies[1] : 400);
        listener.SetFlagWord(c.listenerFlags);
        EXPECT_EQ(HowListenerHearsGhost(speaker, listener, c.sees), c.heard) << c.name;
    }
}

TEST_F(SpeechTest, AGhostIsHeardClearGarbledOrNotAtAllAndTheGarblingFollowsTheSeed) {
    ann->SetBodyType(kGhostBodies[0]);
    ann->SetFlagWord(kPlayerGhostHeard);
    FakePlayer* ghost = Listener("Ghost", 21, 20);
    ghost->SetBodyType(kGhostBodies[1]);
    FakePlayer* living = Listener("Living", 22, 20);
    FakePlayer* medium = Listener("Medium", 23, 20);
    medium->SetFlagWord(kPlayerHearsGhosts);
    PlacedItem(20, 22, 0, kWall);
    FakePlayer* hidden = Listener("Behind", 20, 24);
    // In line with the wall and one tile farther than the hidden listener, so god mode is what
    // lets this one hear.
    FakePlayer* god = Listener("God", 20, 25);
    god->SetFlagWord(kPlayerEditing);

    auto garbledOnce = [&](u32 seed) {
        // Seeded directly before speaking, so that two calls with the same seed start from the
        // same random state.
        platform::SeedRandom(seed);
        Say("hello world");
        EXPECT_EQ(HeardBy(ghost)[0].text, "hello world");
        EXPECT_EQ(HeardBy(medium)[0].text, "hello world");
        EXPECT_EQ(HeardBy(god)[0].text, "hello world") << "god mode hears through walls";
        EXPECT_TRUE(HeardBy(hidden).empty()) << "unseen";
        const auto heard = HeardBy(living);
        // EXPECT is used because ASSERT returns without a value and cannot stand in a lambda that
        // returns one. An empty answer then fails the length check outside.
        EXPECT_EQ(heard.size(), 1u);
        return heard.empty() ? std::string() : heard[0].text;
    };
    const std::string first = garbledOnce(11);
    // Garbling keeps the length, one letter for each character: "hello world" has 11, with its
    // blank at index 5.
    ASSERT_EQ(first.size(), 11u);
    for (size_t i = 0; i < first.size(); ++i) {
        if (i == 5) {
            EXPECT_EQ(first[i], ' ') << "blanks stay";
        } else {
            EXPECT_TRUE(first[i] == 'O' || first[i] == 'o') << first;
        }
    }
    // Guards against a garbling that gives the same letter throughout, which the loop above would
    // accept.
    EXPECT_NE(first.find('O'), std::string::npos) << "both letters occur: " << first;
    EXPECT_NE(first.find('o'), std::string::npos) << "both letters occur: " << first;
    EXPECT_EQ(garbledOnce(11), first) << "the same seed garbles the same way";

    // Type 2 is an emote. The ghost listener heard each normal utterance, so the type is what
    // drops this one.
    Say("hi", 2);
    EXPECT_TRUE(HeardBy(ghost).empty()) << "ghosts cannot emote";
    // Removes only the flag; the speaker keeps the ghost body, so the ghost rules still apply.
    ann->SetFlagWord(0);
    Say("hello");
    EXPECT_TRUE(HeardBy(living).empty()) << "without the flag the living hear nothing";
    EXPECT_EQ(HeardBy(ghost).size(), 1u);
}

}  // namespace
