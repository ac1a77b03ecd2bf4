// Resurrection from scripts: resurrect hands the player's own resurrection the script's ask
// and gives the script its answer; setResurrectionResources gives a player the living's
// resources and sides (the murderer on the evil one). Objects that are no player are refused
// without a call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/language/script_value.h"
#include "script/runtime/triggers.h"
#include "server/world/mobiles/mobile_alignment.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_type.h"
#include "tests/server/script_api/builtin_script_fixture.h"

namespace {

// Runs two small compiled scripts through their use trigger, with a fake player as the user, and
// checks what reaches the player and what the scripts get back. One script stores each answer of
// resurrect in variables on its own item; the other changes the player's resources and alignment,
// which are read back directly. Both also pass the item itself, to cover an object that is no
// player. The resource types must be registered before a test looks amounts up by name.
class ResurrectionBuiltins : public BuiltinScriptTest {
protected:
    void SetUp() override {
        BuiltinScriptTest::SetUp();
        for (const char* name : {"meat", "humans", "good", "evil"}) {
            // FindNumber gives 0 for an unknown name, so a type that is already registered is kept
            // and not added twice.
            if (GetResourceTypes().FindNumber(name) != 0) continue;
            auto* t = new CResourceType;
            t->SetInternalName(name);
            t->SetNumber(GetResourceTypes().AllocNumber());
            GetResourceTypes().Add(t);
        }
        // Each trigger ends with return 1 after its call on the item, so a result of 1 from Use
        // also shows that the refused call did not stop the script.
        Compile({{"shrine", R"(
trigger use {
    setObjVar(this, "asked", resurrect(user, 1));
    setObjVar(this, "told", resurrect(user, 0));
    setObjVar(this, "self", resurrect(this, 1));
    return 1;
}
)"},
                 {"blessing", R"(
trigger use {
    setResurrectionResources(user);
    setResurrectionResources(this);
    return 1;
}
)"}});
    }
    // Gives -1 when the object has no held entry for the resource, which keeps "no entry" distinct
    // from an amount of 0.
    static s32 Held(const CItem* object, const char* name) {
        const ResourceEntry* e =
            object->FindResource(GetResourceTypes().FindNumber(name), kResourceHeld);
        return e ? e->amounts[2] : -1;
    }
};

TEST_F(ResurrectionBuiltins, ResurrectPassesTheAskAndAnswersThePlayersOwnResult) {
    struct Case {
        bool resurrects;
        s32 answer;
    } const cases[] = {{true, 1}, {false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resurrects);
        FakePlayer* ann = Player(c.resurrects ? "Ann" : "Bea", 10, 11);
        ann->resurrects = c.resurrects;
        CItem* shrine = Scripted("shrine");
        // Drops whatever setup recorded, so the list compared below holds only calls made by the
        // trigger.
        ann->calls.clear();
        EXPECT_EQ(Use(shrine, ann->GetSerial()), 1);
        EXPECT_EQ(ann->calls, (std::vector<std::string>{"resurrect 1", "resurrect 0"}))
            << "the item itself is no player: no call for it";
        EXPECT_EQ(VarInt(shrine, "asked"), c.answer);
        EXPECT_EQ(VarInt(shrine, "told"), c.answer);
        EXPECT_EQ(VarInt(shrine, "self"), 0);
    }
}

TEST_F(ResurrectionBuiltins, SetResurrectionResourcesGivesTheLivingsResourcesAndSide) {
    // The two cases sit on either side of the limit: 4 murders still give the good side, 5 give
    // the evil one.
    struct Case {
        int murders;
        u8 side;
    } const cases[] = {{4, kSideGood}, {5, kSideEvil}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.murders);
        FakePlayer* ann = Player(c.murders < 5 ? "Ann" : "Bea", 10, 11);
        SetObjectVariable(ann, "murderCount", kTypeInt, ScriptListValue::Int(c.murders));
        EXPECT_EQ(Held(ann, "meat"), -1);
        CItem* blessing = Scripted("blessing");
        ann->calls.clear();
        EXPECT_EQ(Use(blessing, ann->GetSerial()), 1);
        EXPECT_EQ(Held(ann, "meat"), 10);
        EXPECT_EQ(Held(ann, "humans"), 10);
        // The mask ignores unrelated alignment bits but keeps both good and evil, so a player
        // given both sides would fail.
        EXPECT_EQ(ann->GetAlignmentFlags(0) & (kSideMeat | kSideHumans | kSideGood | kSideEvil),
                  kSideMeat | kSideHumans | c.side);
        EXPECT_EQ(Held(blessing, "meat"), -1) << "the item is no player";
        EXPECT_TRUE(ann->calls.empty()) << "the body is left as it is";
    }
}

}  // namespace
