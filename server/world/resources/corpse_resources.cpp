/*
 * Handles what a death leaves behind: it strips the dead object's resource entries, finds a corpse
 * by serial, and sends the death triggers to the corpse and to objects nearby. TakenResources owns
 * the stripped entries until they are given back or freed.
 */
#include "server/world/resources/corpse_resources.h"

#include "script/language/trigger_table.h"
#include "script/runtime/trigger_services.h"
#include "script/runtime/triggers.h"
#include "server/world/items/container.h"
#include "server/world/objects/object_manager.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/world_script_link.h"

TakenResources::TakenResources(CCountedObject& dead, const Share& share) {
    // The loop ends because each pass unlinks the entry it got. Every entry is taken, but only
    // held ones with a nonzero type are shared.
    while (ResourceEntry* e = dead.GetResources()) {
        entries_.push_back(dead.UnlinkResource(e));
        if (e->kind == kResourceHeld && e->type != 0) share(*e);
    }
}

TakenResources::~TakenResources() {
    for (ResourceEntry* e : entries_)
        FreeResourceEntry(e);
}

void TakenResources::GiveBack(CCountedObject& dead) {
    // Last taken goes back first: A, B, C return as C, B, A.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        dead.InsertResource(*it);
    // The dead object holds the entries again; without this the destructor would free them too.
    entries_.clear();
}

CCorpse* FindCorpse(u32 serial) {
    CItem* found = serial ? g_objectManager.FindBySerial(serial) : nullptr;
    // The corpse check must precede the cast.
    return found && found->IsCorpse() ? static_cast<CCorpse*>(found) : nullptr;
}

void SendCorpseDeathTrigger(CCorpse* corpse, u32 killerSerial, u32 deadSerial) {
    if (!corpse) return;
    TriggerArgs args;
    args.serial = killerSerial;
    args.other = deadSerial;
    GetTriggerServices().SendTrigger(corpse, kTriggerDeath, args);
}

void SendSawDeathTriggers(const Location& where, u32 killerSerial, u32 deadSerial,
                          u32 corpseSerial) {
    // The range (exclusive) in which objects see a death.
    constexpr int kSawDeathRange = 8;
    ScriptTriggerArgs args;
    args.params = {TriggerValue::Obj(killerSerial), TriggerValue::Obj(deadSerial),
                   TriggerValue::Obj(corpseSerial)};
    SendTriggerInRange(where, kSawDeathRange, kTriggerSawDeath, args);
}
