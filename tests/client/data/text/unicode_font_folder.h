#pragma once
// Unicode font files laid in an install folder of the test's own, which the client's settings
// name while it exists: the client reads its fonts from there as the game reads them from its
// install. The other files of the install named before are linked into it. The folder is new
// for every one made, so the fonts are read again; when it goes, the settings name the install
// they named before.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/data/client_settings.h"
#include "platform/types.h"

class UnicodeFontFolder {
public:
    // Font 0 ("unifont.mul") with these bytes.
    explicit UnicodeFontFolder(const std::vector<u8>& font0) : UnicodeFontFolder() {
        Add(0, font0);
    }
    UnicodeFontFolder() : previous_(TheClientSettings().InstallDir()) {
        static int made = 0;
        dir_ = ::testing::TempDir() + "zq_unifont_" + std::to_string(::getpid()) + "_" +
               std::to_string(++made) + "/";
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::error_code ec;
        if (!previous_.empty() && std::filesystem::is_directory(previous_, ec)) {
            for (const auto& entry : std::filesystem::directory_iterator(previous_, ec)) {
                const std::string name = entry.path().filename().string();
                if (entry.is_regular_file(ec) && name.rfind("unifont", 0) != 0)
                    std::filesystem::create_symlink(std::filesystem::absolute(entry.path()),
                                                    dir_ + name, ec);
            }
        }
        EditClientSettings().SetInstallDir(dir_);
    }
    ~UnicodeFontFolder() {
        EditClientSettings().SetInstallDir(previous_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    UnicodeFontFolder(const UnicodeFontFolder&) = delete;
    UnicodeFontFolder& operator=(const UnicodeFontFolder&) = delete;

    // Writes font `font`'s file (0: unifont.mul, 1 and 2: unifont1.mul, unifont2.mul); a font
    // already read from this folder keeps what it read.
    void Add(int font, const std::vector<u8>& bytes) const {
        const std::string name =
            font == 0 ? "unifont.mul" : "unifont" + std::to_string(font) + ".mul";
        std::ofstream out(dir_ + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const std::string& Dir() const { return dir_; }

private:
    std::string previous_;
    std::string dir_;
};
