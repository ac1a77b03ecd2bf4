// Fuzz target: the texts staff tools read: counselor dot commands, the game masters' set, query
// and add, world-fix files and `loginscr.txt`, on a small world with a player and a help queue.
//
// Input: a byte picking the reader (0 counselor command, 1 set, 2 query, 3 add, 4 world fixes,
// 5 login scripts), then the text.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/archive.h"
#include "core/archive_builder.h"
#include "fuzz/fuzz_scratch.h"
#include "fuzz/fuzz_wire.h"
#include "fuzz/live_world_fuzz_support.h"
#include "platform/types.h"
#include "server/admin/counselor_queue.h"
#include "server/admin/gm_commands.h"
#include "server/admin/login_scripts.h"
#include "server/admin/world_fixes.h"
#include "server/net/connection/socket.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"
#include "tests/server/world/delete_all_objects.h"

namespace {

// Reads the text as `loginscr.txt` the way the world load does: a member of the data archive.
void LoadLoginScriptsFrom(const std::string& text) {
    static const std::string path = [] {
        const std::string dir = FuzzScratchPath("zq_staff_texts_fuzz");
        std::filesystem::create_directories(dir);
        return dir + "/login.dat";
    }();
    ArchiveBuilder builder;
    builder.Add(kLoginScriptPath, text);
    if (!builder.Write(path) || !InitDataArchive(path.c_str())) return;
    LoadLoginScripts();
    ShutdownDataArchive();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool made = false;
    if (!made) {
        made = true;
        InstallLiveWorld(64);
    }
    if (size < 1) return 0;
    CPlayer* ann = NewAnn(10, 10);
    WireSocket* wire = new WireSocket;
    LinkPlayerToSocket(ann, wire);
    g_counselorQueue.AddRequest(ann->GetSerial(), "Ann", 0, "help");
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const char* c = text.c_str();  // stops at the first zero byte, as a packet's text does
    switch (data[0] % 6) {
        case 0: CounselorCommand(*ann, (std::string(".") + c).c_str()); break;
        case 1: GmSetCommand(nullptr, c); break;
        case 2: GmQueryCommand(nullptr, c); break;
        case 3: GmAddCommand(nullptr, c); break;
        case 4: ReplayWorldFixText(text); break;
        default: LoadLoginScriptsFrom(text); break;
    }
    CheckWire(*wire);
    g_counselorQueue.Clear();
    ClearLoginScripts();
    if (IsObjectAlive(ann->GetSerial(), ann)) UnlinkPlayer(wire);
    delete wire;
    DeleteAllObjects();
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    const std::string seeds[] = {
        std::string(1, '\0') + "next", std::string(1, '\0') + "jail",
        std::string(1, '\0') + "goto wyndale", "\x01me location 5 6 0", "\x01'Ann' skill 3 500",
        "\x02me curhp", "\x03me maxhp 5",
        "\x04" "c 5 6 0 100\nv 5 6 0 100 str name \"x\"\nv 5 6 0 100 loc l 1 2 3\nd 5 6 0 100\n",
        "\x05welcome\n  greeter more\n",
    };
    for (const std::string& s : seeds)
        emit(reinterpret_cast<const u8*>(s.data()), s.size());
}
