#pragma once
// Effect sequences: the server opens a recording (0x7B 0), the graphic effects, sounds and
// mobile actions that follow are recorded instead of played, and the closing 0x7B n plays the
// records one after another, n times over. Each record starts when the previous one has
// finished (its effect ended, its action ended); sounds and records whose mobiles have left
// the world take no time. Mobiles are kept as serials and found again when their record
// plays.
#include <vector>

#include "platform/types.h"

struct GraphicEffectRequest;

// Record kinds and their packed little-endian data.
enum class EffectRecordKind : u8 {
    kAtLocation = 0,       // x, y, z, graphic (16-bit), speed, duration, reverse, ping-pong
    kOnMobile = 1,         // mobile (32-bit), graphic, speed, duration, reverse, ping-pong
    kLightning = 2,        // mobile
    kLocToLoc = 3,         // graphic, source x, y, z, target x, y, z, speed, fixed, explode
    kLocToMobile = 4,      // graphic, source x, y, z, target mobile, speed, fixed, explode
    kMobileToLoc = 5,      // graphic, source mobile, target x, y, z, speed, fixed, explode
    kMobileToMobile = 6,   // graphic, source mobile, target mobile, speed, fixed, explode
    kAction = 7,           // mobile, action, frames, delay, repeats, backward, ping-pong
    kSound = 8,            // sound, x, y, z
};

class CClientEffectSequence {
public:
    // A recording holds at most this many records; more are dropped with one log line.
    static constexpr size_t kMaxRecords = 4096;

    struct Record {
        EffectRecordKind kind;
        std::vector<u8> data;
    };

    // Appends a record (dropped past kMaxRecords).
    void AddRecord(EffectRecordKind kind, std::vector<u8> data);
    size_t RecordCount() const { return records_.size(); }
    const Record& RecordAt(size_t i) const { return records_[i]; }
    // Plays the records `repeats` times from the first; an empty sequence (or 0 repeats)
    // deletes itself at once. The sequence owns itself from here on.
    void Play(u8 repeats);
    // The current record has finished: the next one plays (records that take no time are
    // passed in a loop); after the last repeat the sequence deletes itself.
    void Step();

    // Sequences alive (tests).
    static int LiveCount();

    CClientEffectSequence();
    ~CClientEffectSequence();
    CClientEffectSequence(const CClientEffectSequence&) = delete;
    CClientEffectSequence& operator=(const CClientEffectSequence&) = delete;

private:
    // Plays one record; true when it started something that steps the sequence when it ends.
    bool PlayRecord(const Record& record);

    std::vector<Record> records_;
    size_t current_ = 0;
    u8 repeats_ = 0;
    bool dropReported_ = false;
};

// The recording state of packets 0x7B, 0x70, 0x54 and of mobile actions.
class EffectRecorder {
public:
    bool Recording() const { return sequence_ != nullptr; }
    // 0x7B 0: false when a recording is already open.
    bool Begin();
    // 0x7B n: the recording closes and plays n times; false when none was open.
    bool End(u8 repeats);
    // While recording, each appends its record and answers true; otherwise false.
    bool RecordGraphicEffect(const GraphicEffectRequest& request);
    bool RecordSound(u16 sound, u16 x, u16 y, u16 z);
    bool RecordAction(u32 mobile, u16 action, u16 frames, u16 delay, u16 repeats, u16 backward,
                      u16 pingPong);
    // The open recording (null when none).
    CClientEffectSequence* Open() const { return sequence_; }
    // Drops an open recording (the world left).
    void Reset();

private:
    CClientEffectSequence* sequence_ = nullptr;
};

EffectRecorder& TheEffectRecorder();
