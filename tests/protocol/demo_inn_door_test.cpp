// The inn's door as a newcomer meets it, with both halves real and the manual clock: two tiles
// south of the door the character double-clicks it (the client's use request, 0x06); in the
// client's world the door swings to the tile beside its doorway, open, and the character walks
// in through the client's own walk queue, a step at a time as the client's frames pace it. The
// door stays open all the while and shuts behind the character fifteen seconds (60 pulses)
// after it was opened. From inside, two tiles from it again, the character opens it and walks
// out the same way.
#include <gtest/gtest.h>

#include <functional>

#include "client/world/map/client_map.h"
#include "client/world/objects/client_world.h"
#include "server/world/items/doors.h"
#include "tests/protocol/demo_world_walk_fixture.h"
#include "tests/protocol/server_player_place.h"

namespace {

constexpr const char* kName = "Wren";
// The inn's door stands in the middle of its south wall; open, it stands on the tile south-west
// of its doorway.
constexpr int kDoorX = 374, kDoorY = 587;
constexpr int kOpenX = kDoorX - 1, kOpenY = kDoorY + 1;
constexpr int kClosedDoor = 1653;
// The walk queue's direction indices (from north-west, clockwise): north and south.
constexpr int kNorth = 1, kSouth = 5;

class DemoInnDoorTest : public DemoWorldWalkFixture {
protected:
    bool ServerPlace(int& x, int& y) {
        int z = 0;
        bool found = false;
        EXPECT_TRUE(OnServer([&] { found = ServerPlayerPlace(kName, x, y, z); }));
        return found;
    }
    // Whether the server has the inn's door closed in its doorway.
    bool DoorClosed() {
        unsigned closed = 0;
        EXPECT_TRUE(OnServer([&] { closed = ServerItemAt(kDoorX, kDoorY, kClosedDoor); }));
        return closed != 0;
    }
    int WorldPulse() {
        int pulse = 0;
        EXPECT_TRUE(OnServer([&] { pulse = ServerWorldPulse(); }));
        return pulse;
    }
    // The inn's door in the client's world, standing at (x, y); null when it is not there.
    static CClientItem* ClientDoorAt(int x, int y) {
        for (CClientItem* item = TheClientWorld().serverHead; item; item = item->serverNext) {
            if (item->graphic == kClosedDoor && item->inCell && item->IsAt(x, y)) return item;
        }
        return nullptr;
    }
    // The character stands at (x, y) on both sides, its walk settled.
    void StandAt(int x, int y) {
        bool ok = false;
        ASSERT_TRUE(OnServer([&] { ok = PlaceServerPlayer(kName, x, y, 0); }));
        ASSERT_TRUE(ok);
        ASSERT_TRUE(WalkUntil([&] {
            return TheClientMap().centreX == x && TheClientMap().centreY == y && Settled();
        })) << "the client never learnt the character's place";
    }
    // The newcomer's double click on the closed door, two tiles off: the client asks to use the
    // door it shows, and shows it swung open beside its doorway. The world pulse of the use.
    int OpenTheDoor() {
        CClientItem* door = nullptr;
        EXPECT_TRUE(WalkUntil([&] { return (door = ClientDoorAt(kDoorX, kDoorY)) != nullptr; }))
            << "the client shows no closed door in the doorway";
        if (!door) return -1;
        const u32 serial = door->serial;
        const int used = WorldPulse();
        link.SendUseObject(serial);
        EXPECT_TRUE(WalkUntil([&] {
            CClientItem* open = ClientDoorAt(kOpenX, kOpenY);
            return open && open->serial == serial && open->TileGraphic() == kClosedDoor + 1;
        })) << "the client never showed the door open beside its doorway";
        return used;
    }
    // Steps through the client's walk queue toward `to` (straight north or south) until the
    // server has the character there, at most `steps` requests; false when it never got there.
    // Each step is shown before the next is asked, as the client's frames pace a walk, and the
    // door must stand open while the character is on its way.
    bool WalkThrough(int index, int toY, int steps) {
        int x = 0, y = 0;
        for (int i = 0; i < steps; ++i) {
            if (ServerPlace(x, y) && y == toY) return true;
            EXPECT_FALSE(DoorClosed())
                << "the door shut before the character got through, at " << x << "," << y;
            TheWalkQueue().RequestWalk(index, 0);
            WalkUntil(Settled);
        }
        return ServerPlace(x, y) && y == toY;
    }
    // Pulses until the door has shut again; the pulse it stood closed at, -1 when it never did.
    int ShutsAt() {
        int at = -1;
        PulsesUntil(
            [&] {
                if (!DoorClosed()) return false;
                at = WorldPulse();
                return true;
            },
            kDoorCloseTicks + 20);
        return at;
    }
};

TEST_F(DemoInnDoorTest, ANewcomerOpensTheInnsDoorFromTwoTilesAwayAndWalksInAndOut) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    ASSERT_TRUE(OnServer([] { SetServerSpawning(false); }));
    ASSERT_NO_FATAL_FAILURE(HoldTheLoiterersBy(kDoorX, kDoorY));
    ASSERT_NO_FATAL_FAILURE(StandAt(kDoorX, kDoorY + 2));
    // A door the loiterer opened before it was held shuts of itself first.
    ASSERT_TRUE(PulsesUntil([&] { return DoorClosed(); }, 2 * kDoorCloseTicks))
        << "no closed door in the inn's doorway";

    struct Leg {
        const char* what;
        int index;  // the walk's direction
        int toY;    // where it ends: two tiles past the doorway
    } legs[] = {{"in", kNorth, kDoorY - 2}, {"out", kSouth, kDoorY + 2}};
    for (const Leg& leg : legs) {
        SCOPED_TRACE(leg.what);
        const int opened = OpenTheDoor();
        ASSERT_GE(opened, 0);
        ASSERT_TRUE(WalkThrough(leg.index, leg.toY, 8)) << "the character never got through";
        const int through = WorldPulse();
        EXPECT_LT(through - opened, kDoorCloseTicks) << "the walk took longer than the door waits";
        // It shuts behind the character when its time is up, not before.
        const int shut = ShutsAt();
        ASSERT_GE(shut, 0) << "the door never shut";
        EXPECT_GE(shut - opened, kDoorCloseTicks);
        EXPECT_LE(shut - opened, kDoorCloseTicks + 4);
        EXPECT_TRUE(WalkUntil([] { return ClientDoorAt(kDoorX, kDoorY) != nullptr; }))
            << "the client never showed the door shut";
    }
}

}  // namespace
