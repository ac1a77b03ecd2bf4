#include "client/data/client_settings.h"

std::string PathBelow(std::string dir, std::string_view name) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    for (char c : name)
        dir += c == '\\' ? '/' : c;
    return dir;
}

const ClientSettings& TheClientSettings() {
    return EditClientSettings();
}

ClientSettings& EditClientSettings() {
    static ClientSettings settings;
    return settings;
}
