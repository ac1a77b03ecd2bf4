// NpcThink and the decision steps of the states: wander, loiter, runaway, seek food, attack,
// eat and purse shelter.
#include <algorithm>
#include <vector>

#include "core/random_numbers.h"
#include "script/runtime/trigger_services.h"
#include "server/rules/npc/npc_behaviour.h"
#include "server/rules/npc/npc_keep_out.h"
#include "server/world/items/content_marks.h"
#include "server/world/mobiles/mobile_table.h"
#include "server/world/mobiles/npc.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/world_utilities.h"
#include "server/world/players/player_registry.h"
#include "server/world/resources/resource_entry.h"

namespace {

constexpr int kBreedAfterThinks = 240;
constexpr s32 kLeaderReach = 1024;  // squared: 32 tiles
// A squared distance, just over 18 tiles (18 * 18 = 324).
constexpr s32 kRunawayGiveUp = 325;
constexpr int kGuardWanderCap = 7;
constexpr int kStepFatigue = 100;

// The nearest living mobile of the NPC's aggressor list, or null.
CMobile* NearestAliveAggressor(CNPC* npc) {
    CMobile* best = nullptr;
    int bestDistance = 0;
    const Location at = npc->GetWorldLocation();
    for (const SerialTimer& entry : npc->GetAggressorList().Entries()) {
        CMobile* m = g_objectManager.FindMobile(entry.serial);
        if (!m || m->IsDetached() || m->IsGhost()) continue;
        const int d = ChebyshevDistanceWrapped(at, m->GetWorldLocation());
        // The strict comparison keeps the earlier entry of the list when two are equally near.
        if (!best || d < bestDistance) {
            best = m;
            bestDistance = d;
        }
    }
    return best;
}

// A fighter standing on its enemy's own tile (a rested player shoves past onto it, and the
// walk toward the enemy ends there) steps to a free tile beside it, the first of the eight
// around from a random one: blows are struck from beside the enemy, not from within it.
void StepOffTarget(CNPC* npc) {
    const int first = RandomRange(0, 7);
    for (int i = 0; i < 8; ++i) {
        const int direction = (first + i) & 7;
        Location to = npc->GetWorldLocation();
        to.Step(direction);
        int z = 0;
        if (NpcStepCrossesGuardedEdge(npc, to) || !npc->Walk(direction, &z)) continue;
        // The fatigue is charged before the move, and the function returns straight after it:
        // moving may run scripts, and NpcAttackStep checks the NPC before going on.
        npc->ConsumeMoveFatigue(kStepFatigue);
        npc->MoveInDirection(direction, z);
        return;
    }
}

// Opposite quadrants differ in bit 1 (0 and 2, 1 and 3), so callers find the opposite with "^ 2".
// Offsets on an axis fall into 3 together with dx < 0, dy > 0.
int QuadrantOf(int dx, int dy) {
    if (dx >= 1 && dy >= 1) return 0;
    if (dx > 0 && dy < 0) return 1;
    if (dx < 0 && dy < 0) return 2;
    return 3;
}

// The destination is the leader's place at this moment, not a link to the leader.
void StartFollowing(CNPC* npc, const CMobile* leader) {
    npc->SetState(kNpcFollowing);
    const Location at = leader->GetWorldLocation();
    npc->ai.destination.Set(at.x, at.y, 0);
    npc->ai.resumeState = kNpcIdle;
    npc->ai.blockedState = kNpcIdle;
    npc->ai.moving = 1;
    npc->SetGaitFromMoveType(100);
}

// The gesture draw of the wander and loiter steps: true when a gesture took the turn.
bool IdleGesture(CNPC* npc) {
    // A 3 takes a shopkeeper's turn for certain and another NPC's one time in four; 4 to 6 always
    // take it. A shopkeeper thus gestures away 40% of its turns, others 32.5%.
    const int r = RandomRange(1, 10);
    if (r == 3) {
        if (npc->IsShopKeeper()) {
            npc->PlayGesture(2);
            return true;
        }
        npc->PlayGesture(2);
        return RandomRange(1, 4) == 3;
    }
    if (r >= 4 && r <= 6) {
        npc->PlayGesture(3);
        return true;
    }
    return false;
}

void WanderStep(CNPC* npc) {
    if (npc->IsGuard()) npc->ai.wanderCount = std::min(npc->ai.wanderCount, kGuardWanderCap);
    // Counted down before acting, and a gesture uses up a count as well. A count of 7 gives six
    // turns of wandering, and the seventh goes idle.
    if (--npc->ai.wanderCount < 1) {
        npc->SetState(kNpcIdle);
        return;
    }
    if (IdleGesture(npc)) return;
    npc->PickWanderPoint(20);
    npc->ai.resumeState = kNpcWander;
    npc->ai.blockedState = kNpcWander;
    npc->SetGaitFromMoveType(50);
}

void LoiterStep(CNPC* npc) {
    // In loiter mode the test stops at the flag, so the time does not run down and the loitering
    // has no end of its own.
    if (!npc->HasNpcFlags(kNpcLoiterMode) && --npc->ai.loiterTime < 1) {
        npc->GoToSleep(RandomRange(15, 30), kNpcIdle);
        return;
    }
    // A negative coordinate means that no spot is set yet; the NPC takes the place where it
    // stands.
    if (npc->ai.loiterLoc.x < 0 || npc->ai.loiterLoc.y < 0)
        npc->ai.loiterLoc = npc->GetWorldLocation();
    if (IdleGesture(npc)) return;
    const Location at = npc->GetWorldLocation();
    for (int tries = 0; tries < 31; ++tries) {
        const int dx = RandomRange(0, 20) - 10;
        const int dy = RandomRange(0, 20) - 10;
        const int quadrant = QuadrantOf(dx, dy);
        // Refuses the quadrant opposite the last one, so the NPC does not walk straight back:
        // after quadrant 0, quadrant 2 is drawn again.
        if ((quadrant ^ 2) == npc->ai.lastQuadrant) continue;
        const Location point(at.x + dx, at.y + dy, 0);
        // The point is drawn around the NPC but measured from its spot, and has to lie less than 7
        // tiles (squared 49) from it. This keeps the loitering from drifting away.
        if (SquaredDistance(npc->ai.loiterLoc, point) >= 49) continue;
        // A loiterer keeps a step off the players: it does not come to stand beside one (in
        // front of a player, its figure would hide his legs) or on his tile.
        if (PlayerGridCount(point, 1) > 0) continue;
        npc->ai.lastQuadrant = static_cast<u8>(quadrant);
        npc->ai.destination = point;
        npc->ai.resumeState = kNpcLoiter;
        npc->ai.blockedState = kNpcLoiter;
        npc->ai.moving = 1;
        return;
    }
    // No try found a loiter point, and it stands out of a loiter's reach of its spot (a fight
    // or a chase took it there): it walks back to the spot itself, where a later try finds a
    // point, instead of standing stranded where the chase ended.
    if (SquaredDistance(npc->ai.loiterLoc, at) >= 49) {
        npc->ai.destination.Set(npc->ai.loiterLoc.x, npc->ai.loiterLoc.y, 0);
        npc->ai.resumeState = kNpcLoiter;
        npc->ai.blockedState = kNpcLoiter;
        npc->ai.moving = 1;
    }
}

void SeekFoodStep(CNPC* npc) {
    // A script that handles "seekfood" is told; no pack member is ever found carrying food
    // for the hungriest one, so "failfood" follows. Either way the NPC wanders on.
    static std::vector<int> ranges;
    ranges.clear();
    // An empty list means that nothing on the NPC handles the trigger, and both sends are skipped.
    GetTriggerServices().GetHandlerRanges(npc, kTriggerSeekFood, ranges);
    if (!ranges.empty()) {
        TriggerArgs args;
        GetTriggerServices().SendTrigger(npc, kTriggerSeekFood, args);
        if (!IsCurrentNpc(npc)) return;
        GetTriggerServices().SendTrigger(npc, kTriggerFailFood, args);
        if (!IsCurrentNpc(npc)) return;
    }
    npc->WanderFor(5, 25);
}

void Settle(CNPC* npc) {
    // The sleep, the loiter time and the spot are set before goods are dropped, because the
    // scripts run by the drops may remove the NPC.
    npc->GoToSleep(RandomRange(20, 30), kNpcLoiter);
    npc->ai.loiterTime = RandomRange(50, 500);
    npc->ai.loiterLoc = npc->ai.homeLoc;
    // The followers first, then the NPC itself, lay their goods down at the shelter. Putting
    // an item down may run scripts: the NPC and its followers are looked up again.
    const u32 self = npc->GetSerial();
    // Serials are collected first: a script could change the follower chain while it is being
    // walked.
    std::vector<u32> carriers;
    for (CMobile* f = npc->GetFirstFollower(); f; f = f->GetNextFollower())
        carriers.push_back(f->GetSerial());
    carriers.push_back(self);
    for (u32 serial : carriers) {
        if (CMobile* carrier = g_objectManager.FindMobile(serial)) NpcDropGoodsAtShelter(carrier);
    }
}

void PurseShelterStep(CNPC* npc) {
    npc->ai.shelterUrge = 0;
    // A claim already held is not paid for again; the NPC just settles at its home.
    if (npc->HasNpcFlags(kNpcHoldsClaim)) {
        Settle(npc);
        return;
    }
    if (npc->ai.desireMode == 0) {
        npc->GoToSleep(RandomRange(20, 30), kNpcLoiter);
        npc->ai.loiterTime = RandomRange(50, 500);
        npc->ai.loiterLoc = npc->GetWorldLocation();
        return;
    }
    CItem* food = g_objectManager.FindBySerial(npc->ai.foodSerial);
    // The resource may have been destroyed or taken since it was chosen. A mobile cannot serve as
    // shelter.
    if (!food || food->IsMobile() || food->IsDetached()) {
        npc->SetState(kNpcIdle);
        return;
    }
    ResourceEntry* entry = food->FindResource(npc->ai.desireType, 3);
    // The third amount is what is still free to claim. With 10 left and a desire of 4 the claim
    // goes through and leaves 6; with 3 left the NPC goes idle.
    if (!entry || entry->amounts[2] < npc->ai.desireAmount) {
        npc->SetState(kNpcIdle);
        return;
    }
    npc->ai.homeLoc = npc->ai.destination;
    npc->SetNpcFlags(kNpcHoldsClaim);
    // Type, amount and source are recorded as they are deducted below, so the claim matches what
    // was taken from the entry.
    npc->ai.claimType = npc->ai.desireType;
    npc->ai.claimAmount = npc->ai.desireAmount;
    npc->ai.claimSerial = food->GetSerial();
    ResourceEntry::AddToAmount(entry, 2, -npc->ai.desireAmount);
    MarkResourcesChanged(*food);
    Settle(npc);
}

// Answers attackers: a pack leader with its pack, any other alone.
void RespondToAttackers(CNPC* npc) {
    CMobile* aggressor = NearestAliveAggressor(npc);
    if (aggressor) {
        // A leader hands the fight to the whole pack. A lone NPC attacks unless it is already
        // after this aggressor or has it in its combat list, so a running fight is not started
        // anew at each think.
        if (npc->GetFirstFollower()) {
            NpcPackFight(npc);
        } else if (!(npc->ai.state == kNpcAttackTarget &&
                     npc->ai.targetSerial == aggressor->GetSerial()) &&
                   !npc->GetCombatList().Contains(aggressor->GetSerial())) {
            npc->AttackMobile(aggressor);
        }
        return;
    }
    // With no aggressors left and the target gone from the world, the serial is cleared;
    // NpcAttackStep goes idle on a zero serial.
    if (npc->GetAggressorList().IsEmpty() && npc->ai.state == kNpcAttackTarget &&
        !g_objectManager.FindMobile(npc->ai.targetSerial))
        npc->ai.targetSerial = 0;
}

// The order is the priority: a leader, then a followed target, loiter mode, hunger, and last the
// shelter urge. Each branch that applies returns, so a pack member does not look for food by
// itself here.
void ChooseFromIdle(CNPC* npc) {
    npc->SetGait(0);
    if (CMobile* leader = npc->GetLeader()) {
        StartFollowing(npc, leader);
        return;
    }
    if (npc->HasNpcFlags(kNpcFollowsTarget)) {
        CMobile* target = g_objectManager.FindMobile(npc->ai.followSerial);
        if (!target) {
            // The followed mobile no longer exists, so every flag of the follow goes with it. The
            // NPC stays idle, and the next think chooses afresh.
            npc->ClearNpcFlags(kNpcHoldsStill | kNpcNoFood | kNpcFollowsTarget | kNpcTimedFollow);
            return;
        }
        StartFollowing(npc, target);
        return;
    }
    if (npc->HasNpcFlags(kNpcLoiterMode)) {
        npc->Loiter(1000, npc->ai.loiterLoc);
        return;
    }
    const bool barred = npc->HasNpcFlags(kNpcNeverSeeksFood);
    if (!barred && npc->IsHungry()) {
        npc->SetState(kNpcSeekFood);
        return;
    }
    if (npc->ai.shelterUrge == 0) {
        if (npc->ai.thinkCount > kBreedAfterThinks && !npc->HasNpcFlags(kNpcHasBred)) {
            npc->Breed();
            // Births run scripts, which may have removed the parent.
            if (!IsCurrentNpc(npc)) return;
        }
        // Half the draws go to desires, three in ten to food and two in ten to wandering. An NPC
        // barred from seeking food wanders in those three as well.
        const int r = RandomRange(1, 10);
        if (r <= 5) {
            npc->SetState(kNpcSeekDesires);
        } else if (r <= 8 && !barred) {
            npc->SetState(kNpcSeekFood);
        } else {
            npc->SetState(kNpcWander);
            npc->ai.wanderCount = RandomRange(4, 25);
        }
        return;
    }
    npc->SetState(kNpcSeekShelter);
    // The urge wears off by one at a time, and half the time it is dropped at once, so a large
    // value does not hold the NPC for long.
    --npc->ai.shelterUrge;
    if (RandomRange(1, 2) == 1) npc->ai.shelterUrge = 0;
}

void RunDecisionStep(CNPC* npc) {
    switch (npc->ai.state) {
        case kNpcSeekFood:
            if (npc->HasNpcFlags(kNpcNoFood | kNpcNeverSeeksFood))
                npc->SetState(kNpcIdle);
            else
                SeekFoodStep(npc);
            break;
        case kNpcPurseShelter:
            if (npc->HasNpcFlags(kNpcNoShelter))
                npc->SetState(kNpcIdle);
            else
                PurseShelterStep(npc);
            break;
        // These states have no decision to make here. They are listed because the default would
        // throw the NPC back to idle.
        case kNpcEatFood:
        case kNpcAttackTarget:
        case kNpcIdle:
        case kNpcSleep:
        case kNpcFollowing:
            break;
        case kNpcLoiter:
            LoiterStep(npc);
            break;
        case kNpcRunaway:
            NpcRunawayStep(npc);
            break;
        case kNpcWander:
            WanderStep(npc);
            break;
        default:
            npc->SetState(kNpcIdle);
            break;
    }
}

}  // namespace

// One think runs in a fixed order: timed follow, distance to the leader, flight, attackers,
// aggression, and last a new choice or the step of the current state. Later parts rely on what
// earlier ones set, and after each part that may run scripts the NPC is checked before it is
// touched again.
void NpcThink(CNPC* npc) {
    // The needs come first because hunger and breeding read the values that InitNeeds fills in.
    if (!npc->AreNeedsSetUp()) npc->InitNeeds();
    if (npc->IsDetached() || npc->IsContained() || npc->GetTemplateId() == kNoTemplate) return;
    ++npc->ai.thinkCount;
    if (npc->HasNpcFlags(kNpcTimedFollow)) {
        // A timeout of 3 is counted down by three thinks, and the fourth ends the follow.
        if (npc->ai.followTimeout < 1) {
            npc->ClearNpcFlags(kNpcHoldsStill | kNpcNoFood | kNpcFollowsTarget | kNpcTimedFollow);
            npc->SetState(kNpcIdle);
            npc->ai.moving = 0;
        } else {
            --npc->ai.followTimeout;
        }
    }
    if (CMobile* leader = npc->GetLeader()) {
        // A follower more than 32 tiles away drops out of the pack. The leader's flag is cleared
        // when that was its last follower.
        if (SquaredDistance(npc->GetWorldLocation(), leader->GetWorldLocation()) > kLeaderReach) {
            leader->RemoveFollower(npc);
            npc->SetState(kNpcIdle);
            npc->ai.moving = 0;
            if (!leader->GetFirstFollower()) leader->ClearHasFollowersFlag();
        }
    }
    if (npc->ai.state == kNpcRunaway) {
        CMobile* nearest = NearestAliveAggressor(npc);
        // An aggressor less than 2 tiles away ends the flight: the NPC goes idle and falls through
        // to RespondToAttackers, so that it fights when cornered.
        if (nearest && SquaredDistance(npc->GetWorldLocation(), nearest->GetWorldLocation()) < 4)
            npc->SetState(kNpcIdle);
        if (npc->ai.state == kNpcRunaway) {
            // A flight point is picked when the last walk is over; picking one at each think would
            // keep changing its course.
            if (!npc->ai.moving) NpcRunawayStep(npc);
            return;
        }
    }
    // A pack member does not answer attackers itself; its leader does so for the pack.
    if (!npc->GetLeader()) {
        RespondToAttackers(npc);
        if (!IsCurrentNpc(npc)) return;
    }
    npc->CheckAggression();
    // An NPC on its way somewhere makes no new decision until the walk is over.
    if (!IsCurrentNpc(npc) || npc->ai.moving) return;
    if (npc->ai.state == kNpcIdle) {
        ChooseFromIdle(npc);
        if (!IsCurrentNpc(npc)) return;
        if (npc->ai.state == kNpcFollowing) return;
    }
    RunDecisionStep(npc);
}

void CNPC::WanderFor(int lo, int hi) {
    SetState(kNpcWander);
    ai.wanderCount = RandomRange(lo, hi);
    SetGaitFromMoveType(50);
}

void CNPC::PickWanderPoint(int range) {
    const int half = range / 2;
    int dx = 0, dy = 0, quadrant = 0;
    // A range of 20 gives offsets from -10 to 10. Draws repeat while they fall opposite the last
    // quadrant, so the NPC tends onward instead of back and forth.
    do {
        dx = RandomRange(0, range) - half;
        dy = RandomRange(0, range) - half;
        quadrant = QuadrantOf(dx, dy);
    } while ((quadrant ^ 2) == ai.lastQuadrant);
    ai.lastQuadrant = static_cast<u8>(quadrant);
    const Location at = GetWorldLocation();
    ai.destination.Set(at.x + dx, at.y + dy, 0);
    ai.moving = 1;
}

void NpcRunawayStep(CNPC* npc) {
    CMobile* threat = g_objectManager.FindMobile(npc->ai.targetSerial);
    if (!threat || threat->IsDetached()) {
        npc->SetState(kNpcIdle);
        return;
    }
    npc->SetGaitFromMoveType(100);
    // With this flag set, the NPC takes a point up to 3 tiles off on each axis without asking
    // whether it leads away from the threat, which can get it round an obstacle.
    if (npc->ai.arrivedElsewhere) {
        npc->PickWanderPoint(6);
        npc->ai.resumeState = kNpcRunaway;
        npc->ai.blockedState = kNpcRunaway;
        return;
    }
    const Location at = npc->GetWorldLocation();
    const Location from = threat->GetWorldLocation();
    const s32 d0 = SquaredDistance(at, from);
    if (d0 >= kRunawayGiveUp) {
        npc->SetState(kNpcIdle);
        return;
    }
    // Takes the first point strictly farther from the threat than the NPC is now. When all 32
    // tries fail nothing is set, and the next think tries again because the NPC is not moving.
    for (int tries = 0; tries < 32; ++tries) {
        // x is drawn before y, so a seeded run finds the same point on every compiler.
        const int dx = RandomRange(0, 10) - 5;
        const int dy = RandomRange(0, 10) - 5;
        const Location point(at.x + dx, at.y + dy, 0);
        if (SquaredDistance(point, from) <= d0) continue;
        npc->ai.destination = point;
        npc->ai.moving = 1;
        npc->ai.resumeState = kNpcRunaway;
        npc->ai.blockedState = kNpcRunaway;
        return;
    }
}

// The reasons to stop are tested before the chase is renewed: a missing, hidden or dead target,
// one no longer in the combat list, one 36 tiles off or more, and one across a guarded edge.
void NpcAttackStep(CNPC* npc) {
    if (npc->ai.targetSerial == 0) {
        npc->SetState(kNpcIdle);
        return;
    }
    CMobile* target = g_objectManager.FindMobile(npc->ai.targetSerial);
    if (!target || target->IsDetached()) {
        npc->StopFighting(0);
        return;
    }
    // Hiding does not shake off a guard. For others the destination becomes their own tile, so
    // they do not walk on to where the target vanished.
    if (!npc->IsGuard() && target->IsHidden()) {
        npc->StopFighting(0);
        npc->ai.destination = npc->GetWorldLocation();
        return;
    }
    if (target->IsGhost()) {
        npc->StopFighting(1);
        return;
    }
    if (!npc->GetCombatList().Contains(target->GetSerial())) {
        npc->StopFighting(0);
        return;
    }
    const int distance =
        ChebyshevDistanceWrapped(npc->GetWorldLocation(), target->GetWorldLocation());
    if (distance >= 36) {
        npc->StopFighting(1);
        return;
    }
    // Only its own chase ends: someone across the edge who fights it on keeps it as a foe.
    if (NpcStopsAtGuardedEdge(npc, target)) {
        npc->StopFighting(0);
        return;
    }
    // The wits are the chance to run: with intelligence 30, rolls of 1 to 29 flee, so 29%. The
    // roll is drawn just when ShouldFlee agrees.
    if (npc->ShouldFlee() && RandomRange(1, 100) < npc->GetBaseStat(kStatIntelligence)) {
        npc->SetState(kNpcRunaway);
        npc->ai.moving = 0;
        // The first flight point is picked at once, without waiting for the next think.
        NpcRunawayStep(npc);
        return;
    }
    if (distance == 0) {
        StepOffTarget(npc);
        if (!IsCurrentNpc(npc)) return;
    }
    // Set anew at each step, because the target moves.
    npc->ai.destination = target->GetWorldLocation();
    npc->ai.resumeState = kNpcAttackTarget;
    npc->ai.blockedState = kNpcAttackTarget;
    npc->ai.moving = 1;
    npc->SetGait(0);
}

void NpcEatStep(CNPC* npc) {
    CItem* food = g_objectManager.FindBySerial(npc->ai.foodSerial);
    if (!food || food->IsDetached()) {
        npc->SetState(kNpcIdle);
        return;
    }
    // Living food has to be beaten first, so FightOdds decides between leaving it, running from it
    // and attacking it.
    if (CMobile* prey = food->AsMobile()) {
        switch (npc->FightOdds(prey)) {
            case 1:
                npc->SetState(kNpcIdle);
                break;
            case 2:
                npc->SetState(kNpcRunaway);
                // NpcRunawayStep flees from targetSerial, so the prey is entered there as the
                // threat.
                npc->ai.targetSerial = prey->GetSerial();
                npc->ai.moving = 0;
                break;
            default:
                npc->PlayGesture(5);
                npc->AttackMobile(prey);
                break;
        }
        return;
    }
    // The serial is read before the pick-up, since scripts run by it may destroy the food and
    // leave the pointer dangling.
    const u32 serial = food->GetSerial();
    npc->TakeForPack(food);
    if (!IsCurrentNpc(npc)) return;
    if (g_objectManager.FindBySerial(serial)) npc->SetState(kNpcIdle);
}
