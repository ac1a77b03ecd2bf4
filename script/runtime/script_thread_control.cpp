/*
 * Forwards requests to stop the running script thread to two replaceable function pointers, and
 * keeps two stop counters for the process. Stopping and counting are separate: neither stop
 * function touches a counter.
 */
#include "script/runtime/script_thread_control.h"

namespace {
KillCurrentThreadHook g_killHook = nullptr;
StopCurrentThreadHook g_stopHook = nullptr;
unsigned long long g_limitStops = 0;
unsigned long long g_cutStops = 0;
}  // namespace

KillCurrentThreadHook SetKillCurrentThreadHook(KillCurrentThreadHook hook) {
    KillCurrentThreadHook previous = g_killHook;
    g_killHook = hook;
    return previous;
}

StopCurrentThreadHook SetStopCurrentThreadHook(StopCurrentThreadHook hook) {
    StopCurrentThreadHook previous = g_stopHook;
    g_stopHook = hook;
    return previous;
}

void KillCurrentThread() {
    if (g_killHook) g_killHook();
}

bool StopCurrentThread(const std::string& reason) {
    // A missing hook short-circuits to false, the same answer as when no thread runs.
    return g_stopHook && g_stopHook(reason);
}

void NoteScriptLimitStop() {
    ++g_limitStops;
}

unsigned long long ScriptLimitStopCount() {
    return g_limitStops;
}

void NoteScriptCutStop() {
    ++g_cutStops;
}

unsigned long long ScriptCutStopCount() {
    return g_cutStops;
}
