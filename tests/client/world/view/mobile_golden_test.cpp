// Golden frames of figures drawn through the world walk from the generated animations: the
// player in all eight facings (bare, equipped, riding, as a ghost), creatures standing and
// walking, corpses in both death poses, the ghost's grey view of the others, and the town's
// guard, shopkeepers and banker in what marks their trades, and the orc of the camp in its
// actions. Each figure stands in a tile of its own (8 x 4 tiles of 80 x 115 pixels), its feet
// 95 pixels down.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "client/world/view/world_draw.h"
#include "tests/client/world/view/figure_fixture.h"
#include "tests/golden_frame.h"

namespace {

using namespace demo_tiles;

constexpr int kTileW = 80, kTileH = 115;
constexpr u16 kSkin = 1002, kHair = 1102, kCloth = 20, kLeather = 35, kSteel = 60;
constexpr u16 kOrcHue = 93, kDarkBrown = 11, kAuburn = 13;

class MobileGoldenTest : public FigureFixture {
protected:
    // Draws what stands at the figure's place into tile (column, row) through the world walk,
    // or into `span` tiles from there (a corpse lies wider than one).
    void DrawInTile(const CDisplayObject& figure, int column, int row, int span = 1) {
        const int left = column * kTileW, top = row * kTileH, width = span * kTileW;
        ScrollTo(figure.columnKey * 22 + 1, figure.rowKey * 22 + 20, left + width / 2, top + 95);
        const WorldPiece piece{screen.data(), ScreenRect{left, top, left + width, top + kTileH}};
        DrawWorldPieces(&piece, 1);
    }
    void Turn(CClientMobile* m, int facing) {
        m->RemoveFromCell();
        m->direction = u8(facing);
        m->PlaceInCell();
    }
    void Dress(CClientMobile* m, u32 serial) {
        Wear(m, serial, kTunic, kCloth);
        Wear(m, serial + 1, kPants, kLeather);
        Wear(m, serial + 2, kBoots, kLeather);
        Wear(m, serial + 3, kLongSword, kSteel);
        Wear(m, serial + 4, kLongHair, kHair);
        Wear(m, serial + 5, kBeard, kHair);
    }
};

TEST_F(MobileGoldenTest, ThePlayerInEveryFacing) {
    CClientMobile* p = NewMobile(1, 400, 40, 40, 0, kSkin, true);
    for (int f = 0; f < 8; ++f) {
        Turn(p, f);
        DrawInTile(*p, f, 0);
    }
    Dress(p, 0x40000010);
    for (int f = 0; f < 8; ++f) {
        Turn(p, f);
        DrawInTile(*p, f, 1);
    }
    Wear(p, 0x40000020, kMountItems);
    for (int f = 0; f < 8; ++f) {
        Turn(p, f);
        DrawInTile(*p, f, 2);
    }
    // The ghost keeps only its hair.
    p->RemoveFromCell();
    for (int layer : {1, 3, 4, 13, 16, kMountLayer}) {
        CClientItem* item = p->layers[layer];
        p->layers[layer] = nullptr;
        item->Destroy();
    }
    p->graphic = 402;
    p->hue = 0;
    p->PlaceInCell();
    for (int f = 0; f < 8; ++f) {
        Turn(p, f);
        DrawInTile(*p, f, 3);
    }
    EXPECT_TRUE(
        MatchesGolden("mobiles_player", screen.data(), kBackBufferWidth, kBackBufferHeight));
}

TEST_F(MobileGoldenTest, CreaturesAndCorpses) {
    NewMobile(1, 400, 80, 0, 0, kSkin, true);  // far off to the right
    int column = 0;
    // Creatures of both body ranges, standing and walking, in two facings.
    for (int body : {6, 225}) {
        for (int facing : {2, 5}) {
            for (int walking : {0, 1}) {
                CClientMobile* m = NewMobile(0x100 + u32(column), body, 40, 40, u8(facing), 0);
                m->RemoveFromCell();
                m->idle = !walking;
                m->animCounter = 3;
                m->PlaceInCell();
                DrawInTile(*m, column % 8, column / 8);
                m->Destroy();
                ++column;
            }
        }
    }
    // Corpses: both falls of a dressed human, mirrored and not, and of the creatures.
    struct Corpse {
        int body;
        u8 direction;
    } corpses[] = {{400, 0x03}, {400, 0x83}, {400, 0x01}, {400, 0x86},
                   {6, 0x03},   {6, 0x83},   {225, 0x04}, {225, 0x82}};
    u32 serial = 0x40000100;
    for (const Corpse& c : corpses) {
        CClientCorpse* corpse =
            NewCorpse(serial++, c.body, 40, 40, c.direction, c.body == 400 ? kSkin : 0);
        if (c.body == 400) {
            CorpseWears(corpse, serial++, kTunic, kCloth);
            CorpseWears(corpse, serial++, kPants, kLeather);
            CorpseWears(corpse, serial++, kBoots, kLeather);
            CorpseWears(corpse, serial++, kLongHair, kHair);
        }
        DrawInTile(*corpse, column % 8, column / 8);
        corpse->Destroy();
        ++column;
    }
    EXPECT_TRUE(MatchesGolden("mobiles_creatures_corpses", screen.data(), kBackBufferWidth,
                              kBackBufferHeight));
}

TEST_F(MobileGoldenTest, TheGhostsGreyViewOfOthers) {
    CClientMobile* p = NewMobile(1, 402, 40, 40, 4, kSkin, true);
    Wear(p, 0x40000001, kLongHair, kHair);
    DrawInTile(*p, 0, 0);
    p->RemoveFromCell();
    p->loc.Set(80, 0, 0);  // out of the way
    p->PlaceInCell();
    CClientMobile* m = NewMobile(0x20, 400, 40, 40, 4, kSkin);
    Dress(m, 0x40000010);
    DrawInTile(*m, 1, 0);
    m->Destroy();
    CClientMobile* creature = NewMobile(0x21, 225, 40, 40, 4);
    DrawInTile(*creature, 2, 0);
    creature->Destroy();
    CClientCorpse* corpse = NewCorpse(0x40000030, 400, 40, 40, 0x83, kSkin);
    CorpseWears(corpse, 0x40000031, kTunic, kCloth);
    DrawInTile(*corpse, 3, 0);
    EXPECT_TRUE(
        MatchesGolden("mobiles_ghost_view", screen.data(), kBackBufferWidth, kBackBufferHeight));
}

// The town's people by their trades, each on its own in four facings (toward the viewer, to
// the right, to the left, away): whoever sees them must tell a guard from a townsperson and a
// shopkeeper or the banker by what they wear and carry.
struct TradeFigure {
    const char* golden;
    int body;
    std::vector<std::pair<int, u16>> worn;  // graphic, hue
    u16 skin = kSkin;
};

class TradeFiguresGoldenTest : public MobileGoldenTest,
                               public ::testing::WithParamInterface<TradeFigure> {};

TEST_P(TradeFiguresGoldenTest, DrawnAlone) {
    const TradeFigure& f = GetParam();
    CClientMobile* m = NewMobile(0x30, f.body, 40, 40, 3, f.skin);
    u32 serial = 0x40000040;
    for (const auto& [graphic, hue] : f.worn)
        Wear(m, serial++, graphic, hue);
    int column = 0;
    for (int facing : {3, 1, 5, 7}) {
        Turn(m, facing);
        DrawInTile(*m, column++, 0);
    }
    EXPECT_TRUE(MatchesGoldenRegion(f.golden, false, screen.data(), kBackBufferWidth, 0, 0,
                                    4 * kTileW, kTileH));
}

// The hues the templates give (templatestable.dat): the smith's charcoal tunic and his leather
// apron and trousers, the armourer's fair hair and beard and his red tunic, the provisioner's
// tunic of the 40s and brown skirt, the banker's dark brown hair, the orc's green skin and the
// face that takes it; the guard's gear, the armourer's plate armour over leather sleeves and
// gloves and his steel helm, the linen apron, the boots, the hammer, the basket, the banker's
// gown and purse and the orc's armour and axe unhued; the baker's auburn hair, red tunic and
// brown skirt, her floury apron unhued.
INSTANTIATE_TEST_SUITE_P(
    Trades, TradeFiguresGoldenTest,
    ::testing::Values(
        TradeFigure{"figure_guard",
                    400,
                    {{kShortHair, kHair}, {kGuardMail, 0}, {kKettleHelm, 0}, {kHalberd, 0}}},
        TradeFigure{"figure_smith",
                    400,
                    {{kShortHair, kHair},
                     {kTunic, 58},
                     {kApron, 13},
                     {kPants, 10},
                     {kBoots, 0},
                     {kSmithHammer, 0}}},
        TradeFigure{"figure_armourer",
                    400,
                    {{kPonyTail, 20},
                     {kShortBeard, 20},
                     {kTunic, 3},
                     {kSteelHelm, 0},
                     {kArmGuards, 0},
                     {kGloves, 0},
                     {kPants, 10},
                     {kBoots, 0},
                     {kPlateArmour, 0}}},
        TradeFigure{"figure_provisioner",
                    401,
                    {{kLongHair, kHair},
                     {kTunic, 42},
                     {kApron, 0},
                     {kSkirt, 12},
                     {kBoots, 0},
                     {kBreadBasket, 0}}},
        TradeFigure{"figure_banker",
                    401,
                    {{kLongHair, kDarkBrown}, {kFineGown, 0}, {kBoots, 0}, {kGoldPurse, 0}}},
        TradeFigure{
            "figure_baker",
            401,
            {{kLongHair, kAuburn}, {kTunic, 71}, {kSkirt, 10}, {kBoots, 0}, {kBakersApron, 0}}},
        TradeFigure{
            "figure_orc", 400, {{kOrcFace, kOrcHue}, {kOrcArmour, 0}, {kOrcAxe, 0}}, kOrcHue}),
    [](const ::testing::TestParamInfo<TradeFigure>& info) {
        return std::string(info.param.golden).substr(7);
    });

// The orc of the camp as its template dresses it, in a fight seen from either side: walking
// and striding in war mode, on guard, its axe raised and landing (the blow the server sends for
// a one-handed slashing weapon), reeling from a hit and falling; below, its corpse after either
// fall with the gear it died in. The tusks, the armour and the axe must read in every one.
TEST_F(MobileGoldenTest, TheOrcInAFight) {
    struct Moment {
        int facing;
        bool war;
        int action, frames, frame;  // action -1: walking, `frame` the step's counter
    } moments[] = {
        {3, false, -1, 0, 2}, {6, true, -1, 0, 6}, {5, true, 7, 1, 0},  {3, true, 9, 7, 2},
        {1, true, 9, 7, 4},   {3, true, 20, 5, 2}, {7, true, 20, 5, 2}, {3, true, 21, 6, 3},
    };
    const std::vector<std::pair<int, u16>> gear = {
        {kOrcFace, kOrcHue}, {kOrcArmour, 0}, {kOrcAxe, 0}};
    NewMobile(1, 400, 80, 0, 0, kSkin, true);  // far off to the right
    u32 serial = 0x40000100;
    int column = 0;
    for (const Moment& at : moments) {
        CClientMobile* orc = NewMobile(0x200 + u32(column), 400, 40, 40, u8(at.facing), kOrcHue);
        for (const auto& [graphic, hue] : gear)
            Wear(orc, serial++, graphic, hue);
        orc->RemoveFromCell();
        orc->warMode = at.war ? 1 : 0;
        orc->idle = at.action != -1;
        orc->animCounter = at.action == -1 ? at.frame : 0;
        orc->PlaceInCell();
        if (at.action >= 0) {
            orc->StartActionNow(at.action, at.frames, 0, 1, false, false);
            ASSERT_TRUE(orc->action.active) << "no action slot for " << at.action;
            for (int i = 0; i < at.frame; ++i)
                orc->AdvanceAction();
        }
        DrawInTile(*orc, column++, 0);
        orc->Destroy();
    }
    column = 0;
    for (u8 direction : {0x03, 0x83, 0x06, 0x81}) {
        CClientCorpse* corpse = NewCorpse(serial++, 400, 40, 40, direction, kOrcHue);
        for (const auto& [graphic, hue] : gear)
            CorpseWears(corpse, serial++, graphic, hue);
        DrawInTile(*corpse, column, 1, 2);
        column += 2;
        corpse->Destroy();
    }
    EXPECT_TRUE(MatchesGoldenRegion("figure_orc_fight", false, screen.data(), kBackBufferWidth, 0,
                                    0, 8 * kTileW, 2 * kTileH));
}

}  // namespace
