// The world-editing protocol over the real links on the shipped archive, played by a scripted
// editor that builds the requests and reads the replies from their layouts alone: the
// machine's own player in god mode reads the status (the town names the area), takes the
// editing lock, counts the world, lists the townsfolk, reads the bank definitions and gives
// the lock back; a network player sending the same gets nothing and is logged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log_sink.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/protocol/peer_world_fixture.h"

namespace {

class PeerEditorTest : public PeerWorldFixture {
protected:
    bool AwaitReply(peer::ScriptedPeer& p, u8 id, u8 sub, peer::EditReply& out) {
        return PulsesUntil([&] { return peer::LastEditReply(p, id, sub, out); }, 20, {&p});
    }
};

TEST_F(PeerEditorTest, TheLocalEditorReadsTheWorldUnderTheLockAndANetworkPlayerIsRefused) {
    LogCapture log;
    LocalPeerWire localWire;
    peer::ScriptedPeer gwen(localWire);
    ASSERT_NE(EnterAsNew(gwen, "Gwen"), 0u);
    ASSERT_TRUE(gwen.GodMode(true));
    ASSERT_TRUE(PulsesUntil([&] { return gwen.Count(0x2B) > 0; }, 20, {&gwen}));

    // Status: the upload key, the flags, the area the town's region names, the counts.
    ASSERT_TRUE(gwen.EditRequest(0x96, 1, 0, {}));
    peer::EditReply status;
    ASSERT_TRUE(AwaitReply(gwen, 0x96, 0, status));
    EXPECT_EQ(status.value, 1);
    ASSERT_GT(status.data.size(), 4u);
    const size_t m = status.data[3];
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&status.data[4])), "demo");
    EXPECT_EQ(m, 5u);
    EXPECT_GE(peer::LittleEndianAt(status.data, 4 + m, 2), 1u);      // players in the world
    EXPECT_GT(peer::LittleEndianAt(status.data, 4 + m + 2, 2), 0u);  // NPCs

    // The lock, answered as the layout gives it.
    gwen.ClearReceived();
    ASSERT_TRUE(gwen.EditRequest(0x96, 8, 0, {}));
    ASSERT_TRUE(PulsesUntil([&] { return gwen.Count(0x96) > 0; }, 20, {&gwen}));
    EXPECT_EQ(gwen.Last(0x96)->bytes, (std::vector<u8>{0x96, 0, 9, 8, 0, 1, 0, 1, 0}));

    // The live counts and the overview agree on the townsfolk.
    ASSERT_TRUE(gwen.AdminQuery(12, 0, 0, 0));
    peer::EditReply counts;
    ASSERT_TRUE(AwaitReply(gwen, 0x7A, 12, counts));
    ASSERT_EQ(counts.data.size(), 40u);
    const u32 npcs = peer::LittleEndianAt(counts.data, 4, 4);
    EXPECT_GT(npcs, 0u);
    ASSERT_TRUE(gwen.MobileOverview());
    std::vector<peer::MobileEntry> mobiles;
    u8 last = 0;
    ASSERT_TRUE(PulsesUntil(
        [&] {
            mobiles.clear();
            bool closed = false;
            for (const peer::Packet& p : gwen.Received()) {
                u8 status = 0;
                if (p.Id() == 0x7F && peer::ReadMobileOverview(p, status, mobiles)) {
                    last = status;
                    closed = p.Short(4) < 801;
                }
            }
            return closed;
        },
        20, {&gwen}));
    EXPECT_EQ(last, 0);
    size_t folk = 0, players = 0;
    for (const peer::MobileEntry& e : mobiles) {
        folk += e.kind >= 1 && e.kind <= 3;
        players += e.kind == 255 && e.serial == gwen.Self();
    }
    EXPECT_GT(folk, 0u);
    EXPECT_EQ(players, 1u);

    // The bank definitions: the shipped file, whole in one last piece.
    ASSERT_TRUE(gwen.EditRequest(0x96, 17, 0, {}));
    peer::EditReply definitions;
    ASSERT_TRUE(AwaitReply(gwen, 0x96, 17, definitions));
    EXPECT_EQ(definitions.value, 2);
    ASSERT_FALSE(definitions.data.empty());
    EXPECT_EQ(definitions.data.back(), 0);
    EXPECT_NE(std::string(reinterpret_cast<const char*>(definitions.data.data())).find("factor"),
              std::string::npos);

    // Given back.
    gwen.ClearReceived();
    ASSERT_TRUE(gwen.EditRequest(0x96, 8, 255, {}));
    ASSERT_TRUE(PulsesUntil([&] { return gwen.Count(0x96) > 0; }, 20, {&gwen}));
    EXPECT_EQ(gwen.Last(0x96)->bytes, (std::vector<u8>{0x96, 0, 9, 8, 0, 0, 0, 1, 0}));

    // The network twin: the same requests answer nothing and are logged.
    const u16 port = Listen();
    ASSERT_NE(port, 0);
    peer::TcpWire tcp;
    ASSERT_TRUE(tcp.Connect(port));
    peer::ScriptedPeer ivo(tcp);
    const u32 ivoSerial = EnterAsNew(ivo, "Ivo");
    ASSERT_NE(ivoSerial, 0u);
    ivo.ClearReceived();
    ASSERT_TRUE(ivo.AdminQuery(12, 0, 0, 0));
    ASSERT_TRUE(ivo.MobileOverview());
    ASSERT_TRUE(ivo.EditRequest(0x96, 8, 0, {}));
    ASSERT_TRUE(ivo.EditRequest(0x8A, 12, 1, {0, 0, 0, 0}));
    ASSERT_TRUE(ivo.EditRequest(0x87, 2, 0, {}));
    PulsesUntil([] { return false; }, 6, {&ivo});
    for (u8 id : {0x7A, 0x7F, 0x8A, 0x96})
        EXPECT_EQ(ivo.Count(id), 0u) << int(id);
    size_t refused = 0;
    ASSERT_TRUE(OnServer([&] {
        for (const LogRecord& r : log.FromSource("godcommand"))
            refused += r.serial == ivoSerial && r.message.starts_with("refused ");
    }));
    EXPECT_GE(refused, 1u);
}

}  // namespace
