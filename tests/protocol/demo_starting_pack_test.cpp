// A new character's starting pack as the client shows it, with both halves real: the server
// main loop runs the shipped demo world, the client's link and world run on the test thread
// over the generated client install. A bowyer (the profession whose kit is the largest: the
// clothes' kit with its coins, bread, long sword, bag and spellbook, a shield, logs, a bow and
// arrows) opens the pack: every piece arrives, and each piece's picture, as the client draws it
// (a pile of coins by its amount, another stack twice), lies inside the pack window's item area
// and clear of every other, so that each is seen and taken at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/data/pictures/pixel_spans.h"
#include "client/gumps/framework/drawing/gump_drawing.h"
#include "client/render/span_blit.h"
#include "tests/protocol/demo_world_play_fixture.h"

namespace {

constexpr int kBackpackGump = 60;
constexpr int kStackOffset = 5;
// Skills 5, 8 and 31: a shield, ten logs, and a bow with thirty arrows.
constexpr u8 kBowyerSkills[3] = {5, 8, 31};
constexpr size_t kBowyerKitPieces = 9;

struct Picture {
    int graphic;
    ClipRect box;
};

class DemoStartingPackTest : public DemoWorldPlayFixture {};

TEST_F(DemoStartingPackTest, EveryPieceOfTheKitLiesApartInsideThePackWindow) {
    CreateCharacterRequest c = TesterCreation("Bowyer");
    c.slot = 0;
    for (int i = 0; i < 3; ++i)
        c.skills[i] = kBowyerSkills[i];
    driver.ScriptCreate(c);
    driver.StartAccountLogin("Bowyer", "pw");
    ASSERT_TRUE(WaitFor([&] { return hooks.inWorld && hooks.inGame; }))
        << ::testing::PrintToString(hooks.calls);
    CClientItem* worn = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        worn = ThePlayer() ? ThePlayer()->layers[kBackpackLayer] : nullptr;
        return worn != nullptr;
    })) << "the player wears no pack";
    const u32 serial = worn->serial;
    // A double click on the pack (0x06) opens it: its contents come with the window.
    ASSERT_NO_FATAL_FAILURE(
        Send({0x06, u8(serial >> 24), u8(serial >> 16), u8(serial >> 8), u8(serial)}));
    std::vector<const CClientObject*> kit;
    ASSERT_TRUE(WaitFor([&] {
        kit.clear();
        const auto* pack =
            dynamic_cast<const CClientContainer*>(TheClientWorld().FindBySerial(serial));
        for (const CClientObject* o = pack ? pack->contents : nullptr; o; o = o->allNext)
            kit.push_back(o);
        return kit.size() == kBowyerKitPieces;
    })) << kit.size()
        << " pieces in the pack";

    ClipRect area;
    ContainerItemArea(kBackpackGump, area);
    std::vector<Picture> pictures;
    for (const CClientObject* o : kit) {
        int w = 0, h = 0;
        ASSERT_TRUE(ArtRecordSize(o->GetArt(), w, h)) << "graphic " << o->graphic << " has no art";
        if (o->IsDoubled()) {
            w += kStackOffset;
            h += kStackOffset;
        }
        const Picture p{o->graphic, {o->loc.x, o->loc.y, o->loc.x + w, o->loc.y + h}};
        EXPECT_TRUE(p.box.left >= area.left && p.box.top >= area.top && p.box.right <= area.right &&
                    p.box.bottom <= area.bottom)
            << "graphic " << p.graphic << " at " << p.box.left << "," << p.box.top << " size " << w
            << "x" << h << " leaves the item area";
        for (const Picture& other : pictures) {
            const bool apart = p.box.right <= other.box.left || other.box.right <= p.box.left ||
                               p.box.bottom <= other.box.top || other.box.bottom <= p.box.top;
            EXPECT_TRUE(apart) << "graphic " << p.graphic << " at " << p.box.left << ","
                               << p.box.top << " covers graphic " << other.graphic << " at "
                               << other.box.left << "," << other.box.top;
        }
        pictures.push_back(p);
    }
}

}  // namespace
