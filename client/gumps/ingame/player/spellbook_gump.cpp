/*
 * Paints a spellbook as two-page spreads into frame 0 and turns mouse input into page turns, casts
 * and dragged-out icons. currentPage_ is the odd left-hand page: pages 1 to 8 are the index, and
 * page p from 9 on shows entry p - 9 of spells_. Handlers that change the page set currentPage_
 * and then call DrawPages, which reads the spells again and repaints the spread. The hit tests use
 * the same layout constants as the painters, so the two must change together.
 */
#include "client/gumps/ingame/player/spellbook_gump.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "client/data/pictures/gump_art.h"
#include "client/data/skills/spell_tables.h"
#include "client/data/text/fonts.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/drawing/gump_art_strips.h"
#include "client/gumps/ingame/player/spell_icon_gump.h"
#include "client/gumps/ingame/shared/ingame_requests.h"
#include "client/world/objects/client_object.h"
#include "client/world/objects/client_world.h"
#include "client/world/world_hooks.h"

namespace {

constexpr int kTabY = 175;
constexpr int kTabX[kCircleCount] = {58, 93, 130, 164, 227, 260, 297, 332};
constexpr int kBackCornerX = 50, kForwardCornerX = 321, kCornerY = 8;
constexpr ClipRect kLeftBox{62, 10, 182, 194};
constexpr ClipRect kRightBox{225, 10, 348, 194};
constexpr int kIndexTop = 9, kIndexBottom = 195, kIndexFirstLine = 48, kIndexFirstY = 46;
constexpr int kHeadingFont = 6, kLineFont = CSpellbookGump::kIndexLineFont, kRuneFont = 8,
              kMetricFont = 7;
// The header's line width is that of the narrower left page, 182 - 62 = 120; the right page has
// 348 - 225 = 123. Narrowing a page box without the header constant stops the build.
static_assert(kLeftBox.right - kLeftBox.left == CSpellbookGump::kIndexLineWidth &&
              kRightBox.right - kRightBox.left >= CSpellbookGump::kIndexLineWidth);
constexpr int kLineHue = 0x288;
constexpr int kIconY = 40, kRuleArt = 2101, kLineStep = 14, kNameY = 34;
constexpr int kLeftMarkX = 184, kRightMarkX = 203;
constexpr int kLeftMarkTop = 2221, kRightMarkTop = 2222, kLeftMarkTail = 2223,
              kRightMarkTail = 2224;
constexpr int kDragSlop = 4;
constexpr int kIconGrab = 20;
constexpr int kMinimiseLeft = 3, kMinimiseTop = 100, kMinimiseRight = 21, kMinimiseBottom = 118;

void Measure(int font, const char* text, int& width, int& height, int& baseline) {
    width = height = baseline = 0;
    GetFontTable().MeasureText(font, text, width, height, baseline);
}

int BaselineOf(int font) {
    int w, h, b;
    Measure(font, "Aq", w, h, b);
    return b;
}

int LineHeightOf(int font) {
    int w, h, b;
    Measure(font, "Aq", w, h, b);
    return h;
}

// The odd page that starts the spread holding page `page`.
int SpreadOf(int page) {
    // Page 6 gives 5 and page 5 stays 5. Pages count from 1; a 0 would give -1.
    return page % 2 == 0 ? page - 1 : page;
}

bool InCorner(int px, int py, int cornerX, int art) {
    return px >= cornerX && px < cornerX + GumpArtWidth(art) && py >= kCornerY &&
           py < kCornerY + GumpArtHeight(art);
}

void PlayPageSound() {
    TheWorldHooks().PlaySound(CBookGump::kPageSound, false, 0, 0, 0);
}

}  // namespace

CSpellbookGump::CSpellbookGump(int px, int py, u32 book) {
    kindLabel = "spellbook";
    object = book;
    artId = -kBookArt;
    width = pitch = GumpArtWidth(kBookArt);
    height = GumpArtHeight(kBookArt) + 20;
    frames.resize(2);
    frames[0] = std::make_unique<Bitmap16>(width, height);
    GetGumpArtSize(kMinimisedArt, minimisedWidth, minimisedHeight);
    frames[1] = std::make_unique<Bitmap16>(minimisedWidth, minimisedHeight);
    CopyGumpToBuf(SpanCopyKeyed, kMinimisedArt, 0, 0, frames[1]->Pixels(), minimisedWidth,
                  minimisedHeight);
    // CountSpells finds the book through object, so object must be set by now, and the bookmark
    // test below needs the list it fills.
    CountSpells();
    currentPage_ = 1;
    const int last = LastUsedSpell();
    // The book opens at the index spread of the last used spell's circle if it holds that spell:
    // circle 4 gives SpreadOf(4) = 3, showing pages 3 and 4. Otherwise it stays on page 1.
    if (last != -1 && std::find(spells_.begin(), spells_.end(), last) != spells_.end())
        currentPage_ = SpreadOf(SpellCircle(last));
    if (px == -1) {
        px = (kScreenWidth - width) / 2;
        py = (kScreenHeight - height) / 2;
    }
    PlaceAt(px, py);
    Add<CButtonGump>(
        kMinimiseLeft, kMinimiseTop, kMinimiseRight, kMinimiseBottom, this, CButtonGump::kPush, 0,
        [](CGump* g) {
            if (g != nullptr) g->Minimize();
        },
        0);
    DrawPages();
    PlayPageSound();
}

CSpellbookGump::~CSpellbookGump() {
    PlayPageSound();
}

// --- The book's spells ------------------------------------------------------------------------

void CSpellbookGump::CountSpells() {
    spells_.clear();
    const CClientObject* o = TheClientWorld().FindBySerial(object);
    // UsesCellShift() guards the cast to CClientContainer below. A missing object, or one that
    // fails the test, leaves the list empty, and the index pages then have no lines.
    if (o == nullptr || !o->UsesCellShift()) return;
    // Amount 5 is stored as index 4. Equal amounts stay separate entries, so a page belongs to a
    // position in spells_, not to a spell.
    for (const CClientObject* e = static_cast<const CClientContainer*>(o)->contents; e != nullptr;
         e = e->allNext)
        if (e->amount >= 1 && e->amount <= kSpellCount) spells_.push_back(e->amount - 1);
}

int CSpellbookGump::SpellAt(int k) const {
    // Taking -1 and answering -1 lets OnDoubleClick pass on a failed IndexLineAt without a test in
    // between.
    return k >= 0 && k < SpellCount() ? spells_[size_t(k)] : -1;
}

int CSpellbookGump::IndexLineAt(int px, int py) const {
    if (currentPage_ < 1 || currentPage_ > kIndexPages) return -1;
    if (py <= kIndexTop || py >= kIndexBottom) return -1;
    int circle;
    if (px >= kLeftBox.left && px <= kLeftBox.right)
        circle = currentPage_;
    else if (px >= kRightBox.left && px <= kRightBox.right)
        circle = currentPage_ + 1;
    else
        return -1;
    const int step = LineHeightOf(kLineFont);
    if (step <= 0) return -1;
    const int line = (py - kIndexFirstLine) / step;
    int count = 0;
    // k runs over the whole book while count runs over this circle's spells; k is returned because
    // pages are numbered by it.
    for (int k = 0; k < SpellCount(); ++k) {
        if (SpellCircle(spells_[size_t(k)]) != circle) continue;
        if (count == line) return k;
        ++count;
    }
    return -1;
}

int CSpellbookGump::IconSpellAt(int px, int py) const {
    if (minimised || currentPage_ <= kIndexPages) return -1;
    const int w = GumpArtWidth(CSpellIconGump::kFirstIconArt);
    const int h = GumpArtHeight(CSpellIconGump::kFirstIconArt);
    if (py < kIconY || py > kIconY + h) return -1;
    // Page 9 shows entry 0, so spread 11 has entry 2 on the left and entry 3 on the right.
    const int k = currentPage_ - 9;
    if (px >= kLeftBox.left && px <= kLeftBox.left + w) return SpellAt(k);
    if (px >= kRightBox.left && px <= kRightBox.left + w && currentPage_ + 1 <= pageCount_)
        return SpellAt(k + 1);
    return -1;
}

// --- Drawing ----------------------------------------------------------------------------------

void CSpellbookGump::DrawPages() {
    // The contents are read again at each repaint, so entries added or removed since the last one
    // count. pageCount_ has to follow before the corners and the right-hand page are decided.
    CountSpells();
    pageCount_ = SpellCount() + kIndexPages;
    Bitmap16& frame = *frames[0];
    // Keyed copies leave the pixels under transparent parts as they were, so without this the
    // previous spread would show through.
    std::fill(frame.Pixels(), frame.Pixels() + size_t(frame.Width()) * frame.Height(), u16{0});
    u16* pixels = frame.Pixels();
    const int fw = frame.Width(), fh = frame.Height();
    CopyGumpToBuf(SpanCopyKeyed, kBookArt, 0, 0, pixels, fw, fh);
    if (currentPage_ > 1)
        CopyGumpToBuf(SpanCopyKeyed, kBackCornerArt, kBackCornerX, kCornerY, pixels, fw, fh);
    // The same test as in NextPage, so the corner appears just when there is a spread to turn to:
    // with 11 pages, spread 9 has it (10 < 11) and spread 11 does not.
    if (currentPage_ + 1 < pageCount_)
        CopyGumpToBuf(SpanCopyKeyed, kForwardCornerArt, kForwardCornerX, kCornerY, pixels, fw, fh);
    for (int i = 0; i < kCircleCount; ++i)
        CopyGumpToBuf(SpanCopyKeyed, u32(kFirstTabArt + i), kTabX[i], kTabY, pixels, fw, fh);
    if (currentPage_ <= kIndexPages) {
        DrawIndexPage(currentPage_, true, frame);
        DrawIndexPage(currentPage_ + 1, false, frame);
        return;
    }
    const int k = currentPage_ - 9;
    // If the book has lost spells since the spread was opened, SpellAt can give -1 and the page
    // stays blank.
    if (SpellAt(k) >= 0) DrawSpellPage(SpellAt(k), true, frame);
    if (currentPage_ + 1 <= pageCount_ && SpellAt(k + 1) >= 0)
        DrawSpellPage(SpellAt(k + 1), false, frame);
}

// Draws the heading, the circle's name and its spells in the order of spells_. Text positions add
// the baseline of kMetricFont even where another font draws, so the fonts share one vertical
// offset.
void CSpellbookGump::DrawIndexPage(int circle, bool left, Bitmap16& frame) {
    const ClipRect box = left ? kLeftBox : kRightBox;
    const TextTarget target{frame.Pixels(), frame.Width(), frame.Height()};
    CFontTable& fonts = GetFontTable();
    const int b7 = BaselineOf(kMetricFont);
    fonts.DrawText(box.left + 44, b7 + 10, kHeadingFont, 0, "INDEX", target, box);
    fonts.DrawText(box.left, b7 + 30, kHeadingFont, 0, CircleName(circle), target, box);
    const int step = LineHeightOf(kLineFont);
    int y = kIndexFirstY;
    for (int spell : spells_) {
        if (SpellCircle(spell) != circle) continue;
        fonts.DrawTextEllipsis(box.left, y + b7, kLineFont, kLineHue, SpellName(spell).c_str(),
                               target, box);
        if (spell == LastUsedSpell()) {
            const int markX = left ? kLeftMarkX : kRightMarkX;
            CopyGumpToBuf(SpanCopyKeyed, u32(left ? kLeftMarkTop : kRightMarkTop), markX,
                          left ? 2 : 3, target.pixels, target.width, target.height);
            CopyGumpToBuf(SpanCopyKeyed, u32(left ? kLeftMarkTail : kRightMarkTail), markX, y + 6,
                          target.pixels, target.width, target.height);
        }
        // IndexLineAt divides by this same line height; a different spacing here would make clicks
        // land on the wrong name.
        y += step;
    }
}

void CSpellbookGump::DrawSpellPage(int spell, bool left, Bitmap16& frame) {
    const ClipRect box = left ? kLeftBox : kRightBox;
    const TextTarget target{frame.Pixels(), frame.Width(), frame.Height()};
    CFontTable& fonts = GetFontTable();
    const int b7 = BaselineOf(kMetricFont);
    const int iconW = GumpArtWidth(CSpellIconGump::kFirstIconArt);
    const int iconH = GumpArtHeight(CSpellIconGump::kFirstIconArt);
    // The circle's name centred over the page, clear of the corners.
    const char* circle = CircleName(SpellCircle(spell));
    int w, h, b;
    Measure(kHeadingFont, circle, w, h, b);
    // A name 60 wide on the left page starts at 62 + (120 - 60) / 2 = 92, then moves right if the
    // back corner's art reaches further. On the right page it moves left to end by x = 321, but
    // not past the page's left edge.
    int cx = box.left + (box.right - box.left - w) / 2;
    if (left)
        cx = std::max(cx, GumpArtWidth(kBackCornerArt) + kBackCornerX);
    else
        cx = std::max(std::min(cx, kForwardCornerX - w), int(box.left));
    fonts.DrawTextEllipsis(cx, b7 + 10, kHeadingFont, 0, circle, target, box);
    // Name and runes beside the icon.
    const int textX = box.left + iconW + 6;
    const int textWidth = box.right - box.left - iconW - 6;
    const std::string name = SpellName(spell);
    const int nameHeight = fonts.DrawWrappedText(textX, kNameY, kHeadingFont, 0, name.c_str(),
                                                 textWidth, target, box, 0, kLineStep);
    fonts.DrawWrappedText(textX, box.top + 28 + nameHeight, kRuneFont, kLineHue, SpellRunes(spell),
                          textWidth, target, box, 0, kLineStep);
    CopyGumpToBuf(SpanCopy, u32(CSpellIconGump::kFirstIconArt + spell), box.left, kIconY,
                  target.pixels, target.width, target.height);
    // The icon ends at 40 + iconH, which puts the rule 4 pixels below it.
    DrawGumpArtRow(box.left, iconH + 44, kRuleArt, frame, box);
    fonts.DrawText(box.left, iconH + 48 + b7, kHeadingFont, 0, "Reagents:", target, box);
    int y = iconH + 64 + b7;
    for (const char* code = SpellReagents(spell); *code != '\0'; ++code, y += kLineStep)
        fonts.DrawText(box.left, y, kLineFont, kLineHue, ReagentName(*code), target, box);
    if (spell == LastUsedSpell()) {
        const int markX = left ? kLeftMarkX : kRightMarkX;
        CopyGumpToBuf(SpanCopyKeyed, u32(left ? kLeftMarkTop : kRightMarkTop), markX, left ? 2 : 3,
                      target.pixels, target.width, target.height);
        CopyGumpToBuf(SpanCopyKeyed, u32(left ? kLeftMarkTail : kRightMarkTail), markX, kIconY,
                      target.pixels, target.width, target.height);
    }
}

// --- Turning and casting ----------------------------------------------------------------------

void CSpellbookGump::NextPage() {
    if (currentPage_ + 1 >= pageCount_) return;
    // Steps of two keep currentPage_ odd, which the page arithmetic relies on.
    currentPage_ += 2;
    DrawPages();
    PlayPageSound();
}

void CSpellbookGump::PrevPage() {
    if (currentPage_ <= 1) return;
    currentPage_ -= 2;
    DrawPages();
    PlayPageSound();
}

void CSpellbookGump::OnClick(int px, int py) {
    if (minimised) return;
    // Tabs are tried first, then corners, then index lines, and the first match ends the search.
    // The first tab's size serves for the whole row.
    const int tabW = GumpArtWidth(kFirstTabArt);
    if (py >= kTabY && py < kTabY + GumpArtHeight(kFirstTabArt))
        for (int i = 0; i < kCircleCount; ++i)
            if (px >= kTabX[i] && px < kTabX[i] + tabW) {
                currentPage_ = SpreadOf(i + 1);
                DrawPages();
                return;
            }
    if (InCorner(px, py, kBackCornerX, kBackCornerArt)) return PrevPage();
    if (InCorner(px, py, kForwardCornerX, kForwardCornerArt)) return NextPage();
    if (const int k = IndexLineAt(px, py); k >= 0) {
        // Entry 3 has page 12, the right-hand page of spread 11.
        currentPage_ = SpreadOf(k + 9);
        DrawPages();
    }
}

void CSpellbookGump::OnDoubleClick(int px, int py) {
    if (minimised) {
        Restore();
        return;
    }
    if (InCorner(px, py, kBackCornerX, kBackCornerArt) && currentPage_ >= 2) {
        currentPage_ = 1;
        DrawPages();
        PlayPageSound();
        return;
    }
    if (InCorner(px, py, kForwardCornerX, kForwardCornerArt)) {
        // With 12 pages the last spread is 11; a book without spells has 8 pages and ends at 7.
        currentPage_ = SpreadOf(pageCount_);
        DrawPages();
        PlayPageSound();
        return;
    }
    if (currentPage_ > kIndexPages) {
        if (const int s = IconSpellAt(px, py); s >= 0) Cast(s);
        return;
    }
    if (const int s = SpellAt(IndexLineAt(px, py)); s >= 0) Cast(s);
}

void CSpellbookGump::Cast(int spell) {
    // The text is the one-based spell number and the book's serial: spell index 4 from book 100
    // sends "5 100". The serial is printed as signed, so one with its top bit set comes out
    // negative.
    SendTextCommand(kCastCommand, std::to_string(spell + 1) + " " + std::to_string(s32(object)));
    Minimize();
    // Must be set before DrawPages, which places the bookmark by it.
    LastUsedSpell() = spell;
    DrawPages();
}

// --- The mouse --------------------------------------------------------------------------------

bool CSpellbookGump::ContainsPoint(int px, int py) {
    return FramePixelSet(px, py, minimised ? 1 : 0);
}

void CSpellbookGump::OnLeftDown(int px, int py) {
    buttonHeld_ = true;
    moved_ = false;
    pressX_ = px;
    pressY_ = py;
    BringToFront(false);
    click_.Press();
    // What lies under the press settles what a drag does: -1 moves the book, a spell index pulls
    // out that spell's icon.
    spellUnderPress_ = IconSpellAt(px, py);
}

void CSpellbookGump::OnDrag(int px, int py) {
    if (!buttonHeld_) return;
    if (spellUnderPress_ < 0) {
        MoveBy(px - pressX_, py - pressY_, true);
        return;
    }
    // A wobble of up to 4 pixels on either axis still leaves the press a click; the fifth pulls
    // the icon out.
    if (std::abs(px - pressX_) > kDragSlop || std::abs(py - pressY_) > kDragSlop)
        TakeOutIcon(px, py);
}

void CSpellbookGump::TakeOutIcon(int px, int py) {
    // px and py are relative to the book, while the new window is placed in screen coordinates.
    LocalToScreen(px, py);
    CSpellIconGump* icon = FindSpellIcon(spellUnderPress_);
    if (icon != nullptr)
        icon->BringToFront(false);
    else
        icon =
            TheGumpDesktop().Open<CSpellIconGump>(px - kIconGrab, py - kIconGrab, spellUnderPress_);
    // StartDragging captures the mouse for the icon, so the button still held down carries it on
    // from here.
    icon->StartDragging();
    // Ends the book's part in this press: OnDrag now returns at once.
    buttonHeld_ = false;
    // The press went to the icon: no click of the book is left waiting.
    click_.state = ClickState::kNone;
    spellUnderPress_ = -1;
}

CSpellbookGump* FindSpellbookGump(u32 book) {
    for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
        if (CSpellbookGump* b = g->As<CSpellbookGump>(); b != nullptr && b->object == book)
            return b;
    return nullptr;
}
