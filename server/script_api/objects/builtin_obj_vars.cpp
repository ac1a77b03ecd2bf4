// The object variable builtins: scripts read and write the named, typed variables that hang
// on world objects. An object resolves (a detached one is neither read nor written) except
// for getObjListVar, which reads any object the serial names; a missing variable, or one of
// another type, gives the default of the wanted type. Setting a name replaces the variable of
// that name whatever its type.
#include <algorithm>
#include <string>
#include <vector>

#include "core/location.h"
#include "core/log_sink.h"
#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "server/script_api/object_validators.h"
#include "server/script_api/script_caller.h"
#include "server/script_api/world_builtins.h"
#include "server/world/items/item.h"
#include "server/world/objects/object_manager.h"

namespace {

// The attachment set of the object a read names, or null when the serial names no usable
// object (the validator's diagnostic is discarded).
const CObjAttachments* VariablesOf(BuiltinCall& c, int arg) {
    CItem* object = ResolveObject(static_cast<u32>(c.Int(arg)), "getObjVar");
    return object ? object->ScriptAttachments() : nullptr;
}

// getObjVar (object, name) -> int: the int variable, else 0.
void GetObjVarInt(BuiltinCall& c) {
    s32 value = 0;
    ObjVars::GetInt(VariablesOf(c, 0), c.Str(1).CText(), value);
    c.SetInt(value);
}

// getObjVar (object, name) -> string: the string variable, else the empty string.
void GetObjVarString(BuiltinCall& c) {
    if (const CStr* value = ObjVars::GetString(VariablesOf(c, 0), c.Str(1).CText()))
        c.ResultString() = *value;
}

// getObjVar (object, name) -> location: the location variable, else (-1, -1, 0).
void GetObjVarLocation(BuiltinCall& c) {
    Location value(-1, -1, 0);
    ObjVars::GetLocation(VariablesOf(c, 0), c.Str(1).CText(), value);
    c.SetLocation(value);
}

// getObjVar (object, name) -> object: the serial the object variable holds, else 0.
void GetObjVarObject(BuiltinCall& c) {
    u32 value = 0;
    ObjVars::GetObject(VariablesOf(c, 0), c.Str(1).CText(), value);
    c.SetInt(static_cast<s32>(value));
}

CItem* Usable(BuiltinCall& c, int arg, const char* who) {
    return ResolveObject(static_cast<u32>(c.Int(arg)), who);
}

// hasObjVar (object, name) -> 1 when a variable of that name exists, of any type.
void HasObjVar(BuiltinCall& c) {
    CItem* object = Usable(c, 0, "hasObjVar");
    c.SetInt(object && ObjVars::Find(object->ScriptAttachments(), c.Str(1).CText()) ? 1 : 0);
}

// hasObjListVar (object, name) -> 1 when a list variable of that name exists.
void HasObjListVar(BuiltinCall& c) {
    CItem* object = Usable(c, 0, "hasObjListVar");
    c.SetInt(object && ObjVars::Has(object->ScriptAttachments(), c.Str(1).CText(), kTypeList) ? 1
                                                                                              : 0);
}

// getObjListVar (&list, object, name): the list gets a copy of the list variable's items; a
// missing variable (or object) ends the thread after the list was cleared.
void GetObjListVar(BuiltinCall& c) {
    CScriptList& out = c.List(0);
    out.Clear();
    const u32 serial = static_cast<u32>(c.Int(1));
    CItem* object = serial ? g_objectManager.FindBySerial(serial) : nullptr;
    const CScriptList* list =
        object ? ObjVars::GetList(object->ScriptAttachments(), c.Str(2).CText()) : nullptr;
    if (!list) {
        // A name longer than any variable's is named by its start and its length.
        const CStr& name = c.Str(2);
        const size_t shown = std::min<size_t>(static_cast<size_t>(name.GetLength()),
                                              kMaxObjectVariableNameBytes);
        std::string missing = " has no list variable '" + std::string(name.CText(), shown) + "'";
        if (shown < static_cast<size_t>(name.GetLength()))
            missing += " (" + std::to_string(name.GetLength()) + " bytes)";
        c.host.Stop(std::string("getObjListVar: object ") + std::to_string(serial) +
                    (object ? missing : " does not exist"));
        return;
    }
    out.AppendCopyOf(*list);
}

// A variable that could not be kept: an empty name (no save could hold it) is refused with a
// line in the log and the thread goes on; a value past the world's bound stops the thread as
// every value past a script limit does.
void Refused(BuiltinCall& c, const char* builtin, const char* name, const std::string& why) {
    const std::string line = std::string(builtin) + ": " + why;
    if (name && *name) {
        c.host.Stop(line);
        return;
    }
    GetLogSink().LogRepeating(builtin, 0, 0, 0, "", "script", "error",
                              (line + "; nothing is set").c_str());
}

// setObjVar (object, name, value): stored with the value's own type.
void SetObjVar(BuiltinCall& c) {
    CItem* object = Usable(c, 0, "setObjVar");
    if (!object) return;
    std::string why;
    const char* name = c.Str(1).CText();
    if (!ObjVars::SetWithinBound(object->ScriptAttachments(), name, TypeOfArg(c.Arg(2)),
                                 ValueOfArg(c.Arg(2)), &why))
        Refused(c, "setObjVar", name, why);
}

void RemoveObjVar(BuiltinCall& c) {
    if (CItem* object = Usable(c, 0, "removeObjVar"))
        ObjVars::Remove(object->ScriptAttachments(), c.Str(1).CText());
}

// The source's variables copied (each replacing the destination's of its name); both objects
// usable and different, else nothing. A null name copies them all.
void CopyVariables(BuiltinCall& c, const char* name) {
    CItem* to = ResolveObject(static_cast<u32>(c.Int(0)), "copyobjvar (dest)");
    CItem* from = ResolveObject(static_cast<u32>(c.Int(1)), "copyobjvar (source)");
    if (!to || !from || to == from) return;
    std::vector<CScriptValue*> vars;
    if (name) {
        if (CScriptValue* v = ObjVars::Find(from->ScriptAttachments(), name)) vars.push_back(v);
    } else {
        ObjVars::Collect(from->ScriptAttachments(), vars);
    }
    std::string why;
    for (CScriptValue* v : vars) {
        if (!ObjVars::SetWithinBound(to->ScriptAttachments(), v->name, v->type,
                                     ValueOfPayload(v->type, v->value), &why)) {
            Refused(c, "copyObjVar", v->name, why);
            return;
        }
    }
}

void CopyObjVar(BuiltinCall& c) {
    CopyVariables(c, c.Str(2).CText());
}

void CopyAllObjVars(BuiltinCall& c) {
    CopyVariables(c, nullptr);
}

// addToObjVarListSet (object, name, value) -> 1 when the value was added (the list made when
// missing), 0 when an equal item was there already or the object is unusable.
void AddToObjVarListSet(BuiltinCall& c) {
    CItem* object = Usable(c, 0, "addToObjVarListSet");
    if (!object) {
        c.SetInt(0);
        return;
    }
    CObjAttachments*& set = object->ScriptAttachments();
    const char* name = c.Str(1).CText();
    const u8 type = TypeOfArg(c.Arg(2));
    const ScriptListValue value = ValueOfArg(c.Arg(2));
    const CScriptList* list = ObjVars::GetList(set, name);
    if (list && list->Contains(type, value)) {
        c.SetInt(0);
        return;
    }
    std::string why;
    if (!ObjVars::AppendWithinBound(set, name, type, value, &why)) {
        Refused(c, "addToObjVarListSet", name, why);
        c.SetInt(0);
        return;
    }
    c.SetInt(1);
}

void IsInObjVarListSet(BuiltinCall& c) {
    CItem* object = Usable(c, 0, "isInObjVarListSet");
    const CScriptList* list =
        object ? ObjVars::GetList(object->ScriptAttachments(), c.Str(1).CText()) : nullptr;
    c.SetInt(list && list->Contains(TypeOfArg(c.Arg(2)), ValueOfArg(c.Arg(2))) ? 1 : 0);
}

constexpr BuiltinBinding kBindings[] = {
    {"hasObjVar", "ios", HasObjVar},
    {"hasObjListVar", "ios", HasObjListVar},
    {"getObjListVar", "vlos", GetObjListVar},
    {"setObjVar", "vosu", SetObjVar},
    {"removeObjVar", "vos", RemoveObjVar},
    {"copyObjVar", "voos", CopyObjVar},
    {"copyAllObjVars", "voo", CopyAllObjVars},
    {"addToObjVarListSet", "iosu", AddToObjVarListSet},
    {"isInObjVarListSet", "iosu", IsInObjVarListSet},
    {"getObjVar", "ios", GetObjVarInt},
    {"getObjVar", "sos", GetObjVarString},
    {"getObjVar", "cos", GetObjVarLocation},
    {"getObjVar", "oos", GetObjVarObject},
    {"getobjvar_int", "ios", GetObjVarInt},
    {"getobjvar_str", "sos", GetObjVarString},
    {"getobjvar_loc", "cos", GetObjVarLocation},
    {"getobjvar_obj", "oos", GetObjVarObject},
};

}  // namespace

std::span<const BuiltinBinding> ObjVarBuiltins() {
    return kBindings;
}
