// The container window: its picture (items last to first, hair and beards left out, the
// hovered item in hue 54), its hit test (first to last), drops centred and clamped into the
// item area or onto a contained container or pile, the open and close sounds, the backpack's
// minimising, the bank box leaving with its window, the windows a step closes, the art-9
// animation, and the points the window trace names for its items.
#include "client/gumps/ingame/world/container_gump.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "client/app/hooks/shell_object_windows.h"
#include "client/app/hooks/shell_world_hooks.h"
#include "client/app/sound/shell_world_effects.h"
#include "client/data/pictures/pixel_spans.h"
#include "client/gumps/ingame/world/map_gump.h"
#include "client/world/world_effects.h"
#include "tests/client/gumps/framework/desktop/window_room.h"
#include "tests/client/gumps/ingame/world/container_windows_fixture.h"
#include "tests/support/scoped_env.h"

namespace {

using namespace fixture_items;

constexpr u32 kBox = 0x40000020;
constexpr u32 kFirst = 0x40000021;
constexpr u32 kSecond = 0x40000022;
constexpr u32 kHeld = 0x40000010;

class ContainerGumpTest : public ContainerWindowsTest {
protected:
    // A backpack at the player's feet, open, with two overlapping gems: the second put in
    // last, so it is the first of the contents list.
    CContainerGump* PackWithTwoGems() {
        Box(kBox, kPack);
        Put(kFirst, kGem, kBox, 60, 70);
        Put(kSecond, kGem, kBox, 70, 80);
        return Open(kBox, 60);
    }
    static u16 Pixel(CContainerGump* g, int x, int y) { return g->Frame(0)->At(x, y); }
};

// The first of the contents list is drawn last, so it is on top, and it is the one a point
// where both lie picks.
TEST_F(ContainerGumpTest, TheFirstItemOfTheListIsOnTopAndIsPicked) {
    CContainerGump* g = PackWithTwoGems();
    ASSERT_NE(g, nullptr);
    // Gems of the same colour: the top one is told by the hue it is drawn in when hovered.
    CClientObject* top = g->ItemAt(75, 85);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(static_cast<CClientItem*>(top)->serial, kSecond);
    EXPECT_EQ(static_cast<CClientItem*>(g->ItemAt(62, 72))->serial, kFirst);
    EXPECT_EQ(g->ItemAt(30, 30), nullptr);
    EXPECT_EQ(Pixel(g, 75, 85), 0x03E0);
    EXPECT_EQ(Pixel(g, 30, 30), 0x2222);
    std::vector<u16> hues(60 * 32, 0);
    for (int i = 0; i < 32; ++i)
        hues[53 * 32 + i] = 0x5555;
    SetBlitHueTable(hues.data(), 60, 32);
    MoveTo(g->x + 75, g->y + 85);
    TheCursorManager().TickHover();
    EXPECT_EQ(g->HoveredItem(), kSecond);
    EXPECT_EQ(Pixel(g, 75, 85), 0x5555);
    EXPECT_EQ(Pixel(g, 62, 72), 0x03E0);
    MoveTo(g->x + 62, g->y + 72);
    TheCursorManager().TickHover();
    EXPECT_EQ(g->HoveredItem(), kFirst);
    EXPECT_EQ(Pixel(g, 62, 72), 0x5555);
    EXPECT_EQ(Pixel(g, 75, 85), 0x03E0);
    SetBlitHueTable(nullptr, 0, 0);
}

// Hair and a beard lying in a corpse are neither drawn nor hit; the corpse's other items are.
// With the window trace on, every item of the window is named with a screen point that picks
// that item, the covered gem too (its middle lies under the other one).
TEST_F(ContainerGumpTest, TheWindowTraceNamesAPointThatPicksEachItem) {
    const std::string path =
        ::testing::TempDir() + "zq_container_trace_" + std::to_string(getpid()) + ".txt";
    std::remove(path.c_str());
    CContainerGump* g = PackWithTwoGems();
    ASSERT_NE(g, nullptr);
    {
        ScopedEnv trace("ZQ_WINDOW_TRACE", path.c_str());
        g->TraceItems();
    }
    std::vector<u32> picked;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        unsigned graphic = 0;
        int x = 0, y = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "item %x at=%d,%d", &graphic, &x, &y), 3) << line;
        EXPECT_EQ(graphic, unsigned(kGem));
        const CClientObject* o = g->ItemAt(x - g->x, y - g->y);
        ASSERT_NE(o, nullptr) << line;
        picked.push_back(static_cast<const CClientItem*>(o)->serial);
    }
    std::remove(path.c_str());
    EXPECT_EQ(picked, (std::vector<u32>{kSecond, kFirst}));
}

TEST_F(ContainerGumpTest, HairInACorpseIsNeitherDrawnNorClickable) {
    constexpr u32 kCorpseSerial = 0x40000050;
    Box(kCorpseSerial, kCorpse);
    Put(0x40000051, fixture_wear::kHair.graphic, kCorpseSerial, 40, 100);
    Put(0x40000052, kGem, kCorpseSerial, 80, 100);
    CContainerGump* g = Open(kCorpseSerial, 9);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->ItemAt(45, 105), nullptr);
    EXPECT_EQ(Pixel(g, 45, 105), 0x2225);
    ASSERT_NE(g->ItemAt(85, 105), nullptr);
    EXPECT_EQ(Pixel(g, 85, 105), 0x03E0);
    // Closing a corpse's window keeps the corpse's contents in the world.
    TheGumpDesktop().Close(g);
    EXPECT_NE(TheClientWorld().FindBySerial(0x40000052), nullptr);
}

// A dropped object is centred on the pointer and clamped into the item area; onto a contained
// container that fits it goes inside, onto a pile it merges.
TEST_F(ContainerGumpTest, DropsAreCentredAndClampedIntoTheItemArea) {
    CContainerGump* g = PackWithTwoGems();
    constexpr u32 kInnerPouch = 0x40000023, kPile = 0x40000024;
    Put(kInnerPouch, kPouch, kBox, 150, 130);
    Put(kPile, kArrows, kBox, 120, 70, 4);
    // The backpack's item area: (44, 65) to (186, 159).
    struct Case {
        const char* what;
        int x, y;
        int graphic;
        u16 amount;
        Bytes sent;
    } cases[] = {
        {"top-left corner", 0, 0, kGem, 1,
         {0x08, 0x40, 0, 0, 0x10, 0, 44, 0, 65, 0, 0x40, 0, 0, 0x20}},
        {"bottom-right corner", 229, 199, kGem, 1,
         {0x08, 0x40, 0, 0, 0x10, 0, 166, 0, 139, 0, 0x40, 0, 0, 0x20}},
        {"middle", 100, 100, kGem, 1, {0x08, 0x40, 0, 0, 0x10, 0, 90, 0, 90, 0, 0x40, 0, 0, 0x20}},
        {"into the pouch", 155, 135, kGem, 1,
         {0x08, 0x40, 0, 0, 0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0x40, 0, 0, 0x23}},
        {"onto the pile", 122, 72, kArrows, 2,
         {0x08, 0x40, 0, 0, 0x10, 0, 120, 0, 70, 0, 0x40, 0, 0, 0x24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (CDragGump* old = TheDragGump()) TheGumpDesktop().Close(old);
        TheClientWorld().UpdateObject(kHeld, static_cast<u16>(c.graphic), 0, c.amount, 10, 10, 0,
                                      0, 0, 0);
        ASSERT_NE(TakeUp(kHeld, g->x + c.x, g->y + c.y, c.amount), nullptr);
        net.ClientSent();
        LeftUp(g->x + c.x, g->y + c.y);
        EXPECT_EQ(net.ClientSent(), c.sent);
        EXPECT_EQ(TheDragGump(), nullptr);
    }
    // Too wide for the pouch inside: refused.
    TheClientWorld().UpdateObject(kHeld, kPlank, 0, 1, 10, 10, 0, 0, 0, 0);
    TakeUp(kHeld, g->x + 155, g->y + 135);
    net.ClientSent();
    hooks.calls.clear();
    LeftUp(g->x + 155, g->y + 135);
    EXPECT_TRUE(net.ClientSent().empty());
    EXPECT_EQ(Sounds(CDragGump::kRefusalSound), 1);
    EXPECT_NE(TheDragGump(), nullptr);
}

// Each picture opens and closes with its own sounds, or none.
TEST_F(ContainerGumpTest, OpenAndCloseSoundsFollowThePicture) {
    struct Case {
        int graphic, art;
        int open, close;
    } cases[] = {{kPack, 60, 72, 88}, {kChest, 62, 47, 46}, {kCorpse, 9, 0, 0}};
    u32 serial = 0x40000060;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.art);
        Box(++serial, c.graphic);
        hooks.calls.clear();
        CContainerGump* g = Open(serial, c.art);
        ASSERT_NE(g, nullptr);
        const std::vector<std::string> opened =
            c.open ? std::vector<std::string>{"PlaySound " + std::to_string(c.open)}
                   : std::vector<std::string>{};
        EXPECT_EQ(hooks.calls, opened);
        hooks.calls.clear();
        RightClick(g->x + 5, g->y + 5);
        EXPECT_EQ(FindContainerGump(serial), nullptr);
        const std::vector<std::string> closed =
            c.close ? std::vector<std::string>{"PlaySound " + std::to_string(c.close)}
                    : std::vector<std::string>{};
        EXPECT_EQ(hooks.calls, closed);
    }
}

// The backpack minimises through the hot area of its buttons and comes back on a double click.
TEST_F(ContainerGumpTest, TheBackpackMinimisesAndADoubleClickRestoresIt) {
    CContainerGump* g = PackWithTwoGems();
    const int x = g->x, y = g->y;
    LeftDown(x + 110, y + 170);
    LeftUp(x + 110, y + 170);
    EXPECT_TRUE(g->minimised);
    EXPECT_EQ(g->minimisedWidth, 40);
    DoubleClick(g->x + 20, g->y + 20);
    EXPECT_FALSE(g->minimised);
    EXPECT_EQ(g->x, x);
    EXPECT_EQ(g->y, y);
}

// A double click on an item uses it, a single click names it; pulling an item takes it into
// the hand and out of the picture.
TEST_F(ContainerGumpTest, ClicksNameUseAndTakeItems) {
    // The running hooks carry the world's redraws to the window.
    ShellWorldHooks shell;
    SetWorldHooks(&shell);
    CContainerGump* g = PackWithTwoGems();
    SingleClick(g->x + 75, g->y + 85);
    EXPECT_EQ(net.ClientSent(), (Bytes{0x09, 0x40, 0, 0, 0x22}));
    Clock().Advance(1000);
    DoubleClick(g->x + 75, g->y + 85);
    EXPECT_EQ(net.ClientSent(), (Bytes{0x06, 0x40, 0, 0, 0x22}));
    Clock().Advance(1000);
    LeftDown(g->x + 75, g->y + 85);
    Tick(g->x + 85, g->y + 85);
    EXPECT_EQ(net.ClientSent(), (Bytes{0x07, 0x40, 0, 0, 0x22, 0, 1}));
    EXPECT_NE(TheDragGump(), nullptr);
    EXPECT_EQ(TheClientWorld().FindBySerial(kSecond), nullptr);
    EXPECT_EQ(Pixel(g, 88, 98), 0x2222);
    EXPECT_EQ(Pixel(g, 75, 85), 0x03E0);
    SetWorldHooks(&hooks);
}

// The bank box exists only while its window is open; any step closes it, and closes every
// container window whose container is out of reach.
TEST_F(ContainerGumpTest, AStepClosesTheBankBoxAndFarContainers) {
    ShellWorldHooks shell;
    SetWorldHooks(&shell);
    constexpr u32 kBank = 0x40000070, kNear = 0x40000071, kFar = 0x40000072;
    auto* bank = new CClientContainer(kBank, kChest, 0, true);
    bank->EquipOn(player, 29);
    Box(kNear, kChest, 11, 11);
    Box(kFar, kChest, 11, 11);
    ASSERT_NE(Open(kBank, 62), nullptr);
    ASSERT_NE(Open(kNear, 62), nullptr);
    ASSERT_NE(Open(kFar, 62), nullptr);
    EXPECT_EQ(TheBankBoxGump(), FindContainerGump(kBank));
    TheClientWorld().UpdateObject(kFar, kChest, 0, 1, 14, 10, 0, 0, 0, 0);
    ShellWorldEffects effects;
    effects.CloseContainersOutOfReach();
    EXPECT_EQ(FindContainerGump(kFar), nullptr);
    EXPECT_NE(FindContainerGump(kNear), nullptr);
    shell.DeleteBankBoxGump();
    EXPECT_EQ(FindContainerGump(kBank), nullptr);
    EXPECT_EQ(TheBankBoxGump(), nullptr);
    EXPECT_EQ(TheClientWorld().FindBySerial(kBank), nullptr);
    EXPECT_EQ(player->layers[29], nullptr);
    SetWorldHooks(&hooks);
}

// Two animated windows share one interval: one whose counter is past a freshly lowered
// interval still toggles on its next tick.
TEST_F(ContainerGumpTest, TheAnimationTogglesAtOrPastTheSharedInterval) {
    Box(0x40000080, kCorpse);
    Box(0x40000081, kCorpse, 10, 11);
    CContainerGump* a = Open(0x40000080, 9);
    CContainerGump* b = Open(0x40000081, 9);
    ContainerAnimationInterval() = 20;
    host.scripted = {0};  // the next interval: 5
    for (int i = 0; i < 10; ++i)
        b->Tick();
    for (int i = 0; i < 20; ++i)
        a->Tick();
    EXPECT_EQ(a->AnimationFrame(), 1);
    EXPECT_EQ(ContainerAnimationInterval(), 5);
    b->Tick();
    EXPECT_EQ(b->AnimationFrame(), 1);
    EXPECT_EQ(Pixel(b, 45, 30), 0x0070);
}

// The server's packets reach the window through the link's hooks: 0x24 opens it, a contents
// list (0x3C) fills it in one redraw, and one item (0x25) appears where it was put.
TEST_F(ContainerGumpTest, TheContainerPacketsOpenAndFillTheWindow) {
    ShellObjectWindows windows;
    ObjectWindowHooks* oldWindows = SetObjectWindowHooks(&windows);
    ShellWorldHooks shell;
    SetWorldHooks(&shell);
    auto entry = [](Bytes& b, u32 serial, u16 graphic, u16 x, u16 y) {
        const Bytes e = {u8(serial >> 24), u8(serial >> 16), u8(serial >> 8), u8(serial),
                         u8(graphic >> 8), u8(graphic), 0, 0, 1, u8(x >> 8), u8(x), u8(y >> 8),
                         u8(y), 0x40, 0, 0, 0x20, 0, 0};
        b.insert(b.end(), e.begin(), e.end());
    };
    Box(kBox, kPack);
    net.ServerSends(ServerPacket(0x24, {0x40, 0, 0, 0x20, 0, 60}, false));
    CContainerGump* g = FindContainerGump(kBox);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->artId, 60);
    Bytes list = {0, 2};
    entry(list, kFirst, kGem, 60, 70);
    entry(list, kSecond, kArrows, 150, 130);
    net.ServerSends(ServerPacket(0x3C, list, true));
    EXPECT_EQ(Pixel(g, 65, 75), 0x03E0);
    EXPECT_EQ(Pixel(g, 155, 135), 0x001F);
    Bytes one;
    entry(one, 0x40000025, kGem, 100, 120);
    net.ServerSends(ServerPacket(0x25, one, false));
    EXPECT_EQ(Pixel(g, 105, 125), 0x03E0);
    // Opening it again raises the same window.
    net.ServerSends(ServerPacket(0x24, {0x40, 0, 0, 0x20, 0, 60}, false));
    EXPECT_EQ(FindContainerGump(kBox), g);
    SetWorldHooks(&hooks);
    SetObjectWindowHooks(oldWindows);
}

// A corpse's box the server opens (0x24) stands clear of the player and of the windows open,
// and the journal the player opens after it (the key's and the paperdoll button's way) stands
// clear of them all: alone, or with the status window at the top left, the screen has room for
// both.
TEST_F(ContainerGumpTest, ACorpsesBoxAndTheJournalAfterItOpenClearOfThePlayerAndTheWindows) {
    ShellObjectWindows windows;
    ObjectWindowHooks* oldWindows = SetObjectWindowHooks(&windows);
    // The journal's scroll, 280 wide.
    art.Solid(2080, 280, 60, 0x3DEF);
    for (int id : {2081, 2082, 2083})
        art.Solid(static_cast<u32>(id), 280, 40, 0x3DEE);
    for (int id : {2084, 2085, 2088, 2094, 2095})
        art.Solid(static_cast<u32>(id), 12, 12, 0x0C63);
    constexpr u32 kCorpseSerial = 0x40000050;
    Box(kCorpseSerial, kCorpse);
    for (const bool status : {false, true}) {
        SCOPED_TRACE(status ? "the status window open" : "alone");
        TheGumpDesktop().DeleteAllGumps();
        ForgetWindowPlaces();
        map = TheGumpDesktop().Open<CMapGump>();
        std::vector<ClipRect> open = window_room::OpenWindowsAt(
            status ? std::vector{window_room::kStatus} : std::vector<ClipRect>{});
        net.ServerSends(ServerPacket(0x24, {0x40, 0, 0, 0x50, 0, 9}, false));
        CContainerGump* corpse = FindContainerGump(kCorpseSerial);
        ASSERT_NE(corpse, nullptr);
        EXPECT_TRUE(window_room::StandsClear(*corpse, open)) << "the corpse's box";
        open.push_back(window_room::RectOf(*corpse));
        CGump* journal = TheGumpDesktop().OpenGump(0, 7, nullptr, false);
        ASSERT_NE(journal, nullptr);
        ASSERT_TRUE(journal->IsKind(GumpKind::kText));
        EXPECT_TRUE(window_room::StandsClear(*journal, open)) << "the journal";
    }
    SetObjectWindowHooks(oldWindows);
}

}  // namespace
