// The script message builtins: named messages to one object, to the objects on a tile or in
// a square (through the broadcast, server/world/script_message_broadcast.h) and to the
// objects within a range. Each needs a running script: its object is the sender.
#include <string>
#include <vector>

#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_list.h"
#include "script/runtime/script_thread.h"
#include "script/runtime/triggers.h"
#include "server/script_api/script_caller.h"
#include "server/script_api/world_builtins.h"
#include "server/world/items/item.h"
#include "server/world/map/sector_grid.h"
#include "server/world/objects/object_manager.h"
#include "server/world/script_message_broadcast.h"

namespace {

// messageToRange visits at most this many cells.
constexpr int kMessageRangeCells = 1024;

// A message name no handler could name (longer than the bound) stops the caller.
bool NameRefused(BuiltinCall& c, int index) {
    const size_t bytes = static_cast<size_t>(c.Str(index).GetLength());
    if (bytes <= kMaxScriptMessageNameBytes) return false;
    c.host.Stop(MessageNameTooLong(bytes));
    return true;
}

int FireMessage(CItem* target, u32 sender, const CStr& name, const CScriptList& args) {
    return SendScriptMessage(target, sender, name.CText(), {TriggerValue::List(&args)}, "x");
}

// multiMessage (target, name, args): a live object gets the message at once (then the self
// check); a serial naming nothing here goes to the broadcast; a detached object gets nothing.
void MultiMessage(BuiltinCall& c) {
    if (!ScriptThreadRunning() || NameRefused(c, 1)) return;
    const u32 target = static_cast<u32>(c.Int(0));
    const u32 self = RunningObjectSerial();
    CItem* object = target ? g_objectManager.FindBySerial(target) : nullptr;
    if (!object) {
        SendMultiMessage(target, self, c.Str(1).CText(), c.List(2));
        return;
    }
    if (object->IsDetached()) return;
    FireMessage(object, self, c.Str(1), c.List(2));
    CallerSurvived(self);
}

void MultiMessageToLoc(BuiltinCall& c) {
    if (!ScriptThreadRunning() || NameRefused(c, 1)) return;
    SendMultiMessageToLoc(c.Loc(0), RunningObjectSerial(), c.Str(1).CText(), c.List(2));
}

void MultiMessageToRange(BuiltinCall& c) {
    if (!ScriptThreadRunning() || NameRefused(c, 2)) return;
    SendMultiMessageToRange(c.Loc(0), c.Int(1), RunningObjectSerial(), c.Str(2).CText(), c.List(3));
}

// messageToRange (location, range, name, args): the objects strictly closer than the range
// (Chebyshev, z ignored, no wrap), cell by cell; each cell's chain is collected before its
// first trigger, and the builtin stops when a handler deleted the caller.
void MessageToRange(BuiltinCall& c) {
    if (!ScriptThreadRunning() || NameRefused(c, 2)) return;
    const Location at = c.Loc(0);
    const int range = c.Int(1);
    if (range <= 0) return;
    const u32 self = RunningObjectSerial();
    int cells[kMessageRangeCells + 1];
    g_sectorGrid.CellsInRange(at, range, cells, kMessageRangeCells + 1);
    const std::string name = c.Str(2).CText();
    const size_t allowed = BroadcastReceiverBound(name, c.List(3));
    size_t sent = 0;
    std::vector<u32> serials;
    for (int i = 0; cells[i] != -1; ++i) {
        serials.clear();
        for (CItem* item = g_sectorGrid.GetCell(cells[i])->objects; item;
             item = item->GetNextSibling()) {
            if (ChebyshevDistance(item->GetLocation(), at) < range)
                serials.push_back(item->GetSerial());
        }
        for (u32 serial : serials) {
            if (StopRunningThreadOutOfTime()) return;
            CItem* target = g_objectManager.FindBySerial(serial);
            if (!target || target->IsDetached()) continue;
            const CObjAttachments* set = target->ScriptAttachments();
            if (!set || !set->scripts) continue;
            if (sent == allowed) {
                LogBroadcastCut(name, sent);
                return;
            }
            ++sent;
            FireMessage(target, self, c.Str(2), c.List(3));
            if (!CallerSurvived(self)) return;
        }
    }
}

constexpr BuiltinBinding kBindings[] = {
    {"multimessage", "vosl", MultiMessage},
    {"multiMessage", "vosl", MultiMessage},
    {"multiMessageToLoc", "vcsl", MultiMessageToLoc},
    {"multiMessageToRange", "vcisl", MultiMessageToRange},
    {"messageToRange", "vcisl", MessageToRange},
};

}  // namespace

std::span<const BuiltinBinding> MessageBuiltins() {
    return kBindings;
}
