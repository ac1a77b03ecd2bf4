/*
 * Collects changed screen areas for the next redraw and keeps the offset at which the picture
 * starts in a circular pixel buffer. A report is clamped, cut where the buffer wraps, then cut
 * against the pieces already listed, so the list stays free of overlap. Scrolling shifts both the
 * offset and the list before it reports the uncovered strips. Taking the pieces turns them into
 * buffer pointers and reopens the list. All of this works on shared file-level state without
 * locking.
 */
#include "client/render/dirty_rects.h"

#include <algorithm>

#include "client/data/pictures/back_buffer.h"

s32 RingOffset = 0;
s32 RingColumn = 0;
s32 RingRow = 0;
bool FullRedrawPending = false;
int DeathFadeStep = 0;

namespace {

ScreenRect g_list[kMaxDirtyRects];
int g_count = 0;
u32 g_changes = 0;
int g_batchDepth = 0;
bool g_batchHasBox = false;
ScreenRect g_batchBox;

// Right and bottom are exclusive, so a rectangle that only touches an edge counts as outside; an
// empty one within the view passes.
bool OffScreen(const ScreenRect& r) {
    return r.left >= kWorldViewWidth || r.right <= 0 || r.top >= kWorldViewHeight || r.bottom <= 0;
}

ScreenRect ClampToScreen(ScreenRect r) {
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, kWorldViewWidth);
    r.bottom = std::min(r.bottom, kWorldViewHeight);
    return r;
}

void SetRing(s32 offset) {
    ++g_changes;
    RingOffset = offset;
    RingColumn = offset % kWorldViewWidth;
    RingRow = offset / kWorldViewWidth;
}

}  // namespace

int DirtyRectCount() {
    return g_count;
}

// `i` must be below DirtyRectCount(); the reference is to the list slot itself, so later changes
// to the list show through it.
const ScreenRect& DirtyRectAt(int i) {
    return g_list[i];
}

int SplitAtSeam(const ScreenRect& r, ScreenRect out[4]) {
    const s32 first = r.top * kWorldViewWidth + r.left;
    const s32 last = (r.bottom - 1) * kWorldViewWidth + r.right - 1;
    // The first logical index stored at the buffer's start again: with RingOffset 1000 it is
    // 306200, row 478, column 280.
    const s32 seam = kWorldViewPixels - RingOffset;
    if ((first < seam) == (last < seam)) {
        out[0] = r;
        return 1;
    }
    const int sc = seam % kWorldViewWidth, sr = seam / kWorldViewWidth;
    // With that seam, {200, 470, 300, 480} becomes {200, 470, 280, 479} and {280, 470, 300, 478}
    // before it, {280, 478, 300, 480} and {200, 479, 280, 480} after it. Parts may be empty;
    // AddDisjointDirtyRect drops them.
    if (r.left < sc && sc < r.right) {
        // The seam row is cut inside the rectangle: its row splits at the seam column.
        out[0] = {r.left, r.top, sc, sr + 1};
        out[1] = {sc, r.top, r.right, sr};
        out[2] = {sc, sr, r.right, r.bottom};
        out[3] = {r.left, sr + 1, sc, r.bottom};
        return 4;
    }
    // The seam row goes whole to one side: above the cut when the seam column lies right of the
    // rectangle, below it otherwise.
    const int h = sc >= r.right ? sr + 1 : sr;
    out[0] = {r.left, r.top, r.right, h};
    out[1] = {r.left, h, r.right, r.bottom};
    return 2;
}

void AddDirtyRect(const ScreenRect& rect) {
    ++g_changes;
    if (FullRedrawPending || DeathFadeStep != 0 || OffScreen(rect)) return;
    if (g_batchDepth > 0) {
        const ScreenRect r = ClampToScreen(rect);
        // An empty rectangle would still stretch the bounding box.
        if (r.right <= r.left || r.bottom <= r.top) return;
        if (!g_batchHasBox) {
            g_batchBox = r;
            g_batchHasBox = true;
        } else {
            g_batchBox = {std::min(g_batchBox.left, r.left), std::min(g_batchBox.top, r.top),
                          std::max(g_batchBox.right, r.right),
                          std::max(g_batchBox.bottom, r.bottom)};
        }
        return;
    }
    ScreenRect parts[4];
    const int n = SplitAtSeam(ClampToScreen(rect), parts);
    for (int i = 0; i < n; ++i)
        AddDisjointDirtyRect(parts[i]);
}

void AddDisjointDirtyRect(const ScreenRect& r) {
    ++g_changes;
    if (FullRedrawPending || OffScreen(r) || r.right <= r.left || r.bottom <= r.top) return;
    // Tested before any overlap, so with a full list even a covered rectangle marks the whole
    // view. Recursive adds still to come then return at once.
    if (g_count >= kMaxDirtyRects) {
        InvalidateWorldView();
        return;
    }
    for (int i = 0; i < g_count; ++i) {
        // A copy: the recursive adds below may replace the whole list.
        const ScreenRect e = g_list[i];
        if (!(r.right > e.left && r.left < e.right && r.bottom > e.top && r.top < e.bottom))
            continue;
        const int top = std::max(r.top, e.top), bottom = std::min(r.bottom, e.bottom);
        // Only what lies outside `e` goes on, each strip tested against the whole list again. {0,
        // 0, 10, 10} around {4, 4, 6, 6} leaves two side strips in rows 4 to 5 and full-width
        // strips above and below.
        if (e.left > r.left) AddDisjointDirtyRect({r.left, top, e.left, bottom});
        if (e.right < r.right) AddDisjointDirtyRect({e.right, top, r.right, bottom});
        if (e.top > r.top) AddDisjointDirtyRect({r.left, r.top, r.right, e.top});
        if (e.bottom < r.bottom) AddDisjointDirtyRect({r.left, e.bottom, r.right, r.bottom});
        return;
    }
    g_list[g_count++] = r;
}

void BeginDirtyBatch() {
    ++g_batchDepth;
}

void EndDirtyBatch() {
    if (g_batchDepth == 0 || --g_batchDepth > 0) return;
    if (!g_batchHasBox) return;
    g_batchHasBox = false;
    // The depth is 0 by now, so this reaches the list instead of the box.
    AddDirtyRect(g_batchBox);
}

void InvalidateWorldView() {
    ++g_changes;
    if (FullRedrawPending || DeathFadeStep != 0) return;
    SetRing(0);
    g_count = 0;
    // Listed at once, even inside a batch: with the ring at 0 the view has no seam inside it.
    AddDisjointDirtyRect({0, 0, kWorldViewWidth, kWorldViewHeight});
    // Set last, since AddDisjointDirtyRect ignores requests while it is true.
    FullRedrawPending = true;
}

void ScrollWorldView(int dx, int dy) {
    // Must come first: the strips are split at the new seam and cut against the moved pieces.
    MoveRing(dx, dy);
    if (FullRedrawPending) return;
    const int w = kWorldViewWidth, h = kWorldViewHeight;
    if (dx < 0) {
        AddDirtyRect({w + dx, 0, w, h});
        // Stops short of the side strip, so the corner is reported once.
        if (dy < 0) AddDirtyRect({0, h + dy, w + dx, h});
        if (dy > 0) AddDirtyRect({0, 0, w + dx, dy});
    } else if (dx > 0) {
        AddDirtyRect({0, 0, dx, h});
        if (dy < 0) AddDirtyRect({dx, h + dy, w, h});
        if (dy > 0) AddDirtyRect({dx, 0, w, dy});
    } else if (dy < 0) {
        AddDirtyRect({0, h + dy, w, h});
    } else if (dy > 0) {
        AddDirtyRect({0, 0, w, dy});
    }
}

void MoveRing(int dx, int dy) {
    ++g_changes;
    if (FullRedrawPending) return;
    // Held wide and reduced modulo the buffer, so a scroll of a screen or more cannot leave
    // the ring outside it; an offset of exactly 307200 stays (it addresses the buffer like 0).
    s64 offset = static_cast<s64>(RingOffset) - (static_cast<s64>(dy) * kWorldViewWidth + dx);
    if (offset < 0 || offset > kWorldViewPixels)
        offset = ((offset % kWorldViewPixels) + kWorldViewPixels) % kWorldViewPixels;
    SetRing(static_cast<s32>(offset));
    for (int i = 0; i < g_count; ++i) {
        ScreenRect& r = g_list[i];
        // The seam travels with the picture, so pieces stay on their side of it. One pushed off
        // the screen becomes empty but keeps its slot until the list is cleared.
        r = ClampToScreen({r.left + dx, r.top + dy, r.right + dx, r.bottom + dy});
    }
}

// The piece drawn from the ring-shifted base on its side of the seam.
WorldPiece RingPiece(u16* screen, const ScreenRect& r) {
    const s32 first = r.top * kWorldViewWidth + r.left;
    // Only the first pixel is tested, which is why a piece must not cross the seam.
    const s32 shift =
        first < kWorldViewPixels - RingOffset ? RingOffset : RingOffset - kWorldViewPixels;
    return WorldPiece{screen + shift, r};
}

int TakeDirtyPieces(WorldPiece* out) {
    int count = 0;
    if (u16* screen = WorldViewScreen()) {
        for (int i = 0; i < g_count; ++i) {
            const ScreenRect r = ClampToScreen(g_list[i]);
            if (r.left < r.right && r.top < r.bottom) out[count++] = RingPiece(screen, r);
        }
    }
    g_count = 0;
    FullRedrawPending = false;
    return count;
}

u16* WorldViewScreen() {
    return BackBufferPixels();
}

u32 WorldViewChangeCount() {
    return g_changes;
}

void NoteWorldViewChange() {
    ++g_changes;
}

void ResetDirtyRects() {
    g_count = 0;
    g_batchHasBox = false;
    FullRedrawPending = false;
    SetRing(0);
}

