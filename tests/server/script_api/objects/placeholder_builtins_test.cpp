// createPlaceHolder: the real object a placeholder stands for, made from a script.
#include <gtest/gtest.h>

#include "script/language/script_value.h"
#include "script/runtime/script_manager.h"
#include "server/world/objects/placeholders.h"
#include "tests/server/script_api/builtin_script_fixture.h"

namespace {

// Runs createPlaceHolder from a compiled script and checks what it makes. SetUp compiles the
// scripts, each test builds an object and hands its serial to "maker", and the result is then
// found through the "_objectId" variable on the placeholder. A plain object must come out with no
// such variable.
class PlaceholderBuiltinTest : public BuiltinScriptTest {
protected:
    void SetUp() override {
        BuiltinScriptTest::SetUp();
        Compile({{"placehld", "trigger use {\n    return 0;\n}\n"},
                 {"alpha", "trigger use {\n    return 1;\n}\n"},
                 {"maker", R"(
trigger use {
    createPlaceHolder(getObjVar(this, "o"));
    return 1;
}
)"}});
    }
};

TEST_F(PlaceholderBuiltinTest, MakesTheRealObjectWithItsScriptsLinksAndVariables) {
    CItem* item = PlacedItem(20, 10, 0, kValued);
    item->SetHue(7);
    AttachScript(item, "alpha", 0);
    SetVarText(item, "linkGate", "G");
    SetVarText(item, "_note", "stays behind");
    ObjVars::Set(item->ScriptAttachments(), "keep", kTypeInt, ScriptListValue::Int(5));
    // Hue, script and variables go on before the toggle, which changes the type, so the checks
    // below show they survive it.
    TogglePlaceholder(*item);
    ASSERT_EQ(item->GetType(), kPlaceholderGraphic);
    RunProbe("maker", 0, item->GetSerial());
    const u32 made = VarObj(item, "_objectId");
    CItem* real = g_objectManager.FindBySerial(made);
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(real->GetType(), kValued);
    EXPECT_EQ(real->GetHue(), 7);
    EXPECT_EQ(real->GetLocation(), Location(20, 10, 0));
    Location home;
    EXPECT_TRUE(real->GetHome(home));
    EXPECT_EQ(home, Location(20, 10, 0));
    EXPECT_EQ(ScriptNames(real), std::vector<std::string>{"alpha"});
    EXPECT_EQ(VarText(real, "linkGate"), "G");
    EXPECT_EQ(VarInt(real, "keep"), 5);
    // Names starting with an underscore stay on the placeholder; "(none)" and -12345 are the
    // helpers' answers for a missing variable.
    EXPECT_EQ(VarText(real, "_note"), "(none)");
    EXPECT_EQ(VarInt(real, "_objectType"), -12345);
    // The placeholder stays as it was.
    EXPECT_EQ(item->GetType(), kPlaceholderGraphic);
}

TEST_F(PlaceholderBuiltinTest, AnObjectThatIsNoPlaceholderMakesNothing) {
    CItem* plain = PlacedItem(21, 10, 0);
    CItem* probe = RunProbe("maker", 0, plain->GetSerial());
    // Counted after the first probe exists, so the second run may add exactly one item; a wrongly
    // made object would add two.
    const int items = g_liveObjects.items;
    RunProbe("maker", 0, plain->GetSerial());
    EXPECT_EQ(g_liveObjects.items, items + 1);  // the second probe alone
    EXPECT_EQ(VarObj(plain, "_objectId"), 0xFFFFFFFFu);
    (void)probe;
}

}  // namespace
