/*
 * Registers EmptyWorld, paired with SetWorldServices, as a default during static initialisation.
 */
#include "tests/doubles/server/empty_world.h"

#include "tests/doubles/default_doubles.h"

namespace {
const bool kRegistered = doubles::RegisterDefault<EmptyWorld>(&SetWorldServices);
}  // namespace
