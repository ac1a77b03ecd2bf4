// Seated mobiles: the seat table, the facing a seat allows, the bend of the remap tables,
// which mobiles sit, and the composed figure against its hit test.
#include "client/world/view/seated_composer.h"

#include <gtest/gtest.h>

#include <vector>

#include "client/world/objects/cell_grid.h"
#include "tests/client/world/world_fixture.h"

namespace {

// Builds a one-frame animation record in memory and checks who sits, on which seat, and how the
// figure is bent and drawn. Record turns Run values into bytes, ParseAnimFrame reads them, and the
// composer takes the frame through Begin, then AddFrame, before its pixels are asked for.
// SeatIndexOfGraphic and GetSeatIndex count seats from 1, with 0 for no seat, while SeatAt,
// IsSeated and Begin count from 0, hence the many "- 1". The composer and the view scroll are
// shared globals, so each use starts with Begin.
struct Run {
    int x, y;
    std::vector<u8> pixels;
};

// An animation record of one frame: palette colour i = i * 0x0421 (grey ramp) but 7 is red.
std::vector<u8> Record(const std::vector<Run>& runs) {
    std::vector<u8> r(512, 0);
    for (int i = 0; i < 256; ++i) {
        // The ramp puts the same five bits in all three channels, so index 3 gives 0x0C63. It
        // repeats every 32 entries, and the runs below avoid index 0, whose colour 0 could not be
        // told from an unpainted pixel.
        const u16 c = i == 7 ? u16{0x7C00} : static_cast<u16>((i & 31) * 0x0421);
        r[size_t(2 * i)] = u8(c);
        r[size_t(2 * i + 1)] = u8(c >> 8);
    }
    auto put32 = [&r](u32 v) {
        for (int i = 0; i < 4; ++i) r.push_back(u8(v >> (8 * i)));
    };
    put32(1);
    // Counted from the end of the palette: 4 bytes of frame count plus 4 bytes for this one offset
    // make 8.
    put32(8);  // the frame right after the offset table
    // Signed 16-bit header values, low byte first; the cast keeps -5 as 0xFFFB.
    for (int v : {10, -5, 20, 30})
        for (int i = 0; i < 2; ++i) r.push_back(u8(u16(v) >> (8 * i)));
    for (const Run& run : runs) {
        // Length sits in bits 0-11, y in 12-21, x in 22-31. Negative positions are cut to ten
        // bits, so -4 becomes 0x3FC. The length is not masked and must stay below 4096.
        put32(u32(run.pixels.size()) | (u32(run.y) & 0x3FF) << 12 | (u32(run.x) & 0x3FF) << 22);
        r.insert(r.end(), run.pixels.begin(), run.pixels.end());
    }
    put32(0x7FFF7FFF);
    return r;
}

class SeatedTest : public WorldFixture {
protected:
    // The seat is returned so that a caller reusing the cell can take it out again.
    CClientObject* Seat(int graphic, int x, int y, int z) {
        CClientObject* o = CClientObject::AllocateStatic(graphic);
        o->PlaceInWorld(ClientLocation{s16(x), s16(y), s16(z)});
        return o;
    }
};

}  // namespace

TEST(SeatTable, LookupsAndRecords) {
    struct Case {
        int graphic, index;
    } cases[] = {{2862, 1}, {2863, 2}, {2896, 13}, {2900, 15}, {1113, 26}, {2860, 30},
                 {7634, 61}, {6009, 71}, {2601, 0}, {0, 0}};
    for (const Case& k : cases) EXPECT_EQ(SeatIndexOfGraphic(k.graphic), k.index) << k.graphic;
    // The table position is the index less one, so the graphic asked for here must be a real seat:
    // index 0 would give -1.
    EXPECT_EQ(SeatAt(SeatIndexOfGraphic(2602) - 1).dropA, -4);
    EXPECT_EQ(SeatAt(SeatIndexOfGraphic(4634) - 1).backMargin, 3);
    EXPECT_EQ(SeatAt(SeatIndexOfGraphic(3318) - 1).mask, 21);
}

TEST(SeatTable, FacingsASeatAllows) {
    // Mask bits 1, 2, 4 and 8 allow facings 0, 2, 4 and 6. Facing 5 with mask 15 could go to 4 or
    // 6 and takes 6; an empty mask also ends at 6.
    struct Case {
        int facing, mask, chosen;
    } cases[] = {
        {0, 4, 4},   // 0, 1, 7, 2, 6, 3, 5 fail: 4 untested
        {0, 1, 0},  {1, 2, 2}, {7, 1, 0}, {3, 8, 6}, {5, 15, 6}, {4, 2, 2}, {2, 0, 6}, {6, 31, 6},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ChooseSeatFacing(k.facing, k.mask), k.chosen) << k.facing << " " << k.mask;
    // The frame starts at 1 so that the 0 expected below must have been written by the call.
    int group = 0, frame = 1;
    GetSeatedAnimation(401, 0, group, frame);
    // Body 401 starts 175 groups after body 400, which starts at 35000. The rest of the sum, 125 +
    // 3 here and 20 + 1 below, picks the group within the body.
    EXPECT_EQ(group, 35000 + 175 + 125 + 3);
    EXPECT_EQ(frame, 0);
    GetSeatedAnimation(400, 4, group, frame);
    EXPECT_EQ(group, 35000 + 20 + 1);
}

TEST(SeatTable, RemapTablesBendTheFigure) {
    // Table 1 moves the source further left as y grows: 2 columns at row 60, 8 at row 100. Table 2
    // leans the other way. Columns are held at the edges (5 - 8 gives 0, and 60 ends at 63), while
    // a source row above the figure gives index 0.
    struct Case {
        int table, x, y, sx, sy;  // sy -1: the source is (0, 0)
    } cases[] = {
        {0, 10, 30, 7, 4},   {3, 10, 30, 13, 4},  {0, 10, 20, -1, -1}, {0, 1, 40, 0, 14},
        {1, 10, 30, 10, 18}, {1, 10, 60, 8, 49},  {2, 10, 60, 12, 49}, {1, 10, 100, 2, 92},
        {2, 60, 100, 63, 92}, {1, 5, 100, 0, 92}, {1, 10, 5, -1, -1},
    };
    for (const Case& k : cases) {
        const int expected = k.sy < 0 ? 0 : k.sy * kSeatedWidth + k.sx;
        EXPECT_EQ(SeatedSource(k.table, k.x, k.y), expected) << k.table << " " << k.x << "," << k.y;
    }
}

TEST_F(SeatedTest, WhoSits) {
    PlayerInStillWorld();
    // Each refused row differs from the first in one field only, so that field alone must be what
    // stops the mobile from sitting.
    struct Case {
        const char* what;
        int body, seat, seatZ, step, mount, idle;
        bool seated;
    } cases[] = {
        {"on a chair", 400, 2895, 0, 0, 0, 0, true},
        {"a seat one above", 401, 2895, 1, 0, 0, 0, true},
        {"a seat two above", 400, 2895, 2, 0, 0, 0, false},
        {"walking", 400, 2895, 0, 3, 0, 0, false},
        {"riding", 400, 2895, 0, 0, 1, 0, false},
        {"a ghost", 402, 2895, 0, 0, 0, 0, false},
        {"an animal", 200, 2895, 0, 0, 0, 0, false},
        {"not a seat", 400, 2601, 0, 0, 0, 0, false},
        {"an idle-only seat, busy", 400, 3315, 0, 0, 0, 0, false},
        {"an idle-only seat, idle", 400, 3315, 0, 0, 0, 1, true},
    };
    for (const Case& k : cases) {
        CClientMobile* m = Mobile(0x20, k.body, 12, 12);
        m->stepProgress = k.step;
        m->idle = k.idle;
        CClientItem* mount = nullptr;
        if (k.mount) {
            mount = CClientItem::Allocate(0x40000099, 0x3EA0, 0);
            // The layer is set directly rather than by equipping, so it has to be cleared by hand
            // below.
            m->layers[25] = mount;
        }
        CClientObject* s = Seat(k.seat, 12, 12, k.seatZ);
        int index = -1;
        EXPECT_EQ(IsSeated(*m, index), k.seated) << k.what;
        if (k.seated) {
            EXPECT_EQ(index, SeatIndexOfGraphic(k.seat) - 1) << k.what;
        }
        // Cleared before the mount is destroyed; otherwise the mobile would still point at it
        // during its own Destroy.
        m->layers[25] = nullptr;
        if (mount) mount->Destroy();
        // Every case uses cell (12, 12), so a seat left behind could seat the next mobile.
        s->RemoveFromWorld();
        s->Destroy();
        m->Destroy();
    }
    // Two seats in the same cell: the first in the cell's list order wins.
    CClientMobile* m = Mobile(0x21, 400, 13, 13);
    // Heights 0 and 1 are both near enough to sit on, so only the order in the cell can decide.
    Seat(2895, 13, 13, 0);
    Seat(2896, 13, 13, 1);
    // The expected seat is read from the cell list itself, so the test does not depend on how
    // placing sorts the two.
    int first = -1;
    for (const CDisplayObject* o = CellHead(13, 13); o; o = o->cellNext)
        if (o->IsWorldObject() && !o->IsMobile() && first < 0)
            first = GetSeatIndex(static_cast<const CClientObject&>(*o)) - 1;
    int index = -1;
    ASSERT_TRUE(IsSeated(*m, index));
    EXPECT_EQ(index, first);
}

TEST(SeatedComposer, TheHitTestAgreesWithTheDrawnFigureAtEveryPixel) {
    const std::vector<u8> record = Record({{-4, -60, {1, 2, 3, 4, 5, 6, 7, 8}},
                                           {-8, -20, {9, 10, 11, 12, 13, 14}},
                                           {0, 10, {15, 16, 17}},
                                           {-40, -90, {18}}});
    AnimFrame frame;
    ASSERT_TRUE(ParseAnimFrame(record.data(), record.size(), 0, frame));
    // With this scroll the figure's point (1200, 700) falls at (200, 200) on the screen, well
    // inside 640 x 480.
    ViewScrollX = 1000;
    ViewScrollY = 500;
    for (int facing : {0, 2, 4, 6}) {
        for (int seat : {SeatIndexOfGraphic(2895) - 1, SeatIndexOfGraphic(2602) - 1}) {
            CSeatedComposer& c = TheSeatedComposer();
            // The first argument mirrors the figure, so facings 0 and 2 test the mirrored path and
            // 4 and 6 the plain one.
            c.Begin(facing <= 2, 1200, 700, facing, seat);
            c.AddFrame(0, frame);
            std::vector<u16> screen(640 * 480, 0);
            c.Compose(BlitTarget{screen.data(), 640, 480}, ClipRect{0, 0, 640, 480});
            int painted = 0;
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x) {
                    const u16 drawn = screen[size_t(y) * 640 + size_t(x)];
                    // PixelAt takes scrolled view coordinates, hence the added scroll. Unpainted
                    // pixels are compared too and must give 0.
                    ASSERT_EQ(c.PixelAt(x + ViewScrollX, y + ViewScrollY), drawn)
                        << facing << " " << seat << " " << x << "," << y;
                    painted += drawn != 0;
                }
            // Without this, a composer that drew nothing would agree with its hit test everywhere.
            EXPECT_GT(painted, 0);
        }
    }
    ViewScrollX = ViewScrollY = 0;
}

TEST(SeatedComposer, RunsOffTheBufferAndHues) {
    const std::vector<u8> record = Record({{-2, -80, {7, 3}},  // row 0: red, a grey
                                           {-2, 48, {4}},      // row 128 ends the frame
                                           {0, -70, {5}}});    // never drawn
    AnimFrame frame;
    ASSERT_TRUE(ParseAnimFrame(record.data(), record.size(), 0, frame));
    CSeatedComposer& c = TheSeatedComposer();
    c.Begin(false, 0, 0, 4, 0);
    c.AddFrame(0, frame);
    // The anchor is column 32, row 80 of the buffer: x -2 gives column 30 and y -80 gives row 0.
    // In the same way y 48 gives row 128.
    EXPECT_EQ(c.BufferPixel(30, 0), 0x7C00);
    EXPECT_EQ(c.BufferPixel(31, 0), 3 * 0x0421);
    EXPECT_EQ(c.BufferPixel(32, 10), 0) << "after a run on row 128 nothing more is drawn";
    // Mirrored, the run is laid right to left from the anchor.
    c.Begin(true, 0, 0, 4, 0);
    c.AddFrame(0, frame);
    // Mirrored, the first pixel lies at 32 + 2 - 1 = 33 and the next one to its left.
    EXPECT_EQ(c.BufferPixel(33, 0), 0x7C00);
    EXPECT_EQ(c.BufferPixel(32, 0), 3 * 0x0421);
}
