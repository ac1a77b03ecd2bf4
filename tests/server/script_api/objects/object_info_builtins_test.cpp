// Object information and appearance from compiled scripts: the queries' answers for usable
// and unusable objects, the guard sides with their stale variable, riding, re-typing and
// re-colouring, and the sounds and animations a player's client receives.
#include <gtest/gtest.h>

#include <string>

#include "server/world/mobiles/npc.h"
#include "server/world/time/timed_callbacks.h"
#include "tests/server/script_api/builtin_script_fixture.h"

namespace {

// Probe and RunProbe work as a pair: Probe compiles the script class, so it has to run before the
// first RunProbe. A script's answers come back as object variables on the probe item, which the
// test reads with VarInt and VarLoc.
class ObjectInfoBuiltins : public BuiltinScriptTest {
protected:
    // Compiles one probe whose use handler runs `body` with `o` the user and `p` a place.
    void Probe(const std::string& body) {
        // The body is spliced in after the declarations of `o` and `p`, so it can use both but
        // can't declare those names again.
        Compile({{"probe", "trigger use {\n obj o = user;\n loc p = getObjVar(this, \"p\");\n" +
                               body + "\n return 1;\n}\n"}});
    }
    // Makes a new probe item for each run, so the answers of one run never mix with those of
    // another, and returns it for reading.
    CItem* RunProbe(CItem* on, Location p = Location(20, 20, 0)) {
        CItem* probe = Scripted("probe", 50, 50);
        // The variable must be set before Use, because the handler reads "p" ahead of the body.
        ObjVars::Set(probe->ScriptAttachments(), "p", kTypeLocation, ScriptListValue::Ptr(&p));
        // A null `on` becomes serial 0, which gives the script no object as its user.
        Use(probe, on ? on->GetSerial() : 0);
        return probe;
    }
    static Location VarLoc(CItem* item, const char* name) {
        // The start value differs from the script's own default of -1,-1,0, so a variable that was
        // never set can't pass for a default answer.
        Location at(-9, -9, -9);
        ObjVars::GetLocation(item->ScriptAttachments(), name, at);
        return at;
    }
};

TEST_F(ObjectInfoBuiltins, QueriesOfUsableAndUnusableObjects) {
    // makeValueless comes last, after getValue has stored the value, which the test expects to be
    // above 0.
    Probe(R"(
    setObjVar(this, "type", getObjType(o));
    setObjVar(this, "value", getValue(o));
    setObjVar(this, "weight", getWeight(o));
    setObjVar(this, "at", getLocation(o));
    setObjVar(this, "where", whereIs(o));
    setObjVar(this, "count", numInContainer(o));
    setObjVar(this, "relay", getRelayLoc(o));
    setObjVar(this, "m5", getMasterObjLoc(5));
    setObjVar(this, "m128", getMasterObjLoc(128));
    setObjVar(this, "valueless", makeValueless(o));
    )");
    CItem* bag = PlacedItem(14, 15, 2, kBag);
    CItem* trinket = NewItem(kValued);
    ASSERT_TRUE(trinket->AddToContainer(bag, Location(1, 1, 0)));
    CItem* inner = NewItem(kBag);
    ASSERT_TRUE(inner->AddToContainer(bag, Location(2, 2, 0)));
    // This item lies one level deeper, in the inner bag. The outer bag therefore counts 2, the
    // trinket and the inner bag, and not 3.
    ASSERT_TRUE(NewItem()->AddToContainer(inner, Location(1, 1, 0)));

    CItem* p = RunProbe(trinket);
    EXPECT_EQ(VarInt(p, "type"), kValued);
    EXPECT_GT(VarInt(p, "value"), 0);
    EXPECT_EQ(VarInt(p, "weight"), 1);
    // The trinket's own place in the bag is 1,1,0, but the answer is where the bag stands.
    EXPECT_EQ(VarLoc(p, "at"), Location(14, 15, 2)) << "its holder's place";
    EXPECT_EQ(VarLoc(p, "where"), Location(14, 15, 2));
    EXPECT_EQ(VarInt(p, "valueless"), 1);
    EXPECT_TRUE(trinket->IsValueless());
    EXPECT_EQ(VarLoc(p, "relay"), Location(0, 0, 0));
    EXPECT_EQ(VarLoc(p, "m5"), Location(5, 0, 0));
    EXPECT_EQ(VarLoc(p, "m128"), Location(-1, -1, 0));
    EXPECT_EQ(VarInt(RunProbe(bag), "count"), 2) << "direct contents only";
    CItem* none = RunProbe(nullptr);
    EXPECT_EQ(VarInt(none, "type"), 0);
    EXPECT_EQ(VarLoc(none, "at"), Location(-1, -1, 0));
    EXPECT_EQ(VarInt(none, "valueless"), 0);
}

TEST_F(ObjectInfoBuiltins, GuardSidesMovementAndRiding) {
    Probe(R"(
    setObjVar(this, "order", isOrderGuard(o));
    setObjVar(this, "chaos", isChaosGuard(o));
    setObjVar(this, "virtue", isVirtueGuard(o));
    setObjVar(this, "shield", isUsingVirtueShield(o));
    setObjVar(this, "move0", getMovementType(o));
    setMovementType(o, 10);
    setObjVar(this, "move10", getMovementType(o));
    setMovementType(o, 3);
    setObjVar(this, "move3", getMovementType(o));
    setObjVar(this, "riding", isRiding(o));
    setObjVar(this, "unride", unRide(o));
    )");
    auto* m = new CNPC;
    m->SetBodyType(400);
    m->PlaceInWorld(Location(20, 20, 0));
    // A stale "order" variable (no pending callback) goes, and the answer is 0.
    ObjVars::Set(m->ScriptAttachments(), "order", kTypeInt, ScriptListValue::Int(1));
    CItem* p = RunProbe(m);
    EXPECT_EQ(VarInt(p, "order"), 0);
    EXPECT_EQ(ObjVars::Find(m->ScriptAttachments(), "order"), nullptr);
    // Compared with the type read before the change, so the test does not depend on which type a
    // new NPC starts with.
    EXPECT_EQ(VarInt(p, "move10"), VarInt(p, "move0")) << "10 changes nothing";
    EXPECT_EQ(VarInt(p, "move3"), 3);
    EXPECT_EQ(VarInt(p, "riding"), 0);
    EXPECT_EQ(VarInt(p, "unride"), 0);
    // With its callback pending the variable holds; a chaos shield in hand counts as well.
    ObjVars::Set(m->ScriptAttachments(), "order", kTypeInt, ScriptListValue::Int(1));
    // The first run removed the variable, so it was set again above. The callback carries the
    // mobile's serial and must be pending before the second run, or the query would drop the
    // variable once more.
    ASSERT_NE(ScheduleCallback(100, m->GetSerial(), 19, 0, nullptr), nullptr);
    CItem* shield = NewItem(7107);
    ASSERT_TRUE(shield->EquipOn(m, 2));
    p = RunProbe(m);
    EXPECT_EQ(VarInt(p, "order"), 1);
    // No "chaos" variable was set on the mobile, so this answer comes from the shield alone.
    EXPECT_EQ(VarInt(p, "chaos"), 1);
    EXPECT_EQ(VarInt(p, "virtue"), 1);
    EXPECT_EQ(VarInt(p, "shield"), 1);
}

TEST_F(ObjectInfoBuiltins, RetypingRecolouringSoundsAndAnimations) {
    Probe(R"(
    setType(o, 16385);
    setObjVar(this, "t1", getObjType(o));
    setType(o, 16384);
    setObjVar(this, "t2", getObjType(o));
    setHue(o, 33);
    setObjVar(this, "h1", getHue(o));
    setPartialHue(o, 34);
    setObjVar(this, "h2", getHue(o));
    setDefaultTextHue(o, 90);
    setObjVar(this, "th", getDefaultTextHue(o));
    animateMobile(o, 5, 21, 0, 1, 0);
    animateMobile(o, 6, 20, 900, 1, 0);
    sfx(p, 587, 0);
    sfx(p, 588, 0);
    sfxTo(o, 100, 0);
    musicTo(o, 7);
    faceHere(o, 2);
    setObjVar(this, "facing", getFacing(o));
    loc east = 30, 20, 0;
    setObjVar(this, "facesEast", isFacingPlace(o, east));
    )");
    // The player stands at 20,20, the default `p` of RunProbe, so the sounds played at that place
    // reach her client.
    FakePlayer* ann = Player("Ann", 20, 20);
    ann->SetBodyType(400);
    CItem* p = RunProbe(ann);
    EXPECT_EQ(VarInt(p, "t1"), 400) << "16385 changes nothing";
    EXPECT_EQ(VarInt(p, "t2"), 2429) << "16384 is stored as the replacement";
    EXPECT_EQ(VarInt(p, "h1"), 33);
    // 34 with the bit 0x8000 added reads back as 32802.
    EXPECT_EQ(VarInt(p, "h2"), 34 | 0x8000) << "a mobile keeps the partial bit";
    EXPECT_EQ(VarInt(p, "th"), 90);
    EXPECT_EQ(VarInt(p, "facing"), 2);
    // From 20,20 the place 30,20 lies straight along x, which is facing 2.
    EXPECT_EQ(VarInt(p, "facesEast"), 1);
    std::string ids;
    // Packets are listed in the order received, so the string checks order as well as number. For
    // 0x6E, bytes 5 and 6 hold the action, high byte first. Sound 588 adds no entry: the two 54s
    // are 587 and the sfxTo.
    for (const auto& packet : Received(ann)) {
        if (packet[0] == 0x6E) ids += "6E:" + std::to_string(packet[5] << 8 | packet[6]) + " ";
        if (packet[0] == 0x54 || packet[0] == 0x6D) ids += ToHex({packet[0]}) + " ";
    }
    // One animation (action 6: 21 frames are too many), the sound of 587, the player's own
    // sound and its music.
    EXPECT_EQ(ids, "6E:6 54 54 6D ");
}

}  // namespace
