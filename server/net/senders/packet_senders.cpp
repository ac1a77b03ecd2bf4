/*
 * Puts finished packets, or raw bytes already in wire form, on the sockets of one player, a list
 * of players or the players chosen by a place. The place-based forms gather candidates into a
 * local list, drop those that do not qualify and pass the rest to SendPacketToPlayers, which
 * checks for shutdown and a failed build once for the whole list. The nearest-player forms share
 * SendToNearest, which makes those checks itself before it searches. Sends to a single socket or
 * player do not look at the quitting state. Nothing is kept here between calls.
 */
#include "server/net/senders/packet_senders.h"

#include <algorithm>
#include <cstdio>

#include "core/log_sink.h"
#include "core/loop_state.h"
#include "core/packet_writer.h"
#include "core/spatial_grid.h"
#include "server/net/connection/socket.h"
#include "server/world/map/map_queries.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"

namespace {

// Whether the writer holds a packet that may go out; logs the refusal once per call.
bool Sendable(const PacketWriter& packet) {
    if (packet.Ok() && packet.Length() > 0) return true;
    char text[80];
    // The first byte is read only when the writer holds something, so an empty writer is reported
    // as 0x00.
    std::snprintf(text, sizeof text, "packet 0x%02X not sent: its build failed",
                  packet.Length() > 0 ? packet.Data()[0] : 0);
    GetLogSink().LogRepeating("packet not sent", 0, 0, 0, "", "protocol", "error", text);
    return false;
}

void SendToNearest(const PacketWriter& packet, const Location& at, int maxCount, int radius,
                   bool inSight) {
    // Refusing a maxCount of zero or less matters for the later cast to size_t: a negative limit
    // would turn into a huge one and lift the cap. The checks also come before the player search,
    // so a refused packet costs no lookup.
    if (IsQuitting() || maxCount <= 0 || !Sendable(packet)) return;
    std::vector<CPlayer*> players;
    GetPlayerRegistry().CollectInRange(players, at, radius);
    if (inSight) {
        const Location eyeRaise(0, 0, 8);
        players.erase(std::remove_if(players.begin(), players.end(),
                                     [&](CPlayer* p) {
                                         return !g_worldMap.HasLineOfSight(
                                             p->GetLocation() + eyeRaise, at, kSightWalls);
                                     }),
                      players.end());
    }
    // Stable, so players at equal distance keep the order in which they were collected. With
    // distances 3, 1, 3 and a maxCount of 2, the player at 1 is served first, then the first of
    // the two at 3.
    std::stable_sort(players.begin(), players.end(), [&](CPlayer* a, CPlayer* b) {
        return ChebyshevDistanceWrapped(a->GetLocation(), at) <
               ChebyshevDistanceWrapped(b->GetLocation(), at);
    });
    const size_t count = std::min(players.size(), static_cast<size_t>(maxCount));
    for (size_t i = 0; i < count; ++i)
        SendPacketToPlayer(players[i], packet.Data(), packet.Length());
}

}  // namespace

void SendPacketToSocket(CSocket* socket, const u8* data, size_t length) {
    if (socket == nullptr || data == nullptr || length == 0) return;
    socket->QueuePacket(data, length);
}

void SendPacketToSocket(CSocket* socket, const PacketWriter& packet) {
    if (socket == nullptr || !Sendable(packet)) return;
    socket->QueuePacket(packet.Data(), packet.Length());
}

void SendPacketToPlayer(CPlayer* player, const u8* data, size_t length) {
    if (player == nullptr) return;
    SendPacketToSocket(UserSockOf(player), data, length);
}

void SendPacketToPlayer(CPlayer* player, const PacketWriter& packet) {
    CUserSock* socket = UserSockOf(player);
    // The connection is looked up first, so a failed build meant for a player without one leaves
    // no log line.
    if (socket == nullptr || !Sendable(packet)) return;
    socket->QueuePacket(packet.Data(), packet.Length());
}

void SendPacketToPlayers(const std::vector<CPlayer*>& players, const PacketWriter& packet) {
    if (IsQuitting() || !Sendable(packet)) return;
    // The writer has passed its check above, so the raw form is used and a list of players does
    // not repeat it.
    for (CPlayer* p : players)
        SendPacketToPlayer(p, packet.Data(), packet.Length());
}

void SendPacketToPlayersInRange(const PacketWriter& packet, const Location& at, int radius,
                                const CPlayer* except) {
    std::vector<CPlayer*> players;
    GetPlayerRegistry().CollectInRange(players, at, radius);
    // With `except` null no player matches and the list stays whole.
    players.erase(std::remove(players.begin(), players.end(), except), players.end());
    SendPacketToPlayers(players, packet);
}

void SendPacketToNearestPlayers(const PacketWriter& packet, const Location& at, int maxCount) {
    SendToNearest(packet, at, maxCount, kNearestPlayersRadius, false);
}

void SendPacketToNearestPlayersInSight(const PacketWriter& packet, const Location& at, int maxCount,
                                       int radius) {
    SendToNearest(packet, at, maxCount, radius, true);
}

void SendPacketToPlayersInSight(const PacketWriter& packet, const Location& at, int radius) {
    std::vector<CPlayer*> players;
    GetPlayerRegistry().CollectInRange(players, at, radius);
    std::vector<CPlayer*> seeing;
    for (CPlayer* p : players) {
        Location eyes = p->GetWorldLocation();
        // The sum is computed as int and narrowed back to the 16-bit height of a location.
        eyes.z = static_cast<s16>(eyes.z + 8);
        if (g_worldMap.HasLineOfSight(eyes, at, kSightWalls)) seeing.push_back(p);
    }
    SendPacketToPlayers(seeing, packet);
}

void SendPacketToRangeOfEither(const PacketWriter& packet, const Location& a, const Location& b,
                               int radius, const CPlayer* except) {
    CPlayerRegistry& registry = GetPlayerRegistry();
    // Every lift and drop comes here, with a handful of players near: the second place's
    // players are added to the first's unless already there, with no sorting and one list.
    std::vector<CPlayer*> players;
    registry.CollectInRange(players, a, radius);
    // Two places that differ only in height share one search, the one around `a`.
    if (a.x != b.x || a.y != b.y) {
        const size_t nearFirst = players.size();
        registry.CollectInRange(players, b, radius);
        // Taken after the second search, because growing the vector may move its storage and would
        // invalidate an earlier iterator.
        const auto firstEnd = players.begin() + static_cast<std::ptrdiff_t>(nearFirst);
        // The product is the largest number of comparisons the pairwise scan can need. With 10
        // players near `a` and 20 near `b` it is 200 and the scan is used; with 100 and 50 it is
        // 5000 and sorting takes over.
        if (nearFirst * (players.size() - nearFirst) <= 4096) {
            // Only the part from firstEnd on is rearranged, so the first place's players stay
            // intact while they are being searched.
            players.erase(std::remove_if(firstEnd, players.end(),
                                         [&](const CPlayer* p) {
                                             return std::find(players.begin(), firstEnd, p) !=
                                                    firstEnd;
                                         }),
                          players.end());
        } else {
            // Sorting by address brings repeats together for std::unique, at the price of the
            // collection order: the packets then go out in address order.
            std::sort(players.begin(), players.end());
            players.erase(std::unique(players.begin(), players.end()), players.end());
        }
    }
    players.erase(std::remove(players.begin(), players.end(), except), players.end());
    SendPacketToPlayers(players, packet);
}

void SendPacketToNearAnyOf(const PacketWriter& packet, const std::vector<Location>& places,
                           int radius) {
    std::vector<CPlayer*> online;
    CollectLivePlayers(online);
    std::vector<CPlayer*> near;
    for (CPlayer* p : online) {
        if (p->IsDetached()) continue;
        const Location at = p->GetWorldLocation();
        for (const Location& place : places) {
            // The limit is inclusive, and the first place that matches ends the scan, so a player
            // near several places is listed once. With no places nobody is listed.
            if (ChebyshevDistanceXY(at.x, at.y, place.x, place.y) <= radius) {
                near.push_back(p);
                break;
            }
        }
    }
    SendPacketToPlayers(near, packet);
}
