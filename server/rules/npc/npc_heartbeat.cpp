// The NPC's heartbeat, regeneration, dormancy, sleep and loitering.
#include <algorithm>

#include "script/runtime/script_services.h"
#include "script/runtime/trigger_services.h"
#include "server/rules/npc/npc_behaviour.h"
#include "server/rules/npc/npc_keep_out.h"
#include "server/world/mobiles/mobile_table.h"
#include "server/world/mobiles/npc.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/world_utilities.h"
#include "server/world/players/player_registry.h"
#include "server/world/world_services.h"

s32 g_shelterUrgePeriod = 15;
u32 g_npcDebugWatch = 0;

namespace {

constexpr int kDormantThinkEvery = 6;
constexpr int kNoticeReset = 400;
constexpr int kAwakeRadius = 18;

}  // namespace

namespace {

// The pulses between two hit points of regeneration, less one: the hungrier, the slower. Until
// the first heartbeat sets up its needs an NPC's food level is a mark (above 250), not an
// amount; counted as one it would make the countdown negative and heal a point every pulse.
// Until then it heals at the pace of a full belly, which is what setting up gives it.
s32 HitRegenerationReset(const CNPC& npc) {
    if (!npc.AreNeedsSetUp()) return 100;
    return (npc.ai.maxFood - npc.GetSatiety()) * 10 + 100;
}

}  // namespace

bool IsCurrentNpc(const CNPC* npc) {
    return npc && g_mobileTable.GetCurrentNpc() == npc;
}

void CNPC::HeartBeat() {
    if (!AreNeedsSetUp()) InitNeeds();
    if (CShopKeeper* shop = IsShopKeeper() ? static_cast<CShopKeeper*>(this) : nullptr) {
        if (--shop->restockCounter < 0) {
            const u32 serial = GetSerial();
            shop->Replenish();
            if (!IsObjectAlive(serial, this)) return;
        }
    }
    if (HasNpcFlags(kNpcDormant)) {
        if (--ai.dormancyCountdown > 0) return;
        ai.dormancyCountdown = kDormantThinkEvery;
    } else if (PlayerGridCount(GetWorldLocation(), kAwakeRadius) == 0) {
        SetAwake(0);
    }
    if (--ai.shelterUrgeCountdown < 0) {
        ai.shelterUrgeCountdown = g_shelterUrgePeriod;
        ai.shelterUrge = 16;
    }
    if (--ai.heartbeatCountdown < 1) {
        ai.heartbeatCountdown = kNoticeReset;
        ai.noticedSerial = 0;
        ai.reachedSerial = 0;
        if (ai.desireLevel > 0) --ai.desireLevel;
    }
    NpcThink(this);
}

void CNPC::PulseRegenerate() {
    ++PulseCounter();
    if (--ManaCountdown() < 0) {
        ManaCountdown() = 20;
        const int mana = GetCurMana();
        if (mana < GetMaxMana())
            SetCurMana(mana + 1);
        else if (mana > GetMaxMana())
            SetCurMana(mana - 1);
    }
    if (--HitCountdown() < 0) {
        HitCountdown() = HitRegenerationReset(*this);
        if (GetCurHits() < GetMaxHits()) {
            SetCurHits(GetCurHits() + 1);
            HandleHealthGain();
        }
    }
    RegenerateFatigue();
}

bool CNPC::IsPulseIdle() const {
    // The state step returns at once...
    if (IsGuard() || ai.actionPause > 0 || !(npcFlags_ & kNpcDormant)) return false;
    if (ai.state == kNpcSleep || ai.state == kNpcTalking || ai.state == kNpcFollowing) return false;
    // ...and the regeneration has nothing to give or take.
    return curMana_ == maxMana_ && curHits_ >= maxHits_ && curFatigue_ == maxFatigue_;
}

namespace {

// A countdown that is lowered every pulse and set back to `reset` when it falls below 0,
// after `pulses` pulses.
s32 CountDownBy(s32 value, s32 reset, u32 pulses) {
    const s64 first = std::max<s64>(value, 0) + 1;  // the pulse of the first reset
    if (pulses < first) return static_cast<s32>(value - static_cast<s64>(pulses));
    const s64 period = std::max<s64>(reset, 0) + 1;
    return static_cast<s32>(reset - (static_cast<s64>(pulses) - first) % period);
}

}  // namespace

void CNPC::CatchUpIdlePulses(u32 pulses) {
    // The same clocks PulseRegenerate counts, with the same resets; the vitals are full, so
    // none of the resets gives anything.
    clocks_[0] = static_cast<s32>(static_cast<u32>(clocks_[0]) + pulses);
    clocks_[2] = CountDownBy(clocks_[2], 20, pulses);
    clocks_[3] = CountDownBy(clocks_[3], HitRegenerationReset(*this), pulses);
    // The fatigue clock loses 18 a pulse and gains 200 whenever it is below -200.
    s64 fatigue = static_cast<s64>(clocks_[1]) - 18 * static_cast<s64>(pulses);
    if (fatigue < -200) fatigue += 200 * ((-200 - fatigue + 199) / 200);
    clocks_[1] = static_cast<s32>(fatigue);
}

int CNPC::IdleHeartbeats() const {
    if (!AreNeedsSetUp() || !HasNpcFlags(kNpcDormant)) return 0;
    // A dormant heartbeat returns after the countdown while it stays above 0; a shop's restock
    // countdown is lowered first and restocks once it falls below 0.
    int idle = ai.dormancyCountdown - 1;
    if (IsShopKeeper())
        idle = std::min(idle, static_cast<const CShopKeeper*>(this)->restockCounter);
    return std::clamp(idle, 0, 255);
}

void CNPC::CatchUpIdleHeartbeats(u32 heartbeats) {
    ai.dormancyCountdown = static_cast<s16>(ai.dormancyCountdown - static_cast<s32>(heartbeats));
    if (IsShopKeeper())
        static_cast<CShopKeeper*>(this)->restockCounter -= static_cast<s32>(heartbeats);
}

void CNPC::SetAwake(int flag) {
    if (flag) {
        if (!HasNpcFlags(kNpcDormant)) return;
        ClearNpcFlags(kNpcDormant);
        g_mobileTable.QueueImmediateHeartbeat(GetSerial());
    } else if (!HasNpcFlags(kNpcDormant)) {
        ai.dormancyCountdown = kDormantThinkEvery;
        SetNpcFlags(kNpcDormant);
    }
}

void CNPC::NoticeMobile(CMobile* mobile) {
    SetAwake(1);
    if (!mobile || HasNpcFlags(kNpcIgnoresMobiles) || ai.state == kNpcAttackTarget) return;
    if (IsHostileTo(mobile) && !NpcStopsAtGuardedEdge(this, mobile)) {
        ai.noticedSerial = mobile->GetSerial();
        AttackMobile(mobile);
    }
}

void CNPC::GoToSleep(int pulses, int resumeState) {
    if (IsAnimalTemplate()) {
        SetState(resumeState);
        return;
    }
    SetGait(0);
    PlayGesture(2);
    ai.sleepCount = pulses;
    ai.resumeState = resumeState;
    SetState(kNpcSleep);
}

void CNPC::Loiter(int time, const Location& at) {
    TriggerArgs args;
    GetTriggerServices().SendTrigger(this, kTriggerLoiter, args);
    if (!IsCurrentNpc(this)) return;
    ai.loiterTime = time;
    ai.loiterLoc = at;
    SetState(kNpcLoiter);
    SetGait(0);
}

int CNPC::GetAttitudeScore() {
    return std::clamp(2 * HungerScore() + GetAttitude() - 100, -127, 127);
}
