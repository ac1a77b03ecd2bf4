#include "server/world/mobiles/mobile_table.h"

#include <algorithm>
#include <climits>

#include "server/world/mobiles/guard.h"
#include "server/world/mobiles/npc.h"
#include "server/world/npc_services.h"
#include "server/world/objects/object_manager.h"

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
    changes_.Linked(npc);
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
    const int at = SweepIndex(npc);
    const bool hadPlace = at >= 0 && static_cast<size_t>(at) < order_.size() && order_[at] == npc;
    if (hadPlace) order_[at] = nullptr;
    changes_.Unlinked(npc, hadPlace);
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
    constexpr size_t kHeartbeatAhead = 8;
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
        // visited; one unlinked leaves a null, so the places do not move. The NPCs a few
        // places on that will be visited are asked for ahead: in a large world each lies far
        // from the last.
        for (size_t i = bucket.npcs.size(); i-- > 0;) {
            if (i >= kHeartbeatAhead && bucket.parkedFor[i - kHeartbeatAhead] == 0)
                if (const CNPC* ahead = bucket.npcs[i - kHeartbeatAhead]) {
                    __builtin_prefetch(ahead);
                    __builtin_prefetch(&ahead->heartbeatParkedFor);
                    __builtin_prefetch(&ahead->ai.dormancyCountdown);
                }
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

int MobileTable::SweepIndex(const CNPC* npc) const {
    if (npc->tableOrder < 0) return -1;
    const size_t bucket = npc->GetSerial() & 0x3F;
    return static_cast<int>(partStart_[bucket]) + (npc->tableOrder - partBase_[bucket]);
}

void MobileTable::MakeSweepOrder() {
    const std::vector<CNPC*>& linked = changes_.LinkedSince();
    std::array<size_t, kBucketCount> added{};
    for (const CNPC* npc : linked)
        ++added[npc->GetSerial() & 0x3F];
    bool whole = !changes_.OnlyAdded(order_.size());
    for (int b = 0; b < kBucketCount; ++b)
        whole = whole || added[b] > static_cast<size_t>(partBase_[b]);
    if (!whole) {
        // Each bucket's chain holds the NPCs linked since at its head, the latest first, and
        // its part of the order after them as it was.
        const size_t total = order_.size() + linked.size();
        orderScratch_.resize(total);
        parkedScratch_.resize(total);
        std::array<size_t, kBucketCount> next{};
        size_t at = 0;
        for (int b = 0; b < kBucketCount; ++b) {
            const size_t from = partStart_[b];
            const size_t to = b + 1 < kBucketCount ? partStart_[b + 1] : order_.size();
            partStart_[b] = at;
            partBase_[b] -= static_cast<int>(added[b]);
            next[b] = at;
            at += added[b];
            std::copy(order_.begin() + from, order_.begin() + to, orderScratch_.begin() + at);
            std::copy(parking_.parked.begin() + from, parking_.parked.begin() + to,
                      parkedScratch_.begin() + at);
            at += to - from;
        }
        for (auto it = linked.rbegin(); it != linked.rend(); ++it) {
            CNPC* npc = *it;
            const size_t b = npc->GetSerial() & 0x3F;
            const size_t i = next[b]++;
            npc->tableOrder = partBase_[b] + static_cast<int>(i - partStart_[b]);
            orderScratch_[i] = npc;
            parkedScratch_[i] = npc->IsParkedBy(CMobile::kParkedByStateSweep) ? 1 : 0;
        }
        order_.swap(orderScratch_);
        parking_.parked.swap(parkedScratch_);
    } else {
        order_.clear();
        parking_.parked.clear();
        for (int b = 0; b < kBucketCount; ++b) {
            partStart_[b] = order_.size();
            partBase_[b] = kWholeOrderBase;
            for (CNPC* npc = buckets_[b]; npc; npc = npc->tableNext) {
                npc->tableOrder = kWholeOrderBase + static_cast<int>(order_.size() - partStart_[b]);
                order_.push_back(npc);
                parking_.parked.push_back(npc->IsParkedBy(CMobile::kParkedByStateSweep) ? 1 : 0);
            }
        }
    }
    changes_.Made(whole);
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
    const u32 missed = parking_.Wake(npc->stateParkedIn_, SweepIndex(npc));
    npc->parked_ &= static_cast<u8>(~CMobile::kParkedByStateSweep);
    if (missed > 0) GetNpcServices().CatchUpIdlePulses(npc, missed);
}

void MobileTable::PlaceNewMobile(const MobileCreationRecord& record, CMobile* mobile) {
    if (!mobile) return;
    mobile->SetBodyType(record.type);
    mobile->PlaceInWorld(record.at);
}
