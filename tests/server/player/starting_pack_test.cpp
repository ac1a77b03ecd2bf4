// A new character's pack on the demo's own kits: whatever three skills the character starts
// with (every choice among the skills whose kit puts something in the pack, so every
// profession of the creation screens too), man or woman, each piece's picture lies inside the
// pack window's item area and clear of every other, so that each is seen and taken at once;
// after a death the kit, the worn pieces too, lies so again. (The pictures' sizes are checked
// against the client's drawing in the protocol test of the starting pack.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "server/world/items/container_layout.h"
#include "server/world/map/tile_data.h"
#include "server/world/mobiles/skill_table.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"
#include "tests/server/world/demo_town_fixture.h"

namespace {

constexpr int kBackpackLayer = 21;
constexpr int kSkillKitTemplate = 3000;

struct Box {
    int left, top, right, bottom;
    int graphic;
};

// Whether every piece's picture lies inside the pack window's item area and clear of every
// other; the first fault named.
::testing::AssertionResult LiesApart(const CContainer& pack) {
    int minX, maxX, minY, maxY;
    pack.GetGumpBounds(minX, maxX, minY, maxY);
    std::vector<Box> boxes;
    for (CItem* i = pack.GetFirstChild(); i; i = i->GetNextSibling()) {
        int w = 0, h = 0;
        ContainedPictureSize(*i, w, h);
        const Location& at = i->GetLocation();
        const Box box{at.x, at.y, at.x + w, at.y + h, i->GetType()};
        if (!(box.left >= minX && box.top >= minY && box.right <= maxX && box.bottom <= maxY))
            return ::testing::AssertionFailure() << "graphic " << box.graphic << " at "
                                                 << box.left << "," << box.top
                                                 << " leaves the item area";
        for (const Box& o : boxes)
            if (!(box.right <= o.left || o.right <= box.left || box.bottom <= o.top ||
                  o.bottom <= box.top))
                return ::testing::AssertionFailure()
                       << "graphic " << box.graphic << " at " << box.left << "," << box.top
                       << " covers graphic " << o.graphic << " at " << o.left << "," << o.top;
        boxes.push_back(box);
    }
    return ::testing::AssertionSuccess() << boxes.size() << " pieces";
}

// A character has the skills the shipped table names.
bool LoadShippedSkills() {
    std::ifstream table(kContentDir + "/skills.txt");
    std::ostringstream text;
    text << table.rdbuf();
    return g_skillTable.LoadFromText(text.str()) > 0;
}

// The skills whose kit puts something in the pack, and a new character of three of them.
std::vector<int> KitSkills() {
    std::vector<int> kitSkills;
    for (int n = 0; n < 50; ++n)
        if (g_templateTable.Find(kSkillKitTemplate + n)) kitSkills.push_back(n);
    return kitSkills;
}
NewCharacter Character(const int (&skills)[3], u8 sex) {
    NewCharacter n;
    std::snprintf(n.name, sizeof n.name, "Kit");
    n.x = 390;
    n.y = 575;
    n.z = 0;
    n.sex = sex;
    n.strength = n.dexterity = 33;
    n.intelligence = 34;
    for (int i = 0; i < 3; ++i) {
        n.skill[i] = static_cast<u8>(skills[i]);
        n.skillValue[i] = 33;
    }
    return n;
}
std::string Who(const int (&skills)[3], u8 sex) {
    return "skills " + std::to_string(skills[0]) + ", " + std::to_string(skills[1]) + ", " +
           std::to_string(skills[2]) + (sex ? ", woman" : ", man");
}

TEST_F(DemoTownTest, EveryStartingKitLiesApartInThePack) {
    const std::vector<int> kitSkills = KitSkills();
    ASSERT_GE(kitSkills.size(), 10u);
    ASSERT_TRUE(LoadShippedSkills());
    CPlayerRegistry registry;
    int kits = 0;
    size_t largest = 0;
    for (size_t a = 0; a < kitSkills.size(); ++a)
        for (size_t b = a + 1; b < kitSkills.size(); ++b)
            for (size_t c = b + 1; c < kitSkills.size(); ++c)
                for (u8 sex : {0, 1}) {
                    const int skills[3] = {kitSkills[a], kitSkills[b], kitSkills[c]};
                    const std::string who = Who(skills, sex);
                    CPlayer* player = registry.CreatePlayer(Character(skills, sex));
                    ASSERT_NE(player, nullptr) << who;
                    CItem* worn = player->GetLayer(kBackpackLayer);
                    ASSERT_TRUE(worn && worn->AsContainer()) << who;
                    const ::testing::AssertionResult apart = LiesApart(*worn->AsContainer());
                    ASSERT_TRUE(apart) << who;
                    size_t pieces = 0;
                    for (CItem* i = worn->AsContainer()->GetFirstChild(); i; i = i->GetNextSibling())
                        ++pieces;
                    largest = std::max(largest, pieces);
                    ++kits;
                }
    EXPECT_GE(largest, 9u) << "no kit as large as the bowyer's was tried";
    EXPECT_GT(kits, 0);
    g_skillTable.LoadFromText("");
}

// After a death the ghost's pack holds the whole kit again, the pieces it wore among them, laid
// out as a new character's pack is: every piece apart, where a fresh layout of the same pieces
// puts it (not a pile with the shield over the spellbook and the sword over the cap). Each kit
// is tried, its wearable pieces worn first.
TEST_F(DemoTownTest, AfterADeathTheKitLiesInThePackAsANewCharactersDoes) {
    ASSERT_TRUE(LoadShippedSkills());
    const std::vector<int> kitSkills = KitSkills();
    ASSERT_GE(kitSkills.size(), 3u);
    CPlayerRegistry registry;
    CPlayerRegistry* saved = SetPlayerRegistry(&registry);
    size_t wornAtMost = 0;
    for (size_t k = 0; k < kitSkills.size(); ++k) {
        const int skills[3] = {kitSkills[k], kitSkills[(k + 1) % kitSkills.size()],
                               kitSkills[(k + 2) % kitSkills.size()]};
        const std::string who = Who(skills, 0);
        CPlayer* player = registry.CreatePlayer(Character(skills, 0));
        ASSERT_NE(player, nullptr) << who;
        CItem* worn = player->GetLayer(kBackpackLayer);
        ASSERT_TRUE(worn && worn->AsContainer()) << who;
        CContainer& pack = *worn->AsContainer();
        std::vector<CItem*> pieces;
        for (CItem* i = pack.GetFirstChild(); i; i = i->GetNextSibling())
            pieces.push_back(i);
        size_t wearing = 0;
        for (CItem* piece : pieces) {
            const StaticTileRecord& tile = GetTileData().Static(piece->GetType());
            if (!(tile.flags & kTileWearable) || tile.layer == 0 || tile.layer == kBackpackLayer ||
                player->GetLayer(tile.layer))
                continue;
            // A piece the figure cannot wear beside what it wears (a second hand's) stays.
            const Location at = piece->GetLocation();
            piece->RemoveFromWorld();
            if (piece->EquipOn(player, tile.layer)) {
                ++wearing;
                continue;
            }
            ASSERT_TRUE(piece->AddToContainer(worn, at)) << who << ": graphic " << piece->GetType();
        }
        wornAtMost = std::max(wornAtMost, wearing);

        player->Kill(nullptr, 1);

        ASSERT_TRUE(player->IsGhost()) << who;
        ASSERT_EQ(player->GetLayer(kBackpackLayer), worn) << who;
        for (CItem* piece : pieces)
            EXPECT_EQ(piece->GetContainer(), worn) << who << ": graphic " << piece->GetType();
        const ::testing::AssertionResult apart = LiesApart(pack);
        EXPECT_TRUE(apart) << who;
        std::vector<std::pair<u32, Location>> after;
        for (CItem* i = pack.GetFirstChild(); i; i = i->GetNextSibling())
            after.push_back({i->GetSerial(), i->GetLocation()});
        LayOutContents(pack);
        for (const auto& [serial, at] : after) {
            const CItem* piece = g_objectManager.FindBySerial(serial);
            ASSERT_NE(piece, nullptr);
            EXPECT_TRUE(piece->GetLocation().x == at.x && piece->GetLocation().y == at.y)
                << who << ": graphic " << piece->GetType() << " lies at " << at.x << ","
                << at.y << ", a fresh layout puts it at " << piece->GetLocation().x << ","
                << piece->GetLocation().y;
        }
    }
    EXPECT_GE(wornAtMost, 2u) << "no kit with pieces to wear was tried";
    SetPlayerRegistry(saved);
    g_skillTable.LoadFromText("");
}

}  // namespace
