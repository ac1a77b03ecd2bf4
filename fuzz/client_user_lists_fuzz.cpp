// Fuzz target: the player's own files in the install directory, `obscene.lst` (scrambled
// words, one a line), `ignore.lst` (34-byte records) and `chardata.mul` (ten colours), read
// by the client shell. The lists keep to their bounds, and what was read, written back and
// read again is what was read.
//
// Input: the three files' bytes (FuzzSplit); an empty part is a missing file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "client/app/shell/client_app.h"
#include "fuzz/client_fuzz_support.h"
#include "fuzz/fuzz_check.h"

namespace {

void Place(const std::string& path, const std::vector<u8>& bytes) {
    if (bytes.empty()) {
        std::remove(path.c_str());
        return;
    }
    FuzzWriteFile(path, bytes.data(), bytes.size());
}

void CheckBounds(const CClientApp& app) {
    FUZZ_CHECK(app.obsceneWords.size() <= CClientApp::kMaxObsceneWords);
    for (const std::string& w : app.obsceneWords)
        FUZZ_CHECK(!w.empty() && w.size() <= CClientApp::kMaxObsceneWordLength);
    FUZZ_CHECK(app.ignoreList.size() <= CClientApp::kMaxIgnoreEntries);
    for (const IgnoreEntry& e : app.ignoreList)
        FUZZ_CHECK(std::memchr(e.name, '\0', sizeof e.name) != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string dir = FuzzScratchDir();
    FuzzInstallClientServices();
    const auto parts = FuzzSplit(data, size, 3);
    Place(dir + "obscene.lst", parts[0]);
    Place(dir + "ignore.lst", parts[1]);
    Place(dir + "chardata.mul", parts[2]);

    CClientApp first(dir, false);
    first.LoadWordLists();
    first.ReadCharData();
    CheckBounds(first);
    FUZZ_CHECK(first.SaveObsceneWords(nullptr) && first.SaveIgnoreList(nullptr) &&
               first.WriteCharData(nullptr));
    // The colours are the client settings', which the next object starts again from defaults.
    const ClientSettings written = TheClientSettings();

    CClientApp second(dir, false);
    second.LoadWordLists();
    second.ReadCharData();
    FUZZ_CHECK(second.obsceneWords == first.obsceneWords);
    FUZZ_CHECK(second.ignoreList.size() == first.ignoreList.size());
    for (size_t i = 0; i < first.ignoreList.size(); ++i) {
        FUZZ_CHECK(second.ignoreList[i].serial == first.ignoreList[i].serial);
        FUZZ_CHECK(std::strcmp(second.ignoreList[i].name, first.ignoreList[i].name) == 0);
    }
    FUZZ_CHECK(std::memcmp(second.slotSpeechHues, written.slotSpeechHues,
                           sizeof written.slotSpeechHues) == 0);
    FUZZ_CHECK(std::memcmp(second.slotEmoteHues, written.slotEmoteHues,
                           sizeof written.slotEmoteHues) == 0);
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    // Two words (one with a CR LF ending) and two damaged lines (a NUL first, a byte the
    // scrambling cannot give back), two ignored players and a short colour file.
    const std::string words = ScrambleText("darn") + "\r\n" + ScrambleText("heck") + "\n" +
                              std::string("\0x\n", 3) + "qn\x7f\x96{\n";
    std::vector<u8> ignore(68, 0);
    std::memcpy(ignore.data(), "Bob", 3);
    ignore[30] = 0x44;
    std::memcpy(ignore.data() + 34, "A name of twenty-nine letters!", 30);
    ignore[64] = 0x01;
    ignore[67] = 0x40;
    const std::vector<u8> colours = {0x22, 0x01, 0x35, 0x02, 0x10};
    const std::vector<u8> seed =
        FuzzJoin({std::vector<u8>(words.begin(), words.end()), ignore, colours});
    emit(seed.data(), seed.size());
}
