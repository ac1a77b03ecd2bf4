// The demo's art of the vendor's window and bill, the menus and the trade window: every id
// these windows draw is in the built files, the ids painted here by this builder alone, and the
// places the windows use lie on their pictures (list wells, buttons, the trade window's two
// offers and boxes).
#include "tools/content_builder/shop_trade_menu_art.h"

#include <gtest/gtest.h>

#include <set>

#include "client/data/pictures/gump_art.h"
#include "client/data/text/fonts.h"
#include "client/gumps/ingame/server/obj_picker_gump.h"
#include "client/gumps/ingame/server/string_query_gump.h"
#include "client/gumps/ingame/world/bill_gump.h"
#include "client/gumps/ingame/world/shop_gump.h"
#include "client/gumps/ingame/world/trade_gump.h"
#include "tests/tools/content_builder/built_font_and_gump_files.h"
#include "tools/content_builder/container_window_art.h"
#include "tools/content_builder/journal_art.h"
#include "tools/content_builder/player_window_art.h"
#include "tools/content_builder/screen_manifest.h"
#include "tools/content_builder/skill_and_fighting_art.h"

namespace {

TEST(ShopTradeMenuArt, EveryIdTheWindowsDrawIsBuiltAndOursArePaintedHereAlone) {
    BuiltGumpArt art;
    std::set<u32> others;
    for (const auto& ids : {ManifestGumpIds(), SkillFightingDeathGumpIds(), PlayerWindowGumpIds(),
                            JournalGumpIds(), ContainerWindowGumpIds()})
        others.insert(ids.begin(), ids.end());
    for (u32 id : ShopTradeMenuGumpIds()) {
        int w = 0, h = 0;
        EXPECT_TRUE(GetGumpArtSize(id, w, h)) << id;
        EXPECT_EQ(others.count(id), 0u) << id << " is painted by another builder too";
    }
    // What these windows borrow: the query's dialog and buttons, the text menu's panel, the
    // thumbs, the trade window's offers.
    std::vector<u32> borrowed = {1140, 1141, 1144, 1145, 1146, 1147, 1148, 1149, 2088, 82};
    for (u32 id = 5100; id <= 5118; ++id)
        borrowed.push_back(id);
    for (u32 id : borrowed) {
        int w = 0, h = 0;
        EXPECT_TRUE(GetGumpArtSize(id, w, h)) << id;
    }
}

// The text menu's buttons are as wide as their labels need: a label wider than its picture is
// not drawn at all (its first glyph would start left of the picture), and the button reads as
// a blank.
TEST(ShopTradeMenuArt, TheTextMenusButtonsHoldTheirWholeLabels) {
    BuiltGumpArt art;
    CFontTable fonts;
    const std::vector<u8>& bytes = BuiltFontAndGumpFiles().at("fonts.mul");
    fonts.LoadBytes(bytes.data(), bytes.size());
    const std::pair<u32, const char*> buttons[] = {
        {5042, "Continue"}, {5043, "Continue"}, {5200, "Cancel"}, {5201, "Cancel"}};
    for (const auto& [id, label] : buttons) {
        int w = 0, h = 0, textWidth = 0, textHeight = 0, baseline = 0;
        ASSERT_TRUE(GetGumpArtSize(id, w, h)) << id;
        ASSERT_TRUE(fonts.MeasureText(1, label, textWidth, textHeight, baseline));
        EXPECT_GE(w, textWidth + 2) << id << " is too narrow for \"" << label << "\"";
        EXPECT_GE(w, 70) << id;
    }
}

TEST(ShopTradeMenuArt, ThePlacesTheWindowsUseLieOnTheirPictures) {
    BuiltGumpArt art;
    struct Place {
        int art, x, y;
    };
    const Place places[] = {
        // The shop's list well, scroll arrows and thumb track.
        {CShopGump::kBuyArt, CShopGump::kListLeft + 1, CShopGump::kListTop + 1},
        {CShopGump::kBuyArt, CShopGump::kListRight - 1, CShopGump::kListBottom - 1},
        {CShopGump::kSellArt, 242, 55},
        {CShopGump::kSellArt, 242, 200},
        {CShopGump::kBuyArt, 242, 250},
        // The bill's list, Accept, Clear and the scroll arrows.
        {CBillGump::kBuyArt, CBillGump::kListRight - 1, CBillGump::kListBottom - 1},
        {CBillGump::kSellArt, 44, 206},
        {CBillGump::kBuyArt, 215, 207},
        {CBillGump::kBuyArt, 241, 60},
        {CBillGump::kBuyArt, 241, 165},
        // The picture menu's strip, arrows and name line.
        {CObjPickerGump::kArt, CObjPickerGump::kStripRight - 1, CObjPickerGump::kStripBottom - 1},
        {CObjPickerGump::kArt, 28, 70},
        {CObjPickerGump::kArt, 268, 70},
        {CObjPickerGump::kArt, 256, 118},
        // The trade window's two boxes.
        {CTradeGump::kArt, 60, 37},
        {CTradeGump::kArt, 274, 168},
    };
    for (const Place& p : places)
        EXPECT_NE(GetGumpArtPixel(static_cast<u32>(p.art), p.x, p.y), 0)
            << p.art << " at " << p.x << ", " << p.y;
    // The bill stands beside the shop, never in its corner: the shop's picture is whole there.
    EXPECT_NE(
        GetGumpArtPixel(CShopGump::kBuyArt, CShopGump::kBillDx + 10, CShopGump::kListBottom + 4),
        0);
    // The trade window holds both offers at their places.
    EXPECT_GE(GumpArtWidth(CTradeGump::kArt),
              CTradeGump::kPartnerBoxX + GumpArtWidth(CTradeGump::kBoxArt));
    EXPECT_GE(GumpArtHeight(CTradeGump::kArt),
              CTradeGump::kOwnBoxY + GumpArtHeight(CTradeGump::kBoxArt));
    // The query's buttons sit where the dialog art leaves room for them.
    EXPECT_GE(GumpArtHeight(CStringQueryGump::kArt), 292 - CStringQueryGump::kY + 20);
}

}  // namespace
