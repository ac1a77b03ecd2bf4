// Every world and language builtin called with hostile arguments, each call timed alone: no
// call may hold the server up for long whatever a script passes (goal: the slowest call at
// most 5 ms). The world is the demo island (1024 x 1024 tiles, its terrain and statics) with
// an item, a bag holding another, an NPC wearing a sword with a bank box, a player, a book
// and an item lying nowhere, made anew before every call.
//
// The arguments of a call come from a few values of each kind: ints 1, 0, -1, 2^31 - 1 and
// -2^31; objects the world's, a deleted one's serial, 0, -1 and 2^31 - 1; strings and
// ustrings "a", empty and 64 KiB (of letters, or of the wildcard and format characters);
// places in the town, at the grid's corners and at the ends of the coordinate range; lists of
// three items, empty and of 100,000 items. Each builtin is called with every argument at its
// first value, with each argument in turn taking each of its values (the others at their
// first), and with all arguments taking the k-th value of their kind together (k and k + the
// argument's position, for k up to the longest value list). The control-flow builtins (jumps,
// loops, returns) are the interpreter's own and are left out.
//
// Each call runs three times on a fresh world and keeps its least time; the run prints the
// slowest calls (stderr), each beside the least processor time of the thread in its runs, and
// reports the slowest as worst_call_ms. A call handed the 100,000-item list does work in
// proportion to it (a copy, a clear, a list made of it) up to the language's list bound: such
// calls are reported apart, as huge_list_call_ms and its cost per item, and are not judged
// against the 5 ms of a call on the hostile values themselves. ZQ_BENCH_TRACE=1 prints each call
// before it is made; ZQ_BENCH_ONLY=name,name calls only the builtins (and runs only the hostile
// handlers) named.
//
// BM_HostileCallsInUsedWorld runs the same set in a world that earlier hostile calls have
// worked on, with the hostile handlers run from real script threads; its worst tick is
// judged against 100 ms (see its own comment).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_goal.h"
#include "bench/bench_scripts.h"
#include "bench/demo_island.h"
#include "bench/thread_cpu.h"
#include "core/custr.h"
#include "script/builtins/language_builtins.h"
#include "script/language/script_value.h"
#include "script/runtime/builtin_binding.h"
#include "script/runtime/builtin_call.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_list.h"
#include "script/runtime/script_manager.h"
#include "script/runtime/triggers.h"
#include "server/frame/server_services.h"
#include "server/rules/effect_sequence.h"
#include "server/script_api/world/script_arrays.h"
#include "server/script_api/world_builtins.h"
#include "server/world/items/item.h"
#include "server/world/map/sector_grid.h"
#include "server/world/mobiles/mobile_table.h"
#include "server/world/mobiles/npc.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"
#include "server/world/time/timed_callbacks.h"
#include "tests/script/owning_call_host.h"
#include "tests/server/world/delete_all_objects.h"

namespace {

constexpr double kGoalMs = 5.0;
constexpr int kRepeats = 3;
constexpr int kHugeListItems = 100'000;
constexpr size_t kLongText = 64 * 1024;
constexpr int kTownX = 388, kTownY = 572;

// The objects a call may name, made anew for every call: the world's (the item first), then a
// deleted one, 0, -1 and 2^31 - 1.
std::vector<s32> MakeObjects() {
    CItem* item = g_objectManager.CreateItem(100);
    item->PlaceInWorld(Location(kTownX, kTownY, 0));
    CItem* bag = g_objectManager.CreateItem(110);
    bag->PlaceInWorld(Location(kTownX + 1, kTownY, 0));
    CItem* inBag = g_objectManager.CreateItem(100);
    inBag->AddToContainer(bag, Location(1, 1, 0));
    auto* npc = new CNPC;
    npc->SetBodyType(400);
    npc->PlaceInWorld(Location(kTownX + 2, kTownY + 2, 0));
    CItem* sword = g_objectManager.CreateItem(111);
    sword->EquipOn(npc, 1);
    npc->EnsureBankBox();
    g_objectManager.CreateItem(100)->AddToContainer(npc->GetLayer(kBankBoxLayer),
                                                    Location(1, 1, 0));
    auto* player = new CPlayer;
    player->SetBodyType(401);
    player->PlaceInWorld(Location(kTownX + 4, kTownY + 4, 0));
    CItem* book = g_objectManager.CreateItem(4081);
    book->PlaceInWorld(Location(kTownX, kTownY + 1, 0));
    CItem* loose = g_objectManager.CreateItem(100);
    CItem* gone = g_objectManager.CreateItem(100);
    const u32 goneSerial = gone->GetSerial();
    gone->DeleteSelf();
    std::vector<s32> out;
    for (const CItem* o : {item, bag, inBag, static_cast<CItem*>(npc), sword,
                           static_cast<CItem*>(player), book, loose})
        out.push_back(static_cast<s32>(o->GetSerial()));
    for (s32 s : {static_cast<s32>(goneSerial), 0, -1, INT_MAX})
        out.push_back(s);
    return out;
}

// What outlives a builtin goes before the next call.
void ClearWorld() {
    RunAllCallbacks();
    ScriptArrays().Clear();
    g_effectSequence.Clear();
    DeleteAllObjects();
    GetScriptManager().FreeReleasedInstances();
    FreeReleasedValues();
}

// The values of each kind; the first of each is the plain one.
struct Values {
    std::vector<s32> ints = {1, 0, -1, INT_MAX, INT_MIN};
    std::vector<s32> objects;  // the world's, then a deleted one, 0, -1, 2^31 - 1
    std::vector<std::string> texts = {"a", "", std::string(kLongText, 'q'), ""};
    std::vector<Location> places = {Location(kTownX, kTownY, 0), Location(0, 0, 0),
                                    Location(1023, 1023, 127), Location(-32768, -32768, -128),
                                    Location(32767, 32767, 127)};
    std::vector<std::unique_ptr<CScriptList>> lists;

    Values() {
        for (size_t i = 0; i < kLongText; ++i)
            texts[3] += "*%s?"[i % 4];
        lists.push_back(std::make_unique<CScriptList>());
        lists.push_back(std::make_unique<CScriptList>());
        lists.push_back(std::make_unique<CScriptList>());
    }
    // The lists hold serials of the world they are made for (of a later world, deleted ones
    // or others).
    void FillLists(const std::vector<s32>& serials) {
        const CStr word("word");
        const Location at(kTownX, kTownY, 0);
        lists[0]->AppendInt(kTypeInt, 7);
        lists[0]->AppendInt(kTypeObject, serials[0]);
        lists[0]->Append(kTypeString, ScriptListValue::Ptr(&word));
        for (int i = 0; i < kHugeListItems; ++i) {
            switch (i % 4) {
                case 0:
                    lists[2]->AppendInt(kTypeInt, i);
                    break;
                case 1:
                    lists[2]->AppendInt(kTypeObject,
                                        serials[static_cast<size_t>(i) % serials.size()]);
                    break;
                case 2:
                    lists[2]->Append(kTypeString, ScriptListValue::Ptr(&word));
                    break;
                default:
                    lists[2]->Append(kTypeLocation, ScriptListValue::Ptr(&at));
            }
        }
    }
    size_t Count(ArgKind kind) const {
        switch (kind) {
            case ArgKind::Object:
                return objects.size();
            case ArgKind::String:
            case ArgKind::UString:
                return texts.size();
            case ArgKind::Location:
                return places.size();
            case ArgKind::List:
                return lists.size();
            default:
                return ints.size();
        }
    }
};

// One argument: its kind and which of the kind's values it takes.
struct Arg {
    ArgKind kind;
    size_t pick;
};

// The kinds a call's arguments take, from the signature; an argument of any type ('u')
// takes `any`.
std::vector<ArgKind> KindsOf(const BuiltinRecord& row, ArgKind any) {
    ArgSignature sig;
    DecodeArgSignature(row.signature + 1, sig);
    std::vector<ArgKind> kinds;
    for (int k = 0; k < sig.count; ++k)
        kinds.push_back(sig.chars[k] == 'u' ? any : sig.kinds[k]);
    return kinds;
}

bool IsControlFlow(const BuiltinRecord& row) {
    ArgSignature sig;
    DecodeArgSignature(row.signature + 1, sig);
    for (int k = 0; k < sig.count; ++k)
        if (sig.hidden[k]) return true;
    // The keyword records (TK_IF, TK_GOTO, ...) are the interpreter's statements.
    return std::strncmp(row.name, "TK_", 3) == 0;
}

// The host of one call: hands out the chosen values (fresh copies: a builtin may change them).
// The copies of the strings and lists are made before the call, so that the time measured is
// the builtin's own.
class Host : public OwningCallHost {
public:
    Host(const Values& values, const std::vector<Arg>& args)
        : values_(values), args_(args), made_(args.size()) {
        for (size_t k = 0; k < args.size(); ++k) {
            const size_t pick = args[k].pick;
            switch (args[k].kind) {
                case ArgKind::String:
                    made_[k].s = NewString(values_.texts[pick]);
                    break;
                case ArgKind::UString:
                    made_[k].q = NewUString(values_.texts[pick]);
                    break;
                case ArgKind::List:
                    made_[k].l = NewList();
                    made_[k].l->AppendCopyOf(*values_.lists[pick]);
                    break;
                default:
                    break;
            }
        }
    }
    void PopArgument(ArgKind kind, BuiltinValue& slot) override {
        // Arguments are popped from the last to the first.
        const size_t index = args_.size() - 1 - popped_++;
        const bool made = index < args_.size() && args_[index].kind == kind;
        const size_t pick = index < args_.size() ? args_[index].pick : 0;
        switch (kind) {
            case ArgKind::String:
                slot.s = made ? made_[index].s : NewString(values_.texts[pick]);
                break;
            case ArgKind::UString:
                slot.q = made ? made_[index].q : NewUString(values_.texts[pick]);
                break;
            case ArgKind::Location:
                slot.loc = values_.places[pick];
                break;
            case ArgKind::List:
                if (made) {
                    slot.l = made_[index].l;
                } else {
                    slot.l = NewList();
                    slot.l->AppendCopyOf(*values_.lists[pick]);
                }
                break;
            case ArgKind::Object:
                slot.i = values_.objects[pick];
                break;
            default:
                slot.i = values_.ints[pick];
        }
    }
    u8 ArgumentType(int index) override {
        return static_cast<u8>(args_[static_cast<size_t>(index)].kind);
    }
    // A refusal's line is not what is measured.
    void Stop(const std::string&) override { Kill(); }

private:
    const Values& values_;
    const std::vector<Arg>& args_;
    std::vector<BuiltinValue> made_;  // the strings and lists of the arguments, by position
    size_t popped_ = 0;
};

std::string Describe(const BuiltinRecord& row, const Values& v, const std::vector<Arg>& args) {
    std::string out = std::string(row.name) + "(";
    for (size_t k = 0; k < args.size(); ++k) {
        if (k) out += ", ";
        const size_t p = args[k].pick;
        switch (args[k].kind) {
            case ArgKind::String:
            case ArgKind::UString: {
                // Appended piece by piece: a temporary joined with `"..." + std::string`
                // trips the optimiser's false overlap warning in the release build.
                const std::string& t = v.texts[p];
                out += '"';
                if (t.size() > 8) {
                    out.append(t, 0, 4);
                    out += "...\" (";
                    out += std::to_string(t.size());
                    out += " chars)";
                } else {
                    out += t;
                    out += '"';
                }
                break;
            }
            case ArgKind::Location: {
                const Location& at = v.places[p];
                out += '(';
                out += std::to_string(at.x);
                out += ", ";
                out += std::to_string(at.y);
                out += ", ";
                out += std::to_string(at.z);
                out += ')';
                break;
            }
            case ArgKind::List:
                out += "list of " + std::to_string(v.lists[p]->Count());
                break;
            case ArgKind::Object:
                out += "obj " + std::to_string(v.objects[p]);
                break;
            default:
                out += std::to_string(v.ints[p]);
        }
    }
    return out + ")";
}

// The argument choices of one builtin (see the file's head).
std::vector<std::vector<Arg>> Cases(const std::vector<ArgKind>& kinds, const Values& v) {
    std::vector<std::vector<Arg>> cases;
    std::vector<Arg> plain;
    for (ArgKind kind : kinds)
        plain.push_back({kind, 0});
    cases.push_back(plain);
    for (size_t k = 0; k < kinds.size(); ++k) {
        for (size_t p = 1; p < v.Count(kinds[k]); ++p) {
            std::vector<Arg> one = plain;
            one[k].pick = p;
            cases.push_back(one);
        }
    }
    size_t longest = 0;
    for (ArgKind kind : kinds)
        longest = std::max(longest, v.Count(kind));
    for (size_t shift = 0; shift < 2; ++shift) {
        for (size_t p = 0; p < longest; ++p) {
            std::vector<Arg> all;
            for (size_t k = 0; k < kinds.size(); ++k)
                all.push_back({kinds[k], (p + shift * k) % v.Count(kinds[k])});
            cases.push_back(all);
        }
    }
    return cases;
}

struct Timed {
    double ms;
    double cpuMs;  // the processor time of the server's thread in that call
    std::string call;
    bool hugeList;  // an argument is the 100,000-item list
};

constexpr size_t kHugeListPick = 2;

bool TakesHugeList(const std::vector<Arg>& args) {
    return std::any_of(args.begin(), args.end(), [](const Arg& a) {
        return a.kind == ArgKind::List && a.pick == kHugeListPick;
    });
}

bool LoadDemoIsland() {
    InstallServerServices();
    g_mobileTable.CreateGrid(0, 0, 1024, 1024);
    return LoadDemoIslandWorld();
}

// Which builtins a run calls: all, or those ZQ_BENCH_ONLY names.
bool Chosen(const char* name) {
    const char* only = std::getenv("ZQ_BENCH_ONLY");
    if (!only) return true;
    const size_t length = std::strlen(name);
    for (const char* p = only; *p;) {
        const char* end = std::strchr(p, ',');
        if (!end) end = p + std::strlen(p);
        if (static_cast<size_t>(end - p) == length && std::strncmp(p, name, length) == 0)
            return true;
        p = *end ? end + 1 : end;
    }
    return false;
}

// Loads the island and binds the builtins; false, with the reason in `error`, when either
// fails.
bool StartHostileWorld(std::vector<BuiltinBinding>& bindings, std::string& error) {
    if (!LoadDemoIsland()) {
        error = "the demo island does not load";
        return false;
    }
    if (!BindLanguageBuiltins(error) || !BindWorldBuiltins(error)) return false;
    bindings = WorldBuiltins();
    for (const BuiltinBinding& b : LanguageBuiltins())
        bindings.push_back(b);
    return true;
}

// Calls every case of every chosen builtin and notes each call's time. On a fresh world each
// case runs kRepeats times on objects made anew, the world cleared after each run, and keeps
// its least time; in a used world each case runs once on the world as the calls before it left
// it (the objects a call may name are made anew for each builtin, the earlier ones left where
// the calls left them: a world that hostile scripts have filled with objects).
size_t CallEveryCase(const std::vector<BuiltinBinding>& bindings, Values& values, bool fresh,
                     std::vector<Timed>& out) {
    const bool trace = std::getenv("ZQ_BENCH_TRACE") != nullptr;
    const int repeats = fresh ? kRepeats : 1;
    size_t calls = 0;
    for (const BuiltinBinding& b : bindings) {
        const BuiltinRecord* row = FindBuiltin(b.name, b.signature);
        if (!row || IsControlFlow(*row) || !Chosen(row->name)) continue;
        if (!fresh) values.objects = MakeObjects();
        // An argument of any type is an int, a string, a place or a list in turn.
        std::vector<std::vector<ArgKind>> variants = {KindsOf(*row, ArgKind::Int)};
        for (ArgKind any : {ArgKind::String, ArgKind::Location, ArgKind::List}) {
            std::vector<ArgKind> kinds = KindsOf(*row, any);
            if (kinds != variants.front()) variants.push_back(kinds);
        }
        for (const std::vector<ArgKind>& kinds : variants) {
            for (const std::vector<Arg>& args : Cases(kinds, values)) {
                if (trace) std::fprintf(stderr, "%s\n", Describe(*row, values, args).c_str());
                double least = 1e300;
                double leastCpu = 1e300;
                for (int r = 0; r < repeats; ++r) {
                    if (fresh) values.objects = MakeObjects();
                    Host host(values, args);
                    const double cpuStart = ThreadCpuMs();
                    const auto start = std::chrono::steady_clock::now();
                    CallBuiltin(host, *row, b.handler);
                    const auto end = std::chrono::steady_clock::now();
                    leastCpu = std::min(leastCpu, ThreadCpuMs() - cpuStart);
                    least = std::min(
                        least, std::chrono::duration<double, std::milli>(end - start).count());
                    if (fresh) ClearWorld();
                    ++calls;
                }
                out.push_back({least, leastCpu, Describe(*row, values, args), TakesHugeList(args)});
            }
        }
    }
    return calls;
}

void SortSlowestFirst(std::vector<Timed>& timed) {
    std::sort(timed.begin(), timed.end(),
              [](const Timed& a, const Timed& b) { return a.ms > b.ms; });
}

void PrintSlowest(const std::vector<Timed>& worst, bool hugeList, int count) {
    int shown = 0;
    for (size_t i = 0; i < worst.size() && shown < count; ++i) {
        if (worst[i].hugeList != hugeList) continue;
        std::fprintf(stderr, "  %9.3f ms (thread %7.3f ms)  %s\n", worst[i].ms, worst[i].cpuMs,
                     worst[i].call.c_str());
        ++shown;
    }
}

void BM_HostileArguments(benchmark::State& state) {
    std::vector<BuiltinBinding> bindings;
    std::string error;
    if (!StartHostileWorld(bindings, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Values values;
    values.objects = MakeObjects();
    values.FillLists(values.objects);
    ClearWorld();
    std::vector<Timed> worst;
    size_t calls = 0;
    for (auto _ : state) {
        worst.clear();
        calls += CallEveryCase(bindings, values, true, worst);
    }
    SortSlowestFirst(worst);
    std::fprintf(stderr, "%zu calls; the slowest (least of %d runs each):\n", calls, kRepeats);
    const Timed* judged = nullptr;
    const Timed* huge = nullptr;
    for (const Timed& t : worst) {
        if (!t.hugeList && !judged) judged = &t;
        if (t.hugeList && !huge) huge = &t;
    }
    for (const bool hugeList : {false, true}) {
        std::fprintf(stderr, hugeList ? " handed the %d-item list:\n" : " on the hostile values:\n",
                     kHugeListItems);
        PrintSlowest(worst, hugeList, 12);
    }
    if (huge) {
        std::fprintf(stderr, "huge_list_call_ms %.3f (%.1f ns an item; thread %.3f ms): %s\n",
                     huge->ms, huge->ms * 1e6 / kHugeListItems, huge->cpuMs, huge->call.c_str());
        state.counters["huge_list_call_ms"] = huge->ms;
    }
    if (judged) {
        state.SetLabel(judged->call);
        ReportAgainstGoal(state, "worst_call_ms", judged->ms, kGoalMs, "ms");
    }
}
BENCHMARK(BM_HostileArguments)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

// The hostile set in a world that hostile calls have already worked on. The island first gets
// kListeners items that answer a script message, and the hostile handlers (the broadcasts, and
// single builtins handed 16 MiB texts) run from real script threads on it (fresh); then the
// whole hostile set runs once without the world being cleared between calls, leaving
// everything it made; then the hostile set and the hostile handlers run again in that world.
// Each call, and each hostile handler's run, is the longest it can hold a world tick: the worst
// of the used world is judged against 100 ms. A handler stopped
// by its time budget (2 s, the handler limit) is the documented exception: it is reported, not
// judged (none of these handlers should come near it).
constexpr double kTickGoalMs = 100.0;
constexpr int kListeners = 200;

constexpr const char* kListener = R"(
trigger message("ping") {
    return 1;
}
)";
// Each broadcast class builds its hostile values first: a 64 KiB name and a list holding a
// 4 MiB string.
#define HOSTILE_VALUES                                       \
    "string s = \"q\";\n"                                    \
    "while (strlen(s) < 4194304) { s = s + s; }\n"           \
    "list l;\n"                                              \
    "append(l, s);\n"                                        \
    "string name = \"p\";\n"                                 \
    "while (strlen(name) < 65536) { name = name + name; }\n" \
    "loc at = 0, 0, 0;\n"
constexpr const char* kLongNameWholeGrid =
    "trigger use {\n" HOSTILE_VALUES
    "multiMessageToRange(at, 2147483647, name, l);\nreturn 1;\n}\n";
constexpr const char* kBigListWholeGrid =
    "trigger use {\n" HOSTILE_VALUES
    "multiMessageToRange(at, 2147483647, \"ping\", l);\nreturn 1;\n}\n";
constexpr const char* kBigListRangeMinusOne =
    "trigger use {\n" HOSTILE_VALUES "multiMessageToRange(at, -1, \"ping\", l);\nreturn 1;\n}\n";
constexpr const char* kBigListMessageToRange =
    "trigger use {\n" HOSTILE_VALUES "messageToRange(at, 2147483647, \"ping\", l);\nreturn 1;\n}\n";
#undef HOSTILE_VALUES
// A list of 1,000,000 ints (4 MiB of values) and one of a 4 MiB text that the list's saved form
// writes escaped, each broadcast to the whole grid.
constexpr const char* kManyItemsWholeGrid = R"(
trigger use {
    list l;
    int i = 0;
    while (i < 1000000) {
        append(l, i);
        i++;
    }
    loc at = 0, 0, 0;
    multiMessageToRange(at, -1, "ping", l);
    return 1;
}
)";
constexpr const char* kEscapedTextWholeGrid = R"(
trigger use {
    string s = "\"";
    while (strlen(s) < 4194304) { s = s + s; }
    list l;
    append(l, s);
    loc at = 0, 0, 0;
    multiMessageToRange(at, -1, "ping", l);
    return 1;
}
)";

// The hostile handlers of single builtins: each builds a 16 MiB text by doubling (of the seed
// given) and hands it to one builtin, or 20 times to a class lookup.
#define BIG_TEXT(seed) \
    "string big = \"" seed "\";\nwhile (strlen(big) < 16777216) { big = big + big; }\n"
#define TWENTY_TIMES(call) "int i = 0;\nwhile (i < 20) {\n" call "\ni++;\n}\n"
constexpr const char* kClassLookups =
    "trigger use {\n" BIG_TEXT("p") TWENTY_TIMES("hasScript(this, big);") "return 1;\n}\n";
constexpr const char* kClassAttaches =
    "trigger use {\n" BIG_TEXT("p") TWENTY_TIMES("attachScript(this, big);") "return 1;\n}\n";
constexpr const char* kLongVariableName =
    "trigger use {\n" BIG_TEXT("p") "setObjVar(this, big, 1);\nreturn 1;\n}\n";
constexpr const char* kLongListSetName =
    "trigger use {\n" BIG_TEXT("p") "addToObjVarListSet(this, big, 1);\nreturn 1;\n}\n";
constexpr const char* kLongCopiedName = "trigger use {\n" BIG_TEXT(
    "p") "obj other = getObjVar(this, \"other\");\ncopyObjVar(other, this, big);\nreturn 1;\n}\n";
constexpr const char* kObsceneLetters =
    "trigger use {\n" BIG_TEXT("s") "isObscene(big);\nreturn 1;\n}\n";
constexpr const char* kObsceneNearMisses =
    "trigger use {\n" BIG_TEXT("pis") "isObscene(big);\nreturn 1;\n}\n";
constexpr const char* kManyCommas =
    "trigger use {\n" BIG_TEXT("a,") "list l;\nsplitCommaDelimitedString(l, big);\nreturn 1;\n}\n";
constexpr const char* kLongPieces =
    "trigger use {\n" BIG_TEXT("p") "list l;\nsplitCommaDelimitedString(l, big);\nreturn 1;\n}\n";
#undef TWENTY_TIMES
#undef BIG_TEXT
constexpr const char* kDoubledMember = R"(
member string m;
trigger use {
    m = "p";
    while (strlen(m) < 16777216) { m = m + m; }
    return 1;
}
)";

constexpr std::pair<const char*, const char*> kHostileClasses[] = {
    {"hb_name", kLongNameWholeGrid},     {"hb_list", kBigListWholeGrid},
    {"hb_minus", kBigListRangeMinusOne}, {"hb_range", kBigListMessageToRange},
    {"hb_items", kManyItemsWholeGrid},   {"hb_escaped", kEscapedTextWholeGrid},
    {"hh_lookups", kClassLookups},       {"hh_attaches", kClassAttaches},
    {"hh_setvar", kLongVariableName},    {"hh_listset", kLongListSetName},
    {"hh_copyvar", kLongCopiedName},     {"hh_obscene", kObsceneLetters},
    {"hh_obscene2", kObsceneNearMisses}, {"hh_commas", kManyCommas},
    {"hh_pieces", kLongPieces},          {"hh_member", kDoubledMember},
};

// Runs each hostile class's use handler on an item of its own, timed alone.
void RunHostileHandlers(std::vector<Timed>& out) {
    for (const auto& [name, text] : kHostileClasses) {
        (void)text;
        if (!Chosen(name)) continue;
        CItem* other = g_objectManager.CreateItem(100);
        other->PlaceInWorld(Location(kTownX, kTownY, 0));
        CItem* caster = g_objectManager.CreateItem(100);
        caster->PlaceInWorld(Location(kTownX, kTownY, 0));
        ObjVars::Set(caster->ScriptAttachments(), "other", kTypeObject,
                     ScriptListValue::Int(static_cast<s32>(other->GetSerial())));
        AttachScript(caster, name, 0);
        if (std::getenv("ZQ_BENCH_TRACE")) std::fprintf(stderr, "use of %s\n", name);
        const double cpuStart = ThreadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        UseItem(caster);
        const auto end = std::chrono::steady_clock::now();
        out.push_back({std::chrono::duration<double, std::milli>(end - start).count(),
                       ThreadCpuMs() - cpuStart, std::string("use of ") + name, false});
        caster->DeleteSelf();
        other->DeleteSelf();
    }
}

size_t WorldObjectCount() {
    std::vector<u32> serials;
    g_objectManager.CollectAllSerials(serials);
    return serials.size();
}

void BM_HostileCallsInUsedWorld(benchmark::State& state) {
    std::vector<BuiltinBinding> bindings;
    std::string error;
    if (!StartHostileWorld(bindings, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    static MemoryClassSource source;
    std::vector<std::pair<const char*, const char*>> classes = {{"hb_listen", kListener}};
    classes.insert(classes.end(), std::begin(kHostileClasses), std::end(kHostileClasses));
    if (!CompileBenchScripts(source, classes)) {
        state.SkipWithError("the hostile classes do not compile");
        return;
    }
    for (int i = 0; i < kListeners; ++i) {
        CItem* listener = g_objectManager.CreateItem(100);
        listener->PlaceInWorld(Location(8 + (i * 37) % 1000, 8 + (i * 53) % 1000, 0));
        AttachScript(listener, "hb_listen", 0);
    }
    Values values;
    values.objects = MakeObjects();
    values.FillLists(values.objects);
    std::vector<Timed> fresh;
    std::vector<Timed> worn;
    std::vector<Timed> used;
    size_t calls = 0;
    size_t freshObjects = 0, usedObjects = 0;
    for (auto _ : state) {
        fresh.clear();
        worn.clear();
        used.clear();
        freshObjects = WorldObjectCount();
        RunHostileHandlers(fresh);
        calls += CallEveryCase(bindings, values, false, worn);
        usedObjects = WorldObjectCount();
        RunHostileHandlers(used);
        calls += CallEveryCase(bindings, values, false, used);
    }
    SortSlowestFirst(fresh);
    SortSlowestFirst(worn);
    SortSlowestFirst(used);
    std::fprintf(stderr, "%zu calls; the hostile handlers on the fresh world (%zu objects):\n",
                 calls, freshObjects);
    PrintSlowest(fresh, false, 4);
    std::fprintf(stderr, " the slowest while the hostile set wore the world:\n");
    PrintSlowest(worn, false, 6);
    PrintSlowest(worn, true, 3);
    std::fprintf(stderr, " the slowest in the used world (%zu objects):\n", usedObjects);
    PrintSlowest(used, false, 12);
    PrintSlowest(used, true, 4);
    if (!fresh.empty()) state.counters["fresh_worst_tick_ms"] = fresh.front().ms;
    if (!used.empty()) {
        // The processor time of the thread in the worst call: the figure a loaded machine
        // leaves least changed.
        double worstCpu = 0;
        for (const Timed& t : used)
            worstCpu = std::max(worstCpu, t.cpuMs);
        state.counters["used_world_worst_thread_ms"] = worstCpu;
        std::fprintf(stderr, "used_world_worst_thread_ms: %.3f ms\n", worstCpu);
        state.SetLabel(used.front().call);
        ReportAgainstGoal(state, "used_world_worst_tick_ms", used.front().ms, kTickGoalMs, "ms");
    }
}
BENCHMARK(BM_HostileCallsInUsedWorld)->Iterations(1)->Unit(benchmark::kSecond);
