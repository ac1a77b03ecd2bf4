/*
 * Registers the text window fake as the default each test starts with.
 */
#include "tests/doubles/client/text_window_fake.h"

#include "tests/doubles/default_doubles.h"

namespace {
[[maybe_unused]] const bool kRegistered =
    doubles::RegisterDefault<TextWindowFake>(&SetTextWindowHooks);
}  // namespace
