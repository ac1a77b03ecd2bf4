/*
 * Connects the language manager to the install directory's files and to a message box; both are
 * set before init, so a failure during init already finds its handler.
 */
#include "client/app/main/language_start.h"

#include "client/app/shell/main_window.h"
#include "client/data/message_box.h"
#include "client/data/text/language_manager.h"

void StartLanguageSections(const std::string& installDir) {
    LanguageManager& languages = TheLanguageManager();
    languages.SetReader(LanguageFileReader(installDir));
    languages.SetFatalHandler([](const std::string& text, const std::string& caption) {
        ShowMessageBox(text, caption, false);
        TheMainWindow().PostQuit(1);
    });
    languages.init(nullptr, false);
}
