#pragma once
// The game's own services, installed once as the game installs them at its start: the code a
// benchmark drives asks them (the world's areas and rules, the client world's hooks, the
// windows' host), and nothing answers for a service that was not installed.
#include "client/app/main/client_services.h"
#include "server/frame/server_services.h"

inline void InstallGameServicesOnce() {
    static const bool installed = [] {
        InstallServerServices();
        InstallClientServices();
        return true;
    }();
    (void)installed;
}
