/*
 * Turns a web address into a running opener process. OpenWebPage stops at once in a headless run
 * and otherwise hands PATH to LaunchBrowser, which checks the address, finds the program and then
 * spawns it; each of these steps that fails ends the call with its own result. Success means only
 * that the spawn worked: a later failure of the opener is not reported.
 */
#include "platform/browser_launch.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <thread>
#include <vector>

#include "platform/window_backend.h"

extern char** environ;

namespace platform {

namespace {

// The first executable regular file named `program` in the directories of `searchPath`.
std::string FindProgram(const std::string& program, const std::string& searchPath) {
    // With "/usr/bin::/bin" the entries start at 0, 9 and 10; the second is empty and skipped, and
    // after the third `start` becomes 15, past the size of 14, which ends the loop.
    size_t start = 0;
    while (start <= searchPath.size()) {
        size_t end = searchPath.find(':', start);
        if (end == std::string::npos) end = searchPath.size();
        std::string dir = searchPath.substr(start, end - start);
        start = end + 1;
        if (dir.empty()) continue;  // an empty entry would mean the working directory
        const std::string path = dir + "/" + program;
        struct stat st {};
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0)
            return path;
    }
    return std::string();
}

}  // namespace

bool IsWebAddress(const std::string& url) {
    if (url.find_first_of("\r\n") != std::string::npos) return false;
    return strncasecmp(url.c_str(), "http://", 7) == 0 ||
           strncasecmp(url.c_str(), "https://", 8) == 0;
}

BrowserLaunch LaunchBrowser(const std::string& url, const std::string& searchPath,
                            const std::string& opener) {
    if (!IsWebAddress(url)) return BrowserLaunch::kRefused;
    const std::string program = FindProgram(opener, searchPath);
    if (program.empty()) return BrowserLaunch::kNoBrowser;
    // posix_spawn takes its arguments as writable, null-terminated strings, hence the copies; they
    // need to last only until it returns.
    std::vector<char> arg0(program.begin(), program.end());
    arg0.push_back('\0');
    std::vector<char> arg1(url.begin(), url.end());
    arg1.push_back('\0');
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return BrowserLaunch::kFailed;
    // The opener is reaped on a thread of its own: nobody waits for the browser.
    std::thread([pid] {
        int status = 0;
        // Only an interrupted wait is repeated; the exit status is dropped.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return BrowserLaunch::kStarted;
}

BrowserLaunch OpenWebPage(const std::string& url) {
    if (HeadlessRequested()) {
        std::fprintf(stderr, "zqdemo: no browser in a headless run; not opened: %s\n", url.c_str());
        return BrowserLaunch::kNoBrowser;
    }
    const char* path = std::getenv("PATH");
    return LaunchBrowser(url, path != nullptr ? path : "");
}

}  // namespace platform
