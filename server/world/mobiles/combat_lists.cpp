#include "server/world/mobiles/combat_lists.h"

#include <algorithm>

#include "core/log_sink.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/objects/object_manager.h"
#include "server/world/rules_services.h"

CMobileManager g_mobileManager;

bool AttackList::Add(u32 serial) {
    for (SerialTimer& e : entries_) {
        if (e.serial == serial) {
            e.timeout = kTimeout;
            return false;
        }
    }
    if (entries_.size() >= kMostEntries) {
        entries_.erase(std::min_element(
            entries_.begin(), entries_.end(),
            [](const SerialTimer& a, const SerialTimer& b) { return a.timeout < b.timeout; }));
    }
    entries_.push_back({serial, kTimeout});
    return true;
}

void AttackList::Remove(u32 serial) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [serial](const SerialTimer& e) { return e.serial == serial; }),
                   entries_.end());
}

void AttackList::Refresh(u32 serial) {
    for (SerialTimer& e : entries_) {
        if (e.serial == serial) {
            e.timeout = kTimeout;
            return;
        }
    }
}

bool AttackList::Contains(u32 serial) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [serial](const SerialTimer& e) { return e.serial == serial; });
}

namespace {

// The entry's mobile when it is present and alive (and, when asked, visible); else null.
const CItem* FightableMobile(u32 serial, bool visible) {
    const CItem* object = g_objectManager.FindBySerial(serial);
    if (!object || !object->IsMobile() || object->IsDetached() || object->IsGhost()) return nullptr;
    if (visible && object->IsHidden()) return nullptr;
    return object;
}

}  // namespace

const SerialTimer* AttackList::First(bool visible) const {
    for (const SerialTimer& e : entries_) {
        if (FightableMobile(e.serial, visible)) return &e;
    }
    return nullptr;
}

const SerialTimer* AttackList::Nearest(const Location& from, bool visible) const {
    const SerialTimer* best = nullptr;
    int bestDistance = 0xFFFF;
    for (const SerialTimer& e : entries_) {
        const CItem* mobile = FightableMobile(e.serial, visible);
        if (!mobile) continue;
        const int d = ChebyshevDistanceWrapped(from, mobile->GetWorldLocation());
        if (d < bestDistance) {
            bestDistance = d;
            best = &e;
        }
    }
    return best;
}

const SerialTimer* AttackList::FirstVisible() const {
    return First(true);
}

const SerialTimer* AttackList::FirstAlive() const {
    return First(false);
}

const SerialTimer* AttackList::NearestVisible(const Location& from) const {
    return Nearest(from, true);
}

const SerialTimer* AttackList::NearestAlive(const Location& from) const {
    return Nearest(from, false);
}

void AttackList::Expire() {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const SerialTimer& e) { return e.timeout == 0; }),
                   entries_.end());
    for (SerialTimer& e : entries_)
        --e.timeout;
}

void CMobileManager::Link(CMobile* mobile) {
    mobile->nextMobile_ = head_;
    mobile->prevMobile_ = nullptr;
    if (head_) head_->prevMobile_ = mobile;
    head_ = mobile;
    orderStale_ = true;
    changes_.Linked(mobile);
}

int CMobileManager::OrderIndex(const CMobile* mobile) const {
    return mobile->managerOrder_ < 0 ? -1 : mobile->managerOrder_ - orderBase_;
}

void CMobileManager::Unlink(CMobile* mobile) {
    if (mobile->IsParkedBy(CMobile::kParkedByCombat)) Unpark(mobile);
    // A heartbeat about to visit this mobile goes on with the one after it.
    const int at = OrderIndex(mobile);
    const bool hadPlace =
        at >= 0 && static_cast<size_t>(at) < order_.size() && order_[at] == mobile;
    if (hadPlace) order_[at] = nullptr;
    changes_.Unlinked(mobile, hadPlace);
    mobile->managerOrder_ = -1;
    orderStale_ = true;
    if (mobile->prevMobile_) {
        mobile->prevMobile_->nextMobile_ = mobile->nextMobile_;
    } else if (head_ == mobile) {
        head_ = mobile->nextMobile_;
    }
    if (mobile->nextMobile_) mobile->nextMobile_->prevMobile_ = mobile->prevMobile_;
    mobile->nextMobile_ = mobile->prevMobile_ = nullptr;
}

void CMobileManager::MakeOrder() {
    const std::vector<CMobile*>& linked = changes_.LinkedSince();
    const size_t added = linked.size();
    const bool whole =
        !changes_.OnlyAdded(order_.size()) || added > static_cast<size_t>(orderBase_);
    if (!whole) {
        // The list's head holds the mobiles linked since, the latest first, and the order's
        // mobiles after them as they were.
        order_.insert(order_.begin(), linked.rbegin(), linked.rend());
        parking_.parked.insert(parking_.parked.begin(), added, 0);
        orderBase_ -= static_cast<int>(added);
        for (size_t i = 0; i < added; ++i) {
            order_[i]->managerOrder_ = orderBase_ + static_cast<int>(i);
            parking_.parked[i] = order_[i]->IsParkedBy(CMobile::kParkedByCombat) ? 1 : 0;
        }
    } else {
        order_.clear();
        parking_.parked.clear();
        orderBase_ = kWholeOrderBase;
        for (CMobile* m = head_; m; m = m->nextMobile_) {
            m->managerOrder_ = orderBase_ + static_cast<int>(order_.size());
            order_.push_back(m);
            parking_.parked.push_back(m->IsParkedBy(CMobile::kParkedByCombat) ? 1 : 0);
        }
    }
    changes_.Made(whole);
    orderStale_ = false;
}

CMobile* CMobileManager::GetCursor() const {
    if (!walking_) return nullptr;
    for (size_t i = next_; i < order_.size(); ++i)
        if (order_[i] && !parking_.parked[i]) return order_[i];
    return nullptr;
}

void CMobileManager::CombatHeartBeat(s32 pulse) {
    // A heartbeat started from within a combat step walks the whole order too, then the
    // outer one goes on where it was.
    if (walking_) {
        GetLogSink().Log(0, 0, 0, "", "badness", "error",
                         "CMobileManager::CombatHeartBeat() nextCombatMobile not NULL!");
    }
    // The look-ahead asks for a mobile's fields, then its opponent list, then that list's
    // first serial's place in the serial index, then the opponent, a few visits apart each:
    // every step reads what the one before brought in, and the visit finds all of it there.
    constexpr size_t kAhead = 12;
    constexpr size_t kListAhead = 8;
    constexpr size_t kSlotAhead = 4;
    constexpr size_t kOpponentAhead = 2;
    if (orderStale_ && !walking_) MakeOrder();
    const bool outerWalking = walking_;
    const size_t outerNext = next_;
    walking_ = true;
    // The order is not made again during a walk (a link or unlink only marks it stale), so
    // its size and entries stay put but for the nulls unlinking leaves.
    const size_t count = order_.size();
    // A parked mobile is passed over by its byte alone: the walk reads only the mobiles
    // with something to do.
    const std::vector<u8>& parked = parking_.parked;
    parking_.BeginPass();
    if (!outerWalking) visits_ = 0;
    for (size_t at = parking_.NextAwake(0); at < count; at = parking_.NextAwake(at + 1)) {
        if (at + kAhead < count && !parked[at + kAhead])
            if (const CMobile* ahead = order_[at + kAhead]) ahead->PrefetchCombatFields();
        if (at + kListAhead < count && !parked[at + kListAhead])
            if (const CMobile* ahead = order_[at + kListAhead])
                __builtin_prefetch(ahead->GetCombatList().Entries().data());
        if (at + kSlotAhead < count && !parked[at + kSlotAhead])
            if (const CMobile* ahead = order_[at + kSlotAhead])
                if (!ahead->GetCombatList().IsEmpty())
                    g_objectManager.PrefetchSerial(ahead->GetCombatList().Entries()[0].serial);
        if (at + kOpponentAhead < count && !parked[at + kOpponentAhead])
            if (const CMobile* ahead = order_[at + kOpponentAhead])
                if (!ahead->GetCombatList().IsEmpty())
                    if (const CItem* opponent = g_objectManager.FindBySerial(
                            ahead->GetCombatList().Entries()[0].serial))
                        __builtin_prefetch(opponent);
        // What a visit asks of the walk (GetCursor) starts after this entry.
        next_ = at + 1;
        CMobile* m = order_[at];
        parking_.Advance(next_);
        if (!m || m->IsDetached() || m->GetContainer()) continue;
        ++visits_;
        if (pulse & 4) m->AgeCombatLists();
        GetRulesServices().CombatStep(m);
        // The step may have ended the mobile (its place is null then).
        if (order_[at] == m && GetRulesServices().IsCombatIdle(m)) {
            m->parked_ |= CMobile::kParkedByCombat;
            m->combatParkedIn_ = parking_.Park(at);
        }
    }
    parking_.EndPass();
    walking_ = outerWalking;
    next_ = outerNext;
}

void CMobileManager::Unpark(CMobile* mobile) {
    const u32 missed = parking_.Wake(mobile->combatParkedIn_, OrderIndex(mobile));
    mobile->parked_ &= static_cast<u8>(~CMobile::kParkedByCombat);
    if (missed > 0) GetRulesServices().CatchUpIdleCombat(mobile, missed);
}

void CMobileManager::CountDownLights() {
    for (CMobile* m = head_; m; m = m->nextMobile_) {
        if (m->GetLightDuration() == 0) continue;
        m->SetLightDurationField(m->GetLightDuration() - 1);
        if (m->GetLightDuration() == 0) m->SetLightLevel(0, 0);
    }
}
