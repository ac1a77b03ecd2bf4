#pragma once
// The shell's ignore list and obscene words (CClientApp's, from ignore.lst and obscene.lst, as
// the options window changed them), as the layers below read them. Before the client object is
// made and after it is gone nobody is ignored and there are no words.
#include "client/data/text/client_word_lists.h"

class ShellWordLists : public ClientWordLists {
public:
    bool IsIgnored(u32 serial) const override;
    const std::vector<std::string>& ObsceneWords() const override;
};
