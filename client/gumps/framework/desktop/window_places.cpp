#include "client/gumps/framework/desktop/window_places.h"

#include <algorithm>
#include <array>
#include <optional>

#include "client/gumps/framework/desktop/gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"

namespace {

enum class Anchor : u8 {
    kLeftTop,
    kLeftBottom,
    kRightTop,
    kRightBottom,
    kBottomMiddle,
    kTopMiddle
};

// Each kind's corners in the order it prefers them: the status window at the top left, the
// journal and the skill window down the left side, the backpack at the right below the
// paperdoll (under the player only when the sides are full), the radar at the top right.
std::vector<Anchor> AnchorsOf(OwnWindow which) {
    using enum Anchor;
    switch (which) {
        case OwnWindow::kJournal:
        case OwnWindow::kSkills:
            return {kLeftTop, kLeftBottom, kRightBottom, kRightTop};
        case OwnWindow::kStatus:
            return {kLeftTop, kRightTop, kLeftBottom, kRightBottom, kTopMiddle};
        case OwnWindow::kBackpack:
            return {kRightBottom, kRightTop, kLeftBottom, kBottomMiddle, kLeftTop};
        case OwnWindow::kRadar:
            return {kRightTop, kLeftTop, kRightBottom, kLeftBottom};
    }
    return {};
}

WindowPlace PlaceAtAnchor(Anchor anchor, int width, int height) {
    const int right = std::max(0, kScreenWidth - width);
    const int bottom = std::max(0, kOwnWindowsBottom - height);
    switch (anchor) {
        case Anchor::kLeftTop:
            return {0, 0};
        case Anchor::kLeftBottom:
            return {0, bottom};
        case Anchor::kRightTop:
            return {right, 0};
        case Anchor::kRightBottom:
            return {right, bottom};
        case Anchor::kBottomMiddle:
            return {right / 2, bottom};
        case Anchor::kTopMiddle:
            return {right / 2, 0};
    }
    return {};
}

int Overlap(const ClipRect& a, const ClipRect& b) {
    const int w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// The windows a new one should not cover: what the player opened, not the world view behind
// them all, the typing line, speech bubbles or a picture on the pointer.
bool TakesRoom(CGump& g) {
    if (!g.visible) return false;
    for (GumpKind passing : {GumpKind::kMap, GumpKind::kInput, GumpKind::kBark, GumpKind::kDrag,
                             GumpKind::kMissile, GumpKind::kResize})
        if (g.IsKind(passing)) return false;
    return true;
}

ClipRect ScreenRectOf(const CGump& g) {
    const int w = g.minimised ? g.minimisedWidth : g.width;
    const int h = g.minimised ? g.minimisedHeight : g.height;
    return {g.x, g.y, g.x + w, g.y + h};
}

constexpr size_t kOwnWindowKinds = size_t(OwnWindow::kRadar) + 1;

// Each kind's own place, once it has one.
std::array<std::optional<WindowPlace>, kOwnWindowKinds>& OwnPlaces() {
    static std::array<std::optional<WindowPlace>, kOwnWindowKinds> places;
    return places;
}

// The place a free-standing window of the size would take now among the open windows; none
// for a window too large to stand beside the player.
std::optional<WindowPlace> FirstFreePlace(const CGump& window, OwnWindow which) {
    const std::vector<WindowPlace> places = OwnWindowPlaces(which, window.width, window.height);
    if (places.empty()) return std::nullopt;
    WindowPlace best = places.front();
    int leastCovered = -1;
    for (const WindowPlace& p : places) {
        const ClipRect rect{p.x, p.y, p.x + window.width, p.y + window.height};
        int covered = 0;
        for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
            if (g != &window && TakesRoom(*g)) covered += Overlap(rect, ScreenRectOf(*g));
        if (leastCovered < 0 || covered < leastCovered) {
            leastCovered = covered;
            best = p;
        }
        if (covered == 0) break;
    }
    return best;
}

}  // namespace

std::vector<WindowPlace> OwnWindowPlaces(OwnWindow which, int width, int height) {
    std::vector<WindowPlace> places;
    for (Anchor anchor : AnchorsOf(which)) {
        const WindowPlace p = PlaceAtAnchor(anchor, width, height);
        if (Overlap({p.x, p.y, p.x + width, p.y + height}, kPlayerFigureArea) > 0) continue;
        places.push_back(p);
    }
    return places;
}

void PlaceOwnWindow(CGump& window, OwnWindow which) {
    std::optional<WindowPlace>& own = OwnPlaces()[size_t(which)];
    if (!own) own = FirstFreePlace(window, which);
    // Too large for any of its places: it stays where it was made, and takes none as its own.
    if (!own) return;
    // Kept on the screen at the window's size (a window's size can change between openings).
    const int px = std::clamp(own->x, 0, std::max(0, kScreenWidth - window.width));
    const int py = std::clamp(own->y, 0, std::max(0, kScreenHeight - window.height));
    window.PlaceAt(px, py);
    window.ownWindow = int(which);
}

void KeepOwnWindowPlace(const CGump& window) {
    if (window.ownWindow < 0 || size_t(window.ownWindow) >= kOwnWindowKinds) return;
    OwnPlaces()[size_t(window.ownWindow)] =
        window.minimised ? WindowPlace{window.normalX, window.normalY}
                         : WindowPlace{window.x, window.y};
}

void ForgetOwnWindowPlaces() {
    OwnPlaces().fill(std::nullopt);
}
