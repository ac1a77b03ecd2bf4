// The southern meadow of the generated island as the world view shows it, and a fight there
// at its three moments: a warrior in his tunic swings his long sword at a wolf, the wolf
// flinches from the blow over the blood it left, and the wolf falls dead. Each is a golden
// (555; the fight's as the part of the view around the two), drawn from the demo's own art,
// terrain and animations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/world/map/client_map.h"
#include "client/world/objects/client_mobile.h"
#include "client/world/objects/client_world.h"
#include "golden_frame.h"
#include "tests/client/world/view/world_view_scene.h"
#include "tools/content_builder/tile_set.h"

namespace {

using namespace demo_tiles;

// Between the deer's grazing ground and the wolves' (content/town.txt), in the meadow south
// of the town.
constexpr int kMeadowX = 398, kMeadowY = 612;
constexpr u16 kSkin = 1002, kHair = 1102, kCloth = 20, kLeather = 35, kSteel = 60;
constexpr int kWolfBody = 225;
// North-east and south-west: the two stand side by side across the view.
constexpr int kNorthEast = 1, kSouthWest = 5;
// The one-handed slash (the long sword's swing), the creature's flinch, both as the server
// sends them; the wolf's fall is its death action (the client's own).
constexpr int kSlashAction = 9, kSlashFrames = 7;
constexpr int kFlinchAction = 7, kFlinchFrames = 5;

class MeadowFightRenderTest : public WorldViewScene {
protected:
    // The view over the meadow at its ground's height.
    int CentreOnTheMeadow() {
        CentreOn(kMeadowX, kMeadowY, 0);
        const int z = TheClientMap().GetCellZ(kMeadowX, kMeadowY);
        CentreOn(kMeadowX, kMeadowY, z);
        return z;
    }
    CClientMobile* Figure(u32 serial, int body, int x, int y, int z, int facing, u16 hue) {
        auto* m = static_cast<CClientMobile*>(TheClientWorld().UpdateObject(
            serial, u16(body), 0, 0, x, y, z, u8(facing), hue, 0));
        EXPECT_NE(m, nullptr);
        return m;
    }
    // A warrior as a new one starts: tunic, trousers, boots, long hair and his long sword.
    void Dress(CClientMobile* m, u32 serial) {
        m->RemoveFromCell();
        for (auto [graphic, hue] : {std::pair{kTunic, kCloth},
                                    {kPants, kLeather},
                                    {kBoots, kLeather},
                                    {kLongHair, kHair},
                                    {kLongSword, kSteel}}) {
            CClientItem* item = CClientItem::Allocate(serial++, graphic, 0);
            item->hue = hue;
            item->EquipOn(m, StaticTileOf(graphic).layer);
        }
        m->PlaceInCell();
    }
    // The action played on to `frame`, as the sequencer steps it.
    static void PlayTo(CClientMobile* m, int action, int frames, int frame) {
        m->StartActionNow(action, frames, 0, 1, false, false);
        ASSERT_TRUE(m->action.active) << "no action slot for " << action;
        for (int i = 0; i < frame; ++i)
            m->AdvanceAction();
        ASSERT_EQ(m->GetActionFrame(), frame);
    }
    std::vector<u16> Frame() {
        RefreshDirtyRects();
        return Unrolled();
    }
    // The warrior south-west of the wolf, facing it; the wolf facing him.
    void Fighters(CClientMobile*& warrior, CClientMobile*& wolf) {
        const int z = CentreOnTheMeadow();
        warrior = Figure(0x60, 400, kMeadowX, kMeadowY, z, kNorthEast, kSkin);
        Dress(warrior, 0x40000060);
        wolf = Figure(0x70, kWolfBody, kMeadowX + 1, kMeadowY - 1, z, kSouthWest, 0);
    }
    // The fight's half of the view around the two (the player's place is its middle).
    ::testing::AssertionResult MatchesFight(const std::string& name) {
        ::InvalidateWorldView();
        RefreshDirtyRects();
        const std::vector<u16> whole = Unrolled();
        std::vector<u16> crop;
        for (int y = kCropTop; y < kCropTop + kCropHeight; ++y)
            for (int x = kCropLeft; x < kCropLeft + kCropWidth; ++x)
                crop.push_back(whole[static_cast<size_t>(y) * kWorldViewWidth + x]);
        return MatchesGolden(name, crop.data(), kCropWidth, kCropHeight);
    }
    static constexpr int kCropLeft = 180, kCropTop = 100, kCropWidth = 320, kCropHeight = 240;
};

TEST_F(MeadowFightRenderTest, MeadowGolden) {
    CentreOnTheMeadow();
    const std::vector<u16> frame = Frame();
    EXPECT_TRUE(MatchesGolden("world_meadow", frame.data(), 640, 480));
}

TEST_F(MeadowFightRenderTest, FightGoldens) {
    CClientMobile* warrior = nullptr;
    CClientMobile* wolf = nullptr;
    ASSERT_NO_FATAL_FAILURE(Fighters(warrior, wolf));
    // The swing, the blade raised over the wolf.
    ASSERT_NO_FATAL_FAILURE(PlayTo(warrior, kSlashAction, kSlashFrames, 3));
    EXPECT_TRUE(MatchesFight("world_fight_swing"));

    // The hit: the blade down, the wolf flinching, its blood on the grass.
    ASSERT_NO_FATAL_FAILURE(PlayTo(warrior, kSlashAction, kSlashFrames, kSlashFrames - 1));
    ASSERT_NO_FATAL_FAILURE(PlayTo(wolf, kFlinchAction, kFlinchFrames, 2));
    PlaceItem(0x40000080, kBlood, wolf->loc.x, wolf->loc.y, wolf->loc.z);
    EXPECT_TRUE(MatchesFight("world_fight_hit"));

    // The death: the wolf's fall, at its last frame, under the blade that felled it.
    wolf->StopAction();
    wolf->Die(0, 1);
    ASSERT_TRUE(wolf->action.active) << "the wolf does not fall";
    const int last = wolf->action.frameCount - 1;
    for (int i = 0; i < last; ++i)
        wolf->AdvanceAction();
    ASSERT_EQ(wolf->GetActionFrame(), last);
    EXPECT_TRUE(MatchesFight("world_fight_death"));
}

}  // namespace
