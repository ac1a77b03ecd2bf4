// The login sequence on a real queue pair, as the main loop serves the local link: creating,
// playing and listing characters, taking a character over from another connection, and a
// connection that is refused, reaped and replaced by a fresh one when the client reopens.
#include "server/net/login/pre_login.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/log_sink.h"
#include "server/net/connection/socket.h"
#include "server/net/services/local_connection.h"
#include "tests/doubles/server/staffless_local_link.h"
#include "tests/server/net/net_test_support.h"

namespace {

// Plays the client's side of the local link with raw packets and checks what the server answers
// and what it does to its sockets and characters. Exchange sends one request, runs one server pass
// and reads the reply; the registry's journal then shows the order of world entries and logouts.
// Ending a session usually takes two passes, one that marks the socket as closing and one that
// reaps it and logs its player out. LocalUserSock is shared state that becomes null or is replaced
// on the way, so a saved pointer to it must not be followed after the reaping.
class PreLoginTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        net.CreateLocalUserSock();
    }
    // A creation request as the client builds it.
    static std::vector<u8> Create(const char* name) {
        // The request has fixed offsets: the position at bytes 5 to 9, the password from 40 and
        // the remaining 30 bytes at 70 to 99.
        std::vector<u8> p = Packet(0x00, 0, name);
        const u8 fields[] = {0x01, 0x02, 0x03, 0x04, 0x05};  // x 0x0102, y 0x0304, z 5
        std::memcpy(&p[5], fields, sizeof fields);
        // Copies six letters without a terminator; the zero after them has to be in the packet
        // already.
        std::memcpy(&p[40], "secret", 6);
        // Sex, three attributes, three pairs of skill and value, then five 16-bit numbers with the
        // high byte first, so 0x03, 0xEA is read as 0x03EA. The character key fills bytes 92 to
        // 95.
        const u8 rest[] = {1,    40,   30,   30,   25,   50,   26,   40,   27,   10,
                           0x03, 0xEA, 0x20, 0x3B, 0x04, 0x4E, 0x20, 0x3F, 0x04, 0x4F,
                           0,    0,    0,    0,    0,    42,   0x7F, 0x00, 0x00, 0x01};
        std::memcpy(&p[70], rest, sizeof rest);
        return p;
    }
    // Runs a single pass, so a socket that this request marks as closing is still in memory when
    // the reply is returned.
    std::vector<u8> Exchange(const std::vector<u8>& request) {
        ClientSends(request);
        ServerPass();
        return ClientReads();
    }

    StafflessLocalLink net;
};

TEST_F(PreLoginTest, ANameInUseInAnyCaseIsRefusedWithReasonTwo) {
    registry.Add("Ann");
    EXPECT_EQ(ToHex(Exchange(Create("aNN"))), "53 02");
    // The name is checked before anything is made, so a refusal leaves no half-made character
    // behind.
    EXPECT_TRUE(registry.created.empty());
    EXPECT_EQ(LocalUserSock->player, nullptr);
    EXPECT_EQ(LocalUserSock->state, 0u) << "a refusal answer keeps the connection";
}

TEST_F(PreLoginTest, PlayingAnUnknownNameIsRefusedWithReasonOne) {
    registry.Add("Ann");
    // "Ann" is the start of "Anna", so a lookup that compared just the known name's length would
    // wrongly find her.
    EXPECT_EQ(ToHex(Exchange(Packet(0x5D, 0, "Anna"))), "53 01");
    EXPECT_TRUE(registry.journal.empty());
}

TEST_F(PreLoginTest, ANewCharacterIsMadeFromTheRequestLinkedAndEntered) {
    // With no reply at all, at() throws and fails the test instead of reading past the end.
    EXPECT_EQ(Exchange(Create("Bo")).at(0), 0x1B) << "only the world entry answers";
    ASSERT_EQ(registry.created.size(), 1u);
    const NewCharacter& c = registry.created[0];
    EXPECT_EQ(c.x, 0x0102);
    EXPECT_EQ(c.y, 0x0304);
    EXPECT_EQ(c.z, 5);
    EXPECT_STREQ(c.name, "Bo");
    EXPECT_STREQ(c.password, "secret");
    EXPECT_EQ(c.sex, 1);
    EXPECT_EQ(c.strength, 40);
    EXPECT_EQ(c.dexterity, 30);
    EXPECT_EQ(c.intelligence, 30);
    EXPECT_EQ(c.skill[0], 25);
    EXPECT_EQ(c.skillValue[0], 50);
    EXPECT_EQ(c.skill[2], 27);
    EXPECT_EQ(c.skillValue[2], 10);
    EXPECT_EQ(c.skinHue, 0x03EA);
    EXPECT_EQ(c.hairStyle, 0x203B);
    EXPECT_EQ(c.hairHue, 0x044E);
    EXPECT_EQ(c.beardStyle, 0x203F);
    EXPECT_EQ(c.beardHue, 0x044F);
    EXPECT_EQ(c.characterKey, 42u);
    EXPECT_EQ(c.accountKey, kLocalPeerAddress) << "bytes 96-99 carry the client's address";
    CPlayer* bo = registry.players.back().get();
    EXPECT_EQ(LocalUserSock->player, bo);
    // The link is kept on both sides, socket to player and player to socket, and the two must
    // agree.
    EXPECT_EQ(bo->GetConnection(), LocalUserSock);
    EXPECT_EQ(registry.journal, std::vector<std::string>{"enter Bo"});
    EXPECT_EQ(LocalUserSock->loggedIn, 1u);
}

TEST_F(PreLoginTest, TheAccountListHoldsTheFirstFiveOfTheAddresssCharacters) {
    for (const char* name : {"C1", "C2", "C3", "C4", "C5", "C6", "C7"})
        registry.Add(name);
    registry.Add("Other", 0x0A000001);
    const std::vector<u8> out = Exchange(Packet(0x80));
    // The length bytes 01 83 are 387, the packet's full size, and the 05 after them is the number
    // of entries. Five entries of 60 bytes follow the 5-byte start, so the third name is at 5 +
    // 120 = 125.
    ASSERT_EQ(out.size(), 387u);
    EXPECT_EQ(ToHex({out.begin(), out.begin() + 5}), "81 01 83 05 CD");
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&out[5 + 60 * i])),
                  "C" + std::to_string(i + 1));
        EXPECT_EQ(out[5 + 60 * i + 30], 0) << "passwords are sent as zeros";
    }
}

TEST_F(PreLoginTest, PlayingACharacterHeldElsewhereTakesItOverAndClosesTheOther) {
    FakePlayer* ann = registry.Add("Ann");
    // The test does not delete this socket; it leaves the socket list when a later pass reaps it.
    CUserSock* other = new CUserSock(-1, 0x0A000002);  // a network connection
    LinkPlayerToSocket(ann, other);
    ann->loggedIn = true;
    Exchange(Packet(0x5D, 0, "ANN"));
    EXPECT_EQ(ann->GetConnection(), LocalUserSock);
    EXPECT_EQ(LocalUserSock->player, ann);
    EXPECT_EQ(other->state, u32(kSocketClosing));
    // The old socket lets go of the player before it is reaped. Reaping a socket that still holds
    // one logs the player out, which would throw Ann out of the game on her new connection.
    EXPECT_EQ(other->player, nullptr);
    // The next pass reaps the other connection; the player stays in the game on this one.
    ServerPass();
    // Compares addresses without following the old pointer, since the socket may be gone by now.
    for (CSocket* s = SocketList.head; s; s = s->next)
        EXPECT_NE(s, other);
    EXPECT_EQ(registry.journal, std::vector<std::string>{"enter Ann"});
    EXPECT_EQ(ann->GetConnection(), LocalUserSock);
}

TEST_F(PreLoginTest, PlayingTheCharacterThisConnectionHoldsKeepsTheConnection) {
    FakePlayer* ann = registry.Add("Ann");
    Exchange(Packet(0x5D, 0, "Ann"));
    Exchange(Packet(0x5D, 0, "Ann"));
    // The player's current connection is the one asking, so a takeover that skipped this case
    // would close the socket it is serving. The character enters again with no logout in between.
    EXPECT_EQ(LocalUserSock->state, 0u);
    EXPECT_EQ(LocalUserSock->player, ann);
    EXPECT_EQ(registry.journal, (std::vector<std::string>{"enter Ann", "enter Ann"}));
}

TEST_F(PreLoginTest, AConnectionWithAPlayerLogsItOutBeforeTakingAnother) {
    registry.Add("Bo");
    registry.Add("Ann");
    Exchange(Packet(0x5D, 0, "Bo"));
    Exchange(Packet(0x5D, 0, "Ann"));
    // The order matters: Bo has to be out before Ann is linked, as the socket holds one player at
    // a time.
    EXPECT_EQ(registry.journal, (std::vector<std::string>{"enter Bo", "logout Bo", "enter Ann"}));
    EXPECT_EQ(registry.players[0]->GetConnection(), nullptr);
}

TEST_F(PreLoginTest, ARefusedPacketEndsTheSessionAndAReopenedLinkLogsInAfresh) {
    FakePlayer* ann = registry.Add("Ann");
    Exchange(Packet(0x5D, 0, "Ann"));
    CUserSock* first = LocalUserSock;
    ASSERT_EQ(first->player, ann);
    // The length field says 8 and 8 bytes are sent, so the packet is complete and it is the
    // missing zero at its end that gets it refused.
    ClientSends(FromHex("03 00 08 00 00 00 00 03"));  // speech without its text's terminator
    ServerPass();
    EXPECT_EQ(first->state, u32(kSocketClosing));
    ServerPass();  // reaped after the poll
    EXPECT_EQ(LocalUserSock, nullptr);
    EXPECT_EQ(ann->GetConnection(), nullptr);
    EXPECT_EQ(registry.journal, (std::vector<std::string>{"enter Ann", "logout Ann"}));
    bool closed = false;
    ClientReads(&closed);
    EXPECT_TRUE(closed) << "the client reads -1";
    ClientSends(Packet(0x5D, 0, "Ann"));
    EXPECT_TRUE(toServer.IsClosed()) << "what the client sends into a closed link is dropped";
    ServerPass();
    EXPECT_EQ(LocalUserSock, nullptr) << "no connection until the client reopens";

    // Requests of a new session wait while its answer queue is still closed.
    toServer.Reopen();
    ClientSends(Packet(0x5D, 0, "Ann"));
    ServerPass();
    EXPECT_EQ(LocalUserSock, nullptr);
    toClient.Reopen();
    ServerPass();
    ASSERT_NE(LocalUserSock, nullptr);
    EXPECT_EQ(LocalUserSock->SocketValue(), 0xBEEFu);
    EXPECT_EQ(LocalUserSock->peerAddress, kLocalPeerAddress);
    EXPECT_EQ(LocalUserSock->player, ann);
    EXPECT_EQ(registry.journal.back(), "enter Ann");
}

TEST_F(PreLoginTest, TheClientsCloseReachesTheServerAndEndsTheSession) {
    FakePlayer* ann = registry.Add("Ann");
    Exchange(Packet(0x5D, 0, "Ann"));
    // No packet announces the end here; the server learns of it when it reads from the closed
    // queue.
    CloseClientLink();
    ServerPass();  // the read answers -1: marked
    ServerPass();  // reaped
    EXPECT_EQ(LocalUserSock, nullptr);
    EXPECT_EQ(registry.journal, (std::vector<std::string>{"enter Ann", "logout Ann"}));
    EXPECT_EQ(ann->GetConnection(), nullptr);
    bool closed = false;
    ClientReads(&closed);
    EXPECT_TRUE(closed) << "the server closed its answers too";
}

TEST_F(PreLoginTest, ACloseAndReopenBetweenTwoPassesStillGetsAFreshConnection) {
    FakePlayer* ann = registry.Add("Ann");
    Exchange(Packet(0x5D, 0, "Ann"));
    CUserSock* first = LocalUserSock;
    first->loggedIn = 1;
    // The client ends its session and starts a new one before the server looks again.
    CloseClientLink();
    ReopenClientLink();
    ClientSends(Packet(0x5D, 0, "Ann"));
    // This one pass has to finish the old session, make a new socket and serve the waiting
    // request.
    ServerPass();
    ASSERT_NE(LocalUserSock, nullptr);
    EXPECT_EQ(LocalUserSock->player, ann);
    EXPECT_EQ(ann->GetConnection(), LocalUserSock);
    // The logout between the two entries proves that a new session began; comparing socket
    // addresses would not, because a new socket may reuse the old one's memory.
    EXPECT_EQ(registry.journal, (std::vector<std::string>{"enter Ann", "logout Ann", "enter Ann"}));
    EXPECT_FALSE(toServer.IsClosed()) << "the reaped session's close leaves the new one open";
    EXPECT_FALSE(toClient.IsClosed());
}

}  // namespace
