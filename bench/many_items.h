#pragma once
// The world of the large save and load: 660,000 items lying loose over a map of 1024 x 1024
// tiles, as a script's loop of item creations leaves them (a save of some 43 MB), and its save
// read back as the game reads it when it starts.
#include <string>

#include "platform/random.h"
#include "server/world/items/item.h"
#include "server/world/persistence/world_init.h"
#include "server/world/persistence/world_load.h"
#include "server/world/persistence/world_save.h"

inline constexpr int kManyItems = 660000;

// Empties the world and places the items (the services and the sector grid made before);
// answers how many.
inline int PlaceManyItems() {
    DestroyWorldObjects();
    platform::SeedRandom(2);
    for (int made = 0; made < kManyItems; ++made) {
        CItem* item = new CItem();
        item->SetType(3821 + made % 8);
        item->SetHue(static_cast<u16>(platform::Rand() % 1000));
        const int x = platform::Rand() % 1024;
        const int y = platform::Rand() % 1024;
        item->PlaceInWorldQuiet(Location(x, y, platform::Rand() % 20));
    }
    return kManyItems;
}
