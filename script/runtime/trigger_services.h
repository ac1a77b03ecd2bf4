#pragma once
// What the world model asks of the script language: sending a trigger to the scripts attached
// to an object (with the handlers' veto answer), which range triggers an object's scripts
// listen to, and tearing an object's scripts down.
//
// This is an interface with no answers of its own: the server's start-up installs the script
// runtime's (through the world model's link, WorldScriptTriggerServices), and asking before then
// stops the program naming it.
#include <vector>

#include "core/location.h"
#include "platform/types.h"
#include "script/language/trigger_table.h"

class CItem;
class CScriptList;

// The arguments that travel with a trigger; each trigger uses the ones it names.
struct TriggerArgs {
    int value = 0;               // the range value of a range trigger
    u32 serial = 0;              // the other object: mover, wearer, speaker, user
    u32 other = 0;               // a second object: the item used (objaccess), a target
    Location a;                  // range triggers: where the mover was
    Location b;                  // range triggers: where the mover goes
    const char* text = nullptr;  // speech
    // The string parameter when it differs from the selecting text (convofunc: the spoken
    // text, selected by its word); null: `text`.
    const char* argText = nullptr;
    // Triggers with several int parameters: their values in order (the first int parameter
    // takes `value` when none are given).
    const int* ints = nullptr;
    int intCount = 0;
    // Triggers with list parameters: their lists in order (copied for the handler); a list
    // parameter without one is an empty list.
    const CScriptList* const* lists = nullptr;
    int listCount = 0;
};

class TriggerServices {
public:
    virtual ~TriggerServices() = default;
    // Runs the object's handlers for the trigger. 0 when a handler vetoed or overrode the
    // default, else 1 (also when there is no handler). A handler may delete the object:
    // callers look it up again by serial before touching it.
    virtual int SendTrigger(CItem* object, int trigger, const TriggerArgs& args) = 0;
    // Whether any script is attached to the object.
    virtual bool HasAttachedScript(const CItem* object) = 0;
    // Appends the range value of every handler the object's scripts have for the trigger.
    virtual void GetHandlerRanges(const CItem* object, int trigger, std::vector<int>& out) = 0;
    // Ends the object's script threads and frees its attachments (object destruction).
    virtual void FreeAttachments(CItem* object) = 0;
    // The integer a handler of the last trigger returned through `intRet`, consumed: true and
    // the value when there was one.
    virtual bool TakeIntReturn(s32& value) = 0;
};

// The implementation installed (stops the program when none is).
TriggerServices& GetTriggerServices();
// Installs an implementation (the caller keeps it alive while installed; null leaves none);
// answers the previous one.
TriggerServices* SetTriggerServices(TriggerServices* services);
