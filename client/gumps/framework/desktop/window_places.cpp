#include "client/gumps/framework/desktop/window_places.h"

#include <algorithm>
#include <array>
#include <cstdlib>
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

// Each kind's corners in the order it prefers them: the status window at the top left, else
// down the left side or at the bottom right before the top right, where the paperdoll opening
// later would hide it; the journal and the skill window down the left side, the backpack at
// the right below the paperdoll (under the player only when the sides are full), the radar at
// the top right, the spellbook under the player, at the left first (the backpack it is taken
// from stands at the right). What the world opens keeps to the corners those leave: a
// container at the bottom left, a shop down the left side, a trade under the player (it is
// wider than either side), what is read in any corner. A bill stands beside its shop, and the
// board and the open book are larger than any corner: none of these has corners of its own.
std::vector<Anchor> AnchorsOf(PlacedWindow which) {
    using enum Anchor;
    switch (which) {
        case PlacedWindow::kSpellbook:
            return {kLeftBottom, kRightBottom, kBottomMiddle};
        case PlacedWindow::kJournal:
        case PlacedWindow::kSkills:
            return {kLeftTop, kLeftBottom, kRightBottom, kRightTop};
        case PlacedWindow::kStatus:
            return {kLeftTop, kLeftBottom, kRightBottom, kRightTop, kTopMiddle};
        case PlacedWindow::kBackpack:
            return {kRightBottom, kRightTop, kLeftBottom, kBottomMiddle, kLeftTop};
        case PlacedWindow::kRadar:
            return {kRightTop, kLeftTop, kRightBottom, kLeftBottom};
        case PlacedWindow::kContainer:
            return {kLeftBottom, kRightBottom, kLeftTop, kRightTop, kBottomMiddle};
        case PlacedWindow::kShop:
            return {kLeftTop, kLeftBottom, kRightTop, kRightBottom};
        case PlacedWindow::kBoardMessage:
        case PlacedWindow::kCourseMap:
        case PlacedWindow::kSign:
            return {kLeftTop, kRightTop, kLeftBottom, kRightBottom};
        case PlacedWindow::kTrade:
            return {kBottomMiddle, kLeftBottom, kRightBottom};
        case PlacedWindow::kBill:
        case PlacedWindow::kBoard:
        case PlacedWindow::kBook:
            return {};
    }
    return {};
}

WindowPlace PlaceAtAnchor(Anchor anchor, int width, int height) {
    const int right = std::max(0, kScreenWidth - width);
    const int bottom = std::max(0, kPlacesBottom - height);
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

ClipRect RectAt(WindowPlace p, int width, int height) {
    return {p.x, p.y, p.x + width, p.y + height};
}

int Area(const ClipRect& r) {
    return (r.right - r.left) * (r.bottom - r.top);
}

int Overlap(const ClipRect& a, const ClipRect& b) {
    const int w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// The windows a new one should not cover: what the player or the world opened, not the world
// view behind them all, the typing line, speech bubbles or a picture on the pointer.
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

// The rectangles of the open top-level windows that take room, but the window's own; the
// window it belongs beside is among them whether or not it is linked yet.
std::vector<ClipRect> OtherWindows(const CGump& window, const CGump* owner) {
    std::vector<ClipRect> rects;
    for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
        if (g != &window && g != owner && TakesRoom(*g)) rects.push_back(ScreenRectOf(*g));
    if (owner != nullptr) rects.push_back(ScreenRectOf(*owner));
    return rects;
}

// How much of the rectangle the other windows cover.
int Covered(const std::vector<ClipRect>& others, const ClipRect& rect) {
    int covered = 0;
    for (const ClipRect& other : others)
        covered += Overlap(rect, other);
    return covered;
}

constexpr size_t kPlacedKinds = size_t(PlacedWindow::kTrade) + 1;

// Each kind's own place: where its window stood when it last closed.
std::array<std::optional<WindowPlace>, kPlacedKinds>& KeptPlaces() {
    static std::array<std::optional<WindowPlace>, kPlacedKinds> places;
    return places;
}

// The kind's corners for a window of a size, in its order, leaving `keep` clear.
std::vector<WindowPlace> AnchorPlaces(PlacedWindow which, int width, int height,
                                      const ClipRect& keep) {
    std::vector<WindowPlace> places;
    for (Anchor anchor : AnchorsOf(which)) {
        const WindowPlace p = PlaceAtAnchor(anchor, width, height);
        if (Overlap(RectAt(p, width, height), keep) == 0) places.push_back(p);
    }
    return places;
}

// Every place on the screen above the typing line, a step apart and at the right and bottom
// edges, that leaves `keep` clear (any place without it).
constexpr int kGridStep = 8;
std::vector<WindowPlace> GridPlaces(int width, int height, const ClipRect* keep) {
    auto steps = [](int last) {
        std::vector<int> at;
        for (int v = 0; v < last; v += kGridStep)
            at.push_back(v);
        at.push_back(last);
        return at;
    };
    std::vector<WindowPlace> places;
    for (int y : steps(std::max(0, kPlacesBottom - height)))
        for (int x : steps(std::max(0, kScreenWidth - width)))
            if (keep == nullptr || Overlap(RectAt({x, y}, width, height), *keep) == 0)
                places.push_back({x, y});
    return places;
}

// What a window of a size must leave of the player: the room round the figure when some place
// does, else the figure itself; null when no place on the screen leaves even that.
const ClipRect* PlayerToKeepClear(PlacedWindow which, int width, int height) {
    for (const ClipRect* keep : {&kPlayerFigureArea, &kPlayerFigure})
        if (!AnchorPlaces(which, width, height, *keep).empty() ||
            !GridPlaces(width, height, keep).empty())
            return keep;
    return nullptr;
}

// Of the places, in order, the first the others leave free.
std::optional<WindowPlace> FirstFree(const std::vector<ClipRect>& others,
                                     const std::vector<WindowPlace>& places, int width,
                                     int height) {
    for (const WindowPlace& p : places)
        if (Covered(others, RectAt(p, width, height)) == 0) return p;
    return std::nullopt;
}

// Of the places, in order, the one that hides the least share of any one of the others (no
// window goes wholly under it while a place hides less), and of those the one they cover least
// (the first of those).
WindowPlace LeastCovered(const std::vector<ClipRect>& others,
                         const std::vector<WindowPlace>& places, int width, int height) {
    WindowPlace best = places.front();
    double bestShare = 2;
    int bestCovered = 0;
    for (const WindowPlace& p : places) {
        const ClipRect rect = RectAt(p, width, height);
        double share = 0;
        for (const ClipRect& other : others)
            if (const int overlap = Overlap(rect, other); overlap > 0)
                share = std::max(share, double(overlap) / Area(other));
        const int covered = Covered(others, rect);
        if (share < bestShare || (share == bestShare && covered < bestCovered)) {
            bestShare = share;
            bestCovered = covered;
            best = p;
        }
    }
    return best;
}

// The places nearest to `from` first (the order of equally near ones kept).
void NearestFirst(std::vector<WindowPlace>& places, WindowPlace from) {
    auto distance = [from](const WindowPlace& p) {
        const int dx = p.x - from.x, dy = p.y - from.y;
        return dx * dx + dy * dy;
    };
    std::stable_sort(places.begin(), places.end(), [&](const WindowPlace& a, const WindowPlace& b) {
        return distance(a) < distance(b);
    });
}

int FigureHidden(WindowPlace p, int width, int height) {
    return Overlap(RectAt(p, width, height), kPlayerFigure);
}

void Place(CGump& window, PlacedWindow which, const CGump* owner, const WindowPlace* wanted,
           bool madeFirst) {
    const int w = window.width, h = window.height;
    const std::vector<ClipRect> others = OtherWindows(window, owner);
    const WindowPlace made{window.x, window.y};
    const ClipRect* keep = PlayerToKeepClear(which, w, h);
    auto put = [&window](WindowPlace at) { window.PlaceAt(at.x, at.y); };
    if (keep == nullptr) {
        // Over the player wherever it stands: where it was made, else as near to that as the
        // open windows leave free. It has no place of its own to keep. A book or a board, read
        // for a while with the world going on under it, hides as little of the figure as it
        // can (its feet rather than its head and body): of the places that hide least of it,
        // the first free one, and when none is free, the figure still comes first: of the
        // places that hide least of it, the one that hides least of the windows.
        window.placedAs = -1;
        std::vector<WindowPlace> places = GridPlaces(w, h, nullptr);
        NearestFirst(places, made);
        places.insert(places.begin(), made);
        const bool read = which == PlacedWindow::kBook || which == PlacedWindow::kBoard;
        if (read)
            std::stable_sort(places.begin(), places.end(),
                             [&](const WindowPlace& a, const WindowPlace& b) {
                                 return FigureHidden(a, w, h) < FigureHidden(b, w, h);
                             });
        if (std::optional<WindowPlace> free = FirstFree(others, places, w, h)) {
            put(*free);
            return;
        }
        if (read) {
            const int least = FigureHidden(places.front(), w, h);
            places.erase(std::find_if(places.begin(), places.end(),
                                      [&](const WindowPlace& p) {
                                          return FigureHidden(p, w, h) > least;
                                      }),
                         places.end());
        }
        put(LeastCovered(others, places, w, h));
        return;
    }
    window.placedAs = int(which);
    // Where it was made, when asked, before all: while it is on the screen above the typing
    // line, clear of the player and free of the open windows.
    if (const ClipRect madeRect = RectAt(made, w, h);
        madeFirst && made.x >= 0 && made.y >= 0 && madeRect.right <= kScreenWidth &&
        madeRect.bottom <= kPlacesBottom && Overlap(madeRect, *keep) == 0 &&
        Covered(others, madeRect) == 0) {
        put(made);
        return;
    }
    // Its own place next, where it stood when it last closed (where the player left it), while
    // no open window covers any of it.
    std::optional<WindowPlace> own;
    if (const std::optional<WindowPlace>& last = KeptPlaces()[size_t(which)]) {
        // Kept on the screen at the window's size (a window's size can change between
        // openings).
        own = WindowPlace{std::clamp(last->x, 0, std::max(0, kScreenWidth - w)),
                          std::clamp(last->y, 0, std::max(0, kScreenHeight - h))};
        if (Covered(others, RectAt(*own, w, h)) == 0) {
            put(*own);
            return;
        }
    }
    // Its corners, then the places clear of the player nearest to the first of them (or, for
    // a window beside another, nearest to the place it wants there, kept as low as the screen
    // lets it): the first free one.
    std::vector<WindowPlace> corners;
    std::vector<WindowPlace> grid = GridPlaces(w, h, keep);
    if (wanted == nullptr) {
        corners = WindowPlaces(which, w, h);
        NearestFirst(grid, !corners.empty() ? corners.front() : made);
    } else {
        // Beside its owner: under it as low as the screen lets it, so that the room above it
        // is left to other windows.
        NearestFirst(grid, {wanted->x, std::max(wanted->y, kPlacesBottom - h)});
    }
    std::vector<WindowPlace> places = corners;
    places.insert(places.end(), grid.begin(), grid.end());
    if (std::optional<WindowPlace> free = FirstFree(others, places, w, h)) {
        put(*free);
        return;
    }
    // No room free of them: of its own place and its corners (the places clear of the player
    // when it has none), the one that hides least of them, its own first among equals.
    if (!corners.empty()) places = corners;
    if (own) places.insert(places.begin(), *own);
    put(places.empty() ? made : LeastCovered(others, places, w, h));
}

}  // namespace

std::vector<WindowPlace> WindowPlaces(PlacedWindow which, int width, int height) {
    const ClipRect* keep = PlayerToKeepClear(which, width, height);
    return keep != nullptr ? AnchorPlaces(which, width, height, *keep) : std::vector<WindowPlace>{};
}

void PlaceWindow(CGump& window, PlacedWindow which) {
    Place(window, which, nullptr, nullptr, false);
}

void PlaceWindowFromWhereMade(CGump& window, PlacedWindow which) {
    Place(window, which, nullptr, nullptr, true);
}

void PlaceWindowBeside(CGump& window, PlacedWindow which, const CGump& owner, WindowPlace wanted) {
    Place(window, which, &owner, &wanted, false);
}

void PlaceQuestion(CGump& window) {
    const int w = window.width, h = window.height;
    const int x = std::max(0, (kScreenWidth - w) / 2);
    const int middle = std::max(0, (kScreenHeight - h) / 2);
    auto fits = [&](int y) { return y >= 0 && y + h <= kPlacesBottom; };
    auto hides = [&](int y, const ClipRect& player) {
        return Overlap(RectAt({x, y}, w, h), player);
    };
    // The middle, then just under the player, then just above it: first leaving the room round
    // the figure, then the figure itself.
    for (const ClipRect* player : {&kPlayerFigureArea, &kPlayerFigure})
        for (const int y : {middle, int(player->bottom), int(player->top) - h})
            if (fits(y) && hides(y, *player) == 0) {
                window.PlaceAt(x, y);
                return;
            }
    // Too tall for either: the height that hides least of the figure, the nearest to the
    // middle among equals.
    int best = middle;
    for (int y = 0; y + h <= std::max(h, kPlacesBottom); ++y)
        if (hides(y, kPlayerFigure) < hides(best, kPlayerFigure) ||
            (hides(y, kPlayerFigure) == hides(best, kPlayerFigure) &&
             std::abs(y - middle) < std::abs(best - middle)))
            best = y;
    window.PlaceAt(x, best);
}

bool MinimisedPlaceInSight(const CGump& window, int x, int y) {
    const ClipRect rect{x, y, x + window.minimisedWidth, y + window.minimisedHeight};
    return Overlap(rect, kPlayerFigureArea) == 0 &&
           Covered(OtherWindows(window, nullptr), rect) == 0;
}

void KeepWindowPlace(const CGump& window) {
    if (window.placedAs < 0 || size_t(window.placedAs) >= kPlacedKinds) return;
    KeptPlaces()[size_t(window.placedAs)] = window.minimised
                                                ? WindowPlace{window.normalX, window.normalY}
                                                : WindowPlace{window.x, window.y};
}

void ForgetWindowPlaces() {
    KeptPlaces().fill(std::nullopt);
}
