#include "server/net/connection/send_queue.h"

#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/memory_poison.h"

namespace {

constexpr size_t kSendCopyClasses = std::countr_zero(kLargestKeptSendCopy / kSmallestSendCopy) + 1;

// The copies given back, a list per size class linked through their first bytes, newest first
// (the one most likely still in the cache is taken first).
struct KeptCopies {
    u8* heads[kSendCopyClasses] = {};
    size_t bytes = 0;
};

KeptCopies& Kept() {
    static KeptCopies kept;
    return kept;
}

size_t SendCopyClass(size_t length) {
    const size_t room = length <= kSmallestSendCopy ? kSmallestSendCopy : std::bit_ceil(length);
    return size_t(std::countr_zero(room / kSmallestSendCopy));
}

u8* NextKeptCopy(const u8* copy) {
    u8* next;
    std::memcpy(&next, copy, sizeof next);
    return next;
}

struct NodePool {
    SendQueueNode* freeList = nullptr;
    size_t freeCount = 0;
    // Blocks live until the process ends (reachable, so the leak checker stays quiet).
    std::vector<std::unique_ptr<SendQueueNode[]>> blocks;
};

NodePool& Pool() {
    static NodePool* pool = new NodePool;
    return *pool;
}

}  // namespace

SendQueueNode* AllocSendQueueNode() {
    NodePool& pool = Pool();
    if (pool.freeList == nullptr) {
        pool.blocks.emplace_back(new SendQueueNode[kSendQueueNodesPerBlock]);
        SendQueueNode* block = pool.blocks.back().get();
        // Nodes 255 down to 1 go on the free list; node 0 is used at once.
        for (int i = kSendQueueNodesPerBlock - 1; i >= 1; --i) {
            block[i].newer = pool.freeList;
            pool.freeList = &block[i];
            ++pool.freeCount;
        }
        block[0] = SendQueueNode{};
        return &block[0];
    }
    SendQueueNode* node = pool.freeList;
    pool.freeList = node->newer;
    --pool.freeCount;
    *node = SendQueueNode{};
    return node;
}

u8* TakeSendCopy(size_t length) {
    if (length > kLargestKeptSendCopy) return new u8[length];
    const size_t c = SendCopyClass(length);
    KeptCopies& kept = Kept();
    if (u8* copy = kept.heads[c]) {
        platform::UnpoisonTaken(copy, kSmallestSendCopy << c);
        kept.heads[c] = NextKeptCopy(copy);
        kept.bytes -= kSmallestSendCopy << c;
        return copy;
    }
    return new u8[kSmallestSendCopy << c];
}

void GiveSendCopy(u8* copy, size_t length) {
    if (copy == nullptr) return;
    KeptCopies& kept = Kept();
    if (length > kLargestKeptSendCopy) {
        delete[] copy;
        return;
    }
    const size_t c = SendCopyClass(length);
    const size_t room = kSmallestSendCopy << c;
    if (kept.bytes + room > kKeptSendCopyBytes) {
        delete[] copy;
        return;
    }
    std::memcpy(copy, &kept.heads[c], sizeof kept.heads[c]);
    kept.heads[c] = copy;
    kept.bytes += room;
    // Its link stays readable for the taking; the rest is a freed packet's.
    platform::PoisonKept(copy + sizeof copy, room - sizeof copy);
}

void FreeSendQueueNode(SendQueueNode* node) {
    if (node == nullptr) return;
    GiveSendCopy(node->data, node->length);
    NodePool& pool = Pool();
    *node = SendQueueNode{};
    node->newer = pool.freeList;
    pool.freeList = node;
    ++pool.freeCount;
}

size_t FreeSendQueueNodeCount() {
    return Pool().freeCount;
}

size_t SendQueueNodeBlockCount() {
    return Pool().blocks.size();
}

size_t KeptSendCopyBytes() {
    return Kept().bytes;
}

void ReleaseKeptSendCopies() {
    KeptCopies& kept = Kept();
    for (size_t c = 0; c < kSendCopyClasses; ++c) {
        while (u8* copy = kept.heads[c]) {
            kept.heads[c] = NextKeptCopy(copy);
            platform::UnpoisonTaken(copy, kSmallestSendCopy << c);
            delete[] copy;
        }
    }
    kept.bytes = 0;
}
