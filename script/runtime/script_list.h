#pragma once
// The script list value: a doubly linked list of typed elements that owns deep copies of its
// values. Tags are value-type indexes 0..5 (int, string, ustring, location, object, list).
// A list keeps count of what it holds, nested lists included, and refuses to grow past the
// limits of script values (script/runtime/script_limits.h): the operation is not done and the
// running script thread stops. A list's nodes come from chunks the list owns (see
// script_list.cpp), not one heap allocation each.
#include <bit>
#include <cstring>

#include "core/cstr.h"
#include "core/custr.h"
#include "core/location.h"
#include "platform/memory_poison.h"
#include "platform/types.h"
#include "script/runtime/script_limits.h"

class CScriptList;

// A value handed to a list operation: the integer for int and object, a pointer to the source
// object for string, ustring, location and list (null string and ustring pointers stand for
// empty ones).
struct ScriptListValue {
    s32 i = 0;
    const void* p = nullptr;

    static ScriptListValue Int(s32 v) { return {v, nullptr}; }
    static ScriptListValue Ptr(const void* ptr) { return {0, ptr}; }
};

// A typed value that owns its object: ints and serials as they are; strings, ustrings,
// locations and lists on the heap. The holder keeps the type.
union ScriptPayload {
    s32 i;
    CStr* s;
    CUStr* q;
    Location* c;
    CScriptList* l;
};

// Makes the payload hold a deep copy of v as that type (what it held is not freed).
void CopyIntoPayload(ScriptPayload& payload, u8 type, ScriptListValue v);
// The payload of the type as a value to copy from (it points into the payload).
ScriptListValue ValueOfPayload(u8 type, const ScriptPayload& payload);
// Frees what a payload of the type owns (the payload itself is left as it is).
void FreeScriptPayload(u8 type, ScriptPayload& payload);

// What a value weighs against the limits of a list: its elements (itself and those of a
// nested list) and the bytes of text in it.
struct ScriptListWeight {
    s32 items = 0;
    s32 textBytes = 0;
};
// The weight a value of the type would have in a list.
ScriptListWeight WeightOfValue(u8 type, ScriptListValue v);

// Where a list keeps a node: the number of its chunk (from 1) above kListChunkBits bits and
// its place in the chunk below them; 0 is no node. A node's links are numbers of its own
// list, read through that list (CScriptList::Next and Prev).
using ListLink = u32;
constexpr u32 kListChunkBits = 11;

struct CScriptListNode {
    ScriptPayload value{};
    // The node after it, or 0. A node that its list unlinked and has not linked again keeps
    // its own number here instead.
    ListLink next = 0;
    u8 tag = 0;

    // Sets the tag and copies the value by tag.
    void Init(u8 tag, ScriptListValue v);
    // Frees the owned payload by tag.
    void ReleasePayload();
    // Node equality of RemoveValue: strings ignoring case, ustrings with A-Z folded,
    // locations by x, y and z; comparing lists, void or unknown values stops the current
    // script thread and counts as unequal.
    bool Equals(const CScriptListNode& other) const;
    // What the node weighs in its list. A payload is never changed once it is in a list,
    // so its weight is the one it was added with.
    ScriptListWeight Weight() const;

    // The node before it, or 0.
    ListLink PrevLink() const {
        u32 word;
        std::memcpy(&word, reinterpret_cast<const unsigned char*>(this) + kTagOffset, 4);
        return word >> 8;
    }
    void SetPrevLink(ListLink link) {
        const u32 word = (link << 8) | tag;
        std::memcpy(reinterpret_cast<unsigned char*>(this) + kTagOffset, &word, 4);
    }

private:
    // A long list is mostly nodes, and each byte of them is memory first touched as it
    // grows: the link back is kept in the 3 bytes after the tag, so that a node takes 16
    // bytes. The bytes are reached only through the word that starts at the tag.
    static constexpr size_t kTagOffset = 12;
    [[maybe_unused]] unsigned char prevBytes_[3] = {};
};

static_assert(sizeof(CScriptListNode) == 16);
// The tag is the low byte of the word the link back is read from.
static_assert(std::endian::native == std::endian::little);
class CScriptList {
public:
    // A position in a list for Unlink and LinkBefore; node null means past the end.
    struct Cursor {
        CScriptList* list;
        CScriptListNode* node;
    };

    CScriptList() = default;
    CScriptList(const CScriptList&) = delete;
    CScriptList& operator=(const CScriptList&) = delete;
    ~CScriptList() { Clear(); }

    void Clear();
    // A consistency hook run before a list is walked; it checks nothing.
    void CheckValid() const {}
    // Each growing operation first checks the limits; past them it does nothing and stops
    // the running thread (StopScriptOverLimit).
    CScriptList& Append(u8 tag, ScriptListValue v);
    CScriptList& Prepend(u8 tag, ScriptListValue v);
    // Append of an int or an object (tag kTypeInt or kTypeObject), which owns nothing.
    void AppendInt(u8 tag, s32 v);
    // Before the node at the index (a negative index inserts first); at or past the count,
    // the same as Append.
    void InsertAt(u8 tag, ScriptListValue v, s32 index);
    s32 Count() const { return count_; }
    // Everything it holds: its elements with those of nested lists, and their text.
    ScriptListWeight Weight() const { return weight_; }
    // Removes the node at the index (a negative index removes the first); nothing at or past
    // the count.
    void RemoveAt(s32 index);
    // Removes the first node equal to (tag, value) by node equality.
    void RemoveValue(u8 tag, ScriptListValue v);
    // 1 when some node has the tag and an equal value: strings ignoring case, ustrings with
    // A-Z folded, locations by x, y, z, anything else (lists too) by integer or pointer.
    int Contains(u8 tag, ScriptListValue v) const;
    // Appends a deep copy of every node of the other list (the nodes it had when called).
    void AppendCopyOf(const CScriptList& other);

    // Unlinks the cursor's node, moves the cursor to the following node and returns the
    // unlinked node without freeing it.
    CScriptListNode* Unlink(Cursor& cursor);
    // Links a node this list unlinked before the cursor's node (after the tail when past the
    // end); the cursor then points at it. A node lives in its list's own chunks: it never
    // moves to another list.
    void LinkBefore(Cursor& cursor, CScriptListNode* node);

    // Links the list's own nodes again in the given order; `nodes` holds every node of the
    // list exactly once (what sortList computed).
    void Relink(CScriptListNode* const* nodes, s32 count);

    // A list that a script member holds is saved with the world: what it holds counts against
    // the world's bound on script data (obj_attachments.h) from now on (or no longer), and a
    // growth that would pass the bound is refused like one past the limits of a list.
    void CountAsSavedData(bool on);

    CScriptListNode* Head() const { return At(head_); }
    CScriptListNode* Tail() const { return At(tail_); }
    // The node after or before one of the list's nodes, or null.
    CScriptListNode* Next(const CScriptListNode* node) const { return At(node->next); }
    CScriptListNode* Prev(const CScriptListNode* node) const { return At(node->PrevLink()); }
    // The node at a 0-based index, or null.
    CScriptListNode* NodeAt(s32 index) const;

private:
    // AppendInt and NodeAt when the short way does not serve (a chunk full, a node given
    // back to reuse, the limits or the bound close; a read not after the one before).
    void AppendIntSlow(u8 tag, s32 v);
    CScriptListNode* WalkTo(s32 index) const;
    // The node of a link: its chunk's slots and its place there (link 0 reads the empty
    // entry 0 and gives null, with no test).
    CScriptListNode* At(ListLink link) const {
        return chunkSlots_[link >> kListChunkBits] + (link & ((1u << kListChunkBits) - 1));
    }
    // The link of a node in the chain, found from its neighbour.
    ListLink LinkOf(const CScriptListNode* node) const {
        const ListLink before = node->PrevLink();
        return before ? At(before)->next : head_;
    }
    // Links a fresh node of that weight after the tail.
    void LinkLast(CScriptListNode* node, ListLink link, ScriptListWeight w);
    // One item more or less, of that weight, in the list's count and weight.
    void CountIn(ScriptListWeight w);
    void CountOut(ScriptListWeight w);
    // Links a node of that weight before `at` (after the tail when `at` is null).
    void LinkNodeBefore(CScriptListNode* at, CScriptListNode* node, ListLink link,
                        ScriptListWeight w);
    // Takes the node out of the chain and answers its link.
    ListLink UnlinkNode(CScriptListNode* node);
    // True when the weight added stays within the limits; otherwise the refusal is reported.
    bool Admits(ScriptListWeight added) const;
    struct Taken {
        CScriptListNode* node;
        ListLink link;
    };
    // A new node holding a copy of the value, whose weight is `w`; its node is null when the
    // list cannot take it.
    Taken NewNode(u8 tag, ScriptListValue v, ScriptListWeight w);
    // A fresh node from the list's own chunks, one given back first; GiveNode ends a node and
    // keeps its storage for the list's next one.
    Taken TakeNode();
    void GiveNode(CScriptListNode* node, ListLink link);
    // A chunk more for the fresh nodes.
    void AddChunk();

    // The slots of the chunks the list's nodes live in, by chunk number; entry 0 is null and
    // is what an empty list points at. Each chunk is twice the one before, up to a bound, so a
    // short list takes little and a long one few allocations.
    CScriptListNode** chunkSlots_ = const_cast<CScriptListNode**>(kNoChunks);
    u32 chunkCount_ = 0;
    u32 chunkRoom_ = 0;
    static constexpr CScriptListNode* const kNoChunks[1] = {nullptr};
    // The newest chunk's nodes not yet handed out: [fresh_, freshEnd_), the first of them
    // with link freshLink_.
    CScriptListNode* fresh_ = nullptr;
    CScriptListNode* freshEnd_ = nullptr;
    ListLink freshLink_ = 0;
    // Nodes given back (removed items), linked through next, taken again before new ones.
    ListLink spare_ = 0;
    // Some node made since the last clear holds a payload of its own (a string, ustring,
    // location or list): clearing must then visit every node to free them.
    bool mayOwn_ = false;

    ListLink head_ = 0;
    ListLink tail_ = 0;
    // What the list's weight counts against the world's bound on script data.
    static s64 SavedBytesOf(ScriptListWeight w);
    // The list's weight changed by `w` (negative when it shrank): counted when it is saved data.
    void Weighed(s64 items, s64 textBytes);

    s32 count_ = 0;
    ScriptListWeight weight_;
    bool counted_ = false;
    // The node NodeAt found last and its index; cleared by every change of the chain that
    // could move it (an append after the tail keeps it).
    mutable CScriptListNode* cacheNode_ = nullptr;
    mutable s32 cacheIndex_ = 0;
};

// Stops the running script thread over a list item that is missing (node null) or not of the
// type read; the answer is null.
CScriptListNode* ListItemRefused(const CScriptList& list, s32 index,
                                 const CScriptListNode* found);

// The node at the 0-based index when it exists and carries the tag; otherwise the running
// script thread is stopped and the answer is null (a negative index counts as past the end).
inline CScriptListNode* GetListItemOfType(CScriptList& list, s32 index, u8 tag) {
    CScriptListNode* node = index >= 0 ? list.NodeAt(index) : nullptr;
    if (node && node->tag == tag) [[likely]]
        return node;
    return ListItemRefused(list, index, node);
}

// A script's loop appends ints and reads a list in order far more often than anything else:
// both take a few steps here, and the rest is out of line.
[[gnu::always_inline]] inline void CScriptList::AppendInt(u8 tag, s32 v) {
    CScriptListNode* node = fresh_;
    if (node != freshEnd_ && !spare_ && !counted_ && weight_.items < kMaxScriptListItems)
        [[likely]] {
        fresh_ = node + 1;
        platform::UnpoisonTaken(node, sizeof *node);
        node->tag = tag;
        node->value.i = v;
        LinkLast(node, freshLink_++, ScriptListWeight{1, 0});
        return;
    }
    AppendIntSlow(tag, v);
}

inline void CScriptList::LinkLast(CScriptListNode* node, ListLink link, ScriptListWeight w) {
    // The indexes of the nodes before it stay: the node NodeAt found last stays valid.
    node->next = 0;
    node->SetPrevLink(tail_);
    if (tail_) {
        At(tail_)->next = link;
    } else {
        head_ = link;
    }
    tail_ = link;
    CountIn(w);
}

inline void CScriptList::CountIn(ScriptListWeight w) {
    ++count_;
    weight_.items += w.items;
    weight_.textBytes += w.textBytes;
}

inline void CScriptList::CountOut(ScriptListWeight w) {
    --count_;
    weight_.items -= w.items;
    weight_.textBytes -= w.textBytes;
}

inline CScriptListNode* CScriptList::NodeAt(s32 index) const {
    // Reading a list in order: the node after the one found last.
    if (cacheNode_ && index == cacheIndex_ + 1 && cacheNode_->next) [[likely]] {
        cacheNode_ = At(cacheNode_->next);
        cacheIndex_ = index;
        return cacheNode_;
    }
    return WalkTo(index);
}
