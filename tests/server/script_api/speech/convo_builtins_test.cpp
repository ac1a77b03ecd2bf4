// A townsperson answers from the demo's conversation data when its script asks (replyTo,
// replyToMobAbout): the reply is said five pulses later; two letters get no answer.
#include <gtest/gtest.h>

#include <string>

#include "server/rules/convo/convo_manager.h"
#include "server/world/mobiles/npc.h"
#include "tests/server/script_api/builtin_script_fixture.h"
#include "tests/test_paths.h"
#include "tools/content_builder/convo_files.h"

namespace {

// The conversation data lives in the one manager that TheConvoManager() returns, so it outlasts a
// test unless it is cleared. Loading it in SetUp and clearing it in TearDown gives each test here
// the same data and leaves none behind.
class ConvoBuiltins : public BuiltinScriptTest {
protected:
    void SetUp() override {
        BuiltinScriptTest::SetUp();
        std::string error;
        // A failed load ends SetUp with the loader's own error, so bad content is not mistaken for
        // a townsperson who stays silent.
        ASSERT_TRUE(TheConvoManager().Load(
            ConvoDirectoryReader(std::string(TestSourceDir()) + "/content/Convo"), &error))
            << error;
    }
    void TearDown() override {
        TheConvoManager().Clear();
        BuiltinScriptTest::TearDown();
    }
    // Both tests ask this same person, with every attribute that is set here fixed. It stands at
    // (21,20), one tile from Ann at (20,20).
    CNPC* Townsperson() {
        auto* npc = new CNPC;
        npc->SetBodyType(400);
        npc->PlaceInWorld(Location(21, 20, 0));
        npc->AddFragment("townsfolk");
        npc->SetRealStat(kStatIntelligence, 50);
        npc->SetSatiety(0);
        npc->SetAttitude(100);
        return npc;
    }
    // The text the NPC will say by its speech callback, and the pulses until then.
    static std::string Pending(CNPC* npc, int* ticks = nullptr) {
        // Stops at the first callback with action 7, the speech action. When there is none, ticks
        // is left as it was, which is why the caller starts it at -1.
        for (const TimedCallback* t = npc->TimedCallbacks(); t; t = t->next) {
            if (t->action != 7) continue;
            if (ticks) *ticks = CallbackTicksLeft(*t);
            // A std::string must not be built from a null pointer, so a callback without text
            // reads as "", the same as no callback at all.
            return t->text ? t->text : "";
        }
        return "";
    }
};

TEST_F(ConvoBuiltins, ATownspersonAnswersHello) {
    Compile({{"listener", R"(
trigger use {
    obj npc = getObjVar(this, "npc");
    string said = getObjVar(this, "said");
    replyTo(npc, user, said);
    return 1;
}
)"}});
    FakePlayer* ann = Player("Ann", 20, 20);
    struct Case {
        const char* said;
        bool answered;
    };
    const Case cases[] = {{"hello", true}, {"hi", false}, {"hello there", true}};
    for (const Case& c : cases) {
        // A new person for each case, so that Pending cannot find a reply left from the case
        // before.
        CNPC* person = Townsperson();
        CItem* probe = Scripted("listener", 22, 20);
        SetObjectVariable(probe, "npc", kTypeObject, ScriptListValue::Int(s32(person->GetSerial())));
        const CStr said(c.said);
        SetObjectVariable(probe, "said", kTypeString, ScriptListValue::Ptr(&said));
        Use(probe, ann->GetSerial());
        int ticks = -1;
        const std::string reply = Pending(person, &ticks);
        if (c.answered) {
            // Either greeting passes: the test does not fix which one is chosen, only that it
            // names the speaker.
            EXPECT_TRUE(reply == "Well met, Ann." || reply == "Greetings to thee, Ann.")
                << c.said << ": " << reply;
            EXPECT_EQ(ticks, 5) << c.said;
        } else {
            EXPECT_EQ(reply, "") << c.said;
        }
        probe->DeleteSelf();
        person->DeleteSelf();
    }
}

TEST_F(ConvoBuiltins, ASubjectOtherThanTheSpeaker) {
    Compile({{"gossip", R"(
trigger use {
    obj npc = getObjVar(this, "npc");
    obj about = getObjVar(this, "about");
    replyToMobAbout(npc, user, about, "hello");
    return 1;
}
)"}});
    FakePlayer* ann = Player("Ann", 20, 20);
    FakePlayer* bob = Player("Bob", 20, 21);
    CNPC* person = Townsperson();
    CItem* probe = Scripted("gossip", 22, 20);
    SetObjectVariable(probe, "npc", kTypeObject, ScriptListValue::Int(s32(person->GetSerial())));
    SetObjectVariable(probe, "about", kTypeObject, ScriptListValue::Int(s32(bob->GetSerial())));
    Use(probe, ann->GetSerial());
    const std::string reply = Pending(person);
    // The subject is Bob, yet the greeting still names Ann, who is the one speaking.
    EXPECT_TRUE(reply == "Well met, Ann." || reply == "Greetings to thee, Ann.") << reply;

    // Not an NPC: nothing is asked.
    SetObjectVariable(probe, "npc", kTypeObject, ScriptListValue::Int(s32(bob->GetSerial())));
    Use(probe, ann->GetSerial());
    EXPECT_EQ(bob->TimedCallbacks(), nullptr);
}

}  // namespace
