// The demo town made as objects: the demo world, its economy, scripts, regions and templates
// loaded as the server loads them, then BuildDemoTown over the shipped town file.
#include "tests/server/world/demo_town_fixture.h"

#include <cstring>
#include <set>

#include "platform/random.h"
#include "server/net/connection/socket.h"
#include "server/net/packets/world_packet_values.h"
#include "server/rules/combat.h"
#include "server/rules/npc/npc_keep_out.h"
#include "server/world/items/container.h"
#include "server/world/map/map_queries.h"
#include "server/world/mobiles/skill_table.h"
#include "server/world/multis/multi_instance.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"
#include "tests/server/player/player_walk_support.h"

namespace {

// The shipped skill table, loaded as the server loads it (the fixture leaves the table empty,
// and a template's skills then set nothing); the number of skills read.
int LoadShippedSkills() {
    std::ifstream skills(kContentDir + "/skills.txt");
    std::ostringstream table;
    table << skills.rdbuf();
    return g_skillTable.LoadFromText(table.str());
}

// The town's objects by the templates they were made from, in the order they were made.
std::map<int, std::vector<CItem*>> ByTemplate(const std::vector<u32>& serials) {
    std::map<int, std::vector<CItem*>> byTemplate;
    for (u32 s : serials) {
        CItem* item = g_objectManager.FindBySerial(s);
        byTemplate[item->GetTemplateId()].push_back(item);
    }
    return byTemplate;
}

TEST_F(DemoTownTest, TheWorldIsNamedAfterTheDemoTown) {
    // The load names the world after its town, cut at the first '_'.
    EXPECT_STREQ(GetAreaServices().GetWorldAreaName(), "demo_town");
    GetWorldLoadServices().SetWorldName("demo");
    EXPECT_STREQ(GetNetServices().GetWorldName(), "demo");
}

TEST_F(DemoTownTest, DoorsSignsLampsChestsAndTownsfolk) {
    std::vector<u32> serials;
    std::string error;
    ASSERT_TRUE(BuildDemoTown(content->placements, serials, &error)) << error;
    ASSERT_EQ(serials.size(), content->placements.size());
    std::map<int, std::vector<CItem*>> byTemplate;
    for (u32 s : serials) {
        CItem* item = g_objectManager.FindBySerial(s);
        ASSERT_NE(item, nullptr);
        byTemplate[item->GetTemplateId()].push_back(item);
    }
    // Doors: dynamic items at the houses' doorways.
    ASSERT_EQ(byTemplate[1000].size(), 3u);
    for (CItem* door : byTemplate[1000]) {
        EXPECT_TRUE(door->IsDoor());
        EXPECT_FALSE(door->IsDetached());
    }
    EXPECT_EQ(byTemplate[1000][0]->GetLocation().x, 374);
    EXPECT_EQ(byTemplate[1000][0]->GetLocation().y, 563);
    // The sign, the lamps and the healing stone carry their scripts.
    ASSERT_EQ(byTemplate[1001].size(), 1u);
    EXPECT_TRUE(HasScript(byTemplate[1001][0], "townsign"));
    ASSERT_EQ(byTemplate[1002].size(), 4u);
    for (CItem* lamp : byTemplate[1002])
        EXPECT_TRUE(HasScript(lamp, "lamppost"));
    ASSERT_EQ(byTemplate[1003].size(), 1u);
    EXPECT_TRUE(HasScript(byTemplate[1003][0], "healstone"));
    EXPECT_EQ(byTemplate[1005].size(), 1u);
    // The chests are stocked.
    ASSERT_EQ(byTemplate[1004].size(), 2u);
    for (CItem* chest : byTemplate[1004]) {
        ASSERT_TRUE(chest->IsContainer());
        int held = 0;
        for (CItem* c = chest->AsContainer()->GetFirstChild(); c; c = c->GetNextSibling())
            ++held;
        EXPECT_EQ(held, 4);
    }
    // Townsfolk: named from the townsfolk set, dressed, of the demo town.
    ASSERT_EQ(byTemplate[10].size(), 3u);
    for (CItem* person : byTemplate[10]) {
        CNPC* npc = person->AsNPC();
        ASSERT_NE(npc, nullptr);
        EXPECT_NE(std::string(npc->GetRealName()), "error");
        EXPECT_NE(std::string(npc->GetRealName()), "");
        EXPECT_EQ(npc->GetTown(), "Demo Town");
        EXPECT_NE(npc->GetLayer(13), nullptr);  // the tunic
        EXPECT_NE(npc->GetLayer(11), nullptr);  // hair
        EXPECT_TRUE(HasScript(person, "townguide"));
    }
    ASSERT_EQ(byTemplate[11].size(), 2u);
    for (CItem* guard : byTemplate[11]) {
        EXPECT_TRUE(guard->IsGuard());
        EXPECT_NE(guard->AsMobile()->GetLayer(2), nullptr);  // the halberd, in both hands
    }
    ASSERT_EQ(byTemplate[12].size(), 1u);
    EXPECT_TRUE(byTemplate[12][0]->IsShopKeeper());
    EXPECT_EQ(byTemplate[12][0]->AsNPC()->GetJob(), "baker");
}

// People carry template numbers the server counts as human, animals those of animals, and the
// orcs, of human shape, are neither; every creature of the town stands on the ground of the map
// where it was placed.
TEST_F(DemoTownTest, PeopleAreHumanAnimalsAreAnimalsAndAllStandOnTheGround) {
    std::vector<u32> serials;
    std::string error;
    ASSERT_TRUE(BuildDemoTown(content->placements, serials, &error)) << error;
    int people = 0, animals = 0, orcs = 0;
    for (size_t i = 0; i < serials.size(); ++i) {
        CNPC* npc = g_objectManager.FindBySerial(serials[i])->AsNPC();
        if (!npc) continue;
        const int body = npc->GetBody();
        SCOPED_TRACE(::testing::Message() << "template " << npc->GetTemplateId() << " line "
                                          << content->placements[i].line);
        if (npc->GetTemplateId() == 700) {
            EXPECT_FALSE(npc->IsHuman());
            EXPECT_FALSE(npc->IsAnimalTemplate());
            ++orcs;
        } else if (body == 400 || body == 401) {
            EXPECT_TRUE(npc->IsHuman());
            EXPECT_FALSE(npc->IsAnimalTemplate());
            ++people;
        } else {
            EXPECT_FALSE(npc->IsHuman());
            EXPECT_TRUE(npc->IsAnimalTemplate());
            ++animals;
        }
        const Location at = npc->GetWorldLocation();
        const int exist = g_worldMap.CanExistAt(at, 16, 1, npc, 0, npc);
        EXPECT_TRUE(exist & kExistFits) << at.x << " " << at.y << " " << at.z;
        EXPECT_TRUE(exist & kExistOnSurfaceTop)
            << "not on the ground at " << at.x << " " << at.y << " " << at.z << " (ground "
            << g_worldMap.GetElevation(at.x, at.y) << ")";
    }
    // With the smith's shop, the provisioner, the inn's patrons, the watchman and the banker;
    // the gatekeeper's dog among the animals.
    EXPECT_EQ(people, 16);
    EXPECT_EQ(animals, 8);
    EXPECT_EQ(orcs, 2);
}

// Each of the town's people and orcs has a name of its own (two labelled alike at once read as
// one person named twice); the beasts keep their kind's name.
TEST_F(DemoTownTest, EveryPersonHasANameNobodyElseInTheTownHas) {
    std::vector<u32> serials;
    std::string error;
    ASSERT_TRUE(BuildDemoTown(content->placements, serials, &error)) << error;
    std::map<std::string, int> people;
    int wolves = 0;
    for (u32 serial : serials) {
        CNPC* npc = g_objectManager.FindBySerial(serial)->AsNPC();
        if (!npc) continue;
        const std::string name = npc->GetRealName();
        if (npc->IsAnimalTemplate()) {
            wolves += name == "a grey wolf";
            continue;
        }
        EXPECT_FALSE(name.empty() || name == "error") << "template " << npc->GetTemplateId();
        ++people[name];
    }
    EXPECT_EQ(people.size(), 18u);
    for (const auto& [name, count] : people) EXPECT_EQ(count, 1) << name;
    EXPECT_GE(wolves, 2) << "the wolves keep their kind's name";
}

// The young wolf by the ruin, the easy fight, is told from the meadow's grey wolves by its name
// and by its corpse: a newcomer who meets a grey wolf by the ruin must not take it for the
// promised easy one.
TEST_F(DemoTownTest, TheYoungWolfIsNamedApartFromTheGreyWolves) {
    const struct {
        int templateNumber;
        const char* name;
        const char* corpse;
    } wolves[] = {{501, "a grey wolf", "a wolf corpse"},
                  {504, "a young wolf", "a young wolf corpse"}};
    for (const auto& w : wolves) {
        CItem* made = CreateTemplateObject(w.templateNumber, Location(500, 680, 0), 0, 1, nullptr);
        ASSERT_NE(made, nullptr) << w.templateNumber;
        CMobile* wolf = made->AsMobile();
        ASSERT_NE(wolf, nullptr) << w.templateNumber;
        EXPECT_STREQ(wolf->GetRealName(), w.name) << w.templateNumber;
        auto* corpse = new CCorpse;
        wolf->NameCorpse(corpse);
        const CStr* look = ObjVars::GetString(corpse->ScriptAttachments(), "lookAtText");
        EXPECT_STREQ(look ? look->CText() : "", w.corpse) << w.templateNumber;
        corpse->DeleteSelf();
        wolf->DeleteSelf();
    }
}

// The town's loiterers keep to their spots with their jobs; the herd has one leader; the wolves
// bite and call.
TEST_F(DemoTownTest, LoiterersHerdAndWolves) {
    std::vector<u32> serials;
    std::string error;
    ASSERT_TRUE(BuildDemoTown(content->placements, serials, &error)) << error;
    std::map<std::string, int> loiterersByJob;
    std::vector<CNPC*> deer, wolves;
    for (size_t i = 0; i < serials.size(); ++i) {
        CNPC* npc = g_objectManager.FindBySerial(serials[i])->AsNPC();
        if (!npc) continue;
        if (npc->HasNpcFlags(kNpcLoiterMode) && npc->IsHuman()) {
            ++loiterersByJob[npc->GetJob()];
            EXPECT_EQ(npc->ai.loiterLoc, content->placements[i].at);
            EXPECT_EQ(npc->GetTown(), "Demo Town");
        }
        if (npc->GetTemplateId() == 502) deer.push_back(npc);
        if (npc->GetTemplateId() == 501) wolves.push_back(npc);
    }
    EXPECT_EQ(loiterersByJob, (std::map<std::string, int>{{"trader", 3}}));
    ASSERT_EQ(deer.size(), 4u);
    CNPC* leader = deer[0];
    EXPECT_EQ(leader->GetLeader(), nullptr);
    int followers = 0;
    for (CMobile* f = leader->GetFirstFollower(); f; f = f->GetNextFollower())
        ++followers;
    EXPECT_EQ(followers, 3);
    for (size_t i = 1; i < deer.size(); ++i)
        EXPECT_EQ(deer[i]->GetLeader(), leader);
    for (CNPC* d : deer) {
        d->InitNeeds();
        EXPECT_TRUE(d->HasNpcFlags(kNpcFormsPacks)) << "the herd's self desire";
        EXPECT_EQ(d->GetFleeValue(), 100);
        EXPECT_GE(d->GetBaseStat(kStatIntelligence), 72);
        EXPECT_EQ(d->ai.maxFood, 20);
    }
    ASSERT_EQ(wolves.size(), 2u);
    for (CNPC* w : wolves) {
        EXPECT_EQ(w->GetNaturalWeapon().GetCount(), 2);
        EXPECT_EQ(w->GetNaturalWeapon().GetSides(), 4);
        EXPECT_EQ(w->GetSoundId(CMobile::kSoundNotice), 210);
        EXPECT_EQ(w->GetSoundId(CMobile::kSoundIdle), 212);
        EXPECT_EQ(w->GetLeader(), nullptr);
    }
}

// The meadow's creatures carry the mark that keeps them out of the guarded town, and nothing
// else of the town does: the townsfolk, the guards, the shopkeepers and the gatekeeper's dog
// (who follows whoever calls it in) go where they will.
TEST_F(DemoTownTest, TheMeadowsCreaturesKeepOutOfTheTownAndNothingElse) {
    std::vector<u32> serials;
    std::string error;
    ASSERT_TRUE(BuildDemoTown(content->placements, serials, &error)) << error;
    const std::set<int> meadow = {501, 502, 504, 700};
    std::set<int> marked, seen;
    for (u32 s : serials) {
        CNPC* npc = g_objectManager.FindBySerial(s)->AsNPC();
        if (!npc) continue;
        seen.insert(npc->GetTemplateId());
        if (NpcKeepsOutOfGuardedPlaces(npc)) marked.insert(npc->GetTemplateId());
    }
    EXPECT_EQ(marked, meadow);
    EXPECT_GT(seen.size(), meadow.size() + 5);
    // So do those the banks spawn and the pen's post brings.
    for (int spawned : {500, 501, 502}) {
        CItem* made = CreateTemplateObject(spawned, Location(500, 680, 0), 0, 1, nullptr);
        ASSERT_NE(made, nullptr) << spawned;
        EXPECT_TRUE(NpcKeepsOutOfGuardedPlaces(made->AsNPC())) << spawned;
    }
}

// The shopkeepers stand at their posts facing the square, dressed for their trades, their goods
// beside them: the smith in his leather apron, hammer in hand, between his anvil and his rack of
// swords; the provisioner in her linen apron, a basket of loaves on her arm, by her stall. The
// banker stands before the bank facing the town, in her gown and shoes, her purse in hand, her
// counter at her side; the baker in her house facing her door, in her floury apron over tunic
// and skirt, her counter of loaves at her side. (The landmark goldens draw them so.)
TEST_F(DemoTownTest, TheShopkeepersStandDressedForTheirTradesBesideTheirGoods) {
    using namespace demo_tiles;
    std::vector<u32> serials;
    std::string error;
    ASSERT_TRUE(BuildDemoTown(content->placements, serials, &error)) << error;
    std::map<int, std::vector<CItem*>> byTemplate = ByTemplate(serials);
    struct Worn {
        int layer, graphic, hue;
    };
    struct Shopkeeper {
        const char* who;
        int templateNumber;
        Location post;
        int facing;
        std::vector<Worn> worn;
        std::vector<std::pair<int, Location>> goods;  // template, place
    } shops[] = {
        {"the smith",
         1040,
         Location(379, 566, 0),
         3,
         {{12, kApron, 13}, {1, kSmithHammer, 0}, {4, kPants, 10}, {3, kBoots, 0}},
         {{1042, Location(378, 567, 0)}, {1043, Location(380, 565, 0)}}},
        {"the provisioner",
         1041,
         Location(398, 566, 0),
         3,
         {{12, kApron, 0}, {2, kBreadBasket, 0}, {23, kSkirt, 12}, {3, kBoots, 0}},
         {{1044, Location(397, 567, 0)}}},
        {"the banker",
         1171,
         Location(388, 541, 3),
         4,
         {{11, kLongHair, 11}, {22, kFineGown, 0}, {2, kGoldPurse, 0}, {3, kBoots, 0}},
         {{1045, Location(387, 542, 3)}}},
        {"the baker",
         12,
         Location(402, 560, 0),
         4,
         {{12, kBakersApron, 0}, {13, kTunic, -1}, {23, kSkirt, 10}, {3, kBoots, 0}},
         {{1048, Location(401, 561, 0)}}},
    };
    for (const Shopkeeper& shop : shops) {
        SCOPED_TRACE(shop.who);
        ASSERT_EQ(byTemplate[shop.templateNumber].size(), 1u);
        CNPC* npc = byTemplate[shop.templateNumber][0]->AsNPC();
        ASSERT_NE(npc, nullptr);
        EXPECT_EQ(npc->GetWorldLocation(), shop.post);
        EXPECT_TRUE(npc->HasNpcFlags(kNpcHoldsStill));
        EXPECT_EQ(npc->GetDirection() & 7, shop.facing);
        for (const Worn& w : shop.worn) {
            CItem* item = npc->GetLayer(w.layer);
            ASSERT_NE(item, nullptr) << "layer " << w.layer;
            EXPECT_EQ(item->GetType(), w.graphic) << "layer " << w.layer;
            if (w.hue >= 0) {
                EXPECT_EQ(item->GetHue(), w.hue) << "layer " << w.layer;
            }
        }
        for (const auto& [goods, at] : shop.goods) {
            ASSERT_EQ(byTemplate[goods].size(), 1u) << goods;
            EXPECT_EQ(byTemplate[goods][0]->GetLocation(), at) << goods;
            EXPECT_EQ(ChebyshevDistanceWrapped(at, shop.post), 1) << goods << " stands beside";
        }
    }
}

// The baker's house shows her trade to whoever comes to her door: she is a woman who stands
// facing the door with nothing between her and it, her oven stands against the north wall
// behind her, and her sign with its pretzel hangs beside the door, outside and clear of where
// the door swings open (the tile west of the doorway, outside).
TEST_F(DemoTownTest, TheBakersHouseShowsHerTrade) {
    using namespace demo_tiles;
    std::vector<u32> serials;
    std::string error;
    ASSERT_TRUE(BuildDemoTown(content->placements, serials, &error)) << error;
    std::map<int, std::vector<CItem*>> byTemplate = ByTemplate(serials);
    ASSERT_EQ(byTemplate[12].size(), 1u);
    const CNPC* baker = byTemplate[12][0]->AsNPC();
    ASSERT_NE(baker, nullptr);
    EXPECT_EQ(baker->GetType(), 401) << "the baker's body is a man's";
    const Location post = baker->GetWorldLocation();
    const Location door = byTemplate[1000][1]->GetLocation();
    ASSERT_EQ(door, Location(402, 563, 0));
    EXPECT_EQ(post.x, door.x) << "she faces her door straight on";
    for (int y = post.y + 1; y < door.y; ++y)
        for (u32 s : serials) {
            const CItem* item = g_objectManager.FindBySerial(s);
            EXPECT_FALSE(!item->IsMobile() && item->GetLocation() == Location(post.x, y, 0))
                << item->GetTemplateId() << " stands between the baker and her door";
        }
    struct Goods {
        int templateNumber, graphic;
        Location at;
    } goods[] = {
        {1047, kBreadOven, Location(403, 558, 0)},
        {1048, kBakersCounter, Location(401, 561, 0)},
        {1007, kBakerySign, Location(403, 564, 0)},
    };
    for (const Goods& g : goods) {
        ASSERT_EQ(byTemplate[g.templateNumber].size(), 1u) << g.templateNumber;
        const CItem* item = byTemplate[g.templateNumber][0];
        EXPECT_EQ(item->GetType(), g.graphic) << g.templateNumber;
        EXPECT_EQ(item->GetLocation(), g.at) << g.templateNumber;
    }
    const Location swung(door.x - 1, door.y + 1, 0);
    for (u32 s : serials)
        EXPECT_NE(g_objectManager.FindBySerial(s)->GetLocation(), swung)
            << "something stands where her door swings open";
}

// One man of the town is dressed and titled as the smith, the one who keeps the shop by the
// square: a player who double-clicks each aproned man reads on his paperdoll who he is. The
// armourer, who mends and sells nothing, stands apart by the north gate and is dressed for his
// own trade, so that a stranger never takes him for the smith: no apron and no hammer, hair of
// another cut and colour with a beard, a tunic of another hue under his own plate armour, a
// steel helm, leather sleeves and gloves, his hands free, and his stand with a suit of armour
// on it beside him.
TEST_F(DemoTownTest, OnlyTheSmithWhoKeepsTheShopIsDressedAndTitledAsASmith) {
    using namespace demo_tiles;
    std::vector<u32> serials;
    std::string error;
    ASSERT_TRUE(BuildDemoTown(content->placements, serials, &error)) << error;
    const Location square(390, 573, 0);
    CPlayer* looker = ConnectedCharacter("Looker", square);
    // The title on the paperdoll a double click on the mobile opens (the use request, 0x06).
    const auto paperdollTitle = [&](CNPC* npc) {
        const Location at = npc->GetWorldLocation();
        looker->RemoveFromWorld();
        looker->PlaceInWorld(Location(at.x, at.y + 1, at.z));
        ReceivedBy(looker);
        const u32 s = npc->GetSerial();
        looker->SetActionDelay(0);  // the wait after the last use has passed
        const Received got =
            ClientSends(looker, {0x06, u8(s >> 24), u8(s >> 16), u8(s >> 8), u8(s)});
        for (const auto& packet : got.Of(0x88))
            if (packet.size() >= 65 && ReadSerial(packet) == s)
                return std::string(reinterpret_cast<const char*>(&packet[5]),
                                   strnlen(reinterpret_cast<const char*>(&packet[5]), 60));
        return std::string("no paperdoll");
    };
    std::vector<int> aproned, hammers, smiths;
    CNPC* armourer = nullptr;
    CNPC* smith = nullptr;
    for (u32 serial : serials) {
        CNPC* npc = g_objectManager.FindBySerial(serial)->AsNPC();
        if (!npc) continue;
        if (npc->GetTemplateId() == 14) {
            armourer = npc;
            EXPECT_EQ(paperdollTitle(npc), std::string(npc->GetRealName()) + " the armourer");
        }
        if (npc->GetTemplateId() == 1040) smith = npc;
        const CItem* apron = npc->GetLayer(12);
        if (!apron || (apron->GetType() != kApron && apron->GetType() != kBakersApron)) continue;
        aproned.push_back(npc->GetTemplateId());
        const std::string title = paperdollTitle(npc);
        if (npc->GetLayer(1) && npc->GetLayer(1)->GetType() == kSmithHammer)
            hammers.push_back(npc->GetTemplateId());
        if (title.find(" the smith") != std::string::npos) smiths.push_back(npc->GetTemplateId());
    }
    DeleteAllSockets();
    // The smith's shop, the baker and the provisioner.
    EXPECT_EQ(aproned.size(), 3u);
    EXPECT_EQ(hammers, std::vector<int>{1040});
    EXPECT_EQ(smiths, std::vector<int>{1040});
    ASSERT_NE(armourer, nullptr);
    ASSERT_NE(smith, nullptr);
    EXPECT_TRUE(HasScript(armourer, "armourer"));
    const auto worn = [](CNPC* npc, int layer) {
        return npc->GetLayer(layer) ? npc->GetLayer(layer)->GetType() : 0;
    };
    const auto hue = [](CNPC* npc, int layer) {
        return npc->GetLayer(layer) ? int(npc->GetLayer(layer)->GetHue()) : -1;
    };
    EXPECT_EQ(worn(armourer, 12), 0) << "the armourer wears an apron";
    EXPECT_EQ(worn(armourer, 1), 0) << "something in the armourer's right hand";
    EXPECT_EQ(worn(armourer, 2), 0) << "something in the armourer's left hand";
    for (const auto& [layer, piece] :
         {std::pair{22, kPlateArmour}, {6, kSteelHelm}, {19, kArmGuards}, {7, kGloves}})
        EXPECT_EQ(worn(armourer, layer), piece) << "layer " << layer;
    int stands = 0;
    for (u32 serial : serials) {
        CItem* item = g_objectManager.FindBySerial(serial);
        if (item->GetType() != kArmourStand) continue;
        ++stands;
        EXPECT_EQ(ChebyshevDistanceWrapped(item->GetLocation(), armourer->GetWorldLocation()), 1)
            << "the armour stand stands beside the armourer";
    }
    EXPECT_EQ(stands, 1);
    EXPECT_NE(worn(armourer, 16), 0) << "the armourer has no beard";
    EXPECT_NE(worn(armourer, 11), worn(smith, 11)) << "the smith's haircut";
    EXPECT_NE(hue(armourer, 11), hue(smith, 11)) << "the smith's hair colour";
    EXPECT_NE(hue(armourer, 13), hue(smith, 13)) << "the smith's tunic";
    const Location northGate(390, 553, 0);
    EXPECT_LE(ChebyshevDistanceWrapped(armourer->GetWorldLocation(), northGate), 3)
        << "the armourer stands by the north gate";
}

// The orcs of the camp look like orcs and fight as they look: their tusked faces take their own
// green hue and stay with them as a beard does (no one lifts one off a corpse), they wear their
// crude armour, and the axe in their hand is the weapon they strike with, in the skill they
// have.
TEST_F(DemoTownTest, TheOrcsAreTuskedArmouredAndStrikeWithTheirAxes) {
    using namespace demo_tiles;
    ASSERT_GT(LoadShippedSkills(), 0);
    std::vector<u32> serials;
    std::string error;
    ASSERT_TRUE(BuildDemoTown(content->placements, serials, &error)) << error;
    int orcs = 0;
    for (u32 s : serials) {
        CNPC* orc = g_objectManager.FindBySerial(s)->AsNPC();
        if (!orc || orc->GetTemplateId() != 700) continue;
        ++orcs;
        CItem* face = orc->GetLayer(16);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->GetType(), kOrcFace);
        EXPECT_NE(orc->GetHue(), 0);
        EXPECT_EQ(face->GetHue(), orc->GetHue());
        EXPECT_TRUE(face->IsHair());
        CItem* armour = orc->GetLayer(13);
        ASSERT_NE(armour, nullptr);
        EXPECT_EQ(armour->GetType(), kOrcArmour);
        CItem* axe = orc->GetLayer(1);
        ASSERT_NE(axe, nullptr);
        EXPECT_EQ(axe->GetType(), kOrcAxe);
        EXPECT_EQ(orc->GetLayer(2), nullptr) << "nothing else in hand";
        CWeapon* weapon = orc->GetWeapon();
        ASSERT_NE(weapon, nullptr);
        EXPECT_EQ(static_cast<CItem*>(weapon), axe);
        EXPECT_TRUE(weapon->IsSlashing());
        EXPECT_EQ(SelectCombatSkill(orc, weapon), kSkillWeaponSlashing);
        EXPECT_GT(orc->GetSkillLevel(kSkillWeaponSlashing), 0);
    }
    EXPECT_EQ(orcs, 2);
    g_skillTable.LoadFromText("");
}

// The inn's patrons sit: each stands on a seat of the inn (a chair, a bench or the throne, all
// in the client's seat table) at the floor's height where it was placed, faces the way town.txt
// gives, and neither walks nor is led off it.
TEST_F(DemoTownTest, TheInnsPatronsSitOnItsSeats) {
    using namespace demo_tiles;
    std::vector<u32> serials;
    std::string error;
    ASSERT_TRUE(BuildDemoTown(content->placements, serials, &error)) << error;
    std::set<int> seatsTaken;
    for (size_t i = 0; i < serials.size(); ++i) {
        const TownPlacement& p = content->placements[i];
        if (p.role != TownRole::kSits) continue;
        SCOPED_TRACE(::testing::Message() << "town.txt line " << p.line);
        CNPC* npc = g_objectManager.FindBySerial(serials[i])->AsNPC();
        ASSERT_NE(npc, nullptr);
        EXPECT_TRUE(npc->HasNpcFlags(kNpcHoldsStill));
        EXPECT_TRUE(npc->HasNpcFlags(kNpcNeverMoves));
        EXPECT_EQ(npc->GetDirection(), p.facing);
        EXPECT_EQ(npc->GetWorldLocation(), p.at);
        int seat = 0;
        for (const CStaticObject* st = g_sectorGrid.CellAt(p.at.x, p.at.y)->statics; st;
             st = st->next) {
            const Location& at = st->GetLocation();
            if (at.x != p.at.x || at.y != p.at.y || at.z != p.at.z) continue;
            const int g = st->GetType();
            if ((g >= kChairs && g < kChairs + 16) || g == kBench || g == kBench + 1 ||
                g == kThrone || g == kThrone + 1)
                seat = g;
        }
        EXPECT_NE(seat, 0) << "no seat under the patron at " << p.at.x << "," << p.at.y;
        seatsTaken.insert(seat);
    }
    // On the benches, the chair and the throne.
    EXPECT_EQ(seatsTaken, (std::set<int>{kChairs, kBench + 1, kThrone}));
}

// Who is hostile to whom, from the resources each holds: wolves hunt players and deer and leave
// each other and the townsfolk alone; the young wolf hunts players only; deer and townsfolk are
// hostile to no one.
TEST_F(DemoTownTest, WolvesHuntPlayersAndDeerAndNoOneElseHunts) {
    std::vector<u32> serials;
    std::string error;
    ASSERT_TRUE(BuildDemoTown(content->placements, serials, &error)) << error;
    std::map<int, std::vector<CNPC*>> byTemplate;
    for (u32 s : serials)
        if (CNPC* npc = g_objectManager.FindBySerial(s)->AsNPC())
            byTemplate[npc->GetTemplateId()].push_back(npc);
    NewCharacter c;
    std::snprintf(c.name, sizeof c.name, "Tamsin");
    c.x = 398;
    c.y = 610;
    c.z = static_cast<s8>(g_worldMap.FindGoodZ(
        Location(c.x, c.y, g_worldMap.GetElevation(c.x, c.y) + 2), -128, 128, 16, 1, nullptr, 0));
    c.strength = c.dexterity = c.intelligence = 30;
    CPlayerRegistry registry;
    CPlayer* player = registry.CreatePlayer(c);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetAlignmentFlags(0), 0x0B) << "meat, human and good";

    struct Who {
        const char* name;
        CMobile* mobile;
    };
    const Who all[] = {
        {"wolf", byTemplate[501].at(0)},
        {"other wolf", byTemplate[501].at(1)},
        {"young wolf", byTemplate[504].at(0)},
        {"deer", byTemplate[502].at(0)},
        {"townsperson", byTemplate[10].at(0)},
        {"guard", byTemplate[11].at(0)},
        {"smith", byTemplate[14].at(0)},
        {"player", player},
    };
    // hostile[a][b]: a hunts b.
    const std::map<std::pair<std::string, std::string>, bool> hunts = {
        {{"wolf", "player"}, true},
        {{"wolf", "deer"}, true},
        {{"other wolf", "player"}, true},
        {{"other wolf", "deer"}, true},
        {{"young wolf", "player"}, true},
    };
    for (const Who& a : all) {
        CNPC* npc = a.mobile->AsNPC();
        if (!npc) continue;
        for (const Who& b : all) {
            if (a.mobile == b.mobile) continue;
            const auto it = hunts.find({a.name, b.name});
            const bool expected = it != hunts.end() && it->second;
            EXPECT_EQ(npc->IsHostileTo(b.mobile), expected) << a.name << " -> " << b.name;
        }
    }
}

// A new warrior who wields the long sword of its kit beats the young wolf of the meadow (the
// wolf comes at it first), nearly always within a minute of the world's pulses: the kit's
// sword strikes for its dice and the young wolf stays to the end. The skills come from the
// shipped table, as the server loads them.
TEST_F(DemoTownTest, ANewWarriorWithItsSwordBeatsTheYoungWolfWithinAMinute) {
    ASSERT_GT(LoadShippedSkills(), 0);
    CPlayerRegistry registry;
    const Location at(368, 618, 4);
    constexpr int kFights = 40;
    constexpr int kMinute = 240;  // a minute of pulses
    // The dice may draw a long run of misses now and then: no fight outlasts two minutes, and
    // nine in ten end within one.
    constexpr int kPulseBound = 2 * kMinute;
    int won = 0, longest = 0, withinAMinute = 0;
    for (int fight = 0; fight < kFights; ++fight) {
        platform::SeedRandom(static_cast<u32>(7001 + fight));
        NewCharacter c;
        std::snprintf(c.name, sizeof c.name, "Tamsin");
        c.x = static_cast<u16>(at.x + 1);
        c.y = static_cast<u16>(at.y);
        c.z = static_cast<s8>(at.z);
        c.strength = c.dexterity = 38;  // the warrior's stats and skills
        c.intelligence = 24;
        const int skills[3][2] = {{4, 33}, {5, 33}, {27, 34}};
        for (int i = 0; i < 3; ++i) {
            c.skill[i] = static_cast<u8>(skills[i][0]);
            c.skillValue[i] = static_cast<u8>(skills[i][1]);
        }
        CPlayer* player = registry.CreatePlayer(c);
        ASSERT_NE(player, nullptr);
        CItem* sword = nullptr;
        for (CItem* i = player->GetLayer(21)->AsContainer()->GetFirstChild(); i;
             i = i->GetNextSibling())
            if (i->AsWeapon() && i->GetType() == 0x0F61) sword = i;
        ASSERT_NE(sword, nullptr) << "the kit's long sword";
        sword->RemoveFromWorld();  // out of the pack, into the hand
        ASSERT_TRUE(sword->EquipOn(player, 1));
        CItem* made = CreateTemplateObject(504, at, 0, 1, nullptr);
        ASSERT_NE(made, nullptr);
        const u32 wolf = made->GetSerial(), you = player->GetSerial();
        StartAttack(made->AsMobile(), player, 0);
        int pulse = 0;
        for (; pulse < kPulseBound; ++pulse) {
            CMobile* w = g_objectManager.FindMobile(wolf);
            CPlayer* p = g_objectManager.FindMobile(you)->AsPlayer();
            if (!w || p->IsGhost()) break;
            p->CombatStep();
            if (CMobile* still = g_objectManager.FindMobile(wolf)) still->CombatStep();
        }
        ASSERT_LT(pulse, kPulseBound) << "fight " << fight << " outlasted two minutes";
        longest = std::max(longest, pulse);
        withinAMinute += pulse < kMinute;
        won += g_objectManager.FindMobile(wolf) == nullptr;
        if (CMobile* w = g_objectManager.FindMobile(wolf)) w->DeleteSelf();
    }
    EXPECT_EQ(won, kFights) << "the longest fight took " << longest << " pulses";
    EXPECT_GE(withinAMinute * 10, kFights * 9) << withinAMinute << " fights ended within a minute";
    g_skillTable.LoadFromText("");
}

// A role given to something that is no creature stops the town naming the line.
TEST_F(DemoTownTest, ARoleForAThingIsRefusedNamingTheLine) {
    std::vector<TownPlacement> placements(1);
    placements[0].templateNumber = 1000;  // a door
    placements[0].at = Location(374, 563, 0);
    placements[0].role = TownRole::kLoiter;
    placements[0].line = 12;
    std::vector<u32> serials;
    std::string error;
    EXPECT_FALSE(BuildDemoTown(placements, serials, &error));
    EXPECT_EQ(error, "town.txt:12: template 1000 makes no creature to give a role");
}

TEST_F(DemoTownTest, TheSameTownEveryTime) {
    const u32 first = g_objectManager.PeekSerialCounter();
    std::vector<u32> a, b;
    std::string error;
    ASSERT_TRUE(BuildDemoTown(content->placements, a, &error)) << error;
    const std::string once = Describe(a);
    DeleteAllObjects();
    g_objectManager.SetSerialCounter(first);
    ASSERT_TRUE(BuildDemoTown(content->placements, b, &error)) << error;
    EXPECT_EQ(a, b);
    EXPECT_EQ(Describe(b), once);
}

// The town as the content builder writes it is the town the server loads and writes back: every
// object under the serial it was made with, and the same bytes.
TEST_F(DemoTownTest, SavedLoadedAndSavedAgainTheTownIsTheSameBytes) {
    std::vector<u32> serials;
    std::string error;
    ASSERT_TRUE(BuildDemoTown(content->placements, serials, &error)) << error;
    std::vector<u32> all;
    g_objectManager.CollectAllSerials(all);
    // The alignment bytes are not saved; the load derives them again from what each holds.
    std::map<u32, std::pair<u8, u8>> alignment;
    for (u32 s : all)
        if (CMobile* m = g_objectManager.FindBySerial(s)->AsMobile())
            alignment[s] = {m->GetAlignmentFlags(0), m->GetAlignmentFlags(1)};
    const SectorPair first = BuildDynamicPair();
    DeleteAllObjects();
    DynamicLoadReport report;
    ASSERT_EQ(LoadDynamicObjects(first.index, first.data, "dynamic0.mul", &report), 0)
        << report.error;
    for (int r = 0; r < static_cast<int>(DropReason::kCount); ++r)
        EXPECT_EQ(report.dropped[r], 0) << DropReasonName(static_cast<DropReason>(r));
    EXPECT_EQ(report.loaded, static_cast<int>(all.size()));
    for (u32 s : serials)
        EXPECT_NE(g_objectManager.FindBySerial(s), nullptr) << s;
    int hunters = 0;
    for (const auto& [s, bytes] : alignment) {
        CMobile* m = g_objectManager.FindBySerial(s)->AsMobile();
        ASSERT_NE(m, nullptr) << s;
        EXPECT_EQ(std::make_pair(m->GetAlignmentFlags(0), m->GetAlignmentFlags(1)), bytes) << s;
        hunters += bytes.second != 0;
    }
    EXPECT_EQ(hunters, 6)
        << "the wolves (after meat and people), the guards and the watchman (after evil)";
    const SectorPair second = BuildDynamicPair();
    EXPECT_EQ(first.index, second.index);
    EXPECT_EQ(std::string(first.data.begin(), first.data.end()),
              std::string(second.data.begin(), second.data.end()));
    // The guards' halberds are weapons of their weapon template.
    for (u32 s : serials) {
        CItem* guard = g_objectManager.FindBySerial(s);
        if (!guard || !guard->IsGuard()) continue;
        CItem* held = guard->AsMobile()->GetLayer(2);
        ASSERT_NE(held, nullptr);
        CWeapon* halberd = held->AsWeapon();
        ASSERT_NE(halberd, nullptr);
        EXPECT_NE(g_weaponTemplates.Get(halberd->GetWeaponTemplate()), nullptr);
    }
}

// The kits dress a character who wears the pack its creation gave it, and fill that pack.
TEST_F(DemoTownTest, StartingKits) {
    auto* player = new CPlayer;
    player->SetBodyType(400);
    player->SetRealStat(kStatStrength, 30);
    player->PlaceInWorld(Location(390, 575, 0));
    CItem* worn = g_objectManager.CreateContainer(demo_tiles::kBackpack);
    ASSERT_TRUE(worn->EquipOn(player, 21));
    EXPECT_EQ(player->BecomeTemplate(2998, 0), 1);
    EXPECT_EQ(player->BecomeTemplate(3013, 0), 1);
    CItem* pack = player->GetLayer(21);
    ASSERT_EQ(pack, worn);
    ASSERT_NE(player->GetLayer(5), nullptr);
    EXPECT_EQ(player->GetLayer(5)->GetType(), demo_tiles::kShirt);
    ASSERT_NE(player->GetLayer(4), nullptr);
    EXPECT_EQ(player->GetLayer(4)->GetType(), demo_tiles::kPants);
    int breads = 0, gold = 0;
    for (CItem* c = pack->AsContainer()->GetFirstChild(); c; c = c->GetNextSibling()) {
        if (c->GetType() == demo_tiles::kBread) breads += c->GetQuantity();
        if (c->GetType() == demo_tiles::kGold) gold += c->GetQuantity();
        // Every piece of the kit is starting equipment, which a death spares; none is a second
        // pack.
        EXPECT_TRUE(HasScript(c, "starteq")) << c->GetType();
        EXPECT_NE(c->GetType(), demo_tiles::kBackpack);
    }
    EXPECT_EQ(gold, 100);
    EXPECT_EQ(breads, 7);
    for (int layer : {4, 5})
        EXPECT_TRUE(HasScript(player->GetLayer(layer), "starteq")) << layer;
}

TEST_F(DemoTownTest, ANewCharacterIsDressedByItsKit) {
    NewCharacter c;
    std::snprintf(c.name, sizeof c.name, "Mira");
    c.x = 390;
    c.y = 575;
    c.sex = 1;
    c.strength = c.dexterity = 30;
    c.intelligence = 40;
    c.skill[0] = 13;
    c.skillValue[0] = 50;
    c.skill[1] = 1;
    c.skillValue[1] = 30;
    c.skill[2] = 2;
    c.skillValue[2] = 20;
    CPlayerRegistry registry;
    CPlayer* player = registry.CreatePlayer(c);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->GetLayer(5), nullptr) << "the female kit's shirt";
    ASSERT_NE(player->GetLayer(23), nullptr) << "the female kit's skirt";
    EXPECT_EQ(player->GetLayer(23)->GetType(), demo_tiles::kSkirt);
    EXPECT_NE(player->GetLayer(23)->GetHue(), 0);
    int gold = 0;
    for (CItem* i = player->GetLayer(21)->AsContainer()->GetFirstChild(); i;
         i = i->GetNextSibling()) {
        if (i->GetType() == demo_tiles::kGold) gold += i->GetQuantity();
    }
    EXPECT_GT(gold, 0);
}

// Whatever three skills a new character starts with, it holds no two of one weapon: the
// clothes' kit and every skill's kit each give a weapon no other kit gives. Each skill's kit
// is made as creation makes it, for both sexes; the warrior's three skills are made together.
TEST_F(DemoTownTest, NoStartingSkillsGiveTwoOfOneWeapon) {
    CPlayerRegistry registry;
    // The weapons the character holds, worn or packed at any depth, by graphic.
    const auto weapons = [](CPlayer* player) {
        std::vector<u32> serials;
        g_objectManager.CollectAllSerials(serials);
        std::map<int, int> held;
        for (u32 s : serials) {
            CItem* item = g_objectManager.FindBySerial(s);
            if (!item || item == player || !item->AsWeapon()) continue;
            CItem* top = item;
            while (top->GetContainer())
                top = top->GetContainer();
            if (top == player) ++held[item->GetType()];
        }
        return held;
    };
    const auto create = [&](int sex, std::vector<int> skills) {
        NewCharacter c;
        std::snprintf(c.name, sizeof c.name, "Kit");
        c.x = 390;
        c.y = 575;
        c.sex = static_cast<u8>(sex);
        c.strength = c.dexterity = 38;
        c.intelligence = 24;
        for (int i = 0; i < 3; ++i) {
            // A skill number past the table gives the character nothing.
            c.skill[i] = static_cast<u8>(i < static_cast<int>(skills.size()) ? skills[i] : 255);
            c.skillValue[i] = static_cast<u8>(i < static_cast<int>(skills.size()) ? 33 : 0);
        }
        CPlayer* player = registry.CreatePlayer(c);
        EXPECT_NE(player, nullptr);
        return player;
    };
    constexpr int kSkills = 50;
    for (int sex : {0, 1}) {
        const std::map<int, int> clothes = weapons(create(sex, {}));
        EXPECT_EQ(clothes.count(demo_tiles::kLongSword), 1u) << "the clothes' long sword";
        std::map<int, int> givenBy;  // weapon graphic -> the skill whose kit gives it
        for (int skill = 0; skill < kSkills; ++skill) {
            for (const auto& [graphic, count] : weapons(create(sex, {skill}))) {
                EXPECT_EQ(count, 1) << "skill " << skill << " holds " << count << " of " << graphic;
                if (clothes.count(graphic)) continue;
                const auto [at, fresh] = givenBy.emplace(graphic, skill);
                EXPECT_TRUE(fresh) << "skills " << at->second << " and " << skill << " both give "
                                   << graphic;
            }
        }
        // The warrior: arms lore, shield work and battle tactics.
        for (const auto& [graphic, count] : weapons(create(sex, {4, 5, 27})))
            EXPECT_EQ(count, 1) << "a warrior of sex " << sex << " holds " << count << " of "
                                << graphic;
    }
}

}  // namespace

namespace {

// The cottage east of the square: its walls stand in the way, its floor takes a walker, and
// whoever holds the key from its chest is at home on that floor.
TEST_F(DemoTownTest, TheCottageIsAHomeForWhoeverHoldsItsKey) {
    std::vector<u32> serials;
    std::string error;
    ASSERT_TRUE(BuildDemoTown(content->placements, serials, &error)) << error;
    const Location sign(409, 578, 0);
    const u32 masterSerial = IsAnyMultiAt(sign);
    CItem* master = g_objectManager.FindBySerial(masterSerial);
    ASSERT_NE(master, nullptr);
    ASSERT_NE(master->GetMultiInstance(), nullptr);
    EXPECT_EQ(master->GetLocation(), sign);
    EXPECT_EQ(GetWorldItemPacketValues().MultiType(*master), kCottageMultiType);
    u32 doorSerial = 0;
    ASSERT_TRUE(ObjVars::GetObject(master->ScriptAttachments(), "myhousedoor", doorSerial));
    CItem* door = g_objectManager.FindBySerial(doorSerial);
    ASSERT_NE(door, nullptr);
    EXPECT_TRUE(door->IsDoor());
    EXPECT_EQ(door->GetMultiLink()->GetMasterSerial(), masterSerial);

    // A wall refuses a walker; the floor inside takes one.
    const Location wall(407, 575, 0), floor(409, 575, 0);
    EXPECT_EQ(g_worldMap.CanExistAt(wall, 16, 1, nullptr, 0), 0);
    EXPECT_NE(g_worldMap.CanExistAt(floor, 16, 1, nullptr, 0), 0);

    // The key lies in the chest on the floor.
    std::vector<CItem*> found;
    g_worldMap.CollectObjectsAt(410, 574, 0, 0, found, [](CItem* o) { return o->IsContainer(); });
    ASSERT_EQ(found.size(), 1u);
    CItem* key = found[0]->AsContainer()->GetFirstChild();
    ASSERT_NE(key, nullptr);
    EXPECT_NE(key->FindObjVarListHolder("whatIUnlock", door), nullptr);

    CPlayer* visitor = new CPlayer;
    visitor->PlaceInWorldQuiet(floor);
    EXPECT_FALSE(visitor->IsInOwnHouse());
    key->RemoveFromWorld();
    ASSERT_TRUE(key->EquipOn(visitor, 1));
    EXPECT_TRUE(visitor->IsInOwnHouse());
    visitor->RemoveFromWorldQuiet();
    visitor->PlaceInWorldQuiet(Location(409, 580, 0));  // outside, before the sign
    EXPECT_FALSE(visitor->IsInOwnHouse());
}

}  // namespace
