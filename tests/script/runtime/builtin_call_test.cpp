// The builtin call mechanism on a stand-in thread: arguments taken by the signature,
// by-reference arguments written back, the control-flow handlers' jumps, and a builtin with
// no handler bound.
#include "script/runtime/builtin_call.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/log_sink.h"
#include "script/builtins/language_builtins.h"
#include "script/language/statement_tree.h"
#include "tests/doubles/core/log_capture.h"

namespace {

// The language's handlers bound, as the server binds them at start-up.
void BindLanguage() {
    std::string error;
    // More than one test calls this in a run; binding the same handlers again is accepted and
    // changes nothing.
    ASSERT_TRUE(BindLanguageBuiltins(error)) << error;
}

// A thread stand-in: a stack of values, variables the arguments name, and what happened.
class FakeHost : public BuiltinCallHost {
public:
    std::vector<BuiltinValue> stack;
    std::vector<u8> argTypes;
    std::vector<BuiltinValue> writtenBack = std::vector<BuiltinValue>(kMaxBuiltinArgs);
    // False stands for an argument that is no variable: WriteBack then drops what the handler
    // stored.
    std::vector<bool> isVariable = std::vector<bool>(kMaxBuiltinArgs, true);
    std::vector<BuiltinValue> pushed;
    bool killed = false;
    ScriptNode* jumpedTo = nullptr;
    bool runNext = false;
    std::vector<CStr> strings;

    // The last argument lies on top and comes off first, so a test lists its values from first to
    // last. The kind is set here from what the caller asks for, which is why IntValue sets none.
    // The stack must hold a value for each pop.
    void PopArgument(ArgKind kind, BuiltinValue& slot) override {
        slot = stack.back();
        slot.kind = kind;
        stack.pop_back();
    }
    // The index is not checked, so a test whose builtin asks for argument types has to fill
    // argTypes first.
    u8 ArgumentType(int index) override { return argTypes[static_cast<size_t>(index)]; }
    void WriteBack(int index, const BuiltinValue& slot) override {
        if (isVariable[static_cast<size_t>(index)]) writtenBack[static_cast<size_t>(index)] = slot;
    }
    void PushResult(const BuiltinValue& result) override { pushed.push_back(result); }
    CStr* NewStringTemporary() override { return &strings.emplace_back(); }
    CUStr* NewUStringTemporary() override { return nullptr; }
    void Kill() override { killed = true; }
    // Notes the jump and runs nothing, so a null jumpedTo after a call means the handler made no
    // jump.
    void JumpTo(ScriptNode* target, bool next) override {
        jumpedTo = target;
        runNext = next;
    }
    void Return(const BuiltinValue*) override {}
};

BuiltinValue IntValue(s32 v) {
    BuiltinValue b;
    b.i = v;
    return b;
}

void StoreSeven(BuiltinCall& call) {
    call.IntRef(0) = call.Int(1) + 2;
}

TEST(BuiltinCall, ByReferenceArgumentsAreWrittenBack) {
    const BuiltinRecord record{"testref", "vIi"};
    FakeHost host;
    host.stack = {IntValue(1), IntValue(5)};
    CallBuiltin(host, record, &StoreSeven);
    EXPECT_TRUE(host.stack.empty());
    // Argument 1 is 5, and 5 + 2 = 7 goes back through argument 0 in place of its 1.
    EXPECT_EQ(host.writtenBack[0].i, 7);
    EXPECT_TRUE(host.pushed.empty());
}

TEST(BuiltinCall, AnyTypeArgumentWithoutAValueStopsTheThread) {
    const BuiltinRecord* append = FindBuiltin("append", "vlu");
    FakeHost host;
    // The numbers do not matter here; what counts is the type given for the argument marked u,
    // which takes any type but must have a value.
    host.stack = {IntValue(0), IntValue(0)};
    host.argTypes = {5, 6};  // list, void
    CallBuiltin(host, *append);
    EXPECT_TRUE(host.killed);
}

TEST(BuiltinCall, UnbuiltBuiltinStopsTheThreadWithALogLine) {
    // A row no handler is bound to (none of the table's rows, so none can be).
    const BuiltinRecord record{"notyet", "ii"};
    FakeHost host;
    host.stack = {IntValue(3)};
    // Set up before the call so that the line it logs is caught.
    LogCapture capture;
    CallBuiltin(host, record);
    EXPECT_TRUE(host.killed);
    // The signature promises an int, yet no made-up result is pushed: the thread stops instead.
    EXPECT_TRUE(host.pushed.empty());
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].severity, "error");
    EXPECT_NE(capture.Entries()[0].message.find("'notyet'"), std::string::npos);
}

TEST(BuiltinCall, SwitchPicksTheFirstEqualEntryElseTheDefault) {
    BindLanguage();
    StatementArena arena;
    ScriptNode* two = arena.NewNode(NodeKind::BuiltinCall);
    ScriptNode* four = arena.NewNode(NodeKind::BuiltinCall);
    ScriptNode* other = arena.NewNode(NodeKind::BuiltinCall);
    // The entries form a chain: 2, then 4, then the default. The value 4 passes the first entry,
    // and 9 equals neither number and so takes the default.
    SwitchCase* table = arena.NewCase(2, two);
    table->next = arena.NewCase(4, four);
    table->next->next = arena.NewCase(kDefaultCaseValue, other);
    const BuiltinRecord* sw = FindBuiltin("TK_SWITCH", "ui");
    for (const auto& [value, expected] : {std::pair{4, four}, {9, other}, {2, two}}) {
        FakeHost host;
        BuiltinValue tableValue;
        tableValue.table = table;
        // The value switched on lies below the table, which is popped first.
        host.stack = {IntValue(value), tableValue};
        CallBuiltin(host, *sw);
        EXPECT_EQ(host.jumpedTo, expected) << value;
        EXPECT_FALSE(host.runNext);
    }
}

TEST(BuiltinCall, LoopEndsRunTheirWhileNextAndIfJumpsOnlyWhenFalse) {
    BindLanguage();
    StatementArena arena;
    ScriptNode* target = arena.NewNode(NodeKind::BuiltinCall);
    BuiltinValue t;
    t.node = target;
    FakeHost loop;
    // A loop's end takes a single operand, the node to go back to.
    loop.stack = {t};
    CallBuiltin(loop, *FindBuiltin("TK_ENDWHILE", "u"));
    EXPECT_EQ(loop.jumpedTo, target);
    EXPECT_TRUE(loop.runNext);
    for (const s32 condition : {0, 1}) {
        FakeHost host;
        host.stack = {IntValue(condition), t};
        CallBuiltin(host, *FindBuiltin("TK_IF", "ui"));
        // Condition 0 jumps to the target; 1 leaves jumpedTo null, as a true if makes no jump.
        EXPECT_EQ(host.jumpedTo, condition ? nullptr : target);
    }
}

}  // namespace
