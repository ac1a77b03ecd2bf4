// The scripted peer's own knowledge of the protocol against the game's: its framing lengths
// (written from the packet layouts) agree with the client's table for every id, and what it
// builds frames whole on the server's side.
#include <gtest/gtest.h>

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

}  // namespace
