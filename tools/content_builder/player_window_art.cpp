#include "tools/content_builder/player_window_art.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "tools/content_builder/figure_art.h"
#include "tools/content_builder/skill_and_fighting_art.h"
#include "tools/content_builder/tile_set.h"

namespace {

constexpr int kDollWidth = 262;
constexpr int kDollHeight = 310;
constexpr int kButtonWidth = 70;
constexpr int kButtonHeight = 22;
constexpr int kStatusWidth = 264;
constexpr int kStatusHeight = 140;
constexpr int kBarWidth = 150;
constexpr int kBarHeight = 58;
constexpr int kLabelFont = 1;

// A label in the label font with its top at y.
void Label(CFontTable& fonts, GumpCanvas& c, int x, int y, const char* text) {
    int w = 0, h = 0, baseline = 0;
    fonts.MeasureText(kLabelFont, "Aq", w, h, baseline);
    fonts.DrawText(x, y + baseline, kLabelFont, 0, text,
                   {c.picture.pixels.data(), c.picture.width, c.picture.height},
                   ClipRect{0, 0, c.picture.width, c.picture.height});
}

// --- The paperdoll -------------------------------------------------------------------------

// The player's own background has the button column and the minimise corner; another
// mobile's is plain.
GumpPicture DollBackground(bool own) {
    GumpCanvas c(kDollWidth, kDollHeight);
    c.Stone(0, 0, kDollWidth, kDollHeight, 18, 15, 9);
    c.Bevel(0, 0, kDollWidth, kDollHeight, 3, false);
    // The figure's niche and the name plate.
    c.Fill(8, 19, 8 + kPaperdollWidth, 250, GumpRgb5(12, 10, 6));
    c.Bevel(7, 18, 9 + kPaperdollWidth, 251, 1, true);
    // The name is written in the windows' light text: a dark plate under it.
    c.Fill(34, 258, 222, 290, GumpRgb5(6, 5, 3));
    c.Bevel(33, 257, 223, 291, 1, true);
    if (own) {
        c.Fill(180, 40, 258, 258, GumpRgb5(14, 11, 7));
        c.Fill(223, 258, 246, 281, GumpRgb5(8, 6, 4));
        c.Bevel(223, 258, 246, 281, 1, false);
        c.Fill(228, 268, 241, 271, GumpRgb5(26, 24, 18));
    }
    return c.picture;
}

GumpPicture ProfileArea() {
    GumpCanvas c(24, 56);
    c.Stone(0, 0, 24, 56, 27, 24, 17);
    c.Bevel(0, 0, 24, 56, 1, false);
    for (int y = 8; y < 50; y += 6)
        c.Fill(5, y, 19, y + 1, GumpRgb5(10, 8, 5));
    return c.picture;
}

GumpPicture DollMinimised(CFontTable& fonts) {
    GumpCanvas c(90, 24);
    c.Stone(0, 0, 90, 24, 18, 15, 9);
    c.Bevel(0, 0, 90, 24, 2, false);
    Caption(fonts, c, "Paperdoll", 0);
    return c.picture;
}

// The button triples (normal, pressed, hover) of the paperdoll, by first id.
struct DollButton {
    u32 first;
    const char* label;
};
constexpr DollButton kDollButtons[] = {
    {2006, "Options"}, {2009, "Log out"}, {2012, "Journal"}, {2015, "Skills"},
    {2018, "Chat"},    {2021, "Peace"},   {2024, "War"},     {2027, "Status"},
    {2031, "Help"},
};

// --- Worn items ----------------------------------------------------------------------------

// The pictures of worn things come from the figure the world view draws (figure_art.h); the
// ghost's veil over the body is a grey mesh over the figure's frame.
GumpPicture WornArt(u32 id) {
    if (id % 10000 != 987) return PaperdollArt(id);
    GumpCanvas c(kPaperdollWidth, kPaperdollHeight);
    for (int y = 24; y < kPaperdollHeight - 4; y += 2)
        for (int x = 40 + (y / 2) % 2; x < 120; x += 2)
            c.At(x, y) = GumpRgb5(24, 24, 24);
    return c.picture;
}

// Women have their own cut of these.
constexpr u32 kFemaleVariants[] = {500, 510, 530};

// --- The status window and bars ------------------------------------------------------------

GumpPicture StatusFull(CFontTable& fonts) {
    GumpCanvas c(kStatusWidth, kStatusHeight);
    c.Stone(0, 0, kStatusWidth, kStatusHeight, 19, 16, 10);
    c.Bevel(0, 0, kStatusWidth, kStatusHeight, 3, false);
    Label(fonts, c, 16, 14, "Status");
    // Each label on the line of the value the window writes beside it.
    const char* const left[] = {"Name", "Str", "Dex", "Int", "Sex", "Arm"};
    const int leftRows[] = {43, 62, 74, 86, 98, 110};
    for (int i = 0; i < 6; ++i)
        Label(fonts, c, 16, leftRows[i], left[i]);
    const char* const right[] = {"Hits", "Mana", "Stam", "Gold", "Wgt"};
    const int rightRows[] = {62, 74, 86, 98, 110};
    for (int i = 0; i < 5; ++i)
        Label(fonts, c, 120, rightRows[i], right[i]);
    // The corner that minimises the window to its bar.
    c.Fill(240, 112, 264, 137, GumpRgb5(9, 7, 4));
    c.Bevel(240, 112, 264, 137, 1, false);
    c.Fill(245, 123, 259, 126, GumpRgb5(26, 24, 18));
    return c.picture;
}

GumpPicture HealthBar(int r, int g, int b) {
    GumpCanvas c(kBarWidth, kBarHeight);
    c.Stone(0, 0, kBarWidth, kBarHeight, r, g, b);
    c.Bevel(0, 0, kBarWidth, kBarHeight, 2, false);
    // The sockets the bars sit in.
    for (int y : {12, 25, 38})
        c.Fill(30, y - 1, 147, y + 12, GumpRgb5(r / 2, g / 2, b / 2));
    return c.picture;
}

GumpPicture BarFill(u16 colour) {
    GumpCanvas c(110, 17);
    c.Fill(0, 0, 110, 17, colour);
    c.Bevel(0, 0, 110, 17, 1, true);
    return c.picture;
}

// --- The amount chooser --------------------------------------------------------------------

GumpPicture AmountPanel() {
    GumpCanvas c(160, 64);
    c.Stone(0, 0, 160, 64, 18, 15, 9);
    c.Bevel(0, 0, 160, 64, 2, false);
    // The slider's track and the amount's well.
    c.Fill(28, 22, 136, 26, GumpRgb5(4, 3, 2));
    c.Fill(24, 40, 96, 56, GumpRgb5(5, 4, 3));
    c.Bevel(23, 39, 97, 57, 1, true);
    return c.picture;
}

}  // namespace

std::vector<u32> PlayerWindowGumpIds() {
    std::vector<u32> ids = {10,   11,   2000, 2001, 2002, 2030, 2050, 2051,
                            2052, 2055, 2056, 2057, 2140, 2141, 2142, 50987};
    for (const DollButton& b : kDollButtons)
        for (u32 k = 0; k < 3; ++k)
            ids.push_back(b.first + k);
    for (const WornAnimation& w : DemoWornAnimations())
        if (w.animation < 600) ids.push_back(50000u + w.animation);
    ids.push_back(50000u + demo_tiles::kBackpackPaperdoll);
    for (u32 n : kFemaleVariants)
        ids.push_back(60000u + n);
    std::sort(ids.begin(), ids.end());
    return ids;
}

void AddPlayerWindowArt(GumpArtWriter& writer, CFontTable& fonts) {
    // Art 10 and 11 only give the paperdolls' width for their place at the screen's right
    // edge.
    GumpCanvas edge(kDollWidth, 1);
    edge.Fill(0, 0, kDollWidth, 1, GumpRgb5(18, 15, 9));
    writer.Add(10, edge.picture);
    writer.Add(11, edge.picture);
    writer.Add(2000, DollBackground(true));
    writer.Add(2001, DollBackground(false));
    writer.Add(2002, ProfileArea());
    writer.Add(2030, DollMinimised(fonts));
    for (const DollButton& b : kDollButtons)
        for (int k = 0; k < 3; ++k)
            writer.Add(b.first + static_cast<u32>(k),
                       Button(fonts, kButtonWidth, kButtonHeight, b.label, k));
    for (u32 id : PlayerWindowGumpIds())
        if (id >= 50000) writer.Add(id, WornArt(id));
    writer.Add(2050, StatusFull(fonts));
    writer.Add(2051, HealthBar(16, 14, 10));
    writer.Add(2052, HealthBar(13, 13, 15));
    writer.Add(2055, HealthBar(20, 8, 6));
    writer.Add(2056, BarFill(GumpRgb5(4, 26, 4)));
    writer.Add(2057, BarFill(GumpRgb5(28, 26, 4)));
    writer.Add(2140, AmountPanel());
    writer.Add(2141, Button(fonts, 40, 20, "OK", 0));
    writer.Add(2142, Button(fonts, 40, 20, "OK", 1));
}
