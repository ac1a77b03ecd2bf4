#include "script/runtime/script_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_thread_control.h"

namespace {

// The reasons the running thread was stopped for.
std::vector<std::string> g_stops;
bool CountStop(const std::string& reason) {
    g_stops.push_back(reason);
    return true;
}

std::string Texts(const CScriptList& list) {
    std::string out;
    for (CScriptListNode* n = list.Head(); n; n = list.Next(n)) {
        if (!out.empty()) out += ",";
        switch (n->tag) {
            case kTypeString:
                out += n->value.s->CText();
                break;
            case kTypeList:
                out += "[" + Texts(*n->value.l) + "]";
                break;
            default:
                out += std::to_string(n->value.i);
        }
    }
    return out;
}

TEST(ScriptTypes, TableLookups) {
    EXPECT_EQ(TypeFromSignature('c'), kTypeLocation);
    EXPECT_EQ(TypeFromSignature('x'), kTypeNone);
    EXPECT_EQ(TypeFromKeywordClass(34), kTypeList);
    EXPECT_EQ(TypeFromKeywordClass(36), kTypeNone);
    EXPECT_EQ(SlotSizeOfType(kTypeLocation), 8u);
    EXPECT_EQ(SlotSizeOfType(kTypeObject), 4u);
    EXPECT_STREQ(GetTypeInfo(kTypeUString).name, "ust");
}

TEST(ScriptList, AppendingAListToItselfCopiesItsFormerContent) {
    CScriptList list;
    CStr a("a");
    list.Append(kTypeString, ScriptListValue::Ptr(&a)).Append(kTypeInt, ScriptListValue::Int(2));
    list.Append(kTypeList, ScriptListValue::Ptr(&list));
    EXPECT_EQ(Texts(list), "a,2,[a,2]");
    EXPECT_EQ(list.Count(), 3);
}

TEST(ScriptList, NullStringsBecomeEmptyAndCaseIsIgnored) {
    CScriptList list;
    list.Append(kTypeString, ScriptListValue::Ptr(nullptr));
    ASSERT_NE(list.Head()->value.s, nullptr);
    EXPECT_STREQ(list.Head()->value.s->CText(), "");
    CStr hello("Hello");
    list.Append(kTypeString, ScriptListValue::Ptr(&hello));
    CStr lower("hELLO");
    EXPECT_EQ(list.Contains(kTypeString, ScriptListValue::Ptr(&lower)), 1);
    list.RemoveValue(kTypeString, ScriptListValue::Ptr(&lower));
    EXPECT_EQ(list.Count(), 1);
}

TEST(ScriptList, IndexesOutsideTheListNeverFail) {
    CScriptList list;
    list.Append(kTypeInt, ScriptListValue::Int(1)).Append(kTypeInt, ScriptListValue::Int(2));
    list.InsertAt(kTypeInt, ScriptListValue::Int(0), -3);
    EXPECT_EQ(Texts(list), "0,1,2");
    list.InsertAt(kTypeInt, ScriptListValue::Int(9), 7);
    EXPECT_EQ(Texts(list), "0,1,2,9");
    list.RemoveAt(-1);
    list.RemoveAt(3);
    EXPECT_EQ(Texts(list), "1,2,9");
    list.RemoveAt(1);
    EXPECT_EQ(Texts(list), "1,9");
}

TEST(ScriptList, LocationsAreCopiedAndListsFoundOnlyByIdentity) {
    CScriptList list;
    {
        Location here(10, 20, 5);
        list.Append(kTypeLocation, ScriptListValue::Ptr(&here));
    }
    EXPECT_EQ(list.Head()->value.c->x, 10);
    Location same(10, 20, 5);
    EXPECT_EQ(list.Contains(kTypeLocation, ScriptListValue::Ptr(&same)), 1);
    CScriptList inner;
    list.Append(kTypeList, ScriptListValue::Ptr(&inner));
    EXPECT_EQ(list.Contains(kTypeList, ScriptListValue::Ptr(&inner)), 0);
    EXPECT_EQ(list.Contains(kTypeList, ScriptListValue::Ptr(list.Tail()->value.l)), 1);
}

TEST(ScriptList, ComparingListsByEqualityStopsTheThread) {
    const StopCurrentThreadHook previous = SetStopCurrentThreadHook(&CountStop);
    g_stops.clear();
    CScriptList list;
    CScriptList inner;
    list.Append(kTypeList, ScriptListValue::Ptr(&inner));
    list.RemoveValue(kTypeList, ScriptListValue::Ptr(&inner));
    EXPECT_EQ(g_stops, std::vector<std::string>{"a list item of a type that cannot be compared"});
    EXPECT_EQ(list.Count(), 1);
    SetStopCurrentThreadHook(previous);
}

TEST(ScriptList, CursorMovesNodesWithoutCopying) {
    CScriptList list;
    for (int i = 1; i <= 3; ++i)
        list.Append(kTypeInt, ScriptListValue::Int(i));
    CScriptList::Cursor first{&list, list.Head()};
    CScriptListNode* one = list.Unlink(first);
    EXPECT_EQ(first.node->value.i, 2);
    CScriptList::Cursor end{&list, nullptr};
    list.LinkBefore(end, one);
    EXPECT_EQ(Texts(list), "2,3,1");
    EXPECT_EQ(list.Count(), 3);
}

// Each list keeps its nodes in chunks of its own, freed with it: lists built in turns keep
// their own items while others go, and a list cleared and built again (and a second round of
// lists) holds what it was given.
TEST(ScriptList, ListsKeepTheirItemsWhileOthersComeAndGo) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto ints = std::make_unique<CScriptList>();
        auto texts = std::make_unique<CScriptList>();
        CStr text("t");
        constexpr int kItems = 3000;  // a few blocks each
        for (int i = 0; i < kItems; ++i) {
            ints->Append(kTypeInt, ScriptListValue::Int(i));
            texts->Append(kTypeString, ScriptListValue::Ptr(&text));
        }
        ints->RemoveAt(kItems / 2);
        EXPECT_EQ(ints->NodeAt(kItems / 2)->value.i, kItems / 2 + 1);
        ints.reset();
        int count = 0;
        for (CScriptListNode* n = texts->Head(); n; n = texts->Next(n), ++count)
            ASSERT_STREQ(n->value.s->CText(), "t");
        EXPECT_EQ(count, kItems);
        texts->Clear();
        texts->Append(kTypeInt, ScriptListValue::Int(7)).Append(kTypeInt, ScriptListValue::Int(8));
        EXPECT_EQ(Texts(*texts), "7,8");
    }
}

// The blocks of short lists go to the next lists when their list goes: lists of every short
// length (one chunk, several, past the first table, past the kept sizes) made, dropped and
// made again in turns each keep what they were given, and a block handed out while a living
// list still used it would show in another list's items (or, in the sanitizer build, as a
// read of a kept block).
TEST(ScriptList, ShortListsMadeAndDroppedInTurnsKeepTheirOwnItems) {
    constexpr int kLists = 40;
    std::vector<std::unique_ptr<CScriptList>> lists(kLists);
    std::vector<std::string> expected(kLists);
    const auto build = [&](int at, int round) {
        lists[at] = std::make_unique<CScriptList>();
        const int length = 1 + (at * 37 + round * 11) % 600;
        std::string text;
        for (int i = 0; i < length; ++i) {
            const int value = at * 1000 + round * 100'000 + i;
            if (i % 5 == 0) {
                const CStr item(std::to_string(value).c_str());
                lists[at]->Append(kTypeString, ScriptListValue::Ptr(&item));
            } else {
                lists[at]->Append(kTypeInt, ScriptListValue::Int(value));
            }
            text += (i ? "," : "") + std::to_string(value);
        }
        expected[at] = text;
    };
    for (int at = 0; at < kLists; ++at)
        build(at, 0);
    for (int round = 1; round < 6; ++round) {
        for (int at = round % 3; at < kLists; at += 3)
            lists[at].reset();
        for (int at = round % 3; at < kLists; at += 3) {
            build(at, round);
            // A copy takes blocks too, and gives them back as it goes.
            CScriptList copy;
            copy.AppendCopyOf(*lists[at]);
            EXPECT_EQ(Texts(copy), expected[at]);
        }
        for (int at = 0; at < kLists; ++at)
            ASSERT_EQ(Texts(*lists[at]), expected[at]) << "list " << at << ", round " << round;
    }
}

// Removed items leave nodes that later items take again: however the chunks were filled and
// emptied, the chain, indexing from either end and the count agree with a plain model of the
// list, and strings that were removed, replaced or cleared are freed once (the sanitizer
// build reports a double free or a leak).
TEST(ScriptList, ItemsRemovedAndAddedAgreeWithAModel) {
    CScriptList list;
    std::vector<std::string> model;
    CStr text("t");
    for (int i = 0; i < 5000; ++i) {
        list.Append(kTypeInt, ScriptListValue::Int(i));
        model.push_back(std::to_string(i));
    }
    for (int i = 4998; i >= 0; i -= 2) {
        list.RemoveAt(i);
        model.erase(model.begin() + i);
    }
    for (int i = 0; i < 3000; ++i) {
        const int at = (i * 7) % (static_cast<int>(model.size()) + 1);
        if (i % 3 == 0) {
            list.InsertAt(kTypeString, ScriptListValue::Ptr(&text), at);
            model.insert(model.begin() + at, "t");
        } else if (i % 3 == 1) {
            list.Prepend(kTypeInt, ScriptListValue::Int(-i));
            model.insert(model.begin(), std::to_string(-i));
        } else {
            list.AppendInt(kTypeInt, i);
            model.push_back(std::to_string(i));
        }
    }
    list.RemoveValue(kTypeString, ScriptListValue::Ptr(&text));
    model.erase(std::find(model.begin(), model.end(), "t"));
    ASSERT_EQ(list.Count(), static_cast<s32>(model.size()));
    std::string expected;
    for (const std::string& item : model)
        expected += (expected.empty() ? "" : ",") + item;
    EXPECT_EQ(Texts(list), expected);
    for (int i = list.Count() - 1; i >= 0; i -= 97) {
        const CScriptListNode* n = list.NodeAt(i);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->tag == kTypeString ? std::string(n->value.s->CText())
                                        : std::to_string(n->value.i),
                  model[static_cast<size_t>(i)]);
    }
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Head(), nullptr);
    list.Append(kTypeString, ScriptListValue::Ptr(&text));
    EXPECT_EQ(Texts(list), "t");
}

// The weight of what a list holds, summed item by item from what its nodes hold now.
ScriptListWeight SumOfItems(const CScriptList& list) {
    ScriptListWeight sum;
    s32 left = list.Count();
    for (const CScriptListNode* n = list.Head(); n && left-- > 0; n = list.Next(n)) {
        const ScriptListWeight w = WeightOfValue(n->tag, ValueOfPayload(n->tag, n->value));
        sum.items += w.items;
        sum.textBytes += w.textBytes;
    }
    return sum;
}

// The chain read backwards from the tail, node for node the forward chain reversed (each walk
// bounded, so that a broken chain fails rather than loops).
bool ChainsAgree(const CScriptList& list) {
    const size_t most = static_cast<size_t>(list.Count()) + 1;
    std::vector<const CScriptListNode*> forward;
    for (const CScriptListNode* n = list.Head(); n && forward.size() < most; n = list.Next(n))
        forward.push_back(n);
    std::vector<const CScriptListNode*> backward;
    for (const CScriptListNode* n = list.Tail(); n && backward.size() < most; n = list.Prev(n))
        backward.push_back(n);
    std::reverse(backward.begin(), backward.end());
    return forward == backward && static_cast<s32>(forward.size()) == list.Count();
}

// Whatever way items of every type go in and come out, the list's weight is that of what it
// holds, the chain reads the same both ways, and a list counted as saved data gives back to
// the world's count exactly what it took.
TEST(ScriptList, WeightAndChainFollowEveryChange) {
    const u64 worldBefore = ObjectVariableBytes();
    CScriptList inner;
    CStr innerText("abcdefghij");
    inner.Append(kTypeString, ScriptListValue::Ptr(&innerText));
    inner.Append(kTypeInt, ScriptListValue::Int(5));
    CStr shortText("xy");
    CStr longText(std::string(300, 'q').c_str());
    CUStr wide(u"wide");
    const Location place(1, 2, 3);
    const struct {
        u8 tag;
        ScriptListValue v;
    } kValues[] = {
        {kTypeString, ScriptListValue::Ptr(&shortText)},
        {kTypeList, ScriptListValue::Ptr(&inner)},
        {kTypeInt, ScriptListValue::Int(7)},
        {kTypeUString, ScriptListValue::Ptr(&wide)},
        {kTypeString, ScriptListValue::Ptr(&longText)},
        {kTypeLocation, ScriptListValue::Ptr(&place)},
        {kTypeObject, ScriptListValue::Int(0x40000001)},
        {kTypeString, ScriptListValue::Ptr(nullptr)},
    };
    CScriptList list;
    list.CountAsSavedData(true);
    // A step that breaks them ends the test: a broken chain is not walked again.
    const auto agrees = [&list](const char* step) {
        SCOPED_TRACE(step);
        const ScriptListWeight sum = SumOfItems(list);
        EXPECT_EQ(list.Weight().items, sum.items);
        EXPECT_EQ(list.Weight().textBytes, sum.textBytes);
        EXPECT_TRUE(ChainsAgree(list));
        return !::testing::Test::HasFailure();
    };
    for (int round = 0; round < 3; ++round) {
        for (const auto& value : kValues) {
            list.Append(value.tag, value.v);
            list.Prepend(value.tag, value.v);
            list.InsertAt(value.tag, value.v, list.Count() / 2);
        }
        list.AppendInt(kTypeInt, round);
        if (!agrees("built")) return;
        list.RemoveAt(0);
        list.RemoveAt(list.Count() - 1);
        list.RemoveAt(list.Count() / 3);
        if (!agrees("removed by index")) return;
        list.RemoveValue(kTypeString, ScriptListValue::Ptr(&longText));
        list.RemoveValue(kTypeUString, ScriptListValue::Ptr(&wide));
        if (!agrees("removed by value")) return;
        // Every other node moved to the front through a cursor, as the exchange sort does.
        CScriptListNode* n = list.Head();
        for (s32 step = 0; step < list.Count() && n && list.Next(n); ++step) {
            CScriptList::Cursor at{&list, list.Next(n)};
            CScriptListNode* taken = list.Unlink(at);
            CScriptList::Cursor front{&list, list.Head()};
            list.LinkBefore(front, taken);
            n = at.node;
        }
        if (!agrees("moved through cursors")) return;
        list.AppendCopyOf(inner);
        list.AppendCopyOf(list);
        if (!agrees("copied")) return;
        std::vector<CScriptListNode*> order;
        for (CScriptListNode* n = list.Head(); n; n = list.Next(n))
            order.push_back(n);
        std::reverse(order.begin(), order.end());
        list.Relink(order.data(), static_cast<s32>(order.size()));
        if (!agrees("relinked")) return;
    }
    EXPECT_GT(ObjectVariableBytes(), worldBefore);
    while (list.Count() > 5)
        list.RemoveAt(list.Count() - 2);
    if (!agrees("truncated")) return;
    list.Clear();
    EXPECT_EQ(list.Weight().items, 0);
    EXPECT_EQ(list.Weight().textBytes, 0);
    EXPECT_EQ(ObjectVariableBytes(), worldBefore);
    list.CountAsSavedData(false);
}

// A list as long as a list may be, its links reaching into its last chunks: items taken from
// the middle and put back near the front reuse the removed nodes, and the chain still reads
// the same both ways and by index from either end as a plain model of the list.
TEST(ScriptList, TheLongestListReadsTheSameEveryWay) {
    CScriptList list;
    std::vector<s32> model;
    model.reserve(kMaxScriptListItems);
    for (s32 i = 0; i < kMaxScriptListItems; ++i) {
        list.AppendInt(kTypeInt, i);
        model.push_back(i);
    }
    for (s32 i = kMaxScriptListItems - 7; i > 0; i -= 99'991) {
        list.RemoveAt(i);
        model.erase(model.begin() + i);
    }
    for (s32 i = 0; list.Count() < kMaxScriptListItems; ++i) {
        list.InsertAt(kTypeInt, ScriptListValue::Int(-i), i * 3);
        model.insert(model.begin() + i * 3, -i);
    }
    ASSERT_EQ(list.Count(), static_cast<s32>(model.size()));
    EXPECT_TRUE(ChainsAgree(list));
    size_t at = 0;
    for (const CScriptListNode* n = list.Head(); n; n = list.Next(n), ++at)
        ASSERT_EQ(n->value.i, model[at]) << at;
    for (s32 i = list.Count() - 1; i >= 0; i -= 99'989)
        EXPECT_EQ(list.NodeAt(i)->value.i, model[static_cast<size_t>(i)]) << i;
}

}  // namespace
