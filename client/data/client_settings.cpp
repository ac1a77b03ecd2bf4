/*
 * Keeps one settings object for the process, built on first use, and joins file names to the
 * directories it holds.
 */
#include "client/data/client_settings.h"

#include <atomic>
#include <utility>

std::string PathBelow(std::string dir, std::string_view name) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    for (char c : name)
        dir += c == '\\' ? '/' : c;
    return dir;
}

u64 ClientSettings::NewInstallDirStamp() {
    static std::atomic<u64> last{0};
    // fetch_add returns the old value, so the first stamp is 1; concurrent callers still get
    // different stamps.
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void ClientSettings::SetInstallDir(std::string dir) {
    installDir_ = std::move(dir);
    installDirStamp_ = NewInstallDirStamp();
}

const ClientSettings& TheClientSettings() {
    return EditClientSettings();
}

ClientSettings& EditClientSettings() {
    static ClientSettings settings;
    return settings;
}
