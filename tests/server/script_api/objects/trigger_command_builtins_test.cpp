// The script machinery builtins from compiled scripts: trigger commands driving linked objects
// (digits, selectors, letters, reach, copies, a handler deleting the caller, nesting), firing a
// trigger on another object, changing a range handler's range and listing scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "script/language/trigger_table.h"
#include "server/script_api/objects/builtin_trigger_commands.h"
#include "server/world/map/sector_grid.h"
#include "server/world/objects/object_fields.h"
#include "tests/server/script_api/builtin_script_fixture.h"

namespace {

// Exercises trigger commands, scriptTrig, changeRange and getScripts through compiled scripts that
// record what happened in object variables. The scripts at the top are the actors: a use trigger
// starts the builtin, handlers on other objects count or store what reached them, and the tests
// read those variables back. Command variables on a lever choose which linked objects are driven
// and how. Nesting depth and the off switch for commands are global, so the fixture resets them
// around each test.
constexpr const char* kDoor = R"(
trigger message("activate") {
    int n = getObjVar(this, "act");
    setObjVar(this, "act", n + 1);
    return 1;
}
trigger message("deactivate") {
    int n = getObjVar(this, "deact");
    setObjVar(this, "deact", n + 1);
    return 1;
}
)";
// Opening it deletes whoever commanded it.
constexpr const char* kTrap = R"(
trigger message("activate") {
    int n = getObjVar(this, "act");
    setObjVar(this, "act", n + 1);
    deleteObjectNoFall(sender);
    return 1;
}
)";
// The lever marks its witness ("w") once its commands have run.
constexpr const char* kLever = R"(
trigger use {
    obj w = getObjVar(this, "w");
    processTriggerCmds(this, "Xtra");
    setObjVar(w, "after", 1);
    return 1;
}
)";
// Linked to itself: every activation runs its commands again.
constexpr const char* kLoop = R"(
trigger use {
    processTriggerCmds(this, "X");
    return 1;
}
trigger message("activate") {
    int n = getObjVar(this, "act");
    setObjVar(this, "act", n + 1);
    processTriggerCmds(this, "X");
    return 1;
}
)";

class TriggerCommandBuiltins : public BuiltinScriptTest {
protected:
    void SetUp() override {
        BuiltinScriptTest::SetUp();
        // The off switch outlasts the objects that tripped it, so without a reset the nesting test
        // would leave commands dead for later tests.
        TriggerCommands() = {};
    }
    void TearDown() override {
        TriggerCommands() = {};
        BuiltinScriptTest::TearDown();
    }
    static void SetText(CItem* item, const char* name, const char* text) {
        const CStr value(text);
        ObjVars::Set(item->ScriptAttachments(), name, kTypeString, ScriptListValue::Ptr(&value));
    }
    static void SetInt(CItem* item, const char* name, s32 value) {
        ObjVars::Set(item->ScriptAttachments(), name, kTypeInt, ScriptListValue::Int(value));
    }
    static void SetObj(CItem* item, const char* name, const CItem* object) {
        ObjVars::Set(item->ScriptAttachments(), name, kTypeObject,
                     ScriptListValue::Int(static_cast<s32>(object->GetSerial())));
    }
    // A door of the class at (x, 16) linked to the name.
    CItem* Linked(const char* cls, int x, const char* link) {
        CItem* door = Scripted(cls, x, 16);
        // Commands find a door by this value: "cmdX0aDoor" reads as selector X, digit 0, letter a
        // and link "Door", which matches a door whose "linkA" holds "Door".
        SetText(door, "linkA", link);
        return door;
    }
};

TEST_F(TriggerCommandBuiltins, CommandTable) {
    Compile({{"door", kDoor}, {"lever", kLever}});
    struct Var {
        const char* name;
        // The type matters as well as the name: a copy command needs text to say what to copy,
        // while an activate command works with an int or a text.
        const char* text;  // null: the int 1
    };
    struct Case {
        const char* what;
        std::vector<Var> vars;
        // Per door (near, edge at 14, far at 15, the gate): act, deact, colour ("-" none).
        const char* expected;
    };
    // The lever passes "Xtra" yet the cmdX commands run, so only the first character selects.
    // Digits run from 0 until one is missing: with X0 and X2 set, X2 is never reached and the gate
    // stays "00-". An unknown letter still fills its place, so X1 after it runs. In a copy,
    // "colour=hue" names the target variable first and the lever's source second. The door 14
    // tiles away answers, the one 15 away does not.
    const std::vector<Case> cases = {
        {"digits stop at a gap",
         {{"cmdX0aDoor", nullptr}, {"cmdX2aGate", nullptr}},
         "10- 10- 00- 00-"},
        {"digits in a row", {{"cmdX0aDoor", nullptr}, {"cmdX1aGate", "x"}}, "10- 10- 00- 10-"},
        {"six characters are no command", {{"cmdX0a", nullptr}}, "00- 00- 00- 00-"},
        {"another selector", {{"cmdY0aDoor", nullptr}}, "00- 00- 00- 00-"},
        {"deactivate", {{"cmdX0dDoor", nullptr}}, "01- 01- 00- 00-"},
        {"an unknown letter does nothing",
         {{"cmdX0zDoor", nullptr}, {"cmdX1aGate", nullptr}},
         "00- 00- 00- 10-"},
        {"copy", {{"cmdX0cDoor", "colour=hue"}, {"hue", nullptr}}, "001 001 00- 00-"},
        {"copy of a variable the lever lacks", {{"cmdX0cDoor", "colour=none"}}, "00- 00- 00- 00-"},
        {"copy without =", {{"cmdX0cDoor", "colour"}, {"colour", nullptr}}, "00- 00- 00- 00-"},
        {"copy of an int variable is no command", {{"cmdX0cDoor", nullptr}}, "00- 00- 00- 00-"},
    };
    for (const Case& c : cases) {
        CItem* lever = Scripted("lever", 16, 16);
        CItem* witness = PlacedItem(50, 50, 0);
        SetObj(lever, "w", witness);
        for (const Var& v : c.vars) {
            if (v.text)
                SetText(lever, v.name, v.text);
            else
                SetInt(lever, v.name, 1);
        }
        // The cells within 10 tiles of (16, 16) reach x = 31.
        CItem* doors[] = {Linked("door", 20, "Door"), Linked("door", 30, "Door"),
                          Linked("door", 31, "Door"), Linked("door", 18, "Gate")};
        Use(lever);
        std::string got;
        for (CItem* door : doors) {
            const s32 colour = VarInt(door, "colour");
            // A counter that was never set reads as -12345, and max turns that into 0. A door
            // activated once with no colour gives "10-", and one that only received colour 1 gives
            // "001".
            got += std::to_string(std::max(0, VarInt(door, "act"))) +
                   std::to_string(std::max(0, VarInt(door, "deact"))) +
                   (colour == -12345 ? "-" : std::to_string(colour)) + " ";
        }
        got.pop_back();
        EXPECT_EQ(got, c.expected) << c.what;
        // Checked in every case, because a command that does nothing must still let the lever's
        // script go on to its next line.
        EXPECT_EQ(VarInt(witness, "after"), 1) << c.what;
        // Doors left behind would share the next lever's links and reach, and the search would
        // find them too.
        DeleteAllObjects();
    }
}

TEST_F(TriggerCommandBuiltins, ARemovingCopyAndACopyOfEachType) {
    Compile({{"door", kDoor}, {"lever", kLever}});
    CItem* lever = Scripted("lever", 16, 16);
    SetObj(lever, "w", PlacedItem(50, 50, 0));
    // Nothing after the equals sign means the variable is removed from the target. The three
    // commands use digits 0, 1 and 2 without a gap so that all of them run.
    SetText(lever, "cmdX0cDoor", "colour=");
    SetText(lever, "cmdX1cDoor", "motto=words");
    SetText(lever, "cmdX2cDoor", "at=spot");
    SetText(lever, "words", "open sesame");
    const Location spot(3, 4, 5);
    ObjVars::Set(lever->ScriptAttachments(), "spot", kTypeLocation, ScriptListValue::Ptr(&spot));
    CItem* near = Linked("door", 20, "Door");
    CItem* far = Linked("door", 31, "Door");
    SetInt(near, "colour", 5);
    SetInt(far, "colour", 5);
    Use(lever);
    EXPECT_EQ(VarInt(near, "colour"), -12345);
    // The far door is out of reach, so it keeps its colour and gets no motto, which shows removal
    // and copy obey the same distance.
    EXPECT_EQ(VarInt(far, "colour"), 5);
    EXPECT_EQ(VarText(near, "motto"), "open sesame");
    EXPECT_EQ(VarLoc(near, "at"), spot);
    EXPECT_EQ(VarText(far, "motto"), "(none)");

    // A copy onto the lever itself under the source's own name keeps the value.
    SetText(lever, "linkSelf", "Self");
    // Selector Z keeps the three X commands above from running again. Source and target are the
    // same variable on the same object, so clearing the target before reading the source would
    // lose the text.
    SetText(lever, "cmdZ0cSelf", "words=words");
    ProcessTriggerCommands(lever->GetSerial(), "Z", nullptr);
    EXPECT_EQ(VarText(lever, "words"), "open sesame");
}

TEST_F(TriggerCommandBuiltins, AHandlerDeletingTheCallerEndsTheCommandsAndTheThread) {
    Compile({{"trap", kTrap}, {"lever", kLever}});
    CItem* lever = Scripted("lever", 16, 16);
    CItem* witness = PlacedItem(50, 50, 0);
    SetObj(lever, "w", witness);
    SetInt(lever, "cmdX0aDoor", 1);
    // A second command on the same link, so that going on after the lever's deletion would show up
    // as further activations.
    SetInt(lever, "cmdX1aDoor", 1);
    CItem* traps[] = {Linked("trap", 18, "Door"), Linked("trap", 19, "Door")};
    Use(lever);
    // Either trap may be reached first, so the sum is tested: the first one counts itself and
    // deletes the lever, and neither the other trap nor the second command follows. The lever
    // pointer is dead from here on, which is why only the traps and the witness are read.
    EXPECT_EQ(std::max(0, VarInt(traps[0], "act")) + std::max(0, VarInt(traps[1], "act")), 1);
    EXPECT_EQ(VarInt(witness, "after"), -12345);
    // The depth must be given back on this early way out too, or each such deletion would bring
    // the nesting limit one step closer.
    EXPECT_EQ(TriggerCommands().nesting, 0);
}

TEST_F(TriggerCommandBuiltins, ThirtyThreeNestedRunsSwitchCommandsOffForGood) {
    Compile({{"loop", kLoop}});
    CItem* loop = Scripted("loop", 16, 16);
    SetText(loop, "linkA", "Self");
    SetInt(loop, "cmdX0aSelf", 1);
    Use(loop);
    // Each run activates the object once, and that handler starts the next run. The use trigger's
    // run makes "act" 1, the run inside it makes 2, and so on to 33; the call from the 33rd
    // handler activates nothing and leaves commands disabled.
    EXPECT_EQ(VarInt(loop, "act"), 33);
    EXPECT_TRUE(TriggerCommands().disabled);
    // All the nested runs have unwound, so what stops the second Use is the disabled flag and not
    // a leftover depth.
    EXPECT_EQ(TriggerCommands().nesting, 0);
    Use(loop);
    EXPECT_EQ(VarInt(loop, "act"), 33);
}

// Fires the trigger ("n") on "t" with the argument "a", then marks itself.
constexpr const char* kFirer = R"(
trigger use {
    obj t = getObjVar(this, "t");
    obj a = getObjVar(this, "a");
    int n = getObjVar(this, "n");
    scriptTrig(t, n, a);
    setObjVar(this, "after", 1);
    return 1;
}
)";
// Every handler writes its own argument to the same variable, so one check serves all triggers.
// The speech and message handlers are there so that their silence comes from scriptTrig refusing
// them and not from a missing handler.
constexpr const char* kTarget = R"(
trigger use { setObjVar(this, "got", user); return 1; }
trigger lookedat { setObjVar(this, "got", looker); return 1; }
trigger gotattacked { setObjVar(this, "got", attacker); return 1; }
trigger stolenfrom { setObjVar(this, "got", stealer); return 1; }
trigger speech("*") { setObjVar(this, "got", speaker); return 1; }
trigger message("hi") { setObjVar(this, "got", sender); return 1; }
)";

TEST_F(TriggerCommandBuiltins, ScriptTrigFiresOnlyItsListAndEndsTheThreadOtherwise) {
    Compile({{"firer", kFirer}, {"target", kTarget}});
    struct Case {
        int trigger;
        bool target;    // a live target (else serial 0)
        bool argument;  // a live argument (else serial 0)
        bool fired;
        bool after;  // the calling thread went on
    };
    // Three outcomes are told apart. An accepted trigger fires and the caller goes on; a refused
    // number fires nothing and ends the caller before it sets "after"; a missing object fires
    // nothing but lets the caller go on. A message trigger with serial 0 as target belongs to the
    // third group, since the object check comes before the number could end the thread.
    const Case cases[] = {
        {kTriggerUse, true, true, true, true},
        {kTriggerLookedAt, true, true, true, true},
        {kTriggerGotAttacked, true, true, true, true},
        {kTriggerStolenFrom, true, true, true, true},
        {kTriggerSpeech, true, true, false, false},
        {kTriggerMessage, true, true, false, false},
        {kTriggerCount, true, true, false, false},
        {-1, true, true, false, false},
        // The objects are checked before the trigger number.
        {kTriggerMessage, false, true, false, true},
        {kTriggerMessage, true, false, false, true},
        {kTriggerUse, true, false, false, true},
    };
    for (const Case& c : cases) {
        CItem* target = Scripted("target", 20, 20);
        CItem* argument = PlacedItem(21, 20, 0);
        CItem* firer = Scripted("firer", 60, 60);
        ObjVars::Set(firer->ScriptAttachments(), "t", kTypeObject,
                     ScriptListValue::Int(c.target ? static_cast<s32>(target->GetSerial()) : 0));
        ObjVars::Set(
            firer->ScriptAttachments(), "a", kTypeObject,
            ScriptListValue::Int(c.argument ? static_cast<s32>(argument->GetSerial()) : 0));
        SetInt(firer, "n", c.trigger);
        Use(firer);
        // The handler stores the object it was given, so a match also proves the argument was
        // passed through; 0xFFFFFFFF means "got" was never set.
        EXPECT_EQ(VarObj(target, "got"), c.fired ? argument->GetSerial() : 0xFFFFFFFFu)
            << c.trigger;
        EXPECT_EQ(VarInt(firer, "after"), c.after ? 1 : -12345) << c.trigger;
        DeleteAllObjects();
    }
}

// The starting ranges, 3 for entering and 4 for leaving, are what the probe must name as the old
// range; changing them here changes its answers.
constexpr const char* kRanger = R"(
trigger enterrange(3) { return 1; }
trigger leaverange(4) { return 1; }
)";
// changeRange takes the object, 0 for enter or 1 for leave, the old range and the new one, and
// succeeds only when the old range matches. r1 turns 3 into 5, so r2, asking for 3 again, fails;
// r3 names 5 where leave is still 4, and r4 turns 4 into 2. r5 fails because the probe has no
// range handler, r6 because there is no object. The list starts out as 7 to show that getScripts
// replaces the contents.
constexpr const char* kRangeProbe = R"(
trigger use {
    obj t = getObjVar(this, "t");
    obj none;
    setObjVar(this, "r1", changeRange(t, 0, 3, 5));
    setObjVar(this, "r2", changeRange(t, 0, 3, 6));
    setObjVar(this, "r3", changeRange(t, 1, 5, 6));
    setObjVar(this, "r4", changeRange(t, 1, 4, 2));
    setObjVar(this, "r5", changeRange(this, 0, 5, 3));
    setObjVar(this, "r6", changeRange(none, 0, 5, 3));
    list l = 7;
    getScripts(l, t);
    setObjVar(this, "names", l);
    getScripts(l, none);
    setObjVar(this, "empty", numInList(l));
    return 1;
}
)";

TEST_F(TriggerCommandBuiltins, ChangeRangeAndGetScripts) {
    Compile({{"ranger", kRanger},
             {"other", "trigger use { return 1; }\n"},
             {"rangeprobe", kRangeProbe}});
    CItem* ranger = PlacedItem(20, 20, 0);
    // A null answer means the script was attached. The order of these two calls is the order
    // getScripts must report.
    ASSERT_EQ(AttachScript(ranger, "ranger", 0), nullptr);
    ASSERT_EQ(AttachScript(ranger, "other", 0), nullptr);
    CItem* probe = Scripted("rangeprobe", 60, 60);
    SetObj(probe, "t", ranger);
    Use(probe);
    const std::vector<std::pair<const char*, int>> answers = {{"r1", 1}, {"r2", 0}, {"r3", 0},
                                                              {"r4", 1}, {"r5", 0}, {"r6", 0}};
    for (const auto& [var, want] : answers)
        EXPECT_EQ(VarInt(probe, var), want) << var;
    // The ranger listens at its new ranges.
    std::vector<std::pair<int, int>> heard;
    // Read from the grid cell and not from the script, because a changed range matters only if the
    // listener registered there changed with it.
    for (const RangeListener* l = g_sectorGrid.CellAt(20, 20)->listeners; l; l = l->next)
        if (l->object == ranger) heard.emplace_back(l->trigger, l->range);
    // The order of listeners in the cell is not under test, so both sides are compared sorted by
    // trigger number.
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard,
              (std::vector<std::pair<int, int>>{{kTriggerEnterRange, 5}, {kTriggerLeaveRange, 2}}));
    // Its scripts in the order they were attached; no object empties the list.
    std::string names;
    AppendListText(names, ObjVars::GetList(probe->ScriptAttachments(), "names"));
    // Each entry is written as a space, its type, a space and its value; the initial 7 has left no
    // trace.
    EXPECT_EQ(names, " str ranger str other");
    EXPECT_EQ(VarInt(probe, "empty"), 0);
}

}  // namespace
