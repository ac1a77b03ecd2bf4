/*
 * Registers NoMagicItems as the default for SetMagicItemLinks during static initialisation.
 */
#include "tests/doubles/server/no_magic_items.h"

#include "tests/doubles/default_doubles.h"

namespace {
const bool kRegistered = doubles::RegisterDefault<NoMagicItems>(&SetMagicItemLinks);
}  // namespace
