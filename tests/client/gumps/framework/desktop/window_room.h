#pragma once
// What the tests of where windows open look at: the windows a player has open while another
// opens (the status window at the top left, the backpack at the bottom right, in the demo's
// sizes, as plain windows), and whether a window stands clear of the player and of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/gumps/framework/desktop/window_places.h"
#include "tests/client/gumps/framework/gump_fixture.h"

namespace window_room {

inline constexpr ClipRect kStatus{0, 0, 264, 140};
inline constexpr ClipRect kBackpack{442, 268, 640, 460};

inline ClipRect RectOf(const CGump& g) {
    return {g.x, g.y, g.x + g.width, g.y + g.height};
}

inline bool Apart(const ClipRect& a, const ClipRect& b) {
    return a.right <= b.left || a.left >= b.right || a.bottom <= b.top || a.top >= b.bottom;
}

// Plain windows standing where these are.
inline std::vector<ClipRect> OpenWindowsAt(const std::vector<ClipRect>& rects) {
    for (const ClipRect& r : rects)
        MakeFilledGump(r.left, r.top, r.right - r.left, r.bottom - r.top, 0x4444);
    return rects;
}

inline std::string Where(const ClipRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " (" +
           std::to_string(r.right - r.left) + " x " + std::to_string(r.bottom - r.top) + ")";
}

// How much of the player a window leaves in sight: the figure with the room round it, the
// figure alone (a window too large for that room anywhere, wider than either side of the
// player), or nothing (a window too large to stand clear of the figure anywhere).
enum class Player { kWithRoom, kFigure, kCovered };

// The window is on the screen above the typing line and clear of each rectangle and of the
// player as said.
inline ::testing::AssertionResult StandsClear(const CGump& window,
                                              const std::vector<ClipRect>& others,
                                              Player player = Player::kWithRoom) {
    const ClipRect at = RectOf(window);
    if (at.left < 0 || at.top < 0 || at.right > kScreenWidth || at.bottom > kPlacesBottom)
        return ::testing::AssertionFailure() << "off the screen at " << Where(at);
    if ((player == Player::kWithRoom && !Apart(at, kPlayerFigureArea)) ||
        (player == Player::kFigure && !Apart(at, kPlayerFigure)))
        return ::testing::AssertionFailure() << "over the player at " << Where(at);
    for (const ClipRect& other : others)
        if (!Apart(at, other))
            return ::testing::AssertionFailure()
                   << "at " << Where(at) << " over the window at " << Where(other);
    return ::testing::AssertionSuccess();
}

}  // namespace window_room
