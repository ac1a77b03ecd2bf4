#pragma once
// Opening a web page in the desktop's browser: the opener program (`xdg-open`) found on the
// search path is started with the address as its one argument, never through a shell; the
// child is reaped when it ends and nobody waits for it. Only http:// and https:// addresses
// are opened.
#include <string>

namespace platform {

enum class BrowserLaunch {
    kStarted,    // the opener runs
    kNoBrowser,  // no opener on the search path (or a run without display): nothing to show
    kFailed,     // the opener could not be started
    kRefused,    // not an http:// or https:// address
};

// Whether the address may be handed to the browser.
bool IsWebAddress(const std::string& url);

// Starts `opener` (a program name looked up in `searchPath`, a colon-separated directory list)
// with `url` as its one argument.
BrowserLaunch LaunchBrowser(const std::string& url, const std::string& searchPath,
                            const std::string& opener = "xdg-open");

// The game's launch: the environment's PATH; a headless run opens nothing and says so on
// stderr.
BrowserLaunch OpenWebPage(const std::string& url);

}  // namespace platform
