#pragma once
// A seeded simulation of the world tick's script work, on the real tick (CTimeManager::Update),
// the real timed callbacks, deferred triggers and scheduler, in the small test world, on the
// manual clock. Only the handlers are stand-ins: a callback of action 5 and a queued time
// trigger run a handler drawn from the seed, which asks for its allowance as the interpreter
// does at a run's start, spends its cost as a step of the clock, stops at its allowance (a
// stop at its own limit when the allowance was whole, a cut when it was not) and charges the
// tick as the interpreter does at a run's end.
//
// After every tick the simulation checks what docs/script-scheduler.md guarantees (G1 to G5,
// G7, G9); Run answers the first failure, naming the seed and the tick ("" when the seed held).
//
// Needs the small test world with the server's real services in force (WorldScriptsTest).
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"
#include "server/world/time/script_scheduler.h"

class CBaseObject;
class CScriptInstance;
class LogCapture;
class ManualClock;

namespace scheduler_sim {

// The shapes a seed's handlers take.
enum class Kind {
    kOrdinary,       // 0-200 ms, ends in time
    kSlow,           // up to its whole 2 s, ends in time
    kAlternating,    // spins to its time limit every other run
    kSpinner,        // spins to its time limit
    kStatements,     // stopped by the statement limit after its cost
    kMaker,          // ordinary, and makes an object and deletes another
    kLiar,           // costs nothing, but runs 1,950 ms (in time) once in each burst window
    kMakerOfMakers,  // ordinary, and makes an object that makes too (to a few generations)
};

struct Handler {
    Kind kind = Kind::kOrdinary;
    u32 costMs = 0;  // an in-time run's cost
    s32 rearm = 0;   // a callback sets itself again this many pulses on (0: it does not)
    int runs = 0;
    s32 penalty = 0;  // its penalty, mirrored from the game's rule
};

// What a seed is made of. A family of the hostile cases the scheduler answers: the objects'
// handlers are all of one kind, beside the town's own light work (the probe), which must then be
// served within 15 s.
// In kMadeCrowd the town's own work makes the crowd of minute triggers itself, in two costly
// runs, so that the crowd stands behind it. In kLiars the objects are crowds of a few classes
// whose runs cost nothing until they all burst together, level, in the same windows. In
// kCrowdCheap one crowd's members spin every other run (or stand level, thousands of them), and
// a cheap member lives among them (and must be served within 15 s of its work turning cheap). In
// kMakers the objects make objects that make in turn, some of them running the town's own class:
// every generation is its root maker's.
enum class Family {
    kMixed,
    kOrdinary,
    kUndercut,
    kOneHog,
    kSpinners,
    kMinuteCrowd,
    kSlowMix,
    kMadeCrowd,
    kLiars,
    kCrowdCheap,
    kMakers,
};
struct Shape {
    Family family = Family::kMixed;
    bool restart = false;  // the world is saved and started again halfway
    // kCrowdCheap: the crowd's members stand level, each running 10-20 ms every pulse, and the
    // cheap member's first run (it makes what it keeps) costs more than cheap work.
    bool levelCrowd = false;
    int objects = 0;
    int ticks = 0;
};
Shape ShapeOf(u32 seed);
const char* FamilyName(Family family);

class Simulation {
public:
    Simulation(u32 seed, ManualClock& clock);
    ~Simulation();
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

    // Runs the seed; "" when every guarantee held, else the first that failed.
    std::string Run();

    // What the run saw, for the soak's summary.
    struct Totals {
        int ticks = 0;
        int runs = 0;
        int cuts = 0;
        int stops = 0;
        u32 worstProbeWaitMs = 0;
        u32 worstMemberWaitMs = 0;  // the cheap crowd member's (kCrowdCheap)
        double probeRate = 1;       // the town's runs against its runs alone
        u32 longestTickMs = 0;
        int fewestPulsesIn30s = 1 << 30;
    };
    const Totals& Seen() const { return totals_; }
    const Shape& ShapeRun() const { return shape_; }

private:
    struct Object;
    struct Instance {
        Object* object = nullptr;
        bool hour = false;     // its schedule is "hour:*", else "min:*"
        s64 uncovered = -1;    // the earliest fire no run has served yet (-1: none)
        s32 penalty = 0;       // mirrored from the game's rule
        s64 wakeAt = 0;        // its triggers wait until this pulse
    };
    struct Object {
        int id = 0;  // its place in the making (a restart keeps it; its serial changes)
        u32 serial = 0;
        bool probe = false;
        u16 cls = 0;    // its class: the maker of the objects it makes
        u16 maker = 0;  // the class that made it (0: the world)
        bool hasCallback = false;
        Handler callback;
        s64 callbackDue = -1;  // the pulse its callback is due at (-1: none set)
        bool late = false;     // the cheap member of a spinning crowd (kCrowdCheap)
        u32 firstRunMs = 0;    // what its first run costs, when more than its handler's
        s64 cheapSince = -1;   // the pulse its work was first seen cheap after its first run
        bool dueKnown = true;  // callbackDue is exact (not so for one a time trigger's run made)
        int generation = 0;    // how many makers made it in turn (kMakers)
        int lastBurst = -1;    // the burst window of its last burst (kLiar)
        Handler minute, hour;
        Instance* minuteInstance = nullptr;
        Instance* hourInstance = nullptr;
        bool alive = true;
    };
    struct RunRecord {
        u32 serial;
        bool trigger;
        s64 pulse;
        s64 due;
        bool cut;
        bool guilty;
        bool whole;
    };
    // A run in the costly line: its party (PartyOf) and what it took.
    struct CostlyRun {
        s64 pulse;
        u32 party;
        u32 ms;
    };
    class Scripts;

    static void CallbackAction(CBaseObject* object, s32 key, const char* text);
    static CScriptInstance* AsInstance(Instance* in) {
        return reinterpret_cast<CScriptInstance*>(in);
    }
    Object* MakeObject(bool probe, u16 maker = 0);
    void DeleteObject(Object* o);
    void Register(Object* o);
    void Unregister(Object* o);
    Handler DrawHandler();
    void RunHandler(Object& o, Handler& h, bool trigger, Instance* in);
    void Fired(Instance* in);
    void Tick();
    void Restart();
    void Check(const char* what, bool holds, const std::string& detail = "");
    void CheckTick(u32 startMs, u32 endMs, size_t firstRun, size_t logSeen);
    void CheckRestartOrder();
    void CheckNothingLost();
    void CheckCostlyWait(const Object& o, s64 due, u32 took);
    static u32 PartyOf(const Object& o);
    static std::string PartyName(u32 party);

    u32 seed_;
    Shape shape_;
    ManualClock& clock_;
    std::deque<Object> objects_;
    std::deque<Instance> instances_;
    std::map<u32, Object*> bySerial_;
    std::unique_ptr<Scripts> scripts_;
    std::string failure_;
    Totals totals_;
    int tick_ = 0;
    std::vector<RunRecord> runs_;
    std::vector<u32> tickStarts_;  // by the scheduler's pulse
    std::vector<s64> tickPulses_;
    // What each tick ran (by the scheduler's pulse, as tickPulses_): its script time, its time
    // triggers' part of it, and the account as the tick began.
    struct TickSeen {
        u32 scriptMs = 0;
        u32 triggerMs = 0;
        s64 startBalance = 0;
    };
    std::vector<TickSeen> ticksSeen_;
    TickSeen thisTick_;
    // The script time run since the world started, less the account's addition of every tick,
    // and the least it was after any tick before: the most run in any n ticks past 100 ms × n.
    s64 runPastShare_ = 0;
    s64 leastPastShare_ = 0;
    // The costly line's runs in order; by party, the runs seen up to its own last one there,
    // and its longest run there.
    std::vector<CostlyRun> costly_;
    std::map<u32, size_t> costlySeen_;
    std::map<u32, u32> longestCostly_;
    u32 nextTickAt_ = 0;
    std::unique_ptr<LogCapture> log_;
    void (*previousAction_)(CBaseObject*, s32, const char*) = nullptr;
    std::vector<Instance*> firedThisTick_;
    size_t restartRun_ = 0;
    std::map<u32, size_t> deletedAt_;  // the runs made when each object was deleted
    // Registration order, newest first, per list: the order a list fires in.
    std::vector<Instance*> minuteList_, hourList_;
    // The rules' drain of the queued triggers, for ordinary seeds: the instances queued, in
    // order, with the pulse each was queued at; and what it sends at each tick.
    struct Queued {
        Instance* in;
        s64 at;
    };
    std::deque<Queued> reference_;
    std::vector<Instance*> sends_;
    // The restart's held-back callbacks: the object after it, its due pulse and its standing.
    struct HeldBack {
        u32 serial;
        s64 due;
        u16 maker;
        s64 lag;
        s32 peak;
        SchedulerLine line;
    };
    std::vector<HeldBack> heldBack_;
    Object* probe_ = nullptr;
    int probeRuns_ = 0;       // the town's heartbeats after its warm-up
    s64 probeFrom_ = 0;       // the pulse they are counted from
    Object* late_ = nullptr;  // the cheap crowd member (kCrowdCheap)
    u32 WaitedSince(s64 due, u32 start) const;
    const TickSeen* TickAt(s64 pulse) const;
    s64 LateBound(s64 due) const;
    int BurstWindow() const;
    void MakeFamily();
    void MakeCheapMember();
    int crowdToMake_ = 0;  // what the town's own work has yet to make (kMadeCrowd)
    // Where in its pulse the run that makes objects now is: a callback that waited runs before
    // the pulse's visits count the new objects' callbacks down, a callback at its pulse after
    // them; a time trigger's run may be either.
    enum class Making { kBetweenTicks, kBeforeVisits, kAfterVisits, kUnknown };
    Making making_ = Making::kBetweenTicks;
};

}  // namespace scheduler_sim
