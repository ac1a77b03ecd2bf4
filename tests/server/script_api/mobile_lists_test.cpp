// The mobiles around a place as a script list, from the NPC grid and from the player grid: a
// range reaches exactly as far diagonally as straight, and nothing beyond it.
#include "server/script_api/mobile_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "script/language/script_value.h"
#include "script/runtime/script_list.h"
#include "server/world/mobiles/npc.h"
#include "tests/server/script_api/builtin_script_fixture.h"

namespace {

using MobileLists = BuiltinScriptTest;

std::vector<u32> Serials(const CScriptList& list) {
    std::vector<u32> out;
    for (const CScriptListNode* n = list.Head(); n; n = list.Next(n)) {
        EXPECT_EQ(n->tag, kTypeObject);
        out.push_back(static_cast<u32>(n->value.i));
    }
    return out;
}

TEST_F(MobileLists, ARangeOfFiveTakesTheDiagonalFiveAndLeavesSixAlongX) {
    auto npcAt = [](int x, int y) {
        auto* npc = new CNPC;
        npc->PlaceInWorld(Location(x, y, 0));
        return npc->GetSerial();
    };
    const u32 diagonal = npcAt(25, 25);
    const u32 beyond = npcAt(26, 20);
    const u32 here = npcAt(20, 20);
    const Location centre(20, 20, 0);

    CScriptList npcs;
    AppendNpcsInRange(npcs, centre, 5);
    std::vector<u32> got = Serials(npcs);
    EXPECT_EQ(std::count(got.begin(), got.end(), diagonal), 1);
    EXPECT_EQ(std::count(got.begin(), got.end(), here), 1);
    EXPECT_EQ(std::count(got.begin(), got.end(), beyond), 0);
    EXPECT_EQ(got.size(), 2u);

    const u32 near = Player("Near", 15, 15)->GetSerial();
    Player("Far", 14, 20);
    CScriptList players;
    AppendPlayersInRange(players, centre, 5);
    EXPECT_EQ(Serials(players), std::vector<u32>{near});

    CScriptList none;
    AppendNpcsInRange(none, centre, -1);
    EXPECT_EQ(none.Count(), 0);
}

}  // namespace
