/*
 * Ties a mobile's side to two forms: the resources it holds or desires, and the two flag bytes.
 * One path rebuilds both bytes from the held amounts. The other takes away the old side's
 * resources, adds those of the new side and sets the matching bits itself, without running the
 * rebuild.
 */
#include "server/world/mobiles/mobile_alignment.h"

#include "server/world/mobiles/mobile.h"
#include "server/world/resources/resource_entry.h"
#include "server/world/resources/resource_type.h"

void DeriveAlignmentFlags(CMobile& mobile) {
    const auto held = [&mobile](const char* name) {
        s32 amount = 0;
        mobile.GetResourceAmountByName(amount, name, 3, 2);
        return amount;
    };
    const s32 evil = held("evil");
    const s32 good = held("good");
    const s32 humans = held("humans");
    const s32 meat = held("meat");
    const s32 prey = held("CARNIVOREMEAT");
    u8 a = 0, b = 0;
    // Good and evil count only when positive, and evil is hostile to humans too: with evil 5 and
    // the rest 0, a becomes 0x04 and b becomes 0x0A.
    if (good > 0) {
        a |= kSideGood;
        b |= kSideEvil;
    }
    if (evil > 0) {
        a |= kSideEvil;
        b |= kSideGood | kSideHumans;
    }
    // Meat and prey share one bit but are tested apart, so meat 2 with prey -3 sets kSideMeat in
    // both bytes.
    if (meat > 0 || prey > 0) a |= kSideMeat;
    if (meat < 0 || prey < 0) b |= kSideMeat;
    if (humans > 0) a |= kSideHumans;
    if (humans < 0) b |= kSideHumans;
    // Cleared first because the later calls only add bits; otherwise a side no longer held would
    // stay set.
    mobile.SetAlignmentFlag(0, 0xFF, false);
    mobile.SetAlignmentFlag(1, 0xFF, false);
    mobile.SetAlignmentFlag(0, a, true);
    mobile.SetAlignmentFlag(1, b, true);
}

namespace {

// Up to this many held units of the old side go before a mobile takes a side.
constexpr s32 kSideUnitsRemoved = 1000;
// The desire (kind 2) entries a side adds: wanting none of a kind, or preying on it.
constexpr u8 kResourceDesire = 2;
constexpr s32 kWantsNone = -1;
constexpr s32 kPreysOn = -3;

}  // namespace

void LeaveAlignmentSide(CMobile& mobile) {
    for (const char* side : {"good", "evil"}) {
        // A type number of 0 means the name is not known, and that side is skipped.
        if (const int type = GetResourceTypes().FindNumber(side))
            mobile.RemoveResourceAmount(kSideUnitsRemoved, type);
    }
}

void CMobile::SetAlignment(int kind) {
    LeaveAlignmentSide(*this);
    const CResourceTypeTable& types = GetResourceTypes();
    const int good = types.FindNumber("good");
    const int evil = types.FindNumber("evil");
    // Either side needs both types, one to hold and one to want none of.
    if (kind == kAlignmentGood && good && evil) {
        AddResource(good, kResourceHeld, 1, 0, 1);
        AddResource(evil, kResourceDesire, 1, kWantsNone, 0);
        SetAlignmentFlag(0, kSideGood, true);
        SetAlignmentFlag(0, kSideEvil, false);
        SetAlignmentFlag(1, kSideEvil, true);
    } else if (kind == kAlignmentEvil && good && evil) {
        AddResource(evil, kResourceHeld, 1, 0, 1);
        AddResource(good, kResourceDesire, 1, kWantsNone, 0);
        if (const int humans = types.FindNumber("humans"))
            AddResource(humans, kResourceDesire, 1, kWantsNone, 0);
        SetAlignmentFlag(0, kSideEvil, true);
        SetAlignmentFlag(0, kSideGood, false);
        SetAlignmentFlag(1, kSideGood | kSideHumans, true);
    } else if (kind == kAlignmentChaotic) {
        if (const int meat = types.FindNumber("meat"))
            AddResource(meat, kResourceDesire, 1, kWantsNone, 0);
        SetAlignmentFlag(1, kSideMeat, true);
    }
    // Reached for every kind, neutral included.
    if (IsHuman() && !IsGuard()) {
        if (const int prey = types.FindNumber("CARNIVOREMEAT"))
            AddResource(prey, kResourceDesire, 1, kPreysOn, 0);
    }
}
