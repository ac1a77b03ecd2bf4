// Sound output: the headless and manual back ends, SDL's dummy audio driver, and an ask that
// finds no device.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/audio_output.h"
#include "tests/doubles/platform/manual_audio_output.h"
#include "tests/support/scoped_env.h"

namespace {

TEST(AudioOutput, HeadlessPositionStepsAndWraps) {
    platform::HeadlessAudioOutput out(2000, 882);
    EXPECT_TRUE(out.Silent());
    EXPECT_EQ(out.PlayPosition(), 882u);
    EXPECT_EQ(out.PlayPosition(), 1764u);
    EXPECT_EQ(out.PlayPosition(), 646u);  // 2646 wraps at 2000
    const u8 bytes[4] = {1, 2, 3, 4};
    out.Write(0, bytes, 4);  // nothing to write to
    EXPECT_EQ(out.RingBytes(), 2000u);
}

// The ring a device plays from: writes and silences wrap at its end, and no more than a ring's
// worth is written.
TEST(AudioOutput, RingWritesWrap) {
    std::vector<u8> ring(8, 0);
    const u8 bytes[6] = {1, 2, 3, 4, 5, 6};
    platform::RingCopy(ring, 5, bytes, 6);
    EXPECT_EQ(ring, (std::vector<u8>{4, 5, 6, 0, 0, 1, 2, 3}));
    platform::RingCopy(ring, 7, nullptr, 3);
    EXPECT_EQ(ring, (std::vector<u8>{0, 0, 6, 0, 0, 1, 2, 0}));
    platform::RingCopy(ring, 11, bytes, 1);  // an offset past the end wraps too
    EXPECT_EQ(ring[3], 1);
    const std::vector<u8> many(20, 9);
    platform::RingCopy(ring, 3, many.data(), 20);
    EXPECT_EQ(ring, std::vector<u8>(8, 9));
    std::vector<u8> none;
    platform::RingCopy(none, 0, bytes, 6);
    EXPECT_TRUE(none.empty());
}

TEST(AudioOutput, SdlDummyDriverPlaysTheRing) {
    const char* headless = std::getenv("ZQ_HEADLESS");
    const std::string saved = headless ? headless : "";
    setenv("ZQ_HEADLESS", "1", 1);
    EXPECT_EQ(platform::OpenSdlAudioOutput(22050, 4096), nullptr);
    unsetenv("ZQ_HEADLESS");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto out = platform::OpenSdlAudioOutput(22050, 32770);
    unsetenv("SDL_AUDIODRIVER");
    if (headless) setenv("ZQ_HEADLESS", saved.c_str(), 1);
    if (!out) GTEST_SKIP() << "no SDL dummy audio driver";
    EXPECT_FALSE(out->Silent());
    EXPECT_EQ(out->RingBytes(), 32768u);  // whole frames
    std::vector<u8> tone(32768);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = u8(i * 7);
    out->Write(0, tone.data(), u32(tone.size()));
    // The device moves through the ring on its own thread.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (out->PlayPosition() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_NE(out->PlayPosition(), 0u);
    EXPECT_EQ(out->PlayPosition() % platform::kAudioFrameBytes, 0u);
    // It says after each part it took, on its own thread, until the listener is taken away.
    std::atomic<int> parts{0};
    EXPECT_TRUE(out->SetPlayedListener([&parts] { ++parts; }));
    const auto told = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (parts.load() < 2 && std::chrono::steady_clock::now() < told)
        std::this_thread::yield();
    EXPECT_GE(parts.load(), 2);
    EXPECT_TRUE(out->SetPlayedListener(nullptr));
    const int after = parts.load();
    const u32 at = out->PlayPosition();
    while (out->PlayPosition() == at &&
           std::chrono::steady_clock::now() < told + std::chrono::seconds(5))
        std::this_thread::yield();
    EXPECT_EQ(parts.load(), after);
}

// A source set on the device fills each part as the device asks for it, in parts of the size
// asked for, in place of the ring; taken away, the ring plays again.
TEST(AudioOutput, SdlDummyDriverTakesItsPartsFromASource) {
    const char* headless = std::getenv("ZQ_HEADLESS");
    const std::string saved = headless ? headless : "";
    unsetenv("ZQ_HEADLESS");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto out = platform::OpenSdlAudioOutput(22050, 32768, nullptr, 512);
    unsetenv("SDL_AUDIODRIVER");
    if (headless) setenv("ZQ_HEADLESS", saved.c_str(), 1);
    if (!out) GTEST_SKIP() << "no SDL dummy audio driver";
    EXPECT_TRUE(out->TakesParts());
    std::atomic<int> parts{0}, ringParts{0};
    std::atomic<u32> wrongSize{0};
    out->SetPlayedListener([&ringParts] { ++ringParts; });
    out->SetPartSource([&](u8* part, u32 bytes) {
        if (bytes != 512 * platform::kAudioFrameBytes) wrongSize = bytes;
        std::fill_n(part, bytes, u8(0x5A));
        ++parts;
    });
    const auto told = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (parts.load() < 3 && std::chrono::steady_clock::now() < told)
        std::this_thread::yield();
    EXPECT_GE(parts.load(), 3);
    EXPECT_EQ(wrongSize.load(), 0u);
    EXPECT_EQ(ringParts.load(), 0) << "the ring was played beside the source";
    out->SetPartSource(nullptr);
    const int after = parts.load();
    const auto again = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ringParts.load() < 2 && std::chrono::steady_clock::now() < again)
        std::this_thread::yield();
    EXPECT_GE(ringParts.load(), 2);
    EXPECT_EQ(parts.load(), after);
    out->SetPlayedListener(nullptr);
}

TEST(AudioOutput, OnlyADeviceThatPlaysInPartsSaysSo) {
    int calls = 0;
    platform::HeadlessAudioOutput headless(2000, 882);
    EXPECT_FALSE(headless.SetPlayedListener([&calls] { ++calls; }));
    headless.PlayPosition();
    ManualAudioOutput manual(8);
    manual.Step(4);  // no listener yet
    EXPECT_TRUE(manual.SetPlayedListener([&calls] { ++calls; }));
    manual.Step(4);
    manual.Step(4);
    EXPECT_EQ(calls, 2);
    manual.SetPlayedListener(nullptr);
    manual.Step(4);
    EXPECT_EQ(calls, 2);
    // Neither asks for its parts: both are written through their rings.
    EXPECT_FALSE(headless.TakesParts());
    EXPECT_FALSE(manual.TakesParts());
}

// A machine without the asked-for card: the sound system that found no device stays up, so the
// failed ask neither waits for its device watcher to stop nor makes the next ask start it
// again; a driver named later takes its place, and an output that closes shuts it down.
TEST(AudioOutput, AnAskThatFindsNoDeviceKeepsTheSoundSystemForTheNextAsk) {
    ScopedEnv windowed("ZQ_HEADLESS", nullptr);
    ScopedEnv alsa("SDL_AUDIODRIVER", "alsa");
    ScopedEnv noCard("AUDIODEV", "hw:99,0");
    if (SDL_AudioInit("alsa") != 0) GTEST_SKIP() << "no ALSA driver in SDL";
    SDL_AudioQuit();
    std::string error;
    EXPECT_EQ(platform::OpenSdlAudioOutput(22050, 4096, &error), nullptr);
    EXPECT_EQ(error, "no audio device");
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "the sound system was shut down";
    EXPECT_EQ(platform::OpenSdlAudioOutput(22050, 4096), nullptr);
    ASSERT_NE(SDL_GetCurrentAudioDriver(), nullptr);
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "alsa");
    {
        ScopedEnv dummy("SDL_AUDIODRIVER", "dummy");
        auto out = platform::OpenSdlAudioOutput(22050, 4096);
        if (!out) GTEST_SKIP() << "no SDL dummy audio driver";
        ASSERT_NE(SDL_GetCurrentAudioDriver(), nullptr);
        EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

}  // namespace
