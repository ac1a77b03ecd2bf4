#pragma once
// The world clock's side of the script runtime: time handlers register their schedules with
// the world clock (g_timeManager), an instance that goes drops its deferred triggers, moon
// handlers listen to the moons (g_moons), and the script scheduler shares the world's script
// time among the handlers (TheScriptScheduler).
// InstallServerServices puts it in force, before scripts attach.
#include "script/runtime/script_world_link.h"

class ClockTimeServices : public ScriptTimeServices {
public:
    void RegisterTime(CScriptInstance* instance, const char* text) override;
    void UnregisterTime(CScriptInstance* instance, const char* text) override;
    void DropDeferredTriggers(CScriptInstance* instance) override;
    void AddMoonListener(CScriptInstance* instance) override;
    void RemoveMoonListener(CScriptInstance* instance) override;
    bool MayStartHandler(u32 serial) override;
    void DeferHandler(CScriptInstance* instance, int trigger, int handler,
                      const ScriptTriggerArgs& args) override;
    void HandlerRan(u32 serial, u32 ms) override;
};
