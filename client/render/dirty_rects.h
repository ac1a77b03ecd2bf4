#pragma once
// The world view's dirty rectangles and its ring-scrolled screen buffer. Changes report screen
// rectangles; they are kept as at most 256 disjoint pieces that never cross the ring's seam,
// and once per frame the world view takes them (TakeDirtyPieces) and redraws exactly those
// pieces (RefreshDirtyRects, client/world/view/world_view_frame.h). Scrolling moves the ring's
// start instead of the pixels, so only the newly exposed strips are drawn.
//
// Screen point (x, y), logical index p = y * 640 + x, lives at buffer index
// (p + RingOffset) mod 307200. The gumps, the cursor and presentation address the buffer
// through this same offset.
#include "client/render/screen_rect.h"
#include "platform/types.h"

constexpr int kWorldViewWidth = 640;
constexpr int kWorldViewHeight = 480;
constexpr s32 kWorldViewPixels = kWorldViewWidth * kWorldViewHeight;
constexpr int kMaxDirtyRects = 256;

// 0..307200 (307200 addresses the buffer like 0); RingColumn = RingOffset mod 640 and
// RingRow = RingOffset / 640.
extern s32 RingOffset;
extern s32 RingColumn;
extern s32 RingRow;
// Set from the moment the whole view is marked dirty until the next refresh; meanwhile every
// request is ignored (the whole view is drawn anyway).
extern bool FullRedrawPending;
// The death fade's step (client/world/view/world_view_frame.h): 0 while no fade runs; the
// death notice sets 1, each faded frame adds 1, and 32 ends it. While it is not 0 the world
// view takes no dirty rectangles.
extern int DeathFadeStep;

// The listed pieces in arrival order (never overlapping, never crossing the seam).
int DirtyRectCount();
const ScreenRect& DirtyRectAt(int i);

// Reports a screen rectangle (clamped to the screen; split at the seam).
void AddDirtyRect(const ScreenRect& r);
// Cuts a rectangle inside the screen into at most 4 that do not cross the seam; answers how
// many.
int SplitAtSeam(const ScreenRect& r, ScreenRect out[4]);
// Adds a rectangle that does not cross the seam, split against the listed pieces. A 257th
// piece throws the list away and marks the whole view instead.
void AddDisjointDirtyRect(const ScreenRect& r);
// While a batch is open (batches nest), reported rectangles are gathered into their bounding
// box, reported as one rectangle when the outermost batch closes. For many overlapping boxes
// reported at once (a placement preview's parts): cut against each other they would fill the
// list, at a cost that grows with its length, only to end in a redraw of the whole view.
void BeginDirtyBatch();
void EndDirtyBatch();
class DirtyBatch {
public:
    DirtyBatch() { BeginDirtyBatch(); }
    ~DirtyBatch() { EndDirtyBatch(); }
    DirtyBatch(const DirtyBatch&) = delete;
    DirtyBatch& operator=(const DirtyBatch&) = delete;
};
// Marks the whole 640 x 480 view dirty and puts the ring back at 0.
void InvalidateWorldView();
// The picture moves dx pixels right and dy down: the ring moves and the exposed strips are
// reported.
void ScrollWorldView(int dx, int dy);
// Moves the ring's start and the listed pieces by (dx, dy).
void MoveRing(int dx, int dy);

// One piece to paint: `r` in view coordinates, drawn through `pixels` (row width 640, 480
// rows; the ring-shifted base of the piece).
struct WorldPiece {
    u16* pixels = nullptr;
    ScreenRect r;
};
// The piece of a rectangle (no seam inside) as it lies in the screen buffer.
WorldPiece RingPiece(u16* screen, const ScreenRect& r);
// Every listed piece that is not empty, as it lies in the screen buffer (`out` holds
// kMaxDirtyRects); the list is emptied. With no screen buffer nothing is answered.
int TakeDirtyPieces(WorldPiece* out);

// The buffer the world view draws into: the client's back buffer (null before it is made).
u16* WorldViewScreen();
// A count that moves with every change the world view is told of or makes: a rectangle
// reported (even one already covered or off the screen), the whole view marked, the ring
// moved, an object entering or leaving a cell, pixels written into the screen buffer. While
// it stands still the buffer holds the pixels it held and a point of the view shows the same
// object, so the pointer's pick and the frame's comparison are not redone.
u32 WorldViewChangeCount();
// Moves the count: for a change made outside this file (cells, drawing into the buffer).
void NoteWorldViewChange();
// Empties the list, clears FullRedrawPending and puts the ring at 0 (the client's end).
void ResetDirtyRects();

