#pragma once
// What the script runtime needs of the world and of the world clock, as two small
// interfaces: the objects scripts attach to as the runtime itself sees them (serial, type,
// attachments, timed callbacks, liveness, deletion) and the clock's schedules. The world's
// own questions (kinds, places, regions, ...) are not asked here: the host's builtins ask
// the world directly. Neither has answers of its own: the server's start-up installs the world
// model's object services (server/world/world_script_link.h) and the clock's time services
// (server/frame/script_time_link.h), and asking before then stops the program naming the
// interface.
#include "platform/types.h"

class CBaseObject;
class CObjAttachments;
class CScriptInstance;
struct ScriptTriggerArgs;
struct TimedCallback;

// The world objects scripts attach to.
class ScriptObjectServices {
public:
    virtual ~ScriptObjectServices() = default;
    // The object's attachment-set pointer (CItem keeps it); null for an object that cannot
    // carry scripts or variables.
    virtual CObjAttachments** AttachmentsOf(CBaseObject* object) = 0;
    // The head of the object's timed-callback list (CItem keeps it); null when it has none.
    virtual TimedCallback** CallbacksOf(CBaseObject* object) = 0;
    virtual u32 SerialOf(CBaseObject* object) = 0;
    // The object type number (type scripts).
    virtual int TypeOf(CBaseObject* object) = 0;
    // Whether objects of the type get the script class named after the type number.
    virtual bool HasTypeScript(int type) = 0;
    // Whether the object is a player (scripts never delete one).
    virtual bool IsPlayer(CBaseObject* object) = 0;
    // Deletes the object (its DeleteSelf).
    virtual void DeleteObject(CBaseObject* object) = 0;
    // Neither in the world nor in a container.
    virtual bool IsDetached(CBaseObject* object) = 0;
    // The live object of a serial, or null.
    virtual CBaseObject* FindBySerial(u32 serial) = 0;
    // The key by which sortList orders objects (the tile-data misc word of the object's
    // graphic): false when the serial names no usable object (the pair then compares equal).
    virtual bool SortKeyOf(u32 serial, int& key) = 0;
    // Takes the object's range listeners away and adds them again (a script came or went).
    virtual void RenewRangeListeners(CBaseObject* object) = 0;
};

// The world clock's time schedules, the deferred trigger queue and the moons that follow the
// clock.
class ScriptTimeServices {
public:
    virtual ~ScriptTimeServices() = default;
    // Registers an instance's time handler under its schedule text (the pointer identifies
    // the registration) and takes it back.
    virtual void RegisterTime(CScriptInstance* instance, const char* text) = 0;
    virtual void UnregisterTime(CScriptInstance* instance, const char* text) = 0;
    // Drops the queued deferred triggers whose argument is the instance.
    virtual void DropDeferredTriggers(CScriptInstance* instance) = 0;
    // Moon listeners: an instance is listed once per moon handler of its class, and taken
    // off as often.
    virtual void AddMoonListener(CScriptInstance* instance) = 0;
    virtual void RemoveMoonListener(CScriptInstance* instance) = 0;
    // The share of the world's script time among its parties (the script scheduler): whether an
    // outermost handler of the object, fired while a paced budget is open and outside the
    // scheduler's own runs, may start now; a handler that may not is handed over to run later,
    // whole, with a copy of its trigger's values (`handler`: its place among the class's
    // handlers of the trigger); and what each outermost handler of a paced budget took.
    virtual bool MayStartHandler(u32 serial) = 0;
    virtual void DeferHandler(CScriptInstance* instance, int trigger, int handler,
                              const ScriptTriggerArgs& args) = 0;
    virtual void HandlerRan(u32 serial, u32 ms) = 0;
};

// The implementations installed (each stops the program when none is), and their installers
// (the caller keeps the implementation alive while installed; null leaves none), which answer
// the previous one.
ScriptObjectServices& GetScriptObjectServices();
ScriptObjectServices* SetScriptObjectServices(ScriptObjectServices* services);
ScriptTimeServices& GetScriptTimeServices();
ScriptTimeServices* SetScriptTimeServices(ScriptTimeServices* services);
