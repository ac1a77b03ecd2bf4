#include "client/gumps/framework/desktop/window_places.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <tuple>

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

// How many pixels of the open windows a rectangle would hide, a pixel under two of them counted
// once. A search asks this of thousands of places, so the screen is cut along the windows' edges
// into cells, each covered or not, and the covered area is summed once over those cells: a
// rectangle is then answered in a few reads, however many windows are open, without a table of
// the screen's pixels (whose zeroing alone took longer than the whole search).
class CoverMap {
public:
    explicit CoverMap(const std::vector<ClipRect>& windows)
        : xs_{0, kScreenWidth}, ys_{0, kScreenHeight} {
        std::vector<ClipRect> shown;
        for (const ClipRect& window : windows)
            if (const ClipRect r = OnScreen(window); r.left < r.right && r.top < r.bottom) {
                shown.push_back(r);
                xs_.insert(xs_.end(), {r.left, r.right});
                ys_.insert(ys_.end(), {r.top, r.bottom});
            }
        for (std::vector<int>* edges : {&xs_, &ys_}) {
            std::sort(edges->begin(), edges->end());
            edges->erase(std::unique(edges->begin(), edges->end()), edges->end());
        }
        columns_ = xs_.size();
        const size_t rows = ys_.size();
        covered_.assign((columns_ - 1) * (rows - 1), false);
        for (const ClipRect& r : shown)
            for (size_t j = Band(ys_, r.top); ys_[j] < r.bottom; ++j)
                for (size_t i = Band(xs_, r.left); xs_[i] < r.right; ++i)
                    covered_[j * (columns_ - 1) + i] = true;
        // Each band's covered width left of each edge, each column's covered height above each
        // edge, and the covered area above and left of each crossing of edges.
        leftOf_.assign(rows * columns_, 0);
        above_.assign(rows * (columns_ - 1), 0);
        upTo_.assign(rows * columns_, 0);
        for (size_t j = 0; j + 1 < rows; ++j) {
            const int height = ys_[j + 1] - ys_[j];
            for (size_t i = 0; i + 1 < columns_; ++i) {
                const bool cell = Cell(i, j);
                leftOf_[j * columns_ + i + 1] =
                    leftOf_[j * columns_ + i] + (cell ? xs_[i + 1] - xs_[i] : 0);
                above_[(j + 1) * (columns_ - 1) + i] =
                    above_[j * (columns_ - 1) + i] + (cell ? height : 0);
                upTo_[(j + 1) * columns_ + i + 1] =
                    upTo_[j * columns_ + i + 1] + leftOf_[j * columns_ + i + 1] * height;
            }
        }
    }
    int Covered(const ClipRect& rect) const {
        const ClipRect r = OnScreen(rect);
        if (r.left >= r.right || r.top >= r.bottom) return 0;
        return UpTo(r.right, r.bottom) - UpTo(r.left, r.bottom) - UpTo(r.right, r.top) +
               UpTo(r.left, r.top);
    }

private:
    static ClipRect OnScreen(const ClipRect& r) {
        return {std::clamp(r.left, 0, kScreenWidth), std::clamp(r.top, 0, kScreenHeight),
                std::clamp(r.right, 0, kScreenWidth), std::clamp(r.bottom, 0, kScreenHeight)};
    }
    // The last edge at or before v.
    static size_t Band(const std::vector<int>& edges, int v) {
        return size_t(std::upper_bound(edges.begin(), edges.end(), v) - edges.begin()) - 1;
    }
    bool Cell(size_t i, size_t j) const { return covered_[j * (columns_ - 1) + i]; }
    // The covered pixels above and left of (x, y), the crossing of edges at or before it and
    // the part cells beyond those edges.
    int UpTo(int x, int y) const {
        const size_t i = Band(xs_, x), j = Band(ys_, y);
        const int dx = x - xs_[i], dy = y - ys_[j];
        int area = upTo_[j * columns_ + i];
        if (dx > 0) area += dx * above_[j * (columns_ - 1) + i];
        if (dy > 0) area += dy * leftOf_[j * columns_ + i];
        if (dx > 0 && dy > 0 && Cell(i, j)) area += dx * dy;
        return area;
    }
    std::vector<int> xs_, ys_;  // the windows' edges and the screen's, in order
    size_t columns_ = 0;        // how many edges across
    std::vector<bool> covered_;
    std::vector<int> leftOf_, above_, upTo_;
};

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

// Every place on the screen above the typing line, a step apart, at the right and bottom edges
// and on the column and the row through `through` (where the search starts from), that leaves
// `keep` clear (any place without it).
constexpr int kGridStep = 8;
std::vector<WindowPlace> GridPlaces(int width, int height, const ClipRect* keep,
                                    std::optional<WindowPlace> through = std::nullopt) {
    auto steps = [](int last, std::optional<int> also) {
        std::vector<int> at;
        for (int v = 0; v < last; v += kGridStep)
            at.push_back(v);
        at.push_back(last);
        if (also && *also > 0 && *also < last && *also % kGridStep != 0)
            at.insert(std::upper_bound(at.begin(), at.end(), *also), *also);
        return at;
    };
    const std::optional<int> column = through ? std::optional(through->x) : std::nullopt;
    const std::optional<int> row = through ? std::optional(through->y) : std::nullopt;
    std::vector<WindowPlace> places;
    for (int y : steps(std::max(0, kPlacesBottom - height), row))
        for (int x : steps(std::max(0, kScreenWidth - width), column))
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

// Of the places, in order, the first the open windows leave free.
std::optional<WindowPlace> FirstFree(const CoverMap& open, const std::vector<WindowPlace>& places,
                                     int width, int height) {
    for (const WindowPlace& p : places)
        if (open.Covered(RectAt(p, width, height)) == 0) return p;
    return std::nullopt;
}

int DistanceSquared(WindowPlace a, WindowPlace b) {
    const int dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The places nearest to `from` first (the order of equally near ones kept).
void NearestFirst(std::vector<WindowPlace>& places, WindowPlace from) {
    std::stable_sort(places.begin(), places.end(), [&](const WindowPlace& a, const WindowPlace& b) {
        return DistanceSquared(a, from) < DistanceSquared(b, from);
    });
}

// Of the places, the one that hides least of the player's head and body, then the fewest pixels
// of the open windows, then the one nearest to `from`; the first of equals.
WindowPlace LeastHidden(const CoverMap& open, const std::vector<WindowPlace>& places, int width,
                        int height, WindowPlace from) {
    auto hides = [&](WindowPlace p) {
        const ClipRect rect = RectAt(p, width, height);
        return std::tuple{Overlap(rect, kPlayerHeadAndBody), open.Covered(rect),
                          DistanceSquared(p, from)};
    };
    WindowPlace best = places.front();
    auto least = hides(best);
    for (const WindowPlace& p : places)
        if (const auto h = hides(p); h < least) {
            least = h;
            best = p;
        }
    return best;
}

bool OnScreen(WindowPlace p, int width, int height) {
    return p.x >= 0 && p.y >= 0 && p.x + width <= kScreenWidth && p.y + height <= kPlacesBottom;
}

void Place(CGump& window, PlacedWindow which, const CGump* owner, const WindowPlace* wanted,
           bool madeFirst) {
    const int w = window.width, h = window.height;
    const CoverMap open(OtherWindows(window, owner));
    const WindowPlace made{window.x, window.y};
    const ClipRect* keep = PlayerToKeepClear(which, w, h);
    auto put = [&window](WindowPlace at) { window.PlaceAt(at.x, at.y); };
    if (keep == nullptr) {
        // Over the player wherever it stands (the board, the open book), a window read for a
        // while with the world going on under it: of every place on the screen, the one that
        // hides least of the player's head and body (its feet at most, even over another
        // window), then least of the open windows, then the nearest to where it was made. It
        // has no place of its own to keep.
        window.placedAs = -1;
        std::vector<WindowPlace> places = GridPlaces(w, h, nullptr, made);
        if (OnScreen(made, w, h)) places.insert(places.begin(), made);
        put(LeastHidden(open, places, w, h, made));
        return;
    }
    window.placedAs = int(which);
    // Where it was made, when asked, before all: while it is on the screen above the typing
    // line, clear of the player and free of the open windows.
    if (const ClipRect madeRect = RectAt(made, w, h); madeFirst && OnScreen(made, w, h) &&
                                                      Overlap(madeRect, *keep) == 0 &&
                                                      open.Covered(madeRect) == 0) {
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
        if (open.Covered(RectAt(*own, w, h)) == 0) {
            put(*own);
            return;
        }
    }
    // Its corners, then the places clear of the player nearest to the first of them (or, for
    // a window beside another, nearest to the place it wants there, kept as low as the screen
    // lets it): the first free one.
    const std::vector<WindowPlace> corners =
        wanted == nullptr ? WindowPlaces(which, w, h) : std::vector<WindowPlace>{};
    // Beside its owner: under it as low as the screen lets it, so that the room above it is
    // left to other windows.
    const WindowPlace first = wanted != nullptr
                                  ? WindowPlace{wanted->x, std::max(wanted->y, kPlacesBottom - h)}
                              : !corners.empty() ? corners.front()
                                                 : made;
    std::vector<WindowPlace> places = GridPlaces(w, h, keep, first);
    NearestFirst(places, first);
    places.insert(places.begin(), corners.begin(), corners.end());
    if (std::optional<WindowPlace> free = FirstFree(open, places, w, h)) {
        put(*free);
        return;
    }
    // No room free of them: of its own place, its corners and every place clear of the player,
    // the one that hides the fewest pixels of them, the nearest to its own place (else to the
    // first of its places) among equals.
    if (own) places.insert(places.begin(), *own);
    put(places.empty() ? made : LeastHidden(open, places, w, h, own ? *own : first));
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
