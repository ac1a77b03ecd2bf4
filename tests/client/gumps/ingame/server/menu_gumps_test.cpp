// The server's questions, fed by its packets over the link: a menu whose first entry has a
// picture becomes the picture strip, any other the text list with radios; the strip scrolls a
// picture at a time within its ends and answers the entry double-clicked (0 when closed without
// one); the text list cannot clear a choice, refuses to go on without one and answers the
// entry's value; a text query answers OK or Cancel with its field's text or number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/gumps/framework/controls/input_control_gump.h"
#include "client/gumps/framework/controls/toggle_control_gump.h"
#include "client/gumps/framework/desktop/window_places.h"
#include "client/gumps/ingame/server/obj_picker_gump.h"
#include "client/gumps/ingame/server/string_picker_gump.h"
#include "client/gumps/ingame/server/string_query_gump.h"
#include "tests/client/gumps/ingame/world/shop_windows_fixture.h"

namespace {

using namespace fixture_items;

constexpr u32 kAsker = 0x40000400;
constexpr int kNarrow = 0x0060;  // static art 8 x 8

class MenuGumpsTest : public ShopWindowsTest {
protected:
    MenuGumpsTest() {
        // The fixture's static art and a picture narrower than 10 pixels.
        std::vector<IndexedRecord> records(0x4000 + 0x2100);
        auto put = [&records](int graphic, int w, int h, u16 colour) {
            std::vector<u16> pixels(static_cast<size_t>(w) * h, colour);
            records[static_cast<size_t>(0x4000 + graphic)] =
                IndexedRecord{true, EncodeStaticArt(pixels.data(), w, h), 0};
        };
        for (const Art& a : kArts)
            put(a.graphic, a.width, a.height, a.colour);
        put(kNarrow, 8, 8, 0x0842);
        InstallArt(records);
        art.Solid(CObjPickerGump::kArt, 300, 130, 0x2320);
        for (u32 id = 5100; id <= 5118; ++id)
            art.Solid(id, 20, 20, static_cast<u16>(0x1000 + id));
        for (u32 id : {5002u, 5003u, 5200u, 5201u, 5042u, 5043u})
            art.Solid(id, 60, 20, static_cast<u16>(0x1000 + id));
        art.Solid(CStringQueryGump::kArt, 400, 230, 0x1140);
        art.Solid(CStringQueryGump::kFieldArt, 200, 20, 0x1141);
        for (u32 id = 1144; id <= 1149; ++id)
            art.Solid(id, 50, 20, static_cast<u16>(0x1000 + id));
    }
    struct Entry {
        u16 graphic, hue;
        std::string text;
    };
    void Menu(u16 id, const std::string& title, const std::vector<Entry>& entries) {
        Packet p = Var(0x7C);
        p.L(kAsker).W(id).B(u8(title.size())).Text(title).B(u8(entries.size()));
        for (const Entry& e : entries)
            p.W(e.graphic).W(e.hue).B(u8(e.text.size())).Text(e.text);
        Send(p.Variable());
    }
    void Query(u16 id, u8 cancel, u8 style, u32 maximum) {
        Packet p = Var(0xAB);
        p.L(kAsker).W(id).W(5).Text("Name?").B(cancel).B(style).L(maximum).W(4).Text("desc");
        Send(p.Variable());
    }
    template <class T>
    static T* Front() {
        CGump* g = TheGumpDesktop().head;
        return g != nullptr ? g->As<T>() : nullptr;
    }
    static Bytes Choice(u16 menu, u16 entry, u16 value, u16 hue) {
        return {0x7D, 0x40, 0x00, 0x04, 0x00, u8(menu >> 8), u8(menu), u8(entry >> 8), u8(entry),
                u8(value >> 8), u8(value), u8(hue >> 8), u8(hue)};
    }
    static Bytes Reply(u16 id, u8 button, const std::string& text) {
        Bytes b = {0xAC, 0x00, u8(13 + text.size()), 0x40, 0x00, 0x04, 0x00, u8(id >> 8), u8(id),
                   button, 0x00, u8(text.size() + 1)};
        b.insert(b.end(), text.begin(), text.end());
        b.push_back(0);
        return b;
    }
};

// The first entry decides: a picture there makes the strip, none the text list, whatever the
// later entries hold. The text list stands across the middle of the screen, under the player.
TEST_F(MenuGumpsTest, TheFirstEntryChoosesTheWindow) {
    Menu(3, "Pick", {{kGem, 0, "gem"}, {0, 0, "none"}});
    EXPECT_NE(Front<CObjPickerGump>(), nullptr);
    EXPECT_EQ(TheGumpDesktop().modalGump, nullptr);
    TheGumpDesktop().Close(TheGumpDesktop().head);
    Menu(4, "Pick", {{0, 0, "first"}, {kGem, 0, "gem"}});
    CStringPickerGump* list = Front<CStringPickerGump>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(TheGumpDesktop().modalGump, list);
    EXPECT_EQ(list->width, 400);
    EXPECT_EQ(list->x, (640 - 400) / 2);
    EXPECT_EQ(list->y, kPlayerFigureArea.bottom);
}

// Scrolling moves one picture, eases into its end and stops at both ends; a picture narrower
// than 10 pixels has speed 0 and its right scroll ends without advancing.
TEST_F(MenuGumpsTest, TheStripScrollsAPictureAtATimeWithinItsEnds) {
    Menu(3, "Pick", {{kGem, 0, "gem"}, {kArrows, 0, "arrows"}, {kCoins, 0, "coins"}});
    CObjPickerGump* p = Front<CObjPickerGump>();
    ASSERT_NE(p, nullptr);
    p->ScrollLeft();
    EXPECT_FALSE(p->Scrolling());
    p->ScrollRight();  // over the gem, 20 wide: speed (20 - 6) / 4 = 3
    EXPECT_TRUE(p->Scrolling());
    EXPECT_EQ(p->Speed(), 3);
    std::vector<int> offsets;
    while (p->Scrolling() && offsets.size() < 50) {
        p->Tick();
        offsets.push_back(p->Offset());
    }
    EXPECT_EQ(offsets, (std::vector<int>{4, 7, 10, 13, 16, 0}));
    EXPECT_EQ(p->FirstShown(), 1);
    // Over the arrows (10 wide): speed 1; the coins (last) cannot be scrolled past.
    p->ScrollRight();
    EXPECT_EQ(p->Speed(), 1);
    while (p->Scrolling())
        p->Tick();
    EXPECT_EQ(p->FirstShown(), 2);
    p->ScrollRight();
    EXPECT_FALSE(p->Scrolling());
    // Left: starts at the width - 1 of the picture coming in, speed (w - 6) / -4.
    p->ScrollLeft();
    EXPECT_EQ(p->FirstShown(), 1);
    EXPECT_EQ(p->Offset(), 9);
    EXPECT_EQ(p->Speed(), -1);
    while (p->Scrolling())
        p->Tick();
    EXPECT_EQ(p->Offset(), 0);
    TheGumpDesktop().Close(p);
    // A picture 8 wide: speed 0, the scroll ends without advancing.
    Menu(5, "Narrow", {{kNarrow, 0, "tiny"}, {kGem, 0, "gem"}});
    p = Front<CObjPickerGump>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->PictureWidth(0), 8);
    p->ScrollRight();
    EXPECT_EQ(p->Speed(), 0);
    for (int i = 0; i < 5 && p->Scrolling(); ++i)
        p->Tick();
    EXPECT_FALSE(p->Scrolling());
    EXPECT_EQ(p->FirstShown(), 0);
}

// The pointer names the picture under it, not while scrolling; a double click answers it, a
// right click answers 0.
TEST_F(MenuGumpsTest, TheStripNamesAndAnswersThePictureDoubleClicked) {
    Menu(3, "Pick", {{kGem, 7, ""}, {kArrows, 0, "arrows"}});
    CObjPickerGump* p = Front<CObjPickerGump>();
    ASSERT_NE(p, nullptr);
    struct Case {
        int x;
        int entry;
    };
    const Case cases[] = {{40, -1}, {41, 0}, {59, 0}, {60, -1}, {61, 1}, {69, 1}, {70, -1},
                          {250, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(p->EntryAt(c.x), c.entry) << c.x;
    Tick(p->x + 65, p->y + 60);
    EXPECT_EQ(p->Hovered(), 1);
    EXPECT_EQ(p->NameLine()->Text(), "arrows");
    p->ScrollRight();
    Tick(p->x + 45, p->y + 60);
    EXPECT_EQ(p->Hovered(), -1);
    EXPECT_EQ(p->NameLine()->Text(), "");
    while (p->Scrolling())
        p->Tick();
    net.ClientSent();
    DoubleClick(p->x + 45, p->y + 60);  // the arrows are first now
    EXPECT_EQ(Front<CObjPickerGump>(), nullptr);
    EXPECT_EQ(net.ClientSent(), Choice(3, 2, kArrows, 0));
    Menu(6, "Pick", {{kGem, 7, ""}});
    RightClick(Front<CObjPickerGump>()->x + 100, Front<CObjPickerGump>()->y + 10);
    EXPECT_EQ(net.ClientSent(), Choice(6, 0, 0, 0));
}

// Radios: a chosen one cannot be switched off, choosing another clears the rest; Continue with
// none is refused, then answers the position and the entry's value; Cancel and a right click
// answer 0.
TEST_F(MenuGumpsTest, TheTextListKeepsOneChoiceAndRefusesNone) {
    Menu(9, "Which?", {{0, 0, "first"}, {44, 0, "second"}, {77, 0, "third"}});
    CStringPickerGump* list = Front<CStringPickerGump>();
    ASSERT_NE(list, nullptr);
    net.ClientSent();
    list->Continue();
    EXPECT_TRUE(net.ClientSent().empty());
    EXPECT_TRUE(TheGumpDesktop().head->IsKind(GumpKind::kWaiting));
    TheGumpDesktop().Close(TheGumpDesktop().head);
    TheGumpDesktop().modalGump = list;
    const std::vector<CToggleControlGump*>& radios = list->Radios();
    ASSERT_EQ(radios.size(), 3u);
    auto click = [](CToggleControlGump* r) {
        int x = 2, y = 2;
        r->LocalToScreen(x, y);
        Click(x, y);
    };
    struct Case {
        int clicked;
        std::vector<int> states;
    };
    const Case cases[] = {{1, {0, 1, 0}}, {1, {0, 1, 0}}, {2, {0, 0, 1}}, {0, {1, 0, 0}}};
    for (const Case& c : cases) {
        click(radios[size_t(c.clicked)]);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(radios[i]->state, c.states[i]) << "after " << c.clicked;
    }
    click(radios[1]);
    list->Continue();
    EXPECT_EQ(net.ClientSent(), Choice(9, 2, 44, 0));
    EXPECT_EQ(TheGumpDesktop().modalGump, nullptr);
    Menu(10, "Which?", {{0, 0, "first"}});
    Front<CStringPickerGump>()->Cancel();
    EXPECT_EQ(net.ClientSent(), Choice(10, 0, 0, 0));
    Menu(11, "Which?", {{0, 0, "first"}});
    RightClick(Front<CStringPickerGump>()->x + 5, Front<CStringPickerGump>()->y + 5);
    EXPECT_EQ(net.ClientSent(), Choice(11, 0, 0, 0));
    EXPECT_EQ(TheGumpDesktop().modalGump, nullptr);
}

// A query's buttons: with the cancel bit OK and Cancel, without it OK alone, where Escape in the
// field does nothing; a text field takes at most 80 characters; a number field takes numbers up
// to the maximum and answers in decimal.
TEST_F(MenuGumpsTest, QueriesAnswerWithTheirFieldAndButtons) {
    struct Case {
        u8 cancel, style;
        u32 maximum;
        std::string typed;
        bool escape;
        Bytes answer;
        int buttons;
        int limit;
    };
    const Case cases[] = {
        {1, 1, 10, "Ann", false, Reply(1, 1, "Ann"), 2, 10},
        {1, 1, 500, "Bo", true, Reply(1, 0, "Bo"), 2, 80},
        {0, 1, 10, "Cy", true, {}, 1, 10},
        {0, 2, 99, "425", false, Reply(1, 1, "42"), 1, 99},
        {1, 0, 10, "", true, {}, 2, -1},
    };
    for (const Case& c : cases) {
        net.ClientSent();
        Query(1, c.cancel, c.style, c.maximum);
        CStringQueryGump* q = Front<CStringQueryGump>();
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->x, 121);
        EXPECT_EQ(TheGumpDesktop().modalGump, q);
        int buttons = 0;
        for (CGump* g = q->firstChild; g != nullptr; g = g->nextSibling)
            buttons += g->IsKind(GumpKind::kButton);
        EXPECT_EQ(buttons, c.buttons);
        if (c.limit < 0) {
            EXPECT_EQ(q->Field(), nullptr);
            q->Accept();
            EXPECT_EQ(net.ClientSent(), Reply(1, 1, ""));
            continue;
        }
        ASSERT_NE(q->Field(), nullptr);
        EXPECT_EQ(q->Field()->maximum, c.limit);
        TheGumpDesktop().SetKeyboardFocus(q->Field());
        for (char ch : c.typed)
            TheGumpDesktop().TypedCharacter(u32(u8(ch)));
        TheGumpDesktop().TypedCharacter(c.escape ? 27 : 13);
        EXPECT_EQ(net.ClientSent(), c.answer);
        if (!c.answer.empty()) {
            EXPECT_EQ(Front<CStringQueryGump>(), nullptr);
            continue;
        }
        // Still open: a right click does not close it, OK does.
        RightClick(q->x + 5, q->y + 5);
        ASSERT_EQ(Front<CStringQueryGump>(), q);
        q->Accept();
        EXPECT_EQ(net.ClientSent(), Reply(1, 1, c.typed));
    }
}

// Escape closes both menus, each answering "none" so the server stops waiting; the query stays.
TEST_F(MenuGumpsTest, EscapeClosesTheMenusWithANoneAnswerButNotTheQuery) {
    net.ClientSent();
    Menu(3, "Pick", {{kGem, 0, "gem"}});
    TheGumpDesktop().CloseOnEscape();
    EXPECT_EQ(Front<CObjPickerGump>(), nullptr);
    EXPECT_EQ(net.ClientSent(), Choice(3, 0, 0, 0));
    Menu(4, "Which?", {{0, 0, "first"}});
    TheGumpDesktop().CloseOnEscape();
    EXPECT_EQ(Front<CStringPickerGump>(), nullptr);
    EXPECT_EQ(net.ClientSent(), Choice(4, 0, 0, 0));
    EXPECT_EQ(TheGumpDesktop().modalGump, nullptr);
    Query(1, 1, 1, 10);
    TheGumpDesktop().CloseOnEscape();
    EXPECT_NE(Front<CStringQueryGump>(), nullptr);
    EXPECT_TRUE(net.ClientSent().empty());
}

}  // namespace
