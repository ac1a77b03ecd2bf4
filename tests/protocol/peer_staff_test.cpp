// Staff work over the real links on the shipped archive, played by scripted peers that build
// the god-mode packets from their layouts alone: the machine's own player on the in-process
// link switches god mode on, makes and removes a lamp, edits the terrain (refused while the
// terrain is read-only) and, made a counselor, jails a network player into the walled yard; a
// network player sending the same packets changes nothing and is logged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/location.h"
#include "core/log_sink.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/protocol/peer_world_fixture.h"
#include "tests/protocol/server_player_place.h"
#include "tests/protocol/server_staff.h"

namespace {

constexpr u16 kLampPost = 2850;
constexpr u8 kMakeObject = 4;
constexpr u8 kRemoveHighest = 5;
constexpr u16 kOneCell = 0xFFFF;
constexpr const char* kStaff = "Gwen";
constexpr const char* kIntruder = "Ivo";

class PeerStaffTest : public PeerWorldFixture {
protected:
    struct Spot {
        int x = 0, y = 0, z = 0;
    };
    Spot PlaceOf(const char* name) {
        Spot s;
        EXPECT_TRUE(OnServer([&] { EXPECT_TRUE(ServerPlayerPlace(name, s.x, s.y, s.z)); }));
        return s;
    }
    unsigned ItemAt(int x, int y, int graphic) {
        unsigned serial = 0;
        EXPECT_TRUE(OnServer([&] { serial = ServerItemAt(x, y, graphic); }));
        return serial;
    }
    int Tile(int x, int y) {
        int tile = 0;
        EXPECT_TRUE(OnServer([&] { tile = ServerTerrainTile(x, y); }));
        return tile;
    }
    int Altitude(int x, int y) {
        int z = 0;
        EXPECT_TRUE(OnServer([&] { z = ServerTerrainZ(x, y); }));
        return z;
    }
    // The refusals the staff gate logged for the serial (the same source logs the edits made),
    // read on the server's thread, which writes the capture.
    std::vector<std::string> Refusals(const LogCapture& log, u32 serial) {
        std::vector<std::string> lines;
        EXPECT_TRUE(OnServer([&] {
            for (const LogRecord& r : log.FromSource("godcommand"))
                if (r.serial == serial && r.message.starts_with("refused "))
                    lines.push_back(r.message);
        }));
        return lines;
    }
    // A few pulses for anything that should not come.
    void Settle(std::initializer_list<peer::ScriptedPeer*> peers) {
        PulsesUntil([] { return false; }, 4, peers);
    }
};

TEST_F(PeerStaffTest, TheLocalStaffEditsTheWorldAndJailsANetworkPlayerWhoseEditsAreRefused) {
    LogCapture log;
    LocalPeerWire localWire;
    peer::ScriptedPeer gwen(localWire);
    const u32 gwenSerial = EnterAsNew(gwen, kStaff);
    ASSERT_NE(gwenSerial, 0u);
    const u16 port = Listen();
    ASSERT_NE(port, 0);
    peer::TcpWire tcp;
    ASSERT_TRUE(tcp.Connect(port));
    peer::ScriptedPeer ivo(tcp);
    const u32 ivoSerial = EnterAsNew(ivo, kIntruder);
    ASSERT_NE(ivoSerial, 0u);
    const Spot at = PlaceOf(kStaff);

    // God mode on: the answer says so.
    ASSERT_TRUE(gwen.GodMode(true));
    ASSERT_TRUE(PulsesUntil([&] { return gwen.Count(0x2B) > 0; }, 20, {&gwen}));
    EXPECT_EQ(gwen.Last(0x2B)->Byte(1), 1);

    // A lamp post made two steps east reaches the peer; removing the highest object there
    // takes it away again.
    const size_t shown = gwen.Count(0x1A);
    ASSERT_TRUE(gwen.WorldEdit(kMakeObject, u16(at.x + 2), u16(at.y), kLampPost, s8(at.z), 0));
    ASSERT_TRUE(PulsesUntil([&] { return gwen.Count(0x1A) > shown; }, 20, {&gwen}));
    const unsigned lamp = ItemAt(at.x + 2, at.y, kLampPost);
    ASSERT_NE(lamp, 0u);
    EXPECT_EQ(gwen.Last(0x1A)->Long(3) & 0x7FFFFFFF, lamp);
    EXPECT_EQ(gwen.Last(0x1A)->Short(7), kLampPost);
    ASSERT_TRUE(gwen.WorldEdit(kRemoveHighest, u16(at.x + 2), u16(at.y), 0, s8(at.z), 0));
    ASSERT_TRUE(PulsesUntil([&] { return ItemAt(at.x + 2, at.y, kLampPost) == 0; }, 20, {&gwen}));

    // The shipped terrain is read-only: the height edit is refused with the message.
    const int ex = at.x + 4, ey = at.y + 4;
    const int z0 = Altitude(ex, ey);
    ASSERT_TRUE(gwen.AltitudeEdit(u16(ex), u16(ey), 3));
    ASSERT_TRUE(PulsesUntil([&] { return gwen.Heard("Access Denied: Terrain is read-only."); }, 20,
                            {&gwen}));
    EXPECT_EQ(Altitude(ex, ey), z0);

    // Writable (as with a writable server.txt): the cell rises, and a 3 x 3 rectangle of a
    // new tile reaches every player as one refresh each.
    int wasWritable = 0;
    ASSERT_TRUE(OnServer([&] { wasWritable = SetServerTerrainWritable(1); }));
    ASSERT_TRUE(gwen.AltitudeEdit(u16(ex), u16(ey), 3));
    EXPECT_TRUE(PulsesUntil([&] { return Altitude(ex, ey) == z0 + 3; }, 20, {&gwen}));
    const int newTile = Tile(ex, ey) == 0x0003 ? 0x0004 : 0x0003;
    const size_t gwenRefreshes = gwen.Count(0x5C), ivoRefreshes = ivo.Count(0x5C);
    ASSERT_TRUE(gwen.TerrainEdit(u16(ex), u16(ey), u16(newTile), 3, 3));
    ASSERT_TRUE(PulsesUntil(
        [&] { return gwen.Count(0x5C) > gwenRefreshes && ivo.Count(0x5C) > ivoRefreshes; }, 20,
        {&gwen, &ivo}));
    Settle({&gwen, &ivo});
    EXPECT_EQ(gwen.Count(0x5C), gwenRefreshes + 1);
    EXPECT_EQ(ivo.Count(0x5C), ivoRefreshes + 1);
    for (int y = ey; y < ey + 3; ++y)
        for (int x = ex; x < ex + 3; ++x)
            EXPECT_EQ(Tile(x, y), newTile) << x << "," << y;
    EXPECT_EQ(Altitude(ex, ey), z0 + 3) << "the tile edit keeps the height";
    EXPECT_EQ(Refusals(log, gwenSerial), std::vector<std::string>{});

    // The network player sends the same: god mode stays off, no lamp, no terrain; logged.
    ivo.ClearReceived();
    ASSERT_TRUE(ivo.GodMode(true));
    ASSERT_TRUE(PulsesUntil([&] { return ivo.Count(0x2B) > 0; }, 20, {&ivo}));
    EXPECT_EQ(ivo.Last(0x2B)->Byte(1), 0);
    const Spot ivoAt = PlaceOf(kIntruder);
    ASSERT_TRUE(
        ivo.WorldEdit(kMakeObject, u16(ivoAt.x + 2), u16(ivoAt.y), kLampPost, s8(ivoAt.z), 0));
    ASSERT_TRUE(ivo.TerrainEdit(u16(ex), u16(ey), 0x0005, kOneCell, 0));
    ASSERT_TRUE(ivo.AltitudeEdit(u16(ex), u16(ey), 7));
    // God mode off is answered too, after the edits before it have been handled.
    ASSERT_TRUE(ivo.GodMode(false));
    ASSERT_TRUE(PulsesUntil([&] { return ivo.Count(0x2B) > 1; }, 20, {&ivo}));
    Settle({&gwen, &ivo});
    EXPECT_EQ(ItemAt(ivoAt.x + 2, ivoAt.y, kLampPost), 0u);
    EXPECT_EQ(Tile(ex, ey), newTile);
    EXPECT_EQ(Altitude(ex, ey), z0 + 3);
    EXPECT_EQ(ivo.Count(0x5C), 0u);
    const std::vector<std::string> refused = Refusals(log, ivoSerial);
    ASSERT_FALSE(refused.empty());
    EXPECT_NE(refused[0].find("network link"), std::string::npos) << refused[0];
    ASSERT_TRUE(OnServer([&] { SetServerTerrainWritable(wasWritable); }));

    // Made a counselor, the staff player takes the network player's help request and jails
    // it: the network player stands in one of the jail cells of the walled yard.
    ASSERT_TRUE(OnServer([&] {
        ASSERT_TRUE(MakeServerCounselor(kStaff));
        ASSERT_TRUE(QueueServerHelpRequest(kIntruder, "stuck"));
    }));
    ASSERT_TRUE(gwen.Say(".next"));
    ASSERT_TRUE(PulsesUntil([&] { return gwen.Heard("Going to next player"); }, 20, {&gwen}));
    ASSERT_TRUE(gwen.Say(".jail"));
    std::vector<Location> cells;
    for (int i = 1; i <= 10; ++i) {
        Location cell;
        ASSERT_TRUE(FindNamedLocation(("jail" + std::to_string(i)).c_str(), cell));
        cells.push_back(cell);
    }
    auto jailed = [&] {
        const Spot s = PlaceOf(kIntruder);
        for (const Location& c : cells)
            if (c.x == s.x && c.y == s.y) return true;
        return false;
    };
    // The move is made at once; the counselor's word reaches the link with the tick's output.
    EXPECT_TRUE(
        PulsesUntil([&] { return jailed() && gwen.Heard("Jailing player"); }, 20, {&gwen, &ivo}))
        << "jailed: " << jailed() << "; the counselor heard "
        << ::testing::PrintToString(gwen.Texts())
        << (gwen.FramingFailed() ? " (framing failed)" : "");
}

}  // namespace
