#pragma once
// The client's bulletin-board requests (0x71): read a message whole (3) or its summary (4),
// post (5), remove (6), on a board and message within 18 tiles of the player. A post's
// subject keeps 79 characters, and its subject, line count and every line are read within
// the framed packet before anything is posted.
#include "server/world/items/bulletin_board.h"

class CPlayer;
class PacketReader;

// A post's subject keeps at most this many characters.
inline constexpr int kMaxPostSubjectChars = 79;
// How far the board and its message may lie from the player.
inline constexpr int kBoardRequestRadius = 18;

// The 0x71 sub-commands a client sends.
enum BoardRequest : int {
    kBoardReadMessage = 3,
    kBoardReadSummary = 4,
    kBoardPost = 5,
    kBoardRemove = 6,
};

void HandleBulletinBoard(CPlayer& player, PacketReader& packet);  // 0x71

// The game clock now, as a post records it.
BoardPostClock BoardClockNow();
