#pragma once
// Deletes every object of the world, outermost first, without triggers: what a test fixture
// or a fuzz run does between cases. (No gtest here, so fuzz targets can use it.)
#include <vector>

#include "server/world/items/item.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/logged_out_list.h"

// `keep` (may be null) names objects to leave where they are, as a fuzz target's players that
// their registry owns.
inline void DeleteAllObjects(bool (*keep)(const CItem* item) = nullptr) {
    // Logged-out characters are kept out of the serial hash: they come back first.
    while (!g_loggedOutList.Players().empty())
        g_loggedOutList.Restore(g_loggedOutList.Players().front());
    // A pass over the serials taken once deletes every outermost object (its contents go with
    // it); another pass takes what a deletion left outermost. Looking for one victim at a time
    // walked every serial for each deletion: the demo town took most of a minute.
    for (int pass = 0; pass < 100; ++pass) {
        std::vector<u32> serials;
        g_objectManager.CollectAllSerials(serials);
        bool deleted = false;
        for (u32 serial : serials) {
            CItem* item = g_objectManager.FindBySerial(serial);
            if (!item || item->IsContained() || (keep && keep(item))) continue;
            item->SetStatus(item->GetStatus() | kStatusNoTriggers);
            delete item;
            deleted = true;
        }
        if (!deleted) return;
    }
}
