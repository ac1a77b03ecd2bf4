/*
 * Keeps one process-wide slot for the installed word lists, which the getter reads and the setter
 * swaps, and the fixed table of built-in words.
 */
#include "client/data/text/client_word_lists.h"

#include "core/service_slot.h"

namespace {
ServiceSlot<const ClientWordLists>& Slot() {
    static ServiceSlot<const ClientWordLists> slot;
    return slot;
}
}  // namespace

const ClientWordLists& TheClientWordLists() {
    return Slot().Get();
}

const ClientWordLists* SetClientWordLists(const ClientWordLists* lists) {
    return Slot().Set(lists);
}

const std::vector<std::string>& BuiltInObsceneWords() {
    // Order matters: the first 21 form the default set, leaving out naff and bint.
    static const std::vector<std::string> words = {
        "damn",   "crap",    "bastard", "bugger",  "arse",    "bollocks", "bloody", "piss",
        "sod",    "git",     "prat",    "twit",    "tosser",  "wanker",   "shite",  "feck",
        "pillock", "plonker", "berk",   "numpty",  "minger",  "naff",     "bint"};
    return words;
}
