/*
 * Registers separate default types for the network and world-load slots during static
 * initialisation.
 */
#include "tests/doubles/server/offline_net.h"

#include "tests/doubles/default_doubles.h"

namespace {
const bool kNet = doubles::RegisterDefault<OfflineNet>(&SetNetServices);
const bool kWorldLoad = doubles::RegisterDefault<OfflineWorldLoad>(&SetWorldLoadServices);
}  // namespace
