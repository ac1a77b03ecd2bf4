#pragma once
// The memory of world objects (CItem and every class made from it): blocks carved into
// slots of one size each, rather than one heap allocation an object. A load of a large world
// then takes a slot per object by a bump or a pop, and the objects of one load lie one after
// another in memory, in the order they were read (a cell's objects, a bag and its contents),
// whatever the heap went through before; freeing one costs a push.
//
// Slots are of 16-byte steps up to kLargestPooledObject; a larger object comes from the heap.
// A slot given back waits for the next object of its size: the blocks stay with the pool, so
// a world that shrinks keeps the memory it once needed. The first 16 MiB of blocks come from
// the heap, on small pages, and the rest are cut from regions the system may back with large
// pages (platform/large_pages.h): a large world's save walks its objects along the cells'
// chains and its NPC sweeps visit them bucket by bucket, in no order of memory, and on small
// pages they wait for an address translation at nearly every object, while a world as small as
// the demo town (some 4 MiB of objects) gains nothing from large pages and its tick was
// measured dearer on them. Weighed with large pages allowed and refused in turns
// (bench_large_pages): see docs/tests-and-benchmarks.md. Objects are made and freed on the
// server thread only (as the object manager's serial index is changed), so the pool takes no
// lock. Under the address sanitizer objects come from the heap one by one, so that a read of
// a freed object is still caught; the pool itself is then reached through its own calls only.
#include <cstddef>

constexpr size_t kLargestPooledObject = 2048;

// Memory for an object of `bytes`; never null (the heap's failure throws, as new does; no
// memory for a large-page region ends the process, as a failed allocation does in the game).
void* TakeObjectMemory(size_t bytes);
// Gives back memory TakeObjectMemory answered for the same `bytes`.
void GiveObjectMemory(void* at, size_t bytes);
// Orders the slots given back by their place in memory, so that the objects taken next lie
// one after another in the order they are made, as fresh ones do. A load calls it before it
// makes its objects: whatever the world went through before (a world destroyed and read back
// leaves its slots in the order it freed them), the world read lies in memory in the order it
// is read, and the next save walks it in that order.
void OrderFreeObjectMemory();
// The slots of that size in use (for tests): taken less given back.
size_t ObjectSlotsInUse(size_t bytes);
