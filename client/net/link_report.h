#pragma once
// Diagnostics of the client's link: one line each, written to the client's log under the
// source "link" as warnings (so the game's log file keeps them and standard error shows them).
#include <string>

void ReportLink(const std::string& line);
