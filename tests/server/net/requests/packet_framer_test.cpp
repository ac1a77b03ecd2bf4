// The framer over the local link: bytes from the client queue become packets at the right
// boundaries, whatever the reads look like, and a connection before login is kept to the
// login packets.
#include "server/net/requests/packet_framer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "server/net/connection/socket.h"
#include "server/world/mobiles/skill_table.h"
#include "tests/server/net/net_test_support.h"
#include "tests/server/world/world_test_support.h"

namespace {

class FramerTest : public LinkTest {
protected:
    CUserSock* Local() { return LocalUserSock; }
    // Puts each piece as one client write and lets the socket read after each.
    void Deliver(const std::vector<std::vector<u8>>& pieces) {
        for (const auto& piece : pieces) {
            ClientSends(piece);
            Local()->OnReadable();
        }
    }
    static std::vector<u8> Join(std::initializer_list<std::vector<u8>> parts) {
        std::vector<u8> out;
        for (const auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    }
};

TEST_F(FramerTest, TwoLoginPacketsAreFramedTheSameHoweverTheBytesAreSplit) {
    registry.Add("Ann");
    const std::vector<u8> stream =
        Join({Packet(0x5D, 0, "Nobody"), Packet(0x5D, 0, "Ann"), Packet(0x80)});
    // Coalesced in one write, and split into two writes at every offset.
    for (size_t split = 0; split <= stream.size(); ++split) {
        CreateLocalUserSock();
        registry.journal.clear();
        Deliver({std::vector<u8>(stream.begin(), stream.begin() + long(split)),
                 std::vector<u8>(stream.begin() + long(split), stream.end())});
        EXPECT_TRUE(ClientReads().empty()) << "nothing goes out before the flush";
        CUserSock* s = Local();
        EXPECT_EQ(s->state, 0u) << split;
        EXPECT_EQ(s->received, 0u) << split;
        EXPECT_EQ(s->badPacketCount, 0u) << split;
        EXPECT_EQ(registry.journal, std::vector<std::string>{"enter Ann"}) << split;
        s->FlushSendQueue();
        const std::vector<u8> out = ClientReads();
        // The refusal, the world entry's packets (37 + 5 + 23 + 1 + 4 + 4 bytes: 0x78 of the
        // player to itself, wearing nothing), the list.
        constexpr size_t kEntry = 74;
        ASSERT_EQ(out.size(), 2u + kEntry + 387u) << split;
        EXPECT_EQ(ToHex({out.begin(), out.begin() + 2}), "53 01") << split;
        EXPECT_EQ(out[2], 0x1B) << split;
        EXPECT_EQ(out[2 + kEntry], 0x81) << split;
        EXPECT_EQ(out[2 + kEntry + 3], 1) << "one character listed, split " << split;
        EXPECT_EQ(out[2 + kEntry + 5], 'A') << split;
        UnlinkPlayer(s);
        DeleteAllSockets();
    }
}

TEST_F(FramerTest, LengthsIdsFilterAndMarker) {
    struct Case {
        const char* name;
        bool loggedIn;
        std::vector<std::vector<u8>> writes;
        u32 state;     // after the last read
        u32 received;  // bytes left waiting at the head
        u32 bad;       // bytes dropped as no packet
    };
    std::vector<u8> wrongMarker = Packet(0x00);
    wrongMarker[4] = 0xEE;
    std::vector<u8> play = Packet(0x5D, 0, "Nobody");
    std::vector<u8> playBadMarker = play;
    playBadMarker[1] = 0x00;
    const Case cases[] = {
        {"variable length 0 is no packet", true, {FromHex("03 00 00")}, 0, 2, 1},
        {"variable length 1 is no packet", true, {FromHex("03 00 01")}, 0, 2, 1},
        {"variable length 2 is no packet", true, {FromHex("03 00 02")}, 0, 2, 1},
        {"variable length 3 is framed whole; an empty speech packet is then refused",
         true,
         {FromHex("03 00 03")},
         1,
         0,
         0},
        {"id 0xB6 and above have no length", true, {FromHex("B6 FF 73 00")}, 0, 0, 2},
        {"unaccepted id 0x0B", true, {FromHex("0B 73 00")}, 0, 0, 1},
        {"a walk before login closes", false, {FromHex("02 00 01")}, 1, 3, 0},
        {"the head packet is judged once whole", false, {FromHex("02")}, 0, 1, 0},
        {"a walk in two writes closes once whole",
         false,
         {FromHex("02"), FromHex("00 01")},
         1,
         3,
         0},
        {"a walk after a login packet closes and stays at the head",
         false,
         {Join({Packet(0x80), FromHex("02 00 01")})},
         1,
         3,
         0},
        {"0x01 passes", false, {Packet(0x01)}, 0, 0, 0},
        {"0xA4 passes", false, {Packet(0xA4)}, 0, 0, 0},
        {"0x83 and 0x84 pass", false, {Packet(0x83), Packet(0x84)}, 0, 0, 0},
        {"wrong marker closes", false, {wrongMarker}, 1, 100, 0},
        {"0x80 needs no marker", false, {Packet(0x80)}, 0, 0, 0},
        {"the marker test waits for the whole packet",
         false,
         {std::vector<u8>(play.begin(), play.begin() + 3)},
         0,
         3,
         0},
        {"then the rest arrives with a bad marker",
         false,
         {std::vector<u8>(playBadMarker.begin(), playBadMarker.begin() + 3),
          std::vector<u8>(playBadMarker.begin() + 3, playBadMarker.end())},
         1,
         73,
         0},
        {"after login the marker is not tested", true, {wrongMarker}, 0, 0, 0},
        {"a 65,535-byte packet", true, {Packet(0x03, 65535)}, 0, 0, 0},
        {"a 65,535-byte packet in two writes",
         true,
         {FromHex("03 FF FF"), std::vector<u8>(65532, 0)},
         0,
         0,
         0},
    };
    for (const Case& c : cases) {
        CreateLocalUserSock();
        CUserSock* s = Local();
        FakePlayer* player = registry.Add("Bo");
        if (c.loggedIn) {
            LinkPlayerToSocket(player, s);
            s->loggedIn = 1;
        }
        Deliver(c.writes);
        EXPECT_EQ(s->state, c.state) << c.name;
        EXPECT_EQ(s->received, c.received) << c.name;
        EXPECT_EQ(s->badPacketCount, c.bad) << c.name;
        DeleteAllSockets();
        ClientReads();
    }
}

// A buffer full of packets is framed a share at a time: each call handles at most
// kPacketsPerPass of them and moves the rest down, and calls without new bytes go on with the
// rest until only the unfinished packet is left.
TEST_F(FramerTest, ABufferFullOfPacketsIsFramedAShareACallAndTheRestWaits) {
    CreateLocalUserSock();
    CUserSock* s = Local();
    LinkPlayerToSocket(registry.Add("Bo"), s);
    s->loggedIn = 1;
    // 0x73 keep-alives up to the last byte the link hands over, then half of one.
    std::vector<u8> bytes;
    while (bytes.size() + 2 <= 65534)
        bytes.insert(bytes.end(), {0x73, 0x00});
    bytes.push_back(0x73);
    const u32 whole = static_cast<u32>(bytes.size() / 2);
    const u32 share = 2 * kPacketsPerPass;  // the bytes of one call's keep-alives
    ClientSends(bytes);
    s->OnReadable();
    u32 calls = 1;
    EXPECT_EQ(s->received, bytes.size() - share) << "everything read, one share framed";
    while (s->received > 1 && calls < 5000) {
        const u32 before = s->received;
        s->OnReadable();
        ++calls;
        EXPECT_EQ(before - s->received, std::min(before - 1, share)) << "call " << calls;
    }
    EXPECT_EQ(s->received, 1u);
    EXPECT_EQ(calls, (whole + kPacketsPerPass - 1) / kPacketsPerPass);
    EXPECT_EQ(s->buffer[0], 0x73);
    EXPECT_FALSE(s->HasPendingInput());
    ClientSends({0x00});
    s->OnReadable();
    EXPECT_EQ(s->received, 0u);
    EXPECT_EQ(s->state, 0u);
}

// The share of a pass also ends once its packets have made kQueuedBytesPerPass bytes queued:
// skill-list requests, each answered with the list of 50 skills, are handled a few a call (the
// one that crosses the bound finishes), every one of them in the end and in the order sent.
TEST_F(FramerTest, AShareEndsOnceItsPacketsMadeAPassOfQueuedBytes) {
    ASSERT_EQ(LoadFlatSkillTable(), kMobileSkills);
    CreateLocalUserSock();
    CUserSock* s = Local();
    LinkPlayerToSocket(registry.Add("Bo"), s);
    s->loggedIn = 1;
    const std::vector<u8> ask = FromHex("34 ED ED ED ED 05 00 00 00 00");
    ClientSends(ask);
    s->OnReadable();
    s->FlushSendQueue();
    const std::vector<u8> one = ClientReads();
    ASSERT_GT(one.size(), 100u) << "an answer of a few bytes measures nothing";
    const u32 perCall = u32((kQueuedBytesPerPass + one.size() - 1) / one.size());
    ASSERT_LT(perCall, u32(kPacketsPerPass));

    constexpr u32 kRequests = 100;
    std::vector<u8> burst;
    for (u32 i = 0; i < kRequests; ++i)
        burst.insert(burst.end(), ask.begin(), ask.end());
    ClientSends(burst);
    std::vector<u8> answers;
    u32 calls = 0;
    u32 waiting = kRequests;
    while (waiting > 0 && calls < kRequests) {
        s->OnReadable();  // the first call also reads the burst
        ++calls;
        const u32 left = u32(s->received / ask.size());
        EXPECT_EQ(waiting - left, std::min(perCall, waiting)) << "call " << calls;
        waiting = left;
        s->FlushSendQueue();
        const std::vector<u8> got = ClientReads();
        answers.insert(answers.end(), got.begin(), got.end());
    }
    ASSERT_EQ(answers.size(), kRequests * one.size()) << "every request answered";
    for (u32 i = 0; i < kRequests; ++i)
        EXPECT_TRUE(std::equal(one.begin(), one.end(), answers.begin() + i * one.size())) << i;
    EXPECT_EQ(calls, (kRequests + perCall - 1) / perCall);
    EXPECT_EQ(s->state, 0u);
    g_skillTable.LoadFromText("");
}

}  // namespace
