// Start-up of the real game, from outside: the built executable started in a scratch directory
// that links the build's run directory (the archive, the client's install and its shipped
// settings, intro movie included), timed from the start of the process to its status line
// "Running." and to the first frame it presents (the window trace's "frame first" line), with
// the processor time the process had used by then. Headless, and windowed on a virtual X server
// of its own (skipped when Xvfb is not installed). Five starts each; the goal is every first
// frame within 0.3 s of the start, so the slowest start is judged, beside the least and the
// median. The page faults by the first frame (the pages the process had first touched) are
// printed beside them: on a host where fresh memory is dear they tell a slow machine from a
// start that touches more.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/game_process.h"
#include "bench/virtual_display.h"

namespace {

constexpr int kStarts = 5;
constexpr double kGoalSeconds = 0.3;

struct Spread {
    double least = 0, median = 0, most = 0;
};

Spread SpreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    if (values.empty()) return {};
    return {values.front(), values[values.size() / 2], values.back()};
}

// Starts the game kStarts times and prints the figures; false when a start showed no frame.
bool MeasureStarts(const char* name, const std::string& dir, const std::vector<std::string>& env) {
    std::vector<double> running, frame, cpu, faults;
    for (int i = 0; i < kStarts; ++i) {
        std::filesystem::remove(dir + "/zqdemo.sav");
        game_process::Game game(dir, env);
        double ran = -1;
        const bool shown = game.WaitFor(20, [&] {
            if (ran < 0 && game.Output().find("Running.") != std::string::npos)
                ran = game.Seconds();
            return game.Traced("frame first");
        });
        if (!shown) {
            std::printf("%s: start %d presented no frame within 20 s\n", name, i + 1);
            return false;
        }
        frame.push_back(game.Seconds());
        const std::string stat = "/proc/" + std::to_string(game.Pid()) + "/stat";
        cpu.push_back(game_process::CpuSecondsOf(stat));
        faults.push_back(static_cast<double>(game_process::MinorFaultsOf(stat)));
        if (ran >= 0) running.push_back(ran);
    }
    const Spread r = SpreadOf(running), f = SpreadOf(frame), c = SpreadOf(cpu),
                 p = SpreadOf(faults);
    std::printf("%s, start to \"Running.\": least %.3f s, median %.3f s, most %.3f s\n", name,
                r.least, r.median, r.most);
    std::printf("%s, processor time by the first frame: least %.2f s, median %.2f s\n", name,
                c.least, c.median);
    std::printf("%s, page faults by the first frame: least %.0f, median %.0f, most %.0f\n", name,
                p.least, p.median, p.most);
    std::string each;
    for (size_t i = 0; i < frame.size(); ++i) {
        char one[48];
        std::snprintf(one, sizeof one, "%s%.3f s (%.0f faults)", i == 0 ? "" : ", ", frame[i],
                      faults[i]);
        each += one;
    }
    std::printf("%s, each start to the first frame: %s\n", name, each.c_str());
    std::printf(
        "%s, start to the first frame: least %.3f s, median %.3f s, slowest %.3f s (goal: every "
        "start at most %.1f s) %s\n",
        name, f.least, f.median, f.most, kGoalSeconds, f.most <= kGoalSeconds ? "met" : "NOT MET");
    return true;
}

}  // namespace

int main() {
    const std::string dir = game_process::ScratchDirectory("start_up");
    if (!game_process::PrepareRunDirectory(dir)) {
        std::fprintf(stderr, "start_up: no built game in %s (build zqdemo and its data)\n",
                     ZQ_RUN_DIR);
        return 1;
    }
    bool ok = MeasureStarts("headless", dir, {"ZQ_HEADLESS=1"});
    {
        VirtualDisplay display;
        if (display.Name().empty()) {
            std::printf("windowed: skipped, no virtual X server (Xvfb) could be started\n");
        } else {
            ok =
                MeasureStarts("windowed", dir,
                              {"ZQ_HEADLESS=0", "DISPLAY=" + display.Name(), "WAYLAND_DISPLAY="}) &&
                ok;
        }
    }
    std::filesystem::remove_all(dir);
    return ok ? 0 : 1;
}
