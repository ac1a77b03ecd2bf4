#include "tools/content_builder/book_and_map_art.h"

#include <cstdlib>

namespace {

constexpr u16 kRadarKey = 0x0421;
constexpr u16 kParchment = (27 << 10) | (25 << 5) | 19;

u16 Leather() {
    return GumpRgb5(12, 6, 3);
}

// A cover with two parchment pages.
GumpPicture OpenBook(int w, int h, int leftX0, int leftX1, int rightX0, int rightX1, int top,
                     int bottom) {
    GumpCanvas c(w, h);
    c.Stone(0, 0, w, h, 12, 6, 3);
    c.Bevel(0, 0, w, h, 3, false);
    c.Stone(leftX0, top, leftX1, bottom, 27, 25, 19);
    c.Stone(rightX0, top, rightX1, bottom, 27, 25, 19);
    c.Fill(leftX1, top, rightX0, bottom, GumpRgb5(20, 18, 13));  // the fold
    return c.picture;
}

// A dog-eared corner: the triangle towards the picture's `right` or left top corner.
GumpPicture Corner(int side, bool right) {
    GumpCanvas c(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int from = right ? side - 1 - x : x;
            c.At(x, y) = from + y < side ? GumpRgb5(30, 28, 22) : 0;
            if (from + y == side - 1) c.At(x, y) = GumpRgb5(10, 8, 5);
        }
    return c.picture;
}

// A ribbon of the bookmark: the top piece or the forked tail.
GumpPicture Ribbon(int w, int h, bool tail) {
    GumpCanvas c(w, h);
    c.Fill(0, 0, w, h, GumpRgb5(24, 3, 4));
    if (tail)
        for (int y = h / 2; y < h; ++y)
            for (int x = w / 2 - (y - h / 2) / 2; x <= w / 2 + (y - h / 2) / 2; ++x)
                if (x >= 0 && x < w) c.At(x, y) = 0;
    return c.picture;
}

// A circle's tab: a stone tab with as many dots as its circle.
GumpPicture Tab(int circle) {
    GumpCanvas c(24, 16);
    c.Stone(0, 0, 24, 16, 8 + circle, 10, 20 - circle);
    c.Bevel(0, 0, 24, 16, 1, false);
    for (int k = 0; k < circle; ++k)
        c.Fill(3 + (k % 4) * 5, 4 + (k / 4) * 5, 5 + (k % 4) * 5, 6 + (k / 4) * 5,
               GumpRgb5(31, 31, 24));
    return c.picture;
}

// A spell's icon: the circle's colour with a pattern of its own.
GumpPicture SpellIcon(int spell) {
    const int circle = spell / 8, k = spell % 8;
    GumpCanvas c(44, 44);
    c.Stone(0, 0, 44, 44, 6 + circle * 3, 4 + k * 2, 24 - circle * 2);
    c.Bevel(0, 0, 44, 44, 2, false);
    for (int y = 6; y < 38; ++y)
        for (int x = 6; x < 38; ++x) {
            const int dx = x - 22, dy = y - 22;
            const bool on = ((dx * dx + dy * dy) / (4 + k) + circle) % 3 == 0;
            if (on) c.At(x, y) = GumpRgb5(31, 28, 12 + k);
        }
    return c.picture;
}

// The spellbook shut, as it shows minimised: a leather cover standing upright with its spine
// at the left, the pages' edges at the right and the bottom, gold corners, and on the cover a
// gold ring round an eight-rayed star, the circles' sign.
GumpPicture ClosedSpellbook() {
    constexpr int kW = 34, kH = 44, kCoverW = 30, kCoverH = 40, kSpine = 6;
    GumpCanvas c(kW, kH);
    // The pages' edges behind the cover, ruled by their leaves.
    for (int y = 3; y < kH; ++y)
        for (int x = 3; x < kW; ++x)
            if (x >= kCoverW || y >= kCoverH)
                c.At(x, y) = (x + y) % 3 == 0 ? GumpRgb5(22, 20, 14) : GumpRgb5(29, 27, 21);
    c.Stone(0, 0, kCoverW, kCoverH, 12, 6, 3);
    c.Bevel(0, 0, kCoverW, kCoverH, 1, false);
    c.Stone(0, 0, kSpine, kCoverH, 7, 3, 2);
    const u16 gold = GumpRgb5(31, 25, 8), deepGold = GumpRgb5(24, 17, 4);
    for (int band : {6, 19, 32})
        c.Fill(0, band, kSpine, band + 2, gold);
    for (int corner = 0; corner < 4; ++corner) {
        const int x0 = corner % 2 == 0 ? kSpine : kCoverW - 4, y0 = corner < 2 ? 0 : kCoverH - 4;
        c.Fill(x0, y0, x0 + 4, y0 + 4, deepGold);
    }
    const int cx = (kSpine + kCoverW) / 2, cy = kCoverH / 2;
    for (int y = cy - 9; y <= cy + 9; ++y)
        for (int x = cx - 9; x <= cx + 9; ++x) {
            const int dx = x - cx, dy = y - cy, r2 = dx * dx + dy * dy;
            const bool ring = r2 >= 49 && r2 <= 72;
            const bool ray = r2 <= 36 && (dx == 0 || dy == 0 || dx == dy || dx == -dy);
            if (ring || ray) c.At(x, y) = r2 <= 4 ? deepGold : gold;
        }
    return c.picture;
}

// A radar frame: stone with the diamond window area in the key colour.
GumpPicture RadarFrame(int side) {
    GumpCanvas c(side, side);
    c.Stone(0, 0, side, side, 10, 10, 9);
    c.Bevel(0, 0, side, side, 2, false);
    const int half = side / 2, reach = half - 8;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (std::abs(x - half) + std::abs(y - half) < reach) c.At(x, y) = kRadarKey;
    return c.picture;
}

// A course pin: a round head.
GumpPicture Pin() {
    GumpCanvas c(12, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const int dx = 2 * x - 11, dy = 2 * y - 11;
            c.At(x, y) = dx * dx + dy * dy <= 121 ? GumpRgb5(26, 4, 4) : 0;
            if (dx * dx + dy * dy <= 16) c.At(x, y) = GumpRgb5(31, 20, 20);
        }
    return c.picture;
}

// The world map picture's parchment panel, nine pieces from 5170.
GumpPicture PanelPiece(int k) {
    const int w = (k % 3 == 1) ? 32 : 16, h = (k / 3 == 1) ? 32 : 16;
    GumpCanvas c(w, h);
    c.Fill(0, 0, w, h, k == 4 ? kParchment : Leather());
    if (k != 4) c.Bevel(0, 0, w, h, 1, false);
    return c.picture;
}

}  // namespace

std::vector<u32> BookMapRadarGumpIds() {
    std::vector<u32> ids = {510, 511, 512};
    for (u32 id = 2220; id <= 2236; ++id)
        if (id != 2233) ids.push_back(id);
    for (u32 id = 2240; id < 2240 + 64; ++id)
        ids.push_back(id);
    for (u32 id : {5010u, 5011u, 5016u, 5017u, 5018u, 5020u, 5021u})
        ids.push_back(id);
    for (u32 id = 5170; id <= 5178; ++id)
        ids.push_back(id);
    return ids;
}

void AddBookMapRadarArt(GumpArtWriter& writer) {
    writer.Add(510, OpenBook(410, 232, 30, 202, 216, 388, 24, 220));
    writer.Add(511, Corner(30, false));
    writer.Add(512, Corner(30, true));
    // The spellbook's window is 20 rows taller than its picture, and its tabs (at 175, 16
    // high) hang from the cover's lower edge: open, the book fits between the player's feet and
    // the typing line.
    writer.Add(2220, OpenBook(380, 190, 52, 190, 216, 358, 6, 184));
    writer.Add(2221, Ribbon(12, 20, false));
    writer.Add(2222, Ribbon(12, 20, false));
    writer.Add(2223, Ribbon(12, 12, true));
    writer.Add(2224, Ribbon(12, 12, true));
    for (int circle = 1; circle <= 8; ++circle)
        writer.Add(u32(2224 + circle), Tab(circle));
    writer.Add(2234, ClosedSpellbook());
    writer.Add(2235, Corner(20, false));
    writer.Add(2236, Corner(20, true));
    for (int s = 0; s < 64; ++s)
        writer.Add(u32(2240 + s), SpellIcon(s));
    writer.Add(5010, RadarFrame(260));
    writer.Add(5011, RadarFrame(180));
    GumpCanvas off(24, 24), on(24, 24), clear(60, 18);
    off.Stone(0, 0, 24, 24, 14, 14, 12);
    off.Bevel(0, 0, 24, 24, 2, false);
    on.Stone(0, 0, 24, 24, 8, 20, 8);
    on.Bevel(0, 0, 24, 24, 2, true);
    clear.Stone(0, 0, 60, 18, 20, 8, 6);
    clear.Bevel(0, 0, 60, 18, 2, false);
    writer.Add(5016, off.picture);
    writer.Add(5017, on.picture);
    writer.Add(5018, clear.picture);
    writer.Add(5020, Pin());
    GumpCanvas rose(30, 30);
    rose.Fill(0, 0, 30, 30, 0);
    rose.Fill(14, 0, 16, 30, GumpRgb5(10, 8, 5));
    rose.Fill(0, 14, 30, 16, GumpRgb5(10, 8, 5));
    writer.Add(5021, rose.picture);
    for (int k = 0; k < 9; ++k)
        writer.Add(u32(5170 + k), PanelPiece(k));
}
