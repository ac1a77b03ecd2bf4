// Which ids reach a handler, the staff ids going to the staff desk; and
// packets that are too short for what their handler reads.
#include "server/net/requests/client_dispatcher.h"

#include <gtest/gtest.h>

#include <set>

#include "core/log_sink.h"
#include "core/packet_reader.h"
#include "core/protocol/packet_table.h"
#include "server/net/staff_desk.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/server/net/net_test_support.h"

namespace {

const std::set<int> kGeneral = {
    0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x12, 0x13, 0x22, 0x2C, 0x34, 0x37, 0x39, 0x3B,
    0x4B, 0x52, 0x56, 0x66, 0x69, 0x6B, 0x6C, 0x6F, 0x71, 0x72, 0x73, 0x75, 0x79, 0x7D, 0x7E, 0x87,
    0x8A, 0x91, 0x93, 0x95, 0x96, 0x98, 0x9A, 0x9B, 0x9F, 0xA0, 0xA4, 0xA7, 0xAC, 0xAD, 0xB1};
const std::set<int> kEdit = {0x0A, 0x0C, 0x0E, 0x14, 0x19, 0x1D, 0x35, 0x36, 0x46, 0x47,
                             0x48, 0x49, 0x4A, 0x58, 0x61, 0x62, 0x67, 0x9C, 0x9D};

TEST(ClientDispatcher, GeneralIdsForEveryoneEditIdsToTheStaffDeskTheRestIgnored) {
    // A set merges equal ids, so the two sizes catch an id listed twice or dropped by mistake. The
    // other 190 of the 256 ids must have no handler.
    ASSERT_EQ(kGeneral.size(), 47u);
    ASSERT_EQ(kEdit.size(), 19u);
    // The counter is an int because a u8 would wrap from 255 to 0 and the loop would never end.
    for (int id = 0; id < 256; ++id) {
        const ClientPacketHandler handler = FindClientPacketHandler(u8(id));
        if (kGeneral.count(id)) {
            EXPECT_NE(handler, nullptr) << std::hex << id;
        } else if (kEdit.count(id)) {
            EXPECT_EQ(handler, HandleStaffEditPacket) << std::hex << id;
        } else {
            EXPECT_EQ(handler, nullptr) << std::hex << id;
        }
    }
    EXPECT_EQ(FindClientPacketHandler(0x37), HandleMoveObjectRequest);
}

class MalformedPacketTest : public LinkTest {};

TEST_F(MalformedPacketTest, AReadPastThePacketClosesTheConnectionNamingIdAndOffset) {
    // The name field is bytes 5 to 34. It is filled completely and followed by FF bytes, so a read
    // that went on looking for a terminator would pick up bytes that are not part of the name.
    std::vector<u8> longName = Packet(0x5D);
    std::fill(longName.begin() + 5, longName.begin() + 35, 'A');  // no terminator in the field
    std::fill(longName.begin() + 35, longName.end(), 0xFF);
    // The 3 bytes before the field and its 80 bytes make 83, just enough for the read to succeed.
    std::vector<u8> page = Packet(0x52, 3 + 80);
    struct Case {
        const char* name;
        bool loggedIn;
        std::vector<u8> bytes;
        u32 state;
        std::string line;    // the log line, "" for none
        std::string answer;  // the client's bytes; "1B..." for the world entry's packets
    };
    // The offset in a log line is where the failing read starts, not where the data ends: the 0x52
    // packet of 40 bytes is reported at 3, where its field begins. In the 0xB1 case the gump id
    // begins at 7 and only two bytes are left. State 1 is a closed connection, 0 one that stays
    // open.
    const Case cases[] = {
        {"0x52 without its 80-byte field", true, Packet(0x52, 3), 1,
         "client packet 0x52 read past its end at offset 3", ""},
        {"0x52 cut inside its 80-byte field", true, Packet(0x52, 40), 1,
         "client packet 0x52 read past its end at offset 3", ""},
        {"0x52 with the field and no text", true, page, 0, "", ""},
        {"a name filling its field is read as its 30 bytes", false, longName, 0, "", "1B..."},
        {"0xA4 whole", true, Packet(0xA4), 0, "", ""},
        // The answers to windows and the text commands: a field past the end closes the link;
        // a count or length that does not fit is refused without a read past the end.
        {"0x12 text without its terminator", true, {0x12, 0x00, 0x06, 0x24, '1', '2'}, 1,
         "client packet 0x12 read past its end at offset 4", ""},
        {"0x12 without its sub-code", true, {0x12, 0x00, 0x03}, 1,
         "client packet 0x12 read past its end at offset 3", ""},
        {"0xB1 cut in its gump id", true, {0xB1, 0x00, 0x09, 0, 0, 0, 1, 0, 0}, 1,
         "client packet 0xB1 read past its end at offset 7", ""},
        {"0x71 cut in its board serial", true, {0x71, 0x00, 0x06, 0x05, 0, 0}, 1,
         "client packet 0x71 read past its end at offset 4", ""},
        // A string-query answer too short for its fixed fields is ignored, not read past.
        {"0x9A of 13 bytes", true, {0x9A, 0x00, 0x0D, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0}, 0, "", ""},
        {"0x9A of 14 bytes", true, {0x9A, 0x00, 0x0E, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}, 0, "", ""},
        {"0x9A of 15 bytes, no text", true, {0x9A, 0x00, 0x0F, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3},
         0, "", ""},
        {"0xAC text longer than the packet", true,
         {0xAC, 0x00, 0x0E, 0, 0, 0, 1, 0, 2, 3, 0x00, 0x09, 'a', 'b'}, 1,
         "client packet 0xAC read past its end at offset 12", ""},
        {"0x6F cut", true, {0x6F, 0x00, 0x08, 2, 0, 0, 0, 1}, 1,
         "client packet 0x6F read past its end at offset 8", ""},
    };
    // A player with exactly this name of 30 letters exists, so the login can find him only if the
    // name is read as its 30 bytes and no more.
    registry.Add(std::string(30, 'A'));
    for (const Case& c : cases) {
        CUserSock* s = CreateLocalUserSock();
        FakePlayer* p = registry.Add("P");
        // The name case stays without a player on its socket, because that packet is itself the
        // one that enters the world.
        if (c.loggedIn) {
            LinkPlayerToSocket(p, s);
            s->loggedIn = 1;
        }
        LogCapture log;
        ClientSends(c.bytes);
        s->OnReadable();
        // Answers wait in the send queue, so they must be flushed before ClientReads can see them.
        s->FlushSendQueue();
        EXPECT_EQ(s->state, c.state) << c.name;
        std::vector<std::string> lines;
        // Only lines from the "badness" source are compared; other log lines do not affect the
        // result.
        for (const LogRecord& r : log.FromSource("badness"))
            lines.push_back(r.message);
        EXPECT_EQ(lines,
                  c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line})
            << c.name;
        const std::string answer = ToHex(ClientReads());
        // World entry sends several packets; only the id of the first is checked here.
        if (c.answer == "1B...") {
            EXPECT_EQ(answer.substr(0, 2), "1B") << c.name;
        } else {
            EXPECT_EQ(answer, c.answer) << c.name;
        }
        // Each case gets a new connection, so a socket closed by one case cannot affect the next.
        DeleteAllSockets();
    }
}

}  // namespace
