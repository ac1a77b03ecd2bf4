// A client flooding the town square over TCP with resynchronisations, each followed by a
// request of one skill's value, on the shipped demo world: a pass takes only the few its share
// of queued bytes allows, yet every request is answered, in the order sent, and another client
// beside it is answered within a pass or two all the while.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/protocol/peer_world_fixture.h"

namespace {

constexpr int kPairs = 60;
constexpr int kSkillsAsked = 8;  // skill numbers 0..7, in turn

std::vector<u8> Resync() {
    return {0x22, 0x00, 0x00};
}

// 0x34 type 6: the value of one skill, answered by 0x3A with 0xFF and the skill's number.
std::vector<u8> SkillRequest(int skill) {
    return {0x34, 0xED, 0xED, 0xED, 0xED, 0x06, 0x00, 0x00, 0x00, u8(skill)};
}

// The answers that close each request, in order: "20" for a resynchronisation (its player
// update comes last), "3A n" for skill n; only the skills' when `resyncs` is false.
std::vector<std::string> ClosingAnswers(const peer::ScriptedPeer& p, size_t from,
                                        bool resyncs = true) {
    std::vector<std::string> out;
    const std::vector<peer::Packet>& got = p.Received();
    for (size_t i = from; i < got.size(); ++i) {
        if (resyncs && got[i].Id() == 0x20) out.push_back("20");
        if (got[i].Id() == 0x3A && got[i].Byte(3) == 0xFF)
            out.push_back("3A " + std::to_string(got[i].Short(4)));
    }
    return out;
}

class PeerFloodShareTest : public PeerWorldFixture {};

TEST_F(PeerFloodShareTest, AFloodersRequestsAreAllAnsweredInOrderAPassAtATime) {
    const u16 port = Listen();
    ASSERT_NE(port, 0);
    peer::TcpWire floodWire, quietWire;
    ASSERT_TRUE(floodWire.Connect(port));
    ASSERT_TRUE(quietWire.Connect(port));
    peer::ScriptedPeer flooder(floodWire);
    peer::ScriptedPeer quiet(quietWire);
    ASSERT_NE(EnterAsNew(flooder, "Flood"), 0u);
    ASSERT_NE(EnterAsNew(quiet, "Quiet"), 0u);
    PulsesUntil([] { return false; }, 4, {&flooder, &quiet});

    const size_t floodFrom = flooder.Received().size();
    std::vector<u8> burst;
    std::vector<std::string> expected;
    for (int i = 0; i < kPairs; ++i) {
        const std::vector<u8> resync = Resync();
        const std::vector<u8> skill = SkillRequest(i % kSkillsAsked);
        burst.insert(burst.end(), resync.begin(), resync.end());
        burst.insert(burst.end(), skill.begin(), skill.end());
        expected.push_back("20");
        expected.push_back("3A " + std::to_string(i % kSkillsAsked));
    }
    ASSERT_TRUE(flooder.SendRaw(burst));

    // While the flood is served, the quiet client asks one skill after another: each is
    // answered within two passes.
    int pulses = 0;
    int quietAsked = 0;
    const size_t quietFrom = quiet.Received().size();
    int quietWaited = 0;
    while (pulses < 400 && ClosingAnswers(flooder, floodFrom).size() < expected.size()) {
        if (ClosingAnswers(quiet, quietFrom, false).size() == size_t(quietAsked)) {
            quietWaited = 0;
            ASSERT_TRUE(quiet.SendRaw(SkillRequest(quietAsked % kSkillsAsked)));
            ++quietAsked;
        } else {
            ASSERT_LE(++quietWaited, 2) << "the quiet client waited for the flood at pulse "
                                        << pulses;
        }
        PulsesUntil([] { return true; }, 1, {&flooder, &quiet});
        ++pulses;
    }
    EXPECT_EQ(ClosingAnswers(flooder, floodFrom), expected)
        << "every request answered, in the order sent";
    // The square's crowd shown 60 times over is many passes' shares of bytes: more passes
    // than the count of packets alone asks (and the two an answer takes to come back).
    EXPECT_GT(pulses, 2 * kPairs / kPacketsPerPass + 2) << "the flood was taken a share at a time";
    EXPECT_FALSE(flooder.FramingFailed());
}

}  // namespace
