/*
 * Runs one pass of the network: collects the sockets with an open system handle, waits on them,
 * flushes and reads those that are ready, then reaps the marked ones. The two vectors run in
 * parallel, so index i is the same connection in both.
 */
#include "server/net/connection/socket_poll.h"

#include <vector>

#include "platform/tcp_socket.h"
#include "server/net/connection/socket.h"

namespace {
constexpr size_t kMaxPolledSockets = 64;
}  // namespace

int PollNetwork(u32 microseconds) {
    NoteNetworkPoll();
    return SocketSelectPoll(microseconds, true);
}

int SocketSelectPoll(u32 timeoutMicroseconds, bool withRead) {
    std::vector<platform::SocketPollEntry> entries;
    std::vector<CSocket*> sockets;
    bool inputWaits = false;
    for (CSocket* s = SocketList.head; s && entries.size() < kMaxPolledSockets; s = s->next) {
        // Skipped sockets do not count toward the limit of 64.
        if ((s->state & 1) || s->handle == -1 || s->handle == kLocalSocketValue) continue;
        platform::SocketPollEntry e;
        e.handle = s->handle;
        e.wantRead = withRead;
        e.wantWrite = s->HasPendingOutput();
        entries.push_back(e);
        sockets.push_back(s);
        inputWaits = inputWaits || (withRead && s->HasPendingInput());
    }
    // The wait is in whole milliseconds: 1500 microseconds become 1 and 999 become 0.
    if (!entries.empty()) {
        // Packets a connection's share left for this pass are served without waiting.
        const int ready =
            platform::PollSockets(entries.data(), entries.size(),
                                  inputWaits ? 0 : static_cast<int>(timeoutMicroseconds / 1000));
        if (ready < 0) return platform::LastSocketError();
        if (ready > 0 || inputWaits) {
            // Served in list order. Serving only marks sockets; the reaper alone deletes.
            for (size_t i = 0; i < sockets.size(); ++i) {
                CSocket* s = sockets[i];
                const platform::SocketPollEntry& e = entries[i];
                // A failed handle that is still readable stays open so its last bytes can be read.
                if (e.failed && !e.readable) s->Close();
                // The state is tested again because serving an earlier socket, or the flush
                // itself, may have marked this one.
                if (!(s->state & 1) && e.writable) s->FlushSendQueue();
                if (withRead && !(s->state & 1) &&
                    (e.readable || e.failed || s->HasPendingInput()))
                    s->OnReadable();
            }
        }
    }
    ReapSockets();
    return 0;
}
