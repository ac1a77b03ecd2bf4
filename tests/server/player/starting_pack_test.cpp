// A new character's pack on the demo's own kits: whatever three skills the character starts
// with (every choice among the skills whose kit puts something in the pack, so every
// profession of the creation screens too), man or woman, each piece's picture lies inside the
// pack window's item area and clear of every other, so that each is seen and taken at once.
// (The pictures' sizes are checked against the client's drawing in the protocol test of the
// starting pack.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "server/world/items/container_layout.h"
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

TEST_F(DemoTownTest, EveryStartingKitLiesApartInThePack) {
    std::vector<int> kitSkills;
    for (int n = 0; n < 50; ++n)
        if (g_templateTable.Find(kSkillKitTemplate + n)) kitSkills.push_back(n);
    ASSERT_GE(kitSkills.size(), 10u);
    // A character has the skills the shipped table names.
    std::ifstream table(kContentDir + "/skills.txt");
    std::ostringstream text;
    text << table.rdbuf();
    ASSERT_GT(g_skillTable.LoadFromText(text.str()), 0);
    CPlayerRegistry registry;
    int kits = 0;
    size_t largest = 0;
    for (size_t a = 0; a < kitSkills.size(); ++a)
        for (size_t b = a + 1; b < kitSkills.size(); ++b)
            for (size_t c = b + 1; c < kitSkills.size(); ++c)
                for (u8 sex : {0, 1}) {
                    NewCharacter n;
                    std::snprintf(n.name, sizeof n.name, "Kit");
                    n.x = 390;
                    n.y = 575;
                    n.z = 0;
                    n.sex = sex;
                    n.strength = n.dexterity = 33;
                    n.intelligence = 34;
                    const int skills[3] = {kitSkills[a], kitSkills[b], kitSkills[c]};
                    for (int i = 0; i < 3; ++i) {
                        n.skill[i] = static_cast<u8>(skills[i]);
                        n.skillValue[i] = 33;
                    }
                    const std::string who = "skills " + std::to_string(skills[0]) + ", " +
                                            std::to_string(skills[1]) + ", " +
                                            std::to_string(skills[2]) + (sex ? ", woman" : ", man");
                    CPlayer* player = registry.CreatePlayer(n);
                    ASSERT_NE(player, nullptr) << who;
                    CItem* worn = player->GetLayer(kBackpackLayer);
                    ASSERT_TRUE(worn && worn->AsContainer()) << who;
                    const CContainer& pack = *worn->AsContainer();
                    int minX, maxX, minY, maxY;
                    pack.GetGumpBounds(minX, maxX, minY, maxY);
                    std::vector<Box> boxes;
                    for (CItem* i = pack.GetFirstChild(); i; i = i->GetNextSibling()) {
                        int w = 0, h = 0;
                        ContainedPictureSize(*i, w, h);
                        const Location& at = i->GetLocation();
                        const Box box{at.x, at.y, at.x + w, at.y + h, i->GetType()};
                        ASSERT_TRUE(box.left >= minX && box.top >= minY && box.right <= maxX &&
                                    box.bottom <= maxY)
                            << who << ": graphic " << box.graphic << " at " << box.left << ","
                            << box.top << " leaves the item area";
                        for (const Box& o : boxes)
                            ASSERT_TRUE(box.right <= o.left || o.right <= box.left ||
                                        box.bottom <= o.top || o.bottom <= box.top)
                                << who << ": graphic " << box.graphic << " at " << box.left << ","
                                << box.top << " covers graphic " << o.graphic << " at " << o.left
                                << "," << o.top;
                        boxes.push_back(box);
                    }
                    largest = std::max(largest, boxes.size());
                    ++kits;
                }
    EXPECT_GE(largest, 9u) << "no kit as large as the bowyer's was tried";
    EXPECT_GT(kits, 0);
    g_skillTable.LoadFromText("");
}

}  // namespace
