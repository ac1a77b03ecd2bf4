// Moving, placing, deleting and walking from compiled scripts: what each answers, where the
// object ends up, and what happens to the objects resting on one that moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/world/mobiles/npc.h"
#include "server/world/objects/object_manager.h"
#include "tests/server/net/packet_test_support.h"
#include "tests/server/script_api/builtin_script_fixture.h"

namespace {

// Drives the movement, container, equipment and deletion builtins through small compiled scripts
// and checks both the script's answer and the state of the world afterwards. SetUp generates one
// "mover" script per call, and Move picks one by number, passes its operands in script variables
// and returns the answer. Deletion and terrain have scripts of their own, run directly with Use.
// The last test reads the packets a watching player receives instead of a script answer.
class PlacementBuiltins : public BuiltinScriptTest {
protected:
    void SetUp() override {
        BuiltinScriptTest::SetUp();
        // The script takes the object in `user`, a second in its variable "b" and a place in
        // "at", runs one call and keeps the answer in "r".
        const char* calls[] = {
            "teleport(o, at)",   "teleportNoFall(o, at)",
            "dropObj(o, at)",    "putObjContainer(o, b)",
            "toMobile(o, b)",    "putMobContainer(o, b)",
            "equipObj(o, b, 1)", "walk(o, 2)",
            "run(o, 8)",
        };
        std::vector<std::pair<std::string, std::string>> sources;
        // The position in calls becomes the script's number, and the tests use those numbers bare:
        // Move(0, ...) is teleport, Move(6, ...) is equipObj on layer 1, Move(8, ...) is run in
        // direction 8. Add new calls at the end, since inserting one shifts the meaning of the
        // tests' numbers.
        for (size_t i = 0; i < std::size(calls); ++i)
            sources.push_back(
                {"mover" + std::to_string(i),
                 std::string("trigger use {\n obj o = user;\n obj b = getObjVar(this, "
                             "\"b\");\n loc at = getObjVar(this, \"at\");\n"
                             " setObjVar(this, \"r\", ") +
                     calls[i] + ");\n return 1;\n}\n"});
        sources.push_back({"deleter", "trigger use {\n deleteObject(user);\n return 1;\n}\n"});
        sources.push_back({"terrain",
                           "trigger use {\n loc at = getObjVar(this, \"at\");\n"
                           " setLastValidTerrainLoc(user, at);\n return 1;\n}\n"});
        Compile(sources);
    }
    // Runs mover i on the object; answers "r".
    int Move(int i, CItem* o, CItem* b = nullptr, Location at = Location(30, 30, 0)) {
        // A new probe for every call, so no "r" from an earlier call can be mistaken for this
        // one's answer.
        CItem* probe = Scripted(("mover" + std::to_string(i)).c_str(), 60, 60);
        // A null b goes in as serial 0, just as a null o does in the Use call, so refusals for a
        // missing object can be tested without a separate script.
        ObjVars::Set(probe->ScriptAttachments(), "b", kTypeObject,
                     ScriptListValue::Int(b ? static_cast<s32>(b->GetSerial()) : 0));
        ObjVars::Set(probe->ScriptAttachments(), "at", kTypeLocation, ScriptListValue::Ptr(&at));
        Use(probe, o ? o->GetSerial() : 0);
        const int r = VarInt(probe, "r");
        // Only after "r" has been read, because the answer lives on the probe.
        probe->DeleteSelf();
        return r;
    }
};

TEST_F(PlacementBuiltins, TeleportMovesWhatMayMoveAndLetsWhatRestedOnItFall) {
    CItem* table = PlacedItem(10, 10, 0, kTable);
    // At z 6 on the table's own tile the cup rests on the table, so its height afterwards tells
    // whether it fell.
    CItem* cup = PlacedItem(10, 10, 6);
    EXPECT_EQ(Move(0, table), 1);
    EXPECT_EQ(table->GetLocation(), Location(30, 30, 0));
    EXPECT_EQ(cup->GetLocation().z, 0) << "it fell when the table left";
    // A second pair, as the first cup is already on the ground and could not show that
    // teleportNoFall leaves things hanging.
    CItem* table2 = PlacedItem(12, 12, 0, kTable);
    CItem* cup2 = PlacedItem(12, 12, 6);
    EXPECT_EQ(Move(1, table2), 1);
    EXPECT_EQ(cup2->GetLocation().z, 6) << "teleportNoFall leaves it";
    EXPECT_EQ(Move(2, cup2, nullptr, Location(31, 31, 0)), 1);
    EXPECT_EQ(cup2->GetLocation(), Location(31, 31, 0));
    // Refused: off the grid, detached, nothing.
    EXPECT_EQ(Move(0, cup, nullptr, Location(500, 30, 0)), 0);
    EXPECT_EQ(Move(0, NewItem()), 0);
    EXPECT_EQ(Move(0, nullptr), 0);
    // A player loses its bank place even when the move is then refused.
    FakePlayer* ann = Player("Ann", 20, 20);
    const Location bank(1, 2, 3);
    ObjVars::Set(ann->ScriptAttachments(), "bankOpenLoc", kTypeLocation,
                 ScriptListValue::Ptr(&bank));
    EXPECT_EQ(Move(0, ann, nullptr, Location(500, 30, 0)), 0);
    // The variable is gone although the teleport answered 0 and Ann is still at (20, 20), so it is
    // cleared whether or not the move succeeds.
    EXPECT_EQ(ObjVars::Find(ann->ScriptAttachments(), "bankOpenLoc"), nullptr);
    EXPECT_EQ(ann->GetLocation(), Location(20, 20, 0));
}

TEST_F(PlacementBuiltins, ContainersPacksAndEquipment) {
    CItem* bag = PlacedItem(10, 10, 0, kBag);
    CItem* inner = NewItem(kBag);
    // The nesting has to exist before the refusals below: with inner inside bag, putting bag into
    // inner would close a loop of containers.
    ASSERT_TRUE(inner->AddToContainer(bag, Location(1, 1, 0)));
    CItem* thing = PlacedItem(11, 11, 0);
    EXPECT_EQ(Move(3, thing, bag), 1);
    EXPECT_EQ(thing->GetContainer(), bag);
    EXPECT_EQ(Move(3, bag, bag), 0) << "into itself";
    EXPECT_EQ(Move(3, bag, inner), 0) << "into something inside it";
    auto* npc = new CNPC;
    npc->PlaceInWorld(Location(15, 15, 0));
    auto* other = new CNPC;
    other->PlaceInWorld(Location(16, 15, 0));
    EXPECT_EQ(Move(3, npc, bag), 0) << "a mobile is not put in a container";
    EXPECT_EQ(Move(4, npc, other), 0) << "nor in a pack";
    CItem* sword = PlacedItem(12, 12, 0, kSword);
    EXPECT_EQ(Move(6, sword, npc), 1);
    EXPECT_EQ(npc->GetLayer(1), sword);
    CItem* second = PlacedItem(13, 13, 0, kSword);
    EXPECT_EQ(Move(6, second, npc), 0) << "the layer is taken";
    EXPECT_EQ(second->GetLocation(), Location(13, 13, 0)) << "it went back";
    // The old coordinates alone would not prove the sword is back in the world, so it must also
    // not be detached.
    EXPECT_FALSE(second->IsDetached());
    // Mover 5, putMobContainer, accepts the same pair of mobiles that toMobile refused above, and
    // the NPC's container becomes the other mobile.
    EXPECT_EQ(Move(5, npc, other), 1);
    EXPECT_EQ(npc->GetContainer(), other);
}

TEST_F(PlacementBuiltins, DeletingWalkingAndTheLastValidTerrain) {
    CItem* table = PlacedItem(10, 10, 0, kTable);
    CItem* cup = PlacedItem(10, 10, 6);
    CItem* deleter = Scripted("deleter", 40, 40);
    // Saved first, because the table pointer must not be followed once the script has deleted the
    // object.
    const u32 tableSerial = table->GetSerial();
    Use(deleter, tableSerial);
    EXPECT_EQ(g_objectManager.FindBySerial(tableSerial), nullptr);
    EXPECT_EQ(cup->GetLocation().z, 0);
    FakePlayer* ann = Player("Ann", 20, 20);
    Use(deleter, ann->GetSerial());
    EXPECT_EQ(g_objectManager.FindBySerial(ann->GetSerial()), ann) << "players are never deleted";

    auto* npc = new CNPC;
    npc->PlaceInWorld(Location(25, 25, 0));
    EXPECT_EQ(Move(7, npc), 0) << "an exhausted mobile does not step";
    npc->SetMaxFatigue(10);
    npc->SetCurFatigue(10);
    EXPECT_EQ(Move(7, npc), 1);
    // Direction 2 is one step along x, from 25 to 26, with y left out of the check.
    EXPECT_EQ(npc->GetLocation().x, 26);
    EXPECT_EQ(Move(8, npc), 0) << "no direction 8";

    CItem* terrain = Scripted("terrain", 41, 41);
    const Location inWorld(6000, 100, 0), outside(6144, 100, 0);
    ObjVars::Set(terrain->ScriptAttachments(), "at", kTypeLocation, ScriptListValue::Ptr(&inWorld));
    Use(terrain, ann->GetSerial());
    EXPECT_EQ(ann->GetLastValidTerrain(), inWorld);
    // Overwrites the same variable, so the second run differs only in x: 6000 was accepted, 6144
    // is refused and the earlier place stays.
    ObjVars::Set(terrain->ScriptAttachments(), "at", kTypeLocation, ScriptListValue::Ptr(&outside));
    Use(terrain, ann->GetSerial());
    EXPECT_EQ(ann->GetLastValidTerrain(), inWorld);
}

// An NPC a script deletes is taken off the screens of the players who see it (0x1D); one that
// died is not: its death (0xAF) already took it off, and a removal would cut the death short.
TEST_F(PlacementBuiltins, ADeletedNpcLeavesTheScreensAndADeadOneOnlyDies) {
    FakePlayer* ann = Player("Ann", 20, 20);
    ann->SetFlagWord(ann->GetFlagWord() | kPlayerLoggedIn);
    auto* deleted = new CNPC;
    deleted->SetBodyType(401);
    deleted->PlaceInWorld(Location(22, 20, 0));
    auto* slain = new CNPC;
    slain->SetBodyType(401);
    slain->PlaceInWorld(Location(23, 20, 0));
    // Both serials are taken while the NPCs exist; they are needed later for lookups and for
    // matching packets.
    const u32 deletedSerial = deleted->GetSerial();
    const u32 slainSerial = slain->GetSerial();
    // The result is dropped on purpose: it takes away the packets caused by placing the NPCs,
    // leaving the later call with those from the deletions.
    Received(ann);

    Use(Scripted("deleter", 40, 40), deletedSerial);
    EXPECT_EQ(g_objectManager.FindBySerial(deletedSerial), nullptr);
    // Killed and deleted as a fight ends it.
    slain->Kill(nullptr, 1);
    // Looked up by serial again, since the slain pointer may no longer be valid once Kill has
    // returned.
    if (CItem* still = g_objectManager.FindBySerial(slainSerial)) still->DeleteSelf();

    std::vector<u32> removed;
    bool slainDied = false;
    for (const auto& packet : Received(ann)) {
        // The serial is the four bytes after the packet number, so a packet needs at least 1 + 4 =
        // 5 bytes before Be32 may read at offset 1.
        if (packet[0] == 0x1D && packet.size() >= 5) removed.push_back(Be32(packet, 1));
        if (packet[0] == 0xAF && packet.size() >= 5) slainDied |= Be32(packet, 1) == slainSerial;
    }
    // Comparing the whole list also catches a removal sent twice, or one sent for the slain NPC.
    EXPECT_EQ(removed, std::vector<u32>{deletedSerial});
    EXPECT_TRUE(slainDied);
}

}  // namespace
