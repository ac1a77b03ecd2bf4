// Client packets read by the server: each client builder's packet goes through the server's
// framing on a real queue pair, and the server's login handlers (or, for the in-game packets
// whose handlers come later, the server's reader in their layout) get exactly the values the
// client put in.
#include <gtest/gtest.h>

#include <string>

#include "client/net/link/client_packets.h"
#include "core/packet_reader.h"
#include "core/packet_writer.h"
#include "core/protocol/packet_table.h"
#include "server/net/connection/socket.h"
#include "server/net/packets/login_packets.h"
#include "server/net/services/local_connection.h"
#include "tests/doubles/server/staffless_local_link.h"
#include "tests/protocol/creation_request.h"
#include "tests/server/net/net_test_support.h"

namespace {

// Runs a builder over a 512-byte scratch buffer and cuts the buffer to the length written, so the
// vector's size is the packet's size, as Exchange and ServerReader need. A writer that reports
// failure fails the test here, but the bytes are still returned.
template <class Build>
std::vector<u8> ClientBuilt(Build build) {
    std::vector<u8> buffer(512);
    PacketWriter w(buffer.data(), buffer.size());
    build(w);
    EXPECT_TRUE(w.Ok());
    buffer.resize(w.Length());
    return buffer;
}

class ClientToServerFieldsTest : public LinkTest {
protected:
    // The base fixture sets up first; the local user's socket is then made on top of it, before
    // any test sends a packet.
    void SetUp() override {
        LinkTest::SetUp();
        net.CreateLocalUserSock();
    }
    // One full round trip: the client's bytes go out, the server makes one pass, and what it
    // answered comes back. An empty vector means the server sent nothing.
    std::vector<u8> Exchange(const std::vector<u8>& request) {
        ClientSends(request);
        ServerPass();
        return ClientReads();
    }
    // A packet the server frames whole, read from after its header as the server's table says.
    static PacketReader ServerReader(const std::vector<u8>& packet) {
        // The first byte selects the packet's framing, so a builder that writes one byte too many
        // or too few shows up here, before a field is read. EXPECT is used because an ASSERT
        // cannot return from a function with a result.
        EXPECT_EQ(PacketFramedLength(packet.data(), packet.size()), int(packet.size()));
        return PacketReader(packet.data(), packet.size(), PacketHeaderSize(packet[0]));
    }

    StafflessLocalLink net;
};

TEST_F(ClientToServerFieldsTest, CreateCharacterReachesTheRegistryFieldForField) {
    const CreateCharacterRequest c = TesterCreation();
    // The new character enters the world at once: the server's answer opens with 0x1B.
    const std::vector<u8> entry =
        Exchange(ClientBuilt([&](PacketWriter& w) { BuildCreateCharacterPacket(w, c); }));
    ASSERT_FALSE(entry.empty());
    EXPECT_EQ(entry[0], 0x1B);
    // Stops the test unless exactly one character was made, since the next line indexes the first.
    ASSERT_EQ(registry.created.size(), 1u);
    ExpectCreatedAsSent(registry.created[0], c);
    EXPECT_EQ(registry.journal, std::vector<std::string>{"enter Tester"});
}

TEST_F(ClientToServerFieldsTest, PlayAndAccountLoginReachTheirHandlers) {
    registry.Add("Tester");
    registry.Add("Other", 0x0A000001);
    const std::vector<u8> list =
        Exchange(ClientBuilt([](PacketWriter& w) { BuildAccountLoginPacket(w, "acct", "pw", 7); }));
    ASSERT_EQ(list.size(), kCharacterListMaxLength);
    // The length 0x0183 is 387, the whole packet. The count after it is 1 although two characters
    // are registered: the one added under 0x0A000001 is not listed. The first name follows at
    // offset 5.
    EXPECT_EQ(ToHex({list.begin(), list.begin() + 5}), "81 01 83 01 CD");
    EXPECT_STREQ(reinterpret_cast<const char*>(&list[5]), "Tester");
    // The name is sent in lower case while the registry holds "Tester"; the journal entry below
    // shows that the lookup ignores case.
    const std::vector<u8> entry = Exchange(
        ClientBuilt([](PacketWriter& w) { BuildPlayCharacterPacket(w, "tester", "", 0); }));
    ASSERT_FALSE(entry.empty());
    EXPECT_EQ(entry[0], 0x1B);
    EXPECT_EQ(registry.journal, std::vector<std::string>{"enter Tester"});
    // A name the registry does not hold gets a two-byte refusal in place of the world entry.
    EXPECT_EQ(ToHex(Exchange(ClientBuilt(
                  [](PacketWriter& w) { BuildPlayCharacterPacket(w, "Nobody", "", 1); }))),
              "53 01");
}

TEST_F(ClientToServerFieldsTest, LoginPacketsReadWithoutEffectKeepTheConnection) {
    const std::vector<u8> profile(149, 0);
    // The packets are all built before the first is sent, and they share one connection, so damage
    // done by an earlier one would also show in the rounds after it.
    for (const std::vector<u8>& packet : {
             ClientBuilt([](PacketWriter& w) { BuildDeleteCharacterPacket(w, "pw", 1); }),
             ClientBuilt([](PacketWriter& w) { BuildChangePasswordPacket(w, "a", "b", 1); }),
             ClientBuilt([](PacketWriter& w) { BuildGameLoginPacket(w, 7, "acct", "pw"); }),
             ClientBuilt([](PacketWriter& w) { BuildDisconnectPacket(w); }),
             ClientBuilt([&](PacketWriter& w) { BuildHardwareProfilePacket(w, profile.data()); }),
         }) {
        EXPECT_TRUE(Exchange(packet).empty()) << ToHex({packet[0]});
        // Ends the test if the socket is gone, as the next line reads through the pointer.
        ASSERT_NE(LocalUserSock, nullptr);
        EXPECT_EQ(LocalUserSock->state, 0u) << ToHex({packet[0]});
    }
}

TEST_F(ClientToServerFieldsTest, InGamePacketsCarryTheirFieldsWhereTheServerReadsThem) {
    {
        const std::vector<u8> walk =
            ClientBuilt([](PacketWriter& w) { BuildWalkRequestPacket(w, 0x83, 1); });
        // Packet id, direction, sequence. The direction 0x83 has its top bit set, so a builder
        // that masked it down to 3 would fail here.
        EXPECT_EQ(ToHex(walk), "02 83 01");
        PacketReader r = ServerReader(walk);
        u8 direction = 0, sequence = 0;
        r.ReadByte(direction);
        r.ReadByte(sequence);
        EXPECT_TRUE(r.Ok());
        // Nothing may be left over: a surplus byte would mean that the builder and this layout
        // disagree even if the values match.
        EXPECT_EQ(r.Remaining(), 0u);
        EXPECT_EQ(direction, 0x83);
        EXPECT_EQ(sequence, 1);
    }
    {
        // The two bytes of the hue 0x03B2 differ, so a swapped byte order would read as 0xB203;
        // likewise the font 3 would read as 0x0300.
        const std::vector<u8> speech = ClientBuilt(
            [](PacketWriter& w) { BuildSpeechPacket(w, 9, 0x03B2, 3, "Hail, friend"); });
        PacketReader r = ServerReader(speech);
        u8 type = 0;
        u16 hue = 0, font = 0;
        const char* text = nullptr;
        r.ReadByte(type);
        r.ReadShort(hue);
        r.ReadShort(font);
        r.ReadCText(text);
        // Must hold before the text is compared, because the pointer starts out null and is only
        // set by the read.
        ASSERT_TRUE(r.Ok());
        EXPECT_EQ(r.Remaining(), 0u);
        EXPECT_EQ(type, 9);
        EXPECT_EQ(hue, 0x03B2);
        EXPECT_EQ(font, 3);
        EXPECT_STREQ(text, "Hail, friend");
    }
}

}  // namespace
