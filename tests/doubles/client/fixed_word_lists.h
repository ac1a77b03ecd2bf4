#pragma once
// Word lists a test fills itself: the serials it ignores and the obscene words. Installed
// empty for every test; a test reaches the one in force with
// doubles::Current<FixedWordLists>().
#include <string>
#include <vector>

#include "client/data/text/client_word_lists.h"

class FixedWordLists : public ClientWordLists {
public:
    bool IsIgnored(u32 serial) const override;
    const std::vector<std::string>& ObsceneWords() const override { return words; }

    std::vector<u32> ignored;
    std::vector<std::string> words;
};
