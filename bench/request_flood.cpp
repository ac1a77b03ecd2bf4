// What one connection's flood of a costly request costs the world's tick. The shipped demo
// world runs tick by tick, its connections served by the network's pass before each world
// tick, as a server with a listener serves them. Two plain clients over TCP, written from the
// packet layouts (the tests' scripted peer): one walks back and forth, one stands beside it and
// floods one kind of request, topping it up every tick so that twice a pass's share of packets
// waits for every pass. A tick is the pass and the world tick together, timed by the server
// thread's processor time (on a shared machine the wall clock also counts what the others
// ran). The game's clock is stepped 250 ms a tick, and the ticks keep that pace on the wall
// clock too, so that each finds the caches as cold as the game's ticks find them.
//
// The floods: resynchronisations in the town square (the crowd of the square shown again each
// time), "buy" and "sell" said beside the smith (its shop's windows), the player's own status,
// the smith's status and the whole skill list. Each is set against the same ticks without a
// flood at the same place, and the run prints the mean and the worst tick of both, the ticks
// over 10 ms, and the flood's requests answered a tick with the bytes sent back for each.
// The goal: the flood adds at most 1 ms to the mean tick and makes no tick over 10 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_goal.h"
#include "bench/main/run_benchmarks.h"
#include "bench/thread_cpu.h"
#include "platform/clock.h"
#include "platform/tcp_socket.h"
#include "server/frame/server_services.h"
#include "server/frame/time_manager.h"
#include "server/net/connection/listen_socket.h"
#include "server/net/connection/socket.h"
#include "server/net/connection/socket_poll.h"
#include "server/rules/shop_keeper.h"
#include "server/server_config.h"
#include "server/world/objects/object_manager.h"
#include "server/world/persistence/world_init.h"
#include "server/world/persistence/world_save.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"
#include "tests/doubles/platform/manual_clock.h"
#include "tests/support/scripted_peer.h"

namespace {

constexpr int kTickMs = 250;
constexpr int kTicks = 120;
constexpr int kSmithTemplate = 1040;
constexpr double kAddedMeanGoalMs = 1.0;
constexpr double kWorstGoalMs = 10.0;
constexpr int kWalkLeg = 4;  // steps east, then as many west

const char* const kWalker = "Walker";
const char* const kFlooder = "Flooder";

enum class Place { kTownSquare, kBySmith };

struct TickFigures {
    double mean = 0;
    double worst = 0;
    int overGoal = 0;
};

TickFigures Figures(const std::vector<double>& ticks) {
    TickFigures f;
    for (double t : ticks) {
        f.mean += t;
        f.worst = std::max(f.worst, t);
        if (t > kWorstGoalMs) ++f.overGoal;
    }
    f.mean /= double(ticks.size());
    return f;
}

// The demo world and its two clients, made once.
class FloodWorld {
public:
    static FloodWorld& Get() {
        static FloodWorld world;
        made_ = true;
        return world;
    }
    // Ends the clients and the world (before the process's own ends run).
    static void Close() {
        if (made_) Get().CloseWorld();
    }
    bool Ready() const { return error_.empty(); }
    const std::string& Error() const { return error_; }

    // The flooder a step east of the place, the walker two steps south-west of it, and a few
    // ticks for the views to settle; false when a place is taken.
    bool PlaceClients(Place where) {
        const Location at = where == Place::kBySmith
                                ? g_objectManager.FindBySerial(smith_)->GetWorldLocation()
                                : Location(square_.x - 1, square_.y, square_.z);
        CPlayer* flooder = GetPlayerRegistry().FindByName(kFlooder);
        CPlayer* walker = GetPlayerRegistry().FindByName(kWalker);
        const bool placed = flooder->MoveTo(Location(at.x + 1, at.y, at.z)) &&
                            walker->MoveTo(Location(at.x - 2, at.y + 2, at.z));
        for (int i = 0; i < 8; ++i)
            Tick();
        return placed;
    }

    // kTicks ticks beside the walker, the flooder sending `request` (or nothing) so that twice
    // a pass's share of packets waits for every pass. Answers the ticks' times; `answered`
    // counts the requests the passes took, `answerBytes` the bytes the flooder was sent.
    std::vector<double> Run(const std::vector<u8>* request, long& answered, long& answerBytes) {
        std::vector<double> ticks;
        CUserSock* socket = FloodSocket();
        const long bytesBefore = floodAnswerBytes_;
        long sent = 0;
        for (int i = 0; i < kTicks; ++i) {
            const auto start = std::chrono::steady_clock::now();
            if (request && socket) {
                for (long k = long(socket->received / request->size()); k < 2 * kPacketsPerPass;
                     ++k) {
                    flooder_->SendRaw(*request);
                    ++sent;
                }
            }
            ticks.push_back(Tick());
            std::this_thread::sleep_until(start + std::chrono::milliseconds(kTickMs));
        }
        answered = request && socket ? sent - long(socket->received / request->size()) : 0;
        answerBytes = floodAnswerBytes_ - bytesBefore;
        // What the flood left waiting is served before the next run, untimed.
        for (int i = 0; i < 200 && socket && socket->received > 0; ++i)
            Tick();
        return ticks;
    }

    // The same ticks without a flood at the place (run once for each place).
    const TickFigures& Quiet(Place where) {
        auto found = quiet_.find(where);
        if (found != quiet_.end()) return found->second;
        long none = 0, noBytes = 0;
        return quiet_[where] = Figures(Run(nullptr, none, noBytes));
    }

    u32 SmithSerial() const { return smith_; }
    u32 FlooderSerial() const { return flooder_ ? flooder_->Self() : 0; }

private:
    FloodWorld() : clock_(1000) {
        const std::string dir =
            (std::filesystem::temp_directory_path() / "zq_bench_request_flood").string();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        SetWorldSavePaths(dir + "/zqdemo.sav", dir + "/zqdemo.sta");
        std::string error;
        if (!g_serverConfig.Start((std::string(ZQ_RUN_DIR) + "/zqdemo.dat").c_str(), &error)) {
            error_ = "the server did not start: " + error;
            return;
        }
        InstallServerServices();
        if (CreateWorld(g_serverConfig.width, g_serverConfig.height) != 0) {
            error_ = "the demo world did not load";
            return;
        }
        auto* listener = new CListenSocket;
        if (!listener->Init(0, 8)) {
            error_ = "no listener";
            return;
        }
        if (!walkerWire_.Connect(listener->port) || !flooderWire_.Connect(listener->port)) {
            error_ = "the clients did not connect";
            return;
        }
        walker_ = std::make_unique<peer::ScriptedPeer>(walkerWire_);
        flooder_ = std::make_unique<peer::ScriptedPeer>(flooderWire_);
        if (!Enter(*walker_, kWalker) || !Enter(*flooder_, kFlooder)) {
            error_ = "the clients did not enter the world";
            return;
        }
        for (CShopKeeper* s = CShopKeeper::FirstInList(); s; s = s->NextInList())
            if (s->GetTemplateId() == kSmithTemplate && !s->IsDetached()) smith_ = s->GetSerial();
        if (g_objectManager.FindBySerial(smith_) == nullptr) {
            error_ = "no smith in the town";
            return;
        }
        // New characters start in the town square.
        square_ = GetPlayerRegistry().FindByName(kFlooder)->GetWorldLocation();
    }

    void CloseWorld() {
        walker_.reset();
        flooder_.reset();
        DeleteAllSockets();
        DestroyWorldObjects();
        g_serverConfig.Stop();
    }

    // One tick: the walker steps, the clock steps, the network's pass serves the connections,
    // the world ticks, and the clients take what they were sent. Answers the server thread's
    // processor time of the pass and the world tick, in ms.
    double Tick() {
        if (walker_->Self() != 0) {
            const u8 direction = walked_ % (2 * kWalkLeg) < kWalkLeg ? 2 : 6;
            walker_->SendRaw({0x02, direction, u8(walked_ % 255 + 1)});
            ++walked_;
        }
        clock_.Advance(kTickMs);
        const double start = ThreadCpuMs();
        SocketSelectPoll(0, true);
        g_timeManager.Update(platform::NowMs());
        const double took = ThreadCpuMs() - start;
        // The packets go out at once: the game leaves the send delay on for accepted
        // connections, which would hold them for the client's delayed acknowledgement, a wait
        // of the wall clock that the stepped ticks do not see.
        for (CSocket* s = SocketList.head; s; s = s->next)
            if (s->handle != -1)
                platform::SetSocketOption(s->handle, platform::SocketOption::kNoDelay, true);
        walker_->Pump();
        flooder_->Pump();
        for (const peer::Packet& p : flooder_->Received())
            floodAnswerBytes_ += long(p.bytes.size());
        walker_->ClearReceived();
        flooder_->ClearReceived();
        return took;
    }

    // Logs in and makes a character of the name, which enters the world.
    bool Enter(peer::ScriptedPeer& p, const char* name) {
        if (!p.AccountLogin(name, "pw") || !TicksUntil(p, 0x81)) return false;
        peer::NewCharacter c;
        c.name = name;
        return p.CreateCharacter(c) && TicksUntil(p, 0x1B) && TicksUntil(p, 0x55);
    }
    bool TicksUntil(peer::ScriptedPeer& p, u8 id) {
        for (int i = 0; i < 40; ++i) {
            if (p.Count(id) > 0) return true;
            clock_.Advance(kTickMs);
            SocketSelectPoll(0, true);
            g_timeManager.Update(platform::NowMs());
            for (CSocket* s = SocketList.head; s; s = s->next)
                if (s->handle != -1)
                    platform::SetSocketOption(s->handle, platform::SocketOption::kNoDelay, true);
            p.Pump();
        }
        return false;
    }

    // The flooder's server connection, or null.
    static CUserSock* FloodSocket() {
        CPlayer* p = GetPlayerRegistry().FindByName(kFlooder);
        return p ? UserSockOf(p) : nullptr;
    }

    static inline bool made_ = false;
    ManualClock clock_;
    peer::TcpWire walkerWire_;
    peer::TcpWire flooderWire_;
    std::unique_ptr<peer::ScriptedPeer> walker_;
    std::unique_ptr<peer::ScriptedPeer> flooder_;
    u32 smith_ = 0;
    Location square_;
    int walked_ = 0;
    long floodAnswerBytes_ = 0;
    std::map<Place, TickFigures> quiet_;
    std::string error_;
};

void RunFlood(benchmark::State& state, const char* what, Place where,
              const std::vector<u8>& request) {
    FloodWorld& world = FloodWorld::Get();
    const char* error = !world.Ready()               ? world.Error().c_str()
                        : !world.PlaceClients(where) ? "the clients could not be placed"
                                                     : nullptr;
    if (error) {
        state.SkipWithError(error);
        return;
    }
    const TickFigures quiet = world.Quiet(where);
    TickFigures flood;
    long answered = 0, answerBytes = 0;
    for (auto _ : state)
        flood = Figures(world.Run(&request, answered, answerBytes));
    std::fprintf(stderr,
                 "%s: mean tick %.3f ms (no flood %.3f ms), worst %.3f ms (no flood %.3f ms), "
                 "ticks over %.0f ms %d (no flood %d); %.1f requests answered a tick, %.0f "
                 "bytes sent back for each\n",
                 what, flood.mean, quiet.mean, flood.worst, quiet.worst, kWorstGoalMs,
                 flood.overGoal, quiet.overGoal, double(answered) / kTicks,
                 answered > 0 ? double(answerBytes) / double(answered) : 0.0);
    state.counters["quiet_mean_ms"] = quiet.mean;
    state.counters["quiet_worst_ms"] = quiet.worst;
    state.counters["mean_ms"] = flood.mean;
    state.counters["answered_per_tick"] = double(answered) / kTicks;
    ReportAgainstGoal(state, std::string(what) + "_added_mean_ms", flood.mean - quiet.mean,
                      kAddedMeanGoalMs, "ms");
    ReportAgainstGoal(state, std::string(what) + "_worst_ms", flood.worst, kWorstGoalMs, "ms");
}

// 0x03: the length, type, hue, font, the text with its NUL.
std::vector<u8> Speech(const std::string& text) {
    const size_t length = 8 + text.size() + 1;
    std::vector<u8> p = {0x03, u8(length >> 8), u8(length), 0x00, 0x00, 0x34, 0x00, 0x03};
    for (char c : text)
        p.push_back(u8(c));
    p.push_back(0);
    return p;
}

// 0x34: the marker, the request type, the serial.
std::vector<u8> StatusRequest(u8 type, u32 serial) {
    return {0x34,
            0xED,
            0xED,
            0xED,
            0xED,
            type,
            u8(serial >> 24),
            u8(serial >> 16),
            u8(serial >> 8),
            u8(serial)};
}

void BM_FloodOfResyncs(benchmark::State& state) {
    RunFlood(state, "resync", Place::kTownSquare, {0x22, 0x00, 0x00});
}
void BM_FloodOfBuyWords(benchmark::State& state) {
    RunFlood(state, "buy", Place::kBySmith, Speech("buy"));
}
void BM_FloodOfSellWords(benchmark::State& state) {
    RunFlood(state, "sell", Place::kBySmith, Speech("sell"));
}
void BM_FloodOfOwnStatus(benchmark::State& state) {
    RunFlood(state, "status", Place::kTownSquare,
             StatusRequest(4, FloodWorld::Get().FlooderSerial()));
}
void BM_FloodOfSmithStatus(benchmark::State& state) {
    RunFlood(state, "smith_status", Place::kBySmith,
             StatusRequest(4, FloodWorld::Get().SmithSerial()));
}
void BM_FloodOfSkillLists(benchmark::State& state) {
    RunFlood(state, "skills", Place::kTownSquare,
             StatusRequest(5, FloodWorld::Get().FlooderSerial()));
}
BENCHMARK(BM_FloodOfResyncs)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodOfBuyWords)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodOfSellWords)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodOfOwnStatus)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodOfSmithStatus)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodOfSkillLists)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// The world and its clients end before the process's own ends run; a flood that could not be
// run makes the program fail.
int main(int argc, char** argv) {
    const int status = RunBenchmarks(argc, argv);
    FloodWorld::Close();
    return status;
}
