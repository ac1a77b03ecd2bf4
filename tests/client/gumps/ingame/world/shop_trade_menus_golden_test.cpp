// Golden frames of the vendor's window with a half-signed bill (in the demo's fonts), the
// picture and text menus, a text query and the trade window, on the demo's built art, each in
// the 555 and the 565 layout.
#include <gtest/gtest.h>

#include "client/data/pictures/pixel_format.h"
#include "client/gumps/framework/controls/input_control_gump.h"
#include "client/gumps/framework/controls/toggle_control_gump.h"
#include "client/gumps/ingame/server/obj_picker_gump.h"
#include "client/gumps/ingame/server/string_picker_gump.h"
#include "client/gumps/ingame/server/string_query_gump.h"
#include "client/gumps/ingame/world/trade_gump.h"
#include "tests/client/gumps/ingame/world/shop_windows_fixture.h"
#include "tests/golden_frame.h"
#include "tests/tools/content_builder/built_font_and_gump_files.h"
#include "tools/content_builder/map_files.h"
#include "tools/content_builder/tile_set.h"

namespace {

using namespace demo_tiles;

// Compares windows, opened by server packets or straight on the desktop, with stored pictures of
// their screen region. Each test hands a body to InBothLayouts, which runs it once per pixel
// layout on an emptied desktop and a black screen. The body builds its window, calls DrawFrame and
// only then Matches, which reads the presented frame. World objects are not cleared between the
// two passes, so a body sends the same serials again. The colour table and the pixel layout are
// global, and the destructor resets both.
class ShopTradeMenusGoldenTest : public ShopWindowsTest {
protected:
    ShopTradeMenusGoldenTest() : hues_(DemoHues()) {
        InstallArt(BuildDemoArt());
        // The table is passed as a pointer into hues_, with the record stride counted in u16
        // units, so hues_ has to stay alive and unresized until the destructor withdraws it.
        SetBlitHueTable(hues_[0].colours, static_cast<int>(hues_.size()),
                        static_cast<int>(sizeof(HueRecord) / sizeof(u16)));
        for (u16 g : {kGold, kArrows, kLogs})
            SetStatic(g, kClientTileStackable);
        SetStatic(kBackpack, kClientTileContainer);
        LoadTiles();
    }
    ~ShopTradeMenusGoldenTest() override {
        SetBlitHueTable(nullptr, 0, 32);
        SetPixelFormat565(false);
    }
    // The presented frame's pixels inside a screen rectangle.
    ::testing::AssertionResult Matches(const std::string& name, bool use565, const ClipRect& r) {
        return MatchesGoldenRegion(name, use565, shopHost.presented.data(), kScreenWidth, r.left,
                                   r.top, r.right - r.left, r.bottom - r.top);
    }
    // Right and bottom are exclusive, as Matches subtracts to get the size: a 260 x 250 window at
    // 40,20 gives 40,20,300,270 and compares 260 x 250 pixels.
    static ClipRect Around(const CGump* g) {
        return {g->x, g->y, g->x + g->width, g->y + g->height};
    }
    // The layout is set before the body runs, so windows are built and drawn under it. An ASSERT
    // that fails in the body leaves only that call, and the other layout still runs.
    template <typename Body>
    void InBothLayouts(Body body) {
        for (bool use565 : {false, true}) {
            SCOPED_TRACE(use565 ? "565" : "555");
            SetPixelFormat565(use565);
            shopHost.seed = 1;  // the text menu's panel places its decorations by chance
            TheGumpDesktop().DeleteAllGumps();
            std::fill(screen.begin(), screen.end(), u16{0});
            body(use565);
        }
    }

    BuiltGumpArt built;

private:
    std::vector<HueRecord> hues_;
};

TEST_F(ShopTradeMenusGoldenTest, ShopWithAHalfSignedBill) {
    using shop_fixture::kArrowsItem, shop_fixture::kSingleBox, shop_fixture::kStockBox,
        shop_fixture::kSword, shop_fixture::kVendor;
    // An alias rather than a using-declaration, which would hide the tile graphic kBread that
    // PutInto needs below beside this serial.
    constexpr u32 kLoaves = shop_fixture::kBread;
    // The demo's own fonts, so the lines and the bill read as the player reads them.
    const std::vector<u8>& fonts = BuiltFontAndGumpFiles().at("fonts.mul");
    GetFontTable().LoadBytes(fonts.data(), fonts.size());
    InBothLayouts([this](bool use565) {
        Mobile(kVendor, 400, 11, 10);
        Wear(kStockBox, kBackpack, 26, kVendor);
        Wear(kSingleBox, kBackpack, 27, kVendor);
        PutInto(kArrowsItem, kArrows, kStockBox, 50);
        PutInto(kLoaves, kBread, kStockBox, 12);
        PutInto(kSword, kLongSword, kSingleBox, 1, 33);
        // Prices carry no serials and go by contents order, last item in first: bread was put in
        // after the arrows, so its price leads.
        Prices(kStockBox, {{3, "a loaf of bread"}, {1, "an arrow"}});
        Prices(kSingleBox, {{120, "a fine long sword"}});
        CShopGump* shop = OpenShop();
        ASSERT_NE(shop, nullptr);
        // At the prices sent, the bill comes to 3 x 3 + 120 + 1 = 130, within this gold.
        shop->SetGold(450);
        shop->AddBuyQuantity(26, kLoaves, 3);
        shop->AddBuyQuantity(27, kSword, 1);
        DoubleClickAt(shop, 100, 140);  // one arrow, the arrows' line selected
        // Has to be the same text that SignatureWidth measures below, or the tick count no longer
        // fits the signature.
        net.link.state.playerName = "Ann Ironhand";
        shop->Bill()->Accept();
        // Rounds up at six pixels a tick: a width of 100 gives 17 ticks, and the loop runs 8 of
        // them. The Signing check then proves the signature is unfinished when the frame is drawn.
        const int ticks = (CBillGump::SignatureWidth("Ann Ironhand") + 5) / 6;
        for (int t = 0; t < ticks / 2; ++t)
            DesktopTick();
        ASSERT_TRUE(shop->Bill()->Signing());
        DrawFrame();
        const CGump* bill = shop->Bill();
        // One rectangle from the shop's top left corner to the bill's bottom right, so a single
        // picture holds both windows.
        EXPECT_TRUE(Matches("shop_half_signed_bill", use565,
                            {shop->x, shop->y, bill->x + bill->width, bill->y + bill->height}));
    });
}

TEST_F(ShopTradeMenusGoldenTest, PictureAndTextMenus) {
    InBothLayouts([this](bool use565) {
        ServerMenu pictures;
        pictures.object = 0x40000400;
        pictures.title = "What shall be made?";
        pictures.entries = {{kBread, 0, "bread"}, {kLongSword, 33, "a sword"}, {kArrows, 0, ""}};
        CObjPickerGump* p = TheGumpDesktop().Open<CObjPickerGump>(0, 0, pictures);
        // Puts the pointer five pixels inside the strip's left edge before the frame is drawn.
        Tick(p->x + CObjPickerGump::kStripLeft + 5, p->y + 60);
        DrawFrame();
        EXPECT_TRUE(Matches("menu_pictures", use565, Around(p)));
        // Closed first so that it cannot cover the text menu in the next frame.
        TheGumpDesktop().Close(p);
        ServerMenu texts;
        texts.object = 0x40000400;
        texts.title = "Where wouldst thou go?";
        texts.entries = {{0, 0, "To the inn"}, {1, 0, "To the smithy by the gate"}, {2, 0, "Home"}};
        CStringPickerGump* list = TheGumpDesktop().Open<CStringPickerGump>(texts);
        // The second line is chosen by writing the field, not by a click, hence the explicit
        // Redraw.
        list->Radios()[1]->state = 1;
        list->Radios()[1]->Redraw();
        DrawFrame();
        EXPECT_TRUE(Matches("menu_texts", use565, Around(list)));
    });
}

TEST_F(ShopTradeMenusGoldenTest, TextQuery) {
    InBothLayouts([this](bool use565) {
        TextQuery q;
        q.serial = 0x40000400;
        q.prompt = "What name shall the sign bear?";
        q.first = 1;
        q.second = CStringQueryGump::kTextStyle;
        // Agrees with the description's twenty letters; the 13 characters set below fit.
        q.value = 20;
        q.description = "At most twenty letters";
        CStringQueryGump* g = TheGumpDesktop().Open<CStringQueryGump>(q);
        g->Field()->SetText("The Drowsy Ox");
        g->Field()->Redraw();
        DrawFrame();
        EXPECT_TRUE(Matches("text_query", use565, Around(g)));
    });
}

TEST_F(ShopTradeMenusGoldenTest, TradeWindow) {
    InBothLayouts([this](bool use565) {
        constexpr u32 kPartner = 0x00000007, kOwn = 0x40000300, kTheirs = 0x40000301;
        Mobile(kPartner, 400, 11, 10);
        Box(kOwn, kBackpack);
        Box(kTheirs, kBackpack);
        PutInto(0x40000302, kLogs, kOwn, 5);
        PutInto(0x40000303, kLongSword, kTheirs, 1);
        Packet p = Var(0x6F);
        p.B(0).L(kPartner).L(kOwn).L(kTheirs).B(1).Text("Bob the Trader", 16);
        Send(p.Variable());
        Send(Var(0x6F).B(2).L(kOwn).L(0).L(1).B(0).Variable());
        // The window was opened by the packet handler, so it is looked up by the partner's serial.
        CTradeGump* t = FindTradeGumpOf(kPartner);
        ASSERT_NE(t, nullptr);
        ASSERT_NE(t->OwnBox(), nullptr);
        int w = 0, h = 0;
        // PutInto places items at 30,40, so adding half the art's size probes the middle of the
        // logs: art of 44 x 20 would give 52,50.
        ASSERT_TRUE(ArtRecordSize(TheClientWorld().FindBySerial(0x40000302)->GetArt(), w, h));
        EXPECT_NE(t->OwnBox()->ItemAt(30 + w / 2, 40 + h / 2), nullptr)
            << "the player's offer shows its logs";
        DrawFrame();
        EXPECT_TRUE(Matches("trade_window", use565, Around(t)));
    });
}

}  // namespace
