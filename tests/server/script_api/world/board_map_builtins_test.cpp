// The board and map builtins from a compiled script: the nearest board lying in the world
// (the newer on a tie, none inside a container), a post stamped with the game clock and loop
// time, a map's properties and the world points of its pins.
#include <gtest/gtest.h>

#include "core/loop_state.h"
#include "server/net/protocol_world_services.h"
#include "server/world/items/bulletin_board.h"
#include "server/world/items/item_kinds.h"
#include "server/world/objects/object_manager.h"
#include "tests/doubles/server/noon_clock_world.h"
#include "tests/server/script_api/builtin_script_fixture.h"

namespace {

// Board() relies on this graphic making a CBulletinBoard, and the carried board in the test is
// made from it too.
constexpr int kBoardGraphic = 7775;

// Day 2 of the week, 03:07.
class FixedClock : public NoonClockWorld {
public:
    void GameClock(int& hour, int& minute, int& pulseInMinute) override {
        hour = 3;
        minute = 7;
        pulseInMinute = 0;
    }
    int GameDay() override { return 2; }
};

class BoardBuiltins : public BuiltinScriptTest {
protected:
    // The base fixture is set up first, then the fixed clock and loop time go in, so the script's
    // setPostTime reads known values. The previous services are kept for TearDown.
    void SetUp() override {
        BuiltinScriptTest::SetUp();
        saved_ = SetProtocolWorldServices(&clock_);
        SetLoopTime(4242);
        // The test writes spot into the instance before each use. The script stores its answer in
        // "board" even when nothing was found, and reads "message" only when there is a board to
        // post on.
        Compile({{"boards", R"(
member loc spot;
trigger use {
    obj board = findClosestBBoard(spot);
    setObjVar(this, "board", board);
    obj none;
    if (board != none) {
        obj message = getObjVar(this, "message");
        setPostTime(message);
    }
    return 1;
}
)"}});
    }
    // Undone in the reverse order of SetUp. The services pointer must leave clock_ before the
    // fixture, which owns it, is destroyed.
    void TearDown() override {
        SetLoopTime(0);
        SetProtocolWorldServices(saved_);
        BuiltinScriptTest::TearDown();
    }
    CBulletinBoard* Board(int x, int y) {
        CItem* item = PlacedItem(x, y, 0, kBoardGraphic);
        EXPECT_TRUE(item->IsBulletinBoard());
        return static_cast<CBulletinBoard*>(item);
    }

private:
    FixedClock clock_;
    ProtocolWorldServices* saved_ = nullptr;
};

TEST_F(BoardBuiltins, TheNearestBoardAndAPostStampedNow) {
    CItem* asker = Scripted("boards", 1, 1);
    CScriptInstance* in = First(asker);
    CItem* message = PlacedItem(2, 2, 0);
    ObjVars::Set(asker->ScriptAttachments(), "message", kTypeObject,
                 ScriptListValue::Int(static_cast<s32>(message->GetSerial())));
    // Asks the script for the board nearest to a spot. The result starts at 12345, so a 0 has to
    // come from the stored variable and not from the initial value.
    auto nearest = [&](int x, int y) {
        Member(in, "spot").c = ScriptLoc{static_cast<s16>(x), static_cast<s16>(y), 0};
        Use(asker);
        u32 board = 12345;
        ObjVars::GetObject(asker->ScriptAttachments(), "board", board);
        return board;
    };
    EXPECT_EQ(nearest(15, 10), 0u) << "no board yet";
    EXPECT_EQ(VarInt(message, "postTime"), -12345) << "nothing stamped without a board";

    // The order of creation matters: north is made after east, so it is the newer when both are 5
    // away.
    CBulletinBoard* far = Board(30, 30);
    CBulletinBoard* east = Board(20, 10);   // 5 east of (15, 10)
    CBulletinBoard* north = Board(15, 5);   // 5 north of it, and newer
    // The bag lies at (14, 10), nearer to the first spot than any board on the ground, so a search
    // that looked into containers would choose the carried one.
    CItem* bag = PlacedItem(14, 10, 0, kBag);
    auto* carried = static_cast<CBulletinBoard*>(NewItem(kBoardGraphic));
    ASSERT_TRUE(carried->AddToContainer(bag, Location(0, 0, 0)));
    struct Case {
        int x, y;
        CBulletinBoard* board;
    } const cases[] = {{15, 10, north}, {21, 11, east}, {60, 60, far}, {14, 10, north}};
    for (const Case& c : cases)
        EXPECT_EQ(nearest(c.x, c.y), c.board->GetSerial()) << c.x << "," << c.y;

    // Minutes from the fixed clock: 2880 for the days, 180 for the hours and 7 more make 3067.
    EXPECT_EQ(VarInt(message, "postTime"), 2 * 1440 + 3 * 60 + 7);
    EXPECT_EQ(VarInt(message, "msgTime"), 4242);
}

TEST_F(BoardBuiltins, AMapsPropertiesAndPins) {
    // Both results are packed as bits. In valid, 1 is the map before any properties, 2 with height
    // 0, 4 with both sides set and 8 the asking item; in found, the bits are pins 0, 1, 2 and -1.
    Compile({{"maps", R"(
trigger use {
    obj map = getObjVar(this, "map");
    int before = isValidMap(map);
    setMapProperties(map, 99, 100, 200, 300, 400, 0, 50);
    int blank = isValidMap(map);
    setMapProperties(map, 99, 100, 200, 300, 400, 65636, 50);
    loc first = 0, 0, 0;
    loc second = 0, 0, 0;
    loc none = 7, 7, 7;
    int found = getMapPoint(first, map, 0) + (2 * getMapPoint(second, map, 1));
    found = found + (4 * getMapPoint(none, map, 2));
    found = found + (8 * getMapPoint(none, map, 0 - 1));
    int valid = before + (2 * blank);
    valid = valid + (4 * isValidMap(map));
    valid = valid + (8 * isValidMap(this));
    setObjVar(this, "valid", valid);
    setObjVar(this, "found", found);
    setObjVar(this, "first", first);
    setObjVar(this, "second", second);
    setObjVar(this, "none", none);
    return 1;
}
)"}});
    CItem* asker = Scripted("maps", 1, 1);
    auto* map = static_cast<CMapItem*>(g_objectManager.CreateItem(kMapGraphic));
    ASSERT_TRUE(map->IsMap());
    map->PlaceInWorld(Location(3, 3, 0));
    // Two pins at different chart points, so indexes 0 and 1 exist and 2 is the first one past the
    // end.
    map->EditCourse(1, 0, 0, 0);
    map->EditCourse(1, 0, 50, 25);
    ObjVars::Set(asker->ScriptAttachments(), "map", kTypeObject,
                 ScriptListValue::Int(static_cast<s32>(map->GetSerial())));
    Use(asker);
    // Blank at first and with a height of 0; the width 65636 keeps its low 16 bits (100).
    EXPECT_EQ(VarInt(asker, "valid"), 4);
    EXPECT_EQ(map->GetExtents().width, 100);
    EXPECT_EQ(map->GetExtents().x1, 100);
    EXPECT_EQ(map->GetExtents().y2, 400);
    // 1 + 2: both pins were found, while index 2 and index -1 were refused.
    EXPECT_EQ(VarInt(asker, "found"), 3);
    auto place = [&](const char* name) {
        Location at;
        ObjVars::GetLocation(asker->ScriptAttachments(), name, at);
        return at;
    };
    // The expected points come from the map itself after the script has set its extents, so they
    // follow the same scaling the builtin should have used.
    EXPECT_EQ(place("first"), map->CoursePointToWorld(map->GetCourse()[0]));
    EXPECT_EQ(place("second"), map->CoursePointToWorld(map->GetCourse()[1]));
    // Guards against both calls giving the same point, such as the 0, 0, 0 the two variables start
    // with.
    EXPECT_NE(place("first"), place("second"));
    EXPECT_EQ(place("none"), Location(7, 7, 7)) << "a missing pin leaves the point";
}

}  // namespace
