/*
 * Registers the idle map gump walker as each test's default.
 */
#include "tests/doubles/client/still_map_gump_walker.h"

#include "tests/doubles/default_doubles.h"

namespace {
const bool kRegistered = doubles::RegisterDefault<StillMapGumpWalker>(&SetMapGumpWalker);
}  // namespace
