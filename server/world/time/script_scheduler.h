#pragma once
// The one scheduler of the world tick's script work that can wait: the timed callbacks that
// fire a script (action 5) and the queued time triggers. docs/script-scheduler.md states its
// model, its guarantees and what it costs; in short:
//
// - Fresh work runs as the world's rules order it (the callbacks in the pending order at their
//   pulse, the queued triggers first in, first out, drained as the tick's step drains them)
//   while the tick's scheduled share of script time allows (script_work_budget.h) and nothing
//   waits; what cannot run then waits.
// - Waiting work, of both kinds together, runs before fresh work, least-served first, at two
//   levels. The world's own objects (those no handler made) each stand for themselves; the
//   objects a class's handlers made stand together as that class's crowd, with one standing
//   for all of them, and among themselves each by its own. A standing is the script time the
//   scheduled runs took, counted from its scale's own standing (the most any run started
//   with) and never more than kStandingCreditMs behind it. Among equals the one whose last
//   run cost least runs first (kUnseenRunMs for a run not seen yet), then the work due first,
//   then the work that waited first. A newcomer that has to wait starts
//   kNewcomerLagMs behind its scale: it gains nothing by being new, and the objects that cost
//   little go before a crowd of new ones. So a handler that makes thousands of objects makes
//   one more to be served, not thousands.
// - Every run starts early enough in its tick to have its whole time (kScheduledStartWithinMs):
//   none is cut by the others' work.
// - A run that reaches its own limit (statements, its whole time allowance, the call depth,
//   a value's size) adds to a penalty of its own callback or its own time trigger, which
//   backs it off and decays by half at each run that ends in time (ScriptPenalty*).
//
// Server main thread only.
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/types.h"
#include "script/runtime/script_thread.h"
#include "script/runtime/script_work_budget.h"

// How far an object's standing may fall behind the world's: the credit a seldom-served object
// keeps over the busiest ones.
constexpr s64 kStandingCreditMs = 2000;
// Where a new object (or one level with the world when it was saved) starts: this far ahead of
// the world's standing, behind the objects whose runs cost little and about one round of a
// crowd behind the objects level with the world.
constexpr s64 kNewcomerLagMs = 10;
// The most an object's standing is saved ahead of the world's.
constexpr s64 kMaxSavedLeadMs = 600000;
// What a run not seen yet (since the object was made, or the world started) is taken to cost,
// among equal standings: the most a run may take.
constexpr s32 kUnseenRunMs = static_cast<s32>(kScriptTimeBudgetMs);

// A piece of waiting work: a script's timed callback (its object's serial and the node's id)
// or a queued time trigger (the serial of its object and the entry's id).
enum class ScheduledKind : u8 { kCallback, kTrigger };
struct ScheduledJob {
    ScheduledKind kind = ScheduledKind::kCallback;
    u32 serial = 0;
    u64 id = 0;
    s64 dueAt = 0;  // the scheduler's pulse it came due at
};

// How a scheduled run ended.
enum class ScheduledOutcome {
    kInTime,      // the handlers ended within their limits
    kRanToLimit,  // a handler reached its own limit: held against the run's callback or trigger
};

class ScriptScheduler {
public:
    // The tick begins (after its pulse moved on): the pulse count goes on.
    void BeginTick();
    // The tick ends: while work waits, one log line (at most one a game minute) says how much
    // and for how long.
    void EndTick();
    // The scheduler's pulse count (64-bit: it does not wrap).
    s64 Pulse() const { return pulse_; }

    // Whether fresh work may run now: nothing waits ahead of it, and the tick may start
    // scheduled work (ScheduledScriptWorkMayStart).
    bool MayRunFresh() const;
    // Work that came due and could not run: it waits for its turn.
    void Wait(const ScheduledJob& job);
    // Runs the waiting work while the tick may start scheduled work, in turn.
    void ServeWaiting();
    // Pieces of work waiting, of each kind.
    int WaitingCallbacks() const { return waiting_[0]; }
    int WaitingTriggers() const { return waiting_[1]; }
    // The oldest due pulse among the waiting work (Pulse() when none waits).
    s64 OldestWaitingDue() const;

    // Runs `body` as the scheduler's run for the object (charged to the scheduled share) and
    // adds the time it took to the object's standing.
    template <class Body>
    ScheduledOutcome Run(u32 serial, Body&& body) {
        const RunStart start = BeginRun(serial);
        {
            const ScheduledScriptRun scheduled;
            body();
        }
        return EndRun(serial, start);
    }

    // The object's standing against its scale's (the world's, or its crowd's when a class
    // made it: `maker`), for its save: false when it has none to keep (level with the scale).
    bool StandingLag(u32 serial, u16 maker, s64& lagMs) const;
    // The standing of the crowd of the objects the class made, against the world's: false when
    // it has none to keep.
    bool CrowdLag(u16 maker, s64& lagMs) const;
    // Set the object's standing, and its maker's crowd's, from a save. Only while a world is
    // read after Reset, when every scale stands at 0 (so an object's standing is read before
    // it is known whose crowd it is in).
    void RestoreStanding(u32 serial, s64 lagMs);
    void RestoreCrowd(u16 maker, s64 lagMs);
    // Forgets everything waiting and every standing (the world's objects are gone); the shares
    // are full again.
    void Reset();

private:
    // What a run started with: the standing at the world's scale (its object's, or its crowd's)
    // and, for a member of a crowd, its own on its crowd's scale.
    struct RunStart {
        s64 key;
        s64 inner;
        u16 maker;
        unsigned long long limits, cuts;
        u32 ms;
    };
    RunStart BeginRun(u32 serial);
    ScheduledOutcome EndRun(u32 serial, const RunStart& start);
    // A piece of work in a heap: of an object of the world's own, or of a member in its crowd's
    // heap; or, in the world's heap, a crowd's turn (`crowd`, its maker; `seq` its turn's
    // number, `dueAt` its first piece's).
    // Where a piece waits: the standing its run would count from, then what its object's (or
    // crowd's) last run cost.
    struct Place {
        s64 key;
        s32 lastMs;
        bool operator>(const Place& o) const {
            return std::tie(key, lastMs) > std::tie(o.key, o.lastMs);
        }
    };
    struct Waiting {
        Place place;  // when last looked at
        s64 dueAt;
        u64 seq;  // the order it began to wait in
        ScheduledJob job;
        u16 crowd = 0;
        bool operator>(const Waiting& o) const {
            return std::tie(place.key, place.lastMs, dueAt, seq) >
                   std::tie(o.place.key, o.place.lastMs, o.dueAt, o.seq);
        }
    };
    // An object's standing, and what its last run cost.
    struct Standing {
        s64 at = 0;
        s32 lastMs = kUnseenRunMs;
    };
    // The objects a class's handlers made, together: their standing against the world's, their
    // own scale, and their waiting work.
    struct Crowd {
        s64 standing = 0;
        s32 lastMs = kUnseenRunMs;  // what its members' last run cost
        bool standsYet = false;     // it has a standing (else it is new)
        s64 world = 0;              // its scale: the most any member's run started with
        std::vector<Waiting> heap;
        u64 turn = 0;  // the seq of its turn in the world's heap now (0: none)
    };
    Place PlaceOf(u32 serial) const;
    Place PlaceOf(const Crowd& crowd) const;
    Place InnerPlaceOf(const Crowd& crowd, u32 serial) const;
    static void Push(std::vector<Waiting>& heap, const Waiting& w);
    static Waiting Pop(std::vector<Waiting>& heap);
    static bool PutBack(std::vector<Waiting>& heap, Waiting& w, Place now);
    void TakeTurn(u16 maker, Crowd& crowd);
    void ServeCrowd(u16 maker, Crowd& crowd);
    void Dispatch(const ScheduledJob& job);
    void Count(const ScheduledJob& job, int by) { waiting_[job.kind == ScheduledKind::kTrigger] += by; }
    void ForgetGone();

    s64 pulse_ = 0;
    s64 world_ = 0;  // the world's standing: the most any run started with
    u64 nextSeq_ = 1;
    // Each object's own standing: on the world's scale for an object of the world's own, on
    // its crowd's for one a class made.
    std::unordered_map<u32, Standing> standing_;
    std::unordered_map<u16, Crowd> crowds_;
    std::vector<Waiting> queue_;  // the world's heap, least first (std::greater)
    int waiting_[2] = {0, 0};
    s64 lastWaitLine_ = -1;
};

ScriptScheduler& TheScriptScheduler();

// A penalty for runs that reach their own limit, in eighths of a stop: each such run adds a
// whole stop (kPenaltyPerStop), each run that ends in time halves it, and the back-off grows
// with it: 5 s of game time at one stop, doubling with each stop more (between two whole
// stops, in proportion), an hour at most.
constexpr s32 kPenaltyPerStop = 8;
constexpr s32 kMaxPenalty = 16 * kPenaltyPerStop;
constexpr s32 kPenaltyBackOffPulses = 20;
constexpr s32 kMaxPenaltyBackOffPulses = 14400;
s32 PenaltyAfterLimit(s32 penalty);
s32 PenaltyAfterInTime(s32 penalty);
// The pulses a run waits more after a stop that brought its penalty to `penalty`.
s32 PenaltyBackOffPulses(s32 penalty);
// "1", "1.5": the penalty in stops, for log lines.
std::string PenaltyText(s32 penalty);
