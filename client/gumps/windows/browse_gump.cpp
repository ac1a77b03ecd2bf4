/*
 * Pages through the gump arts by number. The constructor and the stepping keys pick an id with
 * FindArt and hand it to Show, which resizes the window, redraws frame 0 and stores the id in
 * artId, where the next step starts. Space paints over the frame only, so artId survives it and
 * the next step draws an art again.
 */
#include "client/gumps/windows/browse_gump.h"

#include <algorithm>
#include <string>

#include "client/data/pictures/gump_art.h"
#include "client/data/text/fonts.h"
#include "client/gumps/framework/desktop/gump_desktop.h"

namespace {
constexpr int kArtIds = 65536;
constexpr int kNumberFont = 1;
constexpr int kNumberHue = 902;
constexpr int kArtTop = 16;
constexpr u32 kKeyDelete = 0xE000 + 46;
constexpr u32 kKeyEscape = 27;

bool ArtExists(int id) {
    int w = 0, h = 0;
    return GetGumpArtSize(static_cast<u32>(id), w, h);
}
}  // namespace

CBrowseGump::CBrowseGump() {
    kindLabel = "browse gump";
    PlaceAt(50, 50);
    Show(FindArt(0, 1));
    TheGumpDesktop().SetKeyboardFocus(this);
}

int CBrowseGump::FindArt(int from, int step) {
    // Adding kArtIds before the remainder keeps a backward step out of the negatives: 0 - 1 +
    // 65536 gives 65535. The count n ends the search after one full round.
    for (int n = 0, id = from; n < kArtIds; ++n, id = (id + step + kArtIds) % kArtIds) {
        if (ArtExists(id)) return id;
    }
    return from;
}

void CBrowseGump::Show(int id) {
    artId = id;
    const std::string number = std::to_string(id);
    int numberWidth = 0, numberHeight = 0, baseline = 0;
    GetFontTable().MeasureText(kNumberFont, number, numberWidth, numberHeight, baseline);
    int artWidth = 0, artHeight = 0;
    GetGumpArtSize(static_cast<u32>(id), artWidth, artHeight);
    width = pitch = std::max(artWidth, numberWidth);
    // The art is drawn kArtTop rows down, so an art 100 high with a number 12 high needs 116 rows.
    height = std::max(artHeight, numberHeight) + kArtTop;
    Bitmap16& frame = MakeFrame(0);
    const ClipRect all{0, 0, width, height};
    GetFontTable().DrawText(0, baseline, kNumberFont, kNumberHue, number.c_str(),
                            {frame.Pixels(), width, height}, all);
    CopyGumpToBuf(SpanCopyKeyed, static_cast<u32>(id), 0, kArtTop, frame.Pixels(), width, height);
}

void CBrowseGump::OnLeftDown(int px, int py) {
    TheGumpDesktop().SetKeyboardFocus(this);
    CMovableGump::OnLeftDown(px, py);
}

void CBrowseGump::OnRightUp(int, int) {
    ReleaseCapture();
    TheGumpDesktop().Close(this);
}

void CBrowseGump::OnKey(u32 key) {
    if (key == '+' || key == kKeyDelete) {
        // The search starts one past the shown art, because FindArt tests its starting id first
        // and would return artId itself.
        Show(FindArt((artId + 1) % kArtIds, 1));
    } else if (key == '-') {
        Show(FindArt((artId + kArtIds - 1) % kArtIds, -1));
    } else if (key == ' ') {
        Bitmap16& frame = MakeFrame(0);
        FillBitmapRect(0, 0, width - 1, height - 1, kFillColour, frame);
    } else if (key == kKeyEscape) {
        TheGumpDesktop().Close(this);
    }
}
