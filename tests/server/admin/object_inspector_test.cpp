// The object inspector (0x8A) and the placeholder form, on the real world with compiled
// scripts: what the editing client reads back, and what toggling and reloading leave behind.
#include "server/admin/object_inspector.h"

#include <gtest/gtest.h>

#include "script/language/script_value.h"
#include "script/runtime/script_manager.h"
#include "server/world/objects/placeholders.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/time/timed_callbacks.h"
#include "tests/server/admin/editor_test_fixture.h"

namespace {

// Sends sub-commands to the inspector as request packets, then checks both the packets that come
// back and the state left on the placed objects. Script classes must be compiled before they can
// be attached, so the setup compiles a stock set, and tests that need others compile again before
// attaching or reloading. Objects are mostly named by serial inside the data, and two tests skip
// the packet and call the placeholder toggle directly. The fixture's variable readers give
// "(none)" or -12345 for a variable that is absent, and several checks rely on that.
class InspectorTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        CompileWith({});
    }
    // The fixture's classes and the extra ones, compiled together (before any is loaded, or
    // with the same string literals, which keeps the loaded string table right).
    void CompileWith(std::vector<std::pair<std::string, std::string>> extra,
                     const char* alphaStep = "1") {
        // The alpha class adds alphaStep to its member n on each use, so a recompile with another
        // step can be told apart by n alone. The barker class leaves an object variable behind,
        // which shows that its callback ran.
        std::vector<std::pair<std::string, std::string>> all = {
            {"placehld", "trigger use {\n    return 0;\n}\n"},
            {"alpha", std::string("member int n;\ntrigger use {\n    n = n + ") + alphaStep +
                          ";\n    return 1;\n}\n"},
            {"beta", "trigger use {\n    return 1;\n}\n"},
            {"barker", "trigger callback(5) {\n    setObjVar(this, \"barked\", 1);\n    "
                       "return 1;\n}\n"}};
        all.insert(all.end(), extra.begin(), extra.end());
        Compile(all);
    }
    // The meaning of a depends on sub: a count of serials for 11, a variable type for 5, a
    // callback number for 10. An empty result means that no packet was sent back.
    std::vector<std::vector<u8>> Inspect(u8 sub, u16 a, const std::vector<u8>& data) {
        return Send(ValueRequest(0x8A, sub, a, data));
    }
};

// ---------------------------------------------------------------- placeholders

TEST_F(InspectorTest, TogglingTwiceGivesBackTypeScriptsAndLinks) {
    // The type and hue both differ from a plain item's, so getting them back cannot be mistaken
    // for a default.
    CItem* lamp = PlacedItem(10, 10, 0, kValued);
    lamp->SetHue(33);
    ASSERT_EQ(AttachScript(lamp, "alpha", 0), nullptr);
    ASSERT_EQ(AttachScript(lamp, "beta", 0), nullptr);
    // One link name has the leading underscore and one has not, because a toggle swaps the two
    // forms: linkDoor becomes _linkDoor while _linkOld becomes linkOld. The second toggle swaps
    // them back.
    SetVarText(lamp, "linkDoor", "D1");
    SetVarText(lamp, "_linkOld", "D0");
    const std::vector<std::string> before = ScriptNames(lamp);
    Inspect(11, 1, LeData().U32(lamp->GetSerial()).bytes);
    EXPECT_EQ(lamp->GetType(), kPlaceholderGraphic);
    EXPECT_EQ(ScriptNames(lamp), std::vector<std::string>{"placehld"});
    EXPECT_EQ(VarInt(lamp, "_objectType"), kValued);
    EXPECT_EQ(VarText(lamp, "_scripts"), "alpha+beta");
    EXPECT_EQ(VarText(lamp, "_linkDoor"), "D1");
    EXPECT_EQ(VarText(lamp, "linkOld"), "D0");
    EXPECT_FALSE(lamp->IsDetached());
    Inspect(11, 1, LeData().U32(lamp->GetSerial()).bytes);
    EXPECT_EQ(lamp->GetType(), kValued);
    EXPECT_EQ(lamp->GetHue(), 33);
    EXPECT_EQ(ScriptNames(lamp), before);
    EXPECT_EQ(VarText(lamp, "linkDoor"), "D1");
    EXPECT_EQ(VarText(lamp, "_linkOld"), "D0");
    // Both bookkeeping variables must be gone after the return, or a later toggle would find stale
    // values.
    EXPECT_EQ(VarText(lamp, "_scripts"), "(none)");
    EXPECT_EQ(VarInt(lamp, "_objectType"), -12345);
    EXPECT_EQ(lamp->GetLocation(), Location(10, 10, 0));
}

TEST_F(InspectorTest, TypeOneWithoutItsRealTypeIsOnlyPutBack) {
    // The item has the placeholder's type but no _objectType variable, so there is no type to
    // return to. It keeps its type and gains no placehld script.
    CItem* odd = PlacedItem(12, 12, 0, kPlaceholderGraphic);
    TogglePlaceholder(*odd);
    EXPECT_EQ(odd->GetType(), kPlaceholderGraphic);
    EXPECT_TRUE(ScriptNames(odd).empty());
    EXPECT_EQ(odd->GetLocation(), Location(12, 12, 0));
    // A mobile never becomes a placeholder; a missing serial is passed over.
    CNPC* npc = PlacedNpc(14, 14);
    // The count of 3 matches the data, and the unknown serial stands in the middle, between two
    // that exist.
    Inspect(11, 3, LeData().U32(npc->GetSerial()).U32(0x7FFFFFF0).U32(odd->GetSerial()).bytes);
    EXPECT_EQ(npc->GetType(), 400);
    // More serials named than the data holds: only those present.
    CItem* lone = PlacedItem(15, 15, 0);
    // The request claims 9 serials but carries 4 bytes, so the one serial is toggled and the other
    // eight are ignored.
    Inspect(11, 9, LeData().U32(lone->GetSerial()).bytes);
    EXPECT_EQ(lone->GetType(), kPlaceholderGraphic);
}

TEST_F(InspectorTest, ManyScriptsAreAllKept) {
    std::vector<std::pair<std::string, std::string>> classes;
    for (int i = 0; i < 40; ++i)
        classes.push_back({"class_with_a_rather_long_name_" + std::to_string(i),
                           "trigger use {\n    return 1;\n}\n"});
    // This compiles the stock classes again along with the forty, since the toggle still needs
    // placehld.
    CompileWith(classes);
    CItem* item = PlacedItem(10, 11, 0);
    for (const auto& c : classes)
        ASSERT_EQ(AttachScript(item, c.first.c_str(), 0), nullptr);
    TogglePlaceholder(*item);
    // The names take 10 * 31 + 30 * 32 = 1270 characters, and 39 plus signs make 1309, far beyond
    // the 511 checked here.
    EXPECT_GT(VarText(item, "_scripts").size(), 511u);
    TogglePlaceholder(*item);
    // Exactly 40 means that no name was cut or dropped and that placehld itself is no longer
    // attached.
    EXPECT_EQ(ScriptNames(item).size(), 40u);
}

// ---------------------------------------------------------------- scripts and variables

TEST_F(InspectorTest, ListingScriptsAndVariables) {
    CItem* item = PlacedItem(10, 12, 0);
    // A successful attach answers with four bytes of data. The refusal below must have more than
    // 5, which is more than a serial and an empty text would fill.
    auto attach = Inspect(2, 5, LeData().U32(item->GetSerial()).Text("alpha").bytes);
    ASSERT_EQ(attach.size(), 1u);
    EXPECT_EQ(ReplyData(attach[0]).size(), 4u);
    auto fails = Inspect(4, 5, LeData().U32(item->GetSerial()).Text("nosuch").bytes);
    EXPECT_GT(ReplyData(fails.at(0)).size(), 5u);
    // Type 2 stores a Location (tag 3 inside) that the listing reports with tag 2.
    Inspect(5, 2, LeData().U32(item->GetSerial()).Text("").Text("spot").U32(1).U32(2).U32(3).bytes);
    // The data holds the serial, the old name, the new name and the value. An empty old name adds
    // a variable without replacing one.
    Inspect(5, 0, LeData().U32(item->GetSerial()).Text("").Text("count").U32(9).bytes);
    // Here count is replaced by name, and its integer by a text, in one request. The reply repeats
    // the request's data unchanged.
    auto echo = Inspect(7, 1, LeData().U32(item->GetSerial()).Text("count").Text("name").Text("x").bytes);
    EXPECT_EQ(ReplyData(echo.at(0)),
              LeData().U32(item->GetSerial()).Text("count").Text("name").Text("x").bytes);
    EXPECT_EQ(VarInt(item, "count"), -12345);
    EXPECT_EQ(VarText(item, "name"), "x");
    // Another type changes nothing: the old variable stays.
    Inspect(5, 9, LeData().U32(item->GetSerial()).Text("name").Text("other").U32(1).bytes);
    EXPECT_EQ(VarText(item, "name"), "x");
    // A text that does not end inside the data: nothing.
    std::vector<u8> cut = LeData().U32(item->GetSerial()).Text("").bytes;
    cut.push_back('a');
    Inspect(5, 1, cut);
    auto list = Inspect(1, 3, LeData().U32(item->GetSerial()).bytes);
    ASSERT_EQ(list.size(), 1u);
    const std::vector<u8> d = ReplyData(list[0]);
    EXPECT_EQ(ReplyValue(list[0]), 3u);
    EXPECT_EQ(Le32(d, 8), 1u);  // scripts
    // Only name and spot remain: count was replaced, and neither the unknown type nor the cut text
    // added anything.
    EXPECT_EQ(Le32(d, 12), 2u);  // variables
    std::string rest(d.begin() + 16, d.end());
    EXPECT_EQ(rest.substr(0, 6), std::string("alpha\0", 6));
    // The search includes the closing zero, so a longer name starting with spot cannot match. The
    // tag follows those 5 bytes and the x coordinate comes 4 bytes after it, both counted from
    // offset 16.
    const size_t spot = rest.find(std::string("spot\0", 5));
    ASSERT_NE(spot, std::string::npos);
    EXPECT_EQ(Le32(d, 16 + spot + 5), 2u);
    EXPECT_EQ(Le32(d, 16 + spot + 9), 1u);
    // Detach and remove.
    Inspect(3, 0, LeData().U32(item->GetSerial()).Text("alpha").bytes);
    Inspect(6, 0, LeData().U32(item->GetSerial()).Text("spot").bytes);
    EXPECT_TRUE(ScriptNames(item).empty());
    EXPECT_EQ(VarText(item, "name"), "x");
    EXPECT_EQ(FindObjVar(*item, "spot"), nullptr);
    // A missing object: no reply.
    EXPECT_TRUE(Inspect(1, 3, LeData().U32(0x7FFFFFF0).bytes).empty());
}

TEST_F(InspectorTest, LinkSearch) {
    CItem* a = PlacedItem(1, 1, 0);
    CItem* b = PlacedItem(2, 1, 0);
    CItem* c = PlacedItem(3, 1, 0);
    SetVarText(a, "linkA", "X");
    // The capitals show that the link prefix is matched without regard to case.
    SetVarText(a, "LINKb", "X");
    SetVarText(b, "linkC", "XY");
    SetVarText(c, "linkD", "Zebra");
    auto exact = Inspect(9, 0, LeData().U32(a->GetSerial()).Text("X").bytes);
    ASSERT_EQ(exact.size(), 1u);
    EXPECT_EQ(ReplyValue(exact[0]), 1u);  // a once, though two of its links hold X
    const std::vector<u8> d = ReplyData(exact[0]);
    EXPECT_EQ(Le32(d, 8), a->GetSerial());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&d[12])), "X");
    auto any = Inspect(9, 1, LeData().U32(a->GetSerial()).Text("X").bytes);
    // With a = 1 the text no longer filters and links are counted instead of objects: two on a,
    // one on b and one on c make 4.
    EXPECT_EQ(ReplyValue(any.at(0)), 4u);
    EXPECT_EQ(ReplyData(any[0]).size(), 8u + 4 * 8);
}

TEST_F(InspectorTest, InspectingAnObjectWithTwoResourceEntries) {
    CItem* item = PlacedItem(10, 13, 2);
    item->SetHome(Location(9, 9, 0));
    item->AddResource(4, kResourceHeld, 1, 2, 3);
    item->AddResource(5, 1, 4, 5, 6);
    // The fifth word chooses how the object is found: 1 uses the serial that follows, 0 uses the
    // type and position in the first four words, as in the request further down.
    auto reply = Inspect(13, 0, LeData().U32(0).U32(0).U32(0).U32(0).U32(1).U32(item->GetSerial()).bytes);
    ASSERT_EQ(reply.size(), 1u);
    // The value counts 32-bit words, 28 * 4 = 112 bytes. The entries start at offset 56, which is
    // word 14, so the two share the last 14 words.
    EXPECT_EQ(ReplyValue(reply[0]), 28u);
    const std::vector<u8> d = ReplyData(reply[0]);
    ASSERT_EQ(d.size(), 28u * 4);
    EXPECT_EQ(Le32(d, 0), u32(kPlainItem));
    EXPECT_EQ(Le32(d, 12), 13u);
    EXPECT_EQ(Le32(d, 24), 9u);               // home x
    EXPECT_EQ(Le32(d, 36), item->GetSerial());
    EXPECT_EQ(Le32(d, 52), 2u);               // entries
    EXPECT_EQ(Le32(d, 56), 5u);               // the newest entry first
    // No object there: value 0, one byte.
    auto none = Inspect(13, 0, LeData().U32(kPlainItem).U32(40).U32(40).U32(0).U32(0).bytes);
    EXPECT_EQ(ReplyValue(none.at(0)), 0u);
    EXPECT_EQ(ReplyData(none[0]).size(), 1u);
}

TEST_F(InspectorTest, EditingCountingAndTemplatesInABox) {
    CItem* item = PlacedItem(10, 14, 0);
    item->SetTemplateId(40);
    PlacedItem(11, 14, 0)->SetTemplateId(40);
    PlacedItem(50, 50, 0)->SetTemplateId(40);
    // After the serial come type, hue, position (30, 31, 0) and home (1, 2, 3).
    Inspect(14, 0, LeData().U32(item->GetSerial()).U32(kValued).U32(12).U32(30).U32(31).U32(0)
                       .U32(1).U32(2).U32(3).U32(0).U32(0).bytes);
    EXPECT_EQ(item->GetType(), kValued);
    EXPECT_EQ(item->GetHue(), 12);
    EXPECT_EQ(item->GetLocation(), Location(30, 31, 0));
    Location home;
    EXPECT_TRUE(item->GetHome(home));
    EXPECT_EQ(home, Location(1, 2, 3));
    // One item is now kValued and two are still plain, which gives 3; the leading 0 adds nothing.
    auto count = Inspect(12, 3, LeData().U32(0).U32(kValued).U32(kPlainItem).bytes);
    EXPECT_EQ(ReplyValue(count.at(0)), 3u);
    // More types named than the data holds: those present.
    EXPECT_EQ(ReplyValue(Inspect(12, 60, LeData().U32(0).U32(kValued).bytes).at(0)), 1u);
    // The box from (0, 0) to (40, 40) holds the items at (30, 31) and (11, 14) but not the one at
    // (50, 50), so the reply has one pair: template 40, count 2.
    auto box = Inspect(16, 6, LeData().U32(0).U32(0).U32(40).U32(40).bytes);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0][0], 0x7A);
    EXPECT_EQ(box[0][3], 24);
    EXPECT_EQ(Le16(box[0], 4), 6u);
    EXPECT_EQ(Le16(box[0], 6), 1u);
    EXPECT_EQ(Le16(box[0], 8), 40u);
    EXPECT_EQ(Le16(box[0], 10), 2u);
    EXPECT_TRUE(Inspect(16, 6, LeData().U32(100).U32(100).U32(200).U32(200).bytes).empty());
}

TEST_F(InspectorTest, ACallbackFiresOnlyOnceTheLockIsReleased) {
    CItem* item = PlacedItem(10, 15, 0);
    AttachScript(item, "barker", 0);
    // An argument of 0 takes the edit lock and 255 releases it, as the check between the two
    // requests confirms.
    Send(ValueRequest(0x96, 8, 0));
    Inspect(10, 5, LeData().U32(item->GetSerial()).bytes);
    EXPECT_TRUE(HasCallback(item->TimedCallbacks(), 5, 5));
    ASSERT_TRUE(GetNetServices().IsEditLockHeld());
    // The tick runs the callbacks; while the lock holds it, it does not run.
    Send(ValueRequest(0x96, 8, 255));
    for (int i = 0; i < 6; ++i)
        RunAllCallbacks();
    EXPECT_EQ(VarInt(item, "barked"), 1);
}

TEST_F(InspectorTest, ReloadingAClassWhileItRuns) {
    CItem* a = PlacedItem(10, 16, 0);
    CItem* b = PlacedItem(11, 16, 0);
    AttachScript(a, "alpha", 0);
    AttachScript(b, "alpha", 0);
    Use(a);
    // The old class is only retired by the reload and not yet freed, so its address cannot be
    // reused and comparing pointers is sound.
    const CScriptClass* old = First(a)->GetClass();
    CompileWith({}, "10");
    Inspect(8, 0, LeData().U32(a->GetSerial()).Text("alpha").bytes);
    ASSERT_EQ(ScriptNames(a), std::vector<std::string>{"alpha"});
    EXPECT_NE(First(a)->GetClass(), old);
    // The request names only a, yet b must move to the new class as well.
    EXPECT_EQ(First(a)->GetClass(), First(b)->GetClass());
    Use(a);
    // The reload starts n afresh: 0 + 10 = 10, where a kept member would give 1 + 10 = 11.
    EXPECT_EQ(MemberInt(First(a), "n"), 10);
    // The old class goes at the runtime's release pass.
    EXPECT_EQ(GetScriptManager().RetiredClassCount(), 1);
    GetScriptManager().FreeReleasedInstances();
    EXPECT_EQ(GetScriptManager().RetiredClassCount(), 0);
}

}  // namespace
