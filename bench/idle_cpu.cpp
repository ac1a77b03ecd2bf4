// Idle processor use of the real game standing in the world: all of its threads (the server's,
// the client's, the sound mixer's and any other) while a character stands still in the demo
// town, headless and windowed on a virtual X server of its own (skipped when Xvfb is not
// installed) with a sound device (SDL's dummy driver unless SDL_AUDIODRIVER names one) and the
// world's music playing. The goals: at most 0.5 % of one core headless, at most 1 % windowed.
//
// The game is brought into the world the way a returning player's game goes there: first the
// server alone runs on the demo world in this process and a scripted client (the tests' peer,
// written from the packet layouts) makes a character, which the server's final save keeps; then
// the built game is started on that save with the shipped settings switched to log in and play
// the chosen character by themselves. Once the client has asked to play (the window trace's
// "send 5D") and the world has settled, each thread's processor time is read from /proc over a
// few seconds of the wall clock.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/game_process.h"
#include "bench/virtual_display.h"
#include "core/chunk_queue.h"
#include "core/loop_state.h"
#include "core/process_link.h"
#include "platform/progress_window.h"
#include "server/frame/progress_window.h"
#include "server/frame/server_main_loop.h"
#include "server/server_config.h"
#include "server/world/persistence/world_save.h"
#include "tests/support/scripted_peer.h"

namespace {

constexpr double kSettleSeconds = 3.0;
constexpr double kIdleSeconds = 6.0;

// The scripted client's end of the in-process link, where the built-in client would sit.
class InProcessWire : public peer::PeerWire {
public:
    bool Put(const u8* data, size_t count) override {
        return ClientToServerQueue &&
               ClientToServerQueue->Put(data, static_cast<s32>(count)) == static_cast<s32>(count);
    }
    long Take(u8* into, size_t room) override {
        return ServerToClientQueue ? ServerToClientQueue->Get(into, static_cast<s32>(room)) : -1;
    }
};

// Pumps the peer until `done` holds, for at most `seconds` of the wall clock.
template <class Done>
bool PumpUntil(peer::ScriptedPeer& peer, double seconds, Done done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < limit) {
        peer.Pump();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// The demo world with one character in it, saved as `dir`/zqdemo.sav by the server's own final
// save. Empty when done, else why not.
std::string MakeSaveWithCharacter(const std::string& dir) {
    std::string error;
    if (!g_serverConfig.Start((dir + "/zqdemo.dat").c_str(), &error))
        return "the server did not start: " + error;
    g_spawnClient = 0;
    g_quitFlag.store(0);
    SetWorldSavePaths(dir + "/zqdemo.sav", dir + "/zqdemo.sta");
    std::string why;
    int result = -1;
    {
        ProgressWindow window(
            std::make_unique<platform::ProgressView>(kProgressWindowCaption, nullptr, false));
        std::thread server([&result] { result = ServerMainLoop(); });
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while ((ClientToServerQueue == nullptr || ServerToClientQueue == nullptr) &&
               std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        InProcessWire wire;
        peer::ScriptedPeer peer(wire);
        peer::NewCharacter character;
        character.name = "Idler";
        if (ClientToServerQueue == nullptr) {
            why = "the server made no link";
        } else if (!peer.AccountLogin("idler", "pw") ||
                   !PumpUntil(peer, 60, [&] { return peer.Count(0x81) > 0; })) {
            why = "the account login was not answered";
        } else if (!peer.CreateCharacter(character) ||
                   !PumpUntil(peer, 60, [&] { return peer.Count(0x55) > 0; })) {
            why = "the new character did not enter the world";
        }
        RequestQuit();
        server.join();
    }
    g_serverConfig.Stop();
    g_quitFlag.store(0);
    SetWorldSavePaths("", "");
    if (!why.empty()) return why;
    if (result != 0) return "the server ended with " + std::to_string(result);
    if (!std::filesystem::is_regular_file(dir + "/zqdemo.sav")) return "no save was written";
    return {};
}

// The shipped settings with the intro off and the login and the play done by themselves.
void WriteSettings(const std::string& dir) {
    std::ifstream shipped(std::string(ZQ_RUN_DIR) + "/zq.cfg");
    std::ostringstream out;
    for (std::string line; std::getline(shipped, line);) {
        const std::string key = line.substr(0, line.find('='));
        if (key != "ShowIntroAnim" && key != "ChestOpening" && key != "autoLogIn")
            out << line << "\n";
    }
    out << "ShowIntroAnim=off\nChestOpening=on\nautoLogIn=on\n";
    std::ofstream(dir + "/zq.cfg") << out.str();
}

// The music pieces the game's log says it started ("playing town01.mid"), in order.
std::vector<std::string> PiecesPlayed(const std::string& dir) {
    std::ifstream log(dir + "/zqdemo.log");
    std::vector<std::string> pieces;
    for (std::string line; std::getline(log, line);) {
        const size_t at = line.find("playing ");
        if (at != std::string::npos && line.find(".mid", at) != std::string::npos)
            pieces.push_back(line.substr(at + 8));
    }
    return pieces;
}

// The last ambient loop the game's log says it started ("ambient loop 16"); empty for none.
std::string LastAmbientLoop(const std::string& dir) {
    std::ifstream log(dir + "/zqdemo.log");
    std::string loop;
    for (std::string line; std::getline(log, line);) {
        const size_t at = line.find("ambient loop ");
        if (at != std::string::npos) loop = line.substr(at + 13);
    }
    return loop;
}

// The other mobiles of the window trace ("mobile serial=.. body=.. at=x,y" lines): how many the
// client had in its world, and how many of them stepped from a tile to another after the byte
// `from` of the trace (the walkers seen walking while the figure was taken), with their steps.
struct MobilesSeen {
    size_t known = 0, walked = 0, steps = 0;
};

MobilesSeen MobilesOf(const std::string& trace, size_t from) {
    std::map<unsigned, std::pair<int, int>> at;
    std::map<unsigned, bool> walked;
    MobilesSeen seen;
    std::istringstream lines(trace);
    size_t offset = 0;
    for (std::string line; std::getline(lines, line); offset += line.size() + 1) {
        unsigned serial = 0, body = 0;
        int x = 0, y = 0;
        if (std::sscanf(line.c_str(), "mobile serial=%x body=%u at=%d,%d", &serial, &body, &x,
                        &y) != 4)
            continue;
        const auto was = at.find(serial);
        if (was != at.end() && was->second != std::make_pair(x, y) && offset >= from) {
            walked[serial] = true;
            ++seen.steps;
        }
        at[serial] = {x, y};
    }
    seen.known = at.size();
    seen.walked = walked.size();
    return seen;
}

// The game on the save, in the world and left alone: its threads' share of one core. False
// (with a line saying why) when it did not get into the world, or when `withMusic` and no
// piece of music was playing.
bool MeasureIdle(const char* name, const std::string& dir, const std::vector<std::string>& env,
                 double goalPercent, bool withMusic = false) {
    game_process::Game game(dir, env);
    if (!game.Started() || !game.WaitFor(60, [&] { return game.Traced("send 5D"); })) {
        std::printf("%s: the game did not ask to play its character within 60 s\n%s", name,
                    game.Output().c_str());
        return false;
    }
    const double settled = game.Seconds() + kSettleSeconds;
    game.WaitFor(settled, [] { return false; });
    if (!game.Running()) {
        std::printf("%s: the game ended in the world\n%s", name, game.Output().c_str());
        return false;
    }
    const size_t traceBefore = game.Trace().size();
    const auto before = game_process::ThreadCpuSeconds(game.Pid());
    const double t0 = game.Seconds();
    game.WaitFor(t0 + kIdleSeconds, [] { return false; });
    const auto after = game_process::ThreadCpuSeconds(game.Pid());
    const double wall = game.Seconds() - t0;
    // A game that ended meanwhile has no threads left to read: its figure would be nothing.
    if (!game.Running()) {
        std::printf("%s: the game ended during the measure\n%s", name, game.Output().c_str());
        return false;
    }
    double total = 0;
    std::string threads;
    for (const auto& [thread, seconds] : after) {
        const auto was = before.find(thread);
        const double used = seconds - (was == before.end() ? 0 : was->second);
        total += used;
        char part[96];
        std::snprintf(part, sizeof part, "%s%s %.2f %%", threads.empty() ? "" : ", ",
                      thread.c_str(), 100.0 * used / wall);
        threads += part;
    }
    std::printf("%s, in the world, by thread: %s\n", name, threads.c_str());
    // The town's walkers in view are part of what an idle game shows and costs: a figure taken
    // with none of them walking would leave them out.
    const MobilesSeen mobiles = MobilesOf(game.Trace(), traceBefore);
    std::printf("%s, in view: %zu other mobiles, %zu of them walked during the measure (%zu "
                "steps)\n",
                name, mobiles.known, mobiles.walked, mobiles.steps);
    const double percent = 100.0 * total / wall;
    if (withMusic) {
        const std::vector<std::string> pieces = PiecesPlayed(dir);
        if (pieces.empty()) {
            std::printf("%s: no music played, so the figure says nothing of it\n%s", name,
                        game.Output().c_str());
            return false;
        }
        std::printf("%s, music: %s started before the end of the measure\n", name,
                    pieces.back().c_str());
        const std::string loop = LastAmbientLoop(dir);
        if (loop.empty()) {
            std::printf("%s, ambience: no ambient loop where the character stands\n", name);
        } else {
            std::printf("%s, ambience: loop %s started before the end of the measure\n", name,
                        loop.c_str());
        }
    }
    std::printf("%s, in the world: %.2f %% of one core over %.1f s (goal: at most %.1f %%) %s\n",
                name, percent, wall, goalPercent, percent <= goalPercent ? "met" : "NOT MET");
    return true;
}

}  // namespace

int main() {
    const std::string dir = game_process::ScratchDirectory("idle");
    if (!game_process::PrepareRunDirectory(dir, {"zq.cfg"})) {
        std::fprintf(stderr, "idle_cpu: no built game in %s (build zqdemo and its data)\n",
                     ZQ_RUN_DIR);
        return 1;
    }
    WriteSettings(dir);
    const std::string why = MakeSaveWithCharacter(dir);
    if (!why.empty()) {
        std::fprintf(stderr, "idle_cpu: no character to play: %s\n", why.c_str());
        std::filesystem::remove_all(dir);
        return 1;
    }
    const std::string save = dir + "/zqdemo.sav", kept = dir + "/character.sav";
    std::filesystem::copy_file(save, kept);
    bool ok = MeasureIdle("headless", dir, {"ZQ_HEADLESS=1"}, 0.5);
    {
        VirtualDisplay display;
        if (display.Name().empty()) {
            std::printf("windowed: skipped, no virtual X server (Xvfb) could be started\n");
        } else {
            // The same character, as it was saved before the headless run.
            std::filesystem::copy_file(kept, save,
                                       std::filesystem::copy_options::overwrite_existing);
            // With a sound device, as on any player's machine: the music plays in the world
            // and the mixer works. SDL's dummy driver stands in for a sound card unless the
            // environment names a driver.
            std::vector<std::string> env = {"ZQ_HEADLESS=0", "DISPLAY=" + display.Name(),
                                            "WAYLAND_DISPLAY="};
            const char* driver = std::getenv("SDL_AUDIODRIVER");
            if (!driver || !*driver) env.push_back("SDL_AUDIODRIVER=dummy");
            std::printf("windowed: sound through SDL's %s audio driver\n",
                        driver && *driver ? driver : "dummy");
            ok = MeasureIdle("windowed", dir, env, 1.0, true) && ok;
        }
    }
    std::filesystem::remove_all(dir);
    return ok ? 0 : 1;
}
