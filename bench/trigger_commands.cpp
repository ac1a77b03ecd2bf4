// Trigger commands from scripts: a lever holding ten command variables, each activating the
// link its name gives, with twenty objects near it linked and answering "activate" (two links
// of ten objects each, five commands a link); a script runs processTriggerCmds on it 1,000
// times a use (goal: at least 20,000 calls a second).
#include <benchmark/benchmark.h>

#include "bench/bench_goal.h"
#include "bench/bench_scripts.h"
#include "script/language/script_class.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_instance.h"
#include "server/world/objects/object_manager.h"

namespace {

constexpr int kCallsPerUse = 1000;
constexpr int kPebble = 100;

constexpr const char* kLever = R"(
trigger creation {
    int i = 0;
    while (i < 10) {
        string name = "cmdL" + i + "a";
        if ((i % 2) == 0) {
            name = name + "North";
        } else {
            name = name + "South";
        }
        setObjVar(this, name, 1);
        i++;
    }
    return 1;
}

trigger use {
    int i = 0;
    while (i < 1000) {
        processTriggerCmds(this, "L");
        i++;
    }
    return 1;
}
)";

constexpr const char* kLinked = R"(
member int activations;

// Linked to "North" or "South" by the parity of its column.
trigger creation {
    if ((getX(getLocation(this)) % 2) == 0) {
        setObjVar(this, "linkNorth", "North");
    } else {
        setObjVar(this, "linkSouth", "South");
    }
    return 1;
}

trigger message("activate") {
    activations++;
    return 1;
}
)";

struct World {
    MemoryClassSource source;
    CItem* lever = nullptr;
    CItem* firstLinked = nullptr;
    World() {
        if (!StartBenchScripts(source, {{"lever", kLever}, {"linked", kLinked}})) return;
        for (int n = 0; n < 20; ++n) {
            CItem* linked = g_objectManager.CreateItem(kPebble);
            linked->PlaceInWorld(Location(28 + n % 5, 28 + n / 5, 0));
            if (AttachScript(linked, "linked", 1) != nullptr) return;
            if (!firstLinked) firstLinked = linked;
        }
        CItem* probe = g_objectManager.CreateItem(kPebble);
        probe->PlaceInWorld(Location(30, 30, 0));
        if (AttachScript(probe, "lever", 1) == nullptr) lever = probe;
    }
};

World& TheWorld() {
    static World world;
    return world;
}

void BM_ProcessTriggerCmds(benchmark::State& state) {
    World& w = TheWorld();
    if (!w.lever) {
        state.SkipWithError("the scripts do not compile or attach");
        return;
    }
    // One use first: each linked object hears "activate" from its five commands, every call.
    CScriptInstance* in = ObjScripts::FindClassNamed(w.firstLinked->ScriptAttachments(), "linked");
    const auto activations = [&] {
        return in->Member(in->GetClass()->members.Find("activations")).i;
    };
    const s32 before = in ? activations() : 0;
    UseItem(w.lever);
    if (!in || activations() - before != 5 * kCallsPerUse) {
        state.SkipWithError("the linked objects are not activated");
        return;
    }
    const double seconds = TimeUses(state, w.lever);
    ReportAtLeastGoal(state, "trigger_cmd_calls_per_s",
                      double(kCallsPerUse) * static_cast<double>(state.iterations()) / seconds,
                      20'000, "calls/s");
}
BENCHMARK(BM_ProcessTriggerCmds)->Unit(benchmark::kMillisecond);

}  // namespace
