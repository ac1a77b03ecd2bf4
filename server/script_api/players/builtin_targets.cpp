// Target cursors and menus. A player user gets the cursor or menu packet and answers later
// through its client (the answer's trigger goes to the owner whose serial the packet carried);
// an NPC user answers at once from its object variables targetObj, targetType and targetLoc.
#include <string>
#include <vector>

#include "core/packet_writer.h"
#include "script/language/script_value.h"
#include "script/language/trigger_table.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_list.h"
#include "script/runtime/triggers.h"
#include "server/net/packets/text_packets.h"
#include "server/net/senders/packet_senders.h"
#include "server/script_api/script_caller.h"
#include "server/script_api/world_builtins.h"
#include "server/world/mobiles/npc.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"

namespace {

constexpr int kObjectCursor = 0;
constexpr int kLocationCursor = 1;
// The menu's entry count travels in one byte.
constexpr size_t kMostMenuEntries = 255;
// What fits the 8,208 bytes of the object-list cursor: whole previews of five values.
constexpr size_t kObjectListValues = 819 * 5;

// The user of a cursor: resolves and is in the world (no diagnostic).
CItem* User(BuiltinCall& c) {
    const u32 serial = static_cast<u32>(c.Int(0));
    CItem* user = serial ? g_objectManager.FindBySerial(serial) : nullptr;
    return user && !user->IsDetached() ? user : nullptr;
}

// An NPC's answer at once: targetobj with its targetObj, else targetloc with its targetLoc
// and targetType; then the self check.
void NpcAnswers(CItem* npc) {
    const CObjAttachments* vars = npc->ScriptAttachments();
    u32 target = 0;
    ObjVars::GetObject(vars, "targetObj", target);
    const u32 self = RunningObjectSerial();
    ScriptTriggerArgs args;
    if (target) {
        args.params = {TriggerValue::Obj(npc->GetSerial()), TriggerValue::Obj(target)};
        sendTrigger(npc, kTriggerTargetObj, args);
    } else {
        s32 type = 0;
        Location at;
        ObjVars::GetInt(vars, "targetType", type);
        ObjVars::GetLocation(vars, "targetLoc", at);
        args.params = {TriggerValue::Obj(npc->GetSerial()), TriggerValue::Loc(at),
                       TriggerValue::Int(type)};
        sendTrigger(npc, kTriggerTargetLoc, args);
    }
    CallerSurvived(self);
}

// The cursor of a player user (its waiting server-side target handler cleared; the cursor
// is what the player's next answer answers), or the NPC user's answer. A placement cursor
// previews a structure, which the answer's place then stands on wherever the client says.
enum class CursorUse : u8 { kTarget, kPlacement };
template <typename Send>
void Target(BuiltinCall& c, CursorUse use, Send send) {
    CItem* user = User(c);
    if (!user) return;
    if (CPlayer* player = user->AsPlayer()) {
        player->SetTargetCallback(nullptr);
        u8 buffer[kMaxObjectListTargetLength];
        PacketWriter w(buffer, sizeof buffer);
        const u32 owner = static_cast<u32>(c.Int(1));
        send(w, owner);
        player->SetOpenCursor(owner, use == CursorUse::kPlacement);
        SendPacketToPlayer(player, w);
    } else if (user->IsNPC()) {
        NpcAnswers(user);
    }
}

void SuperTargetObj(BuiltinCall& c) {
    Target(c, CursorUse::kTarget, [&](PacketWriter& w, u32 owner) {
        BuildTargetCursorPacket(w, kObjectCursor, owner, c.argCount > 2 ? c.Int(2) : 0);
    });
}
void SuperTargetLoc(BuiltinCall& c) {
    Target(c, CursorUse::kTarget, [&](PacketWriter& w, u32 owner) {
        BuildTargetCursorPacket(w, kLocationCursor, owner, c.argCount > 2 ? c.Int(2) : 0);
    });
}
void TargetLocMulti(BuiltinCall& c) {
    Target(c, CursorUse::kPlacement, [&](PacketWriter& w, u32 owner) {
        const int values[4] = {c.Int(2), c.Int(3), c.Int(4), c.Int(5)};
        BuildMultiTargetPacket(w, owner, values);
    });
}
void TargetLocObjList(BuiltinCall& c) {
    Target(c, CursorUse::kPlacement, [&](PacketWriter& w, u32 owner) {
        std::vector<int> values;
        const CScriptList& list = c.List(5);
        for (const CScriptListNode* n = list.Head(); n && values.size() < kObjectListValues;
             n = list.Next(n))
            values.push_back(n->tag == kTypeInt || n->tag == kTypeObject ? n->value.i : 0);
        values.resize(values.size() / 5 * 5);
        BuildObjectListTargetPacket(w, owner, c.Int(2), c.Int(3), c.Int(4), values);
    });
}

// The menu's player: one the registry knows, else the thread ends.
CPlayer* MenuPlayer(BuiltinCall& c) {
    CPlayer* p = GetPlayerRegistry().FindBySerial(static_cast<u32>(c.Int(0)));
    if (!p) c.host.Stop("a menu for " + std::to_string(c.Int(0)) + ", who is no player");
    return p;
}

// Menu entries: a graphic (int), with hues a hue (int), then an optional name (string). An
// entry of another form or an empty list ends the thread; at most 255 are sent.
bool ReadEntries(const CScriptList& list, bool withHue, std::vector<MenuEntry>& out) {
    CScriptListNode* n = list.Head();
    if (!n) return false;
    while (n) {
        if (n->tag != kTypeInt) return false;
        MenuEntry e;
        e.graphic = static_cast<u16>(n->value.i);
        n = list.Next(n);
        if (withHue) {
            if (!n || n->tag != kTypeInt) return false;
            e.hue = static_cast<u16>(n->value.i);
            n = list.Next(n);
        }
        if (n && n->tag == kTypeString) {
            e.text = n->value.s->CText();
            n = list.Next(n);
        }
        if (out.size() < kMostMenuEntries) out.push_back(e);
    }
    return true;
}

void Menu(BuiltinCall& c, bool withHue) {
    CPlayer* player = MenuPlayer(c);
    if (!player) return;
    std::vector<MenuEntry> entries;
    if (!ReadEntries(c.List(4), withHue, entries)) {
        c.host.Stop("a menu whose entry list is empty or of the wrong form");
        return;
    }
    u8 buffer[kMaxMenuLength];
    PacketWriter w(buffer, sizeof buffer);
    BuildMenuPacket(w, static_cast<u32>(c.Int(1)), c.Int(2), c.Str(3).CText(), entries);
    SendPacketToPlayer(player, w);
}
void SelectType(BuiltinCall& c) {
    Menu(c, false);
}
void SelectTypeAndHue(BuiltinCall& c) {
    Menu(c, true);
}
void SelectHue(BuiltinCall& c) {
    CPlayer* player = MenuPlayer(c);
    if (!player) return;
    u8 buffer[kHuePickerLength];
    PacketWriter w(buffer, sizeof buffer);
    BuildHuePickerPacket(w, static_cast<u32>(c.Int(1)), c.Int(2), c.Int(3));
    SendPacketToPlayer(player, w);
}

constexpr BuiltinBinding kBindings[] = {
    {"targetobj", "voo", SuperTargetObj},
    {"targetObj", "voo", SuperTargetObj},
    {"supertargetobj", "vooi", SuperTargetObj},
    {"superTargetObj", "vooi", SuperTargetObj},
    {"targetloc", "voo", SuperTargetLoc},
    {"targetLoc", "voo", SuperTargetLoc},
    {"supertargetloc", "vooii", SuperTargetLoc},
    {"superTargetLoc", "vooii", SuperTargetLoc},
    {"targetlocmulti", "vooiiii", TargetLocMulti},
    {"targetLocMulti", "vooiiii", TargetLocMulti},
    {"targetLocObjList", "vooiiil", TargetLocObjList},
    {"selectType", "vooisl", SelectType},
    {"selectTypeAndHue", "vooisl", SelectTypeAndHue},
    {"selectHue", "vooii", SelectHue},
};

}  // namespace

std::span<const BuiltinBinding> TargetBuiltins() {
    return kBindings;
}
