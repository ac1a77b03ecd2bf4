#pragma once
// Laying out what a container holds so that its window shows every item apart: each item's
// picture inside the window's item area (`CContainer::GetGumpBounds`, the picture's whole box
// within it), a few pixels clear of every other, packed from the area's top left, the tallest
// first. A new character's pack is laid out so: its kit would otherwise lie where chance puts
// each piece (an item added without a place), one over another.
#include <vector>

#include "server/world/items/container.h"

// The box an item's picture takes in a container window, as the client draws it: the art of
// its shown graphic (a pile of coins shows the art of its amount: one coin, a few, a pile), and
// 5 pixels more each way for any other stack of more than one, which is drawn twice.
void ContainedPictureSize(const CItem& item, int& width, int& height);

// Places the container's direct children apart, without a packet (for a container no one sees
// yet). A child that finds no free place keeps its own. The number placed.
int LayOutContents(CContainer& container);

// The items in the order the layout places them: the tallest first, then the widest, the older
// first between equals, so that the same kit is always laid out the same way.
void SortForLayout(std::vector<CItem*>& items);

// The place in the container where the item's picture lies wholly inside the window's item area
// nearest to `at` (the area's top left for a picture larger than it); z is kept. A drop near the
// window's edge keeps what was dropped in sight, inside the container's box.
Location InsideItemArea(const CContainer& container, const CItem& item, const Location& at);

// Where an item put into the container at `at` lies: InsideItemArea, in a container whose window
// shows what it holds as pictures in its item area. The spellbook, the layout container
// (kLayoutContainerGraphic), which orders what it holds by their x, and the game boards, whose
// pieces stand on squares, keep `at`; so does an item given no place (x of -1: any spot).
Location PlaceInItemArea(const CContainer& container, const CItem& item, const Location& at);

// A place for the item's picture in the container's window clear of every picture already
// there, found as the layout finds one (the highest, then leftmost, corner that the area and
// those pictures offer): an item given into a pack someone has laid out lands in sight of the
// player, not over what lies there. False when no such place is left.
bool FindFreeSpotIn(const CContainer& container, const CItem& item, Location& spot);
