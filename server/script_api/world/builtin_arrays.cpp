// Script array builtins: the numbered tables of script_arrays.h made, filled, read and
// deleted from scripts, and the compile flag. A cell outside the array, of a column of
// another type, or of an array not made does nothing and reads the zero of its type.
#include "script/language/script_value.h"
#include "script/runtime/script_list.h"
#include "server/script_api/world/script_arrays.h"
#include "server/script_api/world_builtins.h"

namespace {

const ScriptArray* Initialised(BuiltinCall& c) {
    return ScriptArrays().FindInitialised(c.Int(0));
}
ScriptArray* Writable(BuiltinCall& c) {
    ScriptArray* array = ScriptArrays().Find(c.Int(0));
    return array && array->IsInitialised() ? array : nullptr;
}

// (number, width, height, type list): the list's type tags name the columns' types.
void InitArray(BuiltinCall& c) {
    ScriptArrays().FindOrCreate(c.Int(0)).Init(c.Int(1), c.Int(2),
                                               ScriptArray::TypesOfList(c.List(3)));
}
// (number, width, height, file name of the scripts directory)
void InitArrayFromFile(BuiltinCall& c) {
    LoadScriptArrayFile(ScriptArrays(), c.Int(0), c.Int(1), c.Int(2), c.Str(3).CText(), nullptr);
}
void IsArrayInit(BuiltinCall& c) {
    c.SetInt(Initialised(c) ? 1 : 0);
}
void DeleteArray(BuiltinCall& c) {
    ScriptArrays().Remove(c.Int(0));
}

// (number, column, row, value)
void SetArrayIntElem(BuiltinCall& c) {
    if (ScriptArray* a = Writable(c)) a->SetInt(c.Int(1), c.Int(2), c.Int(3));
}
void SetArrayStrElem(BuiltinCall& c) {
    if (ScriptArray* a = Writable(c)) a->SetString(c.Int(1), c.Int(2), c.Str(3));
}
void SetArrayUStrElem(BuiltinCall& c) {
    if (ScriptArray* a = Writable(c)) a->SetUString(c.Int(1), c.Int(2), c.UStr(3));
}
// (number, column, row, list): the items into the row's cells from the column on, one column
// each; an item that does not fit its column is passed over, one of another type than int,
// string and ustring ends the filling.
void SetArrayElems(BuiltinCall& c) {
    ScriptArray* a = Writable(c);
    if (!a) return;
    int column = c.Int(1);
    const int row = c.Int(2);
    const CScriptList& items = c.List(3);
    for (const CScriptListNode* n = items.Head(); n; n = items.Next(n), ++column) {
        if (n->tag == kTypeInt) {
            a->SetInt(column, row, n->value.i);
        } else if (n->tag == kTypeString) {
            a->SetString(column, row, n->value.s ? *n->value.s : CStr(""));
        } else if (n->tag == kTypeUString) {
            a->SetUString(column, row, n->value.q ? *n->value.q : CUStr());
        } else {
            return;
        }
        if (column == INT32_MAX) return;
    }
}

void GetArrayIntElem(BuiltinCall& c) {
    const ScriptArray* a = Initialised(c);
    c.SetInt(a ? a->GetInt(c.Int(1), c.Int(2)) : 0);
}
void GetArrayStrElem(BuiltinCall& c) {
    const ScriptArray* a = Initialised(c);
    const CStr* text = a ? a->GetString(c.Int(1), c.Int(2)) : nullptr;
    if (text) c.ResultString() = *text;
}
void GetArrayUStrElem(BuiltinCall& c) {
    const ScriptArray* a = Initialised(c);
    const CUStr* text = a ? a->GetUString(c.Int(1), c.Int(2)) : nullptr;
    if (text) c.ResultUString() = *text;
}
void GetArrayWidth(BuiltinCall& c) {
    const ScriptArray* a = Initialised(c);
    c.SetInt(a ? a->Width() : 0);
}
void GetArrayHeight(BuiltinCall& c) {
    const ScriptArray* a = Initialised(c);
    c.SetInt(a ? a->Height() : 0);
}
void GetCompileFlag(BuiltinCall& c) {
    c.SetInt(c.Int(0) == 1 ? 1 : 0);
}

constexpr BuiltinBinding kBindings[] = {
    {"initArray", "viiil", InitArray},
    {"initArrayFromFile", "viiis", InitArrayFromFile},
    {"isArrayInit", "ii", IsArrayInit},
    {"deleteArray", "vi", DeleteArray},
    {"setArrayIntElem", "viiii", SetArrayIntElem},
    {"setArrayStrElem", "viiis", SetArrayStrElem},
    {"setArrayUStrElem", "viiiq", SetArrayUStrElem},
    {"setArrayElems", "viiil", SetArrayElems},
    {"getArrayIntElem", "iiii", GetArrayIntElem},
    {"getArrayStrElem", "siii", GetArrayStrElem},
    {"getArrayUStrElem", "qiii", GetArrayUStrElem},
    {"getArrayWidth", "ii", GetArrayWidth},
    {"getArrayHeight", "ii", GetArrayHeight},
    {"getCompileFlag", "ii", GetCompileFlag},
};

}  // namespace

std::span<const BuiltinBinding> ArrayBuiltins() {
    return kBindings;
}
