/*
 * Answers come from the current thread at each call, so a builtin keeps its caller's serial before
 * firing.
 */
#include "server/script_api/script_caller.h"

#include "script/runtime/script_instance.h"
#include "script/runtime/script_thread.h"
#include "script/runtime/script_thread_control.h"
#include "server/world/objects/object_manager.h"

u32 RunningObjectSerial() {
    CScriptThread* t = CurrentScriptThread();
    return t && t->GetInstance() ? t->GetInstance()->GetObjectSerial() : 0;
}

bool ScriptThreadRunning() {
    return CurrentScriptThread() != nullptr;
}

// A self of 0 names no object to lose, so it passes.
bool CallerSurvived(u32 self) {
    if (!self || g_objectManager.FindBySerial(self)) return true;
    KillCurrentThread();
    return false;
}
