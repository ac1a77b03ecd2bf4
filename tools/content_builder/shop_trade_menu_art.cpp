#include "tools/content_builder/shop_trade_menu_art.h"

#include <algorithm>

#include "client/gumps/framework/drawing/gump_drawing.h"
#include "client/gumps/ingame/server/obj_picker_gump.h"
#include "client/gumps/ingame/world/bill_gump.h"
#include "client/gumps/ingame/world/shop_gump.h"
#include "client/gumps/ingame/world/trade_gump.h"

namespace {

using Canvas = GumpCanvas;
constexpr auto Rgb5 = GumpRgb5;
// The container pictures' margin around their item area (as their builder paints them).
constexpr int kBoxMargin = 12;
// The room left of and right of a button's label at least.
constexpr int kLabelMargin = 6;

const u16 kInk = Rgb5(6, 4, 2);
const u16 kParchment = Rgb5(27, 25, 19);
const u16 kTextWell = Rgb5(6, 5, 3);

// An up or down arrow filling the box (x0, y0)-(x1, y1), right and bottom outside.
void Arrow(Canvas& c, int x0, int y0, int x1, int y1, bool up, u16 colour) {
    const int h = y1 - y0, mid = (x0 + x1) / 2;
    for (int row = 0; row < h; ++row) {
        const int half = (up ? row : h - 1 - row) * (x1 - x0) / (2 * std::max(h, 1));
        for (int x = mid - half; x <= mid + half && x < x1; ++x)
            if (x >= x0) c.At(x, y0 + row) = colour;
    }
}

// The vendor's window: a wooden frame, the list well, the scroll arrows and the thumb's
// track.
GumpPicture ShopPicture(bool sell) {
    const int w = 262, h = 258;
    Canvas c(w, h);
    c.Stone(0, 0, w, h, sell ? 14 : 16, sell ? 12 : 10, sell ? 8 : 5);
    c.Bevel(0, 0, w, h, 3, false);
    c.Fill(CShopGump::kListLeft, CShopGump::kListTop, CShopGump::kListRight,
           CShopGump::kListBottom, Rgb5(25, 23, 17));
    c.Bevel(CShopGump::kListLeft - 2, CShopGump::kListTop - 2, CShopGump::kListRight + 2,
            CShopGump::kListBottom + 2, 2, true);
    c.Fill(12, 12, 250, 40, Rgb5(sell ? 10 : 12, 8, 4));
    c.Bevel(12, 12, 250, 40, 1, true);
    c.Fill(236, 64, 248, 256, Rgb5(5, 4, 3));
    Arrow(c, 234, 48, 252, 62, true, Rgb5(28, 24, 12));
    Arrow(c, 234, 192, 252, 207, false, Rgb5(28, 24, 12));
    return c.picture;
}

// The bill: parchment, the list well, the scroll arrows, the signature line with its quill box
// (Accept) and the Clear box, and the two total wells.
GumpPicture BillPicture(bool sell) {
    const int w = 254, h = 228;
    Canvas c(w, h);
    c.Fill(0, 0, w, h, kParchment);
    c.Bevel(0, 0, w, h, 2, false);
    c.Fill(CBillGump::kListLeft, CBillGump::kListTop, CBillGump::kListRight,
           CBillGump::kListBottom, Rgb5(29, 27, 22));
    c.Bevel(CBillGump::kListLeft - 1, CBillGump::kListTop - 1, CBillGump::kListRight + 1,
            CBillGump::kListBottom + 1, 1, true);
    c.Fill(236, 66, 248, 156, Rgb5(20, 18, 13));
    Arrow(c, 232, 50, 252, 63, true, kInk);
    Arrow(c, 232, 157, 252, 172, false, kInk);
    // The totals and the signature are written in the windows' light text: their wells and
    // the signature's band are dark leather.
    if (!sell) c.Fill(66, 164, 130, 184, kTextWell);
    c.Fill(184, 164, 240, 184, kTextWell);
    c.Fill(CBillGump::kSignX - 2, 198, CBillGump::kSignX + CBillGump::kSignMaxWidth + 2, 216,
           kTextWell);
    c.Fill(CBillGump::kSignX, 216, CBillGump::kSignX + CBillGump::kSignMaxWidth, 217, kInk);
    c.Fill(34, 196, 55, 219, Rgb5(20, 16, 8));
    c.Bevel(34, 196, 55, 219, 1, false);
    c.Fill(40, 200, 44, 214, kParchment);  // a quill
    c.Fill(207, 200, 224, 216, Rgb5(22, 6, 4));
    for (int i = 0; i < 12; ++i) {  // a cross
        c.At(209 + i, 202 + i) = kParchment;
        c.At(220 - i, 202 + i) = kParchment;
    }
    return c.picture;
}

// A piece of the row separator: a thin rule across the middle of an 18-pixel band, ends
// rounded off.
GumpPicture Separator(int piece) {
    Canvas c(6, 18);
    c.Fill(0, 0, 6, 18, 0);
    c.Fill(piece == 0 ? 2 : 0, 8, piece == 2 ? 4 : 6, 10, Rgb5(12, 9, 5));
    return c.picture;
}

GumpPicture PlusMinus(bool plus) {
    Canvas c(16, 16);
    c.Stone(0, 0, 16, 16, 14, 11, 6);
    c.Bevel(0, 0, 16, 16, 1, false);
    c.Fill(3, 7, 13, 9, kInk);
    if (plus) c.Fill(7, 3, 9, 13, kInk);
    return c.picture;
}

GumpPicture PickerPicture() {
    Canvas c(296, 128);
    c.Stone(0, 0, 296, 128, 12, 12, 13);
    c.Bevel(0, 0, 296, 128, 3, false);
    c.Bevel(CObjPickerGump::kStripLeft - 2, CObjPickerGump::kStripTop - 2,
            CObjPickerGump::kStripRight + 2, CObjPickerGump::kStripBottom + 2, 2, true);
    c.Fill(39, 103, 257, 119, Rgb5(3, 3, 4));
    // The scroll arrows, pointing left and right.
    for (int col = 0; col < 14; ++col)
        for (int row = 70 - col * 9 / 14; row <= 70 + col * 9 / 14; ++row) {
            c.At(22 + col, row) = Rgb5(28, 28, 30);
            c.At(274 - col, row) = Rgb5(28, 28, 30);
        }
    return c.picture;
}

GumpPicture Radio(bool on) {
    Canvas c(16, 16);
    c.Fill(0, 0, 16, 16, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int dx = 2 * x - 15, dy = 2 * y - 15, d = dx * dx + dy * dy;
            if (d <= 225) c.At(x, y) = d >= 150 ? Rgb5(20, 18, 12) : Rgb5(4, 4, 4);
            if (on && d <= 60) c.At(x, y) = Rgb5(30, 28, 10);
        }
    return c.picture;
}

// A button of at least `width` pixels, as wide as its label needs: a label that does not fit
// whole would not be drawn at all (its first glyph would start left of the picture).
GumpPicture LabelButton(CFontTable& fonts, const char* label, int width, bool pressed) {
    int w = 0, h = 0, baseline = 0;
    fonts.MeasureText(1, label, w, h, baseline);
    width = std::max(width, w + 2 * kLabelMargin);
    Canvas c(width, 22);
    c.Stone(0, 0, width, 22, pressed ? 10 : 12, pressed ? 9 : 11, pressed ? 7 : 9);
    c.Bevel(0, 0, width, 22, 2, pressed);
    const int sink = pressed ? 1 : 0;
    fonts.DrawText((width - w) / 2 + sink, (22 - h) / 2 + baseline + sink, 1, 0, label,
                   {c.picture.pixels.data(), width, 22}, {0, 0, width, 22});
    return c.picture;
}

// The trade window: both offers' wells, the two accept boxes' places and the name lines.
GumpPicture TradePicture(int boxWidth, int boxHeight) {
    const int w = CTradeGump::kPartnerBoxX + boxWidth + 10;
    const int h = std::max({CTradeGump::kOwnBoxY + boxHeight, CTradeGump::kPartnerBoxY + boxHeight,
                            190}) + 10;
    Canvas c(w, h);
    c.Stone(0, 0, w, h, 15, 12, 7);
    c.Bevel(0, 0, w, h, 3, false);
    c.Fill(CTradeGump::kOwnBoxX - 2, CTradeGump::kOwnBoxY - 2,
           CTradeGump::kOwnBoxX + boxWidth + 2, CTradeGump::kOwnBoxY + boxHeight + 2, kInk);
    c.Fill(CTradeGump::kPartnerBoxX - 2, CTradeGump::kPartnerBoxY - 2,
           CTradeGump::kPartnerBoxX + boxWidth + 2, CTradeGump::kPartnerBoxY + boxHeight + 2, kInk);
    c.Fill(80, 36, 180, 58, Rgb5(10, 8, 4));
    c.Fill(160, 166, 262, 188, Rgb5(10, 8, 4));
    return c.picture;
}

GumpPicture Check(bool on, bool hover) {
    Canvas c(16, 16);
    c.Stone(0, 0, 16, 16, hover ? 24 : 20, hover ? 22 : 18, hover ? 16 : 12);
    c.Bevel(0, 0, 16, 16, 1, true);
    if (on)
        for (int i = 0; i < 8; ++i) {
            c.At(3 + i / 2, 8 + i / 2) = Rgb5(2, 14, 2);
            c.At(6 + i, 11 - i) = Rgb5(2, 14, 2);
        }
    return c.picture;
}

}  // namespace

std::vector<u32> ShopTradeMenuGumpIds() {
    return {55, 56, 57, 58, 59, 2150, 2151, 2152, 2153, 2154, 2160, 2161, 2162, 2163,
            2320, 5002, 5003, 5042, 5043, 5200, 5201};
}

void AddShopTradeMenuArt(GumpArtWriter& writer, CFontTable& fonts, int largestItemWidth,
                         int largestItemHeight) {
    writer.Add(55, PlusMinus(true));
    writer.Add(56, PlusMinus(false));
    for (int piece = 0; piece < 3; ++piece)
        writer.Add(static_cast<u32>(57 + piece), Separator(piece));
    ClipRect area;
    ContainerItemArea(CTradeGump::kBoxArt, area);
    const int boxWidth = std::max(area.right, area.left + largestItemWidth) + kBoxMargin;
    const int boxHeight = std::max(area.bottom, area.top + largestItemHeight) + kBoxMargin;
    writer.Add(CTradeGump::kArt, TradePicture(boxWidth, boxHeight));
    writer.Add(2151, Check(false, false));
    writer.Add(2152, Check(false, true));
    writer.Add(2153, Check(true, false));
    writer.Add(2154, Check(true, true));
    writer.Add(CShopGump::kBuyArt, ShopPicture(false));
    writer.Add(CBillGump::kBuyArt, BillPicture(false));
    writer.Add(CShopGump::kSellArt, ShopPicture(true));
    writer.Add(CBillGump::kSellArt, BillPicture(true));
    writer.Add(CObjPickerGump::kArt, PickerPicture());
    writer.Add(5002, Radio(false));
    writer.Add(5003, Radio(true));
    writer.Add(5042, LabelButton(fonts, "Continue", 70, false));
    writer.Add(5043, LabelButton(fonts, "Continue", 70, true));
    writer.Add(5200, LabelButton(fonts, "Cancel", 70, false));
    writer.Add(5201, LabelButton(fonts, "Cancel", 70, true));
}
