// Resurrection from scripts: a shrine, a healer or a quest brings a ghost back to life.
// resurrect goes through the player's own resurrection (the count of recent ones, the murder
// penalty, the body and belongings given back); setResurrectionResources gives a player the
// living's alignment resources and sides again without touching its body.
#include "server/script_api/object_validators.h"
#include "server/script_api/world_builtins.h"
#include "server/world/players/player.h"

namespace {

CPlayer* PlayerArg(BuiltinCall& c, const char* who) {
    CItem* found = ResolveObject(static_cast<u32>(c.Int(0)), who, ScriptObjectKind::Player);
    return found ? found->AsPlayer() : nullptr;
}

// resurrect (player, ask): 1 when the player lives (again); 0 when refused or gone. With ask
// set, too many resurrections close together weaken the spirit and are refused, and the
// player is told either way. The check carries the staff command's name, as the game's own
// diagnostics always have.
void Resurrect(BuiltinCall& c) {
    CPlayer* player = PlayerArg(c, "doSCommand");
    c.SetInt(player && player->Resurrect(c.Int(1)) ? 1 : 0);
}

// setResurrectionResources (player): the living's resources and sides back.
void SetResurrectionResources(BuiltinCall& c) {
    if (CPlayer* player = PlayerArg(c, "")) player->RestoreLivingResources();
}

constexpr BuiltinBinding kBindings[] = {
    {"resurrect", "ioi", Resurrect},
    {"setResurrectionResources", "vo", SetResurrectionResources},
};

}  // namespace

std::span<const BuiltinBinding> ResurrectionBuiltins() {
    return kBindings;
}
