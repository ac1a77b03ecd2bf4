#include "client/world/view/world_view_frame.h"

#include "client/world/multis/multi_placement.h"
#include "client/world/view/world_draw.h"
#include "client/world/view/world_lighting.h"

namespace {

constexpr int kDeadTextStep = 16;
constexpr int kFadeEndStep = 32;

inline u16 Down(u16 channel) {
    return channel > 0 ? static_cast<u16>(channel - 1) : channel;
}

}  // namespace

void DarkenScreenOneStep(u16* pixels, int count, bool use565) {
    if (use565) {
        for (int i = 0; i < count; ++i) {
            const u16 p = pixels[i];
            pixels[i] =
                static_cast<u16>(Down(p >> 11) << 11 | Down((p >> 6) & 31) << 6 | Down(p & 31));
        }
        return;
    }
    for (int i = 0; i < count; ++i) {
        const u16 p = pixels[i];
        pixels[i] =
            static_cast<u16>(Down((p >> 10) & 31) << 10 | Down((p >> 5) & 31) << 5 | Down(p & 31));
    }
}

void DrawWorldViewFrame(WorldViewFrameHooks& hooks) {
    if (!hooks.HasConnection()) return;
    if (DeathFadeStep == 0) {
        RefreshDirtyRects();
    } else {
        // The whole buffer in buffer order: the ring offset does not matter to a uniform step.
        if (u16* screen = WorldViewScreen()) {
            DarkenScreenOneStep(screen, kWorldViewPixels, hooks.Use565());
            NoteWorldViewChange();
        }
        ++DeathFadeStep;
        if (DeathFadeStep == kDeadTextStep) hooks.ShowDeadText();
        if (DeathFadeStep >= kFadeEndStep) {
            DeathFadeStep = 0;
            InvalidateWorldView();
            if (hooks.AssumePlayAsGhost())
                hooks.SendPlayAsGhost();
            else
                hooks.OpenDeathMenu();
        }
    }
    hooks.DrawGumps();
}

namespace {

// The placement preview's parts stand around the pointer's tile only while the pieces are
// drawn: placed before, deleted after on every way out (each deletion marks its box for the
// next frame, so the preview follows the pointer).
class PreviewCycle {
public:
    PreviewCycle() {
        MultiPlacement* placement = TheMultiPlacement();
        if (placement == nullptr || !placement->Active()) return;
        int x = 0, y = 0;
        if (!TheWorldHooks().PointerWorldTile(x, y)) return;
        // The parts' boxes overlap one another: reported as the one box around them all.
        const DirtyBatch batch;
        placement->PlacePreview(x, y);
    }
    ~PreviewCycle() {
        const DirtyBatch batch;
        RemovePreviewParts();
    }
    PreviewCycle(const PreviewCycle&) = delete;
    PreviewCycle& operator=(const PreviewCycle&) = delete;
};

}  // namespace

void RefreshDirtyRects() {
    const PreviewCycle preview;
    // All pieces in one walk of the cells: a frame of moving figures leaves many small pieces.
    WorldPiece pieces[kMaxDirtyRects];
    const int count = TakeDirtyPieces(pieces);
    if (count == 0) return;
    DrawWorldPieces(pieces, count);
    for (int i = 0; i < count; ++i)
        LightRect(pieces[i]);
}
