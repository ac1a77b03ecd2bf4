/*
 * Carries bytes between a test and the server's link and records what the server asks of its
 * players. The link fixture swaps its own queue pair and registry in for the process's. A test
 * puts a packet in one queue, a server pass lets the local socket read it and flush its answers,
 * and the other queue is drained and split into packets. Tests without queues link a player to a
 * throttled socket and read what that socket recorded. Sockets must go before the queues and
 * registry are put back.
 */
#include "tests/server/net/net_test_support.h"

#include <cstdio>
#include <cstring>

#include "core/cstr.h"
#include "core/protocol/packet_table.h"
#include "core/spatial_grid.h"
#include "server/net/packets/object_packets.h"
#include "server/net/services/local_connection.h"
#include "tests/doubles/server/staffless_local_link.h"

// Any character that is not a hex digit is skipped, even between the two digits of a byte, so "5
// 3" also gives 0x53. A last digit without a partner is dropped.
std::vector<u8> FromHex(const std::string& text) {
    std::vector<u8> out;
    unsigned value = 0;
    int digits = 0;
    for (char c : text) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (d < 0) continue;
        value = value * 16 + unsigned(d);
        if (++digits == 2) {
            out.push_back(u8(value));
            value = 0;
            digits = 0;
        }
    }
    return out;
}

std::string ToHex(const std::vector<u8>& bytes) {
    std::string out;
    char b[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Only the first byte goes without the leading space. The longest piece, a space and two
        // digits, fills the four bytes of the buffer with its terminator.
        std::snprintf(b, sizeof b, i ? " %02X" : "%02X", bytes[i]);
        out += b;
    }
    return out;
}

std::vector<std::vector<u8>> SplitPackets(const std::vector<u8>& bytes) {
    std::vector<std::vector<u8>> out;
    size_t at = 0;
    while (at < bytes.size()) {
        const int length = PacketFramedLength(bytes.data() + at, bytes.size() - at);
        // A length of zero or less would never move the position forward, and one past the end
        // would read beyond the bytes, so both stop the split.
        if (length <= 0 || at + size_t(length) > bytes.size()) break;
        out.emplace_back(bytes.begin() + long(at), bytes.begin() + long(at + size_t(length)));
        at += size_t(length);
    }
    return out;
}

std::string PacketIds(const std::vector<u8>& bytes) {
    std::vector<u8> ids;
    for (const auto& p : SplitPackets(bytes))
        ids.push_back(p[0]);
    return ToHex(ids);
}

void RecordingProtocolWorld::GameClock(int& h, int& m, int& p) {
    h = hour;
    m = minute;
    p = pulse;
}

void RecordingProtocolWorld::StartAttack(CPlayer& player, CMobile& target, int flag) {
    attacks.push_back(std::to_string(player.GetSerial()) + " -> " +
                      std::to_string(target.GetSerial()) + ", " + std::to_string(flag));
}

FakePlayer::FakePlayer(std::string name, u32 accountKey) : name_(std::move(name)) {
    SetAccountKey(accountKey);
}

// Only the flag and the journal change; the base class's logout does not run. The journal is null
// for a player made outside a registry.
void FakePlayer::LogOut(int) {
    loggedIn = false;
    if (journal) journal->push_back("logout " + name_);
}

void FakePlayer::EnterWorld(PlayerConnection*) {
    loggedIn = true;
    if (journal) journal->push_back("enter " + name_);
}

int FakePlayer::WalkRequest(int direction, int sequence) {
    calls.push_back("walk " + std::to_string(direction) + " " + std::to_string(sequence));
    return 1;
}

// Recorded before the real change, so the call is in the list whatever the base class answers.
int FakePlayer::SetWarMode(int flag) {
    calls.push_back("war " + std::to_string(flag));
    return CPlayer::SetWarMode(flag);
}

bool FakePlayer::Resurrect(int ask) {
    calls.push_back("resurrect " + std::to_string(ask));
    return resurrects;
}

FakePlayer* RecordingRegistry::Add(const std::string& name, u32 accountKey) {
    players.push_back(std::make_unique<FakePlayer>(name, accountKey));
    // The player keeps a pointer into this registry, so the registry must outlive the player's
    // last login or logout. The returned pointer stays valid as the list grows, because only the
    // owning pointers move.
    players.back()->journal = &journal;
    return players.back().get();
}

CPlayer* RecordingRegistry::CreatePlayer(const NewCharacter& request) {
    created.push_back(request);
    FakePlayer* p = Add(request.name, request.accountKey);
    p->SetCharacterKey(request.characterKey);
    return p;
}

// Case is ignored and the login state is not looked at; of two players with the same name, the one
// added first is found.
CPlayer* RecordingRegistry::FindByNameAny(const char* name) {
    for (auto& p : players) {
        if (StrCompareNoCase(p->GetRealName(), name) == 0) return p.get();
    }
    return nullptr;
}

void RecordingRegistry::ListByAccountKey(u32 key, std::vector<CPlayer*>& out) {
    for (auto& p : players) {
        if (p->GetAccountKey() == key) out.push_back(p.get());
    }
}

void RecordingRegistry::CollectInRange(std::vector<CPlayer*>& out, const Location& at, int radius) {
    for (auto& p : players) {
        const Location& l = p->GetLocation();
        // The distance is the larger of the x and y differences: from (100, 200), a player at
        // (118, 182) is 18 away. A player standing at the centre is collected too.
        if (ChebyshevDistanceXY(l.x, l.y, at.x, at.y) <= radius) out.push_back(p.get());
    }
}

void RecordingRegistry::CollectOnline(std::vector<CPlayer*>& out) {
    for (auto& p : players)
        out.push_back(p.get());
}

void LinkTest::SetUp() {
    savedToServer_ = ClientToServerQueue;
    savedToClient_ = ServerToClientQueue;
    ClientToServerQueue = &toServer;
    ServerToClientQueue = &toClient;
    savedRegistry_ = SetPlayerRegistry(&registry);
}

void LinkTest::TearDown() {
    // The sockets go while the fixture's queues and registry are still installed. The globals are
    // then put back, since they would otherwise point at members that die with the fixture.
    DeleteAllSockets();
    ClientToServerQueue = savedToServer_;
    ServerToClientQueue = savedToClient_;
    SetPlayerRegistry(savedRegistry_);
}

void LinkTest::ClientSends(const std::vector<u8>& bytes) {
    toServer.Put(bytes.data(), s32(bytes.size()));
}

std::vector<u8> LinkTest::ClientReads(bool* closed) {
    std::vector<u8> out;
    std::vector<u8> buf(70000);
    if (closed) *closed = false;
    for (;;) {
        // A positive count is data and the loop goes on, zero means nothing is left for now, and a
        // negative count means the link is closed.
        const s32 got = toClient.Get(buf.data(), s32(buf.size()));
        if (got < 0 && closed) *closed = true;
        if (got <= 0) break;
        out.insert(out.end(), buf.begin(), buf.begin() + got);
    }
    return out;
}

std::vector<u8> LinkTest::Packet(u8 id, size_t variableLength, const char* name) {
    const u16 word = PacketTableWord(id);
    // The table word is either the fixed length itself or carries the variable-length flag; with
    // the flag, the caller must ask for at least the three header bytes.
    const size_t length = (word & kVariableLength) ? variableLength : word;
    std::vector<u8> p(length, 0);
    p[0] = id;
    if (word & kVariableLength) {
        // High byte first: a length of 300 (0x012C) is written as 01 2C.
        p[1] = u8(length >> 8);
        p[2] = u8(length);
    }
    if (id == 0x00 || id == 0x5D) std::memset(&p[1], 0xED, 4);
    // Copied without its terminator, which the zero fill supplies. Nothing checks the room, so the
    // name must fit the packet.
    if (name) std::memcpy(&p[id == 0x5D ? 5 : 10], name, std::strlen(name));
    return p;
}

void LinkTest::ServerPass() {
    StafflessLocalLink net;
    if (CUserSock* local = net.LocalUserSock()) {
        local->OnReadable();
        // Flushing in the same pass lets the test read the answers as soon as the pass returns.
        if (local->HasPendingOutput()) local->FlushSendQueue();
    }
}

ThrottledSock* ConnectInGame(CPlayer* player, size_t budget) {
    ThrottledSock* s = new ThrottledSock;
    s->budget = budget;
    s->loggedIn = 1;
    LinkPlayerToSocket(player, s);
    return s;
}

ThrottledSock* ConnectInProcess(CPlayer* player) {
    ThrottledSock* s = new ThrottledSock(ThrottledSock::InProcess{});
    s->budget = 1 << 20;
    s->loggedIn = 1;
    LinkPlayerToSocket(player, s);
    return s;
}

std::vector<std::vector<u8>> TakeReceivedPackets(CPlayer* player) {
    // The cast holds only for a player linked to a throttled socket; a player without a connection
    // must not be passed.
    ThrottledSock* s = static_cast<ThrottledSock*>(player->GetConnection());
    s->FlushSendQueue();
    std::vector<u8> wire;
    // Swapping leaves the record empty, so the next call returns only newer packets.
    wire.swap(s->wire);
    return SplitPackets(wire);
}

void EndRegisteredPlayers(RecordingRegistry& registry, CPlayerRegistry* previous) {
    DeleteAllSockets();
    SetPlayerRegistry(previous);
    // Gives up ownership without deleting, or each player would be deleted twice. The list then
    // holds null pointers, so the registry must not be searched afterwards.
    for (auto& p : registry.players)
        p.release();  // world objects: the world's teardown deletes them
}
