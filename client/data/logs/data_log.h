#pragma once
// The data layer's log lines: conditions the client survives but someone should hear about
// (a tile block that could not be written to disk, a record it had to skip), written to the
// client's log under the source "data" as warnings.
#include <string>

void DataLog(const std::string& line);
// Logs the line the first time this key is seen in the process; later calls do nothing.
void DataLogOnce(const std::string& key, const std::string& line);
