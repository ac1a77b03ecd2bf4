#pragma once
// Where a window opens: the player's own windows when a key, a button or a use opens them, and
// the windows the world opens (a container, a vendor's shop and its bill, a board and its
// messages, a book, a course map, a sign, a trade). The player
// stands in the middle of the world view; each kind of window has places of its own around that
// middle, in the order it prefers them, none of which covers the player's figure. A window
// opens where it stood when it last closed (where the player left it) while no open window
// covers any of that place; else at the first of its places that the open windows leave free,
// else at the free place clear of the player nearest to the first of them; else, when the
// screen has no room free of them, at the place clear of the player (searched over the whole
// screen, a few pixels apart) that hides the fewest pixels of the open windows. So a newcomer's
// backpack, journal, skills, status and spellbook open side by side instead of on one another, a
// corpse's box beside them, and each comes back where it was whenever it can. A container other
// than the backpack opens first at the spot the options give it (cascaded with OffsetGumps, else
// the top right corner) when that leaves the player and the open windows in sight. A shop's bill
// opens beside its shop: at the free place clear of the player nearest to its place under the shop,
// as low as the screen lets it (the room above it is left to the journal and the like), and the two
// move together from there. A window too large to stand clear of the player anywhere (the board and
// the open book, larger by their fixed layouts than any room beside the player) is read over the
// world: it opens where it hides least of the player's head and body (the book over the feet at
// most), even when that covers another window, then where it hides the fewest pixels of the open
// windows, then nearest to where it was made; it keeps no place of its own. The paperdoll keeps its
// top right corner; a saved desktop puts its windows back where they were, a status bar torn off
// the world view stays where the pointer let it go, a window the server places (a server gump)
// stands where it says, and the questions the server or the game asks (menus, text queries, hue
// pickers, tips, yes/no) stand at their own places, to be answered and gone; a menu of texts, as
// wide as the middle of the screen, stands above or under the player rather than over it. A window
// minimised into the registry's slots (gump.h) takes the first slot that leaves the player and the
// open windows in sight.
#include <vector>

#include "client/data/pictures/pixel_spans.h"
#include "platform/types.h"

class CGump;

enum class PlacedWindow : u8 {
    kJournal,
    kSkills,
    kStatus,
    kBackpack,
    kRadar,
    kSpellbook,
    kContainer,  // any container but the player's backpack
    kShop,
    kBill,
    kBoard,
    kBoardMessage,
    kBook,
    kCourseMap,
    kSign,
    kTrade,  // the last: the kinds are counted by it
};

// The player's figure in the middle of the view, with a little room round it.
inline constexpr ClipRect kPlayerFigureArea{285, 140, 355, 268};
// The figure itself, head to feet: a window too large to stand clear of the room round the
// figure anywhere (the open spellbook is wider than either side of the player and taller than
// the room under it) stands clear of this.
inline constexpr ClipRect kPlayerFigure{290, 150, 350, 250};
// The figure above its feet (its lowest 22 rows): what a window read over the player, too large
// to stand clear of the figure, leaves in sight wherever the screen lets it.
inline constexpr ClipRect kPlayerHeadAndBody{290, 150, 350, 228};
// The lowest row a place reaches: the typing line keeps the bottom rows.
inline constexpr int kPlacesBottom = 460;

struct WindowPlace {
    int x = 0;
    int y = 0;
};

// The places of a window kind of a size, in the order the window prefers them; places that
// would cover the player's figure are left out (the room round it, or for a window too large
// to stand clear of that anywhere, the figure itself). A bill has none of its own.
std::vector<WindowPlace> WindowPlaces(PlacedWindow which, int width, int height);
// Puts the window (of its current size) where its kind's window stood when it last closed,
// kept on the screen, while the other open top-level windows cover none of it; else at the
// first of its kind's places they leave free, else at the free place clear of the player
// nearest to the first of them, else, of its own place, its kind's places and every place
// clear of the player, at the one that hides the fewest pixels of them, the nearest to its own
// place (else to the first of its kind's) among equals.
// A window too large to stand clear of the player anywhere takes, of every place on the screen
// and where it was made, the one that hides least of the player's head and body, then the
// fewest pixels of the open windows, then the nearest to where it was made; it keeps no place.
// The window is marked as of its kind (CGump::placedAs), so that its place is kept when it
// closes.
void PlaceWindow(CGump& window, PlacedWindow which);
// The same, but where the window was made comes before its own and its kind's places, while
// it is on the screen, clear of the player and free of the open windows (a container at the
// spot the options give it).
void PlaceWindowFromWhereMade(CGump& window, PlacedWindow which);
// The same for a window that belongs beside another, linked yet or not (a shop's bill beside
// its shop): clear of that one too; when its own place is taken, at the free place clear of the
// player nearest to `wanted` (no higher than the screen's bottom lets it stand), else at the
// place clear of the player that hides the fewest pixels of them, the nearest to its own place
// (else to `wanted`) among equals.
void PlaceWindowBeside(CGump& window, PlacedWindow which, const CGump& owner, WindowPlace wanted);
// A question (a menu of texts) across the middle of the screen: at the middle when that leaves
// the room round the player's figure in sight, else just under or over that room, else under
// or over the figure itself, else at the height that hides least of the figure.
void PlaceQuestion(CGump& window);
// A marked window closes: where it stands (where it stood at full size, when minimised)
// becomes its kind's own place.
void KeepWindowPlace(const CGump& window);
// Every kind forgets its own place (the client's end).
void ForgetWindowPlaces();
// Whether the window, minimised at (x, y), would cover neither the player's figure (with the
// room round it) nor another open top-level window.
bool MinimisedPlaceInSight(const CGump& window, int x, int y);
