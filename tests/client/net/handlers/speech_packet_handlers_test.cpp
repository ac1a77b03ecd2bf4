/*
 * Feeds text packets (0x1C) and prompts (0x9A) to the dispatcher and checks the three places a
 * text can end up: the journal, the barks over its speaker and the system lines at the bottom of
 * the view. The type and the speaker's serial choose among them, and the ignore list, the death
 * fade and the word filter can hold a text back or change it. Word lists, journal, fade step and
 * pending prompt are shared by the whole client, so the tests set them up and clear them again.
 */
#include "client/net/handlers/speech_packet_handlers.h"

#include <gtest/gtest.h>

#include "client/data/client_settings.h"
#include "client/data/text/client_word_lists.h"
#include "client/render/dirty_rects.h"
#include "tests/client/net/input/speech_fixture.h"
#include "tests/client/world/journal/journal_lines.h"
#include "tests/doubles/client/fixed_word_lists.h"

namespace {

// The serial of a text that has no speaker.
constexpr u32 kNone = 0xFFFFFFFFu;
constexpr u32 kSpeaker = 0x77;

// 0x1C: serial, graphic, type, hue, font, 30-byte name, text (with its zero unless cut).
Bytes TextPacket(u32 serial, u8 type, const std::string& name, const std::string& text,
                 bool terminated = true, u16 hue = 0x21, u16 font = 3) {
    Bytes body;
    PutLong(body, serial);
    PutShort(body, 0x190);
    body.push_back(type);
    PutShort(body, hue);
    PutShort(body, font);
    PutText(body, name, 30);
    body.insert(body.end(), text.begin(), text.end());
    // Leaving out the zero makes the text end with the packet, whose length bytes still fit what
    // was sent.
    if (terminated) body.push_back(0);
    return ServerPacket(0x1C, body, true);
}

// The world has a player and one mobile that speaks. The word lists are a fake whose ignored
// serials and filtered words a test fills in before it sends anything.
class SpeechPacketHandlersTest : public SpeechFixture {
protected:
    SpeechPacketHandlersTest() {
        oldLists_ = SetClientWordLists(&lists);
        PlayerAt(20, 20, 0);
        speaker = Mobile(kSpeaker, 400, 21, 20);
        DeathFadeStep = 0;
    }
    // The lists are a member of this fixture, so the client must be given back its old ones before
    // they are destroyed.
    ~SpeechPacketHandlersTest() override {
        SetClientWordLists(oldLists_);
        DeathFadeStep = 0;
        DropSystemLines();
    }
    // Skips the framer and hands over one complete packet, so each call is handled at once and on
    // its own.
    void Dispatch(const Bytes& p) { net.link.Dispatcher().Dispatch(p.data(), p.size()); }
    std::vector<std::string> Barks(const CClientObject* o) const {
        std::vector<std::string> out;
        for (const OverheadText* b = o->firstBark; b; b = b->older)
            out.push_back(b->text);
        return out;
    }

    FixedWordLists lists;
    CClientMobile* speaker = nullptr;

private:
    const ClientWordLists* oldLists_ = nullptr;
};

TEST_F(SpeechPacketHandlersTest, EveryTextType) {
    // Type 1 is a system line that still names a known speaker, and type 6 puts "You see" where
    // the name would be. Types 5, 10 and 255 leave no trace. With an unknown serial the text loses
    // even the name the packet carries, though "Guard" is sent each time.
    struct Case {
        u32 serial;
        int type;
        std::vector<std::string> journal;
        std::vector<std::string> barks;  // over the speaker, newest first
        bool systemLine;
    } cases[] = {
        {kNone, 1, {"[System]: hello"}, {}, true},
        {kSpeaker, 1, {"Guard: hello"}, {}, true},
        {kSpeaker, 0, {"Guard: hello"}, {"hello"}, false},
        {kSpeaker, 2, {"Guard: hello"}, {"hello"}, false},
        {kSpeaker, 3, {"Guard: hello"}, {"hello"}, false},
        {kSpeaker, 4, {"Guard: hello"}, {"hello"}, false},
        {kSpeaker, 8, {"Guard: hello"}, {"hello"}, false},
        {kSpeaker, 9, {"Guard: hello"}, {"hello"}, false},
        {kSpeaker, 6, {"You see: hello"}, {"hello"}, false},
        {kSpeaker, 7, {"Guard: hello"}, {"hello"}, false},
        {kSpeaker, 5, {}, {}, false},
        {kSpeaker, 10, {}, {}, false},
        {kSpeaker, 255, {}, {}, false},
        // A speaker the client does not know, or none: a system line of the bare text.
        {0x99, 0, {"hello"}, {}, true},
        {kNone, 6, {"hello"}, {}, true},
        {0x99, 7, {"hello"}, {}, true},
        {kNone, 5, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.serial << " type " << std::dec << c.type);
        Clean();
        // The speaker lives through all cases, so old barks would otherwise be counted in the next
        // one.
        speaker->DeleteBarks();
        DropSystemLines();
        Dispatch(TextPacket(c.serial, u8(c.type), "Guard", "hello"));
        EXPECT_EQ(JournalTexts(), c.journal);
        EXPECT_EQ(Barks(speaker), c.barks);
        // A system line shows at the bottom of the view as the journal has it.
        EXPECT_EQ(SystemLines(), c.systemLine ? std::vector<std::string>{c.journal[0]}
                                              : std::vector<std::string>{});
        // back() needs at least one entry, and some types leave the journal empty. The hue 0x21 is
        // the one TextPacket sends by default.
        if (!c.journal.empty()) {
            EXPECT_EQ(TheJournal().Entries().back().hue, 0x21);
        }
        // Each text's speaker is used once.
        EXPECT_EQ(TheBarkSpeaker().mode, BarkSpeaker::kPlain);
    }
}

TEST_F(SpeechPacketHandlersTest, SpeechAddsUpToThreeAndType7ReplacesThem) {
    // The fourth text pushes out the oldest, so "one" is gone from over the speaker.
    for (const char* t : {"one", "two", "three", "four"})
        Dispatch(TextPacket(kSpeaker, 0, "Guard", t));
    EXPECT_EQ(Barks(speaker), (std::vector<std::string>{"four", "three", "two"}));
    Dispatch(TextPacket(kSpeaker, 7, "Guard", "only"));
    EXPECT_EQ(Barks(speaker), std::vector<std::string>{"only"});
    // The limit is for barks only: the journal keeps all four speeches and the one of type 7.
    EXPECT_EQ(TheJournal().Count(), 5u);
}

// The server names only people in its texts: an item that speaks (the crier's horn) enters
// the journal under its own name, and a speaker with no name at all under none, never as a
// line that opens with ": ".
TEST_F(SpeechPacketHandlersTest, ASpeakerTheServerLeftUnnamedIsNamedByWhatItIs) {
    constexpr u32 kHorn = 0x40000300;
    constexpr int kHornGraphic = 4973;
    // The flag supplies the "a" in front of the name, which is how the journal comes to say "a
    // crier's horn".
    SetStatic(kHornGraphic, 0x4000 /* article "a" */, 12, "crier's horn");
    TheClientWorld().UpdateObject(kHorn, kHornGraphic, 0, 1, 21, 21, 0, 0, 0, 0);
    struct Case {
        u32 serial;
        const char* name;
        const char* journal;
    } const cases[] = {
        {kHorn, "", "a crier's horn: Hear ye!"},
        {kHorn, "Old Horn", "Old Horn: Hear ye!"},
        {kSpeaker, "", "Hear ye!"},
    };
    // A name in the packet wins over the item's own. A nameless mobile has no tile name to fall
    // back on, so its text stands alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.journal);
        Clean();
        Dispatch(TextPacket(c.serial, 0, c.name, "Hear ye!"));
        EXPECT_EQ(JournalTexts(), std::vector<std::string>{c.journal});
        EXPECT_EQ(TheBarkSpeaker().mode, BarkSpeaker::kPlain);
    }
}

TEST_F(SpeechPacketHandlersTest, AnIgnoredSpeakerIsNeitherShownNorJournaled) {
    // The list holds serials, so the name in the packet plays no part.
    lists.ignored = {kSpeaker};
    for (int type : {0, 2, 6, 7, 9}) {
        Dispatch(TextPacket(kSpeaker, u8(type), "Pest", "noise"));
        EXPECT_TRUE(Barks(speaker).empty()) << type;
    }
    EXPECT_EQ(TheJournal().Count(), 0u);
    // System text names the speaker but is never ignored.
    Dispatch(TextPacket(kSpeaker, 1, "Pest", "notice"));
    EXPECT_EQ(JournalTexts(), std::vector<std::string>{"Pest: notice"});
}

TEST_F(SpeechPacketHandlersTest, NothingIsHeardDuringTheDeathFade) {
    // Any text is dropped while the step is not 0, system text as well as speech.
    DeathFadeStep = 1;
    Dispatch(TextPacket(kNone, 1, "", "You died"));
    Dispatch(TextPacket(kSpeaker, 0, "Guard", "hello"));
    EXPECT_EQ(TheJournal().Count(), 0u);
    EXPECT_TRUE(Barks(speaker).empty());
    DeathFadeStep = 0;
    Dispatch(TextPacket(kSpeaker, 0, "Guard", "hello"));
    // One entry and not three: what came during the fade is lost, not kept for later.
    EXPECT_EQ(TheJournal().Count(), 1u);
}

TEST_F(SpeechPacketHandlersTest, TheFilterMasksListedWordsWhenOn) {
    lists.words = {"darn"};
    // Sent while the filter is still off, to show that the list alone masks nothing.
    Dispatch(TextPacket(kSpeaker, 0, "Guard", "oh DARN it"));
    EditClientSettings().options.obscenityFilter = true;
    Dispatch(TextPacket(kSpeaker, 0, "Guard", "oh DARN it"));
    // The list's "darn" also matches DARN, but each symbol comes from the letter as it was sent.
    // Lower-case d (100), a (97), r (114) and n (110) mod 7 give 2, 6, 2, 5, hence #*#& here and
    // &#&@ for the capitals.
    Dispatch(TextPacket(kNone, 1, "", "darn"));
    // D (68), A (65), R (82), N (78) mod 7: 5, 2, 5, 1.
    EXPECT_EQ(JournalTexts(), (std::vector<std::string>{"Guard: oh DARN it", "Guard: oh &#&@ it",
                                                        "[System]: #*#&"}));
}

TEST_F(SpeechPacketHandlersTest, TextsEndAtTheirZeroOrAtThePacketEnd) {
    Dispatch(TextPacket(kNone, 1, "", "no end", false));
    // The length of 10 keeps the zero inside the string; without it the constructor would stop at
    // "cut" and nothing hidden would be sent.
    Bytes embedded = TextPacket(kNone, 1, "", std::string("cut\0hidden", 10));
    Dispatch(embedded);
    // With neither text nor zero the packet ends right after the name. That is still valid and
    // gives an empty line.
    Dispatch(TextPacket(kNone, 1, "", "", false));
    // A name that fills its 30 bytes has no zero and keeps all 30.
    Dispatch(TextPacket(kSpeaker, 0, std::string(30, 'N'), "hi"));
    EXPECT_EQ(JournalTexts(), (std::vector<std::string>{"[System]: no end", "[System]: cut",
                                                        "[System]: ", std::string(30, 'N') + ": hi"}));
    EXPECT_TRUE(net.link.Connection().IsOpen());
}

TEST_F(SpeechPacketHandlersTest, ATextPacketShorterThanItsFieldsIsRefused) {
    Bytes body;
    PutLong(body, kNone);
    PutShort(body, 0);
    body.push_back(1);
    PutShort(body, 0);  // the font and the name are missing
    // The length bytes are right for these 12 bytes, so it is the handler's fields that run out
    // and not the framing: up to the end of the name they take 44.
    Dispatch(ServerPacket(0x1C, body, true));
    EXPECT_EQ(TheJournal().Count(), 0u);
    EXPECT_EQ(net.reports.Lines().size(), 1u);
    // A packet too short for its fields is reported once and costs the connection, unlike a text
    // that merely lacks its zero.
    EXPECT_FALSE(net.link.Connection().IsOpen());
}

TEST_F(SpeechPacketHandlersTest, APromptThenEnterAnswersIt) {
    Bytes body;
    PutLong(body, 0x40000020);
    PutLong(body, 0x55);
    PutLong(body, 3);
    const std::string ask = "Name your price";
    body.insert(body.end(), ask.begin(), ask.end());
    body.push_back(0);
    Dispatch(ServerPacket(0x9A, body, true));
    EXPECT_TRUE(ThePendingPrompt().pending);
    EXPECT_EQ(TheJournal().Count(), 0u);  // the prompt's own text is not shown
    // The answer is typed through the ordinary speech line, which has to notice the pending prompt
    // and send 0x9A instead of speech.
    CSpeechLine line{&net.link};
    for (char c : std::string("ten"))
        line.OnChar(u8(c));
    // Character 13 is Enter, which sends the line.
    line.OnChar(13);
    const auto sent = Packets();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].id, 0x9A);
    // After the id and two length bytes come the prompt's two numbers, returned as they were, and
    // then a 1. The 3 the server sent in that place is not echoed. The typed text starts at 3 + 12
    // = 15.
    EXPECT_EQ(Bytes(sent[0].bytes.begin() + 3, sent[0].bytes.begin() + 15),
              (Bytes{0x40, 0, 0, 0x20, 0, 0, 0, 0x55, 0, 0, 0, 1}));
    EXPECT_EQ(TextAt(sent[0].bytes, 15), "ten");
    // A prompt without its text is enough; one shorter than its numbers is refused.
    Bytes bare;
    PutLong(bare, 1);
    PutLong(bare, 2);
    PutLong(bare, 0);
    Dispatch(ServerPacket(0x9A, bare, true));
    EXPECT_TRUE(ThePendingPrompt().pending);
    // Reset by hand, so that a prompt still pending below could only come from the short packet.
    ThePendingPrompt() = PendingPrompt{};
    Dispatch(ServerPacket(0x9A, Bytes{0, 0, 0, 1}, true));
    EXPECT_FALSE(ThePendingPrompt().pending);
    // Only the 4-byte packet is reported; the one with its three numbers and no text is not.
    EXPECT_EQ(net.reports.Lines().size(), 1u);
}

}  // namespace
