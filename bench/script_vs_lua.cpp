// The script interpreter against Lua 5.4 on the same programs: an integer loop with
// arithmetic, nested loops, recursive calls, calls of a function with three arguments,
// string concatenation in a loop, list append and index, sorting 10,000 strings (sortList
// against table.sort) and calls of a method that updates its object's state (a member
// function of the class against a Lua table's method). Our programs are compiled from source
// and run as trigger handlers; the Lua versions (bench/lua/*.lua, found through the source
// directory) are run by the lua5.4 executable, which times itself with os.clock; ours are
// timed the same way, in processor time, so that a busy machine does not tilt the ratio.
//
// One benchmark per program. Each reports, besides the library's own timing of our runs,
// the best of five runs of ours and of Lua (ours_ms, lua_ms), their ratio and the goal the
// ratio must stay within; a program whose answer differs from Lua's is reported as an error.
// Progress goes to stderr, so that --benchmark_format=json keeps stdout parseable.
//
// `--rounds N [PROGRAM ...]` pairs whole fresh processes instead, as an outside harness does:
// each round runs this program once in a process of its own (`--once PROGRAM`, which compiles
// the programs, runs the one once and prints its processor time, answer and page faults) and
// lua5.4 once in another, in turn, and prints that round's ratio and both sides' page faults,
// then the least, median and greatest ratio of each program. A fresh process pays what a
// long-running one has behind it: first-touched memory, an untouched stack.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/main/run_benchmarks.h"
#include "bench/thread_cpu.h"
#include "platform/heap_reuse.h"
#include "script/builtins/language_builtins.h"
#include "script/compiler/script_compiler.h"
#include "script/language/script_class.h"
#include "script/runtime/script_instance.h"
#include "script/runtime/script_manager.h"
#include "script/runtime/script_thread.h"
#include "tests/script/memory_class_source.h"

#ifndef ZQ_SOURCE_DIR
#error "ZQ_SOURCE_DIR must name the source directory (bench/CMakeLists.txt defines it)"
#endif

namespace {

// Ours may take at most this many times Lua's time on every program.
constexpr double kGoalRatio = 1.0;
constexpr int kRuns = 5;

struct Program {
    const char* name;
    int n;
    const char* source;  // the handler "use" answers the program's result
};

const Program kPrograms[] = {
    {"intloop", 2000000, R"(
function int intloop(int n) {
    int s = 0;
    int i = 0;
    while (i < n) {
        s = (s + ((i * 3) % 7)) % 1000003;
        i++;
    }
    return s;
}
trigger use {
    return intloop(N);
}
)"},
    {"fib", 27, R"(
function int fib(int n) {
    if (n < 2) {
        return n;
    }
    return fib(n - 1) + fib(n - 2);
}
trigger use {
    return fib(N);
}
)"},
    {"strcat", 40000, R"(
function int strcat(int n) {
    string s;
    int i = 0;
    while (i < n) {
        s = s + "x";
        i++;
    }
    return strlen(s);
}
trigger use {
    return strcat(N);
}
)"},
    {"listops", 1000000, R"(
function int listops(int n) {
    list l;
    int i = 0;
    while (i < n) {
        append(l, i);
        i++;
    }
    int s = 0;
    i = 0;
    while (i < n) {
        int v = l[i];
        s = (s + v) % 1000003;
        i++;
    }
    return s;
}
trigger use {
    return listops(N);
}
)"},
    {"sort", 10000, R"(
function int sortstrings(int n) {
    list l;
    int x = 1;
    int i = 0;
    while (i < n) {
        x = ((x * 31) + 7) % 1000003;
        string t = "";
        t = t + x;
        append(l, t);
        i++;
    }
    sortList(l, 2);
    int s = 0;
    i = 0;
    while (i < n) {
        string u = l[i];
        int v = u;
        s = (s + (v * ((i % 7) + 1))) % 1000003;
        i++;
    }
    return s;
}
trigger use {
    return sortstrings(N);
}
)"},
    {"nested", 1500, R"(
function int nested(int n) {
    int s = 0;
    for (int i = 0; i < n; i++) {
        for (int j = 0; j < n; j++) {
            s = (s + (i * j)) % 1000003;
        }
    }
    return s;
}
trigger use {
    return nested(N);
}
)"},
    {"calls", 1000000, R"(
function int mix(int a, int b, int c) {
    return ((a * 31) + (b % c)) % 1000003;
}
function int calls(int n) {
    int s = 0;
    int i = 0;
    while (i < n) {
        s = mix(s, i, 7);
        i++;
    }
    return s;
}
trigger use {
    return calls(N);
}
)"},
    {"method", 1000000, R"(
member int total;
function void add(int v) {
    total = (total + v) % 1000003;
}
function int method(int n) {
    total = 0;
    int i = 0;
    while (i < n) {
        add(i);
        i++;
    }
    return total;
}
trigger use {
    return method(N);
}
)"},
};

std::string WithN(const char* source, int n) {
    const std::string s = source;
    const size_t at = s.find("(N)");
    if (at == std::string::npos) return s;
    return s.substr(0, at) + "(" + std::to_string(n) + s.substr(at + 2);
}

// The first line a command prints, and the minor page faults of the processes it waited for
// (its own and its children's); false when it failed or printed nothing.
bool FirstLineOf(const std::string& cmd, std::string& line, long& faults) {
    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return false;
    char buf[256] = {};
    const bool got = std::fgets(buf, sizeof buf, p) != nullptr;
    while (std::fgets(buf + 128, 128, p) != nullptr) {
    }
    const int status = pclose(p);
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    faults = after.ru_minflt - before.ru_minflt;
    buf[127] = 0;
    line = buf;
    return got && status == 0;
}

std::filesystem::path LuaFile(const Program& p) {
    return std::filesystem::path(ZQ_SOURCE_DIR) / "bench" / "lua" / (std::string(p.name) + ".lua");
}

// Lua's own time for the program (seconds) and its answer; false when lua5.4 cannot run it.
bool RunLua(const std::string& file, int n, double& seconds, long long& result,
            long* faults = nullptr) {
    const std::string cmd = "lua5.4 '" + file + "' " + std::to_string(n) + " 2>/dev/null";
    std::string line;
    long f = 0;
    if (!FirstLineOf(cmd, line, f)) return false;
    if (faults) *faults = f;
    return std::sscanf(line.c_str(), "%lf %lld", &seconds, &result) == 2;
}

struct LuaFigure {
    bool ok = false;
    double best = 0;  // seconds
    long long result = 0;
};

// Best of kRuns of the Lua program, measured once per process.
const LuaFigure& LuaFor(const Program& p) {
    static std::map<std::string, LuaFigure> figures;
    auto found = figures.find(p.name);
    if (found != figures.end()) return found->second;
    const std::filesystem::path file = LuaFile(p);
    std::fprintf(stderr, "script_vs_lua: %s: running %s\n", p.name, file.c_str());
    LuaFigure f;
    f.best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        double s = 0;
        long long r = 0;
        if (!RunLua(file.string(), p.n, s, r)) continue;
        f.ok = true;
        f.best = std::min(f.best, s);
        f.result = r;
    }
    if (!f.ok) std::fprintf(stderr, "script_vs_lua: %s: lua5.4 did not run it\n", p.name);
    return figures.emplace(p.name, f).first->second;
}

// The manager serving every program's class, compiled once; null (with the errors on
// stderr) when a program does not compile.
CScriptManager* Classes() {
    static MemoryClassSource source;
    static CScriptManager* manager = [] () -> CScriptManager* {
        std::fprintf(stderr, "script_vs_lua: compiling the programs\n");
        ScriptCompiler compiler;
        std::string errors;
        if (!BindLanguageBuiltins(errors)) {
            std::fprintf(stderr, "%s", errors.c_str());
            return nullptr;
        }
        for (const Program& p : kPrograms)
            compiler.AddSource(
                ScriptSource{std::string(p.name) + ".zqs", p.name, WithN(p.source, p.n)}, errors);
        if (errors.empty()) compiler.Validate(errors);
        if (!errors.empty()) {
            std::fprintf(stderr, "%s", errors.c_str());
            return nullptr;
        }
        source.strings = compiler.Strings().ToText();
        source.files = compiler.TokenFiles();
        CScriptManager& m = GetScriptManager();
        // Each program stays within the statement budget of one activation (intloop, the
        // longest, runs 8 million statements), as a handler of the game must.
        m.SetClassSource(&source);
        return &m;
    }();
    return manager;
}

void BM_ScriptVsLua(benchmark::State& state, const Program& p) {
    CScriptManager* manager = Classes();
    if (!manager) {
        state.SkipWithError("the programs do not compile");
        return;
    }
    const CScriptClass* cls = manager->FindClass(p.name);
    if (!cls) {
        state.SkipWithError(manager->LastError().c_str());
        return;
    }
    CScriptInstance* instance = manager->NewScriptInstance(cls);
    const TriggerHandler* handler = cls->handlers[kTriggerUse];
    std::fprintf(stderr, "script_vs_lua: %s: running ours\n", p.name);
    double best = 1e9;
    s32 ours = 0;
    for (auto _ : state) {
        ScriptSlot arg{};
        const double t0 = ThreadCpuSeconds();
        ours = RunScriptFunction(instance, handler, &arg, 1);
        const double s = ThreadCpuSeconds() - t0;
        state.SetIterationTime(s);
        best = std::min(best, s);
    }
    const LuaFigure& lua = LuaFor(p);
    state.counters["n"] = p.n;
    state.counters["ours_ms"] = best * 1e3;
    state.counters["goal"] = kGoalRatio;
    if (!lua.ok) return;
    state.counters["lua_ms"] = lua.best * 1e3;
    state.counters["ratio"] = lua.best > 0 ? best / lua.best : 0.0;
    if (lua.result != ours) {
        const std::string what = std::string(p.name) + ": results differ (ours " +
                                 std::to_string(ours) + ", lua " + std::to_string(lua.result) +
                                 ")";
        state.SkipWithError(what.c_str());
    }
}

const Program* FindProgram(const char* name) {
    for (const Program& p : kPrograms)
        if (std::strcmp(p.name, name) == 0) return &p;
    return nullptr;
}

// --once: the program run once in this process; prints "seconds answer faults", the faults
// being those of the run alone.
int RunOnce(const char* name) {
    const Program* p = FindProgram(name);
    CScriptManager* manager = p ? Classes() : nullptr;
    const CScriptClass* cls = manager ? manager->FindClass(p->name) : nullptr;
    if (!cls) {
        std::fprintf(stderr, "script_vs_lua: no program %s\n", name);
        return 1;
    }
    CScriptInstance* instance = manager->NewScriptInstance(cls);
    const TriggerHandler* handler = cls->handlers[kTriggerUse];
    ScriptSlot arg{};
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const double t0 = ThreadCpuSeconds();
    const s32 answer = RunScriptFunction(instance, handler, &arg, 1);
    const double s = ThreadCpuSeconds() - t0;
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    std::printf("%.6f %d %ld\n", s, answer, after.ru_minflt - before.ru_minflt);
    return 0;
}

struct Round {
    double ratio;
    long oursFaults;  // the run's own
    long oursProcessFaults;
    long luaFaults;   // the whole lua5.4 process's
};

// --rounds: fresh processes of ours and of Lua in turn, each round's ratio printed.
int RunRounds(int rounds, const std::vector<const Program*>& programs) {
    char self[4096] = {};
    const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
    if (len <= 0) return 1;
    bool allWithin = true;
    std::printf("%-8s %5s %9s %9s %7s %12s %14s %10s\n", "program", "round", "ours_ms", "lua_ms",
                "ratio", "ours_faults", "ours_process", "lua_faults");
    for (const Program* p : programs) {
        std::vector<Round> done;
        for (int r = 0; r < rounds; ++r) {
            std::string line;
            long processFaults = 0;
            const std::string cmd = std::string("'") + self + "' --once " + p->name + " 2>/dev/null";
            double ours = 0;
            long long oursAnswer = 0;
            long runFaults = 0;
            if (!FirstLineOf(cmd, line, processFaults) ||
                std::sscanf(line.c_str(), "%lf %lld %ld", &ours, &oursAnswer, &runFaults) != 3) {
                std::fprintf(stderr, "script_vs_lua: %s: our run failed\n", p->name);
                return 1;
            }
            double lua = 0;
            long long luaAnswer = 0;
            long luaFaults = 0;
            if (!RunLua(LuaFile(*p).string(), p->n, lua, luaAnswer, &luaFaults)) {
                std::fprintf(stderr, "script_vs_lua: %s: lua5.4 did not run it\n", p->name);
                return 1;
            }
            if (luaAnswer != oursAnswer) {
                std::fprintf(stderr, "script_vs_lua: %s: results differ (ours %lld, lua %lld)\n",
                             p->name, oursAnswer, luaAnswer);
                return 1;
            }
            const Round round{lua > 0 ? ours / lua : 0.0, runFaults, processFaults, luaFaults};
            done.push_back(round);
            std::printf("%-8s %5d %9.3f %9.3f %7.3f %12ld %14ld %10ld\n", p->name, r + 1,
                        ours * 1e3, lua * 1e3, round.ratio, runFaults, processFaults, luaFaults);
            std::fflush(stdout);
        }
        std::vector<double> ratios;
        int over = 0;
        for (const Round& d : done) {
            ratios.push_back(d.ratio);
            if (d.ratio > kGoalRatio) ++over;
        }
        std::sort(ratios.begin(), ratios.end());
        std::printf("%-8s ratio min %.3f median %.3f max %.3f; %d of %d rounds over %.1f\n",
                    p->name, ratios.front(), ratios[ratios.size() / 2], ratios.back(), over,
                    rounds, kGoalRatio);
        if (over > 0) allWithin = false;
    }
    return allWithin ? 0 : 2;
}

const bool kRegistered = [] {
    for (const Program& p : kPrograms)
        benchmark::RegisterBenchmark((std::string("ScriptVsLua/") + p.name).c_str(),
                                     [&p](benchmark::State& s) { BM_ScriptVsLua(s, p); })
            ->Iterations(kRuns)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace

int main(int argc, char** argv) {
    // The heap kept for reuse as the game keeps it.
    platform::KeepFreedHeapForReuse();
    if (argc == 3 && std::strcmp(argv[1], "--once") == 0) return RunOnce(argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "--rounds") == 0) {
        const int rounds = std::atoi(argv[2]);
        std::vector<const Program*> programs;
        for (int a = 3; a < argc; ++a) {
            const Program* p = FindProgram(argv[a]);
            if (!p) {
                std::fprintf(stderr, "script_vs_lua: no program %s\n", argv[a]);
                return 1;
            }
            programs.push_back(p);
        }
        if (programs.empty())
            for (const Program& p : kPrograms) programs.push_back(&p);
        if (rounds < 1) {
            std::fprintf(stderr, "script_vs_lua: --rounds wants a count of at least 1\n");
            return 1;
        }
        return RunRounds(rounds, programs);
    }
    return RunBenchmarks(argc, argv);
}
