// The west gate of the shipped demo town, used by a scripted peer over the real link: pulling
// the lever runs its trigger command, which activates both leaves of the gate linked to it; the
// peer sees each leaf swing open (its new place, its open sound) and, pulled again, swing shut.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "server/world/items/item.h"
#include "server/world/objects/object_manager.h"
#include "tests/protocol/peer_world_fixture.h"
#include "tests/protocol/server_player_place.h"

namespace {

constexpr const char* kName = "Wick";
// Where the town places them (town.txt) and their graphics.
constexpr int kLeverX = 366, kLeverY = 571;
constexpr int kLeverGraphic = 4978;
// The north and the south leaf, shut across the gateway in the palisade.
constexpr struct { int x, y, graphic; } kDoors[] = {{364, 573, 1655}, {364, 574, 1657}};
constexpr u16 kDoorOpenSound = 236;

class PeerGateLeverTest : public PeerWorldFixture {};

// Whether the door of that serial stands open on the server (-1: no such door).
int ServerDoorOpen(unsigned serial) {
    const CItem* door = g_objectManager.FindBySerial(serial);
    return door ? (door->GetStatus() & kStatusShowsNextGraphic ? 1 : 0) : -1;
}

TEST_F(PeerGateLeverTest, TheLeverSwingsBothLinkedDoors) {
    LocalPeerWire wire;
    peer::ScriptedPeer wick(wire);
    const u32 self = EnterAsNew(wick, kName);
    ASSERT_NE(self, 0u);

    unsigned lever = 0;
    std::set<unsigned> doors;
    ASSERT_TRUE(OnServer([&] {
        ASSERT_TRUE(MoveServerPlayer(kName, kLeverX + 1, kLeverY, 0));
        lever = ServerItemAt(kLeverX, kLeverY, kLeverGraphic);
        for (const auto& [x, y, graphic] : kDoors)
            if (unsigned door = ServerItemAt(x, y, graphic)) doors.insert(door);
    }));
    ASSERT_NE(lever, 0u) << "no gate lever in the town";
    ASSERT_EQ(doors.size(), 2u) << "the gate's leaves are not both in the town";
    PulsesUntil([] { return false; }, 4, {&wick});
    wick.ClearReceived();

    // Each door the peer sees again at a new place is one it saw open.
    auto swung = [&] {
        std::set<unsigned> seen;
        for (const peer::Packet& p : wick.Received())
            if (p.Id() == 0x1A && doors.count(p.Long(3) & 0x7FFFFFFF))
                seen.insert(p.Long(3) & 0x7FFFFFFF);
        return seen.size();
    };
    auto sounds = [&] {
        size_t n = 0;
        for (const peer::Packet& p : wick.Received())
            n += p.Id() == 0x54 && p.Short(2) == kDoorOpenSound;
        return n;
    };
    ASSERT_TRUE(wick.Use(lever));
    ASSERT_TRUE(PulsesUntil([&] { return swung() == 2 && sounds() == 2; }, 20, {&wick}))
        << ::testing::PrintToString(Ids(wick));
    ASSERT_TRUE(OnServer([&] {
        for (unsigned door : doors)
            EXPECT_EQ(ServerDoorOpen(door), 1);
    }));

    // Pulled again (once the puller may act again) before they close by themselves, the
    // lever shuts them.
    PulsesUntil([] { return false; }, 6, {&wick});
    wick.ClearReceived();
    ASSERT_TRUE(wick.Use(lever));
    ASSERT_TRUE(PulsesUntil([&] { return swung() == 2; }, 20, {&wick}))
        << ::testing::PrintToString(Ids(wick));
    ASSERT_TRUE(OnServer([&] {
        for (unsigned door : doors)
            EXPECT_EQ(ServerDoorOpen(door), 0);
    }));
}

}  // namespace

// From outside the palisade, west of the gateway, where the lever inside is out of reach, a
// double click on either leaf works the whole gate as the lever does: both leaves swing open
// into the town, and the next one shuts them both.
TEST_F(PeerGateLeverTest, FromOutsideEitherLeafSwingsTheWholeGate) {
    LocalPeerWire wire;
    peer::ScriptedPeer wick(wire);
    ASSERT_NE(EnterAsNew(wick, kName), 0u);
    unsigned lever = 0;
    std::vector<unsigned> doors;
    ASSERT_TRUE(OnServer([&] {
        ASSERT_TRUE(MoveServerPlayer(kName, kDoors[0].x - 1, kDoors[0].y, 0));
        lever = ServerItemAt(kLeverX, kLeverY, kLeverGraphic);
        for (const auto& [x, y, graphic] : kDoors)
            doors.push_back(ServerItemAt(x, y, graphic));
    }));
    ASSERT_NE(doors[0], 0u);
    ASSERT_NE(doors[1], 0u);
    const auto gate = [&] {
        int open = 0;
        EXPECT_TRUE(OnServer([&] {
            for (unsigned d : doors)
                open += ServerDoorOpen(d) == 1;
        }));
        return open;
    };
    // The server ignores a use that follows the last one too closely: a pause before each.
    const auto use = [&](unsigned serial) {
        PulsesUntil([] { return false; }, 6, {&wick});
        wick.ClearReceived();
        ASSERT_TRUE(wick.Use(serial));
    };
    ASSERT_NO_FATAL_FAILURE(use(lever));
    EXPECT_TRUE(PulsesUntil([&] { return wick.Heard("I can't reach that."); }, 12, {&wick}))
        << ::testing::PrintToString(wick.Texts());
    EXPECT_EQ(gate(), 0) << "the lever worked from outside";
    for (unsigned leaf : doors) {
        ASSERT_NO_FATAL_FAILURE(use(leaf));
        EXPECT_TRUE(PulsesUntil([&] { return gate() == 2; }, 12, {&wick}))
            << "the gate did not open whole: " << gate() << " leaves open";
        ASSERT_NO_FATAL_FAILURE(use(leaf));
        EXPECT_TRUE(PulsesUntil([&] { return gate() == 0; }, 12, {&wick}))
            << "the gate did not shut whole: " << gate() << " leaves open";
    }
}
