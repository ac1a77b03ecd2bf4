#pragma once
// A clean client world whose data cache reads the generated install linked into the test's
// directory, except the multi pair (and other files a test asks for): this test's own copies,
// into which the fixture multis are written through the cache's own record writer (the path an
// edit server's patch takes), so the shared install is never changed.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/data/cache/data_file_cache.h"
#include "core/byte_order.h"
#include "tests/client/app/client_test_env.h"
#include "tests/client/world/world_fixture.h"

// A component of a fixture multi (flags 1: a visible member).
struct FixturePart {
    u16 graphic;
    s16 x, y, z;
    u32 flags = 1;
};

// The multi record of the components: 12 little-endian bytes each.
inline std::vector<u8> MultiRecordBytes(const std::vector<FixturePart>& parts) {
    std::vector<u8> out;
    for (const FixturePart& p : parts) {
        AppendLe16(out, p.graphic);
        AppendLe16(out, u16(p.x));
        AppendLe16(out, u16(p.y));
        AppendLe16(out, u16(p.z));
        AppendLe32(out, p.flags);
    }
    return out;
}

// Replaces a multi record the way an edit server's patch does.
inline void WriteMultiRecord(int multi, const std::vector<u8>& bytes) {
    ASSERT_TRUE(TheDataCache().UpdateRecord(kFileMultiIndex, kFileMulti, multi, 0, bytes.data(),
                                            s32(bytes.size())));
}

// The fixture's multis: 5 a small house of a floor and two walls (one piece not a member), 6
// a single record, 7 a boat of three planks; 9 has no record.
inline void WriteFixtureMultis() {
    WriteMultiRecord(5, MultiRecordBytes({{0x0064, 0, 0, 0},
                                          {0x0065, -3, 2, 0},
                                          {0x0066, 1, 1, 5},
                                          {0x0067, 2, 0, 0, 0}}));
    WriteMultiRecord(6, MultiRecordBytes({{0x0070, 0, 0, 0}}));
    WriteMultiRecord(7, MultiRecordBytes({{0x0080, 0, 0, 0},
                                          {0x0081, 0, -1, 0},
                                          {0x0081, 0, 1, 0},
                                          {0x0082, 1, 0, 2}}));
    WriteMultiRecord(9, {});
}

// Replaces the links of the named install files in `dir` with copies of their own.
inline void OwnInstallCopies(const std::string& dir, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        const std::string path = dir + name;
        if (!std::filesystem::is_symlink(path)) continue;
        const std::filesystem::path target = std::filesystem::read_symlink(path);
        std::filesystem::remove(path);
        std::filesystem::copy_file(target, path);
    }
}

class MultiWorldFixture : public WorldFixture {
protected:
    void SetUp() override {
        env_.reset(new ClientTestEnv);
        env_->LinkClientInstall();
        std::vector<std::string> own = OwnCopies();
        own.push_back("multi.idx");
        own.push_back("multi.mul");
        OwnInstallCopies(env_->InstallDir(), own);
        DataCacheSettings s;
        s.hdDir = env_->InstallDir();
        s.maximumInstall = true;
        TheDataCache().Init(s);
        WriteFixtureMultis();
    }
    void TearDown() override {
        ResetWorld();
        TheDataCache().Shutdown();
    }
    // Install files besides the multi pair that this test writes to.
    virtual std::vector<std::string> OwnCopies() const { return {}; }

    std::unique_ptr<ClientTestEnv> env_;
};
