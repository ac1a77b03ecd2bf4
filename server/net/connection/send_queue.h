#pragma once
// The outgoing packets of a socket: a queue of nodes, oldest first, each owning a private copy
// of one packet (or of several, once gathered). Nodes are pooled: they come from a free list
// filled 256 at a time, and blocks are never given back. The copies are kept too, by size
// class, up to kKeptSendCopyBytes in all: a burst of replies (a megabyte for the editor's
// overview of a big world) freed after its flush would otherwise go back to the system and
// be faulted in afresh, page by page, for the next burst.
#include <cstddef>

#include "platform/types.h"

class CSocket;

struct SendQueueNode {
    SendQueueNode* newer = nullptr;  // toward the newest node; null for the newest
    SendQueueNode* older = nullptr;  // toward the oldest; null for the oldest
    CSocket* owner = nullptr;
    u8* data = nullptr;  // owned by the node
    u32 length = 0;
};

inline constexpr int kSendQueueNodesPerBlock = 256;
// Copies are of a size class, a power of two from 64 bytes up to 64 KiB; a larger copy comes
// from the heap and goes back to it.
inline constexpr size_t kSmallestSendCopy = 64;
inline constexpr size_t kLargestKeptSendCopy = size_t{64} << 10;
inline constexpr size_t kKeptSendCopyBytes = size_t{4} << 20;

// A node from the free list (a new block of 256 when it is empty), cleared.
SendQueueNode* AllocSendQueueNode();
// Room for a copy of `length` bytes (at least 1): a kept copy of its class when there is one.
u8* TakeSendCopy(size_t length);
// Gives back room TakeSendCopy answered for `length` bytes: kept while the kept copies stay
// within kKeptSendCopyBytes, else freed.
void GiveSendCopy(u8* copy, size_t length);
// Gives back the node's data (GiveSendCopy of its length) and puts the node back on the free
// list. The caller has unlinked it.
void FreeSendQueueNode(SendQueueNode* node);
// Nodes on the free list and blocks allocated so far (for tests).
size_t FreeSendQueueNodeCount();
size_t SendQueueNodeBlockCount();
// Bytes of the copies kept for reuse, and their freeing (once the sockets are gone).
size_t KeptSendCopyBytes();
void ReleaseKeptSendCopies();
