/*
 * Rates mobiles by skills, stats and script variables, and picks one reaction to those nearby.
 * EvaluateSurroundings gathers NPCs and players, tests each against the wanted kinds with the
 * predicates above it, and collects up to nine candidates. One is drawn at random and its kind
 * decides between attack, joining a pack and flight. The predicates change nothing; only the drawn
 * candidate leads to an action.
 */
#include "server/rules/npc/npc_evaluation.h"

#include <string>
#include <vector>

#include "core/random_numbers.h"
#include "script/runtime/obj_attachments.h"
#include "server/rules/npc/npc_behaviour.h"
#include "server/world/mobiles/mobile_table.h"
#include "server/world/objects/object_templates.h"
#include "server/world/mobiles/npc.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"

namespace {

constexpr int kMaxCandidates = 9;
// The earlier code's own state numbers for a fight and a flight.
constexpr int kEarlierRunaway = 2;
constexpr int kEarlierCombat = 3;

// The value starts at 0, so a variable that is not found reads as 0, which the callers treat as
// not set.
s32 IntVar(const CItem* object, const char* name) {
    s32 value = 0;
    ObjVars::GetInt(object->ScriptAttachments(), name, value);
    return value;
}

struct Candidate {
    EvaluationKind kind;
    CMobile* mobile;
};

// The template's "friends" list names the other template's number (the words are numbers).
bool IsFriendTemplate(int own, int other) {
    const ObjectTemplate* t = g_templateTable.Find(own);
    if (!t) return false;
    const std::string number = std::to_string(other);
    for (auto pos = t->friends.GetHeadPosition(); pos.IsValid(); pos = t->friends.GetNext(pos)) {
        // Numbers are compared as text, so an entry "007" would not match template 7.
        const auto* entry = t->friends.GetAt(pos);
        if (entry && number == entry->value[0]) return true;
    }
    return false;
}

}  // namespace

// Each division truncates on its own, so a skill of 99 divided by 100 adds nothing. Level 4, skill
// 5 at 500, skill 27 at 800, the other skills at 0 and stats of 60, 50 and 40 give 20 + 5 + 20 +
// 50 = 95.
int PowerRating(const CMobile* m) {
    return IntVar(m, "spellCasterLevel") * 5 + m->GetBaseSkill(5) / 100 +
           m->GetBaseSkill(40) / 100 + m->GetBaseSkill(42) / 100 + m->GetBaseSkill(41) / 200 +
           m->GetBaseSkill(27) / 40 +
           (m->GetBaseStat(kStatStrength) + m->GetBaseStat(kStatDexterity) +
            m->GetBaseStat(kStatIntelligence)) /
               3;
}

bool IsAversiveTo(const CNPC* npc, const CMobile* other) {
    // A nonzero power setting decides alone, and the repute setting is then not read.
    if (const s32 power = IntVar(npc, "aversionPower")) {
        const int own = PowerRating(npc);
        const int theirs = PowerRating(other);
        if (own == 0) return theirs > 0;
        // The setting is a percentage of the NPC's own rating, and the test is strict: with own 80
        // and theirs 100 the share is 125, so a setting of 124 makes it wary and 125 does not. The
        // zero check above keeps the division valid.
        return power < theirs * 100 / own;
    }
    if (const s32 repute = IntVar(npc, "aversionRepute")) return other->GetNotoriety() < repute;
    return false;
}

bool IsPreyFor(const CNPC* npc, const CMobile* other) {
    const s32 predator = IntVar(npc, "predator");
    // Without the test for 0, two mobiles lacking both variables would match as 0 == 0.
    return predator != 0 && predator == IntVar(other, "foddertype");
}

// Players are never kin, not even human ones. The friends list is read from this NPC's template
// only, so kinship may hold in one direction and not in the other.
bool IsKinOf(const CNPC* npc, const CMobile* other) {
    if (!other->IsNPC()) return false;
    if (npc->GetTemplateId() == other->GetTemplateId() || (npc->IsHuman() && other->IsHuman()))
        return true;
    return IsFriendTemplate(npc->GetTemplateId(), other->GetTemplateId());
}

int EvaluateSurroundings(CNPC* npc, int radius, bool wantPrey, bool wantAversion, bool wantPack) {
    const Location at = npc->GetWorldLocation();
    std::vector<CNPC*> npcs;
    std::vector<CPlayer*> players;
    if (auto* grid = g_mobileTable.GetGrid()) grid->CollectInRadius(npcs, at.x, at.y, radius);
    CollectPlayersInRange(players, at, radius);
    std::vector<CMobile*> near(npcs.begin(), npcs.end());
    near.insert(near.end(), players.begin(), players.end());

    // NPCs come before players in the list, so in a crowd they can fill all nine places. One
    // mobile may take up to three places, one for each kind, which raises its chance in the draw.
    Candidate candidates[kMaxCandidates];
    int count = 0;
    const bool alone = !npc->GetLeader() && !npc->GetFirstFollower();
    const int own = PowerRating(npc);
    for (CMobile* other : near) {
        if (other == npc || other->IsHidden()) continue;
        if (count < kMaxCandidates && wantPrey && IsPreyFor(npc, other))
            candidates[count++] = {EvaluationKind::kPrey, other};
        if (count < kMaxCandidates && wantAversion && IsAversiveTo(npc, other))
            candidates[count++] = {EvaluationKind::kAversion, other};
        // Only an NPC with neither leader nor followers looks for a pack, and only among kin rated
        // at least as high as itself.
        if (count < kMaxCandidates && wantPack && alone && IsKinOf(npc, other) &&
            PowerRating(other) >= own)
            candidates[count++] = {EvaluationKind::kKin, other};
    }
    if (count == 0) return 0;
    const Candidate& c = candidates[RandomRange(1, count) - 1];
    switch (c.kind) {
        case EvaluationKind::kPrey:
            NpcStartAttack(npc, c.mobile);
            npc->SetState(kEarlierCombat);
            break;
        case EvaluationKind::kKin:
            if (CNPC* kin = c.mobile->AsNPC()) CNPC::JoinPacks(npc, kin);
            break;
        case EvaluationKind::kAversion: {
            const Location from = c.mobile->GetWorldLocation();
            // Flees along the line away from the other, to ten times the present offset: at (103,
            // 98) with the threat at (100, 100) the offset is (3, -2) and the destination (133,
            // 78). On the same tile the offset is zero and the destination is where it stands.
            npc->ai.destination.Set(at.x + 10 * (at.x - from.x), at.y + 10 * (at.y - from.y), 0);
            npc->ai.moving = 1;
            npc->SetState(kEarlierRunaway);
            break;
        }
    }
    return count;
}
