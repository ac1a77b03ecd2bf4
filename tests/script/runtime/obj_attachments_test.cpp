// Object variables and the attachment set: replacing across types, typed reads, removal
// releasing the set, list values copied element by element, deferred release of records.
#include <gtest/gtest.h>

#include <string>

#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"

namespace {

struct ObjVarsTest : ::testing::Test {
    void TearDown() override {
        FreeAttachments(set);
        FreeReleasedValues();
    }
    CObjAttachments* set = nullptr;
};

TEST_F(ObjVarsTest, SettingANameReplacesItWhateverItsType) {
    ObjVars::Set(set, "x", kTypeInt, ScriptListValue::Int(5));
    const CStr text("five");
    ObjVars::Set(set, "x", kTypeString, ScriptListValue::Ptr(&text));
    EXPECT_FALSE(ObjVars::Has(set, "x", kTypeInt));
    EXPECT_TRUE(ObjVars::Has(set, "x", kTypeString));
    EXPECT_TRUE(ObjVars::Has(set, "x", kAnyVarType));
    EXPECT_FALSE(ObjVars::Has(set, "X", kAnyVarType));  // names are case-sensitive
    s32 i = 77;
    EXPECT_FALSE(ObjVars::GetInt(set, "x", i));
    EXPECT_EQ(i, 77);  // left unchanged
    ASSERT_NE(ObjVars::GetString(set, "x"), nullptr);
    EXPECT_STREQ(ObjVars::GetString(set, "x")->CText(), "five");
    int count = 0;
    for (CScriptValue* v = set->vars; v; v = v->next)
        ++count;
    EXPECT_EQ(count, 1);
    // The replaced record's value was released, not the record.
    EXPECT_EQ(ReleasedValueCount(), 0);
}

// An object variable holding no object (0) takes a serial as any other value.
TEST_F(ObjVarsTest, AnObjectVariableOfNoObjectTakesASerial) {
    ObjVars::Set(set, "o", kTypeObject, ScriptListValue::Int(0));
    ObjVars::Set(set, "o", kTypeObject, ScriptListValue::Int(42));
    u32 serial = 0;
    EXPECT_TRUE(ObjVars::GetObject(set, "o", serial));
    EXPECT_EQ(serial, 42u);
    ObjVars::Set(set, "o", kTypeObject, ScriptListValue::Int(0));
    EXPECT_TRUE(ObjVars::GetObject(set, "o", serial));
    EXPECT_EQ(serial, 0u);
}

TEST_F(ObjVarsTest, TypedReads) {
    const Location here(10, 20, -5);
    const CUStr wide(u"wide");
    ObjVars::Set(set, "n", kTypeInt, ScriptListValue::Int(-3));
    ObjVars::Set(set, "o", kTypeObject, ScriptListValue::Int(4000));
    ObjVars::Set(set, "l", kTypeLocation, ScriptListValue::Ptr(&here));
    ObjVars::Set(set, "w", kTypeUString, ScriptListValue::Ptr(&wide));
    s32 n = 0;
    u32 o = 0;
    Location l;
    EXPECT_TRUE(ObjVars::GetInt(set, "n", n));
    EXPECT_TRUE(ObjVars::GetObject(set, "o", o));
    EXPECT_TRUE(ObjVars::GetLocation(set, "l", l));
    EXPECT_EQ(n, -3);
    EXPECT_EQ(o, 4000u);
    EXPECT_EQ(l, here);
    EXPECT_FALSE(ObjVars::GetObject(set, "n", o));  // wrong type
    EXPECT_EQ(ObjVars::GetString(set, "w"), nullptr);
    ASSERT_NE(ObjVars::GetUString(set, "w"), nullptr);
    EXPECT_EQ(ObjVars::GetList(set, "missing"), nullptr);
}

// Every value replaces the one before it, zero included: an object variable holding object 0
// (or an int holding 0) takes the next value like any other.
TEST_F(ObjVarsTest, AZeroValueIsReplacedLikeAnyOther) {
    const u32 objects[] = {0, 5, 0, 0, 4000, 0};
    for (u32 serial : objects) {
        ObjVars::Set(set, "owner", kTypeObject, ScriptListValue::Int(static_cast<s32>(serial)));
        u32 held = 99;
        ASSERT_TRUE(ObjVars::GetObject(set, "owner", held));
        EXPECT_EQ(held, serial);
    }
    const s32 ints[] = {0, 7, 0, -1};
    for (s32 value : ints) {
        ObjVars::Set(set, "count", kTypeInt, ScriptListValue::Int(value));
        s32 held = 99;
        ASSERT_TRUE(ObjVars::GetInt(set, "count", held));
        EXPECT_EQ(held, value);
    }
}

// What the world's variables hold together is counted and bounded: a script's value that
// would pass the bound is refused (the old value kept), replacing or removing a value gives
// its room back, and an empty name is refused outright, as no save could hold it.
TEST_F(ObjVarsTest, TheWorldsVariablesStayWithinTheirBound) {
    const u64 before = ObjectVariableBytes();
    const CStr big(std::string(16 << 20, 'a').c_str());  // a script string at its limit
    const u64 bigWeight = ObjectVariableWeight("v0", kTypeString, ScriptListValue::Ptr(&big));
    ASSERT_GE(bigWeight, 2u * big.GetLength());  // text may double once escaped
    std::string why;
    int kept = 0;
    for (; kept < 64; ++kept) {
        const std::string name = "v" + std::to_string(kept);
        if (!ObjVars::SetWithinBound(set, name.c_str(), kTypeString, ScriptListValue::Ptr(&big),
                                     &why))
            break;
    }
    EXPECT_EQ(u64(kept), (kMaxObjectVariableBytes - before) / bigWeight);
    EXPECT_LE(ObjectVariableBytes(), kMaxObjectVariableBytes);
    EXPECT_NE(why.find("more than " + std::to_string(kMaxObjectVariableBytes) + " bytes"),
              std::string::npos)
        << why;
    EXPECT_FALSE(ObjVars::Has(set, ("v" + std::to_string(kept)).c_str(), kAnyVarType));
    // An append past the bound is refused as well; a small value still fits.
    EXPECT_FALSE(
        ObjVars::AppendWithinBound(set, "list", kTypeString, ScriptListValue::Ptr(&big), &why));
    EXPECT_TRUE(ObjVars::AppendWithinBound(set, "list", kTypeInt, ScriptListValue::Int(1), &why));
    // A variable replaced by a small value gives its room back.
    ObjVars::Set(set, "v0", kTypeInt, ScriptListValue::Int(0));
    EXPECT_NE(ObjVars::SetWithinBound(set, "again", kTypeString, ScriptListValue::Ptr(&big), &why),
              nullptr);
    // Removing every variable brings the count back to where it was.
    FreeAttachments(set);
    EXPECT_EQ(ObjectVariableBytes(), before);
    // No name, no variable: nothing is set and nothing is counted.
    EXPECT_EQ(ObjVars::SetWithinBound(set, "", kTypeInt, ScriptListValue::Int(1), &why), nullptr);
    EXPECT_EQ(why, "an object variable needs a name");
    EXPECT_EQ(ObjVars::Set(set, "", kTypeInt, ScriptListValue::Int(1)), nullptr);
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(ObjectVariableBytes(), before);
}

TEST_F(ObjVarsTest, ListValuesAreCopiesAndReleasedRecordsWaitForTheTick) {
    CScriptList source;
    const CStr s("a");
    source.Append(kTypeInt, ScriptListValue::Int(1));
    source.Append(kTypeString, ScriptListValue::Ptr(&s));
    source.Append(kTypeInt, ScriptListValue::Int(3));
    ObjVars::Set(set, "list", kTypeList, ScriptListValue::Ptr(&source));
    source.Clear();
    const CScriptList* copy = ObjVars::GetList(set, "list");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Count(), 3);
    // Setting a variable from its own value keeps it.
    ObjVars::Set(set, "list", kTypeList, ScriptListValue::Ptr(copy));
    EXPECT_EQ(ObjVars::GetList(set, "list")->Count(), 3);

    CScriptValue* record = ObjVars::Find(set, "list");
    ObjVars::Remove(set, "list");
    EXPECT_EQ(set, nullptr);  // the emptied set is released
    EXPECT_TRUE(record->released);
    EXPECT_EQ(record->type, kTypeUnknown);
    EXPECT_EQ(ReleasedValueCount(), 1);
    FreeReleasedValues();
    EXPECT_EQ(ReleasedValueCount(), 0);
    ObjVars::Remove(set, "list");  // nothing to remove
}

TEST_F(ObjVarsTest, PrefixAndLinkLookups) {
    const CStr link("target");
    const CStr longer("xxxxxxtarget");
    ObjVars::Set(set, "trigcmd1", kTypeInt, ScriptListValue::Int(1));
    ObjVars::Set(set, "link1", kTypeString, ScriptListValue::Ptr(&link));
    ObjVars::Set(set, "linkB", kTypeString, ScriptListValue::Ptr(&longer));
    EXPECT_NE(ObjVars::FindByPrefix(set, "trigc"), nullptr);
    EXPECT_EQ(ObjVars::FindByPrefix(set, "linkx"), nullptr);  // "link1" is too short
    EXPECT_TRUE(ObjVars::HasLinkTo(set, "target"));
    EXPECT_FALSE(ObjVars::HasLinkTo(set, "other"));
    EXPECT_FALSE(ObjVars::HasLinkTo(set, "xxtarget"));  // the whole text names the link
    EXPECT_TRUE(ObjVars::HasLinkTo(set, "xxxxxxtarget"));
}

}  // namespace
