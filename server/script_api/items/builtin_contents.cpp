// What an object holds and carries, the NPCs' behaviours and conversation fragments, a
// player's seance, and a call for the guards.
#include "script/language/script_value.h"
#include "script/runtime/script_list.h"
#include "server/rules/convo/convo_expansion.h"
#include "server/rules/guard.h"
#include "server/script_api/object_validators.h"
#include "server/script_api/world_builtins.h"
#include "server/world/items/container.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/mobiles/npc.h"
#include "server/world/objects/object_manager.h"
#include "server/world/packet_services.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"

namespace {

// Counted from the object's world location in SendToNearbyPlayers.
constexpr int kNearbyRadius = 18;
// The last layer listed, inclusive: layers 0-25 are 26 slots, so a vendor's stock (26-28) and the
// bank box (29) stay out of the equipment list.
constexpr int kLastEquipmentLayer = 25;
// The NPC flag word of an NPC whose behaviours are off, and its behaviour bits.
constexpr int kBehavioursOff = 0x1003F;
constexpr int kBehavioursOffTest = 0x8;
constexpr u32 kSeanceBit = 0x400;

// An object the serial names that lies in the world or in a container.
CItem* Placed(BuiltinCall& c, int arg) {
    // Serial 0 means no object and is never looked up. A detached object is refused as well, so
    // callers need only one null test.
    const u32 serial = static_cast<u32>(c.Int(arg));
    CItem* object = serial ? g_objectManager.FindBySerial(serial) : nullptr;
    return object && !object->IsDetached() ? object : nullptr;
}
// Reads argument 0 whatever the builtin, so each row that uses it must take the NPC first.
CNPC* PlacedNpc(BuiltinCall& c) {
    CItem* object = Placed(c, 0);
    return object ? object->AsNPC() : nullptr;
}

// Lists hold serials, not pointers. The cast keeps the bits: serial 0x80000001 is stored as
// -2147483647, and the cast to u32 in Placed turns it back.
void AppendSerial(CScriptList& list, const CItem* item) {
    list.Append(kTypeObject, ScriptListValue::Int(static_cast<s32>(item->GetSerial())));
}

void GetContents(BuiltinCall& c) {
    CScriptList& out = c.List(0);
    // Emptied before the object is checked, so a bad serial or a non-container leaves an empty
    // list rather than the previous entries.
    out.Clear();
    CItem* object = Placed(c, 1);
    CContainer* container = object ? object->AsContainer() : nullptr;
    if (!container) return;
    // Direct children only: a bag inside the container is listed, what lies in that bag is not.
    for (CItem* child = container->GetFirstChild(); child; child = child->GetNextSibling())
        AppendSerial(out, child);
}

void GetEquipment(BuiltinCall& c) {
    CScriptList& out = c.List(0);
    out.Clear();
    CItem* object = Placed(c, 1);
    CMobile* mobile = object ? object->AsMobile() : nullptr;
    if (!mobile) return;
    // In layer order, with empty layers skipped, so a position in the list does not tell the
    // layer.
    for (int layer = 0; layer <= kLastEquipmentLayer; ++layer)
        if (CItem* item = mobile->GetLayer(layer)) AppendSerial(out, item);
}

void CanHold(BuiltinCall& c) {
    CItem* container =
        ResolveObject(static_cast<u32>(c.Int(0)), nullptr, ScriptObjectKind::Container);
    CItem* object = ResolveObject(static_cast<u32>(c.Int(1)), nullptr);
    // Only asks, nothing moves. Both objects must resolve before the container is questioned;
    // otherwise the answer is 0.
    c.SetInt(container && object && container->AsContainer()->CanHold(object) ? 1 : 0);
}

void SendToNearbyPlayers(BuiltinCall& c) {
    CItem* object = ResolveObject(static_cast<u32>(c.Int(0)), "sendToNearbyPlayers");
    if (!object) return;
    std::vector<CPlayer*> players;
    CollectPlayersInRange(players, object->GetWorldLocation(), kNearbyRadius);
    for (CPlayer* p : players)
        GetPacketServices().SendObjectTo(p, object, c.Int(1) != 0);
}

void DisableBehaviors(BuiltinCall& c) {
    if (CNPC* npc = PlacedNpc(c)) {
        // Every flag goes first, so afterwards the word holds exactly kBehavioursOff: bits 0-5 and
        // bit 16.
        npc->ClearNpcFlags(~0);
        npc->SetNpcFlags(kBehavioursOff);
    }
}
void EnableBehaviors(BuiltinCall& c) {
    // Clears only the bits of the mask; other flags wiped by DisableBehaviors are not brought
    // back.
    if (CNPC* npc = PlacedNpc(c)) npc->ClearNpcFlags(kBehavioursOff);
}
void AreBehaviorsEnabled(BuiltinCall& c) {
    CNPC* npc = PlacedNpc(c);
    c.SetInt(npc && npc->HasNpcFlags(kBehavioursOffTest) ? 1 : 0);
}

void Seance(BuiltinCall& c) {
    CItem* p = ResolveObject(static_cast<u32>(c.Int(0)), "seance", ScriptObjectKind::Player);
    // Any nonzero argument sets the bit, zero clears it.
    if (p) p->AsPlayer()->SetFlag(kSeanceBit, c.Int(1) != 0);
}

// callGuards (offender, location, value): no victim.
void CallGuardsAt(BuiltinCall& c) {
    CItem* m = ResolveObject(static_cast<u32>(c.Int(0)), "callGuards", ScriptObjectKind::Mobile);
    // The place comes from the script and is not checked here against where the offender stands.
    if (m) CallGuards(m->AsMobile(), c.Loc(1), nullptr, c.Int(2));
}

void AddFragment(BuiltinCall& c) {
    if (CNPC* npc = PlacedNpc(c)) npc->AddFragment(c.Str(1).CText());
}
void RemoveFragment(BuiltinCall& c) {
    if (CNPC* npc = PlacedNpc(c)) npc->RemoveFragment(c.Str(1).CText());
}

// setConvoRet (text): what a convofunc handler answers, put into the NPC's reply in place of
// the bracketed word.
void SetConvoRet(BuiltinCall& c) {
    SetConvoResult(c.Str(0).CText());
}

// In a signature the first letter is the result (v for none), then comes one letter per argument,
// in the order the handler indexes them: "voci" returns nothing and takes an object (0), a
// location (1) and an int (2). Names that differ only in spelling share one handler.
constexpr BuiltinBinding kBindings[] = {
    {"getcontents", "vlo", GetContents},
    {"getContents", "vlo", GetContents},
    {"getequipment", "vlo", GetEquipment},
    {"getEquipment", "vlo", GetEquipment},
    {"canHold", "ioo", CanHold},
    {"sendToNearbyPlayers", "voi", SendToNearbyPlayers},
    {"disableBehaviors", "vo", DisableBehaviors},
    {"enableBehaviors", "vo", EnableBehaviors},
    {"areBehaviorsEnabled", "io", AreBehaviorsEnabled},
    {"seance", "voi", Seance},
    {"callGuards", "voci", CallGuardsAt},
    {"addfrag", "vos", AddFragment},
    {"addFrag", "vos", AddFragment},
    {"addfragment", "vos", AddFragment},
    {"addFragment", "vos", AddFragment},
    {"removefragment", "vos", RemoveFragment},
    {"removeFragment", "vos", RemoveFragment},
    {"setConvoRet", "vs", SetConvoRet},
};

}  // namespace

std::span<const BuiltinBinding> ContentsBuiltins() {
    // The span points at the constexpr table, which has static storage, so it stays valid after
    // the return.
    return kBindings;
}
