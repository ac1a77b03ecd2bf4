#pragma once
// The shell's word lists as the layers below it read them: the ignore list (speakers whose
// speech is not shown) and the obscene words the profanity filter masks. The running client
// installs the shell's own lists (client_services.cpp); nothing answers in their place, so a
// program that reads them installs lists of its own. Whether the filter is on is an option
// (client_settings.h).
#include <string>
#include <vector>

#include "platform/types.h"

// The client's own profanity words, 23 of them: a missing `obscene.lst` is made from all of
// them, the options window's Defaults puts back the first kDefaultProfanityWords.
const std::vector<std::string>& BuiltInObsceneWords();
constexpr size_t kDefaultProfanityWords = 21;

class ClientWordLists {
public:
    virtual ~ClientWordLists() = default;
    virtual bool IsIgnored(u32 serial) const = 0;
    virtual const std::vector<std::string>& ObsceneWords() const = 0;
};

// The lists installed; the program stops when there are none.
const ClientWordLists& TheClientWordLists();
// Installs lists (kept alive by the caller; null leaves none); answers the previous ones.
const ClientWordLists* SetClientWordLists(const ClientWordLists* lists);
