#pragma once
// The running script as the world builtins see it: the object its thread belongs to (the
// sender of its messages) and the self check a builtin makes after it fired a trigger.
#include "platform/types.h"

// The serial of the object whose script the running thread belongs to; 0 when no thread runs.
u32 RunningObjectSerial();
// Whether a script thread is running (message senders do nothing outside one).
bool ScriptThreadRunning();
// After a trigger: when `self` no longer names a live object (a handler deleted the caller),
// the running thread is ended and the answer is false: the builtin returns at once.
bool CallerSurvived(u32 self);
