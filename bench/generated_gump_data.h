#pragma once
// What the window-drawing benchmarks draw with: the generated gump art and fonts (built once
// per program) and the demo's skill records. A GeneratedGumpData in scope serves the art and
// has the fonts loaded; its files and the skills pair lie in an install folder of its own,
// which the client's settings name and the data cache reads while it exists (the Unicode fonts
// and the skill table are read from there, as the game reads them).
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "client/data/cache/data_file_cache.h"
#include "client/data/client_settings.h"
#include "client/data/skills/client_skill_table.h"
#include "client/data/text/fonts.h"
#include "tests/client/data/pictures/gump_art_fixture.h"
#include "tools/content_builder/client_files.h"
#include "tools/content_builder/font_and_gump_files.h"
#include "tools/content_builder/skill_names.h"

inline const std::map<std::string, std::vector<u8>>& BuiltGumpFiles() {
    static const std::map<std::string, std::vector<u8>> files = [] {
        std::map<std::string, std::vector<u8>> f;
        BuildFontAndGumpFiles(f, nullptr);
        return f;
    }();
    return files;
}

class GeneratedGumpData {
public:
    GeneratedGumpData()
        : art_(BuiltGumpFiles().at("gumpidx.mul"), BuiltGumpFiles().at("gumpart.mul")) {
        const std::vector<u8>& fonts = BuiltGumpFiles().at("fonts.mul");
        GetFontTable().LoadBytes(fonts.data(), fonts.size());
        std::filesystem::create_directories(installDir_);
        for (int f = 0; f < kDataFileCount; ++f)
            std::ofstream(installDir_ + DataFileTable(f).name, std::ios::binary);
        for (const auto& [name, bytes] : BuiltGumpFiles())
            Write(name, bytes);
        std::vector<u8> index, data;
        WriteIndexedRecords(BuildDemoSkillRecords(), index, data);
        Write("skills.idx", index);
        Write("skills.mul", data);
        EditClientSettings().SetInstallDir(installDir_);
        // The data cache over the install, as the game starts it: the skill table is read
        // from its skills pair.
        DataCacheSettings settings;
        settings.hdDir = installDir_;
        settings.maximumInstall = true;
        TheDataCache().Init(settings);
    }
    ~GeneratedGumpData() {
        TheDataCache().Shutdown();
        EditClientSettings().SetInstallDir(previousInstallDir_);
        std::error_code ec;
        std::filesystem::remove_all(installDir_, ec);
    }
    GeneratedGumpData(const GeneratedGumpData&) = delete;
    GeneratedGumpData& operator=(const GeneratedGumpData&) = delete;

private:
    void Write(const std::string& name, const std::vector<u8>& bytes) const {
        std::ofstream out(installDir_ + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    std::string previousInstallDir_ = TheClientSettings().InstallDir();
    std::string installDir_ = (std::filesystem::temp_directory_path() /
                               ("zq_bench_install_" + std::to_string(::getpid()))).string() +
                              "/";
    GumpFilesSource art_;
};
