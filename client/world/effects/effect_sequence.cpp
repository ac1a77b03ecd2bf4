/*
 * Packs effects, sounds and actions into byte records while a recording is open, then plays them
 * back in order. The recorder writes each kind's fields in the order PlayRecord reads them, so the
 * two must change together. A record that starts a graphic effect or an action leaves the
 * sequence's pointer on it, and playing stands still until Step is called; any other outcome moves
 * on at once. A sequence deletes itself after its last pass, so its pointer must not be used after
 * Play or Step returns.
 */
#include "client/world/effects/effect_sequence.h"

#include <string>

#include "client/data/logs/client_log.h"
#include "client/world/effects/graphic_effect.h"
#include "client/world/objects/client_world.h"
#include "client/world/world_effects.h"
#include "client/world/world_hooks.h"

namespace {

int g_live = 0;

// Low byte first, and bits above the sixteenth are dropped: 0x1234 is stored as 34 12.
void Put16(std::vector<u8>& out, u32 v) {
    out.push_back(static_cast<u8>(v));
    out.push_back(static_cast<u8>(v >> 8));
}
void Put32(std::vector<u8>& out, u32 v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
// Signed coordinates pass through as their 16-bit pattern: -1 is stored as FF FF and cast back to
// -1 on reading.
void PutLocation(std::vector<u8>& out, const ClientLocation& at) {
    Put16(out, static_cast<u16>(at.x));
    Put16(out, static_cast<u16>(at.y));
    Put16(out, static_cast<u16>(at.z));
}

// Reads a record's packed fields in order; a short record reads zeros.
class RecordReader {
public:
    explicit RecordReader(const std::vector<u8>& data) : data_(data) {}
    u8 Byte() { return at_ < data_.size() ? data_[at_++] : 0; }
    u16 Short() { return static_cast<u16>(Byte() | Byte() << 8); }
    u32 Long() {
        const u32 low = Short();
        return low | static_cast<u32>(Short()) << 16;
    }
    ClientLocation Location() {
        ClientLocation at;
        at.x = static_cast<s16>(Short());
        at.y = static_cast<s16>(Short());
        at.z = static_cast<s16>(Short());
        return at;
    }

private:
    // Held by reference, so the record's bytes must outlive the reader.
    const std::vector<u8>& data_;
    size_t at_ = 0;
};

}  // namespace

CClientEffectSequence::CClientEffectSequence() {
    ++g_live;
}

CClientEffectSequence::~CClientEffectSequence() {
    --g_live;
}

int CClientEffectSequence::LiveCount() {
    return g_live;
}

void CClientEffectSequence::AddRecord(EffectRecordKind kind, std::vector<u8> data) {
    if (records_.size() >= kMaxRecords) {
        // One report per sequence, however many records are refused after the first.
        if (!dropReported_) {
            dropReported_ = true;
            LogClientError("effects", ("an effect sequence holds at most " +
                                       std::to_string(kMaxRecords) + " records; the rest are dropped")
                                          .c_str());
        }
        return;
    }
    records_.push_back(Record{kind, std::move(data)});
}

void CClientEffectSequence::Play(u8 repeats) {
    repeats_ = repeats;
    current_ = 0;
    // Zero repeats must be caught here: Step lowers the count before testing it, so a zero would
    // slip past the end test. An empty list would leave no record 0 to play.
    if (records_.empty() || repeats_ == 0) {
        delete this;
        return;
    }
    if (PlayRecord(records_[0])) return;
    Step();
}

// Moves to the next record that has something to wait for. With two records and two repeats, Play
// starts record 0 and the first Step record 1; the next Step reaches index 2, lowers the count to
// 1 and starts record 0 again. After record 1 the count falls to 0 and the sequence is deleted.
void CClientEffectSequence::Step() {
    // A loop, not recursion: a long list of sounds repeated 255 times passes in one call.
    for (;;) {
        if (++current_ >= records_.size()) {
            if (--repeats_ == 0) {
                delete this;
                return;
            }
            current_ = 0;
        }
        if (PlayRecord(records_[current_])) return;
    }
}

// True means something now carries this sequence's pointer and the caller must wait; false means
// go on. Mobiles are looked up by serial at play time, so a record whose mobile has gone is
// skipped.
bool CClientEffectSequence::PlayRecord(const Record& record) {
    RecordReader r(record.data);
    GraphicEffects& effects = TheGraphicEffects();
    std::unique_ptr<GraphicEffect> effect;
    switch (record.kind) {
    case EffectRecordKind::kAtLocation: {
        const ClientLocation at = r.Location();
        const u16 graphic = r.Short();
        // Separate initialisers run in the order written; as arguments of one call the reads could
        // happen in any order.
        const u8 speed = r.Byte(), duration = r.Byte(), reverse = r.Byte(), pingPong = r.Byte();
        effect = GraphicEffect::AtLocation(at, graphic, speed, duration, reverse, pingPong);
        break;
    }
    case EffectRecordKind::kOnMobile: {
        const CClientMobile* m = MobileInWorld(r.Long());
        const u16 graphic = r.Short();
        const u8 speed = r.Byte(), duration = r.Byte(), reverse = r.Byte(), pingPong = r.Byte();
        if (m == nullptr) return false;
        effect = GraphicEffect::OnMobile(*m, graphic, speed, duration, reverse, pingPong);
        break;
    }
    case EffectRecordKind::kLightning: {
        const CClientMobile* m = MobileInWorld(r.Long());
        if (m == nullptr) return false;
        effect = GraphicEffect::Lightning(*m);
        break;
    }
    case EffectRecordKind::kLocToLoc:
    case EffectRecordKind::kLocToMobile:
    case EffectRecordKind::kMobileToLoc:
    case EffectRecordKind::kMobileToMobile: {
        const bool fromMobile = record.kind == EffectRecordKind::kMobileToLoc ||
                                record.kind == EffectRecordKind::kMobileToMobile;
        const bool toMobile = record.kind == EffectRecordKind::kLocToMobile ||
                              record.kind == EffectRecordKind::kMobileToMobile;
        const u16 graphic = r.Short();
        ClientLocation from, to;
        const CClientMobile* source = nullptr;
        const CClientMobile* target = nullptr;
        if (fromMobile)
            source = MobileInWorld(r.Long());
        else
            from = r.Location();
        if (toMobile)
            target = MobileInWorld(r.Long());
        else
            to = r.Location();
        const u8 speed = r.Byte(), fixed = r.Byte(), explode = r.Byte();
        // A null mobile rules the missile out only at an end recorded as a mobile. An end recorded
        // as a location keeps its pointer null and gives coordinates instead.
        if ((fromMobile && source == nullptr) || (toMobile && target == nullptr)) return false;
        effect = GraphicEffect::Missile(graphic, from, source, to, target, speed, fixed, explode);
        break;
    }
    case EffectRecordKind::kAction: {
        CClientMobile* m = MobileInWorld(r.Long());
        const u16 action = r.Short(), frames = r.Short(), delay = r.Short(), repeats = r.Short();
        const u16 backward = r.Short(), pingPong = r.Short();
        if (m == nullptr) return false;
        m->StartActionNow(action, frames, delay, repeats, backward != 0, pingPong != 0);
        // Without a sequencer slot the action never ends: the sequence goes on at once.
        if (m->sequencerSlot < 0 || m->sequence != nullptr) return false;
        // A mobile holds one sequence pointer. When another sequence is already there it is left
        // in place, and this one goes on without waiting for the action.
        m->sequence = this;
        return true;
    }
    case EffectRecordKind::kSound: {
        const u16 sound = r.Short();
        const ClientLocation at = r.Location();
        TheWorldHooks().PlaySound(sound, true, at.x, at.y, at.z);
        // Nothing carries the sequence for a sound, so the following record starts in the same
        // call.
        return false;
    }
    }
    // Ownership of the effect moves into the call; a null answer means there is nothing to wait
    // for.
    GraphicEffect* started = effects.Add(std::move(effect));
    if (started == nullptr) return false;
    started->sequence = this;
    return true;
}

// --- recording -----------------------------------------------------------------------------------

bool EffectRecorder::Begin() {
    // Recordings do not nest: a second Begin is refused and the open one goes on collecting.
    if (sequence_ != nullptr) return false;
    sequence_ = new CClientEffectSequence;
    return true;
}

bool EffectRecorder::End(u8 repeats) {
    if (sequence_ == nullptr) return false;
    CClientEffectSequence* s = sequence_;
    // Cleared before Play, which may delete the sequence before it returns, as it does with no
    // records.
    sequence_ = nullptr;
    s->Play(repeats);
    return true;
}

void EffectRecorder::Reset() {
    // Only for a sequence that was never played, so no effect or mobile points to it yet; deleting
    // null does nothing.
    delete sequence_;
    sequence_ = nullptr;
}

// True means that a recording is open and has taken the request, even if no record was kept
// because the list is full or the type is unknown.
bool EffectRecorder::RecordGraphicEffect(const GraphicEffectRequest& e) {
    if (sequence_ == nullptr) return false;
    std::vector<u8> d;
    const u8* p = e.parameters;
    switch (e.type) {
    case 0: {
        // A zero serial marks an end given by location. Source 0x10 with target 0 becomes
        // kMobileToLoc: 2 bytes of graphic, 4 of serial, 6 of location and 3 parameters, 15 in
        // all.
        EffectRecordKind kind = EffectRecordKind::kLocToLoc;
        if (e.source != 0 && e.target != 0)
            kind = EffectRecordKind::kMobileToMobile;
        else if (e.source != 0)
            kind = EffectRecordKind::kMobileToLoc;
        else if (e.target != 0)
            kind = EffectRecordKind::kLocToMobile;
        Put16(d, static_cast<u16>(e.graphic));
        if (e.source != 0)
            Put32(d, e.source);
        else
            PutLocation(d, e.from);
        if (e.target != 0)
            Put32(d, e.target);
        else
            PutLocation(d, e.to);
        // PlayRecord reads these three back as speed, fixed and explode.
        d.insert(d.end(), {p[0], p[4], p[5]});
        sequence_->AddRecord(kind, std::move(d));
        return true;
    }
    case 1:
        Put32(d, e.source);
        sequence_->AddRecord(EffectRecordKind::kLightning, std::move(d));
        return true;
    case 2:
        PutLocation(d, e.from);
        Put16(d, static_cast<u16>(e.graphic));
        d.insert(d.end(), {p[0], p[1], p[2], p[3]});
        sequence_->AddRecord(EffectRecordKind::kAtLocation, std::move(d));
        return true;
    case 3:
        Put32(d, e.source);
        Put16(d, static_cast<u16>(e.graphic));
        d.insert(d.end(), {p[0], p[1], p[2], p[3]});
        sequence_->AddRecord(EffectRecordKind::kOnMobile, std::move(d));
        return true;
    default:
        return true;  // other kinds are ignored, recorded or not
    }
}

bool EffectRecorder::RecordSound(u16 sound, u16 x, u16 y, u16 z) {
    if (sequence_ == nullptr) return false;
    std::vector<u8> d;
    for (u16 v : {sound, x, y, z}) Put16(d, v);
    sequence_->AddRecord(EffectRecordKind::kSound, std::move(d));
    return true;
}

bool EffectRecorder::RecordAction(u32 mobile, u16 action, u16 frames, u16 delay, u16 repeats,
                                  u16 backward, u16 pingPong) {
    if (sequence_ == nullptr) return false;
    std::vector<u8> d;
    Put32(d, mobile);
    // With the serial this makes 16 bytes. The last two values are kept whole and become flags
    // only on playing, where anything but zero counts as true.
    for (u16 v : {action, frames, delay, repeats, backward, pingPong}) Put16(d, v);
    sequence_->AddRecord(EffectRecordKind::kAction, std::move(d));
    return true;
}

EffectRecorder& TheEffectRecorder() {
    static EffectRecorder recorder;
    return recorder;
}
