/*
 * Registers StafflessPlayerLife with SetPlayerLifeServices during static initialisation, needing
 * no call from tests.
 */
#include "tests/doubles/server/staffless_player_life.h"

#include "tests/doubles/default_doubles.h"

namespace {
const bool kRegistered = doubles::RegisterDefault<StafflessPlayerLife>(&SetPlayerLifeServices);
}  // namespace
