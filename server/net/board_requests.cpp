/*
 * Serves a player's bulletin board requests: posting, reading a message or its summary, and
 * removing one. HandleBulletinBoard reads the command byte and hands a post to Post, while the
 * other three commands share one layout of board serial, then message serial. Fields are read in
 * packet order, and a failed read drops the request before anything is changed or sent. Apart from
 * notices to every board, boards and messages are looked up only near the player.
 */
#include "server/net/board_requests.h"

#include <string>
#include <vector>

#include "core/packet_reader.h"
#include "server/net/player_senders.h"
#include "server/net/protocol_world_services.h"
#include "server/world/bulletin_board.h"
#include "server/world/object_manager.h"
#include "server/world/player.h"

namespace {

// The serial comes from the packet and may name any item, so the type is checked before the cast;
// null means either nothing near or not a board.
CBulletinBoard* BoardNear(CPlayer& player, u32 serial) {
    CItem* found = g_objectManager.FindNear(player, serial, kBoardRequestRadius);
    return found && found->IsBulletinBoard() ? static_cast<CBulletinBoard*>(found) : nullptr;
}

// A length byte and that many bytes; the text stops at its first 0 and keeps at most `keep`
// characters.
bool ReadCountedText(PacketReader& packet, size_t keep, std::string& out) {
    u8 length = 0;
    const u8* bytes = nullptr;
    if (!packet.ReadByte(length) || !packet.ReadFixedBytes(bytes, length)) return false;
    // All the counted bytes have been taken from the packet by now, so cutting the text does not
    // shift the next field: with length 10 and keep 4, ten bytes are consumed and at most four
    // kept.
    size_t used = 0;
    while (used < length && used < keep && bytes[used] != 0)
        ++used;
    out.assign(reinterpret_cast<const char*>(bytes), used);
    return true;
}

void Post(CPlayer& player, PacketReader& packet) {
    u32 boardSerial = 0, parentSerial = 0;
    std::string subject;
    u8 count = 0;
    if (!packet.ReadLong(boardSerial) || !packet.ReadLong(parentSerial) ||
        !ReadCountedText(packet, kMaxPostSubjectChars, subject) || !packet.ReadByte(count)) {
        return;
    }
    // The count is one byte, so there are at most 255 lines. All are read before any board is
    // touched, so a packet that ends early posts nothing.
    std::vector<std::string> lines(count);
    for (std::string& line : lines) {
        if (!ReadCountedText(packet, 255, line)) return;
    }
    const BoardPostClock clock = BoardClockNow();
    if (boardSerial == 0) {
        // Staff notices: the same post on every board of the world, from nobody.
        if (!player.IsEditing()) return;
        for (CBulletinBoard* b = CBulletinBoard::First(); b; b = b->Next())
            b->Post(nullptr, nullptr, subject, lines, clock);
        return;
    }
    CBulletinBoard* board = BoardNear(player, boardSerial);
    if (!board) return;
    // Serial 0 means no parent, and a parent that is not found near the player is passed as null
    // too.
    CItem* parent = parentSerial
                        ? g_objectManager.FindNear(player, parentSerial, kBoardRequestRadius)
                        : nullptr;
    board->Post(&player, parent, subject, lines, clock);
}

}  // namespace

BoardPostClock BoardClockNow() {
    ProtocolWorldServices& world = GetProtocolWorldServices();
    BoardPostClock clock;
    // GameClock fills three values; the pulse is not part of a post's time and is dropped.
    int pulse = 0;
    world.GameClock(clock.hour, clock.minute, pulse);
    clock.day = world.GameDay();
    return clock;
}

void HandleBulletinBoard(CPlayer& player, PacketReader& packet) {
    u8 command = 0;
    if (!packet.ReadByte(command)) return;
    if (command == kBoardPost) {
        Post(player, packet);
        return;
    }
    if (command != kBoardReadMessage && command != kBoardReadSummary && command != kBoardRemove)
        return;
    u32 boardSerial = 0, messageSerial = 0;
    if (!packet.ReadLong(boardSerial) || !packet.ReadLong(messageSerial)) return;
    CBulletinBoard* board = BoardNear(player, boardSerial);
    CItem* message = g_objectManager.FindNear(player, messageSerial, kBoardRequestRadius);
    // A message is read or removed only on the board it lies on.
    if (!board || !message || message->GetContainer() != board) return;
    if (command == kBoardRemove) {
        board->DeleteMessage(message, &player);
    } else {
        // Only the two read commands get here: the flag is true for the message and false for its
        // summary.
        SendBoardMessage(player, *message, command == kBoardReadMessage);
    }
}
