// The game-master list and its relay: members between becoming and ceasing to be game
// masters, broadcasts reaching only members in the world, the status word, and pages,
// game-master messages and broadcasts handed in as the relay's bytes (cut ones ignored).
#include "server/net/speech/gm_relay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/byte_order.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/gm_list.h"
#include "tests/server/net/player_world_test.h"

namespace {

// Runs the relay between two logged-in players, ann from the base fixture and bob made here. The
// helpers build the incoming forms field by field, low byte first, and a test passes those bytes
// to a handler and then reads what each player was sent. Reading empties a player's queue, so each
// expectation covers only what arrived since the previous one.
class GmRelayTest : public PlayerWorldTest {
protected:
    void SetUp() override {
        PlayerWorldTest::SetUp();
        // The list is reached through a global accessor, so a member left over from elsewhere
        // would hear this test's broadcasts.
        GetGmList().Clear();
        bob = Player("Bob", 30, 30);
        Connect(bob);
        for (FakePlayer* p : {ann, bob}) {
            // The addressed forms find their player by serial, so both need one of their own.
            p->SetSerial(g_objectManager.NewSerial());
            p->loggedIn = true;
        }
    }
    void TearDown() override {
        GetGmList().Clear();
        PlayerWorldTest::TearDown();
    }
    // The ids of what the player received since the last look.
    std::string Ids(FakePlayer* p) {
        std::string out;
        // Two packets of the same id give "9D 9D", so comparing the string checks the count as
        // well as the id.
        for (const auto& packet : Received(p)) out += (out.empty() ? "" : " ") + ToHex({packet[0]});
        return out;
    }
    // Appends a field of fixed width: "Wren" at width 30 becomes 4 letters and 26 zero bytes, and
    // a longer text is cut without a closing zero.
    static void Text(std::vector<u8>& out, const std::string& text, size_t width) {
        std::string field = text;
        field.resize(width, '\0');
        out.insert(out.end(), field.begin(), field.end());
    }
    // Low byte first: 0x01020304 is appended as 04 03 02 01.
    static void Long(std::vector<u8>& out, u32 v) {
        u8 b[4];
        StoreLe32(b, v);
        out.insert(out.end(), b, b + 4);
    }
    static void Short(std::vector<u8>& out, u16 v) {
        out.push_back(u8(v));
        out.push_back(u8(v >> 8));
    }
    // A page is 308 bytes: the kind, a long, two single bytes, then fields of 30, 15 and 256.
    static std::vector<u8> Page(u8 kind) {
        std::vector<u8> p = {kind};
        Long(p, 0x01020304);
        p.insert(p.end(), {7, 9});
        Text(p, "Wren", 30);
        Text(p, "stuck", 15);
        Text(p, "I am stuck in a tree", 256);
        return p;
    }
    // A message is 54 bytes: the kind, three longs, three shorts, a long, a byte and a 30-byte
    // name. The third short, 0xFFFB, is -5 when read as signed.
    static std::vector<u8> Message(u8 kind, u32 first, u32 second, u32 third) {
        std::vector<u8> m = {kind};
        for (u32 v : {first, second, third}) Long(m, v);
        for (u16 v : {u16(100), u16(200), u16(0xFFFB)}) Short(m, v);
        Long(m, 42);
        m.push_back(3);
        Text(m, "Wren", 30);
        return m;
    }
    // A broadcast is 4141 bytes, and an addressee of 0xFFFFFFFF stands for everybody.
    static std::vector<u8> Broadcast(u32 addressee) {
        std::vector<u8> b;
        Long(b, addressee);
        Long(b, 0xFFFFFFFF);
        Short(b, 0xFFFF);
        Text(b, "System", 30);
        b.push_back(0);
        Text(b, "The shard restarts soon", 4096);
        Short(b, 0x3B2);
        Short(b, 3);
        return b;
    }

    FakePlayer* bob = nullptr;
};

TEST_F(GmRelayTest, OnlyGameMastersInTheWorldHearABroadcast) {
    u8 buffer[kGmRelayLength];
    PacketWriter w(buffer, sizeof buffer);
    ASSERT_TRUE(BuildGmRelayPacket(w, GmMessage{}));  // any packet
    auto broadcast = [&] { BroadcastToGameMasters(w); };

    ann->SetGameMaster();
    broadcast();
    EXPECT_EQ(Ids(ann), "9D");
    EXPECT_EQ(Ids(bob), "");
    ann->loggedIn = false;  // out of the world: still a member, hears nothing
    broadcast();
    EXPECT_TRUE(GetGmList().Contains(*ann));
    EXPECT_EQ(Ids(ann), "");
    // Back in the world before the role is taken away, so the silence that follows comes from
    // leaving the list alone.
    ann->loggedIn = true;
    ann->ClearGameMaster();
    broadcast();
    EXPECT_FALSE(GetGmList().Contains(*ann));
    EXPECT_EQ(Ids(ann), "");
    // A member whose character is gone is skipped.
    FakePlayer* gone = Player("Gone", 40, 40);
    gone->SetSerial(g_objectManager.NewSerial());
    gone->SetGameMaster();
    // The serial changes only after joining, so the character no longer has the one it joined
    // with.
    gone->SetSerial(0x3FFFFFF0);
    broadcast();
    EXPECT_EQ(Ids(ann) + Ids(bob), "");
}

TEST_F(GmRelayTest, TheStatusWordKeepsWhatScriptsSet) {
    // Zero is what the status reads after the fixture's Clear.
    EXPECT_EQ(GetGmList().GetStatus(), 0);
    GetGmList().SetStatus(3);
    EXPECT_EQ(GetGmList().GetStatus(), 3);
}

TEST_F(GmRelayTest, PagesReachTheGameMastersOrTheAddressee) {
    ann->SetGameMaster();
    std::vector<u8> page = Page(0);
    HandleGmPage(page.data(), page.size());
    const auto got = Received(ann);
    ASSERT_EQ(got.size(), 1u);
    // The relayed packet opens with its id and the bytes 7 and 9, then the long with its high byte
    // first, though it was handed in low byte first.
    EXPECT_EQ(ToHex(std::vector<u8>(got[0].begin(), got[0].begin() + 12)),
              "9C 07 09 01 02 03 04 57 72 65 6E 00");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&got[0][53])), "I am stuck in a tree");
    EXPECT_EQ(Ids(bob), "");
    // Another kind, or a page one byte short, goes nowhere.
    std::vector<u8> other = Page(1);
    HandleGmPage(other.data(), other.size());
    // The same page was relayed above, so only the missing byte, 307 of 308, can be the reason it
    // is dropped.
    HandleGmPage(page.data(), page.size() - 1);
    EXPECT_EQ(Ids(ann), "");
    // The addressed form goes to its addressee, game master or not.
    std::vector<u8> addressed;
    // The addressed form is the addressee's serial in front of an unchanged page.
    Long(addressed, bob->GetSerial());
    addressed.insert(addressed.end(), page.begin(), page.end());
    HandleAddressedGmPage(addressed.data(), addressed.size());
    EXPECT_EQ(Ids(bob), "9C");
    // Ann is still a game master here: the addressee takes the place of the list.
    EXPECT_EQ(Ids(ann), "");
    HandleAddressedGmPage(addressed.data(), addressed.size() - 1);
    EXPECT_EQ(Ids(bob), "");
}

TEST_F(GmRelayTest, AHereIsMessageGoesToTheAskerAsAPageRelay) {
    // The second long names the asker. It picks the receiver and is left out of the relayed bytes,
    // where 11 (0B) is followed directly by 22 (16).
    std::vector<u8> here = Message(2, 11, ann->GetSerial(), 22);
    HandleGmMessage(here.data(), here.size());
    const auto got = Received(ann);
    ASSERT_EQ(got.size(), 1u);
    // After the two longs come 100 (0064), 200 (00C8), -5 (FFFB), 42 (2A), the byte 3 and the
    // name.
    EXPECT_EQ(ToHex(std::vector<u8>(got[0].begin(), got[0].begin() + 25)),
              "9D 02 00 00 00 0B 00 00 00 16 00 64 00 C8 FF FB 00 00 00 2A 03 57 72 65 6E");
    EXPECT_EQ(got[0].size(), kGmRelayLength);
    // A question about a player is answered to the staff service, not to a player.
    std::vector<u8> where = Message(1, 11, ann->GetSerial(), bob->GetSerial());
    HandleGmMessage(where.data(), where.size());
    HandleGmMessage(here.data(), here.size() - 1);
    EXPECT_EQ(Ids(ann) + Ids(bob), "");
}

TEST_F(GmRelayTest, ABroadcastGoesToEverybodyInTheWorldOrToOne) {
    // Neither player is a game master, so what they hear does not come through the list.
    std::vector<u8> all = Broadcast(0xFFFFFFFF);
    HandleGmBroadcast(all.data(), all.size());
    EXPECT_EQ(Ids(ann), "1C");
    EXPECT_EQ(Ids(bob), "1C");
    std::vector<u8> one = Broadcast(bob->GetSerial());
    HandleGmBroadcast(one.data(), one.size());
    EXPECT_EQ(Ids(ann), "");
    EXPECT_EQ(Ids(bob), "1C");
    bob->loggedIn = false;
    HandleGmBroadcast(one.data(), one.size());
    HandleGmBroadcast(all.data(), all.size() - 1);
    EXPECT_EQ(Ids(ann) + Ids(bob), "");
}

TEST_F(GmRelayTest, AGameMasterMessageReadsBackWhatWasPacked) {
    GmMessage m;
    m.kind = GmMessage::kHereIs;
    m.first = 1;
    m.second = 2;
    m.third = 3;
    // Negative coordinates show that the sign survives packing and reading.
    m.at = Location(-5, 6, -7);
    m.value = 0xFFFFFFFF;
    m.flag = 9;
    // The cut name fills its field with no zero byte after it, so the reader has to stop at the
    // field's width.
    m.name = std::string(40, 'n');  // cut to its 30 bytes
    u8 bytes[GmMessage::kSize];
    PackGmMessage(m, bytes);
    GmMessage back;
    ASSERT_TRUE(ReadGmMessage(bytes, sizeof bytes, back));
    EXPECT_EQ(back.at, m.at);
    EXPECT_EQ(back.value, m.value);
    EXPECT_EQ(back.flag, 9);
    EXPECT_EQ(back.name, std::string(30, 'n'));
}

}  // namespace
