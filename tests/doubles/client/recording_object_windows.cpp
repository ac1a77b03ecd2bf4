/*
 * Registers the recording object windows as the default behind SetObjectWindowHooks.
 */
#include "tests/doubles/client/recording_object_windows.h"

#include "tests/doubles/default_doubles.h"

namespace {
[[maybe_unused]] const bool kRegistered =
    doubles::RegisterDefault<RecordingObjectWindows>(&SetObjectWindowHooks);
}  // namespace
