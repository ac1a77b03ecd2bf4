// A class named by a script in any letter case is the one class of its token file: attaching,
// asking and detaching it under any spelling reach the same script, an object never holds it
// twice, and made-up spellings without end load nothing and keep nothing.
#include <gtest/gtest.h>

#include <string>

#include "script/runtime/script_manager.h"
#include "tests/server/script_api/builtin_script_fixture.h"

namespace {

constexpr const char* kTracker = R"(
member int made;
trigger creation {
    made++;
    return 1;
}
)";

// On the object "t", under the spelling "name": attaches the class, notes whether the object
// has it ("has", also under the lower-case name in "hasLower") and what its scripts are
// ("names"), then detaches it under the spelling "off" unless that is empty.
constexpr const char* kSpeller = R"(
trigger use {
    obj t = getObjVar(this, "t");
    string name = getObjVar(this, "name");
    string off = getObjVar(this, "off");
    attachScript(t, "tracker");
    attachScript(t, name);
    setObjVar(this, "has", hasScript(t, name));
    list l;
    getScripts(l, t);
    setObjVar(this, "names", l);
    if (strlen(off) > 0) {
        detachScript(t, off);
    }
    setObjVar(this, "hasLower", hasScript(t, "tracker"));
    return 1;
}
)";

// Attaches and asks "tracker" on "t" under its 2^7 spellings, cycled through "n" times.
constexpr const char* kManySpellings = R"(
function string spelled(int k) {
    string t = "tracker";
    int b = k;
    for (int j = 0; j < 7; j++) {
        if ((b % 2) == 1) {
            toUpper(t, j, j + 1);
        }
        b = b / 2;
    }
    return t;
}
trigger use {
    obj t = getObjVar(this, "t");
    int n = getObjVar(this, "n");
    int has = 0;
    for (int k = 0; k < n; k++) {
        string name = spelled(k % 128);
        attachScript(t, name);
        has = has + hasScript(t, name);
    }
    setObjVar(this, "has", has);
    return 1;
}
)";

using ClassNameSpellings = BuiltinScriptTest;

TEST_F(ClassNameSpellings, EverySpellingReachesTheOneScriptOfTheObject) {
    Compile({{"tracker", kTracker}, {"speller", kSpeller}});
    const struct {
        const char* name;
        const char* off;
    } cases[] = {
        {"tracker", ""},        {"Tracker", ""},        {"TRACKER", "tracker"},
        {"tRaCkEr", "TrAcKeR"}, {"trackeR", "TRACKER"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CItem* target = PlacedItem(20, 20, 0);
        CItem* speller = Scripted("speller", 30, 30);
        ObjVars::Set(speller->ScriptAttachments(), "t", kTypeObject,
                     ScriptListValue::Int(static_cast<s32>(target->GetSerial())));
        SetVarText(speller, "name", c.name);
        SetVarText(speller, "off", c.off);
        Use(speller);
        EXPECT_EQ(VarInt(speller, "has"), 1);
        const CScriptList* names = ObjVars::GetList(speller->ScriptAttachments(), "names");
        ASSERT_NE(names, nullptr);
        ASSERT_EQ(names->Count(), 1);
        EXPECT_STREQ(names->Head()->value.s->CText(), "tracker");
        const bool detached = *c.off != 0;
        EXPECT_EQ(VarInt(speller, "hasLower"), detached ? 0 : 1);
        EXPECT_EQ(ScriptNames(target).size(), detached ? 0u : 1u);
        DeleteAllObjects();
    }
}

// 20,000 attaches and asks under every spelling: one class stays loaded, the object holds one
// instance, made once, and the registry's classes and instances do not grow.
TEST_F(ClassNameSpellings, TwentyThousandSpellingsKeepOneClassAndOneInstance) {
    Compile({{"tracker", kTracker}, {"spellings", kManySpellings}});
    CScriptManager& manager = GetScriptManager();
    CItem* target = PlacedItem(20, 20, 0);
    CItem* caller = Scripted("spellings", 30, 30);
    ObjVars::Set(caller->ScriptAttachments(), "t", kTypeObject,
                 ScriptListValue::Int(static_cast<s32>(target->GetSerial())));
    ObjVars::Set(caller->ScriptAttachments(), "n", kTypeInt, ScriptListValue::Int(128));
    Use(caller);
    ASSERT_EQ(VarInt(caller, "has"), 128);
    const int classes = manager.LoadedClassCount();
    const int instances = manager.LiveInstanceCount();
    const int loads = manager.LoadCount();

    ObjVars::Set(caller->ScriptAttachments(), "n", kTypeInt, ScriptListValue::Int(20000));
    Use(caller);
    EXPECT_EQ(VarInt(caller, "has"), 20000);
    EXPECT_EQ(manager.LoadedClassCount(), classes);
    EXPECT_EQ(manager.LiveInstanceCount(), instances);
    EXPECT_EQ(manager.LoadCount(), loads);
    ASSERT_EQ(ScriptNames(target), std::vector<std::string>{"tracker"});
    EXPECT_EQ(MemberInt(First(target), "made"), 1);
}

}  // namespace
