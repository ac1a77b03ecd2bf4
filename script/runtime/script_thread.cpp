#include "script/runtime/script_thread.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/cstr.h"
#include "core/custr.h"
#include "core/log_sink.h"
#include "core/loop_state.h"
#include "platform/clock.h"
#include "platform/large_stack.h"
#include "script/language/builtin_table.h"
#include "script/language/script_class.h"
#include "script/language/script_value.h"
#include "script/language/statement_tree.h"
#include "script/language/trigger_table.h"
#include "script/runtime/builtin_binding.h"
#include "script/runtime/fast_ops.h"
#include "script/runtime/int_code.h"
#include "script/runtime/script_instance.h"
#include "script/runtime/script_limits.h"
#include "script/runtime/script_list.h"
#include "script/runtime/script_manager.h"
#include "script/runtime/script_thread_control.h"
#include "script/runtime/script_work_budget.h"
#include "script/runtime/script_world_link.h"

namespace {

struct RunningList {
    CScriptThread* head = nullptr;
    int count = 0;
    int callDepth = 0;  // script function frames of all running threads
    int activity = 0;   // dispatches in progress
};
RunningList g_running;
constexpr const char* kQuittingReason = "script thread stopped: the server is quitting";

// Every thread runs on this stack: the outermost one switches to it, nested ones are on it.
platform::LargeStack& ScriptStack() {
    static platform::LargeStack stack(kScriptStackBytes);
    return stack;
}

// The frame address below which work running at `here` comes within the reserve of the
// script stack's end: a thread notes it once and compares its frames with it. 0 (no limit)
// when `here` is not on the script stack (it could not be reserved).
uintptr_t ScriptStackFloor(const void* here) {
    constexpr size_t kOffTheStack = ~size_t{0};
    const size_t room = ScriptStack().RoomBelow(here, kOffTheStack);
    if (room == kOffTheStack) return 0;
    return reinterpret_cast<uintptr_t>(here) - room + kScriptStackReserve;
}

// The last statement value as the 32-bit word a handler answers: ints and serials as they
// are, a location by its z word, a string, ustring or list by a non-zero handle.
s32 TopWordOf(u8 type, const ScriptSlot& v) {
    switch (type) {
        case kTypeInt:
        case kTypeObject:
            return v.i;
        case kTypeLocation:
            return static_cast<u16>(v.c.z);
        case kTypeString:
        case kTypeUString:
        case kTypeList:
            return 1;
        default:
            return 0;
    }
}

bool IsVariableNode(const ScriptNode* n) {
    switch (n->kind) {
        case NodeKind::Local:
        case NodeKind::LocalTarget:
        case NodeKind::Member:
        case NodeKind::MemberTarget:
            return true;
        default:
            return false;
    }
}

// Whether any variable of the table is a string, ustring or list: a call then makes their
// objects; without them it only clears the slots (noted in the table on the first look).
bool HoldsObjects(const ScriptVarTable& vars) {
    if (vars.holdsObjects < 0) {
        vars.holdsObjects = 0;
        for (const ScriptVarEntry& e : vars.entries)
            if (e.type == kTypeString || e.type == kTypeUString || e.type == kTypeList)
                vars.holdsObjects = 1;
    }
    return vars.holdsObjects > 0;
}

void KillCurrentThreadHookImpl() {
    if (g_running.head) g_running.head->Kill();
}

}  // namespace

bool StopCurrentThreadImpl(const std::string& reason) {
    CScriptThread* t = g_running.head;
    if (!t) return false;
    t->StopWithError(reason, t->at_);
    return true;
}

namespace {

void InstallKillHook() {
    static const bool installed = (SetKillCurrentThreadHook(&KillCurrentThreadHookImpl),
                                   SetStopCurrentThreadHook(&StopCurrentThreadImpl), true);
    (void)installed;
}

void LogThreadError(CScriptInstance* instance, const std::string& what) {
    const CScriptClass* cls = instance ? instance->GetClass() : nullptr;
    const std::string message =
        what + " [" + (cls ? cls->name : std::string()) + "]; the script thread is stopped";
    GetLogSink().Log(0, 0, 0, "", "script", "error", message.c_str());
}

// A body's name for a log line: "function f" or "trigger t".
std::string BodyName(const CScriptClass& cls, const ScriptVarTable& vars) {
    std::string body = "a body";
    for (const ScriptFunction& fn : cls.functions)
        if (fn.vars == &vars) body = "function " + fn.name;
    for (int t = 0; t < kTriggerCount; ++t)
        for (const TriggerHandler* h = cls.handlers[static_cast<size_t>(t)]; h; h = h->next)
            if (h->vars == &vars) body = std::string("trigger ") + GetTriggerInfo(t).name;
    return body;
}

// Where a statement is, for a log line: "statement N of function f" or "... of trigger t",
// N counted from 0 in the body's statement chain, then the statement as the listing shows it.
std::string DescribeStatement(const CScriptClass& cls, const ScriptVarTable& vars,
                              const ScriptNode* at) {
    const std::string body = BodyName(cls, vars);
    int index = 0;
    for (const ScriptNode* n = vars.body; n && n != at; n = n->next)
        ++index;
    const std::string listing = DescribeChain(cls, vars, vars.body);
    const std::string prefix = std::to_string(index) + ": ";
    std::string statement;
    for (size_t p = 0; p < listing.size();) {
        size_t end = listing.find('\n', p);
        if (end == std::string::npos) end = listing.size();
        if (listing.compare(p, prefix.size(), prefix) == 0) {
            statement = listing.substr(p + prefix.size(), end - p - prefix.size());
            break;
        }
        p = end + 1;
    }
    if (statement.size() > 120) statement = statement.substr(0, 117) + "...";
    return "statement " + std::to_string(index) + " of " + body + " (" + statement + ")";
}

}  // namespace

namespace {

// Every thread starts with room for 256 slots, and a server runs a thread for each trigger,
// message and callback. The stacks of finished threads are kept, all slots cleared, for the
// next threads (threads nest: one stack a level), rather than a new one allocated and filled
// each time. An uncommonly deep stack goes back to the heap. Kept per system thread.
constexpr size_t kThreadStackSlots = 256;
constexpr size_t kLargestSpareStack = 4096;
constexpr size_t kSpareStacks = 16;

std::vector<std::vector<ScriptSlot>>& SpareStacks() {
    thread_local std::vector<std::vector<ScriptSlot>> spares;
    return spares;
}

}  // namespace

CScriptThread::CScriptThread(CScriptInstance* instance, const ScriptVarTable* vars)
    : instance_(instance), vars_(vars) {
    InstallKillHook();
    std::vector<std::vector<ScriptSlot>>& spares = SpareStacks();
    if (!spares.empty()) {
        stack_.swap(spares.back());
        spares.pop_back();
    } else {
        stack_.reserve(32);
    }
}

// What a call body code makes in its own loop keeps of its caller, and the callee's
// registers. Each is a block of its own, so that its registers stay where they are while
// more calls are made. Only what the callee may change and nothing else tells is kept: the
// caller's variable table is its code's, the callee's frame starts where the caller's stack
// ended (top_ goes back there), and the statement running is named again by whatever next
// reads it (every call out, stop and look at the clock in the loop notes its own).
struct CScriptThread::InlineCall {
    // Kept in an order in which no two fields copied from the thread side by side are side
    // by side here too: the compiler would read such a pair in one wide load, which waits
    // long on the narrower stores the loop has just made to them.
    const IntCode* code;      // the caller's
    const IntOperation* ops;  // the form the caller was running
    size_t base;
    const IntOperation* pc;  // after the call
    s32 topWord;  // unless the callee's code is plain
    u8 resultType;
    s32* regs;
    size_t mark;  // the callee's (unless plain): what its statements' temporaries come after
    InlineCall* shallower;  // the record of the call it was made from, null for the first
    std::unique_ptr<InlineCall> deeper;
    s32 calleeRegs[kMaxIntRegisters];
};

CScriptThread::InlineCall* CScriptThread::NewInlineCall() {
    auto made = std::make_unique<InlineCall>();
    made->shallower = inlineTop_;
    InlineCall* call = made.get();
    (inlineTop_ ? inlineTop_->deeper : inlineRoot_) = std::move(made);
    return call;
}

CScriptThread::~CScriptThread() {
    ReleaseTemps(0);
    // A spare stack is all cleared slots (what Run leaves), ready for the next thread.
    std::vector<std::vector<ScriptSlot>>& spares = SpareStacks();
    if (stack_.size() >= kThreadStackSlots && stack_.size() <= kLargestSpareStack &&
        spares.size() < kSpareStacks)
        spares.push_back(std::move(stack_));
    // A deep chain is freed one record at a time, not by recursion.
    while (inlineRoot_)
        inlineRoot_ = std::move(inlineRoot_->deeper);
}

void CScriptThread::Kill() {
    if (!stop_ && builtin_ && instance_ && !instance_->IsTornDown()) {
        LogThreadError(instance_, std::string("script builtin '") + builtin_->name +
                                      "' refused its arguments" + Where(at_));
    }
    Cancel();
}

void CScriptThread::Cancel() {
    stop_ = true;
    instance_ = nullptr;
    members_ = nullptr;
    memberCount_ = 0;
    functions_ = nullptr;
    functionCount_ = 0;
}

s32 CScriptThread::Run(const ScriptSlot* args, int argCount) {
    const size_t n = vars_->entries.size();
    // Room for calls without moving the frames. A spare stack's slots are all cleared already.
    const size_t room = std::max(n, kThreadStackSlots);
    if (stack_.size() < room) {
        stack_.assign(n, ScriptSlot{});
        stack_.resize(room);
    }
    if (argCount > static_cast<int>(n)) argCount = static_cast<int>(n);
    for (int k = 0; k < argCount; ++k)
        stack_[static_cast<size_t>(k)] = args[k];
    for (size_t k = static_cast<size_t>(argCount); k < n; ++k)
        stack_[k].l = static_cast<CScriptList*>(NewScriptObjectOfType(vars_->entries[k].type));
    stackSlots_ = stack_.size();
    top_ = n;
    base_ = 0;
    frame_ = stack_.data();
    frameVars_ = vars_;
    stepsLeft_ = kScriptStepBudget;
    nextCheck_ = stepsLeft_ > kTimeCheckStatements ? stepsLeft_ - kTimeCheckStatements : -1;
    if (const CScriptThread* outer = g_running.head) {
        // A thread started inside another must end when that one must, or sooner if its
        // own budget from now ends first; it never does, since the outer budget is the same
        // and started no later. So the outer deadline is taken as it is, without reading the
        // clock (a trigger command may start a hundred such threads).
        startMs_ = outer->startMs_;
        allowedMs_ = outer->allowedMs_;
        sharedWork_ = outer->sharedWork_;
    } else {
        startMs_ = platform::NowMs();
        // The work it runs for may have less left for all its handlers (script_work_budget.h).
        chargesWork_ = ScriptWorkBudgetOpen();
        // In a paced budget the world's parties are charged what their handlers take: the
        // object's, as it was when the run began.
        if (chargesWork_ && PacedScriptWorkOpen() && instance_)
            chargedSerial_ = instance_->GetObjectSerial();
        const ScriptRunAllowance allowance = ScriptRunAllowanceNow();
        allowedMs_ = allowance.ms;
        if (!allowance.whole) sharedWork_ = ScriptWorkName();
    }
    quitAtStart_ = IsQuitting();
    quitBeforeFirst_ = false;
    runNext = g_running.head;
    g_running.head = this;
    ++g_running.count;
    if (!instance_ || instance_->IsTornDown()) {
        Cancel();
    } else {
        memberCount_ = static_cast<u32>(instance_->MemberCount());
        members_ = memberCount_ > 0 ? &instance_->Member(0) : nullptr;
        // The instance's own class: a child class's version runs even from inherited code.
        const auto& fns = instance_->GetClass()->functions;
        functions_ = fns.data();
        functionCount_ = static_cast<u32>(fns.size());
    }
    stackFloor_ = ScriptStackFloor(__builtin_frame_address(0));
    if (!stop_ && StackLowAt(__builtin_frame_address(0))) {
        LogThreadError(instance_, "nested script threads use more stack than the interpreter has");
        Cancel();
    }
    if (!stop_) RunBody(vars_);
    g_running.head = runNext;
    --g_running.count;
    if (chargesWork_) {
        const u32 took = platform::ElapsedMs(startMs_, platform::NowMs());
        ChargeScriptWork(took);
        if (chargedSerial_ != 0) GetScriptTimeServices().HandlerRan(chargedSerial_, took);
    }
    // Stopped by the game's end before its first statement, an outermost handler of a
    // scheduled run did nothing: it counts as not started (ScheduledHandlerStarts).
    if (quitBeforeFirst_ && !runNext && InScheduledScriptRun()) ScheduledHandlerDidNotStart();
    // Whether it returned or was stopped, what the thread opened is closed as it ends, last
    // opened first.
    while (!openings_.empty()) {
        const Opening o = openings_.back();
        openings_.pop_back();
        o.end(o.token);
    }
    s32 answer = result_;
    if (!stop_) answer = flow_ == Flow::Return ? TopWordOf(returnType_, returnValue_) : topWord_;
    for (size_t k = static_cast<size_t>(argCount); k < n; ++k)
        FreeScriptObjectOfType(vars_->entries[k].type, stack_[k].l);
    // Every slot cleared, as a new stack's are: the stack may serve the next thread.
    std::memset(static_cast<void*>(stack_.data()), 0, stack_.size() * sizeof(ScriptSlot));
    stackSlots_ = 0;
    top_ = 0;
    ReleaseTemps(0);
    return answer;
}

u32 CScriptThread::TimeLeft(u32 now) const {
    const u32 used = platform::ElapsedMs(startMs_, now);
    return used >= allowedMs_ ? 0 : allowedMs_ - used;
}

std::string CScriptThread::Where(const ScriptNode* at) const {
    if (!instance_ || !frameVars_ || !at) return std::string();
    const CScriptClass& cls = *instance_->GetClass();
    std::string where = ", at " + DescribeStatement(cls, *frameVars_, at);
    if (frameVars_ != vars_) where += " in " + BodyName(cls, *vars_);
    return where;
}

void CScriptThread::StopWithError(const std::string& reason, const ScriptNode* at) {
    if (stop_) return;
    LogThreadError(instance_, reason + Where(at));
    Cancel();
}

void CScriptThread::StopAtLimit(const std::string& reason, const ScriptNode* at) {
    if (stop_) return;
    NoteScriptLimitStop();
    StopWithError(reason, at);
}

bool CScriptThread::Checkpoint(const ScriptNode* at) {
    if (stepsLeft_ < 0) {
        StopAtLimit("script thread ran more than " + std::to_string(kScriptStepBudget) +
                        " statements in one run",
                    at);
        return false;
    }
    nextCheck_ = stepsLeft_ > kTimeCheckStatements ? stepsLeft_ - kTimeCheckStatements : -1;
    if (TimeLeft(platform::NowMs()) == 0) {
        StopOutOfTime(at);
        return false;
    }
    return true;
}

void CScriptThread::StopOutOfTime(const ScriptNode* at) {
    if (stop_) return;
    // A run that had its whole limit ran to it; one given less, because the work it runs for
    // had less left for it, was cut short by the others' work, not by its own.
    if (sharedWork_) {
        NoteScriptCutStop();
        StopWithError(std::string("script thread ran out of the script time ") + sharedWork_ +
                          " had left for it (" + std::to_string(allowedMs_) + " ms)",
                      at);
        return;
    }
    NoteScriptLimitStop();
    StopWithError("script thread ran longer than " + std::to_string(allowedMs_) + " ms in one run",
                  at);
}

bool CScriptThread::CountValueBytesSlow(s64 bytes) {
    if (stop_) return false;
    if (bytes < kLookValueBytes) {
        nextCheck_ += bytes / kValueBytesPerStatement;
        return true;
    }
    if (TimeLeft(platform::NowMs()) != 0) return true;
    StopOutOfTime(at_);
    return false;
}

bool StopRunningThreadOutOfTime() {
    CScriptThread* t = g_running.head;
    if (!t) return false;
    // A thread stopped already (its object went) is left to its builtin's own rule.
    if (t->stop_ || t->TimeLeft(platform::NowMs()) != 0) return false;
    t->StopOutOfTime(t->at_);
    return true;
}

bool CScriptThread::ValuesFit(BuiltinCall& call, u8 resultType) {
    // The language's own builtins refuse before they grow a value; this catches whatever
    // else made one too long, and empties it so that it cannot grow further on a later run.
    bool fit = true;
    const auto check = [&fit](BuiltinValue& v) {
        if (v.kind == ArgKind::String && v.s && !ScriptTextFits(v.s->GetLength())) {
            v.s->Clear();
            fit = false;
        }
        if (v.kind == ArgKind::UString && v.q && !ScriptTextFits(UStringTextBytes(v.q->GetLength()))) {
            v.q->Clear();
            fit = false;
        }
    };
    for (int k = 0; k < call.argCount; ++k)
        check(call.args[k]);
    if (resultType == kTypeString || resultType == kTypeUString) check(call.result);
    if (!fit) StopAtLimit("script value too large: " + StringOverLimitReason(), at_);
    return fit;
}

void CScriptThread::ReleaseTemps(size_t mark) {
    while (temps_.size() > mark) {
        const Temp t = temps_.back();
        temps_.pop_back();
        FreeScriptObjectOfType(t.type, t.object);
    }
}

CStr* CScriptThread::NewStringTemporary() {
    auto* s = static_cast<CStr*>(NewScriptObjectOfType(kTypeString));
    AddTemp(kTypeString, s);
    return s;
}

CUStr* CScriptThread::NewUStringTemporary() {
    auto* s = static_cast<CUStr*>(NewScriptObjectOfType(kTypeUString));
    AddTemp(kTypeUString, s);
    return s;
}

void CScriptThread::JumpTo(ScriptNode* target, bool runTargetNext) {
    flow_ = Flow::Jump;
    jumpTarget_ = target;
    runTargetNext_ = runTargetNext;
}

void CScriptThread::Return(const BuiltinValue* value) {
    flow_ = Flow::Return;
    returnValue_ = ScriptSlot{};
    if (!value) {
        returnType_ = kTypeVoid;
        return;
    }
    switch (value->kind) {
        case ArgKind::Location:
            returnType_ = kTypeLocation;
            SetSlotLocation(returnValue_, value->loc);
            break;
        case ArgKind::String: {
            returnType_ = kTypeString;
            CStr* copy = NewStringTemporary();
            *copy = *value->s;
            returnValue_.s = copy;
            break;
        }
        case ArgKind::Object:
            returnType_ = kTypeObject;
            returnValue_.i = value->i;
            break;
        default:
            returnType_ = kTypeInt;
            returnValue_.i = value->i;
            break;
    }
}

// The interpreter evaluates its arguments itself; the stack-based host operations of
// CallBuiltin are not used by it.
void CScriptThread::PopArgument(ArgKind, BuiltinValue&) {}
void CScriptThread::PushResult(const BuiltinValue&) {}

u8 CScriptThread::ArgumentType(int index) {
    if (!callChildren_) return kTypeUnknown;
    return ExprType(callChildren_[index]);
}

void CScriptThread::WriteBack(int index, const BuiltinValue& slot) {
    if (!callChildren_) return;
    ScriptSlot* var = VariableSlot(callChildren_[index]);
    if (!var) return;
    if (slot.kind == ArgKind::Location)
        SetSlotLocation(*var, slot.loc);
    else
        var->i = slot.i;
}

ScriptSlot* CScriptThread::VariableSlot(const ScriptNode* n) {
    switch (n->kind) {
        case NodeKind::Local:
        case NodeKind::LocalTarget:
            return &frame_[n->value];
        case NodeKind::Member:
        case NodeKind::MemberTarget:
            if (!instance_ || n->value < 0 || n->value >= instance_->MemberCount()) return nullptr;
            return &instance_->Member(n->value);
        default:
            return nullptr;
    }
}

u8 CScriptThread::ExprType(const ScriptNode* n) const {
    return ExpressionTypeOf(
        n, [](const ScriptNode* call) { return InfoOf(call->builtin).result; },
        [this](const ScriptNode* call) -> u8 {
            if (!instance_) return kTypeUnknown;
            const auto& fns = instance_->GetClass()->functions;
            if (call->value < 0 || static_cast<size_t>(call->value) >= fns.size())
                return kTypeUnknown;
            return ResultTypeFromSignature(fns[static_cast<size_t>(call->value)].signature[0]);
        });
}

// An int operand: locals, constants and parentheses directly, anything else evaluated.
inline s32 CScriptThread::Operand(const ScriptNode* x) {
    for (;;) {
        switch (OpOf(x)) {
            case kNodeLocal:
                return frame_[x->value].i;
            case kNodeConst:
                return x->value;
            case kOpNull:
                x = x->child;
                continue;
            default:
                return EvalInt(x);
        }
    }
}

#define ZQ_BINARY(expr)                        \
    {                                          \
        const s32 a = Operand(n->child);       \
        if (stop_) return 0;                   \
        const s32 b = Operand(n->child->next); \
        return expr;                           \
    }

inline s32 CScriptThread::EvalInt(const ScriptNode* n) {
    const FastOp op = OpOf(n);
    if (op == kNodeLocal) return frame_[n->value].i;
    if (op == kNodeConst) return n->value;
    if (IsBinaryIntOp(op)) {
        // One operator on locals and constants, the commonest argument: no code to run.
        const ScriptNode* l = n->child;
        const ScriptNode* r = l ? l->next : nullptr;
        const FastOp lop = l ? OpOf(l) : kOpGeneric;
        const FastOp rop = r ? OpOf(r) : kOpGeneric;
        if ((lop == kNodeLocal || lop == kNodeConst) && (rop == kNodeLocal || rop == kNodeConst))
            return IntBinaryValue(op, lop == kNodeLocal ? frame_[l->value].i : l->value,
                                  rop == kNodeLocal ? frame_[r->value].i : r->value);
    }
    if (IsBinaryIntOp(op) || op == kOpNot || op == kOpNull) {
        if (const IntCode* code = IntCodeOf(n)) return RunIntCode(*code);
    }
    return EvalIntTree(n);
}

// The compiled operations, written once for both runners. Each is ZQ_OP(code, name, body):
// the runner defines ZQ_OP as a case of its switch (RunIntCode) or as a label of its
// threaded loop (RunBodyCode), and again to note every label in its table. `in` is the
// operation, `frame` the current frame and `regs` the registers.
#define ZQ_A_Local frame[in->a].i
#define ZQ_A_Const in->a
#define ZQ_A_Reg regs[in->a]
#define ZQ_B_Local frame[in->b].i
#define ZQ_B_Const in->b
#define ZQ_B_Reg regs[in->b]
#define ZQ_MODE_Local static_cast<u8>(IntMode::Local)
#define ZQ_MODE_Const static_cast<u8>(IntMode::Const)
#define ZQ_MODE_Reg static_cast<u8>(IntMode::Reg)
// One operation per pair of operand modes of a binary operator: the value goes where STORE
// puts `v` (a register, a local, or the jump on a comparison's answer).
#define ZQ_INT_CASE(CODE, OP, MA, MB, STORE)                   \
    ZQ_OP(CODE(OP, IntMode::MA, IntMode::MB), CODE##_##OP##_##MA##_##MB, { \
        const s32 v = IntBinaryValue(OP, ZQ_A_##MA, ZQ_B_##MB);            \
        STORE;                                                            \
    })
#define ZQ_INT_MODES(CODE, OP, STORE)          \
    ZQ_INT_CASE(CODE, OP, Local, Local, STORE) \
    ZQ_INT_CASE(CODE, OP, Local, Const, STORE) \
    ZQ_INT_CASE(CODE, OP, Local, Reg, STORE)   \
    ZQ_INT_CASE(CODE, OP, Const, Local, STORE) \
    ZQ_INT_CASE(CODE, OP, Const, Const, STORE) \
    ZQ_INT_CASE(CODE, OP, Const, Reg, STORE)   \
    ZQ_INT_CASE(CODE, OP, Reg, Local, STORE)   \
    ZQ_INT_CASE(CODE, OP, Reg, Const, STORE)   \
    ZQ_INT_CASE(CODE, OP, Reg, Reg, STORE)
#define ZQ_INT_COMPARISONS(CODE, STORE)  \
    ZQ_INT_MODES(CODE, kOpEq, STORE)     \
    ZQ_INT_MODES(CODE, kOpNe, STORE)     \
    ZQ_INT_MODES(CODE, kOpGt, STORE)     \
    ZQ_INT_MODES(CODE, kOpLt, STORE)     \
    ZQ_INT_MODES(CODE, kOpGe, STORE)     \
    ZQ_INT_MODES(CODE, kOpLe, STORE)
#define ZQ_INT_OPERATORS(CODE, STORE)   \
    ZQ_INT_MODES(CODE, kOpPlus, STORE)  \
    ZQ_INT_MODES(CODE, kOpMinus, STORE) \
    ZQ_INT_MODES(CODE, kOpMult, STORE)  \
    ZQ_INT_MODES(CODE, kOpDiv, STORE)   \
    ZQ_INT_MODES(CODE, kOpMod, STORE)   \
    ZQ_INT_MODES(CODE, kOpAnd, STORE)   \
    ZQ_INT_MODES(CODE, kOpOr, STORE)    \
    ZQ_INT_MODES(CODE, kOpXor, STORE)   \
    ZQ_INT_COMPARISONS(CODE, STORE)
// One operation per mode of the operand `a` (SIDE A) or `b` (SIDE B): BODY reads it as `x`.
#define ZQ_INT_MODE_CASE(CODE, NAME, SIDE, M, BODY)                          \
    ZQ_OP(CODE + ZQ_MODE_##M, NAME##_##M, {                                 \
        const s32 x = ZQ_##SIDE##_##M;                                      \
        BODY;                                                               \
    })
#define ZQ_INT_EACH_MODE(CODE, NAME, SIDE, BODY)      \
    ZQ_INT_MODE_CASE(CODE, NAME, SIDE, Local, BODY) \
    ZQ_INT_MODE_CASE(CODE, NAME, SIDE, Const, BODY) \
    ZQ_INT_MODE_CASE(CODE, NAME, SIDE, Reg, BODY)

// The fused arithmetic-then-division operations, one name per kind for the macros below.
constexpr u16 ArithDivToReg(FastOp op, IntMode a, IntMode b) {
    return IntArithDivisionCode(op, a, b, IntFusedDivision::DivToReg);
}
constexpr u16 ArithModToReg(FastOp op, IntMode a, IntMode b) {
    return IntArithDivisionCode(op, a, b, IntFusedDivision::ModToReg);
}
constexpr u16 ArithDivToLocal(FastOp op, IntMode a, IntMode b) {
    return IntArithDivisionCode(op, a, b, IntFusedDivision::DivToLocal);
}
constexpr u16 ArithModToLocal(FastOp op, IntMode a, IntMode b) {
    return IntArithDivisionCode(op, a, b, IntFusedDivision::ModToLocal);
}
#define ZQ_INT_ARITH_DIVISIONS(CODE, STORE) \
    ZQ_INT_MODES(CODE, kOpPlus, STORE)      \
    ZQ_INT_MODES(CODE, kOpMinus, STORE)     \
    ZQ_INT_MODES(CODE, kOpMult, STORE)

// The operations expression code and body code share: every binary operator into a
// register, '!', the plain copy, a member's value and a list local's item. What may stop the
// thread goes in the runner's ZQ_MAY_STOP, which names the statement and leaves when it did.
#define ZQ_INT_EXPRESSION_OPS                                                              \
    ZQ_INT_OPERATORS(IntBinaryCode, regs[in->dst] = v)                                     \
    ZQ_INT_EACH_MODE(kIntNot, IntNot, A, regs[in->dst] = x == 0)                           \
    ZQ_INT_EACH_MODE(kIntMove, IntMove, A, regs[in->dst] = x)                              \
    ZQ_OP(kIntMember, IntMember, { regs[in->dst] = MemberInt(in->a); })                    \
    ZQ_INT_EACH_MODE(kIntDivConst, IntDivConst, A,                                         \
                     regs[in->dst] = DivByReciprocal(x, in->b, in->reciprocal))            \
    ZQ_INT_EACH_MODE(kIntModConst, IntModConst, A,                                         \
                     regs[in->dst] = ModByReciprocal(x, in->b, in->reciprocal))            \
    ZQ_INT_ARITH_DIVISIONS(ArithDivToReg, regs[in->dst] = DivByReciprocal(                 \
                                              v, static_cast<s32>(in->alt), in->reciprocal)) \
    ZQ_INT_ARITH_DIVISIONS(ArithModToReg, regs[in->dst] = ModByReciprocal(                 \
                                              v, static_cast<s32>(in->alt), in->reciprocal)) \
    ZQ_INT_EACH_MODE(kIntListItem, IntListItem, B,                                         \
                     ZQ_MAY_STOP(regs[in->dst] = ListItemInt(frame[in->a].l, x, in->target)))
// The increase of a loop's local and the loop's test on it, once per mode of b.
#define ZQ_INT_LOOP_TESTS(OP) \
    ZQ_INT_EACH_MODE(IntIncLoopCode(OP, IntMode::Local), IntIncLoop##OP, B, ZQ_INC_LOOP(OP))
#define ZQ_INC_LOOP(OP)                                                                  \
    {                                                                                    \
        const s32 up = static_cast<s32>(static_cast<u32>(frame[in->a].i) + 1u);          \
        frame[in->a].i = up;                                                             \
        ZQ_JUMP(IntBinaryValue(OP, up, x) != 0 ? in->alt : in->target);                  \
    }
// Body code only: every binary operator into a local, each comparison with the jump on its
// answer (to `target` when it is false), and the int statements.
#define ZQ_INT_BODY_OPS                                                                     \
    ZQ_INT_OPERATORS(IntBinaryToLocalCode, frame[in->target].i = v)                         \
    ZQ_INT_COMPARISONS(IntJumpCode, if (v == 0) ZQ_JUMP(in->target))                        \
    ZQ_INT_EACH_MODE(kIntStoreLocal, IntStoreLocal, B, frame[in->a].i = x)                 \
    ZQ_INT_EACH_MODE(kIntStoreMember, IntStoreMember, B, StoreMemberInt(in->a, x))         \
    ZQ_INT_EACH_MODE(kIntJumpIfZero, IntJumpIfZero, A, if (x == 0) ZQ_JUMP(in->target))    \
    ZQ_OP(kIntIncLocal, IntIncLocal, {                                                      \
        frame[in->a].i = static_cast<s32>(static_cast<u32>(frame[in->a].i) + 1u);          \
    })                                                                                      \
    ZQ_OP(kIntDecLocal, IntDecLocal, {                                                      \
        frame[in->a].i = static_cast<s32>(static_cast<u32>(frame[in->a].i) - 1u);          \
    })                                                                                      \
    ZQ_INT_EACH_MODE(kIntDivConstToLocal, IntDivConstToLocal, A,                            \
                     frame[in->target].i = DivByReciprocal(x, in->b, in->reciprocal))       \
    ZQ_INT_EACH_MODE(kIntModConstToLocal, IntModConstToLocal, A,                            \
                     frame[in->target].i = ModByReciprocal(x, in->b, in->reciprocal))       \
    ZQ_OP(kIntJump, IntJump, { ZQ_JUMP(in->target); })                                      \
    ZQ_OP(kIntNop, IntNop, {})                                                              \
    ZQ_INT_EACH_MODE(kIntAppend, IntAppend, B, {                                            \
        if (CScriptList* list = frame[in->a].l)                                             \
            ZQ_MAY_STOP(list->AppendInt(static_cast<u8>(in->target), x));                   \
    })                                                                                      \
    ZQ_INT_ARITH_DIVISIONS(ArithDivToLocal, frame[in->target].i = DivByReciprocal(          \
                                                v, static_cast<s32>(in->alt), in->reciprocal)) \
    ZQ_INT_ARITH_DIVISIONS(ArithModToLocal, frame[in->target].i = ModByReciprocal(          \
                                                v, static_cast<s32>(in->alt), in->reciprocal)) \
    ZQ_INT_COMPARISONS(IntLoopCode, ZQ_JUMP(v != 0 ? in->alt : in->target))                 \
    ZQ_INT_LOOP_TESTS(kOpEq)                                                                \
    ZQ_INT_LOOP_TESTS(kOpNe)                                                                \
    ZQ_INT_LOOP_TESTS(kOpGt)                                                                \
    ZQ_INT_LOOP_TESTS(kOpLt)                                                                \
    ZQ_INT_LOOP_TESTS(kOpGe)                                                                \
    ZQ_INT_LOOP_TESTS(kOpLe)                                                                \
    ZQ_INT_EACH_MODE(kIntReturn, IntReturn, A, ZQ_RETURN_INT(x))                           \
    ZQ_INT_OPERATORS(IntBinaryReturnCode, ZQ_RETURN_INT(v))

s32 CScriptThread::RunIntCode(const IntCode& code) {
    // Left uninitialised: every register is written before it is read (the compiler
    // allocates them as a stack), and clearing them would cost more than the expression.
    s32 regs[kMaxIntRegisters];
    const ScriptSlot* frame = frame_;
    for (const IntOperation& op : code.ops) {
        const IntOperation* const in = &op;
        switch (in->code) {
#define ZQ_OP(CODE, NAME, ...) \
    case CODE:                 \
        __VA_ARGS__            \
        break;
#define ZQ_MAY_STOP(...)     \
    do {                     \
        __VA_ARGS__;         \
        if (stop_) return 0; \
    } while (0)
            ZQ_INT_EXPRESSION_OPS
#undef ZQ_MAY_STOP
#undef ZQ_OP
            case kIntSub:
                if (in->node->kind != NodeKind::ScriptCall) nextCheck_ += kSlowStatementWeight;
                regs[in->dst] = EvalIntTree(in->node);
                if (stop_) return 0;
                frame = frame_;  // a call may have moved the stack
                break;
            case kIntCall: {
                ScriptSlot v{};
                CallWithIntArguments(code.args.data() + in->a, static_cast<size_t>(in->b), *in,
                                     regs, v);
                if (stop_) return 0;
                regs[in->dst] = v.i;
                frame = frame_;
                break;
            }
            default:
                break;
        }
    }
    return regs[code.result];
}

s32 CScriptThread::EvalIntTree(const ScriptNode* n) {
    switch (OpOf(n)) {
        case kNodeConst:
            return n->value;
        case kNodeLocal:
            return frame_[n->value].i;
        case kNodeScriptCall: {
            ScriptSlot v{};
            CallScriptNode(n, v);
            return v.i;
        }
        case kOpNull:
            return Operand(n->child);
        case kOpNot:
            return Operand(n->child) == 0;
        case kOpPlus:
            ZQ_BINARY(static_cast<s32>(static_cast<u32>(a) + static_cast<u32>(b)))
        case kOpMinus:
            ZQ_BINARY(static_cast<s32>(static_cast<u32>(a) - static_cast<u32>(b)))
        case kOpMult:
            ZQ_BINARY(static_cast<s32>(static_cast<u32>(a) * static_cast<u32>(b)))
        case kOpDiv:
            ZQ_BINARY(ScriptDiv(a, b))
        case kOpMod:
            ZQ_BINARY(ScriptMod(a, b))
        case kOpAnd:
            ZQ_BINARY(a != 0 && b != 0)
        case kOpOr:
            ZQ_BINARY(a != 0 || b != 0)
        case kOpXor:
            ZQ_BINARY(a ^ b)
        case kOpEq:
            ZQ_BINARY(a == b)
        case kOpNe:
            ZQ_BINARY(a != b)
        case kOpGt:
            ZQ_BINARY(a > b)
        case kOpLt:
            ZQ_BINARY(a < b)
        case kOpGe:
            ZQ_BINARY(a >= b)
        case kOpLe:
            ZQ_BINARY(a <= b)
        case kOpListInt: {
            ScriptSlot list{};
            Eval(n->child, list);
            if (stop_) return 0;
            const s32 index = EvalInt(n->child->next);
            if (stop_) return 0;
            return ListItemInt(list.l, index,
                               n->builtin->signature[0] == 'o' ? kTypeObject : kTypeInt);
        }
        default: {
            ScriptSlot v{};
            Eval(n, v);
            return v.i;
        }
    }
}
#undef ZQ_BINARY

u8 CScriptThread::Eval(const ScriptNode* n, ScriptSlot& out) {
    switch (n->kind) {
        case NodeKind::IntConstant:
            out.i = n->value;
            return kTypeInt;
        case NodeKind::StringConstant:
            out.s = n->str;
            return kTypeString;
        case NodeKind::UStringConstant:
            out.q = n->ustr;
            return kTypeUString;
        case NodeKind::Local:
        case NodeKind::LocalTarget:
        case NodeKind::Member:
        case NodeKind::MemberTarget: {
            ScriptSlot* var = VariableSlot(n);
            out = var ? *var : ScriptSlot{};
            return n->varType;
        }
        case NodeKind::BuiltinCall: {
            const FastOp op = OpOf(n);
            if ((op >= kOpPlus && op <= kOpNull) || op == kOpListInt) {
                out.i = EvalInt(n);
                return n->builtin->signature[0] == 'o' ? kTypeObject : kTypeInt;
            }
            return CallBuiltinNode(n, out);
        }
        case NodeKind::ScriptCall:
            return CallScriptNode(n, out);
        case NodeKind::JumpTarget:
            out.i = 0;
            return kTypeInt;
        default:
            out.i = 0;
            return kTypeUnknown;
    }
}

namespace {

// What a builtin call node needs of its row on every call, noted in the node on its first:
// the row's decoded information and, once bound, its handler (binding never changes a
// handler, only gives a row without one its first).
struct BuiltinCallNote final : ScriptRunNote {
    const RecordInfo* info = nullptr;
    BuiltinHandler handler = nullptr;
};

// A node the interpreter hands to CallBuiltinNode is never an int operator's, the only other
// node that carries a note (its compiled code).
BuiltinCallNote& CallNoteOf(const ScriptNode* n) {
    if (!n->runNote) {
        auto note = std::make_unique<BuiltinCallNote>();
        note->info = &InfoOf(n->builtin);
        n->runNote = std::move(note);
    }
    return *static_cast<BuiltinCallNote*>(n->runNote.get());
}

// The bytes a string, ustring or list value holds (a list's nodes and its text), the measure
// of what a builtin handling it may take; 0 for any other value.
s64 ValueBytes(const BuiltinValue& v) {
    switch (v.kind) {
        case ArgKind::String:
            return v.s ? v.s->GetLength() : 0;
        case ArgKind::UString:
            return v.q ? UStringTextBytes(v.q->GetLength()) : 0;
        case ArgKind::List: {
            if (!v.l) return 0;
            const ScriptListWeight w = v.l->Weight();
            return s64{w.items} * s64{sizeof(CScriptListNode)} + w.textBytes;
        }
        default:
            return 0;
    }
}

}  // namespace

u8 CScriptThread::CallBuiltinNode(const ScriptNode* n, ScriptSlot& out) {
    const BuiltinRecord& rec = *n->builtin;
    BuiltinCallNote& note = CallNoteOf(n);
    const RecordInfo& info = *note.info;
    const ArgSignature& args = info.args;
    BuiltinCall call(*this, rec, args.count);
    s64 given = 0;  // the bytes of the values handed to it (ValueBytes)
    // Only the signature's arguments are read, here and after the call.
    const ScriptNode* children[kMaxBuiltinArgs];
    for (int k = 0; k < args.count; ++k)
        children[k] = nullptr;
    const ScriptNode* child = n->child;
    for (int k = 0; k < args.count && child; ++k, child = child->next) {
        children[k] = child;
        BuiltinValue& a = call.args[k];
        if (child->kind == NodeKind::JumpTarget) {
            a.kind = ArgKind::JumpTarget;
            a.node = child->target;
            continue;
        }
        if (child->kind == NodeKind::JumpTable) {
            a.kind = ArgKind::JumpTable;
            a.table = child->cases;
            continue;
        }
        ArgKind kind = args.kinds[k];
        if (args.chars[k] == 'u') {
            const u8 t = ExprType(child);
            if (t > kTypeList) {
                StopWithError(std::string("an argument of '") + rec.name + "' has no value", at_);
                return kTypeVoid;
            }
            kind = static_cast<ArgKind>(t);
        }
        a.kind = kind;
        ScriptSlot v{};
        Eval(child, v);
        if (stop_) return kTypeVoid;
        switch (kind) {
            case ArgKind::String:
            case ArgKind::UString:
            case ArgKind::List:
                if (!v.l) {
                    // No object behind the value (a variable outside its table): the thread
                    // cannot go on.
                    StopWithError("a string or list argument without a value", at_);
                    return kTypeVoid;
                }
                if (kind == ArgKind::String) a.s = v.s;
                if (kind == ArgKind::UString) a.q = v.q;
                if (kind == ArgKind::List) a.l = v.l;
                given += ValueBytes(a);
                break;
            case ArgKind::Location:
                a.loc = LocationOf(v);
                break;
            default:
                a.i = v.i;
                break;
        }
    }
    if (StackLowAt(__builtin_frame_address(0))) {
        StopAtLimit(std::string("script expression around '") + rec.name +
                        "' uses more stack than the interpreter has",
                    at_);
        return kTypeVoid;
    }
    if (!note.handler) note.handler = BoundHandler(rec);
    const BuiltinHandler handler = note.handler;
    if (!handler) {
        StopUnboundCall(*this, rec);
        return kTypeVoid;
    }
    const u8 rt = info.result;
    call.result.kind = rt <= kTypeList ? static_cast<ArgKind>(rt) : ArgKind::Int;
    if (rt == kTypeString) call.result.s = NewStringTemporary();
    if (rt == kTypeUString) call.result.q = NewUStringTemporary();
    const ScriptNode* const* savedChildren = callChildren_;
    callChildren_ = children;
    // The call may write into the instance's string members: weighed again after it.
    MemberTextWrites memberTexts(instance_, call.args, call.argCount);
    builtin_ = &rec;
    handler(call);
    builtin_ = nullptr;
    callChildren_ = savedChildren;
    for (int k = 0; k < args.count; ++k) {
        if (args.WritesBack(k) && children[k]) {
            ScriptSlot* var = VariableSlot(children[k]);
            if (!var) continue;
            if (args.chars[k] == 'C')
                SetSlotLocation(*var, call.args[k].loc);
            else
                var->i = call.args[k].i;
        }
    }
    switch (rt) {
        case kTypeInt:
        case kTypeObject:
            out.i = call.result.i;
            break;
        case kTypeString:
            out.s = call.result.s;
            break;
        case kTypeUString:
            out.q = call.result.q;
            break;
        case kTypeLocation:
            SetSlotLocation(out, call.result.loc);
            break;
        case kTypeList:
            out.l = call.result.l ? call.result.l : new CScriptList();
            AddTemp(kTypeList, out.l);
            break;
        default:
            break;
    }
    const bool fit = !info.mayLeaveText || ValuesFit(call, rt);
    std::string refused;
    if (!memberTexts.Admit(&refused)) {
        StopWithError(refused, at_);
        return kTypeVoid;
    }
    if (!fit) return kTypeVoid;
    if (info.handlesValues) {
        // What it handled: the values it was given, or those it leaves, the larger.
        s64 left = ValueBytes(call.result);
        for (int k = 0; k < args.count; ++k)
            left += ValueBytes(call.args[k]);
        if (!CountValueBytes(std::max(given, left))) return kTypeVoid;
    }
    return rt;
}

void CScriptThread::GrowStackTo(size_t slots) {
    stack_.resize(std::max(slots, 2 * stack_.size()));
    stackSlots_ = stack_.size();
    frame_ = stack_.data() + base_;
}

[[gnu::always_inline]] inline const ScriptFunction* CScriptThread::CalledFunction(
    const ScriptNode* n) {
    if (instance_ && static_cast<u32>(n->value) < functionCount_) {
        const ScriptFunction& fn = functions_[n->value];
        if (fn.resultType != 0xFF) return &fn;
    }
    return CalledFunctionSlow(n);
}

const ScriptFunction* CScriptThread::CalledFunctionSlow(const ScriptNode* n) {
    if (!instance_) {
        Cancel();
        return nullptr;
    }
    // functions_ are the instance's own class's: a child class's version runs even from
    // inherited code.
    if (static_cast<u32>(n->value) >= functionCount_) {
        StopWithError("a call of function " + std::to_string(n->value) + " of " +
                          std::to_string(functionCount_) + " the class has",
                      at_);
        return nullptr;
    }
    const ScriptFunction& fn = functions_[n->value];
    if (fn.resultType == 0xFF) {
        const u8 t = TypeFromSignature(fn.signature.empty() ? 'v' : fn.signature[0]);
        fn.resultType = t == kTypeNone ? static_cast<u8>(kTypeVoid) : t;
    }
    return &fn;
}

[[gnu::always_inline]] inline bool CScriptThread::RunFunctionBody(const ScriptVarTable* vars,
                                                                   const IntCode* code,
                                                                   size_t newBase) {
    const size_t savedBase = base_;
    const s32 savedTop = topWord_;
    const ScriptVarTable* savedVars = frameVars_;
    const ScriptNode* savedAt = at_;
    base_ = newBase;
    frame_ = stack_.data() + base_;
    frameVars_ = vars;
    ++g_running.callDepth;
    if (code)
        RunBodyCode(*code);
    else
        RunChain(vars->body);
    --g_running.callDepth;
    frameVars_ = savedVars;
    at_ = savedAt;
    top_ = newBase;
    base_ = savedBase;
    frame_ = stack_.data() + base_;
    topWord_ = savedTop;
    const bool returned = flow_ == Flow::Return;
    flow_ = Flow::Next;
    return returned;
}

[[gnu::always_inline]] inline u8 CScriptThread::EnterFunction(const ScriptFunction& fn,
                                                              const ScriptNode* n, size_t newBase,
                                                              ScriptSlot& out) {
    const u8 rt = fn.resultType;
    const ScriptVarTable* vars = fn.vars;
    if (!vars || !vars->body) {
        // A function that was only declared: the thread cannot go on.
        top_ = newBase;
        StopWithError("function " + fn.name + " is declared but has no body", at_);
        return rt;
    }
    if (g_running.callDepth >= kMaxScriptCallDepth || StackLowAt(__builtin_frame_address(0))) {
        top_ = newBase;
        const std::string what =
            g_running.callDepth >= kMaxScriptCallDepth
                ? "script calls nested deeper than " + std::to_string(kMaxScriptCallDepth) +
                      " in " + fn.name
                : "script calls in " + fn.name + " use more stack than the interpreter has";
        StopAtLimit(what, at_);
        return rt;
    }
    const size_t argCount = top_ - newBase;
    const size_t n2 = vars->entries.size();
    const size_t frameTop = newBase + (n2 > argCount ? n2 : argCount);
    GrowStack(frameTop);
    for (; top_ < frameTop; ++top_)
        stack_[top_] = ScriptSlot{};
    const bool holdsObjects = HoldsObjects(*vars);
    // The arguments become the first variables of the new frame: a string, ustring or list
    // variable passes its own object, so the function may fill the caller's list. A constant
    // or a computed value passes a copy of its own (a temporary of the caller's statement),
    // so that no function writes into a compiled constant.
    const ScriptNode* arg = n->child;
    for (size_t k = 0; holdsObjects && k < n2; ++k, arg = arg ? arg->next : nullptr) {
        const u8 t = vars->entries[k].type;
        if (t != kTypeString && t != kTypeUString && t != kTypeList) continue;
        ScriptSlot& slot = stack_[newBase + k];
        if (k >= argCount) {
            slot.l = static_cast<CScriptList*>(NewScriptObjectOfType(t));  // a local
            continue;
        }
        if (slot.l && arg && IsVariableNode(arg)) continue;
        void* copy = NewScriptObjectOfType(t);
        AddTemp(t, copy);
        if (slot.l) {
            if (t == kTypeString)
                *static_cast<CStr*>(copy) = *slot.s;
            else if (t == kTypeUString)
                *static_cast<CUStr*>(copy) = *slot.q;
            else
                static_cast<CScriptList*>(copy)->AppendCopyOf(*slot.l);
        }
        slot.l = static_cast<CScriptList*>(copy);
    }
    const bool returned = RunFunctionBody(vars, BodyCodeOf(*vars), newBase);
    if (holdsObjects)
        for (size_t k = argCount; k < n2; ++k)
            FreeScriptObjectOfType(vars->entries[k].type, stack_[newBase + k].l);
    if (stop_) return kTypeVoid;
    // The returned value, or the empty value of the result type when the body ended without
    // a return statement.
    if (rt == kTypeInt || rt == kTypeObject) {
        out.i = returned && returnType_ != kTypeLocation ? returnValue_.i : 0;
        return rt;
    }
    switch (rt) {
        case kTypeLocation:
            if (returned && returnType_ == kTypeLocation)
                out = returnValue_;
            else
                out.c = ScriptLoc{0, 0, 0};
            break;
        case kTypeString:
            if (returned && returnType_ == kTypeString) {
                out.s = returnValue_.s;  // a temporary of this thread
            } else {
                out.s = NewStringTemporary();
            }
            break;
        case kTypeUString:
            out.q = NewUStringTemporary();
            break;
        case kTypeList:
            out.l = new CScriptList();
            AddTemp(kTypeList, out.l);
            break;
        default:
            break;
    }
    return rt;
}

u8 CScriptThread::CallScriptNode(const ScriptNode* n, ScriptSlot& out) {
    out = ScriptSlot{};
    const ScriptFunction* fn = CalledFunction(n);
    if (!fn) return kTypeVoid;
    const size_t newBase = top_;
    for (const ScriptNode* child = n->child; child; child = child->next) {
        ScriptSlot v{};
        const FastOp op = OpOf(child);
        if (op == kNodeLocal)
            v = frame_[child->value];
        else if (op == kNodeConst || IsBinaryIntOp(op))
            v.i = EvalInt(child);
        else
            Eval(child, v);
        if (stop_) {
            top_ = newBase;
            return kTypeVoid;
        }
        GrowStack(top_ + 1);
        stack_[top_++] = v;
    }
    return EnterFunction(*fn, n, newBase, out);
}

// A slot holding an int: the rest of it cleared, as the tree walk's value of an int is. Made
// as one word, so that it is stored whole: a narrower store into a slot read whole right after
// (the push) would make that read wait.
static_assert(std::endian::native == std::endian::little,
              "an int slot's int is the low half of its word");
[[gnu::always_inline]] inline void StoreIntSlot(ScriptSlot& slot, s32 value) {
    const u64 word = static_cast<u32>(value);
    std::memcpy(static_cast<void*>(&slot), &word, sizeof word);
}

// Pushes the arguments of a call whose arguments compiled code computed onto the stack from
// newBase on: the same slots the tree walk pushes, a local whole, a value in the int half.
[[gnu::always_inline]] inline void PushIntArguments(ScriptSlot* slot, const IntArgument* args,
                                                    size_t count, const ScriptSlot* frame,
                                                    const s32* regs) {
    for (size_t k = 0; k < count; ++k) {
        const IntArgument& arg = args[k];
        if (arg.mode == IntMode::Local)
            slot[k] = frame[arg.value];
        else
            StoreIntSlot(slot[k], arg.mode == IntMode::Const ? arg.value : regs[arg.value]);
    }
}

[[gnu::always_inline]] inline size_t CScriptThread::PushLeanFrame(const IntArgument* args,
                                                                  size_t count, const s32* regs,
                                                                  const ScriptFunction& fn) {
    const size_t newBase = top_;
    const size_t size = fn.leanFrame > count ? fn.leanFrame : count;
    GrowStack(newBase + size);
    ScriptSlot* slot = stack_.data() + newBase;
    PushIntArguments(slot, args, count, frame_, regs);
    for (size_t k = count; k < size; ++k)
        slot[k] = ScriptSlot{};
    top_ = newBase + size;
    return newBase;
}

// The commonest call: a compiled body whose frame holds no objects, answering an int, an
// object or nothing (noted in the function as its lean body). Its frame is its arguments and
// cleared slots, and nothing is left to free when it returns.
[[gnu::always_inline]] inline u8 CScriptThread::CallLean(const IntArgument* args, size_t count,
                                                         const s32* regs, ScriptSlot& out,
                                                         const ScriptFunction& fn) {
    const u8 rt = fn.resultType;
    const size_t newBase = PushLeanFrame(args, count, regs, fn);
    const bool returned =
        RunFunctionBody(fn.vars, static_cast<const IntCode*>(fn.leanBody), newBase);
    if (stop_) return kTypeVoid;
    if (rt != kTypeVoid) out.i = returned && returnType_ != kTypeLocation ? returnValue_.i : 0;
    return rt;
}

// Whether a call may enter a lean body here: not at the depth cap nor near the stack's end,
// where the general way stops the thread.
#define ZQ_LEAN_CALL_FITS() \
    (g_running.callDepth < kMaxScriptCallDepth && !StackLowAt(__builtin_frame_address(0)))

u8 CScriptThread::CallWithIntArgumentsSlow(const IntArgument* args, size_t count,
                                           const IntOperation& in, const s32* regs,
                                           ScriptSlot& out) {
    const ScriptFunction* fn = CalledFunction(in.node);
    if (!fn) return kTypeVoid;
    const u8 rt = fn->resultType;
    const ScriptVarTable* vars = fn->vars;
    const IntCode* body = vars && vars->body ? BodyCodeOf(*vars) : nullptr;
    if (body && !HoldsObjects(*vars) &&
        (rt == kTypeInt || rt == kTypeObject || rt == kTypeVoid)) {
        // Body code enters a lean body in its own loop, which takes the body's operations
        // as noted for that loop: the body is noted lean once it has been (the call below
        // runs it through the loop, which notes them before anything else).
        const bool fits = ZQ_LEAN_CALL_FITS();
        if (fits || body->threaded) {
            fn->leanBody = body;
            fn->leanFrame = static_cast<u32>(vars->entries.size());
        }
        if (fits) return CallLean(args, count, regs, out, *fn);
    }
    // Everything else goes the general way (EnterFunction), which also stops the thread at
    // the depth cap and near the stack's end.
    const size_t newBase = top_;
    GrowStack(newBase + count);
    PushIntArguments(stack_.data() + newBase, args, count, frame_, regs);
    top_ = newBase + count;
    return EnterFunction(*fn, in.node, newBase, out);
}

// The function is found by the index the operation keeps; a call of a function its class
// noted as lean is made in place, anything else (and the first call) goes through
// CallWithIntArgumentsSlow.
[[gnu::always_inline]] inline u8 CScriptThread::CallWithIntArguments(const IntArgument* args,
                                                                     size_t count,
                                                                     const IntOperation& in,
                                                                     const s32* regs,
                                                                     ScriptSlot& out) {
    // functionCount_ is 0 without an instance, so that case goes the slow way too.
    if (in.target < functionCount_) [[likely]] {
        const ScriptFunction& fn = functions_[in.target];
        if (fn.leanBody && ZQ_LEAN_CALL_FITS()) [[likely]]
            return CallLean(args, count, regs, out, fn);
    }
    return CallWithIntArgumentsSlow(args, count, in, regs, out);
}
#undef ZQ_LEAN_CALL_FITS

namespace {

bool SameVariable(const ScriptNode* a, const ScriptNode* b) {
    const auto isLocal = [](const ScriptNode* n) {
        return n->kind == NodeKind::Local || n->kind == NodeKind::LocalTarget;
    };
    const auto isMember = [](const ScriptNode* n) {
        return n->kind == NodeKind::Member || n->kind == NodeKind::MemberTarget;
    };
    return a->value == b->value && ((isLocal(a) && isLocal(b)) || (isMember(a) && isMember(b)));
}

}  // namespace

bool CScriptThread::AddToOwnString(const ScriptNode* assign) {
    const ScriptNode* target = assign->child;
    const ScriptNode* sum = target ? target->next : nullptr;
    if (!sum) return false;
    const FastOp op = OpOf(sum);
    if (op != kOpStrPlus && op != kOpStrPlusInt) return false;
    const ScriptNode* left = sum->child;
    const ScriptNode* right = left ? left->next : nullptr;
    if (!right || !SameVariable(target, left)) return false;
    const ScriptSlot* var = VariableSlot(target);
    if (!var || !var->s) return false;
    // Counted as the builtins' own handlers are: the text may be long.
    nextCheck_ += kSlowStatementWeight;
    ScriptSlot x{};
    Eval(right, x);
    if (stop_) return true;
    // The sum reads the variable after its right side ran, as the builtin does; a call there
    // may have moved the frames, not the variable's string.
    CStr& s = *VariableSlot(target)->s;
    char digits[16];
    const char* text = digits;
    s64 added = 0;
    if (op == kOpStrPlus) {
        if (!x.s) {
            StopWithError("a string or list argument without a value", at_);
            return true;
        }
        text = x.s->CText();
        added = x.s->GetLength();
    } else {
        added = IntAsScriptText(x.i, digits);
    }
    if (!ScriptTextFits(s64{s.GetLength()} + added)) {
        StopScriptOverLimit(StringOverLimitReason());
        return true;
    }
    // A string member (or a parameter given one) is saved with the world: its growth is
    // counted, and refused past the world's bound.
    if (const int member = instance_ ? instance_->TextMemberOf(&s) : -1; member >= 0) {
        std::string why;
        if (!instance_->AdmitText({{member, s64{s.GetLength()} + added}}, &why)) {
            StopWithError(why, at_);
            return true;
        }
    }
    s += text;  // its own text too
    CountValueBytes(added);
    return true;
}

CStr* CScriptThread::PlainString(const ScriptNode* n) {
    if (n->kind == NodeKind::StringConstant) return n->str;
    if (n->varType != kTypeString || !IsVariableNode(n)) return nullptr;
    const ScriptSlot* var = VariableSlot(n);
    return var ? var->s : nullptr;
}

// What follows makes, without a call, what the builtin's handler and the general call around
// it would: the same checks in the same order. Whatever it leaves to the general call is
// decided before anything is evaluated, so that nothing runs twice.

bool CScriptThread::MakeStringStatement(const ScriptNode* statement) {
    switch (OpOf(statement)) {
        case kOpAssignStr:
            return AddToOwnString(statement) || AssignString(statement);
        case kOpAssignIntStr:
            return AssignIntFromString(statement);
        case kOpAppend:
            return AppendString(statement);
        default:
            return false;
    }
}

void CScriptThread::RunStringStatement(const ScriptNode* statement) {
    const size_t mark = temps_.size();
    if (!MakeStringStatement(statement)) {
        // None of these builtins jumps, returns or leaves a value: the call is all there is.
        nextCheck_ += kSlowStatementWeight;
        ScriptSlot v{};
        Eval(statement, v);
    }
    if (!stop_ && temps_.size() > mark) ReleaseTemps(mark);
}

bool CScriptThread::AssignString(const ScriptNode* assign) {
    const ScriptNode* target = assign->child;
    const ScriptNode* source = target ? target->next : nullptr;
    if (!source || !IsVariableNode(target)) return false;
    const ScriptSlot* var = VariableSlot(target);
    CStr* const to = var ? var->s : nullptr;
    // A string member is saved with the world: the general call counts its growth.
    if (!to || (instance_ && instance_->HasTextMembers() && instance_->TextMemberOf(to) >= 0))
        return false;
    if (const CStr* from = PlainString(source)) {
        // One over the limit is emptied with the copy by the general call.
        if (!ScriptTextFits(from->GetLength())) return false;
        nextCheck_ += kSlowStatementWeight;  // as the builtin's handler counts
        if (from != to) *to = *from;
        CountValueBytes(from->GetLength());
        return true;
    }
    // A string item of a list variable: copied straight from the list, not through a
    // temporary.
    if (OpOf(source) != kOpListStr) return false;
    const ScriptNode* listNode = source->child;
    const ScriptNode* indexNode = listNode ? listNode->next : nullptr;
    if (!indexNode || !IsVariableNode(listNode)) return false;
    const ScriptSlot* listVar = VariableSlot(listNode);
    CScriptList* const list = listVar ? listVar->l : nullptr;
    if (!list) return false;
    nextCheck_ += kSlowStatementWeight;
    const s32 index = EvalInt(indexNode);
    if (stop_) return true;
    const CScriptListNode* item = GetListItemOfType(*list, index, kTypeString);
    if (!item) return true;  // the thread was stopped, the variable left as it was
    // A list is mostly read in order: the next item's string is asked for while this one is
    // copied (a sorted list's strings lie anywhere in memory).
    if (const CScriptListNode* next = list->Next(item); next && next->tag == kTypeString)
        __builtin_prefetch(next->value.s);
    if (!ScriptTextFits(item->value.s->GetLength())) {
        StopScriptOverLimit(StringOverLimitReason());
        return true;
    }
    *to = *item->value.s;
    CountValueBytes(to->GetLength());
    return true;
}

bool CScriptThread::AssignIntFromString(const ScriptNode* assign) {
    const ScriptNode* target = assign->child;
    const ScriptNode* source = target ? target->next : nullptr;
    if (!source || !IsVariableNode(target)) return false;
    ScriptSlot* var = VariableSlot(target);
    const CStr* from = PlainString(source);
    if (!var || !from || !ScriptTextFits(from->GetLength())) return false;
    nextCheck_ += kSlowStatementWeight;
    var->i = ScriptStrToInt(from->CText());
    return true;
}

bool CScriptThread::AppendString(const ScriptNode* append) {
    const ScriptNode* listNode = append->child;
    const ScriptNode* value = listNode ? listNode->next : nullptr;
    if (!value || !IsVariableNode(listNode)) return false;
    const ScriptSlot* listVar = VariableSlot(listNode);
    const CStr* from = PlainString(value);
    if (!listVar || !listVar->l || !from || !ScriptTextFits(from->GetLength())) return false;
    nextCheck_ += kSlowStatementWeight;
    listVar->l->Append(kTypeString, ScriptListValue::Ptr(from));
    CountValueBytes(from->GetLength());
    return true;
}

s32 CScriptThread::ListItemInt(CScriptList* list, s32 index, u32 type) {
    if (!list) return 0;
    const CScriptListNode* item = GetListItemOfType(*list, index, static_cast<u8>(type));
    return item ? item->value.i : 0;
}

[[gnu::always_inline]] inline bool CScriptThread::StartStatement(const ScriptNode* at) {
    if (--stepsLeft_ <= nextCheck_ && !Checkpoint(at)) return false;
    if (IsQuitting() && !quitAtStart_) {
        quitBeforeFirst_ = stepsLeft_ == kScriptStepBudget - 1;
        StopWithError(kQuittingReason, at);
        return false;
    }
    at_ = at;
    return true;
}

inline void CScriptThread::RunBody(const ScriptVarTable* vars) {
    if (const IntCode* code = BodyCodeOf(*vars))
        RunBodyCode(*code);
    else
        RunChain(vars->body);
}

void CScriptThread::RunChain(const ScriptNode* head) {
    const ScriptNode* cur = head;
    while (cur) {
        if (!StartStatement(cur)) return;
        bool leave = false;
        cur = RunStatement(cur, leave);
        if (leave) return;
    }
}

const ScriptNode* CScriptThread::RunStatement(const ScriptNode* cur, bool& leave) {
    const ScriptNode* next = cur->next;
    const size_t mark = temps_.size();
    if (cur->kind == NodeKind::BuiltinCall) {
        const FastOp op = OpOf(cur);
        switch (op) {
            case kOpIf: {
                const s32 cond = EvalInt(cur->child);
                if (stop_) break;
                if (cond == 0) {
                    const ScriptNode* t = cur->child->next ? cur->child->next->target : nullptr;
                    next = t ? t->next : nullptr;
                }
                break;
            }
            case kOpJump: {
                const ScriptNode* op = cur->child;
                while (op && op->next)
                    op = op->next;
                const ScriptNode* t = op ? op->target : nullptr;
                next = t ? t->next : nullptr;
                break;
            }
            case kOpLoopBack:
                next = cur->child ? cur->child->target : nullptr;
                break;
            case kOpNothing:
                break;
            case kOpAssignInt:
            case kOpInc:
            case kOpDec: {
                ScriptSlot* var = VariableSlot(cur->child);
                if (!var) goto generic;
                if (op == kOpAssignInt) {
                    const s32 v = EvalInt(cur->child->next);
                    if (stop_) break;
                    var = VariableSlot(cur->child);  // the stack may have moved
                    var->i = v;
                } else {
                    var->i = static_cast<s32>(static_cast<u32>(var->i) +
                                              (op == kOpInc ? 1u : 0xFFFFFFFFu));
                }
                break;
            }
            case kOpReturnInt: {
                const s32 v = EvalInt(cur->child);
                if (stop_) break;
                returnType_ = kTypeInt;
                returnValue_ = ScriptSlot{};
                returnValue_.i = v;
                flow_ = Flow::Return;
                leave = true;
                return nullptr;
            }
            case kOpAppend: {
                const ScriptNode* value = cur->child->next;
                const u8 t = ExprType(value);
                if (t == kTypeString && AppendString(cur)) break;
                if (t != kTypeInt && t != kTypeObject) goto generic;
                ScriptSlot list{};
                Eval(cur->child, list);
                if (stop_) break;
                const s32 v = EvalInt(value);
                if (stop_) break;
                if (list.l) list.l->AppendInt(t, v);
                break;
            }
            case kOpReturnVoid:
                returnType_ = kTypeVoid;
                returnValue_ = ScriptSlot{};
                flow_ = Flow::Return;
                leave = true;
                return nullptr;
            case kOpAssignStr:
            case kOpAssignIntStr:
                if (!MakeStringStatement(cur)) goto generic;
                break;
            default:
            generic : {
                // A builtin's own handler may take long (it may copy large values): it brings
                // the next look at the clock nearer.
                nextCheck_ += kSlowStatementWeight;
                ScriptSlot v{};
                const u8 t = Eval(cur, v);
                if (stop_) break;
                if (flow_ == Flow::Return) {
                    leave = true;
                    return nullptr;
                }
                if (flow_ == Flow::Jump) {
                    flow_ = Flow::Next;
                    next = runTargetNext_ || !jumpTarget_ ? jumpTarget_ : jumpTarget_->next;
                }
                if (t <= kTypeList) topWord_ = TopWordOf(t, v);
                break;
            }
        }
    } else if (cur->kind == NodeKind::ScriptCall) {
        ScriptSlot v{};
        const u8 t = CallScriptNode(cur, v);
        if (!stop_ && t <= kTypeList) topWord_ = TopWordOf(t, v);
    }
    if (stop_) {
        leave = true;
        return nullptr;
    }
    if (temps_.size() > mark) ReleaseTemps(mark);
    return next;
}

// Body code runs threaded: every operation notes where its code is in this function, and
// each one ends by going straight to the next one's. The statement count is kept in a
// register and handed back (stepsLeft_) before anything that may run other code, which
// counts its own statements and may move the next look at the clock (nextCheck_). The
// thread runs the fast form, counting a block of statements at once, and the form that
// counts statement by statement only where a block reaches the next look at the clock or a
// quit is asked for (see IntCode::fast).
static_assert(kIntCountAlwaysChecks > kTimeCheckStatements + 1,
              "a count that always checks must outrun the distance to the next look at the clock");
// Every operation is in this one loop, and clang's loop analyses take time by the loop's
// blocks times its ways out. An undefined-behaviour check is both, and the loop's own operand
// reads and step counts had thousands: with all of them the fuzzing build spent a quarter of
// an hour on this function. Under clang the loop goes without the checks of a pointer's
// alignment, null and object size and of a dynamic type (thousands of sites, on the frame and
// operations this loop reaches through pointers it made itself; a wild or null one still
// stops on the address checks); it keeps the others, signed overflow, pointer overflow and
// array bounds among them.
// The fuzzing build also takes each operation's way to the next through one shared dispatch
// (ZQ_SHARED_DISPATCH, set by the build for this file) rather than a copy at the end of every
// operation: the step count's subtraction and the operation pointer's step are then one
// checked site each, run on every operation all the same. The test build's compiler keeps
// every check, on the copied dispatch the game runs.
#if defined(__clang__)
[[clang::no_sanitize("alignment", "null", "object-size", "vptr")]]
#endif
void CScriptThread::RunBodyCode(const IntCode& code) {
    static const void* labels[kIntCodeCount];
    // A call made one operation with its argument's operator: the value goes to the call.
#define ZQ_INT_CALL_OPS ZQ_INT_ARITH_DIVISIONS(IntCallOfCode, { arg = v; goto CallOfValue; })
    if (!labels[kIntEnd]) {
        for (const void*& l : labels)
            l = &&Unknown;
#define ZQ_OP(CODE, NAME, ...) labels[CODE] = &&NAME;
        ZQ_INT_EXPRESSION_OPS
        ZQ_INT_BODY_OPS
        ZQ_INT_CALL_OPS
#undef ZQ_OP
        labels[kIntSub] = &&Sub;
        labels[kIntStringStatement] = &&StringStatement;
        labels[kIntCall] = &&Call;
        labels[kIntCallStatement] = &&Call;
        labels[kIntReturnVoid] = &&ReturnVoid;
        labels[kIntSlow] = &&Slow;
        labels[kIntReleaseTemps] = &&ReleaseTemps;
        labels[kIntEnd] = &&End;
    }
    // A lean body is entered in this loop only once this has been done for it (see
    // CallWithIntArgumentsSlow).
    if (!code.threaded) {
        for (const IntOperation& op : code.ops)
            op.run = labels[op.code];
        for (const IntOperation& op : code.fast)
            op.run = labels[op.code];
        code.threaded = true;
    }
    s32 ownRegs[kMaxIntRegisters];  // written before read, as in RunIntCode
    s32* regs = ownRegs;
    const IntCode* body = &code;  // the code running: this one's, or a function's it called
    // The form running is one of the body's two (`ops` or `fast`), both read through
    // `body` where it changes, so that the loop keeps fewer values at hand.
    const IntOperation* ops = code.fast.data();
    const IntOperation* pc = ops;
    const IntOperation* in = nullptr;
    ScriptSlot* frame = frame_;
    // What this body's statements' temporaries come after; a function's called here is in
    // its record.
    const size_t firstMark = temps_.size();
    s64 steps = stepsLeft_;
    s64 check = nextCheck_;
    InlineCall* const firstCall = inlineTop_;  // the calls made here come after this
    s32 answer = 0;  // what a function called here answers its caller
    s32 arg = 0;     // the one argument of a call made one operation with its operator
    const ScriptFunction* callee = nullptr;  // the lean function a call here enters
    size_t newBase = 0;                      // and where its frame starts
    // An operation that starts statements counts them and honours a quit request, as
    // StartStatement does; the rare cases go through Statement. Each operation ends with its
    // own copy of the way to the next one, or, in a build that asks for it, goes to the one
    // shared copy (see above).
#define ZQ_DISPATCH                                                                      \
    do {                                                                                 \
        in = pc++;                                                                       \
        if (in->count) {                                                                 \
            if (steps - in->count <= check || IsQuitting()) [[unlikely]]                 \
                goto Statement;                                                          \
            steps -= in->count;                                                          \
        }                                                                                \
        goto* in->run;                                                                   \
    } while (0)
#if defined(ZQ_SHARED_DISPATCH)
#define ZQ_NEXT goto Dispatch
#else
#define ZQ_NEXT ZQ_DISPATCH
#endif
#define ZQ_JUMP(to)           \
    do {                      \
        pc = ops + (to);      \
        ZQ_NEXT;              \
    } while (0)
// Around anything that runs other code: the count goes back to the thread, and comes back
// with the frame (a call may have moved the stack) unless the thread was stopped.
#define ZQ_CALL_OUT(...)             \
    do {                             \
        at_ = in->at;                \
        stepsLeft_ = steps;          \
        __VA_ARGS__;                 \
        if (stop_) goto Unwind;      \
        steps = stepsLeft_;          \
        check = nextCheck_;          \
        frame = frame_;              \
    } while (0)
// An int return: from a function called here straight to its caller's code (nothing reads
// the return's value and flow once the caller has it), else as the thread's return.
#define ZQ_RETURN_INT(x)                 \
    do {                                 \
        if (inlineTop_ != firstCall) {   \
            answer = (x);                \
            goto BackInCaller;           \
        }                                \
        returnType_ = kTypeInt;          \
        returnValue_ = ScriptSlot{};     \
        returnValue_.i = (x);            \
        flow_ = Flow::Return;            \
        goto Leave;                      \
    } while (0)
// Around what may stop the thread without running other code (a list item that is missing, a
// list at its limit): the thread's log line names the statement.
#define ZQ_MAY_STOP(...)          \
    do {                          \
        at_ = in->at;             \
        __VA_ARGS__;              \
        if (stop_) goto Leave;    \
    } while (0)
// Whether the call `in` may enter a lean function in this loop: not at the depth cap, where
// the general way stops the thread.
#define ZQ_LEAN_CALL()                                                                 \
    (in->target < functionCount_ && functions_[in->target].leanBody &&                 \
     g_running.callDepth < kMaxScriptCallDepth)
#if defined(ZQ_SHARED_DISPATCH)
Dispatch:
#endif
    ZQ_DISPATCH;

Statement : {
    const size_t place = static_cast<size_t>(in - ops);
    const IntOperation* const fast = body->fast.data();
    if (ops == fast) {
        // The block reaches the look at the clock, or a quit is asked for: statement by
        // statement from its first one.
        ops = body->ops.data();
    } else if (in->count == kIntCountAlwaysChecks) {
        const s64 block = fast[place].count;
        if (steps - block > check && !IsQuitting()) {
            ops = fast;
            in = ops + place;
            pc = in + 1;
            steps -= block;
            goto* in->run;
        }
    }
    in = ops + place;
    pc = in + 1;
    stepsLeft_ = --steps;
    if (steps <= check) {
        if (!Checkpoint(in->at)) goto Unwind;
        check = nextCheck_;
    }
    if (IsQuitting() && !quitAtStart_) {
        quitBeforeFirst_ = stepsLeft_ == kScriptStepBudget - 1;
        StopWithError(kQuittingReason, in->at);
        goto Unwind;
    }
    goto* in->run;
}

#define ZQ_OP(CODE, NAME, ...) \
    NAME:                      \
    __VA_ARGS__                \
    ZQ_NEXT;
    ZQ_INT_EXPRESSION_OPS
    ZQ_INT_BODY_OPS
    ZQ_INT_CALL_OPS
#undef ZQ_OP

Sub:
    ZQ_CALL_OUT({
        if (in->node->kind == NodeKind::ScriptCall) {
            ScriptSlot v{};
            CallScriptNode(in->node, v);
            regs[in->dst] = v.i;
        } else {
            nextCheck_ += kSlowStatementWeight;
            regs[in->dst] = EvalIntTree(in->node);
        }
    });
    ZQ_NEXT;
Call : {
    // A call of a lean function (see CallLean) is made here: its frame is pushed and its
    // code runs in this loop, with registers of its own, until it leaves (Leave). Any other
    // call, and one at the depth cap, goes the general way.
    const IntArgument* const args = body->args.data() + in->a;
    const size_t count = static_cast<size_t>(in->b);
    if (ZQ_LEAN_CALL()) [[likely]] {
        callee = &functions_[in->target];
        newBase = PushLeanFrame(args, count, regs, *callee);
        goto EnterLean;
    }
    // Not lean, or at the depth cap: the way in place would refuse it too. (Not inlined
    // here: the loop keeps its registers.)
    ScriptSlot v{};
    u8 t = kTypeVoid;
    ZQ_CALL_OUT(t = CallWithIntArgumentsSlow(args, count, *in, regs, v));
    if (in->code == kIntCall)
        regs[in->dst] = v.i;
    else if (t <= kTypeList)
        topWord_ = TopWordOf(t, v);
    ZQ_NEXT;
}
CallOfValue : {
    // The same with its one argument in `arg`: the frame is that value and cleared slots.
    // (PushLeanFrame's steps written out: through it, with the value as a constant argument
    // or with the frame opened apart from the push, the compiler gives the loop's commonest
    // call 4-7 instructions more.)
    if (ZQ_LEAN_CALL()) [[likely]] {
        callee = &functions_[in->target];
        newBase = top_;
        const size_t size = callee->leanFrame > 1 ? callee->leanFrame : 1;
        GrowStack(newBase + size);
        ScriptSlot* const slot = stack_.data() + newBase;
        StoreIntSlot(slot[0], arg);
        for (size_t k = 1; k < size; ++k)
            slot[k] = ScriptSlot{};
        top_ = newBase + size;
        goto EnterLean;
    }
    regs[in->dst] = arg;
    ScriptSlot v{};
    ZQ_CALL_OUT(CallWithIntArgumentsSlow(body->args.data() + in->alt, 1, *in, regs, v));
    regs[in->dst] = v.i;
    ZQ_NEXT;
}
EnterLean : {
    // The frame of `callee` is pushed from newBase on: the caller is noted in the record of
    // this depth, and the callee's code runs from its start.
    InlineCall* next = inlineTop_ ? inlineTop_->deeper.get() : inlineRoot_.get();
    if (!next) next = NewInlineCall();
    inlineTop_ = next;
    InlineCall& c = *next;
    c.code = body;
    c.ops = ops;
    c.base = base_;
    c.pc = pc;
    c.resultType = callee->resultType;
    c.regs = regs;
    body = static_cast<const IntCode*>(callee->leanBody);
    if (!body->plain) {
        c.topWord = topWord_;
        c.mark = temps_.size();
    }
    base_ = newBase;
    frame = stack_.data() + newBase;
    frame_ = frame;
    frameVars_ = callee->vars;
    ++g_running.callDepth;
    ops = body->fast.data();
    pc = ops;
    regs = c.calleeRegs;
    ZQ_NEXT;
}
ReleaseTemps : {
    const size_t mark = inlineTop_ != firstCall ? inlineTop_->mark : firstMark;
    if (temps_.size() > mark) ReleaseTemps(mark);
    ZQ_NEXT;
}
ReturnVoid:
    returnType_ = kTypeVoid;
    returnValue_ = ScriptSlot{};
    flow_ = Flow::Return;
    goto Leave;
Slow : {
    const ScriptNode* next = nullptr;
    bool leave = false;
    ZQ_CALL_OUT(next = RunStatement(in->node, leave));
    if (leave || !next) goto Leave;
    // A jump a builtin made may lead anywhere in the chain: on through the code when the
    // node is one of its statements, else statement by statement. The code goes on in the
    // form that counts statement by statement: the next block may start anywhere.
    if (next->runPc < body->ops.size() && body->ops[next->runPc].at == next) {
        ops = body->ops.data();
        pc = ops + next->runPc;
        ZQ_NEXT;
    }
    stepsLeft_ = steps;
    RunChain(next);
    steps = stepsLeft_;
    check = nextCheck_;
    goto Leave;
}
StringStatement:
    ZQ_CALL_OUT(RunStringStatement(in->node));
    ZQ_NEXT;
Unknown:
End:
Leave:
    // The body ends: a return, its end, or a stop. A function this loop called goes back to
    // its caller's code as RunFunctionBody and CallLean do.
    if (inlineTop_ == firstCall || stop_) goto Unwind;
    answer = flow_ == Flow::Return && returnType_ != kTypeLocation ? returnValue_.i : 0;
    flow_ = Flow::Next;
BackInCaller : {
    // The caller's frame again, as RunFunctionBody leaves it, and the call's value where
    // the caller's operation puts it.
    InlineCall& c = *inlineTop_;
    inlineTop_ = c.shallower;
    --g_running.callDepth;
    top_ = base_;
    base_ = c.base;
    frame = stack_.data() + c.base;
    frame_ = frame;
    if (!body->plain) topWord_ = c.topWord;
    body = c.code;
    frameVars_ = body->vars;
    ops = c.ops;
    pc = c.pc;
    regs = c.regs;
    const s32 value = c.resultType != kTypeVoid ? answer : 0;
    if (pc[-1].code != kIntCallStatement)
        regs[pc[-1].dst] = value;
    else if (c.resultType != kTypeVoid)
        topWord_ = value;  // TopWordOf an int or an object
    ZQ_NEXT;
}
Unwind:
    // Stopped: the functions this loop called are left at once, the thread as their first
    // caller had it (but for the value the last statement left, which nothing reads of a
    // stopped thread).
    if (inlineTop_ != firstCall) {
        InlineCall* c = inlineTop_;
        size_t calleeBase = base_;  // where the frame of the function c called starts
        for (; c->shallower != firstCall; c = c->shallower) {
            calleeBase = c->base;
            --g_running.callDepth;
        }
        --g_running.callDepth;
        frameVars_ = c->code->vars;
        at_ = c->pc[-1].at;
        top_ = calleeBase;
        base_ = c->base;
        frame_ = stack_.data() + base_;
        inlineTop_ = firstCall;
        flow_ = Flow::Next;
    }
    stepsLeft_ = steps;
#undef ZQ_LEAN_CALL
#undef ZQ_MAY_STOP
#undef ZQ_RETURN_INT
#undef ZQ_CALL_OUT
#undef ZQ_JUMP
#undef ZQ_NEXT
#undef ZQ_DISPATCH
#undef ZQ_INT_CALL_OPS
}

namespace {

// The work a fold of the log names: "the run of trigger use of "door" on object 7".
std::string RunContext(const CScriptClass* cls, u32 serial, const ScriptVarTable& vars) {
    if (!cls) return "a script run";
    return "the run of " + BodyName(*cls, vars) + " of \"" + cls->name + "\" on object " +
           std::to_string(serial);
}

}  // namespace

s32 RunScriptBody(CScriptInstance* instance, const ScriptVarTable* vars, const ScriptSlot* args,
                  int argCount) {
    if (!vars) return 0;
    struct Activation {
        CScriptInstance* instance;
        const ScriptVarTable* vars;
        const ScriptSlot* args;
        int argCount;
        s32 result;
    } a{instance, vars, args, argCount, 0};
    // An outermost run folds what it and the handlers it starts log (core/log_sink.h): a
    // handler that calls a refused builtin a million times writes a line or two, not a
    // million, and no run writes more than a bounded number.
    const bool outermost = g_running.head == nullptr;
    const CScriptClass* cls = instance ? instance->GetClass() : nullptr;
    const u32 serial = instance ? instance->GetObjectSerial() : 0;
    LogSink& log = GetLogSink();
    if (outermost) log.OpenFold();
    // The outermost thread moves onto the script stack; nested ones are already there.
    ScriptStack().Run(
        [](void* p) {
            auto* a = static_cast<Activation*>(p);
            CScriptThread thread(a->instance, a->vars);
            a->result = thread.Run(a->args, a->argCount);
        },
        &a);
    if (outermost)
        log.CloseFold("script", log.FoldHeldBack() ? RunContext(cls, serial, *vars) : "");
    return a.result;
}

s32 RunScriptFunction(CScriptInstance* instance, const TriggerHandler* handler,
                      const ScriptSlot* args, int argCount) {
    if (!handler) return 0;
    return RunScriptBody(instance, handler->vars, args, argCount);
}

void NoteOpenedByCurrentThread(void (*end)(u32 token), u32 token) {
    if (g_running.head && end) g_running.head->NoteOpening(end, token);
}

CScriptThread* CurrentScriptThread() {
    return g_running.head;
}

CScriptThread* PreviousScriptThread() {
    return g_running.head ? g_running.head->runNext : nullptr;
}

int RunningThreadCount() {
    return g_running.count;
}

bool ScriptActivity() {
    return g_running.count > 0 || g_running.activity > 0;
}

ScriptActivityScope::ScriptActivityScope() {
    ++g_running.activity;
}
ScriptActivityScope::~ScriptActivityScope() {
    --g_running.activity;
}

void KillThread(CScriptThread* thread) {
    if (thread) thread->Cancel();
}

void KillThreadsOfInstance(CScriptInstance* instance) {
    for (CScriptThread* t = g_running.head; t; t = t->runNext)
        if (t->GetInstance() == instance) t->Cancel();
}

void KillThreadsOfObject(CBaseObject* object) {
    for (CScriptThread* t = g_running.head; t; t = t->runNext)
        if (t->GetInstance() && t->GetInstance()->GetObject() == object) t->Cancel();
}

void KillThreadsOfObjectClass(CBaseObject* object, const char* className) {
    const std::string_view name = ClassNameOf(className);
    for (CScriptThread* t = g_running.head; t; t = t->runNext) {
        CScriptInstance* i = t->GetInstance();
        if (i && i->GetObject() == object && SameClassName(i->GetClass()->name, name)) t->Cancel();
    }
}

CBaseObject* CurrentScriptObject() {
    CScriptThread* t = g_running.head;
    return t && t->GetInstance() ? t->GetInstance()->GetObject() : nullptr;
}

int AppendRunningClassName(CStr& out) {
    CScriptThread* t = g_running.head;
    if (!t || !t->GetInstance()) return 0;
    out += t->GetInstance()->GetClass()->name.c_str();
    return 1;
}

#undef ZQ_INT_BODY_OPS
#undef ZQ_INT_ARITH_DIVISIONS
#undef ZQ_INT_LOOP_TESTS
#undef ZQ_INC_LOOP
#undef ZQ_INT_EXPRESSION_OPS
#undef ZQ_INT_EACH_MODE
#undef ZQ_INT_MODE_CASE
#undef ZQ_INT_OPERATORS
#undef ZQ_INT_COMPARISONS
#undef ZQ_INT_MODES
#undef ZQ_INT_CASE
#undef ZQ_MODE_Local
#undef ZQ_MODE_Const
#undef ZQ_MODE_Reg
#undef ZQ_A_Local
#undef ZQ_A_Const
#undef ZQ_A_Reg
#undef ZQ_B_Local
#undef ZQ_B_Const
#undef ZQ_B_Reg
