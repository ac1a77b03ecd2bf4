#include "server/script_api/mobile_lists.h"

#include <vector>

#include "script/language/script_value.h"
#include "script/runtime/script_list.h"
#include "server/world/mobiles/mobile_table.h"
#include "server/world/mobiles/npc.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"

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

void CollectMobilesInRange(std::vector<CMobile*>& out, const Location& at, int range) {
    if (const MobileTable::NpcGrid* grid = g_mobileTable.GetGrid()) {
        std::vector<CNPC*> npcs;
        grid->CollectInRadius(npcs, at.x, at.y, range);
        out.insert(out.end(), npcs.begin(), npcs.end());
    }
    std::vector<CPlayer*> players;
    CollectPlayersInRange(players, at, range);
    out.insert(out.end(), players.begin(), players.end());
}
