/*
 * Both functions work on region 0 of the global weather manager and answer 0 when it has no
 * regions. The storm run moves the player and advances the whole world through the time manager,
 * and neither is undone on return.
 */
#include "tests/protocol/server_weather.h"

#include "server/area/weather_manager.h"
#include "platform/clock.h"
#include "server/frame/time_manager.h"
#include "server/world/map/map_queries.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"

int PulsesThroughAForestStorm(const char* name, int maxPulses) {
    CPlayer* p = GetPlayerRegistry().FindByName(name);
    if (!p || g_weatherManager.Regions().empty()) return 0;
    const WeatherRegion& forest = g_weatherManager.Regions()[0];
    Location at = forest.GetCentre();
    // Looked up before the player is taken out of the world, so a failed search leaves them where
    // they were.
    const int z = g_worldMap.FindGoodZ(at, -128, 127, p->GetHeight(), p->GetMoveType(), p, 0);
    if (z == kNoZ) return 0;
    at.z = static_cast<s16>(z);
    p->RemoveFromWorld();
    p->PlaceInWorld(at);
    bool began = false;
    for (int pulse = 1; pulse <= maxPulses; ++pulse) {
        g_timeManager.Update(platform::NowMs());
        // Latches once a storm is seen, so the calm before it does not count as its end: storming
        // on pulses 3 to 7 answers 8.
        began = began || forest.IsStorming();
        if (began && !forest.IsStorming()) return pulse;
    }
    return 0;
}

int ForestTemperature() {
    return g_weatherManager.Regions().empty() ? 0 : g_weatherManager.Regions()[0].GetTemperature();
}
