/*
 * Gathers the binding rows of the separate builtin families into one list and hands that list to
 * the script runtime in a single BindBuiltins call. BindWorldBuiltins is the entry for start-up:
 * it installs the speech callback, then has WorldBuiltins build the list.
 */
#include "server/script_api/world_builtins.h"

#include "server/world/time/timed_callbacks.h"

namespace {
constexpr int kObjectSpeechAction = 7;
}  // namespace

std::vector<BuiltinBinding> WorldBuiltins() {
    std::vector<BuiltinBinding> all;
    for (const std::span<const BuiltinBinding> family :
         {RegionBuiltins(), ObjVarBuiltins(), MessageBuiltins(), SpeechBuiltins(),
          CallbackBuiltins(), DirectionBuiltins(), KindTestBuiltins(), PlacementBuiltins(),
          ObjectInfoBuiltins(), AppearanceBuiltins(), TargetBuiltins(), ContentsBuiltins(),
          ShopBuiltins(), ConvoBuiltins(), StaffCommandBuiltins(), ResurrectionBuiltins(),
          WorldInfoBuiltins(),
          EffectBuiltins(), ReputationBuiltins(), VitalBuiltins(), CombatBuiltins(),
          StatBuiltins(), SkillBuiltins(), WeaponBuiltins(), GoodsBuiltins(), ArrayBuiltins(),
          TrackingBuiltins(),
          RangeQueryBuiltins(), MapSightBuiltins(), ObjectStateBuiltins(),
          ItemPropertyBuiltins(), ContainmentBuiltins(), ResourceBuiltins(),
          PlayerInterfaceBuiltins(), TextDiceBuiltins(), TriggerCommandBuiltins(),
          NpcBehaviourBuiltins(), CrimeBuiltins(), CreationBuiltins(), MultiBuiltins()})
        all.insert(all.end(), family.begin(), family.end());
    return all;
}

bool BindWorldBuiltins(std::string& error) {
    // This comes before the binding and does not depend on it: the speech callback stays installed
    // even when BindBuiltins then answers false.
    SetCallbackAction(kObjectSpeechAction, ObjectSpeechCallback);
    const std::vector<BuiltinBinding> all = WorldBuiltins();
    return BindBuiltins(all, error);
}
