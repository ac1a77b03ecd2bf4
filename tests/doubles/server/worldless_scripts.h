#pragma once
// What the script runtime asks of the world and its clock in a test that installs neither: no
// world objects (nothing carries scripts or variables, no serial names an object, nothing to
// delete) and no clock (time handlers and moon listeners register nowhere, no deferred trigger
// is queued, and no scheduler shares script time: every handler may start, and what each took
// is forgotten). Script tests with a world of their own derive from WorldlessScripts.
#include "script/runtime/script_world_link.h"

class WorldlessScripts : public ScriptObjectServices {
public:
    CObjAttachments** AttachmentsOf(CBaseObject*) override { return nullptr; }
    TimedCallback** CallbacksOf(CBaseObject*) override { return nullptr; }
    u32 SerialOf(CBaseObject*) override { return 0; }
    int TypeOf(CBaseObject*) override { return 0; }
    bool HasTypeScript(int) override { return false; }
    bool IsPlayer(CBaseObject*) override { return false; }
    void DeleteObject(CBaseObject*) override {}
    bool IsDetached(CBaseObject*) override { return true; }
    CBaseObject* FindBySerial(u32) override { return nullptr; }
    bool SortKeyOf(u32, int&) override { return false; }
    void RenewRangeListeners(CBaseObject*) override {}
};

class ClocklessScripts : public ScriptTimeServices {
public:
    void RegisterTime(CScriptInstance*, const char*) override {}
    void UnregisterTime(CScriptInstance*, const char*) override {}
    void DropDeferredTriggers(CScriptInstance*) override {}
    void AddMoonListener(CScriptInstance*) override {}
    void RemoveMoonListener(CScriptInstance*) override {}
    bool MayStartHandler(u32) override { return true; }
    void DeferHandler(CScriptInstance*, int, int, const ScriptTriggerArgs&) override {}
    void HandlerRan(u32, u32) override {}
};
