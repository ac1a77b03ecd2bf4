#pragma once
// What the fuzz targets that run scripts on the real server share: the server's services in
// force over a 64 x 64 world at (0, 0), made once per process.
#include "server/frame/server_services.h"
#include "server/world/map/sector_grid.h"
#include "server/world/mobiles/mobile_table.h"

// Makes the world on the first call; answers true that one time (for extra set-up).
inline bool MakeSmallServerWorldOnce() {
    static bool made = false;
    if (made) return false;
    made = true;
    InstallServerServices();
    g_sectorGrid.Build(0, 0, 64, 64);
    g_mobileTable.CreateGrid(0, 0, 64, 64);
    return true;
}
