/*
 * Calls the global time manager's update directly, one call a pulse, and compares the shared moons
 * object's light with what it was at the start.
 */
#include "tests/protocol/server_day_light.h"

#include "server/area/moons.h"
#include "platform/clock.h"
#include "server/frame/time_manager.h"

int PulsesUntilTheLightChanges(int maxPulses) {
    const int before = g_moons.GetLight();
    for (int pulse = 1; pulse <= maxPulses; ++pulse) {
        g_timeManager.Update(platform::NowMs());
        if (g_moons.GetLight() != before) return pulse;
    }
    // Pulses count from 1, so 0 can only mean that the light stayed.
    return 0;
}

int ServerWorldLight() {
    return g_moons.GetLight();
}

int ServerGameHour() {
    return g_timeManager.GetHour();
}
