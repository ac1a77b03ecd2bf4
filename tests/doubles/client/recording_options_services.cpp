/*
 * Registers the recording options services as the default behind SetOptionsServices.
 */
#include "tests/doubles/client/recording_options_services.h"

#include "tests/doubles/default_doubles.h"

namespace {
const bool kRegistered = doubles::RegisterDefault<RecordingOptionsServices>(&SetOptionsServices);
}  // namespace
