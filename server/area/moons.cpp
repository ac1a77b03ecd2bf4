#include "server/area/moons.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/log_sink.h"
#include "script/language/trigger_table.h"
#include "script/runtime/script_instance.h"
#include "script/runtime/trigger_services.h"
#include "server/world/map/sector_grid.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"

CMoons g_moons;

namespace {

// The darkness of each hour (0 is full daylight, 31 black: the world view's shade levels):
// day from seven in the morning until five in the afternoon, then dusk, night from nine in
// the evening until five in the morning, then dawn. The world tick looks every 4800th pulse,
// four game hours: from a new world's nine in the morning it finds day at one, dusk at five,
// night at nine and at one, dawn at five. Night stays light enough to walk by, and the
// lamps' light shows on it.
constexpr std::array<int, 24> kHourLight = {
    20, 20, 20, 20, 20, 12, 6,              // 0-6: night, dawn
    0,  0,  0,  0,  0,  0,  0, 0, 0, 0,     // 7-16: day
    8,  11, 14, 17, 20, 20, 20,             // 17-23: dusk, night
};
// The light a moon gives in each phase: none, so the nights are alike.
constexpr std::array<int, 8> kMoonPhaseLight = {};

// The clock's starting time, read while no clock is connected.
constexpr int kUnconnectedHour = 12;

int MinuteSteps(int hour, int minute) {
    return hour * 6 + minute / 10;
}

}  // namespace

CMoons::CMoons() {
    Update(0);
}

int CMoons::CorvanePhaseAt(int hour, int minute) {
    return ((MinuteSteps(hour, minute) + 1) / 3 + 4) & 7;
}

int CMoons::IlvessaPhaseAt(int hour, int minute) {
    return (MinuteSteps(hour, minute) + 4) & 7;
}

void CMoons::ReadClock(int& hour, int& minute) const {
    if (clock_) {
        clock_(hour, minute);
        return;
    }
    static bool said = false;
    if (!said)
        GetLogSink().Log(0, 0, 0, "", "moons", "error",
                         "the moons are not connected to the world clock");
    said = true;
    hour = kUnconnectedHour;
    minute = 0;
}

int CMoons::GetCorvanePhase() const {
    int hour = 0, minute = 0;
    ReadClock(hour, minute);
    return CorvanePhaseAt(hour, minute);
}

int CMoons::GetIlvessaPhase() const {
    int hour = 0, minute = 0;
    ReadClock(hour, minute);
    return IlvessaPhaseAt(hour, minute);
}

void CMoons::Update(s32) {
    // Construction runs before any clock exists: the light of the clock's starting hour.
    int hour = kUnconnectedHour, minute = 0;
    if (clock_) clock_(hour, minute);
    const int level =
        std::max(0, kHourLight[static_cast<size_t>(std::clamp(hour, 0, 23))] -
                        (kMoonPhaseLight[static_cast<size_t>(CorvanePhaseAt(hour, minute))] +
                         kMoonPhaseLight[static_cast<size_t>(IlvessaPhaseAt(hour, minute))]));
    if (level == light_) return;
    light_ = level;
    // One line a change (a few a game day): when the land darkened or lightened, and why.
    char line[96];
    std::snprintf(line, sizeof line, "the world's light is now %d (the clock at %02d:%02d)", level,
                  hour, minute);
    GetLogSink().Log(0, 0, 0, "", "light", "misc", line);
    std::vector<CPlayer*> players;
    GetPlayerRegistry().CollectOnline(players);
    for (CPlayer* player : players) {
        if (player->IsDetached()) continue;
        const Location at = player->GetWorldLocation();
        const SectorCell* cell = g_sectorGrid.CellAt(at.x, at.y);
        player->UpdateLight(cell && cell->light ? cell->light : level);
    }
}

void CMoons::AddListener(CScriptInstance* instance) {
    listeners_.push_back(instance);
}

void CMoons::RemoveListener(CScriptInstance* instance) {
    auto it = std::find(listeners_.begin(), listeners_.end(), instance);
    if (it == listeners_.end()) return;
    listeners_.erase(it);
    // The notification in progress must not reach the entry any more; pending_ holds the
    // entries still to come, last first, so its first entry in list order is found from the
    // back.
    auto pending = std::find(pending_.rbegin(), pending_.rend(), instance);
    if (pending != pending_.rend()) pending_.erase(std::next(pending).base());
}

void CMoons::NotifyListeners(int corvaneChanged, int ilvessaChanged) {
    // A handler may itself cause a notification: the outer one's pending entries wait.
    std::vector<CScriptInstance*> outer;
    outer.swap(pending_);
    pending_.assign(listeners_.rbegin(), listeners_.rend());
    const int flags[2] = {corvaneChanged, ilvessaChanged};
    while (!pending_.empty()) {
        CScriptInstance* instance = pending_.back();
        pending_.pop_back();
        CItem* object = g_objectManager.FindBySerial(instance->GetObjectSerial());
        if (!object) continue;
        TriggerArgs args;
        args.ints = flags;
        args.intCount = 2;
        GetTriggerServices().SendTrigger(object, kTriggerMoon, args);
    }
    pending_.swap(outer);
}
