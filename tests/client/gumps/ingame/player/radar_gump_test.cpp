// The radar over a small install: terrain colours (the key colour for no terrain and tile 2,
// light grey for white), the far east shown on the left by the wrap, the east area, statics
// under and over the terrain, hued statics, the light, the turned picture in the frame's key
// area, the 500 ms refresh, the blinking marker and the drag bounds; and the radar over the demo
// island, which shows the meadow's path.
#include "client/gumps/ingame/player/radar_gump.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "client/app/hooks/shell_world_hooks.h"
#include "client/data/cache/data_file_cache.h"
#include "client/data/pictures/pixel_format.h"
#include "client/data/tables/hue_table.h"
#include "tests/client/app/client_test_env.h"
#include "tests/client/gumps/ingame/player/player_windows_fixture.h"
#include "tools/content_builder/client_files.h"
#include "tools/content_builder/terrain.h"
#include "tools/content_builder/tile_set.h"

namespace {

constexpr int kArtSide = 64;  // the frame art: 64 x 64, a 32 x 32 window
constexpr u16 kFrameColour = 0x2108;
constexpr int kColumns = 4;  // map blocks written: x below 32
constexpr u16 kPlainTile = 3, kWhiteTile = 5, kHighTile = 6;
constexpr u16 kStatic = 0x0100, kHuedStatic = 0x0101;

void WriteBytes(const std::string& path, const std::vector<u8>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class RadarGumpTest : public PlayerWindowsTest {
protected:
    RadarGumpTest() {
        dir_ = std::filesystem::temp_directory_path() / ("zq_radar_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        host.directory = dir_.string();
        // Terrain: tile 3 at z 0, with tile 2 at (12, 10), a white tile at (13, 10) and a high
        // cell (z 20) at (15, 10).
        std::vector<u8> map;
        for (int column = 0; column < kColumns; ++column)
            for (int row = 0; row < 512; ++row) {
                map.insert(map.end(), {0, 0, 0, 0});
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x) {
                        const int wx = column * 8 + x, wy = row * 8 + y;
                        u16 tile = kPlainTile;
                        s8 z = 0;
                        if (wx == 12 && wy == 10) tile = 2;
                        if (wx == 13 && wy == 10) tile = kWhiteTile;
                        if (wx == 15 && wy == 10) tile = kHighTile, z = 20;
                        map.insert(map.end(), {u8(tile), u8(tile >> 8), u8(z)});
                    }
            }
        TheDataCache().Shutdown();
        for (int f = 0; f < kDataFileCount; ++f)
            WriteBytes(dir_.string() + "/" + DataFileTable(f).name, {});
        WriteBytes(dir_.string() + "/map0.mul", map);
        // Statics of block (1, 1): a plain static at (14, 10) z 5, one under the high cell at
        // (15, 10) z 0, and a hued one at (9, 12).
        std::vector<IndexedRecord> statics(1 * 512 + 2);
        std::vector<u8> block;
        auto put = [&block](u16 g, int x, int y, s8 z, u16 hue) {
            block.insert(block.end(),
                         {u8(g), u8(g >> 8), u8(x), u8(y), u8(z), u8(hue), u8(hue >> 8)});
        };
        put(kStatic, 6, 2, 5, 0);
        put(kStatic, 7, 2, 0, 0);
        put(kHuedStatic, 1, 4, 0, 7);
        statics[1 * 512 + 1] = IndexedRecord{true, block, 0};
        std::vector<u8> index, data;
        WriteIndexedRecords(statics, index, data);
        WriteBytes(dir_.string() + "/staidx0.mul", index);
        WriteBytes(dir_.string() + "/statics0.mul", data);
        DataCacheSettings s;
        s.hdDir = dir_.string() + "/";
        s.maximumInstall = true;
        TheDataCache().Init(s);
        // Colours: tile 0 (no block) 0x0010, tile 3 0x0200, white, statics 0x4000 + g.
        colours_.assign(65536, 0);
        colours_[0] = 0x0010;
        colours_[kPlainTile] = 0x0200;
        colours_[kWhiteTile] = 0x7FFF;
        colours_[kHighTile] = 0x0300;
        colours_[0x4000 + kStatic] = 0x7C00;
        colours_[0x4000 + kHuedStatic] = 0x2800;  // top five bits: 10
        std::vector<u8> bytes;
        for (u16 c : colours_)
            bytes.insert(bytes.end(), {u8(c), u8(c >> 8)});
        WriteBytes(dir_.string() + "/radarcol.mul", bytes);
        HueEntry* hue = TheHueTable().MutableHue(7);
        savedHue_ = *hue;
        hue->colours[10] = 0x0155;
        // The frame: its own colour with a diamond window area in the key colour.
        std::vector<u16> frame(kArtSide * kArtSide, kFrameColour);
        for (int y = 0; y < kArtSide; ++y)
            for (int x = 0; x < kArtSide; ++x)
                if (std::abs(x - kArtSide / 2) + std::abs(y - kArtSide / 2) < 28)
                    frame[size_t(y) * kArtSide + size_t(x)] = 0x0421;
        art.Put(5010, EncodeGumpArt(frame.data(), kArtSide, kArtSide), kArtSide, kArtSide);
        TheClientWorld().globalLight = 0;
    }
    ~RadarGumpTest() override {
        TheGumpDesktop().DeleteAllGumps();
        *TheHueTable().MutableHue(7) = savedHue_;
        TheClientWorld().globalLight = 0;
        TheDataCache().Shutdown();
        std::filesystem::remove_all(dir_);
    }
    CRadarGump* Open() {
        CGump* g = TheGumpDesktop().Open<CRadarGump>(0, 0, 5010);
        TheGumpDesktop().radarGump = g;
        return g->As<CRadarGump>();
    }
    // The map window's pixel of a world cell.
    static u16 Cell(const CRadarGump* r, int x, int y) {
        return r->MapWindow().At(x - r->CornerX(), y - r->CornerY());
    }
    static u16 Grey() { return RgbToPixel16(243, 243, 243); }

    std::vector<u16> colours_;

private:
    std::filesystem::path dir_;
    HueEntry savedHue_;
};

TEST_F(RadarGumpTest, CellsTakeTheirTerrainStaticAndObjectColours) {
    CRadarGump* r = Open();
    ASSERT_EQ(r->width, kArtSide);
    EXPECT_EQ(r->CornerX(), 10 - 16);
    EXPECT_EQ(r->CornerY(), 10 - 16);
    struct {
        const char* what;
        int x, y;
        u16 colour;
    } const cells[] = {
        {"plain terrain", 11, 10, CRadarGump::Shade(0x0200)},
        {"tile 2 is the key colour", 12, 10, RadarKeyColour()},
        {"a white tile shows light grey", 13, 10, CRadarGump::Shade(Grey())},
        {"a static over its terrain", 14, 10, CRadarGump::Shade(0x7C00)},
        {"a static under higher terrain does not show", 15, 10, CRadarGump::Shade(0x0300)},
        {"a hued static takes its ramp's entry", 9, 12, CRadarGump::Shade(0x0155)},
        {"the player", 10, 10, CRadarGump::Shade(colours_[0x4000 + 400])},
        // x -6 .. -1 wrap to 5114 .. 5119, whose blocks the install does not hold.
        {"the far east on the left", -6, 10, CRadarGump::Shade(0x0010)},
        {"the far south (y 4095) above", 11, -1, CRadarGump::Shade(0x0200)},
    };
    for (const auto& c : cells)
        EXPECT_EQ(Cell(r, c.x, c.y), c.colour) << c.what;
    // A radar colour is never see-through.
    for (int j = 0; j < 32; ++j)
        for (int i = 0; i < 32; ++i)
            EXPECT_NE(r->MapWindow().At(i, j), 0);
}

TEST_F(RadarGumpTest, TheEastAreaShowsOnlyItsOwnCellsAndTheLightDarkens) {
    // The radar reads where the player stands; the cell grid keeps it where it was placed.
    const ClientLocation home = player->loc;
    player->loc = ClientLocation{5130, 4090, 0};
    CRadarGump* r = Open();
    player->loc = home;
    EXPECT_EQ(Cell(r, 5119, 4090), RadarKeyColour());
    EXPECT_EQ(Cell(r, 5125, 4096), RadarKeyColour());
    EXPECT_NE(Cell(r, 5125, 4090), RadarKeyColour());
    // Light: 0 keeps the colour (bit 0 set), levels past 31 count as 31, below 0 as 0.
    struct {
        int light;
        u16 shaded;
    } const levels[] = {{0, 0x7FFF},
                        {16, u16((15 << 10 | 15 << 5 | 15) | 1)},
                        {31, 0x0001},
                        {40, 0x0001},
                        {-5, 0x7FFF}};
    for (const auto& l : levels) {
        TheClientWorld().globalLight = l.light;
        EXPECT_EQ(CRadarGump::Shade(0x7FFF), l.shaded) << l.light;
    }
    // A ghost sees no darkness.
    TheClientWorld().globalLight = 20;
    player->graphic = 402;
    EXPECT_EQ(CRadarGump::Shade(0x7FFF), 0x7FFF);
}

TEST_F(RadarGumpTest, TheMapIsLaidTurnedIntoTheKeyAreaAndTheFrameStays) {
    CRadarGump* r = Open();
    const Bitmap16& picture = *r->Frame(0);
    EXPECT_EQ(picture.At(0, 0), kFrameColour);
    EXPECT_EQ(picture.At(kArtSide - 1, kArtSide / 2), kFrameColour);
    // Source cell (t, s) lands at (W / 2 - 1 - s + t, s + t) and the pixel below it.
    for (const auto& [t, s] : std::vector<std::pair<int, int>>{{5, 3}, {20, 10}, {16, 16}}) {
        const int px = kArtSide / 2 - 1 - s + t, py = s + t;
        if (px == kArtSide / 2 && (py == kArtSide / 2 || py + 1 == kArtSide / 2)) continue;
        EXPECT_EQ(picture.At(px, py), r->MapWindow().At(t, s)) << t << "," << s;
        EXPECT_EQ(picture.At(px, py + 1), r->MapWindow().At(t, s)) << t << "," << s;
    }
}

TEST_F(RadarGumpTest, TicksRedrawEvery500MsAndBlinkTheMarkerEveryFifth) {
    CRadarGump* r = Open();
    const Bitmap16& picture = *r->Frame(0);
    const u16 white = Use565() ? 0xFFFF : 0x7FFF;
    EXPECT_EQ(picture.At(32, 32), white);  // lit right after a redraw
    const u16 before = Cell(r, 11, 10);
    TheClientWorld().globalLight = 16;
    std::vector<bool> lit;
    for (int tick = 0; tick < 10; ++tick) {
        Clock().Advance(40);
        r->Tick();
        lit.push_back(picture.At(32, 32) == white);
    }
    // 400 ms: no redraw yet; the marker went dark on the 5th tick and lit on the 10th.
    EXPECT_EQ(Cell(r, 11, 10), before);
    EXPECT_EQ(lit,
              (std::vector<bool>{true, true, true, true, false, false, false, false, false, true}));
    Clock().Advance(100);
    r->Tick();
    EXPECT_EQ(Cell(r, 11, 10), CRadarGump::Shade(0x0200));
    EXPECT_NE(Cell(r, 11, 10), before);
    // Other callers redraw at once.
    TheClientWorld().globalLight = 0;
    ShellWorldHooks shell;
    shell.RedrawRadar();
    EXPECT_EQ(Cell(r, 11, 10), before);
}

TEST_F(RadarGumpTest, DraggingStopsWithSomeOfTheRadarOnTheScreen) {
    CRadarGump* r = Open();
    r->PlaceAt(200, 200);
    r->OnLeftDown(30, 30);
    r->OnDrag(30 - 1000, 30 - 1000);
    EXPECT_EQ(r->x, 160 - kArtSide);
    EXPECT_EQ(r->y, 160 - kArtSide);
    r->OnDrag(30 + 2000, 30 + 2000);
    EXPECT_EQ(r->x, 480);
    EXPECT_EQ(r->y, 320);
    r->OnLeftUp(0, 0);
    r->OnRightUp(0, 0);
    EXPECT_EQ(TheRadarGump(), nullptr);
}

// The radar over the demo island with the player by the meadow path's fork: the path's dirt
// shows in colours of its own, far from the grass about it, from the south gate to the ends of
// both arms, so that the overview leads the way to the orcs' camp and to the young wolf.
class IslandRadarTest : public PlayerWindowsTest {
protected:
    static constexpr int kSide = 96;  // a 48 x 48 window: 24 cells each way

    IslandRadarTest() {
        env_.LinkClientInstall();
        TheDataCache().Shutdown();
        DataCacheSettings s;
        s.hdDir = env_.InstallDir();
        s.maximumInstall = true;
        TheDataCache().Init(s);
        host.directory = env_.Dir();
        std::vector<u16> frame(kSide * kSide, kFrameColour);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if (std::abs(x - kSide / 2) + std::abs(y - kSide / 2) < kSide / 2 - 4)
                    frame[size_t(y) * kSide + size_t(x)] = 0x0421;
        art.Put(5010, EncodeGumpArt(frame.data(), kSide, kSide), kSide, kSide);
        TheClientWorld().globalLight = 0;
    }
    ~IslandRadarTest() override {
        TheGumpDesktop().DeleteAllGumps();
        TheDataCache().Shutdown();
    }
    // The sum of the channels' differences of two colours (0 .. 93).
    static int Apart(u16 a, u16 b) {
        int d = 0;
        for (int shift : {0, 5, 10})
            d += std::abs(((a >> shift) & 31) - ((b >> shift) & 31));
        return d;
    }

    ClientTestEnv env_;
};

TEST_F(IslandRadarTest, ThePathShowsFromTheSouthGateToBothEnds) {
    const DemoPlaces places = BuildDemoWorld(0, 0, 1024, 1024).places;
    // On the path a step north of the fork: the player's own cell shows the player.
    player->loc =
        ClientLocation{places.meadowPath.x, s16(places.meadowPath.y - 1), places.meadowPath.z};
    CGump* g = TheGumpDesktop().Open<CRadarGump>(0, 0, 5010);
    TheGumpDesktop().radarGump = g;
    const CRadarGump* r = g->As<CRadarGump>();
    const std::vector<u16> colours = ReadRadarColours(env_.InstallDir() + "radarcol.mul");
    std::vector<u16> path, grass;
    for (int i = 0; i < 4; ++i) {
        path.push_back(CRadarGump::Shade(colours[demo_tiles::kDirt + i]));
        grass.push_back(CRadarGump::Shade(colours[demo_tiles::kGrass + i]));
    }
    for (u16 p : path)
        for (u16 q : grass)
            EXPECT_GE(Apart(p, q), 12) << std::hex << p << " beside " << q;
    const auto onPath = [&](int x, int y) {
        const u16 c = r->MapWindow().At(x - r->CornerX(), y - r->CornerY());
        return std::find(path.begin(), path.end(), c) != path.end();
    };
    for (const Location& at :
         {places.southGate, places.meadowPath, places.campPath, places.ruinPath})
        EXPECT_TRUE(onPath(at.x, at.y)) << at.x << "," << at.y;
    int shown = 0;
    for (int y = r->CornerY(); y < r->CornerY() + kSide / 2; ++y)
        for (int x = r->CornerX(); x < r->CornerX() + kSide / 2; ++x)
            shown += onPath(x, y);
    EXPECT_GE(shown, 3 * 40) << "path cells on the radar";
}

}  // namespace
