// Server commands run by scripts: doSCommand runs a text as an s-command of a player. The
// game defines no s-command, so every text is unknown and nothing happens.
#include "server/net/text_commands.h"
#include "server/script_api/object_validators.h"
#include "server/script_api/world_builtins.h"
#include "server/world/player.h"

namespace {

// doSCommand (player, text).
void DoSCommand(BuiltinCall& c) {
    CItem* found = ResolveObject(static_cast<u32>(c.Int(0)), "doSCommand", ScriptObjectKind::Player);
    CPlayer* player = found ? found->AsPlayer() : nullptr;
    if (player) RunSCommand(player, nullptr, c.Str(1).CText(), -1);
}

constexpr BuiltinBinding kBindings[] = {
    {"doSCommand", "vos", DoSCommand},
};

}  // namespace

std::span<const BuiltinBinding> StaffCommandBuiltins() {
    return kBindings;
}
