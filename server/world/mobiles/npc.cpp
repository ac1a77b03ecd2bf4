/*
 * Carries an NPC from construction to deletion and keeps the shared books about it in step: the
 * mobile table, the NPC grid, the live and per-maker counters and the vulnerable count. The place
 * and remove overrides go through EnterWorldBookkeeping or LeaveWorldBookkeeping, while
 * gridSlot.filed and countedVulnerable_ remember what was entered, so a repeated call changes
 * nothing. A new serial or maker takes the NPC out under the old value before it goes in under the
 * new one. The rest keeps its state, fragments and walk path, and threads shopkeepers on a list of
 * their own.
 */
#include "server/world/mobiles/npc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/log_sink.h"
#include "core/log_text.h"
#include "core/random_numbers.h"
#include "core/spatial_grid.h"
#include "script/runtime/obj_attachments.h"
#include "server/world/items/content_marks.h"
#include "server/world/map/sector_grid.h"
#include "server/world/mobiles/mobile_table.h"
#include "server/world/objects/object_manager.h"
#include "server/world/objects/world_bounds.h"
#include "server/world/packet_services.h"
#include "server/world/players/player_walk_state.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/rules_services.h"

namespace {

// Indexed by state number, so the order must match the NpcState values: entry 10 is "Idle" because
// kNpcIdle is 10.
constexpr const char* kStateNames[kNpcStateCount] = {
    "Seek Food", "Seek Shelter", "Purse Shelter", "Seek Desires", "Purse Desires",
    "Eat Food",  "Loiter",       "Runaway",       "Talking",      "Attack Target",
    "Idle",      "Wander",       "Sleep",         "Following",
};

// The slot is recorded only when the grid accepts the NPC, and it holds the coordinates used for
// the insert, which TakeOutOfGrid needs to find the same cell again.
void FileInGrid(CNPC* npc) {
    SpatialGrid<CNPC, std::vector<CNPC*>>* grid = g_mobileTable.GetGrid();
    if (!grid || npc->gridSlot.filed) return;
    const Location at = npc->GetWorldLocation();
    if (grid->Insert(npc, at.x, at.y)) npc->gridSlot = NpcGridSlot{at.x, at.y, true};
}

void TakeOutOfGrid(CNPC* npc) {
    SpatialGrid<CNPC, std::vector<CNPC*>>* grid = g_mobileTable.GetGrid();
    if (grid && npc->gridSlot.filed) grid->Remove(npc, npc->gridSlot.x, npc->gridSlot.y);
    npc->gridSlot.filed = false;
}

}  // namespace

const char* NpcStateName(int state) {
    return state >= 0 && state < kNpcStateCount ? kStateNames[state] : "Unknown State";
}

// The cut-off keeps the sum inside 32 bits: the largest computed result is 2 x 8191 x 8191 =
// 134184962, well below the value returned for far places, so far always compares as farther.
s32 SquaredDistance(const Location& a, const Location& b) {
    const int dx = std::abs(a.x - b.x);
    const int dy = std::abs(a.y - b.y);
    if (dx >= 8192 || dy >= 8192) return 2147483647;
    return dx * dx + dy * dy;
}

// ---------------------------------------------------------------- life

CNPC::CNPC() {
    ++GetNpcCounters().live;
    CountHeld(maker_, WorldBound::kNpcs, 1);
    ai.litter = RandomRange(1, 5);
    SetSatiety(255);
    g_mobileTable.Link(this);
}

CNPC::~CNPC() {
    // A ridden NPC throws its rider off first.
    if (CItem* holder = GetContainer()) {
        // A ridden mount lies inside its rider. Dismount sets it back in the world at the rider's
        // place, so this must come before the removal below.
        CMobile* rider = holder->AsMobile();
        if (rider && rider->GetLayer(kMountLayer)) rider->Dismount();
    }
    if (!IsDetached()) RemoveFromWorldQuiet();
    // RemoveFromWorldQuiet has already done this for an NPC that was not detached, and then the
    // call changes nothing; it covers the one that skipped that removal.
    LeaveWorldBookkeeping();
    if (g_mobileTable.GetCurrentNpc() == this) g_mobileTable.SetCurrentNpc(nullptr);
    // A shelter claim goes back to the object it was taken from (not during a bulk removal,
    // when that object may already be gone).
    if (HasNpcFlags(kNpcHoldsClaim) && g_objectManager.IsOn(ObjectSwitch::kSendRemovalPackets) &&
        ai.claimSerial != 0 && g_sectorGrid.Contains(ai.homeLoc.x, ai.homeLoc.y)) {
        // The claimed amount is added back to the held entry of the claimed type. If the object or
        // the entry no longer exists, nothing is credited, but the flag is cleared all the same.
        CItem* home = g_objectManager.FindBySerial(ai.claimSerial);
        ResourceEntry* entry = home ? home->FindResource(ai.claimType, kResourceHeld) : nullptr;
        if (entry) {
            ResourceEntry::AddToAmount(entry, 2, ai.claimAmount);
            MarkResourcesChanged(*home);
        }
        ClearNpcFlags(kNpcHoldsClaim);
    }
    --GetNpcCounters().live;
    CountHeld(maker_, WorldBound::kNpcs, -1);
    g_mobileTable.Unlink(this);
}

void CNPC::DeleteSelf() {
    // Copied first because the calls below may destroy this object, and the liveness check then
    // needs a serial it can read without touching the members.
    const u32 serial = serial_;
    if (!DeleteSelfChecked()) return;
    // The destructor leaves the world quietly; an NPC deleted alive (by a script, a guard
    // leaving) is first taken off the screens of the players who see it.
    if (!IsDetached() && !deathShown_) {
        RemoveFromWorld();
        if (!IsObjectAlive(serial, this)) return;
    }
    CMobile::DeleteSelf();
}

int CNPC::GetMoveType() const {
    return CMobile::GetMoveType();
}

// The table files NPCs by serial, so the unlink has to run while the old serial still stands and
// the link after the new one is set.
void CNPC::SetSerial(u32 serial) {
    g_mobileTable.Unlink(this);
    CItem::SetSerial(serial);
    g_mobileTable.Link(this);
}

// CountVulnerable looks at the current maker, so a counted NPC is taken out before the change and
// counted again after it. Going from no maker to one leaves notInvulnerable as it was and raises
// heldNotInvulnerable by 1.
void CNPC::SetMaker(u16 maker) {
    if (countedVulnerable_) CountVulnerable(-1);
    CountHeld(GetMaker(), WorldBound::kNpcs, -1);
    CItem::SetMaker(maker);
    CountHeld(maker, WorldBound::kNpcs, 1);
    if (countedVulnerable_) CountVulnerable(1);
}

void CNPC::GetTitledName(CStr& out) const {
    CMobile::GetTitledName(out);
    if (ai.job != kNoJob) {
        std::string titled = out.CText();
        titled += " the " + ai.job;
        out = titled.c_str();
    }
}

// ---------------------------------------------------------------- the world

void CNPC::CountVulnerable(int change) {
    NpcCounters& npcs = GetNpcCounters();
    npcs.notInvulnerable += change;
    if (GetMaker() != kNoMaker) npcs.heldNotInvulnerable += change;
}

void CNPC::EnterWorldBookkeeping() {
    FileInGrid(this);
    if (!countedVulnerable_ && !IsInvulnerable()) {
        countedVulnerable_ = true;
        CountVulnerable(1);
    }
}

void CNPC::LeaveWorldBookkeeping() {
    TakeOutOfGrid(this);
    if (countedVulnerable_) {
        countedVulnerable_ = false;
        CountVulnerable(-1);
    }
}

void CNPC::PlaceInWorld(const Location& at) {
    // The quiet placing is used so that this method alone decides what the players are sent.
    CItem::PlaceInWorldQuiet(at);
    EnterWorldBookkeeping();
    // Shown as a mobile with what it wears (0x78), never as an item: the players' clients
    // would make a bare figure of it.
    if (IsHidden()) return;
    std::vector<CPlayer*> players;
    CollectPlayersNear(GetWorldLocation(), kPlayerViewRange, players);
    for (CPlayer* player : players)
        GetPacketServices().SendMobile(player, this, true);
}

void CNPC::PlaceInWorldQuiet(const Location& at) {
    CItem::PlaceInWorldQuiet(at);
    EnterWorldBookkeeping();
}

void CNPC::RemoveFromWorld() {
    LeaveWorldBookkeeping();
    CItem::RemoveFromWorld();
}

void CNPC::RemoveFromWorldQuiet() {
    LeaveWorldBookkeeping();
    CMobile::RemoveFromWorldQuiet();
}

// The count is given up before the base call and taken again only if the NPC is still not
// invulnerable afterwards.
void CNPC::MakeInvulnerable() {
    const bool counted = countedVulnerable_;
    if (counted) {
        countedVulnerable_ = false;
        CountVulnerable(-1);
    }
    CMobile::MakeInvulnerable();
    if (counted && !IsInvulnerable()) {
        countedVulnerable_ = true;
        CountVulnerable(1);
    }
}

void CNPC::MakeVulnerable() {
    CMobile::MakeVulnerable();
    // Only an NPC standing in the world is counted; a detached or contained one is left for
    // EnterWorldBookkeeping to count when it is placed.
    if (!countedVulnerable_ && !IsDetached() && !IsContained() && !IsInvulnerable()) {
        countedVulnerable_ = true;
        CountVulnerable(1);
    }
}

int CNPC::DistanceFromWorldLocation(int x, int y) const {
    const Location at = GetWorldLocation();
    return ChebyshevDistanceXY(at.x, at.y, x, y);
}

// ---------------------------------------------------------------- fields

void CNPC::SetState(int state) {
    // Waking comes first so that the visits missed while parked are counted while the old state
    // still stands. Setting the same state again still overwrites previousState with it.
    WakeFromSweeps();
    ai.previousState = ai.state;
    ai.state = state;
}

namespace {
// A fragment's name is cut to what the save keeps of one, and an NPC holds at most this many:
// no script can grow the save through them.
constexpr size_t kMaxFragmentBytes = 119;
constexpr size_t kMaxFragments = 128;
}  // namespace

// Leading blanks are skipped, a null name is stored as an empty one, and duplicates are kept. A
// name of 200 bytes is stored as its first 119.
void CNPC::AddFragment(const char* name) {
    while (name && (*name == ' ' || *name == '\t'))
        ++name;
    if (ai.fragments.size() >= kMaxFragments) {
        GetLogSink().LogRepeating(
            "fragment refused", 0, 0, GetSerial(), "", "script", "error",
            ("conversation fragment " + QuoteForLog(name ? name : "") +
             " not added: an NPC holds at most " + std::to_string(kMaxFragments))
                .c_str());
        return;
    }
    ai.fragments.emplace_back(name ? name : "", name ? strnlen(name, kMaxFragmentBytes) : 0);
}

// Compares the name as given, without the trimming and cutting of AddFragment, so pass it in the
// stored form.
void CNPC::RemoveFragment(const char* name) {
    const std::string text = name ? name : "";
    auto& list = ai.fragments;
    list.erase(std::remove(list.begin(), list.end(), text), list.end());
    if (list.empty()) list.shrink_to_fit();
}

bool CNPC::ShouldFlee() const {
    if (ai.fleeValue == kNeverFlees) return false;
    // With a maximum of 50 hits and a flee value of 16 the threshold is 50 x 16 / 100 = 8, so the
    // NPC flees at 8 hits and stands at 9.
    return GetCurHits() <= GetMaxHits() * ai.fleeValue / 100;
}

bool CNPC::IsAnimalTemplate() const {
    const int t = GetTemplateId();
    return t >= 500 && t <= 699;
}

// The path is stored goal first, so walking it lowers the index. From index 2, one call leaves 1
// and the next reaches 0 and frees the path; check HasPath before calling GetPathStep again.
void CNPC::AdvancePath() {
    if (--ai.pathIndex < 1) FreePath();
}

void CNPC::FreePath() {
    ai.path.clear();
    ai.path.shrink_to_fit();
    ai.pathIndex = 0;
}

bool CNPC::IsVendor() const {
    return ObjScripts::FindClassNamed(attachments_, "vendor") != nullptr;
}
bool CNPC::IsStableMaster() const {
    return ObjScripts::FindClassNamed(attachments_, "stables") != nullptr;
}
bool CNPC::IsBanker() const {
    return ObjScripts::FindClassNamed(attachments_, "banker") != nullptr;
}

void CollectNpcsOfKind(std::vector<u32>& out, int kind) {
    for (int bucket = 0; bucket < MobileTable::kBucketCount; ++bucket) {
        for (CNPC* npc = g_mobileTable.GetBucket(bucket); npc; npc = npc->tableNext) {
            if ((kind == 1 && !npc->IsShopKeeper()) || (kind == 2 && !npc->IsGuard())) continue;
            out.push_back(npc->GetSerial());
        }
    }
    // The buckets do not yield serials in order, hence the sort. It covers the whole vector,
    // including anything the caller had in it before.
    std::sort(out.begin(), out.end());
}

// ---------------------------------------------------------------- shopkeepers

namespace {
CShopKeeper* g_firstShopKeeper = nullptr;
}  // namespace

// Goes in at the head, so the newest shopkeeper has no listPrev_; the destructor relies on that to
// know when the head itself must move on.
CShopKeeper::CShopKeeper() {
    ++GetNpcCounters().shopkeepers;
    listNext_ = g_firstShopKeeper;
    if (listNext_) listNext_->listPrev_ = this;
    g_firstShopKeeper = this;
}
CShopKeeper::~CShopKeeper() {
    --GetNpcCounters().shopkeepers;
    if (listPrev_)
        listPrev_->listNext_ = listNext_;
    else
        g_firstShopKeeper = listNext_;
    if (listNext_) listNext_->listPrev_ = listPrev_;
}
CShopKeeper* CShopKeeper::FirstInList() {
    return g_firstShopKeeper;
}
void CShopKeeper::DeleteSelf() {
    CNPC::DeleteSelf();
}
