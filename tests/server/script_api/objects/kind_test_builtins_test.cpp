// Kind tests and small queries from a compiled script, over a table of objects of each kind
// (an unusable serial answers 0); and the script's random numbers at their edges.
#include <gtest/gtest.h>

#include <string>

#include "server/world/mobiles/npc.h"
#include "server/world/players/logged_out_list.h"
#include "tests/server/net/packet_test_support.h"
#include "tests/server/script_api/builtin_script_fixture.h"

namespace {

using KindTestBuiltins = BuiltinScriptTest;

// Runs one script against seven serials and compares its fifteen yes/no answers as a string of
// digits, in the order the script calls the tests. Reading a row means counting calls: the worn
// sword's "000001100000000" has its sixth and seventh digits set, which are isInContainer and
// isEquipped.
TEST_F(KindTestBuiltins, EachKindAnswersItsTests) {
    // The leading "" makes each + append a digit; without it the answers would be added up as
    // numbers and could not be told apart.
    Compile({{"kinds", R"(
trigger use {
    obj o = user;
    string s = "" + isMobile(o) + isPlayer(o) + isContainer(o) + isRealContainer(o) + isNPC(o);
    s = s + isInContainer(o) + isEquipped(o) + isOnline(o) + isHuman(o) + isHumanBodyType(o);
    s = s + isMap(o) + isDead(o) + isGuard(o) + isShopkeeper(o) + isSpellbook(o);
    setObjVar(this, "s", s);
    setObjVar(this, "in", containedBy(o));
    setObjVar(this, "load", getEncumbrance(o));
    return 1;
}
)"}});
    FakePlayer* ann = Player("Ann", 20, 20);
    // The eighth digit, isOnline, rests on this flag.
    ann->SetFlagWord(ann->GetFlagWord() | kPlayerLoggedIn);
    auto* npc = new CNPC;
    // The tenth digit, isHumanBodyType, is expected only of this NPC, while the ninth, isHuman, is
    // expected only of the player.
    npc->SetBodyType(401);
    npc->PlaceInWorld(Location(12, 12, 0));
    CItem* bag = PlacedItem(14, 14, 0, kBag);
    CItem* inBag = NewItem();
    ASSERT_TRUE(inBag->AddToContainer(bag, Location(1, 1, 0)));
    CItem* worn = NewItem(kSword);
    ASSERT_TRUE(worn->EquipOn(npc, 1));
    // Never placed, so it has a real serial yet must answer just like serial 0.
    CItem* loose = NewItem();
    struct Case {
        const char* what;
        u32 serial;
        const char* answers;
        u32 in;
        // Not an exact weight: -1 expects exactly -1, the answer for whatever is no mobile, and 0
        // stands for any load of zero or more.
        int load;
    };
    const Case cases[] = {
        // Mobiles are containers here (they carry); a worn item is held by its wearer.
        {"player", ann->GetSerial(), "111100011000000", 0, 0},
        {"npc", npc->GetSerial(), "101110000100000", 0, 0},
        {"bag", bag->GetSerial(), "001100000000000", 0, -1},
        {"in bag", inBag->GetSerial(), "000001000000000", bag->GetSerial(), -1},
        {"worn", worn->GetSerial(), "000001100000000", npc->GetSerial(), -1},
        {"detached", loose->GetSerial(), "000000000000000", 0, -1},
        {"nothing", 0, "000000000000000", 0, -1},
    };
    for (const Case& c : cases) {
        CItem* probe = Scripted("kinds", 30, 30);
        Use(probe, c.serial);
        const CStr* s = ObjVars::GetString(probe->ScriptAttachments(), "s");
        ASSERT_NE(s, nullptr) << c.what;
        EXPECT_STREQ(s->CText(), c.answers) << c.what;
        // Starts at 1, which no row expects, so a 0 read back must have come from the script's
        // variable.
        u32 in = 1;
        EXPECT_TRUE(ObjVars::GetObject(probe->ScriptAttachments(), "in", in)) << c.what;
        EXPECT_EQ(in, c.in) << c.what;
        if (c.load >= 0) {
            EXPECT_GE(VarInt(probe, "load"), 0) << c.what;
        } else {
            EXPECT_EQ(VarInt(probe, "load"), -1) << c.what;
        }
        probe->DeleteSelf();
    }
}

// Covers equal bounds, reversed bounds, the full 32-bit range and dice counts on both sides of the
// limit. The full range holds 2^32 values, one more than an unsigned 32-bit count can express. Any
// result of it is legal, so "wide" is not compared; the later answers show that the script ran on
// past it.
TEST_F(KindTestBuiltins, RandomNumbersAtTheirEdges) {
    Compile({{"dicer", R"(
trigger use {
    setObjVar(this, "same", random(5, 5));
    setObjVar(this, "empty", random(3, 2));
    int wide = random(-2147483648, 2147483647);
    setObjVar(this, "wide", wide);
    setObjVar(this, "noDice", dice(0, 6));
    setObjVar(this, "tooMany", dice(1001, 6));
    setObjVar(this, "ones", dice(1000, 1));
    int r = dice(2, 6);
    setObjVar(this, "two", r);
    setObjVar(this, "noDraw", isNoDrawType(16384) + isNoDrawType(-1));
    setObjVar(this, "draw1", isNoDrawType(1));
    return 1;
}
)"}});
    CItem* probe = Scripted("dicer");
    Use(probe);
    EXPECT_EQ(VarInt(probe, "same"), 5);
    EXPECT_EQ(VarInt(probe, "empty"), 0);
    EXPECT_EQ(VarInt(probe, "noDice"), 0);
    EXPECT_EQ(VarInt(probe, "tooMany"), 0);
    // One-sided dice make the sum equal the count, so 1000 dice are shown to be allowed and all
    // rolled, while 1001 above answer 0.
    EXPECT_EQ(VarInt(probe, "ones"), 1000);
    EXPECT_GE(VarInt(probe, "two"), 2);
    EXPECT_LE(VarInt(probe, "two"), 12);
    // Sum of two answers for types just outside the range, -1 and 16384 (the last type is 16383),
    // so both have to be 0.
    EXPECT_EQ(VarInt(probe, "noDraw"), 0);
    EXPECT_EQ(VarInt(probe, "draw1"), 1);
}

// removePlayerFromGame takes out only a character still standing in the world with nobody
// playing it: its scripted equipment hears "logout", onlookers see it go, and it joins the
// logged-out characters.
TEST_F(KindTestBuiltins, RemovingAPlayerFromTheGameTakesOnlyAnUnplayedCharacter) {
    Compile({{"remover", R"(
trigger use {
    setObjVar(this, "removed", removePlayerFromGame(user));
    return 1;
}
)"},
             {"farewell", R"(
trigger logout {
    setObjVar(this, "heard", 1);
    return 1;
}
)"}});
    FakePlayer* watcher = Player("Watcher", 22, 20);
    watcher->SetFlagWord(watcher->GetFlagWord() | kPlayerLoggedIn);
    FakePlayer* online = Player("Online", 21, 21);
    online->SetFlagWord(online->GetFlagWord() | kPlayerLoggedIn);
    // Unlike the other two, this player gets no logged-in flag, which is what makes it a character
    // nobody is playing.
    FakePlayer* gone = Player("Gone", 20, 20);
    CItem* ring = NewItem();
    ASSERT_TRUE(ring->EquipOn(gone, 8));
    // AttachScript answers null on success and a text saying why when it refuses.
    ASSERT_EQ(AttachScript(ring, "farewell", 0), nullptr);
    CItem* bag = PlacedItem(12, 12, 0, kBag);
    // The result is dropped on purpose: it takes off what the setup sent the watcher, so that the
    // packets looked at below come from the removal.
    Received(watcher);

    struct Case {
        const char* what;
        u32 serial;
        int removed;
    };
    // Each row fails a different condition: a player who is being played, an object that is no
    // player, and a serial that names nothing.
    const Case refused[] = {
        {"online player", online->GetSerial(), 0},
        {"item", bag->GetSerial(), 0},
        {"nothing", 0, 0},
    };
    for (const Case& c : refused) {
        CItem* probe = Scripted("remover", 30, 30);
        Use(probe, c.serial);
        EXPECT_EQ(VarInt(probe, "removed"), c.removed) << c.what;
    }
    // The script's 0 alone would not show that the player was left standing in the world.
    EXPECT_FALSE(online->IsDetached());

    const u32 goneSerial = gone->GetSerial();
    CItem* probe = Scripted("remover", 30, 30);
    Use(probe, goneSerial);
    EXPECT_EQ(VarInt(probe, "removed"), 1);
    EXPECT_EQ(VarInt(ring, "heard"), 1) << "worn scripted items hear logout";
    // The character object outlives its removal: it is flagged and kept in the logged-out list, so
    // the pointer may still be used here.
    EXPECT_TRUE(gone->HasFlag(kPlayerLoggedOut));
    EXPECT_EQ(g_loggedOutList.FindBySerial(goneSerial), gone);
    bool sawRemoval = false;
    // Packet 0x1D tells a client to drop an object: one id byte, then the serial as four
    // big-endian bytes. The size test comes first so that bytes 1 to 4 exist before they are read,
    // and one matching packet among several is enough.
    for (const auto& packet : ReceivedOf(watcher, 0x1D))
        sawRemoval |= packet.size() >= 5 && Be32(packet, 1) == goneSerial;
    EXPECT_TRUE(sawRemoval) << "the onlooker is told the character left";

    // A second call finds nothing to take: the character is no longer in the world.
    CItem* again = Scripted("remover", 30, 30);
    Use(again, goneSerial);
    EXPECT_EQ(VarInt(again, "removed"), 0);
}

}  // namespace
