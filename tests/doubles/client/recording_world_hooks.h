#pragma once
// World hooks that record every call and answer each query from a field the test sets: what
// the world model asked of the client around it is visible to the test.
#include <string>
#include <vector>

#include "client/world/world_hooks.h"

class RecordingWorldHooks : public WorldHooks {
public:
    void InvalidateRect(const ScreenRect& rect) override { dirty.push_back(rect); }
    void InvalidateWorldView() override { ++wholeViewInvalidations; }
    void ScrollWorldView(int dx, int dy) override { scrolls.push_back({dx, dy, 0, 0}); }
    void ClearScreenBuffer() override { Record("ClearScreenBuffer"); }
    bool FigureBox(const CClientContainer&, ScreenRect&) override { return false; }

    void RedrawRadar() override { Record("RedrawRadar"); }
    void ContainerItemAdded(u32 container, u32 item) override;
    void RedrawContainerRect(u32 container, const ScreenRect& rect) override;
    void RedrawPaperdoll(u32 mobile) override;
    void RefreshPlayerStatus() override { Record("RefreshPlayerStatus"); }
    void DeleteGumpsOf(u32 serial) override;
    void DeleteBankBoxGump() override { Record("DeleteBankBoxGump"); }
    void CloseFarContainerGumps() override { Record("CloseFarContainerGumps"); }
    void CloseOnEscapeGumps() override { Record("CloseOnEscapeGumps"); }
    void DeleteChoiceGump() override { Record("DeleteChoiceGump"); }
    void DeleteDragGump() override { Record("DeleteDragGump"); }
    void DeleteFreeBarks() override { Record("DeleteFreeBarks"); }
    void ShowMessage(const std::string& text, const std::string& caption) override;
    void OpenAmountGump(u32 serial) override;
    // Answers whether `openCourseGump` is that map item.
    bool RaiseCourseGump(u32 mapItem) override;
    void BeginScrollCommand(u32 serial, int mode) override;

    void PlaySound(int sound, bool panned, int x, int y, int z) override;
    // Recorded as a sound.
    void PlayFootstep(int sound, bool panned, int x, int y, int z) override {
        PlaySound(sound, panned, x, y, z);
    }
    void PlayMusic(int piece, bool repeat, bool forced) override;
    bool FootstepsOn() override { return footsteps; }

    u32 MarkedObjectSerial() override { return markedObject; }
    u32 MarkedMobileSerial() override { return markedMobile; }
    void DeleteMovingEffects() override { Record("DeleteMovingEffects"); }
    bool PointerWorldTile(int& x, int& y) override {
        x = pointerTileX;
        y = pointerTileY;
        return pointerOverWorld;
    }

    void ResetWalkQueue() override { Record("ResetWalkQueue"); }
    void StopWeather() override { Record("StopWeather"); }
    void SetWarMode(int mode) override;
    int PlayerStepFrames() override { return 0; }

    std::vector<std::string> calls;
    std::vector<ScreenRect> dirty;
    std::vector<ScreenRect> scrolls;  // (dx, dy) in left and top
    int wholeViewInvalidations = 0;
    bool footsteps = true;
    u32 markedObject = 0;
    u32 markedMobile = 0;
    // The map item whose course gump is open (0: none).
    u32 openCourseGump = 0;
    // The pointer's land tile the hooks answer.
    bool pointerOverWorld = false;
    int pointerTileX = 0, pointerTileY = 0;

protected:
    void Record(const std::string& call) { calls.push_back(call); }
};
