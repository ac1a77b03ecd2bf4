/*
 * Tests CSoundManager by feeding it sound records from a map and reading back the channels it
 * fills: their ring, volume, pan, position and frequency. The fixture starts it without the
 * mixer's thread, so a test moves a channel by setting its position or stepping the mixer, and
 * Update then refills, fades and frees. The last tests start it again with the thread running;
 * they wait on the mixer's sleep state and wake-up count, take its lock before reading a channel,
 * and call Release before their own objects go away.
 */
#include "client/sound/sound_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "core/byte_order.h"
#include "platform/audio_output.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "tests/doubles/platform/manual_audio_output.h"
#include "tests/doubles/platform/manual_clock.h"

namespace {

// A sound record: the 40-byte header, then `samples` samples of `value`.
std::vector<u8> Record(u32 samples, s16 value = 1000) {
    std::vector<u8> r(kSoundRecordHeader, 0);
    // The samples run from value to value + 6 and start over, so neighbours differ and a test can
    // tell which sample landed where in a ring.
    for (u32 i = 0; i < samples; ++i)
        AppendLe16(r, u16(value + s16(i % 7)));
    return r;
}

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SeedRandom(7);
        for (int id = 1; id <= 20; ++id)
            records[id] = Record(2000);
        // The map is searched at the time of the call, so a test can add or replace records after
        // SetUp. An id without an entry gives a null record.
        sound.SetRecordSource([this](int id, s32* length) -> const u8* {
            auto it = records.find(id);
            if (it == records.end()) return nullptr;
            *length = s32(it->second.size());
            return it->second.data();
        });
        sound.SetSoundOn(true);
        sound.SetVolume(255);
        sound.Init(&device, false);
    }

    CSoundChannel& Ch(int n) { return *sound.Channel(n); }
    // The sound source hands out pointers into these vectors. Adding another id to a std::map does
    // not move them, but replacing a record's contents can. Being declared before the manager, the
    // records and the device outlive it.
    std::map<int, std::vector<u8>> records;
    ManualAudioOutput device{kMixRingBytes};
    CSoundManager sound;
};

TEST_F(SoundManagerTest, RefusedSounds) {
    records[30] = Record(0);               // 40 bytes: the header alone
    records[31] = std::vector<u8>(41, 0);  // the header and half a sample
    records[610] = Record(10);
    records[611] = Record(10);
    struct Case {
        int id;
        int want;
    };
    // The result is the channel number, or -1 for a refusal. 611 has a record, so its refusal
    // shows that 610 is the highest id. 610 then gets channel 0 and 1 gets channel 1, which shows
    // that the refused sounds took no channel.
    const Case cases[] = {{-1, -1}, {611, -1}, {612, -1}, {25, -1} /* no record */,
                          {30, -1}, {31, -1},  {610, 0},  {1, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(sound.PlaySound(c.id, 0, 0, false, 0, false), c.want) << c.id;
    sound.SetSoundOn(false);
    EXPECT_EQ(sound.PlaySound(2, 0, 0, false, 0, false), -1);
    EXPECT_EQ(sound.PlayPlain(2, 0, 0), -1);
    CSoundManager uninitialised;
    EXPECT_EQ(uninitialised.PlaySound(2, 0, 0, false, 0, false), -1);
}

TEST_F(SoundManagerTest, SamplesAreBoundedByTheirRecord) {
    records[40] = Record(3);
    // Were the length rounded up, this byte would show in ring[3], which has to be 0 like the rest
    // of the ring after samples 1000, 1001 and 1002.
    records[40].push_back(0x7F);  // an odd byte: no sample
    ASSERT_EQ(sound.PlaySound(40, 0, 0, false, 0, false), 0);
    EXPECT_EQ(Ch(0).ring[0], 1000);
    EXPECT_EQ(Ch(0).ring[2], 1002);
    EXPECT_EQ(Ch(0).ring[3], 0);
    EXPECT_EQ(Ch(0).ring[kChannelSamples - 1], 0);
}

TEST_F(SoundManagerTest, DoublesShareAChannelUnlessAllowed) {
    // The last argument allows doubles. Without it a second request for sound 3 returns the
    // channel it already has; with it the sound gets a channel of its own.
    EXPECT_EQ(sound.PlaySound(3, 0, 0, false, 0, false), 0);
    EXPECT_EQ(sound.PlaySound(3, 0, 0, false, 0, false), 0);
    EXPECT_EQ(sound.PlaySound(3, 0, 0, false, 0, true), 1);
    EXPECT_EQ(sound.PlaySound(4, 0, 0, false, 0, false), 2);
}

TEST_F(SoundManagerTest, ChannelChoiceWhenAllAreBusy) {
    struct Case {
        const char* what;
        std::vector<int> volumes;  // requested volume per channel
        int loopChannel;
        int want;
    };
    // Volumes run from 0, the loudest, down to -2500, so the lowest number is the first to be
    // replaced. In the last row channel 3 has the lowest but holds the loop, so channel 5 with
    // -700 goes instead.
    const std::vector<Case> cases = {
        {"the most attenuated", {0, -100, -900, -200, 0, 0, -300, 0}, -1, 2},
        {"a tie goes to the later", {0, -900, 0, 0, -900, 0, 0, 0}, -1, 4},
        {"never the looped sound's", {0, 0, 0, -2500, 0, -700, 0, 0}, 3, 5},
    };
    for (const Case& c : cases) {
        // Starting afresh empties the channels, so sounds 1 to 8 land on channels 0 to 7 in order.
        sound.Init(&device, false);
        for (int i = 0; i < kSoundChannels; ++i)
            ASSERT_EQ(sound.PlaySound(1 + i, 0, c.volumes[size_t(i)], false, 0, false), i);
        // Setting the field by hand marks a channel as the loop's without starting a loop; it is
        // put back to -1 below so that the mark does not reach the next row.
        sound.loopChannel = c.loopChannel;
        EXPECT_EQ(sound.PlaySound(12, 0, 0, false, 0, false), c.want) << c.what;
        EXPECT_EQ(Ch(c.want).id, 12) << c.what;
        sound.loopChannel = -1;
    }
}

TEST_F(SoundManagerTest, TakingTheFadingLoopsChannelDropsThatLoop) {
    sound.SetLoopedSound(10);
    const int first = sound.loopChannel;
    sound.SetLoopedSound(11);
    ASSERT_EQ(sound.previousLoopChannel, first);
    // Every other channel busy and louder than the fading loop.
    for (int id = 1; id <= 6; ++id)
        ASSERT_GE(sound.PlaySound(id, 0, 0, false, 0, true), 0);
    // The newer loop is quieter still at -2500, but the current loop's channel is passed over, so
    // the fading one at -2400 is the quietest that can be taken. The manager's value and the
    // channel's are set together to agree.
    sound.previousLoopVolume = -2400;
    Ch(first).SetVolume(-2400);
    EXPECT_EQ(sound.PlaySound(12, 0, 0, false, 0, false), first);
    EXPECT_EQ(sound.previousLoopId, 0);
    EXPECT_EQ(sound.previousLoopChannel, -1);
    // The next fades leave the new sound alone.
    for (int i = 0; i < 20; ++i)
        sound.Update();
    EXPECT_EQ(Ch(first).id, 12);
    EXPECT_EQ(Ch(first).volume, 0);
}

TEST_F(SoundManagerTest, VolumeConversion) {
    struct Case {
        int volume;
        float factor;
        int want;
    };
    // The factor scales the distance above -2500: -1000 lies 1500 above it, half of that is 750,
    // and -2500 + 750 gives -1750. A sound at -2500 stays there whatever the factor.
    const Case cases[] = {{0, 1.0f, 0},         {-2500, 1.0f, -2500}, {-1000, 1.0f, -1000},
                          {0, 0.0f, -2500},     {0, 0.5f, -1250},     {-1000, 0.5f, -1750},
                          {-2500, 0.3f, -2500}, {-500, 0.8f, -900}};
    for (const Case& c : cases)
        EXPECT_EQ(ConvertVolume(c.volume, c.factor), c.want) << c.volume << " " << c.factor;
}

TEST_F(SoundManagerTest, SetVolumeReachesPlayingChannelsFromTheirRequestedVolume) {
    ASSERT_EQ(sound.PlaySound(1, 0, -1000, false, 0, false), 0);
    EXPECT_EQ(Ch(0).volume, -1000);
    // At 0 the channel drops to -2500. Scaling from that value later would leave it stuck there,
    // so the return to -1000 at 255 shows that the requested volume is kept apart.
    sound.SetVolume(0);
    EXPECT_EQ(Ch(0).volume, -2500);
    sound.SetVolume(51);  // a factor of 0.2
    EXPECT_EQ(Ch(0).volume, ConvertVolume(-1000, 0.2f));
    sound.SetVolume(255);
    EXPECT_EQ(Ch(0).volume, -1000);
    // A sound started at a lower setting takes it.
    sound.SetVolume(0);
    ASSERT_EQ(sound.PlaySound(2, 0, 0, false, 0, false), 1);
    EXPECT_EQ(Ch(1).volume, -2500);
}

TEST_F(SoundManagerTest, LoopedSoundAThenBThenAReversesTheFadesWithoutRestart) {
    records[10] = Record(60000);  // longer than a half: where it is shows a restart
    sound.SetLoopedSound(10);
    const int a = sound.loopChannel;
    ASSERT_GE(a, 0);
    EXPECT_EQ(Ch(a).loop, true);
    EXPECT_EQ(sound.loopVolume, -2500);
    for (int i = 0; i < 10; ++i)
        sound.Update();
    EXPECT_EQ(sound.loopVolume, -2300);
    // The upper 32 bits of a position are the whole sample index. Sample 5000 is a mark that a
    // restart would wipe out.
    Ch(a).position = u64(5000) << 32;
    sound.SetLoopedSound(11);
    const int b = sound.loopChannel;
    EXPECT_NE(b, a);
    EXPECT_EQ(sound.previousLoopId, 10);
    EXPECT_EQ(sound.previousLoopChannel, a);
    // A falls from -2300 to -2400 while B rises from -2500 to -2400, both by 20 per update.
    for (int i = 0; i < 5; ++i)
        sound.Update();
    EXPECT_EQ(sound.previousLoopVolume, -2400);
    EXPECT_EQ(sound.loopVolume, -2400);

    // Going back to the loop that is still fading swaps the two roles: each keeps its channel and
    // its volume, and just the direction of the fade turns round.
    sound.SetLoopedSound(10);
    EXPECT_EQ(sound.loopId, 10);
    EXPECT_EQ(sound.loopChannel, a);
    EXPECT_EQ(sound.loopVolume, -2400);
    EXPECT_EQ(sound.previousLoopId, 11);
    EXPECT_EQ(sound.previousLoopChannel, b);
    EXPECT_EQ(Ch(a).position >> 32, 5000u) << "A was not restarted";
    sound.Update();
    EXPECT_EQ(sound.loopVolume, -2380);
    EXPECT_EQ(sound.previousLoopVolume, -2420);
    // The same again: nothing.
    sound.SetLoopedSound(10);
    EXPECT_EQ(sound.previousLoopId, 11);
}

TEST_F(SoundManagerTest, LoopFadesStepByTwentyCapAndDrop) {
    sound.SetLoopedSound(10);
    const int a = sound.loopChannel;
    // Without the cap, 100 updates would bring the loop up to -500; it reaches -2200 after 15 and
    // stays there.
    for (int i = 0; i < 100; ++i)
        sound.Update();
    EXPECT_EQ(sound.loopVolume, kLoopVolumeCap);
    EXPECT_EQ(Ch(a).volume, kLoopVolumeCap);
    // Id 0 means no loop: nothing new starts, and the current one moves to the fading place.
    sound.SetLoopedSound(0);
    EXPECT_EQ(sound.loopChannel, -1);
    EXPECT_EQ(sound.previousLoopChannel, a);
    struct Step {
        int updates;
        int previousVolume;
        bool dropped;
    };
    // -2200 - 14 x 20 = -2480; the 15th reaches -2500 and drops it.
    const Step steps[] = {{1, -2220, false}, {13, -2480, false}, {1, kSilentVolume, true}};
    for (const Step& s : steps) {
        for (int i = 0; i < s.updates; ++i)
            sound.Update();
        EXPECT_EQ(sound.previousLoopVolume, s.previousVolume);
        EXPECT_EQ(sound.previousLoopChannel, s.dropped ? -1 : a);
        if (!s.dropped) {
            EXPECT_EQ(Ch(a).volume, s.previousVolume);
        }
    }
    EXPECT_TRUE(Ch(a).Free()) << "a dropped loop does not play on";
    for (int i = 0; i < 5; ++i)
        sound.Update();
    EXPECT_TRUE(Ch(a).Free());
}

TEST_F(SoundManagerTest, AThirdLoopEndsTheOneStillFadingOut) {
    sound.SetLoopedSound(10);
    const int a = sound.loopChannel;
    sound.SetLoopedSound(11);
    // There is room for one fading loop. Moving 11 there ends 10 at once, and its channel is free
    // in time for 12 to take it.
    sound.SetLoopedSound(12);
    EXPECT_EQ(sound.previousLoopId, 11);
    // The first loop plays nowhere any more (its channel went to the third).
    for (int i = 0; i < kSoundChannels; ++i)
        EXPECT_NE(Ch(i).id, 10) << i;
    EXPECT_EQ(Ch(a).id, 12);
}

TEST_F(SoundManagerTest, RefillsRepeatALoopAndFreeAChannelAfterTheSilentHalf) {
    records[13] = Record(100);
    ASSERT_EQ(sound.PlaySound(13, 0, 0, true, 0, false), 0);
    // The first half and the next hold the sample again and again.
    EXPECT_EQ(Ch(0).ring[100], Ch(0).ring[0]);
    EXPECT_EQ(Ch(0).ring[kChannelSamples / 2 + 7], Ch(0).ring[(kChannelSamples / 2 + 7) % 100]);
    // Once the position is in the second half, Update may overwrite the first, which has been
    // played. Refilling the half being heard would break up the sound.
    Ch(0).position = u64(kChannelSamples / 2 + 10) << 32;
    sound.Update();
    EXPECT_FALSE(Ch(0).Free());
    // Half 0 goes on where half 1 stopped: sample (32768 + 3) mod 100.
    EXPECT_EQ(Ch(0).ring[3], 1000 + (kChannelSamples + 3) % 100 % 7);

    // Exactly one half long: the second half is silent from the start.
    records[14] = Record(kChannelHalfBytes / 2, 500);
    ASSERT_EQ(sound.PlaySound(14, 0, 0, false, 0, false), 1);
    EXPECT_FALSE(Ch(1).halfSilent[0]);
    EXPECT_TRUE(Ch(1).halfSilent[1]);
    Ch(1).position = u64(100) << 32;
    sound.Update();
    EXPECT_FALSE(Ch(1).Free());
    // Entering the silent half means that the last sample has been played, and only then may the
    // channel be freed; at position 100 it was still needed.
    Ch(1).position = u64(kChannelSamples / 2) << 32;
    sound.Update();
    EXPECT_TRUE(Ch(1).Free());
    EXPECT_EQ(Ch(1).ring[0], 0);
    EXPECT_EQ(Ch(1).frequency, 0);
}

TEST_F(SoundManagerTest, TheMixerMovesTheChannelsThatTheUpdateRefills) {
    records[15] = Record(3000, 800);
    ASSERT_EQ(sound.PlaySound(15, 0, 0, false, 0, false), 0);
    // 50 ms per pass: the sound (136 ms) ends, its halves go silent and it is freed.
    for (int pass = 0; pass < 40 && !Ch(0).Free(); ++pass) {
        sound.Mixer().Step();
        sound.Update();
        device.Step(kMixAheadBytes);
    }
    EXPECT_TRUE(Ch(0).Free());
}

TEST_F(SoundManagerTest, SoundOffAndOnRestartsTheLoopedSound) {
    sound.SetLoopedSound(10);
    ASSERT_EQ(sound.PlaySound(3, 0, 0, false, 0, false), 1);
    for (int i = 0; i < 5; ++i)
        sound.Update();
    // Switching off frees the channels but remembers the loop's id and sets its volume back to
    // -2500. Switching on starts it again from that id, with no new SetLoopedSound call.
    sound.SetSoundOn(false);
    EXPECT_EQ(sound.loopId, 10);
    EXPECT_EQ(sound.loopVolume, -2500);
    for (int i = 0; i < kSoundChannels; ++i) {
        EXPECT_TRUE(Ch(i).Free()) << i;
        EXPECT_FALSE(Ch(i).playing) << i;
    }
    sound.Update();  // nothing while off
    EXPECT_EQ(sound.loopVolume, -2500);
    sound.SetSoundOn(true);
    ASSERT_GE(sound.loopChannel, 0);
    EXPECT_EQ(Ch(sound.loopChannel).id, 10);
    EXPECT_TRUE(Ch(sound.loopChannel).loop);
    sound.Update();
    EXPECT_EQ(sound.loopVolume, -2480);
}

TEST_F(SoundManagerTest, PannedSoundsByDistanceAndSide) {
    struct Case {
        int dx, dy;  // source minus player
        int pan, volume;
    };
    // f = distance / 18 (at most 1), h = (dx - dy) / 2 / 18 within -1..1.
    const Case cases[] = {
        {0, 0, 0, 0},           {9, 0, 625, -1250},     {-9, 0, -625, -1250},
        {0, 9, -625, -1250},    {9, -9, 1250, -1250},   {18, 0, 1250, -2500},
        {-18, 0, -1250, -2500}, {30, -30, 2500, -2500}, {-30, 30, -2500, -2500},
        {30, 0, 2083, -2500},
    };
    const ClientLocation player{1000, 1000, 0};
    for (bool reverse : {false, true}) {
        sound.SetReverseSpeakers(reverse);
        for (const Case& c : cases) {
            sound.Init(&device, false);
            const ClientLocation at{s16(1000 + c.dx), s16(1000 + c.dy), 0};
            ASSERT_EQ(sound.PlayPannedSound(5, at, player, 1.0f, false, 0, false), 0);
            // Reversed speakers change the sign of the pan and leave the volume as it is.
            EXPECT_EQ(Ch(0).pan, reverse ? -c.pan : c.pan) << c.dx << "," << c.dy;
            EXPECT_EQ(Ch(0).volume, c.volume) << c.dx << "," << c.dy;
        }
    }
    sound.SetReverseSpeakers(false);
    sound.Init(&device, false);
    // The factor weakens the loss over distance, not the sound: at 9 away, half of -1250 is -625.
    ASSERT_EQ(sound.PlayPannedSound(5, {1009, 1000, 0}, player, 0.5f, false, 0, false), 0);
    EXPECT_EQ(Ch(0).volume, -625);
}

TEST_F(SoundManagerTest, PitchSpreadOfTenPercent) {
    std::set<int> allowed;
    // The ten percent is split into tenths of 220.48 and r stops at 9, so the furthest is
    // int(1984.32) = 1984 either way: 20064 and 24032. With r = 0 both signs give 22048, which
    // leaves 19 different values.
    for (int r = 0; r < 10; ++r)
        for (int sign : {-1, 1})
            allowed.insert(22048 + sign * int(r * 220.48));
    std::set<int> seen;
    for (int i = 0; i < 400; ++i) {
        // Doubles are allowed so that the same sound starts anew on each round; once the channels
        // are full it takes one over.
        const int n = sound.PlaySound(1, 0, 0, false, 10, true);
        ASSERT_GE(n, 0);
        const int f = Ch(n).frequency;
        EXPECT_TRUE(allowed.count(f)) << f;
        seen.insert(f);
    }
    EXPECT_EQ(*seen.begin(), 20064);
    EXPECT_EQ(*seen.rbegin(), 24032);
    EXPECT_GE(seen.size(), 15u);
    // No spread: the channel's own rate.
    EXPECT_EQ(Ch(sound.PlaySound(2, 0, 0, false, 0, true)).frequency, 0);
}

// The mixer's thread, which runs on its own: bounded waits for what it does next.
bool WaitFor(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::yield();
    }
    return true;
}

// A second of client frames, 10 ms apart, with the device playing on.
void StepASecond(ManualClock& clock, platform::AudioOutput& device, CSoundManager& sound) {
    for (int frame = 0; frame < 100; ++frame) {
        clock.Advance(10);
        // An output of another kind gives a null pointer here and is not stepped. A hundredth of
        // the mix rate, times the bytes of a frame, is 10 ms of sound, matching the clock.
        if (auto* manual = dynamic_cast<ManualAudioOutput*>(&device))
            manual->Step(kMixRate / 100 * platform::kAudioFrameBytes);
        sound.Update();
    }
}

// With nothing to hear the mixer's thread sleeps: not one wake-up over a second of frames. A
// sound wakes it; once the sound is over and the ring silent it sleeps again.
TEST_F(SoundManagerTest, TheMixerSleepsWhileNothingPlaysAndWakesForASound) {
    ManualClock clock{1000};
    sound.Init(&device, true);
    SoundMixer& mixer = sound.Mixer();
    // The thread has to be asleep before the count is read, or a wake-up from its start could be
    // taken for one caused by the frames.
    ASSERT_TRUE(WaitFor([&] { return mixer.Asleep(); }));
    u32 wakeups = mixer.Wakeups();
    StepASecond(clock, device, sound);
    EXPECT_EQ(mixer.Wakeups(), wakeups);
    EXPECT_TRUE(mixer.Asleep());

    ASSERT_EQ(sound.PlaySound(1, 0, 0, false, 0, false), 0);
    // The count is waited for first because Asleep could still be true from before the sound.
    ASSERT_TRUE(WaitFor([&] { return mixer.Wakeups() > wakeups; }));
    // The device plays the sound out and the channel is freed; the thread then writes
    // silence until nothing it mixed is left in the ring, and sleeps.
    ASSERT_TRUE(WaitFor([&] {
        device.Step(400);
        sound.Update();
        return mixer.Asleep();
    }));
    {
        // The thread also works on the channels, so they are read under its lock. A position above
        // 0 shows that the sound was really mixed.
        std::lock_guard<std::mutex> guard(mixer.Lock());
        EXPECT_TRUE(Ch(0).Free());
        EXPECT_GT(Ch(0).position, 0u);
    }
    const auto ring = device.Ring();
    EXPECT_EQ(std::count(ring.begin(), ring.end(), u8(0)), std::ptrdiff_t(ring.size()));
    wakeups = mixer.Wakeups();
    StepASecond(clock, device, sound);
    EXPECT_EQ(mixer.Wakeups(), wakeups);
    sound.Release();
}

// No device behind the output: a sound wakes the thread once, and it goes back to sleep
// without mixing.
TEST_F(SoundManagerTest, WithoutADeviceTheMixerNeverMixes) {
    ManualClock clock{1000};
    platform::HeadlessAudioOutput headless(kMixRingBytes, kMixHeadlessStep);
    sound.Init(&headless, true);
    SoundMixer& mixer = sound.Mixer();
    ASSERT_TRUE(WaitFor([&] { return mixer.Asleep(); }));
    const u32 wakeups = mixer.Wakeups();
    // The sound is looped, so it does not end by itself; the mixer must go back to sleep even with
    // a channel still in use.
    ASSERT_EQ(sound.PlaySound(1, 0, 0, true, 0, false), 0);
    ASSERT_TRUE(WaitFor([&] { return mixer.Wakeups() > wakeups && mixer.Asleep(); }));
    const u32 afterSound = mixer.Wakeups();
    StepASecond(clock, headless, sound);
    EXPECT_EQ(mixer.Wakeups(), afterSound);
    {
        std::lock_guard<std::mutex> guard(mixer.Lock());
        // A position still at 0 shows that no sample of the channel was mixed.
        EXPECT_EQ(Ch(0).position, 0u);
    }
    sound.Release();  // the output is this test's
}

// Music that sounds when told to, and says when it starts as the synthesiser does.
class SwitchedMusic : public MusicRenderer {
public:
    void Render(s16* stereo, u32 frames) override {
        ++renders;
        // Each frame is two samples, left and right, hence twice the count.
        std::fill_n(stereo, 2 * frames, s16(500));
    }
    bool Sounding() override { return on.load(); }
    void Start() {
        // The flag is set before the notice; the other way round, the woken mixer could find
        // nothing sounding and go back to sleep.
        on = true;
        NotifyStart();
    }
    // Both are atomic because the test's thread and the mixer's use them at the same time without
    // a lock.
    std::atomic<bool> on{false};
    std::atomic<int> renders{0};
};

// The music is rendered only while a piece plays; its start wakes the sleeping mixer.
TEST_F(SoundManagerTest, TheMixerRendersMusicOnlyWhileAPiecePlays) {
    SwitchedMusic music;
    // The music is handed over before the thread starts. It is local to this test, so at the end
    // Release comes first and the mixer's pointer is then cleared.
    sound.Mixer().SetMusic(&music);
    sound.Init(&device, true);
    SoundMixer& mixer = sound.Mixer();
    ASSERT_TRUE(WaitFor([&] { return mixer.Asleep(); }));
    EXPECT_EQ(music.renders.load(), 0);
    music.Start();
    ASSERT_TRUE(WaitFor([&] {
        device.Step(400);
        return music.renders.load() > 0;
    }));
    // Nothing is announced when the music stops: the mixer finds out by itself as the device plays
    // on, and sleeps.
    music.on = false;
    ASSERT_TRUE(WaitFor([&] {
        device.Step(400);
        return mixer.Asleep();
    }));
    const int renders = music.renders.load();
    ManualClock clock{1000};
    StepASecond(clock, device, sound);
    EXPECT_EQ(music.renders.load(), renders);
    sound.Release();
    sound.Mixer().SetMusic(nullptr);
}

}  // namespace
