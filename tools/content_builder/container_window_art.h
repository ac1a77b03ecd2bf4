#pragma once
// Gump art of the container windows: every container picture the client opens for a container
// graphic (9, 60-68, 71-79, 81, 82), each large enough around its item area (the client's
// table) for the largest item picture of the demo, the minimised backpack (80) with the
// backpack's minimise area drawn in, and the two frames of the corpse picture's flicker (69,
// 70).
#include <vector>

#include "platform/types.h"
#include "tools/content_builder/gump_art_writer.h"

// The ids, ascending.
std::vector<u32> ContainerWindowGumpIds();
// The width and height of the largest picture among the demo's objects that can be carried
// into a container.
void LargestCarriedArt(int& width, int& height);
// Every container picture's item area holds at least largestItemWidth x largestItemHeight.
void AddContainerWindowArt(GumpArtWriter& writer, int largestItemWidth, int largestItemHeight);
