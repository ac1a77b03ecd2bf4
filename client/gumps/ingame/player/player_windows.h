#pragma once
// The desktop's factory for the player's own windows that have classes of their own: the
// paperdoll (art id 10), a status window (8), the journal (7) and the amount chooser (49), each
// made at its place (the player's own status window and the journal beside the player and the
// windows open, window_places.h) and not linked yet.
#include "client/gumps/framework/desktop/gump.h"

// The window of an art id for an object, or null when the id is not one of these (or the
// object cannot have it).
CGump* MakePlayerWindow(int artId, u32 object);
