#pragma once
// How values and builtins stop the running script thread on a script run-time error. The
// interpreter installs the hooks that stop its current thread; without them nothing happens.
#include <string>

using KillCurrentThreadHook = void (*)();
// Stops the current thread with a log line giving the reason, the class, the handler and the
// statement; answers false when no thread runs (nothing is logged then).
using StopCurrentThreadHook = bool (*)(const std::string& reason);

// Installs the hook (null removes it); returns the previous one.
KillCurrentThreadHook SetKillCurrentThreadHook(KillCurrentThreadHook hook);
StopCurrentThreadHook SetStopCurrentThreadHook(StopCurrentThreadHook hook);
// Stops the current script thread at its next step; nothing when no thread runs.
void KillCurrentThread();
// The same with a log line (once per thread: a thread already stopped logs nothing more);
// false when no thread runs.
bool StopCurrentThread(const std::string& reason);

// Counts a stop of the current thread at one of the interpreter's limits (its statements, its
// time, the call depth and stack, the size of values); the interpreter and the values' checks
// call it as they stop a thread so.
void NoteScriptLimitStop();
// How many threads have been stopped at a limit since the process began: a caller that
// compares it before and after running a handler learns whether the handler ran to one.
unsigned long long ScriptLimitStopCount();
// Counts a stop of the current thread for time it never had whole: the work it ran for had
// less than its own limit left for it (script_work_budget.h). Not the handler's fault.
void NoteScriptCutStop();
// How many threads have been cut so since the process began.
unsigned long long ScriptCutStopCount();
