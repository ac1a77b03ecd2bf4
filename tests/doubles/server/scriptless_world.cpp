/*
 * Registers the two scriptless defaults during static initialisation, one per service slot, so
 * either setter has its own double.
 */
#include "tests/doubles/server/scriptless_world.h"

#include "tests/doubles/default_doubles.h"

namespace {
const bool kTriggers = doubles::RegisterDefault<ScriptlessTriggers>(&SetTriggerServices);
const bool kRuntime = doubles::RegisterDefault<ScriptlessRuntime>(&SetScriptServices);
}  // namespace
