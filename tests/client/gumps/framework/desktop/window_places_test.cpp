// The player's own windows open beside the player, not over it, and not on one another: the
// first time and every later time, where they stood when they closed while that is free. Where
// nothing is free they hide the fewest pixels of the others, and a book read over the player
// hides no more than its feet.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "client/gumps/framework/desktop/window_places.h"
#include "client/gumps/ingame/world/bill_gump.h"
#include "client/gumps/ingame/world/shop_gump.h"
#include "tests/client/gumps/framework/desktop/window_room.h"
#include "tests/client/gumps/framework/gump_fixture.h"

namespace {

// The player's figure as the world view draws it in the middle of the view, with its shadow.
constexpr ClipRect kFigure{290, 150, 350, 265};
// The figure alone, head to feet (a standing figure's feet touch the middle of its tile, at
// 239): the open spellbook, too large to stand clear of the shadow too, stands clear of this.
constexpr ClipRect kFigureItself{290, 150, 350, 250};

int Overlap(const ClipRect& a, const ClipRect& b) {
    const int w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

ClipRect RectOf(const CGump& g) {
    return {g.x, g.y, g.x + g.width, g.y + g.height};
}

// The demo's sizes of the windows a newcomer opens.
struct Window {
    const char* name;
    PlacedWindow kind;
    int width, height;
};
constexpr Window kJournal{"journal", PlacedWindow::kJournal, 280, 300};
constexpr Window kSkills{"skills", PlacedWindow::kSkills, 280, 300};
constexpr Window kStatus{"status", PlacedWindow::kStatus, 264, 140};
constexpr Window kBackpack{"backpack", PlacedWindow::kBackpack, 198, 192};
constexpr Window kRadar{"radar", PlacedWindow::kRadar, 260, 260};
// The open book, 20 rows taller than its picture.
constexpr Window kSpellbook{"spellbook", PlacedWindow::kSpellbook, 380, 210};

// What a window must leave in sight of the player.
ClipRect FigureFor(const Window& w) {
    return w.kind == PlacedWindow::kSpellbook ? kFigureItself : kFigure;
}

// Every place a window of a size may take on the screen above the typing line: a step of 8
// pixels apart from the top left, and at the right and bottom edges.
std::vector<WindowPlace> EveryPlace(int width, int height) {
    const auto steps = [](int last) {
        std::vector<int> at;
        for (int v = 0; v < last; v += 8)
            at.push_back(v);
        at.push_back(last);
        return at;
    };
    std::vector<WindowPlace> places;
    for (const int y : steps(std::max(0, kPlacesBottom - height)))
        for (const int x : steps(std::max(0, kScreenWidth - width)))
            places.push_back({x, y});
    return places;
}

// The open windows' pixels, marked one by one: how many of them a rectangle hides (a pixel
// under two windows is one pixel hidden).
class OpenPixels {
public:
    explicit OpenPixels(const std::vector<ClipRect>& open)
        : upTo_(kScreenHeight, std::vector<int>(kScreenWidth + 1)) {
        std::vector<std::vector<bool>> shown(kScreenHeight, std::vector<bool>(kScreenWidth));
        for (const ClipRect& r : open)
            for (int y = std::max(0, r.top); y < std::min(kScreenHeight, r.bottom); ++y)
                for (int x = std::max(0, r.left); x < std::min(kScreenWidth, r.right); ++x)
                    shown[y][x] = true;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                upTo_[y][x + 1] = upTo_[y][x] + (shown[y][x] ? 1 : 0);
    }
    int Hidden(const ClipRect& r) const {
        int hidden = 0;
        const int left = std::clamp(r.left, 0, kScreenWidth);
        const int right = std::clamp(r.right, left, kScreenWidth);
        for (int y = std::max(0, r.top); y < std::min(kScreenHeight, r.bottom); ++y)
            hidden += upTo_[y][right] - upTo_[y][left];
        return hidden;
    }

private:
    std::vector<std::vector<int>> upTo_;  // each row's pixels shown left of a column
};

// What a window at a place hides: of the player's head and body, and of the open windows.
struct Hides {
    int headAndBody = 0;
    int windows = 0;
    auto operator<=>(const Hides&) const = default;
};

// What the player must keep in sight of a window of a size: the figure with the room round it
// where some place leaves that, else the figure itself, else nothing (a window read over it).
const ClipRect* PlayerKept(int width, int height) {
    for (const ClipRect* keep : {&kPlayerFigureArea, &kPlayerFigure})
        for (const WindowPlace& p : EveryPlace(width, height))
            if (Overlap({p.x, p.y, p.x + width, p.y + height}, *keep) == 0) return keep;
    return nullptr;
}

// The window hides no more, head and body first, than the best place of the grid the player
// leaves it, found by trying each; it stands on the screen, clear of what the player keeps.
::testing::AssertionResult HidesLeast(const CGump& window, const std::vector<ClipRect>& open) {
    const OpenPixels pixels(open);
    const ClipRect* keep = PlayerKept(window.width, window.height);
    const auto hides = [&](const ClipRect& r) {
        return Hides{Overlap(r, kPlayerHeadAndBody), pixels.Hidden(r)};
    };
    std::optional<std::pair<Hides, WindowPlace>> best;
    for (const WindowPlace& p : EveryPlace(window.width, window.height)) {
        const ClipRect r{p.x, p.y, p.x + window.width, p.y + window.height};
        if (keep != nullptr && Overlap(r, *keep) > 0) continue;
        if (!best || hides(r) < best->first) best = {hides(r), p};
    }
    const ClipRect at = RectOf(window);
    const Hides placed = hides(at);
    auto failure = [&] {
        return ::testing::AssertionFailure()
               << "at " << window_room::Where(at) << " hiding " << placed.headAndBody
               << " px of the head and body and " << placed.windows << " px of the windows";
    };
    if (at.left < 0 || at.top < 0 || at.right > kScreenWidth || at.bottom > kPlacesBottom)
        return failure() << ", off the screen";
    if (keep != nullptr && Overlap(at, *keep) > 0) return failure() << ", over the player";
    if (best->first < placed)
        return failure() << ", where " << best->second.x << "," << best->second.y << " hides "
                         << best->first.headAndBody << " and " << best->first.windows;
    return ::testing::AssertionSuccess();
}

TEST(OwnWindowPlaces, EveryPlaceIsOnScreenAndClearOfThePlayer) {
    for (const Window& w : {kJournal, kSkills, kStatus, kBackpack, kRadar, kSpellbook}) {
        const std::vector<WindowPlace> places = WindowPlaces(w.kind, w.width, w.height);
        EXPECT_GE(places.size(), 2u) << w.name;
        for (const WindowPlace& p : places) {
            const ClipRect r{p.x, p.y, p.x + w.width, p.y + w.height};
            EXPECT_GE(r.left, 0) << w.name;
            EXPECT_GE(r.top, 0) << w.name;
            EXPECT_LE(r.right, kScreenWidth) << w.name;
            EXPECT_LE(r.bottom, kPlacesBottom) << w.name;
            EXPECT_EQ(Overlap(r, FigureFor(w)), 0) << w.name << " at " << p.x << "," << p.y;
        }
    }
    // The spellbook is wider than either side of the player: it opens under the player's feet.
    for (const WindowPlace& p : WindowPlaces(PlacedWindow::kSpellbook, 380, 210))
        EXPECT_GE(p.y, kFigureItself.bottom) << "the spellbook at " << p.x << "," << p.y;
    // A window too large to stand beside the player has no place of its own.
    EXPECT_TRUE(WindowPlaces(PlacedWindow::kStatus, 600, 400).empty());
}

// Where the paperdoll opens: the top right corner.
constexpr ClipRect kPaperdollPlace{640 - 262, 0, 640, 310};

class OwnWindowsOpening : public GumpDesktopTest {
protected:
    // Each test is a newcomer's first openings.
    OwnWindowsOpening() { ForgetWindowPlaces(); }
    CGump* OpenOwn(const Window& w) {
        CGump* g = MakeFilledGump(5, 5, w.width, w.height, 0x1234);
        PlaceWindow(*g, w.kind);
        return g;
    }
};

TEST_F(OwnWindowsOpening, ANewcomersWindowsOpenSideBySide) {
    // The paperdoll's buttons after the paperdoll (its place is the top right corner), or the
    // keys with nothing open before. Six windows of these sizes do not fit beside the player
    // together: the cases are the sets a newcomer opens.
    struct Case {
        bool paperdoll;
        std::vector<Window> order;
    } cases[] = {
        {true, {kJournal, kSkills, kStatus, kBackpack}},
        {true, {kSkills, kJournal, kBackpack, kStatus}},
        {true, {kStatus, kJournal, kSkills}},
        {true, {kBackpack, kJournal, kStatus}},
        {true, {kRadar, kJournal}},
        {false, {kBackpack, kJournal, kSkills, kStatus}},
        {false, {kStatus, kSkills, kJournal, kBackpack}},
        {false, {kRadar, kJournal, kBackpack}},
        {false, {kJournal, kBackpack, kRadar}},
        // The spellbook is taken from the backpack.
        {false, {kStatus, kBackpack, kSpellbook}},
        {false, {kJournal, kBackpack, kSpellbook}},
        {true, {kBackpack, kSpellbook, kStatus}},
        {true, {kStatus, kJournal, kBackpack, kSpellbook}},
    };
    for (const Case& c : cases) {
        Desktop().DeleteAllGumps();
        // Each case is a newcomer's first openings.
        ForgetWindowPlaces();
        std::vector<CGump*> open;
        if (c.paperdoll) open.push_back(MakeFilledGump(378, 0, 262, 310, 0x2222));
        std::string names = c.paperdoll ? "paperdoll" : "";
        for (const Window& w : c.order) {
            CGump* g = OpenOwn(w);
            names += std::string(" ") + w.name;
            EXPECT_EQ(Overlap(RectOf(*g), FigureFor(w)), 0) << names;
            // On none of the others while some place is free of them, else hiding the fewest
            // pixels of them.
            std::vector<ClipRect> others;
            for (const CGump* other : open)
                others.push_back(RectOf(*other));
            EXPECT_TRUE(HidesLeast(*g, others)) << names;
            open.push_back(g);
        }
    }
}

// The backpack and the status window, in either order: the status window at the top left,
// the backpack at the right, neither on the player nor on the other.
TEST_F(OwnWindowsOpening, ThePackOpensAtTheRightAndTheStatusAtTheTopLeftClearOfEachOther) {
    for (const bool statusFirst : {false, true}) {
        Desktop().DeleteAllGumps();
        ForgetWindowPlaces();
        const char* order = statusFirst ? "status first" : "pack first";
        CGump* status = statusFirst ? OpenOwn(kStatus) : nullptr;
        CGump* pack = OpenOwn(kBackpack);
        if (!statusFirst) status = OpenOwn(kStatus);
        EXPECT_GE(pack->x, kFigure.right) << order << ": the backpack opens at the right";
        EXPECT_EQ(status->x, 0) << order;
        EXPECT_EQ(status->y, 0) << order;
        EXPECT_EQ(Overlap(RectOf(*pack), kFigure), 0) << order;
        EXPECT_EQ(Overlap(RectOf(*status), kFigure), 0) << order;
        EXPECT_EQ(Overlap(RectOf(*pack), RectOf(*status)), 0)
            << order << ": the backpack at " << pack->x << "," << pack->y;
    }
}

TEST_F(OwnWindowsOpening, AFreePlaceIsTakenFirstAndTheWindowKeepsItAsItsNormalPlace) {
    CGump* journal = OpenOwn(kJournal);
    EXPECT_EQ(journal->x, 0);
    EXPECT_EQ(journal->y, 0);
    // The skill window prefers the same corner; taken, it goes to the next free one.
    CGump* skills = OpenOwn(kSkills);
    EXPECT_EQ(Overlap(RectOf(*journal), RectOf(*skills)), 0);
    EXPECT_EQ(skills->normalX, skills->x);
    EXPECT_EQ(skills->normalY, skills->y);
    // The world view behind every window takes no room.
    Desktop().DeleteAllGumps();
    struct WorldView : CGump {
        using CGump::CGump;
        GumpKind Kind() const override { return GumpKind::kMap; }
    };
    Desktop().Make<WorldView>(0, 0, nullptr, 0, 1, 640, 480)->AttachTo(nullptr);
    CGump* again = OpenOwn(kJournal);
    EXPECT_EQ(again->x, 0);
    EXPECT_EQ(again->y, 0);
}

// A window opens again where it stood when it closed (where it opened, or where the player
// left it; at full size, when it was minimised there) while the open windows leave that place
// free. Where they cover any of it, even a strip along its edge, it opens at the first of its
// places they leave free, as the first time: the status window, first opened alone at the top
// left, does not open over a journal that took that corner meanwhile.
TEST_F(OwnWindowsOpening, AWindowOpensWhereItLastStoodWhileThatIsFree) {
    // One too large to stand beside the player stays where it was made and takes no place.
    CGump* status = OpenOwn({"huge status", PlacedWindow::kStatus, 600, 400});
    EXPECT_EQ(status->x, 5);
    EXPECT_EQ(status->y, 5);
    Desktop().Close(status);
    // Alone, the status window takes its first place at the top left.
    status = OpenOwn(kStatus);
    const WindowPlace first{status->x, status->y};
    EXPECT_EQ(first.x, 0);
    EXPECT_EQ(first.y, 0);
    Desktop().Close(status);
    const std::pair<const char*, std::function<void(CGump&)>> cases[] = {
        {"closed where it opened", [](CGump&) {}},
        {"dragged away", [](CGump& g) { g.MoveBy(300, 250, true); }},
        {"dragged and minimised",
         [](CGump& g) {
             g.MoveBy(-40, -30, true);
             g.Minimize();
         }},
    };
    for (const auto& [what, before] : cases) {
        SCOPED_TRACE(what);
        status = OpenOwn(kStatus);
        before(*status);
        // Where it stands at full size, kept wholly on the screen.
        const WindowPlace stands = status->minimised ? WindowPlace{status->normalX, status->normalY}
                                                     : WindowPlace{status->x, status->y};
        const WindowPlace left{std::clamp(stands.x, 0, kScreenWidth - kStatus.width),
                               std::clamp(stands.y, 0, kScreenHeight - kStatus.height)};
        Desktop().Close(status);
        // Nothing in the way: where it was left.
        status = OpenOwn(kStatus);
        EXPECT_EQ(status->x, left.x);
        EXPECT_EQ(status->y, left.y);
        Desktop().Close(status);
        // A window over that place, wholly or a strip along its edge: the first of its places
        // left free, clear of the other.
        for (const int covered : {kStatus.height, kStatus.height / 5}) {
            CGump* other = MakeFilledGump(left.x, left.y + kStatus.height - covered, kStatus.width,
                                          kStatus.height, 0x4444);
            status = OpenOwn(kStatus);
            EXPECT_EQ(Overlap(RectOf(*status), RectOf(*other)), 0)
                << covered << " rows covered: opened at " << status->x << "," << status->y;
            EXPECT_EQ(Overlap(RectOf(*status), kFigure), 0);
            // Closed there, gone the other: where it stood last.
            const WindowPlace aside{status->x, status->y};
            Desktop().Close(status);
            Desktop().Close(other);
            status = OpenOwn(kStatus);
            EXPECT_EQ(status->x, aside.x);
            EXPECT_EQ(status->y, aside.y);
            Desktop().Close(status);
            // Its place is back where it was left.
            status = OpenOwn(kStatus);
            status->PlaceAt(left.x, left.y);
            Desktop().Close(status);
        }
    }
    // A place that no longer fits the window's size is kept on the screen.
    status = OpenOwn({"wide status", PlacedWindow::kStatus, 600, 140});
    EXPECT_EQ(status->x + status->width, kScreenWidth);
}

// A window small enough to lie wholly under the place a window was left at (a pouch opened
// where the journal stood) is no strip along its edge: the window opens elsewhere rather than
// hide it.
TEST_F(OwnWindowsOpening, AWindowDoesNotOpenAgainOverASmallWindowWhollyUnderItsPlace) {
    CGump* journal = OpenOwn(kJournal);
    const ClipRect left = RectOf(*journal);
    Desktop().Close(journal);
    CGump* pouch = MakeFilledGump(left.left + 20, left.top + 20, 100, 100, 0x4444);
    journal = OpenOwn(kJournal);
    EXPECT_EQ(Overlap(RectOf(*journal), RectOf(*pouch)), 0)
        << "the journal at " << journal->x << "," << journal->y;
    EXPECT_EQ(Overlap(RectOf(*journal), kFigure), 0);
}

// The journal and the status window, each first opened and closed alone (both then stood at
// the top left), opened together in either order: neither on the other, nor on the player.
TEST_F(OwnWindowsOpening, TheStatusAndTheJournalEachOpenedAloneFirstOpenTogetherSideBySide) {
    for (const bool journalFirst : {false, true}) {
        SCOPED_TRACE(journalFirst ? "journal first" : "status first");
        Desktop().DeleteAllGumps();
        ForgetWindowPlaces();
        for (const Window& w : {kStatus, kJournal}) {
            CGump* alone = OpenOwn(w);
            EXPECT_EQ(alone->x, 0) << w.name << " alone";
            EXPECT_EQ(alone->y, 0) << w.name << " alone";
            Desktop().Close(alone);
        }
        CGump* a = OpenOwn(journalFirst ? kJournal : kStatus);
        CGump* b = OpenOwn(journalFirst ? kStatus : kJournal);
        EXPECT_EQ(a->x, 0);
        EXPECT_EQ(a->y, 0);
        EXPECT_EQ(Overlap(RectOf(*a), RectOf(*b)), 0) << "the second at " << b->x << "," << b->y;
        EXPECT_EQ(Overlap(RectOf(*b), kFigure), 0);
    }
}

// Whether `a` is drawn over `b` (nearer the desktop's front).
bool InFrontOf(const CGump* a, const CGump* b) {
    for (const CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling) {
        if (g == a) return true;
        if (g == b) return false;
    }
    return false;
}

// What a player sees open while one more window opens, and what that window must leave in
// sight: each rectangle clear of it, or drawn over it (`inFront`: a question waiting for its
// answer, a greeting the vendor gives as his shop opens). Each case is a newcomer's first
// openings; the window stands on the screen and leaves the player in sight as `player` says
// (a book larger than any room beside the player hides no more than the feet).
TEST_F(OwnWindowsOpening, EachWindowOpensClearOfTheOpenOnesAndOfThePlayer) {
    using window_room::Player;
    struct Sight {
        const char* what;
        ClipRect rect;
        const CGump* inFront = nullptr;
    };
    struct Opened {
        CGump* window;
        std::vector<Sight> sights;
    };
    const auto rectAt = [](const CGump& g, int left, int top, int right, int bottom) {
        return ClipRect{g.x + left, g.y + top, g.x + right, g.y + bottom};
    };
    // A shop (its goods list) and its bill under it, as the shop window opens them.
    const auto openShop = [&] {
        CGump* shop = OpenOwn({"shop", PlacedWindow::kShop, 262, 258});
        CGump* bill = Desktop().Make<CGump>(shop->x + CShopGump::kBillDx,
                                            shop->y + CShopGump::kBillDy, nullptr, 0, 1, 254, 228);
        PlaceWindowBeside(*bill, PlacedWindow::kBill, *shop,
                          {shop->x + CShopGump::kBillDx, shop->y + CShopGump::kBillDy});
        bill->AttachTo(nullptr);
        return std::pair{shop, bill};
    };
    // The paperdoll, where it opens.
    const auto openPaperdoll = [] {
        return OpenGumpOfKind<GumpKind::kPaperdoll>(kPaperdollPlace.left, kPaperdollPlace.top,
                                                    kPaperdollPlace.right - kPaperdollPlace.left,
                                                    kPaperdollPlace.bottom - kPaperdollPlace.top);
    };
    // A speech bubble over a speaker standing next to the player.
    const auto bubble = [] { return OpenGumpOfKind<GumpKind::kBark>(230, 60, 200, 38); };
    struct Case {
        const char* what;
        std::function<Opened()> play;
        Player player = Player::kWithRoom;
    } cases[] = {
        {"the journal, left at the top left, opened again with the spellbook open",
         [&] {
             Desktop().Close(OpenOwn(kJournal));
             const CGump* book = OpenOwn(kSpellbook);
             return Opened{
                 OpenOwn(kJournal),
                 {{"the book's left page", rectAt(*book, 0, 0, book->width / 2, book->height)}}};
         }},
        {"the journal, opened while the death menu asks",
         [&] {
             CGump* menu = MakeFilledGump(180, 190, 280, 100, 0x5555);
             Desktop().modalGump = menu;
             return Opened{OpenOwn(kJournal), {{"the death menu", RectOf(*menu), menu}}};
         }},
        {"the journal, opened with a shop and its bill open",
         [&] {
             const auto [shop, bill] = openShop();
             using Bill = CBillGump;
             return Opened{
                 OpenOwn(kJournal),
                 {{"the goods", rectAt(*shop, CShopGump::kListLeft, CShopGump::kListTop,
                                       CShopGump::kListRight, CShopGump::kListBottom)},
                  // The bill's lines, inside the frame of its list.
                  {"the bill's lines", rectAt(*bill, Bill::kListLeft + 2, Bill::kListTop + 2,
                                              Bill::kListRight - 2, Bill::kListBottom - 2)},
                  {"the signature", rectAt(*bill, Bill::kSignX, Bill::kSignY,
                                           Bill::kSignX + Bill::kSignMaxWidth, bill->height)}}};
         }},
        {"the paperdoll, opened after the journal and the status window",
         [&] {
             OpenOwn(kJournal);
             const CGump* status = OpenOwn(kStatus);
             return Opened{openPaperdoll(), {{"the status window", RectOf(*status)}}};
         }},
        {"the backpack, left where the paperdoll opens, opened with the paperdoll open",
         [&] {
             CGump* pack = OpenOwn(kBackpack);
             pack->PlaceAt(kScreenWidth - kBackpack.width, kPlacesBottom - kBackpack.height);
             Desktop().Close(pack);
             const CGump* doll = openPaperdoll();
             return Opened{OpenOwn(kBackpack), {{"the paperdoll", RectOf(*doll)}}};
         }},
        {"the smith's goods list, opened as he greets",
         [&] {
             const CGump* greeting = bubble();
             const auto [shop, bill] = openShop();
             return Opened{shop, {{"the greeting", RectOf(*greeting), greeting}}};
         }},
        {"the status window, opened as the banker answers",
         [&] {
             const CGump* reply = bubble();
             return Opened{OpenOwn(kStatus), {{"the reply", RectOf(*reply), reply}}};
         }},
        {"the way-stone's question: a menu of three ways",
         [&] {
             CGump* question = MakeFilledGump(0, 0, 400, 188, 0x5555);
             PlaceQuestion(*question);
             return Opened{question, {}};
         }},
        {"the inn's chronicle, opened with the journal at its place",
         [&] {
             OpenOwn(kJournal);
             CGump* book = MakeFilledGump(5, 5, 410, 232, 0x5555);
             PlaceWindow(*book, PlacedWindow::kBook);
             // No more than the feet: the figure's lowest 22 rows.
             return Opened{book,
                           {{"the player's head and body",
                             {kFigureItself.left, kFigureItself.top, kFigureItself.right,
                              kFigureItself.bottom - 22}}}};
         },
         Player::kCovered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Desktop().DeleteAllGumps();
        Desktop().modalGump = nullptr;
        ForgetWindowPlaces();
        const Opened opened = c.play();
        EXPECT_TRUE(window_room::StandsClear(*opened.window, {}, c.player));
        for (const Sight& sight : opened.sights) {
            const ClipRect at = RectOf(*opened.window);
            if (Overlap(at, sight.rect) == 0) continue;
            EXPECT_TRUE(sight.inFront != nullptr && InFrontOf(sight.inFront, opened.window))
                << "the window at " << window_room::Where(at) << " covers " << sight.what << " at "
                << window_room::Where(sight.rect);
        }
    }
    Desktop().modalGump = nullptr;
}

// The open book of a read-only book (the inn's chronicle): wider than either side of the player
// and taller than the room above or below its head and body.
constexpr Window kChronicle{"the chronicle", PlacedWindow::kBook, 410, 232};
constexpr ClipRect kPackAtItsPlace{442, 268, 640, 460};

// Where some place is free of the open windows but lies over the player's head and body, and a
// place over no more than the feet covers a window, the book takes the latter, and of those the
// one hiding least of the windows.
TEST_F(OwnWindowsOpening, ABookReadOverThePlayerHidesNoMoreThanItsFeetWhateverWindowsAreOpen) {
    const struct {
        const char* what;
        std::vector<ClipRect> open;
    } cases[] = {
        {"the spellbook and the pack", {{0, 250, 380, 460}, kPackAtItsPlace}},
        {"a chest and the pack", {{0, 460 - 196, 228, 460}, kPackAtItsPlace}},
        {"a corpse and the pack", {{0, 460 - 156, 248, 460}, kPackAtItsPlace}},
        {"the status and the pack in the lower corners", {{0, 320, 264, 460}, kPackAtItsPlace}},
        {"the spellbook at the right and the pack at the left",
         {{260, 250, 640, 460}, {0, 268, 198, 460}}},
        {"the pack and a chest under the player", {{221, 268, 419, 460}, {420, 300, 640, 460}}},
        {"the status at the top left and the pack", {{0, 0, 264, 140}, kPackAtItsPlace}},
        {"a chest and a corpse under either side", {{0, 264, 228, 460}, {392, 304, 640, 460}}},
        {"a window under the player's feet", {{190, 240, 450, 460}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Desktop().DeleteAllGumps();
        window_room::OpenWindowsAt(c.open);
        // Some place over the head and body is free of the windows.
        const bool anyFree =
            std::ranges::any_of(EveryPlace(kChronicle.width, kChronicle.height), [&](auto p) {
                const ClipRect r{p.x, p.y, p.x + kChronicle.width, p.y + kChronicle.height};
                return std::ranges::all_of(
                    c.open, [&](const ClipRect& o) { return window_room::Apart(r, o); });
            });
        ASSERT_TRUE(anyFree);
        const CGump* book = OpenOwn(kChronicle);
        EXPECT_EQ(Overlap(RectOf(*book), kPlayerHeadAndBody), 0)
            << "the book at " << book->x << "," << book->y;
        EXPECT_TRUE(HidesLeast(*book, c.open));
    }
}

// Layouts where no place clear of the player is free of the open windows, drawn from a seed:
// each window opens where it hides the fewest pixels of them, as a search of every place on the
// grid finds (the book, over the player anywhere, where it hides least of the head and body
// first).
TEST_F(OwnWindowsOpening, WhereNoPlaceIsFreeAWindowHidesTheFewestPixelsOfTheOthers) {
    const Window opening[] = {
        kJournal,
        kSkills,
        kStatus,
        kBackpack,
        kRadar,
        kSpellbook,
        {"a chest", PlacedWindow::kContainer, 228, 196},
        {"a shop", PlacedWindow::kShop, 262, 258},
        {"a sign", PlacedWindow::kSign, 300, 200},
        kChronicle,
    };
    // The sizes of the windows open, the demo's and a few others.
    const std::pair<int, int> sizes[] = {{264, 140}, {280, 300}, {198, 192}, {262, 310},
                                         {380, 210}, {260, 260}, {254, 228}, {228, 196},
                                         {100, 100}, {160, 60},  {410, 232}, {80, 300}};
    for (u32 seed = 1; seed <= 50; ++seed) {
        std::mt19937 draw(seed);
        const Window& w = opening[draw() % std::size(opening)];
        const ClipRect* keep = PlayerKept(w.width, w.height);
        const auto anyFree = [&](const std::vector<ClipRect>& open) {
            for (const WindowPlace& p : EveryPlace(w.width, w.height)) {
                const ClipRect r{p.x, p.y, p.x + w.width, p.y + w.height};
                if ((keep == nullptr || Overlap(r, *keep) == 0) &&
                    std::ranges::all_of(open, [&](auto& o) { return window_room::Apart(r, o); }))
                    return true;
            }
            return false;
        };
        // Windows anywhere on the screen until none of the places is free.
        std::vector<ClipRect> open;
        while (open.empty() || anyFree(open)) {
            if (open.size() == 6) open.clear();
            const auto [width, height] = sizes[draw() % std::size(sizes)];
            const int right = kScreenWidth - width, bottom = kPlacesBottom - height;
            // Half of them in a corner of the screen or the middle of its top or bottom edge,
            // where windows open, the others anywhere.
            const WindowPlace corners[] = {{0, 0},          {0, bottom},         {right, 0},
                                           {right, bottom}, {right / 2, bottom}, {right / 2, 0}};
            const WindowPlace at = draw() % 2 == 0 ? corners[draw() % std::size(corners)]
                                                   : WindowPlace{int(draw() % u32(right + 1)),
                                                                 int(draw() % u32(bottom + 1))};
            open.push_back({at.x, at.y, at.x + width, at.y + height});
        }
        std::string layout = std::string(w.name) + " opened over";
        for (const ClipRect& r : open)
            layout += " " + window_room::Where(r);
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + layout);
        Desktop().DeleteAllGumps();
        ForgetWindowPlaces();
        window_room::OpenWindowsAt(open);
        EXPECT_TRUE(HidesLeast(*OpenOwn(w), open));
    }
}

// A window minimised (the spellbook a spell was cast from) goes to the first slot of the
// registry that leaves the player and the open windows in sight; where every free slot covers
// something, to the first free one.
TEST_F(OwnWindowsOpening, AMinimisedWindowTakesTheFirstSlotThatLeavesEverythingInSight) {
    struct Case {
        const char* what;
        std::vector<ClipRect> open;  // the windows open
        int x, y;                    // the slot taken
    } cases[] = {
        {"nothing open", {}, 16, 16},
        {"the status window at the top left", {{0, 0, 264, 140}}, 16, 144},
        {"the status and the journal down the left side",
         {{0, 0, 264, 140}, {0, 160, 280, 460}},
         304,
         16},
        {"the whole screen covered", {{0, 0, 640, 480}}, 16, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Desktop().DeleteAllGumps();
        for (const ClipRect& r : c.open)
            MakeFilledGump(r.left, r.top, r.right - r.left, r.bottom - r.top, 0x4444);
        CGump* book = MakeFilledGump(130, 250, 380, 210, 0x2222);
        book->minimisedWidth = 34;
        book->minimisedHeight = 44;
        book->Minimize();
        EXPECT_EQ(book->x, c.x);
        EXPECT_EQ(book->y, c.y);
    }
    // Slots over the player's figure are taken only when no other is free.
    Desktop().DeleteAllGumps();
    for (int i = 0; i < 36; ++i) {
        CGump* g = MakeFilledGump(0, 0, 40, 40, 0x2222);
        g->minimisedWidth = g->minimisedHeight = 40;
        g->Minimize();
        const ClipRect at{g->x, g->y, g->x + 40, g->y + 40};
        EXPECT_EQ(Overlap(at, kPlayerFigureArea) > 0, i >= 34) << "the " << i + 1 << "th";
    }
}

// The player's backpack opened through the desktop takes its place at the right of the player;
// any other container opens beside the player too, clear of the backpack.
class ContainerHost : public RecordingGumpHost {
public:
    CGump* MakeWindow(int, u32 object, int width, int height, bool container) override {
        if (!container) return nullptr;
        return TheGumpDesktop().Make<CGump>(0, 0, nullptr, object, 1, width, height);
    }
};

TEST_F(OwnWindowsOpening, TheBackpackAndOtherContainersOpenBesideThePlayer) {
    ContainerHost containers;
    containers.backpackSerial = 0x40000010;
    art.Solid(60, kBackpack.width, kBackpack.height, 0x3333);
    CGump* pack = Desktop().OpenGump(0x40000010, 60, nullptr, true);
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(Overlap(RectOf(*pack), kFigure), 0);
    EXPECT_GE(pack->x, kFigure.right) << "the backpack sits at the right of the player";
    CGump* chest = Desktop().OpenGump(0x40000020, 60, nullptr, true);
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(Overlap(RectOf(*chest), kFigure), 0);
    EXPECT_EQ(Overlap(RectOf(*chest), RectOf(*pack)), 0)
        << "the chest at " << chest->x << "," << chest->y;
}

}  // namespace
