// Visual effect builtins: missiles between places and mobiles, animations standing at a place
// or playing on a mobile, and lightning. Each goes out at once to the players near it, or,
// between beginSequence and endSequence, becomes a record of the one effect sequence, which
// goes out whole when it ends. A mobile argument that does not resolve shows nothing.
#include "script/runtime/script_thread.h"
#include "server/rules/effects.h"
#include "server/script_api/object_validators.h"
#include "server/script_api/world_builtins.h"
#include "server/world/mobiles/mobile.h"

namespace {

CMobile* Mobile(BuiltinCall& c, int arg, const char* who) {
    return ResolveMobile(static_cast<u32>(c.Int(arg)), who);
}

// (source spot, target spot, graphic, p1, p2, p3)
void MissileLocToLoc(BuiltinCall& c) {
    DoMissileLocToLoc(c.Loc(0), c.Loc(1), c.Int(2), c.Int(3), c.Int(4), c.Int(5));
}
// (source spot, target mobile, graphic, p1, p2, p3)
void MissileLocToMob(BuiltinCall& c) {
    if (CMobile* target = Mobile(c, 1, "doMissile_Loc2Mob"))
        DoMissileLocToMob(c.Loc(0), *target, c.Int(2), c.Int(3), c.Int(4), c.Int(5));
}
// (source mobile, target spot, graphic, p1, p2, p3)
void MissileMobToLoc(BuiltinCall& c) {
    if (CMobile* source = Mobile(c, 0, "doMissile_Mob2Loc"))
        DoMissileMobToLoc(*source, c.Loc(1), c.Int(2), c.Int(3), c.Int(4), c.Int(5));
}
// (source mobile, target mobile, graphic, p1, p2, p3)
void MissileMobToMob(BuiltinCall& c) {
    CMobile* source = Mobile(c, 0, "doMissile_Mob2Mob (mobile 1)");
    if (!source) return;
    CMobile* target = Mobile(c, 1, "doMissile_Mob2Mob (mobile 2)");
    if (target) DoMissileMobToMob(*source, *target, c.Int(2), c.Int(3), c.Int(4), c.Int(5));
}
// (spot, graphic, p1, p2, p3, p4)
void LocAnimation(BuiltinCall& c) {
    DoLocAnimation(c.Loc(0), c.Int(1), c.Int(2), c.Int(3), c.Int(4), c.Int(5));
}
// (mobile, graphic, p1, p2, p3, p4)
void MobAnimation(BuiltinCall& c) {
    if (CMobile* m = Mobile(c, 0, "doMobAnimation"))
        DoMobAnimation(*m, c.Int(1), c.Int(2), c.Int(3), c.Int(4), c.Int(5));
}
void Lightning(BuiltinCall& c) {
    if (CMobile* m = Mobile(c, 0, "doLighting")) DoLightning(*m);
}
// A handler that returns or is stopped before its endSequence would leave the sequence
// holding back every effect of the world: the thread that opened it ends it as it ends.
void Begin(BuiltinCall&) {
    if (const u32 opening = BeginSequence())
        NoteOpenedByCurrentThread(&EndSequenceOpenedAs, opening);
}
void End(BuiltinCall& c) {
    EndSequence(c.Int(0));
}

constexpr BuiltinBinding kBindings[] = {
    {"doMissile_Loc2Loc", "vcciiii", MissileLocToLoc},
    {"doMissile_Loc2Mob", "vcoiiii", MissileLocToMob},
    {"doMissile_Mob2Loc", "vociiii", MissileMobToLoc},
    {"doMissile_Mob2Mob", "vooiiii", MissileMobToMob},
    {"doLocAnimation", "vciiiii", LocAnimation},
    {"doMobAnimation", "voiiiii", MobAnimation},
    {"doLightning", "vo", Lightning},
    {"beginSequence", "v", Begin},
    {"endSequence", "vi", End},
};

}  // namespace

std::span<const BuiltinBinding> EffectBuiltins() {
    return kBindings;
}
