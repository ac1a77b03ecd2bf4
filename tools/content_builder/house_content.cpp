/*
 * Sets up a demo house: it places the multi, finds its door, and puts a key to that door into a
 * newly made chest. The door's serial ties the pieces together, being stored both on the house's
 * master item and in the key's list. Each step needs the one before it, and the first failure
 * returns null with a message.
 */
#include "tools/content_builder/house_content.h"

#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_list.h"
#include "server/world/items/item.h"
#include "server/world/multis/multi_instance.h"
#include "server/world/multis/multi_table.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/template_creation.h"
#include "tools/content_builder/tile_set.h"

namespace {

bool Fail(std::string* error, const std::string& message) {
    // Callers may pass a null error when they do not want the text.
    if (error) *error = message;
    return false;
}

// Gives the first door in component order, skipping serials that no longer resolve to an item;
// null when there is none.
CItem* FindDoor(const CMultiInstance& multi) {
    for (u32 serial : multi.Components()) {
        CItem* part = g_objectManager.FindBySerial(serial);
        if (part && part->GetType() == demo_tiles::kDoor) return part;
    }
    return nullptr;
}

}  // namespace

CItem* BuildDemoHouse(int type, const Location& at, std::string* error) {
    int code = 0;
    CItem* master = g_multiTable.MakeInstanceChecked(type, at, 1, 0, code);
    if (!master) {
        Fail(error, "house " + std::to_string(type) + " cannot stand there (code " +
                        std::to_string(code) + ")");
        return nullptr;
    }
    CItem* door = FindDoor(*master->GetMultiInstance());
    if (!door) {
        Fail(error, "house " + std::to_string(type) + " has no door");
        return nullptr;
    }
    // One value serves both the house and the key, so the two name the same door.
    const ScriptListValue doorValue = ScriptListValue::Int(static_cast<s32>(door->GetSerial()));
    ObjVars::Set(master->ScriptAttachments(), "myhousedoor", kTypeObject, doorValue);

    CItem* chest = CreateTemplateObject(kHouseChestTemplate, at + kHouseChestOffset, 0, 1, nullptr);
    CItem* key = g_objectManager.CreateItem(demo_tiles::kHouseKey);
    // The template's result must also be a container, because the key goes inside it.
    if (!chest || !chest->IsContainer() || !key) {
        Fail(error, "the chest of house " + std::to_string(type) + " was not made");
        return nullptr;
    }
    // The key takes a list even for a single door.
    CScriptList unlocks;
    unlocks.Append(kTypeObject, doorValue);
    ObjVars::Set(key->ScriptAttachments(), "whatIUnlock", kTypeList, ScriptListValue::Ptr(&unlocks));
    if (!key->AddToContainer(chest, Location(-1, -1, 0))) {
        Fail(error, "the key of house " + std::to_string(type) + " does not go into its chest");
        return nullptr;
    }
    return master;
}
