/*
 * Paints a map and its numbered course into frame 0 and turns mouse input into pin changes. The
 * pins are not kept in the window: they are read afresh from the map item through Map() and
 * Pins(), and an edit is both sent with SendPin and made on the item with EditPins, followed by
 * DrawMap. A press remembers the pin under it, then OnDrag or OnHover begins the pull and OnLeftUp
 * settles it. During a pull the pin is out of the item's list, and neighbours_, draggedIndex_ and
 * segmentHidden_ describe the gap. DrawMap ends by copying the frame to backup_, from which the
 * rubber band is erased.
 */
#include "client/gumps/ingame/reading/course_gump.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "client/data/client_file_read.h"
#include "client/data/pictures/gump_art.h"
#include "client/data/pictures/pixel_format.h"
#include "client/data/pictures/world_map_picture.h"
#include "client/data/tables/hue_table.h"
#include "client/data/text/fonts.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/drawing/gump_drawing.h"
#include "client/gumps/framework/gump_host_services.h"
#include "client/gumps/ingame/shared/ingame_requests.h"
#include "client/world/objects/client_object.h"
#include "client/world/objects/client_world.h"

namespace {

constexpr int kMinimisedWidth = 40, kMinimisedHeight = 20;
constexpr u16 kMinimisedColour = 0x1414;
constexpr u16 kCourseColour = 0x7FFF;
constexpr int kLandHue = 348;
// Pixels. A segment must be nearer than kNearest, so a whole distance of 9 counts and 10 does not;
// likewise a press becomes a drag at 5 pixels of travel, not at 4.
constexpr int kNearest = 10, kHoverMargin = 9, kDragSlop = 4;
constexpr int kNumberFont = 3;
// 64 MiB.
constexpr size_t kLandFileLimit = 64u << 20;
constexpr const char* kLandFile = "mroridop.rle";

// Three quarters of the picture over a quarter of what lies under it (colour 0 see-through).
void BlendThreeQuarters(u32 art, int x, int y, Bitmap16& frame) {
    int w = 0, h = 0;
    if (!GetGumpArtSize(art, w, h)) return;
    // The art goes into a picture of its own first, since the mix needs both the art's pixel and
    // the frame's.
    Bitmap16 picture(w, h);
    CopyGumpToBuf(SpanCopy, art, 0, 0, picture.Pixels(), w, h);
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            const u16 s = picture.At(px, py);
            if (s == 0 || !frame.Contains(x + px, y + py)) continue;
            u16& d = frame.At(x + px, y + py);
            // Red starts at bit 11 and green has six bits in the 565 format; in 555 red starts at
            // bit 10 and green has five.
            const int shift = Use565() ? 11 : 10;
            const int gMask = Use565() ? 0x3F : 0x1F;
            // A red of 31 over a red of 11 gives (93 + 11) / 4 = 26.
            const int r = (3 * (s >> shift) + (d >> shift)) / 4;
            const int g = (3 * ((s >> 5) & gMask) + ((d >> 5) & gMask)) / 4;
            const int b = (3 * (s & 0x1F) + (d & 0x1F)) / 4;
            d = u16(r << shift | g << 5 | b);
        }
}

}  // namespace

CCourseGump::CCourseGump(int px, int py, int art, u32 mapItem, int x1, int y1, int x2, int y2,
                         int pictureWidth, int pictureHeight)
    : CGump(px, py, nullptr, mapItem, 2, 0, 0),
      x1_(x1),
      y1_(y1),
      x2_(x2),
      y2_(y2),
      // The window stays on the screen whatever size the server asks for.
      pictureWidth_(std::clamp(pictureWidth, 0, kScreenWidth - 2 * kPictureX + 4)),
      pictureHeight_(std::clamp(pictureHeight, 0, kScreenHeight - 61)),
      mapArt_(art) {
    kindLabel = "course gump";
    artId = art;
    PlaceAt(px, py);
    // A picture of 400 x 300 gives a window of 444 x 361. The clamps above use the same margins of
    // 44 and 61, so the largest picture just fills the screen. Art numbers above kWorldMapArt take
    // the size of the art itself.
    if (art <= kWorldMapArt) {
        width = pictureWidth_ + 44;
        height = pictureHeight_ + 61;
    } else {
        GetGumpArtSize(u32(art), width, height);
    }
    pitch = width;
    MakeFrame(0);
    minimisedWidth = kMinimisedWidth;
    minimisedHeight = kMinimisedHeight;
    frames[1] = std::make_unique<Bitmap16>(kMinimisedWidth, kMinimisedHeight);
    std::fill(frames[1]->Pixels(), frames[1]->Pixels() + kMinimisedWidth * kMinimisedHeight,
              kMinimisedColour);
    if (art == kWorldMapArt)
        ReadClientFile(GetGumpHostServices().MakeHDPath(kLandFile), kLandFileLimit, false,
                       landFile_, "the map shows no land");
    // Needs frame 0 and, for the world map, the land file, so it comes after both.
    DrawMap();
    // Hidden until SetEditing(true), as editing_ starts false.
    clearButton_ = Add<CButtonGump>(
        width / 2 - 55, height - 24, this, CButtonGump::kPush, 0,
        [](CGump* g) {
            if (g != nullptr) g->As<CCourseGump>()->ClearCourse();
        },
        kClearArt, kClearArt, 0);
    clearButton_->visible = false;
    editToggle_ = Add<CButtonGump>(
        width / 2 - 70, 5, this, CButtonGump::kToggle, 0,
        [](CGump* g) {
            if (g != nullptr) g->As<CCourseGump>()->RequestEditing();
        },
        kEditOffArt, kEditOnArt, 0);
}

CCourseGump::~CCourseGump() {
    // Editing ends with the window, unless every window goes at once.
    if (editing_ && !TheGumpDesktop().deletingGumps)
        SendPin(kToggleEditing, 0, kPictureX, kPictureY);
}

// The item is looked up by serial on each call and no pointer is kept, so callers must expect null
// once the item is gone from the world.
CClientMapItem* CCourseGump::Map() const {
    CClientObject* o = TheClientWorld().FindBySerial(object);
    return o != nullptr && o->IsMapItem() ? static_cast<CClientMapItem*>(o) : nullptr;
}

// The copy keeps the list's order, so a position in it is the pin's index in requests and in
// EditPins. The points are window coordinates, drawn into frame 0 as they are. Without a map item
// the result is empty.
std::vector<std::pair<int, int>> CCourseGump::Pins() const {
    std::vector<std::pair<int, int>> pins;
    if (const CClientMapItem* map = Map())
        for (const CoursePin* p = map->firstPin; p != nullptr; p = p->next)
            pins.emplace_back(p->loc.x, p->loc.y);
    return pins;
}

bool CCourseGump::InsideFrame(int px, int py) const {
    return px >= 0 && py >= 0 && px < width && py < height;
}

// Requests without a point carry (0, 0) of the picture.
void CCourseGump::SendPin(u8 action, int index, int px, int py) {
    // The index travels as a single byte.
    SendCoursePinRequest(object, action, u8(index), px, py);
}

// --- Painting ---------------------------------------------------------------------------------

void CCourseGump::PaintWorldPicture(Bitmap16& frame) {
    DrawGumpArtPanel(kPanelArt, frame, true);
    const WorldMapDensity d =
        CountWorldMapLand(reinterpret_cast<const u8*>(landFile_.data()), landFile_.size(), x1_, y1_,
                          x2_, y2_, pictureWidth_, pictureHeight_);
    const HueEntry* hue = TheHueTable().Hue(kLandHue);
    // One colour for each land count, so the pixel loop only looks up. Entry 0 is never drawn.
    std::vector<u16> colours(size_t(d.densest) + 1, 0);
    for (int n = 1; n <= d.densest; ++n) {
        // The densest land takes hue colour 0 and thinner land a higher one: with densest 4, a
        // count of 4 gives 0 and a count of 1 gives 3 * 31 / 4 = 23. When densest is 0 the loop
        // does not run, so nothing is divided by zero.
        const u16 c = hue != nullptr ? hue->colours[((d.densest - n) * 31) / d.densest] : 0x7FFF;
        // From 555 to 565: blue stays in the low five bits, red and green move up one bit, so
        // 0x7FFF becomes 0xFFDF.
        colours[size_t(n)] = Use565() ? u16((c & 0x1F) | ((c & 0x7FE0) << 1)) : c;
    }
    // Pixels with a count of 0 leave the panel showing.
    for (int j = 0; j < d.height; ++j)
        for (int i = 0; i < d.width; ++i)
            if (const u8 n = d.At(i, j); n != 0 && frame.Contains(kPictureX + i, kPictureY + j))
                frame.At(kPictureX + i, kPictureY + j) = colours[n];
}

void CCourseGump::DrawPin(Bitmap16& frame, int px, int py, int number) {
    const int w = GumpArtWidth(kPinArt), h = GumpArtHeight(kPinArt);
    CopyGumpToBuf(SpanCopyKeyed, kPinArt, px - w / 2, py - h / 2, frame.Pixels(), frame.Width(),
                  frame.Height());
    const std::string text = std::to_string(number);
    // The number stands to the left of the pin's centre, 16 pixels for each digit: for a pin at x
    // 100, "7" starts at 84 and "12" at 68.
    GetFontTable().DrawText(px - 16 * int(text.size()), py - 5, kNumberFont, 0, text.c_str(),
                            {frame.Pixels(), frame.Width(), frame.Height()},
                            {0, 0, frame.Width(), frame.Height()});
}

// Layers go from the bottom up: map, lines, pins, insert marker, corner picture. Frame 0 is
// repainted whole, so any rubber band on it is lost and must be drawn again.
void CCourseGump::DrawMap() {
    Bitmap16& frame = *frames[0];
    std::fill(frame.Pixels(), frame.Pixels() + size_t(frame.Width()) * frame.Height(), u16{0});
    if (mapArt_ == kWorldMapArt)
        PaintWorldPicture(frame);
    else
        CopyGumpToBuf(SpanCopyKeyed, u32(mapArt_), 0, 0, frame.Pixels(), frame.Width(),
                      frame.Height());
    const std::vector<std::pair<int, int>> pins = Pins();
    for (size_t i = 0; i + 1 < pins.size(); ++i) {
        // While a middle pin is pulled, its two neighbours are adjacent in the list and would be
        // joined. If index 2 is pulled, the old index 3 becomes 2, and segment 1 is the one to
        // skip.
        if (segmentHidden_ && int(i) == draggedIndex_ - 1) continue;
        DrawBitmapLine(pins[i].first, pins[i].second, pins[i + 1].first, pins[i + 1].second,
                       kCourseColour, frame);
    }
    for (size_t i = 0; i < pins.size(); ++i)
        DrawPin(frame, pins[i].first, pins[i].second, int(i) + 1);
    if (markerShown_)
        BlendThreeQuarters(kPinArt, markerX_ - GumpArtWidth(kPinArt) / 2,
                           markerY_ - GumpArtHeight(kPinArt) / 2, frame);
    CopyGumpToBuf(SpanCopyKeyed, kWorldMapArt, frame.Width() - GumpArtWidth(kWorldMapArt) - 26,
                  frame.Height() - GumpArtHeight(kWorldMapArt) - 34, frame.Pixels(), frame.Width(),
                  frame.Height());
    // Taken last, so that it holds everything except the rubber band.
    backup_ = frame;
}

// --- The course -------------------------------------------------------------------------------

int CCourseGump::SegmentNear(int px, int py, bool hover) const {
    const std::vector<std::pair<int, int>> pins = Pins();
    int best = kNearest, found = -1;
    for (size_t i = 0; i + 1 < pins.size(); ++i) {
        const long long Px = pins[i].first, Py = pins[i].second;
        const long long Qx = pins[i + 1].first, Qy = pins[i + 1].second;
        const long long L = static_cast<long long>(
            std::sqrt(double((Qx - Px) * (Qx - Px) + (Qy - Py) * (Qy - Py))));
        // Two pins on one spot make no segment to measure against.
        if (L == 0) continue;
        // The cross product over the length is the distance to the endless line through P and Q; a
        // and b below tell whether the point lies beside the segment itself.
        const long long d = std::llabs(((Py - py) * (Qx - Px) - (Px - px) * (Qy - Py)) / L);
        // a is how far along the segment the point lies from P, b how far back from Q, and
        // together they make about L. With P (0, 0), Q (100, 0) and the point (30, 6), d is 6, a
        // 30 and b 70. For the point (-5, 3) b is 105, past P, so the segment is passed over.
        const long long a = ((Py - py) * (Py - Qy) - (Px - px) * (Qx - Px)) / L;
        const long long b = ((Qy - py) * (Qy - Py) - (Qx - px) * (Px - Qx)) / L;
        if (hover) {
            if (a >= L || b >= L) continue;
            if (px < std::min(Px, Qx) - kHoverMargin || px > std::max(Px, Qx) + kHoverMargin ||
                py < std::min(Py, Qy) - kHoverMargin || py > std::max(Py, Qy) + kHoverMargin)
                continue;
        } else if (std::llabs(a) >= L || std::llabs(b) >= L) {
            continue;
        }
        // On equal distances the earlier segment wins.
        if (d < best) {
            best = int(d);
            found = int(i);
        }
    }
    return found;
}

int CCourseGump::PinAt(int px, int py) const {
    const int w = GumpArtWidth(kPinArt), h = GumpArtHeight(kPinArt);
    const std::vector<std::pair<int, int>> pins = Pins();
    int found = -1;
    for (size_t i = 0; i < pins.size(); ++i)
        if (px >= pins[i].first - w / 2 && px <= pins[i].first + w / 2 &&
            py >= pins[i].second - h / 2 && py <= pins[i].second + h / 2)
            found = int(i);
    return found;
}

void CCourseGump::AddPinAt(int px, int py) {
    CClientMapItem* map = Map();
    if (!editing_ || map == nullptr || map->pinCount >= kMostPins) return;
    const int segment = SegmentNear(px, py, false);
    // The pin goes to the middle of the segment, not to the click: between (40, 60) and (100, 90)
    // it lands on (70, 75). Its index is segment + 1, right after the segment's first pin.
    if (segment >= 0) {
        const std::vector<std::pair<int, int>> pins = Pins();
        const int mx = (pins[size_t(segment)].first + pins[size_t(segment) + 1].first) / 2;
        const int my = (pins[size_t(segment)].second + pins[size_t(segment) + 1].second) / 2;
        SendPin(kInsert, segment + 1, mx, my);
        map->EditPins(kInsert, segment + 1, mx, my);
    } else {
        SendPin(kAppend, 0, px, py);
        map->EditPins(kAppend, 0, px, py);
    }
    // A full course takes no further pin, so the marker must not offer one until the next mouse
    // move.
    if (map->pinCount >= kMostPins) markerShown_ = false;
    DrawMap();
}

void CCourseGump::SetEditing(bool on) {
    editing_ = on;
    editToggle_->frameIndex = on ? 1 : 0;
    // Centred again on each switch, as the two pictures may differ in width.
    editToggle_->x = width / 2 - GumpArtWidth(on ? kEditOnArt : kEditOffArt) / 2;
    clearButton_->visible = on;
    if (!on) markerShown_ = false;
    DrawMap();
}

// Only asks: editing_ and the clear button change later, in SetEditing.
void CCourseGump::RequestEditing() {
    // The toggle shows what the server answers, not the press.
    editToggle_->frameIndex = editToggle_->frameIndex == 0 ? 1 : 0;
    SendPin(kToggleEditing, 0, kPictureX, kPictureY);
}

void CCourseGump::ClearCourse() {
    SendPin(kClear, 0, kPictureX, kPictureY);
    if (CClientMapItem* map = Map()) map->EditPins(kClear, 0, 0, 0);
    DrawMap();
}

// --- Pulling a pin ----------------------------------------------------------------------------

void CCourseGump::BeginPinDrag(int px, int py) {
    // Takes the pressed pin out of the item without telling the server, which hears of the pull
    // only in OnLeftUp. Does nothing unless editing is on, a pin was pressed and no pull is under
    // way.
    CClientMapItem* map = Map();
    if (!editing_ || pressedPin_ < 0 || draggingPin_ || map == nullptr) return;
    const std::vector<std::pair<int, int>> pins = Pins();
    if (pressedPin_ >= int(pins.size())) return;
    const int i = pressedPin_;
    neighbours_.clear();
    // The third value is the number the neighbour bears once the pin is out. Pulling index 2
    // (number 3) leaves the pin before as 2, while the pin after drops from 4 to 3, matching what
    // DrawMap paints.
    if (i > 0) neighbours_.push_back({pins[size_t(i) - 1].first, pins[size_t(i) - 1].second, i});
    if (i + 1 < int(pins.size()))
        neighbours_.push_back({pins[size_t(i) + 1].first, pins[size_t(i) + 1].second, i + 1});
    map->EditPins(kRemove, i, 0, 0);
    draggingPin_ = true;
    draggedIndex_ = i;
    // Only a middle pin has two neighbours; pulling the first or last one leaves no joining
    // segment to hide.
    segmentHidden_ = neighbours_.size() == 2;
    markerShown_ = false;
    DrawMap();
    if (InsideFrame(px, py)) DrawRubberBand(px, py);
}

void CCourseGump::DrawRubberBand(int px, int py) {
    Bitmap16& frame = *frames[0];
    for (const Neighbour& n : neighbours_)
        LightenBitmapLine(px, py, n.x, n.y, frame);
    // The neighbours are painted again so that the band's lines end beneath them.
    for (const Neighbour& n : neighbours_)
        DrawPin(frame, n.x, n.y, n.number);
    rubberBand_ = true;
    // EraseRubberBand must retrace exactly the same lines, so their loose end is kept.
    bandX_ = px;
    bandY_ = py;
}

void CCourseGump::EraseRubberBand() {
    if (!rubberBand_) return;
    for (const Neighbour& n : neighbours_)
        RestoreBitmapLine(bandX_, bandY_, n.x, n.y, *frames[0], backup_);
    rubberBand_ = false;
}

// --- Drawing and the mouse --------------------------------------------------------------------

void CCourseGump::Draw(const ClipRect& clip) {
    if (!visible) return;
    DrawFrame(clip, SpanCopyKeyed, minimised ? 1 : 0);
    DrawChildren(clip);
}

bool CCourseGump::ContainsPoint(int px, int py) {
    return FramePixelSet(px, py, minimised ? 1 : 0);
}

void CCourseGump::OnLeftDown(int px, int py) {
    buttonHeld_ = true;
    moved_ = false;
    pressX_ = px;
    pressY_ = py;
    BringToFront(false);
    click_.Press();
    // Stays -1 outside editing, which makes a drag move the window instead of a pin.
    pressedPin_ = editing_ ? PinAt(px, py) : -1;
}

void CCourseGump::OnDrag(int px, int py) {
    if (pressedPin_ < 0) {
        GetGumpHostServices().SetCursorMode(0);
        if (buttonHeld_) MoveBy(px - pressX_, py - pressY_, true);
    } else if (draggingPin_) {
        // Must come before DrawRubberBand, which overwrites the end point needed to erase the old
        // lines.
        EraseRubberBand();
        if (!InsideFrame(px, py)) {
            // Off the window the pin would go: the course shows as it would be without it.
            if (segmentHidden_) {
                segmentHidden_ = false;
                DrawMap();
            }
        } else {
            if (!segmentHidden_ && neighbours_.size() == 2) {
                segmentHidden_ = true;
                DrawMap();
            }
            DrawRubberBand(px, py);
        }
    }
    if (buttonHeld_ && click_.state != ClickState::kNone &&
        (std::abs(px - pressX_) > kDragSlop || std::abs(py - pressY_) > kDragSlop)) {
        // The press stops counting as a click, so it will not also add a pin. With no pin pressed,
        // BeginPinDrag returns at once.
        click_.state = ClickState::kNone;
        moved_ = true;
        BeginPinDrag(px, py);
    }
}

void CCourseGump::OnHover() {
    if (!click_.TimedOut()) return;
    // The double click time has passed. With the button up it was a single click, and the pin is
    // added where the press was, not where the pointer is now; with the button still down, holding
    // the press starts the pull.
    if (!buttonHeld_) {
        AddPinAt(pressX_, pressY_);
        return;
    }
    moved_ = true;
    BeginPinDrag(pressX_, pressY_);
}

void CCourseGump::OnLeftUp(int rx, int ry) {
    buttonHeld_ = false;
    // A double click is dropped here, so it adds no pin.
    if (!moved_ && click_.state == ClickState::kSecondPress) click_.state = ClickState::kNone;
    if (draggingPin_) {
        EraseRubberBand();
        if (InsideFrame(rx, ry)) {
            // The server still has the pin and gets one move, whereas the item lost it in
            // BeginPinDrag and gets an insert at the same index. Off the window only the server
            // needs the removal.
            SendPin(kMove, draggedIndex_, rx, ry);
            if (CClientMapItem* map = Map()) map->EditPins(kInsert, draggedIndex_, rx, ry);
        } else {
            SendPin(kRemove, draggedIndex_, kPictureX, kPictureY);
        }
        draggingPin_ = false;
        draggedIndex_ = -1;
        neighbours_.clear();
        // The pull's state is cleared before DrawMap, which would otherwise still leave out the
        // joining segment.
        segmentHidden_ = false;
        DrawMap();
    }
    pressedPin_ = -1;
    moved_ = false;
    ReleaseCapture();
}

void CCourseGump::OnRightUp(int, int) {
    ReleaseCapture();
    TheGumpDesktop().Close(this);
}

// Shows the marker where a click would insert a pin, so the conditions follow AddPinAt; over an
// existing pin, or during a pull, no marker appears.
void CCourseGump::OnMouseOver(int px, int py) {
    GetGumpHostServices().SetCursorMode(0);
    const CClientMapItem* map = Map();
    bool show = false;
    int mx = markerX_, my = markerY_;
    if (editing_ && map != nullptr && map->pinCount < kMostPins && !draggingPin_ &&
        PinAt(px, py) < 0) {
        const int segment = SegmentNear(px, py, true);
        if (segment >= 0) {
            const std::vector<std::pair<int, int>> pins = Pins();
            show = true;
            mx = (pins[size_t(segment)].first + pins[size_t(segment) + 1].first) / 2;
            my = (pins[size_t(segment)].second + pins[size_t(segment) + 1].second) / 2;
        }
    }
    // Repaints only when the marker appears, vanishes or moves, since DrawMap paints the whole
    // frame.
    if (show == markerShown_ && (!show || (mx == markerX_ && my == markerY_))) return;
    markerShown_ = show;
    markerX_ = mx;
    markerY_ = my;
    DrawMap();
}

CCourseGump* FindCourseGump(u32 mapItem) {
    for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
        if (CCourseGump* c = g->As<CCourseGump>(); c != nullptr && c->object == mapItem) return c;
    return nullptr;
}
