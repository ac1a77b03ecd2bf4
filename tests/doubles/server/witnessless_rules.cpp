/*
 * Registers WitnesslessRules as the default for SetRulesServices during static initialisation.
 */
#include "tests/doubles/server/witnessless_rules.h"

#include "tests/doubles/default_doubles.h"

namespace {
const bool kRegistered = doubles::RegisterDefault<WitnesslessRules>(&SetRulesServices);
}  // namespace
