// Scripts on real world objects: the world's trigger calls reach the handlers, a handler
// deleting its own item, range and speech selection, destruction freeing variables,
// scripts and callbacks, callbacks run by the world tick's step.
#include <gtest/gtest.h>

#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_world_link.h"
#include "script/runtime/triggers.h"
#include "server/world/time/timed_callbacks.h"
#include "server/world/world_model_services.h"
#include "server/world/world_script_link.h"
#include "world_scripts_fixture.h"

namespace {

// The real world's services and the builtins bound as at start-up.
class WorldScripts : public WorldScriptsTest {};

TEST_F(WorldScripts, AHandlerDeletingItsItemStopsThere) {
    Compile({{"bomb", R"(
member int after;
trigger equip {
    deleteObjectNoFall(this);
    after = 1;
    return 1;
}
)"}});
    CItem* item = PlacedItem(10, 10, 0);
    const u32 serial = item->GetSerial();
    ASSERT_EQ(AttachScript(item, "bomb", 0), nullptr);
    // Taken before the trigger, since the item cannot be asked for its script afterwards. The
    // instance outlives the item until FreeReleasedInstances.
    CScriptInstance* in = First(item);
    TriggerArgs args;
    args.serial = 77;
    // The handler would return 1 if it ran to its end; 0 shows that it was cut off at the
    // deletion.
    EXPECT_EQ(GetTriggerServices().SendTrigger(item, kTriggerEquip, args),
              0);  // killed: its default, 0
    EXPECT_EQ(g_objectManager.FindBySerial(serial), nullptr);
    EXPECT_TRUE(in->IsTornDown());
    EXPECT_EQ(MemberInt(in, "after"), 0);
    // Must stay last: the pointer in is not valid after this call.
    GetScriptManager().FreeReleasedInstances();
}

TEST_F(WorldScripts, RangeTriggersFireOnCrossingTheirRange) {
    Compile({{"watch", R"(
member int entered;
member int left;
trigger enterrange(3) {
    entered++;
    return 1;
}
trigger leaverange(3) {
    left++;
    return 1;
}
)"}});
    CItem* item = PlacedItem(10, 10, 0);
    ASSERT_EQ(AttachScript(item, "watch", 0), nullptr);
    CScriptInstance* in = First(item);
    // Sends one move along y = 10 past the item at x = 10. The value 3 picks the handlers written
    // for range 3, a is the old place and b the new one.
    auto step = [&](int trigger, int fromX, int toX) {
        TriggerArgs args;
        args.value = 3;
        args.serial = 5;
        args.a = Location(fromX, 10, 0);
        args.b = Location(toX, 10, 0);
        GetTriggerServices().SendTrigger(item, trigger, args);
    };
    // Distance 4 to 3 crosses into the range and counts. The next step, 3 to 2, starts inside
    // already and does not.
    step(16, 14, 13);
    step(16, 13, 12);
    EXPECT_EQ(MemberInt(in, "entered"), 1);
    // Distance 2 to 3 is still inside, as the range includes its edge; only 3 to 4 counts as
    // leaving.
    step(17, 12, 13);
    step(17, 13, 14);
    EXPECT_EQ(MemberInt(in, "left"), 1);
    std::vector<int> ranges;
    GetTriggerServices().GetHandlerRanges(item, 16, ranges);
    EXPECT_EQ(ranges, std::vector<int>{3});
}

TEST_F(WorldScripts, ATriggerOfTwoObjectsGetsBothTheUserAndTheObjectUsedOn) {
    Compile({{"aim", R"(
member obj who;
member obj what;
trigger targetobj {
    who = user;
    what = usedon;
    return 1;
}
)"}});
    CItem* item = PlacedItem(10, 10, 0);
    ASSERT_EQ(AttachScript(item, "aim", 0), nullptr);
    TriggerArgs args;
    // Two different numbers, so a swap of user and usedon would show. An obj member holds the
    // serial, which is why MemberInt can read it.
    args.serial = 5;
    args.other = 9;
    GetTriggerServices().SendTrigger(item, kTriggerTargetObj, args);
    EXPECT_EQ(MemberInt(First(item), "who"), 5);
    EXPECT_EQ(MemberInt(First(item), "what"), 9);
}

TEST_F(WorldScripts, SpeechReachesScriptedListenersWhosePatternMatches) {
    Compile({{"ear", R"(
member int heard;
trigger speech("*hello*") {
    heard++;
    return 1;
}
)"}});
    CItem* near = PlacedItem(10, 10, 0);
    CItem* plain = PlacedItem(11, 10, 0);
    ASSERT_EQ(AttachScript(near, "ear", 0), nullptr);
    EXPECT_TRUE(GetTriggerServices().HasAttachedScript(near));
    EXPECT_FALSE(GetTriggerServices().HasAttachedScript(plain));
    // The result counts the scripted listeners reached, not the patterns matched: "bye" also gives
    // 1, while heard stays at 1. The pebble without a script is nearer to the speaker but is not
    // counted. "Hello there" matches "*hello*", so case is ignored.
    EXPECT_EQ(g_objectManager.SendSpeechTrigger(nullptr, Location(12, 10, 0), "Hello there", 8), 1);
    EXPECT_EQ(g_objectManager.SendSpeechTrigger(nullptr, Location(12, 10, 0), "bye", 8), 1);
    EXPECT_EQ(MemberInt(First(near), "heard"), 1);
}

TEST_F(WorldScripts, DestroyingAnItemFreesItsVariablesScriptsAndCallbacks) {
    // The string and list members give the script's teardown values of its own to release, besides
    // the object variable and the callback text set below.
    Compile({{"plain", "member string name;\nmember list things;\n"}});
    CItem* item = PlacedItem(10, 10, 0);
    const u32 serial = item->GetSerial();
    ASSERT_EQ(AttachScript(item, "plain", 0), nullptr);
    const CStr text("value");
    SetObjectVariable(item, "v", kTypeString, ScriptListValue::Ptr(&text));
    ASSERT_NE(ScheduleCallback(10, serial, 9, 0, "text"), nullptr);
    item->DeleteSelf();
    EXPECT_EQ(g_objectManager.FindBySerial(serial), nullptr);
    // Deleting the item only releases its script instance; the memory waits for
    // FreeReleasedInstances, which the fixture's TearDown calls. The exact count relies on earlier
    // tests having freed theirs.
    EXPECT_EQ(GetScriptManager().ReleasedInstanceCount(), 1);
    RunAllCallbacks();  // the pending entry of the gone item is dropped
    EXPECT_EQ(PendingCallbackObjects(), 0);
}

TEST_F(WorldScripts, CallbacksRunFromTheWorldTickStep) {
    Compile({{"ticker", R"(
member int fired;
trigger callback(2) {
    fired++;
    return 1;
}
)"}});
    CItem* item = PlacedItem(10, 10, 0);
    ASSERT_EQ(AttachScript(item, "ticker", 0), nullptr);
    // Zero ticks make it due at the very next pulse. Action 5 passes its key on to the script, so
    // key 2 selects callback(2).
    ScheduleCallback(0, item->GetSerial(), 5, 2, nullptr);
    WorldModelServices services;
    // Goes through the services object rather than the free function, so the forwarding between
    // them is tested too.
    services.RunAllCallbacks();
    EXPECT_EQ(MemberInt(First(item), "fired"), 1);
}

}  // namespace

namespace {

// For 0x70005 the high word 7 is dropped and the key is 5; a key made from the whole value would
// be 458757.
TEST_F(WorldScripts, SortListOrdersObjectsByTheirTileMiscWord) {
    // sortList's object mode asks the world for a key: the low 16 bits of the tile value.
    GetTileData().MutableStatic(kPlainItem)->value = 0x70005;
    GetTileData().MutableStatic(kTable)->value = 3;
    CItem* pebble = PlacedItem(10, 10, 0);
    // Never placed in the world: the key is looked up by serial and needs no location.
    CItem* table = g_objectManager.CreateItem(kTable);
    ASSERT_NE(table, nullptr);
    ScriptObjectServices& objects = GetScriptObjectServices();
    // Makes sure that the world's own services are the ones in force, so the keys below come from
    // the real lookup and not from a test double.
    ASSERT_EQ(&objects, &WorldScriptObjectServices());
    int k = -1;
    EXPECT_TRUE(objects.SortKeyOf(pebble->GetSerial(), k));
    EXPECT_EQ(k, 5);
    EXPECT_TRUE(objects.SortKeyOf(table->GetSerial(), k));
    EXPECT_EQ(k, 3);
    EXPECT_FALSE(objects.SortKeyOf(0x7FFFFFF0u, k));  // no such object: the pair compares equal
}

}  // namespace
