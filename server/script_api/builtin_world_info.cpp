// The world-information builtins: what scripts ask of the world as a whole. The moons'
// phases follow the game clock (server/area/moons.h); the moon gate's destination is the
// index the two phases point to.
#include "server/area/moons.h"
#include "server/script_api/world_builtins.h"

namespace {

// getCorvanePhase () -> int: 0..7.
void GetCorvanePhase(BuiltinCall& c) {
    c.SetInt(g_moons.GetCorvanePhase());
}

// getIlvessaPhase () -> int: 0..7.
void GetIlvessaPhase(BuiltinCall& c) {
    c.SetInt(g_moons.GetIlvessaPhase());
}

// getMoonGateDest (n) -> int: (n + Corvane - Ilvessa + 8) modulo 8 with the sign of the sum,
// so a negative n can answer a negative index. The sum is taken in 64 bits: any n is an
// answer, never an overflow.
void GetMoonGateDest(BuiltinCall& c) {
    const s64 sum =
        static_cast<s64>(c.Int(0)) + g_moons.GetCorvanePhase() - g_moons.GetIlvessaPhase() + 8;
    c.SetInt(static_cast<s32>(sum % 8));
}

constexpr BuiltinBinding kBindings[] = {
    {"getCorvanePhase", "i", GetCorvanePhase},
    {"getIlvessaPhase", "i", GetIlvessaPhase},
    {"getMoonGateDest", "ii", GetMoonGateDest},
};

}  // namespace

std::span<const BuiltinBinding> WorldInfoBuiltins() {
    return kBindings;
}
