// The starting kits of the demo's templates against the professions a new character starts
// from: every weapon and piece of armour a profession's kit gives (the clothes' kit, then the
// kit of each of its three skills) is one its starting strength can wear.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "client/gumps/frontend/creation/profession_presets.h"
#include "server/world/map/tile_data.h"
#include "tests/test_paths.h"
#include "tools/content_builder/mobile_content.h"
#include "tools/content_builder/tile_set.h"

namespace {

// The graphics each template of the text puts on or into its object (`<eq graphic ...>`).
std::map<int, std::vector<int>> TemplateGraphics(const std::string& text) {
    std::map<int, std::vector<int>> out;
    std::istringstream in(text);
    int current = -1;
    for (std::string line; std::getline(in, line);) {
        if (line.size() > 1 && line[0] == '<' && std::isdigit(static_cast<unsigned char>(line[1])))
            current = std::atoi(line.c_str() + 1);
        else if (current >= 0 && line.rfind("<eq ", 0) == 0 &&
                 std::isdigit(static_cast<unsigned char>(line[4])))
            out[current].push_back(std::atoi(line.c_str() + 4));
    }
    return out;
}

TEST(StartingKits, EveryProfessionCanWearWhatItsKitGives) {
    std::ifstream in(std::string(TestSourceDir()) + "/content/templatestable.dat");
    std::stringstream text;
    text << in.rdbuf();
    const std::map<int, std::vector<int>> templates = TemplateGraphics(text.str());
    ASSERT_TRUE(templates.count(2998) && templates.count(2999));
    std::map<int, int> strengthNeeded;  // by weapon template number
    const std::string need = "Strength Needed: ";
    for (const auto& [number, weapon] : DemoWeaponTemplates()) {
        const size_t at = weapon.find(need);
        ASSERT_NE(at, std::string::npos) << number;
        strengthNeeded[number] = std::atoi(weapon.c_str() + at + need.size());
    }
    const TileSet& tiles = DemoTileSet();
    for (const ProfessionPreset& p : ProfessionPresets()) {
        const int strength = ScaleProfessionWeights(p.weights)[0];
        std::vector<int> kits = {2998, 2999};
        for (int skill : p.skills)
            kits.push_back(3000 + skill);
        for (int kit : kits) {
            auto it = templates.find(kit);
            if (it == templates.end()) continue;
            for (int graphic : it->second) {
                const StaticTileRecord& tile = tiles.statics[graphic];
                if (!(tile.flags & (kTileWeapon | kTileArmour))) continue;
                ASSERT_TRUE(strengthNeeded.count(static_cast<int>(tile.value))) << graphic;
                EXPECT_LE(strengthNeeded[static_cast<int>(tile.value)], strength)
                    << p.name << " (strength " << strength << ") and " << tile.name
                    << " of kit " << kit;
            }
        }
    }
}

}  // namespace
