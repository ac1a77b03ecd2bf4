// A handler that makes a builtin log on every call, in a loop, writes a line or two for its
// whole run: the first such line, then one counting the rest. What else a run logs is bounded
// too (kMaxEntriesPerFold), and the handlers a run starts count with it.
#include <gtest/gtest.h>

#include <string>

#include "core/log_sink.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/server/script_api/builtin_script_fixture.h"

namespace {

// Runs `call` "n" times in its use handler; "gone" is an object that was deleted, "npc" an
// NPC, "ear" an object whose message handler attaches a script to "gone" (17 ears stand
// around it).
std::string Caller(const std::string& setup, const std::string& call) {
    return "trigger use {\n"
           "    obj gone = getObjVar(this, \"gone\");\n"
           "    obj npc = getObjVar(this, \"npc\");\n"
           "    obj ear = getObjVar(this, \"ear\");\n"
           "    int n = getObjVar(this, \"n\");\n"
           "    list l;\n" +
           setup + "    int i = 0;\n    while (i < n) {\n        " + call +
           "\n        i++;\n    }\n    return 1;\n}\n";
}

constexpr const char* kEar = R"(
trigger message("attach") {
    obj gone = getObjVar(this, "gone");
    attachScript(gone, "townguide");
    return 1;
}
)";

using RepeatedLogLines = BuiltinScriptTest;

TEST_F(RepeatedLogLines, ACallThatLogsEveryTimeWritesTwoLinesARun) {
    const std::string longText =
        "    string big = \"w\";\n    while (strlen(big) < 70000) { big = big + big; }\n";
    // A list of 1 MiB: a broadcast copies at most 16 MiB of its message, so 15 receivers.
    const std::string bigList =
        "    string s = \"q\";\n    while (strlen(s) < 1048576) { s = s + s; }\n"
        "    append(l, s);\n    loc at = 24, 24, 0;\n";
    const struct {
        const char* what;
        std::string setup, call;
        int calls;
        int logging;        // the calls that log
        std::string first;  // the start of the first line of the run
        int lines;          // of the run in all
    } cases[] = {
        {"attaching to a deleted object", "", "attachScript(gone, \"townguide\");", 1000000,
         1000000, "Script \"caller0\" tried to attach script \"townguide\" to nonexistant object ",
         2},
        {"wrapping a text past its bound", longText, "wordWrap(l, big, 100000);", 200, 200,
         "wordWrap: only the first 65535 characters", 2},
        {"too many dice", "    int d = 0;\n", "d = dice(5000, 6);", 10000, 10000,
         "dice: 5000 dice are too many", 2},
        {"broadcasting to more receivers than a broadcast may copy to", bigList,
         "messageToRange(at, 10, \"ping\", l);", 20, 20,
         "script message \"ping\" stopped after 15 receivers", 2},
        // An NPC holds 128 fragments; each one past them is refused.
        {"adding conversation fragments past their bound", "",
         "addFragment(npc, \"fragment\" + i);", 10000, 10000 - 128,
         "conversation fragment \"fragment128\" not added", 2},
        {"handlers started by the run, each refused once", "", "message(ear, \"attach\", l);",
         10000, 10000, "Script \"ear\" tried to attach script \"townguide\" to nonexistant object ",
         2},
        // The script's own lines: the first kMaxEntriesPerFold, then one line for the rest.
        {"the script's own lines", "", "logEntry(0, 0, this, \"\", \"\", \"\", \"pass \" + i);",
         10000, 10000, "channel 0: pass 0", kMaxEntriesPerFold + 1},
    };
    std::vector<std::pair<std::string, std::string>> sources = {{"ear", kEar}};
    for (size_t i = 0; i < std::size(cases); ++i)
        sources.push_back({"caller" + std::to_string(i), Caller(cases[i].setup, cases[i].call)});
    Compile(sources);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        CItem* deleted = PlacedItem(20, 20, 0);
        const u32 gone = deleted->GetSerial();
        deleted->DeleteSelf();
        CNPC* npc = PlacedNpc(22, 22);
        CItem* ear = Scripted("ear", 24, 24);
        for (int k = 0; k < 16; ++k)
            Scripted("ear", 20 + k % 8, 28 + k / 8);
        CItem* caller = Scripted(("caller" + std::to_string(i)).c_str(), 26, 26);
        for (CItem* o : {ear, caller})
            ObjVars::Set(o->ScriptAttachments(), "gone", kTypeObject,
                         ScriptListValue::Int(static_cast<s32>(gone)));
        ObjVars::Set(caller->ScriptAttachments(), "npc", kTypeObject,
                     ScriptListValue::Int(static_cast<s32>(npc->GetSerial())));
        ObjVars::Set(caller->ScriptAttachments(), "ear", kTypeObject,
                     ScriptListValue::Int(static_cast<s32>(ear->GetSerial())));
        ObjVars::Set(caller->ScriptAttachments(), "n", kTypeInt, ScriptListValue::Int(c.calls));
        LogCapture log;
        Use(caller);
        const std::vector<LogRecord>& lines = log.Entries();
        ASSERT_EQ(static_cast<int>(lines.size()), c.lines);
        EXPECT_EQ(lines.front().message.rfind(c.first, 0), 0u) << lines.front().message;
        // The last line counts what was held back, names the run and ends like the first.
        const int held = c.logging - (c.lines - 1);
        const std::string run = "in the run of trigger use of \"caller" + std::to_string(i) +
                                "\" on object " + std::to_string(caller->GetSerial());
        const std::string& last = lines.back().message;
        if (c.lines == 2) {
            EXPECT_EQ(last, std::to_string(held) + " more like this " + run + ": " +
                                lines.front().message);
        } else {
            EXPECT_EQ(last, std::to_string(held) + " more log lines held back " + run +
                                " (at most " + std::to_string(kMaxEntriesPerFold) +
                                " are written for one)");
        }
        EXPECT_EQ(RunningThreadCount(), 0);
        DeleteAllObjects();
    }
}

}  // namespace
