// Golden frames of the books, the spellbook open and shut and a spell icon, a server-made gump's two pages,
// the course map over the world picture and the radar, on the demo's gump art, each in the 555
// and the 565 layout.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "client/data/pictures/pixel_format.h"
#include "client/data/skills/spell_tables.h"
#include "client/data/tables/hue_table.h"
#include "client/gumps/ingame/player/radar_gump.h"
#include "client/gumps/ingame/player/spell_icon_gump.h"
#include "client/gumps/ingame/player/spellbook_gump.h"
#include "client/gumps/ingame/reading/course_gump.h"
#include "client/gumps/ingame/server/generic_gump.h"
#include "tests/client/gumps/ingame/reading/book_windows_fixture.h"
#include "tests/client/render/world_view_ring.h"
#include "tests/golden_frame.h"
#include "tests/tools/content_builder/built_font_and_gump_files.h"
#include "tools/content_builder/world_map_file.h"

namespace {

// Each test opens windows through the desktop with fixed contents, draws a whole frame and
// compares the window's rectangle of it with a stored golden picture. InBothLayouts runs a test's
// body once per pixel layout on a fresh desktop, and Matches picks the golden that belongs to that
// layout. The pixel format, the client world, the hue table and the last used spell are shared
// state that outlives a pass, so whatever a body changes there has to be put back or set again
// before the next picture.
constexpr u32 kBook = 0x40000700, kSpellbook = 0x40000701, kMap = 0x40000702;

class BookMapRadarGoldenTest : public BookWindowsTest {
protected:
    BookMapRadarGoldenTest() {
        SetStatic(3834, kClientTileContainer);
        SetStatic(0x14EB, kClientTileMapItem);
        LoadTiles();
        // The process id in the name keeps test processes running at the same time out of each
        // other's directories, since the destructor removes the whole of it.
        dir_ = std::filesystem::temp_directory_path() / ("zq_golden_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        host.directory = dir_.string();
    }
    // The body runs before the members and the base fixtures go, so the windows are deleted while
    // the art and the directory they were opened on still exist.
    ~BookMapRadarGoldenTest() override {
        TheGumpDesktop().DeleteAllGumps();
        SetPixelFormat565(false);
        LastUsedSpell() = -1;
        std::filesystem::remove_all(dir_);
    }
    // `own565`: the 565 picture has colours of its own (the radar's white marker, blends in six
    // green bits) and is kept as a golden of its own.
    ::testing::AssertionResult Matches(const std::string& name, bool use565, const CGump* g,
                                       bool own565 = false) {
        // A minimised window is compared at its shut size. The rectangle is copied out of the
        // whole composed screen without clipping, so the window must lie wholly on the screen, and
        // anything drawn over it becomes part of the picture.
        const int w = g->minimised ? g->minimisedWidth : g->width;
        const int h = g->minimised ? g->minimisedHeight : g->height;
        DrawFrame();
        std::vector<u16> pixels;
        for (int row = g->y; row < g->y + h; ++row)
            for (int col = g->x; col < g->x + w; ++col)
                pixels.push_back(host.presented[static_cast<size_t>(row) * kScreenWidth + col]);
        // With own565 the 565 frame has a golden file of its own, such as radar_565. Otherwise
        // both layouts are checked under the one name.
        if (use565 && own565) return MatchesGolden(name + "_565", pixels.data(), w, h);
        return use565 ? MatchesGolden565(name, pixels.data(), w, h)
                      : MatchesGolden(name, pixels.data(), w, h);
    }
    // An ASSERT that fails inside the body returns from the lambda only, so the other layout is
    // still run.
    template <typename Body>
    void InBothLayouts(Body body) {
        for (bool use565 : {false, true}) {
            SCOPED_TRACE(use565 ? "565" : "555");
            SetPixelFormat565(use565);
            TheGumpDesktop().DeleteAllGumps();
            // The same colour behind the windows in both layouts.
            std::fill(screen.begin(), screen.end(), use565 ? Convert555To565(0x0842) : u16{0x0842});
            TheGumpDesktop().SetScreen(screen.data());
            PlaceRing(0);
            MoveTo(639, 479);  // the pointer away from every window
            body(use565);
        }
    }

    BuiltGumpArt built;
    std::filesystem::path dir_;
};

TEST_F(BookMapRadarGoldenTest, BookSpread) {
    InBothLayouts([this](bool use565) {
        BookItem(kBook);
        ServerOpensBook(kBook, 5, false, "Tales of the Isle", "Ann");
        CBookGump* b = FindBookGump(kBook);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(Matches("book_title_spread", use565, b));
        // The first turn goes from the title spread to pages 2 and 3, so those are the two pages
        // sent before the second picture.
        b->NextPage();
        ServerSendsPages(kBook, {{2, {"The island lies", "in a quiet sea."}},
                                 {3, {"Its town has", "an inn and a", "well."}}});
        EXPECT_TRUE(Matches("book_spread", use565, b));
    });
}

TEST_F(BookMapRadarGoldenTest, SpellbookSpreadsAndIcon) {
    InBothLayouts([this](bool use565) {
        TheClientWorld().UpdateObject(kSpellbook, 3834, 0, 1, 10, 10, 0, 0, 0, 0);
        u32 serial = kSpellbook + 0x100;
        // The spell number travels as the fourth argument, where other objects here pass 1. Each
        // spell is an object of its own inside the book, with serials counting up from 0x40000801.
        for (u16 spell : {1, 3, 9, 10, 33})
            TheClientWorld().AddContainedObject(serial++, 0x1F2D, 0, spell, 0, 0, kSpellbook, 0);
        LastUsedSpell() = 2;
        CSpellbookGump* b = TheGumpDesktop().Open<CSpellbookGump>(10, 10, kSpellbook);
        EXPECT_TRUE(Matches("spellbook_index", use565, b));
        for (int i = 0; i < 4; ++i)
            b->NextPage();
        EXPECT_TRUE(Matches("spellbook_spells", use565, b));
        // Minimised (as a cast from it leaves it), the book shows shut.
        b->Minimize();
        EXPECT_TRUE(Matches("spellbook_closed", use565, b));
        CSpellIconGump* icon = TheGumpDesktop().Open<CSpellIconGump>(500, 400, 32);
        EXPECT_TRUE(Matches("spell_icon", use565, icon));
        LastUsedSpell() = -1;
    });
}

TEST_F(BookMapRadarGoldenTest, GenericGumpPages) {
    InBothLayouts([this](bool use565) {
        GenericGump* g = TheGumpDesktop().Open<GenericGump>(
            20, 20,
            "{page 0}{resizepic 0 0 5170 220 160}{gumppic 170 10 2240}{page 1}"
            "{button 20 110 5016 5017 0 2 0}{checkbox 20 20 5016 5017 1 3}"
            "{radio 60 20 5016 5017 0 4}{page 2}{tilepic 30 30 3834}{gumppic 90 60 2250}",
            std::vector<std::u16string>{}, 0x40000703, 1060);
        EXPECT_TRUE(Matches("generic_gump_page1", use565, g));
        // The page is set directly instead of by pressing the button, and Rebuild follows before
        // the frame is taken so that the picture shows the controls of page 2.
        g->SetPage(2);
        g->Rebuild();
        EXPECT_TRUE(Matches("generic_gump_page2", use565, g));
    });
}

TEST_F(BookMapRadarGoldenTest, CourseMapOverTheWorldPicture) {
    std::vector<bool> land(128 * 128, false);
    // The remainders make both coasts ragged, so a shifted or badly scaled row shows in the
    // picture. Row 30 is land from x = 22 to 99, row 34 from 26 to 95.
    for (int y = 30; y < 90; ++y)
        for (int x = 20 + (y % 7); x < 100 - (y % 5); ++x)
            land[size_t(y) * 128 + size_t(x)] = true;
    const std::vector<u8> file = WriteWorldMapPicture(128, 128, land);
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before a course window looks for it.
    std::ofstream(dir_ / "mroridop.rle", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    // The land is painted in the colours of hue 348, a shared entry, so it is copied first and
    // restored after both passes. The ramp runs from red 10, green 8 at i = 0 to red 25, green 23
    // at i = 31, within five bits, with blue fixed at 4.
    HueEntry* hue = TheHueTable().MutableHue(348);
    const HueEntry saved = *hue;
    for (int i = 0; i < 32; ++i)
        hue->colours[i] = u16((10 + i / 2) << 10 | (8 + i / 2) << 5 | 4);
    InBothLayouts([this](bool use565) {
        TheClientWorld().UpdateObject(kMap, 0x14EB, 0, 1, 10, 10, 0, 0, 0, 0);
        auto* map = static_cast<CClientMapItem*>(TheClientWorld().FindBySerial(kMap));
        // The pins belong to the map item and not to its window, so they survive DeleteAllGumps.
        // Without clearing them the 565 pass would draw six pins instead of three.
        map->EditPins(5, 0, 0, 0);
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{{60, 70}, {140, 90}, {120, 160}})
            map->EditPins(1, 0, x, y);
        // The rectangle of 5120 x 4096 on a picture of 200 x 160 gives 25.6 world units a pixel
        // both ways. The pins above are in window coordinates, which include the frame around the
        // picture.
        CCourseGump* c =
            TheGumpDesktop().Open<CCourseGump>(30, 30, 5021, kMap, 0, 0, 5120, 4096, 200, 160);
        c->SetEditing(true);
        EXPECT_TRUE(Matches("course_map", use565, c, true));
    });
    *hue = saved;
}

TEST_F(BookMapRadarGoldenTest, Radar) {
    InBothLayouts([this](bool use565) {
        CRadarGump* r = TheGumpDesktop().Open<CRadarGump>(100, 100, 5011);
        TheGumpDesktop().radarGump = r;
        EXPECT_TRUE(Matches("radar", use565, r, true));
    });
}

}  // namespace
