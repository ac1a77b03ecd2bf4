// Every picture the demo's content places or the game draws is in the install the build
// writes: the statics of the map and the multis, the items the templates make (and what they
// carry, wear, sell and spawn), the gold's pictures by amount, the frames of animated statics,
// the pointers; and for every body the templates make, the animations the world view picks for
// it standing, walking, running and in war mode in every facing, its corpse, and each worn
// layer's pictures in every human action.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "client/world/objects/client_mobile.h"
#include "client/world/view/mobile_draw.h"
#include "tests/test_paths.h"
#include "tools/content_builder/anim_files.h"
#include "tools/content_builder/art_files.h"
#include "tools/content_builder/effect_art.h"
#include "tools/content_builder/multi_content.h"
#include "tools/content_builder/terrain.h"
#include "tools/content_builder/tile_set.h"

namespace {

std::vector<u8> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<u8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The ids present in an index file of the install (12-byte entries, offset -1 for none).
std::set<u32> PresentIds(const char* name) {
    const std::vector<u8> index = ReadFile(std::string(TestRunDir()) + "/" + name);
    std::set<u32> ids;
    for (size_t i = 0; i + 12 <= index.size(); i += 12) {
        s32 offset;
        std::memcpy(&offset, index.data() + i, 4);
        if (offset >= 0) ids.insert(static_cast<u32>(i / 12));
    }
    return ids;
}

// The numbers the templates name: items made ("<type item N>" and what "<eq ...>" gives,
// one number or a "{ graphic weight ... }" choice) and bodies ("<type normal|guard|shopkeeper
// B>").
struct TemplateNumbers {
    std::set<int> graphics;
    std::set<int> bodies;
};

TemplateNumbers ReadTemplates() {
    const std::vector<u8> bytes =
        ReadFile(std::string(TestSourceDir()) + "/content/templatestable.dat");
    const std::string text(bytes.begin(), bytes.end());
    TemplateNumbers out;
    size_t at = 0;
    while ((at = text.find('<', at)) != std::string::npos) {
        const size_t end = text.find('>', at);
        if (end == std::string::npos) break;
        std::istringstream entry(text.substr(at + 1, end - at - 1));
        at = end;
        std::string word;
        entry >> word;
        if (word == "type") {
            std::string kind;
            int number = 0;
            entry >> kind >> number;
            if (kind == "item") out.graphics.insert(number);
            if (kind == "normal" || kind == "guard" || kind == "shopkeeper") out.bodies.insert(number);
        } else if (word == "eq") {
            std::string first;
            entry >> first;
            if (first != "{") {
                out.graphics.insert(std::stoi(first));
                continue;
            }
            // A choice: graphic and weight pairs up to the brace.
            std::string graphic, weight;
            while (entry >> graphic && graphic != "}" && entry >> weight)
                out.graphics.insert(std::stoi(graphic));
        }
    }
    return out;
}

TEST(DemoArtIds, EveryPlacedOrDrawnStaticHasItsArt) {
    const std::set<u32> art = PresentIds("artidx.mul");
    ASSERT_FALSE(art.empty());
    std::set<int> graphics;
    const DemoWorld world = BuildDemoWorld(0, 0, 1024, 1024);
    for (const StaticEntry& s : world.statics)
        graphics.insert(s.graphic);
    for (const auto& [type, def] : DemoMultiDefinitions())
        for (const MultiComponentEntry& c : def.components)
            graphics.insert(c.graphic);
    const TemplateNumbers templates = ReadTemplates();
    graphics.insert(templates.graphics.begin(), templates.graphics.end());
    // Every named graphic of the tile set can be made by a script or shown in a window.
    const TileSet& tiles = DemoTileSet();
    for (int g = 0; g < kTileCount; ++g)
        if (tiles.statics[g].name[0] != '\0') graphics.insert(g);
    EXPECT_GT(graphics.size(), 90u);
    for (int g : graphics) {
        // The templates' graphic 0 is "none".
        if (g == 0) continue;
        EXPECT_EQ(art.count(0x4000u + static_cast<u32>(g)), 1u) << "graphic " << g;
        // A picture of its own, not a block of the set's generic art.
        if (!PaintsEffectArt(g)) {
            EXPECT_NE(StaticDrawingName(g), nullptr) << "graphic " << g;
        }
    }
    // Coins by amount: one, a few, a heap.
    for (int g : {demo_tiles::kGold + 0, demo_tiles::kGold + 1, demo_tiles::kGold + 2})
        EXPECT_EQ(art.count(0x4000u + static_cast<u32>(g)), 1u) << "gold " << g;
    // Every frame an animated static steps through.
    const std::vector<AnimRecord> animated = DemoAnimData();
    for (int g = 0; g < kTileCount; ++g) {
        const AnimRecord& a = animated[static_cast<size_t>(g)];
        for (int f = 0; f < a.frameCount; ++f)
            EXPECT_EQ(art.count(0x4000u + static_cast<u32>(g + a.frames[f])), 1u)
                << "graphic " << g << " frame " << f;
    }
    for (u32 id = kFirstCursorArt; id <= kLastCursorArt; ++id)
        EXPECT_EQ(art.count(id), 1u) << "pointer " << id;
}

TEST(DemoArtIds, EveryBodyHasWhatTheWorldViewAsksOfIt) {
    const std::set<u32> anim = PresentIds("anim.idx");
    ASSERT_FALSE(anim.empty());
    std::set<int> bodies = ReadTemplates().bodies;
    bodies.insert(400);
    bodies.insert(401);
    // Ghosts are drawn with the living bodies' pictures.
    for (int body : bodies) {
        for (int facing = 0; facing < 8; ++facing) {
            for (const bool standing : {false, true}) {
                for (const bool war : {false, true}) {
                    for (const bool running : {false, true}) {
                        SCOPED_TRACE(::testing::Message() << "body " << body << " facing " << facing
                                                          << (standing ? " standing" : " moving")
                                                          << (war ? " war" : "")
                                                          << (running ? " running" : ""));
                        CClientMobile m(0x10, body, 0);
                        m.idle = standing ? 1 : 0;
                        m.warMode = war ? 1 : 0;
                        int id = -1, frame = -1;
                        GetAnimationId(body, facing, 0, -1, 0, running, &m, id, frame);
                        EXPECT_EQ(anim.count(static_cast<u32>(id)), 1u) << id;
                    }
                }
            }
            for (const int second : {0, 0x80}) {
                int id = -1, frame = -1;
                GetCorpseAnimationId(body, facing | second, id, frame);
                EXPECT_EQ(anim.count(static_cast<u32>(id)), 1u)
                    << "corpse of " << body << " facing " << facing << " " << second;
            }
        }
    }
    // Each worn layer in every action of a person, in the five stored directions.
    for (const WornAnimation& w : DemoWornAnimations())
        for (int action : DemoHumanActions())
            for (int d = 0; d < 5; ++d)
                EXPECT_EQ(anim.count(HumanAnimationId(w.animation, action, d)), 1u)
                    << "layer " << w.animation << " action " << action << " direction " << d;
}

}  // namespace
