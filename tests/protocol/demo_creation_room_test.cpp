// The room scripts have to make things in, on the real server main loop in the shipped world:
// a seeded mix of classes fills the world to the bound of objects, one of them with 70,000 and
// the others with hundreds to thousands each, and one class holds more creatures than the load
// governor lets the world hold before it stops the spawning. The game's own spawning goes on
// beside them: the banks' spawn passes place their creatures in the meadow again, and the deer
// pen's post, a class the templates name, brings its deer in without a refusal. Saved and
// restarted twice, every class holds what it held, so none gains room at a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "script/runtime/obj_attachments.h"
#include "script/runtime/trigger_services.h"
#include "script/runtime/triggers.h"
#include "server/frame/load_governor.h"
#include "server/world/items/item.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/world_bounds.h"
#include "server/world/rules_services.h"
#include "tests/protocol/demo_classes_fixture.h"
#include "tests/protocol/server_npc_watch.h"

namespace {

constexpr u16 kGraphic = 3701;
constexpr int kSparrow = 500, kWolf = 501, kDeer = 502;
// The meadow the meadow bank spawns in (its region, all ends included).
constexpr int kMeadowX1 = 420, kMeadowY1 = 655, kMeadowX2 = 600, kMeadowY2 = 710;
// The deer pen's post and its pen (the post counts the deer within 5 tiles).
constexpr int kPostX = 420, kPostY = 598, kPenRadius = 5;
// The post looks at its pen every 120 pulses and then brings a deer every 5: its four within
// two looks, with room for the pulse a callback lands on.
constexpr int kPenPulses = 2 * 120 + 4 * 5 + 10;
// Spawn passes come every 32nd pulse; an empty meadow has creatures again within 60 of them.
constexpr int kSpawnPulses = 32 * 60;

constexpr const char* kFillerClass = R"(
// Use makes up to `n` items (with `npcs` set, sparrows) far from the town, counted in made;
// it stops at the first refusal.
member int made;
trigger use {
    int n = getObjVar(this, "n");
    int k = 0;
    while (k < n) {
        int at = made + getObjVar(this, "spot");
        loc where = 100 + (at % 200), 100 + ((at / 200) % 200), 0;
        obj o = NULL();
        if (getObjVar(this, "npcs")) {
            o = createGlobalNPCAtSpecificLoc(500, where);
        } else {
            o = createNoResObjectAt(3701, where);
        }
        if (o == NULL()) {
            return 1;
        }
        made++;
        k++;
    }
    return 1;
}
)";

// The mix: the seed draws the twelve sizes beside the one of 70,000.
constexpr unsigned kMixSeed = 106;
constexpr int kMixClasses = 12;
constexpr int kSwarmClasses = 12;
constexpr int kHerd = 2'900;  // past the governor's 2,800

int Creatures(int x1, int y1, int x2, int y2, int templateNumber, bool ownOnly) {
    int count = 0;
    for (CMobile* m = g_mobileManager.GetFirstMobile(); m; m = m->GetNextMobile()) {
        const Location at = m->GetLocation();
        count += m->IsNPC() && !m->IsDetached() && m->GetTemplateId() == templateNumber &&
                 at.x >= x1 && at.x <= x2 && at.y >= y1 && at.y <= y2 &&
                 (!ownOnly || m->GetMaker() == kNoMaker);
    }
    return count;
}
int DeerInPen() {
    return Creatures(kPostX - kPenRadius, kPostY - kPenRadius, kPostX + kPenRadius,
                     kPostY + kPenRadius, kDeer, false);
}
// The creatures the game itself made in the meadow.
int OwnInMeadow() {
    int count = 0;
    for (int t : {kSparrow, kWolf, kDeer})
        count += Creatures(kMeadowX1, kMeadowY1, kMeadowX2, kMeadowY2, t, true);
    return count;
}
void DeleteCreatures(int x1, int y1, int x2, int y2, const std::vector<int>& templates) {
    std::vector<u32> serials;
    for (CMobile* m = g_mobileManager.GetFirstMobile(); m; m = m->GetNextMobile()) {
        const Location at = m->GetLocation();
        if (m->IsNPC() && !m->IsDetached() && at.x >= x1 && at.x <= x2 && at.y >= y1 &&
            at.y <= y2 &&
            std::find(templates.begin(), templates.end(), m->GetTemplateId()) != templates.end())
            serials.push_back(m->GetSerial());
    }
    DeleteObjects(serials);
}

class CreationRoomTest : public DemoClassesTest {
protected:
    void SetUp() override {
        std::vector<std::pair<std::string, std::string>> classes;
        std::mt19937 draw(kMixSeed);
        std::uniform_int_distribution<int> size(540, 3000);
        classes_.push_back({"hoard", 70'000, false});
        classes_.push_back({"herd", kHerd, true});
        for (int i = 0; i < kMixClasses; ++i)
            classes_.push_back({"mix" + std::to_string(i), size(draw), false});
        for (int i = 0; i < kSwarmClasses; ++i)
            classes_.push_back({"swarm" + std::to_string(i), 0, false});
        for (const Filler& f : classes_)
            classes.emplace_back(f.name, kFillerClass);
        StartWith(classes);
    }

    // Asks the class for up to `n` more through an object carrying it (made at its first
    // ask, far from the town). On the server's thread.
    void Ask(size_t which, int n) {
        Filler& f = classes_[which];
        CItem* holder = f.holder ? g_objectManager.FindBySerial(f.holder) : nullptr;
        if (!holder) {
            holder = g_objectManager.CreateItem(kGraphic);
            holder->PlaceInWorld(Location(90 + static_cast<int>(which), 90, 0));
            ASSERT_EQ(AttachScript(holder, f.name.c_str(), 1), nullptr);
            f.holder = holder->GetSerial();
            ObjVars::Set(holder->ScriptAttachments(), "npcs", kTypeInt,
                         ScriptListValue::Int(f.npcs));
            ObjVars::Set(holder->ScriptAttachments(), "spot", kTypeInt,
                         ScriptListValue::Int(static_cast<s32>(which) * 7919));
        }
        ObjVars::Set(holder->ScriptAttachments(), "n", kTypeInt, ScriptListValue::Int(n));
        TriggerArgs use;
        GetTriggerServices().SendTrigger(holder, kTriggerUse, use);
    }
    // What each class holds, and the deer pen's post's class.
    std::map<std::string, s64> Holdings() const override {
        std::map<std::string, s64> held;
        for (const Filler& f : classes_)
            held[f.name] = ClassHolds(f.name, WorldBound::kObjects);
        held["spawner"] = ClassHolds("spawner", WorldBound::kObjects);
        held["herd NPCs"] = ClassHolds("herd", WorldBound::kNpcs);
        held["spawner NPCs"] = ClassHolds("spawner", WorldBound::kNpcs);
        return held;
    }
    // Quits after the next tick, having read what the classes hold there, and starts again on
    // the save; answers what they held at the save.
    std::map<std::string, s64> Restart() {
        const std::map<std::string, s64> atSave = Quit();
        // The world's end took every object with it, and what the classes held.
        EXPECT_EQ(ClassHolds("hoard", WorldBound::kObjects), 0);
        StartAgain();
        return atSave;
    }

    struct Filler {
        std::string name;
        int size;  // what the mix asks of it first
        bool npcs;
        u32 holder = 0;
    };
    std::vector<Filler> classes_;
};

TEST_F(CreationRoomTest, ScriptsThatFillTheWorldLeaveTheGamesOwnSpawningAndKeepWhatTheyHold) {
    // The banks spawn as a world started afresh does (a server run before may have stopped
    // them), and the pen has its deer before the mix comes.
    ASSERT_TRUE(OnServer([] { SetServerSpawning(true); }));
    ASSERT_TRUE(TicksUntil([] { return DeerInPen() == 4; }, kPenPulses));

    // The mix, in its order, then every class again until refused: those under a thousand
    // fill the last tenth, and the swarm what the mix left of it.
    s64 objects = 0;
    ASSERT_TRUE(OnServer([&] {
        for (size_t i = 0; i < classes_.size(); ++i)
            if (classes_[i].size > 0) Ask(i, classes_[i].size);
        for (size_t i = 0; i < classes_.size(); ++i)
            Ask(i, 1'000'000);
        objects = WorldBoundCount(WorldBound::kObjects);
    }));
    SCOPED_TRACE("seed " + std::to_string(kMixSeed));
    ASSERT_GE(objects, kMaxScriptWorldObjects);
    std::map<std::string, s64> held;
    ASSERT_TRUE(OnServer([&] {
        held = Holdings();
        // Full: every class is refused.
        for (size_t i = 0; i < classes_.size(); ++i)
            Ask(i, 1);
        EXPECT_EQ(Holdings(), held);
        // More creatures than the governor lets the world hold, but the herd's are not the
        // game's: its spawning is not stopped.
        EXPECT_GT(GetNpcCounters().notInvulnerable, g_loadGovernor.npcSpawnLimit);
        EXPECT_EQ(g_loadGovernor.IsNpcSpawnBlocked(), 0);
    }));
    EXPECT_EQ(held["hoard"], 70'000);
    EXPECT_EQ(held["herd NPCs"], kHerd);

    // The game's own spawning beside them: the meadow emptied of the banks' creatures gets
    // them again from the spawn passes, and the pen's post brings its deer in once more. The
    // room the creatures leave is filled again first: the world stays at the bound.
    ASSERT_TRUE(OnServer([&] {
        DeleteCreatures(kMeadowX1, kMeadowY1, kMeadowX2, kMeadowY2, {kSparrow, kWolf, kDeer});
        DeleteCreatures(kPostX - kPenRadius, kPostY - kPenRadius, kPostX + kPenRadius,
                        kPostY + kPenRadius, {kDeer});
        EXPECT_EQ(OwnInMeadow(), 0);
        EXPECT_EQ(DeerInPen(), 0);
        for (size_t i = 0; i < classes_.size(); ++i)
            Ask(i, 1'000'000);
        EXPECT_GE(WorldBoundCount(WorldBound::kObjects), kMaxScriptWorldObjects);
    }));
    EXPECT_TRUE(TicksUntil([] { return DeerInPen() == 4; }, kPenPulses)) << "the pen's deer";
    EXPECT_TRUE(TicksUntil([] { return OwnInMeadow() > 0; }, kSpawnPulses)) << "the meadow";
    ASSERT_TRUE(OnServer([&] { EXPECT_EQ(RefusalsOf("spawner"), 0); }));

    // Saved and restarted twice: each class holds what it held at the save. Made room by
    // deleting a part of the largest, the classes that filled are still refused there.
    for (int restart = 1; restart <= 2; ++restart) {
        SCOPED_TRACE("restart " + std::to_string(restart));
        const std::map<std::string, s64> atSave = Restart();
        ASSERT_FALSE(atSave.empty());
        ASSERT_TRUE(OnServer([&] {
            EXPECT_EQ(Holdings(), atSave);
            EXPECT_EQ(GetNpcCounters().heldNotInvulnerable,
                      atSave.at("herd NPCs") + atSave.at("spawner NPCs"));
            EXPECT_EQ(g_loadGovernor.IsNpcSpawnBlocked(), 0);
            std::vector<u32> serials;
            g_objectManager.CollectAllSerials(serials);
            const u16 hoard = MakerNamed("hoard");
            int deleted = 0;
            for (size_t k = 0; k < serials.size() && deleted < 2'000; ++k) {
                CItem* o = g_objectManager.FindBySerial(serials[k]);
                if (!o || o->GetMaker() != hoard) continue;
                o->DeleteSelf();
                ++deleted;
            }
            EXPECT_EQ(deleted, 2'000);
            // Those that held their thousand at the save ask again.
            const std::map<std::string, s64> expected = Holdings();
            for (size_t i = 0; i < classes_.size(); ++i)
                if (atSave.at(classes_[i].name) >= kMostObjectsOfAFillingClass) Ask(i, 1'000);
            EXPECT_EQ(Holdings(), expected);
        }));
    }
}

}  // namespace
