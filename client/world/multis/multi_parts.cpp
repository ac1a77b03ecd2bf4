/*
 * Turns multi records into components and keeps the resulting parts at their offsets from the
 * object that owns them. PlaceMultiObject is the way in: it drops a list made for another number,
 * has LoadParts build a new one when needed, places the object and then its parts. The list owns
 * its nodes, and its parts too unless release is set. Part and list point at each other, so both
 * directions must be cut whenever either goes away.
 */
#include "client/world/multis/multi_parts.h"

#include "client/data/cache/data_file_cache.h"
#include "client/world/map/client_map.h"
#include "client/world/objects/client_object.h"
#include "client/world/objects/client_world.h"
#include "core/byte_order.h"

std::vector<MultiComponent> ReadMultiComponents(const u8* data, size_t length) {
    std::vector<MultiComponent> out;
    if (data == nullptr) return out;
    // Integer division drops an incomplete tail: 30 bytes hold two components and 6 ignored bytes.
    const size_t count = length / kMultiComponentBytes;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const u8* p = data + i * kMultiComponentBytes;
        MultiComponent c;
        c.graphic = LoadLe16(p);
        // The cast brings back the sign of the offset: 0xFFFF becomes -1.
        c.x = s16(LoadLe16(p + 2));
        c.y = s16(LoadLe16(p + 4));
        c.z = s16(LoadLe16(p + 6));
        c.flags = LoadLe32(p + 8);
        out.push_back(c);
    }
    return out;
}

// --- CMultiPartList -----------------------------------------------------------------------------

CMultiPartList::~CMultiPartList() {
    Clear();
}

void CMultiPartList::AddPart(CClientObject* part, const ClientLocation& offset) {
    part->MarkMultiMember();
    part->AddToMultiList();
    part->partList = this;
    auto* node = new CMultiPartNode;
    node->part = part;
    // The offset is stored, not a position, so the part can be placed again from any new origin
    // without errors adding up.
    node->offset = offset;
    node->prev = last;
    if (last)
        last->next = node;
    else
        first = node;
    last = node;
}

void CMultiPartList::PlaceParts(const ClientLocation& at) {
    for (CMultiPartNode* n = first; n; n = n->next) {
        const ClientLocation target{s16(at.x + n->offset.x), s16(at.y + n->offset.y),
                                    s16(at.z + n->offset.z)};
        // A part that is still detached, as on first placement, has nothing to be removed from.
        if (!n->part->detached) n->part->RemoveFromWorld();
        n->part->PlaceInWorld(target);
    }
    placed = true;
}

void CMultiPartList::Clear() {
    while (CMultiPartNode* n = first) {
        // The head moves on before its node is freed, so the loop does not read a deleted node;
        // from then on only the saved part pointer is used.
        first = n->next;
        CClientObject* part = n->part;
        delete n;
        // The part no longer answers to this list: destroying it below (or later, by the
        // world's clear) must not come back here.
        part->partList = nullptr;
        if (!release) part->Destroy();
    }
    last = nullptr;
    placed = false;
    multiNumber = -1;
}

// Removes just the node; the part itself is left untouched. Taking out the only node leaves both
// first and last null.
void CMultiPartList::Forget(const CClientObject* part) {
    for (CMultiPartNode* n = first; n; n = n->next) {
        if (n->part != part) continue;
        if (n->prev)
            n->prev->next = n->next;
        else
            first = n->next;
        if (n->next)
            n->next->prev = n->prev;
        else
            last = n->prev;
        delete n;
        return;
    }
}

int CMultiPartList::Count() const {
    int count = 0;
    for (const CMultiPartNode* n = first; n; n = n->next)
        ++count;
    return count;
}

// --- CMultiLoader -------------------------------------------------------------------------------

CMultiLoader& TheMultiLoader() {
    static CMultiLoader loader;
    return loader;
}

void CMultiLoader::PlaceMultiObject(CClientItem* object, const ClientLocation& at,
                                    int multiNumber) {
    if (object->multiParts && object->multiParts->multiNumber != multiNumber) {
        // The list's destructor runs Clear, which takes the old parts away along with the nodes.
        delete object->multiParts;
        object->multiParts = nullptr;
    }
    if (!object->multiParts) LoadParts(multiNumber, object);
    if (!object->multiParts) {
        // No record: the object alone stands for the multi, with the graphic a multi object
        // has before its record is read.
        object->graphic = 1;
        if (!object->detached) object->RemoveFromWorld();
        object->PlaceInWorld(at);
        return;
    }
    // A freshly loaded list has placed unset, so its parts are still put down even when the object
    // already stands at this location.
    if (object->multiParts->placed && object->inCell && !object->detached && object->loc == at)
        return;
    if (!object->detached) object->RemoveFromWorld();
    object->PlaceInWorld(at);
    object->multiParts->PlaceParts(at);
}

bool CMultiLoader::LoadParts(int multiNumber, CClientItem* object) {
    s32 length = 0;
    const u8* record =
        TheDataCache().GetRecord(kFileMultiIndex, kFileMulti, multiNumber, &length, nullptr);
    if (record == nullptr || length <= 0) return false;
    // Copied before anything else asks the cache (its pointer lives until the next call).
    const std::vector<MultiComponent> components = ReadMultiComponents(record, size_t(length));
    // Replaced only once the new record has been read, so the early return above leaves the old
    // parts in place.
    delete object->multiParts;
    auto* list = new CMultiPartList(multiNumber);
    object->multiParts = list;
    for (size_t i = 0; i < components.size(); ++i) {
        const MultiComponent& c = components[i];
        if (i == 0) {
            object->graphic = u16(c.graphic & 0x3FFF);
            continue;
        }
        // Compared as a whole value, not as a bit: flags of 0 and 3 are both passed over.
        if (c.flags != kMultiMemberFlag) continue;
        CClientObject* part = CClientObject::AllocateStatic(c.graphic);
        const ClientLocation offset{c.x, c.y, c.z};
        list->AddPart(part, offset);
        const int distance = ClientDistanceTo(offset, 0, 0);
        // Keeps the maximum: distances of 3, 7 and 5 leave a radius of 7.
        if (distance > list->radius) list->radius = distance;
    }
    // The list starts out with placed set, so it must be lowered here or PlaceMultiObject could
    // return before placing the new parts.
    list->placed = false;
    return true;
}

std::vector<u8> ConvertMultiNetworkRecords(const u8* data, size_t length) {
    // Zeroed in full, because the loop writes whole components only; 30 bytes in give 24 converted
    // and 6 zero.
    std::vector<u8> block(length, 0);
    const size_t count = length / kMultiComponentBytes;
    for (size_t i = 0; i < count; ++i) {
        const u8* in = data + i * kMultiComponentBytes;
        u8* out = block.data() + i * kMultiComponentBytes;
        for (int field = 0; field < 4; ++field)
            StoreLe16(out + field * 2, LoadBe16(in + field * 2));
        StoreLe32(out + 8, LoadBe32(in + 8));
    }
    return block;
}
