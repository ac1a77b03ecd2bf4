// Fuzz target: the key/value store's file (per-user settings: "name=value" lines with
// backslash escapes in values). Whatever the file holds, every name one of its lines gives
// reads a value.
//
// Input: the file's bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "platform/key_value_store.h"
#include "platform/types.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

std::string StorePath() {
    static const std::string path = [] {
        const std::string dir = FuzzScratchPath("zq_key_value_store_fuzz");
        std::filesystem::create_directories(dir);
        return dir + "/store.txt";
    }();
    return path;
}

// The names the file's lines give (the text before the first '=').
std::vector<std::string> NamesIn(const std::string& text) {
    std::vector<std::string> names;
    size_t at = 0;
    while (at < text.size() && names.size() < 64) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const size_t eq = text.find('=', at);
        if (eq != std::string::npos && eq > at && eq < end)
            names.push_back(text.substr(at, eq - at));
        at = end + 1;
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(data, data + size);
    {
        std::ofstream out(StorePath(), std::ios::binary | std::ios::trunc);
        out << text;
    }
    platform::KeyValueStore store(StorePath());
    const std::vector<std::string> names = NamesIn(text);
    for (const std::string& name : names)
        Check(store.GetString(name).has_value());
    std::remove(StorePath().c_str());
    return 0;
}

// Store files as an installation leaves them, and some hand-made ones.
extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    const std::string seeds[] = {
        "ExePath=/opt/zqdemo/zqdemo\nHWProfile/totalRAMInMB=2048\n"
        "Lines=one\\ntwo\\r\\\\three\\\\\n",
        "a=1\r\nb=\\\nc\\=d=x\n=novalue\nnoequals\nd=\\r\\n\\\\\\\n",
        "dup=1\ndup=2\n\n\n",
    };
    for (const std::string& s : seeds)
        emit(reinterpret_cast<const u8*>(s.data()), s.size());
}
