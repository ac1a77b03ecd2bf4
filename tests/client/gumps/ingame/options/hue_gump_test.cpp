// The hue picker: the grid's corners, the shade arrows and slider (hue 1 and the table's end
// included), OK for a sample and for the server's request (0x95), and right clicks.
#include "client/gumps/ingame/options/hue_gump.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "client/data/tables/hue_table.h"
#include "client/gumps/framework/controls/thumb_gump.h"
#include "tests/client/gumps/ingame/options/options_window_fixture.h"

namespace {

using Role = CHueGump::Role;

class HueGumpTest : public OptionsWindowTest {
protected:
    static CHueGump* Sample(u16 hue) {
        return TheGumpDesktop().Open<CHueGump>(100, 100, Role::kSpeech, "Speech Sample", hue);
    }
    static int Pickers() {
        int n = 0;
        for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
            n += g->IsKind(GumpKind::kHue) ? 1 : 0;
        return n;
    }
};

TEST_F(HueGumpTest, TheGridsCornersPickTheFirstAndLastHues) {
    CHueGump* p = Sample(2);
    EXPECT_EQ(p->shade, 0);
    int sx = 0, sy = 0;
    ScreenOf(p, sx, sy);
    TheCursorManager().OnLeftDown(sx + 34, sy + 34);
    TheCursorManager().OnLeftUp(sx + 34, sy + 34);
    EXPECT_EQ(p->hue, 2);
    for (int i = 0; i < 4; ++i)
        p->ShadeUp();
    EXPECT_EQ(p->shade, 4);
    EXPECT_EQ(p->HueAt(193, 113), 1001);
    EXPECT_EQ(p->HueAt(194, 113), 0) << "right of the grid";
    // A press drags the picker when it is outside the grid, and picks along it inside.
    TheCursorManager().OnLeftDown(sx + 34, sy + 34);
    Tick(sx + 50, sy + 34);
    TheCursorManager().OnLeftUp(sx + 50, sy + 34);
    EXPECT_EQ(p->hue, 2 + 4 + 2 * 5);
    EXPECT_EQ(p->x, 100);
}

TEST_F(HueGumpTest, TheArrowsMoveShadeAndHueTogetherWithinTheirLimits) {
    struct Case {
        u16 start;
        bool up;
        int shade, hue;
    };
    const Case cases[] = {
        {2, false, 0, 2},        // shade 0: down does nothing
        {2, true, 1, 3},         //
        {6, true, 4, 6},         // shade 4: up does nothing
        {1, false, -1, 1},       // hue 1 (a Defaults value): never down to hue 0
        {1, true, 0, 2},         //
        {3000, true, 3, 3000},   // never past the table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        CHueGump* p = Sample(c.start);
        if (c.up)
            p->ShadeUp();
        else
            p->ShadeDown();
        EXPECT_EQ(p->shade, c.shade);
        EXPECT_EQ(p->hue, c.hue);
        const int span = p->thumb->maxX - p->thumb->minX + 1;
        EXPECT_EQ(p->thumb->x,
                  std::min(p->thumb->minX + std::max(c.shade, 0) * span / 4, p->thumb->maxX));
        Desktop().Close(p);
    }
    // The slider moves the shade and the hue with it.
    CHueGump* p = Sample(7);
    p->OnSliderMoved(p->thumb->maxX - p->thumb->minX, p->thumb->maxX - p->thumb->minX, p->thumb);
    EXPECT_EQ(p->shade, 4);
    EXPECT_EQ(p->hue, 11);
}

TEST_F(HueGumpTest, ARightClickCancelsASamplePickerButNotTheServersRequest) {
    u16 written = 0;
    CHueGump* sample = Sample(50);
    sample->onAccept = [&written](u16 h) { written = h; };
    sample->OnRightUp(0, 0);
    EXPECT_EQ(Pickers(), 0);
    EXPECT_EQ(written, 0);
    CHueGump* server = Desktop().Open<CHueGump>(0x40001234u, 0x0E75, 0x0EFA);
    EXPECT_EQ(server->hue, 3);
    EXPECT_EQ(server->shade, 1);
    EXPECT_EQ(server->x, (640 - server->width) / 2);
    net.ClientSent();
    server->OnRightUp(0, 0);
    Desktop().CloseOnEscape();
    EXPECT_EQ(Pickers(), 1) << "the server waits for its answer";
    EXPECT_TRUE(net.ClientSent().empty());
    server->hue = 0x0481;
    server->Accept();
    EXPECT_EQ(Pickers(), 0);
    EXPECT_EQ(net.ClientSent(),
              (Bytes{0x95, 0x40, 0x00, 0x12, 0x34, 0x0E, 0x75, 0x04, 0x81}));
}

}  // namespace
