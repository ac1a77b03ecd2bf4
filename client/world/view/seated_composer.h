#pragma once
// Seated mobiles: a human standing on a chair, bench, stool or throne is drawn seated. The
// standing figure (body and worn layers, first frame of a fixed group) is composed into a
// 64 x 128 buffer (anchor at column 32, row 80) and copied into the view through one of four
// remap tables that bend it (the upper body sinks, the hips shear, the legs shift); for the
// facings that turn the back to the viewer the seat's near half is drawn again over the
// figure. The same buffer answers the pixel hit test. One composer serves every figure in
// turn (client thread only).
#include "client/render/animation_frame.h"
#include "client/render/screen_rect.h"
#include "client/render/span_blit.h"
#include "platform/types.h"

class CClientMobile;
class CClientObject;

constexpr int kSeatedWidth = 64;
constexpr int kSeatedHeight = 128;
constexpr int kSeatedAnchorX = 32;
constexpr int kSeatedAnchorY = 80;
constexpr int kSeatRecords = 71;

struct SeatRecord {
    int graphic, mask, dropA, dropB, backMargin;
};
// The seats in table order (a seat index refers to it).
const SeatRecord& SeatAt(int index);
// 1-based index of the first seat record of a graphic with a non-zero mask, else 0.
int SeatIndexOfGraphic(int graphic);
// The same for an object: 0 for anything but a world object that is no mobile.
int GetSeatIndex(const CClientObject& object);
// The facing the seat allows: d, d + 1, d - 1, d + 2, d - 2, d + 3, d - 3 (modulo 8), the
// first the mask allows; else d + 4 untested.
int ChooseSeatFacing(int facing, int mask);
// The group and frame of a seated part: the group of the body's first standing frames
// (facings 0 and 6 another group); the frame is always 0.
void GetSeatedAnimation(int body, int facing, int& group, int& frame);
// The remap table's source pixel (row * 64 + column) of a buffer pixel for a facing pair.
int SeatedSource(int table, int column, int row);

class CSeatedComposer {
public:
    // Clears the buffer; the buffer's (0, 0) lies at the anchor less (32, 80) in back-buffer
    // coordinates.
    void Begin(bool mirrored, int anchorX, int anchorY, int facing, int seatIndex);
    // Adds a frame's runs with a hue word (0: palette colours; bit 0x8000: only grey pixels
    // take the hue). A run on row 128 or below ends the frame.
    void AddFrame(u16 hue, const AnimFrame& frame);
    // Copies the bent figure into the target within the clip (the seat's drop applied).
    void Compose(const BlitTarget& target, const ClipRect& clip) const;
    // The bent figure's colour at a back-buffer point, 0 for none.
    u16 PixelAt(int x, int y) const;
    u16 BufferPixel(int column, int row) const { return buffer_[row * kSeatedWidth + column]; }
    int CornerX() const { return cornerX_; }
    int CornerY() const;
    int Facing() const { return facing_; }

private:
    u16 buffer_[kSeatedWidth * kSeatedHeight] = {};
    int cornerX_ = 0, cornerY_ = 0;
    bool mirrored_ = false;
    int facing_ = 0;
    int seat_ = 0;
};

CSeatedComposer& TheSeatedComposer();

// Whether a mobile is drawn seated; `seatIndex` receives the seat's 0-based index.
bool IsSeated(const CClientMobile& mobile, int& seatIndex);
// The seated mobile's drawing, box and hit test (view coordinates, less no scroll).
void DrawSeated(const CClientMobile& mobile, int seatIndex, const BlitTarget& target,
                const ScreenRect& clip);
ScreenRect ComputeSeatedBox(const CClientMobile& mobile, int seatIndex);
u16 SeatedPixelAt(const CClientMobile& mobile, int seatIndex, int x, int y);
