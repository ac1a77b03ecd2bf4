/*
 * Registers the word lists as a default double and answers IsIgnored by linear search, so an empty
 * list ignores nobody.
 */
#include "tests/doubles/client/fixed_word_lists.h"

#include <algorithm>

#include "tests/doubles/default_doubles.h"

namespace {

const bool kRegistered = doubles::RegisterDefault<FixedWordLists>(&SetClientWordLists);

}  // namespace

bool FixedWordLists::IsIgnored(u32 serial) const {
    return std::find(ignored.begin(), ignored.end(), serial) != ignored.end();
}
