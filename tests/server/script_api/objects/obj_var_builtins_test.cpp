// getObjVar from a compiled script on real world objects: each typed form reads the variable
// of its own type, and anything else (another type, no such variable, a detached object)
// gives the default of the wanted type. The aliases read the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log_sink.h"

#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_limits.h"
#include "script/runtime/trigger_services.h"
#include "script/runtime/triggers.h"
#include "server/world/persistence/world_save.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/server/world/world_scripts_fixture.h"

namespace {

class ObjVarBuiltins : public WorldScriptsTest {
protected:
    static void Set(CItem* item, const char* name, u8 type, ScriptListValue value) {
        ObjVars::Set(item->ScriptAttachments(), name, type, value);
    }
    // Attaches the class to the item, sets the class's int member and runs its use handler;
    // answers the instance.
    CScriptInstance* UseWith(CItem* item, const char* cls, const char* member, s32 value) {
        EXPECT_EQ(AttachScript(item, cls, 0), nullptr);
        CScriptInstance* in = First(item);
        Member(in, member).i = value;
        TriggerArgs args;
        GetTriggerServices().SendTrigger(item, kTriggerUse, args);
        return in;
    }
};

TEST_F(ObjVarBuiltins, EachTypedFormReadsItsOwnTypeElseTheDefault) {
    Compile({{"reader", R"(
member int n;
member string t;
member loc spot;
member obj pal;
member int wrongType;
member string noText;
member loc noSpot;
member obj noPal;
member int fromDetached;
member int aliasN;
member string aliasT;
member loc aliasSpot;
member obj aliasPal;
trigger use {
    n = getObjVar(this, "n");
    t = getObjVar(this, "t");
    spot = getObjVar(this, "spot");
    pal = getObjVar(this, "pal");
    wrongType = 7;
    wrongType = getObjVar(this, "t");
    noText = "kept";
    noText = getObjVar(this, "n");
    noSpot = 1, 2, 3;
    noSpot = getObjVar(this, "nothing");
    noPal = this;
    noPal = getObjVar(this, "n");
    obj away = getObjVar(this, "away");
    fromDetached = 7;
    fromDetached = getObjVar(away, "n");
    aliasN = getobjvar_int(this, "n");
    aliasT = getobjvar_str(this, "t");
    aliasSpot = getobjvar_loc(this, "spot");
    aliasPal = getobjvar_obj(this, "pal");
    return 1;
}
)"}});
    CItem* item = PlacedItem(10, 10, 0);
    CItem* pal = PlacedItem(11, 10, 0);
    CItem* away = NewItem();  // never placed: detached
    const CStr text("some text");
    const Location spot(4, 5, 6);
    Set(item, "n", kTypeInt, ScriptListValue::Int(5));
    Set(item, "t", kTypeString, ScriptListValue::Ptr(&text));
    Set(item, "spot", kTypeLocation, ScriptListValue::Ptr(&spot));
    Set(item, "pal", kTypeObject, ScriptListValue::Int(static_cast<s32>(pal->GetSerial())));
    Set(item, "away", kTypeObject, ScriptListValue::Int(static_cast<s32>(away->GetSerial())));
    Set(away, "n", kTypeInt, ScriptListValue::Int(9));
    ASSERT_EQ(AttachScript(item, "reader", 0), nullptr);
    TriggerArgs args;
    args.serial = pal->GetSerial();
    EXPECT_EQ(GetTriggerServices().SendTrigger(item, kTriggerUse, args), 1);

    CScriptInstance* in = First(item);
    ASSERT_NE(in, nullptr);
    const auto at = [](const ScriptSlot& slot) {
        return std::to_string(slot.c.x) + "," + std::to_string(slot.c.y) + "," +
               std::to_string(slot.c.z);
    };
    EXPECT_EQ(Member(in, "n").i, 5);
    EXPECT_STREQ(Member(in, "t").s->CText(), "some text");
    EXPECT_EQ(at(Member(in, "spot")), "4,5,6");
    EXPECT_EQ(static_cast<u32>(Member(in, "pal").i), pal->GetSerial());
    // Another type, no such variable, a detached object: the wanted type's default.
    EXPECT_EQ(Member(in, "wrongType").i, 0);
    EXPECT_STREQ(Member(in, "noText").s->CText(), "");
    EXPECT_EQ(at(Member(in, "noSpot")), "-1,-1,0");
    EXPECT_EQ(Member(in, "noPal").i, 0);
    EXPECT_EQ(Member(in, "fromDetached").i, 0);
    // The aliases are the same builtins.
    EXPECT_EQ(Member(in, "aliasN").i, 5);
    EXPECT_STREQ(Member(in, "aliasT").s->CText(), "some text");
    EXPECT_EQ(at(Member(in, "aliasSpot")), "4,5,6");
    EXPECT_EQ(static_cast<u32>(Member(in, "aliasPal").i), pal->GetSerial());
}

}  // namespace

namespace {

// The writers and tests from a script: replacement across types, the typed defaults, copies
// (never onto the object itself), list sets that ignore case, and the list read that ends the
// thread when there is no list.
TEST_F(ObjVarBuiltins, WritersCopiesListSetsAndTheListRead) {
    Compile({{"writer", R"(
member int n;
member int hasN;
member int hasList;
member loc noSpot;
member int added1;
member int added2;
member int added3;
member int inSet;
member int notInSet;
member int readCount;
member int after;
trigger use {
    setObjVar(this, "n", 5);
    setObjVar(this, "n", "text");
    n = 7;
    n = getObjVar(this, "n");
    hasN = hasObjVar(this, "n");
    hasList = hasObjListVar(this, "n");
    noSpot = 1, 2, 3;
    noSpot = getObjVar(this, "nothing");
    added1 = addToObjVarListSet(this, "seen", "Ann");
    added2 = addToObjVarListSet(this, "seen", "ANN");
    added3 = addToObjVarListSet(this, "seen", 5);
    inSet = isInObjVarListSet(this, "seen", "aNN");
    notInSet = isInObjVarListSet(this, "seen", 6);
    obj other = user;
    setObjVar(this, "gone", 1);
    removeObjVar(this, "gone");
    setObjVar(other, "kept", 3);
    setObjVar(other, "n", 9);
    copyObjVar(this, this, "n");
    copyObjVar(other, this, "seen");
    copyAllObjVars(other, this);
    list l = 1, 2, 3;
    getObjListVar(l, this, "seen");
    readCount = numInList(l);
    getObjListVar(l, this, "nothing");
    after = 1;
    return 1;
}
)"}});
    CItem* item = PlacedItem(10, 10, 0);
    CItem* other = PlacedItem(11, 10, 0);
    ASSERT_EQ(AttachScript(item, "writer", 0), nullptr);
    TriggerArgs args;
    args.serial = other->GetSerial();
    GetTriggerServices().SendTrigger(item, kTriggerUse, args);
    CScriptInstance* in = First(item);
    ASSERT_NE(in, nullptr);
    // One variable n, now a string: read as an int it is 0, and it exists.
    EXPECT_EQ(MemberInt(in, "n"), 0);
    EXPECT_EQ(MemberInt(in, "hasN"), 1);
    EXPECT_EQ(MemberInt(in, "hasList"), 0);
    const ScriptSlot& spot = Member(in, "noSpot");
    EXPECT_EQ(
        std::to_string(spot.c.x) + "," + std::to_string(spot.c.y) + "," + std::to_string(spot.c.z),
        "-1,-1,0");
    EXPECT_EQ(MemberInt(in, "added1"), 1);
    EXPECT_EQ(MemberInt(in, "added2"), 0) << "case is ignored";
    EXPECT_EQ(MemberInt(in, "added3"), 1);
    EXPECT_EQ(MemberInt(in, "inSet"), 1);
    EXPECT_EQ(MemberInt(in, "notInSet"), 0);
    EXPECT_EQ(ObjVars::Find(item->ScriptAttachments(), "gone"), nullptr);
    EXPECT_EQ(MemberInt(in, "readCount"), 2);
    EXPECT_EQ(MemberInt(in, "after"), 0) << "a missing list ends the thread";
    // The copies: every variable of the source replaces the destination's; its own stay.
    const CStr* copied = ObjVars::GetString(other->ScriptAttachments(), "n");
    ASSERT_NE(copied, nullptr);
    EXPECT_STREQ(copied->CText(), "text");
    ASSERT_NE(ObjVars::GetList(other->ScriptAttachments(), "seen"), nullptr);
    EXPECT_EQ(ObjVars::GetList(other->ScriptAttachments(), "seen")->Count(), 2);
    s32 kept = 0;
    EXPECT_TRUE(ObjVars::GetInt(other->ScriptAttachments(), "kept", kept));
    EXPECT_EQ(kept, 3);
}

// A variable no save could hold is never made: an empty name is refused with a line in the
// log and the thread goes on; a missing list for getObjListVar stops the thread with a line
// naming the class, the trigger and the statement.
TEST_F(ObjVarBuiltins, RefusalsAndStopsSayWhy) {
    Compile({{"careless", R"(
member int added;
member int afterRefusals;
member int afterStop;
trigger use {
    setObjVar(this, "", 1);
    added = addToObjVarListSet(this, "", 2);
    afterRefusals = 1;
    list l;
    getObjListVar(l, this, "nothing");
    afterStop = 1;
    return 1;
}
)"}});
    CItem* item = PlacedItem(10, 10, 0);
    ASSERT_EQ(AttachScript(item, "careless", 0), nullptr);
    LogCapture log;
    TriggerArgs args;
    GetTriggerServices().SendTrigger(item, kTriggerUse, args);
    CScriptInstance* in = First(item);
    EXPECT_EQ(MemberInt(in, "added"), 0);
    EXPECT_EQ(MemberInt(in, "afterRefusals"), 1);
    EXPECT_EQ(MemberInt(in, "afterStop"), 0);
    std::vector<std::string> vars;
    for (CScriptValue* v = item->ScriptAttachments() ? item->ScriptAttachments()->vars : nullptr; v;
         v = v->next)
        vars.push_back(v->name);
    EXPECT_TRUE(vars.empty()) << vars.front();
    const std::vector<LogRecord> lines = log.FromSource("script");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].message, "setObjVar: an object variable needs a name; nothing is set");
    EXPECT_EQ(lines[1].message,
              "addToObjVarListSet: an object variable needs a name; nothing is set");
    const std::string& stop = lines[2].message;
    EXPECT_NE(stop.find("getObjListVar: object " + std::to_string(item->GetSerial()) +
                        " has no list variable 'nothing'"),
              std::string::npos)
        << stop;
    EXPECT_NE(stop.find("[careless]"), std::string::npos) << stop;
    EXPECT_NE(stop.find("of trigger use"), std::string::npos) << stop;
    EXPECT_NE(stop.find("getObjListVar"), std::string::npos) << stop;
}

// A variable's name is at most 255 bytes: a write that would make a longer one stops the thread
// with a line (as a message name over its bound does), while a copy by such a name finds
// nothing to copy. The longest allowed name is written as any other.
TEST_F(ObjVarBuiltins, AVariableNameOverItsBoundIsNeverMade) {
    Compile({{"namer", R"(
member int kind;
member int after;
trigger use {
    string name = "v";
    while (strlen(name) < 255) { name = name + "v"; }
    string longer = name + "w";
    obj other = getObjVar(this, "other");
    if (kind == 0) {
        setObjVar(this, name, 1);
        copyObjVar(other, this, longer);
        setObjVar(this, longer, 1);
    } else {
        addToObjVarListSet(this, name, 1);
        addToObjVarListSet(this, longer, 1);
    }
    after = 1;
    return 1;
}
)"}});
    const struct {
        const char* builtin;
        u8 type;  // of the variable the 255-byte name makes
    } rows[] = {{"setObjVar", kTypeInt}, {"addToObjVarListSet", kTypeList}};
    for (s32 kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(rows[kind].builtin);
        CItem* item = PlacedItem(10, 10, 0);
        CItem* other = PlacedItem(11, 10, 0);
        Set(item, "other", kTypeObject, ScriptListValue::Int(static_cast<s32>(other->GetSerial())));
        LogCapture log;
        CScriptInstance* in = UseWith(item, "namer", "kind", kind);
        EXPECT_EQ(MemberInt(in, "after"), 0);
        EXPECT_TRUE(ObjVars::Has(item->ScriptAttachments(), std::string(255, 'v').c_str(),
                                 rows[kind].type));
        EXPECT_FALSE(ObjVars::HasAny(other->ScriptAttachments()));
        std::vector<std::string> stops;
        for (const LogRecord& r : log.FromSource("script"))
            stops.push_back(r.message);
        ASSERT_EQ(stops.size(), 1u);
        EXPECT_NE(stops[0].find(std::string(rows[kind].builtin) +
                                ": an object variable name longer than 255 bytes"),
                  std::string::npos)
            << stops[0];
        EXPECT_NE(stops[0].find("[namer]"), std::string::npos) << stops[0];
    }
}

// A script that keeps storing megabytes in variables is stopped once the world's variables
// hold their bound, long before the world's save would pass what a save may hold (and long
// before writing it would hold up the world for seconds): the save stays well within it.
TEST_F(ObjVarBuiltins, AScriptFillingVariablesStopsAtTheWorldsBound) {
    Compile({{"filler", R"(
member int kept;
trigger use {
    string s = "aaaaaaaaaaaaaaaa";
    int i = 0;
    while (i < 16) {
        s = s + s;
        i++;
    }
    kept = 0;
    while (kept < 1000) {
        setObjVar(this, "v" + kept, s);
        kept++;
    }
    return 1;
}
)"}});
    CItem* item = PlacedItem(10, 10, 0);
    ASSERT_EQ(AttachScript(item, "filler", 0), nullptr);
    const u64 before = ObjectVariableBytes();
    LogCapture log;
    TriggerArgs args;
    GetTriggerServices().SendTrigger(item, kTriggerUse, args);
    const s32 kept = MemberInt(First(item), "kept");
    const u64 each = ObjectVariableWeight(
        "v10", kTypeString,
        ScriptListValue::Ptr(ObjVars::GetString(item->ScriptAttachments(), "v10")));
    EXPECT_LT(kept, 1000);
    EXPECT_GE(u64(kept) * each + before, kMaxObjectVariableBytes - 2 * each);
    EXPECT_LE(ObjectVariableBytes(), kMaxObjectVariableBytes);
    const std::vector<LogRecord> lines = log.FromSource("script");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(
        lines[0].message.find("setObjVar: object variable 'v" + std::to_string(kept) + "' refused"),
        std::string::npos)
        << lines[0].message;
    EXPECT_NE(lines[0].message.find("[filler]"), std::string::npos) << lines[0].message;
    EXPECT_LT(EncodedSaveFileSize(BuildDynamicPair()), kMaxSaveFileBytes / 3);
}

// A class's members are saved with its object as its variables are, and count against the
// same bound: with the world's script data near it, each way a script writes a member (an
// assignment, adding to the member itself, a function filling the member it was given, an
// append to a list member) is refused at the write that would pass it: the member keeps its
// value, the handler stops with one line, and the world stays saveable.
TEST_F(ObjVarBuiltins, MembersCountAgainstTheBoundAndAreRefusedAtTheWrite) {
    Compile({{"hoarder", R"(
member int way;
member string kept;
member list items;
member int writes;
function void grow(string p, string s) {
    p = p + s;
}
trigger use {
    string s = "aaaaaaaaaaaaaaaa";
    string t = "";
    int i = 0;
    while (i < 16) {
        s = s + s;
        i++;
    }
    kept = "first";
    writes = 0;
    while (writes < 100) {
        if (way == 0) {
            t = t + s;
            kept = t;
        }
        if (way == 1) {
            kept = kept + s;
        }
        if (way == 2) {
            grow(kept, s);
        }
        if (way == 3) {
            append(items, s);
        }
        writes++;
    }
    return 1;
}
)"}});
    constexpr s64 kMiB = 1 << 20;
    // Variables the game set itself fill the bound but for some 8 MiB.
    CItem* store = PlacedItem(12, 10, 0);
    int made = 0;
    for (const s64 size : {s64{kMaxScriptTextBytes}, kMiB}) {
        const CStr text(std::string(static_cast<size_t>(size), 'b').c_str());
        const u64 weight =
            ObjectVariableWeight("fill000", kTypeString, ScriptListValue::Ptr(&text));
        while (ObjectVariableBytes() + weight < kMaxObjectVariableBytes - 8 * kMiB) {
            const std::string name = "fill" + std::to_string(100 + made++);
            ObjVars::Set(store->ScriptAttachments(), name.c_str(), kTypeString,
                         ScriptListValue::Ptr(&text));
        }
    }
    struct Case {
        const char* way;
        const char* logNames;  // what the log line names
    } const cases[] = {
        {"an assignment", "script member 'kept' of hoarder refused"},
        {"adding to itself", "script member 'kept' of hoarder refused"},
        {"a function given it", "script member 'kept' of hoarder refused"},
        {"a list append", "a script member's list item refused"},
    };
    for (int way = 0; way < 4; ++way) {
        const Case& c = cases[way];
        CItem* item = PlacedItem(10, 10, 0);
        LogCapture log;
        CScriptInstance* in = UseWith(item, "hoarder", "way", way);
        const s32 writes = MemberInt(in, "writes");
        EXPECT_GE(writes, 2) << c.way;
        EXPECT_LT(writes, 10) << c.way;
        EXPECT_LE(ObjectVariableBytes(), kMaxObjectVariableBytes) << c.way;
        const std::vector<LogRecord> lines = log.FromSource("script");
        ASSERT_EQ(lines.size(), 1u) << c.way;
        EXPECT_NE(lines[0].message.find(c.logNames), std::string::npos) << lines[0].message;
        // The refused write left the member as the write before it made it.
        const s64 kept = Member(in, "kept").s->GetLength();
        const s64 expected = way == 0 ? writes * kMiB : way < 3 ? 5 + writes * kMiB : 5;
        EXPECT_EQ(kept, expected) << c.way;
        EXPECT_EQ(Member(in, "items").l->Count(), way == 3 ? writes : 0) << c.way;
        // The object goes, and with it what its members held.
        const u64 held = ObjectVariableBytes();
        item->DeleteSelf();
        GetScriptManager().FreeReleasedInstances();
        EXPECT_LT(ObjectVariableBytes(), held - kMiB) << c.way;
    }
    EXPECT_LT(EncodedSaveFileSize(BuildDynamicPair()), kMaxSaveFileBytes / 2);
}

TEST_F(ObjVarBuiltins, UnusableObjectsAreNeitherReadNorWritten) {
    Compile({{"probe", R"(
member int has;
member int added;
member int inSet;
member int after;
trigger use {
    obj away = user;
    setObjVar(away, "x", 1);
    has = hasObjVar(away, "kept");
    added = addToObjVarListSet(away, "l", 1);
    inSet = isInObjVarListSet(away, "l", 1);
    copyAllObjVars(this, away);
    removeObjVar(away, "kept");
    after = 1;
    return 1;
}
)"}});
    CItem* item = PlacedItem(10, 10, 0);
    CItem* away = NewItem();  // detached
    ObjVars::Set(away->ScriptAttachments(), "kept", kTypeInt, ScriptListValue::Int(4));
    ASSERT_EQ(AttachScript(item, "probe", 0), nullptr);
    TriggerArgs args;
    args.serial = away->GetSerial();
    GetTriggerServices().SendTrigger(item, kTriggerUse, args);
    CScriptInstance* in = First(item);
    EXPECT_EQ(MemberInt(in, "has"), 0);
    EXPECT_EQ(MemberInt(in, "added"), 0);
    EXPECT_EQ(MemberInt(in, "inSet"), 0);
    EXPECT_EQ(MemberInt(in, "after"), 1);
    EXPECT_EQ(ObjVars::Find(away->ScriptAttachments(), "x"), nullptr);
    EXPECT_NE(ObjVars::Find(away->ScriptAttachments(), "kept"), nullptr);
    EXPECT_EQ(ObjVars::Find(item->ScriptAttachments(), "kept"), nullptr);
}

}  // namespace
