// The west gate of the shipped demo town, used by a scripted peer over the real link: pulling
// the lever runs its trigger command, which activates both leaves of the gate linked to it; the
// peer sees each leaf swing open (its new place, its open sound) and, pulled again, swing shut.
#include <gtest/gtest.h>

#include <set>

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
constexpr struct {
    int x, y, graphic;
} kDoors[] = {{364, 573, 1655}, {364, 574, 1657}};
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
