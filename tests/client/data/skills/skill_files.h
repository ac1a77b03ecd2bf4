#pragma once
// Skill records written as an install's skills pair (skills.idx, skills.mul, the other data
// files empty) into a folder of the test's own, with the data cache started over it as the game
// starts it over its install: the client's skill table is then loaded from there as the game
// loads it. The cache is shut down and the folder removed when it goes.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/data/cache/data_file_cache.h"
#include "tools/content_builder/client_files.h"

class SkillFiles {
public:
    explicit SkillFiles(const std::vector<IndexedRecord>& records) {
        static int made = 0;
        dir_ = ::testing::TempDir() + "zq_skills_" + std::to_string(::getpid()) + "_" +
               std::to_string(++made) + "/";
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        for (int f = 0; f < kDataFileCount; ++f)
            std::ofstream(dir_ + DataFileTable(f).name, std::ios::binary);
        std::vector<u8> index, data;
        WriteIndexedRecords(records, index, data);
        Write("skills.idx", index);
        Write("skills.mul", data);
        DataCacheSettings settings;
        settings.hdDir = dir_;
        settings.maximumInstall = true;
        TheDataCache().Init(settings);
    }
    ~SkillFiles() {
        TheDataCache().Shutdown();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    SkillFiles(const SkillFiles&) = delete;
    SkillFiles& operator=(const SkillFiles&) = delete;

    // A record of a flag byte and a name, as the skills pair holds them.
    static IndexedRecord Record(u8 flags, const std::string& name) {
        IndexedRecord r;
        r.present = true;
        r.bytes.push_back(flags);
        r.bytes.insert(r.bytes.end(), name.begin(), name.end());
        return r;
    }

private:
    void Write(const std::string& name, const std::vector<u8>& bytes) const {
        std::ofstream(dir_ + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::string dir_;
};
