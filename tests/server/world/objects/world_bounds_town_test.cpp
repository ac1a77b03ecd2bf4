// The bounds of what scripts add fall on the class that fills them, on the shipped town run by
// the world's tick: a class holds the world at nine tenths of its objects (or of its NPCs),
// with the game's own up to the bound itself or without, and tries for more every second,
// while the deer pen's post, a class of the town the templates name, brings its deer in within
// its period as ever. The class that fills is refused with one line for all its tries; the
// post is never refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/log_sink.h"
#include "platform/clock.h"
#include "script/runtime/trigger_services.h"
#include "script/runtime/triggers.h"
#include "server/frame/time_manager.h"
#include "server/world/mobiles/combat_lists.h"
#include "server/world/mobiles/npc.h"
#include "server/world/objects/world_bounds.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/doubles/platform/manual_clock.h"
#include "tests/server/world/demo_town_fixture.h"

namespace {

constexpr int kDeer = 502;
// The pen's post and the pen around it (the post counts the deer within 5 tiles).
constexpr int kPostX = 420, kPostY = 598, kPenRadius = 5;
// The post first looks at its pen 120 pulses after it is made; while the pen is short it
// brings one deer every 5 pulses, so four come within 15 pulses more. A few more for the pulse
// a callback lands on.
constexpr int kPeriod = 120 + 3 * 5 + 4;

// Use fills the world far from the town, with items or (with `npcs` set) sparrows, until it is
// refused; from then on it tries for one more every second.
constexpr const char* kHoarder = R"(
member int made;
function int more() {
    loc at = 100 + (made % 200), 100 + ((made / 200) % 200), 0;
    obj o = NULL();
    if (getObjVar(this, "npcs")) {
        o = createGlobalNPCAtSpecificLoc(500, at);
    } else {
        o = createNoResObjectAt(3701, at);
    }
    if (o == NULL()) {
        return 0;
    }
    made++;
    return 1;
}
trigger use {
    while (more()) {
    }
    shortCallback(this, 4, 1);
    return 1;
}
trigger callback(1) {
    shortCallback(this, 4, 1);
    more();
    return 1;
}
)";

class BoundsBesideTheDeerPen : public DemoTownTest {
protected:
    void SetUp() override {
        extraSources = {{"hoarder", kHoarder}};
        DemoTownTest::SetUp();
        std::string error;
        std::vector<u32> serials;
        ASSERT_TRUE(BuildDemoTown(content->placements, serials, &error)) << error;
    }
    static int DeerInPen() {
        int count = 0;
        for (CMobile* m = g_mobileManager.GetFirstMobile(); m; m = m->GetNextMobile()) {
            const Location at = m->GetLocation();
            count += m->IsNPC() && !m->IsDetached() && m->GetTemplateId() == kDeer &&
                     std::max(std::abs(at.x - kPostX), std::abs(at.y - kPostY)) <= kPenRadius;
        }
        return count;
    }
    // World ticks, a pulse apart, until `count` answers `want`; at most `pulses` of them.
    bool PulsesUntil(int pulses, int (*count)(), int want) {
        for (int i = 0; i < pulses; ++i) {
            clock.Advance(250);
            g_timeManager.Update(platform::NowMs());
            if (count() == want) return true;
        }
        return false;
    }
    // The script lines of the log naming the class.
    static int LinesOf(const LogCapture& log, const std::string& cls) {
        int lines = 0;
        for (const LogRecord& r : log.FromSource("script"))
            lines += r.message.find(" in class " + cls + ":") != std::string::npos;
        return lines;
    }

    ManualClock clock{1000};
};

TEST_F(BoundsBesideTheDeerPen, ThePostBringsItsDeerInBesideAClassThatFilledTheWorld) {
    const struct {
        const char* what;
        bool npcs;
        WorldBound bound;
        int held;
        int most;  // the world brought there by the game's own means after the class
    } cases[] = {
        {"objects", false, WorldBound::kObjects, kScriptWorldObjectsForAnyClass, 0},
        {"NPCs", true, WorldBound::kNpcs, kScriptWorldNpcsForAnyClass, 0},
        {"objects to the bound", false, WorldBound::kObjects, kScriptWorldObjectsForAnyClass,
         kMaxScriptWorldObjects},
        {"NPCs to the bound", true, WorldBound::kNpcs, kScriptWorldNpcsForAnyClass,
         kMaxScriptWorldNpcs},
    };
    // The post's class is one the templates name: the world's own.
    ASSERT_TRUE(g_templateTable.NamesScriptClass("spawner"));
    EXPECT_EQ(g_templateTable.ScriptClassCount(), 29);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CItem* hoarder = g_objectManager.CreateItem(3701);
        hoarder->PlaceInWorld(Location(90, 90, 0));
        ObjVars::Set(hoarder->ScriptAttachments(), "npcs", kTypeInt, ScriptListValue::Int(c.npcs));
        ASSERT_EQ(AttachScript(hoarder, "hoarder", 0), nullptr);
        LogCapture log;
        TriggerArgs use;
        GetTriggerServices().SendTrigger(hoarder, kTriggerUse, use);
        EXPECT_EQ(WorldBoundCount(c.bound), c.held);
        while (WorldBoundCount(c.bound) < c.most) {
            if (c.npcs) {
                new CNPC;
            } else {
                g_objectManager.CreateItem(3701);
            }
        }
        ASSERT_EQ(DeerInPen(), 0);
        EXPECT_TRUE(PulsesUntil(kPeriod, DeerInPen, 4)) << DeerInPen() << " deer in the pen";
        EXPECT_EQ(LinesOf(log, "spawner"), 0);
        EXPECT_EQ(LinesOf(log, "hoarder"), 1) << "one line for its tries over half a minute";
        // The next case starts from the town as it was built.
        hoarder->DeleteSelf();
        DeleteAllObjects();
        RunAllCallbacks();
        std::string error;
        std::vector<u32> serials;
        ASSERT_TRUE(BuildDemoTown(content->placements, serials, &error)) << error;
    }
}

}  // namespace
