/*
 * Shows graphic effects, animations and sounds, either at once or as records of the open effect
 * sequence. The public calls ask Recording: when no sequence is open they send straight away,
 * otherwise RecordWriter packs the arguments and g_effectSequence.Append stores them. EndSequence
 * has the sequence replay its records through SendEffectRecord, which unpacks them with
 * RecordReader and sends them the way the immediate calls do. The field order written for a kind
 * must therefore match the order read back.
 */
#include "server/rules/effects.h"

#include <vector>

#include "core/byte_order.h"
#include "server/rules/effect_sequence.h"
#include "server/world/effect_reports.h"
#include "server/world/map/sector_grid.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/packet_services.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"

namespace {

constexpr int kMaxAnimationFrames = 20;
constexpr long long kMaxAnimationLength = 1000;  // 5 x frames + repeats
constexpr int kSoundLimit = 588;

// Graphic effect types.
constexpr int kEffectMissile = 0;
constexpr int kEffectLightningType = 1;
constexpr int kEffectAtPlace = 2;
constexpr int kEffectOnMobile = 3;

// A record's bytes: integers as four bytes, places as x, y, z of two bytes each.
class RecordWriter {
public:
    // A negative value keeps its bit pattern: -1 is stored as four FF bytes and RecordReader::Int
    // turns them into -1 again.
    RecordWriter& Int(int v) {
        AppendLe32(bytes, static_cast<u32>(v));
        return *this;
    }
    // Keeps the low 16 bits of each coordinate, so values from -32768 to 32767 survive the round
    // trip: a z of -5 is stored as hex FFFB and the reader's signed cast makes it -5 again.
    RecordWriter& Place(const Location& at) {
        AppendLe16(bytes, static_cast<u16>(at.x));
        AppendLe16(bytes, static_cast<u16>(at.y));
        AppendLe16(bytes, static_cast<u16>(at.z));
        return *this;
    }
    std::vector<u8> bytes;
};

// Reads a record front to back in the writer's order. A read that runs past the end gives a zero
// value and makes the later reads fail too, so a caller can take all the fields first and ask
// Complete once before using them.
class RecordReader {
public:
    RecordReader(const u8* data, size_t n) : data_(data), n_(n) {}
    int Int() {
        if (!Take(4)) return 0;
        return static_cast<int>(LoadLe32(data_ + pos_ - 4));
    }
    Location Place() {
        if (!Take(6)) return Location();
        const u8* p = data_ + pos_ - 6;
        return Location(static_cast<s16>(LoadLe16(p)), static_cast<s16>(LoadLe16(p + 2)),
                        static_cast<s16>(LoadLe16(p + 4)));
    }
    // Every byte read and none missing.
    bool Complete() const { return ok_ && pos_ == n_; }

private:
    // Moves past k bytes if they are there; Int and Place then look back from the new position.
    // pos_ never exceeds n_, so the unsigned subtraction cannot wrap.
    bool Take(size_t k) {
        if (!ok_ || n_ - pos_ < k) {
            ok_ = false;
            return false;
        }
        pos_ += k;
        return true;
    }
    const u8* data_;
    size_t n_;
    size_t pos_ = 0;
    bool ok_ = true;
};

bool Recording() {
    return g_effectSequence.IsOpen();
}

// The immediate forms.

GraphicEffect Effect(int type, u32 source, u32 target, int graphic, const Location& from,
                     const Location& to) {
    GraphicEffect e;
    e.type = type;
    e.sourceSerial = source;
    e.targetSerial = target;
    e.graphic = graphic;
    e.source = from;
    e.target = to;
    return e;
}

// The one place serves as both ends of the effect and as the place whose surroundings receive it.
// Parameters are cut to their low byte, so 256 goes out as 0; the last two are fixed at 1 and 0.
void SendStanding(int type, u32 serial, int graphic, const Location& at, int p1, int p2, int p3,
                  int p4) {
    GraphicEffect e = Effect(type, serial, 0, graphic, at, at);
    const int params[6] = {p1, p2, p3, p4, 1, 0};
    for (int i = 0; i < 6; ++i)
        e.params[i] = static_cast<u8>(params[i]);
    GetPacketServices().SendGraphicEffect(e, {at});
}

void SendLightning(u32 serial, const Location& at) {
    GetPacketServices().SendGraphicEffect(Effect(kEffectLightningType, serial, 0, 0, at, at), {at});
}

// p2 and p3 go to slots 4 and 5, which SendStanding fills with 1 and 0; slots 1 to 3 keep what
// GraphicEffect starts with.
void SendMissile(u32 source, u32 target, int graphic, const Location& from, const Location& to,
                 int p1, int p2, int p3) {
    GraphicEffect e = Effect(kEffectMissile, source, target, graphic, from, to);
    e.params[0] = static_cast<u8>(p1);
    e.params[4] = static_cast<u8>(p2);
    e.params[5] = static_cast<u8>(p3);
    GetPacketServices().SendGraphicEffect(e, {from, to});
}

void SendAction(u32 serial, const Location& at, int action, int frames, int repeats, int direction,
                int repeatFlag) {
    MobileAnimation a;
    a.serial = serial;
    a.action = action;
    a.frames = frames;
    a.repeats = repeats;
    a.direction = direction;
    a.repeatFlag = repeatFlag;
    a.delay = 0;
    GetPacketServices().SendAnimation(a, {at});
}

void SendSoundToPlayer(u32 serial, int sound, int value) {
    CPlayer* player = FindLivePlayerBySerial(serial);
    if (player) GetPacketServices().SendSoundToPlayer(player, sound, value);
}

// Records or sends a missile between two ends.
void Missile(int kind, u32 source, u32 target, int graphic, const Location& from,
             const Location& to, int p1, int p2, int p3) {
    if (!Recording()) {
        SendMissile(source, target, graphic, from, to, p1, p2, p3);
        return;
    }
    RecordWriter r;
    // The layout depends on the kind, since a bare place has no serial to store: place to place
    // begins with the places and puts the graphic after them, while the others begin with the
    // serials and the graphic. With the three parameters that makes 28 bytes for place to place,
    // 32 with one mobile and 36 with two.
    switch (kind) {
        case kEffectMissileLocToLoc:
            r.Place(from).Place(to).Int(graphic);
            break;
        case kEffectMissileLocToMob:
            r.Int(static_cast<int>(target)).Int(graphic).Place(from).Place(to);
            break;
        case kEffectMissileMobToLoc:
            r.Int(static_cast<int>(source)).Int(graphic).Place(from).Place(to);
            break;
        default:
            r.Int(static_cast<int>(source)).Int(static_cast<int>(target)).Int(graphic);
            r.Place(from).Place(to);
            break;
    }
    r.Int(p1).Int(p2).Int(p3);
    // Both ends are listed so that the sequence markers reach the players near either one.
    g_effectSequence.Append(kind, r.bytes, from, &to);
}

}  // namespace

void DoLocAnimation(const Location& spot, int graphic, int p1, int p2, int p3, int p4) {
    if (!Recording()) {
        SendStanding(kEffectAtPlace, 0, graphic, spot, p1, p2, p3, p4);
        return;
    }
    RecordWriter r;
    r.Int(graphic).Place(spot).Int(p1).Int(p2).Int(p3).Int(p4);
    g_effectSequence.Append(kEffectLocAnimation, r.bytes, spot);
}

void DoMobAnimation(const CMobile& mobile, int graphic, int p1, int p2, int p3, int p4) {
    // Taken at the time of the call, so a recorded animation plays where the mobile stood then,
    // even if it has moved before the sequence is sent.
    const Location at = mobile.GetWorldLocation();
    if (!Recording()) {
        SendStanding(kEffectOnMobile, mobile.GetSerial(), graphic, at, p1, p2, p3, p4);
        return;
    }
    RecordWriter r;
    r.Int(static_cast<int>(mobile.GetSerial())).Int(graphic).Place(at);
    r.Int(p1).Int(p2).Int(p3).Int(p4);
    g_effectSequence.Append(kEffectMobAnimation, r.bytes, at);
}

void DoLightning(const CMobile& mobile) {
    const Location at = mobile.GetWorldLocation();
    if (!Recording()) {
        SendLightning(mobile.GetSerial(), at);
        return;
    }
    RecordWriter r;
    r.Int(static_cast<int>(mobile.GetSerial())).Place(at);
    g_effectSequence.Append(kEffectLightning, r.bytes, at);
}

// A serial of 0 marks an end that is a bare place.
void DoMissileLocToLoc(const Location& from, const Location& to, int graphic, int p1, int p2,
                       int p3) {
    Missile(kEffectMissileLocToLoc, 0, 0, graphic, from, to, p1, p2, p3);
}

void DoMissileLocToMob(const Location& from, const CMobile& target, int graphic, int p1, int p2,
                       int p3) {
    Missile(kEffectMissileLocToMob, 0, target.GetSerial(), graphic, from,
            target.GetWorldLocation(), p1, p2, p3);
}

void DoMissileMobToLoc(const CMobile& source, const Location& to, int graphic, int p1, int p2,
                       int p3) {
    Missile(kEffectMissileMobToLoc, source.GetSerial(), 0, graphic, source.GetWorldLocation(), to,
            p1, p2, p3);
}

void DoMissileMobToMob(const CMobile& source, const CMobile& target, int graphic, int p1, int p2,
                       int p3) {
    Missile(kEffectMissileMobToMob, source.GetSerial(), target.GetSerial(), graphic,
            source.GetWorldLocation(), target.GetWorldLocation(), p1, p2, p3);
}

void AnimateMobile(const CMobile& mobile, int action, int frames, int repeats, int direction,
                   int repeatFlag) {
    // The limits are checked before recording because the replay does not check them again.
    if (frames > kMaxAnimationFrames) return;
    // The sum is taken in 64 bits so that large arguments cannot overflow. With 20 frames, 900
    // repeats give exactly 1000 and pass, while 901 are refused.
    if (5LL * frames + repeats > kMaxAnimationLength) return;
    const Location at = mobile.GetWorldLocation();
    if (!Recording()) {
        SendAction(mobile.GetSerial(), at, action, frames, repeats, direction, repeatFlag);
        return;
    }
    RecordWriter r;
    r.Int(static_cast<int>(mobile.GetSerial())).Place(at);
    r.Int(action).Int(frames).Int(repeats).Int(direction).Int(repeatFlag);
    g_effectSequence.Append(kEffectMobileAction, r.bytes, at);
}

void PlaySfx(const Location& at, int sound, int value) {
    // Sound 587 passes and 588 is refused. A refusal leaves neither a record nor a place in the
    // sequence.
    if (!g_sectorGrid.Contains(at.x, at.y) || sound >= kSoundLimit) return;
    if (!Recording()) {
        GetPacketServices().SendSoundToNearest(sound, value, at);
        return;
    }
    RecordWriter r;
    r.Place(at).Int(sound).Int(value);
    g_effectSequence.Append(kEffectSound, r.bytes, at);
}

void PlaySfxTo(CPlayer& player, int sound, int value) {
    if (sound >= kSoundLimit) return;
    if (!Recording()) {
        GetPacketServices().SendSoundToPlayer(&player, sound, value);
        return;
    }
    // The record names the player by serial: one gone by the time the sequence is sent
    // hears nothing.
    RecordWriter r;
    r.Int(static_cast<int>(player.GetSerial())).Int(sound).Int(value);
    // The record itself holds no place, but the player's location is listed so that the markers
    // cover the area where it stood.
    g_effectSequence.Append(kEffectSoundToPlayer, r.bytes, player.GetWorldLocation());
}

u32 BeginSequence() {
    return g_effectSequence.Open();
}

void EndSequence(int endValue) {
    if (!g_effectSequence.IsOpen()) return;
    g_effectSequence.Send(endValue);
    g_effectSequence.Clear();
}

// Lets a caller close just the opening it made. If opening 7 has been ended and 8 is open, passing
// 7 does nothing; neither does 0, which BeginSequence answers when the sequence was already open.
void EndSequenceOpenedAs(u32 opening) {
    if (opening != 0 && g_effectSequence.Opening() == opening) EndSequence(0);
}

// Replays without going through the public calls: the sequence is still open while it is being
// sent, so a public call would append the effect again instead of showing it.
void SendEffectRecord(int kind, const u8* data, size_t n) {
    RecordReader r(data, n);
    switch (kind) {
        case kEffectLocAnimation: {
            const int graphic = r.Int();
            const Location spot = r.Place();
            // Separate declarators run from left to right, which keeps the reads in record order.
            // Written as arguments of one call, the reads would have no fixed order.
            const int p1 = r.Int(), p2 = r.Int(), p3 = r.Int(), p4 = r.Int();
            if (r.Complete()) SendStanding(kEffectAtPlace, 0, graphic, spot, p1, p2, p3, p4);
            return;
        }
        case kEffectMobAnimation: {
            const u32 serial = static_cast<u32>(r.Int());
            const int graphic = r.Int();
            const Location at = r.Place();
            const int p1 = r.Int(), p2 = r.Int(), p3 = r.Int(), p4 = r.Int();
            if (r.Complete()) SendStanding(kEffectOnMobile, serial, graphic, at, p1, p2, p3, p4);
            return;
        }
        case kEffectLightning: {
            const u32 serial = static_cast<u32>(r.Int());
            const Location at = r.Place();
            // A lightning record is exactly 10 bytes, four for the serial and six for the place;
            // with 9 or 11 Complete is false and nothing is sent.
            if (r.Complete()) SendLightning(serial, at);
            return;
        }
        case kEffectMissileLocToLoc:
        case kEffectMissileLocToMob:
        case kEffectMissileMobToLoc:
        case kEffectMissileMobToMob: {
            u32 source = 0, target = 0;
            int graphic = 0;
            // Mirrors the layouts Missile writes. An end without a serial in the record stays 0,
            // as in the immediate form.
            if (kind == kEffectMissileMobToLoc || kind == kEffectMissileMobToMob)
                source = static_cast<u32>(r.Int());
            if (kind == kEffectMissileLocToMob || kind == kEffectMissileMobToMob)
                target = static_cast<u32>(r.Int());
            if (kind != kEffectMissileLocToLoc) graphic = r.Int();
            const Location from = r.Place();
            const Location to = r.Place();
            // Place to place stores its graphic behind the two places, so it is read here and not
            // before them.
            if (kind == kEffectMissileLocToLoc) graphic = r.Int();
            const int p1 = r.Int(), p2 = r.Int(), p3 = r.Int();
            if (r.Complete()) SendMissile(source, target, graphic, from, to, p1, p2, p3);
            return;
        }
        case kEffectMobileAction: {
            const u32 serial = static_cast<u32>(r.Int());
            const Location at = r.Place();
            const int action = r.Int(), frames = r.Int(), repeats = r.Int();
            const int direction = r.Int(), repeatFlag = r.Int();
            if (r.Complete()) SendAction(serial, at, action, frames, repeats, direction, repeatFlag);
            return;
        }
        case kEffectSound: {
            const Location at = r.Place();
            const int sound = r.Int(), value = r.Int();
            // The nearest players are chosen now, at sending time, and not when the sound was
            // recorded.
            if (r.Complete()) GetPacketServices().SendSoundToNearest(sound, value, at);
            return;
        }
        case kEffectSoundToPlayer: {
            const u32 serial = static_cast<u32>(r.Int());
            const int sound = r.Int(), value = r.Int();
            if (r.Complete()) SendSoundToPlayer(serial, sound, value);
            return;
        }
        // An unknown kind is skipped without stopping the replay of the records after it.
        default:
            return;
    }
}
