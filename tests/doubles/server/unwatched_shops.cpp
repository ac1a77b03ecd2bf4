/*
 * Registers UnwatchedShops for SetShopReports; the constant exists only to run that call.
 */
#include "tests/doubles/server/unwatched_shops.h"

#include "tests/doubles/default_doubles.h"

namespace {
const bool kRegistered = doubles::RegisterDefault<UnwatchedShops>(&SetShopReports);
}  // namespace
