#pragma once
// The program's persistent settings that live outside its install directory (the install
// path): named values in one text file under the user's configuration directory, which the
// program reads and never writes. Names are paths such as "HWProfile/totalRAMInMB". Each call
// reads the file anew.
#include <optional>
#include <string>

namespace platform {

class KeyValueStore {
public:
    // A store in the given file; the default is "settings.txt" in UserConfigDirectory().
    explicit KeyValueStore(std::string path);
    // The store in the user configuration directory as it is now.
    static KeyValueStore Default();

    const std::string& Path() const { return path_; }

    std::optional<std::string> GetString(const std::string& name) const;

private:
    std::string path_;
};

}  // namespace platform
