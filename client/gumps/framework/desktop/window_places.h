#pragma once
// Where the player's own windows open when a key, a button or a use opens them. The player
// stands in the middle of the world view; each window has places of its own around that
// middle, in the order it prefers them, none of which covers the player's figure. A window
// opens where it stood when it last closed (where the player left it), while the other open
// windows leave that place free but for a strip along an edge; else at the first of its places
// they leave free, else at the one they cover least. So a newcomer's backpack, journal, skills, status and spellbook open
// side by side instead of on one another, and each comes back where it was whenever it can.
// The paperdoll keeps its top right corner; a saved desktop puts its windows back where they
// were, and a status bar torn off the world view stays where the pointer let it go. A vendor's
// shop and its bill are none of these: they keep places of their own (shop_gump.h). A window
// minimised into the registry's slots (gump.h) takes the first slot that leaves the player and
// the open windows in sight.
#include <vector>

#include "client/data/pictures/pixel_spans.h"
#include "platform/types.h"

class CGump;

enum class OwnWindow : u8 { kJournal, kSkills, kStatus, kBackpack, kRadar, kSpellbook };

// The player's figure in the middle of the view, with a little room round it.
inline constexpr ClipRect kPlayerFigureArea{285, 140, 355, 268};
// The figure itself, head to feet: a window too large to stand clear of the room round the
// figure anywhere (the open spellbook is wider than either side of the player and taller than
// the room under it) stands clear of this.
inline constexpr ClipRect kPlayerFigure{290, 150, 350, 250};
// The lowest row a default place reaches: the typing line keeps the bottom rows.
inline constexpr int kOwnWindowsBottom = 460;

struct WindowPlace {
    int x = 0;
    int y = 0;
};

// The places of a window kind of a size, in the order the window prefers them; places that
// would cover the player's figure are left out (the room round it, or for a window too large
// to stand clear of that anywhere, the figure itself).
std::vector<WindowPlace> OwnWindowPlaces(OwnWindow which, int width, int height);
// Puts the window (of its current size) where its kind's window stood when it last closed,
// kept on the screen, while the other open top-level windows cover less than a quarter of it;
// else at the first of its kind's places they leave free, else at the one of all these they
// cover least.
// A window too large for any place of its kind that has never closed stays where it was made.
// The window is marked as of its kind (CGump::ownWindow), so that its place is kept when it
// closes.
void PlaceOwnWindow(CGump& window, OwnWindow which);
// A marked window closes: where it stands (where it stood at full size, when minimised)
// becomes its kind's own place.
void KeepOwnWindowPlace(const CGump& window);
// Every kind forgets its own place (the client's end).
void ForgetOwnWindowPlaces();
// Whether the window, minimised at (x, y), would cover neither the player's figure (with the
// room round it) nor another open top-level window.
bool MinimisedPlaceInSight(const CGump& window, int x, int y);
