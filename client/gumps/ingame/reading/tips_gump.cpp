/*
 * Shows a list of text lines on the scroll, either as a tip with its own buttons and a box or as a
 * notice without them. The state that scrolling shares is topLine: the arrows and the track work
 * out a new one and set the thumb to match, while a moved thumb gives its position to be turned
 * into a line. Either way DrawText then repaints frame 0 from that line on. The link is reached
 * through two callbacks that may be empty, one for asking for another tip and one called on
 * destruction.
 */
#include "client/gumps/ingame/reading/tips_gump.h"

#include <algorithm>
#include <memory>

#include "client/data/pictures/gump_art.h"
#include "client/data/text/fonts.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/controls/thumb_gump.h"
#include "client/gumps/framework/controls/toggle_control_gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"

namespace {

constexpr int kMinimiseArt = 2093;
constexpr int kResizeArt = 2094;
constexpr int kTipTitleArt = 2506, kNoticeTitleArt = 2514;
constexpr int kTipMinimisedArt = 2507, kNoticeMinimisedArt = 2515;
constexpr int kPreviousArt = 2508, kNextArt = 2509;
constexpr int kBoxOffArt = 2510, kBoxOnArt = 2511;
constexpr int kBoxHue = 648;
constexpr int kLeastHeight = 220;
constexpr int kBottomLimit = 460;

CTipsGump* Tips(CGump* g) {
    return g != nullptr ? g->As<CTipsGump>() : nullptr;
}

}  // namespace

std::vector<std::string> CTipsGump::LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    CFontTable& fonts = GetFontTable();
    size_t start = 0;
    // The test is <= so that an empty last piece still counts: "a" followed by a line feed gives
    // "a" and an empty line, and an empty text gives one empty line.
    while (start <= text.size() && lines.size() < kMaxLines) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        std::string rest = text.substr(start, end - start);
        do {
            int cut = fonts.FindLineBreak(kFont, rest, kWrapWidth);
            // The cut is the index of the last character to keep, so a cut at 20 takes 21
            // characters, and a negative one takes the whole rest. The cap comes after: 100
            // characters without a cut go as 79 and then 21.
            size_t take = cut < 0 ? rest.size() : size_t(cut) + 1;
            take = std::min(take, kLineLength);
            lines.push_back(rest.substr(0, take));
            rest.erase(0, take);
            // Drops one space at the cut so that the next line does not start with it; a second
            // space would stay.
            if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        } while (!rest.empty() && lines.size() < kMaxLines);
        // A CR LF pair is one line break, as either alone is.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

CTipsGump::CTipsGump(std::vector<std::string> lines, bool tipMode, bool showTips, TipsLink link)
    : lines_(std::move(lines)), tipMode_(tipMode), link_(std::move(link)) {
    kindLabel = "tips gump";
    // Both limits are applied again for lines that did not come from LinesOf. What exceeds them is
    // cut off here, not wrapped.
    if (lines_.size() > kMaxLines) lines_.resize(kMaxLines);
    for (std::string& line : lines_)
        if (line.size() > kLineLength) line.resize(kLineLength);
    PlaceAt(tipMode ? 320 : 20, tipMode ? 180 : 20);
    // The order matters: DrawText needs the frame and the text area made here, and the thumb used
    // further down exists only after AddScrollControls.
    MakeScroll(tipMode ? kTipMinimisedArt : kNoticeMinimisedArt);
    DrawText();
    // The arrows scroll by lines, as the track does.
    AddScrollControls(
        [](CGump* g) {
            if (CTipsGump* t = Tips(g)) t->ScrollLines(-1);
        },
        [](CGump* g) {
            if (CTipsGump* t = Tips(g)) t->ScrollLines(1);
        });
    thumb->SetPosition(0, LineCount());
    // A notice ends here, so its dontShow stays null.
    if (!tipMode) return;
    const int h2094 = GumpArtHeight(kResizeArt);
    auto* next = Add<CButtonGump>(
        251, height - h2094 - 24, this, CButtonGump::kPush, 0,
        [](CGump* g) {
            if (CTipsGump* t = Tips(g)) t->Ask(1);
        },
        kNextArt, kNextArt, 0);
    auto* previous = Add<CButtonGump>(
        35, height - h2094 - 24, this, CButtonGump::kPush, 0,
        [](CGump* g) {
            if (CTipsGump* t = Tips(g)) t->Ask(0);
        },
        kPreviousArt, kPreviousArt, 0);
    next->pixelTest = previous->pixelTest = false;
    // The box holds the opposite of the setting: showTips true starts it at state 0, and the
    // destructor reads state 0 as true again.
    dontShow = Add<CToggleControlGump>(96, height - h2094 - 27, this, kBoxOffArt, kBoxOnArt, kFont,
                                       kBoxHue, "Don't show again", showTips ? 0 : 1, 0, 0);
}

CTipsGump::~CTipsGump() {
    // The setting lasts until the client ends: nothing stores it.
    if (tipMode_ && dontShow != nullptr && link_.setShowTips)
        link_.setShowTips(dontShow->state == 0);
}

// Close comes last because it may end the window, and link_ with it.
void CTipsGump::Ask(u8 direction) {
    if (link_.requestTip) link_.requestTip(direction);
    TheGumpDesktop().Close(this);
}

void CTipsGump::DrawText() {
    const int h2093 = GumpArtHeight(kMinimiseArt);
    if (tipMode_)
        DrawBackground(kTipTitleArt, 127, h2093 + 9);
    else
        DrawBackground(kNoticeTitleArt, 112, h2093 + 11);
    Bitmap16* frame = Frame(0);
    if (frame == nullptr) return;
    const TextTarget target{frame->Pixels(), width, height};
    // The area's right and bottom are inclusive but the clip's are not, hence the + 1.
    const ClipRect area{areaLeft, areaTop, areaRight + 1, areaBottom + 1};
    // A line is drawn as long as its top row lies in the area, and the clip cuts the remainder. At
    // height 300 the area runs from 68 to 222, so twelve lines start and the twelfth shows a
    // single row.
    for (int i = topLine, y = areaTop; i < LineCount() && y <= areaBottom; ++i, y += kLineStep)
        GetFontTable().DrawWrappedText(areaLeft, y, kFont, 0, lines_[size_t(i)].c_str(),
                                       areaRight - areaLeft + 1, target, area, 2, 0);
}

int CTipsGump::LineAt(int position, int range) const {
    const int last = std::max(0, LineCount() - 1);
    if (position <= 1) return 0;
    if (position == range) return last;
    return range > 0 ? std::clamp(position * LineCount() / range, 0, last) : 0;
}

void CTipsGump::OnSliderMoved(int position, int range, CGump*) {
    topLine = LineAt(position, range);
    DrawText();
}

void CTipsGump::OnResized(int, int newHeight, int) {
    // The least height is applied last and wins over the bottom limit: at y 300 a request for 250
    // is first cut to 160 and then raised to 220.
    newHeight = std::max(kLeastHeight, std::min(newHeight, kBottomLimit - y));
    // The children move before height changes, since their old half decides which of them follow.
    // The new frame and area must then be in place before DrawText uses them.
    MoveChildrenForSize(0, newHeight - height, nullptr);
    height = newHeight;
    frames[0] = std::make_unique<Bitmap16>(width, height);
    SetArea();
    if (thumb != nullptr) thumb->SetPosition(topLine, LineCount());
    DrawText();
}

void CTipsGump::ScrollLines(int delta) {
    // For an empty list the upper bound is held at 0, as clamp needs it to be no less than the
    // lower one.
    topLine = std::clamp(topLine + delta, 0, std::max(0, LineCount() - 1));
    if (thumb != nullptr) thumb->SetPosition(topLine, LineCount());
    DrawText();
}

void CTipsGump::ClickTrack(int px, int py) {
    if (!InTrack(px, py) || thumb == nullptr || LineCount() == 0) return;
    // The press is compared 8 pixels higher than it fell: with the thumb at 95, a press at 100
    // becomes 92 and pages up.
    py -= 8;
    const int last = LineCount() - 1;
    const bool up = py < thumb->y;
    topLine = up ? std::max(0, topLine - kTrackPage) : std::min(last, topLine + kTrackPage);
    thumb->SetPosition(topLine, LineCount());
    const int trackStart = thumb->minY, trackEnd = thumb->maxY;
    // If the page carried the thumb past the press, the thumb is put back at that point, within
    // its track, and topLine is worked out from there. Holding the button thus brings the text to
    // the point instead of swinging around it.
    if (up ? thumb->y < py : thumb->y > py) {
        thumb->y = up ? std::max(py, trackStart) : std::min(py, trackEnd);
        topLine = LineAt(thumb->y - trackStart, trackEnd - trackStart);
    }
    DrawText();
}
