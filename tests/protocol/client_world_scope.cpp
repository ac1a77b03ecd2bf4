/*
 * Sets up the client's global state for one test and puts it back afterwards. The constructor
 * installs the hooks, loads the data and makes the player; the destructor empties the world,
 * cells, map and regions before it shuts the data cache and restores the earlier hooks. The
 * methods between work on those same globals, so the object must outlive every use of them.
 */
#include "tests/protocol/client_world_scope.h"

#include <string>

#include "client/app/hooks/shell_world_hooks.h"
#include "client/data/cache/client_data_start.h"
#include "client/data/cache/data_file_cache.h"
#include "client/data/client_settings.h"
#include "client/data/tables/client_regions.h"
#include "client/render/dirty_rects.h"
#include "client/render/span_blit.h"
#include "client/world/map/client_map.h"
#include "client/world/objects/cell_grid.h"
#include "client/world/objects/client_mobile.h"
#include "client/world/objects/client_world.h"
#include "tests/client/render/back_buffer_screen.h"
#include "tests/test_paths.h"

ClientWorldScope::ClientWorldScope(u16 background)
    : screen_(std::make_unique<BackBufferScreen>(background)),
      hooks_(std::make_unique<ShellWorldHooks>()) {
    // The hooks are in place before the player is made, and the earlier ones are kept for the
    // destructor.
    previousHooks_ = SetWorldHooks(hooks_.get());
    // The client's data layer started as the game starts it, over the run directory's install.
    ClientSettings settings;
    settings.SetInstallDir(std::string(TestRunDir()) + "/");
    settings.options.hdUsageMax = true;
    InitDataCache(settings);
    LoadClientDataTables(settings);
    ResetDirtyRects();
    new CClientPlayer;
}

ClientWorldScope::~ClientWorldScope() {
    TheClientWorld().Clear();
    delete ThePlayer();
    SweepAllCells();
    InitCellGrid();
    TheClientMap() = CClientMap();
    ViewScrollX = ViewScrollY = 0;
    ResetDirtyRects();
    SetBlitHueTable(nullptr, 0, 32);
    TheClientRegions().Clear();
    TheDataCache().Shutdown();
    // Done while hooks_ still lives, since members are destroyed after this body; the global never
    // points at deleted hooks.
    SetWorldHooks(previousHooks_);
}

std::vector<u16> ClientWorldScope::Shown() const {
    // With a RingOffset of 5, pixel 0 comes from position 5 and the last five pixels wrap round to
    // positions 0 to 4.
    std::vector<u16> out(kWorldViewPixels);
    for (s32 p = 0; p < kWorldViewPixels; ++p)
        out[p] = (*screen_)[(p + RingOffset) % kWorldViewPixels];
    return out;
}

void ClientWorldScope::LeaveOutFigures() {
    // Walks the list of all objects, not the cells, so removing a mobile from its cell does not
    // disturb the walk.
    for (CClientObject* o = TheClientWorld().allHead; o; o = o->allNext)
        if (o->IsMobile()) o->RemoveFromCell();
}

// One tile east moves the corner by 22 in x and y, one tile south by -22 and 22, and each unit of
// drawn height lifts it by 4. At 399,544 with height 0 the y is 943 * 22 - 217 = 20529. Without a
// player the answer is false.
bool ClientWorldScope::ViewCentredOnPlayer() const {
    const CClientPlayer* player = ThePlayer();
    return player != nullptr &&
           ViewScrollX == (player->loc.x + kViewColumnConstant - player->loc.y) * 22 - 319 &&
           ViewScrollY == (player->loc.x + player->loc.y) * 22 - player->drawnZ * 4 - 217;
}

std::string ClientWorldScope::Describe() const {
    const CClientPlayer* player = ThePlayer();
    if (player == nullptr) return "no player";
    return "player at " + std::to_string(player->loc.x) + "," + std::to_string(player->loc.y) +
           "," + std::to_string(player->loc.z) + " drawn z " + std::to_string(player->drawnZ) +
           ", view corner " + std::to_string(ViewScrollX) + "," + std::to_string(ViewScrollY);
}

void ClientWorldScope::UpdatePlayerStep() {
    if (CClientPlayer* player = ThePlayer()) player->UpdateStep();
}
