/*
 * Answers the world tick by passing each request to the part of the world that owns the data: the
 * object manager, the mobile table and manager, the player registry, the callbacks, decay or the
 * bulletin boards. The class keeps no state of its own. NPCs are walked by serial rather than by
 * pointer: the first serial of a bucket, then the next after each, until 0.
 */
#include "server/world/world_model_services.h"

#include "server/world/items/bulletin_board.h"
#include "server/world/mobiles/combat_lists.h"
#include "server/world/items/decay.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/mobiles/mobile_table.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player_registry.h"
#include "server/world/time/timed_callbacks.h"
#include "server/world/mobiles/npc.h"

CBaseObject* WorldModelServices::FindBySerial(u32 serial) {
    return g_objectManager.FindBySerial(serial);
}

s32 WorldModelServices::CountLiveItems() {
    return g_liveObjects.items;
}

void WorldModelServices::DeleteSelf(CBaseObject* object) {
    if (object) object->DeleteSelf();
}

void WorldModelServices::NpcHeartbeatSweep() {
    g_mobileTable.NpcHeartbeatSweep();
}
void WorldModelServices::NpcStateSweep() {
    g_mobileTable.NpcStateSweep();
}

u32 WorldModelServices::FirstNpcInBucket(int bucket) {
    // A bucket out of range answers 0, just as an empty one does.
    if (bucket < 0 || bucket >= MobileTable::kBucketCount) return 0;
    CNPC* npc = g_mobileTable.GetBucket(bucket);
    return npc ? npc->GetSerial() : 0;
}

u32 WorldModelServices::NextNpcInBucket(u32 serial) {
    // The serial is looked up anew at each step, so an NPC no longer in the table ends the walk
    // with 0.
    CNPC* npc = g_mobileTable.FindMobileBySerial(serial);
    if (!npc || !npc->tableNext) return 0;
    return npc->tableNext->GetSerial();
}

int WorldModelServices::RunAllCallbacks() {
    // The leading :: picks the free function; without it the method would call itself.
    return ::RunAllCallbacks();
}

void WorldModelServices::DecayTick(s32 pulse) {
    ::DecayTick(pulse);
}

void WorldModelServices::CombatHeartBeat(s32 pulse) {
    g_mobileManager.CombatHeartBeat(pulse);
}

void WorldModelServices::CountDownMobileLights() {
    g_mobileManager.CountDownLights();
}

u16 WorldModelServices::CountOnline() {
    return GetPlayerRegistry().CountOnline();
}

void WorldModelServices::TickAll() {
    GetPlayerRegistry().TickAll();
}

void WorldModelServices::AddPlayAgeToAll(int amount) {
    GetPlayerRegistry().AddPlayAgeToAll(amount);
}

void WorldModelServices::StrikeRandomPlayers(int count) {
    GetPlayerRegistry().StrikeRandomPlayers(count);
}

void WorldModelServices::ExpireBulletinMessages(int day) {
    // The day that passes does not matter: age is measured in loop time.
    (void)day;
    CBulletinBoard::ExpireAllBoards();
}
