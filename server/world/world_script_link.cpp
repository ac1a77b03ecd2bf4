/*
 * Joins the script runtime and the world's objects in both directions. WorldObjectLink answers
 * what the runtime asks about an object, while ScriptTriggerServices takes the triggers the world
 * raises, turns their arguments into handler parameters with ScriptArgsOf and passes them on to
 * sendTrigger. Neither class has fields: attachments and callbacks live in the items.
 * SendTriggerInRange takes arguments already converted and offers them to the objects near a place
 * until one answers 0.
 */
#include "server/world/world_script_link.h"

#include <cstdlib>
#include <vector>

#include "script/language/script_class.h"
#include "script/language/trigger_table.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_thread.h"
#include "script/runtime/script_world_link.h"
#include "script/runtime/trigger_services.h"
#include "script/runtime/triggers.h"
#include "script/runtime/type_script_bits.h"
#include "server/world/items/item.h"
#include "server/world/map/sector_grid.h"
#include "server/world/map/tile_data.h"
#include "server/world/objects/object_manager.h"
#include "server/world/time/timed_callbacks.h"

namespace {

// Null and objects that are not items both come out as null, so the callers below need one test
// for both.
CItem* ItemOf(CBaseObject* object) {
    return object ? object->AsItem() : nullptr;
}

class WorldObjectLink : public ScriptObjectServices {
public:
    // Answers the address of the item's own attachment pointer, so the runtime can change it in
    // place; null when there is no item.
    CObjAttachments** AttachmentsOf(CBaseObject* object) override {
        CItem* item = ItemOf(object);
        return item ? &item->ScriptAttachments() : nullptr;
    }
    TimedCallback** CallbacksOf(CBaseObject* object) override {
        CItem* item = ItemOf(object);
        return item ? &item->TimedCallbacks() : nullptr;
    }
    u32 SerialOf(CBaseObject* object) override {
        CItem* item = ItemOf(object);
        return item ? item->GetSerial() : 0;
    }
    int TypeOf(CBaseObject* object) override { return object ? object->GetType() : 0; }
    bool HasTypeScript(int type) override {
        // The range is checked before the cast, which would turn a negative type into a huge
        // index.
        return type >= 0 && type < static_cast<int>(TypeScriptBits().size()) &&
               TypeScriptBits().test(static_cast<size_t>(type));
    }
    bool IsPlayer(CBaseObject* object) override {
        CItem* item = ItemOf(object);
        return item && item->IsPlayer();
    }
    void DeleteObject(CBaseObject* object) override {
        if (object) object->DeleteSelf();
    }
    // No object counts as detached.
    bool IsDetached(CBaseObject* object) override { return !object || object->IsDetached(); }
    CBaseObject* FindBySerial(u32 serial) override { return g_objectManager.FindBySerial(serial); }
    void RenewRangeListeners(CBaseObject* object) override {
        CItem* item = ItemOf(object);
        if (!item) return;
        // The old listeners go first, so the new ones replace them instead of joining them.
        RemoveRangeListeners(item);
        AddRangeListeners(item);
    }
    bool SortKeyOf(u32 serial, int& key) override {
        const CItem* object = g_objectManager.FindBySerial(serial);
        if (!object) return false;
        // The misc word: the low 16 bits of the value of the graphic's tile record.
        key = static_cast<int>(GetTileData().Static(object->GetType()).value & 0xFFFF);
        return true;
    }
};

}  // namespace

ScriptTriggerArgs ScriptArgsOf(int trigger, const TriggerArgs& in) {
    ScriptTriggerArgs out;
    if (in.text) out.select = in.text;
    out.key = in.value;
    // An unknown trigger has no parameter table; it keeps the text and value set above and gets no
    // parameters.
    if (trigger < 0 || trigger >= kTriggerCount) return out;
    const TriggerInfo& info = GetTriggerInfo(trigger);
    const bool answersTarget = trigger == kTriggerTargetObj || trigger == kTriggerOorTargetObj;
    // Each kind of parameter is counted apart, so the order in which kinds mix does not matter.
    // For two object parameters with serial 5, an other of 9 gives 5 and 9; with no other, a
    // target answer gives 5 and none, and the remaining triggers give 5 and 5.
    int objects = 0;
    int nextInt = 0;
    int nextList = 0;
    for (int k = 0; k < info.paramCount; ++k) {
        switch (info.params[k].type) {
            case 'o':
                // The second object parameter takes the second object when there is one. A
                // target answer's is the target even when that is none (a cancelled cursor, a
                // target out of reach), which must not read as the user picking itself.
                out.params.push_back(TriggerValue::Obj(
                    objects++ == 1 && (in.other || answersTarget) ? in.other : in.serial));
                break;
            case 's':
                // The argument text wins over the trigger's own text when both are there.
                out.params.push_back(TriggerValue::Str(in.argText ? in.argText : in.text));
                break;
            case 'c':
                out.params.push_back(TriggerValue::Loc(in.a));
                break;
            case 'l':
                out.params.push_back(
                    TriggerValue::List(nextList < in.listCount ? in.lists[nextList] : nullptr));
                ++nextList;
                break;
            default:
                // Integers that run out are replaced by the trigger's value: ints {4} with value 7
                // fill two parameters as 4 and 7.
                out.params.push_back(
                    TriggerValue::Int(nextInt < in.intCount ? in.ints[nextInt] : in.value));
                ++nextInt;
                break;
        }
    }
    return out;
}

namespace {

class ScriptTriggerServices : public TriggerServices {
public:
    int SendTrigger(CItem* object, int trigger, const TriggerArgs& args) override {
        if (!object) return 1;
        // For the range triggers `a` is where the mover was, `b` where it is now and `value` the
        // range, whose edge counts as inside. With range 3, a step from distance 4 to 3 enters and
        // one from 3 to 4 leaves; a move that crosses no edge answers 1 and runs no handler.
        if (trigger == kTriggerEnterRange || trigger == kTriggerLeaveRange) {
            // Enter: the mover was farther than the range and is now within it; leave: the
            // other way round.
            const Location here = object->GetWorldLocation();
            const bool wasIn = (here - args.a).ChebyshevLength() <= args.value;
            const bool isIn = (here - args.b).ChebyshevLength() <= args.value;
            if (trigger == kTriggerEnterRange ? (wasIn || !isIn) : (!wasIn || isIn)) return 1;
        }
        return sendTrigger(object, trigger, ScriptArgsOf(trigger, args));
    }
    bool HasAttachedScript(const CItem* object) override {
        return object && ObjScripts::HasAny(object->ScriptAttachments());
    }
    void GetHandlerRanges(const CItem* object, int trigger, std::vector<int>& out) override {
        if (!object) return;
        std::vector<const TriggerHandler*> handlers;
        // The ranges are appended to what `out` already holds, one per handler, with repeats kept.
        ObjScripts::CollectHandlersFor(object->ScriptAttachments(), trigger, handlers);
        for (const TriggerHandler* h : handlers)
            out.push_back(h->intArg);
    }
    bool TakeIntReturn(s32& value) override {
        TriggerReturnSlot& slot = GlobalTriggerReturn();
        if (!slot.set) return false;
        // Taking the value clears the flag, so each return is handed out once; with none set,
        // `value` is untouched.
        slot.set = false;
        value = slot.value;
        return true;
    }
    // The object is being destroyed: its threads stop, its variables and scripts are
    // released and its timed callbacks freed.
    void FreeAttachments(CItem* object) override {
        if (!object) return;
        // Threads stop before the attachments go, so none is left to run on released variables.
        StopObjectScriptThreads(object);
        ::FreeAttachments(object->ScriptAttachments());
        ClearCallbacks(object->TimedCallbacks());
    }
};

}  // namespace

ScriptObjectServices& WorldScriptObjectServices() {
    // Built on the first call and kept until the program ends, so the reference stays good while
    // installed.
    static WorldObjectLink link;
    return link;
}

TriggerServices& WorldScriptTriggerServices() {
    static ScriptTriggerServices triggers;
    return triggers;
}

// Returns 0 as soon as one object's handler answers 0, leaving the other objects and cells
// unasked; otherwise 1.
int SendTriggerInRange(const Location& at, int range, int trigger, const ScriptTriggerArgs& args) {
    std::vector<int> cells(1024);
    g_sectorGrid.CellsInRange(at, range, cells.data(), static_cast<int>(cells.size()));
    // The list of cells is ended by -1, and the loop has no other stop.
    for (int i = 0; cells[static_cast<size_t>(i)] != -1; ++i) {
        const SectorCell* cell = g_sectorGrid.GetCell(cells[static_cast<size_t>(i)]);
        if (!cell) continue;
        // Serials first: a handler may delete or move any of these objects.
        std::vector<u32> serials;
        // The distance must be less than the range: range 3 reaches distances 0 to 2, and range 0
        // reaches nothing.
        for (CItem* o = cell->objects; o; o = o->GetNextSibling())
            if ((o->GetWorldLocation() - at).ChebyshevLength() < range)
                serials.push_back(o->GetSerial());
        for (u32 serial : serials) {
            // An object deleted by an earlier handler is no longer found and is passed over; one
            // that was moved still gets the trigger, as the distance is not measured again.
            CItem* o = g_objectManager.FindBySerial(serial);
            if (o && sendTrigger(o, trigger, args) == 0) return 0;
        }
    }
    return 1;
}
