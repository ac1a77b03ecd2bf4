#pragma once
// The demo world of the flood benchmark, played tick by tick as a server with a listener plays
// it: two plain clients over TCP, written from the packet layouts (the tests' scripted peer),
// one that walks back and forth and one that stands beside it and may flood a request. A tick
// is the network's pass and the world tick together, timed by the server thread's processor
// time; the game's clock is stepped 250 ms a tick, and the ticks keep that pace on the wall
// clock too, so that each finds the caches as cold as the game's ticks find them. The world is
// the process's, made once (FloodWorld::Get), from the built game's data archive.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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

inline constexpr int kTickMs = 250;
inline constexpr int kTicks = 120;
inline constexpr int kSmithTemplate = 1040;
inline constexpr double kWorstGoalMs = 10.0;
inline constexpr int kWalkLeg = 4;  // steps east, then as many west

const char* const kWalker = "Walker";
const char* const kFlooder = "Flooder";

enum class Place { kTownSquare, kBySmith };

struct TickFigures {
    double mean = 0;
    double worst = 0;
    int overGoal = 0;
};

inline TickFigures Figures(const std::vector<double>& ticks) {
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
