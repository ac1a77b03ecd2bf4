// The drag picture: its look for coins, stacks and board pieces, every place it can be
// released with the refusals the client sees coming (sound 81, nothing sent, still in hand),
// the drop and wear requests' bytes, the paperdoll's preview and take-off, and walking with
// the right button while something is in hand.
#include "client/gumps/ingame/world/drag_gump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/gumps/ingame/world/paperdoll_gump.h"
#include "tests/client/gumps/ingame/world/container_windows_fixture.h"

namespace {

using namespace fixture_items;

constexpr u32 kHeld = 0x40000010;
constexpr u32 kPack = 0x40000020;

class DragGumpTest : public ContainerWindowsTest {
protected:
    // A fresh object of the graphic at the player's feet, taken into the hand at (px, py).
    CDragGump* Hold(int graphic, u16 amount, int px = 300, int py = 200, u16 hue = 0) {
        if (CDragGump* old = TheDragGump()) TheGumpDesktop().Close(old);
        TheClientWorld().UpdateObject(kHeld, static_cast<u16>(graphic), 0, amount, 10, 10, 0, 0,
                                      hue, 0);
        CDragGump* drag = TakeUp(kHeld, px, py, amount);
        net.ClientSent();
        hooks.calls.clear();
        return drag;
    }
    CClientObject* Lying(u32 serial, int graphic, int x, int y, u16 amount = 1, u16 hue = 0) {
        return TheClientWorld().UpdateObject(serial, static_cast<u16>(graphic), 0, amount, x, y,
                                             0, 0, hue, 0);
    }
    static Bytes Drop(u32 target, u16 x = 0xFFFF, u16 y = 0xFFFF, u8 z = 0) {
        return {0x08, 0x40, 0, 0, 0x10, u8(x >> 8), u8(x), u8(y >> 8), u8(y), z,
                u8(target >> 24), u8(target >> 16), u8(target >> 8), u8(target)};
    }
};

// Coins show one, a few or many; a stack of more than one ordinary stackable is drawn twice,
// 5 pixels apart, in a picture 5 pixels larger; a board piece is its gump art. The picture's
// middle is on the pointer.
TEST_F(DragGumpTest, ThePictureShowsCoinsStacksAndBoardPieces) {
    struct Case {
        int graphic;
        u16 amount;
        int width, height;
        u16 colour;
    } cases[] = {
        {kCoins, 1, 10, 10, 0x7FE0},  {kCoins, 3, 12, 12, 0x7FE1},  {kCoins, 6, 14, 14, 0x7FE2},
        {kArrows, 1, 10, 10, 0x001F}, {kArrows, 2, 15, 15, 0x001F}, {kGem, 2, 20, 20, 0x03E0},
        {kBoardPiece, 1, 16, 16, 0x2331},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.graphic) + " x" + std::to_string(c.amount));
        CDragGump* drag = Hold(c.graphic, c.amount);
        ASSERT_NE(drag, nullptr);
        EXPECT_EQ(drag->width, c.width);
        EXPECT_EQ(drag->height, c.height);
        EXPECT_EQ(drag->x, 300 - c.width / 2);
        EXPECT_EQ(drag->y, 200 - c.height / 2);
        const Bitmap16& picture = *drag->Frame(0);
        EXPECT_EQ(picture.At(0, 0), c.colour);
        EXPECT_EQ(picture.At(c.width - 1, c.height - 1), c.colour);
        // A doubled stack leaves the corner beside the second copy empty.
        if (c.width == 15) {
            EXPECT_EQ(picture.At(12, 2), 0);
        }
        EXPECT_EQ(TheCursorManager().Captured(), drag);
        EXPECT_EQ(TheClientWorld().dragging, 1);
    }
}

// Released over the world view: onto a mobile, into a container that fits, onto a pile of the
// same graphic and hue, onto a surface or the ground near the player; everything else the
// client can see fail is refused with sound 81 and the object stays in hand.
TEST_F(DragGumpTest, EveryDropTargetOfTheWorldViewAndItsRefusals) {
    constexpr u32 kMobile = 0x20, kPouchSerial = 0x40000030, kPile = 0x40000031,
                  kRedPile = 0x40000032, kFarGem = 0x40000033, kTableSerial = 0x40000034,
                  kWallSerial = 0x40000035;
    Mobile(kMobile, 400, 11, 11);
    Box(kPouchSerial, kPouch, 10, 11);
    Lying(kPile, kArrows, 11, 10, 5);
    Lying(kRedPile, kArrows, 12, 10, 5, 33);
    Lying(kFarGem, kGem, 14, 10);
    CClientObject* table = Lying(kTableSerial, kTable, 9, 10);
    CClientObject* wall = Lying(kWallSerial, kWall, 9, 11);
    CClientObject* far = TheClientWorld().FindBySerial(kFarGem);
    walker.boxes = {{100, 100, 120, 120, kMobile},  {140, 100, 160, 120, kPouchSerial},
                    {180, 100, 200, 120, kPile},    {220, 100, 240, 120, kRedPile},
                    {260, 100, 280, 120, kFarGem},  {300, 100, 320, 120, kTableSerial}};
    struct Case {
        const char* what;
        int graphic;
        u16 amount;
        int px, py;
        CClientObject* ground;
        Bytes sent;  // empty: refused or ignored
        int refusals;
    } cases[] = {
        {"onto a mobile", kArrows, 3, 110, 110, nullptr, Drop(kMobile), 0},
        {"into a pouch", kGem, 1, 150, 110, nullptr, Drop(kPouchSerial), 0},
        {"too wide for the pouch", kPlank, 1, 150, 110, nullptr, {}, 1},
        {"onto a pile", kArrows, 3, 190, 110, nullptr, Drop(kPile, 11, 10, 0), 0},
        {"onto a pile of another hue", kArrows, 3, 230, 110, nullptr, {}, 1},
        {"onto an object out of reach", kGem, 1, 270, 110, nullptr, {}, 1},
        {"onto a table", kGem, 1, 310, 110, table, Drop(0xFFFFFFFF, 9, 10, 6), 0},
        {"onto the ground at a wall", kGem, 1, 400, 300, wall, {}, 1},
        {"onto the ground far away", kGem, 1, 400, 300, far, {}, 1},
        {"onto nothing at all", kGem, 1, 400, 300, nullptr, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDragGump* drag = Hold(c.graphic, c.amount, c.px, c.py);
        ASSERT_NE(drag, nullptr);
        walker.ground = c.ground;
        walker.groundPoints.clear();
        LeftUp(c.px, c.py);
        EXPECT_EQ(net.ClientSent(), c.sent);
        EXPECT_EQ(Sounds(CDragGump::kRefusalSound), c.refusals);
        const bool dropped = !c.sent.empty();
        EXPECT_EQ(TheDragGump() == nullptr, dropped);
        EXPECT_EQ(TheClientWorld().dragging, dropped ? 0 : 1);
    }
    // The ground is looked for where the picture's bottom corner stands.
    ASSERT_FALSE(walker.groundPoints.empty());
    EXPECT_EQ(walker.groundPoints.back(), (std::pair<int, int>{400 + 10 - 22, 300 + 10 - 22}));
}

// Over the player's paperdoll: a worn backpack takes the object (one packet, no refusal); a
// wearable whose layer is free lights up its preview and is worn on release; one whose layer is
// taken does neither and is refused.
TEST_F(DragGumpTest, APaperdollTakesIntoTheBackpackOrOntoTheBody) {
    auto* pack = new CClientContainer(kPack, fixture_wear::kBackpack.graphic, 0, true);
    pack->amount = 1;
    pack->EquipOn(player, fixture_wear::kBackpack.layer);
    CPaperdollGump* doll = OpenPaperdoll(player->serial, "Ann", 0);
    ASSERT_NE(doll, nullptr);
    auto at = [doll](int fx, int fy) {
        return std::pair<int, int>{doll->x + WindowX(fx), doll->y + WindowY(fy)};
    };
    const auto [packX, packY] = at(136, 125);
    Hold(kGem, 1);
    Tick(packX, packY);
    LeftUp(packX, packY);
    EXPECT_EQ(net.ClientSent(),
              (Bytes{0x08, 0x40, 0, 0, 0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0x40, 0, 0, 0x20}));
    EXPECT_EQ(Sounds(CDragGump::kRefusalSound), 0);
    EXPECT_EQ(TheDragGump(), nullptr);

    const auto [chestX, chestY] = at(80, 130);
    CDragGump* drag = Hold(fixture_wear::kShirt.graphic, 1);
    Tick(chestX, chestY);
    EXPECT_EQ(drag->HighlightedPaperdoll(), doll);
    EXPECT_EQ(doll->wearPreviewLayer, fixture_wear::kShirt.layer);
    LeftUp(chestX, chestY);
    EXPECT_EQ(net.ClientSent(), (Bytes{0x13, 0x40, 0, 0, 0x10, 5, 0, 0, 0, 1}));
    EXPECT_EQ(doll->wearPreviewLayer, -1);

    Wear(player, fixture_wear::kTunic, 0x40000040);
    drag = Hold(fixture_wear::kShirt.graphic, 1);
    Tick(chestX, chestY);
    EXPECT_EQ(drag->HighlightedPaperdoll(), nullptr);
    LeftUp(chestX, chestY);
    EXPECT_TRUE(net.ClientSent().empty());
    EXPECT_EQ(Sounds(CDragGump::kRefusalSound), 1);
    EXPECT_EQ(TheDragGump(), drag);
}

// Pulling a worn item off the player's own paperdoll puts it in hand with the paperdoll
// highlighted, so letting go over the same paperdoll wears it again.
TEST_F(DragGumpTest, TakingOffAWornItemHangsItOnThePointer) {
    Wear(player, fixture_wear::kShirt, kHeld);
    CPaperdollGump* doll = OpenPaperdoll(player->serial, "Ann", 0);
    const int px = doll->x + WindowX(80), py = doll->y + WindowY(130);
    LeftDown(px, py);
    Tick(px + 10, py);
    CDragGump* drag = TheDragGump();
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(net.ClientSent(), (Bytes{0x07, 0x40, 0, 0, 0x10, 0, 1}));
    EXPECT_EQ(player->layers[fixture_wear::kShirt.layer], nullptr);
    EXPECT_EQ(drag->HighlightedPaperdoll(), doll);
    LeftUp(px + 10, py);
    EXPECT_EQ(net.ClientSent(), (Bytes{0x13, 0x40, 0, 0, 0x10, 5, 0, 0, 0, 1}));
}

// The right button walks toward the pointer while an object is in hand, and the picture keeps
// following the pointer and the capture.
TEST_F(DragGumpTest, TheRightButtonWalksWhileDragging) {
    CDragGump* drag = Hold(kGem, 1);
    TheCursorManager().OnRightDown(600, 240);
    Tick(600, 240);
    ASSERT_FALSE(walker.calls.empty());
    EXPECT_EQ(walker.calls.front(), "toward 2 run");
    EXPECT_EQ(TheCursorManager().Captured(), drag);
    EXPECT_EQ(drag->x, 600 - 10);
    TheCursorManager().OnRightUp(600, 240);
    EXPECT_EQ(TheDragGump(), drag);
    EXPECT_EQ(TheCursorManager().Captured(), drag);
}

}  // namespace
