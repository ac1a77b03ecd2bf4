/*
 * Keeps the process-wide list of connections and moves their outgoing bytes from a queue per
 * socket to the system or, for the local link, to an in-process queue. Packets enter through
 * QueuePacket and leave in a flush; received bytes gather in the socket's buffer until
 * FrameUserSockInput can take them. Failures on the way only mark the state or close the handle,
 * and ReapSockets deletes the object later, so callers up the stack keep a valid pointer. The list
 * and the link globals are shared without a lock.
 */
#include "server/net/connection/socket.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/chunk_queue.h"
#include "core/log_sink.h"
#include "core/protocol/packet_table.h"
#include "platform/clock.h"
#include "platform/tcp_socket.h"
#include "server/net/connection/send_queue.h"
#include "server/net/requests/packet_framer.h"
#include "server/world/players/player.h"

SocketListHead SocketList;
CUserSock* LocalUserSock = nullptr;

namespace {

// Every byte queued on any connection, counted as it is queued.
u32 g_queuedBytesSoFar = 0;

// The C2S generation the last local socket was made for; a reopened link has another.
u32 g_servedLinkGeneration = 0;
// While false, RefreshLocalLink makes no socket, so the link is not revived before
// CreateLocalUserSock first runs or after DeleteAllSockets.
bool g_linkStarted = false;

constexpr u32 kFlushAllMs = 10;
constexpr u32 kDrainMs = 1000;

void LogOutAndUnlink(CUserSock* socket) {
    CPlayer* player = socket->player;
    if (player == nullptr) return;
    if (player->IsLoggedIn()) player->LogOut(1);
    // LogOut may have let the player go; its destructor then cleared our pointer.
    UnlinkPlayer(socket);
}

}  // namespace

// ---------------------------------------------------------------- CSocket

CSocket::CSocket() {
    next = SocketList.head;
    if (next) next->prev = this;
    SocketList.head = this;
}

CSocket::~CSocket() {
    // ReapSockets keeps its next socket in walkCursor; if that very socket is deleted meanwhile,
    // the walk must step on to its successor or it would follow a dangling pointer.
    if (SocketList.walkCursor == this) SocketList.walkCursor = next;
    if (prev) prev->next = next;
    if (next) next->prev = prev;
    if (SocketList.head == this) SocketList.head = next;
    if (handle != -1 && handle != kLocalSocketValue) platform::CloseSocket(handle);
    while (oldest)
        ReleaseOldest();
}

void CSocket::QueuePacket(const u8* data, size_t length) {
    if (data == nullptr || length == 0) return;
    // The test is on the handle, not on local_: a local socket that has been closed has handle -1
    // and falls under both checks too.
    if (handle != kLocalSocketValue) {
        if (IsMarkedForClosing()) return;
        // The limit itself is allowed: with 2097000 bytes queued, a packet of 152 still fits and
        // one of 153 marks the socket. A partly sent oldest packet counts in full until it is
        // released.
        if (queuedBytes + length > kMaxQueuedBytes) {
            GetLogSink().Log(0, 0, 0, "", "network", "error",
                             ("connection " + std::to_string(handle) + " closed: " +
                              std::to_string(queuedBytes + length) +
                              " bytes would wait to be sent, more than the " +
                              std::to_string(kMaxQueuedBytes) +
                              " a connection may have queued (its client does not read)")
                                 .c_str());
            state = kSocketClosing;
            return;
        }
    }
    u8* copy = TakeSendCopy(length);
    std::memcpy(copy, data, length);
    SendQueueNode* node = AllocSendQueueNode();
    node->owner = this;
    node->data = copy;
    node->length = static_cast<u32>(length);
    node->older = newest;
    if (newest) {
        newest->newer = node;
    } else {
        oldest = node;
    }
    newest = node;
    queuedBytes += node->length;
    g_queuedBytesSoFar += node->length;
}

// Needs a non-empty queue. It leaves sentOfOldest alone, so a caller that goes on sending must
// reset it, or the next packet would lose its first bytes.
void CSocket::ReleaseOldest() {
    SendQueueNode* node = oldest;
    oldest = node->newer;
    if (oldest) {
        oldest->older = nullptr;
    } else {
        newest = nullptr;
    }
    queuedBytes -= node->length;
    FreeSendQueueNode(node);
}

long CSocket::SendRaw(const u8* data, size_t count) {
    const long sent = platform::SendBytes(handle, data, count);
    // Would-block becomes 0, so that callers take only a negative answer for a broken connection.
    if (sent < 0 && platform::SocketWouldBlock(platform::LastSocketError())) return 0;
    return sent;
}

bool CSocket::SendQueuedData(SendQueueNode* node) {
    // Resumes where the last send stopped: with 600 bytes of a 1000-byte packet gone, the
    // remaining 400 are offered from byte 600.
    const long sent = SendRaw(node->data + sentOfOldest, node->length - sentOfOldest);
    if (sent < 0) {
        Close();
        return false;
    }
    if (sent == 0) return false;
    sentOfOldest += static_cast<u32>(sent);
    return true;
}

void CSocket::FlushSendQueue() {
    while (oldest && handle != -1) {
        const bool sent = SendQueuedData(oldest);
        // A partly sent packet stays at the head with its offset; the loop tries it again until a
        // send takes nothing or fails.
        if (oldest && sentOfOldest >= oldest->length) {
            ReleaseOldest();
            sentOfOldest = 0;
        }
        if (!sent) break;
    }
}

void CSocket::Close() {
    // Setting only the bit turns 0 into 1, which the reaper deletes, but leaves a 3 as it is, so
    // that object is still kept.
    state |= 1;
    if (handle != -1) platform::CloseSocket(handle);
    handle = -1;
}

bool CSocket::Connect(u32 address, u16 port, bool keepNagle) {
    const int h = platform::OpenTcpSocket();
    if (h == platform::kNoSocket) return false;
    if (!keepNagle) platform::SetSocketOption(h, platform::SocketOption::kNoDelay, true);
    platform::SetSocketOption(h, platform::SocketOption::kKeepAlive, true);
    if (!platform::ConnectTo(h, address, port)) {
        platform::CloseSocket(h);
        handle = -1;
        return false;
    }
    handle = h;
    return true;
}

bool CSocket::SetBlocking(bool blocking) {
    if (handle == -1 || handle == kLocalSocketValue) return false;
    return platform::SetSocketBlocking(handle, blocking);
}

void CSocket::Drain() {
    const u32 start = platform::NowMs();
    while (HasPendingOutput() && handle != -1) {
        FlushSendQueue();
        // Checked after the flush, so pending output gets at least one try even if the time is
        // already up.
        if (platform::HasElapsed(start, platform::NowMs(), kDrainMs)) break;
    }
}

// ---------------------------------------------------------------- CUserSock

CUserSock::CUserSock(int socketHandle, u32 peer) {
    className = "CUserSock";
    std::memset(buffer, 0, sizeof buffer);
    peerAddress = peer;
    handle = socketHandle;
    local_ = socketHandle == kLocalSocketValue;
    if (local_) {
        // Ties the socket to the session open now; RefreshLocalLink retires it once the generation
        // moves on.
        inGeneration_ = ClientToServerQueue ? ClientToServerQueue->Generation() : 0;
        outGeneration_ = ServerToClientQueue ? ServerToClientQueue->Generation() : 0;
        LocalUserSock = this;
    } else {
        // Receiving and flushing rely on would-block answers; a blocking handle could stall the
        // whole pass on one client.
        SetBlocking(false);
    }
}

CUserSock::~CUserSock() {
    // This body runs before the base destructor, so during the logout the socket is still on the
    // list and its queue still works; whatever the logout queues is freed with the rest.
    if (LocalUserSock == this) LocalUserSock = nullptr;
    LogOutAndUnlink(this);
}

void CUserSock::Close() {
    state |= 1;
    // The local link's pseudo-handle is no handle of the system's: nothing to close.
    if (!local_ && handle != -1) platform::CloseSocket(handle);
    handle = -1;
}

void CUserSock::OnReaped() {
    if (!local_) return;
    // Both directions of this session end: the client reads -1 once it has what was sent.
    if (ClientToServerQueue) ClientToServerQueue->CloseSession(inGeneration_);
    if (ServerToClientQueue) ServerToClientQueue->CloseSession(outGeneration_);
}

// Answers a count, 0 for nothing now, or a negative value when the connection is over. The
// system's receive uses 0 for the end of the stream, hence the swap to -1.
long CUserSock::ReceiveRaw(u8* into, size_t room) {
    if (local_) {
        if (ClientToServerQueue == nullptr) return 0;
        return ClientToServerQueue->GetInSession(inGeneration_, into, static_cast<s32>(room));
    }
    if (handle == -1) return -1;
    const long got = platform::ReceiveBytes(handle, into, room);
    if (got == 0) return -1;  // the peer closed the connection
    if (got < 0 && platform::SocketWouldBlock(platform::LastSocketError())) return 0;
    return got;
}

void CUserSock::ReceiveUserSock() {
    if (IsMarkedForClosing()) return;
    const size_t room = kReceiveBufferSize - received;
    // With a full buffer the read is skipped: asking for 0 bytes could answer 0, which ReceiveRaw
    // would take for a closed peer.
    if (room > 0) {
        const long got = ReceiveRaw(buffer + received, room);
        if (got == 0 && !HasPendingInput()) return;
        if (got < 0) {
            state = kSocketClosing;
            return;
        }
        received += static_cast<u32>(got);
    }
    // Nothing new may still leave whole packets that an earlier pass's share left waiting.
    if (received < 1) return;
    const int length = PacketFramedLength(buffer, received);
    // A length of 0 goes to the framer at once. A positive one waits for that many bytes: with 7
    // of 12 received, nothing is framed until 5 more arrive. A negative one waits for more input.
    if (length == 0 || (length > 0 && received >= static_cast<u32>(length))) {
        FrameUserSockInput(*this);
    } else if (received == kReceiveBufferSize) {
        state = kSocketClosing;  // a full buffer without one whole packet
    }
}

bool CUserSock::HasPendingInput() const {
    if (received < 1 || IsMarkedForClosing()) return false;
    const int length = PacketFramedLength(buffer, received);
    // Stricter than the test in ReceiveUserSock: a length of 0 does not count as a waiting packet.
    return length > 0 && received >= static_cast<u32>(length);
}

long CUserSock::SendRaw(const u8* data, size_t count) {
    if (!local_) return CSocket::SendRaw(data, count);
    // Without a queue the answer is 0, not -1, so the packets stay queued instead of the socket
    // being closed.
    if (ServerToClientQueue == nullptr) return 0;
    const s32 put =
        ServerToClientQueue->PutInSession(outGeneration_, data, static_cast<s32>(count));
    return put < 0 ? -1 : put;
}

void CUserSock::FlushSendQueue() {
    // A single packet needs no gathering, so it takes the plain path and is spared the extra copy.
    if (!local_ || oldest == nullptr || oldest == newest) {
        CSocket::FlushSendQueue();
        return;
    }
    // The local link takes one put per flush: everything queued, gathered.
    static thread_local std::vector<u8> gathered;
    gathered.clear();
    gathered.reserve(queuedBytes);
    for (SendQueueNode* node = oldest; node; node = node->newer) {
        // Only the oldest packet can be partly sent; with 100 of its 300 bytes gone, 200 are
        // gathered.
        const u32 skip = node == oldest ? sentOfOldest : 0;
        gathered.insert(gathered.end(), node->data + skip, node->data + node->length);
    }
    const long sent = SendRaw(gathered.data(), gathered.size());
    if (sent < 0) {
        Close();
        return;
    }
    // Any positive answer releases the whole queue, whatever the count, so this rests on a put
    // being all or nothing.
    if (sent == 0) return;
    while (oldest)
        ReleaseOldest();
    sentOfOldest = 0;
}

// ---------------------------------------------------------------- the list

CUserSock* CreateLocalUserSock() {
    NoteNetworkStartup();
    g_linkStarted = true;
    // Marks this session as served, so RefreshLocalLink does not make a second socket for it after
    // this one is reaped.
    g_servedLinkGeneration = ClientToServerQueue ? ClientToServerQueue->Generation() : 0;
    return new CUserSock(kLocalSocketValue, kLocalPeerAddress);
}

void DeleteAllSockets() {
    // Each destructor moves the head on, which ends the loop. It also gives its queued copies
    // back, so the kept copies are released only afterwards.
    while (SocketList.head)
        delete SocketList.head;
    g_linkStarted = false;
    // No socket is left to take the copies kept for the next burst.
    ReleaseKeptSendCopies();
}

void ReapSockets() {
    CSocket* socket = SocketList.head;
    while (socket) {
        // Saved before the delete frees the socket; it lives in the list head, not in a local, so
        // that destructors can correct it.
        SocketList.walkCursor = socket->next;
        if (socket->state == kSocketClosing) {
            // 5 keeps bit 0 set, so a network socket goes on refusing packets while its destructor
            // logs the player out.
            socket->state = kSocketDeleting;
            socket->OnReaped();
            delete socket;
        } else if (socket->state == kSocketCloseHandle) {
            // 2 has bit 0 clear, yet polls and FlushAllSockets pass the socket by because its
            // handle becomes -1.
            socket->state = kSocketHandleClosed;
            if (socket->handle != -1 && socket->handle != kLocalSocketValue) {
                platform::CloseSocket(socket->handle);
            }
            socket->handle = -1;
        }
        socket = SocketList.walkCursor;
    }
    SocketList.walkCursor = nullptr;
}

CUserSock* RefreshLocalLink() {
    CUserSock* local = LocalUserSock;
    if (local && ClientToServerQueue &&
        ClientToServerQueue->Generation() != g_servedLinkGeneration) {
        local->state = kSocketClosing;  // the client reopened the link: this session is over
    }
    // Must come between the marking and the test below: deleting the old socket is what sets
    // LocalUserSock to null and makes room for a new one.
    ReapSockets();
    // A new session is served once both of its queues are open.
    if (LocalUserSock == nullptr && g_linkStarted && ClientToServerQueue && ServerToClientQueue &&
        !ClientToServerQueue->IsClosed() && !ServerToClientQueue->IsClosed() &&
        ClientToServerQueue->Generation() != g_servedLinkGeneration) {
        CreateLocalUserSock();
    }
    return LocalUserSock;
}

u32 QueuedBytesSoFar() {
    return g_queuedBytesSoFar;
}

void FlushAllSockets() {
    const u32 start = platform::NowMs();
    for (;;) {
        bool pending = false;
        for (CSocket* s = SocketList.head; s; s = s->next) {
            if (s->handle != -1 && s->HasPendingOutput()) {
                pending = true;
                s->FlushSendQueue();
            }
        }
        // Tested after a full pass over the list, so every socket with pending output gets one
        // flush even when that takes longer than 10 ms.
        if (!pending || platform::HasElapsed(start, platform::NowMs(), kFlushAllMs)) break;
    }
}

CUserSock* UserSockOf(const CPlayer* player) {
    // The cast is unchecked; it holds because LinkPlayerToSocket sets nothing but a CUserSock as
    // the connection.
    return player ? static_cast<CUserSock*>(player->GetConnection()) : nullptr;
}

void LinkPlayerToSocket(CPlayer* player, CUserSock* socket) {
    if (player == nullptr || socket == nullptr) return;
    if (socket->player && socket->player != player) LogOutAndUnlink(socket);
    CUserSock* other = UserSockOf(player);
    if (other && other != socket) {
        other->state = kSocketClosing;
        // Cleared by hand so that the old connection's destructor finds no player; otherwise
        // reaping it would log out the character that has just moved here.
        other->player = nullptr;
        player->SetConnection(nullptr);
    }
    socket->player = player;
    player->SetConnection(socket);
}

void UnlinkPlayer(CUserSock* socket) {
    if (socket == nullptr || socket->player == nullptr) return;
    // The player may have been linked to another connection since; that link is left alone.
    if (socket->player->GetConnection() == socket) socket->player->SetConnection(nullptr);
    socket->player = nullptr;
}

void NoteNetworkStartup() {}
void NoteNetworkPoll() {}
void NoteServerPhase(const char*) {}
