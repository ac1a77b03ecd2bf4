#include "script/runtime/script_list.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <new>
#include <string>

#include "core/wide_text.h"
#include "platform/memory_poison.h"
#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_limits.h"
#include "script/runtime/script_thread_control.h"

// A list's nodes live in chunks the list owns rather than in one heap allocation each, and
// not in a pool shared by every list: building a long list costs a bump per item and lays it
// out in order, and a list that holds only ints and objects is freed chunk by chunk without
// visiting its nodes. Nodes link to each other by their number in the list (chunk and place),
// not by address, so that a node takes 16 bytes. A removed node waits on the list's spare
// chain for the next item. The blocks of short lists are kept for the next lists when their
// list goes (see TakeListBlock). Lists are made and freed by scripts and the world on the
// server thread only. Under the address sanitizer a node that is not in use, and a kept block,
// is poisoned, so a read of a freed node is still caught.

namespace {

// The first chunk's nodes; each later chunk doubles up to the last bound (32 KiB of nodes,
// beneath the size the allocator would map on its own), which a link's place in its chunk
// must hold.
constexpr u32 kFirstChunkNodes = 2;
constexpr u32 kLastChunkNodes = 1u << kListChunkBits;
// A node's link back has 24 bits, its place in a chunk the low kListChunkBits of them: the
// chunks of the longest list (the doubling ones, the full ones and one begun) must number
// beneath what the rest can count.
constexpr u32 kMostChunks = (1u << (24 - kListChunkBits)) - 1;
static_assert(kListChunkBits + 2 + kMaxScriptListItems / kLastChunkNodes < kMostChunks);

// The table of chunks that the first chunk carries in front of its nodes: room for the chunks
// of a list of up to 14 items.
constexpr u32 kFirstTableRoom = 4;
constexpr size_t kFirstTableBytes = sizeof(CScriptListNode*) * kFirstTableRoom;
static_assert(kFirstTableBytes % alignof(CScriptListNode) == 0);

// The nodes of a chunk by its number (from 1).
constexpr u32 ChunkNodes(u32 chunk) {
    return kFirstChunkNodes << (std::min(chunk, kListChunkBits) - 1);
}

// The bytes of a list's block: a chunk (the first one with the table in front) or a table of
// chunks with room for that many.
constexpr size_t ChunkBytes(u32 chunk) {
    const size_t nodeBytes = sizeof(CScriptListNode) * ChunkNodes(chunk);
    return chunk == 1 ? kFirstTableBytes + nodeBytes : nodeBytes;
}
constexpr size_t TableBytes(u32 room) { return sizeof(CScriptListNode*) * room; }

// The blocks of short lists that lists gave back, kept for the next ones: a list of a few
// dozen items takes half a dozen blocks, and scripts and the world make and drop such lists
// all the time (a window's reply, the values of a message, each copied for its handler), where
// the heap's bookkeeping would cost more than building the list. Blocks are kept by size, a
// power of two from 64 bytes to 4 KiB (the chunks of a list of up to 510 items, and tables),
// up to kKeptPerSize of each (254 KiB in all), the newest taken first; larger ones, and more,
// go back to the heap. The kept blocks are listed here rather than linked through themselves,
// so that the leak checker finds them while they lie poisoned.
constexpr size_t kSmallestKeptBlock = 64;
constexpr size_t kKeptBlockSizes = 7;
constexpr u32 kKeptPerSize = 32;
static_assert(ChunkBytes(1) == kSmallestKeptBlock && ChunkBytes(2) == kSmallestKeptBlock &&
              TableBytes(kFirstTableRoom * 2) == kSmallestKeptBlock);

struct KeptBlocks {
    void* blocks[kKeptBlockSizes][kKeptPerSize];
    u32 counts[kKeptBlockSizes];
};
// Nothing to construct or destroy: lists made or freed at any time of the process's start or
// end find it as it is.
KeptBlocks g_keptBlocks;

// The size class of a block, or kKeptBlockSizes when blocks of its size are not kept. Every
// block a list takes is a power of two of at least kSmallestKeptBlock bytes.
size_t KeptSizeOf(size_t bytes) {
    return std::min(static_cast<size_t>(std::countr_zero(bytes / kSmallestKeptBlock)),
                    kKeptBlockSizes);
}

void* TakeListBlock(size_t bytes) {
    const size_t size = KeptSizeOf(bytes);
    if (size < kKeptBlockSizes && g_keptBlocks.counts[size] > 0) {
        void* block = g_keptBlocks.blocks[size][--g_keptBlocks.counts[size]];
        platform::UnpoisonTaken(block, bytes);
        return block;
    }
    return ::operator new(bytes);
}

void GiveListBlock(void* block, size_t bytes) {
    const size_t size = KeptSizeOf(bytes);
    if (size >= kKeptBlockSizes || g_keptBlocks.counts[size] == kKeptPerSize) {
        ::operator delete(block);
        return;
    }
    platform::PoisonKept(block, bytes);
    g_keptBlocks.blocks[size][g_keptBlocks.counts[size]++] = block;
}

bool OwnsPayload(u8 tag) {
    return tag == kTypeString || tag == kTypeUString || tag == kTypeLocation || tag == kTypeList;
}

}  // namespace

void CScriptList::AddChunk() {
    const u32 chunk = chunkCount_ + 1;
    if (chunk >= kMostChunks) std::abort();  // more nodes than a list may hold
    const u32 capacity = ChunkNodes(chunk);
    const size_t nodeBytes = sizeof(CScriptListNode) * capacity;
    CScriptListNode* fresh;
    if (chunk == 1) {
        // A short list takes one block: its table of chunks comes with its first chunk.
        void* block = TakeListBlock(ChunkBytes(chunk));
        chunkSlots_ = static_cast<CScriptListNode**>(block);
        chunkSlots_[0] = nullptr;
        chunkRoom_ = kFirstTableRoom;
        fresh = reinterpret_cast<CScriptListNode*>(static_cast<char*>(block) + kFirstTableBytes);
    } else {
        if (chunk >= chunkRoom_) {
            const u32 room = chunkRoom_ * 2;
            auto* slots = static_cast<CScriptListNode**>(TakeListBlock(TableBytes(room)));
            std::copy(chunkSlots_, chunkSlots_ + chunk, slots);
            if (chunkRoom_ > kFirstTableRoom) GiveListBlock(chunkSlots_, TableBytes(chunkRoom_));
            chunkSlots_ = slots;
            chunkRoom_ = room;
        }
        fresh = static_cast<CScriptListNode*>(TakeListBlock(nodeBytes));
    }
    // A chunk's nodes are written as they are handed out, not cleared ahead: the pages of a
    // long list's last chunk are first touched by the items that use them.
    platform::PoisonKept(fresh, nodeBytes);
    chunkSlots_[chunk] = fresh;
    chunkCount_ = chunk;
    fresh_ = fresh;
    freshEnd_ = fresh + capacity;
    freshLink_ = chunk << kListChunkBits;
}

CScriptList::Taken CScriptList::TakeNode() {
    if (const ListLink link = spare_) {
        CScriptListNode* node = At(link);
        platform::UnpoisonTaken(node, sizeof *node);
        spare_ = node->next;
        return {new (node) CScriptListNode(), link};
    }
    if (fresh_ == freshEnd_) AddChunk();
    CScriptListNode* node = fresh_++;
    platform::UnpoisonTaken(node, sizeof *node);
    return {new (node) CScriptListNode(), freshLink_++};
}

void CScriptList::GiveNode(CScriptListNode* node, ListLink link) {
    node->~CScriptListNode();
    node->next = spare_;
    spare_ = link;
    platform::PoisonKept(node, sizeof *node);
}

ScriptListValue ValueOfPayload(u8 type, const ScriptPayload& payload) {
    switch (type) {
        case kTypeString:
            return ScriptListValue::Ptr(payload.s);
        case kTypeUString:
            return ScriptListValue::Ptr(payload.q);
        case kTypeLocation:
            return ScriptListValue::Ptr(payload.c);
        case kTypeList:
            return ScriptListValue::Ptr(payload.l);
        default:
            return ScriptListValue::Int(payload.i);
    }
}

void CopyIntoPayload(ScriptPayload& payload, u8 type, ScriptListValue v) {
    switch (type) {
        case kTypeString: {
            const CStr* src = static_cast<const CStr*>(v.p);
            payload.s = src ? new CStr(*src) : new CStr();
            break;
        }
        case kTypeUString: {
            const CUStr* src = static_cast<const CUStr*>(v.p);
            payload.q = src ? new CUStr(*src) : new CUStr();
            break;
        }
        case kTypeLocation: {
            payload.c = new Location();
            if (v.p) *payload.c = *static_cast<const Location*>(v.p);
            break;
        }
        case kTypeList: {
            payload.l = new CScriptList();
            if (v.p) payload.l->AppendCopyOf(*static_cast<const CScriptList*>(v.p));
            break;
        }
        default:
            payload.i = v.i;
            break;
    }
}

void FreeScriptPayload(u8 type, ScriptPayload& payload) {
    switch (type) {
        case kTypeString:
            delete payload.s;
            break;
        case kTypeUString:
            delete payload.q;
            break;
        case kTypeLocation:
            delete payload.c;
            break;
        case kTypeList:
            delete payload.l;
            break;
        default:
            break;
    }
}

ScriptListWeight WeightOfValue(u8 type, ScriptListValue v) {
    ScriptListWeight w{1, 0};
    if (!v.p) return w;
    switch (type) {
        case kTypeString:
            w.textBytes = static_cast<const CStr*>(v.p)->GetLength();
            break;
        case kTypeUString: {
            // Clamped just past the limit, so that no length overflows the count.
            const s64 bytes = UStringTextBytes(static_cast<const CUStr*>(v.p)->GetLength());
            w.textBytes = static_cast<s32>(bytes > kMaxScriptTextBytes ? kMaxScriptTextBytes + 1
                                                                       : bytes);
            break;
        }
        case kTypeList: {
            const ScriptListWeight inner = static_cast<const CScriptList*>(v.p)->Weight();
            w.items += inner.items;
            w.textBytes = inner.textBytes;
            break;
        }
        default:
            break;
    }
    return w;
}

void CScriptListNode::Init(u8 newTag, ScriptListValue v) {
    tag = newTag;
    if (OwnsPayload(tag)) {
        CopyIntoPayload(value, tag, v);
    } else {
        value.i = v.i;
    }
}

ScriptListWeight CScriptListNode::Weight() const {
    if (!OwnsPayload(tag)) return ScriptListWeight{1, 0};
    return WeightOfValue(tag, ValueOfPayload(tag, value));
}

void CScriptListNode::ReleasePayload() {
    FreeScriptPayload(tag, value);
    value.i = 0;
}

bool CScriptListNode::Equals(const CScriptListNode& other) const {
    if (tag != other.tag) return false;
    switch (tag) {
        case kTypeString:
            return *value.s == *other.value.s;
        case kTypeUString:
            return WideStrCompareNoCase(value.q->CText(), other.value.q->CText()) == 0;
        case kTypeLocation:
            return *value.c == *other.value.c;
        case kTypeList:
        case kTypeVoid:
        case kTypeUnknown:
            StopCurrentThread("a list item of a type that cannot be compared");
            return false;
        default:
            return value.i == other.value.i;
    }
}

s64 CScriptList::SavedBytesOf(ScriptListWeight w) {
    return static_cast<s64>(kSavedBytesPerItem) * w.items +
           static_cast<s64>(kSavedBytesPerTextByte) * w.textBytes;
}

void CScriptList::Weighed(s64 items, s64 textBytes) {
    if (counted_)
        CountScriptData(static_cast<s64>(kSavedBytesPerItem) * items +
                        static_cast<s64>(kSavedBytesPerTextByte) * textBytes);
}

void CScriptList::CountAsSavedData(bool on) {
    if (on == counted_) return;
    counted_ = on;
    CountScriptData(on ? SavedBytesOf(weight_) : -SavedBytesOf(weight_));
}

void CScriptList::Clear() {
    // A list that never took a chunk holds nothing: it is as a cleared one is (the commonest
    // case, a message's or a handler's empty list, goes no further).
    if (chunkCount_ == 0) return;
    Weighed(-s64{weight_.items}, -s64{weight_.textBytes});
    if (mayOwn_) {
        for (CScriptListNode* node = Head(); node; node = Next(node))
            FreeScriptPayload(node->tag, node->value);
    }
    // Every node lives in the list's chunks: they go whole, the first last, as it may hold the
    // table.
    for (u32 chunk = chunkCount_; chunk >= 1; --chunk) {
        CScriptListNode* nodes = chunkSlots_[chunk];
        platform::UnpoisonTaken(nodes, sizeof(CScriptListNode) * ChunkNodes(chunk));
        if (chunk > 1) {
            GiveListBlock(nodes, ChunkBytes(chunk));
            continue;
        }
        if (chunkRoom_ > kFirstTableRoom) GiveListBlock(chunkSlots_, TableBytes(chunkRoom_));
        GiveListBlock(reinterpret_cast<char*>(nodes) - kFirstTableBytes, ChunkBytes(chunk));
    }
    chunkSlots_ = const_cast<CScriptListNode**>(kNoChunks);
    chunkCount_ = chunkRoom_ = 0;
    spare_ = freshLink_ = 0;
    fresh_ = freshEnd_ = nullptr;
    mayOwn_ = false;
    head_ = tail_ = 0;
    count_ = 0;
    weight_ = ScriptListWeight{};
    cacheNode_ = nullptr;
}

bool CScriptList::Admits(ScriptListWeight added) const {
    // Each side is within the limits, so the sums cannot overflow.
    if (weight_.items + static_cast<s64>(added.items) > kMaxScriptListItems) {
        StopScriptOverLimit(ListItemsOverLimitReason());
        return false;
    }
    if (weight_.textBytes + static_cast<s64>(added.textBytes) > kMaxScriptTextBytes) {
        StopScriptOverLimit(ListTextOverLimitReason());
        return false;
    }
    if (counted_ && !ScriptDataAdmits(static_cast<u64>(SavedBytesOf(added)))) {
        StopScriptOverLimit(ScriptDataOverBound("a script member's list item",
                                                static_cast<u64>(SavedBytesOf(added))));
        return false;
    }
    return true;
}

CScriptList::Taken CScriptList::NewNode(u8 tag, ScriptListValue v, ScriptListWeight w) {
    if (!Admits(w)) return {nullptr, 0};
    const Taken taken = TakeNode();
    if (OwnsPayload(tag)) mayOwn_ = true;
    taken.node->Init(tag, v);
    return taken;
}

void CScriptList::LinkNodeBefore(CScriptListNode* at, CScriptListNode* node, ListLink link,
                                 ScriptListWeight w) {
    if (!at) {
        LinkLast(node, link, w);
    } else {
        cacheNode_ = nullptr;
        const ListLink before = at->PrevLink();
        node->next = LinkOf(at);
        node->SetPrevLink(before);
        if (before) {
            At(before)->next = link;
        } else {
            head_ = link;
        }
        at->SetPrevLink(link);
        CountIn(w);
    }
    Weighed(w.items, w.textBytes);
}

ListLink CScriptList::UnlinkNode(CScriptListNode* node) {
    cacheNode_ = nullptr;
    const ListLink link = LinkOf(node);
    const ListLink before = node->PrevLink();
    const ListLink after = node->next;
    if (before) {
        At(before)->next = after;
    } else {
        head_ = after;
    }
    if (after) {
        At(after)->SetPrevLink(before);
    } else {
        tail_ = before;
    }
    node->next = 0;
    node->SetPrevLink(0);
    const ScriptListWeight w = node->Weight();
    CountOut(w);
    Weighed(-s64{w.items}, -s64{w.textBytes});
    return link;
}

CScriptList& CScriptList::Append(u8 tag, ScriptListValue v) {
    const ScriptListWeight w = WeightOfValue(tag, v);
    if (const Taken taken = NewNode(tag, v, w); taken.node) {
        LinkLast(taken.node, taken.link, w);
        Weighed(w.items, w.textBytes);
    }
    return *this;
}

void CScriptList::AppendIntSlow(u8 tag, s32 v) {
    // One item and no text: only the count of items can be at its limit.
    if (weight_.items >= kMaxScriptListItems) {
        StopScriptOverLimit(ListItemsOverLimitReason());
        return;
    }
    if (counted_ && !Admits(ScriptListWeight{1, 0})) return;
    const Taken taken = TakeNode();
    taken.node->tag = tag;
    taken.node->value.i = v;
    LinkLast(taken.node, taken.link, ScriptListWeight{1, 0});
    Weighed(1, 0);
}

CScriptList& CScriptList::Prepend(u8 tag, ScriptListValue v) {
    const ScriptListWeight w = WeightOfValue(tag, v);
    if (const Taken taken = NewNode(tag, v, w); taken.node)
        LinkNodeBefore(Head(), taken.node, taken.link, w);
    return *this;
}

CScriptListNode* CScriptList::WalkTo(s32 index) const {
    if (index < 0 || index >= count_) return nullptr;
    // Walk from the nearest of the head, the tail and the last node found, so that reading a
    // list in order costs one step per item.
    s32 at = 0;
    CScriptListNode* node = Head();
    s32 best = index;
    if (count_ - 1 - index < best) {
        best = count_ - 1 - index;
        at = count_ - 1;
        node = Tail();
    }
    if (cacheNode_ && (index > cacheIndex_ ? index - cacheIndex_ : cacheIndex_ - index) < best) {
        at = cacheIndex_;
        node = cacheNode_;
    }
    while (at < index) {
        node = Next(node);
        ++at;
    }
    while (at > index) {
        node = Prev(node);
        --at;
    }
    cacheIndex_ = index;
    cacheNode_ = node;
    return node;
}

void CScriptList::InsertAt(u8 tag, ScriptListValue v, s32 index) {
    if (index >= count_) {
        Append(tag, v);
        return;
    }
    CScriptListNode* at = index < 0 ? Head() : NodeAt(index);
    const ScriptListWeight w = WeightOfValue(tag, v);
    if (const Taken taken = NewNode(tag, v, w); taken.node)
        LinkNodeBefore(at, taken.node, taken.link, w);
}

void CScriptList::RemoveAt(s32 index) {
    if (index >= count_ || !head_) return;
    CScriptListNode* node = index < 0 ? Head() : NodeAt(index);
    if (!node) return;
    const ListLink link = UnlinkNode(node);
    node->ReleasePayload();
    GiveNode(node, link);
}

void CScriptList::RemoveValue(u8 tag, ScriptListValue v) {
    // The value is compared where it lies: a copy of a long string or list made only to
    // compare with would cost more than the search. The probe borrows it and owns nothing.
    static const CStr kNoString;
    static const CUStr kNoUString;
    static const Location kNoPlace;
    CScriptListNode probe;
    probe.tag = tag;
    switch (tag) {
        case kTypeString:
            probe.value.s = const_cast<CStr*>(v.p ? static_cast<const CStr*>(v.p) : &kNoString);
            break;
        case kTypeUString:
            probe.value.q = const_cast<CUStr*>(v.p ? static_cast<const CUStr*>(v.p) : &kNoUString);
            break;
        case kTypeLocation:
            probe.value.c =
                const_cast<Location*>(v.p ? static_cast<const Location*>(v.p) : &kNoPlace);
            break;
        case kTypeList:
            probe.value.l = static_cast<CScriptList*>(const_cast<void*>(v.p));
            break;
        default:
            probe.value.i = v.i;
    }
    for (CScriptListNode* node = Head(); node; node = Next(node)) {
        if (node->Equals(probe)) {
            const ListLink link = UnlinkNode(node);
            node->ReleasePayload();
            GiveNode(node, link);
            break;
        }
    }
}

int CScriptList::Contains(u8 tag, ScriptListValue v) const {
    for (CScriptListNode* node = Head(); node; node = Next(node)) {
        if (node->tag != tag) continue;
        switch (tag) {
            case kTypeString: {
                const CStr* s = static_cast<const CStr*>(v.p);
                if (*node->value.s == (s ? s->CText() : "")) return 1;
                break;
            }
            case kTypeUString: {
                const CUStr* q = static_cast<const CUStr*>(v.p);
                if (WideStrCompareNoCase(node->value.q->CText(), q ? q->CText() : u"") == 0) {
                    return 1;
                }
                break;
            }
            case kTypeLocation: {
                const Location* c = static_cast<const Location*>(v.p);
                if (c && *node->value.c == *c) return 1;
                break;
            }
            case kTypeList:
                if (node->value.l == v.p) return 1;
                break;
            default:
                if (node->value.i == v.i) return 1;
                break;
        }
    }
    return 0;
}

void CScriptList::AppendCopyOf(const CScriptList& other) {
    // All or nothing: a copy that would not fit is refused before anything is copied, and
    // then no item needs a check of its own; what the copy weighs is what the other list
    // weighs, counted once.
    if (other.count_ == 0) return;
    const ScriptListWeight added = other.weight_;
    if (!Admits(added)) return;
    if (other.mayOwn_) mayOwn_ = true;
    // Only the nodes present now: appending a list to itself copies its former content.
    const s32 n = other.count_;
    const CScriptListNode* from = other.Head();
    for (s32 i = 0; i < n && from; ++i, from = other.Next(from)) {
        const Taken taken = TakeNode();
        taken.node->Init(from->tag, ValueOfPayload(from->tag, from->value));
        LinkLast(taken.node, taken.link, ScriptListWeight{});
    }
    weight_.items += added.items;
    weight_.textBytes += added.textBytes;
    Weighed(added.items, added.textBytes);
}

CScriptListNode* CScriptList::Unlink(Cursor& cursor) {
    CScriptListNode* node = cursor.node;
    if (!node) return nullptr;
    cursor.node = Next(node);
    // Out of the chain, the node keeps its own link for LinkBefore.
    node->next = UnlinkNode(node);
    return node;
}

void CScriptList::LinkBefore(Cursor& cursor, CScriptListNode* node) {
    if (!node) return;
    const ListLink link = node->next;
    node->next = 0;
    LinkNodeBefore(cursor.node, node, link, node->Weight());
    cursor.node = node;
}

void CScriptList::Relink(CScriptListNode* const* nodes, s32 count) {
    // The same nodes in another order: the weight stays. Each node first takes its own link
    // into its link forward, the chain's order being where the links are known.
    cacheNode_ = nullptr;
    for (ListLink link = head_; link;) {
        CScriptListNode* node = At(link);
        const ListLink after = node->next;
        node->next = link;
        link = after;
    }
    ListLink before = 0;
    ListLink own = count > 0 ? nodes[0]->next : 0;
    head_ = own;
    for (s32 i = 0; i < count; ++i) {
        const ListLink after = i + 1 < count ? nodes[i + 1]->next : 0;
        nodes[i]->next = after;
        nodes[i]->SetPrevLink(before);
        before = own;
        own = after;
    }
    tail_ = before;
    count_ = count;
}

CScriptListNode* ListItemRefused(const CScriptList& list, s32 index,
                                 const CScriptListNode* found) {
    if (!found) {
        StopCurrentThread("list index " + std::to_string(index) + " outside a list of " +
                          std::to_string(list.Count()) + " items");
        return nullptr;
    }
    StopCurrentThread("list item " + std::to_string(index) + " is not of the type read");
    return nullptr;
}
