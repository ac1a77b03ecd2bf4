// The windows write their texts in one hue (902) over their own panels: wherever such a text
// stands, the panel is dark enough for the light text to read; the lists' rows, whose font takes
// a hue by its red, read as light text on the lists' dark panels; and the ghost's hue (946) is a
// grey that keeps the shapes of what a ghost sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "client/data/pictures/gump_art.h"
#include "client/data/pictures/gump_art_fixture.h"
#include "client/data/text/fonts.h"
#include "client/gumps/ingame/server/string_picker_gump.h"
#include "client/gumps/ingame/world/bill_gump.h"
#include "tests/tools/content_builder/built_font_and_gump_files.h"
#include "tools/content_builder/screen_manifest.h"
#include "tools/content_builder/tile_set.h"

namespace {

double Brightness(u16 p) {
    return 0.3 * ((p >> 10) & 31) + 0.59 * ((p >> 5) & 31) + 0.11 * (p & 31);
}

class BuiltArt : public GumpFilesSource {
public:
    BuiltArt()
        : GumpFilesSource(BuiltFontAndGumpFiles().at("gumpidx.mul"),
                          BuiltFontAndGumpFiles().at("gumpart.mul")) {}
};

// The mean brightness of a region of a gump picture.
double MeanBrightness(u32 id, int x0, int y0, int x1, int y1) {
    int w = 0, h = 0;
    EXPECT_TRUE(GetGumpArtSize(id, w, h)) << id;
    std::vector<u16> pixels(static_cast<size_t>(w) * h, 0);
    CopyGumpToBuf(SpanCopy, id, 0, 0, pixels.data(), w, h);
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y1 && y < h; ++y)
        for (int x = x0; x < x1 && x < w; ++x, ++n)
            sum += Brightness(pixels[static_cast<size_t>(y) * w + x]);
    return n > 0 ? sum / n : 0;
}

TEST(WindowTextContrast, TheWindowsTextReadsOnEveryPanelItStandsOn) {
    BuiltArt art;
    const std::vector<HueRecord> hues = DemoHues();
    // A glyph's pixels take the bright end of the hue.
    const double text = Brightness(hues[kWindowTextHue - 1].colours[31]);
    EXPECT_GT(text, 24);
    struct Place {
        const char* what;
        u32 id;
        int x0, y0, x1, y1;
    } places[] = {
        {"a menu's and the death menu's panel", CStringPickerGump::kPanelArt + 4, 0, 0, 16, 16},
        {"the paperdoll's name plate", 2000, 34, 258, 222, 290},
        {"the amount chooser's well", 2140, 24, 40, 96, 56},
        {"the bill's total", CBillGump::kBuyArt, 66, 164, 130, 184},
        {"the bill's gold", CBillGump::kBuyArt, 184, 164, 240, 184},
        {"the bill's signature", CBillGump::kBuyArt, 60, 200, 200, 215},
        {"the sale's total", CBillGump::kSellArt, 184, 164, 240, 184},
        {"the options window's left list", 2431, 4, 3, 140, 90},
        {"the options window's filled right list", 2434, 4, 3, 140, 90},
        {"the options window's key field", 2444, 3, 3, 97, 17},
        {"a macro step's text field", 2446, 3, 3, 155, 17},
        {"the password field", 2440, 3, 3, 117, 17},
        {"a macro chooser's rows", 2482, 2, 0, 100, 15},
    };
    for (const Place& p : places)
        EXPECT_GE(text - MeanBrightness(p.id, p.x0, p.y0, p.x1, p.y1), 14) << p.what;
    // The front-end screens' text fields, inside their frames.
    int fields = 0;
    for (const ScreenManifest& screen : FrontEndScreenManifest())
        for (const ManifestChild& child : screen.children) {
            if (child.kind != ManifestKind::kField || child.ids.empty()) continue;
            int w = 0, h = 0;
            ASSERT_TRUE(GetGumpArtSize(child.ids[0], w, h)) << child.ids[0];
            EXPECT_GE(text - MeanBrightness(child.ids[0], 3, 3, w - 3, h - 3), 14)
                << "field " << child.ids[0];
            ++fields;
        }
    EXPECT_GT(fields, 0);
}

TEST(WindowTextContrast, AListsRowsReadOnItsPanel) {
    BuiltArt art;
    const std::vector<HueRecord> hues = DemoHues();
    CFontTable fonts;
    const std::vector<u8>& fontFile = BuiltFontAndGumpFiles().at("fonts.mul");
    ASSERT_TRUE(fonts.LoadBytes(fontFile.data(), fontFile.size()));
    // The chooser lists (professions, skills, cities, hair) draw their rows in font 5, hued by
    // each glyph pixel's red: the brightest ink of "A" as the window text's hue makes it.
    constexpr int kListFont = 5;
    const FontGlyph* glyph = fonts.Font(kListFont)->Glyph('A');
    ASSERT_NE(glyph, nullptr);
    int red = 0;
    for (u16 p : glyph->pixels)
        red = std::max(red, (p >> 10) & 31);
    const double ink = Brightness(hues[kWindowTextHue - 1].colours[red]);
    // The chooser's panel (art 1228) inside its list area.
    EXPECT_GE(ink - MeanBrightness(1228, 34, 34, 204, 253), 14) << "ink " << ink;
}

TEST(WindowTextContrast, TheGhostsHueIsAGreyFromDarkToLight) {
    const std::vector<HueRecord> hues = DemoHues();
    const HueRecord& ghost = hues[kGhostGreyHue - 1];
    for (int c = 0; c < 32; ++c) {
        const u16 p = ghost.colours[c];
        EXPECT_EQ((p >> 10) & 31, (p >> 5) & 31) << c;
        EXPECT_EQ((p >> 5) & 31, p & 31) << c;
        if (c > 0) {
            EXPECT_GE(Brightness(p), Brightness(ghost.colours[c - 1])) << c;
        }
    }
    EXPECT_LE(Brightness(ghost.colours[0]), 4);
    EXPECT_GE(Brightness(ghost.colours[31]), 26);
}

}  // namespace
