/*
 * Keeps resource entries in a pool and does their arithmetic so that it stops at the 32-bit
 * limits. A free entry is chained through the same `next` that links it into an object's list, so
 * an entry must be out of its list before it is given back. Write and Read mirror one fixed record
 * layout, and the sum over a list saturates at each step.
 */
#include "server/world/resources/resource_entry.h"

#include <limits>
#include <memory>

#include "core/byte_order.h"

namespace {
constexpr int kPoolBlock = 4096;

struct EntryPool {
    std::vector<std::unique_ptr<ResourceEntry[]>> blocks;
    ResourceEntry* free = nullptr;
    size_t inUse = 0;
};

// Never destroyed: objects freed during the exit of the process give entries back to it.
EntryPool& Pool() {
    static EntryPool* pool = new EntryPool;
    return *pool;
}

s32 Clamp(s64 v) {
    if (v > std::numeric_limits<s32>::max()) return std::numeric_limits<s32>::max();
    if (v < std::numeric_limits<s32>::min()) return std::numeric_limits<s32>::min();
    return static_cast<s32>(v);
}
}  // namespace

s32 SaturatingAdd(s32 a, s64 b) {
    // b comes from 32-bit values or their products; keep the sum inside 64 bits.
    if (b > std::numeric_limits<s32>::max() * 2LL) b = std::numeric_limits<s32>::max() * 2LL;
    if (b < std::numeric_limits<s32>::min() * 2LL) b = std::numeric_limits<s32>::min() * 2LL;
    return Clamp(static_cast<s64>(a) + b);
}

// With `b` cut to 32 bits the product is at most 2^62 in size, so it fits 64 bits before Clamp
// narrows it: 65536 * 65536 answers 2147483647.
s32 SaturatingMul(s32 a, s64 b) {
    if (b > std::numeric_limits<s32>::max()) b = std::numeric_limits<s32>::max();
    if (b < std::numeric_limits<s32>::min()) b = std::numeric_limits<s32>::min();
    return Clamp(static_cast<s64>(a) * b);
}

// On false `out` keeps its old value, so the caller must test the answer or set `out` beforehand.
bool ResourceEntry::GetAmount(const ResourceEntry* entry, int index, s32& out) {
    if (!entry || index < 0 || index > 2) return false;
    out = entry->amounts[index];
    return true;
}

void ResourceEntry::AddToAmount(ResourceEntry* entry, int index, s32 delta) {
    if (!entry || index < 0 || index > 2) return;
    entry->amounts[index] = SaturatingAdd(entry->amounts[index], delta);
}

void ResourceEntry::Write(std::vector<u8>& out) const {
    for (s32 a : amounts)
        AppendLe32(out, static_cast<u32>(a));
    out.push_back(kind);
    // The padding puts the type at offset 12 + 1 + 16 = 29, where Read looks for it.
    out.insert(out.end(), 16, 0);
    AppendLe32(out, type);
}

void ResourceEntry::Read(const u8* record) {
    for (int i = 0; i < 3; ++i)
        amounts[i] = static_cast<s32>(LoadLe32(record + 4 * i));
    kind = record[12];
    type = static_cast<u16>(LoadLe32(record + 29));
}

// `index` goes straight into the amounts and must be 0-2.
s32 SumHeldAmounts(const ResourceEntry* list, int type, int index) {
    s32 sum = 0;
    for (const ResourceEntry* e = list; e && type != 0; e = e->next) {
        if (e->type == type && e->kind == kResourceHeld)
            sum = SaturatingAdd(sum, e->amounts[index]);
    }
    return sum;
}

ResourceEntry* AllocResourceEntry() {
    EntryPool& pool = Pool();
    if (!pool.free) {
        pool.blocks.emplace_back(new ResourceEntry[kPoolBlock]);
        ResourceEntry* block = pool.blocks.back().get();
        for (int i = 0; i < kPoolBlock; ++i) {
            block[i].next = pool.free;
            pool.free = &block[i];
        }
    }
    ResourceEntry* entry = pool.free;
    // The free list must move on before the entry is reset, because the reset clears the `next`
    // that leads to the rest.
    pool.free = entry->next;
    *entry = ResourceEntry();
    ++pool.inUse;
    return entry;
}

void FreeResourceEntry(ResourceEntry* entry) {
    if (!entry) return;
    EntryPool& pool = Pool();
    entry->prev = nullptr;
    entry->next = pool.free;
    pool.free = entry;
    --pool.inUse;
}

size_t ResourceEntriesInUse() {
    return Pool().inUse;
}
