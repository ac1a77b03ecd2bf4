#pragma once
// Builtins whose world operation belongs to a part of the game not built yet. Their handlers
// check the arguments as their rows say and then call OwnerNotBuilt, which logs once per
// builtin that the operation is missing; they answer the zero of their result, never as if it
// had worked. The list below names exactly these builtins: it only shrinks as parts land.
#include <span>

// Logs once (per builtin name) that the builtin's world operation is not built.
void OwnerNotBuilt(const char* builtin);
// The builtins that call OwnerNotBuilt.
std::span<const char* const> BuiltinsAwaitingOwners();
