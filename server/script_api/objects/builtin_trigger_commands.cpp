// Builtins on the script machinery itself: firing a trigger on another object, the trigger
// commands of object variables (builtin_trigger_commands.h), changing the range of a range
// handler and listing an object's scripts. intRet and setDefaultReturn are the language's
// (script/builtins/builtin_script_control.cpp).
#include "server/script_api/objects/builtin_trigger_commands.h"

#include <algorithm>
#include <vector>

#include "core/log_sink.h"
#include "script/language/script_class.h"
#include "script/language/script_value.h"
#include "script/language/trigger_table.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_instance.h"
#include "script/runtime/script_list.h"
#include "script/runtime/script_thread_control.h"
#include "script/runtime/script_world_link.h"
#include "script/runtime/trigger_services.h"
#include "script/runtime/triggers.h"
#include "server/script_api/object_validators.h"
#include "server/script_api/script_caller.h"
#include "server/script_api/world_builtins.h"
#include "server/world/items/item.h"
#include "server/world/map/sector_grid.h"
#include "server/world/objects/object_manager.h"
#include "server/world/world_script_link.h"

namespace {

// From this many nested runs on, trigger commands are off for good.
constexpr int kMaxNesting = 33;
constexpr int kCellRadius = 10;
constexpr int kTargetReach = 15;
constexpr size_t kMaxTargets = 1024;
// The part of a copy command's text that is read.
constexpr size_t kCopyTextLimit = 255;
// "cmd", the selector and the digit: what a command variable's name begins with.
constexpr size_t kCommandPrefix = 5;

bool g_loggedOff = false;

class NestingScope {
public:
    NestingScope() { ++TriggerCommands().nesting; }
    ~NestingScope() { --TriggerCommands().nesting; }
    NestingScope(const NestingScope&) = delete;
    NestingScope& operator=(const NestingScope&) = delete;
};

// The live objects' serials that answer to the link near the holder, in walk order.
std::vector<u32> LinkedTargets(const CItem& holder, const char* link) {
    std::vector<u32> out;
    const Location at = holder.GetLocation();
    ForObjectsInCellsNear(at, kCellRadius, [&](CItem* item) {
        if (out.size() < kMaxTargets && ChebyshevDistance(item->GetLocation(), at) < kTargetReach &&
            ObjVars::HasLinkTo(item->ScriptAttachments(), link))
            out.push_back(item->GetSerial());
    });
    return out;
}

CItem* LiveTarget(u32 serial) {
    CItem* target = g_objectManager.FindBySerial(serial);
    return target && !target->IsDetached() ? target : nullptr;
}

// "a"/"d": false when the running thread's object was deleted (the thread is ended).
bool SendToTargets(u32 holder, const char* message, const std::vector<u32>& targets) {
    const u32 self = RunningObjectSerial();
    for (u32 serial : targets) {
        CItem* target = LiveTarget(serial);
        if (!target) continue;
        SendScriptMessage(target, holder, message, {}, "v");
        if (!CallerSurvived(self)) return false;
    }
    return true;
}

// "c": false when the bound on the world's variables refused a copy (`refusal` says why).
bool CopyToTargets(const CItem& holder, const CScriptValue& command,
                   const std::vector<u32>& targets, std::string* refusal) {
    if (command.type != kTypeString) return true;
    std::string text = command.value.s->CText();
    if (text.size() > kCopyTextLimit) text.resize(kCopyTextLimit);
    const size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0) return true;
    const std::string name = text.substr(0, equals);
    const std::string source = text.substr(equals + 1);
    if (source.empty()) {
        for (u32 serial : targets)
            if (CItem* target = LiveTarget(serial))
                ObjVars::Remove(target->ScriptAttachments(), name.c_str());
        return true;
    }
    const CScriptValue* from = ObjVars::Find(holder.ScriptAttachments(), source.c_str());
    if (!from) return true;
    // Held apart: setting the holder's own variable of that name would free the source.
    const u8 type = from->type;
    ScriptPayload held{};
    CopyIntoPayload(held, type, ValueOfPayload(type, from->value));
    bool kept = true;
    for (u32 serial : targets) {
        CItem* target = LiveTarget(serial);
        std::string why;
        if (target && !ObjVars::SetWithinBound(target->ScriptAttachments(), name.c_str(), type,
                                               ValueOfPayload(type, held), &why)) {
            if (refusal) *refusal = "processTriggerCmds: " + why;
            kept = false;
            break;
        }
    }
    FreeScriptPayload(type, held);
    return kept;
}

void RunCommands(u32 holderSerial, char selector, std::string* refusal) {
    char prefix[kCommandPrefix + 1] = {'c', 'm', 'd', selector, '0', '\0'};
    for (char digit = '0'; digit <= '9'; ++digit) {
        prefix[4] = digit;
        const CItem* holder = g_objectManager.FindBySerial(holderSerial);
        if (!holder) return;
        const CScriptValue* command = ObjVars::FindByPrefix(holder->ScriptAttachments(), prefix);
        if (!command) return;
        // The name's letter and link, kept: a handler may replace the variable.
        const std::string name = command->name;
        const std::vector<u32> targets = LinkedTargets(*holder, name.c_str() + 6);
        switch (name[kCommandPrefix]) {
            case 'a':
                if (!SendToTargets(holderSerial, "activate", targets)) return;
                break;
            case 'd':
                if (!SendToTargets(holderSerial, "deactivate", targets)) return;
                break;
            case 'c':
                if (!CopyToTargets(*holder, *command, targets, refusal)) return;
                break;
            default:
                break;
        }
    }
}

// processTriggerCmds (object, selector text)
void ProcessTriggerCmds(BuiltinCall& c) {
    std::string refusal;
    ProcessTriggerCommands(static_cast<u32>(c.Int(0)), c.Str(1).CText(), &refusal);
    if (!refusal.empty()) c.host.Stop(refusal);
}

// The triggers scriptTrig may fire: those whose handlers take the other object.
bool MayScriptTrig(int trigger) {
    switch (trigger) {
        case kTriggerGotAttacked:
        case kTriggerKilledTarget:
        case kTriggerWasHit:
        case kTriggerFoundFood:
        case kTriggerFoundDesire:
        case kTriggerFoundShelter:
        case kTriggerEnterRange:
        case kTriggerLeaveRange:
        case kTriggerUse:
        case kTriggerLookedAt:
        case kTriggerMinRangeAttack:
        case kTriggerMinRangeDefend:
        case kTriggerMaxRangeAttack:
        case kTriggerMaxRangeDefend:
        case kTriggerStolenFrom:
            return true;
        default:
            return false;
    }
}

// scriptTrig (object, trigger, argument): a trigger outside the list ends the calling thread.
void ScriptTrig(BuiltinCall& c) {
    CItem* object = ResolveObject(static_cast<u32>(c.Int(0)), "scriptTrig (object)");
    if (!object) return;
    const u32 argument = static_cast<u32>(c.Int(2));
    if (!ResolveObject(argument, "scriptTrig (objArg)")) return;
    const int trigger = c.Int(1);
    if (!MayScriptTrig(trigger)) {
        KillCurrentThread();
        return;
    }
    const u32 self = RunningObjectSerial();
    TriggerArgs args;
    args.serial = argument;
    sendTrigger(object, trigger, ScriptArgsOf(trigger, args));
    CallerSurvived(self);
}

// changeRange (object, leaving, old, new): 1 when a range handler of the range old now has
// the range new (its class's handler: every object carrying it sees the change). The object's
// range listeners are renewed.
void ChangeRange(BuiltinCall& c) {
    CItem* object = g_objectManager.FindBySerial(static_cast<u32>(c.Int(0)));
    if (!object) {
        c.SetInt(0);
        return;
    }
    const int trigger = c.Int(1) != 0 ? kTriggerLeaveRange : kTriggerEnterRange;
    std::vector<TriggerHandler*> handlers;
    ObjScripts::CollectHandlersFor(object->ScriptAttachments(), trigger, handlers);
    const auto found = std::find_if(handlers.begin(), handlers.end(),
                                    [&](const TriggerHandler* h) { return h->intArg == c.Int(2); });
    if (found == handlers.end()) {
        c.SetInt(0);
        return;
    }
    (*found)->intArg = c.Int(3);
    if (!object->IsDetached()) GetScriptObjectServices().RenewRangeListeners(object);
    c.SetInt(1);
}

// getScripts (list, object): the class names of its scripts, first attached first.
void GetScripts(BuiltinCall& c) {
    CScriptList& out = c.List(0);
    out.Clear();
    CItem* object = ResolveObject(static_cast<u32>(c.Int(1)), "getStatus");
    if (!object) return;
    std::vector<CScriptInstance*> instances;
    ObjScripts::Collect(object->ScriptAttachments(), instances);
    for (auto it = instances.rbegin(); it != instances.rend(); ++it) {
        const CScriptClass* cls = (*it)->GetClass();
        if (!cls) continue;
        const CStr name(cls->name.c_str());
        out.Append(kTypeString, ScriptListValue::Ptr(&name));
    }
}

constexpr BuiltinBinding kBindings[] = {
    {"scriptTrig", "voio", ScriptTrig},
    {"processTriggerCmds", "vos", ProcessTriggerCmds},
    {"changeRange", "ioiii", ChangeRange},
    {"getScripts", "vlo", GetScripts},
};

}  // namespace

TriggerCommandState& TriggerCommands() {
    static TriggerCommandState state;
    return state;
}

void ProcessTriggerCommands(u32 holder, const char* selectorText, std::string* refusal) {
    TriggerCommandState& state = TriggerCommands();
    if (state.disabled) return;
    if (state.nesting >= kMaxNesting) {
        state.disabled = true;
        if (!g_loggedOff)
            GetLogSink().Log(0, 0, 0, "", "script", "error",
                             "processTriggerCmds: 33 nested runs; trigger commands are off until "
                             "the server restarts");
        g_loggedOff = true;
        return;
    }
    if (!selectorText || !selectorText[0]) return;
    const NestingScope scope;
    RunCommands(holder, selectorText[0], refusal);
}

std::span<const BuiltinBinding> TriggerCommandBuiltins() {
    return kBindings;
}
