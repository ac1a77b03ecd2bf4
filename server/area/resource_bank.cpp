/*
 * Keeps the resource amounts, capacities, counters and recent consumers of rectangular banks, and
 * finds the bank for a place. The manager owns the banks in banks_; index_ is a capped view of
 * that list and has to be rebuilt when the list changes. Adding a bank that overlaps an indexed
 * one cuts the larger of the two into strips, so pointers to banks may die during an add. Each
 * access by resource type passes CheckResourceType, which logs a bad type and lets the caller
 * carry on with a neutral answer.
 */
#include "server/area/resource_bank.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/log_sink.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_type.h"

CResourceBankManager g_resourceBankManager;

namespace {

constexpr const char* kBankSource = "area/resbank";
// Strips of this many tiles or fewer are dropped when a bank is carved around another.
constexpr int kNarrowestStrip = 7;

// Saturates instead of wrapping: 2147483000 + 1000 becomes 2147483647.
s32 Clamp32(s64 v) {
    return static_cast<s32>(std::clamp<s64>(v, INT32_MIN, INT32_MAX));
}

// Applies `op` to slot `type` of `values` after the type check; the new value or 0.
template <typename Op>
s32 Bounded(std::array<s32, kResourceTypeCount>& values, int type, int line, Op op) {
    // A rejected type returns 0, which the caller cannot tell from a slot that holds 0. `line` is
    // passed in so that the log names the calling method's line, not this one.
    if (!CheckResourceType(type, kBankSource, line)) return 0;
    s32& slot = values[static_cast<size_t>(type)];
    slot = Clamp32(op(static_cast<s64>(slot)));
    return slot;
}

// Widened before subtracting, so large coordinates cannot overflow an int.
s64 Area(const CResourceBank& b) {
    return (static_cast<s64>(b.x2) - b.x1) * (static_cast<s64>(b.y2) - b.y1);
}

// Rectangles that only share an edge do not overlap.
bool Overlap(const CResourceBank& p, const CResourceBank& n) {
    return p.x1 < n.x2 && n.x1 < p.x2 && p.y1 < n.y2 && n.y1 < p.y2;
}

// The position of a word is its NamedResource value and its slot in named_. The assertion below
// checks only the number of words, so the order must be kept by hand.
const char* const kNamedTypeWords[] = {
    "meat",  "water", "self",   "humans", "feathers", "hide",    "wool",
    "gold",  "magic", "darkness", "metal", "cloth",   "leather", "wood",
    "good",  "evil",  "jewels", "danger", "CARNIVOREMEAT", "bone", "weapon"};
static_assert(std::size(kNamedTypeWords) == static_cast<size_t>(NamedResource::kCount));

}  // namespace

int CheckResourceType(int type, const char* source, int line) {
    // The unsigned cast covers both ends with one comparison: -1 becomes 4294967295 and fails, and
    // the log shows it in that form.
    if (static_cast<unsigned>(type) < static_cast<unsigned>(kResourceTypeCount)) return 1;
    char text[160];
    std::snprintf(text, sizeof text, "%s: %d (type %u)", source, line, static_cast<unsigned>(type));
    GetLogSink().LogRepeating("resource type check", 0, 0, 0, "", "residcheck", "error", text);
    return 0;
}

// ---------------------------------------------------------------- CResourceBank

CResourceBank::CResourceBank(const char* name, int ax1, int ay1, int ax2, int ay2)
    : x1(ax1), y1(ay1), x2(ax2), y2(ay2) {
    SetName(name);
    consumerId_.fill(kNoConsumer);
}

void CResourceBank::SetName(const char* name) {
    std::snprintf(name_, sizeof name_, "%s", name ? name : "");
}

s32 CResourceBank::GetAmount(int type) const {
    if (!CheckResourceType(type, kBankSource, __LINE__)) return 0;
    return amount_[static_cast<size_t>(type)];
}

s32 CResourceBank::SetAmount(int type, s64 value) {
    // The lambda ignores the old value, so setting shares the type check and clamping of the add
    // and subtract methods.
    return Bounded(amount_, type, __LINE__, [&](s64) { return value; });
}
s32 CResourceBank::AddAmount(int type, s64 value) {
    return Bounded(amount_, type, __LINE__, [&](s64 v) { return v + value; });
}
s32 CResourceBank::SubtractAmount(int type, s64 value) {
    return Bounded(amount_, type, __LINE__, [&](s64 v) { return v - value; });
}
s32 CResourceBank::AddCounterA(int type, s64 value) {
    return Bounded(counterA_, type, __LINE__, [&](s64 v) { return v + value; });
}
s32 CResourceBank::SubtractCounterA(int type, s64 value) {
    return Bounded(counterA_, type, __LINE__, [&](s64 v) { return v - value; });
}
s32 CResourceBank::AddCounterB(int type, s64 value) {
    return Bounded(counterB_, type, __LINE__, [&](s64 v) { return v + value; });
}
s32 CResourceBank::SubtractCounterB(int type, s64 value) {
    return Bounded(counterB_, type, __LINE__, [&](s64 v) { return v - value; });
}

s32 CResourceBank::GetCounterA(int type) const {
    return CheckResourceType(type, kBankSource, __LINE__) ? counterA_[static_cast<size_t>(type)]
                                                          : 0;
}
s32 CResourceBank::GetCounterB(int type) const {
    return CheckResourceType(type, kBankSource, __LINE__) ? counterB_[static_cast<size_t>(type)]
                                                          : 0;
}
s32 CResourceBank::GetCapacity(int type) const {
    return CheckResourceType(type, kBankSource, __LINE__) ? capacity_[static_cast<size_t>(type)]
                                                          : 0;
}
void CResourceBank::SetCapacity(int type, s32 value) {
    if (CheckResourceType(type, kBankSource, __LINE__)) capacity_[static_cast<size_t>(type)] = value;
}

// The three values belong together: the amount only weighs as much as its age allows, see
// RecordResourceConsumer.
void CResourceBank::SetConsumer(int type, u16 id, u16 amount, u8 age) {
    if (!CheckResourceType(type, kBankSource, __LINE__)) return;
    consumerId_[static_cast<size_t>(type)] = id;
    consumerAmount_[static_cast<size_t>(type)] = amount;
    consumerAge_[static_cast<size_t>(type)] = age;
}

void CResourceBank::AgeConsumers() {
    for (size_t t = 0; t < consumerAge_.size(); ++t) {
        // Free slots are skipped, so the age is not lowered below zero. The step from 1 to 0 is
        // where the consumer is forgotten.
        if (consumerAge_[t] == 0) continue;
        if (--consumerAge_[t] == 0) {
            consumerId_[t] = kNoConsumer;
            consumerAmount_[t] = 0;
        }
    }
}

// ---------------------------------------------------------------- CResourceBankManager

CResourceBankManager::CResourceBankManager()
    : default_(std::make_unique<CResourceBank>("No Region", 0, 0, -1, -1)) {}

CResourceBankManager::~CResourceBankManager() {
    RemoveAllBanks();
}

// Both cursors are reset with the list, since spawnCursor_ points at one of the deleted banks. The
// default bank stays.
void CResourceBankManager::RemoveAllBanks() {
    for (CResourceBank* b : banks_)
        delete b;
    banks_.clear();
    index_.clear();
    spawnCursor_ = nullptr;
    regrowthCursor_ = -1;
}

// Takes the bank over. If it is the one that gets cut, it is deleted before this returns, so the
// caller must not use the pointer afterwards.
void CResourceBankManager::AddBank(CResourceBank* bank) {
    if (!bank) return;
    AddBankUnindexed(bank);
    RebuildIndex();
}

// Adds the bank and settles its overlap with the first indexed bank it meets. Each strip goes
// through this method again and may be cut by further banks. A strip takes over only the name, not
// amounts, capacities or frequencies, so such state should be set once the banks are in place.
void CResourceBankManager::AddBankUnindexed(CResourceBank* n) {
    banks_.push_back(n);
    if (!spawnCursor_) spawnCursor_ = banks_.front();
    CResourceBank* p = nullptr;
    for (CResourceBank* candidate : index_) {
        if (candidate != n && Overlap(*candidate, *n)) {
            p = candidate;
            break;
        }
    }
    if (!p) return;
    // The larger of the two is cut around the smaller; on a tie the new one is cut.
    CResourceBank* s = Area(*p) > Area(*n) ? p : n;
    CResourceBank* l = s == n ? p : n;
    // Taken off the list first, or its own strips would overlap it; not destroyed yet, because its
    // bounds and name are still needed.
    RemoveBank(s, false);
    // Cutting 0,0-100,100 around 40,40-60,60 gives 0,0-39,100, then 40,0-100,39, then
    // 61,40-100,100 and last 40,61-60,100. Moving the bound after each cut keeps the strips from
    // overlapping one another. Where a strip is too narrow the bound stays, and the later strips
    // keep that margin.
    if (s->x1 - l->x1 < -kNarrowestStrip) {
        AddBankUnindexed(new CResourceBank(s->GetName(), s->x1, s->y1, l->x1 - 1, s->y2));
        s->x1 = l->x1;
    }
    if (s->y1 - l->y1 < -kNarrowestStrip) {
        AddBankUnindexed(new CResourceBank(s->GetName(), s->x1, s->y1, s->x2, l->y1 - 1));
        s->y1 = l->y1;
    }
    if (s->x2 - l->x2 > kNarrowestStrip) {
        AddBankUnindexed(new CResourceBank(s->GetName(), l->x2 + 1, s->y1, s->x2, s->y2));
        s->x2 = l->x2;
    }
    if (s->y2 - l->y2 > kNarrowestStrip) {
        AddBankUnindexed(new CResourceBank(s->GetName(), s->x1, l->y2 + 1, s->x2, s->y2));
    }
    delete s;
}

void CResourceBankManager::Unlink(CResourceBank* bank) {
    auto it = std::find(banks_.begin(), banks_.end(), bank);
    if (it == banks_.end()) return;
    if (spawnCursor_ == bank) spawnCursor_ = nullptr;
    banks_.erase(it);
}

// The default bank is refused, and a bank that is not listed is not deleted even with `destroy`.
void CResourceBankManager::RemoveBank(CResourceBank* bank, bool destroy) {
    if (!bank || bank == default_.get()) return;
    // Looked up before Unlink, which erases the entry.
    const bool listed = std::find(banks_.begin(), banks_.end(), bank) != banks_.end();
    Unlink(bank);
    if (destroy && listed) delete bank;
    RebuildIndex();
    // If the cursor stood on the removed bank, it starts again at the first one.
    if (!spawnCursor_ && !banks_.empty()) spawnCursor_ = banks_.front();
}

// A bank's index is its position in banks_, so it can shift when a bank is removed. Banks past
// kMaxIndexedBanks are left out and keep whatever index they had.
void CResourceBankManager::RebuildIndex() {
    index_.clear();
    for (CResourceBank* b : banks_) {
        if (static_cast<int>(index_.size()) >= kMaxIndexedBanks) break;
        b->index = static_cast<int>(index_.size());
        index_.push_back(b);
    }
}

int CResourceBankManager::IndexCount() const {
    return static_cast<int>(index_.size());
}

CResourceBank* CResourceBankManager::IndexAt(int i) const {
    return i >= 0 && i < IndexCount() ? index_[static_cast<size_t>(i)] : nullptr;
}

// The first match in list order wins, and the default bank stands in when none matches; callers
// compare with default_ to notice that.
CResourceBank* CResourceBankManager::FindBankAt(const Location& at) const {
    for (CResourceBank* b : banks_) {
        if (b->Contains(at.x, at.y)) return b;
    }
    return default_.get();
}

// Unlike FindBankAt, this searches only the indexed banks and answers null when none matches.
CResourceBank* CResourceBankManager::FindBankInIndexAt(int x, int y) const {
    if (x < 0 && y < 0) return nullptr;
    for (CResourceBank* b : index_) {
        if (b->Contains(x, y)) return b;
    }
    return nullptr;
}

std::string CResourceBankManager::SpawnStatisticsText(const char* worldName) const {
    auto n = [&](SpawnCounter c) { return std::to_string(SpawnStatistic(c)); };
    s64 failed = 0;
    // Counts each slot after the first as a failure reason, so kAttempts must stay in slot 0. With
    // 10 attempts, 2 cap and 1 spot the text says 7 successful and 3 failed.
    for (size_t i = 1; i < stats_.size(); ++i)
        failed += stats_[i];
    const s64 attempts = SpawnStatistic(SpawnCounter::kAttempts);
    return n(SpawnCounter::kAttempts) + " creations tried, " + std::to_string(attempts - failed) +
           " successful, " + std::to_string(failed) + " failed (" + n(SpawnCounter::kPick) +
           " pick, " + n(SpawnCounter::kCap) + " cap, " + n(SpawnCounter::kLimit) + " limit, " +
           n(SpawnCounter::kRes) + " res, " + n(SpawnCounter::kSpot) + " spot, " +
           n(SpawnCounter::kGenerate) + " generate) on " + (worldName ? worldName : "");
}

void CResourceBankManager::LogSpawnStatistics(const char* worldName) const {
    GetLogSink().Log(0, 0, 0, "", "resbank", "misc", SpawnStatisticsText(worldName).c_str());
}

void CResourceBankManager::RecordResourceConsumer(const Location& at, int type, int amount,
                                                  int consumer) {
    if (!CheckResourceType(type, kBankSource, __LINE__)) return;
    CResourceBank* bank = FindBankAt(at);
    if (bank == default_.get()) return;
    // A recorded consumer weighs amount times remaining age, so it fades with time. An amount of
    // 10 at half the starting age weighs as much as a fresh 5: a new 6 replaces it, a new 5 does
    // not. A free slot weighs 0 and yields to any positive amount.
    const s64 held = static_cast<s64>(bank->ConsumerAmount(type)) * bank->ConsumerAge(type);
    if (held < static_cast<s64>(amount) * kConsumerAgeStart) {
        bank->SetConsumer(type, static_cast<u16>(consumer), static_cast<u16>(amount),
                          kConsumerAgeStart);
    }
}

int CResourceBankManager::FindLargestResourceConsumer(const Location& at, int type) const {
    if (!CheckResourceType(type, kBankSource, __LINE__)) return -1;
    const CResourceBank* bank = FindBankAt(at);
    if (!bank || bank == default_.get()) return -1;
    // The stored u16 is read as signed, so 0xFFFF comes back as -1, the same answer as for a bad
    // type or a place without a bank.
    return static_cast<s16>(bank->ConsumerId(type));
}

void CResourceBankManager::AgeConsumers() {
    for (CResourceBank* b : banks_)
        b->AgeConsumers();
}

// Fills named_ with the number of the type that bears each word; 0 means not found, which is why
// numbering starts at 1. Run it after the type table is filled, and again when that changes.
void CResourceBankManager::ResolveResourceTypeIds() {
    named_.fill(0);
    CResourceTypeTable& types = GetResourceTypes();
    const size_t bone = static_cast<size_t>(NamedResource::kBone);
    for (int n = 1; n < std::min(types.GetNextNumber(), kResourceTypeCount); ++n) {
        const CResourceType* type = types.GetByNumber(n);
        if (!type) continue;
        const char* name = type->GetInternalName();
        // "meat" to "CARNIVOREMEAT" stop at the first match; "bone" and "weapon" are asked of
        // every type.
        for (size_t w = 0; w < bone; ++w) {
            // The comparison is exact, case included. If two types share a name, the later number
            // replaces the earlier.
            if (std::strcmp(name, kNamedTypeWords[w]) == 0) {
                named_[w] = n;
                break;
            }
        }
        for (size_t w = bone; w < named_.size(); ++w) {
            if (std::strcmp(name, kNamedTypeWords[w]) == 0) named_[w] = n;
        }
    }
}
