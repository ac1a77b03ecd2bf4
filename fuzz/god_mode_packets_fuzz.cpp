// Fuzz target: the 19 world-editing packet bodies and 0x37 from a player in god mode, on a small
// writable world (every data set writable, the art store absent: the target runs in an empty
// folder). After each packet the player's client holds only whole packets and no edit batch is
// left open.
//
// Input: packets, each a byte picking the id, a u16 (big-endian) body length, then the body.
// A fixed-length id takes its body cut or padded to the table's length.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/packet_reader.h"
#include "core/protocol/packet_table.h"
#include "fuzz/fuzz_scratch.h"
#include "fuzz/fuzz_wire.h"
#include "fuzz/live_world_fuzz_support.h"
#include "platform/types.h"
#include "server/admin/god_mode_packets.h"
#include "server/admin/live_edits.h"
#include "server/net/connection/socket.h"
#include "server/server_config.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"
#include "tests/server/world/delete_all_objects.h"

namespace {

constexpr u8 kIds[] = {0x0A, 0x0C, 0x0E, 0x14, 0x19, 0x1D, 0x35, 0x36, 0x46, 0x47,
                       0x48, 0x49, 0x4A, 0x58, 0x61, 0x62, 0x67, 0x9C, 0x9D, 0x37};

// Makes the world once; answers the empty folder each input runs in.
const std::filesystem::path& MakeWorldOnce() {
    static const std::filesystem::path scratch = [] {
        InstallLiveWorld(64);
        g_serverConfig.terrain = g_serverConfig.tiledata = g_serverConfig.hues = 1;
        g_serverConfig.animdata = g_serverConfig.art = g_serverConfig.templates = 1;
        const std::filesystem::path made =
            std::filesystem::path(FuzzScratchPath("zq_god_mode_fuzz")) / "run";
        std::filesystem::create_directories(made);
        return made;
    }();
    return scratch;
}

// Art edits write the world folder's art beside the folder the game runs in: each input runs in
// an empty scratch folder, where they find none and are refused, as in a run without it. The
// working directory the fuzzer started in is put back after the input, since the fuzzer reads
// its corpus and writes its findings by paths relative to it.
class InScratchFolder {
public:
    explicit InScratchFolder(const std::filesystem::path& scratch)
        : started_(std::filesystem::current_path()) {
        std::filesystem::current_path(scratch);
    }
    ~InScratchFolder() { std::filesystem::current_path(started_); }
    InScratchFolder(const InScratchFolder&) = delete;
    InScratchFolder& operator=(const InScratchFolder&) = delete;

private:
    std::filesystem::path started_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const InScratchFolder inScratch(MakeWorldOnce());
    CPlayer* ann = NewAnn(10, 10);
    ann->SetFlagWord(kPlayerGodRights | kPlayerEditing | kPlayerGameMaster);
    WireSocket* wire = new WireSocket;
    LinkPlayerToSocket(ann, wire);
    CItem* plain = g_objectManager.CreateItem(100);
    plain->PlaceInWorld(Location(11, 10, 0));

    size_t at = 0;
    std::vector<u8> packet;
    while (NextRequest(data, size, at, kIds, packet)) {
        const u8 id = packet[0];
        PacketReader r(packet.data(), packet.size(), PacketHeaderSize(id));
        if (id == 0x37) {
            HandleMoveObject(*ann, r);
        } else {
            FindGodModeHandler(id)(*ann, r);
        }
        CheckWire(*wire);
        if (EditBatchDepth() != 0) std::abort();
        if (!g_objectManager.FindBySerial(ann->GetSerial())) std::abort();
    }
    UnlinkPlayer(wire);
    delete wire;
    DeleteAllObjects();
    return 0;
}

extern "C" void ZqFuzzSeeds(void (*emit)(const u8* data, size_t size)) {
    auto add = [](std::vector<u8>& seed, u8 pick, const std::vector<u8>& body) {
        seed.insert(seed.end(), {pick, u8(body.size() >> 8), u8(body.size())});
        seed.insert(seed.end(), body.begin(), body.end());
    };
    std::vector<u8> seed;
    add(seed, 0, {4, 0, 12, 0, 10, 0, 100, 0, 0, 0});            // 0x0A: create
    add(seed, 9, {0, 5, 0, 5, 0, 9, 0, 3, 0, 3});                // 0x47: a rectangle
    add(seed, 9, {0, 60, 0, 60, 0, 9, 0xFF, 0xFE, 0xFF, 0xFE});  // 0x47: clipped
    add(seed, 3, {0, 7, 0, 7, 5});                               // 0x14
    add(seed, 16, {0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 4, 0, 4, 0, 0, 0, 0});  // 0x67
    add(seed, 19, {0, 0, 0, 0, 0, 1, 1});                                         // 0x37
    emit(seed.data(), seed.size());
}
