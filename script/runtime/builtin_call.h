#pragma once
// The builtin call mechanism: CallBuiltin takes a row's arguments off the running thread's
// value stack by its signature, calls the handler with them, writes back the by-reference
// arguments and pushes the result. The thread (the interpreter) is reached through
// BuiltinCallHost, so the mechanism does not depend on how the stack is laid out.
#include <new>
#include <string>

#include "core/cstr.h"
#include "core/custr.h"
#include "core/location.h"
#include "platform/types.h"
#include "script/language/builtin_table.h"

class CScriptList;
struct ScriptNode;
struct SwitchCase;

// How an argument travels.
enum class ArgKind : u8 {
    Int = 0,
    String = 1,
    UString = 2,
    Location = 3,
    Object = 4,
    List = 5,
    JumpTarget = 6,  // hidden operand: a node to jump to
    JumpTable = 7,   // hidden operand: a switch's jump table
};

// One argument slot, or the result. Which field is set follows the kind.
struct BuiltinValue {
    ArgKind kind = ArgKind::Int;
    s32 i = 0;     // int, object; by-reference ints and objects are changed here
    Location loc;  // a copy made for the call
    CStr* s = nullptr;
    CUStr* q = nullptr;
    CScriptList* l = nullptr;
    ScriptNode* node = nullptr;
    SwitchCase* table = nullptr;
};

// What CallBuiltin and the control-flow handlers need of the thread running the call.
class BuiltinCallHost {
public:
    virtual ~BuiltinCallHost() = default;
    // Pops the topmost argument value (below the return word) of that kind into the slot.
    virtual void PopArgument(ArgKind kind, BuiltinValue& slot) = 0;
    // The value type (int .. list, void, unknown) of visible argument i's expression.
    virtual u8 ArgumentType(int index) = 0;
    // Copies a by-reference int, object or location back into the variable that visible
    // argument i names, when it is a local or member variable.
    virtual void WriteBack(int index, const BuiltinValue& slot) = 0;
    // Pushes the result under the top word; strings, ustrings and lists become the thread's.
    virtual void PushResult(const BuiltinValue& result) = 0;
    // A new empty string or ustring owned by the thread, to hold a result.
    virtual CStr* NewStringTemporary() = 0;
    virtual CUStr* NewUStringTemporary() = 0;
    // Stops the thread at its next step.
    virtual void Kill() = 0;
    // The same for a run-time error of the script: one log line gives the reason, the class,
    // the handler and the statement (a host that cannot tell where it is logs the reason).
    virtual void Stop(const std::string& reason);
    // Makes the node current; with runTargetNext the node itself runs next, otherwise the
    // thread goes on after it. A null node ends the function.
    virtual void JumpTo(ScriptNode* target, bool runTargetNext) = 0;
    // A return statement: places the value (none for a void return) as the function's result
    // and ends the function.
    virtual void Return(const BuiltinValue* value) = 0;
    // The answer the thread gives when it is killed (setDefaultReturn).
    virtual void SetDefaultResult(s32 value) { (void)value; }
    // Whether the thread has been stopped.
    virtual bool IsKilled() const { return false; }
};

constexpr int kMaxBuiltinArgs = 12;

// How an argument character travels: s string, q ustring, c location, o object, l list,
// j jump table, anything else an int (either case; upper case marks a by-reference argument).
inline ArgKind KindOfChar(char c) {
    // c | 0x20 folds A-Z to lower case and sends no other character to one of the letters.
    switch (c | 0x20) {
        case 's':
            return ArgKind::String;
        case 'q':
            return ArgKind::UString;
        case 'c':
            return ArgKind::Location;
        case 'o':
            return ArgKind::Object;
        case 'l':
            return ArgKind::List;
        case 'j':
            return ArgKind::JumpTable;
        default:
            return ArgKind::Int;
    }
}

// The arguments of a signature: their characters ('|' left out), whether each is a hidden
// operand (after '|') and how each travels.
struct ArgSignature {
    int count = 0;
    char chars[kMaxBuiltinArgs] = {};
    bool hidden[kMaxBuiltinArgs] = {};
    ArgKind kinds[kMaxBuiltinArgs] = {};

    // A visible by-reference int, object or location, copied back after the call.
    bool WritesBack(int k) const {
        return !hidden[k] && (chars[k] == 'I' || chars[k] == 'O' || chars[k] == 'C');
    }
};

// Decodes the argument characters of a signature (what follows the result character).
// False when there are more than kMaxBuiltinArgs; the first kMaxBuiltinArgs are kept.
bool DecodeArgSignature(const char* args, ArgSignature& out);

// What a handler sees: its arguments (visible ones first, then the hidden operands) and its
// result.
class BuiltinCall {
public:
    // The first `count` arguments start as default values; those past them are never made,
    // since no handler reads past its signature's arguments (a call is made for every builtin
    // a script runs, and clearing all of them cost more than many a builtin does).
    BuiltinCall(BuiltinCallHost& host, const BuiltinRecord& record, int count)
        : host(host), record(record), argCount(count) {
        for (int k = 0; k < count; ++k)
            new (&args[k]) BuiltinValue();
    }

    BuiltinValue& Arg(int i) { return args[i]; }
    s32 Int(int i) const { return args[i].i; }
    s32& IntRef(int i) { return args[i].i; }
    CStr& Str(int i) { return *args[i].s; }
    CUStr& UStr(int i) { return *args[i].q; }
    Location& Loc(int i) { return args[i].loc; }
    CScriptList& List(int i) { return *args[i].l; }

    void SetInt(s32 v) { result.i = v; }
    void SetLocation(const Location& v) { result.loc = v; }
    // Hands a new list to the thread as the result.
    void SetList(CScriptList* list) { result.l = list; }
    CStr& ResultString() { return *result.s; }
    CUStr& ResultUString() { return *result.q; }

    BuiltinCallHost& host;
    const BuiltinRecord& record;
    int argCount = 0;
    union {
        BuiltinValue args[kMaxBuiltinArgs];
    };
    BuiltinValue result;
};

// An argument of any type as the (type, value) pair a list or an object variable stores; the
// value points into the argument, so it lives as long as the call.
struct ScriptListValue;
u8 TypeOfArg(const BuiltinValue& v);
ScriptListValue ValueOfArg(BuiltinValue& v);

// How a builtin runs: the handler bound to its row (script/runtime/builtin_binding.h).
using BuiltinHandler = void (*)(BuiltinCall& call);

// Runs one builtin call on the host's thread with the handler bound to the row.
void CallBuiltin(BuiltinCallHost& host, const BuiltinRecord& record);
// The same with the given handler; a null handler (a row the host bound nothing to, a fault
// of our own) stops the thread, and the first call of that name logs a line naming it.
void CallBuiltin(BuiltinCallHost& host, const BuiltinRecord& record, BuiltinHandler handler);
// Stops the host's thread at a call of a builtin with no handler bound (both callers, the
// interpreter's fast path and CallBuiltin, go through it). Only the first call of each name in the
// process's life logs a line naming it, so a script that keeps calling one on a timer does not fill
// the log with the same line.
void StopUnboundCall(BuiltinCallHost& host, const BuiltinRecord& record);
