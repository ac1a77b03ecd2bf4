// Windows of things in the world, played on the real game under a virtual X server the way a
// player plays them: a newcomer's pack showing every piece of the kit apart; the backpack
// opened from the paperdoll, an item moved inside it, dropped on the ground, picked up again
// and worn by dropping it on the paperdoll; the spellbook opened from the pack and a spell's
// icon pulled out of it; a spell cast from the book, which shuts in sight and leaves the status
// window's corner as it was; the radar opened by its key; the backpack and the status window
// opened by their keys, staying put while a shop opens; a word of trade to the provisioner, a
// line of its shop put on the bill and the bill signed; the way-stone's menu answered; the
// inn's chronicle read with the status window and the pack open; the inn's board opened, a thread's
// replies shown and a message read and made taller. Each test starts the game once, makes a
// character and plays a few legs; the window trace shows what opened and what the client asked, the
// pictures what changed. Every wait is bounded and names its leg.
#include "screen/demo_drive.h"
#include "tests/support/frame_png_reader.h"
#include "tests/test_paths.h"

namespace {

using namespace screen;

// The bottom of the player's figure itself (its feet), without the room its shadow takes.
constexpr int kFigureItselfBottom = 250;
// The colour the golden frames of windows show behind them, where a window lets it through.
constexpr u16 kGoldenBackground = 0x0842;

// Graphics of the starting kit (the sword's is the fixture's).
constexpr const char* kSpellbookItem = "item 0EFA";
constexpr const char* kDeedItem = "item 1374";

class WorldWindows : public DemoDriveFixture {
protected:
    std::string TraceText() const { return Windows().Text() + game_->Stderr(); }

    static Point Inside(Point window, int dx, int dy) { return {window.x + dx, window.y + dy}; }
    // Asks (a key, a word) until a window whose trace line starts with `what` opens: a key or a
    // word the busy game missed is given again, as a player would.
    bool Opens(const std::function<void()>& ask, const char* what) {
        const size_t before = Windows().Count(what);
        for (int press = 0; press < 3; ++press) {
            hand_->MoveTo(kPointerParked);
            hand_->Settle();
            ask();
            if (WaitMore(what, before, 8000)) return true;
        }
        return false;
    }
    // The status window and the pack opened by their keys, each in the corner it takes.
    void OpenStatusAndPack(const char* leg) {
        ASSERT_TRUE(Opens([&] { hand_->Tap(XK_F6); }, "open status gump"))
            << "leg " << leg << ": F6 opened no status window\n"
            << TraceText();
        ASSERT_TRUE(Opens([&] { hand_->Tap(XK_F3); }, "open container gump"))
            << "leg " << leg << ": F3 opened no pack\n"
            << TraceText();
    }
    // The size an "open" line gives ("size=w,h"); (0, 0) without one.
    static Point SizeOf(const std::string& line) {
        Point size{0, 0};
        const size_t at = line.find(" size=");
        if (at != std::string::npos)
            std::sscanf(line.c_str() + at, " size=%d,%d", &size.x, &size.y);
        return size;
    }
    static long Distance2(Point a, Point b) {
        return long(a.x - b.x) * (a.x - b.x) + long(a.y - b.y) * (a.y - b.y);
    }
    // Of the points of a window (less a margin) on a 6-pixel grid, the one farthest from every
    // item shown in it.
    static Point FreeSpot(Point window, Point size, const std::vector<Point>& items) {
        Point best = window;
        long bestDistance = -1;
        for (int y = window.y + 40; y < window.y + size.y - 30; y += 6)
            for (int x = window.x + 40; x < window.x + size.x - 30; x += 6) {
                long nearest = 1L << 30;
                for (const Point& i : items)
                    nearest = std::min(nearest, Distance2(i, {x, y}));
                if (nearest > bestDistance) {
                    bestDistance = nearest;
                    best = {x, y};
                }
            }
        return best;
    }
    // In the shop that opened last: a double click on each line (window heights `lines`), each
    // of which puts a line on the bill, then Accept: the signed bill sends the order (0x3B)
    // and the sale closes the shop.
    void BuyLines(const std::vector<int>& lines, const std::string& leg) {
        const Point shop = WindowTrace::At(Windows().Last("open shop gump"));
        const Point bill = WindowTrace::At(Windows().Last("open bill gump"));
        for (const int y : lines) {
            hand_->MoveTo(kPointerParked);
            hand_->Settle();
            const Frame before = hand_->Shot();
            DoubleClick(Inside(shop, 120, y));
            hand_->MoveTo(kPointerParked);
            ASSERT_TRUE(Poll(5000,
                             [&] {
                                 return DifferingIn(before, hand_->Shot(), bill.x + 32, bill.y + 66,
                                                    bill.x + 228, bill.y + 156) > 50;
                             }))
                << "leg " << leg << ": a double click on the line at " << y
                << " put nothing on the bill\n"
                << TraceText();
        }
        const size_t orders = Windows().Count("send 3B");
        const size_t closed = Windows().Count("close shop gump");
        hand_->Click(Inside(bill, 44, 207));
        ASSERT_TRUE(WaitMore("send 3B", orders))
            << "leg " << leg << ": the signed bill sent no order\n"
            << TraceText();
        ASSERT_TRUE(WaitMore("close shop gump", closed))
            << "leg " << leg << ": the sale did not close the shop\n"
            << TraceText();
    }
    // Whether the client's record of the townsfolk's moves puts one on the tile or beside it.
    bool TownspersonBeside(Tile tile) {
        const Tile here = Here();
        const std::vector<MobileSeen> people = MobilesSeen({kMaleBody, kFemaleBody});
        return std::any_of(people.begin(), people.end(), [&](const MobileSeen& m) {
            return !(m.at == here) && TileDistance(m.at, tile) <= 1;
        });
    }
    // A tile beside the player, clear of the player's figure and of the windows, that no
    // townsperson stands on or beside; false when there is none just now.
    bool FreeTileBeside(Tile& out) {
        const Tile here = Here();
        // Below the player on the screen, below it to the right and to the left, then left
        // and right of it: the other three lie behind the player's own figure.
        static constexpr Tile kBeside[] = {{1, 1}, {1, 0}, {0, 1}, {-1, 1}, {1, -1}};
        for (const Tile& d : kBeside) {
            const Tile t{here.x + d.x, here.y + d.y};
            if (!TownspersonBeside(t)) {
                out = t;
                return true;
            }
        }
        return false;
    }
    // Closes with a right click each status bar that came out since `opened` bars had opened
    // and `closed` closed: a press meant for an item that met a person drew out the person's
    // bar instead, and a press again at the same place may have carried it off.
    void CloseStatusBarsSince(size_t opened, size_t closed) {
        for (int i = 0; i < 8; ++i) {
            const WindowTrace windows = Windows();
            const size_t open = windows.Count("open status gump") - opened;
            const size_t shut = windows.Count("close status gump") - closed;
            if (shut >= open) return;
            // Where the last bar stands: its last line, opened or placed; a torn-off bar hangs
            // from the top left of the place it opened at.
            std::string line;
            for (const std::string& l : windows.Lines())
                if (l.rfind("open status gump", 0) == 0 || l.rfind("place status gump", 0) == 0)
                    line = l;
            const Point at = WindowTrace::At(line);
            hand_->MoveTo({at.x + 30, at.y + 20});
            hand_->Settle();
            hand_->Button(3, true);
            hand_->Button(3, false);
            ASSERT_TRUE(WaitMore("close status gump", windows.Count("close status gump")))
                << "a townsperson's status bar did not close\n"
                << TraceText();
        }
    }
    // Of the pixels near `around` that differ between two frames, the nearest to it; (-1, -1)
    // when none does.
    // Only a pixel that is the same in `again`, a later look, counts: what stands still there,
    // not a figure's moving limbs or a passer-by.
    static Point NearestChange(const Frame& before, const Frame& now, const Frame& again,
                               Point around) {
        Point found{-1, -1};
        long best = -1;
        for (int y = around.y - 40; y < around.y + 20; ++y)
            for (int x = around.x - 30; x < around.x + 30; ++x) {
                const size_t at = size_t(y) * kWidth + x;
                if (now[at] == before[at] || now[at] != again[at]) continue;
                if (best < 0 || Distance2({x, y}, around) < best) {
                    best = Distance2({x, y}, around);
                    found = {x, y};
                }
            }
        return found;
    }
};

// The paperdoll's backpack opens with its items; the sword moves inside the pack, goes down on
// the ground beside the player, is taken up from there and worn by dropping it on the figure.
TEST_F(WorldWindows, BackpackFromThePaperdollThenTheSwordMovedDroppedAndWorn) {
    ASSERT_NO_FATAL_FAILURE(StartNewCharacter());
    const Point doll = OpenPaperdoll();
    ASSERT_GE(doll.x, 0);

    // A double click on the pack on the figure asks to use it (0x06); its window opens and
    // shows the starting kit.
    const size_t used = Windows().Count("send 06");
    ASSERT_TRUE(UseAt(Inside(doll, kDollPack.x, kDollPack.y), "open container gump"))
        << "leg backpack: a double click on the paperdoll's pack opened no window\n"
        << TraceText();
    EXPECT_GT(Windows().Count("send 06"), used);
    ASSERT_TRUE(Poll(10000, [&] { return !Windows().Last(kSwordItem).empty(); }))
        << "leg backpack: the pack shows no sword\n"
        << TraceText();
    const Point pack = WindowTrace::At(Windows().Last("open container gump"));
    const Point packSize = SizeOf(Windows().Last("open container gump"));

    // The sword moves inside the pack, to the free spot farthest from every item shown.
    {
        const Point sword = ItemPoint(kSwordItem);
        std::vector<Point> items;
        for (const std::string& line : Windows().Lines())
            if (line.rfind("item ", 0) == 0) items.push_back(WindowTrace::At(line));
        const Point best = FreeSpot(pack, packSize, items);
        const size_t drops = Windows().Count("send 08");
        const size_t shown = Windows().Count(kSwordItem);
        ASSERT_TRUE(Carry(sword, best)) << "leg move in the pack: the sword was not taken up\n"
                                        << TraceText();
        ASSERT_TRUE(WaitMore("send 08", drops)) << "leg move in the pack: no drop\n" << TraceText();
        ASSERT_TRUE(WaitMore(kSwordItem, shown))
            << "leg move in the pack: the server never put the sword back in the pack\n"
            << TraceText();
        const Point moved = ItemPoint(kSwordItem);
        EXPECT_FALSE(moved.x == sword.x && moved.y == sword.y)
            << "leg move in the pack: the sword stayed where it was";
    }

    // The sword goes down on the ground beside the player, on a tile no townsperson stands on
    // or beside by the client's record of their moves, and its picture shows there. One who
    // steps there just then takes the drop (a drop on a person gives it to them): the
    // townsperson refuses it and the sword comes back into the pack, and the player tries
    // again (bounded).
    const Tile here = Here();
    Tile spot{0, 0};
    Point ground{-1, -1}, onSword{-1, -1};
    Frame bare;
    for (int attempt = 0; attempt < 4; ++attempt) {
        ASSERT_TRUE(Poll(30000, [&] { return FreeTileBeside(spot); }))
            << "leg drop on the ground: townsfolk stand all round the player\n"
            << TraceText();
        ground = ScreenOf(spot, here);
        hand_->MoveTo(kPointerParked);
        hand_->Settle();
        bare = hand_->Shot();
        const size_t drops = Windows().Count("send 08");
        const size_t inPack = Windows().Count(kSwordItem);
        ASSERT_TRUE(Carry(ItemPoint(kSwordItem), ground))
            << "leg drop on the ground: the sword was not taken up\n"
            << TraceText();
        ASSERT_TRUE(WaitMore("send 08", drops)) << "leg drop on the ground: no drop\n"
                                                << TraceText();
        hand_->MoveTo(kPointerParked);
        // Of the pixels around the spot that the sword changed, the one nearest the tile's
        // middle, looked for while nobody stands by it; unless the sword came back.
        const auto back = [&] { return Windows().Count(kSwordItem) > inPack; };
        Frame earlier = hand_->Shot();
        Poll(30000, [&] {
            const Frame later = hand_->Shot();
            onSword = back() || TownspersonBeside(spot)
                          ? Point{-1, -1}
                          : NearestChange(bare, earlier, later, ground);
            earlier = later;
            return back() || onSword.x >= 0;
        });
        if (!back()) break;
        onSword = {-1, -1};
    }
    ASSERT_GE(onSword.x, 0) << "leg drop on the ground: nothing shows at the spot "
                            << SaveFrame(hand_->Shot(), "sword_dropped") << "\n"
                            << TraceText();
    // The pack closes with a right click (it covers the paperdoll's figure).
    hand_->MoveTo(Inside(pack, packSize.x / 2, 20));
    hand_->Settle();
    hand_->Button(3, true);
    hand_->Button(3, false);
    ASSERT_TRUE(WaitMore("close container gump", 0)) << "leg close the pack\n" << TraceText();
    hand_->MoveTo(kPointerParked);
    hand_->Settle();

    // Taken up from the ground and let go over the figure's chest: worn (0x13), the sword
    // shows in the figure's hand. On a busy machine the server's refusal of a lift can come
    // after the sword was let go over the figure: the sword is then back on the ground, and
    // the player takes it up again. A townsperson who steps onto the sword or in front of it
    // takes the press (its status bar comes out, and is closed again): the player waits until
    // nobody stands by it (bounded).
    const Frame unarmed = hand_->Shot();
    bool armed = false;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    for (int attempt = 0; attempt < 6 && !armed && std::chrono::steady_clock::now() < giveUp;
         ++attempt) {
        Poll(20000, [&] { return !TownspersonBeside(spot); });
        const size_t wears = Windows().Count("send 13");
        const size_t bars = Windows().Count("open status gump");
        const size_t barsClosed = Windows().Count("close status gump");
        if (!Carry(onSword, Inside(doll, kDollChest.x, kDollChest.y))) {
            ASSERT_NO_FATAL_FAILURE(CloseStatusBarsSince(bars, barsClosed));
            continue;
        }
        ASSERT_TRUE(WaitMore("send 13", wears)) << "leg wear: no wear request\n" << TraceText();
        hand_->MoveTo(kPointerParked);
        armed = Poll(5000, [&] {
            return DifferingIn(unarmed, hand_->Shot(), doll.x + kSwordLeft, doll.y + kSwordTop,
                               doll.x + kSwordRight, doll.y + kSwordBottom) > 100;
        });
    }
    EXPECT_TRUE(armed) << "leg wear: the paperdoll shows no sword in the hand\n" << TraceText();
    ASSERT_NO_FATAL_FAILURE(Stop());
}

// A newcomer's pack opened by its key shows every piece of the kit (coins, bread, the long
// sword, the bag and the spellbook, and the warrior's shield and cap), each apart from the
// others, and the book opens at the first double click on it. The frame is kept as
// starting_pack.png among the test's scratch files.
TEST_F(WorldWindows, TheStartingPackShowsEveryPieceOfTheKitApart) {
    ASSERT_NO_FATAL_FAILURE(StartNewCharacter());
    ASSERT_TRUE(Opens([&] { hand_->Tap(XK_F3); }, "open container gump"))
        << "leg pack: F3 opened nothing\n"
        << TraceText();
    for (const char* piece : {"item 0EED", "item 103B", kSwordItem, "item 0E76", kSpellbookItem,
                              "item 1B72", "item 1DB9"})
        ASSERT_TRUE(Poll(10000, [&] { return !Windows().Last(piece).empty(); }))
            << "leg pack: the pack shows no " << piece << "\n"
            << TraceText();
    hand_->MoveTo(kPointerParked);
    hand_->Settle();
    SaveFrame(hand_->Shot(), "starting_pack");
    const size_t bags = Windows().Count("open container gump");
    ASSERT_TRUE(UseAt(ItemPoint(kSpellbookItem), "open spellbook"))
        << "leg spellbook: a double click on it opened no book\n"
        << TraceText();
    EXPECT_EQ(Windows().Count("open container gump"), bags)
        << "the double click opened the bag\n"
        << TraceText();
    ASSERT_NO_FATAL_FAILURE(Stop());
}

// The spellbook in the pack opens with a double click; its first index line turns to the
// spell's page, whose icon pulled out of the book becomes a spell icon window. Then the radar
// opens by its key (F4).
TEST_F(WorldWindows, SpellbookIconPulledOutThenTheRadarByItsKey) {
    ASSERT_NO_FATAL_FAILURE(StartNewCharacter());
    // F3 opens the backpack.
    hand_->Tap(XK_F3);
    ASSERT_TRUE(Poll(10000, [&] { return !Windows().Last(kSpellbookItem).empty(); }))
        << "leg spellbook: the pack shows no spellbook\n"
        << TraceText();
    ASSERT_TRUE(UseAt(ItemPoint(kSpellbookItem), "open spellbook"))
        << "leg spellbook: a double click on it opened no book\n"
        << TraceText();
    hand_->MoveTo(kPointerParked);
    hand_->Settle();
    const Point book = WindowTrace::At(Windows().Last("open spellbook"));
    // The index spread lists the first circle on the left and the second on the right: a
    // click on the first line that names a spell turns to its page. (A book takes a press
    // held past the double-click time as a hold, not a click.)
    bool turned = false;
    for (const int x : {100, 260}) {
        turned = hand_->QuickClick(Inside(book, x, 52), 2000);
        if (turned) break;
    }
    ASSERT_TRUE(turned) << "leg spellbook: no index line turned to a spell's page\n" << TraceText();
    // A spell's page is on the left of its spread; its icon at the top of the page.
    const size_t icons = Windows().Count("open spell icon");
    hand_->MoveTo(Inside(book, 72, 50));
    hand_->Settle();
    hand_->Button(1, true);
    hand_->MoveTo(Inside(book, 60, 70));
    hand_->Settle();
    hand_->MoveTo({book.x - 40 > 20 ? book.x - 40 : 20, book.y + 120});
    hand_->Settle();
    hand_->Button(1, false);
    ASSERT_TRUE(WaitMore("open spell icon", icons))
        << "leg spellbook: pulling the icon out made no spell icon window\n"
        << TraceText();
    hand_->MoveTo(kPointerParked);
    hand_->Settle();

    const size_t radars = Windows().Count("open radar gump");
    hand_->Tap(XK_F4);
    ASSERT_TRUE(WaitMore("open radar gump", radars)) << "leg radar: F4 opened no radar\n"
                                                     << TraceText();
    ASSERT_NO_FATAL_FAILURE(Stop());
}

// A newcomer with the status window open at the top left takes the spellbook out of the pack:
// the book opens under the player, clear of the player, the status window and the pack. A
// spell cast from its index (a double click on the first line: Kindle) shuts the book. Shut, it
// shows its own picture (the golden one), clear of the player and of every window open, and
// the view's corner, the status window's title, is as it was before the book was opened:
// nothing is left there.
TEST_F(WorldWindows, ACastFromTheSpellbookLeavesNothingInTheCornerAndTheBookShutInSight) {
    ASSERT_NO_FATAL_FAILURE(StartNewCharacter());
    ASSERT_NO_FATAL_FAILURE(OpenStatusAndPack("status and pack"));
    ASSERT_TRUE(Poll(10000, [&] { return !Windows().Last(kSpellbookItem).empty(); }))
        << "leg spellbook: the pack shows no spellbook\n"
        << TraceText();
    const Rect status = WindowTrace::RectOf(Windows().Last("open status gump"));
    const Rect pack = WindowTrace::RectOf(Windows().Last("open container gump"));
    ASSERT_EQ(status.left, 0);
    ASSERT_EQ(status.top, 0);
    // The corner: the status window's title and the line under it (the figures below change
    // with the spell's mana).
    const Rect corner{0, 0, status.right, 64};
    hand_->MoveTo(kPointerParked);
    hand_->Settle();
    const Frame before = hand_->Shot();

    ASSERT_TRUE(UseAt(ItemPoint(kSpellbookItem), "open spellbook"))
        << "leg spellbook: a double click on it opened no book\n"
        << TraceText();
    // The window of a trace line covers neither the player (`figure`) nor the status window
    // nor the pack.
    const auto expectClear = [&](const std::string& line, const Rect& figure) {
        const Rect r = WindowTrace::RectOf(line);
        for (const auto& [what, other] :
             {std::pair{"the player", figure}, std::pair{"the status window", status},
              std::pair{"the pack", pack}})
            EXPECT_EQ(Overlap(r, other), 0) << line << " covers " << what;
    };
    const std::string bookLine = Windows().Last("open spellbook");
    const Rect book = WindowTrace::RectOf(bookLine);
    expectClear(bookLine, {kFigureLeft, kFigureTop, kFigureRight, kFigureItselfBottom});

    // The first index line names Kindle; a double click on it casts it. (On a busy machine
    // the two presses may come as one click, which turns to the spell's page; there the same
    // point lies on the spell's icon, and a double click casts it too.)
    const size_t cast = Windows().Count("send 12");
    bool shut = false;
    for (int attempt = 0; attempt < 3 && !shut; ++attempt) {
        DoubleClick({book.left + 100, book.top + 52});
        shut = WaitMore("minimise spellbook", 0, 4000);
    }
    ASSERT_TRUE(shut) << "leg cast: the book was not shut\n" << TraceText();
    EXPECT_GT(Windows().Count("send 12"), cast) << "leg cast: no spell was cast";

    const std::string shutLine = Windows().Last("minimise spellbook");
    const Rect closed = WindowTrace::RectOf(shutLine);
    expectClear(shutLine, {kFigureLeft, kFigureTop, kFigureRight, kFigureBottom});
    // The shut book's own picture, pixel for pixel, but where it lets the world show through.
    std::vector<u16> golden;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadFramePng(std::string(TestSourceDir()) + "/tests/golden/spellbook_closed.png",
                             golden, w, h));
    ASSERT_EQ(w, closed.right - closed.left);
    ASSERT_EQ(h, closed.bottom - closed.top);
    size_t own = 0;
    for (const u16 p : golden)
        own += p != kGoldenBackground;
    EXPECT_GT(own, golden.size() / 2);
    // The corner as before and the shut book as itself: a townsperson's words may float over
    // either for a moment, so the frames are looked at until both show (bounded).
    hand_->MoveTo(kPointerParked);
    size_t leftInCorner = 0, notAsItself = 0;
    Frame after;
    Poll(8000, [&] {
        after = hand_->Shot();
        leftInCorner =
            DifferingIn(before, after, corner.left, corner.top, corner.right, corner.bottom);
        const std::vector<u16> shown = Pixels555(after, closed);
        notAsItself = 0;
        for (size_t i = 0; i < golden.size(); ++i)
            notAsItself += golden[i] != kGoldenBackground && shown[i] != golden[i];
        return leftInCorner == 0 && notAsItself == 0;
    });
    EXPECT_EQ(leftInCorner, 0u) << "leg cast: something was left in the view's corner; "
                                << SaveFrame(after, "corner");
    EXPECT_EQ(notAsItself, 0u) << "leg cast: the shut book does not show as itself at " << shutLine
                               << "; " << SaveFrame(after, "shut_book");
    ASSERT_NO_FATAL_FAILURE(Stop());
}

// At the provisioner's a newcomer opens the backpack (F3) and the status window (F6): the
// status window at the top left, the backpack at the right, neither on the player's figure nor
// on the other. Asked to buy, she opens her shop with its bill beside it; a bag and a loaf
// bought, asked to sell, she opens her selling shop. Both times the shop and the bill stand
// clear of the player, of each other and of the backpack and the status window, which stay
// where they were: neither opens again or moves, and they show as before (a bought item may
// show up in the pack, a figure of the status change).
TEST_F(WorldWindows, ThePackAndTheStatusOpenClearOfThePlayerAndStayPutWhileTheShopOpens) {
    ASSERT_NO_FATAL_FAILURE(StartNewCharacter());
    const Tile start = Here();
    ASSERT_NO_FATAL_FAILURE(PathTo({start.x + 4, start.y - 4}, "toward the provisioner"));
    const auto opens = [&](const std::function<void()>& ask, const char* what) {
        return Opens(ask, what);
    };
    const auto say = [&](const char* words) {
        hand_->Type(words);
        hand_->Tap(XK_Return);
    };
    ASSERT_TRUE(opens([&] { hand_->Tap(XK_F3); }, "open container gump"))
        << "leg pack: F3 opened nothing\n"
        << TraceText();
    ASSERT_TRUE(opens([&] { hand_->Tap(XK_F6); }, "open status gump"))
        << "leg status: F6 opened nothing\n"
        << TraceText();
    const std::string packLine = Windows().Last("open container gump");
    const std::string statusLine = Windows().Last("open status gump");
    const Rect pack = WindowTrace::RectOf(packLine);
    const Rect status = WindowTrace::RectOf(statusLine);
    const Rect figure{kFigureLeft, kFigureTop, kFigureRight, kFigureBottom};
    EXPECT_EQ(Overlap(pack, figure), 0) << packLine << " covers the player";
    EXPECT_EQ(Overlap(status, figure), 0) << statusLine << " covers the player";
    EXPECT_EQ(Overlap(pack, status), 0) << packLine << " lies on " << statusLine;
    EXPECT_GE(pack.left, kFigureRight) << packLine << " is not at the right of the player";
    EXPECT_EQ(status.left, 0) << statusLine;
    EXPECT_EQ(status.top, 0) << statusLine;
    if (HasFailure()) ADD_FAILURE() << SaveFrame(hand_->Shot(), "pack_and_status");

    // The word opens the shop and its bill clear of the player, of each other and of the pack
    // and the status window; those neither open again, close nor move, and nearly all their
    // pixels are as before (a bought item may show up in the pack, a figure of the status
    // change).
    const size_t packOpenings = Windows().Count("open container gump");
    const size_t statusOpenings = Windows().Count("open status gump");
    const auto shopOpens = [&](const char* word) {
        hand_->MoveTo(kPointerParked);
        hand_->Settle();
        const Frame before = hand_->Shot();
        const size_t bills = Windows().Count("open bill gump");
        ASSERT_TRUE(opens([&] { say(word); }, "open shop gump") &&
                    WaitMore("open bill gump", bills))
            << "leg " << word << ": the word opened no shop\n"
            << TraceText();
        const std::string shopLine = Windows().Last("open shop gump");
        const std::string billLine = Windows().Last("open bill gump");
        const Rect shop = WindowTrace::RectOf(shopLine);
        const Rect bill = WindowTrace::RectOf(billLine);
        EXPECT_EQ(Overlap(shop, bill), 0)
            << "leg " << word << ": " << shopLine << " on " << billLine;
        for (const auto& [name, r] :
             {std::pair{"figure", figure}, std::pair{"pack", pack}, std::pair{"status", status}}) {
            EXPECT_EQ(Overlap(shop, r), 0)
                << "leg " << word << ": " << shopLine << " on the " << name;
            EXPECT_EQ(Overlap(bill, r), 0)
                << "leg " << word << ": " << billLine << " on the " << name;
        }
        EXPECT_EQ(Windows().Count("open container gump"), packOpenings) << TraceText();
        EXPECT_EQ(Windows().Count("open status gump"), statusOpenings) << TraceText();
        for (const char* moved : {"close container gump", "close status gump",
                                  "place container gump", "place status gump"})
            EXPECT_EQ(Windows().Count(moved), 0u) << "leg " << word << ": " << moved;
        hand_->MoveTo(kPointerParked);
        hand_->Settle();
        const Frame after = hand_->Shot();
        for (const auto& [name, r] : {std::pair{"pack", pack}, std::pair{"status", status}}) {
            size_t inSight = 0, changed = 0;
            for (int y = std::max(r.top, 0); y < std::min(r.bottom, kHeight); ++y)
                for (int x = std::max(r.left, 0); x < std::min(r.right, kWidth); ++x) {
                    if (shop.Contains({x, y}) || bill.Contains({x, y})) continue;
                    const size_t at = size_t(y) * kWidth + x;
                    ++inSight;
                    changed += before[at] != after[at];
                }
            EXPECT_LT(changed * 4, inSight)
                << "leg " << word << ": of the " << name << " window's " << inSight
                << " pixels in sight, " << changed << " changed";
        }
        if (HasFailure()) ADD_FAILURE() << SaveFrame(after, std::string("shop_") + word);
    };

    ASSERT_NO_FATAL_FAILURE(shopOpens("buy"));
    // A bag and a loaf bought (a double click on each line, the bill signed) put gold in the
    // provisioner's purse; asked to sell then, she offers for the loaf (not for the starting
    // kit's, which is worth nothing to her).
    ASSERT_NO_FATAL_FAILURE(BuyLines({80, 140}, "buy"));
    ASSERT_NO_FATAL_FAILURE(shopOpens("sell"));
    ASSERT_NO_FATAL_FAILURE(Stop());
}

// A few steps toward the provisioner (north-east of the start) and a word of trade: her
// shop opens with its bill. A double click on the first line of goods puts one on the bill;
// Accept signs it, and once the signature is written out the order goes (0x3B) and the shop
// closes with the sale. Then the way-stone of the square: a double click asks the way as a
// menu of texts; Continue without a choice is refused with a notice and the menu stays, a way
// chosen and Continue answer it (0x7D).
TEST_F(WorldWindows, BuyFromTheProvisionerThenAnswerTheWayStonesMenu) {
    ASSERT_NO_FATAL_FAILURE(StartNewCharacter());
    const Tile start = Here();
    ASSERT_NO_FATAL_FAILURE(PathTo({start.x + 4, start.y - 4}, "toward the provisioner"));
    hand_->Type("buy");
    hand_->Tap(XK_Return);
    ASSERT_TRUE(WaitMore("open shop gump", 0) && WaitMore("open bill gump", 0))
        << "leg shop: a word of trade opened no shop\n"
        << TraceText();
    ASSERT_NO_FATAL_FAILURE(BuyLines({80}, "shop"));

    // The way-stone stands at 388 569; a use reaches two tiles.
    const Tile stone{388, 569};
    ASSERT_NO_FATAL_FAILURE(PathTo({stone.x, stone.y + 2}, "to the way-stone"));
    const Point s = ScreenOf(stone, Here());
    ASSERT_TRUE(UseAt({s.x, s.y - 10}, "open string picker gump"))
        << "leg menu: a double click on the way-stone asked nothing\n"
        << TraceText();
    const Point menu = WindowTrace::At(Windows().Last("open string picker gump"));
    const Point menuSize = SizeOf(Windows().Last("open string picker gump"));
    // A title and three ways, a line each: the lines' height from the window's.
    const int line = (menuSize.y - 124) / 4;
    const Point continueButton = Inside(menu, 195, menuSize.y - 33);
    const size_t answers = Windows().Count("send 7D");
    // Continue without a choice: a notice says a way must be chosen (Enter takes it away).
    const size_t notices = Windows().Count("open waiting gump");
    hand_->Click(continueButton);
    ASSERT_TRUE(WaitMore("open waiting gump", notices))
        << "leg menu: Continue without a choice brought no notice\n"
        << TraceText();
    hand_->Tap(XK_Return);
    ASSERT_TRUE(WaitMore("close waiting gump", 0)) << "leg menu: Enter left the notice\n"
                                                   << TraceText();
    EXPECT_EQ(Windows().Count("send 7D"), answers) << "leg menu: Continue without a choice";
    hand_->Click(Inside(menu, 28, line + 36 + 8));
    hand_->Click(continueButton);
    ASSERT_TRUE(WaitMore("send 7D", answers)) << "leg menu: the chosen way was not answered\n"
                                              << TraceText();
    EXPECT_TRUE(WaitMore("close string picker gump", 0)) << TraceText();
    ASSERT_NO_FATAL_FAILURE(Stop());
}

// Into the inn (the south-west house: its door in the middle of the south wall) and up to
// the table in its north-west corner, where the town chronicle lies on the journal: with the
// status window and the pack open in the lower corners, a double click opens the book at its
// title, under the player's head and body, and a click on its forward corner turns to the first
// pages, which the client asks of the server (0x66).
TEST_F(WorldWindows, ReadTheChronicleInTheInn) {
    ASSERT_NO_FATAL_FAILURE(StartNewCharacter());
    const Tile table{372, 583};
    // Across the square in two walks (a path is asked for a place on the screen).
    ASSERT_NO_FATAL_FAILURE(PathTo({384, 580}, "across the square"));
    ASSERT_NO_FATAL_FAILURE(PathTo({380, 584}, "to the inn"));
    ASSERT_NO_FATAL_FAILURE(ToTheInnDoor());
    // North (Page Up) through the doorway (opening the door) to two tiles from the table; a
    // press may only turn.
    ASSERT_NO_FATAL_FAILURE(
        ThroughTheDoor(kInnDoor, XK_Prior, {kInnDoor.x, table.y + 2}, "into the inn"));

    // The status window and the pack open by their keys, in the corners they take, and the
    // status window is drawn down into the lower left corner: with both lower corners taken, the
    // book's only places under the player's head and body lie over a window. On a busy machine
    // the client may take the button's release before the pointer's last move (the window stops
    // short): the rest is drawn again.
    ASSERT_NO_FATAL_FAILURE(OpenStatusAndPack("book"));
    const auto statusAt = [&] {
        const std::string placed = Windows().Last("place status gump");
        return WindowTrace::At(placed.empty() ? Windows().Last("open status gump") : placed);
    };
    // Windows stand above the typing line, which keeps the lowest 20 rows.
    const int lowerLeft = kHeight - 20 - SizeOf(Windows().Last("open status gump")).y;
    for (int attempt = 0; attempt < 4 && statusAt().y != lowerLeft; ++attempt)
        hand_->DragDown(Inside(statusAt(), 60, 20), lowerLeft - statusAt().y);
    ASSERT_EQ(statusAt().y, lowerLeft) << "leg book: the status window was not drawn down\n"
                                       << TraceText();
    const Point pack = WindowTrace::At(Windows().Last("open container gump"));
    // The chronicle lies on the table, seven steps of height up (four pixels each): its
    // picture a little above the tile's middle.
    const Point t = ScreenOf(table, Here());
    const bool opened = UseAt({t.x, t.y - 16}, "open book");
    hand_->MoveTo(kPointerParked);
    hand_->Settle();
    ASSERT_TRUE(opened) << "leg book: a double click on the table's book opened none\n"
                        << TraceText();
    const Point book = WindowTrace::At(Windows().Last("open book"));
    const Point bookSize = SizeOf(Windows().Last("open book"));
    // The player's figure stands in the view's middle, columns 290 to 350 and rows 150 to
    // 250. The book is too big to stand clear of it: it hides no more than the feet (the lowest
    // 22 rows), leaving the head and body in sight, over the status window rather than the head;
    // and of those places it takes the one hiding the least of the windows, which leaves the
    // pack whole.
    constexpr int kFigureLeft = 290, kFigureRight = 350, kFigureBottom = 250;
    const bool beside = book.x + bookSize.x <= kFigureLeft || book.x >= kFigureRight;
    EXPECT_TRUE(beside || book.y >= kFigureBottom - 22)
        << "leg book: the book at " << book.x << "," << book.y << " (" << bookSize.x << " x "
        << bookSize.y << ") hides the player's head and body\n"
        << TraceText();
    EXPECT_LE(book.x + bookSize.x, pack.x)
        << "leg book: the book at " << book.x << "," << book.y << " covers the pack\n"
        << TraceText();
    const size_t asked = Windows().Count("send 66");
    ASSERT_TRUE(hand_->QuickClick(Inside(book, bookSize.x - 6, 6), 500))
        << "leg book: its forward corner turned no page\n"
        << TraceText();
    EXPECT_TRUE(WaitMore("send 66", asked)) << "leg book: the pages were not asked for\n"
                                            << TraceText();
    ASSERT_NO_FATAL_FAILURE(Stop());
}

// The chest at the square's east side holds the deed to a cottage: a double click on the deed
// asks where the cottage shall stand, and the whole cottage follows the pointer over the world
// until the click answers the server (0x6C).
TEST_F(WorldWindows, TheHouseDeedShowsTheCottageUnderThePointer) {
    ASSERT_NO_FATAL_FAILURE(StartNewCharacter());
    const Tile chest{396, 572};
    ASSERT_NO_FATAL_FAILURE(PathTo({chest.x - 1, chest.y + 1}, "to the deed's chest"));
    const Point c = ScreenOf(chest, Here());
    ASSERT_TRUE(UseAt({c.x, c.y - 6}, "open container gump"))
        << "leg chest: a double click on the chest opened nothing\n"
        << TraceText();
    ASSERT_TRUE(WaitMore(kDeedItem, 0)) << "leg chest: no deed in the chest\n" << TraceText();
    const Point deed = ItemPoint(kDeedItem);
    // Where the pointer will rest: grass south-west of the player, away from every window.
    const Point over{150, 380};
    hand_->MoveTo(over);
    hand_->Settle();
    const Frame before = hand_->Shot();
    // The cottage drawn around the pointer changes a wide stretch of the view there. The
    // server ignores a use that follows the chest's too closely: the player tries again.
    const auto cottageShown = [&](int ms) {
        return Poll(ms, [&] {
            return DifferingIn(before, hand_->Shot(), over.x - 100, over.y - 160, over.x + 100,
                               over.y + 40) > 4000;
        });
    };
    bool shown = false;
    for (int attempt = 0; attempt < 4 && !shown; ++attempt) {
        DoubleClick(deed);
        hand_->MoveTo({over.x + 20, over.y});
        hand_->Settle();
        hand_->MoveTo(over);
        hand_->Settle();
        shown = cottageShown(2500);
    }
    ASSERT_TRUE(shown) << "leg deed: no cottage under the pointer; "
                       << SaveFrame(hand_->Shot(), "deed") << "\n"
                       << TraceText();
    SaveFrame(hand_->Shot(), "deed_shown");
    // Press and release at once: a press the world view still holds when the double-click
    // time has passed takes up what lies there instead of clicking, and on a busy machine the
    // hand's look for the press could keep it that long.
    const size_t answers = Windows().Count("send 6C");
    hand_->QuickClick(over);
    EXPECT_TRUE(WaitMore("send 6C", answers)) << "leg deed: the click answered nothing\n"
                                              << TraceText();
    ASSERT_NO_FATAL_FAILURE(Stop());
}

// The board outside the inn's door, three tiles east of it, reached from the south-east: a
// double click opens it and the client asks for each message's summary (0x71); a click on the first
// thread's marker shows its replies under it; a double click on a line asks for the message,
// which opens as a scroll in the corner; its handle and a pull downwards make it taller.
TEST_F(WorldWindows, ReadTheInnsBoardAndMakeAMessageTaller) {
    ASSERT_NO_FATAL_FAILURE(StartNewCharacter());
    ASSERT_NO_FATAL_FAILURE(PathTo({384, 580}, "across the square"));
    ASSERT_NO_FATAL_FAILURE(PathTo({379, 589}, "to the inn's board"));
    const Tile boardTile{377, 588};
    ASSERT_LE(TileDistance(Here(), boardTile), 2) << "leg board: out of reach of the board";
    const Point b = ScreenOf(boardTile, Here());
    const size_t asked = Windows().Count("send 71");
    bool opened = false;
    // The board stands on its tile: its picture rises above the tile's middle. A townsperson
    // who walks in front of it takes the click (the paperdoll opens) until they step on: the
    // player tries the board's other parts, and again a few times.
    const Point parts[] = {{0, 20}, {0, 35}, {0, 10}, {-12, 26}, {12, 26}};
    for (int round = 0; round < 3 && !opened; ++round) {
        for (const Point& part : parts) {
            opened = UseAt({b.x + part.x, b.y - part.y}, "open bulletinboard gump");
            if (opened) break;
        }
    }
    hand_->MoveTo(kPointerParked);
    hand_->Settle();
    ASSERT_TRUE(opened) << "leg board: a double click on the inn's board opened nothing\n"
                        << TraceText();
    // One summary asked for each of the board's eleven messages.
    ASSERT_TRUE(Poll(10000, [&] { return Windows().Count("send 71") >= asked + 11; }))
        << "leg board: the summaries were not asked for\n"
        << TraceText();
    hand_->Settle();
    const Point board = WindowTrace::At(Windows().Last("open bulletinboard gump"));
    constexpr int kListLeft = 109, kListTop = 159, kListRight = 354, kListBottom = 324;
    const Frame listed = hand_->Shot();
    // The first thread has replies: a click on its marker lists them under it, and the lines
    // below move down.
    ASSERT_TRUE(hand_->QuickClick(Inside(board, kListLeft + 7, kListTop + 8), 200))
        << "leg board: the first thread's marker showed no replies\n"
        << SaveFrame(hand_->Shot(), "board_marker") << "\n"
        << TraceText();
    const Frame openedThread = hand_->Shot();
    EXPECT_GT(DifferingIn(listed, openedThread, board.x + kListLeft + 20, board.y + kListTop + 18,
                          board.x + kListRight, board.y + kListBottom),
              1000u)
        << SaveFrame(openedThread, "board_thread");

    // The first reply, now under its thread, is read with a double click.
    const size_t requests = Windows().Count("send 71");
    const size_t messages = Windows().Count("open bbmsg gump");
    bool read = false;
    for (int attempt = 0; attempt < 4 && !read; ++attempt) {
        DoubleClick(Inside(board, kListLeft + 120, kListTop + 18 + 8));
        read = WaitMore("open bbmsg gump", messages, 2000);
    }
    hand_->MoveTo(kPointerParked);
    hand_->Settle();
    ASSERT_TRUE(read) << "leg board: a double click on a reply opened no message\n" << TraceText();
    EXPECT_GT(Windows().Count("send 71"), requests);
    const std::string line = Windows().Last("open bbmsg gump");
    const Point message = WindowTrace::At(line);
    const Point size = SizeOf(line);
    EXPECT_EQ(size.y, 300) << line;

    // The handle at the scroll's foot puts up the band; the pointer pulls it 100 pixels lower
    // and a click lets it go: the scroll now reaches there.
    const Frame before = hand_->Shot();
    const Point handle = Inside(message, 139 + 10, size.y - 10 - 3 + 5);
    ASSERT_TRUE(hand_->Click(handle)) << "leg board: the handle put up nothing\n" << TraceText();
    ASSERT_TRUE(WaitMore("open resize gump", 0, 3000)) << TraceText();
    const Point pulled{handle.x, message.y + size.y + 100};
    hand_->MoveTo({handle.x, handle.y + 50});
    hand_->Settle();
    hand_->MoveTo(pulled);
    hand_->Settle();
    hand_->Click(pulled);
    ASSERT_TRUE(WaitMore("close resize gump", 0, 3000)) << TraceText();
    hand_->MoveTo(kPointerParked);
    hand_->Settle();
    const Frame taller = hand_->Shot();
    EXPECT_GT(DifferingIn(before, taller, message.x + 30, message.y + size.y + 10, message.x + 240,
                          message.y + size.y + 90),
              3000u)
        << "leg board: the message did not grow\n"
        << SaveFrame(taller, "board_message_taller") << "\n"
        << TraceText();
    ASSERT_NO_FATAL_FAILURE(Stop());
}

}  // namespace
