// What a made object's handlers make counts to the class the object was made for, on the real
// server main loop in the shipped world. A hostile class fills its count of creatures and then
// attaches the deer pen's post's class to items of its own: what those items bring is the
// hostile's and is refused as the hostile's, so the real post, whose deer are then deleted,
// brings them back without a refusal, and so again in the world restarted from its save. And
// what made objects make, generation after generation, counts to the class at their root.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "script/runtime/obj_attachments.h"
#include "script/runtime/trigger_services.h"
#include "script/runtime/triggers.h"
#include "server/world/items/item.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/world_bounds.h"
#include "tests/protocol/demo_classes_fixture.h"
#include "tests/protocol/server_npc_watch.h"

namespace {

constexpr u16 kGraphic = 3701;
constexpr int kSparrow = 500, kDeer = 502;
// The deer pen's post and its pen (the post counts the deer within 5 tiles).
constexpr int kPostX = 420, kPostY = 598, kPenRadius = 5;
// The post looks at its pen every 120 pulses and then brings a deer every 5: its four within
// two looks, with room for the pulse a callback lands on.
constexpr int kPenPulses = 2 * 120 + 4 * 5 + 10;
// The hostile's items carrying the post's class stand 12 tiles apart on open ground west of the
// town, eight to a row, far from the pen.
constexpr int kPosts = 40;
// A deer made within this many tiles of the post is the post's: the hostile's items bring
// theirs 170 tiles away and more.
constexpr int kByThePost = 30;
// Room the hostile leaves under the creatures' nine tenths, for its items' deer to fill.
constexpr int kRoomLeft = 30;

// Use makes `n` sparrows far from the town (stopping at a refusal), then `posts` items on open
// ground carrying the deer pen's post's class, then `broods` items carrying the class brood.
constexpr const char* kHostile = R"(
member int made;
trigger use {
    int n = getObjVar(this, "n");
    int k = 0;
    while (k < n) {
        loc at = 100 + (made % 200), 100 + ((made / 200) % 200), 0;
        if (createGlobalNPCAtSpecificLoc(500, at) == NULL()) {
            return 1;
        }
        made++;
        k++;
    }
    int posts = getObjVar(this, "posts");
    for (int i = 0; i < posts; i++) {
        loc spot = 300 + ((i % 8) * 12), 380 + ((i / 8) * 12), 0;
        obj o = createNoResObjectAt(3701, spot);
        attachScript(o, "spawner");
    }
    if (getObjVar(this, "broods")) {
        loc first = 200, 150, 0;
        obj b = createNoResObjectAt(3701, first);
        setObjVar(this, "brood", b);
        attachScript(b, "brood");
    }
    return 1;
}
)";

// Each object of the class makes the next generation two pulses after it gets the class: an
// item one step east carrying the class (its "child") and a sparrow there (its "bird"); the
// fourth generation makes none.
constexpr int kGenerations = 4;
constexpr const char* kBrood = R"(
member int gen;
trigger creation {
    gen = getObjVar(this, "gen");
    if (gen < 4) {
        shortCallback(this, 2, 1);
    }
    return 1;
}
trigger callback(1) {
    loc at = getLocation(this);
    setX(at, getX(at) + 1);
    obj child = createNoResObjectAt(3701, at);
    setObjVar(child, "gen", gen + 1);
    setObjVar(this, "child", child);
    attachScript(child, "brood");
    obj bird = createGlobalNPCAtSpecificLoc(500, at);
    setObjVar(this, "bird", bird);
    return 1;
}
)";

bool Within(const Location& at, int x1, int y1, int x2, int y2) {
    return at.x >= x1 && at.x <= x2 && at.y >= y1 && at.y <= y2;
}
// The live creatures of the template within the box.
std::vector<CMobile*> Creatures(int x1, int y1, int x2, int y2, int templateNumber) {
    std::vector<CMobile*> found;
    for (CMobile* m = g_mobileManager.GetFirstMobile(); m; m = m->GetNextMobile())
        if (m->IsNPC() && !m->IsDetached() && m->GetTemplateId() == templateNumber &&
            Within(m->GetLocation(), x1, y1, x2, y2))
            found.push_back(m);
    return found;
}
std::vector<CMobile*> DeerInPen() {
    return Creatures(kPostX - kPenRadius, kPostY - kPenRadius, kPostX + kPenRadius,
                     kPostY + kPenRadius, kDeer);
}
// The deer of the world but those known, by the post or away from it.
std::vector<CMobile*> NewDeer(const std::set<u32>& known, bool byThePost) {
    std::vector<CMobile*> found;
    for (CMobile* m : Creatures(0, 0, 1 << 16, 1 << 16, kDeer)) {
        const Location at = m->GetLocation();
        const bool near = std::max(std::abs(at.x - kPostX), std::abs(at.y - kPostY)) <= kByThePost;
        if (!known.count(m->GetSerial()) && near == byThePost) found.push_back(m);
    }
    return found;
}
std::set<u32> SerialsOf(const std::vector<CMobile*>& creatures) {
    std::set<u32> serials;
    for (CMobile* m : creatures)
        serials.insert(m->GetSerial());
    return serials;
}
int MadeFor(const std::vector<CMobile*>& creatures, const char* cls) {
    const u16 maker = MakerNamed(cls);
    return static_cast<int>(std::count_if(creatures.begin(), creatures.end(),
                                          [&](CMobile* m) { return m->GetMaker() == maker; }));
}
void Delete(const std::vector<CMobile*>& creatures) {
    const std::set<u32> serials = SerialsOf(creatures);
    DeleteObjects({serials.begin(), serials.end()});
}

class RootMakerTest : public DemoClassesTest {
protected:
    void SetUp() override {
        StartWith({{"hostile", kHostile}, {"brood", kBrood}});
        // The banks' creatures would take the room the test makes for the hostile's items:
        // they are the game's own, never refused, and have no part here.
        ASSERT_TRUE(OnServer([] { SetServerSpawning(false); }));
    }

    // Has the hostile's object (made by the game, far from the town) use its class with those
    // variables. On the server's thread.
    void HostileUse(int n, int posts, int broods) {
        CItem* holder = hostile_ ? g_objectManager.FindBySerial(hostile_) : nullptr;
        if (!holder) {
            holder = g_objectManager.CreateItem(kGraphic);
            holder->PlaceInWorld(Location(90, 90, 0));
            ASSERT_EQ(AttachScript(holder, "hostile", 1), nullptr);
            hostile_ = holder->GetSerial();
        }
        const std::pair<const char*, int> vars[] = {{"n", n}, {"posts", posts}, {"broods", broods}};
        for (const auto& [name, value] : vars)
            ObjVars::Set(holder->ScriptAttachments(), name, kTypeInt, ScriptListValue::Int(value));
        TriggerArgs use;
        GetTriggerServices().SendTrigger(holder, kTriggerUse, use);
    }
    std::map<std::string, s64> Holdings() const override {
        return {{"hostile", ClassHolds("hostile", WorldBound::kObjects)},
                {"hostile NPCs", ClassHolds("hostile", WorldBound::kNpcs)},
                {"spawner", ClassHolds("spawner", WorldBound::kObjects)},
                {"spawner NPCs", ClassHolds("spawner", WorldBound::kNpcs)}};
    }
    // The refusals of the hostile's items running the post's class.
    int PostsRefusedAsHostiles() const {
        return LogLines(" refused in class hostile, whose object ran class spawner:");
    }

    u32 hostile_ = 0;
};

TEST_F(RootMakerTest, AWorldClassOnAHostilesItemsSpendsTheHostilesCountAndThePostBringsItsDeer) {
    ASSERT_TRUE(TicksUntil([] { return DeerInPen().size() == 4; }, kPenPulses));

    // The hostile fills the creatures' nine tenths but for a little room, and puts the post's
    // class on items of its own, whose deer fill that room and are then refused as the
    // hostile's: it holds far more than a filling class may. Nothing else makes deer there.
    std::set<u32> known;
    ASSERT_TRUE(OnServer([&] {
        known = SerialsOf(Creatures(0, 0, 1 << 16, 1 << 16, kDeer));
        const s64 npcs = WorldBoundCount(WorldBound::kNpcs);
        HostileUse(static_cast<int>(kScriptWorldNpcsForAnyClass - kRoomLeft - npcs), kPosts, 0);
        EXPECT_EQ(WorldBoundCount(WorldBound::kNpcs), kScriptWorldNpcsForAnyClass - kRoomLeft);
    }));
    EXPECT_TRUE(TicksUntil([&] { return PostsRefusedAsHostiles() > 0; }, kPenPulses))
        << "the items' refusal";
    ASSERT_TRUE(OnServer([&] {
        const std::vector<CMobile*> brought = NewDeer(known, false);
        EXPECT_EQ(static_cast<int>(brought.size()), kRoomLeft);
        EXPECT_EQ(MadeFor(brought, "hostile"), kRoomLeft);
        EXPECT_EQ(WorldBoundCount(WorldBound::kNpcs), kScriptWorldNpcsForAnyClass);
        // The post's class holds the real post's deer alone, no more than it ever brings.
        EXPECT_LE(ClassHolds("spawner", WorldBound::kNpcs), 12);
        EXPECT_GT(ClassHolds("hostile", WorldBound::kNpcs), kMostNpcsOfAFillingClass);
        known = SerialsOf(Creatures(0, 0, 1 << 16, 1 << 16, kDeer));
    }));

    // The real pen emptied, the post brings its deer back past the nine tenths: never refused.
    // (The hostile's items take the room the deer leave first, as the hostile's.)
    ASSERT_TRUE(OnServer([] { Delete(DeerInPen()); }));
    EXPECT_TRUE(TicksUntil([] { return DeerInPen().size() == 4; }, kPenPulses)) << "the pen";
    ASSERT_TRUE(OnServer([&] {
        EXPECT_EQ(RefusalsOf("spawner"), 0);
        const std::vector<CMobile*> back = NewDeer(known, true), more = NewDeer(known, false);
        EXPECT_FALSE(back.empty());
        EXPECT_EQ(MadeFor(back, "spawner"), static_cast<int>(back.size()));
        EXPECT_EQ(MadeFor(more, "hostile"), static_cast<int>(more.size()));
        known = SerialsOf(Creatures(0, 0, 1 << 16, 1 << 16, kDeer));
    }));

    // Saved and restarted, every class holds what it held. Room made by deleting a few of the
    // hostile's sparrows goes to its items' deer, the hostile's again; the pen emptied once
    // more has its deer back, never refused.
    const std::map<std::string, s64> atSave = Quit();
    StartAgain();
    ASSERT_FALSE(atSave.empty());
    constexpr int kFreed = 10;
    ASSERT_TRUE(OnServer([&] {
        EXPECT_EQ(Holdings(), atSave);
        std::vector<CMobile*> sparrows = Creatures(100, 100, 299, 299, kSparrow);
        ASSERT_GE(sparrows.size(), static_cast<size_t>(kFreed));
        sparrows.resize(kFreed);
        Delete(sparrows);
        Delete(DeerInPen());
    }));
    log_.Clear();
    EXPECT_TRUE(TicksUntil(
        [] {
            return DeerInPen().size() == 4 &&
                   WorldBoundCount(WorldBound::kNpcs) >= kScriptWorldNpcsForAnyClass;
        },
        kPenPulses))
        << "the pen and the items after the restart";
    ASSERT_TRUE(OnServer([&] {
        EXPECT_EQ(RefusalsOf("spawner"), 0);
        const std::vector<CMobile*> back = NewDeer(known, true), more = NewDeer(known, false);
        EXPECT_FALSE(back.empty());
        EXPECT_EQ(MadeFor(back, "spawner"), static_cast<int>(back.size()));
        EXPECT_FALSE(more.empty());
        EXPECT_EQ(MadeFor(more, "hostile"), static_cast<int>(more.size()));
    }));
}

// An object a handler made, and every object its own handlers make in turn, count to the class
// at the root: the hostile's brood is the hostile's through four generations, one crowd with it.
// A brood the game itself began counts to the class of the code that made it.
TEST_F(RootMakerTest, WhatMadeObjectsMakeCountsToTheRootClass) {
    u32 worlds = 0;
    ASSERT_TRUE(OnServer([&] {
        HostileUse(0, 0, 1);
        CItem* first = g_objectManager.CreateItem(kGraphic);
        first->PlaceInWorld(Location(200, 160, 0));
        ASSERT_EQ(AttachScript(first, "brood", 1), nullptr);
        worlds = first->GetSerial();
    }));
    u32 hostiles = 0;
    ASSERT_TRUE(OnServer([&] {
        CItem* holder = g_objectManager.FindBySerial(hostile_);
        ASSERT_NE(holder, nullptr);
        ASSERT_TRUE(ObjVars::GetObject(holder->ScriptAttachments(), "brood", hostiles));
    }));
    // The brood a first began, generation after generation, with the sparrows; fewer while
    // it is still being made.
    const auto broodOf = [](u32 first) {
        std::vector<CItem*> brood;
        CItem* at = g_objectManager.FindBySerial(first);
        while (at) {
            u32 child = 0, bird = 0;
            if (!ObjVars::GetObject(at->ScriptAttachments(), "child", child) ||
                !ObjVars::GetObject(at->ScriptAttachments(), "bird", bird))
                break;
            at = g_objectManager.FindBySerial(child);
            for (CItem* made : {at, g_objectManager.FindBySerial(bird)})
                if (made) brood.push_back(made);
        }
        return brood;
    };
    const size_t kBroodSize = 2 * kGenerations;
    EXPECT_TRUE(TicksUntil(
        [&] {
            return broodOf(hostiles).size() == kBroodSize && broodOf(worlds).size() == kBroodSize;
        },
        4 * kGenerations + 20));
    ASSERT_TRUE(OnServer([&] {
        const u16 hostile = MakerNamed("hostile"), brood = MakerNamed("brood");
        EXPECT_EQ(g_objectManager.FindBySerial(hostiles)->GetMaker(), hostile);
        for (CItem* o : broodOf(hostiles))
            EXPECT_EQ(o->GetMaker(), hostile) << o->GetLocation().x;
        EXPECT_EQ(g_objectManager.FindBySerial(worlds)->GetMaker(), kNoMaker);
        for (CItem* o : broodOf(worlds))
            EXPECT_EQ(o->GetMaker(), brood) << o->GetLocation().x;
        // The hostile holds its first besides the brood, the class brood the game's brood.
        EXPECT_EQ(ClassHolds("hostile", WorldBound::kObjects), 1 + static_cast<s64>(kBroodSize));
        EXPECT_EQ(ClassHolds("hostile", WorldBound::kNpcs), kGenerations);
        EXPECT_EQ(ClassHolds("brood", WorldBound::kObjects), static_cast<s64>(kBroodSize));
        EXPECT_EQ(ClassHolds("brood", WorldBound::kNpcs), kGenerations);
    }));
}

}  // namespace
