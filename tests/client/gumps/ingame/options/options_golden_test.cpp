// Golden frames of the options window on the demo's art, fonts and hues: the general page,
// the macro page with a step's direction chooser open, the filter page, the new-password and
// locked pages, and the speech sample's hue picker, each in the 555 and the 565 layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "client/data/pictures/pixel_format.h"
#include "client/data/tables/hue_table.h"
#include "client/gumps/framework/controls/input_control_gump.h"
#include "client/gumps/framework/controls/list_box_control_gump.h"
#include "client/gumps/framework/desktop/cursor_manager.h"
#include "client/gumps/ingame/options/edit_list_gump.h"
#include "client/gumps/ingame/options/hue_gump.h"
#include "client/gumps/ingame/options/macro_list_gump.h"
#include "client/render/span_blit.h"
#include "tests/client/gumps/ingame/options/options_window_fixture.h"
#include "tests/golden_frame.h"
#include "tools/content_builder/map_files.h"
#include "tools/content_builder/tile_set.h"

namespace {

// Fixture for whole-frame comparisons: the constructor puts the demo's fonts and hues into the
// client's global tables, SetUp fills the settings, and InBothLayouts opens the window, lets the
// test arrange it, draws it and compares a rectangle with the stored picture.
class OptionsGoldenTest : public OptionsWindowTest {
protected:
    // saved_ is copied before the body overwrites the global entries, so the destructor can put
    // them back for later tests.
    OptionsGoldenTest() : hues_(DemoHues()), saved_(TheHueTable().entries) {
        const std::vector<u8>& fonts = BuiltFontAndGumpFiles().at("fonts.mul");
        GetFontTable().LoadBytes(fonts.data(), fonts.size());
        // The blitter is handed a pointer into hues_, with the distance between records counted in
        // 16-bit units, so hues_ must not be resized or freed while it is set.
        SetBlitHueTable(hues_[0].colours, static_cast<int>(hues_.size()),
                        static_cast<int>(sizeof(HueRecord) / sizeof(u16)));
        // The picker's swatches come from the client's hue table: the demo's hues go there too.
        for (size_t i = 0; i < hues_.size() && i < TheHueTable().entries.size(); ++i) {
            HueEntry& e = TheHueTable().entries[i];
            std::copy(std::begin(hues_[i].colours), std::end(hues_[i].colours), e.colours);
            e.start = hues_[i].tableStart;
            e.end = hues_[i].tableEnd;
        }
    }
    // Runs before hues_ is destroyed, so the blitter's pointer is cleared while still valid. The
    // pixel format goes back to 555 because InBothLayouts leaves it at 565.
    ~OptionsGoldenTest() override {
        SetBlitHueTable(nullptr, 0, 32);
        SetPixelFormat565(false);
        TheHueTable().entries = saved_;
    }
    void SetUp() override {
        OptionsWindowTest::SetUp();
        const std::vector<u8>& fonts = BuiltFontAndGumpFiles().at("fonts.mul");
        GetFontTable().LoadBytes(fonts.data(), fonts.size());
        services.settings.obsceneWords = {"drat", "blast"};
        // Two names, because the filter page test recolours the row at index 1.
        services.settings.ignoreList = {{"Mira the baker", 0x1001}, {"Old Tom", 0x1002}};
        services.soundVolume = 200;
        services.musicVolume = 90;
        Macro m = MacroForScanCode(0x3B, true, false, false);
        // The walk step must stay at index 1: the macro page test opens the chooser from that
        // row's argument field.
        m.actions = {{MacroActionType::kSay, 0, "Well met!"},
                     {MacroActionType::kWalk, 3, ""},
                     {MacroActionType::kBow, 0, ""}};
        services.macros = {m};
    }
    ::testing::AssertionResult Matches(const std::string& name, bool use565, int x, int y, int w,
                                       int h) {
        return MatchesGoldenRegion(name, use565, host.presented.data(), kScreenWidth, x, y, w, h);
    }
    // Each layout in turn on a black screen, the window opened afresh and set up by `body`.
    template <typename Body>
    void InBothLayouts(const std::string& name, Body body) {
        // The layout is chosen before the window opens and draws. The region starts as the
        // window's rectangle, and `body` gets it by reference, so a test can enlarge it or point
        // it at another gump.
        for (bool use565 : {false, true}) {
            SCOPED_TRACE(use565 ? "565" : "555");
            SetPixelFormat565(use565);
            // Also removes whatever `body` opened in the previous pass, such as a picker or
            // chooser, which would otherwise show in the second picture.
            TheGumpDesktop().DeleteAllGumps();
            std::fill(screen.begin(), screen.end(), u16{0});
            world = screen;
            CClientCfgGump* w = Open();
            ASSERT_NE(w, nullptr);
            int x = w->x, y = w->y, width = w->width, height = w->height;
            body(w, x, y, width, height);
            DrawFrame();
            EXPECT_TRUE(Matches(name, use565, x, y, width, height));
        }
    }

private:
    std::vector<HueRecord> hues_;
    std::vector<HueEntry> saved_;
};

TEST_F(OptionsGoldenTest, GeneralPage) {
    InBothLayouts("options_general", [](CClientCfgGump*, int&, int&, int&, int&) {});
}

TEST_F(OptionsGoldenTest, MacroPageWithADirectionChooserOpen) {
    InBothLayouts("options_macros", [this](CClientCfgGump* w, int&, int& y, int&, int& h) {
        w->ShowMacroPage();
        CInputControlGump* field = w->stepList->Rows()[1]->argumentField;
        int sx = 0, sy = 0;
        ScreenOf(field, sx, sy);
        // The pointer is put at the same spot the press uses: (4, 4) within the field, offset by
        // its screen position.
        TheCursorManager().MoveTo(sx + 4, sy + 4);
        field->OnLeftDown(4, 4);
        // The chooser hangs below the field, past the window's bottom: the frame takes in
        // both. (No row is under the pointer yet.)
        for (CGump* g = Desktop().head; g != nullptr; g = g->nextSibling)
            if (CListBoxControlGump* box = g->As<CListBoxControlGump>()) {
                // Worked out before y and h change, as it needs the window's own height. A window
                // at 50, 300 high, with a box at 200, 200 high, gives bottom 400, y 50 and h 350.
                const int bottom = std::max(w->y + h, box->y + box->height);
                y = std::min(w->y, box->y);
                h = bottom - y;
            }
    });
}

TEST_F(OptionsGoldenTest, FilterPageWithTheProfanityListShown) {
    InBothLayouts("options_filter", [](CClientCfgGump* w, int&, int&, int&, int&) {
        w->ShowFilterPage();
        w->ShowProfanityList();
        w->ignoreList->RowField(1)->hue = 368;
        // The hue is written straight into the field, so the redraw is asked for here.
        w->ignoreList->RowField(1)->Redraw();
    });
}

TEST_F(OptionsGoldenTest, NewPasswordAndLockedPages) {
    InBothLayouts("options_password", [this](CClientCfgGump* w, int&, int&, int&, int&) {
        w->ShowFilterPage();
        w->BeginSetFilterPassword();
        // Different lengths, six and four characters, keep the two fields distinguishable in the
        // picture.
        Type(w->newPasswordField, "secret");
        Type(w->verifyPasswordField, "secr");
    });
    // Set only after the first picture, since the same ShowFilterPage call must now lead to the
    // locked page.
    services.settings.filterPWOn = true;
    InBothLayouts("options_locked",
                  [](CClientCfgGump* w, int&, int&, int&, int&) { w->ShowFilterPage(); });
}

TEST_F(OptionsGoldenTest, SpeechSampleHuePicker) {
    // A picker starting at 38 has shade (38 - 2) % 5 = 1, which puts the slider off its end stop.
    services.settings.speechHue = 38;
    InBothLayouts("options_hue_picker",
                  [](CClientCfgGump* w, int& x, int& y, int& width, int& height) {
                      w->PickSpeechHue();
                      CHueGump* p = FindHuePicker(CHueGump::Role::kSpeech);
                      // A failure here leaves only the lambda; the comparison still runs, on the
                      // window's rectangle.
                      ASSERT_NE(p, nullptr);
                      x = p->x;
                      y = p->y;
                      width = p->width;
                      height = p->height;
                  });
}

}  // namespace
