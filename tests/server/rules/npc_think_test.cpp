// The heartbeat, regeneration and think of an NPC, and its needs.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>

#include "core/random_numbers.h"
#include "core/spatial_grid.h"
#include "script/language/script_value.h"
#include "script/language/trigger_table.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_list.h"
#include "server/rules/npc/npc_rules.h"
#include "server/world/resources/resource_type.h"
#include "tests/doubles/default_doubles.h"
#include "tests/doubles/server/idle_npcs.h"
#include "tests/server/rules/npc_test_support.h"

namespace {

using NpcThinkTest = NpcTest;

// One think of an idle loiterer in loiter mode whose spot is `spot`, under the seed: it loiters
// (state Loiter), and `moving` tells whether it chose where to go.
void ThinkIdleLoiterer(CNPC* npc, const Location& spot, u32 seed) {
    platform::SeedRandom(seed);
    npc->ai.moving = 0;
    npc->SetState(kNpcIdle);
    npc->ai.loiterLoc = spot;
    g_mobileTable.SetCurrentNpc(npc);
    NpcThink(npc);
}

TEST_F(NpcThinkTest, NewNpcIsIdleAndItsFirstHeartbeatSetsUpItsNeeds) {
    CNPC* npc = new CNPC;
    EXPECT_EQ(npc->GetState(), kNpcIdle);
    EXPECT_EQ(npc->ai.previousState, kNpcIdle);
    EXPECT_FALSE(npc->AreNeedsSetUp());
    EXPECT_GE(npc->ai.litter, 1);
    EXPECT_LE(npc->ai.litter, 5);
    npc->PlaceInWorld(Location(10, 10, 0));
    g_mobileTable.SetCurrentNpc(npc);
    npc->HeartBeat();
    EXPECT_TRUE(npc->AreNeedsSetUp());
    EXPECT_EQ(npc->ai.maxFood, 99);
    EXPECT_EQ(npc->GetSatiety(), 99);  // a food level above 250 becomes the maximum
    // An NPC made from no template never thinks.
    EXPECT_EQ(npc->ai.thinkCount, 0);
}

TEST_F(NpcThinkTest, DormancyThinksEverySixthHeartbeatAndWakingQueuesAHeartbeat) {
    CNPC* npc = Npc(10, 10);
    npc->SetState(kNpcSleep);  // keeps the think from choosing
    npc->HeartBeat();
    EXPECT_TRUE(npc->HasNpcFlags(kNpcDormant));  // no player near
    EXPECT_EQ(npc->ai.thinkCount, 1);
    std::vector<int> thought;
    for (int beat = 0; beat < 12; ++beat) {
        npc->HeartBeat();
        thought.push_back(npc->ai.thinkCount);
    }
    EXPECT_EQ(thought, (std::vector<int>{1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3}));

    NpcRules rules;
    SetNpcServices(&rules);
    npc->SetAwake(1);
    EXPECT_FALSE(npc->HasNpcFlags(kNpcDormant));
    g_mobileTable.NpcHeartbeatSweep();
    EXPECT_GE(npc->ai.thinkCount, 4);
    SetNpcServices(&doubles::Current<IdleNpcs>());
}

TEST_F(NpcThinkTest, HeartbeatCountdownClearsWhatWasNoticed) {
    CNPC* npc = Npc(10, 10);
    npc->SetState(kNpcSleep);
    npc->ai.heartbeatCountdown = 1;
    npc->ai.noticedSerial = 5;
    npc->ai.reachedSerial = 6;
    npc->ai.desireLevel = 3;
    npc->HeartBeat();
    EXPECT_EQ(npc->ai.heartbeatCountdown, 400);
    EXPECT_EQ(npc->ai.noticedSerial, 0u);
    EXPECT_EQ(npc->ai.reachedSerial, 0u);
    EXPECT_EQ(npc->ai.desireLevel, 2);
}

TEST_F(NpcThinkTest, RegenerationManaEvery21PulsesHitsEvery101) {
    CNPC* npc = Npc(10, 10);
    npc->SetMaxMana(50);
    npc->SetCurMana(0);
    npc->SetCurHits(50);
    npc->ManaCountdown() = 20;
    npc->HitCountdown() = 100;
    for (int i = 0; i < 21 * 10; ++i)
        npc->PulseRegenerate();
    EXPECT_EQ(npc->GetCurMana(), 10);
    npc->SetCurHits(50);
    npc->HitCountdown() = 100;
    for (int i = 0; i < 101 * 5; ++i)
        npc->PulseRegenerate();
    EXPECT_EQ(npc->GetCurHits(), 55);
    // Hunger slows healing: at food 49 of 99 a point takes 601 pulses.
    npc->SetSatiety(49);
    npc->HitCountdown() = 0;
    npc->PulseRegenerate();
    EXPECT_EQ(npc->HitCountdown(), 600);
}

TEST_F(NpcThinkTest, ANewNpcHealsAtAFullBellysPaceUntilItsNeedsAreSetUp) {
    // Its food level is the not-set-up mark (255) until the first heartbeat.
    CNPC* npc = new CNPC;
    npc->PlaceInWorld(Location(10, 10, 0));
    npc->SetMaxHits(100);
    npc->SetCurHits(50);
    ASSERT_FALSE(npc->AreNeedsSetUp());
    // The countdown starts at 0: a point at once, then one every 101 pulses.
    for (int i = 0; i < 101; ++i)
        npc->PulseRegenerate();
    EXPECT_EQ(npc->HitCountdown(), 0);
    EXPECT_EQ(npc->GetCurHits(), 51);
    for (int i = 0; i < 101 * 3 + 1; ++i)
        npc->PulseRegenerate();
    EXPECT_EQ(npc->GetCurHits(), 55);
}

TEST_F(NpcThinkTest, TimedFollowEndsOnTheFourthThink) {
    CNPC* leader = Npc(12, 10);
    CNPC* npc = Npc(10, 10);
    npc->SetNpcFlags(kNpcHoldsStill | kNpcNoFood | kNpcFollowsTarget | kNpcTimedFollow);
    npc->ai.followSerial = leader->GetSerial();
    npc->ai.followTimeout = 3;
    for (int think = 1; think <= 4; ++think) {
        g_mobileTable.SetCurrentNpc(npc);
        NpcThink(npc);
        EXPECT_EQ(npc->HasNpcFlags(kNpcFollowsTarget), think < 4) << think;
    }
}

TEST_F(NpcThinkTest, FollowerFarFromItsLeaderLeaves) {
    CNPC* leader = Npc(5, 5);
    CNPC* near = Npc(20, 5);
    CNPC* far = Npc(38, 5);
    leader->AddFollower(near);
    leader->AddFollower(far);
    for (CNPC* npc : {near, far}) {
        g_mobileTable.SetCurrentNpc(npc);
        NpcThink(npc);
    }
    EXPECT_EQ(near->GetLeader(), leader);
    EXPECT_EQ(far->GetLeader(), nullptr);
    EXPECT_TRUE(leader->HasLedFollowers());
    near->SetLocationField(Location(40, 5, 0));
    g_mobileTable.SetCurrentNpc(near);
    NpcThink(near);
    EXPECT_EQ(near->GetLeader(), nullptr);
    EXPECT_FALSE(leader->HasLedFollowers());
}

TEST_F(NpcThinkTest, RunawayStopsWhenTheAttackerIsAtHand) {
    struct Case {
        int attackerX;
        int state;
    } cases[] = {{11, kNpcIdle}, {14, kNpcRunaway}};
    for (const Case& c : cases) {
        CNPC* npc = Npc(10, 10);
        CNPC* wolf = Npc(c.attackerX, 10, 600, 0xE1);
        npc->SetState(kNpcRunaway);
        npc->ai.targetSerial = wolf->GetSerial();
        npc->AddAggressor(wolf->GetSerial());
        g_mobileTable.SetCurrentNpc(npc);
        NpcThink(npc);
        EXPECT_EQ(npc->GetState() == kNpcRunaway, c.state == kNpcRunaway) << c.attackerX;
        DeleteAllObjects();
    }
}

// The runaway point's x is drawn before its y, whatever order a compiler gives the arguments
// of one call: a seeded run finds the same point on every build.
TEST_F(NpcThinkTest, TheRunawayPointDrawsXThenY) {
    CNPC* npc = Npc(10, 10);
    CNPC* wolf = Npc(14, 10, 600, 0xE1);
    npc->ai.targetSerial = wolf->GetSerial();
    int differs = 0;
    for (u32 seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        platform::SeedRandom(seed);
        Location expected;
        for (int tries = 0; tries < 32; ++tries) {
            const int x = RandomRange(0, 10) - 5;
            const int y = RandomRange(0, 10) - 5;
            expected = Location(10 + x, 10 + y, 0);
            if (SquaredDistance(expected, wolf->GetWorldLocation()) > 16) break;
        }
        npc->SetState(kNpcRunaway);
        npc->ai.moving = 0;
        platform::SeedRandom(seed);
        NpcRunawayStep(npc);
        ASSERT_EQ(npc->ai.moving, 1);
        EXPECT_EQ(npc->ai.destination, expected);
        if (expected.x - 10 != expected.y - 10) ++differs;
    }
    EXPECT_GT(differs, 20);  // the seeds tell the two orders apart
}

TEST_F(NpcThinkTest, WanderNeverHeadsBackAndLoiterStaysNearItsSpot) {
    CNPC* npc = Npc(30, 30);
    for (u32 seed = 1; seed <= 300; ++seed) {
        platform::SeedRandom(seed);
        const int last = static_cast<int>(seed % 4);
        npc->ai.lastQuadrant = static_cast<u8>(last);
        npc->PickWanderPoint(20);
        EXPECT_NE(npc->ai.lastQuadrant, last ^ 2) << seed;
        const int dx = npc->ai.destination.x - 30, dy = npc->ai.destination.y - 30;
        EXPECT_LE(std::abs(dx), 10);
        EXPECT_LE(std::abs(dy), 10);
    }
    npc->SetNpcFlags(kNpcLoiterMode);
    const Location spot(32, 28, 0);
    int picked = 0;
    for (u32 seed = 1; seed <= 300; ++seed) {
        ThinkIdleLoiterer(npc, spot, seed);
        ASSERT_EQ(npc->GetState(), kNpcLoiter);
        if (!npc->ai.moving) continue;
        ++picked;
        EXPECT_LT(SquaredDistance(spot, npc->ai.destination), 49) << seed;
    }
    EXPECT_GT(picked, 50);
    EXPECT_EQ(triggers.TriggersFor(npc->GetSerial()).front(), kTriggerLoiter);
}

// A loiterer keeps a step off a player standing in the square: none of the points it picks to
// walk to lies beside the player or on his tile, so it never comes to stand there (in front of
// him its figure would hide his legs); the points elsewhere are picked as before.
TEST_F(NpcThinkTest, ALoitererNeverPicksAPointBesideAPlayer) {
    CNPC* npc = Npc(30, 30);
    npc->SetNpcFlags(kNpcLoiterMode);
    const Location spot(30, 30, 0);
    auto* player = new CPlayer;
    player->SetSerial(g_objectManager.NewSerial());
    player->SetBodyType(400);
    player->PlaceInWorldQuiet(Location(31, 32, 0));
    int picked = 0;
    for (u32 seed = 1; seed <= 400; ++seed) {
        ThinkIdleLoiterer(npc, spot, seed);
        ASSERT_EQ(npc->GetState(), kNpcLoiter);
        if (!npc->ai.moving) continue;
        ++picked;
        EXPECT_GT(ChebyshevDistanceXY(npc->ai.destination.x, npc->ai.destination.y, 31, 32), 1)
            << "seed " << seed << ": a point beside the player";
        EXPECT_LT(SquaredDistance(spot, npc->ai.destination), 49) << seed;
    }
    EXPECT_GT(picked, 50);
}

// A loiterer a chase left far from its spot heads straight back to it rather than standing
// where the chase ended (no loiter point lies within a step of both); nearer, it loiters on.
TEST_F(NpcThinkTest, ALoitererFarFromItsSpotWalksBackToIt) {
    struct Case {
        int x, y;
        bool headsHome;
    };
    const Location spot(40, 40, 0);
    for (const Case c : {Case{70, 40, true}, Case{40, 18, true}, Case{62, 61, true},
                         Case{45, 42, false}}) {
        CNPC* npc = Npc(c.x, c.y);
        npc->SetNpcFlags(kNpcLoiterMode);
        int home = 0, elsewhere = 0;
        for (u32 seed = 1; seed <= 40; ++seed) {
            ThinkIdleLoiterer(npc, spot, seed);
            ASSERT_EQ(npc->GetState(), kNpcLoiter);
            if (!npc->ai.moving) continue;
            const bool toSpot = npc->ai.destination.x == spot.x && npc->ai.destination.y == spot.y;
            (toSpot ? home : elsewhere) += 1;
            EXPECT_EQ(npc->ai.resumeState, kNpcLoiter);
        }
        if (c.headsHome) {
            EXPECT_GT(home, 15) << c.x << "," << c.y << " stayed stranded";
            EXPECT_EQ(elsewhere, 0) << c.x << "," << c.y;
        } else {
            EXPECT_GT(elsewhere, 15) << c.x << "," << c.y << " no longer loiters about";
        }
    }
}

TEST_F(NpcThinkTest, FightOddsCountBothSides) {
    struct Case {
        int ownHits;
        int otherHits;
        int otherMembers;
        int flee;
        int odds;
    } cases[] = {
        {100, 10, 1, 16, 0},   // far stronger: attack
        {20, 200, 1, 16, 2},   // far weaker: flee
        {20, 200, 1, 255, 1},  // never flees: holds back
        {40, 30, 3, 16, 2},    // a pack of three outweighs it
    };
    for (const Case& c : cases) {
        CNPC* npc = Npc(10, 10);
        npc->SetCurHits(c.ownHits);
        npc->SetFleeValue(c.flee);
        CNPC* other = Npc(12, 10);
        other->SetCurHits(c.otherHits);
        for (int i = 1; i < c.otherMembers; ++i) {
            CNPC* f = Npc(13, 10 + i);
            f->SetCurHits(c.otherHits);
            other->AddFollower(f);
        }
        EXPECT_EQ(npc->FightOdds(other), c.odds) << c.ownHits << " " << c.otherHits;
        DeleteAllObjects();
    }
}

TEST_F(NpcThinkTest, PacksWithDefaultFoodNeverJoin) {
    CNPC* a = Npc(10, 10);
    CNPC* b = Npc(12, 10);
    CNPC* c = Npc(13, 10);
    b->AddFollower(c);
    CNPC::JoinPacks(a, c);
    EXPECT_EQ(a->GetLeader(), nullptr);
    EXPECT_FALSE(a->HasLedFollowers());
    EXPECT_EQ(c->GetLeader(), b);
    // Packs of next to no food do join: the stronger leader keeps its pack.
    for (CNPC* n : {a, b, c})
        n->ai.maxFood = 1;
    a->SetRealStat(kStatStrength, 90);
    CNPC::JoinPacks(a, c);
    EXPECT_EQ(b->GetLeader(), a);
    EXPECT_EQ(c->GetLeader(), a);
}

// The pack fight: each enemy is held by the member nearest to it, a member may hold several
// and keeps the holds it has when it takes another, and a member left without an enemy
// attacks one at random. Attacks are read from the "gotattacked" each enemy hears.
TEST_F(NpcThinkTest, APackMemberHoldsSeveralEnemiesAndTheIdleAttackAtRandom) {
    CNPC* leader = Npc(11, 10);
    CNPC* near = Npc(12, 12);
    CNPC* far = Npc(16, 12);
    leader->AddFollower(far);  // a new follower goes first: the chain is near, far
    leader->AddFollower(near);
    CNPC* enemies[] = {Npc(10, 10), Npc(13, 12), Npc(11, 11)};
    for (CNPC* e : enemies)
        leader->AddAggressor(e->GetSerial());
    triggers.calls.clear();
    NpcPackFight(leader);

    std::set<std::pair<u32, u32>> attacks;  // (enemy, attacker)
    int byLeader = 0;
    for (const auto& c : triggers.calls) {
        if (c.trigger != kTriggerGotAttacked) continue;
        attacks.insert({c.serial, c.args.serial});
        if (c.args.serial == leader->GetSerial()) ++byLeader;
    }
    // The near member takes two enemies from the far one and keeps both; the far one, outbid
    // twice, ends with the first enemy.
    EXPECT_TRUE(attacks.count({enemies[1]->GetSerial(), near->GetSerial()}));
    EXPECT_TRUE(attacks.count({enemies[2]->GetSerial(), near->GetSerial()}));
    EXPECT_TRUE(attacks.count({enemies[0]->GetSerial(), far->GetSerial()}));
    EXPECT_EQ(byLeader, 1) << "the leader, holding none, attacks one at random";
}

TEST_F(NpcThinkTest, BreedingIsRareHumansOnlyMarkAndTheGovernorBlocks) {
    struct Case {
        int templateId;
        bool blocked;
        bool bred;
    } cases[] = {{10, false, true}, {550, false, true}, {10, true, false}};
    for (const Case& c : cases) {
        limits.blocked = c.blocked;
        CNPC* npc = Npc(10, 10, c.templateId);
        int draws = 0;
        while (!npc->HasNpcFlags(kNpcHasBred) && npc->ai.litter > 0 && draws < 20000) {
            npc->Breed();
            ++draws;
        }
        EXPECT_EQ(npc->HasNpcFlags(kNpcHasBred) || npc->ai.litter == 0, c.bred) << c.templateId;
        if (c.bred) {
            EXPECT_GT(draws, 10) << "one chance in 1000";
        }
        if (c.templateId == 10 && c.bred) {
            EXPECT_TRUE(npc->HasNpcFlags(kNpcHasBred));
        }
        if (c.templateId == 550) {
            EXPECT_EQ(npc->ai.litter, 0);
        }
        npc->DeleteSelf();
    }
}

TEST_F(NpcThinkTest, NeedsFromResourceEntries) {
    CResourceTypeTable& types = GetResourceTypes();
    auto add = [&](const char* name) {
        auto* t = new CResourceType;
        t->SetInternalName(name);
        const int number = types.AllocNumber();
        t->SetNumber(number);
        types.Add(t);
        return number;
    };
    const int meat = add("meat");
    const int self = add("self");
    const int humans = add("humans");
    const int grass = add("grass");
    struct Case {
        const char* what;
        std::vector<std::array<int, 4>> entries;  // type, kind, first, second
        int flags;
        int maxFood;
        int meatLevel;
    } cases[] = {
        {"nothing", {}, kNpcBankOther, 99, 0},
        {"herd", {{self, 2, 1, 2}, {grass, 0, 40, 0}}, kNpcFormsPacks | kNpcBankOther, 40, 0},
        {"hunter", {{meat, 0, 60, 5}, {grass, 2, 1, 2}}, kNpcStrongDesire | kNpcBankOther, 60, 3},
        {"hates humans", {{humans, 2, 1, 2}}, kNpcBankOther, 99, 0},
        {"producer", {{grass, 1, 1, 4}}, kNpcProduces | kNpcBankOther, 99, 0},
    };
    for (const Case& c : cases) {
        CNPC* npc = new CNPC;
        for (const auto& e : c.entries)
            npc->AddResource(e[0], e[1], e[2], e[3], 0);
        npc->PlaceInWorld(Location(10, 10, 0));
        g_mobileTable.SetCurrentNpc(npc);
        npc->InitNeeds();
        EXPECT_EQ(npc->GetNpcFlags(), c.flags) << c.what;
        EXPECT_EQ(npc->ai.maxFood, c.maxFood) << c.what;
        EXPECT_EQ(npc->ai.meatLevel, c.meatLevel) << c.what;
        npc->DeleteSelf();
    }
}

TEST_F(NpcThinkTest, HungerAloneAndInAPack) {
    CNPC* leader = Npc(10, 10);
    EXPECT_FALSE(leader->IsHungry());
    leader->SetSatiety(48);
    EXPECT_TRUE(leader->IsHungry());
    leader->SetSatiety(99);
    CNPC* f = Npc(11, 10);
    leader->AddFollower(f);
    EXPECT_FALSE(leader->IsHungry());
    f->SetSatiety(11);  // below an eighth of 99
    EXPECT_TRUE(leader->IsHungry());
    f->SetSatiety(20);
    EXPECT_FALSE(leader->IsHungry());
    leader->SetSatiety(60);
    f->SetSatiety(30);  // 90 of 198 is below half
    EXPECT_TRUE(leader->IsHungry());
}

TEST_F(NpcThinkTest, PickUpRefusals) {
    CNPC* carrier = Npc(10, 10);
    carrier->SetRealStat(kStatIntelligence, 20);  // two items at most
    struct Case {
        const char* what;
        int graphic;
        int taken;
    } cases[] = {
        {"a corpse", 8198, 0},
        {"a plain item", kPlainItem, 1},
        {"a second", kPlainItem, 1},
        {"a third is too many", kPlainItem, 0},
    };
    for (const Case& c : cases) {
        CItem* item = PlacedItem(11, 10, 0, c.graphic);
        EXPECT_EQ(CNPC::PickUp(carrier, item), c.taken) << c.what;
        EXPECT_EQ(item->GetContainer() == carrier, c.taken == 1) << c.what;
    }
}

// Settling at its shelter, the pack lays its goods down at each member's feet, first carried
// first, until each keeps no more than half the items its wits let it carry and no more than
// half its most weight.
TEST_F(NpcThinkTest, SettlingAtAShelterLaysTheGoodsDown) {
    constexpr int kHeavy = 121;
    GetTileData().MutableStatic(kHeavy)->weight = 20;  // more than half of 30 stones
    struct Case {
        const char* what;
        int intelligence;
        int light, heavy;
        int keeps;
    } cases[] = {
        {"wits for four keep two", 40, 5, 0, 2},
        {"wits for two keep one", 20, 3, 0, 1},
        {"too heavy to keep", 40, 0, 1, 0},
        {"nothing carried", 40, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CNPC* leader = Npc(10, 10);
        CNPC* follower = Npc(12, 10);
        leader->AddFollower(follower);
        for (CNPC* n : {leader, follower}) {
            n->SetRealStat(kStatIntelligence, c.intelligence);
            n->SetRealStat(kStatStrength, 0);  // 30 stones at most
            for (int i = 0; i < c.light + c.heavy; ++i)
                ASSERT_TRUE(NewItem(i < c.light ? kPlainItem : kHeavy)
                                ->AddToContainer(n, Location(-1, -1, 0)));
        }
        leader->SetNpcFlags(kNpcHoldsClaim);
        leader->ai.homeLoc = Location(10, 10, 0);
        leader->SetState(kNpcPurseShelter);
        leader->ai.moving = 0;
        g_mobileTable.SetCurrentNpc(leader);
        NpcThink(leader);
        for (CNPC* n : {follower, leader}) {
            int carried = 0;
            for (CItem* i = n->GetFirstChild(); i; i = i->GetNextSibling())
                ++carried;
            EXPECT_EQ(carried, c.keeps);
            int atFeet = 0;
            const Location feet = n->GetWorldLocation();
            for (CItem* i = g_sectorGrid.CellAt(feet.x, feet.y)->objects; i; i = i->GetNextSibling())
                if (!i->IsMobile() && i->GetLocation() == feet) ++atFeet;
            EXPECT_EQ(atFeet, c.light + c.heavy - c.keeps);
        }
        EXPECT_EQ(leader->GetState(), kNpcSleep);
        DeleteAllObjects();
    }
}

// A creature inside a corpse that takes something leaves its name in the corpse's list of
// users, once.
TEST_F(NpcThinkTest, ACarrierInsideACorpseIsListedAsItsUser) {
    auto* corpse = new CContainer;
    corpse->SetType(8198);
    corpse->PlaceInWorld(Location(11, 10, 0));
    CContainer* belly = NewItem(kBag)->AsContainer();
    ASSERT_TRUE(belly->AddToContainer(corpse, Location(1, 1, 0)));
    CNPC* worm = Npc(10, 10);
    worm->SetName("worm");
    worm->SetRealStat(kStatIntelligence, 50);
    worm->RemoveFromWorld();
    ASSERT_TRUE(worm->AddToContainer(belly, Location(2, 2, 0)));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(CNPC::PickUp(worm, PlacedItem(11, 10, 0)), 1);
    const CScriptList* users = ObjVars::GetList(corpse->ScriptAttachments(), "users");
    ASSERT_NE(users, nullptr);
    ASSERT_EQ(users->Count(), 1);
    EXPECT_EQ(users->Head()->tag, kTypeString);
    EXPECT_STREQ(users->Head()->value.s->CText(), "worm");
}

TEST_F(NpcThinkTest, GesturesByBodyBand) {
    struct Case {
        int body;
        int code;
        std::string action;  // the 0x6E entry without the serial, or empty
        int pause;
    } cases[] = {
        {400, 5, "33 5 1 fwd once 1 r20", 4},
        {300, 5, "", 0},
        {170, 5, "3 15 1 fwd once 1 r20", 10},
        {21, 5, "11 5 1 fwd rep 1 r20", 10},
        {8, 5, "", 10},
        {400, 2, "", 0},
    };
    for (const Case& c : cases) {
        CNPC* npc = Npc(10, 10, 10, c.body);
        packets.log.clear();
        npc->PlayGesture(c.code);
        const auto sent = packets.With("6E");
        if (c.action.empty()) {
            EXPECT_TRUE(sent.empty()) << c.body;
        } else {
            ASSERT_EQ(sent.size(), 1u) << c.body;
            EXPECT_EQ(sent[0], "6E " + std::to_string(npc->GetSerial()) + " " + c.action);
        }
        EXPECT_EQ(npc->ai.actionPause, c.pause) << c.body;
        npc->DeleteSelf();
    }
    // Gesture 3 of a human body: action 5 or 6, a pause of 4, and the idle sound.
    CNPC* npc = Npc(10, 10, 10, 400);
    npc->saveExtras.sounds[2] = 0x55;
    packets.log.clear();
    npc->PlayGesture(3);
    ASSERT_EQ(packets.With("6E").size(), 1u);
    EXPECT_EQ(npc->ai.actionPause, 4);
    EXPECT_EQ(packets.With("54").size(), 1u);
}

}  // namespace

namespace {

// Handlers that delete the NPC at each call-out of its think: the think stops at once and
// touches nothing of it afterwards (the address sanitizer watches).
TEST_F(NpcThinkTest, ThinkSurvivesHandlersThatDeleteTheNpc) {
    struct Case {
        const char* what;
        int trigger;
        int flags;
        int satiety;
    } cases[] = {
        {"loiter", kTriggerLoiter, kNpcLoiterMode, 99},
        {"seekfood", kTriggerSeekFood, 0, 10},
        {"failfood", kTriggerFailFood, 0, 10},
    };
    for (const Case& c : cases) {
        CNPC* npc = Npc(10, 10);
        npc->SetNpcFlags(c.flags);
        npc->SetSatiety(c.satiety);
        const u32 serial = npc->GetSerial();
        triggers.handlers[serial] = {{kTriggerSeekFood, 0}};
        triggers.onTrigger = [serial, &c](CItem* object, int trigger) {
            if (trigger == c.trigger && object->GetSerial() == serial) object->DeleteSelf();
        };
        g_mobileTable.SetCurrentNpc(npc);
        NpcThink(npc);
        EXPECT_EQ(g_objectManager.FindNPC(serial), nullptr) << c.what;
        triggers.onTrigger = nullptr;
    }
}

TEST_F(NpcThinkTest, SeekFoodWithoutAHandlerWanders) {
    CNPC* npc = Npc(10, 10);
    npc->SetSatiety(10);
    NpcThink(npc);
    EXPECT_EQ(npc->GetState(), kNpcWander);
    EXPECT_EQ(npc->ai.previousState, kNpcSeekFood);
    EXPECT_GE(npc->ai.wanderCount, 5);
    EXPECT_LE(npc->ai.wanderCount, 25);
    EXPECT_TRUE(triggers.TriggersFor(npc->GetSerial()).empty());
}

}  // namespace
