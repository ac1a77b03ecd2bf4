/*
 * Decodes the server's messages on steps, light, time, weather, sound and effects and hands the
 * results to the walk queue, the path search, the world objects, the effects or the world hooks.
 * Install ties packet numbers to the methods. A method reads its fields in wire order into locals
 * and asks the reader once whether they all arrived; a short packet is refused on the link and
 * changes nothing in the world. Located sounds and graphic effects are first offered to the effect
 * recorder, which the sequence packet begins and ends, and they start at once only if it does not
 * take them.
 */
#include "client/net/handlers/movement_packet_handlers.h"

#include "client/net/link/client_link.h"
#include "client/net/server_packet_dispatcher.h"
#include "client/world/effects/effect_sequence.h"
#include "client/world/objects/client_world.h"
#include "client/world/walking/path_search.h"
#include "client/world/walking/walk_queue.h"
#include "core/packet_reader.h"

namespace {

// A known mobile's serial, else 0 (effects then start or end at the location).
u32 MobileSerial(u32 serial) {
    CClientObject* o = TheClientWorld().FindBySerial(serial);
    return o && o->IsMobile() ? serial : 0;
}

}  // namespace

void MovementPacketHandlers::Install(ServerPacketDispatcher& d) {
    // The rows hold member pointers and no object, so one static table serves every instance; the
    // object itself comes in through *this below.
    static const HandlerRow<MovementPacketHandlers> kRows[] = {
        {0x21, &MovementPacketHandlers::OnMoveReject},
        {0x22, &MovementPacketHandlers::OnMoveAck},
        {0x38, &MovementPacketHandlers::OnPathfind},
        {0x15, &MovementPacketHandlers::OnFollow},
        {0x4E, &MovementPacketHandlers::OnPersonalLight},
        {0x4F, &MovementPacketHandlers::OnGlobalLight},
        {0x5B, &MovementPacketHandlers::OnGameTime},
        {0x65, &MovementPacketHandlers::OnWeather},
        {0x54, &MovementPacketHandlers::OnSound},
        {0x6D, &MovementPacketHandlers::OnMusic},
        {0x6E, &MovementPacketHandlers::OnAnimation},
        {0x70, &MovementPacketHandlers::OnGraphicEffect},
        {0x23, &MovementPacketHandlers::OnDragEffect},
        {0x7B, &MovementPacketHandlers::OnSequence},
        {0x73, &MovementPacketHandlers::OnPing},
    };
    InstallHandlerRows(d, *this, kRows);
}

bool MovementPacketHandlers::ReadOneByte(const u8* packet, size_t length, u8& value) {
    // Reading starts at offset 1, past the packet number.
    PacketReader r(packet, length, 1);
    r.ReadByte(value);
    if (r.Ok()) return true;
    // The refusal is done here, so a caller that gets false only has to return and must not refuse
    // the packet again.
    link_.RefusePacket(r);
    return false;
}

void MovementPacketHandlers::OnMoveReject(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    u8 sequence = 0, dir = 0, z = 0;
    u16 x = 0, y = 0;
    r.ReadByte(sequence);
    r.ReadShort(x);
    r.ReadShort(y);
    r.ReadByte(dir);
    r.ReadByte(z);
    if (!r.Ok()) return link_.RefusePacket(r);
    // The height byte is signed, so 0xFB means -5, while x and y are passed on unsigned.
    TheWalkQueue().Reset(sequence, x, y, s8(z));
    // There may be no player object; the walk queue has been reset either way.
    if (CClientPlayer* p = ThePlayer()) p->direction = dir;
}

void MovementPacketHandlers::OnMoveAck(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    u8 sequence = 0, notoriety = 0;
    r.ReadByte(sequence);
    r.ReadByte(notoriety);
    if (!r.Ok()) return link_.RefusePacket(r);
    if (CClientPlayer* p = ThePlayer()) p->SetNotoriety(notoriety);
    // This stays outside the player test, so the queue learns of the acknowledged step even
    // without a player object.
    TheWalkQueue().Acknowledge(sequence);
}

void MovementPacketHandlers::OnPathfind(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    u16 x = 0, y = 0, z = 0;
    r.ReadShort(x);
    r.ReadShort(y);
    r.ReadShort(z);
    if (!r.Ok()) return link_.RefusePacket(r);
    // All three coordinates are 16 bits wide here, height included, and are taken as signed:
    // 0xFFFF becomes -1.
    TheClientPath().PathfindTo(s16(x), s16(y), s16(z));
}

void MovementPacketHandlers::OnFollow(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    u32 follower = 0, followed = 0;
    r.ReadLong(follower);
    r.ReadLong(followed);
    if (!r.Ok()) return link_.RefusePacket(r);
    CWalkQueue& q = TheWalkQueue();
    if (follower == 0 || followed == 0) {
        if (CClientPlayer* p = ThePlayer()) {
            p->AddBark("No longer following.", 0, 3, 0);
        }
        q.following = 0;
    }
    // The text goes over the one being followed, and the flag is set only if the client knows that
    // object.
    if (CClientObject* o = TheClientWorld().FindBySerial(followed)) {
        o->AddBark("Now following.", 0, 3, 0);
        q.following = 1;
    }
}

void MovementPacketHandlers::OnPersonalLight(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    u32 serial = 0;
    u8 level = 0;
    r.ReadLong(serial);
    r.ReadByte(level);
    if (!r.Ok()) return link_.RefusePacket(r);
    if (CClientObject* o = TheClientWorld().FindBySerial(serial)) o->SetLightLevel(level);
}

void MovementPacketHandlers::OnGlobalLight(const u8* packet, size_t length) {
    u8 level = 0;
    if (!ReadOneByte(packet, length, level)) return;
    CClientWorld& w = TheClientWorld();
    // A repeat of the current level ends here, so the radar and the world view are redrawn only on
    // a real change.
    if (w.globalLight == level) return;
    w.globalLight = level;
    TheWorldHooks().RedrawRadar();
    TheWorldHooks().InvalidateWorldView();
}

void MovementPacketHandlers::OnGameTime(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    u8 h = 0, m = 0, s = 0;
    r.ReadByte(h);
    r.ReadByte(m);
    r.ReadByte(s);
    if (!r.Ok()) return link_.RefusePacket(r);
    // The fields are stored only after the check, so a short packet cannot leave a new hour beside
    // old minutes.
    gameHour = h;
    gameMinute = m;
    gameSecond = s;
}

void MovementPacketHandlers::OnWeather(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    u8 type = 0, count = 0, temperature = 0;
    r.ReadByte(type);
    r.ReadByte(count);
    r.ReadByte(temperature);
    if (!r.Ok()) return link_.RefusePacket(r);
    TheWorldEffects().SetWeather(type, count, temperature);
}

void MovementPacketHandlers::OnSound(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    u8 mode = 0;
    u16 sound = 0, unused = 0, x = 0, y = 0, z = 0;
    r.ReadByte(mode);
    r.ReadShort(sound);
    // Nothing uses this field, but it must be read to bring the reader to x.
    r.ReadShort(unused);
    r.ReadShort(x);
    r.ReadShort(y);
    r.ReadShort(z);
    if (!r.Ok()) return link_.RefusePacket(r);
    // Mode 0 sets the looped sound; the location is not used and the recorder is not asked.
    if (mode == 0) return TheWorldEffects().SetLoopedSound(sound);
    // Located sounds run from 0 to 611. A higher number is dropped without a word and without
    // refusing the packet, before it can be recorded or played.
    if (sound >= 612) return;
    // True means that the recorder took the sound, so playing it here as well would sound it
    // twice.
    if (TheEffectRecorder().RecordSound(sound, x, y, z)) return;
    TheWorldHooks().PlaySound(sound, true, s16(x), s16(y), s16(z));
}

void MovementPacketHandlers::OnMusic(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    u16 piece = 0;
    r.ReadShort(piece);
    if (!r.Ok()) return link_.RefusePacket(r);
    TheWorldHooks().PlayMusic(piece, true, false);
}

void MovementPacketHandlers::OnAnimation(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    u32 serial = 0;
    u16 action = 0, frames = 0, repeat = 0;
    u8 backward = 0, repeatFlag = 0, delay = 0;
    r.ReadLong(serial);
    r.ReadShort(action);
    r.ReadShort(frames);
    r.ReadShort(repeat);
    r.ReadByte(backward);
    r.ReadByte(repeatFlag);
    r.ReadByte(delay);
    if (!r.Ok()) return link_.RefusePacket(r);
    CClientObject* o = TheClientWorld().FindBySerial(serial);
    // This test is what makes the cast below valid, since a serial can also name an object that is
    // not a mobile.
    if (!o || !o->IsMobile()) return;
    // The argument order is not the wire order: delay comes last in the packet but goes before
    // repeat here. Both are plain integers, so a swap would still compile.
    static_cast<CClientMobile*>(o)->StartAction(action, frames, delay, repeat, backward != 0,
                                                repeatFlag != 0);
}

void MovementPacketHandlers::OnGraphicEffect(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    u8 type = 0, sz = 0, tz = 0;
    u32 source = 0, target = 0;
    u16 graphic = 0, sx = 0, sy = 0, tx = 0, ty = 0;
    GraphicEffectRequest e;
    r.ReadByte(type);
    r.ReadLong(source);
    r.ReadLong(target);
    r.ReadShort(graphic);
    r.ReadShort(sx);
    r.ReadShort(sy);
    r.ReadByte(sz);
    r.ReadShort(tx);
    r.ReadShort(ty);
    r.ReadByte(tz);
    // The size of the parameters array sets how many bytes are read, so changing it changes the
    // packet layout expected here.
    for (u8& b : e.parameters)
        r.ReadByte(b);
    if (!r.Ok()) return link_.RefusePacket(r);
    e.type = type;
    // The raw serials are filtered before the request is recorded or started, so neither path sees
    // the serial of an unknown object or of one that is no mobile.
    e.source = MobileSerial(source);
    e.target = MobileSerial(target);
    e.graphic = graphic;
    e.from.Set(s16(sx), s16(sy), s8(sz));
    e.to.Set(s16(tx), s16(ty), s8(tz));
    // A request the recorder takes must not start now as well.
    if (TheEffectRecorder().RecordGraphicEffect(e)) return;
    TheWorldEffects().StartGraphicEffect(e);
}

void MovementPacketHandlers::OnDragEffect(const u8* packet, size_t length) {
    PacketReader r(packet, length, 1);
    u16 graphic = 0, unused = 0, amount = 0, sx = 0, sy = 0, tx = 0, ty = 0;
    u8 increment = 0, sz = 0, tz = 0;
    u32 source = 0, target = 0;
    r.ReadShort(graphic);
    r.ReadByte(increment);
    // This field and the amount after it are read only to reach the source serial; neither goes
    // into the request.
    r.ReadShort(unused);
    r.ReadShort(amount);
    r.ReadLong(source);
    r.ReadShort(sx);
    r.ReadShort(sy);
    r.ReadByte(sz);
    r.ReadLong(target);
    r.ReadShort(tx);
    r.ReadShort(ty);
    r.ReadByte(tz);
    if (!r.Ok()) return link_.RefusePacket(r);
    MissileRequest m;
    // The increment picks a graphic counted from the base: 100 with increment 3 shows 103.
    m.graphic = graphic + increment;
    m.source = MobileSerial(source);
    m.target = MobileSerial(target);
    m.from.Set(s16(sx), s16(sy), s8(sz));
    m.to.Set(s16(tx), s16(ty), s8(tz));
    // The choice rests on the filtered serials, not on those in the packet. A known mobile as
    // source and an item as target leave m.target at 0, which gives kMobileToLoc.
    if (m.source && m.target)
        m.ends = MissileEnds::kMobileToMobile;
    else if (m.source)
        m.ends = MissileEnds::kMobileToLoc;
    else if (m.target)
        m.ends = MissileEnds::kLocToMobile;
    else
        m.ends = MissileEnds::kLocToLoc;
    TheWorldEffects().StartMissile(m);
}

void MovementPacketHandlers::OnSequence(const u8* packet, size_t length) {
    u8 value = 0;
    if (!ReadOneByte(packet, length, value)) return;
    EffectRecorder& recorder = TheEffectRecorder();
    // Zero begins a sequence and any other value ends one, with the value handed to End. A Begin
    // or End that the recorder turns down shows a message and leaves the link up.
    if (value != 0) {
        if (!recorder.End(value)) TheWorldEffects().ShowWaitingGump("not sequencing!");
        return;
    }
    if (!recorder.Begin()) TheWorldEffects().ShowWaitingGump("already sequencing!");
}

void MovementPacketHandlers::OnPing(const u8* packet, size_t length) {
    u8 value = 0;
    // The result can be ignored because nothing follows; the call still refuses a packet without
    // its byte.
    ReadOneByte(packet, length, value);
}
