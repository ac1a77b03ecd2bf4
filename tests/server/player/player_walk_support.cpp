/*
 * Puts players and NPCs into a test world, feeds them walk requests or raw client bytes, and turns
 * what their connections recorded into values a test can compare. Packets go from the socket's
 * send queue to its wire buffer; ReceivedBy flushes the queue, takes the buffer and splits it, and
 * the Received helpers and Read functions pick fields out of the pieces. Taking the buffer empties
 * it, so every look shows only what came since the last one. A player has to be linked to a
 * ThrottledSock before any of this works.
 */
#include "tests/server/player/player_walk_support.h"

#include <algorithm>
#include <cstdio>

#include "core/protocol/packet_table.h"
#include "server/net/connection/socket.h"
#include "server/net/requests/packet_framer.h"
#include "server/world/players/player_registry.h"
#include "tests/server/net/packet_test_support.h"
#include "server/world/mobiles/npc.h"

std::string Received::Ids(const std::vector<u8>& skip) const {
    std::vector<u8> ids;
    for (const auto& p : packets)
        if (std::find(skip.begin(), skip.end(), p[0]) == skip.end()) ids.push_back(p[0]);
    return ToHex(ids);
}

std::vector<std::vector<u8>> Received::Of(u8 id) const {
    std::vector<std::vector<u8>> out;
    for (const auto& p : packets)
        if (p[0] == id) out.push_back(p);
    return out;
}

std::vector<std::string> Received::Messages() const {
    std::vector<std::string> out;
    for (const auto& p : Of(0x1C)) {
        const TextMessageFields f = ReadTextMessage(p);
        // A packet that cannot be parsed fails the test and is left out, so the list may be
        // shorter than Of(0x1C).
        EXPECT_TRUE(f.ok) << ToHex(p);
        if (f.ok) out.push_back(f.text);
    }
    return out;
}

// Other ids are passed over: a 0x22 with sequence 5, a 0x77 and a 0x20 give "22 5, 20".
std::string Received::StepAnswers() const {
    std::string out;
    for (const auto& packet : packets) {
        std::string entry;
        if (packet[0] == 0x22) entry = "22 " + std::to_string(ReadMoveAck(packet).sequence);
        if (packet[0] == 0x21) entry = "21 " + std::to_string(ReadMoveReject(packet).sequence);
        if (packet[0] == 0x20) entry = "20";
        if (entry.empty()) continue;
        out += (out.empty() ? "" : ", ") + entry;
    }
    return out;
}

MoveAck ReadMoveAck(const std::vector<u8>& packet) {
    PacketReader r(packet.data(), packet.size(), 1);
    u8 sequence = 0, notoriety = 0;
    r.ReadByte(sequence);
    r.ReadByte(notoriety);
    // One check after all the reads covers every one of them. It does not stop the test, so the
    // caller still gets a MoveAck.
    EXPECT_TRUE(r.Ok() && r.Id() == 0x22) << ToHex(packet);
    return MoveAck{sequence, notoriety};
}

MoveReject ReadMoveReject(const std::vector<u8>& packet) {
    PacketReader r(packet.data(), packet.size(), 1);
    u8 sequence = 0, facing = 0, z = 0;
    u16 x = 0, y = 0;
    r.ReadByte(sequence);
    r.ReadShort(x);
    r.ReadShort(y);
    r.ReadByte(facing);
    r.ReadByte(z);
    EXPECT_TRUE(r.Ok() && r.Id() == 0x21) << ToHex(packet);
    // The height travels as an unsigned byte; the cast restores its sign, so 0xFB becomes -5.
    return MoveReject{sequence, x, y, facing, static_cast<s8>(z)};
}

u32 ReadSerial(const std::vector<u8>& packet) {
    const bool variable = PacketTableIsVariable(packet[0]);
    // A variable-length packet has two length bytes after its id, so its body begins at offset 3
    // instead of 1.
    PacketReader r(packet.data(), packet.size(), variable ? 3 : 1);
    u32 serial = 0;
    r.ReadLong(serial);
    EXPECT_TRUE(r.Ok()) << ToHex(packet);
    // Clears the top bit for every id alike: 0x80001234 is answered as 0x1234.
    return serial & 0x7FFFFFFF;
}

void WalkWorldTest::SetUp() {
    WorldTest::SetUp();
    SetPacketServices(&real);
    // The same pulse as Request's default, so a request that names none runs at the starting time.
    SetWorldPulse(100000);
}

void WalkWorldTest::TearDown() {
    DeleteAllSockets();
    SetWorldPulse(0);
    WorldTest::TearDown();
}

CPlayer* WalkWorldTest::NewPlayer(int x, int y, int z, int facing) {
    auto* p = new CPlayer;
    p->SetBodyType(400);
    for (int stat = 0; stat < 3; ++stat)
        p->SetRealStat(stat, 50);
    p->SetMaxHits(50);
    p->SetCurHits(50);
    p->SetMaxFatigue(50);
    p->SetCurFatigue(50);
    p->SetDirection(facing);
    auto* sock = new ThrottledSock;
    sock->budget = 1 << 24;
    sock->loggedIn = 1;
    // Linked before it is placed, so that what the placing sends is recorded and the Got below can
    // drop it.
    LinkPlayerToSocket(p, sock);
    p->PlaceInWorldQuiet(Location(x, y, z));
    players.push_back(p);
    Got(p);
    return p;
}

Received ReceivedBy(CPlayer* player) {
    // The cast is unchecked: the player must be on a ThrottledSock, as NewPlayer and
    // ConnectedCharacter set up.
    auto* sock = static_cast<ThrottledSock*>(player->GetConnection());
    sock->FlushSendQueue();
    std::vector<u8> wire;
    wire.swap(sock->wire);
    return Received{SplitPackets(wire)};
}

Received WalkWorldTest::Got(CPlayer* player) {
    return ReceivedBy(player);
}

void WalkWorldTest::DropAll() {
    for (CPlayer* p : players)
        if (FindLivePlayerBySerial(p->GetSerial()) == p) Got(p);
}

int WalkWorldTest::Request(CPlayer* player, int direction, int sequence, s32 pulse) {
    // The pulse stays set after the request; later calls run at it too.
    SetWorldPulse(pulse);
    return player->WalkRequest(direction, sequence);
}

// An NPC gets no connection and is not listed in `players`, so DropAll passes it by.
CNPC* WalkWorldTest::NewNpc(int x, int y, int z) {
    auto* n = new CNPC;
    for (int stat = 0; stat < 3; ++stat)
        n->SetRealStat(stat, 50);
    n->SetMaxFatigue(50);
    n->SetCurFatigue(50);
    n->SetMaxHits(50);
    n->SetCurHits(50);
    n->PlaceInWorldQuiet(Location(x, y, z));
    return n;
}

void WalkWorldTest::Destroy(CItem* object) {
    // Forgotten first: DropAll must not look at a player that is gone.
    players.erase(std::remove(players.begin(), players.end(), object), players.end());
    object->SetStatus(object->GetStatus() | kStatusNoTriggers);
    delete object;
}

std::vector<u32> WalkWorldTest::Serials(std::initializer_list<CPlayer*> list) {
    std::vector<u32> out;
    for (CPlayer* p : list)
        out.push_back(p->GetSerial());
    std::sort(out.begin(), out.end());
    return out;
}

Received ClientSends(CPlayer* player, const std::vector<u8>& packet) {
    auto* sock = static_cast<ThrottledSock*>(player->GetConnection());
    // Written from the start of the buffer, over anything there; the packet must fit in it.
    std::copy(packet.begin(), packet.end(), sock->buffer);
    sock->received = static_cast<u32>(packet.size());
    FrameUserSockInput(*sock);
    return ReceivedBy(player);
}

std::string ClientWalkRequest(CPlayer* player, int direction, int sequence, Received* received) {
    const Received got = ClientSends(
        player, {0x02, static_cast<u8>(direction), static_cast<u8>(sequence)});
    if (received) *received = got;
    return got.StepAnswers();
}

CPlayer* ConnectedCharacter(const char* name, const Location& at) {
    NewCharacter request;
    std::snprintf(request.name, sizeof request.name, "%s", name);
    request.x = static_cast<u16>(at.x);
    request.y = static_cast<u16>(at.y);
    request.z = static_cast<s8>(at.z);
    request.strength = request.dexterity = request.intelligence = 30;
    return ConnectedCharacter(request, at);
}

CPlayer* ConnectedCharacter(const NewCharacter& request, const Location& at) {
    CPlayer* p = GetPlayerRegistry().CreatePlayer(request);
    auto* sock = new ThrottledSock;
    sock->budget = 1 << 26;
    sock->loggedIn = 1;
    LinkPlayerToSocket(p, sock);
    // Moved from the request's place to `at`. Unlike in NewPlayer, nothing is drained afterwards,
    // so the first ReceivedBy includes what this placing sent.
    p->RemoveFromWorldQuiet();
    p->PlaceInWorld(at);
    return p;
}
