// The orcs of the shipped meadow's camp come back after they fall, played by a scripted peer
// over the real link on the stepped clock: a seasoned fighter strikes both orcs down and walks
// back into the town, out of the camp's sight. The camp looks every half minute; from its sixth
// look after an orc fell (three minutes) it brings a new one out by its fire, and six looks
// later the second, never a third: the world never holds more than the camp's two. Out by the
// camp again, the fighter is shown both, in their gear. The same holds when the world is saved
// and started again on its save while the camp stands empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "server/frame/time_manager.h"
#include "tests/protocol/peer_world_fixture.h"
#include "tests/protocol/server_npc_watch.h"
#include "tests/protocol/server_player_place.h"

namespace {

constexpr const char* kName = "Grenna";
constexpr int kOrc = 700;
constexpr u16 kOrcBody = 400;
constexpr u16 kOrcAxe = 5173;  // the graphic its template gives it in the hand
constexpr u8 kHandLayer = 1;
// Where the camp keeps its orcs (town.txt: south of the camp fire, between the two placed).
constexpr int kCampX = 414, kCampY = 626;
// Inside the town's south gate, far out of the camp's sight (18 tiles).
constexpr int kTownX = 390, kTownY = 590;
constexpr int kLook = 120;      // pulses: the camp looks every half minute
constexpr int kLookEvery = 20;  // pulses: the test looks every five seconds
// A look of the camp may run a few pulses after its time, and ours comes up to 20 pulses after
// what it saw.
constexpr int kLate = kLookEvery + 10;

int Chebyshev(int ax, int ay, int bx, int by) {
    return std::max(std::abs(ax - bx), std::abs(ay - by));
}

std::vector<u8> WithSerial(std::vector<u8> head, u32 serial) {
    for (int shift = 24; shift >= 0; shift -= 8)
        head.push_back(u8(serial >> shift));
    return head;
}

// Whether the peer was shown the mobile (0x78) as an orc, its axe in its hand.
bool ShownAsAnOrc(const peer::ScriptedPeer& p, u32 serial) {
    for (const peer::Packet& m : p.Received()) {
        if (m.Id() != 0x78 || m.Long(3) != serial || m.Short(7) != kOrcBody) continue;
        // The worn items from byte 19: serial, graphic (bit 15: a hue follows), layer.
        for (size_t at = 19; at + 7 <= m.bytes.size() && m.Long(at) != 0;) {
            const u16 graphic = m.Short(at + 4);
            if ((graphic & 0x7FFF) == kOrcAxe && m.Byte(at + 6) == kHandLayer) return true;
            at += 7 + ((graphic & 0x8000) ? 2 : 0);
        }
    }
    return false;
}

// The orcs the world holds.
std::vector<ServerNpc> Orcs() {
    std::vector<ServerNpc> orcs;
    for (const ServerNpc& n : ServerNpcs())
        if (n.templateNumber == kOrc) orcs.push_back(n);
    return orcs;
}

// How the camp came to hold its orcs again: the world's pulse, counted from the first orc's
// fall, each new one was first seen on, and the orcs seen; the most the world held at a look.
struct Return {
    std::vector<int> seenAt;
    std::vector<ServerNpc> orcs;
    int most = 0;
    std::string crowded;  // the first look at an orc that was neither of the first two back
};

// When the camp was emptied: the world's pulse of the first orc's fall, and the pulses from it
// to the fighter's walk out of the camp's sight.
struct Emptied {
    int firstFell = -1;
    int left = -1;
};

class PeerOrcsCampTest : public PeerWorldFixture {
protected:
    // `n` world pulses on the server's thread at one go, the clock moving on by a pulse before
    // each, and the pulse the loop itself runs to start them; the peer is pumped after.
    bool RunPulses(peer::ScriptedPeer& p, int n) {
        const bool ran = server_.RunAfterStep(
            *clock_, 250,
            [this, n] {
                for (int i = 0; i < n; ++i) {
                    clock_->Advance(250);
                    g_timeManager.Update(platform::NowMs());
                }
            },
            nullptr);
        p.Pump();
        return ran;
    }
    // The orcs the world holds, and its pulse.
    std::vector<ServerNpc> OrcsNow(int* pulse = nullptr) {
        std::vector<ServerNpc> orcs;
        EXPECT_TRUE(OnServer([&] {
            orcs = Orcs();
            if (pulse) *pulse = ServerWorldPulse();
        }));
        return orcs;
    }
    // The peer strikes the orc down, the fighter put beside it whenever it is not (an orc at
    // its last hits runs off): the world's pulse of its fall, or -1 when it outlived ten
    // minutes.
    int StrikeDown(peer::ScriptedPeer& p, unsigned orc) {
        for (int pulses = 0; pulses < 2400; ++pulses) {
            bool alive = false, moved = false;
            int pulse = 0;
            EXPECT_TRUE(OnServer([&] {
                pulse = ServerWorldPulse();
                for (const ServerNpc& n : Orcs()) {
                    if (n.serial != orc) continue;
                    alive = true;
                    int x = 0, y = 0, z = 0;
                    if (ServerPlayerPlace(kName, x, y, z) && Chebyshev(x, y, n.x, n.y) > 1)
                        moved = TeleportServerPlayer(kName, n.x + 1, n.y);
                }
            }));
            if (!alive) return pulse;
            if (pulses == 0 || moved) {
                EXPECT_TRUE(p.SendRaw(WithSerial({0x05}, orc)));
            }
            if (!PulsesUntil([] { return true; }, 1, {&p})) return -1;
        }
        return -1;
    }
    // Strikes down both orcs of the camp and walks back into the town.
    Emptied EmptyTheCamp(peer::ScriptedPeer& p) {
        Emptied e;
        const std::vector<ServerNpc> orcs = OrcsNow();
        EXPECT_EQ(orcs.size(), 2u) << "the camp does not hold its two orcs";
        if (orcs.size() != 2) return e;
        EXPECT_TRUE(OnServer([] {
            EXPECT_TRUE(SeasonServerPlayer(kName, 1000));
            EXPECT_TRUE(TeleportServerPlayer(kName, kCampX, kCampY - 3));
        }));
        EXPECT_TRUE(p.SendRaw({0x72, 0x01, 0x00, 0x32, 0x00}));  // war mode
        e.firstFell = StrikeDown(p, orcs[0].serial);
        EXPECT_GE(e.firstFell, 0) << "the first orc outlived ten minutes";
        const int secondFell = StrikeDown(p, orcs[1].serial);
        EXPECT_GE(secondFell, 0) << "the second orc outlived ten minutes";
        if (e.firstFell < 0 || secondFell < 0) return Emptied{};
        int walked = 0;
        EXPECT_TRUE(OnServer([&] {
            EXPECT_TRUE(TeleportServerPlayer(kName, kTownX, kTownY));
            walked = ServerWorldPulse();
        }));
        EXPECT_TRUE(OrcsNow().empty());
        e.left = walked - e.firstFell;
        return e;
    }
    // Looks at the world every five seconds until `until` pulses have passed since the first
    // orc fell, and notes each orc that came back.
    void WatchTheCamp(peer::ScriptedPeer& p, const Emptied& e, int until, Return& back) {
        for (int at = 0; at < until;) {
            ASSERT_TRUE(RunPulses(p, kLookEvery - 1)) << "the world stopped after " << at;
            const std::vector<ServerNpc> orcs = OrcsNow(&at);
            at -= e.firstFell;
            back.most = std::max(back.most, int(orcs.size()));
            for (const ServerNpc& n : orcs) {
                const bool known =
                    std::any_of(back.orcs.begin(), back.orcs.end(),
                                [&](const ServerNpc& o) { return o.serial == n.serial; });
                if (known) continue;
                if (back.orcs.size() == 2 && back.crowded.empty())
                    back.crowded =
                        "a third orc " + std::to_string(n.serial) + " after " + std::to_string(at);
                back.orcs.push_back(n);
                back.seenAt.push_back(at);
            }
        }
    }
    // The two came back as the camp brings them: the first from its sixth look after the first
    // orc fell (or the first look after the fighter left its sight, were that later), the
    // second six looks after it, one at a time, by the camp and loitering there; none after.
    static void ExpectOneAtATime(const Return& back, int left) {
        EXPECT_TRUE(back.crowded.empty()) << back.crowded;
        EXPECT_EQ(back.most, 2) << "the world held more or fewer than the camp's two";
        ASSERT_EQ(back.seenAt.size(), 2u) << "the camp brought " << back.seenAt.size() << " orcs";
        EXPECT_GT(back.seenAt[0], std::max(5 * kLook, left)) << "the first came back early";
        EXPECT_LE(back.seenAt[0], std::max(6 * kLook, left + kLook) + kLate)
            << "the first came back late";
        const int apart = back.seenAt[1] - back.seenAt[0];
        EXPECT_GT(apart, 5 * kLook) << "the second came with the first";
        EXPECT_LE(apart, 6 * kLook + kLate) << "the second came back late";
        for (const ServerNpc& n : back.orcs) {
            EXPECT_LE(Chebyshev(n.x, n.y, kCampX, kCampY), 3) << n.serial << " came out far off";
            EXPECT_TRUE(n.loiters) << n.serial;
        }
    }
    // The fighter is put out by the camp again and, asking for what is around it (as a client
    // resynchronising does), is shown both, an orc's axe in each one's hand.
    void ExpectShownAtTheCamp(peer::ScriptedPeer& p, const Return& back) {
        ASSERT_TRUE(OnServer([] { ASSERT_TRUE(TeleportServerPlayer(kName, kCampX, kCampY - 6)); }));
        ASSERT_TRUE(p.SendRaw({0x22, 0x00, 0x00}));
        for (const ServerNpc& n : back.orcs) {
            EXPECT_TRUE(PulsesUntil([&] { return ShownAsAnOrc(p, n.serial); }, 20, {&p}))
                << "the fighter was never shown the orc " << n.serial;
        }
    }
};

// Looked at for seven looks after the second came back: a third would have come by then.
int WatchUntil(const Emptied& e) {
    return std::max(6 * kLook, e.left + kLook) + kLate + 6 * kLook + kLate + 7 * kLook;
}

TEST_F(PeerOrcsCampTest, BothOrcsStruckDownComeBackOneAtATimeUpToTheCampsTwo) {
    LocalPeerWire wire;
    peer::ScriptedPeer grenna(wire);
    ASSERT_NE(EnterAsNew(grenna, kName), 0u);
    const Emptied e = EmptyTheCamp(grenna);
    ASSERT_GE(e.left, 0);
    Return back;
    ASSERT_NO_FATAL_FAILURE(WatchTheCamp(grenna, e, WatchUntil(e), back));
    ASSERT_NO_FATAL_FAILURE(ExpectOneAtATime(back, e.left));
    ASSERT_NO_FATAL_FAILURE(ExpectShownAtTheCamp(grenna, back));
    EXPECT_FALSE(grenna.FramingFailed());
}

// The camp stands empty when the game ends, a look of its own after the fighter left: the world
// saved then and started again on its save has the camp bring its two back in the same time
// and the same way, the looks it made before the end counted.
TEST_F(PeerOrcsCampTest, TheEmptyCampBringsItsOrcsBackAcrossASaveAndRestart) {
    u32 self = 0;
    Emptied e;
    {
        LocalPeerWire wire;
        peer::ScriptedPeer grenna(wire);
        self = EnterAsNew(grenna, kName);
        ASSERT_NE(self, 0u);
        e = EmptyTheCamp(grenna);
        ASSERT_GE(e.left, 0);
        ASSERT_TRUE(RunPulses(grenna, kLook));
    }
    const std::string error = server_.Restart();
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_TRUE(Ticking());
    EXPECT_TRUE(OrcsNow().empty()) << "the orcs were back at the start";

    LocalPeerWire again;
    peer::ScriptedPeer grenna(again);
    ASSERT_TRUE(PlayAgain(grenna, kName));
    EXPECT_EQ(grenna.Self(), self);
    Return back;
    ASSERT_NO_FATAL_FAILURE(WatchTheCamp(grenna, e, WatchUntil(e), back));
    ASSERT_NO_FATAL_FAILURE(ExpectOneAtATime(back, e.left));
    ASSERT_NO_FATAL_FAILURE(ExpectShownAtTheCamp(grenna, back));
    EXPECT_FALSE(grenna.FramingFailed());
}

}  // namespace
