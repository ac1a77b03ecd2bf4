/*
 * Registers the recording chat hooks as the default behind SetChatWindowHooks.
 */
#include "tests/doubles/client/recording_chat_hooks.h"

#include "tests/doubles/default_doubles.h"

namespace {
[[maybe_unused]] const bool kRegistered =
    doubles::RegisterDefault<RecordingChatHooks>(&SetChatWindowHooks);
}  // namespace
