/*
 * Forwards data warnings to the client log, on request once per key.
 */
#include "client/data/logs/data_log.h"

#include <mutex>
#include <set>

#include "client/data/logs/client_log.h"

void DataLog(const std::string& line) {
    LogClientWarning("data", line.c_str());
}

void DataLogOnce(const std::string& key, const std::string& line) {
    static std::mutex mutex;
    static std::set<std::string> seen;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // insert reports false for a known key. The lock ends with this block, so the sink is not
        // called while holding it.
        if (!seen.insert(key).second) return;
    }
    DataLog(line);
}
