#pragma once
// The world builtins: the builtins through which scripts ask and change the world. The
// script language names them in its builtin table (script/language/builtin_table.h) and
// knows nothing of the world; their handlers live here, one file per family, call the world
// directly and are bound to the table's rows by name and signature when the server starts
// (BindWorldBuiltins, beside the language's own BindLanguageBuiltins).
//
// A new world builtin: its handler and its binding row go into the family's file
// (builtin_<family>.cpp), with the object validators (object_validators.h) for its object
// arguments; a new family adds its file, its list below and the list in WorldBuiltins().
#include <span>
#include <string>
#include <vector>

#include "script/runtime/builtin_binding.h"

// The bindings of one family each.
std::span<const BuiltinBinding> RegionBuiltins();      // builtin_regions.cpp
std::span<const BuiltinBinding> ObjVarBuiltins();      // builtin_obj_vars.cpp
std::span<const BuiltinBinding> MessageBuiltins();     // builtin_messages.cpp
std::span<const BuiltinBinding> SpeechBuiltins();      // builtin_speech.cpp
std::span<const BuiltinBinding> CallbackBuiltins();    // builtin_callbacks.cpp
std::span<const BuiltinBinding> DirectionBuiltins();   // builtin_directions.cpp
std::span<const BuiltinBinding> KindTestBuiltins();    // builtin_kind_tests.cpp
std::span<const BuiltinBinding> PlacementBuiltins();   // builtin_placement.cpp
std::span<const BuiltinBinding> ObjectInfoBuiltins();  // builtin_object_info.cpp
std::span<const BuiltinBinding> AppearanceBuiltins();  // builtin_appearance.cpp
std::span<const BuiltinBinding> TargetBuiltins();      // builtin_targets.cpp
std::span<const BuiltinBinding> ContentsBuiltins();    // builtin_contents.cpp
std::span<const BuiltinBinding> ShopBuiltins();        // builtin_shops.cpp
std::span<const BuiltinBinding> ConvoBuiltins();       // builtin_convo.cpp
std::span<const BuiltinBinding> StaffCommandBuiltins();  // builtin_staff_commands.cpp
std::span<const BuiltinBinding> ResurrectionBuiltins();  // builtin_resurrection.cpp
std::span<const BuiltinBinding> WorldInfoBuiltins();     // builtin_world_info.cpp
std::span<const BuiltinBinding> EffectBuiltins();      // builtin_effects.cpp
std::span<const BuiltinBinding> ReputationBuiltins();  // builtin_reputation.cpp
std::span<const BuiltinBinding> VitalBuiltins();       // builtin_vitals.cpp
std::span<const BuiltinBinding> CombatBuiltins();      // builtin_combat.cpp
std::span<const BuiltinBinding> StatBuiltins();        // builtin_stats.cpp
std::span<const BuiltinBinding> SkillBuiltins();       // builtin_skills.cpp
std::span<const BuiltinBinding> WeaponBuiltins();      // builtin_weapons.cpp
std::span<const BuiltinBinding> GoodsBuiltins();       // builtin_goods.cpp
std::span<const BuiltinBinding> ArrayBuiltins();       // builtin_arrays.cpp
std::span<const BuiltinBinding> TrackingBuiltins();    // builtin_tracking.cpp
std::span<const BuiltinBinding> RangeQueryBuiltins();    // builtin_range_queries.cpp
std::span<const BuiltinBinding> MapSightBuiltins();      // builtin_map_sight.cpp
std::span<const BuiltinBinding> ObjectStateBuiltins();   // builtin_object_state.cpp
std::span<const BuiltinBinding> ItemPropertyBuiltins();  // builtin_item_properties.cpp
std::span<const BuiltinBinding> ContainmentBuiltins();   // builtin_containment.cpp
std::span<const BuiltinBinding> ResourceBuiltins();      // builtin_resources.cpp
std::span<const BuiltinBinding> PlayerInterfaceBuiltins();  // builtin_player_interface.cpp
std::span<const BuiltinBinding> TextDiceBuiltins();         // builtin_text_dice.cpp
std::span<const BuiltinBinding> TriggerCommandBuiltins();   // builtin_trigger_commands.cpp
std::span<const BuiltinBinding> NpcBehaviourBuiltins();     // builtin_npc_behaviour.cpp
std::span<const BuiltinBinding> CrimeBuiltins();            // builtin_crime.cpp
std::span<const BuiltinBinding> CreationBuiltins();         // builtin_creation.cpp
std::span<const BuiltinBinding> MultiBuiltins();            // builtin_multis.cpp

// The timed callback of an object's speech (action 7): the object says the callback's text as
// the bark builtin would. BindWorldBuiltins installs it.
class CBaseObject;
void ObjectSpeechCallback(CBaseObject* object, s32 key, const char* text);

// Every family's bindings, in the order above.
std::vector<BuiltinBinding> WorldBuiltins();
// Binds them all (BindBuiltins) and installs the speech callback: false, with one line per
// fault in `error`, when a binding names no row or a row twice.
bool BindWorldBuiltins(std::string& error);
