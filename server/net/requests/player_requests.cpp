/*
 * Decodes a playing client's small requests and sends the answers they call for. Each handler
 * reads its fields first, then looks up the object named and passes the action to the player, the
 * world services or a trigger. Status requests fan out from one handler into the senders here,
 * which send resource data as one packet per record. Use, resync and target answers call code
 * after which an object may be gone, so they keep serials and test or look up again before going
 * on.
 */
#include "server/net/requests/player_requests.h"

#include <vector>

#include "core/log_sink.h"
#include "core/packet_reader.h"
#include "core/packet_writer.h"
#include "core/tile_data_record.h"
#include "script/runtime/trigger_services.h"
#include "server/net/object_checks.h"
#include "server/net/packets/data_packets.h"
#include "server/net/packets/effect_packets.h"
#include "server/net/packets/object_packets.h"
#include "server/net/packets/world_packet_values.h"
#include "server/net/protocol_world_services.h"
#include "server/net/senders/packet_senders.h"
#include "server/net/senders/player_senders.h"
#include "server/net/staff_desk.h"
#include "server/world/map/map_queries.h"
#include "server/world/map/sector_grid.h"
#include "server/world/mobiles/skill_table.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_type.h"

// The list holds effective values and is built in a buffer sized for the longest skill packet.
void SendAllSkills(CPlayer& player) {
    const std::vector<int> values = EffectiveSkillValues(player);
    std::vector<u8> buffer(kMaxSkillPacketLength);
    PacketWriter w(buffer.data(), buffer.size());
    BuildSkillListPacket(w, 0, values);
    SendPacketToPlayer(&player, w);
}

void SendSkillValue(CPlayer& player, int skill) {
    // Both ends are checked because the number may come from a client's unsigned field: 0xFFFFFFFF
    // arrives here as -1. The count itself is already outside, so a table of 50 skills ends at
    // number 49.
    if (skill < 0 || skill >= g_skillTable.GetCount()) return;
    const int value = player.GetEffectiveSkill(skill, 0);
    BuildAndSendToPlayer<kSkillUpdateLength>(
        player, [&](PacketWriter& w) { BuildSkillUpdatePacket(w, skill, value); });
}

namespace {

// Copies a list node into the plain fields the packet builders take, so both resource senders fill
// them alike. The node's `type` travels as `key`.
ResourceEntryFields FieldsOf(const ResourceEntry& e) {
    ResourceEntryFields f;
    for (int i = 0; i < 3; ++i)
        f.amounts[i] = e.amounts[i];
    f.kind = e.kind;
    f.key = e.type;
    return f;
}

}  // namespace

void SendGraphicResources(CPlayer& player, int graphic) {
    // Index 0 with no fields makes the header record, which is why the entries below must start at
    // 1.
    BuildAndSendToPlayer<kGraphicResourceHeaderLength>(
        player, [&](PacketWriter& w) { BuildGraphicResourcePacket(w, graphic, 0, nullptr); });
    const CCountedObject* prototype = g_objectManager.GetResourcePrototype(graphic);
    int index = 0;
    // A missing prototype and an empty list both start the loop at null, so either way only the
    // header goes out.
    for (const ResourceEntry* e = prototype ? prototype->GetResources() : nullptr; e;
         e = e->next) {
        const ResourceEntryFields fields = FieldsOf(*e);
        ++index;
        BuildAndSendToPlayer<kGraphicResourceEntryLength>(player, [&](PacketWriter& w) {
            BuildGraphicResourcePacket(w, graphic, index, &fields);
        });
    }
}

void SendResourceTypes(CPlayer& player) {
    const CResourceTypeTable& types = GetResourceTypes();
    for (int number = 0; number < kResourceTypeSlots; ++number) {
        const CResourceType* type = types.GetByNumber(number);
        // Numbers may have gaps; an empty slot is skipped and the client gets no record for it.
        if (!type) continue;
        ResourceTypeFields fields;
        fields.number = type->GetNumber();
        fields.internalName = type->GetInternalName();
        fields.foodName = type->GetFoodName();
        fields.shelterName = type->GetShelterName();
        fields.desireName = type->GetDesireName();
        fields.productionName = type->GetProductionName();
        // The casts keep the bit pattern, so a value of -1 is sent as 0xFFFFFFFF.
        fields.first = static_cast<u32>(type->GetValue1());
        fields.second = static_cast<u32>(type->GetValue2());
        BuildAndSendToPlayer<kResourceTypeLength>(
            player, [&](PacketWriter& w) { BuildResourceTypePacket(w, &fields); });
    }
}

// The list is walked twice because the last record is flagged by comparing its index with the
// total. Three entries go out as 1, 2 and 3 with the flag on 3; an empty list sends nothing, as
// there is no header record here.
void SendResourceEntries(CPlayer& player, const CItem& object) {
    int count = 0;
    for (const ResourceEntry* e = object.GetResources(); e; e = e->next)
        ++count;
    int index = 0;
    for (const ResourceEntry* e = object.GetResources(); e; e = e->next) {
        const ResourceEntryFields fields = FieldsOf(*e);
        ++index;
        BuildAndSendToPlayer<kResourceEntryLength>(player, [&](PacketWriter& w) {
            BuildResourceEntryPacket(w, object.GetSerial(), index == count, index, fields);
        });
    }
}

namespace {

void SendStatusOf(CPlayer& player, u32 serial) {
    // The watch is requested before the lookup, so this call is made even when the serial names
    // nothing near or no mobile. A player does not watch itself.
    if (serial != player.GetSerial()) player.WatchStatusOf(serial);
    CItem* found = g_objectManager.FindNear(player, serial, kRequestRadius);
    CMobile* mobile = found ? found->AsMobile() : nullptr;
    if (!mobile) return;
    // The detailed form goes to a player asking about itself and to one in editing mode; others
    // get the short form.
    SendMobileStatus(*mobile, player, player.IsEditing() || mobile == &player);
}

}  // namespace

void SendMobileStatus(CMobile& mobile, CPlayer& viewer, bool full) {
    if (g_objectManager.IsOn(ObjectSwitch::kLoading)) return;
    // The values are worked out for this pair of mobile and viewer, so each viewer needs its own
    // call.
    const MobileStatusValues values = StatusValuesOf(mobile, viewer);
    BuildAndSendToPlayer<kMaxStatusLength>(
        viewer, [&](PacketWriter& w) { BuildStatusPacket(w, mobile, full, values); });
}

void HandleWalkRequest(CPlayer& player, PacketReader& packet) {
    u8 direction = 0;
    u8 sequence = 0;
    if (!packet.ReadByte(direction) || !packet.ReadByte(sequence)) return;
    player.WalkRequest(direction, sequence);
}

// A request of 0 short-circuits the test, so leaving god mode does not involve the staff desk. A
// refused request takes the same branch and also ends editing.
void HandleGodModeRequest(CPlayer& player, PacketReader& packet) {
    u8 request = 0;
    if (!packet.ReadByte(request)) return;
    // The staff desk decides who holds the right (and logs a refusal); the answer always goes.
    if (request != 0 && GetStaffDesk().AdmitGodMode(player)) {
        player.SetEditing();
    } else {
        player.ClearEditing();
    }
    // The state is read back after the change, so a refused client is told that the mode is off.
    BuildAndSendToPlayer<kGodModeLength>(
        player, [&](PacketWriter& w) { BuildGodModePacket(w, player.IsEditing()); });
}

void HandleAttackRequest(CPlayer& player, PacketReader& packet) {
    u32 serial = 0;
    if (!packet.ReadLong(serial)) return;
    if (player.IsGhost()) return;
    // An object that is out of range or is no mobile leaves `target` null, and the request ends
    // without an answer.
    CItem* found = g_objectManager.FindNear(player, serial, kRequestRadius);
    CMobile* target = found ? found->AsMobile() : nullptr;
    if (target) GetProtocolWorldServices().StartAttack(player, *target, 1);
}

void HandleUseRequest(CPlayer& player, PacketReader& packet) {
    u32 word = 0;
    if (!packet.ReadLong(word)) return;
    // Bit 31 is a flag the use routine takes; the other bits are the serial.
    const int flag = (word >> 31) & 1;
    // A word of 0x80001234 gives flag 1 and serial 0x1234. The mask must come before the lookup,
    // or a flagged request would search for the wrong serial.
    u32 serial = word & 0x7FFFFFFF;
    CItem* object = g_objectManager.FindNear(player, serial, kReachTiles);
    if (!object) return;
    CheckReach(player, serial, true);
    // The object was found before the reach check, so its pointer is tested again before use. A
    // serial that is 0 by now ends the request too.
    if (serial == 0 || !IsObjectAlive(serial, object)) return;
    player.UseObjectRequest(object, flag);
}

void HandleLookAt(CPlayer& player, PacketReader& packet) {
    u32 serial = 0;
    if (!packet.ReadLong(serial)) return;
    player.LookAtObject(serial);
}

void HandleResyncRequest(CPlayer& player, PacketReader& packet) {
    u8 ignored = 0;
    // Both bytes go into the same variable because they are only consumed; a packet without them
    // does nothing.
    if (!packet.ReadByte(ignored) || !packet.ReadByte(ignored)) return;
    // The serial is copied first because the player may be gone once its surroundings are sent,
    // and could not then be asked for it.
    const u32 serial = player.GetSerial();
    player.SendSurroundings();
    if (!IsObjectAlive(serial, &player)) return;
    BuildAndSendToPlayer<kPlayerUpdateLength>(player, [&](PacketWriter& w) {
        BuildPlayerUpdatePacket(w, player, GetProtocolWorldServices().Facing(player));
    });
}

void HandleDeathChoice(CPlayer& player, PacketReader& packet) {
    u8 choice = 0;
    if (!packet.ReadByte(choice)) return;
    // Only the death screen's own answer counts: a walking ghost has chosen already.
    if (!player.IsGhost() || !player.IsFrozen()) return;
    // The ghost is released for either choice. Once it is no longer frozen, a repeated answer
    // stops at the test above.
    player.UnfreezeGhost();
    if (choice == 1) player.ResurrectFromMenu();  // any other choice: a walking ghost
}

void HandleStatusRequest(CPlayer& player, PacketReader& packet) {
    u32 marker = 0;
    u8 type = 0;
    u32 serial = 0;
    if (!packet.ReadLong(marker) || !packet.ReadByte(type) || !packet.ReadLong(serial)) return;
    if (marker != kStatusRequestMarker) return;
    // The third field changes meaning with the type: a serial for a mobile or an object's entries,
    // a skill number, or a graphic. The skill list and the resource types ignore it.
    switch (type) {
        case kStatusMobile:
            SendStatusOf(player, serial);
            break;
        case kStatusAllSkills:
            SendAllSkills(player);
            break;
        case kStatusOneSkill:
            // A number past the table (or past an int, read as negative) sends nothing.
            SendSkillValue(player, static_cast<int>(serial));
            break;
        // Only the low 16 bits are the graphic, so 0x00010EED asks for 0x0EED. The bound is tested
        // on that masked value.
        case kStatusGraphicResources:
            // Only an item graphic names a resource prototype.
            if (player.HasGodRights() && (serial & 0xFFFF) < kTileCount)
                SendGraphicResources(player, static_cast<int>(serial & 0xFFFF));
            break;
        case kStatusResourceTypes:
            if (player.HasGodRights()) SendResourceTypes(player);
            break;
        case kStatusResourceEntries:
            if (!player.HasGodRights()) break;
            if (const CItem* object = g_objectManager.FindNear(player, serial, kRequestRadius))
                SendResourceEntries(player, *object);
            break;
        default:
            break;
    }
}

// Settles the open cursor and the target's reach first, then runs the player's callback, then the
// requester's triggers. The cursor is taken before any of these run.
void HandleTargetResponse(CPlayer& player, PacketReader& packet) {
    u8 cursorType = 0;
    u32 requesterSerial = 0;
    u8 ignored = 0;
    u32 targetSent = 0;
    u16 x = 0;
    u16 y = 0;
    u16 z = 0;
    u16 graphic = 0;
    if (!packet.ReadByte(cursorType) || !packet.ReadLong(requesterSerial) ||
        !packet.ReadByte(ignored) || !packet.ReadLong(targetSent) || !packet.ReadShort(x) ||
        !packet.ReadShort(y) || !packet.ReadShort(z) || !packet.ReadShort(graphic)) {
        return;
    }
    const u32 playerSerial = player.GetSerial();
    // The answer closes the cursor it answers. Only the cursor the player was shown is
    // answered: an answer naming any other object would fire that object's target triggers
    // with a place of the client's choosing.
    const CPlayer::OpenCursor cursor = player.TakeOpenCursor();
    // The test for 0 keeps an answer that names no requester from matching a cursor whose owner is
    // 0.
    const bool answersCursor = requesterSerial != 0 && requesterSerial == cursor.owner;
    // The serial as sent is kept beside the one put through the reach check, because the two
    // object triggers below differ in which they receive.
    u32 target = targetSent;
    CheckReach(player, requesterSerial, false);
    CheckReach(player, target, false);
    // The field is read unsigned but holds a signed height: 0xFFFB becomes -5.
    int tz = static_cast<s16>(z);
    // A structure stands where the client's preview showed it: on the spot's standing
    // height, whatever z the answer carries (a z of the client's choosing would bury it in
    // the ground or float it over a roof, past the check of what is in the way).
    if (answersCursor && cursor.placement && g_sectorGrid.Contains(x, y))
        tz = g_worldMap.StandingHeightAt(x, y);

    // The callback gets the answer first and needs no requester; the triggers below also need the
    // matching cursor.
    if (PlayerTargetCallback callback = player.GetTargetCallback()) {
        callback(player, cursorType, target, x, y, tz);
        // The callback may have removed the player, so its saved serial decides whether to go on.
        if (!IsObjectAlive(playerSerial, &player)) return;
    }
    if (requesterSerial == 0 || !answersCursor) return;
    CItem* requester = g_objectManager.FindBySerial(requesterSerial);
    if (!requester) return;

    TriggerServices& triggers = GetTriggerServices();
    TriggerArgs args;
    args.serial = playerSerial;
    // Cursor type 0 passes through two object triggers before the location trigger; other types go
    // straight to the location.
    if (cursorType == 0) {
        args.other = targetSent;
        // A result of 0 ends the chain, so neither the second object trigger nor the location
        // trigger runs.
        if (triggers.SendTrigger(requester, kTriggerOorTargetObj, args) == 0) return;
        // A script may delete the requester, so the pointer is fetched again by serial after each
        // object trigger.
        requester = g_objectManager.FindBySerial(requesterSerial);
        if (!requester) return;
        args.other = target;
        if (triggers.SendTrigger(requester, kTriggerTargetObj, args) == 0) return;
        requester = g_objectManager.FindBySerial(requesterSerial);
        if (!requester) return;
    }
    // Fresh arguments keep the object triggers' `other` out of the location trigger.
    TriggerArgs place;
    place.serial = playerSerial;
    place.a = Location(x, y, tz);
    place.value = graphic;
    triggers.SendTrigger(requester, kTriggerTargetLoc, place);
}

void HandleWarModeRequest(CPlayer& player, PacketReader& packet) {
    u8 bytes[CPlayer::kWarModeByteCount] = {};
    // All the bytes are read before the mode is set, so a short packet changes nothing.
    for (u8& b : bytes) {
        if (!packet.ReadByte(b)) return;
    }
    player.SetWarModeFull(bytes[0], bytes[1], bytes[2], bytes[3]);
}

void HandleKeepAlive(CPlayer&, PacketReader& packet) {
    u8 ignored = 0;
    // The byte is only consumed, and nothing depends on whether the read succeeds.
    packet.ReadByte(ignored);
}
