// Every builtin that puts or makes an object in a container (or on a mobile) keeps to the depth
// bound: a script's loop meant to nest bags 100,000 deep stops where the bound refuses, and a
// call that would put anything deeper than kMaxContainerDepth answers 0 and leaves the world as
// it was, while the same call a level shallower goes through.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "server/world/items/container.h"
#include "server/world/mobiles/npc.h"
#include "tests/server/script_api/builtin_script_fixture.h"

namespace {

class ContainerDepthBuiltins : public BuiltinScriptTest {
protected:
    // A bag on the ground at (12, 12) holding a chain `levels` deep.
    CItem* BagHolding(int levels) {
        CItem* bag = PlacedItem(12, 12, 0, kBag);
        BagChainIn(bag, levels);
        return bag;
    }
    // An NPC at (14, 14) wearing a bag on layer 21 that holds a chain `levels` deep.
    CNPC* NpcWearing(int levels) {
        CNPC* npc = PlacedNpc(14, 14);
        CItem* pack = NewItem(kBag);
        EXPECT_TRUE(pack->EquipOn(npc, 21));
        BagChainIn(pack, levels);
        return npc;
    }
};

// Each call, with the objects of a case where it would put something one level past the bound
// and of one where all of it stays within: the first answers 0 and moves or makes nothing, the
// second goes through.
TEST_F(ContainerDepthBuiltins, ACallThatWouldNestPastTheBoundIsRefusedAndChangesNothing) {
    struct Case {
        const char* call;  // of `a` (the handler's user) and `b`
        // The two objects for the case of `past` levels too deep (1) or none (0).
        std::function<std::pair<CItem*, CItem*>(int past)> objects;
    };
    CItem* chest = PlacedItem(10, 10, 0, kBag);
    // chain[d] lies at depth d.
    std::vector<CItem*> chain{chest};
    for (int d = 1; d <= kMaxContainerDepth; ++d)
        chain.push_back(BagChainIn(chain.back(), 1));
    auto deepest = [&](int past) {
        return chain[static_cast<size_t>(kMaxContainerDepth - 1 + past)];
    };
    const Case cases[] = {
        {"putObjContainer(a, b)",
         [&](int past) { return std::make_pair(PlacedItem(12, 12, 0), deepest(past)); }},
        {"createNoResObjectIn(100, b)",
         [&](int past) { return std::make_pair(nullptr, deepest(past)); }},
        {"createGlobalObjectIn(100, b)",
         [&](int past) { return std::make_pair(nullptr, deepest(past)); }},
        // Into the bank box (depth 1), the bag at 2.
        {"putObjBank(b, a)",
         [&](int past) {
             CNPC* banker = PlacedNpc(14, 14);
             banker->EnsureBankBox();
             return std::make_pair(BagHolding(kMaxContainerDepth - 2 + past), banker);
         }},
        // Into the pack (depth 1), the bag at 2.
        {"giveItem(b, a)",
         [&](int past) {
             return std::make_pair(BagHolding(kMaxContainerDepth - 2 + past), NpcWearing(0));
         }},
        // Worn, the bag lies at depth 1.
        {"equipObj(a, b, 21)",
         [&](int past) {
             return std::make_pair(BagHolding(kMaxContainerDepth - 1 + past), PlacedNpc(14, 14));
         }},
        // Carried, the NPC lies at depth 1, its pack at 2.
        {"putMobContainer(a, b)",
         [&](int past) {
             return std::make_pair(NpcWearing(kMaxContainerDepth - 2 + past), PlacedNpc(15, 15));
         }},
    };
    std::vector<std::pair<std::string, std::string>> sources;
    for (size_t i = 0; i < std::size(cases); ++i) {
        sources.push_back({"call" + std::to_string(i),
                           std::string("trigger use {\n obj a = user;\n obj b = getObjVar(this, "
                                       "\"o\");\n setObjVar(this, \"r\", ") +
                               cases[i].call + ");\n return 1;\n}\n"});
    }
    Compile(sources);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].call);
        for (const int past : {1, 0}) {
            const auto [a, b] = cases[i].objects(past);
            const CItem* holderBefore = a ? a->GetContainer() : nullptr;
            const Location placeBefore = a ? a->GetLocation() : Location();
            const int live = g_liveObjects.items;
            CItem* probe = RunProbe(("call" + std::to_string(i)).c_str(), a ? a->GetSerial() : 0,
                                    b->GetSerial());
            // The creators and giveItem answer an object, the others a number.
            const u32 serial = VarObj(probe, "r");
            const s32 answer = serial != 0xFFFFFFFF ? static_cast<s32>(serial) : VarInt(probe, "r");
            probe->DeleteSelf();
            if (past) {
                EXPECT_EQ(answer, 0);
                EXPECT_EQ(g_liveObjects.items, live) << "nothing made, nothing lost";
                if (a) {
                    EXPECT_FALSE(a->IsDetached());
                    EXPECT_EQ(a->GetContainer(), holderBefore);
                    EXPECT_EQ(a->GetLocation(), placeBefore);
                }
            } else {
                EXPECT_NE(answer, 0);
            }
        }
    }
    // What every call that went through put in place lies within the bound.
    std::vector<u32> serials;
    g_objectManager.CollectAllSerials(serials);
    for (u32 serial : serials) {
        const CItem* object = g_objectManager.FindBySerial(serial);
        ASSERT_NE(object, nullptr);
        EXPECT_LE(ContainerDepth(*object), kMaxContainerDepth) << serial;
    }
}

// A script meant to nest bags 100,000 deep, by putting each new bag into the last one or by
// making it there: the bound refuses the bag that would lie at depth 1001, and the loop ends
// with a chain exactly as deep as items may lie.
TEST_F(ContainerDepthBuiltins, AScriptNestingAHundredThousandBagsStopsAtTheBound) {
    Compile({{"nest", R"(
trigger use {
    obj cur = user;
    int how = getObjVar(this, "n");
    int depth = 0;
    loc at = 12, 12, 0;
    while (depth < 100000) {
        obj n;
        if (how == 0) {
            n = createNoResObjectAt(110, at);
            if (putObjContainer(n, cur) == 0) {
                deleteObject(n);
                break;
            }
        } else {
            n = createNoResObjectIn(110, cur);
            if (isValid(n) == 0) {
                break;
            }
        }
        cur = n;
        depth = depth + 1;
    }
    setObjVar(this, "depth", depth);
    setObjVar(this, "deepest", cur);
    return 1;
}
)"}});
    for (const int how : {0, 1}) {
        SCOPED_TRACE(how == 0 ? "putObjContainer" : "createNoResObjectIn");
        CItem* top = PlacedItem(10, 10, 0, kBag);
        CItem* probe = RunProbe("nest", top->GetSerial(), 0, how);
        EXPECT_EQ(VarInt(probe, "depth"), kMaxContainerDepth);
        const CItem* deepest = g_objectManager.FindBySerial(VarObj(probe, "deepest"));
        ASSERT_NE(deepest, nullptr);
        EXPECT_EQ(ContainerDepth(*deepest), kMaxContainerDepth);
        EXPECT_EQ(g_liveObjects.items, kMaxContainerDepth + 2) << "the chain and the probe";
        DeleteAllObjects();
    }
}

}  // namespace
