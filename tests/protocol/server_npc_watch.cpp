/*
 * Takes snapshots of the world's NPCs and changes NPCs and players for a test, found by serial or
 * by player name. ServerNpcs copies plain values out, and the functions that move or delete many
 * NPCs loop over such a copy and look each serial up again, so they hold no pointer across a
 * change to the world. The teleports share one helper that settles the height before the mobile is
 * lifted out of the world.
 */
#include "tests/protocol/server_npc_watch.h"

#include <algorithm>
#include <string>

#include "core/loop_state.h"
#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "server/area/resource_bank.h"
#include "server/rules/combat.h"
#include "server/rules/npc/npc_keep_out.h"
#include "server/world/area_services.h"
#include "server/world/map/map_queries.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/mobiles/npc.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"

std::vector<ServerNpc> ServerNpcs() {
    std::vector<u32> serials;
    g_objectManager.CollectAllSerials(serials);
    // Sorting makes the order depend on the serials alone; MoveServerNpcs hands out its tiles in
    // this order.
    std::sort(serials.begin(), serials.end());
    std::vector<ServerNpc> out;
    for (u32 s : serials) {
        CItem* item = g_objectManager.FindBySerial(s);
        CNPC* npc = item ? item->AsNPC() : nullptr;
        // Serials of plain items end here too, since they give no NPC.
        if (!npc || npc->IsDetached()) continue;
        ServerNpc n;
        n.serial = s;
        n.templateNumber = npc->GetTemplateId();
        const Location at = npc->GetWorldLocation();
        n.x = at.x;
        n.y = at.y;
        n.loiters = npc->HasNpcFlags(kNpcLoiterMode);
        // Copied whether or not the NPC loiters, so the spot means something only when loiters is
        // set.
        n.spotX = npc->ai.loiterLoc.x;
        n.spotY = npc->ai.loiterLoc.y;
        n.leader = npc->GetLeader() ? npc->GetLeader()->GetSerial() : 0;
        n.dormant = npc->HasNpcFlags(kNpcDormant);
        // The target is told only in the attack state; a serial still in the field during another
        // state is not taken for a fight.
        n.target = npc->GetState() == kNpcAttackTarget ? npc->ai.targetSerial : 0;
        n.guarded = GetAreaServices().IsInJusticeRegion(at);
        n.keepsOut = NpcKeepsOutOfGuardedPlaces(npc);
        std::vector<std::string> cities;
        GetAreaServices().CollectRegionNames(at, "city", cities);
        n.inTown = !cities.empty();
        out.push_back(n);
    }
    return out;
}

namespace {

// Puts the mobile on standing ground at the tile. The height is settled before the removal, so
// when there is no ground the mobile stays in the world where it was.
bool Teleport(CMobile& m, int x, int y) {
    const int ground = g_worldMap.GetElevation(x, y);
    // The search is given a start two above the ground's elevation, so 12 for ground at 10.
    const int z = g_worldMap.FindGoodZ(Location(x, y, ground + 2), -128, 128, 16, 1, &m, 0);
    if (z == kNoZ) return false;
    m.RemoveFromWorld();
    m.PlaceInWorld(Location(x, y, z));
    return true;
}

}  // namespace

bool TeleportServerPlayer(const char* name, int x, int y) {
    CPlayer* p = GetPlayerRegistry().FindByName(name);
    return p && Teleport(*p, x, y);
}

bool MarkServerNpcKeepsOut(unsigned serial, bool keeps) {
    CItem* item = g_objectManager.FindBySerial(serial);
    CNPC* npc = item ? item->AsNPC() : nullptr;
    if (!npc) return false;
    if (keeps) {
        ObjVars::Set(npc->ScriptAttachments(), kKeepsOutOfGuardedPlacesVar, kTypeInt,
                     ScriptListValue::Int(1));
    } else {
        // Taking the mark away removes the variable itself instead of storing a 0 in it.
        ObjVars::Remove(npc->ScriptAttachments(), kKeepsOutOfGuardedPlacesVar);
    }
    return true;
}

bool LetServerNpcHunt(unsigned serial) {
    CItem* item = g_objectManager.FindBySerial(serial);
    CNPC* npc = item ? item->AsNPC() : nullptr;
    if (!npc) return false;
    npc->ClearNpcFlags(kNpcIgnoresMobiles);
    return true;
}

bool IsGuardedServerPlace(int x, int y) {
    return GetAreaServices().IsInJusticeRegion(Location(x, y, 0));
}

int MoveServerNpcs(int templateNumber, int x, int y) {
    int moved = 0;
    for (const ServerNpc& n : ServerNpcs()) {
        if (n.templateNumber != templateNumber) continue;
        CItem* item = g_objectManager.FindBySerial(n.serial);
        // The answer adds 0 or 1, so the offset grows only when an NPC was placed: after two moves
        // the next goes to x + 2, and one that found no ground leaves its tile to the one after
        // it.
        if (CNPC* npc = item ? item->AsNPC() : nullptr) moved += Teleport(*npc, x + moved, y);
    }
    return moved;
}

bool MoveServerNpc(unsigned serial, int x, int y, bool hold) {
    CItem* item = g_objectManager.FindBySerial(serial);
    CNPC* npc = item ? item->AsNPC() : nullptr;
    if (!npc || !Teleport(*npc, x, y)) return false;
    // Without hold the flag is left alone, so an NPC frozen earlier stays frozen after the move.
    if (hold) npc->SetMobFlag(kMobFrozen, true);
    return true;
}

bool StepServerNpc(unsigned serial, int direction) {
    CItem* item = g_objectManager.FindBySerial(serial);
    CNPC* npc = item ? item->AsNPC() : nullptr;
    if (!npc) return false;
    // A held NPC refuses to walk of its own accord; this step is the test's.
    const bool frozen = npc->IsFrozen();
    // The flag is lifted only around Walk and put back before the step is made, so a held NPC is
    // still held afterwards, whether the way was open or blocked. Walk also fills in the height
    // that MoveInDirection then steps to.
    npc->SetMobFlag(kMobFrozen, false);
    int z = 0;
    const bool open = npc->Walk(direction, &z) != 0;
    npc->SetMobFlag(kMobFrozen, frozen);
    return open && npc->MoveInDirection(direction, z) != 0;
}

bool SeasonServerPlayer(const char* name, int hits) {
    CPlayer* p = GetPlayerRegistry().FindByName(name);
    if (!p) return false;
    p->SetRealStat(kStatStrength, 100);
    p->SetRealStat(kStatDexterity, 100);
    // The maximum goes first, so that the current hits do not exceed it when they are set.
    p->SetMaxHits(hits);
    p->SetCurHits(hits);
    for (int skill : {kSkillFighting, kSkillWeaponSlashing, kSkillWeaponBashing,
                      kSkillWeaponPiercing, kSkillMelee, kSkillBattleDefense})
        p->SetSkill(skill, 1000);
    return true;
}

bool WoundServerPlayer(const char* name, int hits) {
    CPlayer* p = GetPlayerRegistry().FindByName(name);
    if (!p) return false;
    p->SetCurHits(hits);
    return true;
}

bool HideServerPlayer(const char* name, bool hidden) {
    CPlayer* p = GetPlayerRegistry().FindByName(name);
    if (!p) return false;
    p->SetHidden(hidden);
    return true;
}

bool ServerPlayerIsGhost(const char* name) {
    CPlayer* p = GetPlayerRegistry().FindByName(name);
    return p != nullptr && p->IsGhost();
}

int ServerWorldPulse() {
    return GetWorldPulse();
}

void SetServerSpawning(bool on, bool fast) {
    // Both switches are written on each call, so turning spawning on without naming fast also ends
    // fast spawning.
    g_resourceBankManager.spawningEnabled = on;
    g_resourceBankManager.fastSpawning = fast;
}

int DeleteServerNpcsIn(int x1, int y1, int x2, int y2) {
    int deleted = 0;
    for (const ServerNpc& n : ServerNpcs()) {
        // The corners must come in rising order: x from 10 to 12 takes 10, 11 and 12, while 12 to
        // 10 takes nothing.
        if (n.x < x1 || n.x > x2 || n.y < y1 || n.y > y2) continue;
        CItem* item = g_objectManager.FindBySerial(n.serial);
        // Deleting one object can take others with it, so a serial of the snapshot may be gone by
        // now; only deletions made here are counted.
        if (!item) continue;
        item->DeleteSelf();
        ++deleted;
    }
    return deleted;
}

bool KillServerPlayer(const char* name) {
    CPlayer* p = GetPlayerRegistry().FindByName(name);
    // A ghost is turned away first, so true means that this very call made the player one.
    if (!p || p->IsGhost()) return false;
    p->Kill(nullptr, 1);
    return p->IsGhost();
}

bool ResurrectServerPlayer(const char* name) {
    CPlayer* p = GetPlayerRegistry().FindByName(name);
    if (!p || !p->IsGhost()) return false;
    // Both the call's own answer and the state afterwards must agree before the player counts as
    // alive.
    return p->Resurrect(0) && !p->IsGhost();
}

bool IsServerPlayerFrozen(const char* name) {
    CPlayer* p = GetPlayerRegistry().FindByName(name);
    return p != nullptr && p->IsFrozen();
}
