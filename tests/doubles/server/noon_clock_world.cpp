/*
 * Registers NoonClockWorld for SetProtocolWorldServices through a namespace-scope initialiser,
 * without an explicit call.
 */
#include "tests/doubles/server/noon_clock_world.h"

#include "tests/doubles/default_doubles.h"

namespace {
const bool kRegistered = doubles::RegisterDefault<NoonClockWorld>(&SetProtocolWorldServices);
}  // namespace
