// The shipped demo town's scripts heard over the real link, with both halves real and the
// manual clock: a new character says "hello" beside the town guide and reads the guide's
// greeting and its promise to remember; the crier's horn calls out the market's news on its
// own callback within its half-minute period.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/packet_writer.h"
#include "tests/protocol/demo_world_play_fixture.h"
#include "tests/protocol/server_player_place.h"
#include "tests/server/net/packet_test_support.h"

namespace {

constexpr const char* kName = "Brannoc";
// The guide stands at (386, 576); the crier's horn at (387, 571).
constexpr int kBesideGuideX = 387;
constexpr int kBesideGuideY = 576;

class DemoSpeechTest : public DemoWorldPlayFixture {
protected:
    // Speech as the client's speech line sends it: 0x03, mode 0 (said), hue and font.
    void Say(const char* text) {
        u8 buffer[256];
        PacketWriter w(buffer, sizeof buffer);
        w.Begin(0x03, true);
        w.AppendByte(0);
        w.AppendShort(0x03B2);
        w.AppendShort(3);
        w.AppendCText(text);
        ASSERT_TRUE(w.Ok());
        ASSERT_TRUE(link.Send(w));
    }
};

TEST_F(DemoSpeechTest, TheGuideAnswersHelloAndTheCrierCallsOutOnItsOwn) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    ASSERT_NO_FATAL_FAILURE(Record({0x1C}));
    ASSERT_TRUE(
        OnServer([&] { ASSERT_TRUE(MoveServerPlayer(kName, kBesideGuideX, kBesideGuideY, 0)); }));
    ASSERT_NO_FATAL_FAILURE(Say("hello"));
    ASSERT_TRUE(PulsesUntil([&] { return Heard("I shall remember thy face."); }, 40))
        << ::testing::PrintToString(Texts());
    EXPECT_TRUE(Heard("Well met, traveller!")) << ::testing::PrintToString(Texts());

    // The horn calls every 120 short ticks (half a minute); two periods of pulses at most.
    ASSERT_TRUE(PulsesUntil([&] { return Heard("Hear ye! The market is open until dusk!"); }, 240))
        << ::testing::PrintToString(Texts());
}

}  // namespace
