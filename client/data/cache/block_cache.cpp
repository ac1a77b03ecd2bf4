/*
 * Caches blocks of several files in one memory-mapped file, found by file number and key, and
 * throws out the least recently used when room runs short. Each entry is on exactly one of three
 * lists: used, most recent first; free, sorted by offset with touching blocks merged; or spare,
 * entries that describe no bytes. Hash nodes in ordinary memory lead from file and key to a used
 * entry. Allocate takes from the free list and evicts as needed, and Release gives blocks back.
 * Until Create succeeds, Find and Allocate return null.
 */
#include "client/data/cache/block_cache.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "client/data/message_box.h"
#include "platform/file_size_limit.h"

namespace {

constexpr const char* kExhausted =
    "Cache is entirely filled with versioned data.  Please increase your cache size, or buy an "
    "updated cd.";

}  // namespace

BlockCache::~BlockCache() {
    Close();
}

bool BlockCache::Create(const std::string& path, s32 fileSize, s32 entryCount) {
    Close();
    if (entryCount < 2) entryCount = 2;
    // Computed in 64 bits so that a large entry count does not overflow before the comparison. A
    // file too small for the header and entry table is raised to just that size, which leaves a
    // capacity of 0.
    const s64 dataOffset = kHeaderSize + static_cast<s64>(kEntrySize) * entryCount;
    if (fileSize < dataOffset) fileSize = static_cast<s32>(dataOffset);
    // A fresh file every start: its previous content is never used. A write past the
    // file-size limit fails (rather than ending the process) and the client goes on
    // without the cache.
    platform::IgnoreFileSizeSignal();
    // Writing real zeros makes a full disk show up here as an error instead of at a later store
    // into the mapping. If the file cannot be opened for writing, this block is skipped and the
    // mapping below decides the result.
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::vector<char> zeros(65536, 0);
        int error = 0;
        for (s64 left = fileSize; left > 0 && error == 0; left -= 65536) {
            // A size of 150000 is written as 65536, 65536 and 18928 bytes.
            const size_t n = static_cast<size_t>(left < 65536 ? left : 65536);
            // EIO stands in when errno is 0, since a zero error would let the loop go on as if the
            // write had worked.
            if (std::fwrite(zeros.data(), 1, n, f) != n) error = errno ? errno : EIO;
        }
        // Buffered data may reach the disk only at the close, so its result counts as a write
        // error too.
        if (std::fclose(f) != 0 && error == 0) error = errno ? errno : EIO;
        if (error != 0) {
            errorNumber_ = error;
            errorText_ = "Failed to write " + path + " (" + std::strerror(error) +
                         "); the client goes on without its disk cache.";
            std::remove(path.c_str());
            return false;
        }
    }
    file_ = std::make_unique<platform::MappedFileWriter>(path, static_cast<size_t>(fileSize));
    base_ = file_->Open();
    if (!base_) {
        errorText_ = file_->ErrorText();
        errorNumber_ = file_->ErrorNumber();
        file_.reset();
        return false;
    }
    fileSize_ = fileSize;
    entryCount_ = entryCount;
    dataOffset_ = static_cast<s32>(dataOffset);
    capacity_ = fileSize - dataOffset_;

    UsedHead() = UsedTail() = -1;
    FreeHead() = FreeTail() = 0;
    // At the start the whole data region is one free block in entry 0, and all other entries are
    // spare.
    At(0) = {capacity_, -1, dataOffset_, -1, -1, 0};
    SpareHead() = 1;
    SpareTail() = entryCount - 1;
    for (s32 i = 1; i < entryCount; ++i)
        At(i) = {0, -1, 0, i + 1 < entryCount ? i + 1 : -1, i - 1 >= 1 ? i - 1 : -1, 0};
    if (capacity_ == 0) {
        // No data region at all: entry 0 is a spare slot too.
        FreeHead() = FreeTail() = -1;
        PushSpare(0);
    }

    buckets_.assign(static_cast<size_t>(kFileCount) * 4096, -1);
    // One node per entry is enough, because only used entries have a node and each has one. That
    // is why AddNode takes a node without testing for an empty chain.
    nodes_.assign(static_cast<size_t>(entryCount), Node{});
    for (s32 i = 0; i < entryCount; ++i)
        nodes_[i].next = i + 1 < entryCount ? i + 1 : -1;
    freeNode_ = 0;
    return true;
}

void BlockCache::Close() {
    if (file_) file_->Close();
    file_.reset();
    // A null base_ is the mark of a closed cache that the public methods test before they touch an
    // entry or node.
    base_ = nullptr;
    buckets_.clear();
    nodes_.clear();
}

s32 BlockCache::FindNode(int file, s32 key) const {
    for (s32 n = buckets_[Bucket(file, key)]; n >= 0; n = nodes_[n].next)
        if (nodes_[n].file == file && nodes_[n].key == key) return n;
    return -1;
}

void BlockCache::AddNode(int file, s32 key, s32 entry) {
    const s32 n = freeNode_;
    freeNode_ = nodes_[n].next;
    s32& head = buckets_[Bucket(file, key)];
    nodes_[n] = {file, key, entry, head, -1};
    if (head >= 0) nodes_[head].previous = n;
    head = n;
}

void BlockCache::RemoveNode(s32 n) {
    Node& node = nodes_[n];
    // A node without a previous one is the first of its chain, so the bucket itself must be moved
    // on.
    if (node.previous >= 0) {
        nodes_[node.previous].next = node.next;
    } else {
        buckets_[Bucket(node.file, node.key)] = node.next;
    }
    if (node.next >= 0) nodes_[node.next].previous = node.previous;
    node.next = freeNode_;
    freeNode_ = n;
}

void BlockCache::PushSpare(s32 entry) {
    // This overwrites the whole entry, so its links, offset and length must be finished with
    // beforehand. The old head gets no back link: the spare list is only followed forwards.
    At(entry) = {0, -1, 0, SpareHead(), -1, 0};
    SpareHead() = entry;
    if (SpareTail() < 0) SpareTail() = entry;
}

s32 BlockCache::PopSpare() {
    // The caller must make sure that a spare exists. The entry keeps its old link until
    // PushUsedHead sets both.
    const s32 e = SpareHead();
    SpareHead() = At(e).next;
    if (SpareHead() < 0) SpareTail() = -1;
    return e;
}

// Used and free entries share the same two link fields, so an entry must leave one list before it
// joins the other.
void BlockCache::Unlink(s32 e, s32& head, s32& tail) {
    Entry& entry = At(e);
    if (entry.previous >= 0) {
        At(entry.previous).next = entry.next;
    } else {
        head = entry.next;
    }
    if (entry.next >= 0) {
        At(entry.next).previous = entry.previous;
    } else {
        tail = entry.previous;
    }
    entry.next = entry.previous = -1;
}

void BlockCache::UnlinkUsed(s32 e) {
    Unlink(e, UsedHead(), UsedTail());
}

void BlockCache::PushUsedHead(s32 e) {
    Entry& entry = At(e);
    entry.previous = -1;
    entry.next = UsedHead();
    if (UsedHead() >= 0) At(UsedHead()).previous = e;
    UsedHead() = e;
    if (UsedTail() < 0) UsedTail() = e;
}

void BlockCache::UnlinkFree(s32 e) {
    Unlink(e, FreeHead(), FreeTail());
}

void BlockCache::Touch(s32 e) {
    if (UsedHead() == e) return;
    UnlinkUsed(e);
    PushUsedHead(e);
}

// A hit also makes the block the most recent. The pointer leads into the mapping and holds only
// until the block is evicted or dropped or the cache is closed, so a later Allocate can end its
// use.
u8* BlockCache::Find(int file, s32 key) {
    if (!base_ || file < 0 || file >= kFileCount) return nullptr;
    const s32 n = FindNode(file, key);
    if (n < 0) return nullptr;
    const s32 e = nodes_[n].entry;
    Touch(e);
    return base_ + At(e).offset;
}

void BlockCache::EvictOldest() {
    const s32 e = UsedTail();
    if (e < 0) ShowMessageBox(kExhausted, "Caching Error", true);
    // The node is looked up by the entry's file and key, so this must come before Release, which
    // may clear them.
    const s32 n = FindNode(At(e).file, At(e).key);
    if (n >= 0) RemoveNode(n);
    UnlinkUsed(e);
    Release(e);
}

// Gives the bytes of an entry already taken off the used list back to the free list. With free
// blocks at 100 and 200, each 50 long, releasing 150 to 200 first grows the one at 100 to length
// 100, then joins the one at 200 for a length of 150. Both leftover entries become spare.
void BlockCache::Release(s32 e) {
    const s32 offset = At(e).offset;
    const s32 length = At(e).length;
    s32 successor = FreeHead();
    s32 predecessor = -1;
    while (successor >= 0 && At(successor).offset < offset) {
        predecessor = successor;
        successor = At(successor).next;
    }
    if (predecessor >= 0 && At(predecessor).offset + At(predecessor).length == offset) {
        At(predecessor).length += length;
        PushSpare(e);
        if (successor >= 0 &&
            At(predecessor).offset + At(predecessor).length == At(successor).offset) {
            // The successor's length is added before PushSpare resets it to 0.
            At(predecessor).length += At(successor).length;
            UnlinkFree(successor);
            PushSpare(successor);
        }
        return;
    }
    if (successor >= 0 && offset + length == At(successor).offset) {
        // Moving the start down to the released offset keeps the list sorted, so no links change.
        At(successor).offset = offset;
        At(successor).length += length;
        PushSpare(e);
        return;
    }
    Entry& entry = At(e);
    entry.file = -1;
    entry.previous = predecessor;
    entry.next = successor;
    if (predecessor >= 0) {
        At(predecessor).next = e;
    } else {
        FreeHead() = e;
    }
    if (successor >= 0) {
        At(successor).previous = e;
    } else {
        FreeTail() = e;
    }
}

// The key must not be cached already: no check is made, and a second node for it would make
// lookups by key ambiguous. The returned bytes are not cleared; the caller fills them.
u8* BlockCache::Allocate(int file, s32 key, s32 length) {
    if (!base_ || file < 0 || file >= kFileCount || length < 0) return nullptr;
    s32 block = -1;
    for (;;) {
        // A split needs a spare slot: keep one before looking for a block.
        while (SpareHead() < 0)
            EvictOldest();
        // The first block that is long enough is taken, the lowest in offset, not the closest in
        // size.
        for (s32 b = FreeHead(); b >= 0; b = At(b).next) {
            if (At(b).length >= length) {
                block = b;
                break;
            }
        }
        if (block >= 0) break;
        // Each eviction can merge with its neighbours, so the search starts again from the top,
        // including the test for a spare.
        EvictOldest();
    }
    s32 e;
    if (At(block).length == length) {
        UnlinkFree(block);
        e = block;
    } else {
        e = PopSpare();
        At(e).length = length;
        // The new block is cut from the end, so the free one keeps its offset and its place in the
        // list. Taking 30 from a block at 100 of length 80 gives offset 150 and leaves 50 free.
        // The offset needs the old length, so it comes before the subtraction.
        At(e).offset = At(block).offset + At(block).length - length;
        At(block).length -= length;
    }
    At(e).file = file;
    At(e).key = key;
    PushUsedHead(e);
    AddNode(file, key, e);
    return base_ + At(e).offset;
}

void BlockCache::Drop(int file, s32 key) {
    if (!base_ || file < 0 || file >= kFileCount) return;
    // A key that is not cached is ignored.
    const s32 n = FindNode(file, key);
    if (n < 0) return;
    const s32 e = nodes_[n].entry;
    RemoveNode(n);
    UnlinkUsed(e);
    Release(e);
}

std::vector<std::pair<int, s32>> BlockCache::UsedMostRecentFirst() const {
    std::vector<std::pair<int, s32>> out;
    if (!base_) return out;
    for (s32 e = UsedHead(); e >= 0; e = At(e).next)
        out.emplace_back(At(e).file, At(e).key);
    return out;
}

std::vector<std::pair<s32, s32>> BlockCache::FreeBlocks() const {
    std::vector<std::pair<s32, s32>> out;
    if (!base_) return out;
    for (s32 e = FreeHead(); e >= 0; e = At(e).next)
        out.emplace_back(At(e).offset, At(e).length);
    return out;
}

s32 BlockCache::SpareCount() const {
    s32 count = 0;
    if (!base_) return 0;
    // The bound ends the walk if the list loops, with a count one above the number of entries.
    for (s32 e = SpareHead(); e >= 0 && count <= entryCount_; e = At(e).next)
        ++count;
    return count;
}

// Returns an empty string when all is in order, otherwise a text for the first fault found. It
// changes nothing, not even the order of use.
std::string BlockCache::CheckConsistency() const {
    if (!base_) return "not open";
    std::vector<int> seen(static_cast<size_t>(entryCount_), 0);
    auto walk = [&](s32 head, s32 tail, bool backLinks, const char* name) -> std::string {
        s32 previous = -1;
        for (s32 e = head; e >= 0; e = At(e).next) {
            if (e >= entryCount_) return std::string(name) + ": index out of range";
            // The marks are shared by the three walks, so this catches an entry on two lists and
            // also stops a list that loops.
            if (seen[e]++) return std::string(name) + ": entry on two lists";
            if (backLinks && At(e).previous != previous)
                return std::string(name) + ": broken back link";
            previous = e;
        }
        if (previous != tail) return std::string(name) + ": wrong tail";
        return "";
    };
    for (auto r :
         {walk(UsedHead(), UsedTail(), true, "used"), walk(FreeHead(), FreeTail(), true, "free"),
          walk(SpareHead(), SpareTail(), false, "spare")}) {
        if (!r.empty()) return r;
    }
    for (s32 i = 0; i < entryCount_; ++i)
        if (!seen[i]) return "entry on no list";
    // The used and free blocks tile the data region exactly.
    std::vector<std::pair<s32, s32>> blocks = FreeBlocks();
    for (s32 i = 1; i < static_cast<s32>(blocks.size()); ++i) {
        // Equality fails as well: a block at 100 of length 50 followed by one at 150 should have
        // been merged by Release.
        if (blocks[i - 1].first + blocks[i - 1].second >= blocks[i].first)
            return "free blocks unsorted, overlapping or unmerged";
    }
    for (s32 e = UsedHead(); e >= 0; e = At(e).next)
        blocks.emplace_back(At(e).offset, At(e).length);
    // Sorting by offset and then length puts an empty block before a longer one at the same
    // offset, so the running position still fits.
    std::sort(blocks.begin(), blocks.end());
    s32 position = dataOffset_;
    for (const auto& [offset, length] : blocks) {
        if (offset != position) return "gap or overlap in the data region";
        position += length;
    }
    if (position != fileSize_) return "data region not covered";
    for (s32 e = UsedHead(); e >= 0; e = At(e).next) {
        const s32 n = FindNode(At(e).file, At(e).key);
        // The node must lead back to this very entry, which also uncovers a key that was allocated
        // twice.
        if (n < 0 || nodes_[n].entry != e) return "used entry without its hash node";
    }
    return "";
}
