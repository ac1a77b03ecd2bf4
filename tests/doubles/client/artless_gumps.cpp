/*
 * Registers the artless gump art as a default double during static initialisation.
 */
#include "tests/doubles/client/artless_gumps.h"

#include "tests/doubles/default_doubles.h"

namespace {
const bool kRegistered = doubles::RegisterDefault<ArtlessGumps>(&SetGumpArtServices);
}  // namespace
