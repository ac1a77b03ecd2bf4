/*
 * Passes the script runtime's time requests straight on to the world clock, the moons, the
 * deferred triggers and the script scheduler. The class holds no state of its own, so a request
 * takes effect in the object it is handed to.
 */
#include "server/frame/script_time_link.h"

#include "server/area/moons.h"
#include "server/frame/time_manager.h"
#include "server/world/time/deferred_triggers.h"
#include "server/world/time/script_scheduler.h"

void ClockTimeServices::RegisterTime(CScriptInstance* instance, const char* text) {
    g_timeManager.AddSchedule(instance, text);
}

void ClockTimeServices::UnregisterTime(CScriptInstance* instance, const char* text) {
    g_timeManager.RemoveSchedule(instance, text);
}

void ClockTimeServices::DropDeferredTriggers(CScriptInstance* instance) {
    CancelDeferredTriggers(instance);
}

void ClockTimeServices::AddMoonListener(CScriptInstance* instance) {
    g_moons.AddListener(instance);
}

void ClockTimeServices::RemoveMoonListener(CScriptInstance* instance) {
    g_moons.RemoveListener(instance);
}

// Only the serial reaches the scheduler, the same key under which HandlerRan reports the
// milliseconds spent.
bool ClockTimeServices::MayStartHandler(u32 serial) {
    return TheScriptScheduler().MayRunFresh(serial);
}

void ClockTimeServices::DeferHandler(CScriptInstance* instance, int trigger, int handler,
                                     const ScriptTriggerArgs& args) {
    PutOffHandler(instance, trigger, handler, args);
}

void ClockTimeServices::HandlerRan(u32 serial, u32 ms) {
    TheScriptScheduler().HandlerRan(serial, ms);
}
