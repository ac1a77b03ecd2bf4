#pragma once
// Where the player's own windows open when a key or a button opens them. The player stands in
// the middle of the world view; each window has places of its own around that middle, in the
// order it prefers them, none of which covers the player's figure. The first time a kind of
// window opens it takes the first of its places that no open window covers, else the one the
// open windows cover least, so a newcomer's backpack, journal, skills and status open side by
// side instead of on one another. That place becomes the kind's own: the window opens there
// again every later time, whatever else is open then, unless the player moved it, and then
// where the player left it when it closed. The paperdoll keeps its top right corner; a saved
// desktop puts its windows back where they were, and a status bar torn off the world view
// stays where the pointer let it go. A vendor's shop and its bill are none of these: they keep
// places of their own (shop_gump.h).
#include <vector>

#include "client/data/pictures/pixel_spans.h"
#include "platform/types.h"

class CGump;

enum class OwnWindow : u8 { kJournal, kSkills, kStatus, kBackpack, kRadar };

// The player's figure in the middle of the view, with a little room round it.
inline constexpr ClipRect kPlayerFigureArea{285, 140, 355, 268};
// The lowest row a default place reaches: the typing line keeps the bottom rows.
inline constexpr int kOwnWindowsBottom = 460;

struct WindowPlace {
    int x = 0;
    int y = 0;
};

// The places of a window kind of a size, in the order the window prefers them; places that
// would cover the player's figure are left out.
std::vector<WindowPlace> OwnWindowPlaces(OwnWindow which, int width, int height);
// Puts the window (of its current size) at its kind's own place, kept on the screen; the
// first time, at the first of its places that the other open top-level windows leave free,
// else at the one they cover least, which becomes the kind's own place. The window is marked
// as of its kind (CGump::ownWindow), so that its place is kept when it closes.
void PlaceOwnWindow(CGump& window, OwnWindow which);
// A marked window closes: where it stands (where it stood at full size, when minimised)
// becomes its kind's own place.
void KeepOwnWindowPlace(const CGump& window);
// Every kind forgets its own place (the client's end).
void ForgetOwnWindowPlaces();
