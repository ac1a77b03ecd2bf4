/*
 * Builds a square map of cells around the player and turns it into the diamond of the frame art.
 * Redraw sets the corner, then lays down terrain, statics and objects in that order, with heights_
 * acting as a depth buffer, and Rotate copies the result into the art's key-coloured pixels. Tick
 * repeats this when the picture is stale and blinks the centre marker in between. The mouse
 * methods share a press point and click state to tell a drag from a click.
 */
#include "client/gumps/ingame/player/radar_gump.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "client/data/cache/data_file_cache.h"
#include "client/data/client_file_read.h"
#include "client/data/pictures/gump_art.h"
#include "client/data/pictures/pixel_format.h"
#include "client/data/tables/hue_table.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/world/map/client_map.h"
#include "client/world/objects/client_mobile.h"
#include "client/world/objects/client_world.h"
#include "core/byte_order.h"
#include "platform/clock.h"

namespace {

constexpr int kMinimisedWidth = 40, kMinimisedHeight = 20;
constexpr u16 kMinimisedColour = 0x1414;
// The surface is 5120 by 4096 cells and wraps at its edges. The strip from 5120 up to 6144 is a
// separate region that does not wrap.
constexpr int kSurfaceWidth = 5120, kSurfaceHeight = 4096, kEastWidth = 6144;
// Lies above kStaticBase, so DrawTerrain gives such cells the key colour without a lookup.
constexpr int kNoTerrain = 0x8001;
constexpr int kStaticBase = 0x4000;
constexpr u16 kWhite555 = 0x7FFF;
constexpr int kBlocksPerColumn = 512, kBlocksPerRow = 768;
constexpr int kStaticRecord = 7;
constexpr int kLargestStaticHue = 1024;
constexpr int kMostLight = 31;
constexpr int kDragSlop = 4;
constexpr int kKeepOnScreen = 160, kRightMost = 480, kBottomMost = 320;
constexpr size_t kColourFileBytes = 65536 * 2;

// Corrects by one map size, which is enough for a window that overhangs the edge by less than the
// map: -3 in 5120 becomes 5117.
int Wrap(int v, int size) {
    if (v < 0) return v + size;
    if (v >= size) return v - size;
    return v;
}

}  // namespace

u16 RadarKeyColour() {
    return Use565() ? 0x0841 : 0x0421;
}

CRadarGump* TheRadarGump() {
    CGump* g = TheGumpDesktop().radarGump;
    return g != nullptr ? g->As<CRadarGump>() : nullptr;
}

CRadarGump::CRadarGump(int px, int py, int art) : CGump(px, py, nullptr, 0, 2, 0, 0), art_(art) {
    kindLabel = "radar gump";
    artId = art;
    PlaceAt(px, py);
    // The art's size decides the size of the map window, so it has to be known before the buffers
    // are allocated. The colours are loaded before Redraw needs them.
    GetGumpArtSize(u32(art), width, height);
    pitch = width;
    w_ = width / 2;
    h_ = height / 2;
    minimisedWidth = kMinimisedWidth;
    minimisedHeight = kMinimisedHeight;
    MakeFrame(0);
    frames[1] = std::make_unique<Bitmap16>(kMinimisedWidth, kMinimisedHeight);
    std::fill(frames[1]->Pixels(), frames[1]->Pixels() + kMinimisedWidth * kMinimisedHeight,
              kMinimisedColour);
    window_ = Bitmap16(w_, h_);
    heights_.assign(size_t(w_) * size_t(h_), 0);
    colours_ = ReadRadarColours(GetGumpHostServices().MakeHDPath("radarcol.mul"));
    Redraw();
}

std::vector<u16> ReadRadarColours(const std::string& path) {
    // Starts all black, so entries the file does not reach stay 0. An odd last byte is ignored, as
    // a colour takes two.
    std::vector<u16> colours(kColourFileBytes / 2, 0);
    std::string bytes;
    if (ReadClientFile(path, kColourFileBytes, true, bytes, "the radar shows black") ==
        ClientFileRead::kRead)
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            colours[i / 2] = LoadLe16(reinterpret_cast<const u8*>(bytes.data()) + i);
    return colours;
}

CRadarGump::~CRadarGump() {
    CGumpDesktop& desktop = TheGumpDesktop();
    // The desktop's pointer is cleared only if it is this radar, since another may have taken the
    // place.
    if (desktop.radarGump == this) desktop.radarGump = nullptr;
}

// --- Colours
// --------------------------------------------------------------------------------------

u16 CRadarGump::Shade(u16 c) {
    int light = TheClientWorld().globalLight;
    const CClientPlayer* player = ThePlayer();
    // Ghosts see the map at full brightness, whatever the world's light.
    if (light < 0 || (player != nullptr && player->IsGhost())) light = 0;
    light = std::min(light, kMostLight);
    // Each five-bit channel is scaled by (32 - light) / 32, so at light 16 a red of 20 becomes 10.
    const int r = ((c >> 10) & 31) * (32 - light) / 32;
    const int g = ((c >> 5) & 31) * (32 - light) / 32;
    const int b = (c & 31) * (32 - light) / 32;
    const u16 shaded = Use565() ? u16(((r << 10 | g << 5) << 1) | b) : u16(r << 10 | g << 5 | b);
    // The low bit keeps a fully darkened colour apart from 0, the value the picture is cleared to
    // and the one savedMarker_ uses for "no marker shown".
    return u16(shaded | 1);
}

u16 CRadarGump::ColourOf(int index) const {
    const u16 c = colours_[size_t(index & 0xFFFF)];
    return c == kWhite555 ? RgbToPixel16(243, 243, 243) : c;
}

// --- Redrawing
// ------------------------------------------------------------------------------------

void CRadarGump::Redraw() {
    int px = TheClientMap().centreX, py = TheClientMap().centreY;
    if (const CClientPlayer* player = ThePlayer()) {
        px = player->loc.x;
        py = player->loc.y;
    }
    const bool east = px >= kSurfaceWidth;
    cornerX_ = px - w_ / 2;
    cornerY_ = py - h_ / 2;
    // Height 0 is the lowest the buffer can hold. DrawTerrain then writes the ground's height in
    // each cell, against which Plot tests what comes later.
    std::fill(heights_.begin(), heights_.end(), u8{0});
    std::fill(window_.Pixels(), window_.Pixels() + size_t(w_) * size_t(h_), u16{0});
    DrawTerrain(east);
    DrawStatics(east);
    DrawObjects();
    lastRedraw_ = platform::NowMs();
    Rotate();
}

void CRadarGump::RedrawIfStale() {
    if (platform::NowMs() - lastRedraw_ >= kStaleMs) Redraw();
}

void CRadarGump::DrawTerrain(bool east) {
    CClientMap& map = TheClientMap();
    for (int j = 0; j < h_; ++j)
        for (int i = 0; i < w_; ++i) {
            int x = cornerX_ + i, y = cornerY_ + j;
            int tile = kNoTerrain, z = 0;
            if (east) {
                if (x >= kSurfaceWidth && x < kEastWidth && y >= 0 && y < kSurfaceHeight) {
                    tile = map.GetLandTile(x, y);
                    z = map.GetCellZ(x, y);
                }
            } else {
                x = Wrap(x, kSurfaceWidth);
                y = Wrap(y, kSurfaceHeight);
                tile = map.GetLandTile(x, y);
                z = map.GetCellZ(x, y);
            }
            const u16 colour =
                tile >= kStaticBase || tile == 2 ? RadarKeyColour() : Shade(ColourOf(tile));
            window_.At(i, j) = colour;
            // Adding 128 moves the signed range -128 to 127 into 0 to 255, so heights compare
            // correctly as bytes.
            heights_[size_t(j) * size_t(w_) + size_t(i)] = u8(z + 128);
        }
}

void CRadarGump::Plot(int x, int y, int z, int graphic, int hue) {
    const int i = x - cornerX_, j = y - cornerY_;
    if (i < 0 || j < 0 || i >= w_ || j >= h_) return;
    u8& height = heights_[size_t(j) * size_t(w_) + size_t(i)];
    // Lower pieces are hidden and equal heights go to the later one. Over ground at z 5, stored as
    // 133, a static at z 0 is dropped and one at z 5 is drawn; an object then covers a static of
    // the same height.
    if (z + 128 < height) return;
    height = u8(z + 128);
    u16 colour = ColourOf(kStaticBase + graphic);
    // A hued piece takes the entry of its hue's ramp that the colour's top five bits pick.
    if (hue != 0)
        if (const HueEntry* ramp = TheHueTable().Hue(hue))
            colour = ramp->colours[(colour >> 10) & 31];
    window_.At(i, j) = Shade(colour);
}

void CRadarGump::DrawStatics(bool east) {
    // Statics are stored in blocks of 8 by 8 cells, so cell 950 falls in block 118, which starts
    // at cell 944. Plot discards the cells that stick out of the window.
    const int bx0 = std::max(cornerX_ >> 3, 0), by0 = std::max(cornerY_ >> 3, 0);
    const int bx1 = std::min(bx0 + w_ / 8, kBlocksPerRow - 1);
    const int by1 = std::min(by0 + h_ / 8, kBlocksPerColumn - 1);
    for (int by = by0; by <= by1; ++by)
        for (int bx = bx0; bx <= bx1; ++bx) {
            // Block 640 is the first of the east region. Blocks of the region the player is not in
            // are skipped.
            if ((bx * 8 >= kSurfaceWidth) != east) continue;
            s32 length = 0;
            // Blocks are numbered down the columns, 512 to a column.
            const u8* rec = TheDataCache().GetRecord(kFileStaticsIndex, kFileStatics,
                                                     bx * kBlocksPerColumn + by, &length, nullptr);
            // A record holds the graphic in bytes 0 and 1, the cell within the block in 2 and 3,
            // the height in 4 and the hue in 5 and 6. A block without a record draws nothing, and
            // an incomplete tail is left out.
            for (s32 k = 0; rec != nullptr && k + kStaticRecord <= length; k += kStaticRecord) {
                int hue = LoadLe16(rec + k + 5);
                if (hue > kLargestStaticHue) hue = 0;
                Plot(bx * 8 + s8(rec[k + 2]), by * 8 + s8(rec[k + 3]), s8(rec[k + 4]),
                     LoadLe16(rec + k), hue);
            }
        }
}

void CRadarGump::DrawObjects() {
    for (CClientObject* o = TheClientWorld().allHead; o != nullptr; o = o->allNext)
        if (!o->IsLand()) Plot(o->loc.x, o->loc.y, o->loc.z, o->graphic, o->hue);
}

void CRadarGump::Rotate() {
    // The picture is about to be repainted, so a colour saved from the old one must not be put
    // back by the next blink.
    savedMarker_ = 0;
    blinkCounter_ = 0;
    Bitmap16& picture = *frames[0];
    std::fill(picture.Pixels(), picture.Pixels() + size_t(width) * size_t(height), u16{0});
    CopyGumpToBuf(SpanCopyKeyed, u32(art_), 0, 0, picture.Pixels(), width, height);
    const u16 key = RadarKeyColour();
    int c = width / 2 - 1, r = 0, s = 0;
    // Each map row is laid along a diagonal twice, the second time one pixel lower, so that the
    // turned picture has no gaps. In art 200 wide, column 1 of row 0 lands at (100, 1) and (100,
    // 2), and column 1 of row 1 at (99, 2) and (99, 3). Only key-coloured pixels are replaced,
    // which leaves the frame's border intact.
    for (int k = 0; s < h_ && k < height;) {
        for (int t = 1; t < w_; ++t) {
            const int dx = c + t, dy = r + t;
            if (dx < 0 || dy < 0 || dx >= width || dy >= height) break;
            if (picture.At(dx, dy) == key) picture.At(dx, dy) = window_.At(t, s);
        }
        ++k;
        if (k % 2 == 1) {
            ++r;
        } else {
            --c;
            ++s;
        }
    }
    // A count past the limit makes the next call toggle at once, so a fresh picture starts with
    // its marker showing.
    blinkCounter_ = 100;
    BlinkMarker();
}

void CRadarGump::BlinkMarker() {
    if (++blinkCounter_ < kBlinkTicks) return;
    blinkCounter_ = 0;
    Bitmap16& picture = *frames[0];
    if (!picture.Contains(width / 2, height / 2)) return;
    u16& marker = picture.At(width / 2, height / 2);
    if (savedMarker_ != 0) {
        marker = savedMarker_;
        savedMarker_ = 0;
    } else {
        savedMarker_ = marker;
        marker = Use565() ? 0xFFFF : 0x7FFF;
    }
}

void CRadarGump::Tick() {
    RedrawIfStale();
    BlinkMarker();
}

// --- Drawing and the mouse
// ------------------------------------------------------------------------

void CRadarGump::Draw(const ClipRect& clip) {
    if (!visible) return;
    DrawFrame(clip, SpanCopyKeyed, minimised ? 1 : 0);
}

bool CRadarGump::ContainsPoint(int px, int py) {
    return FramePixelSet(px, py, minimised ? 1 : 0);
}

void CRadarGump::OnLeftDown(int px, int py) {
    pressing_ = true;
    pressX_ = px;
    pressY_ = py;
    BringToFront(false);
    click_.Press();
}

void CRadarGump::OnHover() {
    // Holding the button until the click times out counts as a drag even if the pointer stays
    // still.
    if (click_.TimedOut() && pressing_) dragged_ = true;
}

void CRadarGump::OnDrag(int px, int py) {
    GetGumpHostServices().SetCursorMode(0);
    if (!pressing_) return;
    if (click_.state != ClickState::kNone &&
        (std::abs(px - pressX_) > kDragSlop || std::abs(py - pressY_) > kDragSlop)) {
        dragged_ = true;
        click_.state = ClickState::kNone;
    }
    // Some of the radar always stays on the screen.
    const int nx = std::clamp(x + px - pressX_, kKeepOnScreen - width, kRightMost);
    const int ny = std::clamp(y + py - pressY_, kKeepOnScreen - height, kBottomMost);
    MoveBy(nx - x, ny - y, true);
}

void CRadarGump::OnLeftUp(int, int) {
    pressing_ = false;
    // A double click does something only for a privileged client, which this is not.
    click_.LeftUp(dragged_);
    ReleaseCapture();
}

void CRadarGump::OnRightUp(int, int) {
    ReleaseCapture();
    TheGumpDesktop().Close(this);
}

void CRadarGump::OnMouseOver(int, int) {
    GetGumpHostServices().SetCursorMode(0);
}
