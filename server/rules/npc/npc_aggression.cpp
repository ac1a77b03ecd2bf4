// Whom an NPC is hostile to, starting and stopping its fights, and the pack fight.
#include <algorithm>
#include <utility>
#include <vector>

#include "core/random_numbers.h"
#include "core/spatial_grid.h"
#include "server/rules/combat.h"
#include "server/rules/npc/npc_behaviour.h"
#include "server/rules/npc/npc_keep_out.h"
#include "server/world/map/map_queries.h"
#include "server/world/mobiles/mobile_table.h"
#include "server/world/mobiles/npc.h"
#include "server/world/mobiles/reputation.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/world_utilities.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"

namespace {

constexpr int kMaxNestedAttacks = 32;
constexpr int kMaxPackTable = 256;
constexpr int kScanRadius = 18;
constexpr int kBankKind2ScanRadius = 8;

// Attacker and target serials of the AttackMobile calls that have not returned yet, innermost
// last. Serials can be compared even after a mobile is gone.
std::vector<std::pair<u32, u32>> g_attacksInProgress;
// Guards the static tables of NpcPackFight, which are still being read while its attacks run.
// Every return after it is set must clear it.
bool g_packFightBusy = false;

bool Hostile(CNPC* npc, CMobile* m) {
    return m && m != npc && npc->IsHostileTo(m);
}

}  // namespace

void NpcStartAttack(CNPC* attacker, CMobile* target) {
    StartAttack(attacker, target, 1);
}

// The same pair met again inside its own attack returns at once, before any gesture, which ends
// the recursion; so does a chain already 32 deep. The reversed pair is a different entry, so a
// target may strike back within the call.
void CNPC::AttackMobile(CMobile* target) {
    if (!target) return;
    const std::pair<u32, u32> pair{GetSerial(), target->GetSerial()};
    if (std::find(g_attacksInProgress.begin(), g_attacksInProgress.end(), pair) !=
            g_attacksInProgress.end() ||
        static_cast<int>(g_attacksInProgress.size()) >= kMaxNestedAttacks)
        return;
    PlayGesture(5);
    g_attacksInProgress.push_back(pair);
    NpcStartAttack(this, target);
    // Nested calls push and pop in balance, so the last entry here is this call's own pair.
    g_attacksInProgress.pop_back();
}

// With flag 1 the fight is dropped on both sides, otherwise only on this NPC's. The target serial
// is cleared last because both removals depend on it.
void CNPC::StopFighting(int flag) {
    CMobile* target = g_objectManager.FindMobile(ai.targetSerial);
    if (flag == 1 && target) target->RemoveOpponent(GetSerial(), true);
    RemoveOpponent(ai.targetSerial, flag == 1);
    ai.targetSerial = 0;
    SetState(kNpcIdle);
}

bool CNPC::IsHostileTo(CMobile* mobile) {
    if (!mobile) return false;
    // One-sided test: a bit must be shared by this NPC's flags for argument 1 and the other's for
    // argument 0. 6 against 4 shares a bit, 6 against 1 does not. It also spares most strangers
    // the map query in CanReach.
    if ((GetAlignmentFlags(1) & mobile->GetAlignmentFlags(0)) == 0) return false;
    return CanReach(mobile);
}

// A mobile already in the combat list is refused, so IsHostileTo answers false for a current
// opponent and the scan looks for new ones. The map is asked whether this NPC, with its own height
// and way of moving, could stand where the mobile is.
bool CNPC::CanReach(CMobile* mobile) {
    if (!mobile || mobile->IsHidden() || GetCombatList().Contains(mobile->GetSerial())) return false;
    const int answer = g_worldMap.CanExistAt(mobile->GetWorldLocation(), GetHeight(), GetMoveType(),
                                             this, 0, mobile);
    return (answer & kExistOnSurfaceTop) != 0;
}

void CNPC::AggressionScan() {
    if (IsDetached() || IsContained()) return;
    const Location at = GetWorldLocation();
    const int radius = HasNpcFlags(kNpcBankKind2) ? kBankKind2ScanRadius : kScanRadius;
    CMobile* best = nullptr;
    int bestDistance = 0;
    auto consider = [&](CMobile* m) {
        if (!Hostile(this, m) || NpcStopsAtGuardedEdge(this, m)) return;
        const int d = ChebyshevDistanceWrapped(at, m->GetWorldLocation());
        // Only a strictly smaller distance replaces the choice, so at equal distance the first one
        // seen stays, and NPCs are seen before players.
        if (!best || d < bestDistance) {
            best = m;
            bestDistance = d;
        }
    };
    // Static to reuse their storage between scans. Both loops are finished before AttackMobile is
    // called, so a scan started from within the attack may refill them.
    static std::vector<CNPC*> npcs;
    static std::vector<CPlayer*> players;
    npcs.clear();
    players.clear();
    if (auto* grid = g_mobileTable.GetGrid()) grid->CollectInRadius(npcs, at.x, at.y, radius);
    for (CNPC* npc : npcs)
        consider(npc);
    CollectPlayersInRange(players, at, radius);
    for (CPlayer* p : players)
        consider(static_cast<CMobile*>(p));
    if (!best) return;
    ai.noticedSerial = best->GetSerial();
    AttackMobile(best);
}

void CNPC::CheckAggression() {
    if (HasNpcFlags(kNpcIgnoresMobiles) || ai.state == kNpcAttackTarget) return;
    AggressionScan();
}

// The leader must not be null. Works in three stages: gather both sides as serials, match members
// to enemies, then start the attacks.
void NpcPackFight(CNPC* leader) {
    if (g_packFightBusy) return;
    g_packFightBusy = true;
    static std::vector<u32> members;
    static std::vector<u32> enemies;
    members.clear();
    enemies.clear();
    // The leader is always index 0, with its followers after it.
    members.push_back(leader->GetSerial());
    for (CMobile* f = leader->GetFirstFollower();
         f && static_cast<int>(members.size()) < kMaxPackTable; f = f->GetNextFollower())
        members.push_back(f->GetSerial());
    auto addEnemy = [](CMobile* m) {
        if (static_cast<int>(enemies.size()) >= kMaxPackTable) return;
        if (std::find(enemies.begin(), enemies.end(), m->GetSerial()) == enemies.end())
            enemies.push_back(m->GetSerial());
    };
    for (const SerialTimer& entry : leader->GetAggressorList().Entries()) {
        CMobile* m = g_objectManager.FindMobile(entry.serial);
        if (!m) continue;
        // An aggressor stands for its whole pack: the head is added first, then all its followers,
        // even those that never attacked. addEnemy drops the repeats when several aggressors share
        // a head.
        CMobile* head = m->GetLeader() ? m->GetLeader() : m;
        addEnemy(head);
        for (CMobile* f = head->GetFirstFollower(); f; f = f->GetNextFollower())
            addEnemy(f);
    }
    if (enemies.empty()) {
        g_packFightBusy = false;
        return;
    }
    // Each enemy is held by at most one member, the nearest that claimed it; a member may hold
    // several and keeps every hold when it takes another. A member that loses an enemy to a
    // nearer one is matched again, and the cursor goes on downward from it.
    static std::vector<int> heldBy;
    // Squared distance at which the current holder took the enemy; it means something only while
    // heldBy is not -1.
    static std::vector<s32> heldAt;
    static std::vector<int> holds;  // how many enemies each member holds
    heldBy.assign(enemies.size(), -1);
    heldAt.assign(enemies.size(), 0);
    holds.assign(members.size(), 0);
    // The cursor starts at the last follower and works down, so the leader chooses last.
    int i = static_cast<int>(members.size()) - 1;
    // Every steal brings an enemy's held distance strictly down, so the matching ends; the
    // bound only guards against a distance that changes under it.
    int rounds = 0;
    // For 3 members and 2 enemies the limit is 4 * 3 * 2 + 1 = 25 rounds.
    const int roundLimit = static_cast<int>(4 * members.size() * enemies.size()) + 1;
    while (i >= 0 && rounds++ < roundLimit) {
        CMobile* member = g_objectManager.FindMobile(members[static_cast<size_t>(i)]);
        int candidate = -1;
        s32 best = 2147483647;
        for (size_t e = 0; member && e < enemies.size(); ++e) {
            CMobile* enemy = g_objectManager.FindMobile(enemies[e]);
            // Skipping its own holds keeps a member that is visited again from taking the same
            // enemy forever.
            if (!enemy || heldBy[e] == i) continue;
            const s32 d = SquaredDistance(member->GetWorldLocation(), enemy->GetWorldLocation());
            if (d < best && (heldBy[e] < 0 || best < heldAt[e])) {
                candidate = static_cast<int>(e);
                best = d;
            }
        }
        // Also the way out for a member that no longer exists: the loop above is skipped for it
        // and the cursor moves on.
        if (candidate < 0) {
            --i;
            continue;
        }
        const size_t c = static_cast<size_t>(candidate);
        // Must be read before the overwrite below, as it decides where the cursor goes. If member
        // 0 takes an enemy from member 2, the cursor jumps back to 2, and then members 1 and 0 get
        // another turn too.
        const int previous = heldBy[c];
        heldBy[c] = i;
        heldAt[c] = best;
        ++holds[static_cast<size_t>(i)];
        if (previous < 0) {
            --i;
        } else {
            --holds[static_cast<size_t>(previous)];
            i = previous;
        }
    }
    for (size_t e = 0; e < enemies.size(); ++e) {
        if (heldBy[e] < 0) continue;
        // Serials are resolved again for each attack, because an earlier attack may have removed
        // either side. FindNPC is used since AttackMobile belongs to CNPC.
        CNPC* member = g_objectManager.FindNPC(members[static_cast<size_t>(heldBy[e])]);
        CMobile* enemy = g_objectManager.FindMobile(enemies[e]);
        if (member && enemy) member->AttackMobile(enemy);
    }
    // With 5 members and 2 enemies at least 3 members hold nothing; each draws its own enemy, so
    // several may fall on the same one.
    for (size_t m = 0; m < members.size(); ++m) {
        if (holds[m] > 0) continue;
        CNPC* member = g_objectManager.FindNPC(members[m]);
        CMobile* enemy = g_objectManager.FindMobile(
            enemies[static_cast<size_t>(RandomRange(0, static_cast<int>(enemies.size()) - 1))]);
        if (member && enemy) member->AttackMobile(enemy);
    }
    g_packFightBusy = false;
}
