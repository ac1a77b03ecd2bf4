// Script messages from compiled scripts: to one object, to a tile, to a square and within a
// range; the block the broadcast packs; and what happens when a handler deletes a later
// receiver or the caller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/byte_buffer.h"
#include "core/log_sink.h"
#include "platform/clock.h"
#include "script/runtime/script_list.h"
#include "server/world/objects/object_fields.h"
#include "server/world/objects/object_manager.h"
#include "server/world/script_message_broadcast.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/doubles/platform/manual_clock.h"
#include "tests/server/script_api/builtin_script_fixture.h"

namespace {

constexpr const char* kEar = R"(
trigger message("ping") {
    int heard = getObjVar(this, "heard");
    setObjVar(this, "heard", heard + 1);
    setObjVar(this, "from", sender);
    setObjVar(this, "args", args);
    return 1;
}
trigger message("wipe") {
    obj victim = args[0];
    deleteObjectNoFall(victim);
    int heard = getObjVar(this, "heard");
    setObjVar(this, "heard", heard + 1);
    return 1;
}
trigger message("count") {
    int heard = getObjVar(this, "heard");
    setObjVar(this, "heard", heard + 1);
    return 1;
}
trigger message("slow") {
    logEntry(0, 0, this, "", "", "", "slow ear");
    int heard = getObjVar(this, "heard");
    setObjVar(this, "heard", heard + 1);
    return 1;
}
trigger message("bye") {
    deleteObjectNoFall(sender);
    int heard = getObjVar(this, "heard");
    setObjVar(this, "heard", heard + 1);
    return 1;
}
)";

class MessageBuiltins : public BuiltinScriptTest {
protected:
    // Callers: each sends from its use handler, then marks the witness (the object in its
    // variable "w") so a test sees whether the thread went on.
    void CompileCallers(const std::vector<std::string>& bodies) {
        std::vector<std::pair<std::string, std::string>> sources = {{"ear", kEar}};
        for (size_t i = 0; i < bodies.size(); ++i) {
            sources.push_back({"caller" + std::to_string(i),
                               "trigger use {\n list a = 7, \"x\";\n list none;\n"
                               " loc at = 20, 20, 0;\n obj t = getObjVar(this, \"t\");\n" +
                                   bodies[i] +
                                   "\n obj w = getObjVar(this, \"w\");\n"
                                   " setObjVar(w, \"after\", 1);\n return 1;\n}\n"});
        }
        Compile(sources);
    }
    CItem* Ear(int x, int y) { return Scripted("ear", x, y); }
    // How many of the ears heard at least once.
    static int Heard(const std::vector<CItem*>& ears) {
        int n = 0;
        for (CItem* ear : ears)
            n += VarInt(ear, "heard") > 0;
        return n;
    }
    static bool Logged(const LogCapture& log, const std::string& part) {
        for (const LogRecord& r : log.Entries())
            if (r.message.find(part) != std::string::npos) return true;
        return false;
    }
};

// A hostile broadcast's work is bounded: its name, how many objects it reaches, and how much
// of its list it copies to them; objects without scripts cost it nothing.
TEST_F(MessageBuiltins, AHostileBroadcastIsBoundedInItsNameReceiversAndCopies) {
    struct Case {
        const char* body;
        int ears;
        int heard;  // -1: as many as the copy bound lets through
        const char* logged;
        bool callerGoesOn;
    };
    const std::string longName = "string n = \"p\"; while (strlen(n) < 256) { n = n + n; }\n";
    const std::string bigList =
        "string s = \"q\"; while (strlen(s) < 4194304) { s = s + s; }\n list big; append(big, s);\n";
    const Case cases[] = {
        {"multiMessageToRange(at, -1, n, a);", 3, 0, "a message name of 256 bytes (at most 255)",
         false},
        {"messageToRange(at, 2147483647, n, a);", 3, 0, "a message name of 256 bytes", false},
        {"multiMessage(t, n, a);", 3, 0, "a message name of 256 bytes", false},
        {"multiMessageToRange(at, 2147483647, \"count\", a);", 1030, 1024,
         "script message \"count\" stopped after 1024 receivers", true},
        {"messageToRange(at, 100, \"count\", a);", 1030, 1024,
         "script message \"count\" stopped after 1024 receivers", true},
        {"multiMessageToRange(at, -1, \"count\", big);", 12, -1, "stopped after 3 receivers", true},
    };
    std::vector<std::string> bodies;
    for (const Case& c : cases)
        bodies.push_back(longName + bigList + c.body);
    CompileCallers(bodies);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        std::vector<CItem*> ears;
        for (int k = 0; k < c.ears; ++k)
            ears.push_back(Ear(20 + k % 7, 20 + (k / 7) % 7));
        // Objects without scripts on the same tiles are passed over.
        for (int k = 0; k < 200; ++k)
            PlacedItem(20 + k % 7, 20, 0);
        CItem* witness = PlacedItem(40, 40, 0);
        CItem* caller = Scripted(("caller" + std::to_string(i)).c_str(), 50, 50);
        ObjVars::Set(caller->ScriptAttachments(), "t", kTypeObject,
                     ScriptListValue::Int(static_cast<s32>(ears[0]->GetSerial())));
        ObjVars::Set(caller->ScriptAttachments(), "w", kTypeObject,
                     ScriptListValue::Int(static_cast<s32>(witness->GetSerial())));
        LogCapture log;
        Use(caller);
        EXPECT_EQ(Heard(ears), c.heard < 0 ? 3 : c.heard) << c.body;
        EXPECT_TRUE(Logged(log, c.logged)) << c.body;
        EXPECT_EQ(VarInt(witness, "after") == 1, c.callerGoesOn) << c.body;
        DeleteAllObjects();
    }
}

// A broadcast is one builtin call, but the handler's time budget holds inside it: receivers'
// handlers that take the time (here each log line costs 600 ms on the clock) stop it where the
// budget runs out, and the caller is stopped with the budget's line.
TEST_F(MessageBuiltins, ABroadcastStopsWhereTheCallersTimeRunsOut) {
    struct Ticker : LogOutput {
        ManualClock* clock = nullptr;
        LogOutput* next = nullptr;
        void Write(const LogEntryView& e) override {
            if (std::string(e.message).find("slow ear") != std::string::npos) clock->Advance(600);
            if (next) next->Write(e);
        }
        void EndStartup() override {}
    } ticker;
    ticker.clock = &clock;
    const std::vector<std::string> bodies = {"multiMessageToRange(at, 10, \"slow\", a);",
                                             "messageToRange(at, 10, \"slow\", a);"};
    CompileCallers(bodies);
    for (size_t i = 0; i < bodies.size(); ++i) {
        const std::string& body = bodies[i];
        std::vector<CItem*> ears;
        for (int k = 0; k < 10; ++k)
            ears.push_back(Ear(20 + k, 21));
        CItem* witness = PlacedItem(40, 40, 0);
        CItem* caller = Scripted(("caller" + std::to_string(i)).c_str(), 50, 50);
        ObjVars::Set(caller->ScriptAttachments(), "w", kTypeObject,
                     ScriptListValue::Int(static_cast<s32>(witness->GetSerial())));
        LogCapture log;
        ticker.next = GetLogSink().SetOutput(&ticker);
        Use(caller);
        GetLogSink().SetOutput(ticker.next);
        EXPECT_EQ(Heard(ears), 4) << body;
        EXPECT_EQ(VarInt(witness, "after"), -12345) << body << ": the caller went on";
        EXPECT_TRUE(Logged(log, "script thread ran longer than 2000 ms in one run")) << body;
        DeleteAllObjects();
    }
}

TEST_F(MessageBuiltins, EachFormReachesItsReceivers) {
    const std::vector<std::string> bodies = {
        "multiMessageToLoc(at, \"ping\", a);",        // 0 the tile
        "multiMessageToRange(at, 0, \"ping\", a);",   // 1 range 0: the tile
        "multiMessageToRange(at, 1, \"ping\", a);",   // 2
        "multiMessageToRange(at, 5, \"ping\", a);",   // 3
        "messageToRange(at, 1, \"ping\", a);",        // 4 strictly below 1: the tile
        "messageToRange(at, 6, \"ping\", a);",        // 5
        "multiMessage(t, \"ping\", a);",              // 6 one object
        "multimessage(t, \"ping\", none);",           // 7 empty args
        "multiMessage(NULL(), \"ping\", a);",         // 8 serial 0: nobody
        "multiMessageToRange(at, -1, \"ping\", a);",  // 9 a negative range: the whole grid
        "messageToRange(at, 0, \"ping\", a);",        // 10 nothing is below 0
    };
    CompileCallers(bodies);
    // Who hears, by ear: two on (20,20), then (21,21), (25,20), (20,26).
    const std::vector<std::string> expected = {
        "11000", "11000", "11100", "11110", "11000", "11110",
        "10000", "10000", "00000", "11111", "00000",
    };
    for (size_t i = 0; i < bodies.size(); ++i) {
        CItem* ears[] = {Ear(20, 20), Ear(20, 20), Ear(21, 21), Ear(25, 20), Ear(20, 26)};
        CItem* witness = PlacedItem(40, 40, 0);
        CItem* caller = Scripted(("caller" + std::to_string(i)).c_str(), 50, 50);
        ObjVars::Set(caller->ScriptAttachments(), "t", kTypeObject,
                     ScriptListValue::Int(static_cast<s32>(ears[0]->GetSerial())));
        ObjVars::Set(caller->ScriptAttachments(), "w", kTypeObject,
                     ScriptListValue::Int(static_cast<s32>(witness->GetSerial())));
        EXPECT_EQ(Use(caller), 1) << bodies[i];
        std::string heard;
        for (CItem* ear : ears)
            heard += std::to_string(VarInt(ear, "heard") == -12345 ? 0 : VarInt(ear, "heard"));
        EXPECT_EQ(heard, expected[i]) << bodies[i];
        EXPECT_EQ(VarInt(witness, "after"), 1) << bodies[i];
        if (heard[0] == '1') {
            u32 from = 0;
            ObjVars::GetObject(ears[0]->ScriptAttachments(), "from", from);
            EXPECT_EQ(from, caller->GetSerial()) << bodies[i];
            const CScriptList* args = ObjVars::GetList(ears[0]->ScriptAttachments(), "args");
            ASSERT_NE(args, nullptr) << bodies[i];
            std::string text;
            AppendListText(text, args);
            EXPECT_EQ(text, i == 7 ? "" : " int 7 str x") << bodies[i];
        }
        DeleteAllObjects();
    }
}

TEST_F(MessageBuiltins, DetachedTargetsAndAHandlerDeletingALaterReceiverOrTheCaller) {
    CompileCallers({"multiMessage(t, \"ping\", a);", "messageToRange(at, 3, \"bye\", a);",
                    "multiMessageToRange(at, 3, \"bye\", a);", "multiMessage(t, \"bye\", a);"});
    const auto setUp = [&](int i, u32 target) {
        CItem* witness = PlacedItem(40, 40, 0);
        CItem* caller = Scripted(("caller" + std::to_string(i)).c_str(), 20, 22);
        ObjVars::Set(caller->ScriptAttachments(), "t", kTypeObject,
                     ScriptListValue::Int(static_cast<s32>(target)));
        ObjVars::Set(caller->ScriptAttachments(), "w", kTypeObject,
                     ScriptListValue::Int(static_cast<s32>(witness->GetSerial())));
        return std::pair{caller, witness};
    };
    {  // A detached object gets nothing.
        CItem* loose = NewItem();
        ASSERT_EQ(AttachScript(loose, "ear", 0), nullptr);
        auto [caller, witness] = setUp(0, loose->GetSerial());
        Use(caller);
        EXPECT_EQ(VarInt(loose, "heard"), -12345);
        EXPECT_EQ(VarInt(witness, "after"), 1);
        DeleteAllObjects();
    }
    {  // On a tile of three, the first receiver deletes the last one: it hears nothing.
        Ear(20, 20);
        Ear(20, 20);
        Ear(20, 20);
        std::vector<CItem*> order;
        for (CItem* it = g_sectorGrid.CellAt(20, 20)->objects; it; it = it->GetNextSibling())
            order.push_back(it);
        ASSERT_EQ(order.size(), 3u);
        const u32 last = order.back()->GetSerial();
        CScriptList args;
        args.Append(kTypeObject, ScriptListValue::Int(static_cast<s32>(last)));
        SendMultiMessageToLoc(Location(20, 20, 0), 0, "wipe", args);
        EXPECT_EQ(g_objectManager.FindBySerial(last), nullptr);
        EXPECT_EQ(VarInt(order[0], "heard"), 1);
        EXPECT_EQ(VarInt(order[1], "heard"), 1);
        DeleteAllObjects();
    }
    for (int i : {1, 2, 3}) {  // A receiver deletes the caller: the caller's thread ends.
        CItem* one = Ear(20, 20);
        CItem* two = Ear(20, 21);
        auto [caller, witness] = setUp(i, one->GetSerial());
        const u32 callerSerial = caller->GetSerial();
        Use(caller);
        EXPECT_EQ(g_objectManager.FindBySerial(callerSerial), nullptr) << i;
        EXPECT_EQ(VarInt(witness, "after"), -12345) << i << ": the thread went on";
        const int heard = (VarInt(one, "heard") > 0) + (VarInt(two, "heard") > 0);
        // messageToRange stops at once; the broadcast has collected its receivers and goes on.
        EXPECT_EQ(heard, i == 2 ? 2 : 1) << i;
        DeleteAllObjects();
    }
}

TEST(MessageBlocks, LayoutsAndBlocksThatRunPastTheirLength) {
    CScriptList args;
    args.Append(kTypeInt, ScriptListValue::Int(5));
    std::string text;
    AppendListText(text, &args);
    const size_t m = text.size() + 1;
    struct Case {
        MessageForm form;
        std::vector<u8> head;  // the fields before n
    };
    const Case cases[] = {
        {MessageForm::kObject, {0x44, 0x33, 0x22, 0x11}},
        {MessageForm::kTile, {0x0A, 0x00, 0xFE, 0xFF}},
        {MessageForm::kSquare, {0x0A, 0x00, 0xFE, 0xFF, 0x03, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        CByteBuffer block;
        BuildMessageBlock(block, c.form, 0x11223344u, Location(10, -2, 0), 3, "hi", args);
        std::vector<u8> bytes(block.Data(), block.Data() + block.Length());
        std::vector<u8> expected = c.head;
        for (u8 b : {3, 0, 0, 0, int('h'), int('i'), 0, 1, 0, 0, 0})
            expected.push_back(b);
        expected.insert(expected.end(), text.begin(), text.end());
        expected.push_back(0);
        EXPECT_EQ(bytes, expected);
        EXPECT_EQ(bytes.size(), 3 + m + (c.form == MessageForm::kSquare ? 16 : 12));
        // Every cut of the block is refused, never read past.
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            std::vector<u8> shorter(bytes.begin(), bytes.begin() + long(cut));
            EXPECT_FALSE(DeliverMessageBlock(c.form, 0, shorter.data(), shorter.size())) << cut;
        }
        EXPECT_TRUE(DeliverMessageBlock(c.form, 0, bytes.data(), bytes.size()));
    }
    // A name length beyond the block.
    std::vector<u8> bad = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 'x', 0};
    EXPECT_FALSE(DeliverMessageBlock(MessageForm::kObject, 0, bad.data(), bad.size()));
}

}  // namespace
