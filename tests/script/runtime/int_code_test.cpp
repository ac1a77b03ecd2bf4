// Integer expressions and bodies as the interpreter compiles them: every operator and operand
// kind gives the value the language defines, operands are read in the tree's left-to-right
// order even around calls, and a body mixing compiled statements with others (switches,
// calls, strings) runs as the statements say.
#include <string>

#include "core/log_sink.h"
#include "script/runtime/int_code.h"
#include "script/script_runtime_fixture.h"
#include "tests/doubles/core/log_capture.h"

namespace {

using IntCodeRun = ScriptRuntimeTest;

// The statements a handler runs before its own, so that its own run with `left` statements of
// the activation's budget to go: `pad` declarations (0 to 2) and a loop of three statements a
// pass (its declaration and its last test besides) over the member `burnPasses`, together
// kScriptStepBudget - left statements; the handler's own statements are numbered from
// `pad` + 4 on.
struct Burn {
    int pad;
    s32 passes;
};
Burn BurnLeaving(s64 left) {
    const s64 rest = kScriptStepBudget - left - 2;
    return {int(rest % 3), s32(rest / 3)};
}
std::string BurnSource(int pad) {
    std::string source;
    for (int k = 0; k < pad; ++k)
        source += "    int pad" + std::to_string(k) + " = 0;\n";
    return source + "    int burn = 0;\n    while (burn < burnPasses) {\n        burn++;\n    }\n";
}

// Each expression is computed with the locals a = 7, b = -3, c = 0 and the member m = 5, in
// an assignment, a return (from a function's first call and from a later one, which the
// caller's code makes itself), an if's condition and a while's; all must agree with the
// value.
TEST_F(IntCodeRun, EveryOperatorGivesTheLanguagesValue) {
    const struct {
        const char* expr;
        s32 value;
    } rows[] = {
        {"a + b", 4},
        {"a - b - 1", 9},
        {"a * b * a", -147},
        {"a / b", -2},
        {"b % a", -3},
        {"a / c", 2147483647},  // division by zero
        {"a % c", 2147483647},
        {"a / -1", -7},
        {"a % -1", 0},
        {"2147483647 + 1", -2147483647 - 1},  // wraps
        {"a && b", 1},
        {"a && c", 0},
        {"c || b", 1},
        {"c || c", 0},
        {"a ^ b", 7 ^ -3},
        {"a == 7", 1},
        {"a != 7", 0},
        {"b < a", 1},
        {"a > a", 0},
        {"a >= 7", 1},
        {"b <= -4", 0},
        {"!c", 1},
        {"!(a - 7)", 1},
        {"!a", 0},
        {"((((a))))", 7},
        {"m * (a + m)", 60},
        {"(a * b) + ((m * a) + ((b * b) + (a * a)))", -21 + 35 + 9 + 49},
        {"(3 * 4) + 5", 17},
        {"a + (b * (c + (m - (a / (b + 1)))))", 7 + -3 * (0 + (5 - (7 / -2)))},
        {"fn(a) + (fn(b) * m)", 17 + 7 * 5},
        {"(a < m) + ((m < a) * 2) + ((a == m) * 4)", 2},
        // An operator and a division by a constant after it, which run as one operation.
        {"(a + b) % 3", 1},
        {"(a * b) % 5", -1},
        {"(a * b) / 4", -5},
        {"(b - a) / -3", 3},
        {"(b - a) % -3", -1},
        {"(2147483647 + a) % 10", -2},               // the sum wraps first
        {"(a * 306783379) / 7", -306783377},          // so does the product
        {"(a + b) % 0", 2147483647},                  // no reciprocal: divided as ever
        {"(a - b) / 1", 10},
        {"((a * b) % 5) + ((a - b) / 2)", 4},
        {"(b + ((a * 3) % 8)) % 1000003", 2},
        {"(m * a) % 6", 5},
        {"(fn(a) + b) / 2", 7},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expr);
        const std::string e = row.expr;
        Compile({{"ops", R"(
member int m;
member int assigned;
member int returned;
member int again;
member int viaIf;
member int viaWhile;
function int fn(int x) {
    return x + 10;
}
function int compute(int a, int b, int c) {
    return )" + e + R"(;
}
trigger use {
    int a = 7;
    int b = -3;
    int c = 0;
    m = 5;
    int v = )" + e + R"(;
    assigned = v;
    returned = compute(a, b, c);
    again = compute(a, b, c);
    if ()" + e + R"() {
        viaIf = 1;
    } else {
        viaIf = 0;
    }
    viaWhile = 0;
    while ()" + e + R"() {
        viaWhile = 1;
        break;
    }
    return 1;
}
)"}});
        CScriptInstance* in = Instance("ops");
        ASSERT_EQ(Fire(in, kTriggerUse, {0}), 1);
        EXPECT_EQ(Int(in, "assigned"), row.value);
        EXPECT_EQ(Int(in, "returned"), row.value);
        EXPECT_EQ(Int(in, "again"), row.value);
        EXPECT_EQ(Int(in, "viaIf"), row.value != 0);
        EXPECT_EQ(Int(in, "viaWhile"), row.value != 0);
        manager.UnloadAll();
    }
}

// Division and remainder by a constant give what the int type's own division gives, for
// dividends at the ends of the range and around multiples of the divisor, whether the
// result goes to a local or into a larger expression.
TEST_F(IntCodeRun, DivisionByAConstantMatchesTheIntDivision) {
    const s32 divisors[] = {2, -2, 3, -7, 10, 1000003, 2147483647, -2147483647};
    const s32 dividends[] = {0,          1,           -1,        2,          -2,
                             6,          -6,          7,         -7,         999,
                             1000002,    1000003,     -1000004,  2147483647, -2147483647,
                             -2147483647 - 1, 1073741824, -1073741825};
    for (const s32 d : divisors) {
        SCOPED_TRACE(d);
        const std::string c = std::to_string(d);
        Compile({{"div", R"(
member int a;
member int q;
member int r;
member int q2;
member int r2;
trigger use {
    int x = a;
    int lq = 0;
    int lr = 0;
    lq = x / )" + c + R"(;
    lr = x % )" + c + R"(;
    q = lq;
    r = lr;
    q2 = (x / )" + c + R"() + (a - x);
    r2 = (x % )" + c + R"() + (a - x);
    return 1;
}
)"}});
        CScriptInstance* in = Instance("div");
        for (const s32 x : dividends) {
            SCOPED_TRACE(x);
            Member(in, "a").i = x;
            ASSERT_EQ(Fire(in, kTriggerUse, {0}), 1);
            EXPECT_EQ(Int(in, "q"), ScriptDiv(x, d));
            EXPECT_EQ(Int(in, "r"), ScriptMod(x, d));
            EXPECT_EQ(Int(in, "q2"), ScriptDiv(x, d));
            EXPECT_EQ(Int(in, "r2"), ScriptMod(x, d));
        }
        manager.UnloadAll();
    }
}

// The left operand is read before the right side runs: a member the right side's call
// changes, and a local the loop changes between passes.
TEST_F(IntCodeRun, OperandsAreReadLeftToRightAroundCalls) {
    Compile({{"order", R"(
member int total;
member int got;
member int sum;
function int bump(int by) {
    total = total + by;
    return by;
}
trigger use {
    total = 100;
    got = total + bump(5) + total;
    int i = 0;
    int s = 0;
    while (i < 4) {
        s = (s * 10) + bump(i) + i;
        i++;
    }
    sum = s;
    return 1;
}
)"}});
    CScriptInstance* in = Instance("order");
    ASSERT_EQ(Fire(in, kTriggerUse, {0}), 1);
    EXPECT_EQ(Int(in, "got"), 100 + 5 + 105);
    EXPECT_EQ(Int(in, "sum"), 246);  // ((0*10+0)*10+2)*10+4)*10+6
    EXPECT_EQ(Int(in, "total"), 111);
}

// A call whose arguments are locals, constants and operators on them gets them straight
// from the caller's code: ints by value in every operand form and at any depth (the stack
// grows under the pushes), a string or list local as its own object, so that what the
// callee does to it reaches the caller.
TEST_F(IntCodeRun, CallsTakeComputedArgumentsAndWholeVariables) {
    Compile({{"calls", R"(
member int deepest;
member int grown;
member string text;
member int counted;
member int paired;
function int deep(int n, int a, int b, int c, int d, int e, int f, int g) {
    if (n == 0) {
        return ((a + b) + (c + d)) + ((e + f) + g);
    }
    return deep(n - 1, a + 1, b, c * 1, (d), 2, f - 1, g + n);
}
function int grow(string t) {
    t = t + "yz";
    return strlen(t);
}
function int fill(list into, int v) {
    append(into, v);
    return numInList(into);
}
function int pair(int x, int y) {
    return (x * 100) + y;
}
trigger use {
    int a = 3;
    int r = deep(1500, 0, a, 5, a + 4, 0, 0, 0);
    deepest = r;
    string s = "abc";
    r = grow(s);
    grown = r;
    text = s;
    list mine;
    r = fill(mine, 7);
    r = (r * 10) + fill(mine, (a));
    counted = r;
    r = pair((a), 9 - a);
    paired = r;
    return 1;
}
)"}});
    LogCapture log;
    CScriptInstance* in = Instance("calls");
    ASSERT_EQ(Fire(in, kTriggerUse, {0}), 1);
    // a counts the 1500 levels, f counts down as far, g sums 1..1500; b, c, d as passed.
    EXPECT_EQ(Int(in, "deepest"), 1500 + 3 + 5 + 7 + 2 - 1500 + 1500 * 1501 / 2);
    EXPECT_EQ(Int(in, "grown"), 5);
    EXPECT_EQ(Str(in, "text"), "abcyz");
    EXPECT_EQ(Int(in, "counted"), 12);
    EXPECT_EQ(Int(in, "paired"), 306);
    EXPECT_TRUE(log.FromSource("script").empty());
}

// Every shape of call the code makes itself gives what the tree walk gives for the same
// call (made from a string sum, which evaluates the call node by node; a sum of two calls
// there is expression code) and what the language defines: one argument computed by an
// operator in every operand form, locals passed whole (an object, a location), constants,
// several arguments, two calls in one expression, recursion, and a callee whose frame is
// larger than its arguments, whose other variables start cleared although a call before
// left other values in those slots. Each handler runs twice: a function's first call goes
// the general way and notes how its calls are made.
TEST_F(IntCodeRun, CallShapesGiveTheTreeWalksAnswers) {
    const struct {
        const char* call;
        s32 value;
        const char* walked = nullptr;  // what the string sum adds when not the call itself
    } rows[] = {
        {"twice(a - 1)", 12},
        {"twice(a + b)", 8},
        {"twice(10 - a)", 6},
        {"twice(a * b)", -42},
        {"twice((a * 2) - b)", 34},
        {"twice(a * (b - 1))", -56},
        {"twice((a + b) * (a - b))", 80},
        {"twice(a)", 14},
        {"twice(4)", 8},
        {"twice((a))", 14},
        {"twice(a - 1) + twice(b + 1)", 8, "(twice(a - 1) + twice(b + 1))"},
        {"three(a, b - 1, 5)", 7 * 100 + (-4) * 10 + 5},
        {"three(b, 2, a + b)", -300 + 20 + 4},
        {"spare(a - 1)", 60},
        {"spare(b)", -30},
        {"isme(o)", 1},
        {"same(p, q)", 1},
        {"same(p, r)", 0},
        {"width(p)", 7},  // "1,-2,30"
        {"fib(a + 3)", 55},
        {"fib(a)", 13},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.call);
        Compile({{"shapes", std::string(R"(
member int walked;
function int twice(int v) {
    return v * 2;
}
function int three(int x, int y, int z) {
    return ((x * 100) + (y * 10)) + z;
}
function int dirty(int v) {
    int x = v;
    int y = v;
    int z = v;
    return (x + y) + z;
}
function int spare(int v) {
    int x;
    int y;
    int z = x + y;
    return (v * 10) + z;
}
function int isme(obj x) {
    return x == this;
}
function int same(loc m, loc n) {
    return m == n;
}
function int width(loc m) {
    return strlen("" + m);
}
function int fib(int n) {
    if (n < 2) {
        return n;
    }
    return fib(n - 1) + fib(n - 2);
}
trigger use {
    int a = 7;
    int b = 0 - 3;
    obj o = this;
    loc p = 1, -2, 30;
    loc q = 1, -2, 30;
    loc r = 1, 2, 30;
    int d = dirty(99);
    int got = )") + row.call + R"(;
    d = dirty(98);
    string s = "";
    s = s + )" + (row.walked ? row.walked : row.call) + R"(;
    int w = s;
    walked = w;
    return got;
}
)"}});
        LogCapture log;
        CScriptInstance* in = Instance("shapes");
        ASSERT_NE(in, nullptr);
        // The first run notes which functions are entered in the caller's loop; the second
        // makes every call there.
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            Member(in, "walked").i = 0;
            EXPECT_EQ(Fire(in, kTriggerUse, {0}), row.value);
            EXPECT_EQ(Int(in, "walked"), row.value);
        }
        EXPECT_TRUE(log.FromSource("script").empty());
        manager.UnloadAll();
    }
}

// Statements the code runs itself and statements the thread runs (a switch jumping into the
// chain, string work, a list) take turns in one loop; the budget counts every statement.
TEST_F(IntCodeRun, CompiledAndOtherStatementsTakeTurns) {
    Compile({{"mixed", R"(
member int odd;
member int seven;
member string text;
member list l;
trigger use {
    int i = 0;
    while (i < 30) {
        i++;
        if ((i % 2) == 0) {
            continue;
        }
        switch (i % 7) {
            case 0:
                seven = seven + 1;
                break;
            default:
                odd = odd + 1;
                break;
        }
        text = text + "x";
        append(l, i);
        if (strlen(text) > 12) {
            break;
        }
    }
    return i;
}
)"}});
    LogCapture log;
    CScriptInstance* in = Instance("mixed");
    EXPECT_EQ(Fire(in, kTriggerUse, {0}), 25);
    EXPECT_EQ(Int(in, "seven"), 2);  // 7 and 21
    EXPECT_EQ(Int(in, "odd"), 11);
    EXPECT_EQ(Str(in, "text"), "xxxxxxxxxxxxx");
    EXPECT_EQ(List(in, "l"), "1|3|5|7|9|11|13|15|17|19|21|23|25");
    EXPECT_TRUE(log.FromSource("script").empty());
}

// The statements the code runs itself beyond int locals: int members read and written, the
// items of a list local read and appended, and a call on its own, whose value is what the
// handler answers when it is the last statement. A missing item or one of another type
// stops the thread where it is (the default answer, nothing after it done), in the handler
// and in a function it calls.
TEST_F(IntCodeRun, MembersListItemsAndCallStatements) {
    const struct {
        const char* name;
        const char* body;
        s32 answer;
        s32 m;  // the member afterwards
    } rows[] = {
        {"members", "m = 4;\n m = (m * m) + m;\n return m + 1;", 21, 20},
        {"items", "list l;\n append(l, 7);\n append(l, this);\n append(l, m + 2);\n"
                  " obj o = l[1];\n m = l[0] + (l[2] * 10);\n return o == this;",
         1, 27},
        {"past_end", "list l;\n append(l, 1);\n m = 1;\n m = l[1];\n m = 2;\n return 1;", 5, 1},
        {"negative", "list l;\n append(l, 1);\n int i = 0 - 1;\n m = l[i];\n return 1;", 5, 0},
        {"wrong_type", "list l;\n append(l, \"x\");\n m = l[0] + 1;\n return 1;", 5, 0},
        {"in_callee", "m = 3;\n m = m + item(2);\n return 1;", 5, 3},
        {"last_call_int", "m = 6;\n twice(m + 1);", 14, 6},
        {"last_call_string", "m = 6;\n greet(m);", 1, 6},
        {"last_call_void", "m = 6;\n twice(2);\n note(m);", 4, 6},
        // A void function whose own call statement leaves a value, called twice (the second
        // time from the handler's loop): the handler's last value is still its own.
        {"void_callee_calls", "m = 6;\n twice(2);\n chatter(m);\n chatter(m);", 4, 6},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Compile({{row.name, std::string(R"(
member int m;
function int twice(int v) {
    return v * 2;
}
function string greet(int v) {
    return "hello";
}
function void note(int v) {
    int w = v;
}
function void chatter(int v) {
    twice(v + 5);
}
function int item(int k) {
    list l;
    append(l, k);
    return l[k];
}
trigger use {
    setDefaultReturn(5);
    )") + row.body + "\n}\n"}});
        CScriptInstance* in = Instance(row.name);
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(Fire(in, kTriggerUse, {0}), row.answer);
        EXPECT_EQ(Int(in, "m"), row.m);
        EXPECT_EQ(RunningThreadCount(), 0);
        manager.UnloadAll();
    }
}

// Compiled statements count one step each, as when the chain is walked: the loop below runs
// 3,003 statements (the declaration, three a pass, the last test of the loop, the return), so
// it ends when the activation's budget has exactly that left and is stopped one short of it.
TEST_F(IntCodeRun, CompiledStatementsCountAgainstTheBudget) {
    for (s64 left : {s64{3003}, s64{3002}}) {
        SCOPED_TRACE(left);
        const Burn burn = BurnLeaving(left);
        Compile({{"count", "member int burnPasses;\ntrigger use {\n" + BurnSource(burn.pad) + R"(
    int i = 0;
    while (i < 1000) {
        i++;
    }
    return i;
}
)"}});
        CScriptInstance* in = Instance("count");
        Member(in, "burnPasses").i = burn.passes;
        LogCapture log;
        EXPECT_EQ(Fire(in, kTriggerUse, {0}), left == 3003 ? 1000 : 0);
        EXPECT_EQ(log.FromSource("script").size(), left == 3003 ? 0u : 1u);
        manager.UnloadAll();
    }
}

// The thread counts a run of compiled statements at once, and a loop's increase, jump and
// test as one operation; a budget must still stop it at exactly the statement where it runs
// out. The handler's statements, as the chain numbers them: 0 `int i`, 1 `int s`, 2 the
// for's start, 3 its test, 4 and 5 the body, 6 the increase, 7 the jump back, 8 the return
// (after the statements that spend the rest of the budget). With b statements of the budget
// left the thread runs the first b of the order below and stops at the next, naming it, with
// the member as those b left it.
TEST_F(IntCodeRun, ABudgetStopsAtTheSameStatementInsideLoops) {
    const int order[] = {0, 1, 2, 3, 4, 5, 6, 7, 3, 4, 5, 6, 7, 3, 4, 5, 6, 7, 3, 8};
    for (int budget = 0; budget <= 20; ++budget) {
        SCOPED_TRACE(budget);
        const Burn burn = BurnLeaving(budget);
        Compile({{"loop", "member int total;\nmember int burnPasses;\ntrigger use {\n" +
                              BurnSource(burn.pad) + R"(
    int i = 0;
    int s = 0;
    for (i = 0; i < 3; i++) {
        s = (s * 10) + (i + 1);
        total = s;
    }
    return s;
}
)"}});
        CScriptInstance* in = Instance("loop");
        Member(in, "burnPasses").i = burn.passes;
        s32 total = 0;  // as the statements before the stop left it
        for (int k = 0, pass = 0; k < budget && k < 20; ++k)
            if (order[k] == 5) total = total * 10 + ++pass;
        LogCapture log;
        const s32 answer = Fire(in, kTriggerUse, {0});
        EXPECT_EQ(Int(in, "total"), total);
        const auto lines = log.FromSource("script");
        manager.UnloadAll();
        if (budget == 20) {
            EXPECT_EQ(answer, 123);
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        const std::string at =
            "statement " + std::to_string(order[budget] + burn.pad + 4) + " of";
        EXPECT_NE(lines[0].message.find(at), std::string::npos) << lines[0].message;
    }
}

// Calls between compiled bodies count every statement as the chain does, and a thread
// stopped deep in such calls leaves no depth behind: a later run still reaches the depth cap
// exactly. Each call of down runs two statements (the test and a return), the handler three
// more: 105 for down(50), counted after the statements that spend the rest of the budget.
TEST_F(IntCodeRun, BudgetsCountThroughCallsAndAStopLeavesNoDepth) {
    const char* const down = R"(
function int down(int n) {
    if (n == 0) {
        return 0;
    }
    return down(n - 1) + 1;
}
)";
    std::vector<std::pair<std::string, std::string>> classes;
    for (int pad = 0; pad < 3; ++pad)
        classes.push_back({"down" + std::to_string(pad),
                           std::string("member int want;\nmember int burnPasses;\n") + down +
                               "trigger use {\n" + BurnSource(pad) + R"(
    setDefaultReturn(-1);
    int r = down(want);
    return r;
}
)"});
    Compile(classes);
    const struct {
        s64 left;  // 0: the whole budget
        s32 want;
        s32 answer;
        size_t lines;
    } rows[] = {
        {105, 50, 50, 0},
        {104, 50, -1, 1},
        {60, 50, -1, 1},  // stopped 29 calls deep
        {0, kMaxScriptCallDepth - 1, kMaxScriptCallDepth - 1, 0},
        {0, kMaxScriptCallDepth, -1, 1},  // one call past the cap
        {0, kMaxScriptCallDepth - 1, kMaxScriptCallDepth - 1, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.left);
        const Burn burn = row.left ? BurnLeaving(row.left) : Burn{0, 0};
        CScriptInstance* in = Instance("down" + std::to_string(burn.pad));
        Member(in, "want").i = row.want;
        Member(in, "burnPasses").i = burn.passes;
        LogCapture log;
        EXPECT_EQ(Fire(in, kTriggerUse, {0}), row.answer);
        EXPECT_EQ(log.FromSource("script").size(), row.lines);
        EXPECT_EQ(RunningThreadCount(), 0);
    }
}

}  // namespace
