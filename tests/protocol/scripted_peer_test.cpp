// The scripted peer's own knowledge of the protocol against the game's: its framing lengths
// (written from the packet layouts) agree with the client's table for every id, and what it
// builds frames whole on the server's side.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "core/protocol/packet_table.h"
#include "tests/support/scripted_peer.h"

namespace {

TEST(ScriptedPeer, FramesServerPacketsAsTheClientDoes) {
    for (int id = 0; id < kClientPacketTableSize + 4; ++id) {
        const u16 client = ClientPacketLengthTable(id);
        const int expected = client == 0 ? 0 : client == kVariableLength ? peer::kVariable : client;
        EXPECT_EQ(peer::ServerPacketLength(u8(id)), expected) << "id 0x" << std::hex << id;
    }
}

// Bytes handed out in the pieces the test chose, as a stream delivers them.
class PiecesWire : public peer::PeerWire {
public:
    bool Put(const u8*, size_t) override { return true; }
    long Take(u8* into, size_t room) override {
        if (pieces.empty()) return 0;
        std::vector<u8> piece = pieces.front();
        pieces.pop_front();
        if (piece.size() > room) return -1;
        std::copy(piece.begin(), piece.end(), into);
        return long(piece.size());
    }
    std::deque<std::vector<u8>> pieces;
};

// A packet cut anywhere waits for its rest; an id no client frames stops the reading for good.
TEST(ScriptedPeer, JoinsCutPacketsAndStopsAtAnUnknownId) {
    PiecesWire wire;
    peer::ScriptedPeer p(wire);
    // 0x29 whole, then a 0x3B shop close (variable, 8 bytes) cut inside its length field and
    // again inside its body.
    wire.pieces = {{0x29, 0x3B, 0x00}, {0x08, 0x00, 0x00}};
    EXPECT_TRUE(p.Pump());
    EXPECT_EQ(p.Count(0x29), 1u);
    EXPECT_EQ(p.Count(0x3B), 0u);
    wire.pieces = {{0x01, 0x02, 0x00}};
    EXPECT_TRUE(p.Pump());
    ASSERT_EQ(p.Count(0x3B), 1u);
    EXPECT_EQ(p.Last(0x3B)->Long(3), 0x0102u);
    wire.pieces = {{0xC0, 0x29}};
    EXPECT_FALSE(p.Pump());
    EXPECT_TRUE(p.FramingFailed());
    EXPECT_EQ(p.Count(0x29), 1u);
}

// The world items 0x1A shows, with none and with every optional field, until 0x1D removes one.
TEST(ScriptedPeer, ReadsWorldItemsThroughTheirOptionalFields) {
    PiecesWire wire;
    peer::ScriptedPeer p(wire);
    // Serial, graphic, x, y, z.
    const std::vector<u8> plain = {0x1A, 0, 14, 0x40, 0, 0, 5, 0x0B, 0x22, 1, 0x80, 2, 0x37, 0xFB};
    // Amount flag, increment flag, increment 1, amount 7, direction 2, z 3, hue 0x0455, flags.
    const std::vector<u8> full = {0x1A, 0, 20,   0xC0, 0,    0,    6, 0x8F, 0x10, 1,
                                  0,    7, 0x81, 0x80, 0xC2, 0x37, 2, 3,    0x04, 0x55};
    std::vector<u8> both = plain;
    both.insert(both.end(), full.begin(), full.end());
    both.push_back(0x80);  // the flags byte closes the full one
    both[14 + 2] = 21;
    wire.pieces = {both};
    ASSERT_TRUE(p.Pump());
    peer::WorldItem a, b;
    ASSERT_TRUE(p.InWorld(0x40000005, a));
    EXPECT_EQ(std::vector<int>({a.graphic, a.amount, a.x, a.y, a.z, a.hue}),
              std::vector<int>({0x0B22, 1, 0x180, 0x237, -5, 0}));
    ASSERT_TRUE(p.InWorld(0x40000006, b));
    EXPECT_EQ(std::vector<int>({b.graphic, b.amount, b.x, b.y, b.z, b.hue}),
              std::vector<int>({0x0F10, 7, 0x180, 0x237, 3, 0x0455}));
    wire.pieces = {{0x1D, 0x40, 0, 0, 5}};
    ASSERT_TRUE(p.Pump());
    EXPECT_FALSE(p.InWorld(0x40000005, a));
    EXPECT_TRUE(p.InWorld(0x40000006, b));
}

}  // namespace
