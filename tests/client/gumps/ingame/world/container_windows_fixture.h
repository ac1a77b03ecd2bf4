#pragma once
// The drag picture and the container windows under test: the player's windows' fixture with
// an install of static art written by the content builder's writer (solid pictures of known
// sizes and colours), the container and board art, a world-view gump over a recording walker
// whose picks the test places, and helpers that put items into containers as the server's
// packets do.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "client/data/cache/data_file_cache.h"
#include "client/gumps/ingame/world/container_gump.h"
#include "client/gumps/ingame/world/drag_gump.h"
#include "client/gumps/ingame/world/map_gump.h"
#include "client/gumps/ingame/world/map_gump_walker.h"
#include "tests/client/gumps/ingame/player/player_windows_fixture.h"
#include "tests/doubles/client/still_map_gump_walker.h"
#include "tools/content_builder/art_files.h"
#include "tools/content_builder/client_files.h"

// Graphics of the fixture and their static art (width x height, one colour).
namespace fixture_items {
struct Art {
    int graphic;
    int width, height;
    u16 colour;
};
constexpr int kPack = 3701;    // a backpack: gump art 60
constexpr int kPouch = 3702;   // a pouch: gump art 61, item area 108 x 94
constexpr int kChest = 3703;   // a chest: gump art 62
constexpr int kCorpse = 8198;  // a corpse: gump art 9
constexpr int kGem = 0x0050;
constexpr int kArrows = 0x0051;  // stackable
constexpr int kPlank = 0x0052;   // wider than a pouch's item area
constexpr int kTable = 0x0053;   // a surface 6 high
constexpr int kWall = 0x0054;    // impassable
constexpr int kCoins = 3821;
constexpr int kBoardPiece = 13700;  // gump art 2331
constexpr Art kArts[] = {
    {kPack, 30, 30, 0x7C00},   {kPouch, 20, 20, 0x7C01},     {kChest, 30, 24, 0x7C02},
    {kCorpse, 40, 20, 0x7C03}, {kGem, 20, 20, 0x03E0},       {kArrows, 10, 10, 0x001F},
    {kPlank, 150, 10, 0x4210}, {kTable, 20, 20, 0x2108},     {kWall, 20, 20, 0x1084},
    {kCoins, 10, 10, 0x7FE0},  {kCoins + 1, 12, 12, 0x7FE1}, {kCoins + 2, 14, 14, 0x7FE2},
    {0x0100, 20, 20, 0x7C04},  {0x0103, 10, 10, 0x7C05},     {0x0104, 30, 30, 0x7C06},
};
}  // namespace fixture_items

// The world view's picking as the drag picture sees it: screen boxes that name objects by
// serial (so a taken-up object is no longer there), and the ground under a point.
class BoxWalker : public StillMapGumpWalker {
public:
    struct Box {
        int left, top, right, bottom;
        u32 serial;
    };
    void WalkToward(int direction, bool run) override {
        calls.push_back("toward " + std::to_string(direction) + (run ? " run" : " walk"));
    }
    CClientObject* PickWorldObject(int x, int y) override {
        for (const Box& b : boxes)
            if (x >= b.left && x < b.right && y >= b.top && y < b.bottom)
                return TheClientWorld().FindBySerial(b.serial);
        return nullptr;
    }
    CDisplayObject* PickAnyObject(int x, int y) override {
        groundPoints.push_back({x, y});
        return ground;
    }
    std::vector<Box> boxes;
    CDisplayObject* ground = nullptr;
    std::vector<std::pair<int, int>> groundPoints;
    std::vector<std::string> calls;
};

class ContainerWindowsTest : public PlayerWindowsTest {
protected:
    ContainerWindowsTest() {
        using namespace fixture_items;
        dir_ = std::filesystem::temp_directory_path() /
               ("zq_container_windows_" + std::to_string(::getpid()));
        std::vector<IndexedRecord> records(0x4000 + 0x2100);
        for (const Art& a : kArts) {
            std::vector<u16> pixels(static_cast<size_t>(a.width) * a.height, a.colour);
            records[static_cast<size_t>(0x4000 + a.graphic)] =
                IndexedRecord{true, EncodeStaticArt(pixels.data(), a.width, a.height), 0};
        }
        InstallArt(records);
        for (int g : {kPack, kPouch, kChest, kCorpse})
            SetStatic(g, kClientTileContainer);
        SetStatic(kArrows, kClientTileStackable);
        SetStatic(kCoins, kClientTileStackable);
        SetStatic(kTable, kClientTileSurface, 6);
        SetStatic(kWall, kClientTileImpassable, 20);
        // The worn backpack is a container as well.
        statics[fixture_wear::kBackpack.graphic].flags |= kClientTileContainer;
        LoadTiles();
        art.Solid(60, 230, 200, 0x2222);
        art.Solid(80, 40, 40, 0x3333);
        art.Solid(61, 170, 140, 0x2223);
        art.Solid(62, 180, 160, 0x2224);
        art.Solid(9, 150, 210, 0x2225);
        art.Solid(69, 10, 10, 0x0069);
        art.Solid(70, 10, 10, 0x0070);
        art.Solid(2331, 16, 16, 0x2331);
        oldWalker_ = SetMapGumpWalker(&walker);
        map = TheGumpDesktop().Open<CMapGump>();
        map->visible = true;
        hooks.calls.clear();
    }
    ~ContainerWindowsTest() override {
        TheGumpDesktop().DeleteAllGumps();
        SetMapGumpWalker(oldWalker_);
        TheDataCache().Shutdown();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // The data files of the install hold these art records (the others are empty).
    void InstallArt(const std::vector<IndexedRecord>& records) {
        TheDataCache().Shutdown();
        std::filesystem::create_directories(dir_);
        auto write = [this](const std::string& name, const std::vector<u8>& bytes) {
            std::ofstream(dir_ / name, std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        };
        for (int f = 0; f < kDataFileCount; ++f)
            write(DataFileTable(f).name, {});
        std::vector<u8> index, data;
        WriteIndexedRecords(records, index, data);
        write("artidx.mul", index);
        write("art.mul", data);
        DataCacheSettings s;
        s.hdDir = dir_.string() + "/";
        s.maximumInstall = true;
        TheDataCache().Init(s);
    }
    // A container lying at the player's feet (or at (x, y)).
    CClientContainer* Box(u32 serial, int graphic, int x = 10, int y = 10) {
        return static_cast<CClientContainer*>(TheClientWorld().UpdateObject(
            serial, static_cast<u16>(graphic), 0, 1, x, y, 0, 0, 0, 0));
    }
    // An item put into a container as packet 0x25 does.
    CClientObject* Put(u32 serial, int graphic, u32 container, int x, int y, u16 amount = 1,
                       u16 hue = 0) {
        return TheClientWorld().AddContainedObject(serial, static_cast<u16>(graphic), 0, amount, x,
                                                   y, container, hue);
    }
    // The container's window as packet 0x24 opens it.
    CContainerGump* Open(u32 container, int art) {
        CGump* g = TheGumpDesktop().OpenGump(container, art, nullptr, true);
        return g != nullptr ? g->As<CContainerGump>() : nullptr;
    }
    // Takes an object into the hand with the pointer at (x, y).
    CDragGump* TakeUp(u32 serial, int px, int py, u16 amount = 0) {
        MoveTo(px, py);
        TakeUpObject(TheClientWorld().FindBySerial(serial), amount);
        return TheDragGump();
    }
    int Sounds(int sound) const {
        int n = 0;
        for (const std::string& c : hooks.calls)
            n += c == "PlaySound " + std::to_string(sound);
        return n;
    }
    // Everything sent since the last call, minus the pick-up requests (0x07, 7 bytes) that open
    // the sequence.
    Bytes SentAfterPickUp() {
        Bytes sent = net.ClientSent();
        while (sent.size() >= 7 && sent[0] == 0x07)
            sent.erase(sent.begin(), sent.begin() + 7);
        return sent;
    }

    BoxWalker walker;
    CMapGump* map = nullptr;

private:
    std::filesystem::path dir_;
    MapGumpWalker* oldWalker_ = nullptr;
};
