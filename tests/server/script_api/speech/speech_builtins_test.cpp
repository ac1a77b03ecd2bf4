// Speech from compiled scripts, as the players' clients read it: who hears overhead speech,
// private speech and system messages, in which form, and the pronouns of a mobile.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/packet_reader.h"
#include "server/net/speech/speech.h"
#include "server/rules/convo/convo_expansion.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/mobiles/npc.h"
#include "server/world/time/timed_callbacks.h"
#include "tests/server/net/packet_test_support.h"
#include "tests/server/script_api/builtin_script_fixture.h"

namespace {

// A heard line: the packet id, the speaker serial, the message type, the hue and the text.
struct Heard {
    u8 id;
    u32 speaker;
    int type, hue;
    std::string text;
    // Compares all five fields, so comparing two lists also checks the order of the lines and that
    // none is missing or extra.
    bool operator==(const Heard&) const = default;
};
// Lets a failed comparison print readable lines. The id is cast to int because a u8 would print as
// a character, and the stream goes back to decimal so that serials and hues are not shown in hex.
std::ostream& operator<<(std::ostream& o, const Heard& h) {
    return o << std::hex << int(h.id) << std::dec << " from " << h.speaker << " type " << h.type
             << " hue " << h.hue << " '" << h.text << "'";
}

class SpeechBuiltins : public BuiltinScriptTest {
protected:
    // The 0x1C and 0xAE lines a player read since the last look (wide text narrowed).
    static std::vector<Heard> HeardBy(CPlayer* p) {
        // Other packets are skipped, so what a client is sent about objects appearing or moving
        // does not disturb the expected lists.
        std::vector<Heard> out;
        for (const auto& packet : Received(p)) {
            if (packet[0] == 0x1C) {
                // Both packets share this start: the id, a two-byte length, the speaker's serial
                // at 3, the message type at 9 and the hue at 10.
                out.push_back({0x1C, Be32(packet, 3), packet[9], Be16(packet, 10), TextOf(packet)});
            } else if (packet[0] == 0xAE) {
                std::string text;
                // Wide text starts at byte 48, two bytes a character with the high byte first, and
                // ends at a zero pair or where no full pair is left. Keeping just the low byte
                // turns 00 77 into 'w', which is enough for the plain ASCII used in these tests.
                for (size_t i = 48; i + 1 < packet.size() && (packet[i] | packet[i + 1]); i += 2)
                    text += char(packet[i + 1]);
                out.push_back({0xAE, Be32(packet, 3), packet[9], Be16(packet, 10), text});
            }
        }
        return out;
    }
};

TEST_F(SpeechBuiltins, WhoHearsWhatAndInWhichForm) {
    Compile({{"talker", R"(
trigger use {
    obj who = user;
    obj pack = getObjVar(this, "pack");
    bark(this, "overhead");
    bark(pack, "from the pack");
    bark(this, L"wide");
    bark(pack, L"wide pack");
    ebark(this, "emote");
    barkTo(this, who, "to you");
    barkTo(this, who, L"wide to you");
    ebarkTo(this, who, "emote to you");
    barkToHued(this, who, 33, "hued");
    barkToHued(this, who, 34, L"hued wide");
    systemMessage(who, "system");
    systemMessageHued(who, 35, "system hued");
    int sent = textMessage(who, "plain", 36, 3, 2);
    int super = superBark(this, "super", 37, 3, 1);
    setObjVar(this, "sent", sent + super);
    int none = textMessage(this, "to an item", 36, 3, 2);
    setObjVar(this, "none", none);
    return 1;
}
)"}});
    // Ann and Bo stand one tile either side of the talker, so distance cannot explain a line that
    // one of them hears and the other does not.
    FakePlayer* ann = Player("Ann", 20, 20);
    FakePlayer* bo = Player("Bo", 22, 20);
    CItem* talker = Scripted("talker", 21, 20);
    CItem* pack = NewItem(kBag);
    ASSERT_TRUE(pack->EquipOn(ann, 21));
    // The item lies in a bag that Ann wears, so its speech has an owner to go to instead of a
    // place on the ground.
    CItem* inPack = NewItem();
    ASSERT_TRUE(inPack->AddToContainer(pack, Location(1, 1, 0)));
    ObjVars::Set(talker->ScriptAttachments(), "pack", kTypeObject,
                 ScriptListValue::Int(static_cast<s32>(inPack->GetSerial())));
    // Empties what both players were sent while the scene was built, so the lists below start with
    // the script's first call.
    Received(ann);
    Received(bo);
    Use(talker, ann->GetSerial());
    const u32 t = talker->GetSerial();
    // One entry for each speaking call that reaches Ann, in script order. Speech from the pack
    // comes to her as a system message: speaker 0xFFFFFFFF and type 6, not the item's serial and
    // type 0. Calls that name no hue come out in 946.
    const std::vector<Heard> ann_ = {
        {0x1C, t, 0, 946, "overhead"},
        {0x1C, 0xFFFFFFFF, 6, 946, "from the pack"},
        {0xAE, t, 0, 946, "wide"},
        {0xAE, 0xFFFFFFFF, 6, 946, "wide pack"},
        {0x1C, t, 7, 946, "emote"},
        {0x1C, t, 0, 946, "to you"},
        {0xAE, t, 0, 946, "wide to you"},
        {0x1C, t, 7, 946, "emote to you"},
        {0x1C, t, 0, 33, "hued"},
        {0xAE, t, 0, 34, "hued wide"},
        {0x1C, 0xFFFFFFFF, 6, 946, "system"},
        {0x1C, 0xFFFFFFFF, 6, 35, "system hued"},
        {0x1C, 0xFFFFFFFF, 2, 36, "plain"},
        {0x1C, t, 1, 37, "super"},
    };
    EXPECT_EQ(HeardBy(ann), ann_);
    // Bo gets the four lines spoken aloud by the talker on the ground. Nothing from the pack, and
    // nothing addressed to Ann, may show up here.
    const std::vector<Heard> bo_ = {
        {0x1C, t, 0, 946, "overhead"},
        {0xAE, t, 0, 946, "wide"},
        {0x1C, t, 7, 946, "emote"},
        {0x1C, t, 1, 37, "super"},
    };
    EXPECT_EQ(HeardBy(bo), bo_);
    // textMessage and superBark return 1 each, and the script stores their sum.
    EXPECT_EQ(VarInt(talker, "sent"), 2);
    // An item cannot read a message, so the call returns 0 and the script goes on to store it.
    EXPECT_EQ(VarInt(talker, "none"), 0);
}

// A mobile speaks its narrow bark, ebark and barkTo in its own text hue; the narrow ebarkTo
// and every UTF-16 form are in the system hue, as from an item.
TEST_F(SpeechBuiltins, AMobileSpeaksInItsOwnHueOnlyInItsNarrowBarkEbarkAndBarkTo) {
    Compile({{"prompter", R"(
trigger use {
    obj m = getObjVar(this, "speaker");
    bark(m, "bark");
    bark(m, L"wide bark");
    ebark(m, "ebark");
    ebark(m, L"wide ebark");
    barkTo(m, user, "barkTo");
    barkTo(m, user, L"wide barkTo");
    ebarkTo(m, user, "ebarkTo");
    ebarkTo(m, user, L"wide ebarkTo");
    return 1;
}
)"}});
    FakePlayer* ann = Player("Ann", 20, 20);
    CNPC* npc = PlacedNpc(21, 20);
    // 90 differs from the system hue 946, so each line shows which of the two hues was used.
    npc->SetDefaultTextHue(90);
    // The script sits on an item and makes the NPC speak through a variable, so the serial and hue
    // in the packets must come from the object passed to the call, not from the script's owner.
    CItem* prompter = Scripted("prompter", 22, 20);
    ObjVars::Set(prompter->ScriptAttachments(), "speaker", kTypeObject,
                 ScriptListValue::Int(static_cast<s32>(npc->GetSerial())));
    Received(ann);
    Use(prompter, ann->GetSerial());
    const u32 n = npc->GetSerial();
    // Narrow and wide forms alternate. Of the narrow ones, ebarkTo alone has 946, although ebark,
    // with the same type 7, has 90.
    const std::vector<Heard> heard = {
        {0x1C, n, 0, 90, "bark"},          {0xAE, n, 0, 946, "wide bark"},
        {0x1C, n, 7, 90, "ebark"},         {0xAE, n, 7, 946, "wide ebark"},
        {0x1C, n, 0, 90, "barkTo"},        {0xAE, n, 0, 946, "wide barkTo"},
        {0x1C, n, 7, 946, "ebarkTo"},      {0xAE, n, 7, 946, "wide ebarkTo"},
    };
    EXPECT_EQ(HeardBy(ann), heard);
}

// A player's wide speech reaches the scripted objects near it as its typed speech does: the
// door's speech handler answers both. A wide bark of an item (not a player) wakes no handler.
TEST_F(SpeechBuiltins, AHearHandlerAnswersAPlayersWideSpeechAsItsTypedSpeech) {
    Compile({{"door", R"(
trigger speech("*sesame*") {
    bark(this, "the door opens for " + arg);
    return 1;
}
)"},
             {"voice", R"(
trigger use {
    bark(user, L"open sesame");
    bark(this, L"sesame, from a stone");
    return 1;
}
)"}});
    FakePlayer* ann = Player("Ann", 20, 20);
    CItem* door = Scripted("door", 22, 20);
    CItem* voice = Scripted("voice", 21, 21);
    Received(ann);
    Use(voice, ann->GetSerial());
    const u32 a = ann->GetSerial(), d = door->GetSerial(), v = voice->GetSerial();
    // The door's line stands between the other two because its handler runs inside the first bark,
    // before the script reaches the second. The stone's words also match "*sesame*", so a second
    // door line would mean that an item's bark had woken the handler.
    const std::vector<Heard> wide = {
        {0xAE, a, 0, 946, "open sesame"},
        {0x1C, d, 0, 946, "the door opens for open sesame"},
        {0xAE, v, 0, 946, "sesame, from a stone"},
    };
    EXPECT_EQ(HeardBy(ann), wide);

    // The same words typed (0x03) get the same answer.
    std::vector<u8> typed = {0x03, 0, 0, 0, 0x03, 0xB2, 0, 3};
    for (char ch : std::string("open sesame"))
        typed.push_back(static_cast<u8>(ch));
    typed.push_back(0);
    // The length can be filled in only once the text and its closing zero are there: 8 + 11 + 1 =
    // 20 bytes. The high byte at index 1 stays 0, as the total is below 256.
    typed[2] = static_cast<u8>(typed.size());
    // Reading starts at 3, past the id and the two length bytes.
    PacketReader reader(typed.data(), typed.size(), 3);
    HandleSpeech(*ann, reader);
    const std::vector<Heard> said = HeardBy(ann);
    // Ann reads her own line and then the door's. The count is asserted first because said[1] must
    // exist before it is compared.
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[1], (Heard{0x1C, d, 0, 946, "the door opens for open sesame"}));
}

TEST_F(SpeechBuiltins, ActionBarkLeavesTheActorOutOfTheOthersText) {
    Compile({{"actor", R"(
trigger use {
    actionBark(user, 40, "You bow.", "Ann bows.");
    return 1;
}
)"}});
    FakePlayer* ann = Player("Ann", 20, 20);
    FakePlayer* bo = Player("Bo", 22, 20);
    FakePlayer* far = Player("Cy", 60, 60);
    CItem* actor = Scripted("actor", 21, 20);
    Use(actor, ann->GetSerial());
    const u32 a = ann->GetSerial();
    // Both texts carry Ann as the speaker, though the script runs on the item: she reads the first
    // text and those near her read the second.
    EXPECT_EQ(HeardBy(ann), (std::vector<Heard>{{0x1C, a, 0, 40, "You bow."}}));
    EXPECT_EQ(HeardBy(bo), (std::vector<Heard>{{0x1C, a, 0, 40, "Ann bows."}}));
    // Cy stands 40 tiles away on both axes, out of hearing.
    EXPECT_EQ(HeardBy(far), std::vector<Heard>{});
    // Ann is left out of the second text, and that must not last: she has to end on the same tile
    // and still be in the world.
    EXPECT_EQ(ann->GetLocation(), Location(20, 20, 0)) << "put back where it stood";
    EXPECT_FALSE(ann->IsDetached());
}

TEST_F(SpeechBuiltins, PronounsFollowTheBody) {
    Compile({{"pronouns", R"(
trigger use {
    obj m = user;
    string s = getHeShe(m) + " " + getHimHer(m) + " " + getHisHer(m);
    setObjVar(this, "s", s);
    setObjVar(this, "sex", getSex(m));
    setObjVar(this, "same", sameSex(m, this));
    return 1;
}
)"}});
    struct Case {
        int body;  // 0: no mobile
        const char* words;
        int sex, sameAsNothing;
    };
    // The script compares the mobile with the probe itself, an item. The results fit an item
    // counting as sex 0: body 400 is the same, while 401 (sex 1) and 50 (sex 2) are not. Without a
    // mobile the words and the sex are those of body 400.
    const Case cases[] = {{400, "he him his", 0, 1},
                          {401, "she her her", 1, 0},
                          {50, "it it its", 2, 0},
                          {0, "he him his", 0, 1}};
    for (const Case& c : cases) {
        CItem* probe = Scripted("pronouns");
        u32 serial = 0;
        if (c.body) {
            auto* m = new CNPC;
            m->SetBodyType(c.body);
            m->PlaceInWorld(Location(12, 12, 0));
            serial = m->GetSerial();
        }
        // With body 0 the serial stays 0, so the script runs with no user object.
        Use(probe, serial);
        const CStr* words = ObjVars::GetString(probe->ScriptAttachments(), "s");
        // Ends the test if the script stopped before storing its words, since the next line reads
        // through the pointer.
        ASSERT_NE(words, nullptr);
        EXPECT_STREQ(words->CText(), c.words) << c.body;
        EXPECT_EQ(VarInt(probe, "sex"), c.sex) << c.body;
        EXPECT_EQ(VarInt(probe, "same"), c.sameAsNothing) << c.body;
        // Clears the probe and the mobile, so the next case starts in an empty world.
        DeleteAllObjects();
    }
}

}  // namespace

namespace {

// The timed callback of object speech (action 7) speaks as bark does: overhead from an item on
// the ground, to its owner alone from an item in a pack.
TEST_F(SpeechBuiltins, TheSpeechCallbackSpeaksAsBarkDoes) {
    FakePlayer* ann = Player("Ann", 20, 20);
    FakePlayer* bo = Player("Bo", 22, 20);
    CItem* bell = PlacedItem(21, 20, 0);
    CItem* pack = NewItem(kBag);
    ASSERT_TRUE(pack->EquipOn(ann, 21));
    CItem* note = NewItem();
    ASSERT_TRUE(note->AddToContainer(pack, Location(1, 1, 0)));
    // Action 7 is also what the conversation replies are scheduled with. The bell lies on the
    // ground and the note in Ann's bag, so one run covers both ways of speaking.
    ASSERT_NE(ScheduleCallback(0, bell->GetSerial(), 7, 0, "Dong!"), nullptr);
    ASSERT_NE(ScheduleCallback(0, note->GetSerial(), 7, 0, "Read me"), nullptr);
    Received(ann);
    Received(bo);
    RunAllCallbacks();
    const u32 b = bell->GetSerial();
    std::vector<Heard> annHeard = HeardBy(ann);
    // Sorted by text, so the test does not depend on which of the two callbacks runs first:
    // "Dong!" comes before "Read me".
    std::sort(annHeard.begin(), annHeard.end(),
              [](const Heard& x, const Heard& y) { return x.text < y.text; });
    EXPECT_EQ(annHeard, (std::vector<Heard>{{0x1C, b, 0, 946, "Dong!"},
                                            {0x1C, 0xFFFFFFFF, 6, 946, "Read me"}}));
    // Bo hears the bell but not the note, which speaks to its owner alone.
    EXPECT_EQ(HeardBy(bo), (std::vector<Heard>{{0x1C, b, 0, 946, "Dong!"}}));
}

// A "[word]" in an NPC's reply is answered by the text the "convo" script's handler gives
// setConvoRet; a handler that gives nothing leaves the word out.
TEST_F(SpeechBuiltins, TheConvoScriptFillsTheBracketedWordOfAReply) {
    Compile({{"convo", R"(
trigger convofunc("weather") {
    setConvoRet("fair, " + arg);
    return 1;
}
trigger convofunc("secret") {
    return 1;
}
)"}});
    auto* npc = new CNPC;
    npc->SetBodyType(401);
    npc->PlaceInWorld(Location(12, 12, 0));
    FakePlayer* ann = Player("Ann", 13, 12);
    // The handler named by the bracketed word gets "traveller" as its arg and returns "fair,
    // traveller". That replaces "[weather]", brackets included, and the full stop after it stays.
    EXPECT_EQ(
        ExpandConvoReply("The weather is [weather].", npc, ann, nullptr, "traveller", "weather"),
        "The weather is fair, traveller.");
    // The secret handler runs but never calls setConvoRet, so "[secret]" becomes nothing and the
    // text on both sides closes up with its single space.
    EXPECT_EQ(ExpandConvoReply("I know [secret]nothing.", npc, ann, nullptr, "", "secret"),
              "I know nothing.");
}

}  // namespace
