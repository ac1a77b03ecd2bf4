/*
 * Passes byte chunks from writers to readers through a mutex-guarded linked list; two global
 * queues serve the two directions of a client link. Put appends a copy, Get drains from the head,
 * and waiters watch a counter that puts and wakes both raise. Closing refuses new chunks but lets
 * queued ones be read; reopening drops them and starts a new generation, which the session calls
 * check. Locks are taken in the order sessionLock_, lock_, listenerLock_.
 */
#include "core/chunk_queue.h"

#include <chrono>
#include <cstring>
#include <new>

#include "core/zq_assert.h"

ChunkQueue* ClientToServerQueue = nullptr;
ChunkQueue* ServerToClientQueue = nullptr;

void CloseClientLink() {
    if (ClientToServerQueue) ClientToServerQueue->Close();
}

void ReopenClientLink() {
    // This direction is emptied first, so an answer to a chunk accepted after the reopening below
    // is not dropped with the old ones.
    if (ServerToClientQueue) ServerToClientQueue->Reopen();
    if (ClientToServerQueue) ClientToServerQueue->Reopen();
}

ChunkQueue::~ChunkQueue() {
    // Unlink iteratively: a long queue must not recurse through the node destructors.
    std::unique_ptr<ChunkQueueNode> node = std::move(head_);
    while (node)
        node = std::move(node->next);
}

s32 ChunkQueue::Put(const void* data, s32 length) {
    if (length <= 0 || data == nullptr) return 0;
    // The copy is made outside the lock; the lock only covers linking the node.
    std::unique_ptr<ChunkQueueNode> node(new (std::nothrow) ChunkQueueNode);
    if (!node) return 0;
    node->data.reset(new (std::nothrow) u8[static_cast<size_t>(length)]);
    if (!node->data) return 0;
    std::memcpy(node->data.get(), data, static_cast<size_t>(length));
    node->length = length;

    {
        std::lock_guard<std::mutex> guard(lock_);
        // Tested under the lock that links the node, so nothing is queued once Close has returned.
        // Closed answers -1, while bad input or lack of memory answers 0.
        if (closed_) return -1;
        ChunkQueueNode* raw = node.get();
        if (tail_ == nullptr) {
            head_ = std::move(node);
        } else {
            tail_->next = std::move(node);
        }
        tail_ = raw;
        ++puts_;
    }
    arrived_.notify_all();
    TellWakeListener();
    return length;
}

s32 ChunkQueue::Get(void* buffer, s32 room, s32 bufferSize) {
    if (buffer == nullptr || room <= 0) return 0;
    if (bufferSize < room) bufferSize = room;
    u8* out = static_cast<u8*>(buffer);
    s32 total = 0;

    std::lock_guard<std::mutex> guard(lock_);
    // Chunks queued before the close are still delivered; -1 comes only once they are gone.
    if (closed_ && !head_) return -1;
    while (head_) {
        const s32 remaining = head_->length - head_->offset;
        // A chunk must be strictly smaller than the space left. With room 100, chunks of 60 and 50
        // give 60 now, and the 50 waits. A single chunk of 250 with a 100-byte buffer comes out as
        // 99, 99 and 52.
        if (remaining >= room - total) {
            // Only a head chunk that can never fit the reader's whole buffer is split, and
            // only as the call's first chunk: a chunk that merely does not fit the room left
            // now waits for a later call.
            if (total == 0 && remaining >= bufferSize && room > 1) {
                const s32 part = room - 1;
                std::memcpy(out, head_->data.get() + head_->offset, static_cast<size_t>(part));
                head_->offset += part;
                total = part;
                ZQ_ASSERT(head_->offset < head_->length, "a split chunk stays queued in part");
            }
            break;
        }
        std::memcpy(out + total, head_->data.get() + head_->offset, static_cast<size_t>(remaining));
        total += remaining;
        std::unique_ptr<ChunkQueueNode> done = std::move(head_);
        head_ = std::move(done->next);
        // The tail is a bare pointer to the node about to be freed; left set, the next Put would
        // link onto freed memory.
        if (!head_) tail_ = nullptr;
    }
    ZQ_ASSERT(total < room, "a get never fills the caller's buffer to its very last byte");
    return total;
}

s32 ChunkQueue::CountChunks() const {
    std::lock_guard<std::mutex> guard(lock_);
    s32 count = 0;
    for (const ChunkQueueNode* node = head_.get(); node; node = node->next.get())
        ++count;
    return count;
}

u32 ChunkQueue::PutCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return puts_;
}

// Pass a PutCount taken before looking at the queue: a put in between then ends the wait at once.
// True may also come from a wake without data, so the queue must be looked at again; false means
// the time ran out.
bool ChunkQueue::WaitForPutAfter(u32 seenPuts, u32 maxMs) {
    std::unique_lock<std::mutex> guard(lock_);
    return arrived_.wait_for(guard, std::chrono::milliseconds(maxMs),
                             [&] { return puts_ != seenPuts; });
}

void ChunkQueue::Wake() {
    // The caller holds lock_. Without this step waiters would go back to sleep, since their
    // condition looks at the counter alone.
    ++puts_;
    arrived_.notify_all();
    TellWakeListener();
}

void ChunkQueue::TellWakeListener() {
    std::lock_guard<std::mutex> guard(listenerLock_);
    // The listener runs under listenerLock_, and under lock_ too when called from Wake, so it must
    // not call back into this queue. In return, a replaced listener is no longer running once
    // SetWakeListener returns.
    if (wakeListener_) wakeListener_();
}

void ChunkQueue::SetWakeListener(std::function<void()> listener) {
    std::lock_guard<std::mutex> guard(listenerLock_);
    wakeListener_ = std::move(listener);
}

void ChunkQueue::Nudge() {
    std::lock_guard<std::mutex> guard(lock_);
    Wake();
}

void ChunkQueue::Close() {
    std::lock_guard<std::mutex> guard(lock_);
    closed_ = true;
    Wake();
}

bool ChunkQueue::CloseSession(u32 generation) {
    std::lock_guard<std::mutex> session(sessionLock_);
    std::lock_guard<std::mutex> guard(lock_);
    // A late close from an earlier session leaves the current one open: generation 3 is refused
    // once Reopen has made it 4.
    if (generation != generation_) return false;
    closed_ = true;
    Wake();
    return true;
}

u32 ChunkQueue::Reopen() {
    std::unique_ptr<ChunkQueueNode> old;
    u32 generation = 0;
    {
        std::lock_guard<std::mutex> session(sessionLock_);
        std::lock_guard<std::mutex> guard(lock_);
        // Only the head is moved out here, which keeps the freeing of a long list from holding up
        // other threads.
        old = std::move(head_);
        tail_ = nullptr;
        closed_ = false;
        generation = ++generation_;
        Wake();
    }
    // The old session's chunks go outside the locks, iteratively (see the destructor).
    while (old)
        old = std::move(old->next);
    return generation;
}

u32 ChunkQueue::Generation() const {
    std::lock_guard<std::mutex> guard(lock_);
    return generation_;
}

bool ChunkQueue::IsClosed() const {
    std::lock_guard<std::mutex> guard(lock_);
    return closed_;
}

s32 ChunkQueue::GetInSession(u32 generation, void* buffer, s32 size) {
    // Held across both the check and the transfer, so Reopen cannot slip in between. It has to be
    // a separate mutex because Generation and Get each take lock_ themselves.
    std::lock_guard<std::mutex> session(sessionLock_);
    if (Generation() != generation) return -1;
    return Get(buffer, size);
}

s32 ChunkQueue::PutInSession(u32 generation, const void* data, s32 length) {
    std::lock_guard<std::mutex> session(sessionLock_);
    if (Generation() != generation) return -1;
    // A plain Close may still come after the check; Put then answers -1 itself.
    return Put(data, length);
}
