/*
 * Reads the application's ignore list and obscene words afresh on each call.
 */
#include "client/app/hooks/shell_word_lists.h"

#include "client/app/shell/client_app.h"

bool ShellWordLists::IsIgnored(u32 serial) const {
    const CClientApp* app = CClientApp::Instance();
    return app != nullptr && app->IsIgnored(serial);
}

const std::vector<std::string>& ShellWordLists::ObsceneWords() const {
    // Static because the method returns a reference, which must outlive the call.
    static const std::vector<std::string> none;
    const CClientApp* app = CClientApp::Instance();
    return app != nullptr ? app->obsceneWords : none;
}
