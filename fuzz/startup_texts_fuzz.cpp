// Fuzz target: the start-up texts from the data archive (the greeting, the update note and
// the tips), then the greeting sent as at world entry. Each text keeps at most its 64 KB
// bound, is what the file began with, and the greeting's packet frames whole.
//
// Input: a flag byte (bit 0: the greeting is repeated past the bound), then the greeting,
// the update note and the text of every tip (FuzzSplit); an empty part is no file.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/client_fuzz_support.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_wire.h"
#include "fuzz/live_world_fuzz_support.h"
#include "server/net/connection/socket.h"
#include "server/net/login/startup_texts.h"
#include "server/net/speech/speech.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"

namespace {

struct Listener {
    WireSocket wire;
    CPlayer* player = nullptr;
};

Listener& TheListener() {
    static Listener* listener = [] {
        InstallLiveWorld(16);
        auto* l = new Listener;
        l->player = new CPlayer;
        l->player->SetSerial(g_objectManager.NewSerial());
        l->player->SetName("Ann");
        l->player->PlaceInWorldQuiet(Location(5, 5, 0));
        LinkPlayerToSocket(l->player, &l->wire);
        return l;
    }();
    return *listener;
}

// The text as loaded: the file's first bytes, up to the bound and its first NUL.
void CheckLoaded(const char* name, const std::vector<u8>& file) {
    const char* text = GetStartupText(name);
    if (file.empty()) {
        FUZZ_CHECK(text == nullptr);
        return;
    }
    FUZZ_CHECK(text != nullptr);
    const size_t length = std::strlen(text);
    FUZZ_CHECK(length <= kMaxStartupTextBytes && length <= file.size());
    FUZZ_CHECK(std::memcmp(text, file.data(), length) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    auto parts = FuzzSplit(data + 1, size - 1, 3);
    std::vector<u8>& greeting = parts[0];
    if ((data[0] & 1) && !greeting.empty()) {
        const std::vector<u8> once = greeting;
        while (greeting.size() <= kMaxStartupTextBytes)
            greeting.insert(greeting.end(), once.begin(), once.end());
    }
    auto fileOf = [&](const std::string& path) -> const std::vector<u8>& {
        if (path == StartupTextPath(0)) return parts[0];
        if (path == StartupTextPath(1)) return parts[1];
        return parts[2];
    };
    const int loaded = LoadTextFiles([&](const std::string& path, size_t limit, std::vector<u8>& out) {
        const std::vector<u8>& file = fileOf(path);
        out.assign(file.begin(), file.begin() + long(std::min(limit, file.size())));
        return true;
    });
    FUZZ_CHECK(loaded >= 0 && loaded <= kStartupTextCount);
    for (int i = 0; i < kStartupTextCount; ++i)
        CheckLoaded(StartupTextName(i), fileOf(StartupTextPath(i)));

    Listener& listener = TheListener();
    if (const char* text = GetStartupText("LOGIN.TXT")) SendSystemMessage(*listener.player, text);
    CheckWire(listener.wire);
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    const std::string greeting = "Welcome to the realm!\nMind the ferry's timetable.";
    const std::string update = "The mill is open again.";
    const std::string tip = "Double-click a door to open it.";
    for (u8 flag : {u8{0}, u8{1}}) {
        std::vector<u8> seed = {flag};
        const std::vector<u8> body = FuzzJoin({std::vector<u8>(greeting.begin(), greeting.end()),
                                               std::vector<u8>(update.begin(), update.end()),
                                               std::vector<u8>(tip.begin(), tip.end())});
        seed.insert(seed.end(), body.begin(), body.end());
        emit(seed.data(), seed.size());
    }
}
