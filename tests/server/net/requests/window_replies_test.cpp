// Answers to server windows through the framer as the client sends them: each reaches the
// scripts of the object that opened the window as its trigger with its key and parameters;
// the generic gump's switches and texts arrive as two lists; a reply whose counts or lengths
// pass its packet fires nothing. Pet names (a name that is none refused), name requests and
// help requests.
#include "server/net/requests/window_replies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/custr.h"
#include "core/packet_reader.h"
#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_list.h"
#include "server/world/mobiles/mobile_name.h"
#include "server/world/mobiles/npc.h"
#include "server/net/packets/text_packets.h"
#include "server/world/objects/object_manager.h"
#include "tests/server/net/player_world_test.h"
#include "tests/server/world/mobiles/refused_names.h"

namespace {

// A list parameter of a trigger as text: ints as numbers, ustrings quoted.
std::string ListText(const CScriptList* list) {
    std::string out;
    if (!list) return "null";
    for (const CScriptListNode* n = list->Head(); n; n = list->Next(n)) {
        if (!out.empty()) out += " ";
        if (n->tag == kTypeUString) {
            std::string narrow;
            for (const WChar* c = n->value.q->CText(); *c; ++c)
                narrow += static_cast<char>(*c);
            out += "\"" + narrow + "\"";
        } else {
            out += std::to_string(n->value.i);
        }
    }
    return out;
}

// Big-endian UTF-16 of an ASCII text, as hex.
std::string WideHex(const std::string& text) {
    std::vector<u8> bytes;
    for (char c : text) {
        bytes.push_back(0);
        bytes.push_back(static_cast<u8>(c));
    }
    return ToHex(bytes);
}

class WindowRepliesTest : public PlayerWorldTest {
protected:
    void SetUp() override {
        PlayerWorldTest::SetUp();
        ann->SetSerial(g_objectManager.NewSerial());
        ann->loggedIn = true;
        near = PlacedItem(22, 20, 0);
        far = PlacedItem(50, 20, 0);
        // What the generic gump's lists held while the trigger ran.
        triggers.onTrigger = [this](CItem*, int trigger) {
            const TriggerArgs& a = triggers.calls.back().args;
            texts.push_back(a.text ? std::string(" \"") + a.text + "\"" : "");
            if (trigger != kTriggerGenericGump) return;
            lists = ListText(a.listCount > 0 ? a.lists[0] : nullptr) + " | " +
                    ListText(a.listCount > 1 ? a.lists[1] : nullptr);
        };
    }
    // The trigger calls as "serial trigger key [ints] text".
    std::vector<std::string> Calls() {
        std::vector<std::string> out;
        for (size_t i = 0; i < triggers.calls.size(); ++i) {
            const auto& c = triggers.calls[i];
            std::string line = std::to_string(c.trigger) + " key " + std::to_string(c.args.value) +
                               (c.serial == near->GetSerial()  ? " near"
                                : c.serial == far->GetSerial() ? " far"
                                                               : " other");
            line += c.args.serial == ann->GetSerial() ? " by ann" : " by ?";
            for (int v : c.ints) line += " " + std::to_string(v);
            out.push_back(line + texts[i]);
        }
        triggers.calls.clear();
        texts.clear();
        return out;
    }
    std::string S(CItem* item) { return Serial(item->GetSerial()); }

    CItem* near = nullptr;
    CItem* far = nullptr;
    std::string lists;
    std::vector<std::string> texts;  // each trigger's text, taken while it ran
};

TEST_F(WindowRepliesTest, EachReplyReachesItsTriggerWithKeyAndParameters) {
    struct Case {
        const char* name;
        std::string hex;
        std::vector<std::string> calls;
    } cases[] = {
        {"menu choice", "7D " + S(near) + " 00 07 00 02 0F 00 00 21",
         {"36 key 7 near by ann 2 3840 33"}},
        {"menu choice too far", "7D " + S(far) + " 00 07 00 02 0F 00 00 21", {}},
        {"hue choice", "95 " + S(near) + " 00 05 04 4A", {"37 key 5 near by ann 1098"}},
        {"hue choice too far", "95 " + S(far) + " 00 05 04 4A", {}},
        // String query: the text runs to the end of the packet, or to a 0.
        {"string query", "9A 00 00 " + S(far) + " 00 00 00 04 00 00 00 09 68 69",
         {"58 key 4 far by ann 9 \"hi\""}},
        {"string query ended early", "9A 00 00 " + S(far) + " 00 00 00 04 00 00 00 09 68 00 69",
         {"58 key 4 far by ann 9 \"h\""}},
        {"string query without text", "9A 00 00 " + S(far) + " 00 00 00 04 00 00 00 09",
         {"58 key 4 far by ann 9 \"\""}},
        {"string query of a deleted object", "9A 00 00 7F 00 00 01 00 00 00 04 00 00 00 09", {}},
        // Text entry: its own length, which may hold the terminator.
        {"text entry", "AC 00 00 " + S(far) + " 00 03 01 00 03 61 62 00",
         {"58 key 3 far by ann 1 \"ab\""}},
        {"text entry empty", "AC 00 00 " + S(near) + " 00 03 01 00 00",
         {"58 key 3 near by ann 1 \"\""}},
    };
    for (const Case& c : cases) {
        Run(Request(c.hex));
        EXPECT_EQ(Calls(), c.calls) << c.name;
    }
}

TEST_F(WindowRepliesTest, AGenericGumpReplyHandsItsSwitchesAndTextsAsTwoLists) {
    const std::string head = "B1 00 00 " + S(far) + " 00 00 01 F4 00 00 00 02";
    Run(Request(head + " 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(Calls(), std::vector<std::string>{"55 key 500 far by ann 2"});
    EXPECT_EQ(lists, " | ");  // two empty lists

    Run(Request(head + " 00 00 00 02 00 00 00 0B 00 00 00 0C 00 00 00 02 00 01 00 02 " +
                WideHex("hi") + " 00 07 00 00"));
    EXPECT_EQ(Calls(), std::vector<std::string>{"55 key 500 far by ann 2"});
    EXPECT_EQ(lists, "11 12 | 1 \"hi\" 7 \"\"");

    // A text past 239 characters keeps 239; the next field is read after all of it.
    const std::string longText(300, 'x');
    Run(Request(head + " 00 00 00 00 00 00 00 02 00 01 01 2C " + WideHex(longText) + " 00 02 00 01 " +
                WideHex("z")));
    EXPECT_EQ(Calls().size(), 1u);
    EXPECT_EQ(lists, " | 1 \"" + std::string(239, 'x') + "\" 2 \"z\"");
}

// Replies whose counts or lengths pass the end of their packet fire nothing; neither does a
// reply naming no object.
TEST_F(WindowRepliesTest, RepliesThatDoNotFitTheirPacketFireNothing) {
    const std::string head = "B1 00 00 " + S(far) + " 00 00 01 F4 00 00 00 02";
    struct Case {
        const char* name;
        std::string hex;
    } cases[] = {
        {"switch count past the end", head + " 00 00 00 03 00 00 00 01 00 00 00 00"},
        {"switch count huge", head + " FF FF FF FF 00 00 00 00"},
        {"text count past the end", head + " 00 00 00 00 00 00 00 05 00 01 00 00"},
        {"text length past the end", head + " 00 00 00 00 00 00 00 01 00 01 00 09 00 41"},
        {"text count missing", head + " 00 00 00 00"},
        {"gump of no object", "B1 00 00 7F 00 00 02 00 00 01 F4 00 00 00 02 00 00 00 00 00 00 00 00"},
        {"text entry length past the end", "AC 00 00 " + S(far) + " 00 03 01 00 09 61 62"},
        {"text entry cut in its fields", "AC 00 00 " + S(far) + " 00 03"},
        {"string query cut in its fields", "9A 00 00 " + S(far) + " 00 00 00 04 00 00"},
        {"menu choice short", "7D " + S(near) + " 00 07 00 02 0F 00 00 21"},  // framed whole
    };
    for (const Case& c : cases) {
        std::vector<u8> bytes = Request(c.hex);
        // A fixed-length packet cut short is framed with what follows; test the handler's
        // own bound on the variable ones.
        if (bytes[0] == 0x7D) continue;
        PacketReader packet(bytes.data(), bytes.size(), 3);
        CPlayer& player = *ann;
        switch (bytes[0]) {
            case 0xB1: HandleGenericGumpReply(player, packet); break;
            case 0xAC: HandleGumpTextEntry(player, packet); break;
            case 0x9A: HandleTextEntryReply(player, packet); break;
        }
        EXPECT_EQ(Calls(), std::vector<std::string>{}) << c.name;
    }
}

// A string-query answer shorter than its fixed fields is no fault of the connection: the
// reply is ignored (13 bytes or fewer) or answers with an empty text (one cut inside its third
// value, whose missing byte counts as 0), and the packet after it is still served.
TEST_F(WindowRepliesTest, AStringQueryAnswerCutShortKeepsTheConnection) {
    struct Case {
        const char* name;
        std::string hex;
        std::vector<std::string> calls;
    } cases[] = {
        {"only the header", "9A 00 00", {}},
        {"cut in the serial", "9A 00 00 " + S(far).substr(0, 5), {}},
        {"cut in the second value", "9A 00 00 " + S(far) + " 00 00 00", {}},
        {"13 bytes", "9A 00 00 " + S(far) + " 00 00 00 04 00 00", {}},
        {"14 bytes", "9A 00 00 " + S(far) + " 00 00 00 04 00 00 09",
         {"58 key 4 far by ann 2304 \"\""}},
    };
    const std::vector<u8> after = Request("9A 00 00 " + S(near) + " 00 00 00 01 00 00 00 02 6F 6B");
    for (const Case& c : cases) {
        std::vector<u8> bytes = Request(c.hex);
        bytes.insert(bytes.end(), after.begin(), after.end());
        Run(bytes);
        std::vector<std::string> expected = c.calls;
        expected.push_back("58 key 1 near by ann 2 \"ok\"");
        EXPECT_EQ(Calls(), expected) << c.name;
        EXPECT_FALSE(sock->IsMarkedForClosing()) << c.name;
    }
}

TEST_F(WindowRepliesTest, NameRequestAnswersTheNameOfAMobileWithinReach) {
    FakePlayer* bob = Player("Bob", 24, 20);
    bob->SetSerial(g_objectManager.NewSerial());
    FakePlayer* eve = Player("Eve", 60, 20);
    eve->SetSerial(g_objectManager.NewSerial());
    auto answer = [&](u32 serial) {
        const auto got = Run(Request("98 00 00 " + Serial(serial)));
        return got.size() == 1 ? got[0] : std::vector<u8>{};
    };
    std::vector<u8> named = answer(bob->GetSerial());
    ASSERT_EQ(named.size(), kNameAnswerLength);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&named[7])), "Bob");
    std::vector<u8> unnamed = answer(eve->GetSerial());  // too far: an empty name
    ASSERT_EQ(unnamed.size(), kNameAnswerLength);
    EXPECT_EQ(unnamed[7], 0);
    EXPECT_EQ(unnamed[3], u8(eve->GetSerial() >> 24));
}

TEST_F(WindowRepliesTest, OnlyTheOwnerRenamesItsPetAndTheNameIsBounded) {
    auto* pet = new CNPC;
    pet->PlaceInWorld(Location(21, 21, 0));
    pet->SetName("Rex");
    auto rename = [&](FakePlayer* from, const std::string& name) {
        std::vector<u8> bytes = Request("75 " + Serial(pet->GetSerial()));
        bytes.resize(5 + 30, 0);
        std::copy(name.begin(), name.begin() + std::min<size_t>(name.size(), 30), bytes.begin() + 5);
        return Run(bytes, from);
    };
    // Not a pet: nothing.
    EXPECT_TRUE(rename(ann, "Fido").empty());
    EXPECT_STREQ(pet->GetRealName(), "Rex");
    ObjVars::Set(pet->ScriptAttachments(), "isPet", kTypeInt, ScriptListValue::Int(1));
    CScriptList bosses;
    bosses.Append(kTypeObject, ScriptListValue::Int(static_cast<s32>(ann->GetSerial())));
    ObjVars::Set(pet->ScriptAttachments(), "myBoss", kTypeList, ScriptListValue::Ptr(&bosses));
    FakePlayer* bob = Player("Bob", 22, 22);
    Connect(bob);
    bob->SetSerial(g_objectManager.NewSerial());
    EXPECT_TRUE(rename(bob, "Fido").empty());  // another's pet
    EXPECT_STREQ(pet->GetRealName(), "Rex");
    // A name that is none changes nothing and tells nothing; the field keeps 29 bytes, so a
    // name whose bad bytes lie past them is a name.
    for (const RefusedName& r : RefusedNames()) {
        const std::string kept = r.name.substr(0, kMaxPetNameChars);
        const auto told = rename(ann, r.name);
        if (IsShowableName(kept)) {
            EXPECT_EQ(told.size(), 1u) << r.why;
            EXPECT_EQ(pet->GetRealName(), kept) << r.why;
            pet->SetName("Rex");
        } else {
            EXPECT_TRUE(told.empty()) << r.why;
            EXPECT_STREQ(pet->GetRealName(), "Rex") << r.why;
        }
    }
    const auto told = rename(ann, std::string(30, 'N'));  // a full field keeps 29
    EXPECT_EQ(std::string(pet->GetRealName()), std::string(29, 'N'));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&told[0][44])),
              "Pet Rex renamed to " + std::string(29, 'N') + ".");
}

TEST_F(WindowRepliesTest, ANonCombatantIsToldItCannotAskForHelp) {
    ann->SetFlag(kPlayerNonCombatant, true);
    std::vector<u8> bytes = Request("9B 00");
    bytes.resize(258, 0);
    const auto got = Run(bytes);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&got[0][44])),
              "You can not request help, sorry.");
}

}  // namespace
