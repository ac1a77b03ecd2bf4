// Generic-gump answers (0xB1) from a player: each reply carries 50 switches and 10 texts of 20
// characters; the handler checks it against its packet, builds the two lists and hands them
// to a script's "genericgump" handler, which counts the switches. Goal: at least 200,000
// replies a second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_goal.h"
#include "core/packet_reader.h"
#include "script/compiler/script_compiler.h"
#include "script/runtime/script_manager.h"
#include "script/runtime/script_thread.h"
#include "script/runtime/triggers.h"
#include "server/frame/server_services.h"
#include "server/net/requests/window_replies.h"
#include "server/world/items/item.h"
#include "server/world/map/sector_grid.h"
#include "server/world/mobiles/mobile_table.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"
#include "tests/script/memory_class_source.h"

namespace {

constexpr int kSwitches = 50;
constexpr int kTexts = 10;
constexpr int kTextChars = 20;
constexpr int kGumpId = 77;

constexpr const char* kGump = R"(
member int switches;
trigger genericgump(77) {
    switches = switches + numInList(selectList);
    return 1;
}
)";

// The reply as the client sends it.
std::vector<u8> Reply(u32 serial) {
    std::vector<u8> p = {0xB1, 0, 0};
    auto longField = [&](u32 v) {
        for (int s = 24; s >= 0; s -= 8) p.push_back(u8(v >> s));
    };
    auto word = [&](u16 v) {
        p.push_back(u8(v >> 8));
        p.push_back(u8(v));
    };
    longField(serial);
    longField(kGumpId);
    longField(1);
    longField(kSwitches);
    for (int i = 0; i < kSwitches; ++i) longField(u32(100 + i));
    longField(kTexts);
    for (int i = 0; i < kTexts; ++i) {
        word(u16(i));
        word(kTextChars);
        for (int c = 0; c < kTextChars; ++c) word(u16('a' + c));
    }
    p[1] = u8(p.size() >> 8);
    p[2] = u8(p.size());
    return p;
}

void BM_GenericGumpReplies(benchmark::State& state) {
    InstallServerServices();
    g_sectorGrid.Build(0, 0, 64, 64);
    g_mobileTable.CreateGrid(0, 0, 64, 64);
    ScriptCompiler compiler;
    std::string errors;
    compiler.AddSource({"gump.zqs", "gump", kGump}, errors);
    if (errors.empty()) compiler.Validate(errors);
    if (!errors.empty()) {
        state.SkipWithError(errors.c_str());
        return;
    }
    MemoryClassSource source;
    source.strings = compiler.Strings().ToText();
    source.files = compiler.TokenFiles();
    GetScriptManager().SetClassSource(&source);
    auto* player = new CPlayer;
    player->SetSerial(g_objectManager.NewSerial());
    player->PlaceInWorldQuiet(Location(10, 10, 0));
    CItem* gump = g_objectManager.CreateItem(100);
    gump->PlaceInWorld(Location(11, 10, 0));
    if (AttachScript(gump, "gump", 0) != nullptr) {
        state.SkipWithError("the gump script does not attach");
        return;
    }
    const std::vector<u8> reply = Reply(gump->GetSerial());
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        PacketReader packet(reply.data(), reply.size(), 3);
        HandleGenericGumpReply(*player, packet);
        GetScriptManager().FreeReleasedInstances();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed(int64_t(state.iterations()));
    ReportAtLeastGoal(state, "gump_replies_per_s", double(state.iterations()) / seconds, 200000.0,
                      "replies/s");
}
BENCHMARK(BM_GenericGumpReplies);

}  // namespace
