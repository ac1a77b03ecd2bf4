// The tracking builtin from a compiled script: who is offered to a tracker of each grade and
// kind, with the way each lies; a crowd, an empty area and a cancelled choice end tracking
// (the tracking script hears callback 81 on a later pulse).
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/world/mobiles/npc.h"
#include "server/world/mobiles/skill_table.h"
#include "server/world/time/timed_callbacks.h"
#include "tests/server/script_api/probe_script_fixture.h"

namespace {

// The tracker's menu answer: the kind graphic g with the answered flag a, searched from the
// player's own place; the offered serials go to "found".
constexpr const char* kTracker = R"(
trigger use {
    obj p = getObjVar(this, "p");
    int a = getObjVar(this, "a");
    int g = getObjVar(this, "g");
    list found = 1, 2, 3;
    trackingTypeSelected(found, p, a, g, getLocation(p));
    setObjVar(this, "found", found);
    return 1;
}
)";

// The skill's own script on the player: it hears when tracking ends.
constexpr const char* kTrackingSkill = R"(
trigger callback(81) {
    setObjVar(this, "ended", 1);
    return 1;
}
)";

constexpr int kAnimals = 8482;
constexpr int kMonsters = 8408;
constexpr int kPeople = 8454;

class TrackingBuiltins : public ProbeScriptTest {
protected:
    void SetUp() override {
        ProbeScriptTest::SetUp();
        Compile({{"tracker", kTracker}, {"useristracking", kTrackingSkill}});
        // The skill table must know tracking (38) for the grade to read it.
        std::string text = "version 0\nStatCurve 500\nSkillCurve 500\n";
        for (int i = 0; i < 40; ++i)
            text += "--\nName S" + std::to_string(i) +
                    "\nStr 0\nDex 0\nInt 0\nW 0\nW 0\nW 0\nCurve 0 0 0\nSpare 0\nPct 100\nUse "
                    "T\nCap 1\nScript s\n";
        ASSERT_EQ(g_skillTable.LoadFromText(text), 40);
        ann = Player("Ann", 30, 30);
    }
    void TearDown() override {
        ProbeScriptTest::TearDown();
        g_skillTable.LoadFromText("");
    }
    CNPC* Creature(int body, int x, int y, const char* name = "a beast") {
        auto* m = new CNPC;
        m->SetBodyType(body);
        m->SetName(name);
        m->PlaceInWorld(Location(x, y, 0));
        return m;
    }
    // Runs the tracker's answer for the player; the serials it left.
    std::vector<u32> Track(int graphic, int answered = 1, const CItem* player = nullptr) {
        CItem* probe =
            Probe("tracker", {{"p", player ? player : ann}}, {{"a", answered}, {"g", graphic}});
        const std::vector<u32> found = VarSerials(probe, "found");
        probe->DeleteSelf();
        return found;
    }
    // The menu's title and its entries (icon, text).
    struct Menu {
        std::string title;
        std::vector<std::pair<int, std::string>> entries;
        u32 owner = 0;
        int id = 0;
    };
    // What the player received since the last look: its last menu (0x7C) and its texts.
    struct Heard {
        std::optional<Menu> menu;
        std::string said;
    };
    Heard Hear() {
        Heard h;
        for (const auto& p : Received(ann)) {
            if (p[0] == 0x1C) h.said += TextOf(p);
            if (p[0] != 0x7C) continue;
            Menu m;
            m.owner = u32(p[3]) << 24 | u32(p[4]) << 16 | u32(p[5]) << 8 | p[6];
            m.id = p[7] << 8 | p[8];
            size_t at = 9;
            m.title.assign(reinterpret_cast<const char*>(&p[at + 1]), p[at]);
            at += 1 + p[at];
            const int count = p[at++];
            for (int i = 0; i < count; ++i) {
                const int icon = p[at] << 8 | p[at + 1];
                const int n = p[at + 4];
                m.entries.push_back(
                    {icon, std::string(reinterpret_cast<const char*>(&p[at + 5]), n)});
                at += 5 + n;
            }
            h.menu = m;
        }
        return h;
    }
    FakePlayer* ann = nullptr;
};

TEST_F(TrackingBuiltins, TheGradeChoosesWhoIsOffered) {
    // Monsters of each difficulty, all within reach.
    const std::vector<std::pair<int, int>> monsters = {{12, 0}, {18, 1}, {49, 1}, {59, 0},
                                                       {60, 1}, {61, 1}, {1, 2},  {8, 3}};
    std::vector<CNPC*> made;
    for (size_t i = 0; i < monsters.size(); ++i)
        made.push_back(Creature(monsters[i].first, 10 + static_cast<int>(i), 10));
    CNPC* human = Creature(400, 40, 30, "a woodsman");
    struct Case {
        int tracking;  // as kept, in tenths, and compared with 20 and 40 unscaled
        int kind;
        size_t offered;
    };
    const Case cases[] = {
        {15, kMonsters, 6}, {20, kMonsters, 6}, {21, kMonsters, 7}, {40, kMonsters, 7},
        {41, kMonsters, 8}, {20, kPeople, 0},   {21, kPeople, 1},   {41, kAnimals, 0},
        {500, kMonsters, 8},
    };
    for (const Case& c : cases) {
        ann->SetSkill(38, c.tracking);
        Received(ann);
        EXPECT_EQ(Track(c.kind).size(), c.offered) << c.tracking << " " << c.kind;
    }
    // The people's menu: the woodsman to the east, with its icon, owner the player, id 41.
    ann->SetSkill(38, 25);
    Received(ann);
    const std::vector<u32> found = Track(kPeople);
    ASSERT_EQ(found, std::vector<u32>{human->GetSerial()});
    const auto menu = Hear().menu;
    ASSERT_TRUE(menu.has_value());
    EXPECT_EQ(menu->title, "Which person do you wish to track?");
    EXPECT_EQ(menu->owner, ann->GetSerial());
    EXPECT_EQ(menu->id, 41);
    ASSERT_EQ(menu->entries.size(), 1u);
    EXPECT_EQ(menu->entries[0].first, 8454);
    EXPECT_EQ(menu->entries[0].second, "a woodsman to the East.");
}

TEST_F(TrackingBuiltins, DirectionsPetsAndPlayersInGodMode) {
    ann->SetSkill(38, 500);
    const std::pair<int, int> offsets[] = {{0, -5}, {5, -5}, {5, 0},  {5, 5},
                                           {0, 5},  {-5, 5}, {-5, 0}, {-5, -5}};
    std::vector<u32> wolves;
    for (const auto& [dx, dy] : offsets)
        wolves.push_back(Creature(225, 30 + dx, 30 + dy, "a wolf")->GetSerial());
    // A wolf that follows Ann, her serial second in its list of bosses.
    CNPC* pet = Creature(225, 31, 31, "a pet wolf");
    CScriptList bosses;
    bosses.Append(kTypeObject, ScriptListValue::Int(12345));
    bosses.Append(kTypeObject, ScriptListValue::Int(static_cast<s32>(ann->GetSerial())));
    ObjVars::Set(pet->ScriptAttachments(), "myBoss", kTypeList, ScriptListValue::Ptr(&bosses));
    Received(ann);
    const std::vector<u32> found = Track(kAnimals);
    EXPECT_EQ(found.size(), 8u) << "the pet is not offered to its owner";
    const auto menu = Hear().menu;
    ASSERT_TRUE(menu.has_value());
    const char* ways[] = {"North", "Northeast", "East", "Southeast",
                          "South", "Southwest", "West", "Northwest"};
    ASSERT_EQ(menu->entries.size(), found.size());
    for (size_t i = 0; i < found.size(); ++i) {
        // The menu lists them in the order of the list: each with its own way.
        const auto it = std::find(wolves.begin(), wolves.end(), found[i]);
        ASSERT_NE(it, wolves.end());
        EXPECT_EQ(menu->entries[i].second,
                  std::string("a wolf to the ") + ways[it - wolves.begin()] + ".");
        EXPECT_EQ(menu->entries[i].first, 8482);
    }
    // Another tracker sees the pet. A player in god mode is never offered; one who is not,
    // is; the tracker never offers itself.
    FakePlayer* bob = Player("Bob", 32, 30);
    FakePlayer* gm = Player("Gm", 33, 30);
    gm->SetFlagWord(gm->GetFlagWord() | kPlayerEditing);
    bob->SetSkill(38, 500);
    ann->SetBodyType(401);
    bob->SetBodyType(400);
    gm->SetBodyType(400);
    EXPECT_EQ(Track(kAnimals, 1, bob).size(), 9u);
    EXPECT_EQ(Track(kPeople, 1, bob), std::vector<u32>{ann->GetSerial()});
}

TEST_F(TrackingBuiltins, ACrowdAnEmptyAreaOrACancelEndTracking) {
    ann->SetSkill(38, 500);
    ASSERT_EQ(AttachScript(ann, "useristracking", 0), nullptr);
    auto ended = [&] {
        const s32 was = VarInt(ann, "ended");
        ObjVars::Remove(ann->ScriptAttachments(), "ended");
        return was == 1;
    };
    auto pulses = [&](int n) {
        for (int i = 0; i < n; ++i)
            RunAllCallbacks();
    };
    for (int i = 0; i < 40; ++i)
        Creature(225, 5 + i % 20, 5 + i / 20);
    Received(ann);
    EXPECT_EQ(Track(kAnimals).size(), 40u);
    const Heard forty = Hear();
    ASSERT_TRUE(forty.menu.has_value());
    EXPECT_EQ(forty.menu->entries.size(), 40u);
    pulses(2);
    EXPECT_FALSE(ended()) << "a menu is sent: tracking goes on";

    Creature(225, 5, 8);
    EXPECT_TRUE(Track(kAnimals).empty());
    const Heard crowded = Hear();
    EXPECT_EQ(crowded.said, "This area is too crowded to track any individual animal.");
    EXPECT_FALSE(crowded.menu.has_value());
    pulses(2);
    EXPECT_TRUE(ended());

    EXPECT_TRUE(Track(kMonsters).empty());
    EXPECT_EQ(Hear().said, "You see no evidence of monsters in the area.");
    pulses(2);
    EXPECT_TRUE(ended());

    // Cancelled: the list emptied, the callback on the next pulse, nothing said.
    EXPECT_TRUE(Track(kAnimals, 0).empty());
    const Heard cancelled = Hear();
    EXPECT_EQ(cancelled.said, "");
    EXPECT_FALSE(cancelled.menu.has_value());
    pulses(1);
    EXPECT_FALSE(ended());
    pulses(1);
    EXPECT_TRUE(ended());

    // A kind that is none of the three ends it too; a player without the skill's script
    // hears nothing.
    EXPECT_TRUE(Track(1234).empty());
    pulses(2);
    EXPECT_TRUE(ended());
    DetachScript(ann, "useristracking");
    EXPECT_TRUE(Track(kAnimals, 0).empty());
    pulses(2);
    EXPECT_FALSE(HasCallback(ann->TimedCallbacks(), 5, 81));
}

}  // namespace
