#pragma once
// The normalisation sweep of the world-editing protocol (0x8A sub-command 15): every object
// lying in the map sectors is brought back in line with its graphic.
//   Resources: an object whose graphic is one of the plain furnishings (the attachment-free
//     list) loses its variables and scripts; an object whose held resources (summed per type)
//     differ from its graphic's prototype gets a fresh copy of the prototype's.
//   Classes: an object whose class disagrees with its tile (container flag, weapon flags) is
//     made again as the right class with the same place, type, hue and container (a
//     container that holds anything is left as it is: re-making it would lose its
//     contents); a few outdated graphics become their current ones; an object inside a
//     container that lies outside the container's window is placed in it again.
//   Then the sector resource holders are rebuilt.
class CItem;

void NormalizeWorldObjects();
void NormalizeObjectResources(CItem& object);
// The chain from `first` on (its objects and, in containers, their contents).
void NormalizeObjectClasses(CItem* first);
// Whether the graphic is on the attachment-free list.
bool IsAttachmentFreeGraphic(int graphic);
