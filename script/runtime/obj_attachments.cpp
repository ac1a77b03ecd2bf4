/*
 * Keeps two linked lists behind one pointer slot, the variable records and the attached script
 * instances, along with a running total of the bytes a save would need for script data. Writers
 * take the slot by reference because they may create the set, or delete it and null the slot. Set
 * and Append finish a change with Reweigh, which replaces the record's old share of the total; the
 * WithinBound forms work out the weight first and then call them. Removed records pass through
 * ReleaseScriptValue onto one shared list that FreeReleasedValues deletes. The total and that list
 * are plain globals without a lock.
 */
#include "script/runtime/obj_attachments.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/random.h"
#include "script/language/script_class.h"
#include "script/language/script_value.h"
#include "script/runtime/script_instance.h"
#include "script/runtime/script_manager.h"
#include "script/runtime/script_thread.h"

namespace {

// The running total of script data. Records add and remove their own weight here, and script
// instances change it through CountScriptData.
u64 g_objectVariableBytes = 0;
// How many ScriptDataBoundOff objects are alive. It is a count rather than a flag so that nested
// scopes work: the bound applies again when the last one ends.
int g_boundOff = 0;

// The text a save writes for one item of a value is at most its type word, its number (or
// location) and two blanks (kSavedBytesPerItem); its text at most doubles (escapes, or four
// hex digits for the two bytes of a wide unit).
u64 ValueWeight(u8 type, ScriptListValue v) {
    const ScriptListWeight w = WeightOfValue(type, v);
    return kSavedBytesPerItem * static_cast<u64>(w.items) +
           kSavedBytesPerTextByte * static_cast<u64>(w.textBytes);
}

// Weighs a record from its stored payload, so it has to run after the payload is in place. Types
// above kTypeList, such as the unset type 7, hold nothing to save and weigh 0.
u64 RecordWeight(const CScriptValue& record) {
    if (record.type > kTypeList) return 0;
    ScriptListValue v = ScriptListValue::Int(record.value.i);
    // Ints and objects live in the payload as a number, the other types as a pointer. The pointer
    // is read through the list member whatever its real type, and the type passed along says how
    // to read it.
    if (record.type != kTypeInt && record.type != kTypeObject)
        v = ScriptListValue::Ptr(record.value.l);
    return ObjectVariableWeight(record.name, record.type, v);
}

std::string OverBound(const char* name, u64 adding) {
    return ScriptDataOverBound("object variable '" + std::string(name ? name : "") + "'", adding);
}

// The list is allocated on first use and not deleted, so it outlives static destruction and can
// still take records while the program exits.
std::vector<CScriptValue*>& ReleasedValues() {
    static auto* list = new std::vector<CScriptValue*>();
    return *list;
}

// Whether a variable may have the name: not null or empty, which no save could hold, and not
// longer than kMaxObjectVariableNameBytes (found without reading past the bound).
bool NameFits(const char* name, std::string* why) {
    if (!name || !*name) {
        if (why) *why = "an object variable needs a name";
        return false;
    }
    // Looks at 256 bytes at most: a name of 255 bytes passes, while one of 256 or more is refused
    // without finding its end.
    if (strnlen(name, kMaxObjectVariableNameBytes + 1) > kMaxObjectVariableNameBytes) {
        if (why)
            *why = "an object variable name longer than " +
                   std::to_string(kMaxObjectVariableNameBytes) + " bytes";
        return false;
    }
    return true;
}

// Run after every unlinking. Nulling the caller's slot along with the delete keeps the rule that
// an object with neither list has a null pointer.
void ReleaseSetIfEmpty(CObjAttachments*& set) {
    if (set && !set->scripts && !set->vars) {
        delete set;
        set = nullptr;
    }
}

}  // namespace

// The type tells FreeScriptPayload what the pointer is, so it must still match the payload here
// and is reset only afterwards. The record's weight is not touched.
void CScriptValue::ClearPayload() {
    FreeScriptPayload(type, value);
    value.l = nullptr;
    type = kTypeUnknown;
}

// Frees the old payload before copying the new one, so the source must not lie inside the old
// payload; Set makes its own copy first where that can happen. The weight stays as it was until
// the caller runs Reweigh.
void CScriptValue::SetPayload(u8 newType, ScriptListValue v) {
    ClearPayload();
    type = newType;
    CopyIntoPayload(value, newType, v);
}

CScriptValue* NewScriptValue() {
    return new CScriptValue();
}

u64 ObjectVariableBytes() {
    return g_objectVariableBytes;
}

// The total is capped at the bound before the subtraction, because uncounted refusals or a load
// may have taken it past the bound and the unsigned difference would wrap to a huge allowance.
// With a bound of 134217728 and a total of 134217000, adding 728 is admitted and 729 is not.
bool ScriptDataAdmits(u64 adding) {
    return g_boundOff > 0 ||
           adding <= kMaxObjectVariableBytes -
                         std::min(g_objectVariableBytes, kMaxObjectVariableBytes);
}

void CountScriptData(s64 delta) {
    if (delta >= 0) {
        g_objectVariableBytes += static_cast<u64>(delta);
    } else {
        // Taking away more than is counted stops at zero. An unsigned total that wrapped below
        // zero would look enormous and make the bound refuse everything.
        g_objectVariableBytes -= std::min(static_cast<u64>(-delta), g_objectVariableBytes);
    }
}

std::string ScriptDataOverBound(const std::string& what, u64 adding) {
    return what + " refused: with its " + std::to_string(adding) +
           " bytes the world's object variables and script members would hold more than " +
           std::to_string(kMaxObjectVariableBytes) + " bytes";
}

ScriptDataBoundOff::ScriptDataBoundOff() {
    ++g_boundOff;
}

ScriptDataBoundOff::~ScriptDataBoundOff() {
    --g_boundOff;
}

// One item's worth for the entry itself, the name at twice its length, then the value. A 5 byte
// name with a value weighed as 1 item and 10 bytes of text counts 32 + 10 + 32 + 20 = 94. A null
// name adds nothing.
u64 ObjectVariableWeight(const char* name, u8 type, ScriptListValue v) {
    return kSavedBytesPerItem + 2 * (name ? std::strlen(name) : 0) + ValueWeight(type, v);
}

// The caller must have unlinked the record, or saved its next pointer, because next is cleared
// here. The payload is freed at once; only the record itself waits in the list.
void ReleaseScriptValue(CScriptValue* record) {
    // The released flag keeps a record from being queued twice, which would delete it twice later.
    if (!record || record->released) return;
    g_objectVariableBytes -= std::min(record->weight, g_objectVariableBytes);
    record->weight = 0;
    record->ClearPayload();
    record->released = true;
    record->next = nullptr;
    ReleasedValues().push_back(record);
}

void FreeReleasedValues() {
    // While script activity is reported the records stay queued, since a running script may still
    // hold a pointer to one. They are then deleted by a later call.
    if (ReleasedValues().empty() || ScriptActivity()) return;
    for (CScriptValue* r : ReleasedValues())
        delete r;
    ReleasedValues().clear();
}

int ReleasedValueCount() {
    return static_cast<int>(ReleasedValues().size());
}

namespace ObjVars {

// Names are compared byte by byte, so letter case counts. Set looks here before it adds a record,
// which keeps each name to one entry in a set.
CScriptValue* Find(const CObjAttachments* set, const char* name) {
    if (!set || !name) return nullptr;
    for (CScriptValue* v = set->vars; v; v = v->next)
        if (std::strcmp(v->name, name) == 0) return v;
    return nullptr;
}

// Takes off exactly what was counted last time and adds the present weight, so it may be repeated
// without drift. A released record is skipped, as counting it again would leave weight that
// nothing takes off.
void Reweigh(CScriptValue* record) {
    if (!record || record->released) return;
    g_objectVariableBytes -= std::min(record->weight, g_objectVariableBytes);
    record->weight = RecordWeight(*record);
    g_objectVariableBytes += record->weight;
}

// Does not test the bound, only counts. A name that does not fit returns before the set is made,
// so a failed call leaves no empty set behind.
CScriptValue* Set(CObjAttachments*& set, const char* name, u8 type, ScriptListValue v) {
    if (!NameFits(name, nullptr)) return nullptr;
    if (!set) set = new CObjAttachments();
    CScriptValue* record = Find(set, name);
    if (!record) {
        record = NewScriptValue();
        // The record does not own its name: it keeps the interned pointer, so the caller's buffer
        // may go away after the call.
        record->name = GetScriptManager().InternString(name);
        record->next = set->vars;
        set->vars = record;
    }
    // The value may be the record's own payload (setting a variable from itself). Only the
    // types held by pointer can be: an object is a serial, and object 0 shares its bits with
    // a null pointer, so it must never be taken for "the same value".
    const bool heldByPointer =
        type == kTypeString || type == kTypeUString || type == kTypeLocation || type == kTypeList;
    // The source is the very payload the record holds. Going on would free it before it is copied,
    // and since nothing changes the weight stays right too.
    if (record->type == type && heldByPointer && v.p == record->value.s) return record;
    if (type == kTypeList && v.p) {
        // Copy first: the source may be a list held inside the old payload.
        auto* copy = new CScriptList();
        copy->AppendCopyOf(*static_cast<const CScriptList*>(v.p));
        // The old payload is freed only now that the copy is complete. The record takes ownership
        // of the copy directly, which saves the second copy SetPayload would make.
        record->ClearPayload();
        record->type = kTypeList;
        record->value.l = copy;
        Reweigh(record);
        return record;
    }
    // The string may be an item of the list this record is about to drop. The local copy survives
    // the ClearPayload inside SetPayload, which then copies from it.
    if (type == kTypeString && v.p) {
        const CStr copy(*static_cast<const CStr*>(v.p));
        record->SetPayload(type, ScriptListValue::Ptr(&copy));
        Reweigh(record);
        return record;
    }
    record->SetPayload(type, v);
    Reweigh(record);
    return record;
}

// Weighs the new value before anything is changed, so a refusal leaves both the set and the old
// value as they were.
CScriptValue* SetWithinBound(CObjAttachments*& set, const char* name, u8 type, ScriptListValue v,
                             std::string* why) {
    if (!NameFits(name, why)) return nullptr;
    const CScriptValue* old = Find(set, name);
    const u64 weight = ObjectVariableWeight(name, type, v);
    // The record's old weight is taken out first because the new value replaces it. With a total
    // of 1000, an old weight of 100 and a new one of 130, the test is whether 130 fits on top of
    // 900.
    const u64 others =
        g_objectVariableBytes - (old ? std::min(old->weight, g_objectVariableBytes) : 0);
    if (weight > kMaxObjectVariableBytes - std::min(others, kMaxObjectVariableBytes)) {
        if (why) *why = OverBound(name, weight);
        return nullptr;
    }
    return Set(set, name, type, v);
}

bool AppendWithinBound(CObjAttachments*& set, const char* name, u8 type, ScriptListValue v,
                       std::string* why) {
    if (!NameFits(name, why)) return false;
    CScriptValue* record = Find(set, name);
    const bool made = !record || record->type != kTypeList;
    // An append to an existing list adds only the new item's weight. When the list has yet to be
    // made, the weight of the name and an empty list comes on top.
    const u64 adding =
        ValueWeight(type, v) + (made ? ObjectVariableWeight(name, kTypeList, {}) : 0);
    if (adding >
        kMaxObjectVariableBytes - std::min(g_objectVariableBytes, kMaxObjectVariableBytes)) {
        if (why) *why = OverBound(name, adding);
        return false;
    }
    Append(set, name, type, v);
    return true;
}

// A variable of another type under this name loses its value and becomes a list holding just the
// new item.
void Append(CObjAttachments*& set, const char* name, u8 type, ScriptListValue v) {
    CScriptValue* record = Find(set, name);
    if (!record || record->type != kTypeList) {
        const CScriptList empty;
        // Set copies the empty list, so the record owns a real list by the time the item is
        // appended below. Set gives null only for a name that does not fit.
        record = Set(set, name, kTypeList, ScriptListValue::Ptr(&empty));
        if (!record) return;
    }
    record->value.l->Append(type, v);
    // The list grew in place: the world's count of what variables hold follows it.
    Reweigh(record);
}

void Remove(CObjAttachments*& set, const char* name) {
    if (!set || !name) return;
    // Walks the links rather than the records, so unlinking the head and unlinking a later record
    // are the same assignment.
    for (CScriptValue** link = &set->vars; *link; link = &(*link)->next) {
        if (std::strcmp((*link)->name, name) != 0) continue;
        CScriptValue* record = *link;
        *link = record->next;
        // The link was moved on before this call because releasing clears the record's next
        // pointer.
        ReleaseScriptValue(record);
        ReleaseSetIfEmpty(set);
        // The walk must end here: the set may just have been deleted, and link could point into
        // it.
        return;
    }
}

bool Has(const CObjAttachments* set, const char* name, u8 type) {
    if (!set || !name) return false;
    for (CScriptValue* v = set->vars; v; v = v->next)
        if (std::strcmp(v->name, name) == 0 && (type == kAnyVarType || v->type == type))
            return true;
    return false;
}

namespace {
const CScriptValue* FindTyped(const CObjAttachments* set, const char* name, u8 type) {
    if (!set || !name) return nullptr;
    for (CScriptValue* v = set->vars; v; v = v->next)
        if (v->type == type && std::strcmp(v->name, name) == 0) return v;
    return nullptr;
}
}  // namespace

// When no variable has both the name and the type, the result is false and out keeps the caller's
// value, so a default may be put there beforehand. The object and location reads do the same.
bool GetInt(const CObjAttachments* set, const char* name, s32& out) {
    const CScriptValue* v = FindTyped(set, name, kTypeInt);
    if (v) out = v->value.i;
    return v != nullptr;
}
bool GetObject(const CObjAttachments* set, const char* name, u32& out) {
    const CScriptValue* v = FindTyped(set, name, kTypeObject);
    if (v) out = static_cast<u32>(v->value.i);
    return v != nullptr;
}
bool GetLocation(const CObjAttachments* set, const char* name, Location& out) {
    const CScriptValue* v = FindTyped(set, name, kTypeLocation);
    if (v) out = *v->value.c;
    return v != nullptr;
}
// Hands out the record's own string, not a copy. It is freed as soon as the variable is replaced
// or removed, so a caller that needs it longer must copy it. The same goes for GetUString and
// GetList.
const CStr* GetString(const CObjAttachments* set, const char* name) {
    const CScriptValue* v = FindTyped(set, name, kTypeString);
    return v ? v->value.s : nullptr;
}
const CUStr* GetUString(const CObjAttachments* set, const char* name) {
    const CScriptValue* v = FindTyped(set, name, kTypeUString);
    return v ? v->value.q : nullptr;
}
const CScriptList* GetList(const CObjAttachments* set, const char* name) {
    const CScriptValue* v = FindTyped(set, name, kTypeList);
    return v ? v->value.l : nullptr;
}

// With the text "quest", a variable "quest_a" of 7 characters matches, while "quest1" of 6 does
// not. Of several matches, the one added last is found.
CScriptValue* FindByPrefix(const CObjAttachments* set, const char* text) {
    if (!set || !text) return nullptr;
    for (CScriptValue* v = set->vars; v; v = v->next)
        if (std::strncmp(v->name, text, 5) == 0 && std::strlen(v->name) > 6) return v;
    return nullptr;
}

bool HasLinkTo(const CObjAttachments* set, const char* name) {
    if (!set || !name) return false;
    for (CScriptValue* v = set->vars; v; v = v->next) {
        if (v->type != kTypeString || std::strncmp(v->name, "link", 4) != 0) continue;
        if (std::strcmp(v->value.s->CText(), name) == 0) return true;
    }
    return false;
}

bool HasAny(const CObjAttachments* set) {
    return set && set->vars;
}

// Appends to out without clearing it. The pointers are the live records, so a caller may remove
// variables while going through the vector but not through the list.
void Collect(const CObjAttachments* set, std::vector<CScriptValue*>& out) {
    if (!set) return;
    for (CScriptValue* v = set->vars; v; v = v->next)
        out.push_back(v);
}

}  // namespace ObjVars

namespace ObjScripts {

// Overwrites nextAttached, so the instance must not be in another set's list at the time. The set
// does not tell the instance about it; Bind records the slot.
void Attach(CObjAttachments*& set, CScriptInstance* instance) {
    if (!set) set = new CObjAttachments();
    instance->nextAttached = set->scripts;
    set->scripts = instance;
}

// An instance that is not in the list changes nothing in it. The set is deleted once both lists
// are empty, so the caller must read the slot again afterwards.
void Unlink(CObjAttachments*& set, CScriptInstance* instance) {
    if (!set) return;
    for (CScriptInstance** link = &set->scripts; *link; link = &(*link)->nextAttached) {
        if (*link != instance) continue;
        *link = instance->nextAttached;
        instance->nextAttached = nullptr;
        break;
    }
    ReleaseSetIfEmpty(set);
}

// Compares class pointers, not names, so two class objects of the same name count as different.
CScriptInstance* FindClass(const CObjAttachments* set, const CScriptClass* cls) {
    if (!set) return nullptr;
    for (CScriptInstance* i = set->scripts; i; i = i->nextAttached)
        if (i->GetClass() == cls) return i;
    return nullptr;
}

CScriptInstance* FindClassNamed(const CObjAttachments* set, const char* className) {
    if (!set || !className) return nullptr;
    const std::string_view name = ClassNameOf(className);
    for (CScriptInstance* i = set->scripts; i; i = i->nextAttached)
        if (SameClassName(i->GetClass()->name, name)) return i;
    return nullptr;
}

bool HasScriptNamed(const CObjAttachments* set, const char* text) {
    if (!set || !text) return false;
    const std::string_view start = ClassNameOf(text);
    // Torn down instances that are still linked are passed over here; FindClass and FindClassNamed
    // do not make that distinction.
    for (CScriptInstance* i = set->scripts; i; i = i->nextAttached)
        if (!i->IsTornDown() && ClassNameStartsWith(i->GetClass()->name, start)) return true;
    return false;
}

// Compares the number of scripts and looks up each class of the other set in this one; the order
// of attachment does not matter. A null set counts as empty, so two null sets match.
bool HasSameScripts(const CObjAttachments* set, const CObjAttachments* other) {
    int mine = 0, theirs = 0;
    for (CScriptInstance* i = set ? set->scripts : nullptr; i; i = i->nextAttached)
        ++mine;
    for (CScriptInstance* i = other ? other->scripts : nullptr; i; i = i->nextAttached) {
        ++theirs;
        if (!FindClass(set, i->GetClass())) return false;
    }
    return mine == theirs;
}

bool HasAny(const CObjAttachments* set) {
    return set && set->scripts;
}

void Collect(const CObjAttachments* set, std::vector<CScriptInstance*>& out) {
    if (!set) return;
    for (CScriptInstance* i = set->scripts; i; i = i->nextAttached)
        out.push_back(i);
}

// Adds to both vectors in step, so an instance and its handler share an index. Neither vector is
// cleared, and the result counts only what this call added. A trigger outside the table gives 0.
int CollectTriggerHandlers(const CObjAttachments* set, int trigger,
                           std::vector<CScriptInstance*>& instances,
                           std::vector<const TriggerHandler*>& handlers) {
    if (!set || trigger < 0 || trigger >= kTriggerCount) return 0;
    int n = 0;
    for (CScriptInstance* i = set->scripts; i; i = i->nextAttached) {
        for (const TriggerHandler* h = i->GetClass()->handlers[static_cast<size_t>(trigger)]; h;
             h = h->next) {
            // The draw is 0 to 1023, so a priority of 250 passes on 0 to 249, about 24 percent.
            // 1000 is tested apart because against the draw it would fail on 1000 to 1023; it also
            // uses up no random number.
            if (h->priority != 1000 && (platform::Rand() & 1023) >= h->priority) continue;
            instances.push_back(i);
            handlers.push_back(h);
            ++n;
        }
    }
    return n;
}

// One body for both overloads below, with Handler deduced as const or not from the vector passed
// in.
template <typename Handler>
void CollectHandlersInto(const CObjAttachments* set, int trigger, std::vector<Handler*>& out) {
    if (!set || trigger < 0 || trigger >= kTriggerCount) return;
    for (CScriptInstance* i = set->scripts; i; i = i->nextAttached)
        for (TriggerHandler* h = i->GetClass()->handlers[static_cast<size_t>(trigger)]; h;
             h = h->next)
            out.push_back(h);
}

void CollectHandlersFor(const CObjAttachments* set, int trigger,
                        std::vector<const TriggerHandler*>& out) {
    CollectHandlersInto(set, trigger, out);
}

void CollectHandlersFor(const CObjAttachments* set, int trigger,
                        std::vector<TriggerHandler*>& out) {
    CollectHandlersInto(set, trigger, out);
}

int CountHandlersFor(const CObjAttachments* set, int trigger) {
    if (!set || trigger < 0 || trigger >= kTriggerCount) return 0;
    int n = 0;
    for (const CScriptInstance* i = set->scripts; i; i = i->nextAttached)
        for (const TriggerHandler* h = i->GetClass()->handlers[static_cast<size_t>(trigger)]; h;
             h = h->next)
            ++n;
    return n;
}

}  // namespace ObjScripts

// Empties the slot before releasing anything, so code that looks the object up meanwhile finds no
// attachments instead of a half released set.
void FreeAttachments(CObjAttachments*& set) {
    if (!set) return;
    CObjAttachments* s = set;
    set = nullptr;
    for (CScriptValue* v = s->vars; v;) {
        // Read first, because ReleaseScriptValue clears the record's next pointer.
        CScriptValue* next = v->next;
        ReleaseScriptValue(v);
        v = next;
    }
    s->vars = nullptr;
    // Each instance leaves the set as it is released; detach them from this set first so
    // that none of them frees it under us.
    std::vector<CScriptInstance*> instances;
    // The instances are copied out since their nextAttached links are cleared one by one below,
    // and the set is gone by then.
    for (CScriptInstance* i = s->scripts; i; i = i->nextAttached)
        instances.push_back(i);
    s->scripts = nullptr;
    delete s;
    for (CScriptInstance* i : instances) {
        i->nextAttached = nullptr;
        // Comes before the release so that a TearDown that follows finds no set: it then neither
        // unlinks nor renews the range listeners of an object that is going away.
        i->ForgetSet();
        GetScriptManager().ReleaseInstance(i);
    }
}
