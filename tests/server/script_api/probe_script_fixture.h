#pragma once
// One compiled class run over a table of inputs: each run is a new probe item carrying the
// class, its inputs set as the item's object variables, its use handler run; what the script
// left in the item's variables is read back.
#include <initializer_list>
#include <utility>
#include <vector>

#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_list.h"
#include "tests/server/script_api/builtin_script_fixture.h"

class ProbeScriptTest : public BuiltinScriptTest {
protected:
    using Objects = std::initializer_list<std::pair<const char*, const CItem*>>;
    using Ints = std::initializer_list<std::pair<const char*, s32>>;

    // The probe at (30, 30) with the class, after its use handler ran (its answer checked).
    CItem* Probe(const char* cls, Objects objects, Ints ints = {}) {
        CItem* probe = Scripted(cls, 30, 30);
        for (const auto& [name, object] : objects)
            SetObjectVar(probe, name, object);
        for (const auto& [name, value] : ints)
            SetIntVar(probe, name, value);
        EXPECT_EQ(Use(probe), 1) << cls;
        return probe;
    }
    // An object variable: the object's serial, 0 for none.
    static void SetObjectVar(CItem* item, const char* name, const CItem* object) {
        ObjVars::Set(item->ScriptAttachments(), name, kTypeObject,
                     ScriptListValue::Int(static_cast<s32>(object ? object->GetSerial() : 0)));
    }
    static void SetIntVar(CItem* item, const char* name, s32 value) {
        ObjVars::Set(item->ScriptAttachments(), name, kTypeInt, ScriptListValue::Int(value));
    }
    // The object variable's serial, 12345 when there is none.
    static u32 VarObject(CItem* item, const char* name) {
        u32 serial = 12345;
        ObjVars::GetObject(item->ScriptAttachments(), name, serial);
        return serial;
    }
    // The serials (or ints) of a list variable, in order.
    static std::vector<u32> VarSerials(CItem* item, const char* name) {
        std::vector<u32> out;
        if (const CScriptList* l = ObjVars::GetList(item->ScriptAttachments(), name)) {
            for (const CScriptListNode* n = l->Head(); n; n = l->Next(n))
                out.push_back(static_cast<u32>(n->value.i));
        }
        return out;
    }
};
