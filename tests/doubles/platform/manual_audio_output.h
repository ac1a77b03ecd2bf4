#pragma once
// A sound output whose ring is kept in memory and whose play position the test moves, as a
// device would; what was written can be read back.
#include <atomic>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/audio_output.h"

class ManualAudioOutput : public platform::AudioOutput {
public:
    explicit ManualAudioOutput(u32 ringBytes) : ring_(ringBytes > 0 ? ringBytes : 1, 0) {}
    u32 RingBytes() const override { return u32(ring_.size()); }
    u32 PlayPosition() override { return position_.load(std::memory_order_acquire); }
    void Write(u32 offset, const u8* data, u32 size) override {
        std::lock_guard<std::mutex> lock(mutex_);
        platform::RingCopy(ring_, offset, data, size);
    }
    void WriteSilence(u32 offset, u32 size) override {
        std::lock_guard<std::mutex> lock(mutex_);
        platform::RingCopy(ring_, offset, nullptr, size);
    }
    bool Silent() const override { return false; }

    // Moves the play position forward by `bytes`, wrapping at the ring's end, and tells the
    // played listener once there is one (as a device does after a part).
    void Step(u32 bytes) {
        const u32 n = u32(ring_.size());
        u32 old = position_.load(std::memory_order_relaxed);
        while (!position_.compare_exchange_weak(old, u32((u64(old) + bytes) % n))) {
        }
        std::lock_guard<std::mutex> lock(listenerLock_);
        if (played_) played_();
    }
    bool SetPlayedListener(std::function<void()> listener) override {
        std::lock_guard<std::mutex> lock(listenerLock_);
        played_ = std::move(listener);
        return true;
    }
    void SetPosition(u32 offset) {
        position_.store(offset % u32(ring_.size()), std::memory_order_release);
    }
    // A copy of the ring's bytes.
    std::vector<u8> Ring() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return ring_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<u8> ring_;
    std::atomic<u32> position_{0};
    std::mutex listenerLock_;
    std::function<void()> played_;
};
