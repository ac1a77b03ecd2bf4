#pragma once
// What the world tick and the load governor ask of the world model: the per-pulse steps of
// the object manager, mobile table, mobile manager, callbacks, player registry and
// bulletin boards, a few counts, the storm of the load governor, and a walk over the NPCs of
// the mobile table.
//
// This is an interface; the server's start-up installs the world model's
// (WorldModelServices, server/world/world_model_services.h).
#include "platform/types.h"

class CBaseObject;

// Buckets of the mobile table (NPCs by serial & 0x3F).
constexpr int kMobileTableBuckets = 64;

class WorldServices {
public:
    virtual ~WorldServices() = default;

    // CObjectManager: the object of a serial, or null; the decay step of every pulse; the
    // number of live items; deleting an object (its virtual DeleteSelf).
    virtual CBaseObject* FindBySerial(u32 serial) = 0;
    virtual void DecayTick(s32 pulse) = 0;
    virtual s32 CountLiveItems() = 0;
    virtual void DeleteSelf(CBaseObject* object) = 0;

    // MobileTable: the heartbeat sweep (every 8th pulse) and the state sweep (every pulse).
    virtual void NpcHeartbeatSweep() = 0;
    virtual void NpcStateSweep() = 0;

    // MobileTable, walked by serial: the first NPC of a bucket's chain and the NPC after a
    // given one in its chain (0 for none). A serial that names no live NPC has no successor.
    virtual u32 FirstNpcInBucket(int bucket) = 0;
    virtual u32 NextNpcInBucket(u32 serial) = 0;

    // CMobileManager: the combat heartbeat of every pulse; the light countdown of every
    // mobile (each non-zero countdown drops by one; one that reaches 0 turns the mobile's
    // own light off), every 4800th pulse.
    virtual void CombatHeartBeat(s32 pulse) = 0;
    virtual void CountDownMobileLights() = 0;

    // The per-object timed callbacks, every pulse: the number of due callbacks left for the
    // next pulse because the tick's script time ran out.
    virtual int RunAllCallbacks() = 0;

    // CPlayerRegistry.
    virtual u16 CountOnline() = 0;
    virtual void AddPlayAgeToAll(int amount) = 0;
    virtual void TickAll() = 0;

    // Strikes up to n random players with lightning (the load governor's storm).
    virtual void StrikeRandomPlayers(int count) = 0;

    // CBulletinBoard::ExpireMessages for every board of the world, once per game day.
    virtual void ExpireBulletinMessages(int day) = 0;
};

// The implementation installed (the program stops when there is none).
WorldServices& GetWorldServices();
// Installs an implementation (the caller keeps it alive while installed; null leaves none);
// answers the previous one.
WorldServices* SetWorldServices(WorldServices* services);
