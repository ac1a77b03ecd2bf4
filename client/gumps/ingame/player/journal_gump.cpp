/*
 * Shows the journal's entries in a scroll window whose view is held as a top entry plus the number
 * of its pixel rows hidden above the text area. Scrolling, dragging the thumb or paging the track
 * changes that pair and locks the view; DrawText then paints downwards from it. SyncThumb turns
 * the pair into a thumb position, while OnSliderMoved goes the other way. The window is registered
 * with the journal for its lifetime, and the heights that all of this rests on are cached in the
 * entries by EntryHeight.
 */
#include "client/gumps/ingame/player/journal_gump.h"

#include <algorithm>

#include "client/data/pictures/gump_art.h"
#include "client/data/pictures/pixel_spans.h"
#include "client/data/text/fonts.h"
#include "client/data/text/unicode_fonts.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/controls/thumb_gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/ingame/world/bark_gump.h"

namespace {

constexpr int kTitleArt = 2090;
constexpr int kLockArt = 2092;
constexpr int kMinimiseArt = 2093;
constexpr int kResizeArt = 2094;
constexpr int kMinimisedArt = 2096;

CTextGump* Journal(CGump* g) {
    return g != nullptr ? g->As<CTextGump>() : nullptr;
}

}  // namespace

// The pointers lead to the journal's own entries, so the list is gathered afresh for each use and
// compared by address with topEntry.
std::vector<const JournalEntry*> CTextGump::Entries() {
    std::vector<const JournalEntry*> all;
    for (const JournalEntry& e : TheJournal().Entries())
        all.push_back(&e);
    return all;
}

CTextGump::CTextGump(int px, int py) {
    kindLabel = "text gump";
    PlaceAt(px, py);
    MakeScroll(kMinimisedArt);
    const std::vector<const JournalEntry*> all = Entries();
    topEntry = all.empty() ? nullptr : all.front();
    ScrollToEnd();
    DrawText();
    AddScrollControls(
        [](CGump* g) {
            if (CTextGump* j = Journal(g)) j->ScrollUp();
        },
        [](CGump* g) {
            if (CTextGump* j = Journal(g)) j->ScrollDown();
        });
    SyncThumb();
    lockButton = Add<CButtonGump>(
        233, height - GumpArtHeight(kResizeArt) - 52, this, CButtonGump::kToggle, 0,
        [](CGump* g) {
            if (CTextGump* j = Journal(g)) j->Unlock();
        },
        0, kLockArt, 0);
    // Registration comes last, so that calls from the journal meet a window with its view and
    // controls in place.
    TheJournal().AddWindow(this);
}

CTextGump::~CTextGump() {
    TheJournal().RemoveWindow(this);
}

// Wrapping is costly and needed on each scroll, so the result is kept in the entry with the width
// it was made for. A different width measures again.
int CTextGump::EntryHeight(const JournalEntry& entry) const {
    const int w = TextWidth();
    if (entry.wrapWidth == w) return entry.wrappedHeight;
    int widest = 0, h = 0, baseline = 0;
    if (entry.unicode) {
        UnicodeMeasureWrappedText(entry.wideText.c_str(), w, widest, h, baseline);
    } else {
        GetFontTable().MeasureWrappedText(kFont, entry.text.c_str(), w, widest, h, baseline, 2);
    }
    entry.wrapWidth = w;
    entry.wrappedHeight = h;
    return h;
}

bool CTextGump::Locked() const {
    return lockButton != nullptr && lockButton->frameIndex == 1;
}

void CTextGump::Lock() {
    if (lockButton != nullptr) lockButton->frameIndex = 1;
    held = true;
}

// Walks back from the newest entry until the visible room is used up. With room 96 and entries 40
// high, two entries leave 16, so the third newest becomes the top with offset 39 - 16 = 23. If the
// oldest entry is reached with room to spare, the view starts at its first row.
void CTextGump::ScrollToEnd() {
    const std::vector<const JournalEntry*> all = Entries();
    if (all.empty()) {
        topEntry = nullptr;
        topOffset = 0;
        return;
    }
    size_t i = all.size() - 1;
    topOffset = EntryHeight(*all[i]) - 1;
    int room = (areaBottom - areaTop) - 4;
    while (room > 0) {
        if (room >= topOffset + 1) {
            if (i > 0) {
                room -= topOffset + 1;
                --i;
                topOffset = EntryHeight(*all[i]) - 1;
            } else {
                topOffset = 0;
                room = 0;
            }
        } else {
            topOffset = room < topOffset ? topOffset - room : 0;
            room = 0;
        }
    }
    topEntry = all[i];
}

// Adds up the pixels above the view and in the whole journal. For heights 20, 30 and 40, with the
// second entry on top at offset 5, the thumb gets 25 of 90.
void CTextGump::SyncThumb() {
    if (thumb == nullptr) return;
    int above = 0, total = 0;
    bool reached = false;
    for (const JournalEntry* e : Entries()) {
        const int h = EntryHeight(*e);
        if (e == topEntry) {
            reached = true;
            above += topOffset;
        }
        if (!reached) above += h;
        total += h;
    }
    thumb->SyncToTextGump(above, total);
}

void CTextGump::DrawText() {
    // The background is painted before the early returns, so an empty journal still shows a clean
    // scroll.
    DrawBackground(kTitleArt, 111, GumpArtHeight(kMinimiseArt) + 10);
    Bitmap16* frame = Frame(0);
    if (frame == nullptr) return;
    if (topEntry == nullptr) return;
    const std::vector<const JournalEntry*> all = Entries();
    auto it = std::find(all.begin(), all.end(), topEntry);
    if (it == all.end()) return;
    const TextTarget target{frame->Pixels(), width, height};
    // The area's edges are inclusive and the clip's far edges are exclusive, hence the added 1.
    const ClipRect area{areaLeft, areaTop, areaRight + 1, areaBottom + 1};
    const int w = TextWidth();
    // The first entry starts above the area by the hidden rows. The clamp leaves at least its last
    // row in view.
    int y = areaTop - std::clamp(topOffset, 0, std::max(0, EntryHeight(**it) - 1));
    for (; it != all.end() && y <= areaBottom; ++it) {
        const JournalEntry& e = **it;
        if (e.unicode) {
            UnicodeDrawWrappedText(target, w, e.wideText.c_str(), areaLeft, y,
                                   UnicodeTextColour(e.hue), area);
        } else {
            GetFontTable().DrawWrappedText(areaLeft, y, kFont, e.hue, e.text.c_str(), w, target,
                                           area, 2, 0);
        }
        y += EntryHeight(e);
    }
}

// Moves back six pixels. From offset 2 the result is -4, and a previous entry 20 high then becomes
// the top at offset 16. At the oldest entry the offset stops at 0.
void CTextGump::ScrollUp() {
    Lock();
    topOffset -= kArrowStep;
    if (topOffset < 0) {
        const std::vector<const JournalEntry*> all = Entries();
        auto it = std::find(all.begin(), all.end(), topEntry);
        if (it != all.end() && it != all.begin()) {
            topEntry = *(it - 1);
            topOffset += EntryHeight(*topEntry);
        } else {
            topOffset = 0;
        }
    }
    SyncThumb();
    DrawText();
}

void CTextGump::ScrollDown() {
    Lock();
    if (topEntry == nullptr) return;
    topOffset += kArrowStep;
    const int h = EntryHeight(*topEntry);
    // Past the end of the top entry the surplus carries over: offset 16 plus 6 in an entry 20 high
    // gives offset 2 in the newer one. The newest entry stops at its last row.
    if (topOffset >= h) {
        if (const JournalEntry* newer = TheJournal().Newer(topEntry)) {
            topOffset -= h;
            topEntry = newer;
        } else {
            topOffset = h - 1;
        }
    }
    SyncThumb();
    DrawText();
}

void CTextGump::Unlock() {
    // The button's frame tells which way it was toggled; when it now shows locked, the view stays
    // where it is.
    if (Locked()) return;
    held = false;
    ScrollToEnd();
    SyncThumb();
    DrawText();
}

// Turns a thumb position into a top entry and offset. The thumb is not synced here, as it is the
// source of the position.
void CTextGump::OnSliderMoved(int position, int range, CGump*) {
    Lock();
    const std::vector<const JournalEntry*> all = Entries();
    if (all.empty()) return;
    if (position <= 1) {
        topEntry = all.front();
        topOffset = 0;
    } else if (position == range) {
        topEntry = all.back();
        topOffset = EntryHeight(*topEntry) - 1;
    } else {
        int total = 0;
        for (const JournalEntry* e : all)
            total += EntryHeight(*e);
        // Position 50 of 200 in 400 pixels of text gives 100; with entries 60 high that is offset
        // 40 in the second. The product is taken in 64 bits so that a long journal cannot overflow
        // it.
        int rest = range > 0 ? int(s64(position) * total / range) : 0;
        topEntry = all.back();
        topOffset = EntryHeight(*topEntry) - 1;
        for (const JournalEntry* e : all) {
            const int h = EntryHeight(*e);
            if (rest < h) {
                topEntry = e;
                topOffset = rest;
                break;
            }
            rest -= h;
        }
    }
    DrawText();
}

void CTextGump::ClickTrack(int px, int py) {
    if (!InTrack(px, py) || topEntry == nullptr || thumb == nullptr) return;
    Lock();
    py -= 8;
    const std::vector<const JournalEntry*> all = Entries();
    auto it = std::find(all.begin(), all.end(), topEntry);
    if (it == all.end()) return;
    const int index = int(it - all.begin());
    const int trackStart = thumb->minY, trackEnd = thumb->maxY;
    if (py < thumb->y) {
        const int to = std::max(0, index - kTrackPage);
        topEntry = all[size_t(to)];
        if (to == 0) topOffset = 0;
        SyncThumb();
        // If the page carried the thumb past the pointer, the thumb is put at the pointer and the
        // view is worked out from there instead.
        if (thumb->y < py || thumb->y < trackStart) {
            thumb->y = std::max(py, trackStart);
            OnSliderMoved(thumb->y - trackStart, trackEnd - trackStart, thumb);
        }
    } else {
        const int last = int(all.size()) - 1;
        const int to = std::min(last, index + kTrackPage);
        topEntry = all[size_t(to)];
        if (to == last) topOffset = EntryHeight(*topEntry) - 1;
        SyncThumb();
        if (thumb->y > py) {
            thumb->y = std::min(py, trackEnd);
            OnSliderMoved(thumb->y - trackStart, trackEnd - trackStart, thumb);
        }
    }
    DrawText();
}

void CTextGump::OnResized(int newWidth, int newHeight, int) {
    // Only the height changes, between the least height and the screen's bottom limit.
    newWidth = width;
    // The least height wins over the screen limit: at y = 300 only 160 pixels remain, yet the
    // height is 220.
    newHeight = std::max(kMinHeight, std::min(newHeight, kScreenLimit - y));
    const int newPitch = (newWidth + 7) / 8 * 8;
    // The children are moved by the change in size, so this has to run before width and height are
    // overwritten.
    MoveChildrenForSize(newPitch - width, newHeight - height, lockButton);
    width = pitch = newPitch;
    height = newHeight;
    frames[0] = std::make_unique<Bitmap16>(width, height);
    // The text area must match the new height before ScrollToEnd measures its room. A locked view
    // keeps its top entry and offset.
    SetArea();
    if (!Locked()) ScrollToEnd();
    SyncThumb();
    DrawText();
}
