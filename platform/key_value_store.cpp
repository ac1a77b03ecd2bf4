#include "platform/key_value_store.h"

#include <map>

#include "platform/bounded_file_read.h"
#include "platform/paths.h"

namespace platform {
namespace {

// File format: one "name=value" per line; in values, backslash escapes backslash ("\\")
// and line ends ("\n", "\r"). Lines without "=" are ignored.
std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char n = s[++i];
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The store holds a handful of short values; a file larger than this is not ours.
constexpr size_t kMaxStoreBytes = 1 << 20;

// Reads every value. False when the file exists but cannot be read whole: a reader then sees
// no values.
bool Load(const std::string& path, std::map<std::string, std::string>& values) {
    values.clear();
    std::string text;
    FileReadResult read = ReadBoundedFile(path, kMaxStoreBytes, Oversize::kWholeOnly, text);
    if (read.status == FileReadStatus::kMissing) return true;
    if (!read.Read()) return false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto eq = line.find('=');
        if (eq == std::string::npos || eq == 0) continue;
        values[line.substr(0, eq)] = Unescape(line.substr(eq + 1));
    }
    return true;
}

}  // namespace

KeyValueStore::KeyValueStore(std::string path) : path_(std::move(path)) {}

KeyValueStore KeyValueStore::Default() {
    return KeyValueStore(UserConfigDirectory() + "/settings.txt");
}

std::optional<std::string> KeyValueStore::GetString(const std::string& name) const {
    std::map<std::string, std::string> values;
    Load(path_, values);
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

}  // namespace platform
