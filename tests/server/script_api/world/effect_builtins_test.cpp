// Visual effects from a compiled script: each effect builtin outside a sequence is one 0x70
// to the player near it; inside a sequence it is a record (its integers whole) and nothing
// goes out until endSequence sends them all, framed. A mobile argument that does not resolve
// shows nothing either way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/rules/effect_sequence.h"
#include "server/rules/effects.h"
#include "server/world/mobiles/npc.h"
#include "tests/server/net/packet_test_support.h"
#include "tests/server/script_api/probe_script_fixture.h"

namespace {

// Each case runs one statement; m is an NPC, p the player, i an item, a and b two places.
constexpr const char* kEffects = R"(
trigger use {
    obj m = getObjVar(this, "m");
    obj p = getObjVar(this, "p");
    obj i = getObjVar(this, "i");
    loc a = 18, 18, 0;
    loc b = 25, 24, 5;
    int kind = getObjVar(this, "kind");
    switch (kind) {
        case 0: doMissile_Loc2Loc(a, b, 4660, 300, 2, 3); break;
        case 1: doMissile_Loc2Mob(a, m, 4660, 300, 2, 3); break;
        case 2: doMissile_Mob2Loc(m, b, 4660, 300, 2, 3); break;
        case 3: doMissile_Mob2Mob(m, p, 4660, 300, 2, 3); break;
        case 4: doLocAnimation(a, 14120, 300, 20, 30, 40); break;
        case 5: doMobAnimation(m, 14120, 300, 20, 30, 40); break;
        case 6: doLightning(m); break;
        case 7: doMissile_Loc2Mob(a, i, 4660, 1, 2, 3); break;
        case 8: doMissile_Mob2Loc(i, b, 4660, 1, 2, 3); break;
        case 9: doMissile_Mob2Mob(m, i, 4660, 1, 2, 3); break;
        case 10: doMobAnimation(NULL(), 14120, 1, 2, 3, 4); break;
        case 11: doLightning(i); break;
        case 12: doMissile_Mob2Mob(m, m, 4660, 1, 2, 3); break;
        case 20: beginSequence(); break;
        case 21: endSequence(5); break;
    }
    return 1;
}
)";

class EffectBuiltins : public ProbeScriptTest {
protected:
    void SetUp() override {
        ProbeScriptTest::SetUp();
        Compile({{"effects", kEffects}});
        ann = Player("Ann", 20, 20);
        npc = new CNPC;
        npc->SetBodyType(401);
        npc->PlaceInWorld(Location(22, 23, 0));
        item = PlacedItem(30, 30, 0);
        caster = Scripted("effects", 21, 21);
        SetObjectVar(caster, "m", npc);
        SetObjectVar(caster, "p", ann);
        SetObjectVar(caster, "i", item);
        Received(ann);
    }
    void TearDown() override {
        g_effectSequence.Clear();
        ProbeScriptTest::TearDown();
    }
    void Run(int kind) {
        SetIntVar(caster, "kind", kind);
        EXPECT_EQ(Use(caster), 1) << kind;
    }
    // The 0x70 of an effect: type, source, target, graphic, the two places, six bytes.
    static std::vector<u8> Effect(int type, u32 source, u32 target, int graphic,
                                  const Location& from, const Location& to,
                                  std::vector<u8> params) {
        std::vector<u8> p = {0x70, u8(type)};
        for (u32 s : {source, target})
            p.insert(p.end(), {u8(s >> 24), u8(s >> 16), u8(s >> 8), u8(s)});
        p.insert(p.end(), {u8(graphic >> 8), u8(graphic)});
        for (const Location& at : {from, to})
            p.insert(p.end(), {u8(at.x >> 8), u8(at.x), u8(at.y >> 8), u8(at.y), u8(at.z)});
        p.insert(p.end(), params.begin(), params.end());
        return p;
    }

    FakePlayer* ann = nullptr;
    CNPC* npc = nullptr;
    CItem* item = nullptr;
    CItem* caster = nullptr;
    const Location a{18, 18, 0};
    const Location b{25, 24, 5};
};

TEST_F(EffectBuiltins, OutsideASequenceEachEffectIsOnePacket) {
    const u32 m = npc->GetSerial();
    const u32 p = ann->GetSerial();
    const Location at = npc->GetWorldLocation();
    const Location self = ann->GetWorldLocation();
    // The missiles' first parameter byte is the low byte of 300 (44); the animations' are
    // their four values and 1, 0.
    const std::vector<u8> missile = {44, 0, 0, 0, 2, 3};
    const std::vector<u8> standing = {44, 20, 30, 40, 1, 0};
    struct Case {
        int kind;
        std::vector<u8> packet;
    };
    const Case cases[] = {
        {0, Effect(0, 0, 0, 4660, a, b, missile)},
        {1, Effect(0, 0, m, 4660, a, at, missile)},
        {2, Effect(0, m, 0, 4660, at, b, missile)},
        {3, Effect(0, m, p, 4660, at, self, missile)},
        {4, Effect(2, 0, 0, 14120, a, a, standing)},
        {5, Effect(3, m, 0, 14120, at, at, standing)},
        {6, Effect(1, m, 0, 0, at, at, {0, 0, 0, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        Run(c.kind);
        const auto got = ReceivedOf(ann, 0x70);
        ASSERT_EQ(got.size(), 1u) << c.kind;
        EXPECT_EQ(ToHex(got[0]), ToHex(c.packet)) << c.kind;
        EXPECT_EQ(got[0].size(), 28u);
    }
    // A mobile argument that is an item or nothing: no packet.
    for (int kind : {7, 8, 9, 10, 11}) {
        Run(kind);
        EXPECT_TRUE(ReceivedOf(ann, 0x70).empty()) << kind;
    }
    // Without an open sequence, ending one sends nothing.
    Run(21);
    EXPECT_TRUE(Received(ann).empty());
}

TEST_F(EffectBuiltins, InsideASequenceEffectsAreRecordsSentTogetherAtItsEnd) {
    // Held open across the handlers below (a handler's own sequence ends with it); a begin
    // inside does not nest: one end closes it.
    BeginSequence();
    Run(20);
    for (int kind = 0; kind <= 12; ++kind)
        Run(kind);
    EXPECT_TRUE(Received(ann).empty()) << "nothing goes out before the end";

    // Kind and size of each record; the failed mobile checks (7 to 11) added none.
    const std::vector<std::pair<int, size_t>> expected = {{3, 28}, {4, 32}, {5, 32}, {6, 36},
                                                          {0, 26}, {1, 30}, {2, 10}, {6, 36}};
    const auto& records = g_effectSequence.Records();
    ASSERT_EQ(records.size(), expected.size());
    for (size_t k = 0; k < records.size(); ++k) {
        EXPECT_EQ(records[k].kind, expected[k].first) << k;
        EXPECT_EQ(records[k].data.size(), expected[k].second) << k;
    }
    // The record keeps p1 whole: 300 after the two places and the graphic of kind 3.
    EXPECT_EQ(ToHex({records[0].data.begin() + 16, records[0].data.begin() + 20}), "2C 01 00 00");
    // Places: a and b, the NPC's, the player's; the second missile from the NPC to itself
    // added none.
    EXPECT_EQ(g_effectSequence.Places().size(), 4u);

    Run(21);
    std::vector<u8> ids;
    for (const auto& packet : Received(ann))
        if (packet[0] == 0x7B || packet[0] == 0x70) ids.push_back(packet[0]);
    const std::vector<u8> framed = {0x7B, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x7B};
    EXPECT_EQ(ToHex(ids), ToHex(framed));
    EXPECT_FALSE(g_effectSequence.IsOpen());
    EXPECT_TRUE(g_effectSequence.Records().empty());
    // Closed: effects go out at once again.
    Run(6);
    EXPECT_EQ(ReceivedOf(ann, 0x70).size(), 1u);
}

}  // namespace
