#pragma once
// The interpreter. A script thread runs one trigger handler (and the script functions it
// calls) to its end on the server's main thread: RunScriptFunction returns only when the
// handler has finished, returned, been killed, or its instance was torn down. A builtin may
// send a trigger, which runs further threads to their end inside it; the running-thread list
// is the stack of these nested threads, its head the current thread.
//
// Ownership and lifetimes:
// - A thread lives on the C++ stack of its RunScriptFunction; the running list only points
//   at threads that are inside their RunScriptFunction, and each leaves it before returning.
// - Killing a thread (KillThread, KillCurrentThread, teardown of its instance) only sets its
//   killed flag and drops its instance: the thread stops before its next statement or
//   expression and answers its default result (0, or what setDefaultReturn set). Nothing is
//   unwound from outside; the thread frees its own locals and temporaries as it returns.
// - A thread refers to its instance by pointer; instances stay allocated while any thread
//   runs (see script_instance.h), and a torn-down instance kills its threads first.
// - World objects are never held by pointer across a builtin call: scripts name them by
//   serial, and builtins look them up again after anything that may have run a handler.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"
#include "script/runtime/builtin_call.h"
#include "script/runtime/script_slot.h"

class CBaseObject;
class CScriptClass;
class CScriptInstance;
class CScriptList;
class IntCode;
struct IntArgument;
struct IntOperation;
struct ScriptFunction;
struct ScriptVarTable;
struct ScriptNode;
struct TriggerHandler;

// Script function calls may nest this deep in all running threads together; a deeper call
// stops its thread with a log line instead of exhausting the stack. Threads run on a stack
// of their own (kScriptStackBytes, committed only as it is used), measured to hold this many
// calls with room to spare in every build, the sanitizer builds included. Whatever would
// still come within kScriptStackReserve of its end (unusually large expressions in every
// call, many nested threads) stops the thread the same way.
constexpr int kMaxScriptCallDepth = 10000;
constexpr size_t kScriptStackBytes = size_t{256} << 20;
constexpr size_t kScriptStackReserve = size_t{1} << 20;

// Each activation of a script thread (one RunScriptFunction) may run this many statements,
// those of the functions it calls included; past it the thread is stopped with a log line
// naming the class and the statement, so a handler that never ends cannot hang the server.
constexpr s64 kScriptStepBudget = 10'000'000;

// Each activation may also run for this long (milliseconds on the platform clock), the
// threads it starts included: an activation started inside another ends no later than the
// outer one may. Statements that each copy large values stay within the statement budget
// for hours; the time budget stops them the same way. While the work it runs for (a world
// tick) has a shared budget open, an outermost activation may run no longer than what that
// budget has left either (script_work_budget.h).
constexpr u32 kScriptTimeBudgetMs = 2000;
// The clock is read every this many statements,
constexpr s64 kTimeCheckStatements = 1024;
// and sooner when statements run builtins' own handlers (which may copy large values): each
// counts this many more, so the clock is read at least every
// kTimeCheckStatements / kSlowStatementWeight such statements.
constexpr s64 kSlowStatementWeight = 32;
// A builtin's time grows with the values it handles (the strings, ustrings and lists it is
// given and leaves): every this many bytes of them count one statement more,
constexpr s64 kValueBytesPerStatement = 1024;
// and a call that handled a whole look's worth of them is followed by a look at the clock at
// once, so that the time budget holds to within one such call.
constexpr s64 kLookValueBytes = kTimeCheckStatements * kValueBytesPerStatement;

// A quit request (the process's quit flag) stops every running activation at its next
// statement with a log line. Activations started once the request was made (shutdown's own
// handlers) run as usual.

class CScriptThread final : public BuiltinCallHost {
public:
    CScriptThread(CScriptInstance* instance, const ScriptVarTable* vars);
    ~CScriptThread() override;
    CScriptThread(const CScriptThread&) = delete;
    CScriptThread& operator=(const CScriptThread&) = delete;

    // Runs the body with the given first variables (the handler's parameters, by value;
    // strings, ustrings and lists stay the caller's) and answers the result.
    s32 Run(const ScriptSlot* args, int argCount);

    CScriptInstance* GetInstance() const { return instance_; }
    bool IsKilled() const override { return stop_; }
    // A builtin ends the thread it runs on (it refused its arguments): one log line names the
    // builtin, the class, the handler and the statement. A thread whose instance is gone
    // (its object went) or that is already stopped ends without a line.
    void Kill() override;
    // Ends the thread without a line: another thread, a teardown or the object's end did it.
    void Cancel();
    // Notes something the thread opened, closed for it when it ends (see
    // NoteOpenedByCurrentThread).
    void NoteOpening(void (*end)(u32 token), u32 token) { openings_.push_back({end, token}); }
    void Stop(const std::string& reason) override { StopWithError(reason, at_); }

    // BuiltinCallHost.
    void PopArgument(ArgKind kind, BuiltinValue& slot) override;
    u8 ArgumentType(int index) override;
    void WriteBack(int index, const BuiltinValue& slot) override;
    void PushResult(const BuiltinValue& result) override;
    CStr* NewStringTemporary() override;
    CUStr* NewUStringTemporary() override;
    void JumpTo(ScriptNode* target, bool runTargetNext) override;
    void Return(const BuiltinValue* value) override;
    void SetDefaultResult(s32 value) override { result_ = value; }

    CScriptThread* runNext = nullptr;  // the running list, toward the outer threads

private:
    struct Temp {
        u8 type;
        void* object;
    };
    enum class Flow : u8 { Next, Jump, Return };

    // Runs a body: through its compiled code (RunBodyCode) when it has one, else statement by
    // statement (RunChain).
    void RunBody(const ScriptVarTable* vars);
    void RunChain(const ScriptNode* head);
    void RunBodyCode(const IntCode& code);
    // What each statement does first: counts it against the budgets and honours a quit
    // request; false when the thread has been stopped there.
    bool StartStatement(const ScriptNode* at);
    // Runs one statement (StartStatement done) and answers the one to run next, null at the
    // end of the chain; leave is set when the body ends here (a return, a stop).
    const ScriptNode* RunStatement(const ScriptNode* cur, bool& leave);
    // `s = s + x` on a string variable (x a string or an int): x is added to s where it is,
    // instead of s being copied into the sum and the sum back into s, with the same value,
    // order and limit. False, with nothing run, for any other string assignment.
    bool AddToOwnString(const ScriptNode* assign);
    // The other common string statements, made without a builtin call and its temporaries,
    // with the same value, order, limits and refusals: `s = x` where x is a string constant,
    // a string variable or a list variable's item; `i = s` (an int read from a string); and
    // `append(l, s)` (MakeStringStatement: whichever the statement is). False, with nothing
    // run, for any other shape, and wherever the general call would do more (a string member
    // written, a value over the limit), which then makes it.
    bool MakeStringStatement(const ScriptNode* statement);
    bool AssignString(const ScriptNode* assign);
    bool AssignIntFromString(const ScriptNode* assign);
    bool AppendString(const ScriptNode* append);
    // One of those statements in body code (the general call where MakeStringStatement
    // cannot make it), the temporaries it made released.
    void RunStringStatement(const ScriptNode* statement);
    // The string a constant or a string variable holds (no side effects to evaluate it);
    // null for any other node, or a variable without a value.
    CStr* PlainString(const ScriptNode* node);
    // The checks made every kTimeCheckStatements statements and at the step budget's end:
    // false when the thread has been stopped at the statement.
    bool Checkpoint(const ScriptNode* at);
    // Stops the thread at the statement with the time budget's log line.
    void StopOutOfTime(const ScriptNode* at);
    // Counts the bytes of values a builtin handled, or a string statement made in its place
    // (kValueBytesPerStatement, kLookValueBytes); false when the look this made found the time
    // spent and stopped the thread.
    [[gnu::always_inline]] bool CountValueBytes(s64 bytes) {
        return bytes < kValueBytesPerStatement || CountValueBytesSlow(bytes);
    }
    bool CountValueBytesSlow(s64 bytes);
    // The milliseconds this activation may still run at the given time.
    u32 TimeLeft(u32 now) const;
    // Evaluates an expression; answers its value type (void and unknown carry nothing).
    u8 Eval(const ScriptNode* node, ScriptSlot& out);
    // An int expression: operator trees through their compiled form (RunIntCode), anything
    // else through the tree walk (EvalIntTree).
    s32 EvalInt(const ScriptNode* node);
    s32 EvalIntTree(const ScriptNode* node);
    s32 RunIntCode(const IntCode& code);
    s32 Operand(const ScriptNode* node);
    u8 CallBuiltinNode(const ScriptNode* node, ScriptSlot& out);
    u8 CallScriptNode(const ScriptNode* node, ScriptSlot& out);
    // The function a script call names in the instance's class; null (the thread killed)
    // when there is none. The usual case is looked up in place; the rest (no instance, a
    // bad index, a result type not yet noted) goes to CalledFunctionSlow.
    const ScriptFunction* CalledFunction(const ScriptNode* call);
    const ScriptFunction* CalledFunctionSlow(const ScriptNode* call);
    // A call whose arguments compiled code computed (kIntCall, kIntCallStatement and the
    // calls made one operation with their argument's operator), its `count` arguments at
    // `args`: pushes them, runs the function and answers its value and value type as
    // CallScriptNode does. The commonest call is made in place: body code's loop makes a
    // call of a lean function itself (see InlineCall), expression code through
    // CallWithIntArguments (inlined); any other goes through CallWithIntArgumentsSlow.
    u8 CallWithIntArguments(const IntArgument* args, size_t count, const IntOperation& in,
                            const s32* regs, ScriptSlot& out);
    u8 CallWithIntArgumentsSlow(const IntArgument* args, size_t count, const IntOperation& in,
                                const s32* regs, ScriptSlot& out);
    u8 CallLean(const IntArgument* args, size_t count, const s32* regs, ScriptSlot& out,
                const ScriptFunction& fn);
    // A lean call's frame on top of the stack: its arguments, then cleared slots up to the
    // function's frame size; top_ moves past it. Answers where the frame starts.
    size_t PushLeanFrame(const IntArgument* args, size_t count, const s32* regs,
                         const ScriptFunction& fn);
    // An int member of the instance (0 when there is no such member, or no instance).
    s32 MemberInt(s32 index) const {
        return static_cast<u32>(index) < memberCount_ ? members_[index].i : 0;
    }
    void StoreMemberInt(s32 index, s32 value) {
        if (static_cast<u32>(index) < memberCount_) members_[index].i = value;
    }
    // The int or object item of a list (0, the thread stopped, when it has none such).
    s32 ListItemInt(CScriptList* list, s32 index, u32 type);
    // Runs a function's body (its code when it has one) in the frame from newBase on, up to
    // top_, and comes back to the caller's frame without it; answers whether the body ran a
    // return (the value is in returnValue_).
    bool RunFunctionBody(const ScriptVarTable* vars, const IntCode* code, size_t newBase);
    // Runs the function with its arguments on the stack from newBase on: makes its frame,
    // runs its body and answers its value the way CallScriptNode does.
    u8 EnterFunction(const ScriptFunction& fn, const ScriptNode* call, size_t newBase,
                     ScriptSlot& out);
    // Whether a frame at this address is within the reserve of the script stack's end.
    [[gnu::always_inline]] bool StackLowAt(const void* frame) const {
        return reinterpret_cast<uintptr_t>(frame) < stackFloor_;
    }
    u8 ExprType(const ScriptNode* node) const;
    ScriptSlot* VariableSlot(const ScriptNode* node);
    void ReleaseTemps(size_t mark);
    // Makes the stack hold at least this many slots (frame_ follows when it moves).
    [[gnu::always_inline]] void GrowStack(size_t slots) {
        if (slots > stackSlots_) GrowStackTo(slots);
    }
    void GrowStackTo(size_t slots);
    // Stops the thread at the statement with a log line: the reason, where it stopped (the
    // statement and the activation's handler) and the class. Nothing when already stopped.
    void StopWithError(const std::string& reason, const ScriptNode* at);
    // The same for a stop at one of the limits, which is counted (ScriptLimitStopCount).
    void StopAtLimit(const std::string& reason, const ScriptNode* at);
    // The reason's tail of StopWithError: ", at statement N of ... in trigger t".
    std::string Where(const ScriptNode* at) const;
    // Whether the values a builtin left (its string arguments and result) are within the
    // limits; an oversized one is emptied and the thread stopped.
    bool ValuesFit(BuiltinCall& call, u8 resultType);
    friend bool StopCurrentThreadImpl(const std::string& reason);
    friend bool StopRunningThreadOutOfTime();
    void AddTemp(u8 type, void* object) { temps_.push_back(Temp{type, object}); }

    CScriptInstance* instance_;
    const ScriptVarTable* vars_;
    // The instance's members and its class's functions, at hand for every access and call
    // (no members and no functions once the thread is killed).
    ScriptSlot* members_ = nullptr;
    u32 memberCount_ = 0;
    const ScriptFunction* functions_ = nullptr;
    u32 functionCount_ = 0;
    std::vector<ScriptSlot> stack_;  // the frames: one slot per variable, up to top_
    size_t stackSlots_ = 0;          // stack_.size(), at hand for every push
    size_t top_ = 0;                 // the slots in use; the rest is room to grow
    size_t base_ = 0;                // the current frame's first slot
    ScriptSlot* frame_ = nullptr;    // stack_.data() + base_, renewed whenever either changes
    std::vector<Temp> temps_;
    const ScriptVarTable* frameVars_ = nullptr;  // the variable table of the running body
    s64 stepsLeft_ = 0;                          // statements this activation may still run
    s64 nextCheck_ = 0;  // the Checkpoint comes when stepsLeft_ has come down to this
    u32 startMs_ = 0;    // when the activation started
    u32 allowedMs_ = 0;  // how long it may run
    // The work whose budget had less than the thread's own limit left for it, or null.
    const char* sharedWork_ = nullptr;
    bool chargesWork_ = false;        // outermost, started while a shared budget was open
    u32 chargedSerial_ = 0;           // the object charged its time in a paced budget (0: none)
    bool quitAtStart_ = false;        // the quit request was made before it started
    bool quitBeforeFirst_ = false;    // the quit stopped it at its first statement
    const ScriptNode* at_ = nullptr;  // the statement running in the current body
    s32 result_ = 0;                  // the default answer
    s32 topWord_ = 0;                 // the value the last statement left in the current function
    bool stop_ = false;               // killed
    Flow flow_ = Flow::Next;
    const ScriptNode* jumpTarget_ = nullptr;
    bool runTargetNext_ = false;
    ScriptSlot returnValue_{};
    u8 returnType_ = 6;
    const ScriptNode* const* callChildren_ = nullptr;  // the builtin call being made
    const BuiltinRecord* builtin_ = nullptr;           // the builtin whose handler runs
    struct Opening {
        void (*end)(u32 token);
        u32 token;
    };
    std::vector<Opening> openings_;  // what the thread opened, ended for it when it ends
    uintptr_t stackFloor_ = 0;       // frames below this are too near the stack's end (0: no limit)
    // The calls body code makes in its own loop (see RunBodyCode): a chain of records, one
    // per depth, made once and kept; each activation of RunBodyCode owns those deeper than
    // the innermost one in use when it started.
    struct InlineCall;
    std::unique_ptr<InlineCall> inlineRoot_;
    InlineCall* inlineTop_ = nullptr;  // the innermost in use, null when none is
    InlineCall* NewInlineCall();
};

// Runs a trigger handler of the instance with its packed parameters (one slot per parameter,
// in order) and answers its result: the value its return statement gave, else the last value
// a statement left, else 0; a killed thread answers its default result.
s32 RunScriptFunction(CScriptInstance* instance, const TriggerHandler* handler,
                      const ScriptSlot* args, int argCount);
// The same for any compiled variable table (a function body), used by tests and tools.
s32 RunScriptBody(CScriptInstance* instance, const ScriptVarTable* vars, const ScriptSlot* args,
                  int argCount);

// A builtin that opens something the world holds open for the script until it closes it
// (the effect sequence, which holds back every effect while open) notes it here with the
// function that closes it. `end(token)` is called as the thread that opened it ends, whether
// its handler returned or was stopped (a limit, a refused argument, its object gone): no
// handler leaves it open behind it. `end` checks that the token still names what this thread
// opened, so what the script closed itself (and maybe another opened since) stays as it is.
// Nothing when no thread runs.
void NoteOpenedByCurrentThread(void (*end)(u32 token), u32 token);

// A builtin whose one call loops over many objects or bytes (a broadcast to a square of the
// world) asks this between steps, since the time budget is otherwise read only between
// statements: when the running activation has spent its time budget, the thread is stopped
// with the budget's log line and the answer is true (the builtin returns at once). False
// with no running thread, and for a thread stopped already.
bool StopRunningThreadOutOfTime();

// The running threads, innermost first.
CScriptThread* CurrentScriptThread();
int RunningThreadCount();
// The thread that runs inside the current one's caller (the one before it), or null.
CScriptThread* PreviousScriptThread();
// True while a thread runs or a trigger dispatch is in progress: released instances and
// values must not be freed then.
bool ScriptActivity();
// Dispatches mark themselves active with this guard.
struct ScriptActivityScope {
    ScriptActivityScope();
    ~ScriptActivityScope();
};

void KillThread(CScriptThread* thread);
void KillThreadsOfInstance(CScriptInstance* instance);
void KillThreadsOfObject(CBaseObject* object);
// Threads whose instance is attached to the object and whose class has that name (any
// spelling).
void KillThreadsOfObjectClass(CBaseObject* object, const char* className);
// The object the current thread's instance is attached to, or null.
CBaseObject* CurrentScriptObject();
// Appends the name of the current thread's class; 0 when there is no thread or instance.
class CStr;
int AppendRunningClassName(CStr& out);
