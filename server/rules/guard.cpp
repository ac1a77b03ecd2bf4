/*
 * Sends guards after an offender, makes a new one when none answers, and later moves or removes
 * guards. CallGuards tries DispatchGuards first and falls back on SpawnGuards; both hand their
 * guards to SendGuardAfter for the threat and the attack. A mobile may be gone after those steps,
 * so serials are carried across them and the mobiles looked up again. TickLeaveCountdown and
 * TryGuardLeap then act on a single guard.
 */
#include "server/rules/guard.h"

#include <vector>

#include "core/log_sink.h"
#include "core/random_numbers.h"
#include "server/area/regions.h"
#include "server/rules/combat.h"
#include "server/rules/effects.h"
#include "server/rules/npc/npc_keep_out.h"
#include "server/world/map/map_queries.h"
#include "server/world/map/sector_grid.h"
#include "server/world/mobiles/guard.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/template_creation.h"

namespace {

// The room a guard needs where it appears or lands, and how far its z may differ.
constexpr int kGuardHeight = 16;
constexpr int kSpotZRange = 2;
constexpr int kSpawnMinDistance = 3;
constexpr int kSpawnMaxDistance = 6;
constexpr int kLeapDistance = 3;

void Flash(const Location& at) {
    DoLocAnimation(at, kGuardFlashGraphic, 10, 10, 0, 0);
}

CMobile* RefindMobile(u32 serial) {
    return serial ? g_objectManager.FindMobile(serial) : nullptr;
}

// The guard threatens and attacks; false when the offender is gone afterwards.
bool SendGuardAfter(CNPC* guard, u32 offenderSerial) {
    CMobile* offender = RefindMobile(offenderSerial);
    if (!offender) return false;
    const u32 guardSerial = guard->GetSerial();
    guard->EBark(kGuardThreat, -1, -1, -1);
    // Both are looked up again after the bark, since the earlier pointers may no longer be good.
    offender = RefindMobile(offenderSerial);
    CMobile* still = RefindMobile(guardSerial);
    if (offender && still) StartAttack(still, offender, 1);
    // Answers for the offender alone: a guard that is gone still gives true, so the caller can go
    // on with another guard.
    return RefindMobile(offenderSerial) != nullptr;
}

}  // namespace

int CallGuards(CMobile* offender, const Location& at, CItem* victim, int guards) {
    if (guards < 1 || !offender || offender->IsGhost() || (victim && victim->IsGhost())) return 0;
    // With a victim, its location replaces `at` in the map and region checks below.
    const Location place = victim ? victim->GetWorldLocation() : at;
    if (!g_sectorGrid.Contains(place.x, place.y)) return 0;
    // Read before the dispatch, because the offender may be gone afterwards and the justice region
    // check still needs the place.
    const Location from = offender->GetWorldLocation();
    if (g_regionManager.IsInNoGuardRegion(from) && g_regionManager.IsInNoGuardRegion(place))
        return 0;
    const u32 offenderSerial = offender->GetSerial();
    const int answered = DispatchGuards(offender, 1);
    offender = RefindMobile(offenderSerial);
    // Outside guarded places a guard within reach still comes; none is made and the call
    // counts as unanswered.
    if (!g_regionManager.IsInJusticeRegion(from) && !g_regionManager.IsInJusticeRegion(place))
        return 0;
    int made = 0;
    // `answered` is 0 when this runs, so exactly one guard is asked for. It appears near the
    // offender's present location, not the one read earlier.
    if (offender && answered < 1) made = SpawnGuards(offender->GetWorldLocation(), 1 - answered,
                                                     offender, true);
    return answered + made > 0 ? 1 : 0;
}

int DispatchGuards(CMobile* offender, int want) {
    if (!offender || want < 1) return 0;
    const u32 offenderSerial = offender->GetSerial();
    std::vector<CGuard*> near;
    g_guardList.CollectNear(offender->GetWorldLocation(), kGuardCallRange, near);
    // Serials are kept instead of pointers because a guard collected here may be gone once an
    // earlier one has threatened and attacked.
    std::vector<u32> serials;
    serials.reserve(near.size());
    for (CGuard* guard : near)
        serials.push_back(guard->GetSerial());
    int count = 0;
    for (u32 serial : serials) {
        if (count >= want) break;
        CItem* found = g_objectManager.FindBySerial(serial);
        CNPC* guard = found ? found->AsNPC() : nullptr;
        if (!guard || !guard->IsGuard()) continue;
        // A guard that keeps to the town lets an offender outside it go.
        if (NpcStopsAtGuardedEdge(guard, offender)) continue;
        // With `want` at 2, a guard already on this offender counts as the first, one fighting
        // somebody else is passed over, and a free one becomes the second.
        if (guard->GetState() == kNpcAttackTarget) {
            if (guard->ai.targetSerial == offenderSerial) ++count;
            continue;
        }
        ++count;
        // Stopping when the offender is gone also keeps its pointer from being used by the edge
        // test in the next round.
        if (!SendGuardAfter(guard, offenderSerial)) break;
    }
    return count;
}

int SpawnGuards(const Location& at, int count, CMobile* offender, bool withEffect) {
    if (!offender) return 0;
    const u32 offenderSerial = offender->GetSerial();
    int made = 0;
    for (int i = 0; i < count; ++i) {
        const int number = kGuardTemplates[RandomRange(0, 1)];
        Location spot = at;
        // `spot` goes in as the centre of the search and is then used as the place found. An at.z
        // of 10 allows a z from 8 to 12.
        if (!g_worldMap.FindGoodSpotNearWithElev(spot, at.z - kSpotZRange, at.z + kSpotZRange,
                                                 kSpawnMinDistance, kSpawnMaxDistance,
                                                 kGuardHeight, GetTemplateMoveType(number),
                                                 nullptr))
            break;
        CItem* object = CreateTemplateObject(number, spot, 0, 0, nullptr);
        if (!object) break;
        if (!object->IsGuard()) {
            // A template that makes no guard is a content fault: the object goes.
            GetLogSink().LogRepeating("guard template", 0, 0, 0, "", "guards", "error",
                                      "a guard template makes something that is not a guard");
            object->DeleteSelf();
            break;
        }
        CGuard* guard = static_cast<CGuard*>(object);
        if (withEffect) {
            Flash(spot);
            PlaySfx(spot, kGuardSound, 0);
        }
        // Set before the threat, after which this pointer may no longer be good.
        guard->SetLeaveCountdown(kGuardLeavePulses);
        ++made;
        if (!SendGuardAfter(guard, offenderSerial)) break;
    }
    return made;
}

// Counts one pulse towards leaving; true means the guard has been deleted and must not be used
// further. A fight puts the count back to 720; then 719 idle calls bring it down to 1 and the next
// one removes the guard. kGuardStays switches the countdown off.
bool CGuard::TickLeaveCountdown() {
    if (leaveCountdown_ == kGuardStays) return false;
    if (GetState() == kNpcAttackTarget) {
        leaveCountdown_ = kGuardLeavePulses;
        return false;
    }
    if (leaveCountdown_ > 1) {
        --leaveCountdown_;
        return false;
    }
    const Location at = GetWorldLocation();
    Flash(at);
    PlaySfx(at, kGuardSound, 0);
    // Taken out of the world first so that the players who see it are told it is gone: the
    // deletion alone leaves the world quietly.
    RemoveFromWorld();
    DeleteSelf();
    return true;
}

int CNPC::TryGuardLeap(const Location& to) {
    if (!IsGuard() || GetState() != kNpcAttackTarget || !g_sectorGrid.Contains(to.x, to.y))
        return 0;
    Location spot = to;
    // The minimum distance of 0 lets the wanted place itself be chosen. The search and the edge
    // test come before the guard leaves the world, so a refused leap changes nothing.
    if (!g_worldMap.FindGoodSpotNearWithElev(spot, to.z - kSpotZRange, to.z + kSpotZRange, 0,
                                             kLeapDistance, GetHeight(), GetMoveType(), this) ||
        NpcStepCrossesGuardedEdge(this, spot))
        return 0;
    // Kept for the flash at the old place, since the guard stands at the new spot by then.
    const Location from = GetWorldLocation();
    RemoveFromWorld();
    PlaceInWorld(spot);
    Flash(from);
    Flash(spot);
    PlaySfx(spot, kGuardSound, 0);
    return 1;
}
