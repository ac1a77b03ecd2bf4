/*
 * Passes the link's diagnostics to the client's warning log as C strings.
 */
#include "client/net/link_report.h"

#include "client/data/logs/client_log.h"

void ReportLink(const std::string& line) {
    LogClientWarning("link", line.c_str());
}
