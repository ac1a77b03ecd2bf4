/*
 * Logs each window and part pair once, remembering the pairs in a set that lasts for the run.
 */
#include "client/gumps/ingame/shared/window_not_built.h"

#include <set>
#include <string>

#include "client/data/logs/client_log.h"

void SayWindowPartNotBuilt(const char* window, const char* part) {
    static std::set<std::string> said;
    // The newline keeps "ab" with "c" apart from "a" with "bc".
    if (!said.insert(std::string(window) + '\n' + part).second) return;
    LogClientError(window, (std::string(part) + ": not built yet").c_str());
}
