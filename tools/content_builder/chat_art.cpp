#include "tools/content_builder/chat_art.h"

#include "tools/content_builder/skill_and_fighting_art.h"

namespace {

constexpr int kButton = 14;  // arrows, close and minimise are square

// A dark bronze strip with a light edge: the chat's frame bars.
GumpPicture Bar(bool vertical) {
    const int w = vertical ? 5 : 16, h = vertical ? 16 : 5;
    GumpCanvas c(w, h);
    c.Stone(0, 0, w, h, 14, 10, 5);
    const u16 light = GumpRgb5(22, 17, 9), dark = GumpRgb5(6, 4, 2);
    for (int i = 0; i < (vertical ? h : w); ++i) {
        if (vertical) {
            c.At(0, i) = light;
            c.At(w - 1, i) = dark;
        } else {
            c.At(i, 0) = light;
            c.At(i, h - 1) = dark;
        }
    }
    return c.picture;
}

// A square stone button, pressed in for the second state.
GumpCanvas ButtonFace(bool pressed) {
    GumpCanvas c(kButton, kButton);
    c.Stone(0, 0, kButton, kButton, pressed ? 16 : 20, pressed ? 13 : 16, pressed ? 7 : 9);
    c.Bevel(0, 0, kButton, kButton, 1, pressed);
    return c;
}

// A triangle pointing up or down in the middle of a button.
GumpPicture Arrow(bool downwards, bool pressed) {
    GumpCanvas c = ButtonFace(pressed);
    const u16 ink = GumpRgb5(4, 3, 1);
    const int shift = pressed ? 1 : 0;
    // Five rows, one pixel wider on each side per row towards the base.
    for (int row = 0; row < 5; ++row) {
        const int half = downwards ? 4 - row : row;
        const int y = 5 + row + shift;
        c.Fill(6 - half + shift, y, 8 + half + shift, y + 1, ink);
    }
    return c.picture;
}

GumpPicture Close(bool pressed) {
    GumpCanvas c = ButtonFace(pressed);
    const u16 ink = GumpRgb5(4, 3, 1);
    const int s = pressed ? 1 : 0;
    for (int i = 3; i < 11; ++i) {
        c.Fill(i + s - 1, i + s - 1, i + s + 1, i + s, ink);
        c.Fill(13 - i + s - 1, i + s - 1, 13 - i + s + 1, i + s, ink);
    }
    return c.picture;
}

GumpPicture Minimise(bool pressed) {
    GumpCanvas c = ButtonFace(pressed);
    const int s = pressed ? 1 : 0;
    c.Fill(3 + s, 9 + s, 11 + s, 11 + s, GumpRgb5(4, 3, 1));
    return c.picture;
}

// Three diagonal grooves in the corner: the resize handle.
GumpPicture ResizeHandle() {
    GumpCanvas c(10, 10);
    c.Stone(0, 0, 10, 10, 18, 14, 8);
    for (int groove = 0; groove < 3; ++groove)
        for (int i = 0; i <= 3 * groove + 3; ++i) {
            const int x = 9 - i, y = 6 - 3 * groove + i;
            if (x >= 0 && y >= 0 && x < 10 && y < 10) c.At(x, y) = GumpRgb5(5, 4, 2);
        }
    return c.picture;
}

GumpPicture Track() {
    GumpCanvas c(18, 16);
    c.Stone(0, 0, 18, 16, 7, 5, 3);
    c.Fill(0, 0, 1, 16, GumpRgb5(12, 9, 5));
    c.Fill(17, 0, 18, 16, GumpRgb5(12, 9, 5));
    return c.picture;
}

GumpPicture Thumb() {
    GumpCanvas c(kButton, 16);
    c.Stone(0, 0, kButton, 16, 24, 19, 10);
    c.Bevel(0, 0, kButton, 16, 1, false);
    c.Fill(4, 7, 10, 9, GumpRgb5(10, 7, 3));
    return c.picture;
}

GumpPicture Ok(CFontTable& fonts, bool pressed) {
    GumpCanvas c(34, 18);
    c.Stone(0, 0, 34, 18, pressed ? 16 : 20, pressed ? 13 : 16, pressed ? 7 : 9);
    c.Bevel(0, 0, 34, 18, 1, pressed);
    Caption(fonts, c, "OK", 0, pressed ? 1 : 0);
    return c.picture;
}

// The minimised chat: a tablet with its name; the flashing one glows.
GumpPicture Icon(CFontTable& fonts, bool flashing) {
    GumpCanvas c(60, 24);
    if (flashing)
        c.Stone(0, 0, 60, 24, 31, 18, 6);
    else
        c.Stone(0, 0, 60, 24, 20, 16, 9);
    c.Bevel(0, 0, 60, 24, 2, false);
    Caption(fonts, c, "Chat", 0);
    return c.picture;
}

}  // namespace

std::vector<u32> ChatGumpIds() {
    return {2642, 2643, 2700, 2701, 2702, 2703, 2704, 2705, 2706, 2707,
            2708, 2709, 2710, 2711, 2712, 2713, 2714, 2715};
}

void AddChatArt(GumpArtWriter& writer, CFontTable& fonts) {
    writer.Add(2642, Icon(fonts, false));
    writer.Add(2643, Icon(fonts, true));
    writer.Add(2700, Bar(false));
    writer.Add(2701, Bar(true));
    // 2702 is a corner piece no window of the chat draws; the set keeps it filled.
    writer.Add(2702, Bar(false));
    writer.Add(2703, ResizeHandle());
    writer.Add(2704, Arrow(false, false));
    writer.Add(2705, Arrow(false, true));
    writer.Add(2706, Arrow(true, false));
    writer.Add(2707, Arrow(true, true));
    writer.Add(2708, Close(false));
    writer.Add(2709, Close(true));
    writer.Add(2710, Minimise(false));
    writer.Add(2711, Minimise(true));
    writer.Add(2712, Track());
    writer.Add(2713, Thumb());
    writer.Add(2714, Ok(fonts, false));
    writer.Add(2715, Ok(fonts, true));
}
