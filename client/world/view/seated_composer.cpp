/*
 * Draws a mobile on a seat by painting its body and worn frames upright into one small buffer and
 * then reading that buffer through a table that moves and shears the pixels into a sitting pose.
 * IsSeated finds the seat and gives the zero-based record index that the drawing, box and pixel
 * functions take. Each of these derives facing, anchor and hues through FigureOf, so they agree on
 * where the figure is. The composer is a single shared object: Begin clears and places it,
 * AddFrame layers frames into it, and only then may Compose or PixelAt read it.
 */
#include "client/world/view/seated_composer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

#include "client/data/pictures/pixel_spans.h"
#include "client/world/objects/cell_grid.h"
#include "client/world/objects/client_mobile.h"
#include "client/world/objects/client_world.h"
#include "client/world/view/mobile_draw.h"
#include "client/world/walking/walk_queue.h"

namespace {

// The second number is the facing mask: bits 1, 2, 4 and 8 allow facings 0, 2, 4 and 6, and 16
// makes IsSeated accept the seat only while the mobile is idle. So 26 = 16 + 8 + 2 means facings 2
// and 6, idle only. Every record has at least one of the low four bits, which ChooseSeatFacing
// relies on to give an even facing.
constexpr SeatRecord kSeats[kSeatRecords] = {
    {2862, 4, 6, 6, 0},     {2863, 2, 6, 6, 0},     {2894, 2, 0, 0, 0},     {2895, 4, 0, 0, 0},
    {2898, 2, 0, 0, 0},     {2899, 4, 0, 0, 0},     {2902, 2, 4, 4, 0},     {2903, 4, 4, 4, 0},
    {2906, 2, 8, 8, 0},     {2907, 4, 8, 8, 0},     {4632, 4, 4, 4, 0},     {4633, 2, 4, 4, 0},
    {2896, 1, 0, 0, 1},     {2897, 8, 0, 0, 1},     {2900, 1, 0, 0, 1},     {2901, 8, 0, 0, 1},
    {2904, 8, 0, 8, 1},     {2905, 1, 0, 8, 1},     {2908, 1, 0, 8, 1},     {2909, 8, 0, 8, 1},
    {4634, 1, 0, 8, 3},     {4635, 8, 0, 8, 3},     {2866, 4, 0, 0, 0},     {2867, 2, 0, 0, 0},
    {5415, 2, 0, 0, 0},     {1113, 5, 2, 2, 0},     {1114, 10, 2, 2, 0},    {1115, 5, 2, 2, 0},
    {1116, 10, 2, 2, 0},    {2860, 10, 2, 2, 0},    {2861, 5, 2, 2, 0},     {15871, 5, 2, 2, 0},
    {15872, 10, 2, 2, 0},   {2911, 10, 3, 14, 0},   {2912, 10, 3, 14, 0},   {2913, 10, 3, 14, 0},
    {2914, 10, 3, 10, 0},   {2915, 10, 3, 10, 0},   {2916, 10, 3, 10, 0},   {2917, 5, 3, 10, 0},
    {2918, 5, 3, 10, 0},    {2919, 5, 3, 10, 0},    {2920, 5, 3, 10, 0},    {2921, 5, 3, 10, 0},
    {2922, 5, 3, 10, 0},    {2961, 4, 6, 6, 0},     {2962, 4, 6, 6, 0},     {2963, 2, 6, 6, 0},
    {2964, 2, 6, 6, 0},     {7623, 10, 3, 10, 0},   {7624, 10, 3, 10, 0},   {7625, 10, 3, 10, 0},
    {7626, 5, 3, 10, 0},    {7627, 5, 3, 10, 0},    {7628, 5, 3, 10, 0},    {7629, 10, 3, 10, 0},
    {7630, 10, 3, 10, 0},   {7631, 10, 3, 10, 0},   {7632, 5, 3, 10, 0},    {7633, 5, 3, 10, 0},
    {7634, 10, 3, 10, 0},   {4604, 15, 2, 7, 0},    {2602, 15, -4, -4, 0},  {2603, 15, -8, -8, 0},
    {3315, 26, 2, 8, 0},    {3316, 26, 2, 8, 0},    {3318, 21, 2, 8, 0},    {3319, 21, 2, 8, 0},
    {6001, 31, 0, 0, 0},    {6006, 31, 0, 0, 0},    {6009, 31, 0, 0, 0},
};

constexpr int kSeatFacingBits[8] = {1, 0, 2, 0, 4, 0, 8, 0};
// Facings 0 and 6 share direction 3, and 2 and 4 share direction 1; the mirrored flag tells the
// pair apart.
constexpr int kAnimDirection[8] = {3, 2, 1, 0, 1, 2, 3, 4};
constexpr int kMountLayerSlot = 25;
constexpr u16 kGhostHueWord = 946;

// The four remap tables, built once.
struct RemapTables {
    std::array<std::array<s32, kSeatedWidth * kSeatedHeight>, 4> source{};
    RemapTables() {
        for (int t = 0; t < 4; ++t)
            for (int y = 0; y < kSeatedHeight; ++y)
                for (int x = 0; x < kSeatedWidth; ++x)
                    source[size_t(t)][size_t(y * kSeatedWidth + x)] = Compute(t, x, y);
    }
    // Answers which upright pixel is shown at (x, y) of the seated picture. Working from target to
    // source leaves no holes where the picture is stretched or sheared. Table t is the facing
    // halved, so 0 and 3 serve facings 0 and 6, and 1 and 2 serve facings 2 and 4.
    static int Compute(int t, int x, int y) {
        int sx = x, sy = y;
        if (t == 0 || t == 3) {
            // Seen from these sides the figure is not bent, only shifted: table 0 moves it 3
            // pixels right and 26 down, table 3 moves it 3 left and 26 down.
            sx = t == 0 ? x - 3 : x + 3;
            sy = y - 26;
        } else if (y < 56) {
            sy = y - 12;
        } else if (y < 72) {
            // The thighs lean sideways by half a pixel per row: the shear is 0 at y = 56 and 7 at
            // y = 71, meeting the fixed 8 of the rows from 72 on. The source row runs from 44 to
            // 62 over the same span, so some upright rows are dropped and the legs come out
            // shorter.
            const int shear = (8 * y - 448) / 16;
            sx = t == 1 ? x - shear : x + shear;
            sy = y + (4 * y - 224) / 16 - 12;
        } else {
            sx = t == 1 ? x - 8 : x + 8;
            sy = y - 8;
        }
        sx = std::clamp(sx, 0, kSeatedWidth - 1);
        // Rows with no source above them all read entry 0, the buffer's top-left pixel.
        if (sy < 0) return 0;
        sy = std::min(sy, kSeatedHeight - 1);
        return sy * kSeatedWidth + sx;
    }
};

const RemapTables g_remap;

// The seat's drop for a facing.
int SeatDrop(int seat, int facing) {
    const SeatRecord& s = SeatAt(seat);
    return facing == 0 || facing == 6 ? s.dropB : s.dropA;
}

u16 PaletteColour(const AnimFrame& f, int index) {
    // The frame record starts with its palette, two bytes a colour, low byte first: index 3 is
    // read from bytes 6 and 7.
    return static_cast<u16>(f.record[2 * index] | f.record[2 * index + 1] << 8);
}

// The seat object the mobile sits on (the same test as IsSeated), or null.
const CClientObject* FindSeat(const CClientMobile& m, int seatIndex) {
    for (const CDisplayObject* o = CellHead(m.loc.x, m.loc.y); o != nullptr; o = o->cellNext) {
        if (o->loc.x != m.loc.x || o->loc.y != m.loc.y || std::abs(o->loc.z - m.loc.z) > 1)
            continue;
        if (!o->IsWorldObject()) continue;
        const auto& object = static_cast<const CClientObject&>(*o);
        // GetSeatIndex counts from 1 and seatIndex from 0. The idle condition is not repeated
        // here, since the index already comes from a seat that passed it.
        if (GetSeatIndex(object) - 1 == seatIndex) return &object;
    }
    return nullptr;
}

struct SeatedFigure {
    int facing = 0;
    bool mirrored = false;
    int anchorX = 0, anchorY = 0;
    bool hidden = false;
    std::optional<u16> forced;
    bool ghostMismatch = false;
};

SeatedFigure FigureOf(const CClientMobile& m, int seatIndex) {
    SeatedFigure f;
    f.facing = ChooseSeatFacing(m.direction & 7, SeatAt(seatIndex).mask);
    f.mirrored = IsMirroredFacing(f.facing);
    const bool player = m.IsPlayer();
    // Each unit of height lifts the anchor 4 pixels: rowKey 100 and drawnZ 5 give 2200 + 20 - 20 =
    // 2200.
    const int base = m.rowKey * 22 + 20 - 4 * m.drawnZ;
    if (player) {
        const WalkState& walk = TheWalkState();
        f.anchorX = m.columnKey * 22 + walk.offsetX + 1;
        f.anchorY = base + walk.offsetY;
        // The player's own hidden figure is still drawn, wholly in the ghost hue, whereas other
        // hidden mobiles are left out.
        if (m.statusFlags & 0x80) f.forced = kGhostHueWord;
    } else {
        f.anchorX = m.columnKey * 22 - m.stepOffsetX + 1;
        f.anchorY = base - m.stepOffsetY;
        // A hidden mobile shows only to a privileged client, which this one never is.
        f.hidden = (m.statusFlags & 0x80) != 0;
        if (GetHighlightHue(m) != 0 && TheWorldHooks().MarkedMobileSerial() == m.serial)
            f.forced = GetHighlightHue(m);
        const CClientPlayer* me = ThePlayer();
        // IsSeated turns ghosts away, so for a seated mobile this is true only when the player is
        // the ghost.
        f.ghostMismatch = me != nullptr && me->IsGhost() != m.IsGhost();
    }
    return f;
}

// Composes body and worn layers into the composer; false when nothing of the figure shows.
bool ComposeFigure(const CClientMobile& m, int seatIndex, const SeatedFigure& f) {
    int group = 0, index = 0;
    GetSeatedAnimation(m.graphic, f.facing, group, index);
    AnimFrame frame;
    // A missing body frame fails before Begin, leaving the previous figure in the shared composer;
    // callers must not read it after false. A missing worn frame merely drops that item.
    if (!LoadAnimFrame(group, index, frame)) return false;
    CSeatedComposer& c = TheSeatedComposer();
    c.Begin(f.mirrored, f.anchorX, f.anchorY, f.facing, seatIndex);
    u16 bodyHue = f.forced ? *f.forced : m.hue;
    // The ghost's view wins over a forced highlight, here and for the worn items below.
    if (f.ghostMismatch) bodyHue = kGhostHueWord;
    c.AddFrame(bodyHue, frame);
    const CClientItem* head = m.layers[22];
    const bool bald = head != nullptr && head->graphic == 8270;
    // Entry 0 is the mount, which a seated mobile never has. The order matters because later
    // frames overwrite earlier ones in the buffer.
    for (int e = 1; e <= 24; ++e) {
        const int layer = LayerDrawOrder[f.facing][e];
        if (layer == 21) continue;
        const CClientItem* item = m.layers[layer];
        if (item == nullptr || IsEquipmentLayerHidden(layer, m.layers)) continue;
        if (bald && IsHairOrBeard(*item)) continue;
        const int body = AnimationBodyOf(*item);
        // Seated groups are counted from body 400, so other animation numbers have no place in
        // that numbering.
        if (body < 400 || body > 999) continue;
        GetSeatedAnimation(body, f.facing, group, index);
        if (!LoadAnimFrame(group, index, frame)) continue;
        u16 hue = f.forced ? *f.forced : item->hue;
        if (f.ghostMismatch)
            hue = kGhostHueWord;
        else if (!f.forced && (item->GetTileFlags() & 0x40000))
            hue = static_cast<u16>(hue | 0x8000);
        c.AddFrame(hue, frame);
    }
    return true;
}

}  // namespace

const SeatRecord& SeatAt(int index) {
    return kSeats[std::clamp(index, 0, kSeatRecords - 1)];
}

int SeatIndexOfGraphic(int graphic) {
    // The result counts from 1 so that 0 can mean "not a seat": graphic 2862 gives 1. Subtract 1
    // before passing it to SeatAt.
    for (int i = 0; i < kSeatRecords; ++i)
        if (kSeats[i].graphic == graphic && kSeats[i].mask != 0) return i + 1;
    return 0;
}

int GetSeatIndex(const CClientObject& o) {
    // A mobile's graphic is a body number and must not be looked up among the seat graphics.
    if (!o.IsWorldObject() || o.IsMobile()) return 0;
    return SeatIndexOfGraphic(o.graphic);
}

int ChooseSeatFacing(int facing, int mask) {
    const int d = facing & 7;
    // Tries the nearest facings first, the higher one before the lower at equal distance.
    // Direction 1 with mask 5 fails at 1 and 2 and settles on 0. The opposite facing is left as
    // the fallback: direction 0 with mask 4 gives 4.
    for (int step : {0, 1, -1, 2, -2, 3, -3}) {
        const int f = (d + step + 8) & 7;
        if (kSeatFacingBits[f] & mask) return f;
    }
    return (d + 4) & 7;
}

void GetSeatedAnimation(int body, int facing, int& group, int& frame) {
    const int first = facing == 0 || facing == 6 ? 125 : 20;
    // Body 401 at facing 2 gives 35000 + 175 + 20 + 1 = 35196. Bodies below 400 would land before
    // the first group, so callers check the range.
    group = 35000 + (body - 400) * 175 + first + kAnimDirection[facing & 7];
    frame = 0;
}

int SeatedSource(int table, int column, int row) {
    return g_remap.source[size_t(table & 3)][size_t(row * kSeatedWidth + column)];
}

void CSeatedComposer::Begin(bool mirrored, int anchorX, int anchorY, int facing, int seatIndex) {
    mirrored_ = mirrored;
    facing_ = facing & 7;
    seat_ = seatIndex;
    std::fill(std::begin(buffer_), std::end(buffer_), u16{0});
    // The corner is held in window pixels, so the scroll must not change between Begin and the
    // reading of the picture.
    cornerX_ = anchorX - ViewScrollX - kSeatedAnchorX;
    cornerY_ = anchorY - ViewScrollY - kSeatedAnchorY;
}

int CSeatedComposer::CornerY() const {
    // The drop is added here and not in Begin, so that painting and pixel tests both get it from
    // one place.
    return cornerY_ + SeatDrop(seat_, facing_);
}

void CSeatedComposer::AddFrame(u16 hue, const AnimFrame& frame) {
    const int hueNumber = hue & 0x3FFF;
    // The low 14 bits number the hue from 1, with 0 for none, while the colour tables count from
    // 0: hue 946 uses table 945.
    const u16* colours = hueNumber != 0 ? BlitHueColours(hueNumber - 1) : nullptr;
    const bool greyOnly = (hue & 0x8000) != 0;
    ForEachAnimRun(frame, [&](const AnimRun& run) {
        const int row = kSeatedAnchorY + run.y;
        if (row >= kSeatedHeight) return false;
        if (row < 0) return true;
        // Mirroring flips both the run's place and its pixel order. A run at x = 2 of 3 pixels
        // covers anchor + 2 to anchor + 4, or mirrored anchor - 5 to anchor - 3, with its first
        // pixel now rightmost.
        const int start = mirrored_ ? kSeatedAnchorX - run.x - run.count : kSeatedAnchorX + run.x;
        for (int i = 0; i < run.count; ++i) {
            const int column = start + i;
            if (column >= kSeatedWidth) break;
            if (column < 0) continue;
            const int pixel = mirrored_ ? run.count - 1 - i : i;
            const u16 c = PaletteColour(frame, run.pixels[pixel]);
            u16 out = c;
            // The top five colour bits pick one of the hue's 32 shades, so 0x7C00 takes shade 31.
            if (colours != nullptr && (!greyOnly || IsGreyPixel(c))) out = colours[(c >> 10) & 31];
            buffer_[row * kSeatedWidth + column] = out;
        }
        return true;
    });
}

void CSeatedComposer::Compose(const BlitTarget& target, const ClipRect& clipIn) const {
    if (target.pixels == nullptr) return;
    const ClipRect clip = ClipToSize(clipIn, target.rowWidth, target.height);
    const int top = CornerY();
    for (int row = 0; row < kSeatedHeight; ++row) {
        const int y = top + row;
        if (y < clip.top || y >= clip.bottom) continue;
        for (int column = 0; column < kSeatedWidth; ++column) {
            const int x = cornerX_ + column;
            if (x < clip.left || x >= clip.right) continue;
            const u16 p = buffer_[SeatedSource(facing_ >> 1, column, row)];
            // Zero means empty, as Begin left it, so the background stays visible around the
            // figure.
            if (p != 0) target.pixels[static_cast<s64>(y) * target.rowWidth + x] = p;
        }
    }
}

u16 CSeatedComposer::PixelAt(int x, int y) const {
    // Undoes the placement used by Compose and reads through the same table, so a point is hit
    // exactly where a pixel would be painted.
    const int column = x - ViewScrollX - cornerX_, row = y - ViewScrollY - CornerY();
    if (column < 0 || column >= kSeatedWidth || row < 0 || row >= kSeatedHeight) return 0;
    return buffer_[SeatedSource(facing_ >> 1, column, row)];
}

CSeatedComposer& TheSeatedComposer() {
    static CSeatedComposer composer;
    return composer;
}

bool IsSeated(const CClientMobile& m, int& seatIndex) {
    // Any step in progress makes the mobile stand; the player's steps are also followed in the
    // walk queue, hence the second test. The body range is what GetSeatedAnimation needs.
    if (!m.inCell || m.graphic < 400 || m.graphic > 999 || m.IsGhost() || m.stepProgress != 0)
        return false;
    if (m.IsPlayer() && TheWalkQueue().stepFrames != 0) return false;
    if (m.layers[kMountLayerSlot] != nullptr) return false;
    for (const CDisplayObject* o = CellHead(m.loc.x, m.loc.y); o != nullptr; o = o->cellNext) {
        if (o->loc.x != m.loc.x || o->loc.y != m.loc.y || std::abs(o->loc.z - m.loc.z) > 1)
            continue;
        if (!o->IsWorldObject()) continue;
        const int index = GetSeatIndex(static_cast<const CClientObject&>(*o));
        if (index == 0) continue;
        // An idle-only seat is passed over, not final: another seat in the cell may still be
        // taken. seatIndex is written only on success.
        if ((SeatAt(index - 1).mask & 0x10) && !m.idle) continue;
        seatIndex = index - 1;
        return true;
    }
    return false;
}

void DrawSeated(const CClientMobile& m, int seatIndex, const BlitTarget& target,
                const ScreenRect& clip) {
    const SeatedFigure f = FigureOf(m, seatIndex);
    if (f.hidden) return;
    if (!ComposeFigure(m, seatIndex, f)) return;
    const ClipRect rect{clip.left, clip.top, clip.right, clip.bottom};
    TheSeatedComposer().Compose(target, rect);
    const SeatRecord& seat = SeatAt(seatIndex);
    if ((f.facing == 0 || f.facing == 6) && seat.backMargin != 0) {
        // The seat's half toward the viewer is painted over the figure.
        if (const CClientObject* s = FindSeat(m, seatIndex)) {
            ScreenRect back = clip;
            // Only the half of the seat on one side of its middle is repainted, plus the margin.
            // For a box from 100 to 144, margin 1 and no scroll, facing 0 clips at 144 - 22 + 1 =
            // 123 and facing 6 starts at 100 + 22 - 1 = 121. This must follow Compose, or the
            // figure would cover the seat.
            const int half = (s->box.right - s->box.left) >> 1;
            if (f.facing == 0)
                back.right = std::min(back.right, s->box.right - half - ViewScrollX + seat.backMargin);
            else
                back.left = std::max(back.left, s->box.left + half - ViewScrollX - seat.backMargin);
            if (back.left < back.right) const_cast<CClientObject*>(s)->Draw(target, back);
        }
    }
}

ScreenRect ComputeSeatedBox(const CClientMobile& m, int seatIndex) {
    const SeatedFigure f = FigureOf(m, seatIndex);
    const ScreenRect point{f.anchorX, f.anchorY, f.anchorX, f.anchorY};
    if (f.hidden) return point;
    int group = 0, index = 0;
    GetSeatedAnimation(m.graphic, f.facing, group, index);
    AnimFrame frame;
    if (!LoadAnimFrame(group, index, frame)) return point;
    auto frameBox = [&](const AnimFrame& a) {
        // A mirrored frame measures its centre from the other edge: width 40 and centreX 10 at
        // anchor 200 span 170 to 210.
        const int cx = f.mirrored ? a.width - a.centreX : a.centreX;
        ScreenRect r;
        r.bottom = f.anchorY - a.centreY;
        r.left = f.anchorX - cx;
        r.top = r.bottom - a.height;
        r.right = r.left + a.width;
        return r;
    };
    ScreenRect box = frameBox(frame);
    // Items covered by others are counted too, so the box may be larger than what is painted.
    for (int layer = 1; layer <= 25; ++layer) {
        const CClientItem* item = layer == 21 ? nullptr : m.layers[layer];
        if (item == nullptr) continue;
        const int body = AnimationBodyOf(*item);
        if (body < 400 || body > 999) continue;
        GetSeatedAnimation(body, f.facing, group, index);
        if (!LoadAnimFrame(group, index, frame)) continue;
        const ScreenRect r = frameBox(frame);
        box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
               std::max(box.bottom, r.bottom)};
    }
    // The bent figure reaches past the standing frames.
    return {box.left - 16, box.top - 16, box.right + 16, box.bottom + 32};
}

u16 SeatedPixelAt(const CClientMobile& m, int seatIndex, int x, int y) {
    const SeatedFigure f = FigureOf(m, seatIndex);
    // The whole figure is composed again for each point asked, replacing whatever the shared
    // composer held.
    if (f.hidden || !ComposeFigure(m, seatIndex, f)) return 0;
    return TheSeatedComposer().PixelAt(x, y);
}
