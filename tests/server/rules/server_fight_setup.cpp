/*
 * Builds a small fixed battle world and plays it pulse by pulse from a given seed, returning the
 * whole course as text. SetUp loads the global weapon, resource and skill tables; RunFight then
 * rebuilds the world, starts attacks, drives the combat heartbeat and logs what changed and what
 * each client was sent. The log names mobiles through the serials BuildWorld recorded. Clock,
 * random seed and serial counter are reset at the start of each run, so runs with the same
 * arguments can be compared as strings.
 */
#include "tests/server/rules/server_fight_setup.h"

#include <cstdio>
#include <tuple>

#include "core/byte_order.h"
#include "platform/random.h"
#include "server/net/connection/socket.h"
#include "server/rules/combat.h"
#include "server/rules/effect_sequence.h"
#include "server/world/items/weapon.h"
#include "server/world/map/tile_data.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/mobiles/npc.h"
#include "server/world/mobiles/skill_table.h"
#include "server/world/objects/world_utilities.h"
#include "server/world/resources/resource_tables.h"
#include "server/world/resources/resource_type.h"
#include "server/world/time/timed_callbacks.h"
#include "tests/server/net/net_test_support.h"
#include "tests/server/world/delete_all_objects.h"
#include "tests/tools/content_builder/file_checksum.h"
#include "tools/content_builder/economy_content.h"
#include "tools/content_builder/tile_set.h"

namespace {

// The fights' own item graphics; each weapon's graphic names its template.
enum FightGraphic { kSwordArt = 150, kShieldArt, kBowArt, kTunicArt };
// Arrows are the demo's: ammunition counts in units of the economy's resources.
constexpr int kArrowArt = demo_tiles::kArrows;
constexpr int kBackpackLayer = 21;
constexpr int kTunicLayer = 13;
// How far the test clock moves on for each combat pulse.
constexpr int kPulseMs = 250;
// The skills Snapshot prints. A gain in a skill missing from this list doesn't show in the log.
constexpr int kWatchedSkills[] = {kSkillBattleDefense, kSkillFighting, kSkillWeaponRanged,
                                  kSkillWeaponSlashing, kSkillMelee};

// One row supplies both the tile record and the template text of a piece, so the two can't drift
// apart.
struct WeaponRow {
    int graphic;
    int layer;  // the tile data's layer
    const char* dice;
    const char* armour;
    const char* type;
    const char* hands;
    // Distances in tiles. The bow reaches 2 to 8, and Bert stands 5 from the deer, so he can shoot
    // without moving.
    int speed, range, minRange;
};
// The sword's 3d4+4 rolls 7 to 16 and the bow's 1d6+4 rolls 5 to 10. Shield and tunic roll no
// damage and carry only armour.
constexpr WeaponRow kWeapons[] = {
    {kSwordArt, 1, "3d4+4", "0d0+0", "SLASHING", "RIGHTHAND", 10, 1, 0},
    {kShieldArt, 2, "0d0+0", "0d0+8", "SHIELD", "LEFTHAND", 0, 0, 0},
    {kBowArt, 2, "1d6+4", "0d0+0", "PIERCING RANGED", "TWOHANDED", 9, 8, 2},
    {kTunicArt, kTunicLayer, "0d0+0", "0d0+6", "", "TWOHANDED", 0, 0, 0},
};

// 50 skills whose stat weights teach strength from the fighting skills and dexterity from
// the defence, on a falling advance curve.
void LoadFightSkills() {
    // The table is built as text and goes through the ordinary loader. Every record has the same
    // weights and curve; only the name differs, S0 for the first skill and so on.
    std::string text = "version 0\nStatCurve 500\nSkillCurve 500\n";
    for (int i = 0; i < kMobileSkills; ++i) {
        text += "--\nName S" + std::to_string(i) +
                "\nStr 40\nDex 40\nInt 0\nW 0\nW 0\nW 0\nCurve 4000 2000 400\nSpare 0\nPct 100"
                "\nUse T\nCap 1\nScript s\n";
    }
    g_skillTable.LoadFromText(text);
}

// Needs the graphic's tile record and template, so SetUp must have run. A piece that can't be
// created is a test failure and gives null; one that can't be worn is a failure too, but is still
// returned.
CWeapon* MakeWeapon(int graphic, CMobile* on, int layer) {
    CItem* item = g_objectManager.CreateWeapon(graphic);
    EXPECT_NE(item, nullptr) << graphic;
    if (!item) return nullptr;
    EXPECT_TRUE(item->EquipOn(on, layer)) << graphic;
    return static_cast<CWeapon*>(item);
}

}  // namespace

void FightWorldTest::SetUp() {
    WalkWorldTest::SetUp();
    g_effectSequence.Clear();
    g_weaponTemplates.Clear();
    for (const WeaponRow& w : kWeapons) {
        StaticTileRecord* r = GetTileData().MutableStatic(w.graphic);
        r->flags = kTileWeapon;
        // The same number the template is loaded under just below, which ties the tile to its
        // template.
        r->value = static_cast<u32>(w.graphic);
        r->layer = static_cast<u8>(w.layer);
        // Hit points of 0d0+40 involve no dice, so each piece starts at exactly 40 and any lower
        // figure in a snapshot is wear.
        g_weaponTemplates.LoadFromText(
            w.graphic, std::string("Name: piece\nWeapon Class: ") + w.dice +
                           "\nArmor Class: " + w.armour + "\nHit Points: 0d0+40\nSpeed: " +
                           std::to_string(w.speed) + "\nRange: " + std::to_string(w.range) +
                           "\nMin Range: " + std::to_string(w.minRange) + "\nType: " + w.type +
                           "\nHandedness: " + w.hands +
                           "\nStrength Needed: 0\nAmmo Type: " + std::to_string(kArrowArt) +
                           "\nBow: 0\nHitFx: 0\nMissFx: 0\n");
    }
    StaticTileRecord* arrow = GetTileData().MutableStatic(kArrowArt);
    arrow->flags = kTileGeneric;
    arrow->value = 1;
    // A failed ASSERT returns from SetUp at once, so the skill table isn't loaded after a resource
    // error.
    ASSERT_EQ(LoadResourceTypes(DemoResourceTypesFile(), GetResourceTypes(), nullptr), 0);
    ASSERT_EQ(LoadItemResources(DemoItemResourcesFile(), nullptr), 0);
    LoadFightSkills();
}

// These tables are globals that outlive the fixture, so they are reset here before the base class
// tears down its own part.
void FightWorldTest::TearDown() {
    g_effectSequence.Clear();
    g_weaponTemplates.Clear();
    g_skillTable.LoadFromText("");
    g_skillTable.ClearUsage();
    WalkWorldTest::TearDown();
}

void FightWorldTest::BuildWorld() {
    // What an earlier run left goes first, its clients with it.
    DeleteAllObjects();
    DeleteAllSockets();
    // The list holds plain pointers to players that were just deleted, so it has to be emptied
    // before new ones are made.
    players.clear();
    names_.clear();
    g_effectSequence.Clear();
    g_skillTable.ClearUsage();
    // Serials are written into packets. Without this reset a second run would send different bytes
    // and its digests wouldn't match.
    g_objectManager.SetSerialCounter(kFirstSerial);

    // Shared by players and animals. It also records the serial under a name, which is how the log
    // and RunFight's plans find the mobile, so names must be unique.
    const auto fighter = [&](CMobile* m, const char* name, int body, int str, int dex,
                             int hits) {
        m->SetBodyType(body);
        m->SetRealStat(kStatStrength, str);
        m->SetRealStat(kStatDexterity, dex);
        m->SetMaxHits(hits);
        m->SetCurHits(hits);
        names_[m->GetSerial()] = name;
        return m;
    };
    // Ann starts with a wolf on each of two neighbouring tiles, both within the sword's range of
    // 1.
    CMobile* ann = fighter(NewPlayer(20, 20), "Ann", 400, 80, 60, 140);
    ann->SetSkill(kSkillWeaponSlashing, 750);
    ann->SetSkill(kSkillFighting, 480);
    ann->SetSkill(kSkillBattleDefense, 450);
    MakeWeapon(kSwordArt, ann, 1);
    MakeWeapon(kShieldArt, ann, 2);
    MakeWeapon(kTunicArt, ann, kTunicLayer);

    CMobile* bert = fighter(NewPlayer(20, 34), "Bert", 400, 50, 80, 60);
    bert->SetSkill(kSkillWeaponRanged, 700);
    bert->SetSkill(kSkillFighting, 400);
    MakeWeapon(kBowArt, bert, 2);
    // The bag is worn first so that the arrows have a pack to go into.
    CItem* quiver = g_objectManager.CreateItem(kBag);
    EXPECT_TRUE(quiver->EquipOn(bert, kBackpackLayer));
    CItem* arrows = g_objectManager.CreateItem(kArrowArt);
    arrows->AddTypeResources(Location(), 24);
    arrows->PutInPack(bert);

    // Two equal wolves whose bite, 2d4+1, rolls 3 to 9.
    for (const auto& [name, x, y] : {std::tuple{"wolf1", 21, 20}, std::tuple{"wolf2", 20, 21}}) {
        CNPC* wolf = NewNpc(x, y);
        fighter(wolf, name, 225, 45, 60, 34);
        wolf->SetSkill(kSkillMelee, 450);
        wolf->SetNaturalWeapon(Dice("2d4+1"));
        wolf->SetNaturalArmor(4);
    }
    // The deer has no entry in RunFight's plans, so it is only ever a target there.
    CNPC* deer = NewNpc(25, 34);
    fighter(deer, "deer", 237, 30, 70, 28);
    deer->SetSkill(kSkillMelee, 150);
    deer->SetNaturalWeapon(Dice("1d4"));
    deer->SetNaturalArmor(4);
    // Cleo has no plan either; her client's packets show what a bystander receives.
    fighter(NewPlayer(26, 27), "Cleo", 401, 50, 50, 50);
    DropAll();
}

// RunFight compares these strings before and after a pulse, so only what is printed here can
// appear as a change. The lookup goes by serial because the mobile may have been deleted since.
std::string FightWorldTest::Snapshot(const std::string& name, u32 serial) const {
    CMobile* m = g_objectManager.FindMobile(serial);
    if (!m) return name + " gone";
    std::string out = name + " hits " + std::to_string(m->GetCurHits()) + " stamina " +
                      std::to_string(m->GetCurFatigue());
    if (m->IsGhost()) out += " ghost";
    for (int skill : kWatchedSkills)
        out += " s" + std::to_string(skill) + "=" + std::to_string(m->GetBaseSkill(skill));
    // The letter is picked by the stat's number, so "sdi" must follow the order of the stat
    // constants, counted from 0.
    for (int stat = kStatStrength; stat <= kStatIntelligence; ++stat)
        out += " " + std::string("sdi").substr(stat, 1) + "=" + std::to_string(m->GetBaseStat(stat));
    // Layer 2 is Ann's shield but Bert's bow. The IsWeapon test guards the cast, since other items
    // may be worn there.
    for (int layer : {1, 2, kTunicLayer}) {
        CItem* worn = m->GetLayer(layer);
        if (worn && worn->IsWeapon())
            out += " L" + std::to_string(layer) + "=" +
                   std::to_string(static_cast<CWeapon*>(worn)->GetHitPoints());
    }
    if (m->IsPlayer()) out += " arrows " + std::to_string(m->CountCarried(kArrowArt));
    return out;
}

// A serial without a recorded name is printed as its number.
std::string FightWorldTest::NameOf(u32 serial) const {
    auto it = names_.find(serial);
    return it == names_.end() ? std::to_string(serial) : it->second;
}

// Gives each packet's id in hex and spells out two kinds, for example "2F(Ann>wolf1)". The other
// kinds show only their id here; their contents count in the digest.
std::string FightWorldTest::Received(const std::vector<u8>& bytes) const {
    std::string out;
    for (const std::vector<u8>& p : SplitPackets(bytes)) {
        char id[4];
        std::snprintf(id, sizeof id, "%02X", p[0]);
        if (!out.empty()) out += ' ';
        out += id;
        // The serial takes bytes 1 to 4 and the number after it bytes 5 and 6, hence at least 7
        // bytes.
        if (p[0] == 0x6E && p.size() >= 7)
            out += "(" + NameOf(LoadBe32(&p[1])) + " " + std::to_string(LoadBe16(&p[5])) + ")";
        // Two serials, at bytes 2 to 5 and 6 to 9, hence at least 10 bytes.
        if (p[0] == 0x2F && p.size() >= 10)
            out += "(" + NameOf(LoadBe32(&p[2])) + ">" + NameOf(LoadBe32(&p[6])) + ")";
    }
    return out;
}

std::string FightWorldTest::RunFight(unsigned seed, int pulses) {
    clock_.Set(1000000);
    // Seeded before BuildWorld, so any random draws made while building repeat as well.
    platform::SeedRandom(seed);
    BuildWorld();
    // Sorted by name, which fixes the order of the log lines within a pulse.
    std::map<std::string, u32> serialOf;
    for (const auto& [serial, name] : names_)
        serialOf[name] = serial;
    // Who goes for whom, in order: a fighter whose target died takes the next.
    const std::vector<std::pair<std::string, std::vector<std::string>>> plans = {
        {"Ann", {"wolf1", "wolf2"}}, {"wolf1", {"Ann"}}, {"wolf2", {"Ann"}}, {"Bert", {"deer"}}};
    // Looked up afresh by serial each time, because a pointer kept across pulses could outlive its
    // mobile. A ghost counts as dead.
    const auto alive = [](u32 serial) {
        CMobile* m = g_objectManager.FindMobile(serial);
        return m && !m->IsGhost() ? m : nullptr;
    };

    std::string out = "seed " + std::to_string(seed) + "\n";
    std::map<std::string, std::vector<u8>> wire;
    s32 pulse = 100000;
    for (int p = 0; p < pulses; ++p) {
        for (const auto& [who, targets] : plans) {
            CMobile* self = alive(serialOf[who]);
            // A fighter still in combat is left alone. Once the list is empty it takes the first
            // living target in its plan, so Ann turns to wolf2 after wolf1 dies.
            if (!self || !self->GetCombatList().IsEmpty()) continue;
            for (const std::string& t : targets) {
                if (CMobile* target = alive(serialOf[t])) {
                    StartAttack(self, target, 0);
                    break;
                }
            }
        }
        // Taken after the attacks are started, so the log lines show only what the pulse itself
        // changed.
        std::map<std::string, std::string> before;
        for (const auto& [name, serial] : serialOf)
            before[name] = Snapshot(name, serial);
        // The pulse header is written on trial. If nothing follows it, the text is cut back to
        // this mark and the quiet pulse leaves no trace.
        const size_t mark = out.size();
        out += "pulse " + std::to_string(p) + "\n";
        const size_t empty = out.size();

        ++pulse;
        // The world pulse is set before combat and callbacks run, so both see the same number.
        SetWorldPulse(pulse);
        g_mobileManager.CombatHeartBeat(pulse);
        RunAllCallbacks();
        clock_.Advance(kPulseMs);

        for (const auto& [name, serial] : serialOf) {
            const std::string now = Snapshot(name, serial);
            if (now != before[name]) out += "  " + now + "\n";
        }
        for (CPlayer* player : players) {
            const std::string& name = names_[player->GetSerial()];
            auto* sock = static_cast<ThrottledSock*>(player->GetConnection());
            sock->FlushSendQueue();
            if (sock->wire.empty()) continue;
            out += "  to " + name + ": " + Received(sock->wire) + "\n";
            // The bytes are kept for the digest, then the socket's copy is cleared so that the
            // next pulse prints only new packets.
            wire[name].insert(wire[name].end(), sock->wire.begin(), sock->wire.end());
            sock->wire.clear();
        }
        if (out.size() == empty) out.resize(mark);
        // Ends early once all three animals are dead. The death of a player doesn't stop the run.
        if (!alive(serialOf["wolf1"]) && !alive(serialOf["wolf2"]) && !alive(serialOf["deer"]))
            break;
    }
    for (const auto& [name, bytes] : wire) {
        // Sixteen hex digits and the closing zero. A client that was sent nothing gets no digest
        // line.
        char digest[17];
        std::snprintf(digest, sizeof digest, "%016llx",
                      static_cast<unsigned long long>(Fnv1a(bytes)));
        out += "digest " + name + " " + std::to_string(bytes.size()) + " bytes " + digest + "\n";
    }
    return out;
}
