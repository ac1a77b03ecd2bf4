// The course map: editing asked of and granted by the server, pins added at the end or in the
// middle of the nearest segment, pulled to a new place or off the window, the 50-pin limit,
// pins on one spot, the world picture painted from the land file, and where the map opens (a
// sign beside it).
#include "client/gumps/ingame/reading/course_gump.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "client/app/hooks/shell_object_windows.h"
#include "client/data/tables/hue_table.h"
#include "tests/client/gumps/framework/desktop/window_room.h"
#include "tests/client/gumps/ingame/player/player_windows_fixture.h"
#include "tests/client/world/journal/journal_lines.h"
#include "tools/content_builder/world_map_file.h"

namespace {

constexpr u32 kMap = 0x40000600;
constexpr int kMapGraphic = 0x14EB;
constexpr int kOwnArt = 5030;  // a map picture of its own: 300 x 250
constexpr u16 kPinColour = 0x5020;

class CourseGumpTest : public PlayerWindowsTest {
protected:
    CourseGumpTest() : previous_(SetObjectWindowHooks(&objects)) {
        SetStatic(kMapGraphic, kClientTileMapItem);
        LoadTiles();
        art.Solid(kOwnArt, 300, 250, 0x1234);
        art.Solid(5020, 10, 10, kPinColour);
        art.Solid(5021, 8, 8, 0x5021);
        art.Solid(5016, 20, 10, 0x5016);
        art.Solid(5017, 24, 10, 0x5017);
        art.Solid(5018, 20, 10, 0x5018);
        TheClientWorld().UpdateObject(kMap, kMapGraphic, 0, 1, 10, 10, 0, 0, 0, 0);
    }
    ~CourseGumpTest() override {
        TheGumpDesktop().DeleteAllGumps();
        SetObjectWindowHooks(previous_);
    }
    CClientMapItem* Map() {
        return static_cast<CClientMapItem*>(TheClientWorld().FindBySerial(kMap));
    }
    // 0x90 for the map with an art and the rectangle and picture size.
    CCourseGump* ServerOpensMap(u16 art, std::vector<u16> values = {0, 0, 5120, 4096, 200, 150}) {
        Bytes body;
        PutLong(body, kMap);
        PutShort(body, art);
        for (u16 v : values)
            PutShort(body, v);
        net.ServerSends(ServerPacket(0x90, body, false));
        return FindCourseGump(kMap);
    }
    // 0x56 from the server.
    void ServerPin(u8 action, u8 pin, u16 x, u16 y) {
        Bytes body;
        PutLong(body, kMap);
        body.push_back(action);
        body.push_back(pin);
        PutShort(body, x);
        PutShort(body, y);
        net.ServerSends(ServerPacket(0x56, body, false));
    }
    // 0x56 from the client, window coordinates.
    static Bytes PinRequest(u8 action, u8 pin, int x, int y) {
        Bytes p{0x56};
        PutLong(p, kMap);
        p.push_back(action);
        p.push_back(pin);
        PutShort(p, u16(x - 24));
        PutShort(p, u16(y - 31));
        return p;
    }
    CCourseGump* EditableMapWith(const std::vector<std::pair<int, int>>& pins) {
        CCourseGump* c = ServerOpensMap(kOwnArt);
        for (const auto& [x, y] : pins)
            Map()->EditPins(1, 0, x, y);
        ServerPin(7, 1, 0, 0);
        net.ClientSent();
        return c;
    }
    void ClickAt(CCourseGump* c, int x, int y) {
        c->OnLeftDown(x, y);
        c->OnLeftUp(x, y);
        Clock().Advance(600);
        c->OnHover();
    }
    std::vector<std::pair<int, int>> Pins() {
        std::vector<std::pair<int, int>> out;
        for (const CoursePin* p = Map()->firstPin; p != nullptr; p = p->next)
            out.emplace_back(p->loc.x, p->loc.y);
        return out;
    }

    ShellObjectWindows objects;

private:
    ObjectWindowHooks* previous_;
};

// What the server gives to be read, a course map (0x90) and a sign (0x8B), opens clear of the
// player and of the status window and the backpack.
TEST_F(CourseGumpTest, ACourseMapAndASignOpenClearOfThePlayerAndOfTheWindowsOpen) {
    constexpr u16 kSignArt = 2500;
    art.Solid(kSignArt, 200, 150, 0x2500);
    for (const bool sign : {false, true}) {
        SCOPED_TRACE(sign ? "a sign" : "a course map");
        TheGumpDesktop().DeleteAllGumps();
        const std::vector<ClipRect> open =
            window_room::OpenWindowsAt({window_room::kStatus, window_room::kBackpack});
        CGump* opened = nullptr;
        if (sign) {
            Bytes body;
            PutLong(body, kMap);
            PutShort(body, kSignArt);
            for (const std::string& text : {std::string("Inn"), std::string("Rooms to let")}) {
                PutShort(body, u16(text.size() + 1));
                PutText(body, text, text.size() + 1);
            }
            net.ServerSends(ServerPacket(0x8B, body, true));
            for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
                if (g->IsKind(GumpKind::kSign)) opened = g;
        } else {
            // A picture of 200 x 150 in the world map's frame.
            opened = ServerOpensMap(CCourseGump::kWorldMapArt);
        }
        ASSERT_NE(opened, nullptr);
        EXPECT_TRUE(window_room::StandsClear(*opened, open));
    }
}

TEST_F(CourseGumpTest, EditingIsTheServersToGrantAndAClickThenAppendsAtThePoint) {
    CCourseGump* c = ServerOpensMap(kOwnArt);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->width, 300);
    ClickAt(c, 80, 90);
    EXPECT_TRUE(Pins().empty());
    EXPECT_TRUE(net.ClientSent().empty());
    c->RequestEditing();
    EXPECT_EQ(net.ClientSent(), PinRequest(6, 0, 24, 31));
    EXPECT_FALSE(c->Editing());
    TheJournal().Reset();
    ServerPin(8, 0, 0, 0);
    EXPECT_FALSE(c->Editing());
    EXPECT_EQ(JournalCount("Request to edit denied."), 1);
    ServerPin(7, 1, 0, 0);
    ASSERT_TRUE(c->Editing());
    ClickAt(c, 80, 90);
    EXPECT_EQ(Pins(), (std::vector<std::pair<int, int>>{{80, 90}}));
    EXPECT_EQ(net.ClientSent(), PinRequest(1, 0, 80, 90));
    EXPECT_EQ(c->Frame(0)->At(80, 90), kPinColour);
    // The server's echo of another change lands with the offsets put back.
    ServerPin(1, 0, 100 - 24, 120 - 31);
    EXPECT_EQ(Pins().back(), (std::pair<int, int>{100, 120}));
}

TEST_F(CourseGumpTest, AClickBesideASegmentInsertsAtItsMidpoint) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> pins;
        int x, y;
        Bytes sent;
        std::vector<std::pair<int, int>> after;
    } const cases[] = {
        {"beside the middle of segment 2-3",
         {{40, 60}, {100, 60}, {160, 60}},
         131,
         65,
         PinRequest(2, 2, 130, 60),
         {{40, 60}, {100, 60}, {130, 60}, {160, 60}}},
        {"far from every segment",
         {{40, 60}, {100, 60}},
         70,
         120,
         PinRequest(1, 0, 70, 120),
         {{40, 60}, {100, 60}, {70, 120}}},
        {"past a segment's end",
         {{40, 60}, {100, 60}},
         115,
         60,
         PinRequest(1, 0, 115, 60),
         {{40, 60}, {100, 60}, {115, 60}}},
        // Two pins on one spot make no segment: the next segment is still found.
        {"pins on one spot",
         {{60, 60}, {60, 60}, {120, 60}},
         90,
         62,
         PinRequest(2, 2, 90, 60),
         {{60, 60}, {60, 60}, {90, 60}, {120, 60}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CCourseGump* c = EditableMapWith(k.pins);
        ClickAt(c, k.x, k.y);
        EXPECT_EQ(net.ClientSent(), k.sent);
        EXPECT_EQ(Pins(), k.after);
        TheGumpDesktop().DeleteAllGumps();
        Map()->EditPins(5, 0, 0, 0);
    }
}

TEST_F(CourseGumpTest, FiftyPinsTakeNoMoreAndShowNoInsertMarker) {
    std::vector<std::pair<int, int>> pins;
    for (int i = 0; i < 49; ++i)
        pins.push_back({30 + i * 5, 40 + (i % 2) * 60});
    CCourseGump* c = EditableMapWith(pins);
    c->OnMouseOver(33, 70);
    EXPECT_TRUE(c->InsertMarkerShown());
    ClickAt(c, 200, 200);
    EXPECT_EQ(Map()->pinCount, 50);
    EXPECT_FALSE(c->InsertMarkerShown());
    net.ClientSent();
    ClickAt(c, 210, 210);
    c->OnMouseOver(33, 70);
    EXPECT_EQ(Map()->pinCount, 50);
    EXPECT_FALSE(c->InsertMarkerShown());
    EXPECT_TRUE(net.ClientSent().empty());
}

TEST_F(CourseGumpTest, APinPulledOffTheWindowGoesAndOneHeldInPlaceMovesToTheSamePoint) {
    CCourseGump* c = EditableMapWith({{40, 60}, {100, 60}, {160, 60}});
    c->OnLeftDown(100, 60);
    c->OnDrag(120, 80);
    EXPECT_EQ(Map()->pinCount, 2);  // out of the list while it is pulled
    c->OnDrag(400, 80);             // off the window
    c->OnLeftUp(400, 80);
    EXPECT_EQ(net.ClientSent(), PinRequest(4, 1, 0 + 24, 0 + 31));
    EXPECT_EQ(Pins(), (std::vector<std::pair<int, int>>{{40, 60}, {160, 60}}));
    // Held on a pin past the double-click time, then let go at once: a move to the same place.
    c->OnLeftDown(160, 60);
    Clock().Advance(600);
    c->OnHover();
    c->OnLeftUp(160, 60);
    EXPECT_EQ(net.ClientSent(), PinRequest(3, 1, 160, 60));
    EXPECT_EQ(Pins(), (std::vector<std::pair<int, int>>{{40, 60}, {160, 60}}));
    // Pulled to a new place inside the window.
    c->OnLeftDown(40, 60);
    c->OnDrag(70, 100);
    c->OnLeftUp(70, 100);
    EXPECT_EQ(net.ClientSent(), PinRequest(3, 0, 70, 100));
    EXPECT_EQ(Pins(), (std::vector<std::pair<int, int>>{{70, 100}, {160, 60}}));
}

TEST_F(CourseGumpTest, TheWorldMapArtPaintsTheLandOfItsRectangleByDensity) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zq_course_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    host.directory = dir.string();
    // A 64 x 64 picture with one land pixel, at world (800, 640).
    std::vector<bool> land(64 * 64, false);
    land[10 * 64 + 10] = true;
    const std::vector<u8> file = WriteWorldMapPicture(64, 64, land);
    std::ofstream(dir / "mroridop.rle", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    HueEntry* hue = TheHueTable().MutableHue(348);
    ASSERT_NE(hue, nullptr);
    const HueEntry saved = *hue;
    hue->colours[0] = 0x03E0;
    // The rectangle (0, 0)-(1280, 1024) is file pixels 0..15 scaled to 64 x 64: four to one.
    CCourseGump* c = ServerOpensMap(5021, {0, 0, 1280, 1024, 64, 64});
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->width, 64 + 44);
    EXPECT_EQ(c->height, 64 + 61);
    EXPECT_EQ(c->Frame(0)->At(24 + 40, 31 + 40), 0x03E0);
    EXPECT_NE(c->Frame(0)->At(24 + 41, 31 + 41), 0x03E0);
    EXPECT_NE(c->Frame(0)->At(24 + 39, 31 + 40), 0x03E0);
    *hue = saved;
    std::filesystem::remove_all(dir);
}

}  // namespace
