/*
 * Ages objects bucket by bucket and removes those whose count reaches the limit. DecayTick starts
 * a sweep on the pulses the interval divides, and the sweep goes on from the bucket where the last
 * one stopped. CheckDecay asks the decay trigger, then stores a new count or hands over to
 * DecayNow, which sends the object home or deletes it.
 */
#include "server/world/items/decay.h"

#include <vector>

#include "script/runtime/trigger_services.h"
#include "server/world/items/container.h"
#include "server/world/items/item.h"
#include "server/world/objects/object_manager.h"

DecaySettings g_decay;

void SetDecayMode(int mode) {
    DecaySettings& d = g_decay;
    d.mode = mode;
    d.position = 0;
    if (mode == 0) {
        d.interval = 1, d.bucketsPerSweep = 4, d.limit = 250, d.homeRate = 112, d.step = 112;
    } else if (mode == 1) {
        d.interval = 1, d.bucketsPerSweep = 2048, d.limit = 72, d.homeRate = 18, d.step = 6;
    } else {
        d.interval = 0, d.bucketsPerSweep = 0, d.limit = 255, d.homeRate = 0, d.step = 0;
    }
}

void DecayTick(s32 pulse) {
    // The first test also keeps an interval of 0, the mode without sweeps, from reaching the
    // modulo.
    if (g_decay.interval > 0 && pulse % g_decay.interval == 0) DecaySweep();
}

void DecaySweep() {
    struct Noted {
        u32 serial;
        CItem* object;
    };
    std::vector<Noted> noted;
    for (int i = 0; i < g_decay.bucketsPerSweep; ++i) {
        // Buckets without an object the check could act on (empty ones among them) are
        // stepped over: the check would leave each of their objects as it is.
        const int empty =
            g_objectManager.BucketsWithoutDecayFrom(g_decay.position, g_decay.bucketsPerSweep - i);
        if (empty > 0) {
            g_decay.position = static_cast<u16>(g_decay.position + empty);
            // Skipped buckets use up the sweep's budget: with 4 to visit and the first 3 empty, i
            // becomes 2, the loop makes it 3, and one bucket is left.
            i += empty - 1;
            continue;
        }
        // Serials first: a check may delete any object of the bucket, and each is found
        // again by its serial (without a lookup while no object joined or left).
        noted.clear();
        for (CItem* o = g_objectManager.GetBucketHead(g_decay.position); o; o = o->bucketNext)
            noted.push_back(Noted{o->GetSerial(), o});
        const u64 stamp = g_objectManager.SerialLinkChanges();
        for (const Noted& n : noted) {
            if (CItem* o = g_objectManager.FindAgain(n.serial, n.object, stamp)) o->CheckDecay();
        }
        g_decay.position = static_cast<u16>(g_decay.position + 1);
    }
}

bool CItem::IsDecayCandidate() const {
    return !decayExemptClass_ && decayCount_ != kNeverDecays;
}

void CItem::SetDecayCount(u8 count) {
    const bool was = IsDecayCandidate();
    decayCount_ = count;
    // The manager hears only of a real change, since reporting the same state twice would count it
    // twice.
    if (IsDecayCandidate() != was) g_objectManager.DecayCandidateChanged(this, was ? -1 : 1);
}

void CItem::ExemptFromDecaySweep() {
    const bool was = IsDecayCandidate();
    decayExemptClass_ = true;
    if (was) g_objectManager.DecayCandidateChanged(this, -1);
}

void CItem::CheckDecay() {
    const int kind = GetObjectKind(this);
    if (!(kind == kKindItem || kind == kKindContainer || kind == kKindMap || kind == kKindWeapon))
        return;
    // Parts of a multi decay with their multi.
    if (multiLink_) return;
    if (decayCount_ == kNeverDecays || GetWeight() >= 255) return;
    // A check that finds the object held, detached or at home starts its count over.
    if (detached_ || container_ || IsAtHome()) {
        SetDecayCount(0);
        return;
    }
    const u32 serial = serial_;
    const int step = g_decay.step;
    TriggerServices& triggers = GetTriggerServices();
    s32 stale = 0;
    triggers.TakeIntReturn(stale);  // an answer left over from another trigger is not ours
    TriggerArgs args;
    const int ints[2] = {decayCount_, decayCount_ - step};
    args.ints = ints;
    args.intCount = 2;
    // An answer of 0 leaves the count as it was; the returned value is still taken, so that no
    // later trigger reads it.
    if (triggers.SendTrigger(this, kTriggerDecay, args) == 0) {
        s32 unused = 0;
        triggers.TakeIntReturn(unused);
        return;
    }
    s32 returned = 0;
    const bool hasReturn = triggers.TakeIntReturn(returned);
    // The trigger may have deleted the object, so no member is touched before this test.
    if (!IsObjectAlive(serial, this)) return;
    // With step 6 and limit 72, a count of 60 becomes 66, and the next check reaches 72 and decays
    // it.
    const int added = decayCount_ + (hasReturn ? returned : step);
    if (added >= g_decay.limit) {
        DecayNow(0);
    } else {
        SetDecayCount(static_cast<u8>(added));
    }
}

void CItem::DecayNow(int flag) {
    SetDecayCount(0);
    if (!IsRegistered(this)) return;
    const bool spills = flag == 0 && !detached_ && !container_ && IsContainer() && !IsMobile() &&
                        !IsDecayIgnoredGraphic();
    // Contents spill before the container goes home or is deleted, so they stay behind where it
    // stood.
    if (spills) DropContentsAt(GetWorldLocation());
    if (HasHome()) {
        SendHome();
        return;
    }
    if (flag == 1) DeleteContentsOrSendHome();
    if (!IsPlayer()) DeleteSelf();
}
