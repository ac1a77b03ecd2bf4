// An NPC's needs (from its resource entries), hunger, breeding, packs and what it carries.
#include <algorithm>
#include <cstring>

#include "core/random_numbers.h"
#include "core/cstr.h"
#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_list.h"
#include "server/area/bank_spawning.h"
#include "server/area/resource_bank.h"
#include "server/rules/npc/npc_behaviour.h"
#include "server/world/mobiles/npc.h"
#include "server/world/mobiles/npc_load_limits.h"
#include "server/world/objects/object_manager.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_type.h"
#include "server/world/objects/world_utilities.h"

namespace {

constexpr int kCorpseGraphic = 8198;
// The limit for a single item, whatever the carrier could bear; the whole load is checked against
// the carrier's own maximum weight in PickUp.
constexpr int kMaxCarriedWeight = 250;
constexpr int kMaxKind1 = 4;
constexpr int kMaxCodedDesires = 4;
constexpr int kMaxStrengthDesires = 16;

int TypeNumber(const char* name) {
    return GetResourceTypes().FindNumber(name);
}

CMobile* PackLeaderOf(CMobile* m) {
    return m->GetLeader() ? m->GetLeader() : m;
}

// Sums maxFood over the leader and its followers. A member that is not an NPC adds nothing.
int PackMaxFood(CMobile* leader) {
    auto food = [](CMobile* m) {
        const CNPC* npc = m->AsNPC();
        return npc ? npc->ai.maxFood : 0;
    };
    int sum = food(leader);
    for (CMobile* f = leader->GetFirstFollower(); f; f = f->GetNextFollower())
        sum += food(f);
    return sum;
}

// Current hits and members of the mobile's side (its leader with the followers).
void SideStrength(CMobile* m, int& hits, int& members) {
    CMobile* leader = PackLeaderOf(m);
    hits = leader->GetCurHits();
    members = 1;
    // The leader is counted before the loop because the follower chain does not hold it; a mobile
    // with neither leader nor followers counts as a side of one.
    for (CMobile* f = leader->GetFirstFollower(); f; f = f->GetNextFollower()) {
        hits += f->GetCurHits();
        ++members;
    }
}

}  // namespace

// The three base stats count in full, current hits and mana by half, rounded down. With stats 60,
// 40 and 20, 51 hits and 20 mana the rating is 120 + 25 + 10 = 155. It falls as the mobile is
// wounded, so JoinPacks may choose another keeper after a fight.
int NpcStrengthRating(const CMobile* m) {
    return m->GetBaseStat(kStatStrength) + m->GetBaseStat(kStatDexterity) +
           m->GetBaseStat(kStatIntelligence) + m->GetCurHits() / 2 + m->GetCurMana() / 2;
}

void CNPC::InitNeeds() {
    // The largest food amount sets the pace of the hit regeneration.
    WakeFromSweeps();
    // Counts and flags start from nothing before the entries are walked, so that a repeated call
    // rebuilds them instead of adding to the earlier ones.
    ai.kind1Count = 0;
    ai.strengthDesires = 0;
    ai.codedDesires = 0;
    ai.maxFood = 0;
    ClearNpcFlags(kNpcFormsPacks | kNpcStrongDesire | kNpcProduces);
    const int meat = TypeNumber("meat");
    const int self = TypeNumber("self");
    const int humans = TypeNumber("humans");
    for (const ResourceEntry* e = GetResources(); e; e = e->next) {
        if (e->type == 0) continue;
        const s32 first = e->amounts[0];
        const s32 second = e->amounts[1];
        switch (e->kind) {
            case 0:
                ai.maxFood = std::max(ai.maxFood, first);
                // The level is capped at 3: a second amount of 5 is stored as 3.
                if (e->type == meat && second > 0)
                    ai.meatLevel = static_cast<u8>(std::min(second, 3));
                break;
            case 1:
                if (ai.kind1Count < kMaxKind1) ++ai.kind1Count;
                if (second != 0) SetNpcFlags(kNpcProduces);
                break;
            case 2:
                // Second amounts from -6 to -1 are coded desires. Codes -4 and -6 count just on a
                // meat entry; the others count on any type. At most four are counted.
                if (second < 0 && second >= -6) {
                    const bool meatOnly = second == -4 || second == -6;
                    if ((!meatOnly || e->type == meat) && ai.codedDesires < kMaxCodedDesires)
                        ++ai.codedDesires;
                } else if (e->type == self) {
                    // Any "self" entry outside the coded range makes the NPC a pack former, even
                    // when its second amount gives no level. Amounts 1 to 3 are stored as levels 0
                    // to 2.
                    SetNpcFlags(kNpcFormsPacks);
                    if (second >= 1 && second <= 3)
                        ai.selfDesireLevel = static_cast<u8>(second - 1);
                } else if (second >= 1 && second <= 3) {
                    if (ai.strengthDesires < kMaxStrengthDesires) ++ai.strengthDesires;
                    // The flag does not depend on the count above, so an entry past the sixteenth
                    // can still set it.
                    if (second == 2 && e->type != humans) SetNpcFlags(kNpcStrongDesire);
                }
                break;
            default:
                break;
        }
    }
    // An NPC with no food entry still needs a non-zero maximum, since HungerScore divides by it.
    // With 99, a lone NPC is hungry below 49.
    if (ai.maxFood == 0) ai.maxFood = 99;
    // A satiety above 250 is replaced by the low byte of the maximum: a maximum of 99 gives 99,
    // one of 300 gives 44.
    if (GetSatiety() > 250) SetSatiety(ai.maxFood & 0xFF);
    // The kind of the bank the NPC lives in: city (1), dungeon (2) or another.
    ClearNpcFlags(kNpcBankBits);
    switch (g_resourceBankManager.FindBankAt(GetLocation())->kind) {
        case 1:
            SetNpcFlags(kNpcBankKind1);
            break;
        case 2:
            SetNpcFlags(kNpcBankKind2);
            break;
        default:
            SetNpcFlags(kNpcBankOther);
            break;
    }
    CheckAggression();
}

// A lone NPC is hungry below half its maximum. One with followers answers for the pack: it is
// hungry when the summed satiety is below half the summed maximum, or when a single member is
// below an eighth of its own.
bool CNPC::IsHungry() {
    if (!GetFirstFollower()) return GetSatiety() < ai.maxFood / 2;
    int food = 0, maxFood = 0;
    // Besides its answer, the lambda adds the member to both totals, so it has to run once for
    // each member before the totals are compared. The threshold is at least 1, so a member with a
    // small or zero maximum starves at satiety 0.
    auto starving = [&](CMobile* m) {
        const CNPC* npc = m->AsNPC();
        const int max = npc ? npc->ai.maxFood : 0;
        food += m->GetSatiety();
        maxFood += max;
        return m->GetSatiety() < std::max(max / 8, 1);
    };
    bool any = starving(this);
    // The call stands left of the "or" on purpose: the other way round, the first starving member
    // would end the calls and leave the rest out of the totals.
    for (CMobile* f = GetFirstFollower(); f; f = f->GetNextFollower())
        any = starving(f) || any;
    return any || food < maxFood / 2;
}

// Satiety as a percentage of the maximum, scaled by 80% at desire level 0 up to 100% at level 10.
// Satiety 40 of 80 at level 5 gives 50 * 90 / 100 = 45; a producer without a claim scores 45 * 8 /
// 10 = 36.
int CNPC::HungerScore() {
    if (ai.maxFood == 0) {
        WakeFromSweeps();
        ai.maxFood = 1;
    }
    const int d = std::min(ai.desireLevel, 10);
    int score = (GetSatiety() * 100 / ai.maxFood) * (d * 2 + 80) / 100;
    if (HasNpcFlags(kNpcProduces) && !HasNpcFlags(kNpcHoldsClaim)) score = score * 8 / 10;
    return score;
}

// Returns 0 to fight, 1 to leave the other alone and 2 to run, as NpcEatStep reads it. Each member
// is worth ten points besides its hits, and the own side adds a random bonus. A lone NPC with 50
// hits rolls 61 to 70: a lone foe of 60 hits (70 points) gives 1, one of 110 hits (120 points)
// gives 2, or 1 for an NPC that never flees.
int CNPC::FightOdds(CMobile* other) {
    int ownHits = 0, n = 0, otherHits = 0, m = 0;
    SideStrength(this, ownHits, n);
    SideStrength(other, otherHits, m);
    const int theirs = otherHits + 10 * m;
    const int roll = ownHits + 10 * n + RandomRange(1, 10 * n);
    if (theirs < roll) return 0;
    if (theirs < roll + roll / 2) return 1;
    return ai.fleeValue != kNeverFlees ? 2 : 1;
}

void CNPC::JoinPacks(CNPC* a, CNPC* b) {
    CMobile* la = PackLeaderOf(a);
    CMobile* lb = PackLeaderOf(b);
    if (la == lb) return;
    if ((PackMaxFood(la) + PackMaxFood(lb)) / 4 > 0) return;
    // A tie goes to the pack of the first NPC.
    CMobile* keeper = NpcStrengthRating(la) >= NpcStrengthRating(lb) ? la : lb;
    CMobile* joiner = keeper == la ? lb : la;
    // The followers move over before their old leader does. This keeps a pack one level deep,
    // which PackLeaderOf relies on: it looks a single link up. The first follower is fetched anew
    // each time because removal changes the chain being walked.
    while (CMobile* f = joiner->GetFirstFollower()) {
        joiner->RemoveFollower(f);
        keeper->AddFollower(f);
    }
    joiner->ClearHasFollowersFlag();
    keeper->AddFollower(joiner);
}

// A call gets past the first line once in a thousand at most. The first one to do so uses up the
// litter; a later one finds none left and sets kNpcHasBred, after which ChooseFromIdle stops
// calling.
void CNPC::Breed() {
    if (GetNpcLoadLimits().IsSpawnBlocked() || RandomRange(1, 1000) != 1) return;
    if (IsHuman() || ai.litter < 1) {
        SetNpcFlags(kNpcHasBred);
        return;
    }
    // Wits limit the births: intelligence 90 allows (100 - 90) / 5 = 2 of a litter of 5, and at 96
    // or more the loop does not run.
    const int n = std::min((100 - GetBaseStat(kStatIntelligence)) / 5, ai.litter);
    ai.litter = 0;
    const Location at = GetLocation();
    const u32 self = GetSerial();
    for (int i = 0; i < n; ++i) {
        const u32 born = SpawnNpcAt(GetTemplateId(), at.x, at.y, at.z, 3);
        // The births run scripts: the parent and the newborn are looked up again.
        CNPC* parent = g_objectManager.FindNPC(self);
        CNPC* child = born ? g_objectManager.FindNPC(born) : nullptr;
        if (!parent || !child) return;
        // This comes before the flag test because InitNeeds is what sets kNpcFormsPacks from the
        // newborn's entries.
        child->InitNeeds();
        if (child->HasNpcFlags(kNpcFormsPacks)) JoinPacks(parent, child);
    }
}

namespace {

// How many items a carrier's wits let it carry (at least one).
int CarryLimit(const CMobile& carrier) {
    return std::max(1, carrier.GetBaseStat(kStatIntelligence) / 10);
}

// Counts direct children: a bag is one item, whatever it holds.
int CarriedCount(const CMobile& carrier) {
    int carried = 0;
    for (CItem* child = carrier.GetFirstChild(); child; child = child->GetNextSibling())
        ++carried;
    return carried;
}

// A carrier that is itself inside a corpse (a creature in its belly) leaves its name in the
// corpse's list of users, once.
void NoteCorpseUser(CMobile& carrier) {
    CItem* outer = carrier.GetContainer();
    // Climbs to the outermost container, since the corpse may hold the carrier several levels
    // down. The depth bound ends the climb on an overlong chain.
    for (int depth = 0; outer && outer->GetContainer() && depth < kMaxContainerDepth; ++depth)
        outer = outer->GetContainer();
    if (!outer || outer->GetType() != kCorpseGraphic) return;
    const char* name = carrier.GetRealName();
    const CStr user(name ? name : "");
    const CScriptList* users = ObjVars::GetList(outer->ScriptAttachments(), "users");
    if (users && users->Contains(kTypeString, ScriptListValue::Ptr(&user))) return;
    ObjVars::Append(outer->ScriptAttachments(), "users", kTypeString, ScriptListValue::Ptr(&user));
}

}  // namespace

// Returns 1 when the item ends up in the carrier. The refusals come before anything is changed, so
// an item turned down for its type, its weight or the carrier's limits stays where it lies.
int CNPC::PickUp(CMobile* carrier, CItem* item) {
    if (!carrier || !item || item->GetType() == kCorpseGraphic) return 0;
    const int weight = item->GetWeight();
    if (carrier->GetMaxWeight() < weight + carrier->GetContentWeight()) return 0;
    if (weight > kMaxCarriedWeight) return 0;
    if (CarriedCount(*carrier) >= CarryLimit(*carrier)) return 0;
    NoteCorpseUser(*carrier);
    if (!item->IsDetached()) item->RemoveFromWorld();
    return item->AddToContainer(carrier, Location(-1, -1, 0)) ? 1 : 0;
}

// Lays items down until at most half the carry limit is left and the load is no more than half the
// maximum weight. Intelligence 60 allows six items, so three are kept if they are light enough.
void NpcDropGoodsAtShelter(CMobile* carrier) {
    if (!carrier) return;
    const u32 serial = carrier->GetSerial();
    const int keep = std::max(1, CarryLimit(*carrier) / 2);
    // Each pass lays one item down; the bound only guards against a script that hands the
    // carrier a new item for every one it drops.
    for (int pass = 0; pass < 1000 && IsObjectAlive(serial, carrier); ++pass) {
        CItem* first = carrier->GetFirstChild();
        if (!first) return;
        const bool tooMany = CarriedCount(*carrier) > keep;
        // Widened to 64 bits before doubling, so that a large content weight cannot overflow.
        const bool tooHeavy = 2 * s64{carrier->GetContentWeight()} > carrier->GetMaxWeight();
        if (!tooMany && !tooHeavy) return;
        const u32 itemSerial = first->GetSerial();
        const Location feet = carrier->GetWorldLocation();
        first->RemoveFromWorld();
        // Taking the item out may run a script that destroys it or puts it somewhere else. Such an
        // item is not placed again, and the loop goes on with the next.
        if (!IsObjectAlive(itemSerial, first) || !first->IsDetached()) continue;
        first->PlaceInWorld(feet);
    }
}

// Offers the item to the NPC itself, then its leader, then the other followers, and stops at the
// first that takes it.
int CNPC::TakeForPack(CItem* item) {
    if (!item || item->IsMultiCompOrSectorResources()) return 0;
    CMobile* leader = GetLeader();
    if (!leader && !GetFirstFollower()) return PickUp(this, item);
    if (PickUp(this, item)) return 1;
    // This weight would be refused by every carrier, so the pack is not asked.
    if (item->GetWeight() > kMaxCarriedWeight) return 0;
    if (!leader) leader = this;
    if (leader != this && PickUp(leader, item)) return 1;
    for (CMobile* f = leader->GetFirstFollower(); f; f = f->GetNextFollower())
        if (f != this && PickUp(f, item)) return 1;
    return 0;
}
