// A newcomer against one orc of the demo's camp, with the real rules, scripts and creatures of
// the town: the character a player makes as a warrior (strength 24, so 24 hits; the warrior's
// skills; its kit's long sword in hand and its shield on the other arm, its shirt and
// trousers on) stands beside an orc of the camp, rolled from its template under the seed, and
// strikes it; the world runs pulse by pulse until one of them dies. Fought under two dozen
// seeds, the fight is close: it lasts well over the quarter minute a newcomer used to live,
// the newcomer wins at least one in six and so does the orc, and no other creature of the
// meadow joins it (the wolves keep to their rocks, the other orc minds its own business). Each
// seed's fight is printed: how long it lasted and who won.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "core/loop_state.h"
#include "platform/random.h"
#include "server/net/connection/socket.h"
#include "server/rules/combat.h"
#include "server/world/items/container.h"
#include "server/world/mobiles/combat_lists.h"
#include "server/world/mobiles/mobile_table.h"
#include "server/world/mobiles/skill_table.h"
#include "server/world/objects/template_creation.h"
#include "server/world/players/player_registry.h"
#include "tests/server/player/player_walk_support.h"
#include "tests/server/world/demo_town_fixture.h"
#include "tools/content_builder/mobile_content.h"

namespace {

constexpr int kOrc = 700;
constexpr int kLongSword = 3937, kShield = 7026;
constexpr int kRightHand = 1, kLeftHand = 2, kBackpackLayer = 21;
constexpr int kPulsesPerSecond = 4;

class DemoOrcFightTest : public DemoTownTest {
protected:
    struct Fight {
        int pulses = 0;  // from the first blow to a death
        bool newcomerWon = false;
        bool over = false;
        int hitsLeft = 0;    // the winner's
        std::string joined;  // another creature that fought the newcomer, if any
    };

    // The skills as the game has them: a new character's skills, and the kit each brings.
    void SetUp() override {
        DemoTownTest::SetUp();
        ASSERT_GT(g_skillTable.LoadFromText(DemoSkillsText()), 0);
    }
    void TearDown() override {
        DeleteAllSockets();
        SetWorldPulse(0);
        g_skillTable.LoadFromText("");
        DemoTownTest::TearDown();
    }

    // The warrior of the creation screens, as its profession's stats and skills make it.
    static NewCharacter Warrior(const Location& at) {
        NewCharacter c;
        std::snprintf(c.name, sizeof c.name, "%s", "Newcomer");
        c.x = static_cast<u16>(at.x);
        c.y = static_cast<u16>(at.y);
        c.z = static_cast<s8>(at.z);
        c.strength = 24;
        c.dexterity = 25;
        c.intelligence = 16;
        const u8 skills[3] = {4, 5, 27}, values[3] = {33, 33, 34};
        for (int i = 0; i < 3; ++i) {
            c.skill[i] = skills[i];
            c.skillValue[i] = values[i];
        }
        return c;
    }

    // The piece of the graphic in the character's pack, or null.
    static CItem* FromPack(CPlayer* p, int graphic) {
        CItem* layer = p->GetLayer(kBackpackLayer);
        const CContainer* pack = layer ? layer->AsContainer() : nullptr;
        for (CItem* i = pack ? pack->GetFirstChild() : nullptr; i; i = i->GetNextSibling())
            if (i->GetType() == graphic) return i;
        return nullptr;
    }

    // A player keeps after a foe that steps away (an orc near its end may run): the newcomer
    // stands again on a free tile beside it, as the steps after it would take it.
    static void KeepBeside(CPlayer* p, CItem& foe) {
        const Location there = foe.GetWorldLocation(), here = p->GetWorldLocation();
        if (std::max(std::abs(there.x - here.x), std::abs(there.y - here.y)) <= 1) return;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                if (dx == 0 && dy == 0) continue;
                const Location probe(there.x + dx, there.y + dy, there.z);
                const int z = g_worldMap.FindGoodZ(probe, -128, 127, 16, 1, p, 0);
                if (z == kNoZ) continue;
                p->RemoveFromWorld();
                p->PlaceInWorld(Location(probe.x, probe.y, z));
                return;
            }
    }

    // The town built afresh under the seed, the newcomer made and armed beside an orc of the
    // camp, and the fight fought to a death (or a bound of ten minutes).
    Fight RunFight(u32 seed) {
        const u32 firstSerial = g_objectManager.PeekSerialCounter();
        std::vector<u32> serials;
        std::string error;
        EXPECT_TRUE(BuildDemoTown(content->placements, serials, &error)) << error;
        SetWorldPulse(1000);
        CNPC* placed = nullptr;
        for (u32 s : serials) {
            CItem* item = g_objectManager.FindBySerial(s);
            if (CNPC* npc = item ? item->AsNPC() : nullptr; npc && npc->GetTemplateId() == kOrc)
                placed = placed ? placed : npc;
        }
        Fight fight;
        EXPECT_NE(placed, nullptr) << "no orc in the camp";
        if (!placed) return fight;
        // The town is built under its own seed, so every build places the same orc: in its
        // place stands one rolled afresh from the template under the fight's seed.
        const Location at = placed->GetWorldLocation();
        placed->DeleteSelf();
        platform::SeedRandom(seed);
        CItem* made = CreateTemplateObject(kOrc, at, 0, 1, nullptr);
        CNPC* orc = made ? made->AsNPC() : nullptr;
        EXPECT_NE(orc, nullptr) << "no orc made from the template";
        if (!orc) return fight;
        CPlayer* newcomer = ConnectedCharacter(Warrior(at), Location(at.x - 1, at.y, at.z));
        CItem* sword = FromPack(newcomer, kLongSword);
        CItem* shield = FromPack(newcomer, kShield);
        EXPECT_NE(sword, nullptr) << "no long sword in the kit";
        EXPECT_NE(shield, nullptr) << "no shield in the kit";
        if (!sword || !shield) return fight;
        sword->RemoveFromWorld();
        EXPECT_TRUE(sword->EquipOn(newcomer, kRightHand));
        shield->RemoveFromWorld();
        EXPECT_TRUE(shield->EquipOn(newcomer, kLeftHand));
        EXPECT_EQ(newcomer->GetMaxHits(), 24);
        EXPECT_NE(orc->GetWeapon(), nullptr) << "the orc holds no axe";
        const u32 self = newcomer->GetSerial(), foe = orc->GetSerial();
        StartAttack(newcomer, orc, 1);
        for (int pulse = 0; pulse < 600 * kPulsesPerSecond; ++pulse) {
            SetWorldPulse(GetWorldPulse() + 1);
            if (pulse % 8 == 0) g_mobileTable.NpcHeartbeatSweep();
            g_mobileTable.NpcStateSweep();
            g_mobileManager.CombatHeartBeat(GetWorldPulse());
            RunAllCallbacks();
            ReceivedBy(newcomer);
            for (CMobile* m = g_mobileManager.GetFirstMobile(); m; m = m->GetNextMobile()) {
                if (m->GetSerial() == foe || m->GetSerial() == self) continue;
                if (fight.joined.empty() && m->GetCombatList().Contains(self))
                    fight.joined = m->GetName(0) + std::string(" of template ") +
                                   std::to_string(m->GetTemplateId());
            }
            fight.pulses = pulse + 1;
            CItem* orcNow = g_objectManager.FindBySerial(foe);
            if (orcNow && !newcomer->IsGhost()) KeepBeside(newcomer, *orcNow);
            if (newcomer->IsGhost() || !orcNow) {
                fight.over = true;
                fight.newcomerWon = !newcomer->IsGhost();
                fight.hitsLeft =
                    fight.newcomerWon ? newcomer->GetCurHits() : orcNow->AsMobile()->GetCurHits();
                break;
            }
        }
        DeleteAllSockets();
        DeleteAllObjects();
        RunAllCallbacks();
        g_objectManager.SetSerialCounter(firstSerial);
        SetWorldPulse(0);
        return fight;
    }
};

TEST_F(DemoOrcFightTest, AnOrcAloneIsACloseFightForANewcomerWithTheStartingKit) {
    int wins = 0, losses = 0;
    for (u32 seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Fight f = RunFight(seed);
        ASSERT_TRUE(f.over) << "nobody died in ten minutes";
        std::cerr << "seed " << seed << ": " << (f.newcomerWon ? "the newcomer" : "the orc")
                  << " won after " << f.pulses / kPulsesPerSecond << " s with " << f.hitsLeft
                  << " hits left\n";
        (f.newcomerWon ? wins : losses)++;
        EXPECT_TRUE(f.joined.empty()) << f.joined << " joined the fight";
        EXPECT_GE(f.pulses, 30 * kPulsesPerSecond) << "the fight was over in no time";
    }
    EXPECT_GE(wins, 4) << "the orc is too strong for a newcomer";
    EXPECT_GE(losses, 4) << "the orc is too weak to be a fight";
}

}  // namespace
