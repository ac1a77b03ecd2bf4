// New characters whose names are none, over TCP on the shipped demo world: each creation is
// refused with the creation's refusal (0x53, reason 2), nobody of that name enters the world,
// and the same connection then makes a character of a plain name.
#include <gtest/gtest.h>

#include <string>

#include "server/world/players/player_registry.h"
#include "tests/protocol/peer_world_fixture.h"
#include "tests/server/world/mobiles/refused_names.h"

namespace {

class PeerRefusedNamesTest : public PeerWorldFixture {};

TEST_F(PeerRefusedNamesTest, ACreationWhoseNameIsNoneIsRefusedAndNobodyEnters) {
    const u16 port = Listen();
    ASSERT_NE(port, 0);
    peer::TcpWire wire;
    ASSERT_TRUE(wire.Connect(port));
    peer::ScriptedPeer p(wire);
    ASSERT_TRUE(p.AccountLogin("names", "pw"));
    ASSERT_TRUE(PulsesUntil([&] { return p.Count(0x81) > 0; }, 40, {&p}));
    for (const RefusedName& r : RefusedNames()) {
        const size_t refusals = p.Count(0x53);
        peer::NewCharacter c;
        c.name = r.name;
        ASSERT_TRUE(p.CreateCharacter(c)) << r.why;
        ASSERT_TRUE(PulsesUntil([&] { return p.Count(0x53) > refusals; }, 40, {&p})) << r.why;
        EXPECT_EQ(p.Last(0x53)->Byte(1), 2) << r.why;
        EXPECT_EQ(p.Count(0x1B), 0u) << r.why;
        bool known = true;
        ASSERT_TRUE(OnServer([&] { known = GetPlayerRegistry().FindByNameAny(r.name.c_str()); }));
        EXPECT_FALSE(known) << r.why;
    }
    peer::NewCharacter plain;
    plain.name = "Ann Marie";
    ASSERT_TRUE(p.CreateCharacter(plain));
    EXPECT_TRUE(PulsesUntil([&] { return p.Count(0x55) > 0; }, 40, {&p}));
}

}  // namespace
