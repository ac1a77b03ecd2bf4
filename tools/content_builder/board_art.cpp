#include "tools/content_builder/board_art.h"

#include "tools/content_builder/skill_and_fighting_art.h"

namespace {

// The board's size and its places, in the window's coordinates (board_gump.h).
constexpr int kBoardWidth = 392, kBoardHeight = 352;
constexpr int kListLeft = 109, kListTop = 159, kListRight = 354, kListBottom = 324;
constexpr int kPostLeft = 21, kPostTop = 171, kPostRight = 92, kPostBottom = 250;
constexpr int kTrackLeft = 356, kTrackRight = 375;
constexpr int kCaptionFont = 2;

void Write(CFontTable& fonts, GumpCanvas& c, int x, int y, const char* text, int hue) {
    int w = 0, h = 0, baseline = 0;
    if (!fonts.MeasureText(kCaptionFont, text, w, h, baseline)) return;
    fonts.DrawText(x - w / 2, y - h / 2 + baseline, kCaptionFont, hue, text,
                   {c.picture.pixels.data(), c.picture.width, c.picture.height},
                   ClipRect{0, 0, c.picture.width, c.picture.height});
}

// A small arrow on the track's end plate, pointing up or down.
void TrackArrow(GumpCanvas& c, int top, int bottom, bool up) {
    c.Stone(kTrackLeft, top, kTrackRight, bottom, 18, 14, 8);
    c.Bevel(kTrackLeft, top, kTrackRight, bottom, 1, false);
    const u16 ink = GumpRgb5(5, 3, 1);
    const int mid = (kTrackLeft + kTrackRight) / 2, rows = (bottom - top) / 2;
    for (int i = 0; i < rows - 1; ++i)
        for (int j = -i; j <= i; ++j) {
            const int row = up ? top + 3 + i : bottom - 4 - i;
            if (row > top && row < bottom - 1) c.At(mid + j, row) = ink;
        }
}

GumpPicture Board(CFontTable& fonts) {
    GumpCanvas c(kBoardWidth, kBoardHeight);
    // The wooden frame and the cork it holds.
    c.Stone(0, 0, kBoardWidth, kBoardHeight, 13, 8, 4);
    c.Bevel(0, 0, kBoardWidth, kBoardHeight, 4, false);
    c.Stone(12, 80, kBoardWidth - 12, kBoardHeight - 12, 19, 13, 7);
    c.Bevel(12, 80, kBoardWidth - 12, kBoardHeight - 12, 2, true);
    // The title plaque the board's name is written on, centred on (240, 47).
    c.Stone(140, 28, 340, 66, 24, 20, 12);
    c.Bevel(140, 28, 340, 66, 2, false);
    // The sheet the messages are listed on, and the scroll track beside it.
    c.Stone(kListLeft - 4, kListTop - 16, kListRight + 1, kListBottom + 10, 27, 25, 19);
    c.Bevel(kListLeft - 4, kListTop - 16, kListRight + 1, kListBottom + 10, 1, false);
    Write(fonts, c, (kListLeft + kListRight) / 2, kListTop - 8, "Messages", 0);
    c.Fill(kTrackLeft + 3, 157, kTrackRight - 3, 319, GumpRgb5(10, 7, 3));
    TrackArrow(c, 144, 157, true);
    TrackArrow(c, 320, 335, false);
    // The note pinned to the left: posting a message.
    c.Stone(kPostLeft, kPostTop, kPostRight + 1, kPostBottom + 1, 28, 27, 21);
    c.Bevel(kPostLeft, kPostTop, kPostRight + 1, kPostBottom + 1, 1, false);
    c.Fill(54, kPostTop + 4, 60, kPostTop + 10, GumpRgb5(24, 4, 3));  // the pin
    Write(fonts, c, (kPostLeft + kPostRight) / 2, 200, "Post a", 0);
    Write(fonts, c, (kPostLeft + kPostRight) / 2, 218, "message", 0);
    return c.picture;
}

// A folded letter: a line's message icon.
GumpPicture Letter() {
    GumpCanvas c(16, 12);
    c.Fill(0, 0, 16, 12, GumpRgb5(29, 28, 23));
    c.Bevel(0, 0, 16, 12, 1, false);
    const u16 fold = GumpRgb5(14, 11, 7);
    for (int x = 1; x < 15; ++x) {
        const int y = x < 8 ? x * 5 / 7 : (15 - x) * 5 / 7;
        c.At(x, 1 + y) = fold;
    }
    return c.picture;
}

// The plain box a thread marker stands in: its size is cleared before the marker (the bill's
// plus and minus, 55 and 56) is drawn.
GumpPicture MarkerBox() {
    GumpCanvas c(16, 16);
    c.Stone(0, 0, 16, 16, 14, 11, 6);
    c.Bevel(0, 0, 16, 16, 1, false);
    return c.picture;
}

// The Delete button: it must fit the 45 pixels right of its place on the message scroll,
// narrower than any of the demo's faces writes "Delete", so it shows a red cross.
GumpPicture DeleteButton() {
    GumpCanvas c(44, 20);
    c.Stone(0, 0, 44, 20, 12, 11, 9);
    c.Bevel(0, 0, 44, 20, 2, false);
    const u16 red = GumpRgb5(26, 4, 3);
    for (int i = 0; i < 11; ++i)
        for (int t = 0; t < 2; ++t) {
            c.At(17 + i + t, 4 + i) = red;
            c.At(27 - i + t, 4 + i) = red;
        }
    return c.picture;
}

}  // namespace

std::vector<u32> BoardGumpIds() {
    return {2170, 2180, 2181, 5401, 5411};
}

void AddBoardArt(GumpArtWriter& writer, CFontTable& fonts) {
    writer.Add(2170, Board(fonts));
    writer.Add(2180, Button(fonts, 56, 20, "Reply", 0));
    writer.Add(2181, DeleteButton());
    writer.Add(5401, MarkerBox());
    writer.Add(5411, Letter());
}
