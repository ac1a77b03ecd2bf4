#pragma once
// What the world model asks of the parts of the client around it: the renderer's dirty
// rectangles, the gumps (containers, paperdolls, status, bark texts, the death steps), sound
// and music, the world-view gump's marked object and mobile, graphic effects, the multi
// preview and the walk queue. The shell installs its answers (shell_world_hooks.h).
#include <string>

#include "client/render/screen_rect.h"
#include "platform/types.h"

class CClientContainer;

class WorldHooks {
public:
    virtual ~WorldHooks() = default;

    // --- renderer -------------------------------------------------------------------------------
    // A rectangle of the world view (window pixels) to redraw.
    virtual void InvalidateRect(const ScreenRect& rect) = 0;
    virtual void InvalidateWorldView() = 0;
    // The picture of the view moves by (dx, dy) pixels (the smooth scroll of a step).
    virtual void ScrollWorldView(int dx, int dy) = 0;
    // The 640 x 480 screen buffer cleared to 0 (the level cut switching on).
    virtual void ClearScreenBuffer() = 0;
    // The screen box of a mobile, corpse or player figure (its picture's extent in world-view
    // pixels before scrolling); false when the drawing does not know it, and the object then
    // takes the box of a tile.
    virtual bool FigureBox(const CClientContainer& figure, ScreenRect& box) = 0;

    // --- gumps ----------------------------------------------------------------------------------
    virtual void RedrawRadar() = 0;
    // An object entered a container; its open gump (container, spellbook, bulletin board,
    // shop) shows it.
    virtual void ContainerItemAdded(u32 container, u32 item) = 0;
    // The part of a container's picture an item left (right and bottom inside).
    virtual void RedrawContainerRect(u32 container, const ScreenRect& rect) = 0;
    virtual void RedrawPaperdoll(u32 mobile) = 0;
    virtual void RefreshPlayerStatus() = 0;
    virtual void DeleteGumpsOf(u32 serial) = 0;
    virtual void DeleteBankBoxGump() = 0;
    // Every top-level container window whose container is out of the player's reach closes.
    virtual void CloseFarContainerGumps() = 0;
    virtual void CloseOnEscapeGumps() = 0;
    virtual void DeleteChoiceGump() = 0;
    virtual void DeleteDragGump() = 0;
    // Bark gumps that belong to no object (the system lines at the bottom of the view).
    virtual void DeleteFreeBarks() = 0;
    // An error of the model for the player to acknowledge.
    virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
    // The stack amount gump for an object about to be dragged.
    virtual void OpenAmountGump(u32 serial) = 0;
    // Raises the open course gump of a map item; false when none is open.
    virtual bool RaiseCourseGump(u32 mapItem) = 0;
    // The "scroll" command for a scroll object: mode 0 runs it at once, modes 1 and 2 first
    // show the target cursor and run it for the picked target.
    virtual void BeginScrollCommand(u32 serial, int mode) = 0;

    // --- sound and music ------------------------------------------------------------------------
    // `panned`: from the mobile's position; else unpanned at the player's volume.
    virtual void PlaySound(int sound, bool panned, int x, int y, int z) = 0;
    // A mobile's footstep: the same, with a pitch spread and doubles allowed.
    virtual void PlayFootstep(int sound, bool panned, int x, int y, int z) = 0;
    virtual void PlayMusic(int piece, bool repeat, bool forced) = 0;
    // The `Footsteps` option: whether walking mobiles play their steps.
    virtual bool FootstepsOn() = 0;

    // --- world view and effects -----------------------------------------------------------------
    // The item the world view draws marked (the movable item under the pointer), 0 for none.
    virtual u32 MarkedObjectSerial() = 0;
    // The mobile the world view may draw in its highlight hue (the one under the pointer), 0
    // for none; the drawing highlights it only in war mode or under a target cursor.
    virtual u32 MarkedMobileSerial() = 0;
    virtual void DeleteMovingEffects() = 0;
    // The land tile under the pointer while the pointer is over the world-view gump (the
    // placement preview follows it); false over another window or off the land.
    virtual bool PointerWorldTile(int& x, int& y) = 0;

    // --- walking --------------------------------------------------------------------------------
    virtual void ResetWalkQueue() = 0;
    virtual void StopWeather() = 0;
    virtual void SetWarMode(int mode) = 0;
    // The walk queue's step frames of the player's current step (0 at rest).
    virtual int PlayerStepFrames() = 0;
};

// The hooks installed (stops the program when none are).
WorldHooks& TheWorldHooks();
// Installs hooks (the caller keeps them alive; null leaves none); answers the previous ones.
WorldHooks* SetWorldHooks(WorldHooks* hooks);
