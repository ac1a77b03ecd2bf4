#pragma once
// The client thread's log: a sink of its own (the server's log belongs to the server
// thread), which the game writes to its log file.
#include "core/log_sink.h"

LogSink& GetClientLogSink();
// A system entry: source tag, severity "error", message.
void LogClientError(const char* source, const char* message);
// The same of severity "warning".
void LogClientWarning(const char* source, const char* message);
// A system entry of severity "info": the game's log file keeps it, standard error does not.
void LogClientInfo(const char* source, const char* message);
