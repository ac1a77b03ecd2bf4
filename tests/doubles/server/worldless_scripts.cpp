/*
 * Registers the script runtime's object and time defaults separately, so a test can replace one
 * and keep the other.
 */
#include "tests/doubles/server/worldless_scripts.h"

#include "tests/doubles/default_doubles.h"

namespace {
const bool kObjects = doubles::RegisterDefault<WorldlessScripts>(&SetScriptObjectServices);
const bool kClock = doubles::RegisterDefault<ClocklessScripts>(&SetScriptTimeServices);
}  // namespace
