// The save fields of mobiles, NPCs, shopkeepers and players: one row per key, its writer beside
// its reader.
#include <type_traits>

#include "core/log_sink.h"
#include "server/world/mobiles/guard.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/mobiles/npc.h"
#include "server/world/objects/object_fields.h"
#include "server/world/players/player.h"

namespace {

// Both sides of "frag" use this bound: the writer takes texts of at most 119 bytes and the reader
// keeps at most 119, so a fragment that was loaded can be saved again.
constexpr int kFragmentLimit = 120;
// The bits of a player's flags that go into the save. The writer applies this mask; the reader
// stores the number as it finds it.
constexpr u32 kSavedPlayerFlags = 0x2D47A;

// An array slot by its index, for the rows of an array's members.
template <int I>
using Slot = std::integral_constant<int, I>;

// A skill number as written before a skill's value; false outside the skill table.
bool SkillNumber(long long n) {
    // Takes the number as wide as it was read, so a huge value is refused here instead of being
    // narrowed into a valid index. The readers call it before they index a skill array.
    return n >= 0 && n < kMobileSkills;
}

}  // namespace

// Each row pairs a key with a writer and a reader, and either may be null when another row or
// table does that half. Writers mostly leave out a value equal to the starting one, so a missing
// key means the object keeps what it was created with. Readers assign the fields directly where a
// setter would clamp, wake the mobile or send packets. The table is static, so the returned span
// stays valid.
std::span<const SaveField<CMobile>> ObjectFieldAccess::MobileFields() {
    // The rows of one slot of the stats (written unsigned), the stat modifiers and the sounds
    // (0xFFFF: none).
    constexpr auto stat = [](auto slot, const char* key) {
        // The index comes from the type of the argument, because a function parameter is no
        // constant expression. As a constant, i can be used by the two inner lambdas without a
        // capture.
        constexpr int i = decltype(slot)::value;
        SaveField<CMobile> row{key, nullptr, nullptr};
        row.write = [](CMobile& m, const FieldOut& out) {
            // A stat of -1 goes out as 65535, and the reader's cast to 16 signed bits turns that
            // into -1 again.
            if (m.stats_[i] != 0) out.Int(static_cast<u16>(m.stats_[i]));
        };
        row.read = [](CMobile& m, const FieldIn& in) {
            m.stats_[i] = static_cast<s16>(in.Number());
        };
        return row;
    };
    constexpr auto statMod = [](auto slot, const char* key) {
        constexpr int i = decltype(slot)::value;
        SaveField<CMobile> row{key, nullptr, nullptr};
        row.write = [](CMobile& m, const FieldOut& out) {
            // Unlike the stats, a modifier is written with its sign, so -5 stands in the record as
            // -5.
            if (m.statMods_[i] != 0) out.Int(m.statMods_[i]);
        };
        row.read = [](CMobile& m, const FieldIn& in) {
            m.statMods_[i] = static_cast<s16>(in.Number());
        };
        return row;
    };
    constexpr auto sound = [](auto slot, const char* key) {
        constexpr int i = decltype(slot)::value;
        SaveField<CMobile> row{key, nullptr, nullptr};
        row.write = [](CMobile& m, const FieldOut& out) {
            // Sound 0 is a real value here and is written; leaving it out as the other rows do
            // with 0 would load the mobile with its starting sound instead.
            if (m.saveExtras.sounds[i] != 0xFFFF) out.Int(m.saveExtras.sounds[i]);
        };
        row.read = [](CMobile& m, const FieldIn& in) {
            m.saveExtras.sounds[i] = static_cast<u16>(in.Number());
        };
        return row;
    };
    static constexpr SaveField<CMobile> kRows[] = {
        // Each skill's value and its modifier, in pairs by skill number.
        {"skill",
         [](CMobile& m, const FieldOut& out) {
             // One pass writes records under two keys. A skill with value 500 and modifier 0 gives
             // one "skill" record, one with value 0 and modifier 20 gives one "skillmod" record,
             // and one with both 0 gives none.
             for (int n = 0; n < kMobileSkills; ++n) {
                 if (m.skills_[n] != 0) out.Numbers({n, m.skills_[n]});
                 if (m.skillMods_[n] != 0) out.NumbersOf("skillmod", {n, m.skillMods_[n]});
             }
         },
         [](CMobile& m, const FieldIn& in) {
             long long v[2];
             in.Numbers(v, 2);
             // A record whose skill number is outside the table is dropped, and the other skills
             // still load.
             if (SkillNumber(v[0])) m.skills_[v[0]] = static_cast<u16>(v[1]);
         }},
        {"skillmod", nullptr,  // written with "skill"
         [](CMobile& m, const FieldIn& in) {
             long long v[2];
             in.Numbers(v, 2);
             // The modifier is signed while the skill value above is unsigned, so the two readers
             // must keep their different casts: -20 has to come back as -20, not as 65516.
             if (SkillNumber(v[0])) m.skillMods_[v[0]] = static_cast<s16>(v[1]);
         }},
        {"skillslush",
         [](CMobile& m, const FieldOut& out) {
             if (m.skillPool_ != 0) out.Int(m.skillPool_);
         },
         [](CMobile& m, const FieldIn& in) { m.skillPool_ = static_cast<s32>(in.Number()); }},
        // Read for every item (the item's table).
        {"state",
         [](CMobile& m, const FieldOut& out) {
             if (m.statusFlags_ != 0) out.Int(m.statusFlags_);
         },
         nullptr},
        stat(Slot<0>{}, "str"),
        stat(Slot<1>{}, "dex"),
        stat(Slot<2>{}, "int"),
        statMod(Slot<0>{}, "strmod"),
        statMod(Slot<1>{}, "dexmod"),
        statMod(Slot<2>{}, "intmod"),
        // A maximum read back sets the current value too; "cur…" follows when they differ.
        // The writer leaves out a maximum of 0, so the reader takes 0 (or no number) as left
        // out and keeps the default: a character, whose default is not 0, loads with the same
        // hit points from the record as from its next save.
        {"hp",
         [](CMobile& m, const FieldOut& out) {
             if (m.maxHits_ != 0) out.Int(m.maxHits_);
         },
         [](CMobile& m, const FieldIn& in) {
             const s32 hits = static_cast<s32>(in.Number());
             // Sets both values, so "hp" has to be read before "curhp". A mobile with 35 of 80
             // writes 80 and then 35: the first record makes it 80 of 80, the second 35 of 80. In
             // the other order it would end at full health.
             if (hits != 0) m.maxHits_ = m.curHits_ = hits;
         }},
        {"curhp",
         [](CMobile& m, const FieldOut& out) {
             // Compared with the maximum and not with 0: a mobile at 0 of 80 must write its 0, or
             // the load would give it all 80 back.
             if (m.curHits_ != m.maxHits_) out.Int(m.curHits_);
         },
         [](CMobile& m, const FieldIn& in) { m.curHits_ = static_cast<s32>(in.Number()); }},
        {"mana",
         [](CMobile& m, const FieldOut& out) {
             if (m.maxMana_ != 0) out.Int(m.maxMana_);
         },
         [](CMobile& m, const FieldIn& in) {
             // No test for 0 as "hp" has: a 0 in the record empties both values. SetMaxMana and
             // SetCurMana are not used, since they clamp and send an update to the players near
             // for each change.
             m.maxMana_ = m.curMana_ = static_cast<s32>(in.Number());
         }},
        {"curmana",
         [](CMobile& m, const FieldOut& out) {
             // A maximum of 0 writes no "mana" row, but a current value that differs from it is
             // still written here on its own.
             if (m.curMana_ != m.maxMana_) out.Int(m.curMana_);
         },
         [](CMobile& m, const FieldIn& in) { m.curMana_ = static_cast<s32>(in.Number()); }},
        {"fat",
         [](CMobile& m, const FieldOut& out) {
             if (m.maxFatigue_ != 0) out.Int(m.maxFatigue_);
         },
         [](CMobile& m, const FieldIn& in) {
             // The same order rule as for hit points: this overwrites the current fatigue, so
             // "curfat" must come later in the record.
             m.maxFatigue_ = m.curFatigue_ = static_cast<s32>(in.Number());
         }},
        {"curfat",
         [](CMobile& m, const FieldOut& out) {
             if (m.curFatigue_ != m.maxFatigue_) out.Int(m.curFatigue_);
         },
         [](CMobile& m, const FieldIn& in) { m.curFatigue_ = static_cast<s32>(in.Number()); }},
        {"clocks",
         [](CMobile& m, const FieldOut& out) {
             // Written even when all four are 0. The second clock is where ConsumeMoveFatigue and
             // RegenerateFatigue gather parts of a fatigue point in steps of 200; without the row
             // that remainder would be lost at each load.
             out.Numbers({m.clocks_[0], m.clocks_[1], m.clocks_[2], m.clocks_[3]});
         },
         [](CMobile& m, const FieldIn& in) {
             long long v[4];
             // The four values are known by their place alone, so a change to the order or the
             // count would misread the records already saved.
             in.Numbers(v, 4);
             for (int i = 0; i < 4; ++i)
                 m.clocks_[i] = static_cast<s32>(v[i]);
         }},
        {"not",
         [](CMobile& m, const FieldOut& out) {
             // The reader stores the value without SetNotoriety, which would send the mobile to
             // every player near it when the value changes.
             if (m.notoriety_ != 0) out.Int(m.notoriety_);
         },
         [](CMobile& m, const FieldIn& in) { m.notoriety_ = static_cast<s8>(in.Number()); }},
        {"fame",
         [](CMobile& m, const FieldOut& out) {
             if (m.fame_ != 0) out.Int(m.fame_);
         },
         [](CMobile& m, const FieldIn& in) { m.fame_ = static_cast<u16>(in.Number()); }},
        {"karma",
         [](CMobile& m, const FieldOut& out) {
             // This is the stored karma, not GetEffectiveKarma: a murderer's good karma counts as
             // 0 in play but is kept in the save.
             if (m.karma_ != 0) out.Int(m.karma_);
         },
         [](CMobile& m, const FieldIn& in) { m.karma_ = static_cast<s16>(in.Number()); }},
        {"hung",
         [](CMobile& m, const FieldOut& out) {
             if (m.saveExtras.hunger != 0) out.Int(m.saveExtras.hunger);
         },
         [](CMobile& m, const FieldIn& in) { m.saveExtras.hunger = static_cast<u8>(in.Number()); }},
        {"att",
         [](CMobile& m, const FieldOut& out) {
             if (m.saveExtras.attitude != 0) out.Int(m.saveExtras.attitude);
         },
         [](CMobile& m, const FieldIn& in) {
             m.saveExtras.attitude = static_cast<u8>(in.Number());
         }},
        {"deftexthue",
         [](CMobile& m, const FieldOut& out) {
             // The value left out must be the one a new mobile starts with, because that is what a
             // record without this key loads as. A hue of 0 differs from it and is written.
             if (m.defaultTextHue_ != 946) out.Int(m.defaultTextHue_);
         },
         [](CMobile& m, const FieldIn& in) { m.defaultTextHue_ = static_cast<u16>(in.Number()); }},
        {"dir",
         [](CMobile& m, const FieldOut& out) {
             if (m.direction_ != 0) out.Int(m.direction_);
         },
         [](CMobile& m, const FieldIn& in) { m.direction_ = static_cast<int>(in.Number()); }},
        {"stclk",
         [](CMobile& m, const FieldOut& out) {
             if (m.saveExtras.stomachClock != 0) out.Int(m.saveExtras.stomachClock);
         },
         [](CMobile& m, const FieldIn& in) {
             m.saveExtras.stomachClock = static_cast<s32>(in.Number());
         }},
        {"stom",
         [](CMobile& m, const FieldOut& out) {
             if (m.saveExtras.stomach != 0) out.Int(m.saveExtras.stomach);
         },
         [](CMobile& m, const FieldIn& in) {
             m.saveExtras.stomach = static_cast<u8>(in.Number());
         }},
        // The leader a follower joins once every record is read.
        {"master",
         [](CMobile& m, const FieldOut& out) {
             // A pointer has no meaning in a save, so the leader is named by its serial. The
             // reader leaves the mobile alone and parks the number in the load state, as the
             // leader's record may not have been read yet. The link is saved from the follower's
             // side; the leader's list has no row.
             if (m.follows_ && m.leader_) out.Int(m.leader_->GetSerial());
         },
         [](CMobile&, const FieldIn& in) { in.state.master = static_cast<u32>(in.Number()); }},
        {"sex",
         [](CMobile& m, const FieldOut& out) {
             // A player keeps its sex in CPlayer and any other mobile in saveExtras. The reader
             // makes the same choice, and the two must stay alike or a value would be written from
             // one place and loaded into the other.
             const int sex = m.IsPlayer() ? m.AsPlayer()->GetSex() : m.saveExtras.sex;
             if (sex != 0) out.Int(sex);
         },
         [](CMobile& m, const FieldIn& in) {
             if (CPlayer* player = m.AsPlayer()) {
                 player->SetSex(static_cast<int>(in.Number()));
             } else {
                 m.saveExtras.sex = static_cast<u8>(in.Number());
             }
         }},
        {"name", [](CMobile& m, const FieldOut& out) { out.Text(m.GetRealName()); },
         [](CMobile& m, const FieldIn& in) {
             // The call goes through the CPlayer pointer so that a player's name passes the
             // player's own SetName with its length bound.
             if (CPlayer* player = m.AsPlayer()) {
                 player->SetName(in.value.data());
             } else {
                 m.SetName(in.value.data());
             }
         }},
        {"lt",
         [](CMobile& m, const FieldOut& out) {
             // Duration and level have a row each and are assigned directly, so a load sends no
             // light packet as SetLightLevel may.
             if (m.lightDuration_ != 0) out.Int(m.lightDuration_);
         },
         [](CMobile& m, const FieldIn& in) { m.lightDuration_ = static_cast<u8>(in.Number()); }},
        {"lv",
         [](CMobile& m, const FieldOut& out) {
             if (m.lightLevel_ != 0) out.Int(m.lightLevel_);
         },
         [](CMobile& m, const FieldIn& in) { m.lightLevel_ = static_cast<u8>(in.Number()); }},
        {"lifeclock",
         [](CMobile& m, const FieldOut& out) {
             if (m.saveExtras.lifeClock != 0) out.Int(m.saveExtras.lifeClock);
         },
         [](CMobile& m, const FieldIn& in) {
             m.saveExtras.lifeClock = static_cast<s32>(in.Number());
         }},
        sound(Slot<0>{}, "sfxdie"),
        sound(Slot<1>{}, "sfxnotice"),
        sound(Slot<2>{}, "sfxidle"),
        sound(Slot<3>{}, "sfxhit"),
        sound(Slot<4>{}, "sfxwashit"),
        {"movetype",
         [](CMobile& m, const FieldOut& out) {
             // Type 1 is the one left out, so type 0 is written and reaches the reader's special
             // case.
             if (m.moveType_ != 1) out.Int(m.moveType_);
         },
         [](CMobile& m, const FieldIn& in) {
             const u8 type = static_cast<u8>(in.Number());
             m.SetMoveType(type);
             // Adds the frozen bit and keeps the others. "mobflags" is listed after this row and
             // replaces the whole byte, so when the record holds that key its value decides.
             if (type == 0) m.mobFlags_ |= kMobFrozen;
         }},
        {"savedriding",
         [](CMobile& m, const FieldOut& out) {
             // Written as a signed number and cast back to unsigned by the reader, which restores
             // the same 32 bits: 0x80000001 goes out as -2147483647 and comes back as 0x80000001.
             if (m.savedRiding_ != 0) out.Int(static_cast<s32>(m.savedRiding_));
         },
         [](CMobile& m, const FieldIn& in) { m.savedRiding_ = static_cast<u32>(in.Number()); }},
        {"mobflags",
         [](CMobile& m, const FieldOut& out) {
             // A ghost is never saved frozen: it would come back unable to leave its death
             // menu.
             const u8 flags =
                 m.IsGhost() ? static_cast<u8>(m.mobFlags_ & ~kMobFrozen) : m.mobFlags_;
             // The bit is removed from a copy, so the ghost in the running game stays frozen. A
             // ghost with no other flag has 0 here and writes no row.
             if (flags != 0) out.Int(flags);
         },
         [](CMobile& m, const FieldIn& in) { m.mobFlags_ = static_cast<u8>(in.Number()); }},
        {"attacking",
         [](CMobile& m, const FieldOut& out) {
             // One record for each entry, all under the same key; the reader runs once per record
             // and adds one entry each time. An empty list writes nothing.
             for (const SerialTimer& e : m.attacking_.Entries())
                 out.Numbers({e.serial, e.timeout});
         },
         [](CMobile& m, const FieldIn& in) {
             long long v[2];
             in.Numbers(v, 2);
             // Passes the saved timeout along, where AddOpponent gives the list a serial only.
             // AddOpponent also marks an NPC as fighting; that mark is one of the status flags the
             // "state" row writes.
             m.attacking_.AddSaved(static_cast<u32>(v[0]), static_cast<u16>(v[1]));
         }},
        {"attackedby",
         [](CMobile& m, const FieldOut& out) {
             // This is the list the mobile itself holds. AddAggressor enters an attacker of a
             // follower in the leader's list, so it is found in the leader's record and not in the
             // follower's.
             for (const SerialTimer& e : m.attackedBy_.Entries())
                 out.Numbers({e.serial, e.timeout});
         },
         [](CMobile& m, const FieldIn& in) {
             long long v[2];
             in.Numbers(v, 2);
             m.attackedBy_.AddSaved(static_cast<u32>(v[0]), static_cast<u16>(v[1]));
         }},
    };
    // Checked while compiling: with a key listed twice, a record could not be matched to one
    // reader. "skillmod" needs its own row for reading although the "skill" row writes it.
    static_assert(SaveFieldKeysAreUnique<CMobile>(kRows));
    return kRows;
}

// The rows an NPC has beyond those of MobileFields. Nearly all of them move values of npc.ai, and
// those with several numbers are written without a test for defaults, so their records are present
// for every NPC.
std::span<const SaveField<CNPC>> ObjectFieldAccess::NpcFields() {
    static constexpr SaveField<CNPC> kRows[] = {
        {"flags",
         [](CNPC& npc, const FieldOut& out) {
             if (npc.npcFlags_ != 0) out.Int(npc.npcFlags_);
         },
         [](CNPC& npc, const FieldIn& in) { npc.npcFlags_ = static_cast<int>(in.Number()); }},
        {"frag",
         [](CNPC& npc, const FieldOut& out) {
             for (const std::string& fragment : npc.ai.fragments) {
                 // A fragment that is too long is skipped, not shortened: one of 119 bytes is
                 // written, one of 120 is not.
                 if (!fragment.empty() && fragment.size() < kFragmentLimit) out.Text(fragment);
             }
         },
         [](CNPC& npc, const FieldIn& in) {
             // Each record appends one fragment, so the list comes back in the order in which it
             // was saved.
             npc.ai.fragments.emplace_back(in.value.substr(0, kFragmentLimit - 1));
         }},
        {"job",
         [](CNPC& npc, const FieldOut& out) {
             // kNoJob stands for having no job and is not written; an NPC without this key keeps
             // the job it was created with. "town" works the same way with kNoTown.
             if (npc.ai.job != kNoJob) out.Text(npc.ai.job);
         },
         [](CNPC& npc, const FieldIn& in) { npc.ai.job.assign(in.value); }},
        {"town",
         [](CNPC& npc, const FieldOut& out) {
             if (npc.ai.town != kNoTown) out.Text(npc.ai.town);
         },
         [](CNPC& npc, const FieldIn& in) { npc.ai.town.assign(in.value); }},
        {"npcflee",
         [](CNPC& npc, const FieldOut& out) {
             // 16 is the value left out, so it must stay equal to the one a new NPC starts with. A
             // flee value of 0 is written.
             if (npc.ai.fleeValue != 16) out.Int(npc.ai.fleeValue);
         },
         [](CNPC& npc, const FieldIn& in) { npc.ai.fleeValue = static_cast<u8>(in.Number()); }},
        {"desireLoc", [](CNPC& npc, const FieldOut& out) { out.Loc(npc.ai.desireLoc); },
         [](CNPC& npc, const FieldIn& in) { npc.ai.desireLoc = in.Loc(); }},
        {"lastDesireLoc", [](CNPC& npc, const FieldOut& out) { out.Loc(npc.ai.lastDesireLoc); },
         [](CNPC& npc, const FieldIn& in) { npc.ai.lastDesireLoc = in.Loc(); }},
        {"homeLoc", [](CNPC& npc, const FieldOut& out) { out.Loc(npc.ai.homeLoc); },
         [](CNPC& npc, const FieldIn& in) { npc.ai.homeLoc = in.Loc(); }},
        {"followObjs",
         [](CNPC& npc, const FieldOut& out) {
             // The leading :: is needed: inside this method the plain name NpcFields means the
             // method itself, not the type of npc.ai.
             const ::NpcFields& f = npc.ai;
             out.Numbers({f.followSerial, f.lastFollowSerial, f.followTimeout});
         },
         [](CNPC& npc, const FieldIn& in) {
             long long v[3];
             in.Numbers(v, 3);
             // The casts restore each field's own type: the two serials are unsigned, the timeout
             // is signed.
             npc.ai.followSerial = static_cast<u32>(v[0]);
             npc.ai.lastFollowSerial = static_cast<u32>(v[1]);
             npc.ai.followTimeout = static_cast<s32>(v[2]);
         }},
        // The state is written twice, first in each of the two rows that carry it.
        {"npcInfo1",
         [](CNPC& npc, const FieldOut& out) {
             const ::NpcFields& f = npc.ai;
             out.Numbers({f.state, f.desireLevel, f.thinkCount, f.litter});
         },
         [](CNPC& npc, const FieldIn& in) {
             long long v[4];
             in.Numbers(v, 4);
             // "stateInfo", the last row of the table, sets the state once more. Both writers take
             // it from the same field, so the two agree; a change to how the state is saved has to
             // be made in both rows.
             npc.ai.state = static_cast<s32>(v[0]);
             npc.ai.desireLevel = static_cast<s32>(v[1]);
             npc.ai.thinkCount = static_cast<s32>(v[2]);
             npc.ai.litter = static_cast<s32>(v[3]);
         }},
        {"homeInfo",
         [](CNPC& npc, const FieldOut& out) {
             const ::NpcFields& f = npc.ai;
             out.Numbers({f.claimType, f.claimAmount, f.claimSerial});
         },
         [](CNPC& npc, const FieldIn& in) {
             long long v[3];
             in.Numbers(v, 3);
             // Type and amount are held in one byte each, so the cast keeps only the low 8 bits:
             // 255 is the largest value that loads unchanged.
             npc.ai.claimType = static_cast<u8>(v[0]);
             npc.ai.claimAmount = static_cast<u8>(v[1]);
             npc.ai.claimSerial = static_cast<u32>(v[2]);
         }},
        {"npcInfo2",
         [](CNPC& npc, const FieldOut& out) {
             out.Numbers({npc.ai.shelterUrge, npc.ai.shelterUrgeCountdown});
         },
         [](CNPC& npc, const FieldIn& in) {
             long long v[2];
             in.Numbers(v, 2);
             npc.ai.shelterUrge = static_cast<u8>(v[0]);
             npc.ai.shelterUrgeCountdown = static_cast<s32>(v[1]);
         }},
        {"loiterInfo",
         [](CNPC& npc, const FieldOut& out) {
             const ::NpcFields& f = npc.ai;
             // The place is written as three plain numbers instead of with out.Loc, because the
             // time shares its record.
             out.Numbers({f.loiterLoc.x, f.loiterLoc.y, f.loiterLoc.z, f.loiterTime});
         },
         [](CNPC& npc, const FieldIn& in) {
             long long v[4];
             in.Numbers(v, 4);
             npc.ai.loiterLoc.Set(static_cast<int>(v[0]), static_cast<int>(v[1]),
                                  static_cast<int>(v[2]));
             npc.ai.loiterTime = static_cast<s32>(v[3]);
         }},
        {"stateInfo",
         [](CNPC& npc, const FieldOut& out) {
             const ::NpcFields& f = npc.ai;
             out.Numbers({f.state, f.resumeState, f.blockedState, f.previousState});
         },
         [](CNPC& npc, const FieldIn& in) {
             long long v[4];
             in.Numbers(v, 4);
             // The state comes first here, followed by the three other states; the reader must
             // keep this order, as nothing in the record tells the four numbers apart.
             npc.ai.state = static_cast<s32>(v[0]);
             npc.ai.resumeState = static_cast<s32>(v[1]);
             npc.ai.blockedState = static_cast<s32>(v[2]);
             npc.ai.previousState = static_cast<s32>(v[3]);
         }},
    };
    // This compares the rows of the NPC table with each other, not with the keys of MobileFields.
    static_assert(SaveFieldKeysAreUnique<CNPC>(kRows));
    return kRows;
}

// A single row, so there is no pair of keys to compare. The counter is written even at 0, and a
// loaded shop therefore takes up the saved count and not its starting one.
std::span<const SaveField<CShopKeeper>> ObjectFieldAccess::ShopKeeperFields() {
    static constexpr SaveField<CShopKeeper> kRows[] = {
        {"restockCounter",
         [](CShopKeeper& shop, const FieldOut& out) { out.Int(shop.restockCounter); },
         [](CShopKeeper& shop, const FieldIn& in) {
             shop.restockCounter = static_cast<s32>(in.Number());
         }},
    };
    return kRows;
}

std::span<const SaveField<CGuard>> ObjectFieldAccess::GuardFields() {
    // Only a guard that leaves writes its countdown; one that stays has nothing to say.
    static constexpr SaveField<CGuard> kRows[] = {
        {"guardLeave",
         [](CGuard& guard, const FieldOut& out) {
             // A countdown of 0 is still a guard that leaves, so the test is against kGuardStays
             // and not against 0.
             if (guard.GetLeaveCountdown() != kGuardStays) out.Int(guard.GetLeaveCountdown());
         },
         [](CGuard& guard, const FieldIn& in) {
             const s64 pulses = in.Number();
             // The range is tested on the wide number before it is narrowed: 65541 cast to 16 bits
             // first would become a countdown of 5. A negative number, or one from kGuardStays up,
             // makes the guard stay.
             guard.SetLeaveCountdown(pulses >= 0 && pulses < kGuardStays ? static_cast<u16>(pulses)
                                                                         : kGuardStays);
         }},
    };
    return kRows;
}

// The rows a player has beyond those of MobileFields. Keys such as "sid", "frnd" and "tsk" may
// occur many times in one record, and their readers add to what the earlier ones loaded.
std::span<const SaveField<CPlayer>> ObjectFieldAccess::PlayerFields() {
    // The rows of the three faction standings.
    constexpr auto faction = [](auto slot, const char* key) {
        // Works as the stat rows of MobileFields do: the index is part of the type, so one lambda
        // makes the rows for "fs", "fa" and "fw".
        constexpr int i = decltype(slot)::value;
        SaveField<CPlayer> row{key, nullptr, nullptr};
        row.write = [](CPlayer& p, const FieldOut& out) {
            if (p.playerExtras.faction[i] != 0) out.Int(p.playerExtras.faction[i]);
        };
        row.read = [](CPlayer& p, const FieldIn& in) {
            p.playerExtras.faction[i] = static_cast<s8>(in.Number());
        };
        return row;
    };
    static constexpr SaveField<CPlayer> kRows[] = {
        {"cct", [](CPlayer& p, const FieldOut& out) { out.Int(static_cast<s32>(p.characterKey_)); },
         [](CPlayer& p, const FieldIn& in) { p.characterKey_ = static_cast<u32>(in.Number()); }},
        {"pswd",
         [](CPlayer& p, const FieldOut& out) {
             if (!p.playerExtras.password.empty()) out.Text(p.playerExtras.password);
         },
         [](CPlayer& p, const FieldIn& in) {
             // Shared by all players for as long as the server runs, so the message is logged for
             // the first password that is cut and not again.
             static bool said = false;
             p.playerExtras.password.assign(
                 in.value.substr(0, PlayerSaveExtras::kPasswordCapacity));
             // A password of exactly kPasswordCapacity bytes fits whole and is not reported.
             if (in.value.size() > PlayerSaveExtras::kPasswordCapacity && !said) {
                 said = true;
                 GetLogSink().Log(0, 0, 0, "", "save", "error",
                                  "a saved password longer than its field was cut");
             }
         }},
        {"sid",
         [](CPlayer& p, const FieldOut& out) {
             for (u32 id : p.playerExtras.sessionIds) {
                 // The ids fill their slots from the front, so the first 0 marks the end and
                 // nothing after it is written.
                 if (id == 0) break;
                 out.Int(id);
             }
         },
         [](CPlayer& p, const FieldIn& in) {
             for (u32& slot : p.playerExtras.sessionIds) {
                 // Each record goes into the first free slot: ids 7 and 9 land in the first and
                 // second. Once every slot is taken a further id is dropped, and an id of 0 leaves
                 // its slot free for the next.
                 if (slot == 0) {
                     slot = static_cast<u32>(in.Number());
                     break;
                 }
             }
         }},
        // The body of the player's own (a ghost or a polymorph wears another).
        {"ltype",
         [](CPlayer& p, const FieldOut& out) {
             const s32 own = p.playerExtras.ownBody;
             // Written only when the body worn now is another one: own body 5 under type 9 writes
             // 5, own body 5 under type 5 writes nothing. A negative value means no body is
             // recorded.
             if (own >= 0 && own != p.GetType()) out.Int(own);
         },
         [](CPlayer& p, const FieldIn& in) {
             p.playerExtras.ownBody = static_cast<s32>(in.Number());
         }},
        {"dc",
         [](CPlayer& p, const FieldOut& out) {
             if (p.playerExtras.deathCount != 0) out.Int(p.playerExtras.deathCount);
         },
         [](CPlayer& p, const FieldIn& in) {
             p.playerExtras.deathCount = static_cast<s32>(in.Number());
         }},
        faction(Slot<0>{}, "fs"),
        faction(Slot<1>{}, "fa"),
        faction(Slot<2>{}, "fw"),
        {"pflags",
         [](CPlayer& p, const FieldOut& out) {
             // The mask is in the test as well as in the number, so a player whose set flags all
             // lie outside it writes no row rather than a 0.
             if ((p.flags_ & kSavedPlayerFlags) != 0) out.Int(p.flags_ & kSavedPlayerFlags);
         },
         [](CPlayer& p, const FieldIn& in) { p.flags_ = static_cast<u32>(in.Number()); }},
        {"frnd",
         [](CPlayer& p, const FieldOut& out) {
             for (u32 f : p.playerExtras.friends) {
                 // An entry of 0 names nobody and is left out. The signed cast keeps all 32 bits,
                 // and the reader's cast to u32 brings them back.
                 if (f != 0) out.Int(static_cast<s32>(f));
             }
         },
         [](CPlayer& p, const FieldIn& in) {
             p.playerExtras.friends.push_back(static_cast<u32>(in.Number()));
         }},
        {"frndallw",
         [](CPlayer& p, const FieldOut& out) {
             for (u32 a : p.playerExtras.allowed) {
                 if (a != 0) out.Int(static_cast<s32>(a));
             }
         },
         [](CPlayer& p, const FieldIn& in) {
             // Appends without looking for duplicates, so the list repeats what the record holds,
             // in the same order.
             p.playerExtras.allowed.push_back(static_cast<u32>(in.Number()));
         }},
        {"lastvalidloc", [](CPlayer& p, const FieldOut& out) { out.Loc(p.lastValidTerrain_); },
         [](CPlayer& p, const FieldIn& in) { p.lastValidTerrain_ = in.Loc(); }},
        {"acct",
         [](CPlayer& p, const FieldOut& out) {
             // One record for two values, written for every player. The key goes out signed and
             // the reader restores it as unsigned.
             out.Numbers({p.playerExtras.accountValue, static_cast<s32>(p.accountKey_)});
         },
         [](CPlayer& p, const FieldIn& in) {
             long long v[2];
             in.Numbers(v, 2);
             p.playerExtras.accountValue = static_cast<s32>(v[0]);
             p.accountKey_ = static_cast<u32>(v[1]);
         }},
        {"playage", [](CPlayer& p, const FieldOut& out) { out.Int(p.playerExtras.playAge); },
         [](CPlayer& p, const FieldIn& in) {
             p.playerExtras.playAge = static_cast<u32>(in.Number());
         }},
        // When each skill was last used, one record per skill; 0 reads as the base time.
        {"tsk",
         [](CPlayer& p, const FieldOut& out) {
             for (int n = 0; n < kMobileSkills; ++n)
                 out.Numbers({n, p.skillTimes_[n]});
         },
         [](CPlayer& p, const FieldIn& in) {
             long long v[2];
             in.Numbers(v, 2);
             // Leaves before the array is touched when the skill number is outside the table; the
             // other "tsk" records still load.
             if (!SkillNumber(v[0])) return;
             // AdjustSkillPool weighs a skill by the minutes since this time. A plain 0 would add
             // all of kSkillBaseTime to the idle time and make the skill likelier to be the one
             // that pays.
             p.skillTimes_[v[0]] = v[1] == 0 ? kSkillBaseTime : static_cast<u32>(v[1]);
         }},
        // A living character frozen for a reason other than a death (a script's freeze): the
        // load keeps the freeze "mobflags" holds (RecordLoader::Finish).
        {"frozen",
         [](CPlayer& p, const FieldOut& out) {
             // The cause is settled in FreezeForDeath: a character a script had already frozen
             // when it died is not marked as frozen by death alone, so once it lives again this
             // row is written. One that was free when it died carries the mark, and no row is
             // written for it.
             if (p.IsFrozen() && !p.IsGhost() && !p.IsFrozenByDeathAlone()) out.Int(1);
         },
         [](CPlayer&, const FieldIn& in) { in.state.freezeKept = in.Number() != 0; }},
    };
    static_assert(SaveFieldKeysAreUnique<CPlayer>(kRows));
    return kRows;
}
