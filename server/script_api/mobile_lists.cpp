#include "server/script_api/mobile_lists.h"

#include <vector>

#include "script/language/script_value.h"
#include "script/runtime/script_list.h"
#include "server/world/mobile_table.h"
#include "server/world/npc.h"
#include "server/world/player.h"
#include "server/world/player_registry.h"

namespace {

template <class Mobile>
void AppendAll(CScriptList& list, const std::vector<Mobile*>& mobiles) {
    for (const Mobile* m : mobiles)
        list.Append(kTypeObject, ScriptListValue::Int(static_cast<s32>(m->GetSerial())));
}

}  // namespace

// The queries reuse one buffer each: a town's worth of mobiles a query, many queries a
// second, no allocation for the buffer after the first. Nothing between the collection and
// the appending runs a script that could query again.
void AppendNpcsInRange(CScriptList& list, const Location& at, int range) {
    const MobileTable::NpcGrid* grid = g_mobileTable.GetGrid();
    if (!grid || range < 0) return;
    static std::vector<CNPC*> found;
    found.clear();
    grid->CollectInRadius(found, at.x, at.y, range);
    AppendAll(list, found);
}

void AppendPlayersInRange(CScriptList& list, const Location& at, int range) {
    if (range < 0) return;
    static std::vector<CPlayer*> found;
    found.clear();
    CollectPlayersInRange(found, at, range);
    AppendAll(list, found);
}
