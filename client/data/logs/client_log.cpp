/*
 * Passes the client's messages to one sink, created on first use; the three logging functions
 * differ only in the severity word they hand over.
 */
#include "client/data/logs/client_log.h"

LogSink& GetClientLogSink() {
    static LogSink sink;
    return sink;
}

void LogClientError(const char* source, const char* message) {
    GetClientLogSink().Log(0, 0, 0, "", source, "error", message);
}

void LogClientWarning(const char* source, const char* message) {
    GetClientLogSink().Log(0, 0, 0, "", source, "warning", message);
}

void LogClientInfo(const char* source, const char* message) {
    GetClientLogSink().Log(0, 0, 0, "", source, "info", message);
}
