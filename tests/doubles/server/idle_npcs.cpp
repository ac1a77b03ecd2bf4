/*
 * Pairs IdleNpcs with the SetNpcServices installer while static objects are initialised.
 */
#include "tests/doubles/server/idle_npcs.h"

#include "tests/doubles/default_doubles.h"

namespace {
const bool kRegistered = doubles::RegisterDefault<IdleNpcs>(&SetNpcServices);
}  // namespace
