#pragma once
// Content marks: a figure counted from what a container's children are and hold (a shop's
// units of each graphic) is kept with the container's mark and is good while the mark stays
// the same. A watched container's mark changes whenever a child is linked or unlinked, or a
// child's graphic or resources change; the resource prototypes' mark whenever what a unit of
// a graphic needs changes. Marks come from one counter and are never given twice, and a
// container made later at a freed one's address is watched anew, so no mark is ever taken for
// another's. Only the containers someone asked the mark of are watched, so the world's other
// containers cost a failed look-up when they change.
#include "platform/types.h"

class CContainer;
class CCountedObject;
class CItem;

// The container's mark; the first question makes it watched.
u64 ContentMarkOf(const CContainer& container);
u64 ResourcePrototypesMark();

// The world's operations call these where what they mark changes.
void MarkContentChanged(const CContainer& container);
// The container holding the item, when it lies in one.
void MarkHolderContentChanged(const CItem& item);
// The object's resource list changed: an item marks its holder, a graphic's prototype the
// prototypes' mark. A caller that writes an item's entry amounts itself calls it after.
void MarkResourcesChanged(const CCountedObject& object);
// The container is going away: it is watched no longer.
void ForgetContentMark(const CContainer& container);
