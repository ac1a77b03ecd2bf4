#pragma once
// The running client's answers to the world model: the renderer's dirty rectangles and
// ring-scrolled screen buffer; the gump desktop's windows that close on Escape, the modal
// window (the death menu), the dragged object's window and the system lines' bubbles, as the death notice and a refused drag clear them; the player's
// paperdolls, status windows and amount chooser; container windows (also the two sides of a
// trade window) and the vendors' shop windows, which follow their goods; the trade window of
// a partner that leaves; the land tile under the pointer for the placement preview and the
// objects the world-view gump marks; sound and music and the Footsteps option; the walk queue
// and the moving effects.
#include "client/world/world_hooks.h"

class ShellWorldHooks : public WorldHooks {
public:
    // --- the renderer ------------------------------------------------------------------------
    void InvalidateRect(const ScreenRect& rect) override;
    void InvalidateWorldView() override;
    void ScrollWorldView(int dx, int dy) override;
    void ClearScreenBuffer() override;
    bool FigureBox(const CClientContainer& figure, ScreenRect& box) override;

    // --- the gump desktop --------------------------------------------------------------------
    void CloseOnEscapeGumps() override;
    // The modal window goes (an open death menu).
    void DeleteChoiceGump() override;
    void DeleteDragGump() override;
    // The bubbles that belong to no object.
    void DeleteFreeBarks() override;

    // --- the player's own windows: paperdolls, status windows, the amount chooser ----------
    // Every paperdoll of the mobile composes its picture again.
    void RedrawPaperdoll(u32 mobile) override;
    // The player's war mode and flags changed: the war button and the status windows follow.
    void RefreshPlayerStatus() override;
    void OpenAmountGump(u32 serial) override;
    // Every top-level window of an object that leaves (or hides) goes with it; its speech
    // bubbles are left to its chain of texts. A trade partner's window cancels the trade.
    void DeleteGumpsOf(u32 serial) override;
    // The player acknowledges the box; the game goes on.
    void ShowMessage(const std::string& text, const std::string& caption) override;

    // --- container windows -----------------------------------------------------------------
    // The open window of the container shows the item that came in or moved; a vendor's shop
    // windows follow their goods.
    void ContainerItemAdded(u32 container, u32 item) override;
    void RedrawContainerRect(u32 container, const ScreenRect& rect) override;
    void DeleteBankBoxGump() override;
    void CloseFarContainerGumps() override;

    // --- sound, music, weather (shell_sound.h) ---------------------------------------------
    void PlaySound(int sound, bool panned, int x, int y, int z) override;
    void PlayFootstep(int sound, bool panned, int x, int y, int z) override;
    void PlayMusic(int piece, bool repeat, bool forced) override;
    void StopWeather() override;
    // The player's own option, switched by the options window and the macro command.
    bool FootstepsOn() override;
    // --- course maps and the radar ----------------------------------------------------------
    // Using a map whose course window is open raises that window (restored when minimised).
    bool RaiseCourseGump(u32 mapItem) override;
    // The light or the map changed: an open radar redraws at once.
    void RedrawRadar() override;
    // --- the placement preview ---------------------------------------------------------------
    // The land tile under the pointer's hot spot while the world-view gump is the window there.
    bool PointerWorldTile(int& x, int& y) override;
    // --- what the world-view gump marks -------------------------------------------------------
    // The movable item under the pointer (drawn in hue 52).
    u32 MarkedObjectSerial() override;
    // The mobile under the pointer in war mode or with a target cursor up.
    u32 MarkedMobileSerial() override;

    // --- effects and walking -------------------------------------------------------------------
    void DeleteMovingEffects() override;
    void ResetWalkQueue() override;
    int PlayerStepFrames() override;

    // --- keyboard commands -------------------------------------------------------------------
    void SetWarMode(int mode) override;
    // A scroll's command by its serial (keyboard_commands.h).
    void BeginScrollCommand(u32 serial, int mode) override;
};
