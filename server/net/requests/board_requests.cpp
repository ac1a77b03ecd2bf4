/*
 * Serves the bulletin-board packet: the sub-command leads either to a post or to reading or
 * removing a message. The client names boards and messages by serial, so each request looks them
 * up again near the player and goes no further when they do not fit. A post is read to its last
 * line before a board is touched, and the board then decides whether to take it. When a limit of
 * the board or the poster refuses it, the player gets a message and the log a line.
 */
#include "server/net/requests/board_requests.h"

#include <string>
#include <vector>

#include "core/log_sink.h"
#include "core/packet_reader.h"
#include "server/net/speech/speech.h"
#include "server/net/senders/player_senders.h"
#include "server/net/protocol_world_services.h"
#include "server/world/items/bulletin_board.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"

namespace {

// One line in the game's log for a refused post.
void LogRefusedPost(CPlayer& player, const std::string& what) {
    GetLogSink().Log(0, 0, player.GetSerial(), player.GetRealName(), "board", "misc",
                     what.c_str());
}

// Null when the serial finds nothing near the player or finds an object that is no bulletin board;
// the cast relies on that test.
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
    // The reader has already passed all the counted bytes, so the next field starts in the right
    // place however early the text stops. With keep 79 and a length of 100, 79 characters stay and
    // 100 bytes are consumed.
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
    // The count is one byte, so a packet asks for at most 255 lines; a count of 0 gives a post
    // without lines.
    std::vector<std::string> lines(count);
    for (std::string& line : lines) {
        // The length byte cannot exceed 255, so a line is shortened only by a 0 inside it.
        if (!ReadCountedText(packet, 255, line)) return;
    }
    // Read once, so a notice carries the same time on every board.
    const BoardPostClock clock = BoardClockNow();
    if (boardSerial == 0) {
        // Staff notices: the same post on every board of the world, from nobody.
        if (!player.IsEditing()) return;
        int full = 0;
        for (CBulletinBoard* b = CBulletinBoard::First(); b; b = b->Next()) {
            BoardPostRefusal refusal = BoardPostRefusal::kNone;
            // Only full boards are counted for the report; another refusal leaves the count alone,
            // and the loop goes on to the next board either way.
            if (!b->Post(nullptr, nullptr, subject, lines, clock, &refusal) &&
                refusal == BoardPostRefusal::kBoardFull)
                ++full;
        }
        if (full > 0) {
            const std::string text = "The notice was not posted on " + std::to_string(full) +
                                     (full == 1 ? " board, which is full." : " boards, which are full.");
            SendPlainSystemMessage(player, text.c_str());
            LogRefusedPost(player, "a notice was refused by " + std::to_string(full) +
                                       " full board(s)");
        }
        return;
    }
    CBulletinBoard* board = BoardNear(player, boardSerial);
    if (!board) return;
    // A parent serial that finds nothing near the player gives null, just as serial 0 does, and
    // the post goes on without a parent.
    CItem* parent = parentSerial
                        ? g_objectManager.FindNear(player, parentSerial, kBoardRequestRadius)
                        : nullptr;
    BoardPostRefusal refusal = BoardPostRefusal::kNone;
    if (board->Post(&player, parent, subject, lines, clock, &refusal)) return;
    if (refusal == BoardPostRefusal::kBoardFull) {
        SendPlainSystemMessage(player, "This board is full.");
        LogRefusedPost(player, "a post was refused: board " + std::to_string(board->GetSerial()) +
                                   " holds " + std::to_string(kMostBoardMessages) + " messages");
    } else if (refusal == BoardPostRefusal::kPosterFull) {
        SendPlainSystemMessage(player, "You have as many messages on this board as one may.");
        LogRefusedPost(player, "a post was refused: the poster has " +
                                   std::to_string(kMostMessagesPerPoster) +
                                   " messages on board " + std::to_string(board->GetSerial()));
    }
}

}  // namespace

BoardPostClock BoardClockNow() {
    ProtocolWorldServices& world = GetProtocolWorldServices();
    // GameClock fills three values, but a post keeps no pulse, so that one is dropped here.
    BoardPostClock clock;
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
    // An unknown sub-command ends here, before its fields are read.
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
        // Sub-command 3 passes true for the whole message, 4 passes false for the summary.
        SendBoardMessage(player, *message, command == kBoardReadMessage);
    }
}
