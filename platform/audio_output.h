#pragma once
// Sound output: one stereo stream of 16-bit samples at a fixed rate, played from a looping
// ring. The device advances the play position through the ring; the writer fills the space
// behind it. Two back ends: SDL2 audio (a real device) and headless (no device: the position
// moves a fixed step each time it is read, nothing is heard).
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

// Bytes per stereo frame of 16-bit samples.
constexpr u32 kAudioFrameBytes = 4;

// Copies `size` bytes (zeroes them, with `data` null) into a ring at `offset`, wrapping at its
// end; at most the ring's size is written.
void RingCopy(std::vector<u8>& ring, u32 offset, const u8* data, u32 size);

class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // Size of the ring in bytes (a whole number of frames).
    virtual u32 RingBytes() const = 0;
    // Byte offset in the ring that the device plays next.
    virtual u32 PlayPosition() = 0;
    // Copies `size` bytes into the ring at `offset`, wrapping at its end. Nothing happens
    // when the output has no device.
    virtual void Write(u32 offset, const u8* data, u32 size) = 0;
    // Fills `size` bytes at `offset` with silence, wrapping at the ring's end.
    virtual void WriteSilence(u32 offset, u32 size) = 0;
    // True when nothing is heard (no device behind the ring).
    virtual bool Silent() const = 0;

    // A device that takes the ring's bytes in parts (a sound card's period) calls `listener`
    // on its own thread after each part, so that the writer can refill at the device's pace
    // rather than on a timer of its own; it answers true. Null stops the calls. The listener
    // must not block.
    virtual bool SetPlayedListener(std::function<void()> listener) {
        (void)listener;
        return false;
    }
    // A device that asks for each part as it is about to play it can take the part straight
    // from a source (TakesParts answers true): SetPartSource's `source` is then called on the
    // device's own thread, holding the device's lock, with the part to fill (whole frames), and
    // nothing of the ring is played while it is set; null goes back to the ring. The writer
    // needs no thread of its own, and what it starts is heard one part later. The source must
    // not block for long, nor write to the ring.
    virtual bool TakesParts() const { return false; }
    virtual void SetPartSource(std::function<void(u8* part, u32 bytes)> source) { (void)source; }
};

// No device: the position moves by `step` bytes every time it is read, wrapping at the
// ring's size; writes are dropped.
class HeadlessAudioOutput : public AudioOutput {
public:
    explicit HeadlessAudioOutput(u32 ringBytes, u32 step);
    u32 RingBytes() const override { return ringBytes_; }
    u32 PlayPosition() override;
    void Write(u32, const u8*, u32) override {}
    void WriteSilence(u32, u32) override {}
    bool Silent() const override { return true; }

private:
    u32 ringBytes_;
    u32 step_;
    std::atomic<u32> position_{0};
};

// Opens the default SDL2 audio device for a stereo 16-bit stream at `sampleRate` with a
// ring of `ringBytes` (rounded down to whole frames), taken in parts of `partFrames` frames,
// and starts it playing silence. Null
// when there is no device (`error`, when given, then says "no audio device") or the
// environment asks for a headless run (ZQ_HEADLESS set; `error` untouched). Writes nothing
// to stderr: the sound library's own error lines are silenced.
std::unique_ptr<AudioOutput> OpenSdlAudioOutput(int sampleRate, u32 ringBytes,
                                                std::string* error = nullptr,
                                                u16 partFrames = 1024);

}  // namespace platform
