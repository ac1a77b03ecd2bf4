// Server commands run by scripts: doSCommand runs a text as an s-command of a player (the game
// defines no s-command, so every text is unknown and nothing happens); escript runs a world-edit
// script for a player through the staff desk.
#include "server/net/speech/text_commands.h"
#include "server/net/staff_desk.h"
#include "server/script_api/object_validators.h"
#include "server/script_api/world_builtins.h"
#include "server/world/players/player.h"

namespace {

// The player the first argument names, or null.
CPlayer* PlayerArgument(BuiltinCall& c, const char* builtin) {
    CItem* found = ResolveObject(static_cast<u32>(c.Int(0)), builtin, ScriptObjectKind::Player);
    return found ? found->AsPlayer() : nullptr;
}

// doSCommand (player, text).
void DoSCommand(BuiltinCall& c) {
    if (CPlayer* player = PlayerArgument(c, "doSCommand"))
        RunSCommand(player, nullptr, c.Str(1).CText(), -1);
}

// escript (player, script name, argument text): anything but a player runs nothing.
void EScript(BuiltinCall& c) {
    if (CPlayer* player = PlayerArgument(c, "escript"))
        GetStaffDesk().RunEScript(*player, c.Str(1).CText(), c.Str(2).CText());
}

constexpr BuiltinBinding kBindings[] = {
    {"doSCommand", "vos", DoSCommand},
    {"escript", "voss", EScript},
};

}  // namespace

std::span<const BuiltinBinding> StaffCommandBuiltins() {
    return kBindings;
}
