/*
 * Turns differences in x and y into one of eight directions and tests places against facings and
 * areas. DirectionTo and the packed DirectionBetween look up the signs alone, so ten tiles east
 * and one south is already south-east (3), while the Location overload, which IsFacing uses,
 * weighs the two distances and answers east (2). Nothing here keeps state, and z is ignored
 * throughout.
 */
#include "server/world/objects/world_utilities.h"

#include "core/location.h"
#include "core/log_sink.h"
#include "core/random_numbers.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/objects/base_object.h"

namespace {
int Sign(int v) {
    return (v > 0) - (v < 0);
}

// The direction of a step of signs (sx, sy); -1 for (0, 0).
int DirectionOfStep(int sx, int sy) {
    for (int d = 0; d < 8; ++d) {
        if (kDirectionSteps[d].dx == sx && kDirectionSteps[d].dy == sy) return d;
    }
    return -1;
}
}  // namespace

int DirectionTo(const CBaseObject& from, const CBaseObject& to) {
    const Location delta = to.GetWorldLocation() - from.GetWorldLocation();
    const int d = DirectionOfStep(Sign(delta.x), Sign(delta.y));
    return d >= 0 ? d : RandomRange(0, 7);
}

int DirectionBetween(u32 a, u32 b) {
    // Each half is widened to int before subtracting, so a smaller b gives a negative difference
    // instead of wrapping.
    const int dx = static_cast<int>(b & 0xFFFF) - static_cast<int>(a & 0xFFFF);
    const int dy = static_cast<int>(b >> 16) - static_cast<int>(a >> 16);
    return DirectionOfStep(Sign(dx), Sign(dy));
}

int DirectionBetween(const Location& from, const Location& to) {
    int dx = to.x - from.x;
    int dy = to.y - from.y;
    if (from.x < kSurfaceWidth) {
        if (kSurfaceWidth - dx < dx) dx = kSurfaceWidth - dx;
        if (kSurfaceHeight - dy < dy) dy = kSurfaceHeight - dy;
    }
    const int ax = dx < 0 ? -dx : dx;
    const int ay = dy < 0 ? -dy : dy;
    // Equal places land here too, since 0 >= 0, and answer 0.
    if (ay >= 2 * ax) return dy > 0 ? 4 : 0;
    if (ax < 2 * ay) {
        if (dy > 0) return dx < 0 ? 5 : 3;
        return dx < 0 ? 7 : 1;
    }
    return dx < 0 ? 6 : 2;
}

bool IsFacing(const CMobile& a, const CBaseObject& b) {
    const Location from = a.GetWorldLocation();
    const Location to = b.GetWorldLocation();
    // Without this test a shared tile would count as north.
    if (from.x == to.x && from.y == to.y) return true;
    const int toward = DirectionBetween(from, to);
    const int facing = a.GetDirection() & 7;
    // Adding 7 steps back one without going negative: facing 0 accepts 7, 0 and 1.
    return toward == facing || toward == ((facing + 1) & 7) || toward == ((facing + 7) & 7);
}

bool IsPointInRect(int x, int y, int x0, int y0, int x1, int y1) {
    return x0 <= x && x <= x1 && y0 <= y && y <= y1;
}

bool IsOutsideDiamond(int x, int y, int x0, int y0, int x1, int y1) {
    const long long cx = (static_cast<long long>(x0) + x1) >> 1;
    const long long cy = (static_cast<long long>(y0) + y1) >> 1;
    const long long dx = x - cx;
    const long long dy = y - cy;
    // For 0..10 squared the centre is (5, 5) and the radius 10, so the corners, at 5 + 5, already
    // count as outside.
    return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) >= static_cast<long long>(x1) - x0;
}

int ReverseDirection(int direction) {
    // The mask wraps past 7: 6 becomes 10, then 2.
    return (direction + 4) & 7;
}

int TurnTwoSteps(int direction) {
    return (direction + 2) & 7;
}


