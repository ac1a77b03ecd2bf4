#pragma once
// The demo's houses: multis that town.txt places (<house TYPE X Y Z>) when the world is first
// made. The master names its door ("myhousedoor"); a chest on the floor holds the key, whose
// "whatIUnlock" list names that door, so whoever carries the key is at home on its floor.
#include <string>

#include "core/location.h"

class CItem;

// The chest stands on the floor at this offset from the master (the walls of the demo houses
// run from (-2, -5) to (2, -1) around it).
inline const Location kHouseChestOffset(1, -4, 0);
// The town's chest template (templatestable.dat) the house's chest is made from.
constexpr int kHouseChestTemplate = 1004;

// Builds the house of the multi type with its master at `at` (the multi definitions, the
// templates and the map loaded): its master, or null with why it could not be built.
CItem* BuildDemoHouse(int type, const Location& at, std::string* error);
