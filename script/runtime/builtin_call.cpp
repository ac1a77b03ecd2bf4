/*
 * Runs a builtin call as the row's signature directs, reaching the script thread only through
 * BuiltinCallHost. CallBuiltin decodes the signature, fills the argument slots, runs the handler,
 * then copies changed arguments back and pushes the result. A bad signature, an argument without a
 * value or a null handler ends the call early and stops the thread, with nothing pushed.
 */
#include "script/runtime/builtin_call.h"

#include <cstring>
#include <set>
#include <string>

#include "core/log_sink.h"
#include "script/language/script_value.h"
#include "script/runtime/builtin_binding.h"
#include "script/runtime/script_list.h"

namespace {

// The label operand of a goto is a jump target although it is visible.
bool IsGoto(const BuiltinRecord& record) {
    return std::strcmp(record.name, "TK_GOTO") == 0;
}

}  // namespace

// The bar takes no slot, it only marks what follows as hidden: "i|i" gives count 2, both
// characters 'i', with hidden false, then true.
bool DecodeArgSignature(const char* args, ArgSignature& out) {
    int n = 0;
    bool afterBar = false;
    for (const char* p = args; *p; ++p) {
        if (*p == '|') {
            afterBar = true;
            continue;
        }
        if (n == kMaxBuiltinArgs) {
            out.count = n;
            return false;
        }
        out.chars[n] = *p;
        out.hidden[n] = afterBar;
        out.kinds[n] = KindOfChar(*p);
        ++n;
    }
    out.count = n;
    return true;
}

void BuiltinCallHost::Stop(const std::string& reason) {
    const std::string line = reason + "; the script thread is stopped";
    GetLogSink().Log(0, 0, 0, "", "script", "error", line.c_str());
    Kill();
}

namespace {
// Never destroyed, so it stays usable even while the process is ending.
std::set<std::string>& LoggedUnboundNames() {
    static auto* names = new std::set<std::string>();
    return *names;
}
}  // namespace

void StopUnboundCall(BuiltinCallHost& host, const BuiltinRecord& record) {
    // The name alone is the key, so two signatures of one name share a single log line. Later
    // calls still kill the thread, only silently.
    if (LoggedUnboundNames().insert(record.name).second) {
        host.Stop(std::string("script builtin '") + record.name + "' (" + record.signature +
                  ") has no handler bound (an internal error)");
    } else {
        host.Kill();
    }
}

void CallBuiltin(BuiltinCallHost& host, const BuiltinRecord& record) {
    CallBuiltin(host, record, BoundHandler(record));
}

void CallBuiltin(BuiltinCallHost& host, const BuiltinRecord& record, BuiltinHandler handler) {
    const char* sig = record.signature;
    ArgSignature args;
    if (!DecodeArgSignature(sig + 1, args)) {
        host.Stop(std::string("script builtin '") + record.name + "' has a malformed signature");
        return;
    }
    const int n = args.count;
    BuiltinCall call(host, record, n);
    // Pop from the last argument to the first.
    for (int k = n - 1; k >= 0; --k) {
        BuiltinValue& slot = call.args[k];
        if (args.chars[k] == 'u') {
            // The signature leaves the type of a 'u' open, so the argument's expression decides
            // it. The cast below relies on ArgKind numbering int to list as the value types do; a
            // type above list has no slot kind and stops the thread.
            const u8 type = host.ArgumentType(k);
            if (type > kTypeList) {
                host.Stop(std::string("an argument of '") + record.name + "' has no value");
                return;
            }
            slot.kind = static_cast<ArgKind>(type);
        } else if (args.chars[k] == 'i' && (args.hidden[k] || IsGoto(record))) {
            // Hidden int operands are jump targets, and so is the label operand of a goto.
            slot.kind = ArgKind::JumpTarget;
        } else {
            slot.kind = args.kinds[k];
        }
        host.PopArgument(slot.kind, slot);
    }
    if (!handler) {
        StopUnboundCall(host, record);
        return;
    }
    const char result = sig[0];
    call.result.kind = KindOfChar(result);
    // ResultString and ResultUString dereference these pointers, so the empty temporary must exist
    // before the handler runs.
    if (result == 's') call.result.s = host.NewStringTemporary();
    if (result == 'q') call.result.q = host.NewUStringTemporary();
    handler(call);
    // With "vIi" only argument 0 is copied back: 'I' is by reference, 'i' is not.
    for (int k = 0; k < n; ++k)
        if (args.WritesBack(k)) host.WriteBack(k, call.args[k]);
    // The character has to decide here, since KindOfChar turns both 'v' and 'u' into Int.
    if (result != 'v' && result != 'u') host.PushResult(call.result);
}

u8 TypeOfArg(const BuiltinValue& v) {
    return static_cast<u8>(v.kind);
}

// A location yields the address of the slot's own copy, while strings and lists pass on the
// pointer they hold. Objects share the default case with ints, as both live in the same field.
ScriptListValue ValueOfArg(BuiltinValue& v) {
    switch (v.kind) {
        case ArgKind::String:
            return ScriptListValue::Ptr(v.s);
        case ArgKind::UString:
            return ScriptListValue::Ptr(v.q);
        case ArgKind::Location:
            return ScriptListValue::Ptr(&v.loc);
        case ArgKind::List:
            return ScriptListValue::Ptr(v.l);
        default:
            return ScriptListValue::Int(v.i);
    }
}
