// The client's world handlers fed with packets built by the server's own builders.
#include <gtest/gtest.h>

#include "client/net/handlers/world_packet_handlers.h"
#include "client/net/link/client_link.h"
#include "client/world/objects/action_sequencer.h"
#include "core/packet_writer.h"
#include "server/net/packets/effect_packets.h"
#include "server/net/packets/object_packets.h"
#include "tests/client/world/world_fixture.h"
#include "tests/doubles/client/recording_login_hooks.h"

namespace {

class WorldHandlersProtocolTest : public WorldFixture {
protected:
    WorldHandlersProtocolTest() : player(PlayerInStillWorld()) {}
    void Deliver(const PacketWriter& w) {
        ASSERT_TRUE(w.Ok());
        link.Dispatcher().Dispatch(w.Data(), w.Length());
    }
    CClientMobile* Creature(u32 serial, int body) {
        return static_cast<CClientMobile*>(
            TheClientWorld().UpdateObject(serial, u16(body), 0, 0, 12, 10, 0, 0, 0, 0));
    }
    RecordingLoginHooks loginHooks;
    ClientLink link{loginHooks};
    CClientPlayer* player;
    u8 buffer[512];
};

TEST_F(WorldHandlersProtocolTest, DeathCorpseAndDeletionFromTheServersBuilders) {
    CClientMobile* m = Creature(0x33, 250);
    TheClientWorld().UpdateObject(0x40000033, 8198, 0, 1, 12, 10, 0, 0, 0, 0);
    {
        PacketWriter w(buffer, sizeof buffer);
        ASSERT_TRUE(BuildMobileDeathPacket(w, 0x33, 0x40000033, 1));
        Deliver(w);
    }
    EXPECT_EQ(m->action.id, 140);  // flag not 0: fall mode 0
    EXPECT_TRUE(TheDyingMobiles().IsPending(0x40000033, 0));
    {
        // While the death action runs a deletion of the mobile is ignored.
        for (u32 serial : {0x33u, 0x33u | 0x80000000u}) {
            PacketWriter w(buffer, sizeof buffer);
            ASSERT_TRUE(BuildDeleteObjectPacket(w, serial));
            Deliver(w);
            EXPECT_EQ(TheClientWorld().mobileCount, 2);
        }
    }
    for (int i = 0; i < 40 && ActionSlot(0); ++i)
        RunActionSequencer();
    EXPECT_EQ(TheClientWorld().mobileCount, 1);
    CClientObject* corpse = TheClientWorld().FindBySerial(0x40000033);
    ASSERT_NE(corpse, nullptr);
    EXPECT_EQ(corpse->direction & 0x80, 0x80);
    {
        CItem* none[kCorpseSlotCount] = {};
        PacketWriter w(buffer, sizeof buffer);
        ASSERT_TRUE(BuildCorpseEquipmentPacket(w, 0x40000033, none));
        Deliver(w);
    }
    {
        PacketWriter w(buffer, sizeof buffer);
        ASSERT_TRUE(BuildDeleteObjectPacket(w, 0x40000033));
        Deliver(w);
    }
    EXPECT_EQ(TheClientWorld().FindBySerial(0x40000033), nullptr);
}

TEST_F(WorldHandlersProtocolTest, WarModeFromTheServersBuilder) {
    PacketWriter w(buffer, sizeof buffer);
    ASSERT_TRUE(BuildWarModePacket(w, 1, 0, 0x32, 0));
    Deliver(w);
    EXPECT_EQ(player->warMode, 1);
    EXPECT_EQ(link.WorldHandlers().warModeBytes[1], 0x32);
}

TEST_F(WorldHandlersProtocolTest, DeathStatusFromTheServersBuilder) {
    // A ghost (already dead, as at a log-in) fades at once; a resurrection notice does not.
    player->graphic = 402;
    struct Case {
        int status;
        int fade;
    } cases[] = {{1, 0}, {0, 1}, {2, 1}};
    for (const Case& c : cases) {
        DeathFadeStep = 0;
        PacketWriter w(buffer, sizeof buffer);
        ASSERT_TRUE(BuildDeathStatusPacket(w, c.status));
        Deliver(w);
        EXPECT_EQ(DeathFadeStep, c.fade) << c.status;
        EXPECT_FALSE(player->fallingDead);
    }
    DeathFadeStep = 0;
}

// The dying player's own client hears no death of its player, only the notice, by which its
// clothes lie on the corpse at its feet: the figure falls there first, its corpse hidden
// meanwhile and the world still seen in colour though the ghost's body has come; the fade
// starts when the fall ends and the corpse shows again. A resurrection during the fall ends
// it without a fade.
TEST_F(WorldHandlersProtocolTest, TheDyingPlayerFallsOverItsCorpseBeforeTheFade) {
    for (const bool resurrected : {false, true}) {
        SCOPED_TRACE(resurrected);
        player->graphic = 400;
        const u32 corpse = resurrected ? 0x40000051 : 0x40000050;
        TheClientWorld().UpdateObject(corpse, 8198, 0, 400, 10, 10, 0, 0x80, 0, 0);
        DeathFadeStep = 0;
        {
            PacketWriter w(buffer, sizeof buffer);
            ASSERT_TRUE(BuildDeathStatusPacket(w, 0));
            Deliver(w);
        }
        EXPECT_EQ(DeathFadeStep, 0);
        ASSERT_TRUE(player->fallingDead);
        EXPECT_TRUE(player->action.active);
        EXPECT_EQ(player->action.id, 150) << "the corpse lies face down: the second fall";
        EXPECT_TRUE(TheDyingMobiles().IsPending(corpse, 0));
        // The ghost's body comes before the fall has ended.
        player->graphic = 402;
        EXPECT_TRUE(PlayerFallingDead());
        if (resurrected) {
            PacketWriter w(buffer, sizeof buffer);
            ASSERT_TRUE(BuildDeathStatusPacket(w, 1));
            Deliver(w);
            EXPECT_FALSE(player->fallingDead);
        }
        for (int i = 0; i < 60 && player->action.active; ++i) {
            EXPECT_EQ(DeathFadeStep, 0);
            RunActionSequencer();
        }
        EXPECT_FALSE(player->action.active);
        EXPECT_FALSE(player->fallingDead);
        EXPECT_EQ(DeathFadeStep, resurrected ? 0 : 1);
        EXPECT_FALSE(TheDyingMobiles().IsPending(corpse, 0));
        ASSERT_NE(TheClientWorld().FindBySerial(corpse), nullptr);
    }
    DeathFadeStep = 0;
}

}  // namespace
