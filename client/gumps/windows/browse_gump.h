#pragma once
// The gump-art pager of the developers' kit: a window at (50, 50) that shows one gump art at
// (0, 16) under its number (font 1, hue 902), sized to the larger of the two. It starts at the
// first art that exists; '+' (or Delete) and '-' step to the next or previous art that exists,
// wrapping between 65535 and 0; space fills the window with one colour, to see the art's outline
// against a plain ground. It takes the keyboard focus when it opens or is clicked, drags,
// and closes on a right click or Escape. Nothing in the game opens it.
//
// The kit's sample windows (the pickers, the text query, a sign, the tips) are not offered from
// here: the windows that answer the server would send their answers to it.
#include "client/gumps/framework/desktop/movable_gump.h"

class CBrowseGump : public CMovableGump {
public:
    static constexpr GumpKind kKind = GumpKind::kBrowse;
    GumpKind Kind() const override { return kKind; }

    // The colour space fills the window with.
    static constexpr u16 kFillColour = 0x4210;

    CBrowseGump();

    void OnLeftDown(int x, int y) override;
    void OnRightUp(int x, int y) override;
    void OnKey(u32 key) override;

private:
    // The first art that exists from `from` on in steps of `step` (+1 or -1), wrapping; `from`
    // itself when none does.
    static int FindArt(int from, int step);
    // Sizes the window to the art and its number and draws them.
    void Show(int id);
};
