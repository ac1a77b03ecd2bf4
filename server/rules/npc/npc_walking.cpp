// The per-pulse state step: speed, sleep, and walking toward the destination.
#include <algorithm>

#include "core/random_numbers.h"
#include "server/rules/npc/npc_behaviour.h"
#include "server/rules/npc/npc_keep_out.h"
#include "server/world/mobiles/guard.h"
#include "server/world/mobiles/mobile_table.h"
#include "server/world/mobiles/npc.h"
#include "server/world/mobiles/npc_load_limits.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/world_utilities.h"

namespace {

// Directions run clockwise from 0 at (0, -1): 2 is (1, 0) and 4 is (0, 1), so the neighbours of d
// are (d + 1) & 7 and (d + 7) & 7.
constexpr int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
// Shares the direction value with the facing in the low three bits: facing 3 at a run is 0x83,
// hence the & 7 wherever facings are compared.
constexpr int kRunningBit = 0x80;
constexpr int kRunSpeed = 88;
constexpr int kBankKind1Cap = 35;
constexpr int kStepCost = 100;

int Sign(int v) {
    return (v > 0) - (v < 0);
}

int DirectionOf(int dx, int dy) {
    for (int d = 0; d < 8; ++d)
        if (kDx[d] == dx && kDy[d] == dy) return d;
    // (0, 0) matches no entry and also gives 0, so StepTowardDestination returns on a distance
    // below 1 before it asks.
    return 0;
}

// The mobile the NPC follows: its leader as a follower, else its follow target.
CMobile* FollowedMobile(CNPC* npc) {
    if (CMobile* leader = npc->GetLeader()) return leader;
    return g_objectManager.FindMobile(npc->ai.followSerial);
}

// Whether the step in the direction would take the NPC over the guarded town's edge it keeps
// to (into a guarded place, or out of the town).
bool StepKeptOut(CNPC* npc, int d) {
    // The step is made on a copy of the location, so the NPC itself stays put while the edge is
    // tested.
    Location to = npc->GetWorldLocation();
    to.Step(d);
    return NpcStepCrossesGuardedEdge(npc, to);
}

// One try of a direction: the door first (1 used, above 1 given up), then the step.
// Answers -1 when the direction is not walkable, 0 after a door was used, else the z.
enum class TryResult { kBlocked, kDoorUsed, kGiveUp, kWalkable };
TryResult TryDirection(CNPC* npc, int d, int& z) {
    // Tested before the door, so that no door is opened toward a tile the NPC must keep out of.
    if (StepKeptOut(npc, d)) return TryResult::kBlocked;
    const int door = npc->OpenDoorInDirection(d);
    if (door > 1) return TryResult::kGiveUp;
    if (door == 1) return TryResult::kDoorUsed;
    return npc->Walk(d, &z) ? TryResult::kWalkable : TryResult::kBlocked;
}

}  // namespace

// Gives the movement units this pulse adds to the accumulator, and sets or clears the running bit
// as a side effect. `fast` comes back true only for a flagged follower more than 2 tiles behind
// its target.
int NpcPulseSpeed(CNPC* npc, bool& fast) {
    fast = false;
    int percent = 30;
    if (npc->HasNpcFlags(kNpcFollowsTarget)) {
        npc->SetCurFatigue(npc->GetMaxFatigue());
        CMobile* target = g_objectManager.FindMobile(npc->ai.followSerial);
        if (target &&
            ChebyshevDistanceWrapped(target->GetWorldLocation(), npc->GetWorldLocation()) > 2) {
            percent = 100;
            fast = true;
        }
    } else {
        // The switch below may override this: an NPC with gait 1 that is attacking gets 50
        // percent, not 80.
        if (npc->ai.gait == 1 || npc->ai.gait == 2) percent = 80;
        switch (npc->ai.state) {
            case kNpcLoiter:
                percent = 18;
                break;
            case kNpcRunaway:
                percent = 100;
                break;
            case kNpcAttackTarget:
                percent = 50;
                break;
            default:
                break;
        }
    }
    int speed = npc->GetMoveSpeed() * percent / 100;
    if (npc->GetCurHits() < npc->GetMaxHits()) {
        // Keeps the division below from dividing by zero when the maximum is 0 and current hits
        // are negative.
        const int maxHits = std::max(npc->GetMaxHits(), 1);
        // Wounds slow the NPC in proportion, down to a quarter: speed 80 with 10 of 100 hits would
        // give 8, but the floor makes it 20.
        speed = std::max(speed * npc->GetCurHits() / maxHits, speed / 4);
    }
    if (!fast && npc->HasNpcFlags(kNpcBankKind1) && npc->ai.state != kNpcAttackTarget)
        speed = std::min(speed, kBankKind1Cap);
    // Decided before the load cap below, so the cap slows the NPC's steps without changing whether
    // it shows as running.
    if (speed > kRunSpeed)
        npc->SetDirection(npc->GetDirection() | kRunningBit);
    else
        npc->SetDirection(npc->GetDirection() & ~kRunningBit);
    if (!npc->IsGuard() && !npc->HasNpcFlags(kNpcFollowsTarget))
        speed = std::min(speed, GetNpcLoadLimits().SpeedCap());
    return speed;
}

// Pause, sleep and dormancy each end the pulse before any movement units are added, so an NPC held
// by them saves up no steps.
void ExecuteNpcState(CNPC* npc) {
    if (npc->IsGuard() && static_cast<CGuard*>(npc)->TickLeaveCountdown()) return;
    if (npc->ai.actionPause > 0) {
        --npc->ai.actionPause;
        return;
    }
    if (npc->ai.state == kNpcSleep) {
        // A count of 1 wakes the NPC on this pulse, and an animal wakes whatever its count. The
        // resumed state first acts on the next pulse.
        if (--npc->ai.sleepCount <= 0 || npc->IsAnimalTemplate())
            npc->SetState(npc->ai.resumeState);
        return;
    }
    const int state = npc->ai.state;
    if (state != kNpcTalking && state != kNpcFollowing && npc->HasNpcFlags(kNpcDormant)) return;

    bool fast = false;
    // The remainder carries over: at speed 35 the total goes 35, 70, 105, so the third pulse takes
    // a step and leaves 5.
    npc->ai.moveAccumulator += NpcPulseSpeed(npc, fast);
    while (npc->ai.moveAccumulator >= kStepCost) {
        npc->ai.moveAccumulator -= kStepCost;
        if (npc->HasPath()) {
            npc->FollowPathStep();
            // Ends the pulse after one path step, whatever units are left; they stay in the
            // accumulator.
            return;
        }
        if (npc->ai.state == kNpcEatFood) {
            if (npc->HasNpcFlags(kNpcNoFood))
                npc->SetState(kNpcIdle);
            else
                NpcEatStep(npc);
            // The eating step may leave this NPC no longer current, so that is checked before its
            // state is read again.
            if (!IsCurrentNpc(npc)) return;
        } else if (npc->ai.state == kNpcAttackTarget) {
            if (npc->HasNpcFlags(kNpcNoAttack))
                npc->SetState(kNpcIdle);
            else
                NpcAttackStep(npc);
            if (!IsCurrentNpc(npc)) return;
        }
        // Placed after eating and attacking, so an NPC that holds still does both but does not
        // walk to a destination.
        if (npc->HasNpcFlags(kNpcHoldsStill) && npc->ai.state != kNpcTalking &&
            npc->ai.state != kNpcFollowing)
            return;
        if (npc->ai.state == kNpcFollowing) {
            if (CMobile* leader = FollowedMobile(npc)) {
                const CNPC* leaderNpc = leader->AsNPC();
                // The comparison is strict: an NPC stops 3 tiles from an animal leader and 1 tile
                // from another.
                const int near = leaderNpc && leaderNpc->IsAnimalTemplate() ? 4 : 2;
                if (ChebyshevDistanceWrapped(leader->GetWorldLocation(), npc->GetWorldLocation()) <
                    near) {
                    npc->ai.moving = 0;
                    return;
                }
                npc->ai.moving = 1;
                // Refreshed on each pass of the loop, so the walk bends toward a leader who moves.
                npc->ai.destination = leader->GetWorldLocation();
            }
        }
        if (npc->ai.moving) {
            npc->ai.arrivedElsewhere = 0;
            int done = npc->StepTowardDestination();
            if (!IsCurrentNpc(npc)) return;
            // A guard whose chase is blocked short of the offender leaps ahead and goes on.
            if (done && npc->ai.state == kNpcAttackTarget && npc->IsGuard() &&
                !npc->ai.destination.IsUnset() &&
                ChebyshevDistanceWrapped(npc->GetWorldLocation(), npc->ai.destination) > 1 &&
                npc->TryGuardLeap(npc->ai.destination)) {
                if (!IsCurrentNpc(npc)) return;
                // The leap only brings the guard closer, so the walk is tried again and its new
                // answer decides whether the chase has ended.
                done = npc->StepTowardDestination();
                if (!IsCurrentNpc(npc)) return;
            }
            // A finished walk may have arrived or been blocked; the distance left tells which. An
            // unset destination leaves d at 0 and counts as arrival.
            if (done) {
                npc->ai.moving = 0;
                int d = 0;
                if (!npc->ai.destination.IsUnset())
                    d = ChebyshevDistanceWrapped(npc->GetWorldLocation(), npc->ai.destination);
                const bool wanders = npc->ai.state == kNpcLoiter || npc->ai.state == kNpcWander;
                if (d <= 1) {
                    if (wanders)
                        npc->GoToSleep(RandomRange(15, 30), npc->ai.resumeState);
                    else
                        npc->SetState(npc->ai.resumeState);
                } else {
                    npc->ai.arrivedElsewhere = 1;
                    // Must come before the state changes, since it acts only while the state is
                    // still kNpcAttackTarget.
                    npc->MarkTargetReached();
                    if (wanders)
                        npc->GoToSleep(RandomRange(15, 30), npc->ai.blockedState);
                    else
                        npc->SetState(npc->ai.blockedState);
                    // Flips one bit, so 0 swaps with 2 and 1 with 3, and a blocked wanderer's
                    // remembered quadrant changes.
                    if (npc->ai.blockedState == kNpcWander) npc->ai.lastQuadrant ^= 2;
                }
                NpcThink(npc);
                if (!IsCurrentNpc(npc)) return;
            }
        }
        if (fast) npc->SetCurFatigue(npc->GetMaxFatigue());
    }
}

// Answers 1 when the walk is over, by arrival or because no way on was found, and 0 when it goes
// on, including after a door was used without a step. It tries the straight direction, then the
// same one with its door, then the two diagonal neighbours.
int CNPC::StepTowardDestination() {
    if (ai.destination.IsUnset()) return 1;
    const Location at = GetWorldLocation();
    const int distance = ChebyshevDistanceWrapped(at, ai.destination);
    if (distance < 1) return 1;
    int d = DirectionOf(Sign(ai.destination.x - at.x), Sign(ai.destination.y - at.y));
    int z = 0;
    if (StepKeptOut(this, d) || !Walk(d, &z)) {
        // A blocked tile right beside the NPC ends the walk, with no door opened and no sidestep.
        if (distance == 1) return 1;
        // Taken beforehand because a try may remove this NPC; the lookup by serial then tells
        // without reading its members.
        const u32 serial = GetSerial();
        TryResult r = TryDirection(this, d, z);
        if (g_objectManager.FindNPC(serial) != this || !IsCurrentNpc(this)) return 1;
        if (r == TryResult::kGiveUp) return 1;
        if (r == TryResult::kDoorUsed) return 0;
        if (r == TryResult::kBlocked) {
            const int first = RandomRange(0, 1) ? 1 : 7;
            // A random side goes first: for d = 3 and first = 1 the order is 4, 2; with first = 7
            // it is 2, 4.
            const int sides[2] = {(d + first) & 7, (d + 8 - first) & 7};
            r = TryResult::kBlocked;
            for (int side : sides) {
                r = TryDirection(this, side, z);
                if (g_objectManager.FindNPC(serial) != this || !IsCurrentNpc(this)) return 1;
                if (r == TryResult::kGiveUp) return 1;
                if (r == TryResult::kDoorUsed) return 0;
                if (r == TryResult::kWalkable) {
                    d = side;
                    break;
                }
            }
            if (r != TryResult::kWalkable) return 1;
        }
    }
    // Read before turning, so the running bit chosen by NpcPulseSpeed survives the new facing and
    // reaches the move.
    const int running = GetDirection() & kRunningBit;
    if ((GetDirection() & 7) != d) SetDirection(d | running);
    // A running step costs four times the fatigue, but only with gait 1 or 2.
    const int cost = running && (ai.gait == 1 || ai.gait == 2) ? 400 : 100;
    ConsumeMoveFatigue(cost);
    MoveInDirection(d | running, z);
    return 0;
}

// Records the target only if it is also the one last noticed; otherwise reachedSerial keeps its
// old value.
void CNPC::MarkTargetReached() {
    if (ai.state == kNpcAttackTarget && ai.targetSerial == ai.noticedSerial)
        ai.reachedSerial = ai.targetSerial;
}
