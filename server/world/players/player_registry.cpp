/*
 * Keeps the process-wide list of live players and a grid of the same players by place, and answers
 * lookups by serial, name, account and range from them, turning to the logged-out list where a
 * question covers those too. The registry's methods and the free functions work on the same
 * file-level state. Range questions go through Grid(), which rebuilds the grid when the sector
 * rectangle has changed. List changes also shift the tick cursor, so players may come and go while
 * TickAll is walking.
 */
#include "server/world/players/player_registry.h"

#include <strings.h>
#include <algorithm>
#include <climits>
#include <memory>

#include "core/service_slot.h"
#include "core/spatial_grid.h"
#include "server/server_config.h"
#include "server/world/map/sector_grid.h"
#include "server/world/players/logged_out_list.h"
#include "server/world/players/player.h"

namespace {

ServiceSlot<CPlayerRegistry> g_playerRegistry;

// Newest first. Logged-out characters are not in it.
std::vector<CPlayer*> g_livePlayers;
// The index of the next player of a running tick walk, -1 outside it.
int g_tickCursor = -1;
// Every character constructed and not yet destroyed.
int g_livePlayerCount = 0;

// A null name matches nobody.
bool SameName(const CPlayer* player, const char* name) {
    return name && strcasecmp(player->GetRealName(), name) == 0;
}

using PlayerGrid = SpatialGrid<CPlayer, std::vector<CPlayer*>>;
constexpr int kPlayerGridShift = 6;

// The grid with the rectangle it was built for, which Grid() compares to notice a change.
struct PlayerGridState {
    std::unique_ptr<PlayerGrid> grid;
    int x0 = 0, y0 = 0, width = 0, height = 0;
};
PlayerGridState g_playerGrid;

// The grid over the sector grid's rectangle. When the sector grid was built anew over another
// rectangle, the grid follows it and files again every live player in the world.
PlayerGrid* Grid() {
    PlayerGridState& s = g_playerGrid;
    if (s.grid && s.x0 == g_sectorGrid.GetX0() && s.y0 == g_sectorGrid.GetY0() &&
        s.width == g_sectorGrid.GetWidth() && s.height == g_sectorGrid.GetHeight())
        return s.grid.get();
    // The new rectangle and grid must be stored before the refiling loop: PlayerGridAdd calls
    // Grid() again, and a rectangle still out of date there would start another rebuild from
    // inside this one.
    s.x0 = g_sectorGrid.GetX0();
    s.y0 = g_sectorGrid.GetY0();
    s.width = g_sectorGrid.GetWidth();
    s.height = g_sectorGrid.GetHeight();
    // Last tile, inclusive: x0 100 and width 200 give 299. An empty side counts as one tile, and
    // the sum is taken in 64 bits and capped, so it cannot overflow an int.
    const s64 x1 = static_cast<s64>(s.x0) + std::max(s.width, 1) - 1;
    const s64 y1 = static_cast<s64>(s.y0) + std::max(s.height, 1) - 1;
    s.grid = std::make_unique<PlayerGrid>(s.x0, s.y0, static_cast<int>(std::min<s64>(x1, INT_MAX)),
                                          static_cast<int>(std::min<s64>(y1, INT_MAX)),
                                          kPlayerGridShift);
    for (CPlayer* p : g_livePlayers) {
        // The flag speaks of the grid just discarded. Left set, PlayerGridAdd could find the cell
        // unchanged and return without inserting the player into the new one.
        p->GridSlot().filed = false;
        if (!p->IsDetached()) PlayerGridAdd(p);
    }
    return s.grid.get();
}

}  // namespace

void PlayerGridAdd(CPlayer* player) {
    if (player->IsDetached()) return;
    PlayerGrid* grid = Grid();
    PlayerGridSlot& slot = player->GridSlot();
    const Location at = player->GetWorldLocation();
    if (slot.filed) {
        // Within one cell only the remembered place changes. With cells starting at 0, a step from
        // x 10 to 60 stays put, while one to 64 changes cell and refiles.
        if (grid->CellIndex(slot.x, slot.y) == grid->CellIndex(at.x, at.y)) {
            slot.x = at.x;
            slot.y = at.y;
            return;
        }
        grid->Remove(player, slot.x, slot.y);
        slot.filed = false;
    }
    // A refused insert leaves the slot unfiled, so a later removal does nothing.
    if (grid->Insert(player, at.x, at.y)) {
        slot = PlayerGridSlot{at.x, at.y, true};
    }
}

void PlayerGridRemove(CPlayer* player) {
    PlayerGridSlot& slot = player->GridSlot();
    if (!slot.filed) return;
    Grid()->Remove(player, slot.x, slot.y);
    slot.filed = false;
}

void CollectPlayersInRange(std::vector<CPlayer*>& out, const Location& at, int radius) {
    // No one filed (a world read at start-up, before anyone enters): no cells to look at.
    if (Grid()->GetCount() == 0) return;
    Grid()->CollectInRadius(out, at.x, at.y, radius);
}

void PlayerGridCollectExcept(std::vector<CPlayer*>& out, const Location& at, int radius,
                             const CPlayer* except) {
    Grid()->CollectInRadiusExcept(out, at.x, at.y, radius, except);
}

int PlayerGridCount(const Location& at, int radius) {
    return Grid()->CountInRadius(at.x, at.y, radius);
}

void PlayerGridPartition(std::vector<CPlayer*>& staying, std::vector<CPlayer*>& entering,
                         std::vector<CPlayer*>& leaving, const Location& from, const Location& to,
                         int radius, const CPlayer* except) {
    // The grid takes leaving before entering, the reverse of this function's order. All three
    // lists share a type, so the compiler would not notice a swap.
    Grid()->PartitionAroundExcept(staying, leaving, entering, from.x, from.y, to.x, to.y, radius,
                                  except);
}

// The head of the live list; a tick in progress keeps its place on the player it was at.
static void InsertAtHead(CPlayer* player) {
    g_livePlayers.insert(g_livePlayers.begin(), player);
    // With the cursor at 3, the player due next moves to index 4 and the cursor follows. The
    // newcomer at the head waits for the next walk.
    if (g_tickCursor >= 0) ++g_tickCursor;
}

void LinkLivePlayer(CPlayer* player) {
    ++g_livePlayerCount;
    InsertAtHead(player);
}

void TakeOffLiveList(CPlayer* player) {
    auto it = std::find(g_livePlayers.begin(), g_livePlayers.end(), player);
    if (it == g_livePlayers.end()) return;
    const int index = static_cast<int>(it - g_livePlayers.begin());
    g_livePlayers.erase(it);
    // If the player at index 2 leaves during its own tick, the cursor drops from 3 to 2, where its
    // successor now stands. If the one at 3 leaves, the cursor stays and already points at the
    // player after it.
    if (g_tickCursor > index) --g_tickCursor;
}

void PutOnLiveList(CPlayer* player) {
    // A second entry would give the player two ticks per walk, and TakeOffLiveList would remove
    // just one of them.
    if (std::find(g_livePlayers.begin(), g_livePlayers.end(), player) != g_livePlayers.end())
        return;
    InsertAtHead(player);
}

// The count drops here and not in TakeOffLiveList, because a logged-out character still exists.
// The player may be on either list, so both are told.
void UnlinkLivePlayer(CPlayer* player) {
    --g_livePlayerCount;
    TakeOffLiveList(player);
    g_loggedOutList.Forget(player);
}

CPlayer* FindLivePlayerBySerial(u32 serial) {
    for (CPlayer* p : g_livePlayers)
        if (p->GetSerial() == serial) return p;
    return nullptr;
}

// The caller gets its own copy of the pointers, so the live list may change while that copy is
// walked.
void CollectLivePlayers(std::vector<CPlayer*>& out) {
    out.insert(out.end(), g_livePlayers.begin(), g_livePlayers.end());
}

bool IsPlayerInMemory(const CPlayer* player) {
    if (std::find(g_livePlayers.begin(), g_livePlayers.end(), player) != g_livePlayers.end())
        return true;
    const std::vector<CPlayer*>& away = g_loggedOutList.Players();
    return std::find(away.begin(), away.end(), player) != away.end();
}

void AddLoggedOutPlayer(CPlayer* player) {
    g_loggedOutList.Add(player);
}

int LoggedOutCount() {
    return g_loggedOutList.Size();
}

void CollectLoggedOutPlayers(std::vector<CPlayer*>& out) {
    const std::vector<CPlayer*>& players = g_loggedOutList.Players();
    out.insert(out.end(), players.begin(), players.end());
}

Location WorldCorner() {
    return Location(static_cast<s16>(g_serverConfig.x), static_cast<s16>(g_serverConfig.y), 0);
}

Location ConfiguredStartLocation() {
    return Location(static_cast<s16>(g_serverConfig.x + g_startX),
                    static_cast<s16>(g_serverConfig.y + g_startY), 0);
}

CPlayer* CPlayerRegistry::FindBySerial(u32 serial) {
    return FindLivePlayerBySerial(serial);
}

// Newest first: of two live players with one name, the one nearer the head is found.
CPlayer* CPlayerRegistry::FindByName(const char* name) {
    for (CPlayer* p : g_livePlayers)
        if (SameName(p, name)) return p;
    return nullptr;
}

CPlayer* CPlayerRegistry::FindByNameAny(const char* name) {
    if (CPlayer* p = FindByName(name)) return p;
    return g_loggedOutList.FindByName(name);
}

void CPlayerRegistry::CollectAccountPlayers(std::vector<CPlayer*>& out, u32 accountKey) {
    for (CPlayer* p : g_livePlayers)
        if (p->GetAccountKey() == accountKey) out.push_back(p);
    g_loggedOutList.CollectAccount(out, accountKey);
}

void CPlayerRegistry::ListByAccountKey(u32 key, std::vector<CPlayer*>& out) {
    CollectAccountPlayers(out, key);
}

void CPlayerRegistry::CollectInRange(std::vector<CPlayer*>& out, const Location& at, int radius) {
    CollectPlayersInRange(out, at, radius);
}

void CPlayerRegistry::CollectOnline(std::vector<CPlayer*>& out) {
    CollectLivePlayers(out);
}

u16 CPlayerRegistry::CountOnline() {
    // 10 characters constructed with 3 logged out give 7. Detached players still on the live list
    // are counted.
    return static_cast<u16>(g_livePlayerCount - LoggedOutCount());
}

void CPlayerRegistry::TickAll() {
    g_tickCursor = 0;
    while (g_tickCursor >= 0 && g_tickCursor < static_cast<int>(g_livePlayers.size())) {
        // The cursor moves on before the tick, and the player is not touched after it, since Tick
        // may destroy the player. An index is used because list changes would invalidate an
        // iterator.
        CPlayer* player = g_livePlayers[g_tickCursor++];
        if (!player->IsDetached()) player->Tick();
    }
    // Outside a walk, list changes must leave the cursor alone.
    g_tickCursor = -1;
}

// Unlike TickAll this walk has no cursor, so AddPlayAge must not add or remove live players.
void CPlayerRegistry::AddPlayAgeToAll(int amount) {
    for (CPlayer* p : g_livePlayers)
        if (!p->IsDetached()) p->AddPlayAge(amount);
}

CPlayerRegistry& GetPlayerRegistry() {
    return g_playerRegistry.Get();
}

CPlayerRegistry* SetPlayerRegistry(CPlayerRegistry* registry) {
    return g_playerRegistry.Set(registry);
}
