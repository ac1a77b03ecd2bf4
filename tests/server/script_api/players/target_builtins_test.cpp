// Target cursors, menus, contents and NPC behaviours from compiled scripts: the packets a
// player's client reads, an NPC's answer at once, menu entry parsing, and the thread ending
// on a malformed menu or a trigger that deletes the caller.
#include <gtest/gtest.h>

#include <string>

#include "server/world/mobiles/npc.h"
#include "tests/server/net/packet_test_support.h"
#include "tests/server/script_api/builtin_script_fixture.h"

namespace {

// Runs compiled scripts through their use trigger and checks what comes out: the packets a player
// is sent, or the object variables the scripts leave behind. In this script `kind` picks one
// builtin call, and "after" is then written on the separate item `w`, so a call that ends the
// thread leaves no mark there. The two lower triggers take an answer and store it on whatever
// object carries the script, which is how an NPC's reply is read.
constexpr const char* kAsker = R"(
trigger use {
    obj o = user;
    obj w = getObjVar(this, "w");
    int kind = getObjVar(this, "kind");
    list entries = 100, "Axe", 200;
    list hued = 300, 5, "Red", 400, 6;
    list bad = "Axe", 100;
    list none;
    list preview = 1, 2, 3, 4, 5, 6, 7;
    switch (kind) {
        case 0: targetObj(o, this); break;
        case 1: superTargetLoc(o, this, 1, 99); break;
        case 2: targetLocMulti(o, this, 1, 2, 3, 4); break;
        case 3: targetLocObjList(o, this, 7, 8, 9, preview); break;
        case 4: selectType(o, this, 12, "Where to?", entries); break;
        case 5: selectTypeAndHue(o, this, 13, "Hues", hued); break;
        case 6: selectHue(o, this, 14, 3821); break;
        case 7: selectType(o, this, 12, "Bad", bad); break;
        case 8: selectType(o, this, 12, "Empty", none); break;
        case 9: selectType(this, this, 12, "No player", entries); break;
        case 10: targetobj(o, this); break;
        case 11: supertargetobj(o, this, 0); break;
        case 12: superTargetObj(o, this, 0); break;
        case 13: targetLoc(o, this); break;
        case 14: targetloc(o, this); break;
        case 15: supertargetloc(o, this, 0, 5); break;
        case 16: targetlocmulti(o, this, 1, 2, 3, 4); break;
    }
    setObjVar(w, "after", 1);
    return 1;
}
trigger targetobj {
    setObjVar(this, "got", usedon);
    return 1;
}
trigger targetloc {
    setObjVar(this, "place", place);
    setObjVar(this, "type", objtype);
    return 1;
}
)";

class TargetBuiltins : public BuiltinScriptTest {
protected:
    void SetUp() override {
        BuiltinScriptTest::SetUp();
        Compile({{"asker", kAsker}});
    }
    // Runs case `kind` with the user; answers whether the thread went on.
    bool Ask(int kind, CItem* user, CItem** asker = nullptr) {
        // A new witness for each call, so a mark left by an earlier run cannot pass for this
        // one's.
        CItem* witness = PlacedItem(40, 40, 0);
        CItem* a = Scripted("asker", 21, 21);
        // Both variables must be in place before Use, since the trigger reads them ahead of its
        // switch.
        ObjVars::Set(a->ScriptAttachments(), "kind", kTypeInt, ScriptListValue::Int(kind));
        ObjVars::Set(a->ScriptAttachments(), "w", kTypeObject,
                     ScriptListValue::Int(static_cast<s32>(witness->GetSerial())));
        if (asker) *asker = a;
        // A null user goes in as serial 0. Kind 9 can be run that way because it passes the asker
        // itself where the player belongs.
        Use(a, user ? user->GetSerial() : 0);
        return VarInt(witness, "after") == 1;
    }
};

TEST_F(TargetBuiltins, PlayersGetCursorsAndMenus) {
    FakePlayer* ann = Player("Ann", 20, 20);
    struct Case {
        int kind;
        std::string packet;  // hex with the owner's serial written as SSSSSSSS
        bool goesOn;
    };
    // Numbers go out high byte first. In kind 4 the list 100, "Axe", 200 makes two entries: 00 64
    // with a three-letter text, and 00 C8 with a text of length 0, as no string follows 200. Kind
    // 5 also takes a hue after each type, so 300, 5, "Red" becomes 01 2C 00 05 03 52 65 64. In
    // kind 3 the seven preview numbers give one record of five; 6 and 7 do not fill a second and
    // are dropped. Kinds 7 (a text ahead of its number) and 8 (an empty list) send nothing and end
    // the thread.
    const Case cases[] = {
        {0, "6C 00 SSSSSSSS 00 00 00 00 00 00 00 00 00 00 00 00 00", true},
        {1, "6C 01 SSSSSSSS 01 00 00 00 00 00 00 00 00 00 00 00 00", true},
        {2, "99 01 SSSSSSSS 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 02 00 03 00 04", true},
        {3, "B4 00 1A 01 SSSSSSSS 00 07 00 08 00 09 00 01 00 01 00 02 00 03 00 04 00 05", true},
        {4,
         "7C 00 21 SSSSSSSS 00 0C 09 57 68 65 72 65 20 74 6F 3F 02 00 64 00 00 03 41 78 65 00 "
         "C8 00 00 00",
         true},
        {5, "7C 00 1C SSSSSSSS 00 0D 04 48 75 65 73 02 01 2C 00 05 03 52 65 64 01 90 00 06 00",
         true},
        {6, "95 SSSSSSSS 00 0E 0E ED", true},
        {7, "", false},
        {8, "", false},
    };
    for (const Case& c : cases) {
        CItem* asker = nullptr;
        EXPECT_EQ(Ask(c.kind, ann, &asker), c.goesOn) << c.kind;
        std::string expected = c.packet;
        const size_t at = expected.find("SSSSSSSS");
        if (at != std::string::npos) {
            // Each run makes a new asker, so its serial is known only after Ask and is put into
            // the expected text here, high byte first.
            const u32 s = asker->GetSerial();
            expected.replace(at, 8, ToHex({u8(s >> 24), u8(s >> 16), u8(s >> 8), u8(s)}));
        }
        std::string got;
        // Ann also receives other packets, such as items coming into view, so just the cursor and
        // menu ones are kept. They are joined into one string, so a packet sent twice fails the
        // comparison too.
        for (const auto& p : Received(ann))
            if (p[0] == 0x6C || p[0] == 0x99 || p[0] == 0xB4 || p[0] == 0x7C || p[0] == 0x95)
                got += ToHex(p);
        EXPECT_EQ(got, expected) << c.kind;
    }
    EXPECT_FALSE(Ask(9, nullptr)) << "a menu for no player ends the thread";
    // The other names and forms send what their main forms send.
    for (const auto& [kind, main] :
         {std::pair{10, 0}, {11, 0}, {12, 0}, {13, -1}, {14, -1}, {15, -1}, {16, 2}}) {
        CItem* asker = nullptr;
        Ask(kind, ann, &asker);
        std::vector<std::vector<u8>> got;
        for (auto& p : Received(ann))
            if (p[0] == 0x6C || p[0] == 0x99) got.push_back(p);
        // Stops the test here if nothing came, because the checks below index got[0].
        ASSERT_EQ(got.size(), 1u) << kind;
        EXPECT_EQ(got[0][0], main == 2 ? 0x99 : 0x6C) << kind;
        // `main` is 0 for an object cursor, -1 for a location cursor and 2 for the multi cursor.
        // In a 0x6C packet the second byte tells the first two apart: 0 for an object, 1 for a
        // location.
        if (main != 2) {
            EXPECT_EQ(got[0][1], main == 0 ? 0 : 1) << kind;
        }
        EXPECT_EQ(Be32(got[0], 2), asker->GetSerial()) << kind;
    }
}

// The NPC carries the same script as the asker, so the answer triggers run on it and their
// variables are read from it. What it answers follows from its own variables and not from the
// cursor asked for: kind 0 asks for an object and gets a location, kind 1 asks for a location and
// gets an object.
TEST_F(TargetBuiltins, AnNpcAnswersAtOnceFromItsVariables) {
    auto* npc = new CNPC;
    npc->PlaceInWorld(Location(22, 22, 0));
    ASSERT_EQ(AttachScript(npc, "asker", 0), nullptr);
    // Without variables: targetloc with the unset place and type 0.
    EXPECT_TRUE(Ask(0, npc));
    Location place;
    EXPECT_TRUE(ObjVars::GetLocation(npc->ScriptAttachments(), "place", place));
    EXPECT_TRUE(place.IsUnset());
    EXPECT_EQ(VarInt(npc, "type"), 0);
    // With targetObj: targetobj with it.
    CItem* thing = PlacedItem(23, 23, 0);
    ObjVars::Set(npc->ScriptAttachments(), "targetObj", kTypeObject,
                 ScriptListValue::Int(static_cast<s32>(thing->GetSerial())));
    // The answer has already been given when Use returns, so "got" can be read straight away.
    EXPECT_TRUE(Ask(1, npc));
    u32 got = 0;
    EXPECT_TRUE(ObjVars::GetObject(npc->ScriptAttachments(), "got", got));
    EXPECT_EQ(got, thing->GetSerial());
}

TEST_F(TargetBuiltins, ContentsEquipmentAndBehaviours) {
    Compile({{"lister", R"(
trigger use {
    obj o = user;
    list l = 99;
    getContents(l, o);
    setObjVar(this, "contents", l);
    getEquipment(l, o);
    setObjVar(this, "equipment", l);
    disableBehaviors(o);
    setObjVar(this, "off", areBehaviorsEnabled(o));
    enableBehaviors(o);
    setObjVar(this, "on", areBehaviorsEnabled(o));
    return 1;
}
)"}});
    auto* npc = new CNPC;
    npc->PlaceInWorld(Location(22, 22, 0));
    CItem* sword = NewItem(kSword);
    ASSERT_TRUE(sword->EquipOn(npc, 1));
    CItem* bag = NewItem(kBag);
    ASSERT_TRUE(bag->EquipOn(npc, 21));
    CItem* lister = Scripted("lister", 30, 30);
    Use(lister, npc->GetSerial());
    // Read before the second Use below, which stores into the same variables again.
    const CScriptList* equipment = ObjVars::GetList(lister->ScriptAttachments(), "equipment");
    ASSERT_NE(equipment, nullptr);
    ASSERT_EQ(equipment->Count(), 2);
    EXPECT_EQ(static_cast<u32>(equipment->Head()->value.i), sword->GetSerial()) << "layer order";
    EXPECT_EQ(VarInt(lister, "off"), 1) << "answers 1 after disableBehaviors";
    EXPECT_EQ(VarInt(lister, "on"), 0);
    // Disabling and then enabling leaves no flag set on the NPC.
    EXPECT_EQ(npc->GetNpcFlags(), 0);
    // The second run has the empty bag as its user. The script's list starts as 99, so a count of
    // 0 shows that getContents replaces what the list held instead of adding to it.
    Use(lister, bag->GetSerial());
    EXPECT_EQ(ObjVars::GetList(lister->ScriptAttachments(), "contents")->Count(), 0);
}

}  // namespace

namespace {

// What a mobile holds and faces, fragments, a seance, a guard call and sending an object to
// the players near: each from a compiled script, with an unusable object answering 0.
TEST_F(TargetBuiltins, HoldingsFacingFragmentsAndTheRest) {
    // Several calls appear under two spellings, and both must bind to a builtin. The NPC at x 20
    // is turned to direction 2 and Ann at x 26 to direction 6, on the same row, so each looks
    // toward the other.
    Compile({{"holder", R"(
trigger use {
    obj o = user;
    obj b = getObjVar(this, "b");
    obj ann = getObjVar(this, "ann");
    list l;
    getcontents(l, b);
    setObjVar(this, "contents", numInList(l));
    getequipment(l, o);
    setObjVar(this, "equipment", numInList(l));
    setObjVar(this, "hold", canHold(b, this));
    setObjVar(this, "money", getMoney(o));
    setObjVar(this, "generic", getGeneric(o, 100));
    setObjVar(this, "ac", getAC(o));
    setObjVar(this, "camp", isInCamp(ann));
    setObjVar(this, "moveable", isMoveable(this, o));
    setObjVar(this, "usable", isFreelyUsable(this, o) + isFreelyViewable(this, o));
    setObjVar(this, "ridable", isRidable(o));
    faceHere(o, 2);
    faceHere(ann, 6);
    setObjVar(this, "facesAnn", isFacingPerson(o, ann));
    setObjVar(this, "eachOther", facingEachOther(o, ann));
    addfrag(o, "a");
    addFrag(o, "b");
    addfragment(o, "a");
    addFragment(o, "c");
    removefragment(o, "c");
    removeFragment(o, "a");
    seance(ann, 1);
    sendToNearbyPlayers(this, 1);
    callGuards(o, getLocation(o), 0);
    returnObject(b);
    return 1;
}
)"}});
    FakePlayer* ann = Player("Ann", 26, 20);
    auto* npc = new CNPC;
    npc->SetBodyType(400);
    npc->PlaceInWorld(Location(20, 20, 0));
    CItem* pack = NewItem(kBag);
    ASSERT_TRUE(pack->EquipOn(npc, 21));
    // These two and the 3821 item make the three contents. getMoney then finds 1 and getGeneric 2,
    // both asked of the NPC and answered from the pack it wears.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(NewItem()->AddToContainer(pack, Location(1, 1, 0)));
    ASSERT_TRUE(NewItem(3821)->AddToContainer(pack, Location(2, 2, 0)));
    PlacedItem(27, 27, 0, 2839);  // a campfire near Ann
    CItem* holder = Scripted("holder", 23, 23);
    ObjVars::Set(holder->ScriptAttachments(), "b", kTypeObject,
                 ScriptListValue::Int(static_cast<s32>(pack->GetSerial())));
    ObjVars::Set(holder->ScriptAttachments(), "ann", kTypeObject,
                 ScriptListValue::Int(static_cast<s32>(ann->GetSerial())));
    // Discards what Ann got during the setup, so a packet about the holder found later comes from
    // the script's run.
    Received(ann);
    Use(holder, npc->GetSerial());
    EXPECT_EQ(VarInt(holder, "contents"), 3);
    EXPECT_EQ(VarInt(holder, "equipment"), 1);
    EXPECT_EQ(VarInt(holder, "hold"), 1);
    EXPECT_EQ(VarInt(holder, "money"), 1);
    EXPECT_EQ(VarInt(holder, "generic"), 2);
    EXPECT_GE(VarInt(holder, "ac"), 0);
    EXPECT_EQ(VarInt(holder, "camp"), 1);
    EXPECT_EQ(VarInt(holder, "ridable"), 0);
    EXPECT_EQ(VarInt(holder, "facesAnn"), 1);
    EXPECT_EQ(VarInt(holder, "eachOther"), 1);
    // The script adds a, b, a and c, then removes c and a once each. Just b is left, so adding a
    // twice does not leave a copy behind.
    EXPECT_EQ(npc->GetFragments(), (std::vector<std::string>{"b"}));
    EXPECT_TRUE(ann->HasFlag(0x400)) << "seance";
    bool sent = false;
    // The serial follows the packet id and a two-byte length, hence offset 3. It counts with or
    // without its top bit set, as this packet may carry it either way.
    for (const auto& p : Received(ann))
        sent = sent || (p[0] == 0x1A && Be32(p, 3) == (holder->GetSerial() | 0x80000000u)) ||
               (p[0] == 0x1A && Be32(p, 3) == holder->GetSerial());
    EXPECT_TRUE(sent) << "the holder was sent to Ann";
}

}  // namespace
