#include "tests/server/world/time/script_scheduler_sim.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

#include "core/cstr.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "script/language/trigger_table.h"
#include "script/runtime/script_services.h"
#include "script/runtime/script_thread.h"
#include "script/runtime/script_thread_control.h"
#include "script/runtime/script_work_budget.h"
#include "script/runtime/script_world_link.h"
#include "server/frame/time_manager.h"
#include "server/world/items/item.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/world_bounds.h"
#include "server/world/time/deferred_triggers.h"
#include "server/world/time/script_scheduler.h"
#include "server/world/time/timed_callbacks.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/doubles/platform/manual_clock.h"

namespace scheduler_sim {
namespace {

constexpr u32 kTickMs = 250;
constexpr s32 kKey = 1;  // every object's callback has this key
constexpr u16 kGraphic = 100;
constexpr u32 kSpinMs = ~u32{0};  // longer than any allowance
// What the town's own cheap work may wait in the hostile families, and a party's whose work
// is costly for a while (the town's in kMadeCrowd, which makes its crowd in costly runs) or a
// crowd's cheap member.
constexpr u32 kProbeBoundMs = 5000;
constexpr u32 kPartyBoundMs = 15000;
// The most script time any n ticks run past the account's addition of 100 ms × n: the hoard, the
// world lane's depth and one run past it.
constexpr s64 kMostPastShareMs = kShareHoardMs + kWorldLaneDepthMs + kScriptTimeBudgetMs;
// The least share of its rate alone that the town's cheap work keeps beside any mix.
constexpr double kProbeRateShare = 0.9;
// The liars burst, all of them, at their first run in each window of this many ticks, from the
// window's start on.
constexpr int kBurstEveryTicks = 160;
constexpr int kBurstAtTick = 60;
constexpr u32 kBurstMs = 1950;
// The late cheap member comes this many ticks after the crowd.
constexpr int kLateMemberTick = 20;
// Ticks the town's own work runs alone before the others come.
constexpr int kWarmUpTicks = 8;
Simulation* g_sim = nullptr;

// The seed's shape comes from a generator of its own; the handlers' draws use the game's
// (platform::Rand), seeded with the seed.
u32 Mix(u32 x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

int Draw(int n) {
    return n <= 0 ? 0 : platform::Rand() % n;
}

u32 DrawMs(u32 from, u32 to) {
    return from + static_cast<u32>(Draw(static_cast<int>(to - from + 1)));
}

bool Hostile(Family f) {
    return f != Family::kMixed && f != Family::kOrdinary;
}

// The class a made object counts to: its maker's root, as the world counts it.
u16 RootOf(u16 maker, u16 cls) {
    return maker != kNoMaker ? maker : cls;
}

}  // namespace

const char* FamilyName(Family family) {
    switch (family) {
    case Family::kMixed: return "mixed";
    case Family::kOrdinary: return "ordinary";
    case Family::kUndercut: return "undercut";
    case Family::kOneHog: return "one hog";
    case Family::kSpinners: return "spinners";
    case Family::kMinuteCrowd: return "minute crowd";
    case Family::kSlowMix: return "slow mix";
    case Family::kMadeCrowd: return "made crowd";
    case Family::kLiars: return "liars";
    case Family::kCrowdCheap: return "crowd with a cheap member";
    case Family::kMakers: return "makers of makers";
    }
    return "?";
}

Shape ShapeOf(u32 seed) {
    const u32 h = Mix(seed * 2654435761u + 0x9e3779b9u);
    Shape s;
    static constexpr Family kFamilies[] = {Family::kMixed,    Family::kMixed,    Family::kOrdinary,
                                           Family::kOrdinary, Family::kUndercut, Family::kOneHog,
                                           Family::kSpinners, Family::kMinuteCrowd,
                                           Family::kSlowMix};
    s.family = kFamilies[h % (sizeof kFamilies / sizeof kFamilies[0])];
    // The made crowd, drawn later than the others, takes a sixteenth of the seeds by bits of
    // their own: the seeds drawn before keep their shapes (the table's rows among them).
    if (h >> 28 == 8) s.family = Family::kMadeCrowd;
    // The families drawn later still take an eighth of the seeds, by a draw of their own.
    const u32 later = Mix(seed ^ 0x5bd1e995u);
    if (later % 8 == 0) {
        static constexpr Family kLater[] = {Family::kLiars, Family::kCrowdCheap, Family::kMakers};
        s.family = kLater[(later >> 3) % 3];
    }
    s.restart = (h >> 4) % 3 == 0;
    const u32 n = h >> 8;
    switch (s.family) {
    case Family::kOrdinary: s.objects = 2 + static_cast<int>(n % 7); break;
    case Family::kUndercut: s.objects = 10 + static_cast<int>(n % 291); break;
    case Family::kOneHog: s.objects = 1 + static_cast<int>(n % 3); break;
    case Family::kSpinners: s.objects = 5 + static_cast<int>(n % 96); break;
    case Family::kMinuteCrowd: s.objects = 50 + static_cast<int>(n % 1951); break;
    case Family::kMadeCrowd: s.objects = 200 + static_cast<int>(n % 2801); break;
    case Family::kLiars: s.objects = 2 + static_cast<int>(n % 39); break;
    case Family::kCrowdCheap:
        s.levelCrowd = (later >> 5) % 2 == 1;
        s.objects = s.levelCrowd ? 200 + static_cast<int>(n % 2801)
                                 : 20 + static_cast<int>(n % 181);
        break;
    case Family::kMakers: s.objects = 3 + static_cast<int>(n % 18); break;
    default: s.objects = 1 + static_cast<int>(n % 30); break;
    }
    s.ticks = 240 + static_cast<int>((h >> 20) % 160);
    return s;
}

// The script services of the simulation: the queued triggers run the seed's handlers, and the
// calendar's look at an instance's object marks the fire; the rest goes to the services found.
class Simulation::Scripts : public ScriptServices {
public:
    explicit Scripts(ScriptServices* real) : real(real) {}
    void ReleaseQueuedScriptValues() override { real->ReleaseQueuedScriptValues(); }
    void ReleaseQueuedScriptInstances() override { real->ReleaseQueuedScriptInstances(); }
    int sendTrigger(CBaseObject*, int trigger, CScriptInstance* instance) override {
        auto* in = reinterpret_cast<Instance*>(instance);
        if (trigger != kTriggerTime || !in->object || !in->object->alive) return 1;
        Object& o = *in->object;
        g_sim->RunHandler(o, in->hour ? o.hour : o.minute, true, in);
        return 1;
    }
    int SendScriptMessage(CBaseObject* object, const char* message, int number) override {
        return real->SendScriptMessage(object, message, number);
    }
    // The calendar asks this of each registration it fires, in its list's order.
    u32 GetInstanceObjectSerial(CScriptInstance* instance) override {
        auto* in = reinterpret_cast<Instance*>(instance);
        if (!in->object || !in->object->alive) return 0;
        g_sim->Fired(in);
        return in->object->serial;
    }
    ScriptServices* real;
};

Simulation::Simulation(u32 seed, ManualClock& clock)
    : seed_(seed), shape_(ShapeOf(seed)), clock_(clock) {
    g_sim = this;
    platform::SeedRandom(seed);
    scripts_ = std::make_unique<Scripts>(&GetScriptServices());
    SetScriptServices(scripts_.get());
    previousAction_ = SetCallbackAction(5, &CallbackAction);
    ResetDeferredTriggers();
    TheScriptScheduler().Reset();
    log_ = std::make_unique<LogCapture>();
    // Five game minutes before an hour: its list fires within the run.
    GameCalendar calendar;
    calendar.hour = 12;
    calendar.minute = 55;
    g_timeManager.SetCalendar(calendar);
    nextTickAt_ = clock_.Now();
}

Simulation::~Simulation() {
    for (Object& o : objects_)
        DeleteObject(&o);
    ResetDeferredTriggers();
    TheScriptScheduler().Reset();
    SetCallbackAction(5, previousAction_);
    SetScriptServices(scripts_->real);
    log_.reset();
    g_sim = nullptr;
}

void Simulation::CallbackAction(CBaseObject* object, s32 key, const char*) {
    const auto found = g_sim->bySerial_.find(GetScriptObjectServices().SerialOf(object));
    if (found == g_sim->bySerial_.end() || key != kKey) return;
    Object& o = *found->second;
    g_sim->RunHandler(o, o.callback, false, nullptr);
}

Handler Simulation::DrawHandler() {
    Handler h;
    const int r = Draw(10);
    h.rearm = r < 3 ? 1 : r < 9 ? 2 + Draw(39) : 0;
    switch (shape_.family) {
    case Family::kOrdinary:
        h.costMs = DrawMs(0, 10);
        h.rearm = 4 + Draw(17);
        return h;
    case Family::kUndercut:
        h.costMs = DrawMs(5, 20);
        h.rearm = 1;
        return h;
    case Family::kOneHog:
        h.kind = Kind::kSlow;
        h.costMs = DrawMs(1000, 1999);
        h.rearm = 1;
        return h;
    case Family::kSpinners: {
        static constexpr Kind kKinds[] = {Kind::kSpinner, Kind::kStatements, Kind::kAlternating};
        h.kind = kKinds[Draw(3)];
        h.costMs = DrawMs(0, 200);
        h.rearm = 1 + Draw(20);
        return h;
    }
    case Family::kMinuteCrowd:
    case Family::kMadeCrowd:
        h.costMs = DrawMs(5, 20);
        return h;
    case Family::kSlowMix:
        h.costMs = Draw(4) == 0 ? DrawMs(200, 400) : DrawMs(0, 30);
        return h;
    case Family::kLiars:
        h.kind = Kind::kLiar;
        h.rearm = 1 + Draw(8);
        return h;
    case Family::kCrowdCheap:
        if (shape_.levelCrowd) {
            h.costMs = DrawMs(10, 20);
            h.rearm = 1;
            return h;
        }
        h.kind = Kind::kAlternating;
        h.costMs = DrawMs(0, 20);
        h.rearm = 1 + Draw(4);
        return h;
    case Family::kMakers:
        h.kind = Kind::kMakerOfMakers;
        h.costMs = DrawMs(0, 60);
        h.rearm = 2 + Draw(10);
        return h;
    case Family::kMixed: {
        const int k = Draw(100);
        h.kind = k < 40   ? Kind::kOrdinary
                 : k < 52 ? Kind::kSlow
                 : k < 64 ? Kind::kAlternating
                 : k < 76 ? Kind::kSpinner
                 : k < 88 ? Kind::kStatements
                          : Kind::kMaker;
        h.costMs = h.kind == Kind::kSlow    ? DrawMs(200, 1999)
                   : h.kind == Kind::kMaker ? DrawMs(0, 50)
                                            : DrawMs(0, 200);
        return h;
    }
    }
    return h;
}

Simulation::Object* Simulation::MakeObject(bool probe, u16 maker) {
    CItem* item = g_objectManager.CreateItem(kGraphic);
    item->PlaceInWorld(Location(static_cast<s16>(1 + Draw(60)), static_cast<s16>(1 + Draw(60)), 0));
    if (maker != kNoMaker) item->SetMaker(maker);
    Object& o = objects_.emplace_back();
    o.id = static_cast<int>(objects_.size());
    o.serial = item->GetSerial();
    o.probe = probe;
    o.maker = maker;
    // A few classes among the objects, so that what makers make falls into a few crowds.
    // (Of its place in the making, not of a draw: the draws of the seeds stay as they were.)
    o.cls = MakerNamed(probe ? "simtown" : "sim" + std::to_string(objects_.size() % 3));
    bySerial_[o.serial] = &o;
    if (probe) {
        // The town's own: a heartbeat every 4 pulses and a minute trigger, costing nothing.
        o.hasCallback = true;
        o.callback.rearm = 3;
        o.minuteInstance = &instances_.emplace_back();
    } else if (shape_.family == Family::kMinuteCrowd || shape_.family == Family::kMadeCrowd) {
        o.minuteInstance = &instances_.emplace_back();
        o.minute = DrawHandler();
    } else {
        o.hasCallback = Draw(10) < 8;
        o.callback = DrawHandler();
        if (o.callback.kind == Kind::kLiar || shape_.family == Family::kCrowdCheap)
            o.hasCallback = true;
        if (Draw(10) < 4) o.minuteInstance = &instances_.emplace_back();
        if (Draw(10) < 2) o.hourInstance = &instances_.emplace_back();
        o.minute = DrawHandler();
        o.hour = DrawHandler();
    }
    if (o.hasCallback) {
        const s32 first = Draw(8);
        ScheduleCallback(first, o.serial, 5, kKey, nullptr);
        o.callbackDue =
            TheScriptScheduler().Pulse() + first + (making_ == Making::kBeforeVisits ? 0 : 1);
        o.dueKnown = making_ != Making::kUnknown;
    }
    if (o.minuteInstance) o.minuteInstance->object = &o;
    if (o.hourInstance) {
        o.hourInstance->object = &o;
        o.hourInstance->hour = true;
    }
    Register(&o);
    return &o;
}

void Simulation::Register(Object* o) {
    if (o->minuteInstance) {
        GetScriptTimeServices().RegisterTime(AsInstance(o->minuteInstance), "min:*");
        minuteList_.insert(minuteList_.begin(), o->minuteInstance);
    }
    if (o->hourInstance) {
        GetScriptTimeServices().RegisterTime(AsInstance(o->hourInstance), "hour:*");
        hourList_.insert(hourList_.begin(), o->hourInstance);
    }
}

// As the runtime tears an object's scripts down: its schedules and queued triggers go.
void Simulation::Unregister(Object* o) {
    for (Instance* in : {o->minuteInstance, o->hourInstance}) {
        if (!in) continue;
        GetScriptTimeServices().DropDeferredTriggers(AsInstance(in));
        GetScriptTimeServices().UnregisterTime(AsInstance(in), in->hour ? "hour:*" : "min:*");
        std::erase(in->hour ? hourList_ : minuteList_, in);
        std::erase_if(reference_, [in](const Queued& q) { return q.in == in; });
        in->uncovered = -1;
    }
}

void Simulation::DeleteObject(Object* o) {
    if (!o->alive) return;
    Unregister(o);
    o->alive = false;
    deletedAt_[o->serial] = runs_.size();
    bySerial_.erase(o->serial);
    if (CItem* item = g_objectManager.FindBySerial(o->serial)) item->DeleteSelf();
}

void Simulation::Check(const char* what, bool holds, const std::string& detail) {
    if (holds || !failure_.empty()) return;
    char where[160];
    std::snprintf(where, sizeof where, "seed %u (%s, %d objects%s), tick %d: ", seed_,
                  FamilyName(shape_.family), shape_.objects, shape_.restart ? ", restarted" : "",
                  tick_);
    failure_ = where + std::string(what) + (detail.empty() ? "" : ": " + detail);
}

void Simulation::Fired(Instance* in) {
    const s64 pulse = TheScriptScheduler().Pulse();
    firedThisTick_.push_back(in);
    if (in->uncovered < 0) in->uncovered = pulse;
    // The rules' queue: an instance with an entry of an earlier pulse still queued is not
    // queued again.
    if (shape_.family != Family::kOrdinary) return;
    for (const Queued& q : reference_)
        if (q.in == in && q.at < pulse) return;
    reference_.push_back(Queued{in, pulse});
}

void Simulation::RunHandler(Object& o, Handler& h, bool trigger, Instance* in) {
    ScriptScheduler& scheduler = TheScriptScheduler();
    const s64 pulse = scheduler.Pulse();
    const s64 due = trigger ? std::max(in->uncovered, in->wakeAt) : o.callbackDue;
    const SchedulerLine line = scheduler.LineOf(o.serial);
    // As the interpreter at an outermost run's start.
    const ScriptRunAllowance allowance = ScriptRunAllowanceNow();
    const u32 start = clock_.Now();
    // First thing, as a handler that may be stopped must: it sets itself again.
    if (!trigger) {
        if (h.rearm > 0) {
            ScheduleCallback(h.rearm, o.serial, 5, kKey, nullptr);
            // A run at its pulse sets it during its object's visit, after the visit's countdown;
            // a run that waited runs before the pulse's visits, and is counted down at once (one
            // served at the drain, after a time trigger woke, comes a pulse later than this: its
            // wait only looks longer).
            o.callbackDue = pulse + h.rearm + (pulse > due ? 0 : 1);
            o.dueKnown = true;
        } else {
            o.callbackDue = -1;
        }
    }
    u32 cost = h.costMs;
    // The town's own work makes the crowd in two runs that cost much.
    int toMake = 0;
    if (o.probe && !trigger && crowdToMake_ > 0) {
        toMake = std::max(crowdToMake_ / 2, std::min(crowdToMake_, 100));
        crowdToMake_ -= toMake;
        cost = DrawMs(150, 400);
    }
    if (h.kind == Kind::kLiar) {
        const int window = BurstWindow();
        cost = 0;
        if (!trigger && window >= 0 && o.lastBurst != window) {
            o.lastBurst = window;
            cost = kBurstMs;
        }
    }
    // The late member's first run makes what it keeps, at a cost.
    if (o.late && !trigger && h.runs == 0 && o.firstRunMs > 0) cost = o.firstRunMs;
    // The late member's work had been seen cheap (its record shows its cheap runs).
    const bool lateSeen = o.late && !trigger && o.cheapSince >= 0;
    const bool statements = h.kind == Kind::kStatements;
    if (h.kind == Kind::kSpinner || (h.kind == Kind::kAlternating && h.runs % 2 == 0))
        cost = kSpinMs;
    ++h.runs;
    ++totals_.runs;
    bool cut = false;
    bool guilty = false;
    if (cost >= allowance.ms) {
        clock_.Advance(allowance.ms);
        if (allowance.whole) {
            NoteScriptLimitStop();
            guilty = true;
        } else {
            NoteScriptCutStop();
            cut = true;
        }
    } else {
        clock_.Advance(cost);
        if (statements) {
            NoteScriptLimitStop();
            guilty = true;
        }
    }
    // As the interpreter at its end.
    const u32 took = platform::ElapsedMs(start, clock_.Now());
    thisTick_.scriptMs += took;
    if (trigger) thisTick_.triggerMs += took;
    ChargeScriptWork(took);
    GetScriptTimeServices().HandlerRan(o.serial, took);
    totals_.cuts += cut;
    totals_.stops += guilty;
    runs_.push_back(RunRecord{o.serial, trigger, pulse, due, cut, guilty, allowance.whole});
    if (trigger) sends_.push_back(in);

    // What the game keeps of a run, mirrored: the penalty, and the back-off it brings.
    if (!cut) {
        if (trigger) {
            in->uncovered = -1;
            if (guilty) {
                in->penalty = PenaltyAfterLimit(in->penalty);
                in->wakeAt = pulse + PenaltyBackOffPulses(in->penalty);
            } else {
                in->penalty = PenaltyAfterInTime(in->penalty);
            }
        } else if (guilty) {
            h.penalty = PenaltyAfterLimit(h.penalty);
            if (h.rearm > 0) o.callbackDue += PenaltyBackOffPulses(h.penalty);
        } else {
            h.penalty = PenaltyAfterInTime(h.penalty);
        }
    }
    const std::string dueText = std::string(trigger ? " (a time trigger)" : " (a callback)") +
                                ", due at pulse " + std::to_string(due);
    if (!trigger && o.dueKnown)
        Check("a callback ran before its pulse", pulse >= due,
              PartyName(PartyOf(o)) + " ran at pulse " + std::to_string(pulse) + dueText);
    // The town's cheap work in a hostile family starts within 5 s of its pulse (and where its
    // own runs made a crowd at a cost, within 15 s). It waits through a tick only when the
    // tick's scripts took its first 400 ms, when the account was below the world lane's depth
    // (a world object that lied), or, for a time trigger, when the tick's drain spent its 50 ms
    // on the triggers queued ahead of it.
    if (o.probe && due >= 0 && Hostile(shape_.family)) {
        const u32 waited = WaitedSince(due, start);
        totals_.worstProbeWaitMs = std::max(totals_.worstProbeWaitMs, waited);
        const bool cheap = shape_.family != Family::kMadeCrowd;
        Check(cheap ? "G2: the town's own cheap work waited more than 5 s"
                    : "G2: the town's own work waited more than 15 s",
              waited <= (cheap ? kProbeBoundMs : kPartyBoundMs),
              std::to_string(waited) + " ms" + dueText);
        for (s64 t = due; cheap && t < pulse; ++t) {
            const TickSeen* seen = TickAt(t);
            if (!seen) continue;
            Check("G9: the town's cheap work waited through a tick that could have run it",
                  seen->scriptMs >= kStartWholeWithinMs ||
                      seen->startBalance <= -kWorldLaneDepthMs ||
                      (trigger && seen->triggerMs > kDeferredTriggerBudgetMs),
                  "the tick of pulse " + std::to_string(t) + " ran " +
                      std::to_string(seen->scriptMs) + " ms of scripts, " +
                      std::to_string(seen->triggerMs) + " ms of them time triggers, from " +
                      std::to_string(seen->startBalance) + " ms in the account" + dueText);
        }
    }
    // A crowd's cheap member, once its work is cheap, starts within 15 s, and in pulses within a
    // tick of its pulse or of the regroup pass after its work turned cheap.
    if (lateSeen && due >= 0) {
        const u32 waited = WaitedSince(std::max(due, o.cheapSince), start);
        totals_.worstMemberWaitMs = std::max(totals_.worstMemberWaitMs, waited);
        Check("G2: a crowd's cheap member waited more than 15 s", waited <= kPartyBoundMs,
              std::to_string(waited) + " ms" + dueText);
        Check("G2: a crowd's cheap member waited past its lane's tick", pulse <= LateBound(due),
              "ran at pulse " + std::to_string(pulse) + dueText);
    }
    if (line == SchedulerLine::kCostly && !cut)
        CheckCostlyWait(o, due, took);
    else
        costlySeen_[PartyOf(o)] = costly_.size();  // its lane's runs serve it too
    if (o.probe && !trigger && !cut && pulse > probeFrom_) ++probeRuns_;
    making_ = trigger       ? Making::kUnknown
              : pulse > due ? Making::kBeforeVisits
                            : Making::kAfterVisits;
    for (int k = 0; k < toMake && !cut; ++k)
        MakeObject(false, o.cls);
    // A maker of makers makes one now and then, to a few generations, each its root maker's.
    if (h.kind == Kind::kMakerOfMakers && !cut && !trigger && o.generation < 3 &&
        objects_.size() < 400 && Draw(3) == 0) {
        const u16 root = RootOf(o.maker, o.cls);
        const int generation = o.generation + 1;
        MakeObject(false, root)->generation = generation;
    }
    if (h.kind == Kind::kMaker && !cut && !trigger) {
        MakeObject(false, o.cls);
        std::vector<Object*> others;
        for (Object& other : objects_)
            if (other.alive && !other.probe) others.push_back(&other);
        if (!others.empty())
            DeleteObject(others[static_cast<size_t>(Draw(static_cast<int>(others.size())))]);
    }
    making_ = Making::kBetweenTicks;
}

// What the tick of the pulse ran (null when it has not ended).
const Simulation::TickSeen* Simulation::TickAt(s64 pulse) const {
    const auto at = std::lower_bound(tickPulses_.begin(), tickPulses_.end(), pulse);
    const size_t k = static_cast<size_t>(at - tickPulses_.begin());
    return at != tickPulses_.end() && *at == pulse && k < ticksSeen_.size() ? &ticksSeen_[k]
                                                                            : nullptr;
}

// The last pulse the late member's work due at `due` may start at, once cheap: the tick after
// its pulse, or after the first regroup pass that finds its work cheap.
s64 Simulation::LateBound(s64 due) const {
    return std::max(due, late_->cheapSince + kRegroupPulses) + 1;
}

// A world object stands for itself, by its place in the making; a made object for its crowd.
constexpr u32 kCrowdParty = 0x80000000u;

u32 Simulation::PartyOf(const Object& o) {
    return o.maker != kNoMaker ? kCrowdParty | o.maker : static_cast<u32>(o.id);
}

std::string Simulation::PartyName(u32 party) {
    if (party & kCrowdParty) return "the crowd of " + MakerName(static_cast<u16>(party));
    return "object " + std::to_string(party);
}

// The costly line's bound: while a party's work waits there, each other party runs at most
// kStandingCreditMs + (the waiting party's longest run) + (its own longest run) there before the
// waiting party is served (in any line: a run in its lane moves its standing on too). Looked at for
// the town, the crowds and the first few objects (the others' windows would cost the check
// thousands of runs each).
void Simulation::CheckCostlyWait(const Object& o, s64 due, u32 took) {
    const u32 party = PartyOf(o);
    u32& longest = longestCostly_[party];
    longest = std::max(longest, took);
    size_t& seen = costlySeen_[party];
    if (due >= 0 && (o.probe || o.maker != kNoMaker || o.id <= 8)) {
        std::map<u32, u32> ran;
        for (size_t k = costly_.size(); k > seen && costly_[k - 1].pulse >= due; --k)
            ran[costly_[k - 1].party] += costly_[k - 1].ms;
        for (const auto& [other, ms] : ran) {
            const u32 bound = static_cast<u32>(kStandingCreditMs) + longest + longestCostly_[other];
            if (other != party)
                Check("G2: another party ran past its bound in the costly line while work waited",
                      ms <= bound,
                      PartyName(other) + " ran " + std::to_string(ms) + " ms (bound " +
                          std::to_string(bound) + " ms) while " + PartyName(party) +
                          " waited, due at pulse " + std::to_string(due));
        }
    }
    costly_.push_back(CostlyRun{TheScriptScheduler().Pulse(), party, took});
    seen = costly_.size();
}

// How long work due at the pulse had waited when its run started at `start`.
u32 Simulation::WaitedSince(s64 due, u32 start) const {
    const auto at = std::lower_bound(tickPulses_.begin(), tickPulses_.end(), due);
    if (at == tickPulses_.end()) return 0;
    return platform::ElapsedMs(tickStarts_[static_cast<size_t>(at - tickPulses_.begin())], start);
}

// The burst window the tick is in (-1: none): forty ticks from kBurstAtTick on, every
// kBurstEveryTicks.
int Simulation::BurstWindow() const {
    if (tick_ < kBurstAtTick) return -1;
    const int since = tick_ - kBurstAtTick;
    return since % kBurstEveryTicks < 40 ? since / kBurstEveryTicks : -1;
}

// The cheap member of a crowd (kCrowdCheap): a heartbeat every 4 pulses of 0-3 ms, after a first
// run that costs more than cheap work beside a level crowd.
void Simulation::MakeCheapMember() {
    late_ = MakeObject(false, MakerNamed("simspin"));
    late_->late = true;
    late_->callback = Handler{Kind::kOrdinary, DrawMs(0, 3), 3};
    // Its time triggers, if it has any, are as light as its heartbeat.
    late_->minute = late_->hour = Handler{Kind::kOrdinary, late_->callback.costMs};
    if (shape_.levelCrowd) late_->firstRunMs = DrawMs(6, 9);
}

// The family's objects, after the town's warm-up.
void Simulation::MakeFamily() {
    switch (shape_.family) {
        case Family::kMadeCrowd:
            crowdToMake_ = shape_.objects;
            return;
        case Family::kLiars: {
            // Crowds of up to 16 classes.
            const int classes = 1 + shape_.objects % 16;
            for (int k = 0; k < shape_.objects; ++k)
                MakeObject(false, MakerNamed("simliar" + std::to_string(k % classes)));
            return;
        }
        case Family::kCrowdCheap:
            // Beside a level crowd the cheap member comes first: it made its equals, at a cost.
            if (shape_.levelCrowd) MakeCheapMember();
            for (int k = 0; k < shape_.objects; ++k)
                MakeObject(false, MakerNamed("simspin"));
            return;
        case Family::kMakers:
            // The world's makers, and a hostile's objects that run the town's own class.
            for (int k = 0; k < shape_.objects; ++k) {
                Object* o = MakeObject(false, k % 3 == 2 ? MakerNamed("simhostile") : kNoMaker);
                if (k % 3 == 2) o->cls = probe_->cls;
            }
            return;
        default:
            for (int k = 0; k < shape_.objects; ++k)
                MakeObject(false);
            return;
    }
}

void Simulation::Tick() {
    // As the main loop: a tick starts 250 ms after the last one started, at once if that one
    // ran over.
    if (static_cast<s32>(nextTickAt_ - clock_.Now()) > 0) clock_.Set(nextTickAt_);
    const u32 start = clock_.Now();
    nextTickAt_ = start + kTickMs;
    const size_t firstRun = runs_.size();
    sends_.clear();
    firedThisTick_.clear();
    tickStarts_.push_back(start);
    tickPulses_.push_back(TheScriptScheduler().Pulse() + 1);
    const size_t logSeen = log_->Entries().size();
    thisTick_ = TickSeen{};
    thisTick_.startBalance = std::min<s64>(ScriptShareBalanceMs() + kScriptShareMs, kShareHoardMs);
    g_timeManager.Update(start);
    ++totals_.ticks;
    ticksSeen_.push_back(thisTick_);
    CheckTick(start, clock_.Now(), firstRun, logSeen);
}

void Simulation::CheckTick(u32 start, u32 end, size_t firstRun, size_t logSeen) {
    ScriptScheduler& scheduler = TheScriptScheduler();
    const s64 pulse = scheduler.Pulse();
    const u32 took = platform::ElapsedMs(start, end);
    totals_.longestTickMs = std::max(totals_.longestTickMs, took);
    // G5: no tick passes 2.5 s, and any 30 s holds 64 pulses or more.
    Check("G5: a tick passed 2.5 s", took <= 2500, std::to_string(took) + " ms");
    const size_t n = tickStarts_.size();
    if (n >= 2) {
        size_t first = n - 1;
        while (first > 0 && platform::ElapsedMs(tickStarts_[first - 1], end) <= 30000)
            --first;
        if (platform::ElapsedMs(tickStarts_[0], end) >= 30000) {
            const int pulses = static_cast<int>(n - first);
            totals_.fewestPulsesIn30s = std::min(totals_.fewestPulsesIn30s, pulses);
            Check("G5: fewer than 64 pulses in 30 s", pulses >= 64, std::to_string(pulses));
        }
    }
    // G5: no n ticks run more than 100 ms × n + 7,500 ms of scripts.
    runPastShare_ += static_cast<s64>(thisTick_.scriptMs) - kScriptShareMs;
    Check("G5: ticks ran more script time than their share, the hoard and the deepest lane",
          runPastShare_ - leastPastShare_ <= kMostPastShareMs,
          std::to_string(runPastShare_ - leastPastShare_) + " ms past their share");
    leastPastShare_ = std::min(leastPastShare_, runPastShare_);
    // G4: a penalty only for a run of that object that reached its own limit in this tick, and
    // every run starts with its whole time.
    for (size_t k = logSeen; k < log_->Entries().size(); ++k) {
        const LogRecord& r = log_->Entries()[k];
        if (r.message.find("ran to a limit") == std::string::npos) continue;
        bool guiltyRun = false;
        for (size_t j = firstRun; j < runs_.size(); ++j)
            guiltyRun |= runs_[j].serial == r.serial && runs_[j].guilty && !runs_[j].cut;
        Check("G4: a penalty without a stop of its own", guiltyRun, r.message);
    }
    for (size_t j = firstRun; j < runs_.size(); ++j)
        Check("G4: a run started without its whole time", runs_[j].whole && !runs_[j].cut);
    // G3: the queue holds a few entries per instance at most.
    int instances = 0;
    int uncovered = 0;
    for (const Object& o : objects_) {
        if (!o.alive) continue;
        for (const Instance* in : {o.minuteInstance, o.hourInstance}) {
            instances += in != nullptr;
            uncovered += in && in->uncovered >= 0;
        }
    }
    Check("G3: the queue grew past two entries an instance", CountDeferredTriggers() <= 2 * instances,
          std::to_string(CountDeferredTriggers()) + " for " + std::to_string(instances));
    Check("G3: a fire no entry stands for", CountDeferredTriggers() >= uncovered,
          std::to_string(CountDeferredTriggers()) + " entries, " + std::to_string(uncovered) +
              " instances waiting");
    if (shape_.family != Family::kOrdinary) return;

    // G1: in an ordinary world nothing waits or is cut, every callback runs at its pulse, and
    // the queued triggers are fired and drained as the rules say.
    Check("G1: work waited in an ordinary world",
          scheduler.WaitingCallbacks() + scheduler.WaitingTriggers() == 0);
    // The lists fire newest registration first, the minute's before the hour's.
    const GameCalendar& now = g_timeManager.GetCalendar();
    std::vector<Instance*> lists;
    if (now.pulseInMinute == 0) {
        lists = minuteList_;
        if (now.minute == 0) lists.insert(lists.end(), hourList_.begin(), hourList_.end());
    }
    Check("G1: the calendar fired other registrations than its lists hold", firedThisTick_ == lists);
    for (size_t j = firstRun; j < runs_.size(); ++j) {
        const RunRecord& r = runs_[j];
        Check("G1: a run was cut or stopped in an ordinary world", !r.cut && !r.guilty);
        if (!r.trigger)
            Check("G1: a callback ran off its pulse", r.pulse == r.due,
                  "due " + std::to_string(r.due) + ", ran " + std::to_string(r.pulse));
    }
    std::vector<Instance*> expected;
    u32 elapsed = 0;
    while (!reference_.empty() &&
           (reference_.size() > static_cast<size_t>(kDeferredTriggerBacklog) ||
            elapsed <= kDeferredTriggerBudgetMs)) {
        Instance* in = reference_.front().in;
        reference_.pop_front();
        expected.push_back(in);
        elapsed += (in->hour ? in->object->hour : in->object->minute).costMs;
    }
    Check("G1: the queued triggers were not drained as the rules drain them", sends_ == expected,
          std::to_string(sends_.size()) + " sent, " + std::to_string(expected.size()) +
              " by the rules");
    for (Object& o : objects_)
        if (o.alive && o.callbackDue >= 0)
            Check("G1: a callback was not run at its pulse", o.callbackDue > pulse,
                  "due " + std::to_string(o.callbackDue));
}

// The world saved and started again: each object's callbacks and standing are written as the
// save writes them, the objects end (the scheduler and the queue forget everything), and the
// objects are made again, in the same order, their callbacks read back in one batch as a load
// reads them.
void Simulation::Restart() {
    ScriptScheduler& scheduler = TheScriptScheduler();
    // The account is full again: the script time run is counted from the new start. A time
    // trigger's penalty lives with its instance in memory, and goes.
    runPastShare_ = leastPastShare_ = 0;
    for (Instance& in : instances_) {
        in.penalty = 0;
        in.wakeAt = 0;
    }
    struct Saved {
        Object* o;
        std::string callbacks;
        bool hasLag;
        s64 lag;
        s32 peak;
        bool hasCrowdLag;
        s64 crowdLag;
        s32 crowdPeak;
    };
    std::vector<Saved> saved;
    for (Object& o : objects_) {
        if (!o.alive) continue;
        Saved entry{&o, "", false, 0, -1, false, 0, -1};
        CStr text;
        CItem* item = g_objectManager.FindBySerial(o.serial);
        if (item && WriteCallbacks(item->TimedCallbacks(), text)) {
            // The field's value, after "callback=".
            const std::string field = text.CText();
            const size_t value = field.find('=');
            if (value != std::string::npos) entry.callbacks = field.substr(value + 1);
        }
        entry.hasLag = scheduler.SavedRecord(o.serial, o.maker, entry.lag, entry.peak);
        if (o.maker != kNoMaker)
            entry.hasCrowdLag = scheduler.SavedCrowd(o.maker, entry.crowdLag, entry.crowdPeak);
        saved.push_back(entry);
    }
    for (const Saved& entry : saved) {
        Object* o = entry.o;
        Unregister(o);
        bySerial_.erase(o->serial);
        if (CItem* item = g_objectManager.FindBySerial(o->serial)) item->DeleteSelf();
    }
    ResetDeferredTriggers();
    scheduler.Reset();
    const s64 pulse = scheduler.Pulse();
    restartRun_ = runs_.size();
    CallbackBatch batch;
    for (const Saved& entry : saved) {
        Object* o = entry.o;
        CItem* item = g_objectManager.CreateItem(kGraphic);
        item->PlaceInWorld(Location(static_cast<s16>(1 + Draw(60)), static_cast<s16>(1 + Draw(60)), 0));
        o->serial = item->GetSerial();
        bySerial_[o->serial] = o;
        o->callbackDue = -1;
        if (!entry.callbacks.empty()) {
            ReadCallbacks(item->TimedCallbacks(), o->serial, entry.callbacks.c_str());
            int action = 0, key = 0, ticks = 0;
            if (std::sscanf(entry.callbacks.c_str(), "%d %d %d", &action, &key, &ticks) == 3) {
                // Due on the pulse its ticks give: one that waited, as long before the next
                // pulse as it waited.
                o->callbackDue = pulse + ticks + 1;
                if (ticks < 0)
                    heldBack_.push_back(HeldBack{o->serial, pulse + ticks + 1, o->maker, entry.lag,
                                                 entry.peak, SchedulerLine::kCostly});
            }
        }
        // As a load reads them: the standing, the maker, the crowd's standing.
        if (entry.hasLag) scheduler.RestoreRecord(o->serial, entry.lag, entry.peak);
        if (o->maker != kNoMaker) item->SetMaker(o->maker);
        if (entry.hasCrowdLag) scheduler.RestoreCrowd(o->maker, entry.crowdLag, entry.crowdPeak);
        Register(o);
        if (!heldBack_.empty() && heldBack_.back().serial == o->serial)
            heldBack_.back().line = scheduler.LineOf(o->serial);
    }
}

// G7: the callbacks held back at the restart, of objects that stood equal, start in their due
// order (each object's first run after the restart).
void Simulation::CheckRestartOrder() {
    std::map<u32, size_t> firstRun;
    for (size_t j = restartRun_; j < runs_.size(); ++j)
        firstRun.emplace(runs_[j].serial, j);
    for (const HeldBack& a : heldBack_) {
        for (const HeldBack& b : heldBack_) {
            // Equal: in one line; in the crowds' lane, of one crowd (the lane serves the crowd
            // whose lane use is least first); in the costly line, of the world's own or of one
            // crowd, with equal standings.
            if (a.line != b.line || a.due >= b.due) continue;
            if (a.line == SchedulerLine::kCrowdCheap && a.maker != b.maker) continue;
            if (a.line == SchedulerLine::kCostly &&
                (a.maker != b.maker || a.lag != b.lag || a.peak != b.peak))
                continue;
            const auto ra = firstRun.find(a.serial);
            const auto rb = firstRun.find(b.serial);
            if (rb == firstRun.end()) continue;
            // Only where the first run of each was its held-back callback.
            if (runs_[rb->second].trigger) continue;
            if (ra != firstRun.end() && runs_[ra->second].trigger) continue;
            // One deleted before the other ran has no turn to keep.
            const auto gone = deletedAt_.find(a.serial);
            if (ra == firstRun.end() && gone != deletedAt_.end() && gone->second <= rb->second)
                continue;
            Check("G7: held-back callbacks came back out of their due order",
                  ra != firstRun.end() && ra->second < rb->second,
                  "due " + std::to_string(a.due) + " after due " + std::to_string(b.due));
        }
    }
}

// G3 at the end: nothing live was lost. Every object that expects its callback still holds it,
// and every fire not yet served has its entry.
void Simulation::CheckNothingLost() {
    for (const Object& o : objects_) {
        if (!o.alive || o.callbackDue < 0) continue;
        CItem* item = g_objectManager.FindBySerial(o.serial);
        Check("G3: a callback was lost", item && HasCallback(item->TimedCallbacks(), 5, kKey),
              "object " + std::to_string(o.serial));
    }
}

std::string Simulation::Run() {
    // The town's own work runs alone for a while before the others come.
    probe_ = MakeObject(true);
    for (int k = 0; k < kWarmUpTicks; ++k)
        Tick();
    probeFrom_ = TheScriptScheduler().Pulse();
    MakeFamily();
    bool restarted = false;
    for (tick_ = 0; tick_ < shape_.ticks && failure_.empty(); ++tick_) {
        // The world is saved and started again in its second half, at a pulse whose due
        // callback was held back if one comes soon.
        if (shape_.restart && !restarted && tick_ >= shape_.ticks / 2) {
            const s64 pulse = TheScriptScheduler().Pulse();
            bool heldAtLastPulse = false;
            for (const Object& o : objects_)
                heldAtLastPulse |= o.alive && o.callbackDue == pulse;
            if (heldAtLastPulse || tick_ >= shape_.ticks / 2 + 40) {
                Restart();
                restarted = true;
            }
        }
        if (shape_.family == Family::kCrowdCheap && !shape_.levelCrowd && tick_ == kLateMemberTick)
            MakeCheapMember();
        Tick();
        // The late member's work turns cheap once its record shows a run and its costliest run
        // has decayed to the bound: from then on it is served within 15 s.
        if (late_ && late_->cheapSince < 0 && late_->callback.runs > 0 &&
            TheScriptScheduler().LineOf(late_->serial) != SchedulerLine::kCostly)
            late_->cheapSince = TheScriptScheduler().Pulse();
        // Its work that waits, once cheap, waits no more than 15 s (it need not run to fail).
        if (late_ && late_->cheapSince >= 0 && late_->callbackDue >= 0 &&
            late_->callbackDue <= TheScriptScheduler().Pulse()) {
            const u32 waited =
                WaitedSince(std::max(late_->callbackDue, late_->cheapSince), clock_.Now());
            Check("G2: a crowd's cheap member waited more than 15 s", waited <= kPartyBoundMs,
                  std::to_string(waited) + " ms and waits still, due at pulse " +
                      std::to_string(late_->callbackDue));
            Check("G2: a crowd's cheap member waited past its lane's tick",
                  TheScriptScheduler().Pulse() < LateBound(late_->callbackDue),
                  "waits still, due at pulse " + std::to_string(late_->callbackDue));
        }
    }
    if (restarted) CheckRestartOrder();
    CheckNothingLost();
    // G9: the town's cheap heartbeat keeps 90 % of its rate alone (one run every 4 pulses).
    const s64 pulses = TheScriptScheduler().Pulse() - probeFrom_;
    totals_.probeRate =
        pulses > 0 ? static_cast<double>(probeRuns_) * 4 / static_cast<double>(pulses) : 1;
    if (shape_.family != Family::kMadeCrowd && pulses >= 40)
        Check("G9: the town's cheap work kept less than 90 % of its rate",
              probeRuns_ * 4 + 4 >= static_cast<s64>(kProbeRateShare * static_cast<double>(pulses)),
              std::to_string(probeRuns_) + " runs in " + std::to_string(pulses) + " pulses");
    return failure_;
}

}  // namespace scheduler_sim
