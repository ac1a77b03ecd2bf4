/*
 * Turns the resource type table and the item resource prototypes into byte images and back. Both
 * loaders measure the counts against the buffer before they clear anything, so a -1 leaves the old
 * data in place. The prototype loader walks the bytes twice: the first pass only checks, the
 * second fills the prototypes between the object manager's unlock and lock.
 */
#include "server/world/resources/resource_tables.h"

#include "core/byte_order.h"
#include "server/world/map/tile_data.h"
#include "server/world/objects/object_manager.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_type.h"

std::vector<u8> WriteResourceTypeTable(const CResourceTypeTable& table) {
    std::vector<u8> out;
    AppendLe32(out, static_cast<u32>(table.CountTypes()));
    // The loop covers the same slots CountTypes counts, so the leading count matches the records
    // that follow.
    for (int n = 0; n < kResourceTypeSlots; ++n) {
        if (const CResourceType* type = table.GetByNumber(n)) type->Write(out);
    }
    return out;
}

int LoadResourceTypes(const std::vector<u8>& bytes, CResourceTypeTable& table, std::string* error) {
    const size_t have = bytes.size();
    const u64 count = have >= 4 ? LoadLe32(bytes.data()) : 0;
    // The 64-bit product cannot wrap for any u32 count. Two types need 4 + 2 * 652 = 1308 bytes;
    // bytes beyond the need are ignored.
    const u64 needed = 4 + count * kResourceTypeRecordSize;
    if (have < 4 || needed > have) {
        if (error) {
            *error = std::string("The resource type file ") + kResourceTypesPath +
                     " is damaged: it holds " + std::to_string(have) + " bytes of the " +
                     std::to_string(have < 4 ? 4 : needed) + " its count needs.";
        }
        return -1;
    }
    // Clear frees the old types, so pointers taken from the table before a load must not be used
    // after it.
    table.Clear();
    for (u64 i = 0; i < count; ++i) {
        auto* type = new CResourceType;
        type->Read(bytes.data() + 4 + i * kResourceTypeRecordSize);
        table.Add(type);  // refuses (and frees) a number outside 1-101
    }
    return 0;
}

std::vector<u8> WriteItemResourceTable() {
    std::vector<u8> out;
    for (int graphic = 0; graphic < kTileCount; ++graphic) {
        const CCountedObject* prototype = g_objectManager.GetResourcePrototype(graphic);
        u32 count = 0;
        for (const ResourceEntry* e = prototype->GetResources(); e; e = e->next)
            ++count;
        // A graphic without entries still writes its zero count, since the file tells graphics
        // apart only by their position.
        AppendLe32(out, count);
        // The list runs from its head; reading inserts each entry at the head, so the file
        // holds the entries from the tail and a read gives back the same order.
        std::vector<const ResourceEntry*> entries;
        for (const ResourceEntry* e = prototype->GetResources(); e; e = e->next)
            entries.push_back(e);
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            (*it)->Write(out);
    }
    return out;
}

int LoadItemResources(const std::vector<u8>& bytes, std::string* error) {
    // Every count is checked against the bytes before anything changes.
    size_t pos = 0;
    for (int graphic = 0; graphic < kTileCount; ++graphic) {
        if (bytes.size() < pos + 4) {
            if (error) {
                *error = std::string("The item resource file ") + kItemResourcesPath +
                         " is damaged: it ends in the block of item type " +
                         std::to_string(graphic) + " (" + std::to_string(bytes.size()) + " bytes).";
            }
            return -1;
        }
        const u64 count = LoadLe32(bytes.data() + pos);
        pos += 4;
        // `pos` is at most the size here, because the check above held, so the subtraction cannot
        // wrap. A count of 3 needs 99 bytes.
        if (count * kResourceEntryRecordSize > bytes.size() - pos) {
            if (error) {
                *error = std::string("The item resource file ") + kItemResourcesPath +
                         " is damaged: item type " + std::to_string(graphic) + " counts " +
                         std::to_string(count) + " entries past its " +
                         std::to_string(bytes.size()) + " bytes.";
            }
            return -1;
        }
        pos += count * kResourceEntryRecordSize;
    }
    // No return lies between the unlock and the lock below, as the bytes were checked in full
    // beforehand.
    g_objectManager.UnlockItemResources();
    pos = 0;
    for (int graphic = 0; graphic < kTileCount; ++graphic) {
        CCountedObject* prototype = g_objectManager.GetResourcePrototype(graphic);
        prototype->ClearResources();
        // The first pass walked these same offsets, so the reads need no further check.
        const u32 count = LoadLe32(bytes.data() + pos);
        pos += 4;
        for (u32 i = 0; i < count; ++i, pos += kResourceEntryRecordSize) {
            ResourceEntry* entry = AllocResourceEntry();
            entry->Read(bytes.data() + pos);
            // A type number no table can hold names nothing: the entry is skipped by every
            // search, as type 0 is.
            if (entry->type > kMaxResourceTypeNumber) entry->type = 0;
            // Capacity is amount 0 and the current amount is amount 2: a held {100, 5, 250}
            // becomes {100, 5, 100}. Entries of other kinds or of type 0 keep their amounts as
            // read.
            if (entry->kind == kResourceHeld && entry->type != 0 &&
                entry->amounts[2] > entry->amounts[0]) {
                entry->amounts[2] = entry->amounts[0];
            }
            prototype->InsertResource(entry);
        }
    }
    g_objectManager.LockItemResources();
    return 0;
}
