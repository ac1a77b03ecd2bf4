// The spellbook and its spell icons: pages counted from the book's entries (entries that are
// no spell left out), the corners, tabs and index lines that turn and jump, casting from an
// index line or an icon with its bookmark and the circle the next book opens at, and icons
// pulled out of a page, one window a spell, which cast only on a double click.
#include "client/gumps/ingame/player/spellbook_gump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/app/hooks/shell_object_windows.h"
#include "client/data/skills/spell_tables.h"
#include "client/data/text/fonts.h"
#include "client/gumps/ingame/player/spell_icon_gump.h"
#include "tests/client/gumps/ingame/reading/book_windows_fixture.h"
#include "tests/tools/content_builder/built_font_and_gump_files.h"

namespace {

constexpr u32 kSpellbook = 0x40000200;
constexpr int kBookGraphic = 3834;
constexpr u16 kPageColour = 0x1111, kForwardColour = 0x2236, kBackColour = 0x2235;
constexpr int kIconSize = 40;

u16 IconColour(int spell) {
    return static_cast<u16>(0x4000 + spell);
}

class SpellbookGumpTest : public BookWindowsTest {
protected:
    SpellbookGumpTest() : previousObjects_(SetObjectWindowHooks(&objects)) {
        SetStatic(kBookGraphic, kClientTileContainer);
        LoadTiles();
        art.Solid(2220, 380, 210, kPageColour);
        art.Solid(2234, 40, 30, 0x2234);
        art.Solid(2235, 16, 16, kBackColour);
        art.Solid(2236, 16, 16, kForwardColour);
        for (int i = 0; i < 8; ++i)
            art.Solid(u32(2225 + i), 20, 14, u16(0x2225 + i));
        for (u32 id = 2221; id <= 2224; ++id)
            art.Solid(id, 8, 8, u16(id));
        art.Solid(2101, 10, 2, 0x2101);
        for (int s = 0; s < kSpellCount; ++s)
            art.Solid(u32(2240 + s), kIconSize, kIconSize, IconColour(s));
        LastUsedSpell() = -1;
    }
    ~SpellbookGumpTest() override {
        TheGumpDesktop().DeleteAllGumps();
        SetObjectWindowHooks(previousObjects_);
        LastUsedSpell() = -1;
    }

    // A spellbook at the player's feet holding entries of these amounts (spell numbers).
    void BookHolding(const std::vector<u16>& amounts) {
        TheClientWorld().UpdateObject(kSpellbook, kBookGraphic, 0, 1, 10, 10, 0, 0, 0, 0);
        u32 serial = 0x40000300;
        for (u16 amount : amounts)
            TheClientWorld().AddContainedObject(serial++, 0x1F2D, 0, amount, 0, 0, kSpellbook, 0);
    }
    // 0x24 with the spellbook's gump number.
    CSpellbookGump* ServerOpensSpellbook() {
        Bytes body;
        PutLong(body, kSpellbook);
        PutShort(body, 0xFFFF);
        net.ServerSends(ServerPacket(0x24, body, false));
        return FindSpellbookGump(kSpellbook);
    }
    static int LineHeight() {
        int w = 0, h = 0, b = 0;
        GetFontTable().MeasureText(9, "Aq", w, h, b);
        return h;
    }
    // A point on index line `line` of the left or right page.
    static std::pair<int, int> IndexLine(int line, bool left) {
        return {left ? 70 : 230, 48 + line * LineHeight() + 1};
    }
    // The text command 0x12 of a type and text.
    static Bytes TextCommand(u8 type, const std::string& text) {
        Bytes p{0x12, 0, u8(text.size() + 5), type};
        p.insert(p.end(), text.begin(), text.end());
        p.push_back(0);
        return p;
    }
    static u16 Pixel(CGump* g, int px, int py) { return g->Frame(0)->At(px, py); }
    int Count(GumpKind kind) const {
        int n = 0;
        for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
            n += g->IsKind(kind) ? 1 : 0;
        return n;
    }

    ShellObjectWindows objects;

private:
    ObjectWindowHooks* previousObjects_;
};

TEST_F(SpellbookGumpTest, AnEmptyBookHasEightIndexPagesWithNoLines) {
    BookHolding({});
    CSpellbookGump* b = ServerOpensSpellbook();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->PageCount(), 8);
    // Centred on the screen, the picture 20 rows taller than the art.
    EXPECT_EQ(b->x, (640 - 380) / 2);
    EXPECT_EQ(b->height, 230);
    const int spreads[] = {1, 3, 5, 7};
    for (int left : spreads) {
        SCOPED_TRACE(left);
        EXPECT_EQ(b->CurrentPage(), left);
        EXPECT_EQ(Pixel(b, 322, 9) == kForwardColour, left < 7);
        EXPECT_EQ(Pixel(b, 51, 9) == kBackColour, left > 1);
        for (int line = 0; line < 3; ++line) {
            const auto [px, py] = IndexLine(line, true);
            EXPECT_EQ(b->IndexLineAt(px, py), -1);
        }
        b->NextPage();
    }
    EXPECT_EQ(b->CurrentPage(), 7);
}

TEST_F(SpellbookGumpTest, EntriesThatAreNoSpellsAreLeftOutAndTheLastSpreadShowsOneSpell) {
    // Amounts 0, 65 and 300 name no spell.
    BookHolding({0, 3, 65, 12, 300, 20});
    CSpellbookGump* b = ServerOpensSpellbook();
    ASSERT_EQ(b->SpellCount(), 3);
    EXPECT_EQ(b->PageCount(), 11);
    EXPECT_EQ(b->SpellAt(0), 2);
    EXPECT_EQ(b->SpellAt(1), 11);
    EXPECT_EQ(b->SpellAt(2), 19);
    EXPECT_EQ(b->SpellAt(3), -1);
    EXPECT_EQ(b->SpellAt(-1), -1);
    // Spread (9, 10): the first two spells' icons; spread (11, none): the third alone.
    for (int i = 0; i < 4; ++i)
        b->NextPage();
    ASSERT_EQ(b->CurrentPage(), 9);
    EXPECT_EQ(Pixel(b, 63, 41), IconColour(2));
    EXPECT_EQ(Pixel(b, 226, 41), IconColour(11));
    b->NextPage();
    ASSERT_EQ(b->CurrentPage(), 11);
    EXPECT_EQ(Pixel(b, 63, 41), IconColour(19));
    EXPECT_EQ(Pixel(b, 226, 41), kPageColour);
    EXPECT_NE(Pixel(b, 322, 9), kForwardColour);
    b->NextPage();
    EXPECT_EQ(b->CurrentPage(), 11);
}

TEST_F(SpellbookGumpTest, TabsOpenTheSpreadOfTheirCircleAndIndexLinesTheSpellsPage) {
    BookHolding({1, 2, 9, 33});
    CSpellbookGump* b = ServerOpensSpellbook();
    hooks.calls.clear();
    struct {
        int tabX;
        int spread;
    } const tabs[] = {{58, 1}, {93, 1}, {164, 3}, {227, 5}, {332, 7}};
    for (const auto& t : tabs) {
        b->OnClick(t.tabX + 2, 176);
        EXPECT_EQ(b->CurrentPage(), t.spread) << t.tabX;
    }
    EXPECT_EQ(Sounds(CBookGump::kPageSound), 0);
    b->OnClick(58 + 2, 176);
    // Index lines: the second line of circle 1 is the book's second entry (page 10); the
    // first of circle 2 (right page) the third entry (page 11).
    auto [px, py] = IndexLine(1, true);
    EXPECT_EQ(b->IndexLineAt(px, py), 1);
    ClickAt(b, px, py);
    EXPECT_EQ(b->CurrentPage(), 9);
    b->OnClick(60, 176);
    std::tie(px, py) = IndexLine(0, false);
    EXPECT_EQ(b->IndexLineAt(px, py), 2);
    std::tie(px, py) = IndexLine(1, false);
    EXPECT_EQ(b->IndexLineAt(px, py), -1);   // circle 2 has one spell
    EXPECT_EQ(b->IndexLineAt(200, 50), -1);  // between the pages
    ClickAt(b, 230, 48 + 1);
    EXPECT_EQ(b->CurrentPage(), 11);
    // Back to the first spread by a double click on the back corner.
    DoubleClickAt(b, 52, 10);
    EXPECT_EQ(b->CurrentPage(), 1);
    EXPECT_TRUE(net.ClientSent().empty());
}

TEST_F(SpellbookGumpTest, CastingFromAnIndexLineSendsOnceMinimisesAndBookmarksTheSpell) {
    BookHolding({1, 2, 9, 33});
    CSpellbookGump* b = ServerOpensSpellbook();
    net.ClientSent();
    const auto [px, py] = IndexLine(0, false);  // circle 2's one spell: number 9
    DoubleClickAt(b, px, py);
    EXPECT_EQ(net.ClientSent(), TextCommand(0x27, "9 " + std::to_string(kSpellbook)));
    EXPECT_TRUE(b->minimised);
    EXPECT_EQ(LastUsedSpell(), 8);
    // The bookmark hangs by that line on the right page.
    EXPECT_EQ(Pixel(b, 204, 4), u16(2222));
    // A double click on the minimised book only restores it.
    b->OnDoubleClick(5, 5);
    EXPECT_FALSE(b->minimised);
    EXPECT_TRUE(net.ClientSent().empty());
    // A book holding the last spell cast opens at its circle's spread (number 33: circle 5).
    TheGumpDesktop().Close(b);
    LastUsedSpell() = 32;
    b = ServerOpensSpellbook();
    EXPECT_EQ(b->CurrentPage(), 5);
    TheGumpDesktop().Close(b);
    LastUsedSpell() = 40;  // not in the book: the first spread
    b = ServerOpensSpellbook();
    EXPECT_EQ(b->CurrentPage(), 1);
}

TEST_F(SpellbookGumpTest, CastingFromASpellPagesIconNamesTheSpellOfThatPage) {
    BookHolding({1, 2, 9});
    CSpellbookGump* b = ServerOpensSpellbook();
    for (int i = 0; i < 4; ++i)
        b->NextPage();
    net.ClientSent();
    DoubleClickAt(b, 226 + 5, 45);  // the right page's icon: spell number 2
    EXPECT_EQ(net.ClientSent(), TextCommand(0x27, "2 " + std::to_string(kSpellbook)));
    EXPECT_EQ(LastUsedSpell(), 1);
}

TEST_F(SpellbookGumpTest, PullingAnIconOutMakesOneWindowPerSpellWhichCastsOnlyOnADoubleClick) {
    BookHolding({5});
    CSpellbookGump* b = ServerOpensSpellbook();
    for (int i = 0; i < 4; ++i)
        b->NextPage();
    ASSERT_EQ(b->CurrentPage(), 9);
    for (int round = 0; round < 2; ++round) {
        b->OnLeftDown(70, 50);
        b->OnDrag(72, 52);  // within the slop: nothing yet
        EXPECT_EQ(Count(GumpKind::kSpellIcon), round);
        b->OnDrag(80, 60);
        b->OnLeftUp(80, 60);
        EXPECT_EQ(Count(GumpKind::kSpellIcon), 1);
    }
    CSpellIconGump* icon = FindSpellIcon(4);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->SpellIndex(), 4);
    EXPECT_EQ(icon->x, b->x + 80 - 20);
    EXPECT_EQ(icon->width, kIconSize);
    net.ClientSent();
    ClickAt(icon, 5, 5);
    EXPECT_TRUE(net.ClientSent().empty());
    DoubleClickAt(icon, 5, 5);
    EXPECT_EQ(net.ClientSent(), TextCommand(0x56, "5"));
    // Pressing an empty spot of the page moves the book instead.
    const int bx = b->x;
    b->OnLeftDown(150, 150);
    b->OnDrag(160, 150);
    b->OnLeftUp(160, 150);
    EXPECT_EQ(b->x, bx + 10);
    EXPECT_EQ(Count(GumpKind::kSpellIcon), 1);
    icon->OnRightUp(1, 1);
    EXPECT_EQ(FindSpellIcon(4), nullptr);
}

TEST_F(SpellbookGumpTest, ANewEntryRedrawsTheOpenBookAndTheOpenPacketRaisesNoSecondWindow) {
    BookHolding({1});
    CSpellbookGump* b = ServerOpensSpellbook();
    EXPECT_EQ(b->PageCount(), 9);
    TheClientWorld().AddContainedObject(0x40000400, 0x1F2D, 0, 17, 0, 0, kSpellbook, 0);
    EXPECT_TRUE(objects.RefreshContainerWindow(kSpellbook));
    EXPECT_EQ(b->PageCount(), 10);
    EXPECT_EQ(ServerOpensSpellbook(), b);
    EXPECT_EQ(Count(GumpKind::kSpellbook), 1);
}

// Every spell's name, in the game's own index font, fits the index line of the narrower page:
// the index shows it whole, never cut with "...".
TEST(SpellNames, EverySpellsNameFitsItsIndexLine) {
    CFontTable fonts;
    const std::vector<u8>& bytes = BuiltFontAndGumpFiles().at("fonts.mul");
    ASSERT_TRUE(fonts.LoadBytes(bytes.data(), bytes.size()));
    for (int spell = 0; spell < kSpellCount; ++spell) {
        const std::string name = SpellName(spell);
        int w = 0, h = 0, baseline = 0;
        ASSERT_TRUE(fonts.MeasureText(CSpellbookGump::kIndexLineFont, name, w, h, baseline));
        EXPECT_FALSE(name.empty()) << spell;
        EXPECT_LE(w, CSpellbookGump::kIndexLineWidth) << "\"" << name << "\"";
    }
}

}  // namespace
