#pragma once
// The script language as a test that installs none sees it: no object has a script attached.
// Every trigger finds no handler (and so answers 1), a script message finds none (0), no
// instance is attached to an object, and the pulse's release passes have nothing to return.
// Tests that record the triggers sent derive from these.
#include "script/runtime/script_services.h"
#include "script/runtime/trigger_services.h"

// The world model's side (TriggerServices).
class ScriptlessTriggers : public TriggerServices {
public:
    int SendTrigger(CItem*, int, const TriggerArgs&) override { return 1; }
    bool HasAttachedScript(const CItem*) override { return false; }
    void GetHandlerRanges(const CItem*, int, std::vector<int>&) override {}
    void FreeAttachments(CItem*) override {}
    bool TakeIntReturn(s32&) override { return false; }
};

// The frame's and the rest of the server's side (ScriptServices).
class ScriptlessRuntime : public ScriptServices {
public:
    void ReleaseQueuedScriptValues() override {}
    void ReleaseQueuedScriptInstances() override {}
    int sendTrigger(CBaseObject*, int, CScriptInstance*) override { return 1; }
    int SendScriptMessage(CBaseObject*, const char*, int) override { return 0; }
    u32 GetInstanceObjectSerial(CScriptInstance*) override { return 0; }
};
