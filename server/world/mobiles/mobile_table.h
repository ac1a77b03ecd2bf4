#pragma once
// The non-player characters by serial in 64 buckets, their spatial grid, and the sweeps of
// the world tick that run their heartbeats and states. A sweep walks a dense copy of the
// order, and unlinking an NPC during a sweep leaves a null in its place, so a heartbeat may
// delete any NPC, itself included.
#include <array>
#include <memory>
#include <vector>

#include "core/location.h"
#include "core/spatial_grid.h"
#include "platform/types.h"
#include "server/world/time/sweep_parking.h"

class CNPC;
class CMobile;

struct MobileCreationRecord {
    u16 type;
    u8 flags;
    Location at;
};

class MobileTable {
public:
    static constexpr int kBucketCount = 64;
    static constexpr int kGridShift = 6;

    MobileTable();
    ~MobileTable();

    void CreateGrid(int x0, int y0, int width, int height);
    // The NPC grid (cells of 64 tiles over the server rectangle): every NPC standing in the
    // world (CNPC files itself as it enters and leaves); null before CreateGrid. Its cells
    // are vectors, so a step across a cell edge allocates nothing once they have grown.
    using NpcGrid = SpatialGrid<CNPC, std::vector<CNPC*>>;
    NpcGrid* GetGrid() { return grid_.get(); }

    void Link(CNPC* npc);
    void Unlink(CNPC* npc);
    CNPC* FindMobileBySerial(u32 serial) const;
    CNPC* GetBucket(int index) const { return buckets_[index & 0x3F]; }

    // The wake queue: the NPC of the serial gets a heartbeat at the start of the next sweep.
    void QueueImmediateHeartbeat(u32 serial) { immediate_.push_back(serial); }
    // The heartbeats of the NPCs of 8 of the 64 buckets, chain by chain. An NPC whose next
    // heartbeats would only count its countdowns down (the behaviour says how many) is parked
    // for that many visits: the sweep counts them on a byte of its own and passes over the
    // NPC, and whatever wakes it (CMobile::WakeFromSweeps) counts its countdowns down by the
    // visits it missed.
    void NpcHeartbeatSweep();
    // Brings a heartbeat-parked NPC's countdowns up to date and has the sweep visit it again.
    void UnparkHeartbeat(CNPC* npc);
    // The NPCs the latest heartbeat sweep's buckets visited (a parked one is not visited).
    size_t GetHeartbeatVisitCount() const { return heartbeatVisits_; }
    // The bookkeeping and state step of every NPC in the table. An NPC that would do nothing
    // on the next pulses but count its clocks on (the behaviour says which) is parked after
    // its visit and passed over until it wakes (CMobile::WakeFromSweeps).
    void NpcStateSweep();
    // Brings a parked NPC's clocks up to date and has the state sweep visit it again.
    void Unpark(CNPC* npc);
    // The NPCs the latest state sweep visited (a parked one is not visited).
    size_t GetVisitCount() const { return visits_; }
    void PlaceNewMobile(const MobileCreationRecord& record, CMobile* mobile);

    int GetRotor() const { return rotor_; }
    // The NPC whose heartbeat or state step is running (the sweeps set it; NPC code that
    // calls out checks afterwards that its NPC is still the current one).
    CNPC* GetCurrentNpc() const { return current_; }
    void SetCurrentNpc(CNPC* npc) { current_ = npc; }

private:
    CNPC* buckets_[kBucketCount];
    std::unique_ptr<NpcGrid> grid_;
    std::vector<u32> immediate_;
    std::vector<u32> wakeScratch_;
    int rotor_ = 0;
    CNPC* current_ = nullptr;
    // The state sweep's order: every linked NPC, bucket by bucket, brought up to date after a
    // link or an unlink; an NPC unlinked during a sweep leaves a null behind.
    //
    // The NPCs linked since the order was made are each put at the front of its bucket's
    // part, and those unlinked leave their nulls: the NPCs already in it are not touched, each
    // keeping its place in its bucket's part counted from a base of the bucket's that moves
    // down as others are put before it (a walk along the chains to make the whole order again
    // would wait on every NPC of a large world, on every pulse that brings one in or takes one
    // out). It is made whole again once a quarter of it is nulls.
    void MakeSweepOrder();
    // The NPC's index in the sweep order, or -1 when it is not in it.
    int SweepIndex(const CNPC* npc) const;
    std::vector<CNPC*> order_;
    bool orderStale_ = true;
    OrderChanges<CNPC> changes_;
    // Where each bucket's part of the order begins, and the base its NPCs' places count from
    // (an NPC's tableOrder less its bucket's base is its place in the part).
    std::array<size_t, kBucketCount> partStart_{};
    std::array<int, kBucketCount> partBase_{};
    std::vector<CNPC*> orderScratch_;
    std::vector<u8> parkedScratch_;
    bool sweeping_ = false;
    SweepParking parking_;
    size_t visits_ = 0;
    // Each bucket's NPCs in the order they were linked (its chain backwards; an NPC unlinked
    // leaves a null until the bucket is compacted outside a heartbeat sweep), and for each the
    // visits of the heartbeat sweep it is still parked for.
    struct HeartbeatBucket {
        std::vector<CNPC*> npcs;
        std::vector<u8> parkedFor;
        size_t holes = 0;
    };
    void CompactHeartbeatBucket(HeartbeatBucket& bucket);
    std::array<HeartbeatBucket, kBucketCount> heartbeatBuckets_;
    bool heartbeatSweeping_ = false;
    size_t heartbeatVisits_ = 0;
};

extern MobileTable g_mobileTable;
