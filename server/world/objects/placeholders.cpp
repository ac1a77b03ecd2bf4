/*
 * Switches an object between its real form and a placeholder, and creates real items from
 * placeholders. The placeholder carries what is needed to go back in its own variables:
 * `_objectType` holds the real type and `_scripts` the class names joined with '+'. String
 * variables named "link..." are kept under "_link..." meanwhile. TogglePlaceholder converts the
 * object itself in either direction, while CreateFromPlaceholder leaves the placeholder standing
 * and builds a separate item from the same variables.
 */
#include "server/world/objects/placeholders.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/cstr.h"
#include "script/language/script_value.h"
#include "script/language/script_class.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_instance.h"
#include "script/runtime/script_manager.h"
#include "script/runtime/triggers.h"
#include "server/world/items/item.h"
#include "server/world/objects/object_manager.h"

namespace {

bool StartsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Null stands for a missing value, another type or an empty string pointer, so callers need one
// test.
const char* StringOf(const CScriptValue* v) {
    return v && v->type == kTypeString && v->value.s ? v->value.s->CText() : nullptr;
}

void SetText(CItem& object, const char* name, const char* text) {
    CStr value;
    value.Assign(text);
    SetObjectVariable(&object, name, kTypeString, ScriptListValue::Ptr(&value));
}

// The class names of the attached scripts, oldest first: attaching them in this order
// gives back the order they had.
std::vector<std::string> ScriptNamesOldestFirst(const CItem& object) {
    std::vector<CScriptInstance*> scripts;
    ObjScripts::Collect(object.ScriptAttachments(), scripts);
    // Names are copied out, because TogglePlaceholder detaches these scripts while it walks the
    // list.
    std::vector<std::string> names;
    for (auto it = scripts.rbegin(); it != scripts.rend(); ++it) {
        if ((*it)->GetClass()) names.push_back((*it)->GetClass()->name);
    }
    return names;
}

// "a+b" attaches a and then b. Without a further '+' the end is clamped to the text length, which
// makes that piece the last. Empty pieces are skipped, so an empty text attaches nothing.
void AttachJoined(CItem& object, const char* joined) {
    std::string all = joined ? joined : "";
    size_t start = 0;
    while (start <= all.size()) {
        const size_t end = std::min(all.find('+', start), all.size());
        const std::string piece = all.substr(start, end - start);
        if (!piece.empty()) AttachScript(&object, piece.c_str(), 1);
        start = end + 1;
    }
}

// "link..." becomes "_link..." and "_link..." becomes "link...", string variables only.
void SwitchLinkNames(CItem& object) {
    std::vector<CScriptValue*> vars;
    ObjVars::Collect(object.ScriptAttachments(), vars);
    struct Rename {
        std::string from, to, text;
    };
    // The renames are gathered with copies of their texts before any variable is changed, since
    // removing one could invalidate the collected pointers. It also keeps a freshly renamed
    // variable from being switched back in the same call.
    std::vector<Rename> renames;
    for (const CScriptValue* v : vars) {
        const char* text = StringOf(v);
        if (!text || !v->name) continue;
        if (StartsWith(v->name, "link")) {
            renames.push_back({v->name, std::string("_") + v->name, text});
        } else if (StartsWith(v->name, "_link")) {
            renames.push_back({v->name, v->name + 1, text});
        }
    }
    for (const Rename& r : renames) {
        RemoveObjectVariable(&object, r.from.c_str());
        // The name is interned because r.to disappears with the list at the end of this function.
        SetText(object, GetScriptManager().InternString(r.to), r.text.c_str());
    }
}

bool HasAttachments(const CItem& object) {
    return ObjVars::HasAny(object.ScriptAttachments()) ||
           ObjScripts::HasAny(object.ScriptAttachments());
}

}  // namespace

// Compares names exactly and answers the object's own variable, not a copy, so the pointer must
// not be used after that variable is removed.
CScriptValue* FindObjVar(CItem& object, const char* name) {
    if (!name || !ObjVars::Has(object.ScriptAttachments(), name, kAnyVarType)) return nullptr;
    std::vector<CScriptValue*> vars;
    ObjVars::Collect(object.ScriptAttachments(), vars);
    for (CScriptValue* v : vars) {
        if (v->name && std::strcmp(v->name, name) == 0) return v;
    }
    return nullptr;
}

void DetachScriptByName(CItem& object, const char* className) {
    DetachScript(&object, className);
}

void TogglePlaceholder(CItem& object) {
    // An object inside a container or worn keeps its place; one lying in the world is taken
    // out and put back so that its viewers see the new form.
    const bool lying = !object.IsDetached() && !object.GetContainer();
    // Location and serial are noted before the object leaves the world; both are needed to put it
    // back.
    const Location at = object.GetLocation();
    const u32 serial = object.GetSerial();
    if (lying) object.RemoveFromWorld();
    if (object.GetType() == kPlaceholderGraphic) {
        const CScriptValue* type = FindObjVar(object, "_objectType");
        // Without an integer `_objectType` the real form is unknown, so the object stays a
        // placeholder.
        if (type && type->type == kTypeInt) {
            // The type must be read before the variable is removed, as `type` points into it.
            object.SetType(type->value.i);
            RemoveObjectVariable(&object, "_objectType");
            DetachScript(&object, kPlaceholderClass);
            if (const CStr* scripts = ObjVars::GetString(object.ScriptAttachments(), "_scripts")) {
                // Copied first, because attaching scripts may run handlers that change the
                // variable behind `scripts`.
                const std::string joined = scripts->CText();
                AttachJoined(object, joined.c_str());
            }
            RemoveObjectVariable(&object, "_scripts");
            if (HasAttachments(object)) SwitchLinkNames(object);
        }
    } else {
        RemoveObjectVariable(&object, "_objectType");
        // Saves the real type before SetType overwrites it.
        SetObjectVariable(&object, "_objectType", kTypeInt, ScriptListValue::Int(object.GetType()));
        object.SetType(kPlaceholderGraphic);
        RemoveObjectVariable(&object, "_scripts");
        if (HasAttachments(object)) {
            SwitchLinkNames(object);
            std::string joined;
            for (const std::string& name : ScriptNamesOldestFirst(object)) {
                DetachScript(&object, name.c_str());
                // Scripts a and b, oldest first, are saved as "a+b", the order in which
                // AttachJoined restores them.
                joined += (joined.empty() ? "" : "+") + name;
            }
            if (!joined.empty()) SetText(object, "_scripts", joined.c_str());
        }
        // Attached after the list is saved, so the placeholder's own class does not end up in
        // `_scripts`.
        AttachScript(&object, kPlaceholderClass, 1);
    }
    // A creation handler of an attached script may have deleted the object.
    if (lying && g_objectManager.FindBySerial(serial) == &object) object.PlaceInWorld(at);
}

// Answers the new item's serial, or 0 if the placeholder has no integer `_objectType` or the item
// cannot be created.
u32 CreateFromPlaceholder(CItem& placeholder) {
    s32 type = 0;
    if (!ObjVars::GetInt(placeholder.ScriptAttachments(), "_objectType", type)) return 0;
    CItem* item = g_objectManager.CreateItem(type);
    if (!item) return 0;
    const Location at = placeholder.GetLocation();
    item->SetType(type);
    item->SetHome(at);
    item->AddTypeResources(at, 1);
    item->SetHue(placeholder.GetHue());
    if (const CStr* scripts = ObjVars::GetString(placeholder.ScriptAttachments(), "_scripts")) {
        const std::string joined = scripts->CText();
        AttachJoined(*item, joined.c_str());
    }
    if (HasAttachments(placeholder)) {
        std::vector<CScriptValue*> vars;
        ObjVars::Collect(placeholder.ScriptAttachments(), vars);
        for (const CScriptValue* v : vars) {
            if (!v->name) continue;
            const bool text = v->type == kTypeString;
            const char* name = v->name;
            // String variables named "link..." stay behind, while "_linkdoor" is copied as
            // "linkdoor". Other names starting with '_', such as `_objectType` and `_scripts`, are
            // the placeholder's own bookkeeping and are not copied.
            if (text && StartsWith(name, "link")) continue;
            if (text && StartsWith(name, "_link")) {
                name = GetScriptManager().InternString(name + 1);
            } else if (name[0] == '_') {
                continue;
            }
            SetObjectVariable(item, name, v->type, ValueOfPayload(v->type, v->value));
        }
    }
    // Read before the item is placed and its type script attached, so the return value does not
    // depend on the item surviving those steps.
    const u32 serial = item->GetSerial();
    SetObjectVariable(&placeholder, "_objectId", kTypeObject, ScriptListValue::Int(static_cast<s32>(serial)));
    item->PlaceInWorld(at);
    AttachTypeScript(item);
    return serial;
}
