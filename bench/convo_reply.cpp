// What an NPC's answer costs: GetReply over the demo's conversation data (read from the
// build's archive) for a townsperson, the smith and the baker, on a mix of spoken lines that
// find a greeting, a topic, the default table or nothing. Goal: 200,000 replies a second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/bench_goal.h"
#include "bench/bench_services.h"
#include "core/archive.h"
#include "platform/random.h"
#include "server/rules/convo/convo_manager.h"
#include "server/world/mobiles/npc.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_ConvoReply(benchmark::State& state) {
    InstallGameServicesOnce();
    platform::SeedRandom(5);
    if (!InitDataArchive(ZQ_RUN_DIR "/zqdemo.dat")) {
        state.SkipWithError("no demo archive");
        return;
    }
    std::string error;
    const bool loaded = TheConvoManager().LoadFromArchive(&error);
    ShutdownDataArchive();
    if (!loaded) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<CNPC*> npcs;
    for (const char* fragment : {"townsfolk", "smith", "baker"}) {
        CNPC* npc = new CNPC;
        npc->AddFragment(fragment);
        npc->SetName("Odo");
        npc->SetRealStat(kStatIntelligence, 50);
        npcs.push_back(npc);
    }
    CNPC* speaker = new CNPC;
    speaker->SetName("Ann");
    const char* lines[] = {"hello there", "where is the bank?", "I need a sword",
                           "any bread today?", "what news of the moons", "hey",
                           "tell me about the weather", "what is thy job", "farewell friend",
                           "a line nobody answers at all"};
    long long done = 0;
    size_t said = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        const std::string reply =
            TheConvoManager().GetReply(npcs[size_t(done % 3)], speaker, nullptr,
                                       lines[size_t(done % 10)]);
        said += reply.size();
        ++done;
    }
    benchmark::DoNotOptimize(said);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ReportAtLeastGoal(state, "replies_per_s", double(done) / seconds, 200000.0, "replies/s");
    for (CNPC* npc : npcs) npc->DeleteSelf();
    speaker->DeleteSelf();
    TheConvoManager().Clear();
}
BENCHMARK(BM_ConvoReply);

}  // namespace
