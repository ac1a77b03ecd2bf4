// The timed-callback builtins: a script schedules an action on an object after a delay (the
// script trigger "callback" with a key, action 5, unless it names another action), asks
// whether one is pending and removes them. Also the small helpers NULL and changeLoc. A new
// callback (not one replacing the object's callback of that action and key) is refused while
// the world holds as many as scripts may add (server/world/objects/world_bounds.h).
#include <algorithm>

#include "core/location.h"
#include "server/script_api/object_validators.h"
#include "server/script_api/world_builtins.h"
#include "server/world/items/item.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/world_bounds.h"
#include "server/world/time/timed_callbacks.h"

namespace {

constexpr s32 kScriptCallbackAction = 5;
constexpr s64 kTicksPerSecond = 4;

// The object a callback builtin acts on: it resolves and is not detached (no diagnostic).
CItem* Placed(BuiltinCall& c) {
    const u32 serial = static_cast<u32>(c.Int(0));
    CItem* object = serial ? g_objectManager.FindBySerial(serial) : nullptr;
    return object && !object->IsDetached() ? object : nullptr;
}

s32 Saturated(s64 ticks) {
    return static_cast<s32>(std::clamp<s64>(ticks, INT32_MIN, INT32_MAX));
}

// Schedules the callback on the object, within the world's bound of callbacks.
void Schedule(BuiltinCall& c, CItem& object, s32 ticks, s32 action, s32 key) {
    if (!HasCallback(object.TimedCallbacks(), action, key) &&
        !ScriptMayAdd(WorldBound::kCallbacks, c.record.name))
        return;
    ScheduleCallback(ticks, object.GetSerial(), action, key, nullptr);
}

// callBack (object, seconds, key): the trigger "callback" with the key after the seconds.
void CallBack(BuiltinCall& c) {
    if (CItem* object = Placed(c))
        Schedule(c, *object, Saturated(s64(c.Int(1)) * kTicksPerSecond), kScriptCallbackAction,
                 c.Int(2));
}

// shortCallback (object, ticks, key): the same with the delay in 250 ms ticks.
void ShortCallback(BuiltinCall& c) {
    if (CItem* object = Placed(c)) Schedule(c, *object, c.Int(1), kScriptCallbackAction, c.Int(2));
}

// callbackAdvanced (object, ticks, action, key).
void CallbackAdvanced(BuiltinCall& c) {
    if (CItem* object = ResolveObject(static_cast<u32>(c.Int(0)), "callBackAdvanced"))
        Schedule(c, *object, c.Int(1), c.Int(2), c.Int(3));
}

void HasCallbackBuiltin(BuiltinCall& c) {
    CItem* object = Placed(c);
    c.SetInt(object && HasCallback(object->TimedCallbacks(), kScriptCallbackAction, c.Int(1)) ? 1
                                                                                              : 0);
}

void HasCallbackAdvanced(BuiltinCall& c) {
    CItem* object = Placed(c);
    c.SetInt(object && HasCallback(object->TimedCallbacks(), c.Int(1), c.Int(2)) ? 1 : 0);
}

// removeCallback (object, key): on any object the serial names, detached or not.
void RemoveCallbackBuiltin(BuiltinCall& c) {
    const u32 serial = static_cast<u32>(c.Int(0));
    if (CItem* object = serial ? g_objectManager.FindBySerial(serial) : nullptr)
        RemoveCallback(object->TimedCallbacks(), kScriptCallbackAction, c.Int(1));
}

void RemoveCallbackAdvanced(BuiltinCall& c) {
    if (CItem* object = ResolveObject(static_cast<u32>(c.Int(0)), "removeCallbackAdvanced"))
        RemoveCallback(object->TimedCallbacks(), c.Int(1), c.Int(2));
}

void Null(BuiltinCall& c) {
    c.SetInt(0);
}

// changeLoc (&location, dx, dy, dz): each value wraps at 16 bits; the map does not wrap.
void ChangeLoc(BuiltinCall& c) {
    // Added in 32 unsigned bits and cut to 16: any delta wraps, none overflows.
    const auto add = [](s16 v, s32 d) {
        return static_cast<int>(static_cast<s16>(static_cast<u32>(v) + static_cast<u32>(d)));
    };
    Location& at = c.Loc(0);
    at.Set(add(at.x, c.Int(1)), add(at.y, c.Int(2)), add(at.z, c.Int(3)));
}

constexpr BuiltinBinding kBindings[] = {
    {"callback", "voii", CallBack},
    {"callBack", "voii", CallBack},
    {"shortcallback", "voii", ShortCallback},
    {"shortCallback", "voii", ShortCallback},
    {"callbackAdvanced", "voiii", CallbackAdvanced},
    {"hasCallback", "ioi", HasCallbackBuiltin},
    {"hasCallbackAdvanced", "ioii", HasCallbackAdvanced},
    {"removeCallback", "voi", RemoveCallbackBuiltin},
    {"removeCallbackAdvanced", "voii", RemoveCallbackAdvanced},
    {"NULL", "o", Null},
    {"changeLoc", "vCiii", ChangeLoc},
};

}  // namespace

std::span<const BuiltinBinding> CallbackBuiltins() {
    return kBindings;
}
