/*
 * Registers RegionlessArea as the SetAreaServices default when this unit's statics are
 * initialised.
 */
#include "tests/doubles/server/regionless_area.h"

#include "tests/doubles/default_doubles.h"

namespace {
const bool kRegistered = doubles::RegisterDefault<RegionlessArea>(&SetAreaServices);
}  // namespace
