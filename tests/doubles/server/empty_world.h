#pragma once
// The world model of a test that installs none: an empty world in which every step of the
// tick has nothing to do. Tests that record the tick's steps derive from it.
#include "server/world/world_services.h"

class EmptyWorld : public WorldServices {
public:
    CBaseObject* FindBySerial(u32) override { return nullptr; }
    void DecayTick(s32) override {}
    s32 CountLiveItems() override { return 0; }
    void DeleteSelf(CBaseObject*) override {}
    void NpcHeartbeatSweep() override {}
    void NpcStateSweep() override {}
    u32 FirstNpcInBucket(int) override { return 0; }
    u32 NextNpcInBucket(u32) override { return 0; }
    void CombatHeartBeat(s32) override {}
    void CountDownMobileLights() override {}
    int RunAllCallbacks() override { return 0; }
    u16 CountOnline() override { return 0; }
    void AddPlayAgeToAll(int) override {}
    void TickAll() override {}
    void StrikeRandomPlayers(int) override {}
    void ExpireBulletinMessages(int) override {}
};
