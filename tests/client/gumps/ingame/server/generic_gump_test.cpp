// Server-made gumps: the layout read into elements (pages, groups, the freedoms, case-blind
// names, and the bounds put on whatever the server sends), the window's presses on buttons,
// check boxes, radio buttons and entries, the reply's bytes, and a picture that follows the
// page shown.
#include "client/gumps/ingame/server/generic_gump.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "client/app/hooks/shell_object_windows.h"
#include "client/data/text/unicode_fonts.h"
#include "tests/client/data/text/unicode_font_folder.h"
#include "tests/client/gumps/ingame/player/player_windows_fixture.h"
#include "tools/content_builder/font_files.h"

namespace {

// The server's packet and the expected reply both carry this serial and gump id, so a reply that
// lost either would fail the byte comparison.
constexpr u32 kSerial = 0x40000500, kGumpId = 0x1060;
// One colour for each piece of art, so that a single pixel of the drawn frame tells which picture,
// and which state of a button or switch, is on top.
constexpr u16 kPicture = 0x0640, kUp = 0x0C80, kDown = 0x0C81, kOff = 0x0D20, kOn = 0x0D21;

// Fixed sizes for the reader: gump art 100 is 50 x 40, any other art 20 x 10; tiles 30 x 30;
// a text is 6 pixels a unit and 12 high.
GenericLayoutMeasures FixedMeasures() {
    // The reader asks for sizes through these callbacks, so the layout tests need no art or font
    // and their numbers can be worked out by hand.
    GenericLayoutMeasures m;
    m.gumpArt = [](int art, int& w, int& h) {
        w = art == 100 ? 50 : 20;
        h = art == 100 ? 40 : 10;
    };
    m.tileArt = [](int, int& w, int& h) { w = h = 30; };
    m.text = [](const std::u16string& t, int& w, int& h) {
        w = int(t.size()) * 6;
        h = 12;
    };
    return m;
}

GenericLayout Read(const std::string& layout, const std::vector<std::u16string>& lines = {}) {
    return ParseGenericLayout(layout, lines, FixedMeasures());
}

TEST(GenericGumpLayout, CommandsMakeTheirElementsOnTheirPagesAndInTheirGroups) {
    // "junk" stands outside braces and "GumpPic" has a leading space and capitals: the first must
    // be ignored and the second still recognised.
    const GenericLayout l = Read(
        "junk {page 0}{ GumpPic 0 0 100 }{page 1}{button 10 10 200 201 1 0 5}"
        "{group 4}{radio 1 2 3 4 1 9}{group 5}{checkbox 5 6 7 8 0 11}{page 2}"
        "{text 1 1 33 1}{unknown 1 2}{tilepic 3 4 99}{resizepic 1 2 3 300 200}"
        "{textentry 1 2 30 15 40 6 0}",
        {u"first", u"second"});
    // Only the picture, the button and group 4 stand at the top. Page commands make no element,
    // and what follows a group command goes inside that group.
    ASSERT_EQ(l.elements.size(), 3u);
    const GenericElement& pic = *l.elements[0];
    EXPECT_EQ(pic.kind, GenericElement::kGumpPicture);
    EXPECT_EQ(pic.page, 0);
    EXPECT_EQ(pic.width, 50);
    const GenericElement& button = *l.elements[1];
    EXPECT_EQ(button.page, 1);
    // Of the button's last three numbers, 1 0 5, the first makes it a reply button and the last is
    // the id it sends.
    EXPECT_EQ(button.flags, GenericElement::kReplies);
    EXPECT_EQ(button.value, 5);
    const GenericElement& group = *l.elements[2];
    EXPECT_EQ(group.kind, GenericElement::kGroup);
    EXPECT_EQ(group.groupId, 4);
    // Group 5 was made inside group 4, and everything after it went into group 5.
    ASSERT_EQ(group.children.size(), 2u);
    EXPECT_EQ(group.children[0]->kind, GenericElement::kRadio);
    EXPECT_EQ(group.children[0]->state, 1);
    const GenericElement& inner = *group.children[1];
    EXPECT_EQ(inner.groupId, 5);
    EXPECT_EQ(inner.parent, &group);
    // The check box, text, tile, panel and entry; the unknown command between them leaves no
    // element behind.
    ASSERT_EQ(inner.children.size(), 5u);
    const GenericElement& text = *inner.children[1];
    EXPECT_EQ(text.kind, GenericElement::kText);
    // A page command still counts inside a group: group 5 was opened on page 1, yet its later
    // children belong to page 2.
    EXPECT_EQ(text.page, 2);
    EXPECT_EQ(text.text, u"second");
    // "second" has 6 units of 6 pixels, and the element adds 2 to both measures: 36 + 2 wide and
    // 12 + 2 high.
    EXPECT_EQ(text.width, 6 * 6 + 2);
    EXPECT_EQ(text.height, 14);
    EXPECT_EQ(inner.children[2]->width, 30);
    // A panel takes its size from its own last two numbers, while a picture's size comes from its
    // art.
    EXPECT_EQ(inner.children[3]->width, 300);
    const GenericElement& entry = *inner.children[4];
    EXPECT_EQ(entry.kind, GenericElement::kTextEntry);
    // The 30 asked for plus the 2 pixels of the entry's frame.
    EXPECT_EQ(entry.width, 32);
    EXPECT_EQ(entry.value, 6);
    // The entry's last number picks its starting text among the packet's lines, counted from 0.
    EXPECT_EQ(entry.text, u"first");
    EXPECT_TRUE(l.movable && l.disposable && l.closable);
}

TEST(GenericGumpLayout, WhateverTheServerSendsIsReadWithinBounds) {
    // One character more than the longest name that is read.
    const std::string longName(1024, 'x');
    // 15 characters, 2040 spaces and a digit make 2056, over the 2047 limit, though the command
    // would be valid if it were shorter.
    const std::string longBody = "gumppic 1 1 100" + std::string(2040, ' ') + "1";
    struct Case {
        const char* what;
        // A std::string built with an explicit length can carry a zero in its middle, which the
        // row about the layout's zero needs; a plain literal would end there.
        std::string layout;
        size_t elements;
        // The expected place and size of the last element made; rows that expect no element leave
        // them 0 and they are not compared.
        int x, y, width, height;
        std::u16string text;
    } const cases[] = {
        {"missing numbers read 0", "{resizepic 7}", 1, 7, 0, 0, 0, u""},
        {"a line past the packet's reads empty", "{text 1 2 0 5}", 1, 1, 2, 2, 14, u""},
        {"a negative line reads empty", "{text 1 2 0 -1}", 1, 1, 2, 2, 14, u""},
        {"positions and sizes stay on the screen", "{resizepic -5 99999 3 100000 -8}", 1, 0, 480,
         640, 0, u""},
        {"huge numbers are held", "{resizepic 99999999999999999999 2 3 4 5}", 1, 640, 2, 4, 5, u""},
        {"an unclosed command runs to the end", "{gumppic 3 4 100", 1, 3, 4, 50, 40, u""},
        {"a name over 1023 characters is skipped", "{" + longName + " 1 2}{gumppic 1 1 100}", 1, 1,
         1, 50, 40, u""},
        {"a command over 2047 characters is skipped", "{" + longBody + "}", 0, 0, 0, 0, 0, u""},
        {"words that are no numbers read 0", "{resizepic a 9 3 b 7}", 1, 0, 9, 0, 7, u""},
        {"an element of an unknown group is dropped", "{group 3}{group 0}{page 1}", 1, 0, 0, 0, 0,
         u""},
        {"a layout stops at its zero", std::string("{gumppic 1 1 100}\0{gumppic 2 2 100}", 36), 1,
         1, 1, 50, 40, u""},
        {"nothing outside braces counts", "gumppic 1 1 100 }", 0, 0, 0, 0, 0, u""},
        {"an entry's frame never wraps the largest size",
         "{textentry 0 0 2147483647 2147483647 0 1 0}", 1, 0, 0, 640, 480, u"zero"},
        {"an entry of a negative size keeps its frame", "{textentry 3 4 -2147483647 -5 0 1 0}", 1,
         3, 4, 2, 2, u"zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GenericLayout l = Read(c.layout, {u"zero"});
        ASSERT_EQ(l.elements.size(), c.elements);
        if (c.elements == 0) continue;
        const GenericElement& e = *l.elements.back();
        EXPECT_EQ(e.x, c.x);
        EXPECT_EQ(e.y, c.y);
        // Sizes are held to the 640 x 480 screen after the frame is counted: an entry of
        // 2147483647 ends at 640, not 642, and one of a negative size counts as 0 and keeps just
        // the 2 of its frame.
        EXPECT_EQ(e.width, c.width);
        EXPECT_EQ(e.height, c.height);
        EXPECT_EQ(e.text, c.text);
    }
}

TEST(GenericGumpLayout, GroupsNestAtMostThirtyTwoDeepAndTheFreedomsCanBeTakenAway) {
    std::string layout = "{NoDispose}{nomove}{NOCLOSE}";
    // Nothing closes a group, so each one opens inside the one before it and 40 commands ask for
    // 40 levels.
    for (int id = 1; id <= 40; ++id)
        layout += "{group " + std::to_string(id) + "}";
    layout += "{gumppic 0 0 100}";
    const GenericLayout l = Read(layout);
    EXPECT_FALSE(l.movable || l.disposable || l.closable);
    int depth = 0;
    // With no element at all the walk is skipped and the depth stays 0, so the test fails instead
    // of reading past an empty list.
    const GenericElement* e = l.elements.empty() ? nullptr : l.elements[0].get();
    while (e != nullptr) {
        ++depth;
        // Following the first child is enough, as each level holds at most one. A picture put by
        // mistake into the 32nd group would make the count 33.
        e = e->children.empty() ? nullptr : e->children[0].get();
    }
    // 32 groups; the deeper ones and the picture declared in the 40th were not made.
    EXPECT_EQ(depth, GenericLayout::kGroupDepthLimit);
}

class GenericGumpTest : public PlayerWindowsTest {
protected:
    // The shell's hooks are a global, so the previous ones are kept and put back by the
    // destructor; otherwise later tests would call into a destroyed fixture.
    GenericGumpTest() : previous_(SetObjectWindowHooks(&objects)) {
        // A Unicode font with glyphs for the letters typed (a bar of 2 x 1 each).
        UnicodeFontWriter font;
        const u8 row[] = {0xFF};
        for (char16_t unit : std::u16string(u"abhixyz!q"))
            font.Add(unit, 0, 0, 2, 1, row);
        // The folder is built only once the writer holds all its glyphs, hence the optional, and
        // it lives as long as the fixture so that the font stays available to every frame drawn.
        unicodeFonts_.emplace(font.Bytes());
        // The same 50 x 40 as in FixedMeasures, but here the size comes from the art itself.
        art.Solid(100, 50, 40, kPicture);
        art.Solid(200, 20, 10, kUp);
        art.Solid(201, 20, 10, kDown);
        art.Solid(210, 10, 10, kOff);
        art.Solid(211, 10, 10, kOn);
    }
    ~GenericGumpTest() override {
        // The windows go first, while the hooks still lead to a living object; only then are the
        // hooks put back.
        TheGumpDesktop().DeleteAllGumps();
        SetObjectWindowHooks(previous_);
    }
    // 0xB0 with the layout and lines, through the handler and the shell.
    GenericGump* ServerSends(const std::string& layout,
                             const std::vector<std::u16string>& lines = {}, u32 serial = kSerial) {
        Bytes body;
        PutLong(body, serial);
        PutLong(body, kGumpId);
        // The window's place on the screen, x 30 and then y 40, which the tests read back and use
        // to see that a drag moved nothing.
        PutLong(body, 30);
        PutLong(body, 40);
        // The length counts the zero that closes the layout.
        PutShort(body, u16(layout.size() + 1));
        body.insert(body.end(), layout.begin(), layout.end());
        body.push_back(0);
        PutShort(body, u16(lines.size()));
        for (const std::u16string& line : lines) {
            // A line's length is counted in 16-bit units, not bytes, and no zero follows the text.
            PutShort(body, u16(line.size()));
            for (char16_t c : line)
                PutShort(body, u16(c));
        }
        net.ServerSends(ServerPacket(0xB0, body, true));
        // The window is looked up on the desktop because the packet handler returns nothing. The
        // first generic gump from the head is taken, so a test should not leave an older one open.
        for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
            if (GenericGump* gg = g->As<GenericGump>()) return gg;
        return nullptr;
    }
    // Points are relative to the window, not the screen: 12, 12 hits a button laid out at 10, 10
    // even though the window stands at 30, 40. Press and release are separate so that a release
    // can miss.
    static void Click(GenericGump* g, int px, int py, int rx, int ry) {
        g->OnLeftDown(px, py);
        g->OnLeftUp(rx, ry);
    }
    static void Click(GenericGump* g, int px, int py) { Click(g, px, py, px, py); }
    // The reply 0xB1 with the button, switches and entries.
    static Bytes Reply(u32 button, const std::vector<u32>& switches,
                       const std::vector<std::pair<u16, std::u16string>>& entries) {
        // The tests compare whole packets, so the order of the switches and entries matters as
        // much as their values. Both counts are written even when they are 0.
        Bytes body;
        PutLong(body, kSerial);
        PutLong(body, kGumpId);
        PutLong(body, button);
        PutLong(body, u32(switches.size()));
        for (u32 s : switches)
            PutLong(body, s);
        PutLong(body, u32(entries.size()));
        for (const auto& [id, text] : entries) {
            PutShort(body, id);
            PutShort(body, u16(text.size()));
            for (char16_t c : text)
                PutShort(body, u16(c));
        }
        return ServerPacket(0xB1, body, true);
    }
    // Asks the desktop instead of a kept pointer, which must not be used once the window has
    // closed.
    bool Open() const {
        for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
            if (g->IsKind(GumpKind::kGeneric)) return true;
        return false;
    }

    ShellObjectWindows objects;

private:
    ObjectWindowHooks* previous_;
    std::optional<UnicodeFontFolder> unicodeFonts_;
};

// Page 0 shows together with whichever page is current. The button's 0 2 5 means no reply but a
// switch to page 2, whose 120 x 90 panel is larger than the picture of page 0.
constexpr const char* kPagedLayout =
    "{page 0}{gumppic 0 0 100}{page 1}{button 10 10 200 201 0 2 5}{page 2}{resizepic 0 0 5 "
    "120 90}";

TEST_F(GenericGumpTest, ThePageShownDecidesThePictureWhichGrowsAndShrinksWithIt) {
    GenericGump* g = ServerSends(kPagedLayout);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->x, 30);
    EXPECT_EQ(g->y, 40);
    EXPECT_EQ(g->CurrentPage(), 1);
    // The button ends at 30, 20, inside the 50 x 40 picture, so page 1 is no larger than the
    // picture. The panel of page 2 must not count yet.
    EXPECT_EQ(g->width, 50);
    EXPECT_EQ(g->height, 40);
    EXPECT_EQ(g->Frame(0)->At(12, 12), kUp);
    EXPECT_EQ(g->Frame(0)->At(2, 2), kPicture);
    // The button of page 1 switches to page 2 and sends nothing.
    Click(g, 12, 12);
    EXPECT_EQ(g->CurrentPage(), 2);
    EXPECT_TRUE(net.ClientSent().empty());
    EXPECT_EQ(g->width, 120);
    EXPECT_EQ(g->height, 90);
    // The button of page 1 was at this point; now it can no longer be hit, and the panel, declared
    // last, lies over the picture of page 0.
    EXPECT_EQ(g->ElementAt(12, 12)->kind, GenericElement::kPanel);
    g->SetPage(1);
    g->Rebuild();
    EXPECT_EQ(g->width, 50);
    // 60, 10 lay inside the 120 wide page 2, so the area that takes clicks must shrink along with
    // the picture.
    EXPECT_FALSE(g->ContainsPoint(60, 10));
}

TEST_F(GenericGumpTest, AReplyButtonSendsItsIdAndClosesAndAPressReleasedOutsideSendsNothing) {
    // The button also names page 3, which does not matter since its first flag makes it reply. The
    // check box starts ticked, so the reply must list 9 without any click on it.
    GenericGump* g = ServerSends("{button 0 0 200 201 1 3 7}{checkbox 0 20 210 211 1 9}");
    g->OnLeftDown(5, 5);
    EXPECT_EQ(g->Frame(0)->At(5, 5), kDown);
    g->OnLeftUp(100, 100);  // released away from the button
    EXPECT_TRUE(net.ClientSent().empty());
    EXPECT_EQ(g->Frame(0)->At(5, 5), kUp);
    // A press that pulls does not move a window whose element is pressed.
    g->OnLeftDown(5, 5);
    g->OnDrag(50, 50);
    EXPECT_EQ(g->x, 30);
    g->OnLeftUp(5, 5);
    // One reply only: the earlier press, released outside, added nothing, and the pull did not
    // cancel the second press.
    EXPECT_EQ(net.ClientSent(), Reply(7, {9}, {}));
    EXPECT_FALSE(Open());
}

TEST_F(GenericGumpTest, TheReplyListsTickedSwitchesChildrenFirstAndEveryEntry) {
    GenericGump* g = ServerSends(
        "{checkbox 0 0 210 211 0 3}{checkbox 20 0 210 211 0 7}{textentry 0 20 40 12 0 1 0}"
        "{button 60 0 200 201 1 0 2}",
        {u""});
    Click(g, 22, 2);  // ticks 7
    Click(g, 2, 25);  // the entry takes the keyboard
    // The window itself holds the keyboard and passes the keys on to the entry being edited.
    EXPECT_EQ(TheGumpDesktop().keyboardFocus, g);
    g->OnKey('a');
    g->OnKey('b');
    Click(g, 62, 2);
    // Switch 3 is not ticked and so is left out, while the entry is sent as typed, without Enter
    // having been pressed first.
    EXPECT_EQ(net.ClientSent(), Reply(2, {7}, {{1, u"ab"}}));
}

TEST_F(GenericGumpTest, ARadioButtonStaysTickedAndUnticksOnlyTheRadiosOfItsOwnGroup) {
    GenericGump* g = ServerSends(
        "{radio 0 0 210 211 1 1}{radio 20 0 210 211 0 2}{group 6}"
        "{radio 40 0 210 211 1 3}{radio 60 0 210 211 0 4}");
    // Gathers the reply from the layout without sending it, so the state can be read after each
    // click while the window stays open.
    auto ticked = [g] { return CollectGenericReply(g->Layout()).switches; };
    EXPECT_EQ(ticked(), (std::vector<u32>{1, 3}));
    Click(g, 22, 2);
    // Radio 2 clears radio 1 beside it, but 3 in group 6 stays: radios outside any group form a
    // set of their own.
    EXPECT_EQ(ticked(), (std::vector<u32>{2, 3}));
    Click(g, 22, 2);  // pressed twice: stays ticked
    EXPECT_EQ(ticked(), (std::vector<u32>{2, 3}));
    Click(g, 62, 2);
    EXPECT_EQ(ticked(), (std::vector<u32>{2, 4}));
    Click(g, 2, 2, 100, 100);  // released outside: nothing changes
    EXPECT_EQ(ticked(), (std::vector<u32>{2, 4}));
    EXPECT_EQ(g->Frame(0)->At(22, 2), kOn);
    EXPECT_EQ(g->Frame(0)->At(2, 2), kOff);
}

TEST_F(GenericGumpTest, RightClickAndEscapeCloseAsTheLayoutAllows) {
    struct Case {
        const char* layout;
        bool rightClickCloses;
        bool escapeCloses;
    } const cases[] = {
        {"{gumppic 0 0 100}", true, true},
        {"{noclose}{gumppic 0 0 100}", false, true},
        {"{nodispose}{gumppic 0 0 100}", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        GenericGump* g = ServerSends(c.layout);
        g->OnRightUp(5, 5);
        EXPECT_EQ(!Open(), c.rightClickCloses);
        // A right click that closes answers with button 0 and no switches; a refused one must send
        // nothing at all.
        EXPECT_EQ(net.ClientSent(), c.rightClickCloses ? Reply(0, {}, {}) : Bytes{});
        // Escape needs an open window to act on, so one closed by the right click is sent again.
        if (!Open()) g = ServerSends(c.layout);
        TheGumpDesktop().CloseOnEscape();
        EXPECT_EQ(!Open(), c.escapeCloses);
        // Closing with Escape sends no reply, unlike the right click. The right click's reply is
        // not seen here because reading ClientSent above already took it.
        EXPECT_TRUE(net.ClientSent().empty());
        // The "nodispose" window is still open at this point and would otherwise be there for
        // whatever comes next.
        TheGumpDesktop().DeleteAllGumps();
    }
    // A gump of serial 0 answers nothing.
    GenericGump* g = ServerSends("{gumppic 0 0 100}", {}, 0);
    g->OnRightUp(5, 5);
    EXPECT_FALSE(Open());
    EXPECT_TRUE(net.ClientSent().empty());
}

TEST_F(GenericGumpTest, AnEntryTakesKeysUpTo239UnitsAndEnterEndsTheEditing) {
    GenericGump* g = ServerSends("{textentry 0 0 100 12 0 4 0}{nomove}", {u"hi"});
    Click(g, 2, 2);
    // A reference to the live element, so each check below sees the text as the keys change it.
    const GenericElement& entry = *g->Layout().elements[0];
    EXPECT_EQ(entry.state, 1);
    // Each row gives a key and the whole text expected after it, so the rows depend on their
    // order. 8 and 0xE02E both take away the last unit, 9 and 0xE025 change nothing, and 8 on an
    // empty text does no harm.
    struct {
        u32 key;
        std::u16string text;
    } const keys[] = {{'!', u"hi!"}, {8, u"hi"}, {0xE02E, u"h"}, {9, u"h"}, {0xE025, u"h"},
                      {'x', u"hx"},  {8, u"h"},  {8, u""},       {8, u""}};
    for (const auto& k : keys) {
        g->OnKey(k.key);
        EXPECT_EQ(entry.text, k.text) << k.key;
    }
    // The text is empty here, and 300 keys are more than the limit, so the surplus must be dropped
    // without ending the editing.
    for (int i = 0; i < 300; ++i)
        g->OnKey('z');
    EXPECT_EQ(entry.text.size(), GenericElement::kEntryLimit);
    // Enter gives up the keyboard but leaves the window open and the text as it was.
    g->OnKey(13);
    EXPECT_EQ(entry.state, 0);
    EXPECT_EQ(TheGumpDesktop().keyboardFocus, nullptr);
    g->OnKey('q');
    EXPECT_EQ(entry.text.size(), GenericElement::kEntryLimit);
    // "nomove": a press on the entry and a pull leave the window where it is.
    g->OnLeftDown(2, 2);
    g->OnDrag(40, 40);
    EXPECT_EQ(g->x, 30);
}

}  // namespace
