#pragma once
// Multis as the client shows them: a server object whose graphic names a multi number (a
// house, a boat) owns the list of its visible components, plain map statics placed at the
// object's location plus each component's offset, and carries them along when it moves.
//
// The components come from the multi data files (`multi.idx`/`multi.mul`, read through the
// data cache): a multi number's record is a run of 12-byte little-endian components
// {u16 graphic; s16 x, y, z offsets; u32 flags}; a tail shorter than a component is ignored.
// Component 0 gives the multi object its own graphic; of the others only those flagged
// exactly 1 (a member of the multi) become parts. An edit server sends the same records in
// network order (0x92); `ConvertMultiNetworkRecords` turns them into file order.
//
// Every part is marked a multi member and linked into the world's multi list (the one the
// radar draws). A part knows its list, so a part destroyed elsewhere (the world's clear, a
// sweep) takes its node out and the list never holds a dangling part.
#include <cstddef>
#include <vector>

#include "client/world/client_location.h"
#include "platform/types.h"

class CClientObject;
class CClientItem;

constexpr size_t kMultiComponentBytes = 12;
// The flags of a component that is a visible member of its multi.
constexpr u32 kMultiMemberFlag = 1;

struct MultiComponent {
    u16 graphic = 0;
    s16 x = 0, y = 0, z = 0;
    u32 flags = 0;
};
// The whole components of a record, in order (at most length / 12).
std::vector<MultiComponent> ReadMultiComponents(const u8* data, size_t length);

struct CMultiPartNode {
    CClientObject* part = nullptr;
    ClientLocation offset;
    CMultiPartNode* prev = nullptr;
    CMultiPartNode* next = nullptr;
};

class CMultiPartList {
public:
    explicit CMultiPartList(int multiNumber) : multiNumber(multiNumber) {}
    ~CMultiPartList();
    CMultiPartList(const CMultiPartList&) = delete;
    CMultiPartList& operator=(const CMultiPartList&) = delete;

    // Marks the part a multi member, links it into the world's multi list and appends it.
    void AddPart(CClientObject* part, const ClientLocation& offset);
    // Every part (re)placed at `at` plus its offset (each coordinate a 16-bit sum).
    void PlaceParts(const ClientLocation& at);
    // Frees every node; the parts are destroyed unless the release flag is set. The multi
    // number goes back to -1 and the placed flag to 0; the radius stays.
    void Clear();
    void SetRelease(bool on) { release = on; }
    void SetPlaced(bool on) { placed = on; }
    // A part that is being destroyed elsewhere leaves the list (nothing when it is not in it).
    void Forget(const CClientObject* part);
    int Count() const;

    CMultiPartNode* first = nullptr;
    CMultiPartNode* last = nullptr;
    int multiNumber = -1;
    // Set by the world's clear, which destroys every object itself.
    bool release = false;
    // The largest wrap-around distance of a part's offset from (0, 0).
    int radius = 0;
    bool placed = true;
};

// The one loader of multi parts (it keeps no state of its own).
class CMultiLoader {
public:
    // Places a multi object and its parts at `at` (every object update of a multi): a new
    // multi number replaces the parts, an unchanged place changes nothing, a multi number
    // without a record shows the object alone with graphic 1.
    void PlaceMultiObject(CClientItem* object, const ClientLocation& at, int multiNumber);
    // Reads the multi number's record and gives the object a new list of parts (not yet
    // placed). False when the record is missing (the object's list is left as it was).
    bool LoadParts(int multiNumber, CClientItem* object);
};
CMultiLoader& TheMultiLoader();

// A block of `length` bytes holding the whole network-order components of `data` in file
// order; the bytes past the last whole component are zero.
std::vector<u8> ConvertMultiNetworkRecords(const u8* data, size_t length);
