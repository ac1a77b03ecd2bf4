// Maps on the wire: a used map opens its window (0x90) and shows its course (0x56 clear, then
// each point), a blank one opens nothing; course pins (0x56) from clients: one editor at a time,
// whose edits reach the others near the map, and nobody else's.
#include "server/net/requests/map_requests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/player/player_use.h"
#include "server/world/items/item_kinds.h"
#include "server/world/objects/object_manager.h"
#include "tests/server/net/player_world_test.h"

namespace {

class MapRequestsTest : public PlayerWorldTest {
protected:
    void SetUp() override {
        PlayerWorldTest::SetUp();
        GetTileData().MutableStatic(kMapGraphic)->layer = 2;
        map = static_cast<CMapItem*>(g_objectManager.CreateItem(kMapGraphic));
        map->PlaceInWorld(Location(21, 20, 0));
        bob = Player("Bob", 23, 20);
        Connect(bob);
        far = Player("Far", 60, 20);
        Connect(far);
        for (FakePlayer* p : {ann, bob, far}) {
            p->SetSerial(g_objectManager.NewSerial());
            p->loggedIn = true;
            Received(p);
        }
    }
    void TearDown() override {
        GetTileData().MutableStatic(kMapGraphic)->layer = 0;
        PlayerWorldTest::TearDown();
    }
    std::string Pin(FakePlayer* from, const std::string& fields) {
        std::string out;
        for (const auto& p : Run(Request("56 " + Serial(map->GetSerial()) + " " + fields), from))
            out += (out.empty() ? "" : " | ") + ToHex(p);
        return out;
    }
    std::string Hex(FakePlayer* p) {
        std::string out;
        for (const auto& packet : Received(p)) out += (out.empty() ? "" : " | ") + ToHex(packet);
        return out;
    }
    std::string Course() const {
        std::string out;
        for (const Location& p : map->GetCourse())
            out += (out.empty() ? "" : " ") + std::to_string(p.x) + "," + std::to_string(p.y);
        return out;
    }

    CMapItem* map = nullptr;
    FakePlayer* bob = nullptr;
    FakePlayer* far = nullptr;
};

TEST_F(MapRequestsTest, AUsedMapOpensItsWindowAndShowsItsCourse) {
    map->SetExtents({0x0100, 0x0200, 0x0300, 0x0400, 200, 200});
    map->EditCourse(1, 0, 10, 20);
    map->EditCourse(1, 0, -3, 7);
    UseObject(ann, ann->GetSerial(), ann->GetWorldLocation(), map, 0);
    const std::string s = Serial(map->GetSerial());
    // Gump art 5021 + quality 2; the rectangle; the picture 200 x 200.
    EXPECT_EQ(Hex(ann), "90 " + s + " 13 9F 01 00 02 00 03 00 04 00 00 C8 00 C8 | 56 " + s +
                            " 05 00 00 00 00 00 | 56 " + s + " 01 00 00 0A 00 14 | 56 " + s +
                            " 01 00 FF FD 00 07");
}

TEST_F(MapRequestsTest, AMapWithoutAPictureOpensNoWindow) {
    map->SetExtents({0, 0, 400, 400, 0, 200});
    map->EditCourse(1, 0, 10, 20);
    UseObject(ann, ann->GetSerial(), ann->GetWorldLocation(), map, 0);
    EXPECT_EQ(Hex(ann), "");
}

TEST_F(MapRequestsTest, OneEditorAtATimeAndOnlyItsEditsGoOut) {
    const std::string s = Serial(map->GetSerial());
    EXPECT_EQ(Pin(ann, "06 00 00 00 00 00"), "56 " + s + " 07 01 00 00 00 00");  // granted
    EXPECT_EQ(Pin(bob, "06 00 00 00 00 00"), "56 " + s + " 08 00 00 00 00 00");  // refused
    // Bob's edits are ignored; Ann's change the course and reach Bob, not Ann or Far.
    EXPECT_EQ(Pin(bob, "01 00 00 05 00 05"), "");
    EXPECT_EQ(Pin(ann, "01 00 00 0A 00 14"), "");
    EXPECT_EQ(Pin(ann, "02 00 00 01 00 02"), "");
    EXPECT_EQ(Course(), "1,2 10,20");
    EXPECT_EQ(Hex(bob), "56 " + s + " 01 00 00 0A 00 14 | 56 " + s + " 02 00 00 01 00 02");
    EXPECT_EQ(Hex(far), "");
    // An edit the course does not take (no point 5) goes to nobody.
    EXPECT_EQ(Pin(ann, "04 05 00 00 00 00"), "");
    EXPECT_EQ(Hex(bob), "");
    // Ann gives the course back; now Bob may edit.
    EXPECT_EQ(Pin(ann, "06 00 00 00 00 00"), "56 " + s + " 07 00 00 00 00 00");
    EXPECT_EQ(Pin(bob, "06 00 00 00 00 00"), "56 " + s + " 07 01 00 00 00 00");
    // An editor who left the world is forgotten.
    bob->LogOut(0);
    EXPECT_EQ(Pin(ann, "06 00 00 00 00 00"), "56 " + s + " 07 01 00 00 00 00");
    // Out of reach, nothing.
    EXPECT_EQ(Pin(far, "06 00 00 00 00 00"), "");
}

}  // namespace
