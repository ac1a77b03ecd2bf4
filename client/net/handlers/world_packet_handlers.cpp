/*
 * Applies the server's view of the world to the client's objects: it makes, moves, dresses, kills
 * and deletes them, and keeps the player's flags, war mode and targets. Handlers find objects by
 * serial in the shared client world and reach gumps, music and the status display through the
 * world hooks. The player is treated apart, since general object updates must not move him; his
 * place comes from the 0x20 handler. An object that stands in a map cell is taken out before its
 * place, flags or clothes change and put back afterwards.
 */
#include "client/net/handlers/world_packet_handlers.h"

#include "client/data/logs/window_trace.h"
#include "client/net/link/client_link.h"
#include "client/net/server_packet_dispatcher.h"
#include "client/world/map/client_map.h"
#include "client/world/objects/client_world.h"
#include "core/packet_reader.h"

namespace {

// Layers a mobile has slots for; an item claiming another layer is not equipped.
constexpr int kCorpseLayers = 26;
// Bounds the entry loop of 0x89 even when no zero layer ends the list.
constexpr int kCorpseEntryLimit = 40;

// A new item made for a worn-item entry (0x78 and 0x2E).
CClientItem* NewWornItem(u32 serial, int graphic, int increment) {
    // The graphic alone decides the class of the new object, because a worn container needs the
    // container type to hold contents.
    if (IsContainerGraphic(graphic)) return new CClientContainer(serial, graphic, increment, true);
    return CClientItem::Allocate(serial, graphic, increment);
}

// Taking the player's flags from 0x77 and 0x78.
void TakePlayerFlags(CClientPlayer& player, u8 flags) {
    // The old flags are kept first because setting the new ones overwrites them, and the status
    // display is refreshed only on a real change. The player leaves his cell with the old flags
    // and returns with the new; one who stands in no cell is not placed in one.
    const u8 old = player.statusFlags;
    if (player.inCell) {
        player.RemoveFromCell();
        player.SetStatusFlags(flags);
        player.PlaceInCell();
    } else {
        player.SetStatusFlags(flags);
    }
    if (old != flags) TheWorldHooks().RefreshPlayerStatus();
}

// The leading fields of 0x77 and 0x78.
struct MobileFields {
    u32 serial = 0;
    u16 body = 0, x = 0, y = 0, hue = 0;
    u8 z = 0, dir = 0, flags = 0, noto = 0;

    // The reads follow the order of the packet, not that of the fields above, and one result
    // covers them all.
    bool Read(PacketReader& r) {
        r.ReadLong(serial);
        r.ReadShort(body);
        r.ReadShort(x);
        r.ReadShort(y);
        r.ReadByte(z);
        r.ReadByte(dir);
        r.ReadShort(hue);
        r.ReadByte(flags);
        r.ReadByte(noto);
        return r.Ok();
    }
    // The two zeros stand where 0x1A passes the graphic increment and the amount, which these
    // packets do not carry. The height is a signed byte, so 0xFB means -5.
    void Update() const {
        TheClientWorld().UpdateObject(serial, body, 0, 0, x, y, s8(z), dir, hue, flags);
        window_trace::MobileAt(serial, body, x, y);
    }
};

u32 PlayerSerial() {
    return TheClientWorld().playerSerial;
}

// Whether a worn-item entry may take `existing`, the object already known by the entry's
// serial: never the player, the mobile being dressed or anything holding it, since taking
// one frees or detaches an object the handler goes on to use.
bool MayWear(const CClientObject* existing, const CClientMobile& mobile) {
    if (!existing) return true;
    if (existing->IsPlayer()) return false;
    const CClientObject* link = &mobile;
    // Walks from the mobile up through its holders. The holder is read only from server objects,
    // so the walk stops at the first object of another kind, and the 64 steps end it even if
    // holders form a ring.
    for (int guard = 0; link && guard < 64; ++guard) {
        if (link == existing) return false;
        if (!link->IsServerObject()) break;
        link = static_cast<const CClientItem*>(link)->holder;
    }
    return true;
}

}  // namespace

// Making the handlers also clears the attack and swing targets in the shared world, so serials
// from an earlier set of handlers do not linger.
WorldPacketHandlers::WorldPacketHandlers(ClientLink& link) : link_(link) {
    TheClientWorld().attackTarget = 0;
    TheClientWorld().lastSwingTarget = 0;
}

void WorldPacketHandlers::Install(ServerPacketDispatcher& d) {
    static const HandlerRow<WorldPacketHandlers> kRows[] = {
        {0x1A, &WorldPacketHandlers::OnObjectInfo},
        {0x1D, &WorldPacketHandlers::OnDeleteObject},
        {0x20, &WorldPacketHandlers::OnPlayerUpdate},
        {0x77, &WorldPacketHandlers::OnMobileUpdate},
        {0x78, &WorldPacketHandlers::OnMobileIncoming},
        {0x2E, &WorldPacketHandlers::OnWornItem},
        {0x89, &WorldPacketHandlers::OnCorpseEquipment},
        {0xAF, &WorldPacketHandlers::OnMobileDeath},
        {0x2C, &WorldPacketHandlers::OnDeathStatus},
        {0x72, &WorldPacketHandlers::OnWarMode},
        {0xAA, &WorldPacketHandlers::OnAttackTarget},
        {0x2F, &WorldPacketHandlers::OnSwing},
        {0x30, &WorldPacketHandlers::OnPacket30},
        {0x31, &WorldPacketHandlers::OnPacket31},
    };
    InstallHandlerRows(d, *this, kRows);
}

// Spare high bits announce the optional fields. Serial 0xC0001234 means item 0x40001234 with an
// amount following, and y 0xC064 means y 100 with both hue and flags. Each bit must be masked off
// before the value is used, and a field that is not announced keeps its default, such as amount 1.
void WorldPacketHandlers::OnObjectInfo(const u8* packet, size_t length) {
    PacketReader r(packet, length, 3);
    u32 serial = 0;
    u16 graphic = 0, amount = 1, x = 0, y = 0, hue = 0;
    u8 increment = 0, dir = 0, z = 0, flags = 0;
    r.ReadLong(serial);
    const bool hasAmount = (serial & 0x80000000u) != 0;
    serial &= 0x7FFFFFFFu;
    r.ReadShort(graphic);
    const bool hasIncrement = (graphic & 0x8000) != 0;
    graphic &= 0x7FFF;
    if (hasIncrement) r.ReadByte(increment);
    if (hasAmount) r.ReadShort(amount);
    r.ReadShort(x);
    const bool hasDir = (x & 0x8000) != 0;
    x &= 0x7FFF;
    r.ReadShort(y);
    const bool hasHue = (y & 0x8000) != 0, hasFlags = (y & 0x4000) != 0;
    y &= 0x3FFF;
    // The direction is announced by x but comes after y, so it can only be read once both
    // coordinates are in.
    if (hasDir) r.ReadByte(dir);
    r.ReadByte(z);
    if (hasHue) r.ReadShort(hue);
    if (hasFlags) r.ReadByte(flags);
    if (!r.Ok()) return link_.RefusePacket(r);
    if (serial == PlayerSerial()) return;
    TheClientWorld().UpdateObject(serial, graphic, s8(increment), amount, x, y, s8(z), dir, hue,
                                  flags);
}

void WorldPacketHandlers::OnDeleteObject(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    u32 serial = 0;
    r.ReadLong(serial);
    if (!r.Ok()) return link_.RefusePacket(r);
    CClientWorld& world = TheClientWorld();
    CClientObject* o = world.FindBySerial(serial);
    if (!o || o->IsPlayer()) return;
    // A mobile still waiting among the dying ones is left alone here, so that this packet does not
    // remove it early. The lookup uses its serial with the top bit set.
    if (o->IsMobile() && TheDyingMobiles().IsPending(0, serial | 0x80000000u)) return;
    CClientPlayer* player = ThePlayer();
    // Layer slot 0 of the player holds the object being dragged, so deleting that object also ends
    // the drag. This and the saving of its barks must happen while the object still exists.
    if (player && player->layers[0] == o) world.dragging = 0;
    world.SaveBarks(*o);
    o->Destroy();
}

// Puts the player where the server says he is. The packet is only accepted for the player's own
// serial and with a player object present; otherwise a message is shown and nothing changes.
void WorldPacketHandlers::OnPlayerUpdate(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    u32 serial = 0;
    u16 body = 0, hue = 0, x = 0, y = 0, map = 0;
    u8 unused = 0, flags = 0, dir = 0, z = 0;
    r.ReadLong(serial);
    r.ReadShort(body);
    r.ReadByte(unused);
    r.ReadShort(hue);
    r.ReadByte(flags);
    r.ReadShort(x);
    r.ReadShort(y);
    r.ReadShort(map);
    r.ReadByte(dir);
    r.ReadByte(z);
    if (!r.Ok()) return link_.RefusePacket(r);
    WorldHooks& hooks = TheWorldHooks();
    CClientPlayer* player = ThePlayer();
    if (serial != PlayerSerial() || !player) {
        hooks.ShowMessage("Z change received for non-player object", "Error");
        return;
    }
    hooks.DeleteBankBoxGump();
    TheClientMap().Recenter(x, y, s8(z), map);
    // The player must leave his cell before his location is overwritten, and return only after the
    // new place, graphic and direction are set. Unlike a mere flag change, this places him even if
    // he stood in no cell before, unless he is detached.
    if (player->inCell) player->RemoveFromCell();
    player->loc.Set(x, y, s8(z));
    // Only the low 14 bits are the graphic: 0x8190 becomes 0x0190.
    player->graphic = u16(body & 0x3FFF);
    player->direction = dir;
    player->UpdateStep();
    if (!player->detached) player->PlaceInCell();
    player->hue = ClampGraphicId(hue);
    const u8 old = player->statusFlags;
    player->SetStatusFlags(flags);
    // Steps queued before the move started from the old place, so they are dropped.
    hooks.ResetWalkQueue();
    hooks.StopWeather();
    if (old != flags) hooks.RefreshPlayerStatus();
}

// Updates only objects already known; an unknown serial is ignored instead of making a mobile. For
// the player just the notoriety and flags are taken, not the position.
void WorldPacketHandlers::OnMobileUpdate(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    MobileFields f;
    if (!f.Read(r)) return link_.RefusePacket(r);
    const u32 serial = f.serial;
    CClientObject* o = TheClientWorld().FindBySerial(serial);
    if (!o) return;
    if (o->IsMobile()) static_cast<CClientMobile*>(o)->SetNotoriety(f.noto);
    if (!o->IsPlayer()) {
        f.Update();
    } else {
        TakePlayerFlags(*static_cast<CClientPlayer*>(o), f.flags);
    }
}

// Brings a mobile up to date and dresses it from the list that follows. The mobile is looked up
// only after the update, so one made by that update can be dressed too. It stays out of its cell
// during the dressing.
void WorldPacketHandlers::OnMobileIncoming(const u8* packet, size_t length) {
    PacketReader r(packet, length, 3);
    MobileFields f;
    if (!f.Read(r)) return link_.RefusePacket(r);
    const u32 serial = f.serial;
    CClientWorld& world = TheClientWorld();
    if (serial == PlayerSerial() && ThePlayer()) {
        TakePlayerFlags(*ThePlayer(), f.flags);
    } else {
        f.Update();
    }
    CClientObject* found = world.FindBySerial(serial);
    CClientMobile* mobile =
        found && found->IsMobile() ? static_cast<CClientMobile*>(found) : nullptr;
    if (mobile) {
        if (mobile->inCell) mobile->RemoveFromCell();
        mobile->SetNotoriety(f.noto);
    }
    for (;;) {
        u32 itemSerial = 0;
        // A zero serial ends the list normally. A failed read also ends it, but is caught by the
        // reader check at the end.
        if (!r.ReadLong(itemSerial) || itemSerial == 0) break;
        u16 graphic = 0, itemHue = 0;
        u8 layer = 0;
        r.ReadShort(graphic);
        r.ReadByte(layer);
        // The graphic's top bit says that a hue follows: 0x8F03 is graphic 0x0F03 with a hue,
        // while 0x0F03 alone leaves the hue 0.
        if (graphic & 0x8000) {
            graphic &= 0x7FFF;
            r.ReadShort(itemHue);
        }
        if (!r.Ok()) break;
        // Layers past the mobile's slots are read over, never equipped.
        if (!mobile || layer >= kLayerSlots) continue;
        CClientObject* existing = world.FindBySerial(itemSerial);
        if (!MayWear(existing, *mobile)) continue;
        CClientItem* item;
        // A known item is detached from its old place and used again, keeping its identity and
        // graphic. A mobile or local object under the same serial cannot be worn, so it is
        // destroyed and a new item made.
        if (existing && existing->IsServerObject() && !existing->IsMobile()) {
            existing->RemoveFromWorld();
            item = static_cast<CClientItem*>(existing);
        } else {
            if (existing) existing->Destroy();
            item = NewWornItem(itemSerial, graphic, 0);
        }
        item->hue = ClampGraphicId(itemHue);
        // The former item of the slot is destroyed, but not when it is the very item about to be
        // put on.
        if (CClientItem* old = mobile->layers[layer]; old && old != item) old->Destroy();
        item->EquipOn(mobile, layer);
    }
    // The mobile goes back into its cell before a short packet is refused, so items read before
    // the cut stay on and the mobile does not vanish.
    if (mobile && !mobile->detached) mobile->PlaceInCell();
    if (!r.Ok()) link_.RefusePacket(r);
}

// Puts one item on one mobile. The tests on layer, wearer and item come before the first change,
// so a rejected packet leaves the world untouched.
void WorldPacketHandlers::OnWornItem(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    u32 itemSerial = 0, mobileSerial = 0;
    u16 graphic = 0, hue = 0;
    u8 increment = 0, layer = 0;
    r.ReadLong(itemSerial);
    r.ReadShort(graphic);
    r.ReadByte(increment);
    r.ReadByte(layer);
    r.ReadLong(mobileSerial);
    r.ReadShort(hue);
    if (!r.Ok()) return link_.RefusePacket(r);
    if (layer >= kLayerSlots) return;
    CClientWorld& world = TheClientWorld();
    const bool toPlayer = mobileSerial == PlayerSerial() && ThePlayer();
    CClientObject* target = toPlayer ? ThePlayer() : world.FindBySerial(mobileSerial);
    if (!target || !target->IsMobile()) return;
    auto* mobile = static_cast<CClientMobile*>(target);
    CClientObject* existing = world.FindBySerial(itemSerial);
    if (!MayWear(existing, *mobile)) return;
    CClientItem* item;
    if (existing && existing->IsServerObject() && !existing->IsMobile()) {
        existing->RemoveFromWorld();
        item = static_cast<CClientItem*>(existing);
        // Only on the player does a reused item take the graphic and increment of the packet; on
        // other mobiles it keeps its own.
        if (toPlayer) {
            item->graphic = u16(graphic & 0x3FFF);
            item->increment = s8(increment);
        }
    } else {
        if (existing) existing->Destroy();
        item = NewWornItem(itemSerial, graphic, s8(increment));
    }
    item->hue = ClampGraphicId(hue);
    // The mobile returns to a cell only if it stood in one before, unlike in 0x78, which places it
    // either way.
    const bool was = mobile->inCell != 0;
    if (was) mobile->RemoveFromCell();
    if (CClientItem* old = mobile->layers[layer]; old && old != item) old->Destroy();
    item->EquipOn(mobile, layer);
    if (was && !mobile->detached) mobile->PlaceInCell();
}

// Records which item serial the corpse wears on each layer, using the layer number itself as
// index, 1 to 26. Layer 0 ends the list. A list cut short is not refused: entries stored before
// the cut remain.
void WorldPacketHandlers::OnCorpseEquipment(const u8* packet, size_t length) {
    PacketReader r(packet, length, 3);
    u32 corpseSerial = 0;
    r.ReadLong(corpseSerial);
    if (!r.Ok()) return link_.RefusePacket(r);
    CClientObject* o = TheClientWorld().FindBySerial(corpseSerial);
    CClientCorpse* corpse = o && o->IsCorpse() ? static_cast<CClientCorpse*>(o) : nullptr;
    for (int i = 0; i < kCorpseEntryLimit; ++i) {
        u8 layer = 0;
        if (!r.ReadByte(layer) || layer == 0) break;
        u32 itemSerial = 0;
        if (!r.ReadLong(itemSerial)) break;
        // Layers past the corpse's 26 slots are ignored.
        if (corpse && layer <= kCorpseLayers) corpse->layerSerials[layer] = itemSerial;
    }
}

void WorldPacketHandlers::OnMobileDeath(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    u32 serial = 0, corpse = 0, value = 0;
    r.ReadLong(serial);
    r.ReadLong(corpse);
    r.ReadLong(value);
    if (!r.Ok()) return link_.RefusePacket(r);
    CClientObject* o = TheClientWorld().FindBySerial(serial);
    if (!o || !o->IsMobile()) return;
    window_trace::Died(o->graphic);
    // The sense of the value is turned round: 0 in the packet passes 1 to the death, and anything
    // else passes 0.
    static_cast<CClientMobile*>(o)->Die(corpse, value == 0 ? 1 : 0);
}

void WorldPacketHandlers::OnDeathStatus(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    u8 value = 0;
    r.ReadByte(value);
    if (!r.Ok()) return link_.RefusePacket(r);
    WorldHooks& hooks = TheWorldHooks();
    hooks.CloseOnEscapeGumps();
    // Value 1 calls off the player's fall and leaves the rest of the death steps out. Other values
    // run them: drag and choice gumps close, barks go, the music changes and war mode is switched
    // off.
    if (value == 1) {
        if (CClientPlayer* p = ThePlayer()) p->CancelFall();
        hooks.DeleteChoiceGump();
        return;
    }
    hooks.DeleteDragGump();
    hooks.DeleteChoiceGump();
    // The player's figure falls first; its fall's end starts the fade.
    CClientPlayer* player = ThePlayer();
    // Without a player, or when his figure cannot start falling, no fall's end would come, so the
    // fade is started here.
    if (!player || !player->FallDead()) DeathFadeStep = 1;
    // World objects and server items hang on two separate lists, so both are walked to clear the
    // barks.
    CClientWorld& world = TheClientWorld();
    for (CClientObject* o = world.allHead; o; o = o->allNext)
        o->DeleteBarks();
    for (CClientItem* o = world.serverHead; o; o = o->serverNext)
        o->DeleteBarks();
    hooks.DeleteFreeBarks();
    hooks.PlayMusic(42, true, true);
    if (ThePlayer() && ThePlayer()->warMode) hooks.SetWarMode(0);
}

void WorldPacketHandlers::OnWarMode(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    u8 mode = 0;
    r.ReadByte(mode);
    for (u8& b : warModeBytes)
        r.ReadByte(b);
    if (!r.Ok()) return link_.RefusePacket(r);
    // A pending request is settled, and set to -1, only when the server's answer matches it. A
    // different answer leaves it waiting, though the player still takes the server's mode; every
    // nonzero mode counts as 1.
    if (pendingWarMode == (mode ? 1 : 0)) pendingWarMode = -1;
    if (CClientPlayer* p = ThePlayer()) {
        const bool was = p->inCell != 0;
        if (was) p->RemoveFromCell();
        p->warMode = mode ? 1 : 0;
        if (was) p->PlaceInCell();
    }
    TheWorldHooks().RefreshPlayerStatus();
}

void WorldPacketHandlers::OnAttackTarget(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    u32 serial = 0;
    r.ReadLong(serial);
    if (!r.Ok()) return link_.RefusePacket(r);
    // The old target is kept so that both objects can be invalidated once the new serial is
    // stored. The trace gets 0 for a target that is unknown or no mobile.
    const u32 old = TheClientWorld().attackTarget;
    TheClientWorld().attackTarget = serial;
    if (CClientObject* o = TheClientWorld().FindBySerial(old)) o->Invalidate();
    CClientObject* target = TheClientWorld().FindBySerial(serial);
    if (target) target->Invalidate();
    window_trace::Fighting(target && target->IsMobile() ? target->graphic : 0);
}

void WorldPacketHandlers::OnSwing(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    u8 unused = 0;
    u32 attacker = 0, defender = 0;
    r.ReadByte(unused);
    r.ReadLong(attacker);
    r.ReadLong(defender);
    if (!r.Ok()) return link_.RefusePacket(r);
    // The defender's serial is stored without a lookup, so it may name an object the client does
    // not know.
    TheClientWorld().lastSwingTarget = defender;
}

void WorldPacketHandlers::OnPacket30(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    u32 serial = 0;
    r.ReadLong(serial);
    if (!r.Ok()) return link_.RefusePacket(r);
    // The result of the lookup is stored as it comes, so an unknown serial clears the player's
    // target just as 0x31 does.
    if (CClientPlayer* p = ThePlayer()) p->targetObject = TheClientWorld().FindBySerial(serial);
}

void WorldPacketHandlers::OnPacket31(const u8*, size_t) {
    if (CClientPlayer* p = ThePlayer()) p->targetObject = nullptr;
}
