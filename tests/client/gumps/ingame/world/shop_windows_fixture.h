#pragma once
// The shop, bill, trade and menu windows under test: the container windows' fixture with the
// running client's window hooks (object windows, world hooks, the desktop's factory for art
// 48), solid art for every piece of these windows, and a vendor dressed and stocked by the
// server's own packets (0x2E, 0x25, 0x74) played over the link, so the handlers feed the
// windows as they do in the game. The journal starts empty: what the windows say is read there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/app/hooks/shell_object_windows.h"
#include "client/app/hooks/shell_world_hooks.h"
#include "client/gumps/ingame/world/bill_gump.h"
#include "client/gumps/ingame/world/shop_gump.h"
#include "tests/client/gumps/ingame/world/container_windows_fixture.h"
#include "tests/client/net/packet_bytes.h"
#include "tests/client/world/journal/journal_lines.h"

// The player's windows' host that also makes the shop for art 48, as the running one does.
class ShopGumpHost : public WorldGumpHost {
public:
    CGump* MakeWindow(int artId, u32 object, int w, int h, bool container) override {
        if (artId == 48 && !container) return MakeShopWindow(object);
        return WorldGumpHost::MakeWindow(artId, object, w, h, container);
    }
};

namespace shop_fixture {
constexpr u32 kVendor = 0x00000005;
constexpr u32 kStockBox = 0x40000100;   // layer 26
constexpr u32 kSingleBox = 0x40000101;  // layer 27
constexpr u32 kBread = 0x40000010;
constexpr u32 kArrowsItem = 0x40000011;
constexpr u32 kSword = 0x40000012;  // in the layer-27 box
constexpr u16 kBoxArtColour = 0x1111;
constexpr u16 kShopColour = 0x2160;
constexpr u16 kBillColour = 0x2161;
}  // namespace shop_fixture

class ShopWindowsTest : public ContainerWindowsTest {
protected:
    ShopWindowsTest() {
        oldWindows_ = SetObjectWindowHooks(&windows);
        SetWorldHooks(&shell);
        TheJournal().Reset();
        art.Solid(2160, 260, 250, shop_fixture::kShopColour);
        art.Solid(2162, 260, 250, 0x2162);
        art.Solid(2161, 250, 230, shop_fixture::kBillColour);
        art.Solid(2163, 250, 230, 0x2163);
        art.Solid(57, 8, 18, 0x0057);
        art.Solid(58, 6, 18, 0x0058);
        art.Solid(59, 8, 18, 0x0059);
        art.Solid(2088, 12, 14, 0x2088);
        art.Solid(55, 16, 16, 0x0055);
        art.Solid(56, 16, 16, 0x0056);
        net.link.state.playerName = "Ann";
    }
    ~ShopWindowsTest() override {
        TheGumpDesktop().DeleteAllGumps();
        SetWorldHooks(&hooks);
        SetObjectWindowHooks(oldWindows_);
    }

    void Send(const std::vector<u8>& bytes) { net.ServerSends(bytes); }
    // A worn item (0x2E).
    void Wear(u32 item, u16 graphic, u8 layer, u32 mobile) {
        Send(Fixed(0x2E).L(item).W(graphic).B(0).B(layer).L(mobile).W(0).b);
    }
    // An item into a container (0x25).
    void PutInto(u32 item, u16 graphic, u32 container, u16 amount, u16 hue = 0) {
        Send(Fixed(0x25).L(item).W(graphic).B(0).W(amount).W(30).W(40).L(container).W(hue).b);
    }
    // Prices and names of a box's goods, in its contents order (0x74).
    void Prices(u32 container, const std::vector<std::pair<u32, std::string>>& lines) {
        Packet p = Var(0x74);
        p.L(container).B(u8(lines.size()));
        for (const auto& [price, name] : lines)
            p.L(price).B(u8(name.size() + 1)).Text(name, 1);
        Send(p.Variable());
    }
    // A vendor beside the player with both boxes: 20 loaves and 50 arrows for sale by the
    // piece, a sword sold once.
    void StockedVendor() {
        using namespace shop_fixture;
        using namespace fixture_items;
        Mobile(kVendor, 400, 11, 10);
        Wear(kStockBox, kPouch, 26, kVendor);
        Wear(kSingleBox, kPouch, 27, kVendor);
        PutInto(kArrowsItem, kArrows, kStockBox, 50);
        PutInto(kBread, kGem, kStockBox, 20);
        PutInto(kSword, kPlank, kSingleBox, 1);
        // The contents list holds the last one in first.
        Prices(kStockBox, {{3, "loaf"}, {1, "arrow"}});
        Prices(kSingleBox, {{120, "sword"}});
    }
    // The buy window as packet 0x24 with art 48 opens it.
    CShopGump* OpenShop() {
        Send(Fixed(0x24).L(shop_fixture::kVendor).W(48).b);
        return FindShop();
    }
    static CShopGump* FindShop() {
        std::vector<CShopGump*> shops = ShopWindowsOf(shop_fixture::kVendor);
        return shops.empty() ? nullptr : shops.front();
    }
    // A press and release at a screen point.
    static void Click(int x, int y) {
        LeftDown(x, y);
        LeftUp(x, y);
    }
    // A double click at a window point of the shop.
    void DoubleClickAt(CGump* g, int x, int y) { DoubleClick(g->x + x, g->y + y); }
    // The second-press double click again after the double-click time (a fresh pair).
    void NextDoubleClick(CGump* g, int x, int y) {
        Clock().Advance(600);
        Tick(g->x + x, g->y + y);
        DoubleClickAt(g, x, y);
    }
    // Steps the desktop's per-tick walk once (the bill's signing, repeats).
    static void DesktopTick() { TheGumpDesktop().Update(); }

    ShopGumpHost shopHost;
    ShellObjectWindows windows;
    ShellWorldHooks shell;

private:
    ObjectWindowHooks* oldWindows_ = nullptr;
};
