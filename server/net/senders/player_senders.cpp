/*
 * Turns what happens to a player into packets, each built on the spot and queued at once for that
 * player or for those around. Packets of small bounded size go through BuildAndSendToPlayer with a
 * stack buffer, while contents, board messages and book pages use a heap buffer sized for their
 * largest form. Opening a container or board takes three steps in order: the player object records
 * it, the window packet goes out, then the contents follow. Packets for onlookers are built once
 * and handed to the range or sight senders.
 */
#include "server/net/senders/player_senders.h"

#include <vector>

#include "core/move_trace.h"
#include "core/packet_writer.h"
#include "server/net/packets/board_packets.h"
#include "server/net/packets/book_packets.h"
#include "server/net/packets/container_packets.h"
#include "server/net/packets/effect_packets.h"
#include "server/net/packets/map_packets.h"
#include "server/net/packets/object_packets.h"
#include "server/net/packets/text_packets.h"
#include "server/net/packets/world_packet_values.h"
#include "server/net/senders/packet_senders.h"
#include "server/world/items/container.h"
#include "server/world/items/item_kinds.h"
#include "server/world/players/player.h"

namespace {

constexpr int kBarkMessageType = 0;
constexpr int kBarkFont = 3;
// How far from a map the other players see its course edited.
constexpr int kCoursePinRadius = 18;

// 0x3C: what the container holds.
void SendContentsOf(CPlayer& player, const CContainer& container) {
    std::vector<u8> buffer(kMaxContainerContentsLength);
    PacketWriter w(buffer.data(), buffer.size());
    // When the builder answers false the function ends here, so the sender's own check and its log
    // line are not reached.
    if (BuildContainerContentsPacket(w, container, false, false, GetWorldItemPacketValues()))
        SendPacketToPlayer(&player, w);
}

}  // namespace

void SendMoveAck(CPlayer& player, int sequence) {
    // The test spares the location lookup on accepted steps while tracing is off.
    if (move_trace::Enabled()) {
        const Location at = player.GetWorldLocation();
        move_trace::Write("server", "accept", sequence, player.GetDirection(), at.x, at.y, at.z);
    }
    BuildAndSendToPlayer<kMoveAckLength>(player, [&](PacketWriter& w) {
        BuildMoveAckPacket(w, sequence, player.GetNotorietyFor(&player));
    });
}

void SendMoveReject(CPlayer& player, int sequence) {
    // Read once, so that the trace and the packet report the same place.
    const Location at = player.GetWorldLocation();
    move_trace::Write("server", "refuse", sequence, player.GetDirection(), at.x, at.y, at.z);
    BuildAndSendToPlayer<kMoveRejectLength>(player, [&](PacketWriter& w) {
        // Direction and height are cut to their low byte. A height of -5 becomes 0xFB, the
        // two's-complement byte for the same value.
        BuildMoveRejectPacket(w, sequence, at.x, at.y, player.GetDirection() & 0xFF, at.z & 0xFF);
    });
}

void SendWarMode(CPlayer& player, int flag, int b2, int b3, int b4) {
    BuildAndSendToPlayer<kWarModeLength>(
        player, [&](PacketWriter& w) { BuildWarModePacket(w, flag, b2, b3, b4); });
}

void SendDeathStatus(CPlayer& player, int status) {
    BuildAndSendToPlayer<kDeathStatusLength>(
        player, [&](PacketWriter& w) { BuildDeathStatusPacket(w, status); });
}

void SendGlobalLight(CPlayer& player, int level) {
    BuildAndSendToPlayer<kGlobalLightLength>(
        player, [&](PacketWriter& w) { BuildGlobalLightPacket(w, level); });
}

void SendCombatTarget(CPlayer& player, u32 serial) {
    // The value returned by the lambda is ignored by BuildAndSendToPlayer; a failed build is
    // noticed through the writer's state when it is sent.
    BuildAndSendToPlayer<kCombatTargetLength>(
        player, [&](PacketWriter& w) { return BuildCombatTargetPacket(w, serial); });
}

void SendFriendStatus(CPlayer& watcher, int index, bool online) {
    BuildAndSendToPlayer<kFriendStatusLength>(
        watcher, [&](PacketWriter& w) { BuildFriendStatusPacket(w, index, online); });
}

void SendPaperdollTo(CPlayer& viewer, u32 serial, const char* title, int warMode) {
    BuildAndSendToPlayer<kPaperdollLength>(
        viewer, [&](PacketWriter& w) { BuildPaperdollPacket(w, serial, title, warMode); });
}

void SendContainerOpen(CPlayer& player, const CContainer& container, int gump) {
    // The second argument tells whether the container is carried by this very player, meaning that
    // its topmost mobile is the player. The note is made before either packet is queued, and the
    // window packet goes ahead of the contents so the client has the window when the items arrive.
    player.NoteOpenedContainer(container.GetSerial(), container.GetTopMobile() == &player);
    BuildAndSendToPlayer<kOpenGumpLength>(
        player, [&](PacketWriter& w) { BuildOpenGumpPacket(w, container.GetSerial(), gump); });
    SendContentsOf(player, container);
}

void SendBoardOpen(CPlayer& player, const CContainer& board) {
    // Recorded like any opened container, but with the carried-by-player argument left at its
    // default.
    player.NoteOpenedContainer(board.GetSerial());
    BuildAndSendToPlayer<kBoardOpenLength>(player,
                                           [&](PacketWriter& w) { BuildBoardOpenPacket(w, board); });
    SendContentsOf(player, board);
}

void SendBoardMessage(CPlayer& player, const CItem& message, bool full) {
    // The message's size is not known beforehand, so the buffer takes the writer's upper limit and
    // lives on the heap rather than the stack.
    std::vector<u8> buffer(PacketWriter::kMaxPacketLength);
    PacketWriter w(buffer.data(), buffer.size());
    if (BuildBoardMessagePacket(w, message,
                                full ? BoardMessageForm::kFull : BoardMessageForm::kSummary))
        SendPacketToPlayer(&player, w);
}

void SendBookHeader(CPlayer& player, u32 serial, const BookHeader& header) {
    BuildAndSendToPlayer<kBookHeaderLength>(
        player, [&](PacketWriter& w) { BuildBookHeaderPacket(w, serial, header); });
}

void SendBookPages(CPlayer& player, const CItem& book, int first, int count) {
    std::vector<u8> buffer(PacketWriter::kMaxPacketLength);
    PacketWriter w(buffer.data(), buffer.size());
    // A page range that does not fit makes the build fail, and then no partial packet is sent.
    if (BuildBookPagesPacket(w, book, first, count)) SendPacketToPlayer(&player, w);
}

void SendMapDetails(CPlayer& player, const CMapItem& map) {
    BuildAndSendToPlayer<kMapDetailsLength>(player,
                                            [&](PacketWriter& w) { BuildMapDisplayPacket(w, map); });
}

void SendCoursePin(CPlayer& player, u32 serial, u8 action, u8 pin, u16 x, u16 y) {
    BuildAndSendToPlayer<kCoursePinLength>(
        player, [&](PacketWriter& w) { BuildMapPinPacket(w, serial, action, pin, x, y); });
}

void SendCoursePinAround(const CMapItem& map, const CPlayer& editor, u8 action, u8 pin, u16 x,
                         u16 y) {
    u8 buffer[kCoursePinLength];
    PacketWriter w(buffer, sizeof buffer);
    // One build serves all onlookers. The editor is left out here, so its own copy has to come
    // from a separate SendCoursePin.
    if (BuildMapPinPacket(w, map.GetSerial(), action, pin, x, y))
        SendPacketToPlayersInRange(w, map.GetWorldLocation(), kCoursePinRadius, &editor);
}

void SendCourse(CPlayer& player, const CMapItem& map) {
    const u32 serial = map.GetSerial();
    // The clear has to come first, otherwise the points would be added to whatever course the
    // client already shows. A course of three points gives four packets, one clear and three
    // appends; an empty course gives the clear alone.
    SendCoursePin(player, serial, static_cast<u8>(CoursePinAction::kClear), 0, 0, 0);
    // Points are sent in course order because an append carries no position of its own: the pin
    // argument is 0 for each of them.
    for (const Location& point : map.GetCourse())
        SendCoursePin(player, serial, static_cast<u8>(CoursePinAction::kAppend), 0,
                      static_cast<u16>(point.x), static_cast<u16>(point.y));
}

void SendBarkToSelf(CPlayer& player, int hue, const char* text) {
    BuildAndSendToPlayer<kMaxTextMessageLength>(player, [&](PacketWriter& w) {
        // A null text is sent as an empty one, so the builder does not receive a null pointer.
        BuildTextMessagePacket(w, &player, kBarkMessageType, text ? text : "", hue, kBarkFont,
                               player.IsGameMasterInGmBody());
    });
}

void SendBarkInSight(CPlayer& player, int hue, const char* text, const Location& from, int radius) {
    u8 buffer[kMaxTextMessageLength];
    PacketWriter w(buffer, sizeof buffer);
    // The build's result is not tested here because SendPacketToPlayersInSight ends in a check
    // that refuses a failed writer. The speaking player is not excluded: it receives the bark too
    // when it is within the radius and its eyes see `from`.
    BuildTextMessagePacket(w, &player, kBarkMessageType, text ? text : "", hue, kBarkFont,
                           player.IsGameMasterInGmBody());
    SendPacketToPlayersInSight(w, from, radius);
}
