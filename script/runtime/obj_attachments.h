#pragma once
// Object variables and attached scripts. Every dynamic world object has one pointer to its
// attachment set (CObjAttachments), null while it has neither variables nor scripts; the set
// is made on demand and released as soon as both of its lists are empty. The world object
// keeps the pointer; everything here works on that pointer slot, so that the object's own
// methods (SetObjVar, RemoveObjVar, AttachScriptInstance, ...) only forward to these.
//
// Object variables are value records (CScriptValue): a type, an owned copy of the value, an
// interned name. Setting a name replaces the entry of that name whatever its type. Released
// records (and their payloads) are kept until FreeReleasedValues, the first step of every
// world tick, so that code still holding one during the pulse reads a dead record, not freed
// memory.
//
// What all the world's variables hold together is bounded (kMaxObjectVariableBytes, counted
// as an upper estimate of the text the save writes for them), so that no script can grow the
// world past what a save may hold: a script's set or append that would pass the bound is
// refused (SetWithinBound, AppendWithinBound). The game's own rules set small values of their
// own and are counted, never refused; neither is a load, which must keep what a save holds.
// The member variables of the attached script instances are saved beside the variables and
// count against the same bound (script_instance.h): the world's script data is one figure.
#include <string>
#include <vector>

#include "core/cstr.h"
#include "core/custr.h"
#include "core/location.h"
#include "platform/types.h"
#include "script/runtime/script_list.h"

class CScriptClass;
class CScriptInstance;
struct TriggerHandler;

class CScriptValue {
public:
    u8 type = 7;  // 0 int, 1 string, 2 ustring, 3 location, 4 object, 5 list; 7 unset
    ScriptPayload value{};
    const char* name = nullptr;  // interned
    CScriptValue* next = nullptr;
    bool released = false;
    u64 weight = 0;  // what it counts against kMaxObjectVariableBytes

    // Frees the owned payload by type (the record becomes unset).
    void ClearPayload();
    // Copies a value of the type in (strings, ustrings, locations and lists by copy).
    void SetPayload(u8 newType, ScriptListValue v);
};

// A new value record of type 7 (unset), no payload, no name.
CScriptValue* NewScriptValue();
// Frees the payload and queues the record for FreeReleasedValues.
void ReleaseScriptValue(CScriptValue* record);
// Returns the released records to the pool; nothing while scripts run.
void FreeReleasedValues();
int ReleasedValueCount();

class CObjAttachments {
public:
    CScriptInstance* scripts = nullptr;  // most recently attached first
    CScriptValue* vars = nullptr;        // most recently added first
};

// Type 7 in queries means any type.
constexpr u8 kAnyVarType = 7;

// The most all object variables of the world may hold: a quarter of the largest save the game
// writes and reads, which leaves the rest of the world far more room than it takes.
constexpr u64 kMaxObjectVariableBytes = u64{128} << 20;
// What the variables and script members of the world hold now, counted as the bound counts
// it.
u64 ObjectVariableBytes();
// The weight a variable of that name and value counts.
u64 ObjectVariableWeight(const char* name, u8 type, ScriptListValue v);
// What an item of a value counts besides its text, and what a byte of its text counts (the
// save may write it twice as long, escaped or as hex digits).
inline constexpr u64 kSavedBytesPerItem = 32;
inline constexpr u64 kSavedBytesPerTextByte = 2;
// Whether `adding` more bytes of script data stay within kMaxObjectVariableBytes (always
// while a ScriptDataBoundOff lives).
bool ScriptDataAdmits(u64 adding);
// Adds to (or, negative, takes from) the world's count of script data.
void CountScriptData(s64 delta);
// The reason a refused write of `adding` bytes into `what` gives.
std::string ScriptDataOverBound(const std::string& what, u64 adding);
// While one lives nothing is refused for the bound, only counted: a load keeps what its save
// holds.
class ScriptDataBoundOff {
public:
    ScriptDataBoundOff();
    ~ScriptDataBoundOff();
    ScriptDataBoundOff(const ScriptDataBoundOff&) = delete;
    ScriptDataBoundOff& operator=(const ScriptDataBoundOff&) = delete;
};

// An object variable's name is at most this long (the longest a message name may be): a
// longer one is refused before anything copies it, and names no variable.
constexpr size_t kMaxObjectVariableNameBytes = 255;

namespace ObjVars {
// Sets (or replaces) the variable; makes the set when missing. Returns the record; null for
// a null or empty name, which no save could hold, and for a name over
// kMaxObjectVariableNameBytes.
CScriptValue* Set(CObjAttachments*& set, const char* name, u8 type, ScriptListValue v);
// A script's set: refused (null, the old value kept, `why` says so) when the name is empty or
// too long, or the world's variables would pass kMaxObjectVariableBytes.
CScriptValue* SetWithinBound(CObjAttachments*& set, const char* name, u8 type, ScriptListValue v,
                             std::string* why);
// A script's append to the list variable (made when missing): false, with `why`, when the
// name is empty or too long, or the bound would be passed.
bool AppendWithinBound(CObjAttachments*& set, const char* name, u8 type, ScriptListValue v,
                       std::string* why);
// The game's own append to the list variable, made empty first when missing or not a list
// (nothing for a null or empty name).
void Append(CObjAttachments*& set, const char* name, u8 type, ScriptListValue v);
// After the list of a list variable was changed in place: counts its weight again.
void Reweigh(CScriptValue* record);
// Unlinks and releases the first entry of that name; an empty set is released.
void Remove(CObjAttachments*& set, const char* name);
CScriptValue* Find(const CObjAttachments* set, const char* name);
bool Has(const CObjAttachments* set, const char* name, u8 type);
// Typed reads: the first entry with both the name and the type.
bool GetInt(const CObjAttachments* set, const char* name, s32& out);
bool GetObject(const CObjAttachments* set, const char* name, u32& out);
bool GetLocation(const CObjAttachments* set, const char* name, Location& out);
const CStr* GetString(const CObjAttachments* set, const char* name);
const CUStr* GetUString(const CObjAttachments* set, const char* name);
const CScriptList* GetList(const CObjAttachments* set, const char* name);
// The first variable whose name agrees with the text in its first five characters and is
// longer than six characters.
CScriptValue* FindByPrefix(const CObjAttachments* set, const char* text);
// A link: a string variable whose name begins with "link" and whose text is the link's name.
bool HasLinkTo(const CObjAttachments* set, const char* name);
bool HasAny(const CObjAttachments* set);
void Collect(const CObjAttachments* set, std::vector<CScriptValue*>& out);
}  // namespace ObjVars

namespace ObjScripts {
// Links the instance at the head of the script list (makes the set when missing).
void Attach(CObjAttachments*& set, CScriptInstance* instance);
// Unlinks the instance (it is not released here); an empty set is released.
void Unlink(CObjAttachments*& set, CScriptInstance* instance);
CScriptInstance* FindClass(const CObjAttachments* set, const CScriptClass* cls);
// The attached instance of the class of that name, in any spelling (SameClassName).
CScriptInstance* FindClassNamed(const CObjAttachments* set, const char* className);
// An attached instance's class name begins with the text, letter case aside.
bool HasScriptNamed(const CObjAttachments* set, const char* text);
bool HasSameScripts(const CObjAttachments* set, const CObjAttachments* other);
bool HasAny(const CObjAttachments* set);
void Collect(const CObjAttachments* set, std::vector<CScriptInstance*>& out);
// Every (instance, handler) for the trigger with the chance test (1000 always; p runs when
// a random 0..1023 is below p), in dispatch order. Returns how many were added.
int CollectTriggerHandlers(const CObjAttachments* set, int trigger,
                           std::vector<CScriptInstance*>& instances,
                           std::vector<const TriggerHandler*>& handlers);
// Every handler for the trigger, without the chance test.
void CollectHandlersFor(const CObjAttachments* set, int trigger,
                        std::vector<const TriggerHandler*>& out);
// How many handlers the set's scripts have for the trigger, without the chance test.
int CountHandlersFor(const CObjAttachments* set, int trigger);
// The same, for changing them (a handler belongs to its class: every object carrying the class
// sees the change).
void CollectHandlersFor(const CObjAttachments* set, int trigger, std::vector<TriggerHandler*>& out);
}  // namespace ObjScripts

// Releases every variable and every attached script instance and frees the set (object
// destruction). The instances' threads are killed first.
void FreeAttachments(CObjAttachments*& set);
