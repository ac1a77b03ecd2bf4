/*
 * Turns offsets and type numbers by a facing, in integer arithmetic over sine and cosine tables
 * scaled by 65536.
 */
#include "server/world/multis/multi_rotation.h"

#include "platform/types.h"

namespace {
constexpr s64 kCos[kMultiFacings] = {65536, 46340, 0, -46340, -65536, -46340, 0, 46340};
constexpr s64 kSin[kMultiFacings] = {0, 46340, 65536, 46340, 0, -46340, -65536, -46340};
}  // namespace

Location RotateXY(const Location& offset, int n) {
    // The second modulo brings a negative n into range: -1 becomes 7.
    const int f = ((n % kMultiFacings) + kMultiFacings) % kMultiFacings;
    const s64 x = offset.x, y = offset.y;
    // An arithmetic shift of a negative 64-bit value floors, as the fixed-point turn wants.
    const s64 rx = (x * kCos[f] - y * kSin[f]) >> 16;
    const s64 ry = (x * kSin[f] + y * kCos[f]) >> 16;
    return Location(static_cast<s16>(rx), static_cast<s16>(ry), offset.z);
}

int TurnedMultiType(int type, int direction) {
    // Type 2013 with direction 3: 13 / 8 * 8 is 8, plus 3 and 2000 gives 2011.
    return (type - kFirstTurningMultiType) / kMultiFacings * kMultiFacings +
           (direction & (kMultiFacings - 1)) + kFirstTurningMultiType;
}
