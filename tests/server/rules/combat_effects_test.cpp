// What players see and hear of a fight, as a watching player's client reads it: swings,
// turns, get-hit animations, dodges, missiles, sounds, blood and ammunition.
#include "server/rules/combat_effects.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/random.h"
#include "core/random_numbers.h"
#include "script/runtime/type_script_bits.h"
#include "server/rules/effect_sequence.h"
#include "server/rules/effects.h"
#include "server/world/mobiles/npc.h"
#include "server/world/map/tile_data.h"
#include "server/world/items/weapon.h"
#include "tests/server/net/packet_test_support.h"
#include "tests/server/player/player_walk_support.h"
#include "tests/server/world/world_scripts_fixture.h"

namespace {

// Weapon graphics (each names the template of its own number) and the arrow.
enum WeaponGraphic {
    // The numbers run on from 130, so kBow is 137 and kPlain 138. Each is used both as the tile
    // graphic and as the template number in SetUp. One more entry would take 139, and a second
    // would collide with kArrow at 140.
    kSlash = 130,
    kBash,
    kPierce,
    kSlashPierce,
    kTwoSlash,
    kTwoBash,
    kTwoPierce,
    kBow,
    kPlain,  // a weapon of none of the three kinds
};
// The same number stands as text in the template's "Ammo Type: 140" line, and the expected missile
// packets hold it plus 3 (143, or 00 8F). All of these must change together.
constexpr int kArrow = 140;
// In decimal this is 5701, the name under which BloodTest compiles the type script for blood.
constexpr int kBlood = 0x1645;

// Gives a serial as big-endian hex in ToHex's own format, so it can be spliced into an expected
// packet dump.
std::string Be(u32 v) {
    return ToHex({u8(v >> 24), u8(v >> 16), u8(v >> 8), u8(v)});
}

// An animation packet's action, frames and repeat flag as "action/frames/flag".
std::string Anim(const std::vector<u8>& p) {
    // Action and frame count are big-endian words at offsets 5 and 7, and the flag is byte 12.
    // Bytes 9 to 11 and 13 are left out of the text, so the tests that care about them check them
    // separately.
    return std::to_string(Be16(p, 5)) + "/" + std::to_string(Be16(p, 7)) + "/" +
           std::to_string(p[12]);
}

// The items of the graphic lying at the place.
std::vector<CItem*> ItemsAt(const Location& at, int graphic) {
    // The matches are copied into a vector of their own before the caller sees them, so a caller
    // may delete the items while looping over the result, as MopUp does.
    std::vector<CItem*> all, out;
    g_sectorGrid.CollectObjectsAt(all, at);
    for (CItem* i : all)
        if (i->GetType() == graphic && i->GetLocation() == at) out.push_back(i);
    return out;
}

// Takes away the blood within a tile of the place.
void MopUp(const Location& at) {
    // Covers the nine tiles around the place at its own height, because a hit can spill blood
    // beside the target as well as under it.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            for (CItem* b : ItemsAt(Location(at.x + dx, at.y + dy, at.z), kBlood))
                b->DeleteSelf();
}

// Walks the direct children only, so an arrow inside a bag would not be counted. The comparison
// adds 1 for a match and 0 otherwise.
int CountInside(const CMobile& mobile, int graphic) {
    int n = 0;
    for (CItem* c = mobile.GetFirstChild(); c; c = c->GetNextSibling())
        n += c->GetType() == graphic;
    return n;
}

// Gives each test a fresh set of weapon templates and one watching player. Tests act near (20, 20)
// and then read what reached the viewer; reading also empties its packets, so a bare Got(viewer)
// throws away what the setup caused.
class CombatEffectsTest : public WalkWorldTest {
protected:
    void SetUp() override {
        WalkWorldTest::SetUp();
        g_effectSequence.Clear();
        g_weaponTemplates.Clear();
        // The type words are what the swing animation and swing kind depend on, and the handedness
        // separates the one-handed from the two-handed swings. kPlain carries a type that is
        // neither slashing, bashing nor piercing.
        const struct {
            int graphic;
            const char* type;
            const char* hands;
        } weapons[] = {
            {kSlash, "SLASHING", "RIGHTHAND"},   {kBash, "BASHING", "RIGHTHAND"},
            {kPierce, "PIERCING", "RIGHTHAND"},  {kSlashPierce, "SLASHING PIERCING", "RIGHTHAND"},
            {kTwoSlash, "SLASHING", "TWOHANDED"}, {kTwoBash, "BASHING", "TWOHANDED"},
            {kTwoPierce, "PIERCING", "TWOHANDED"}, {kBow, "PIERCING RANGED", "TWOHANDED"},
            {kPlain, "SHIELD", "LEFTHAND"},
        };
        for (const auto& w : weapons) {
            // The tile's value is set to the graphic's own number, the number its template is
            // loaded under just below. Layer 2 is also the layer on which the tests equip these
            // weapons.
            StaticTileRecord* r = GetTileData().MutableStatic(w.graphic);
            r->flags = kTileWeapon;
            r->value = static_cast<u32>(w.graphic);
            r->layer = 2;
            // The two sound numbers are checked later as bytes: HitFx 567 is 02 37 and MissFx 568
            // is 02 38. The ammunition number must match kArrow.
            g_weaponTemplates.LoadFromText(
                w.graphic, std::string("Name: w\nWeapon Class: 1d4\nArmor Class: 0d0+1\n"
                                       "Hit Points: 0d0+10\nSpeed: 30\nRange: 1\nMin Range: 0\n"
                                       "Type: ") +
                               w.type + "\nHandedness: " + w.hands +
                               "\nStrength Needed: 0\nAmmo Type: 140\nBow: 0\nHitFx: 567\n"
                               "MissFx: 568\n");
        }
        // Stands ten tiles south of the usual fighting place: near enough to receive the packets,
        // and clear of the tiles where blood and arrows are counted.
        viewer = NewPlayer(20, 30);
    }
    // The sequence and the templates are globals. One test ends with an effect sequence still open
    // and a record in it, so both are cleared here before the base class takes the world down.
    void TearDown() override {
        g_effectSequence.Clear();
        g_weaponTemplates.Clear();
        WalkWorldTest::TearDown();
    }
    // A failed creation is reported but does not stop the test, and the null pointer is then
    // returned. The cast relies on CreateWeapon having made a CWeapon.
    CWeapon* Weapon(int graphic) {
        CItem* item = g_objectManager.CreateWeapon(graphic);
        EXPECT_NE(item, nullptr) << graphic;
        return static_cast<CWeapon*>(item);
    }
    CNPC* Npc(int x, int y, int body, int z = 0) {
        CNPC* n = NewNpc(x, y, z);
        n->SetBodyType(body);
        return n;
    }
    // A plain item on the mount layer is enough to make the mobile count as riding. The ASSERT
    // leaves only this helper on failure, not the calling test.
    static void Mount(CMobile* rider) {
        CItem* mount = g_objectManager.CreateItem(kPlainItem);
        ASSERT_TRUE(mount->EquipOn(rider, kMountLayer));
    }
    // A player or an NPC of the body at (21, 20), riding or not; and its removal.
    CMobile* Target(int body, bool player, bool mounted) {
        // NewPlayer takes no body here, so the body is set afterwards for both kinds. The cast
        // gives the two branches of the conditional a common type.
        CMobile* target = player ? static_cast<CMobile*>(NewPlayer(21, 20)) : Npc(21, 20, body);
        target->SetBodyType(body);
        if (mounted) Mount(target);
        return target;
    }
    void Remove(CMobile* target) {
        // Players go through the fixture's Destroy, while an NPC simply deletes itself. Tests that
        // build a target per case call this so that the next one finds (21, 20) free.
        if (target->IsPlayer()) {
            Destroy(target);
        } else {
            target->DeleteSelf();
        }
    }
    // The animations (0x6E) the viewer saw since the last look.
    std::vector<std::vector<u8>> Animations() { return Got(viewer).Of(0x6E); }

    CPlayer* viewer = nullptr;
};

// Runs each row over 200 seeds and gathers the distinct animations. Comparing whole sets checks
// two things at once: each listed animation turns up, and no other does. Body 12, for example,
// must show four different ones, while body 151 must show none.
TEST_F(CombatEffectsTest, TheAttackAnimationByBodyWeaponAndMount) {
    const struct Case {
        int body;
        int weapon;  // 0: none
        bool mounted;
        std::set<std::string> seen;  // every animation some seed shows
    } cases[] = {
        {12, 0, false, {"4/4/1", "5/4/1", "6/4/1", "12/15/0"}},
        {5, 0, false, {"4/4/0"}},
        {30, 0, false, {"4/4/0", "5/4/0", "6/4/0"}},
        {151, 0, false, {}},
        {170, 0, false, {"5/15/0", "6/20/0"}},
        {300, 0, false, {"5/5/0", "6/5/0"}},
        {400, kBow, true, {"27/5/0"}},
        {400, kTwoSlash, true, {"29/5/0"}},
        {400, kSlash, true, {"26/5/0"}},
        {400, 0, false, {"31/7/0"}},
        {400, kSlash, false, {"9/7/0"}},
        {400, kBash, false, {"11/7/0"}},
        {400, kPierce, false, {"10/7/0"}},
        {400, kSlashPierce, false, {"9/7/0", "10/7/0"}},
        {400, kTwoSlash, false, {"13/7/0"}},
        {400, kTwoBash, false, {"12/7/0"}},
        {400, kTwoPierce, false, {"14/7/0"}},
        {400, kBow, false, {"18/7/0"}},
    };
    // The target stands one tile east of each attacker, and 2 is the direction for east, so no
    // turn packet mixes with the swing.
    CNPC* target = Npc(21, 20, 400);
    for (const Case& c : cases) {
        CNPC* attacker = Npc(20, 20, c.body);
        attacker->SetDirection(2);  // already facing the target: no turn
        CWeapon* weapon = c.weapon ? Weapon(c.weapon) : nullptr;
        if (weapon) {
            ASSERT_TRUE(weapon->EquipOn(attacker, 2));
        }
        if (c.mounted) Mount(attacker);
        // Drops the packets caused by creating, equipping and mounting the attacker.
        Got(viewer);
        std::set<std::string> seen;
        for (unsigned seed = 0; seed < 200; ++seed) {
            platform::SeedRandom(seed);
            PlaySwingAnimation(attacker, weapon, target);
            const Received got = Got(viewer);
            for (const auto& p : got.Of(0x6E)) {
                EXPECT_EQ(Be32(p, 1), attacker->GetSerial());
                EXPECT_EQ(ToHex({p[9], p[10], p[11], p[13]}), "00 01 00 01")
                    << "repeat count 1, forward, delay 1";
                seen.insert(Anim(p));
            }
            // A swing shows one animation or none, so a set with several entries comes from
            // different seeds and not from one swing sending several.
            EXPECT_LE(got.Of(0x6E).size(), 1u);
            // The two-handed bow on foot also looses its missile at the target.
            const bool shoots = c.weapon == kBow && !c.mounted;
            // The bow appears in two rows: on foot each swing must send one 0x70 packet, and
            // mounted it must send none.
            EXPECT_EQ(got.Of(0x70).size(), shoots ? 1u : 0u) << c.body;
        }
        EXPECT_EQ(seen, c.seen) << "body " << c.body << " weapon " << c.weapon;
        attacker->DeleteSelf();
    }
}

// Covers who receives what. The 2F packet goes to the attacking player alone, and the 6E animation
// goes to everyone near, the attacker included.
TEST_F(CombatEffectsTest, APlayerAttackerGetsTheSwingPacketBody151NoAnimation) {
    CNPC* target = Npc(21, 20, 30);
    CPlayer* player = NewPlayer(20, 20, 0, 2);
    player->SetBodyType(151);
    // Clears what placing the player and changing its body sent, so the swing's packets can be
    // counted exactly.
    DropAll();
    PlaySwingAnimation(player, nullptr, target);
    const Received got = Got(player);
    ASSERT_EQ(got.packets.size(), 1u);
    // The whole packet is ten bytes: the id, a zero, the attacker's serial and the target's
    // serial, in that order.
    EXPECT_EQ(ToHex(got.packets[0]),
              "2F 00 " + Be(player->GetSerial()) + " " + Be(target->GetSerial()));
    EXPECT_EQ(Got(viewer).Ids({}), "");

    // With a body that swings, everyone near either mobile sees it, the attacker too.
    player->SetBodyType(400);
    // The same player now has body 400, so the swing packet is followed by an animation. The order
    // 2F before 6E is part of the check.
    PlaySwingAnimation(player, nullptr, target);
    EXPECT_EQ(Got(player).Ids({}), "2F 6E");
    EXPECT_EQ(Got(viewer).Ids({}), "6E");

    // An attacker out of the world does nothing at all.
    target->RemoveFromWorldQuiet();
    // This NPC still exists but has left the world. Both it and a null attacker must be accepted
    // and produce no packet.
    CNPC* gone = Npc(22, 20, 400);
    gone->RemoveFromWorldQuiet();
    PlaySwingAnimation(gone, nullptr, player);
    PlaySwingAnimation(nullptr, nullptr, player);
    EXPECT_EQ(Got(player).Ids({}), "");
}

TEST_F(CombatEffectsTest, AnNpcAttackerTurnsToItsTarget) {
    // The signs of the two differences choose the direction, not the nearest angle: (10, 21) is
    // ten tiles west and only one south, yet the answer is 5, south-west, and not 6, west. A
    // target on the same tile gives 7.
    const struct {
        int x, y;
        int facing;
    } cases[] = {
        {20, 20, 7},  // its own tile
        {21, 19, 1},  // north-east
        {20, 25, 4},  // south
        {10, 21, 5},  // south-west
    };
    for (const auto& c : cases) {
        CNPC* attacker = Npc(20, 20, 151);  // no animation: only the turn shows
        // None of the rows expects 2, so each first swing has to turn the attacker, and the new
        // direction can't be a leftover.
        attacker->SetDirection(2);
        CNPC* target = Npc(c.x, c.y, 30);
        Got(viewer);
        PlaySwingAnimation(attacker, nullptr, target);
        EXPECT_EQ(attacker->GetDirection(), c.facing) << c.x << "," << c.y;
        const auto seen = Got(viewer).Of(0x77);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(Be32(seen[0], 1), attacker->GetSerial());
        // A second swing at the same target finds the attacker facing it, so no further 0x77 may
        // be sent.
        PlaySwingAnimation(attacker, nullptr, target);
        EXPECT_EQ(Got(viewer).Ids({}), "") << "facing it already";
        attacker->DeleteSelf();
        target->DeleteSelf();
    }
}

TEST_F(CombatEffectsTest, TheGetHitAnimationByBody) {
    // The last four rows show that riding matters for players only: a mounted NPC of body 400
    // still plays 20/5/0, while a mounted player plays nothing.
    const struct {
        int body;
        bool airborne, player, mounted;
        const char* seen;  // "" for none
    } cases[] = {
        {30, true, false, false, "21/7/0"},
        {21, false, false, false, "10/4/1"},
        {6, false, false, false, ""},
        {22, false, false, false, ""},
        {30, false, false, false, "10/4/0"},
        {200, false, false, false, "7/5/0"},
        {400, false, false, false, "20/5/0"},
        {400, false, false, true, "20/5/0"},
        {400, false, true, false, "20/5/0"},
        {400, false, true, true, ""},
    };
    CNPC* attacker = Npc(20, 20, 400);
    for (const auto& c : cases) {
        CMobile* target = Target(c.body, c.player, c.mounted);
        // Gait 1 is what makes the creature count as airborne, and it changes body 30 from 10/4/0
        // to 21/7/0. The cast holds because the only airborne row is an NPC.
        if (c.airborne) static_cast<CNPC*>(target)->ai.gait = 1;
        Got(viewer);
        PlayHitEffects(attacker, target, nullptr);
        const auto seen = Animations();
        if (*c.seen == 0) {
            EXPECT_TRUE(seen.empty()) << c.body;
        } else {
            ASSERT_EQ(seen.size(), 1u) << c.body;
            EXPECT_EQ(Be32(seen[0], 1), target->GetSerial());
            EXPECT_EQ(Anim(seen[0]), c.seen) << c.body;
            EXPECT_EQ(ToHex({seen[0][9], seen[0][10], seen[0][11], seen[0][13]}), "00 01 00 00")
                << "repeat count 1, forward, delay 0";
        }
        // Each hit leaves exactly one spot on the target's own tile, even for bodies without a
        // get-hit animation. The spots must be mopped up afterwards, or the next case at the same
        // place would count two.
        EXPECT_EQ(ItemsAt(target->GetWorldLocation(), kBlood).size(), 1u) << "blood under it";
        MopUp(target->GetWorldLocation());
        Remove(target);
    }
}

// Checks the dodge against the draw that decides it. RandomRange(0, 100) has 101 outcomes: 0 to 16
// give the low animation (17 values) and 17 to 32 the high one (16 values), 33 in all.
TEST_F(CombatEffectsTest, ADodgeShowsAfter33Of101Draws) {
    CNPC* attacker = Npc(20, 20, 400);
    const struct {
        int body;
        bool player;
        bool mounted;
        const char* low;   // r below 17
        const char* high;  // r from 17 to 32
    } cases[] = {
        {21, false, false, "15/3/1", "16/3/1"}, {30, false, false, "15/3/0", "16/3/0"},
        {400, false, false, "30/5/0", "30/5/0"}, {400, true, true, "", ""},
        {150, false, false, "", ""},            {5, false, false, "", ""},
        {8, false, false, "", ""},
    };
    for (const auto& c : cases) {
        CMobile* target = Target(c.body, c.player, c.mounted);
        Got(viewer);
        std::set<int> dodged;
        for (unsigned seed = 0; seed < 1500; ++seed) {
            platform::SeedRandom(seed);
            const int r = RandomRange(0, 100);
            // Seeding again makes the first draw inside HandleMiss equal to r. This only works
            // while the dodge is decided by the first number drawn there; an earlier draw added to
            // HandleMiss would break the prediction.
            platform::SeedRandom(seed);
            HandleMiss(attacker, target, nullptr);
            const auto seen = Animations();
            const char* expected = r < 17 ? c.low : r < 33 ? c.high : "";
            if (*expected == 0) {
                EXPECT_TRUE(seen.empty()) << c.body << " r " << r;
                continue;
            }
            ASSERT_EQ(seen.size(), 1u) << c.body << " r " << r;
            EXPECT_EQ(Anim(seen[0]), expected) << c.body << " r " << r;
            dodged.insert(r);
        }
        const bool dodges = *c.low != 0;
        // Counts distinct draws, not misses, so it also proves that the 1500 seeds reached all 33
        // dodging values.
        EXPECT_EQ(dodged.size(), dodges ? 33u : 0u) << c.body;
        Remove(target);
    }
}

// Uses the same trick of reading the first draw and seeding again: r from 0 to 24 leaves an arrow
// in the deer, 25 of the 101 values. The bow is passed in as an argument and is not equipped on
// the attacker.
TEST_F(CombatEffectsTest, ArrowsStayInACreatureAfter25Of101Hits) {
    CNPC* attacker = Npc(20, 20, 400);
    CWeapon* bow = Weapon(kBow);
    CNPC* deer = Npc(22, 20, 30);
    std::set<int> stuck;
    // Arrows stay in the deer from one hit to the next, so each round compares the count with the
    // one before instead of with zero.
    int before = 0;
    for (unsigned seed = 0; seed < 1500; ++seed) {
        platform::SeedRandom(seed);
        const int r = RandomRange(0, 100);
        platform::SeedRandom(seed);
        PlayHitEffects(attacker, deer, bow);
        const int now = CountInside(*deer, kArrow);
        EXPECT_EQ(now - before, r < 25 ? 1 : 0) << "r " << r;
        if (now > before) stuck.insert(r);
        before = now;
        // Keeps blood and unread packets from piling up over 1500 hits.
        MopUp(deer->GetWorldLocation());
        Got(viewer);
    }
    EXPECT_EQ(stuck.size(), 25u);
    // Never in a player, and never without a ranged weapon.
    CPlayer* player = NewPlayer(23, 20);
    for (unsigned seed = 0; seed < 50; ++seed) {
        platform::SeedRandom(seed);
        PlayHitEffects(attacker, player, bow);
        // A fresh sword per round is only an argument too. The same seeds that left arrows above
        // must now leave the count at its last value.
        PlayHitEffects(attacker, deer, Weapon(kSlash));
    }
    EXPECT_EQ(CountInside(*player, kArrow), 0);
    EXPECT_EQ(CountInside(*deer, kArrow), before);
}

TEST_F(CombatEffectsTest, AMissedArrowFallsBeyondTheTargetOrAtItsFeet) {
    // A seed whose first draw lets the arrow fall (below 50), and one that keeps it.
    unsigned falls = 0, stays = 0;
    // The comma operator seeds and then draws, so the loop ends at the smallest seed whose first
    // draw is below 50. The next loop finds the smallest seed for the opposite case.
    while (platform::SeedRandom(falls), RandomRange(0, 100) >= 50)
        ++falls;
    while (platform::SeedRandom(stays), RandomRange(0, 100) < 50)
        ++stays;
    CWeapon* bow = Weapon(kBow);
    // The arrow lands one step past the target along the line of fire: from (20, 20) to (23, 20)
    // it falls at (24, 20). When that tile is unusable, as x = 64 is here, or its ground lies far
    // below the target, it falls on the target's own tile and height.
    const struct {
        const char* what;
        Location from, target, landing;
    } cases[] = {
        {"a step beyond", {20, 20, 0}, {23, 20, 0}, {24, 20, 0}},
        {"diagonally beyond", {20, 20, 0}, {22, 22, 0}, {23, 23, 0}},
        {"off the grid", {60, 20, 0}, {63, 20, 0}, {63, 20, 0}},
        {"ground far below the target", {20, 24, 0}, {23, 24, 10}, {23, 24, 10}},
    };
    for (const auto& c : cases) {
        CNPC* attacker = Npc(c.from.x, c.from.y, 400, c.from.z);
        CNPC* target = Npc(c.target.x, c.target.y, 150, c.target.z);  // no dodge
        // The keeping seed goes first, while the landing tile is still empty. The falling seed
        // must then add exactly one arrow for the same pair.
        platform::SeedRandom(stays);
        HandleMiss(attacker, target, bow);
        EXPECT_TRUE(ItemsAt(c.landing, kArrow).empty()) << c.what;
        platform::SeedRandom(falls);
        HandleMiss(attacker, target, bow);
        const auto arrows = ItemsAt(c.landing, kArrow);
        EXPECT_EQ(arrows.size(), 1u) << c.what;
        for (CItem* a : arrows)
            a->DeleteSelf();
        attacker->DeleteSelf();
        target->DeleteSelf();
    }
}

// The kinds are 0 for slashing, 1 for bashing and 2 for piercing. No weapon, or one of none of
// these types, counts as 0.
TEST_F(CombatEffectsTest, TheSwingKindOfAWeapon) {
    EXPECT_EQ(GetSwingKind(nullptr), 0);
    EXPECT_EQ(GetSwingKind(Weapon(kPlain)), 0);
    EXPECT_EQ(GetSwingKind(Weapon(kSlash)), 0);
    EXPECT_EQ(GetSwingKind(Weapon(kBash)), 1);
    CWeapon* pierce = Weapon(kPierce);
    CWeapon* both = Weapon(kSlashPierce);
    std::set<int> slashes;
    for (unsigned seed = 0; seed < 1500; ++seed) {
        platform::SeedRandom(seed);
        EXPECT_EQ(GetSwingKind(pierce), 2);
        // Seeds again so that a draw made by the call for the piercing weapon can't shift the one
        // predicted here.
        platform::SeedRandom(seed);
        const int r = RandomRange(0, 100);
        platform::SeedRandom(seed);
        const int kind = GetSwingKind(both);
        EXPECT_EQ(kind, r > 50 ? 0 : 2) << r;
        if (kind == 0) slashes.insert(r);
    }
    // A draw of 51 to 100 slashes, 50 values, and 0 to 50 pierces, 51 values, so the split is not
    // quite even.
    EXPECT_EQ(slashes.size(), 50u);
}

// The y axis grows southward, so (20, 15) lies north and reads as 0. Unlike the turn before a
// swing, the same tile gives 2 here and not 7.
TEST_F(CombatEffectsTest, TurningByTheAngleBetweenTwoMobiles) {
    const struct {
        int x, y;
        int facing;
    } cases[] = {
        {20, 15, 0}, {25, 20, 2}, {25, 15, 1}, {20, 25, 4}, {15, 20, 6}, {15, 25, 5},
        {20, 20, 2},  // the same tile reads as east
    };
    CNPC* npc = Npc(20, 20, 30);
    for (const auto& c : cases) {
        CNPC* other = Npc(c.x, c.y, 30);
        // Direction 3 is not the answer in any row, so each case must really turn the NPC.
        npc->SetDirection(3);
        TurnToFaceByAngle(npc, other);
        EXPECT_EQ(npc->GetDirection(), c.facing) << c.x << "," << c.y;
        EXPECT_EQ(npc->GetLocation(), Location(20, 20, 0));
        other->DeleteSelf();
    }
    // A player is never turned; nor is anyone toward a mobile out of the world.
    CPlayer* player = NewPlayer(20, 21, 0, 3);
    // The NPC stands directly north of the player, so a turn would have given 0.
    TurnToFaceByAngle(player, npc);
    EXPECT_EQ(player->GetDirection(), 3);
    CNPC* gone = Npc(25, 20, 30);
    gone->RemoveFromWorldQuiet();
    // The absent mobile was placed due east, which would have read as 2; staying at 3 shows that
    // nothing was done.
    npc->SetDirection(3);
    TurnToFaceByAngle(npc, gone);
    EXPECT_EQ(npc->GetDirection(), 3);
}

TEST_F(CombatEffectsTest, HitAndMissSoundsAndMissiles) {
    CNPC* attacker = Npc(20, 20, 30);
    CNPC* target = Npc(22, 21, 30, 3);
    CWeapon* sword = Weapon(kSlash);
    // Four calls but two packets: with no weapon there is no HitFx or MissFx to play. The hit
    // sounds at the target and the miss at the attacker.
    PlayHitSound(attacker, target, sword);
    PlayMissSound(attacker, target, sword);
    PlayHitSound(attacker, target, nullptr);
    PlayMissSound(attacker, target, nullptr);
    Received got = Got(viewer);
    ASSERT_EQ(got.packets.size(), 2u);
    // After the sound number 02 37 come x = 22 (00 16), y = 21 (00 15) and z = 3, the target's
    // place.
    EXPECT_EQ(ToHex(got.packets[0]), "54 01 02 37 00 00 00 16 00 15 00 03");  // 567 at the target
    EXPECT_EQ(ToHex(got.packets[1]), "54 01 02 38 00 00 00 14 00 14 00 00");  // 568 at the attacker

    // A creature's own sounds on a hit: the target's "was hit", the attacker's "hit".
    target->SetSoundId(CMobile::kSoundWasHit, 0x101);
    attacker->SetSoundId(CMobile::kSoundHit, 0x102);
    // With no weapon passed, only the two creature sounds are heard, the target's before the
    // attacker's.
    PlayHitEffects(attacker, target, nullptr);
    got = Got(viewer);
    const auto sounds = got.Of(0x54);
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(Be16(sounds[0], 2), 0x101);
    EXPECT_EQ(Be16(sounds[1], 2), 0x102);

    // Missiles need the attacker's own weapon: the arrow's graphic + 3.
    CWeapon* bow = Weapon(kBow);
    // The bow exists but is not yet worn, so neither call may send anything.
    FireMissileAt(attacker, target);
    FirePastTarget(attacker, target);
    EXPECT_EQ(Got(viewer).Ids({}), "");
    ASSERT_TRUE(bow->EquipOn(attacker, 2));
    Got(viewer);
    FireMissileAt(attacker, target);
    FirePastTarget(attacker, target);
    got = Got(viewer);
    ASSERT_EQ(got.packets.size(), 2u);
    // The packet names both mobiles and gives both places: from (20, 20, 0) to (22, 21, 3).
    EXPECT_EQ(ToHex(got.packets[0]), "70 00 " + Be(attacker->GetSerial()) + " " +
                                         Be(target->GetSerial()) +
                                         " 00 8F 00 14 00 14 00 00 16 00 15 03 09 00 00 00 00 00");
    // Past the target: twice the way again beyond it, at the target's height.
    EXPECT_EQ(ToHex(got.packets[1]), "70 00 " + Be(attacker->GetSerial()) +
                                         " 00 00 00 00 00 8F 00 14 00 14 00 00 1A 00 17 03 05 00 "
                                         "00 00 00 00");
    // Inside an open sequence the missile becomes its record.
    BeginSequence();
    FireMissileAt(attacker, target);
    ASSERT_EQ(g_effectSequence.Records().size(), 1u);
    EXPECT_EQ(g_effectSequence.Records()[0].kind, kEffectMissileMobToMob);
    EXPECT_EQ(Got(viewer).Ids({}), "");
}

TEST_F(CombatEffectsTest, TheSwingGestureOfAnNpc) {
    CNPC* npc = Npc(20, 20, 400);
    Got(viewer);
    // Gesture 4 on an unarmed body 400 plays the same 31/7/0 as a bare-handed attack, and it also
    // sets an action pause of 10.
    npc->PlayGesture(4);
    const auto seen = Animations();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(Anim(seen[0]), "31/7/0");
    EXPECT_EQ(npc->ai.actionPause, 10);
    // The swing's miss sound comes with a weapon.
    ASSERT_TRUE(Weapon(kSlash)->EquipOn(npc, 2));
    Got(viewer);
    npc->PlayGesture(4);
    EXPECT_EQ(Got(viewer).Ids({}), "6E 54");

    auto* keeper = new CShopKeeper;
    keeper->SetBodyType(400);
    keeper->PlaceInWorldQuiet(Location(21, 20, 0));
    Got(viewer);
    // A shopkeeper ignores this gesture: no animation, no sound and no pause.
    keeper->PlayGesture(4);
    EXPECT_EQ(Got(viewer).Ids({}), "");
    EXPECT_EQ(keeper->ai.actionPause, 0);
}

// Blood with the real script services: its type script takes it away again.
class BloodTest : public WorldScriptsTest {
protected:
    // The bits are global, so they are reset here as well; the test may stop at an ASSERT before
    // reaching its own reset.
    void TearDown() override {
        TypeScriptBits().reset();
        WorldScriptsTest::TearDown();
    }
    static int BloodNear(const Location& at) {
        int n = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                n += static_cast<int>(
                    ItemsAt(Location(at.x + dx, at.y + dy, at.z), kBlood).size());
        return n;
    }
};

TEST_F(BloodTest, BloodWithItsTypeScriptGoesAfter20Ticks) {
    // 5701 is kBlood in decimal. Both the compiled script and the bit set below are in place
    // before the hit spills any blood.
    Compile({{"5701", "member int spilt;\n"}});
    TypeScriptBits().set(kBlood);
    auto* attacker = new CNPC;
    attacker->PlaceInWorldQuiet(Location(9, 10, 0));
    auto* target = new CNPC;
    target->SetBodyType(30);
    target->PlaceInWorldQuiet(Location(10, 10, 0));
    // A fixed seed keeps the number of extra spots around the target the same in each run.
    platform::SeedRandom(3);
    PlayHitEffects(attacker, target, nullptr);
    const auto under = ItemsAt(target->GetLocation(), kBlood);
    ASSERT_EQ(under.size(), 1u);
    EXPECT_EQ(under[0]->GetStatus() & 0x08, 0x08);
    EXPECT_TRUE(HasCallback(under[0]->TimedCallbacks(), 1, 0));
    // Counts the spots on all nine tiles, since each of them, not just the one underneath, must
    // vanish later.
    const int spilt = BloodNear(target->GetLocation());
    EXPECT_GE(spilt, 1);
    // After 20 rounds of callbacks all the blood still lies there; the 21st takes it away.
    for (int pulse = 0; pulse < 20; ++pulse)
        RunAllCallbacks();
    EXPECT_EQ(BloodNear(target->GetLocation()), spilt);
    RunAllCallbacks();
    EXPECT_EQ(BloodNear(target->GetLocation()), 0);

    // Without the type script the blood stays until the world takes it.
    TypeScriptBits().reset();
    PlayHitEffects(attacker, target, nullptr);
    const auto stays = ItemsAt(target->GetLocation(), kBlood);
    ASSERT_EQ(stays.size(), 1u);
    // With the bit off, the new spot gets no timed callback, so nothing scheduled on it will
    // remove it.
    EXPECT_EQ(stays[0]->TimedCallbacks(), nullptr);
}

}  // namespace
