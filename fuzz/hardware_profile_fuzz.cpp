// Fuzz target: the stored hardware profile `hwprofile.dat` and the system texts the profile
// is collected from (/proc/cpuinfo, /proc/mounts). A stored profile that reads is written
// back and reads the same; a profile collected from the texts is stored by the first report
// and matches on the second, which then sends nothing.
//
// Input: the stored file, the cpuinfo text and the mounts text (FuzzSplit), then nothing.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "client/net/login/hardware_profile.h"
#include "fuzz/client_fuzz_support.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = FuzzScratchDir() + "hwprofile.dat";
    const auto parts = FuzzSplit(data, size, 3);
    FuzzWriteFile(path, parts[0].data(), parts[0].size());

    HardwareProfile stored;
    if (ReadHardwareProfile(path, stored)) {
        FUZZ_CHECK(HardwareProfilesMatch(stored, stored));
        FUZZ_CHECK(WriteHardwareProfile(path, stored));
        HardwareProfile again;
        FUZZ_CHECK(ReadHardwareProfile(path, again) && again == stored);
    }

    HardwareSources sources;
    sources.cpuinfo.assign(parts[1].begin(), parts[1].end());
    sources.mounts.assign(parts[2].begin(), parts[2].end());
    sources.fileSystemMB = [](const std::string& mountPoint) {
        return u64(std::hash<std::string>{}(mountPoint) & 0x3FFFF);
    };
    sources.measuredClockMHz = [] { return 233; };
    sources.totalRamBytes = u64(size) << 24;
    sources.processorCount = long(size % 300) - 20;
    sources.gmtOffsetSeconds = (long(size % 49) - 24) * 1800;
    const int mhz = CpuClockFromCpuInfo(sources.cpuinfo);
    FUZZ_CHECK(mhz >= -1 && mhz <= 1000000);
    HardwareProfile fresh;
    FUZZ_CHECK(CollectHardwareProfile(fresh, sources) == 1);
    HardwareProfileChanged(path, fresh);
    FUZZ_CHECK(!HardwareProfileChanged(path, fresh));
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    HardwareSources sources;
    sources.cpuinfo = "processor\t: 0\ncpu MHz\t\t: 199.9\n";
    sources.mounts = "/dev/sda1 / ext4 rw 0 0\n";
    sources.fileSystemMB = [](const std::string&) { return u64(4000); };
    sources.totalRamBytes = u64(64) << 20;
    sources.processorCount = 1;
    HardwareProfile profile;
    CollectHardwareProfile(profile, sources);
    const std::string path = FuzzScratchDir() + "hwprofile-seed.dat";
    WriteHardwareProfile(path, profile);
    std::string stored;
    std::ifstream in(path, std::ios::binary);
    stored.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const std::string mounts = sources.mounts + "proc /proc proc rw 0 0\n/dev/sda1 /again x\n" +
                               "/dev/sdb2 /home ext4 rw 0 0\n";
    const std::vector<u8> seed = FuzzJoin({std::vector<u8>(stored.begin(), stored.end()),
                                           std::vector<u8>(sources.cpuinfo.begin(), sources.cpuinfo.end()),
                                           std::vector<u8>(mounts.begin(), mounts.end())});
    emit(seed.data(), seed.size());
}
