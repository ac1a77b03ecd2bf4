#pragma once
// The real game for the benchmarks that time it from outside: a scratch directory linking the
// build's run directory (the archive, the client's install and its shipped settings), the built
// executable started there with the environment a case adds (its output read through a pipe,
// the window trace written to a file of the directory), the processor time of the process and
// of each of its threads read from /proc, and an orderly end (Ctrl-C, then a kill after 20 s).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace game_process {

// A scratch directory of the benchmark `name` under the system's temporary directory.
inline std::string ScratchDirectory(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("zq_bench_" + name + "_" + std::to_string(getpid())))
        .string();
}

// The run directory linked into `dir`, but for what a game writes there and the files named in
// `own` (the case writes its own). False when the game has not been built.
inline bool PrepareRunDirectory(const std::string& dir, const std::vector<std::string>& own = {}) {
    namespace fs = std::filesystem;
    fs::remove_all(dir);
    fs::create_directories(dir + "/config");
    if (!fs::is_regular_file(fs::path(ZQ_RUN_DIR) / "zqdemo.dat")) return false;
    for (const auto& entry : fs::directory_iterator(ZQ_RUN_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name == "zqdemo" || (name.rfind("zqdemo.", 0) == 0 && name != "zqdemo.dat")) continue;
        bool owned = false;
        for (const std::string& o : own)
            owned = owned || o == name;
        if (owned) continue;
        std::error_code ec;
        fs::create_symlink(entry.path(), fs::path(dir) / name, ec);
        if (ec) return false;
    }
    return true;
}

// The fields of a /proc stat file (a process's or a thread's) after its name, the first being
// field 3 (the state); empty when it is gone.
inline std::vector<std::string> StatFieldsOf(const std::string& statPath) {
    std::ifstream in(statPath);
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> fields;
    const size_t paren = stat.rfind(')');
    if (paren == std::string::npos) return fields;
    std::istringstream rest(stat.substr(paren + 2));
    for (std::string field; rest >> field;)
        fields.push_back(field);
    return fields;
}

// User plus system seconds of a /proc stat file (a process's or a thread's); -1 when gone.
inline double CpuSecondsOf(const std::string& statPath) {
    const std::vector<std::string> f = StatFieldsOf(statPath);
    if (f.size() < 13) return -1;
    const long ticks = std::stol(f[11]) + std::stol(f[12]);  // fields 14 and 15
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The minor page faults (pages first touched or copied, none read from disk) of a /proc stat
// file: a process's count includes its ended threads'. -1 when gone.
inline long MinorFaultsOf(const std::string& statPath) {
    const std::vector<std::string> f = StatFieldsOf(statPath);
    return f.size() < 8 ? -1 : std::stol(f[7]);  // field 10
}

// Each thread's processor seconds (user and system) by its name (the process's first thread, the
// server's, as "server"; threads of one name summed).
inline std::map<std::string, double> ThreadCpuSeconds(pid_t pid) {
    namespace fs = std::filesystem;
    std::map<std::string, double> out;
    const std::string task = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(task, ec)) {
        const std::string tid = entry.path().filename().string();
        std::string name;
        std::getline(std::ifstream(entry.path() / "comm"), name);
        if (tid == std::to_string(pid)) name = "server";
        // The scheduler's own count of the time on a processor, in nanoseconds: finer than the
        // 10 ms ticks of the stat file, which a few seconds of idling would blur.
        unsigned long long ns = 0;
        if (std::ifstream(entry.path() / "schedstat") >> ns)
            out[name] += static_cast<double>(ns) / 1e9;
    }
    return out;
}

class Game {
public:
    // Starts the built game in `dir` with `env` ("NAME=value") added.
    Game(const std::string& dir, const std::vector<std::string>& env) : trace_(dir + "/trace.txt") {
        for (const char* written : {"/zqdemo.log", "/zqdemo.lock", "/trace.txt"})
            std::filesystem::remove(dir + written);
        int out[2];
        if (pipe(out) != 0) return;
        // ZQ_BENCH_GAME names another build of the game (an older one beside it in the run
        // directory, to compare the two interleaved).
        const char* other = std::getenv("ZQ_BENCH_GAME");
        const std::string program =
            other && *other ? std::string(other) : std::string(ZQ_RUN_DIR) + "/zqdemo";
        started_ = std::chrono::steady_clock::now();
        pid_ = fork();
        if (pid_ == 0) {
            const int devnull = open("/dev/null", O_RDONLY);
            dup2(devnull, STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            dup2(out[1], STDERR_FILENO);
            close(out[0]);
            if (chdir(dir.c_str()) != 0) _exit(126);
            setenv("ZQ_CONFIG_DIR", (dir + "/config").c_str(), 1);
            setenv("ZQ_WINDOW_TRACE", trace_.c_str(), 1);
            for (const std::string& e : env)
                putenv(const_cast<char*>(e.c_str()));
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        output_ = out[0];
        if (pid_ < 0) return;
        fcntl(output_, F_SETFL, O_NONBLOCK);
    }
    ~Game() { End(); }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    // Seconds since the start.
    double Seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    }
    // What the game wrote on its two output streams so far (read as it comes).
    const std::string& Output() {
        char buffer[4096];
        for (ssize_t n; output_ >= 0 && (n = read(output_, buffer, sizeof buffer)) > 0;)
            output_text_.append(buffer, static_cast<size_t>(n));
        return output_text_;
    }
    // The window trace as written so far.
    std::string Trace() const {
        std::ifstream lines(trace_);
        return std::string((std::istreambuf_iterator<char>(lines)),
                           std::istreambuf_iterator<char>());
    }
    // Whether the window trace holds `text` yet.
    bool Traced(const std::string& text) const { return Trace().find(text) != std::string::npos; }
    bool Running() {
        if (pid_ <= 0 || ended_) return false;
        const pid_t reaped = waitpid(pid_, &status_, WNOHANG);
        if (reaped == pid_) ended_ = true;
        return reaped == 0;
    }
    // Polls `done` every half millisecond for at most `limitSeconds` since the start, reading
    // the game's output meanwhile; false when the time ran out or the game ended first.
    template <class Done>
    bool WaitFor(double limitSeconds, Done done) {
        while (Seconds() < limitSeconds) {
            Output();
            if (done()) return true;
            if (!Running()) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return false;
    }
    // Asks the game to end as Ctrl-C does and waits for it (it saves first); after 20 s it is
    // killed.
    void End() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGINT);
            for (int i = 0; i < 400 && waitpid(pid_, &status_, WNOHANG) == 0; ++i) {
                Output();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            if (waitpid(pid_, &status_, WNOHANG) == 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status_, 0);
            }
            ended_ = true;
        }
        if (output_ >= 0) close(output_);
        output_ = -1;
    }

private:
    std::string trace_;
    pid_t pid_ = -1;
    int output_ = -1;
    int status_ = 0;
    bool ended_ = false;
    std::string output_text_;
    std::chrono::steady_clock::time_point started_;
};

}  // namespace game_process
