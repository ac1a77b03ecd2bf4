#pragma once
// The share of the world's script time among the world's parties, and the one line of the
// script work that waits for it: the timed callbacks that fire a script (action 5), the queued
// time triggers, and the handlers that could not start where their event fired them.
// docs/script-scheduler.md states the model, its guarantees and what it costs; in short:
//
// - Parties. The world's own objects (those no handler made) each stand for themselves; the
//   objects a class's handlers made, with what those made in turn, stand together as that
//   class's crowd (the root maker each object keeps), and among themselves each by its own.
// - The record of each party and each member: what its runs cost. A run counts at least
//   kRunFloorMs. Its peak is its costliest run, halved every kPeakHalfLifePulses but never below
//   its usual run (the mean of its runs, the last weighing 1/kUsualRunWeight); while the peak is
//   kCheapRunMs or less (and a run has been seen), its work is cheap. Its lane use is what its
//   cheap runs took, halved every kLaneHalfLifePulses.
// - Three lines. The world's own cheap work goes first, and may start while the world's account
//   (script_work_budget.h) is above -kWorldLaneDepthMs; the crowds' cheap work (a member's,
//   judged by its own record, while the crowd's lane use is within kLaneAllowanceMs) next,
//   above -kCrowdLaneDepthMs; everything else, the costly work, only while the account is
//   above 0, least-served first. So a costly run's overdraft holds the costly work of all, but
//   never the cheap work of others; and a party that lied (cheap until it burst) closes only
//   its own line's lane for a while.
// - Each line serves its waiting work before its fresh work. The cheap lanes serve theirs by
//   their parties' lane use, the least first, then in due order; the costly line by standing: the
//   script time each party's runs took, counted from its scale's standing and never more than
//   kStandingCreditMs behind it, the least first (among equals the one whose peak is least, then
//   the work due first, then the work that began to wait first).
// - Every run starts with its whole time within its budget (ScriptRunStartsWhole): none is cut
//   by the others' work. A handler fired by an event that may not start goes on as if it had not
//   answered, and runs later, whole, as waiting work of its party.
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
#include "script/runtime/script_thread_control.h"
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
// What a run not seen yet (since the object was made, or its record was saved) is taken to
// cost: the most a run may take.
constexpr s32 kUnseenRunMs = static_cast<s32>(kScriptTimeBudgetMs);
// The least a run counts for: work that costs next to nothing still moves its standing on.
constexpr s32 kRunFloorMs = 1;
// A party whose costliest run (as it decays) is this much or less does cheap work.
constexpr s32 kCheapRunMs = 5;
// The costliest run halves every this many pulses (a minute of full pace): a burst of 2 s
// keeps its party off the cheap lanes for about nine minutes, a 15-ms run for two.
constexpr s64 kPeakHalfLifePulses = 240;
// A party's usual run weighs each new run this much less than all before it (1/8): the peak
// never decays below it, so a party whose runs are all costly stays costly however long it
// waits between them.
constexpr s32 kUsualRunWeight = 8;
// A cheap party's lane use halves every this many pulses (8 s of full pace); past
// kLaneAllowanceMs (about 2 ms a pulse held) its cheap work waits in the costly line.
constexpr s64 kLaneHalfLifePulses = 32;
constexpr s32 kLaneAllowanceMs = 100;
// The cheap lanes start their work while the world's account is above these depths: below 0
// by more than one run's overdraft (so a costly run never closes them), the world's own deeper
// than the crowds' (so a crowd that lied never closes the world's).
constexpr s64 kCrowdLaneDepthMs = 2500;
constexpr s64 kWorldLaneDepthMs = kCrowdLaneDepthMs + kScriptTimeBudgetMs;
// How often the costly line's work is looked over for pieces whose party's work has turned
// cheap since they began to wait (its peak decayed to the bound), in pulses: they go over to
// their lane, which serves them within a tick, rather than wait behind the costly work they no
// longer are.
constexpr s64 kRegroupPulses = 16;

// A piece of waiting work: a script's timed callback (its object's serial and the node's id),
// a queued time trigger or a put-off handler (the serial of its object and the entry's id).
enum class ScheduledKind : u8 { kCallback, kTrigger, kHandler };
struct ScheduledJob {
    ScheduledKind kind = ScheduledKind::kCallback;
    u32 serial = 0;
    u64 id = 0;
    s64 dueAt = 0;  // the scheduler's pulse it came due at
};

// The lines work waits in, in the order they are served.
enum class SchedulerLine : u8 { kWorldCheap, kCrowdCheap, kCostly };

// How a scheduled run ended.
enum class ScheduledOutcome {
    kInTime,      // the handlers ended within their limits
    kRanToLimit,  // a handler reached its own limit: held against the run's callback or trigger
    kRefused,     // none of its handlers could start (the game began to end): the work waits again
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

    // The line the object's work goes to now.
    SchedulerLine LineOf(u32 serial) const;
    // Whether fresh work of the object may run now: nothing waits ahead of it in its line, its
    // line may start work at the account's balance, and a run would have its whole time.
    bool MayRunFresh(u32 serial) const;
    // Work that came due and could not run: it waits for its turn. Answers its order number
    // (the order it began to wait in; a restart keeps it, WaitHeldBack).
    u64 Wait(const ScheduledJob& job);
    // Runs the waiting work while it may start, line by line.
    void ServeWaiting();
    // The same of the cheap lanes alone: the tick begins with them, before any event of its pulse
    // fires a handler (a costly handler fresh from an NPC's step would otherwise take the tick's
    // first 400 ms ahead of cheap work that already waited a tick).
    void ServeCheapWaiting();
    // Pieces of work waiting, of each kind.
    int WaitingCallbacks() const { return waiting_[0]; }
    int WaitingTriggers() const { return waiting_[1]; }
    int WaitingHandlers() const { return waiting_[2]; }
    // The oldest due pulse among the waiting work (Pulse() when none waits).
    s64 OldestWaitingDue() const;

    // Runs `body` as the scheduler's run for the object: its handlers are not asked about
    // again, and each charges its time to the object's records (HandlerRan).
    template <class Body>
    ScheduledOutcome Run(Body&& body) {
        const unsigned long long limits = ScriptLimitStopCount();
        const unsigned long long cuts = ScriptCutStopCount();
        bool refused = false;
        {
            const ScheduledScriptRun scheduled;
            body();
            refused = scheduled.Refused();
        }
        return refused ? ScheduledOutcome::kRefused : Outcome(limits, cuts);
    }
    // An outermost handler of the object took `ms` in a paced budget: its records and its
    // crowd's move on.
    void HandlerRan(u32 serial, u32 ms);

    // The object's record against its scale's (the world's, or its crowd's when a class made
    // it: `maker`), for its save: its standing's lag, and its peak (-1 when no run was seen);
    // false when it has nothing to keep.
    bool SavedRecord(u32 serial, u16 maker, s64& lagMs, s32& peakMs) const;
    // The same of the crowd of the objects the class made, against the world's.
    bool SavedCrowd(u16 maker, s64& lagMs, s32& peakMs) const;
    // Set the object's record, and its maker's crowd's, from a save (peak -1: none seen). Only
    // while a world is read after Reset, when every scale stands at 0 (so an object's record is
    // read before it is known whose crowd it is in).
    void RestoreRecord(u32 serial, s64 lagMs, s32 peakMs);
    void RestoreCrowd(u16 maker, s64 lagMs, s32 peakMs);
    // Forgets everything waiting and every record (the world's objects are gone); the account
    // is full again.
    void Reset();

private:
    // What a run cost, as the records keep it.
    struct Record {
        s64 at = 0;                 // its standing
        s32 peakMs = kUnseenRunMs;  // its costliest run, as of peakAt (kUnseenRunMs: none seen)
        s64 peakAt = 0;
        s32 usualMs8 = 0;  // its usual run, in eighths of a ms (kUsualRunWeight)
        s32 laneMs = 0;    // its lane use, as of laneAt (a crowd's: its members')
        s64 laneAt = 0;
        bool seen = false;
    };
    // Where a piece waits in the costly line: the standing its run would count from, then its
    // peak now.
    struct Place {
        s64 key;
        s32 peakMs;
        bool operator>(const Place& o) const {
            return std::tie(key, peakMs) > std::tie(o.key, o.peakMs);
        }
    };
    // A piece of work in a heap. In the costly line: of an object of the world's own, or of a
    // member in its crowd's heap; or, in the world's heap, a crowd's turn (`crowd`, its maker;
    // `seq` its turn's number, `dueAt` its first piece's). In a cheap lane: by its party's lane
    // use (`place.key`), then its due pulse.
    struct Waiting {
        Place place;  // when last looked at (costly line only)
        s64 dueAt;
        u64 seq;  // the order it began to wait in
        ScheduledJob job;
        u16 crowd = 0;
        bool operator>(const Waiting& o) const {
            return std::tie(place.key, place.peakMs, dueAt, seq) >
                   std::tie(o.place.key, o.place.peakMs, o.dueAt, o.seq);
        }
    };
    // The objects a class's handlers made, together: their record against the world's, their
    // own scale, and their waiting costly work.
    struct Crowd {
        Record record;
        bool stands = false;  // it has a standing (else it is new)
        s64 world = 0;        // its scale: the most any member's run started with
        std::vector<Waiting> heap;
        u64 turn = 0;  // the seq of its turn in the world's heap now (0: none)
    };
    static s32 PeakNow(const Record& r, s64 pulse);
    static s32 LaneNow(const Record& r, s64 pulse);
    bool Cheap(const Record& r) const;
    bool LaneOpen(SchedulerLine line) const;
    Place PlaceOf(u32 serial) const;
    Place PlaceOf(const Crowd& crowd) const;
    Place InnerPlaceOf(const Crowd& crowd, u32 serial) const;
    Place LanePlaceOf(u32 serial) const;
    void Enqueue(const ScheduledJob& job, u64 seq);
    void EnqueueCostly(const ScheduledJob& job, u64 seq);
    static void Push(std::vector<Waiting>& heap, const Waiting& w);
    static Waiting Pop(std::vector<Waiting>& heap);
    static bool PutBack(std::vector<Waiting>& heap, Waiting& w, Place now);
    void Regroup();
    bool ServeLane(SchedulerLine line);
    void ServeCostly();
    void TakeTurn(u16 maker, Crowd& crowd);
    void ServeCrowd(u16 maker, Crowd& crowd);
    void Dispatch(const ScheduledJob& job);
    void Count(const ScheduledJob& job, int by) { waiting_[static_cast<int>(job.kind)] += by; }
    static ScheduledOutcome Outcome(unsigned long long limits, unsigned long long cuts);
    void Charge(Record& r, s64 key, s32 counted, bool lane);
    void ForgetGone();

    s64 pulse_ = 0;
    s64 world_ = 0;  // the world's standing: the most any run started with
    u64 nextSeq_ = 1;
    // Each object's own record: on the world's scale for an object of the world's own, on its
    // crowd's for one a class made.
    std::unordered_map<u32, Record> records_;
    std::unordered_map<u16, Crowd> crowds_;
    std::vector<Waiting> lanes_[2];  // the cheap lanes' heaps, by due pulse
    std::vector<Waiting> queue_;     // the costly line's heap of the world's scale
    int waiting_[3] = {0, 0, 0};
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
