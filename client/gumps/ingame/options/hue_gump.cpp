/*
 * Draws a hue picker into a single frame and keeps two linked values, hue and shade, in step. The
 * grid, the slider and the arrows change them and call Redraw, which repaints the panel, the
 * swatches, the mark and the preview together. A picked hue equals 2 + shade + 5 * column + 100 *
 * row, and HueAt, the mark and the slider all depend on that relation. Accept hands the hue either
 * to the server or to the onAccept callback, depending on the role, and then closes the picker.
 */
#include "client/gumps/ingame/options/hue_gump.h"

#include <algorithm>

#include "client/data/pictures/gump_art.h"
#include "client/data/pictures/pixel_format.h"
#include "client/data/tables/hue_table.h"
#include "client/data/text/fonts.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/controls/thumb_gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/ingame/shared/ingame_requests.h"
#include "client/gumps/ingame/shared/item_picture.h"

namespace {

constexpr int kThumbArt = 2117;
constexpr int kThumbPressedArt = 2118;
constexpr int kThumbX = 38;
constexpr int kThumbY = 142;
constexpr int kTrackEnd = 186;
constexpr int kOkArt = 2311;
constexpr int kOkPressedArt = 2312;
constexpr int kOkHoverArt = 2313;
constexpr int kOkX = 208;
constexpr int kOkY = 138;
constexpr int kSwatchColour = 16;
constexpr u16 kMarkColour = 0x7FFF;
// The sample text's place: wrapped to 54 pixels from x 200, centred in y 50..100.
constexpr int kSampleX = 200;
constexpr int kSampleWidth = 54;
constexpr int kSampleTop = 50;
constexpr int kSampleBottom = 100;
constexpr int kServerArtBase = 0x4000;
constexpr int kServerStartHue = 3;

CHueGump* Picker(CGump* g) {
    return g != nullptr ? g->As<CHueGump>() : nullptr;
}

u16 ScreenColour(u16 pixel) {
    return Use565() ? Convert555To565(pixel) : pixel;
}

// (hue - 2) mod 5 as C++ computes it: hue 1 gives -1, which neither arrow can pass.
int ShadeOf(int hue) {
    return (hue - 2) % CHueGump::kShades;
}

}  // namespace

CHueGump::CHueGump(int px, int py, Role pickerRole, const std::string& text, u16 startHue)
    : role(pickerRole), hue(startHue), shade(ShadeOf(startHue)), sampleText(text) {
    PlaceAt(px, py);
    Build();
}

CHueGump::CHueGump(u32 serial, u16 value, u16 art)
    : role(Role::kServer), hue(kServerStartHue), shade(ShadeOf(kServerStartHue)),
      requestValue(value), graphic(art) {
    object = serial;
    // The art is measured here because width and height are not set until Build, and centring
    // needs the size first.
    int w = 0, h = 0;
    GetGumpArtSize(kBackgroundArt, w, h);
    PlaceAt((kScreenWidth - w) / 2, (kScreenHeight - h) / 2);
    Build();
}

void CHueGump::Build() {
    kindLabel = "hue gump";
    artId = kBackgroundArt;
    GetGumpArtSize(kBackgroundArt, width, height);
    pitch = width;
    frames.resize(1);
    thumb = Add<CThumbGump>(kThumbX, kThumbY, false, kTrackEnd, this, kThumbArt);
    thumb->hoverArt = kThumbPressedArt;
    // The thumb's range is 0 to 4, one stop for each of the five shades.
    thumb->SetPosition(shade, kShades - 1);
    Add<CButtonGump>(
        26, 142, 39, 158, this, CButtonGump::kRepeat, 0,
        [](CGump* g) {
            if (CHueGump* p = Picker(g)) p->ShadeDown();
        },
        0);
    Add<CButtonGump>(
        184, 142, 197, 158, this, CButtonGump::kRepeat, 0,
        [](CGump* g) {
            if (CHueGump* p = Picker(g)) p->ShadeUp();
        },
        0);
    CButtonGump* ok = Add<CButtonGump>(
        kOkX, kOkY, this, CButtonGump::kPush, 0,
        [](CGump* g) {
            if (CHueGump* p = Picker(g)) p->Accept();
        },
        kOkArt, kOkPressedArt, 0);
    ok->hoverArt = kOkHoverArt;
    Redraw();
}

// Whole-number division turns the point into a row and column. At shade 1 the point (60, 50) is
// column 26 / 8 = 3 and row 16 / 8 = 2, giving 200 + 15 + 1 + 2 = 218. With a shade of 0 or more
// the smallest hue is 2, so 0 is free to mean outside.
int CHueGump::HueAt(int px, int py) const {
    if (px < kGridLeft || py < kGridTop || px >= kGridLeft + kColumns * kSwatch ||
        py >= kGridTop + kRows * kSwatch)
        return 0;
    return (py - kGridTop) / kSwatch * 100 + (px - kGridLeft) / kSwatch * kShades + shade + 2;
}

void CHueGump::Redraw() {
    Bitmap16& frame = MakeFrame(0);
    std::fill(frame.Pixels(), frame.Pixels() + static_cast<size_t>(width) * height, u16(0));
    CopyGumpToBuf(SpanCopyKeyed, kBackgroundArt, 0, 0, frame.Pixels(), width, height);
    // Without its panel (a missing picture) the picker has no room for the grid.
    if (width < kGridLeft + kColumns * kSwatch || height < kGridTop + kRows * kSwatch) return;
    const HueTable& table = TheHueTable();
    // A start hue of 1 gives shade -1; its swatches are painted as for shade 0.
    const int s = std::max(shade, 0);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const HueEntry* e = table.Hue(2 + s + kShades * c + 100 * r);
            const u16 colour = ScreenColour(e != nullptr ? e->colours[kSwatchColour] : 0);
            for (int yy = 0; yy < kSwatch; ++yy)
                for (int xx = 0; xx < kSwatch; ++xx)
                    frame.At(kGridLeft + c * kSwatch + xx, kGridTop + r * kSwatch + yy) = colour;
        }
    // The mark: a cross of three pixels each way in the middle of the picked swatch.
    const int offset = hue - 2 - shade;
    if (shade >= 0 && offset >= 0 && offset % kShades == 0) {
        const int r = offset / 100, c = offset % 100 / kShades;
        if (r < kRows && c < kColumns) {
            const int cx = kGridLeft + c * kSwatch + kSwatch / 2;
            const int cy = kGridTop + r * kSwatch + kSwatch / 2;
            const u16 mark = ScreenColour(kMarkColour);
            for (int d = -1; d <= 1; ++d) {
                frame.At(cx + d, cy) = mark;
                frame.At(cx, cy + d) = mark;
            }
        }
    }
    DrawPreview();
}

void CHueGump::DrawPreview() {
    Bitmap16& frame = *Frame(0);
    const TextTarget target{frame.Pixels(), width, height};
    if (role != Role::kServer) {
        CFontTable& fonts = GetFontTable();
        int widest = 0, h = 0, baseline = 0;
        fonts.MeasureWrappedText(kSampleFont, sampleText.c_str(), kSampleWidth, widest, h,
                                 baseline, 0);
        // The wrapped block is centred by its measured height: 20 pixels of text start at 50 + (50
        // - 20) / 2 = 65. The baseline is added because the drawing call takes the line's
        // baseline, not its top.
        const int top = kSampleTop + (kSampleBottom - kSampleTop - h) / 2;
        fonts.DrawWrappedText(kSampleX, top + baseline, kSampleFont, hue, sampleText.c_str(),
                              kSampleWidth, target, {0, 0, width, height}, 0, 0);
        return;
    }
    ArtRecord art = StaticArtRecord(kServerArtBase + graphic);
    // A graphic without art falls back to the art of graphic 0. If that has no readable size
    // either, the preview stays blank.
    if (art.words == nullptr) art = StaticArtRecord(kServerArtBase);
    int w = 0, h = 0;
    if (!ArtRecordSize(art, w, h)) return;
    // The picture is centred across the space right of the grid, from x 194 to the edge, but down
    // the full height of the panel.
    const int areaLeft = kGridLeft + kColumns * kSwatch;
    const int x = areaLeft + (width - areaLeft - w) / 2;
    const int y = (height - h) / 2;
    DrawItemPicture(frame, ItemHueSpan(hue), art, {areaLeft, 0, width, height}, x, y);
}

void CHueGump::ShadeDown() {
    // Hue and shade step together, so hue - 2 - shade is unchanged and the mark stays on the same
    // swatch.
    if (shade <= 0 || hue <= 1) return;
    --shade;
    --hue;
    Redraw();
    thumb->SetPosition(shade, kShades - 1);
}

void CHueGump::ShadeUp() {
    // The second test stops the hue at the end of the client's hues, even when a higher shade
    // remains.
    if (shade >= kShades - 1 || hue >= kClientHueCount) return;
    ++shade;
    ++hue;
    Redraw();
    thumb->SetPosition(shade, kShades - 1);
}

void CHueGump::OnSliderMoved(int position, int range, CGump*) {
    // A range of 0 would divide by zero below.
    if (range <= 0) return;
    // The division rounds down, so the top shade is reached only at the end of the track: position
    // 100 of 148 gives 400 / 148 = 2.
    const int next = std::min(position * (kShades - 1) / range, kShades - 1);
    if (next == shade) return;
    const int moved = hue + (next - shade);
    // A step that would leave the valid hues is refused whole, so hue and shade cannot drift
    // apart.
    if (moved < 1 || moved > kClientHueCount) return;
    hue = static_cast<u16>(moved);
    shade = next;
    Redraw();
}

void CHueGump::Accept() {
    if (role == Role::kServer) {
        SendHueChoice(object, requestValue, hue);
    } else if (onAccept) {
        onAccept(hue);
    }
    // Closing comes last, because the hue and the request's fields are read from this object
    // above.
    TheGumpDesktop().Close(this);
}

void CHueGump::OnLeftDown(int px, int py) {
    BringToFront(false);
    grabX = px;
    grabY = py;
    const int picked = HueAt(px, py);
    // What the press began on decides the whole drag: one begun in the grid goes on picking hues
    // and does not move the window, even when the pointer leaves the grid.
    pressedInGrid_ = picked != 0;
    movingWindow_ = !pressedInGrid_;
    if (picked == 0) return;
    hue = static_cast<u16>(picked);
    Redraw();
}

void CHueGump::OnDrag(int px, int py) {
    if (movingWindow_) {
        MoveBy(px - grabX, py - grabY, true);
        return;
    }
    if (!pressedInGrid_) return;
    const int picked = HueAt(px, py);
    // Outside the grid the last hue is kept, and moving within one swatch causes no repaint.
    if (picked == 0 || picked == hue) return;
    hue = static_cast<u16>(picked);
    Redraw();
}

void CHueGump::OnLeftUp(int, int) {
    pressedInGrid_ = movingWindow_ = false;
    ReleaseCapture();
}

void CHueGump::OnRightUp(int, int) {
    // The server's request waits for its answer: only OK closes that picker.
    if (role == Role::kServer) return;
    ReleaseCapture();
    TheGumpDesktop().Close(this);
}

void CHueGump::OnMouseOver(int, int) {
    GetGumpHostServices().SetCursorMode(0);
}

CHueGump* FindHuePicker(CHueGump::Role role) {
    // Only the desktop's top-level gumps are searched, and the first picker with the role is
    // returned.
    for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
        if (CHueGump* p = g->As<CHueGump>(); p != nullptr && p->role == role) return p;
    return nullptr;
}
