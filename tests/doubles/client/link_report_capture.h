#pragma once
// The link's diagnostics (ReportLink) logged while it exists: the client log's entries of the
// source "link", read back as their lines.
#include <algorithm>
#include <string>
#include <vector>

#include "client/data/logs/client_log.h"
#include "tests/doubles/core/log_capture.h"

class LinkReportCapture {
public:
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const LogRecord& r : log_.FromSource("link"))
            lines.push_back(r.message);
        return lines;
    }
    int Count(const std::string& line) const {
        const std::vector<std::string> lines = Lines();
        return int(std::count(lines.begin(), lines.end(), line));
    }
    bool Has(const std::string& line) const { return Count(line) > 0; }
    void Clear() { log_.Clear(); }

private:
    LogCapture log_{GetClientLogSink()};
};
