/*
 * Registers the recording speech line host as the default double each test starts with.
 */
#include "tests/doubles/client/recording_speech_host.h"

#include "tests/doubles/default_doubles.h"

namespace {
[[maybe_unused]] const bool kRegistered =
    doubles::RegisterDefault<RecordingSpeechHost>(&SetSpeechLineHost);
}  // namespace
