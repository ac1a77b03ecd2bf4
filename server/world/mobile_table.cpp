#include "server/world/mobile_table.h"

#include <algorithm>
#include <climits>

#include "server/world/guard.h"
#include "server/world/npc.h"
#include "server/world/npc_services.h"
#include "server/world/object_manager.h"

MobileTable g_mobileTable;

MobileTable::MobileTable() : buckets_{} {}
MobileTable::~MobileTable() = default;

void MobileTable::CreateGrid(int x0, int y0, int width, int height) {
    // The far corner in 64 bits: a corner near the top of the int range must not overflow
    // (the configuration refuses such worlds; the grid stays safe without it).
    auto last = [](int first, int size) {
        const s64 end = static_cast<s64>(first) + size - 1;
        return static_cast<int>(std::clamp<s64>(end, INT_MIN, INT_MAX));
    };
    // NPCs filed in the old grid are filed again in the new one.
    std::vector<CNPC*> filed;
    for (CNPC* head : buckets_)
        for (CNPC* npc = head; npc; npc = npc->tableNext)
            if (npc->gridSlot.filed) filed.push_back(npc);
    for (CNPC* npc : filed)
        npc->gridSlot.filed = false;
    grid_ = std::make_unique<NpcGrid>(x0, y0, last(x0, width), last(y0, height), kGridShift);
    // The guards' own grid covers the same rectangle.
    g_guardList.CreateGrid(x0, y0, last(x0, width), last(y0, height));
    for (CNPC* npc : filed) {
        const Location at = npc->GetWorldLocation();
        if (grid_->Insert(npc, at.x, at.y)) npc->gridSlot = NpcGridSlot{at.x, at.y, true};
    }
}

void MobileTable::Link(CNPC* npc) {
    CNPC*& head = buckets_[npc->GetSerial() & 0x3F];
    npc->tablePrev = nullptr;
    npc->tableNext = head;
    if (head) head->tablePrev = npc;
    head = npc;
    orderStale_ = true;
    HeartbeatBucket& bucket = heartbeatBuckets_[npc->GetSerial() & 0x3F];
    npc->heartbeatIndex = static_cast<int>(bucket.npcs.size());
    bucket.npcs.push_back(npc);
    bucket.parkedFor.push_back(0);
}

void MobileTable::Unlink(CNPC* npc) {
    CNPC*& head = buckets_[npc->GetSerial() & 0x3F];
    if (head != npc && !npc->tablePrev) return;  // not linked
    if (npc->IsParkedBy(CMobile::kParkedByStateSweep)) Unpark(npc);
    if (npc->IsParkedBy(CMobile::kParkedByHeartbeat)) UnparkHeartbeat(npc);
    HeartbeatBucket& bucket = heartbeatBuckets_[npc->GetSerial() & 0x3F];
    if (npc->heartbeatIndex >= 0 && static_cast<size_t>(npc->heartbeatIndex) < bucket.npcs.size() &&
        bucket.npcs[npc->heartbeatIndex] == npc) {
        bucket.npcs[npc->heartbeatIndex] = nullptr;
        ++bucket.holes;
    }
    npc->heartbeatIndex = -1;
    if (current_ == npc) current_ = nullptr;
    if (npc->tableOrder >= 0 && static_cast<size_t>(npc->tableOrder) < order_.size() &&
        order_[npc->tableOrder] == npc)
        order_[npc->tableOrder] = nullptr;
    npc->tableOrder = -1;
    orderStale_ = true;
    if (head == npc) head = npc->tableNext;
    if (npc->tablePrev) npc->tablePrev->tableNext = npc->tableNext;
    if (npc->tableNext) npc->tableNext->tablePrev = npc->tablePrev;
    npc->tableNext = npc->tablePrev = nullptr;
}

CNPC* MobileTable::FindMobileBySerial(u32 serial) const {
    for (CNPC* npc = buckets_[serial & 0x3F]; npc; npc = npc->tableNext) {
        if (npc->GetSerial() == serial) return npc;
    }
    return nullptr;
}

void MobileTable::NpcHeartbeatSweep() {
    const bool outerSweeping = heartbeatSweeping_;
    heartbeatSweeping_ = true;
    // The NPCs woken since the last sweep think first, the latest woken first. The two
    // queues trade places so that their room is kept (a wake allocates nothing).
    wakeScratch_.swap(immediate_);
    for (auto it = wakeScratch_.rbegin(); it != wakeScratch_.rend(); ++it) {
        CNPC* npc = g_objectManager.FindNPC(*it);
        if (!npc) continue;
        if (npc->IsParkedBy(CMobile::kParkedByHeartbeat)) UnparkHeartbeat(npc);
        current_ = npc;
        GetNpcServices().HeartBeat(npc);
        current_ = nullptr;
    }
    wakeScratch_.clear();
    if (!outerSweeping) heartbeatVisits_ = 0;
    for (int pass = 0; pass < 8; ++pass) {
        HeartbeatBucket& bucket = heartbeatBuckets_[rotor_];
        if (bucket.holes > 0 && !outerSweeping) CompactHeartbeatBucket(bucket);
        // Latest linked first (the chain's order). An NPC linked during the walk is not
        // visited; one unlinked leaves a null, so the places do not move.
        for (size_t i = bucket.npcs.size(); i-- > 0;) {
            if (bucket.parkedFor[i] > 0) {
                --bucket.parkedFor[i];
                continue;
            }
            CNPC* npc = bucket.npcs[i];
            if (!npc) continue;
            // Its parking ran out: the heartbeats passed over are counted before this one.
            if (npc->IsParkedBy(CMobile::kParkedByHeartbeat)) UnparkHeartbeat(npc);
            if (npc->IsDetached() || npc->IsContained()) continue;
            ++heartbeatVisits_;
            current_ = npc;
            GetNpcServices().HeartBeat(npc);
            current_ = nullptr;
            // The heartbeat may have ended the NPC (its place is null then) or parked it.
            if (bucket.npcs[i] != npc || npc->IsParkedBy(CMobile::kParkedByHeartbeat)) continue;
            if (npc->IsDetached() || npc->IsContained()) continue;
            if (const int idle = GetNpcServices().IdleHeartbeats(npc); idle > 0) {
                bucket.parkedFor[i] = static_cast<u8>(idle);
                npc->heartbeatParkedFor = static_cast<u8>(idle);
                npc->parked_ |= CMobile::kParkedByHeartbeat;
            }
        }
        rotor_ = (rotor_ + 1) % kBucketCount;
    }
    heartbeatSweeping_ = outerSweeping;
}

void MobileTable::UnparkHeartbeat(CNPC* npc) {
    HeartbeatBucket& bucket = heartbeatBuckets_[npc->GetSerial() & 0x3F];
    u8& left = bucket.parkedFor[npc->heartbeatIndex];
    const u32 missed = npc->heartbeatParkedFor - left;
    left = 0;
    npc->heartbeatParkedFor = 0;
    npc->parked_ &= static_cast<u8>(~CMobile::kParkedByHeartbeat);
    if (missed > 0) GetNpcServices().CatchUpIdleHeartbeats(npc, missed);
}

void MobileTable::CompactHeartbeatBucket(HeartbeatBucket& bucket) {
    size_t kept = 0;
    for (size_t i = 0; i < bucket.npcs.size(); ++i) {
        CNPC* npc = bucket.npcs[i];
        if (!npc) continue;
        npc->heartbeatIndex = static_cast<int>(kept);
        bucket.npcs[kept] = npc;
        bucket.parkedFor[kept] = bucket.parkedFor[i];
        ++kept;
    }
    bucket.npcs.resize(kept);
    bucket.parkedFor.resize(kept);
    bucket.holes = 0;
}

void MobileTable::MakeSweepOrder() {
    for (CNPC* npc : order_)
        if (npc) npc->tableOrder = -1;
    order_.clear();
    parking_.parked.clear();
    for (CNPC* head : buckets_)
        for (CNPC* npc = head; npc; npc = npc->tableNext) {
            npc->tableOrder = static_cast<int>(order_.size());
            order_.push_back(npc);
            parking_.parked.push_back(npc->IsParkedBy(CMobile::kParkedByStateSweep) ? 1 : 0);
        }
    orderStale_ = false;
}

void MobileTable::NpcStateSweep() {
    // The walk goes over a dense copy of the chains, asking for each NPC's fields a few
    // visits ahead: in a large world the NPCs lie far apart in memory and a walk along the
    // chains would wait on every one in turn.
    constexpr size_t kAhead = 8;
    if (orderStale_ && !sweeping_) MakeSweepOrder();
    const bool outerSweeping = sweeping_;
    sweeping_ = true;
    // A parked NPC is passed over by its byte alone: the walk reads only the NPCs with
    // something to do.
    const std::vector<u8>& parked = parking_.parked;
    parking_.BeginPass();
    if (!outerSweeping) visits_ = 0;
    // The order keeps its size during a sweep (it is made again only between sweeps).
    const size_t count = order_.size();
    for (size_t i = parking_.NextAwake(0); i < count; i = parking_.NextAwake(i + 1)) {
        if (i + kAhead < count && !parked[i + kAhead])
            if (const CNPC* ahead = order_[i + kAhead]) ahead->PrefetchSweepFields();
        CNPC* npc = order_[i];
        if (!npc) continue;  // unlinked by an earlier visit of this sweep
        parking_.Advance(i + 1);
        ++visits_;
        const u32 serial = npc->GetSerial();
        const u64 stamp = g_objectManager.SerialLinkChanges();
        GetNpcServices().TickBookkeeping(npc);
        // The bookkeeping may have ended the NPC.
        if (g_objectManager.FindAgain(serial, npc, stamp) != npc) continue;
        if (!npc->IsDetached() && !npc->IsContained()) {
            current_ = npc;
            GetNpcServices().ExecuteNpcState(npc);
            current_ = nullptr;
        }
        // The state step may have ended the NPC (its place is null then).
        if (order_[i] == npc && GetNpcServices().IsIdleForSweep(npc)) {
            npc->parked_ |= CMobile::kParkedByStateSweep;
            npc->stateParkedIn_ = parking_.Park(i);
        }
    }
    parking_.EndPass();
    sweeping_ = outerSweeping;
}

void MobileTable::Unpark(CNPC* npc) {
    const u32 missed = parking_.Wake(npc->stateParkedIn_, npc->tableOrder);
    npc->parked_ &= static_cast<u8>(~CMobile::kParkedByStateSweep);
    if (missed > 0) GetNpcServices().CatchUpIdlePulses(npc, missed);
}

void MobileTable::PlaceNewMobile(const MobileCreationRecord& record, CMobile* mobile) {
    if (!mobile) return;
    mobile->SetBodyType(record.type);
    mobile->PlaceInWorld(record.at);
}
