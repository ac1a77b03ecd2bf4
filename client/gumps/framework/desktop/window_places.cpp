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
// paperdoll (under the player only when the sides are full), the radar at the top right, the
// spellbook under the player, at the left first (the backpack it is taken from stands at the
// right).
std::vector<Anchor> AnchorsOf(OwnWindow which) {
    using enum Anchor;
    switch (which) {
        case OwnWindow::kSpellbook:
            return {kLeftBottom, kRightBottom, kBottomMiddle};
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

constexpr size_t kOwnWindowKinds = size_t(OwnWindow::kSpellbook) + 1;

// Each kind's own place: where its window stood when it last closed.
std::array<std::optional<WindowPlace>, kOwnWindowKinds>& OwnPlaces() {
    static std::array<std::optional<WindowPlace>, kOwnWindowKinds> places;
    return places;
}

// How much of the rectangle the open windows but `window` cover.
int CoveredByOthers(const CGump& window, const ClipRect& rect) {
    int covered = 0;
    for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
        if (g != &window && TakesRoom(*g)) covered += Overlap(rect, ScreenRectOf(*g));
    return covered;
}

// Of the places, in order, the first the open windows leave free, else the one they cover
// least (the first of those).
WindowPlace LeastCovered(const CGump& window, const std::vector<WindowPlace>& places) {
    WindowPlace best = places.front();
    int leastCovered = -1;
    for (const WindowPlace& p : places) {
        const int covered =
            CoveredByOthers(window, {p.x, p.y, p.x + window.width, p.y + window.height});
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
    for (const ClipRect& keep : {kPlayerFigureArea, kPlayerFigure}) {
        std::vector<WindowPlace> places;
        for (Anchor anchor : AnchorsOf(which)) {
            const WindowPlace p = PlaceAtAnchor(anchor, width, height);
            if (Overlap({p.x, p.y, p.x + width, p.y + height}, keep) > 0) continue;
            places.push_back(p);
        }
        if (!places.empty()) return places;
    }
    return {};
}

void PlaceOwnWindow(CGump& window, OwnWindow which) {
    window.ownWindow = int(which);
    std::vector<WindowPlace> places = OwnWindowPlaces(which, window.width, window.height);
    if (const std::optional<WindowPlace>& own = OwnPlaces()[size_t(which)]) {
        // Kept on the screen at the window's size (a window's size can change between
        // openings).
        const WindowPlace at{std::clamp(own->x, 0, std::max(0, kScreenWidth - window.width)),
                             std::clamp(own->y, 0, std::max(0, kScreenHeight - window.height))};
        // A strip of another window along an edge does not move it; a window over it does.
        const int covered = CoveredByOthers(
            window, {at.x, at.y, at.x + window.width, at.y + window.height});
        if (covered * 4 < window.width * window.height) {
            window.PlaceAt(at.x, at.y);
            return;
        }
        places.insert(places.begin(), at);
    }
    // Too large for any of its places and never closed: it stays where it was made, and has
    // no place to keep.
    if (places.empty()) {
        window.ownWindow = -1;
        return;
    }
    const WindowPlace at = LeastCovered(window, places);
    window.PlaceAt(at.x, at.y);
}

bool MinimisedPlaceInSight(const CGump& window, int x, int y) {
    const ClipRect rect{x, y, x + window.minimisedWidth, y + window.minimisedHeight};
    return Overlap(rect, kPlayerFigureArea) == 0 && CoveredByOthers(window, rect) == 0;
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
