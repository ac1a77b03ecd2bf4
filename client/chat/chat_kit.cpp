/*
 * Builds scrolling chat boxes from parts that report to the window holding them. A text box stores
 * its lines with their heights; `scrollRange` is the summed heights minus the box height, and
 * `scrollPosition` equals it when the newest line rests on the bottom edge. Changes only mark the
 * picture stale, and it is painted when next drawn or asked for. The box tells its owner about
 * scrolling and the owner moves the thumb, while thumb and arrows tell the owner, which scrolls
 * the box. A box needs its rectangle set before these values mean anything.
 */
#include "client/chat/chat_kit.h"

#include <algorithm>

#include "client/data/client_settings.h"
#include "client/data/pictures/gump_art.h"
#include "client/data/pictures/pixel_format.h"
#include "client/data/text/unicode_fonts.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/desktop/two_frame_window.h"
#include "client/gumps/framework/desktop/cursor_manager.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/controls/thumb_gump.h"

namespace {

// The offset keeps these keys apart from typed characters, which reach OnKey through the same
// argument: without it, 0x2E for Delete would be a full stop and 0x25 for Left a percent sign.
constexpr u32 kKeyEnd = 0xE000 + 0x23;
constexpr u32 kKeyHome = 0xE000 + 0x24;
constexpr u32 kKeyLeft = 0xE000 + 0x25;
constexpr u32 kKeyUp = 0xE000 + 0x26;
constexpr u32 kKeyRight = 0xE000 + 0x27;
constexpr u32 kKeyDown = 0xE000 + 0x28;
constexpr u32 kKeyDelete = 0xE000 + 0x2E;
constexpr u32 kCaretColour = 0x7FFF;

// The chat's font for as long as it lives, the one before it put back after.
class ChatFontScope {
public:
    // The current font is shared state, so the old one must be read before the new one is set. The
    // option is read again for each scope: a changed chat font shows at the next paint, but the
    // stored heights of older lines follow only at Relayout.
    ChatFontScope() : saved_(GetUnicodeFont()) {
        SetUnicodeFont(TheClientSettings().options.chatFontNumber);
    }
    ~ChatFontScope() { SetUnicodeFont(saved_); }
    // A copy would put the old font back a second time, at the end of its own life.
    ChatFontScope(const ChatFontScope&) = delete;
    ChatFontScope& operator=(const ChatFontScope&) = delete;

private:
    int saved_;
};

}  // namespace

u16 ChatPixel(u32 value555) {
    const u16 pixel = static_cast<u16>(value555);
    return Use565() ? Convert555To565(pixel) : pixel;
}

std::u16string ChatCutText(std::u16string text) {
    if (text.size() > static_cast<size_t>(kChatMaxTextUnits)) text.resize(kChatMaxTextUnits);
    return text;
}

ChatKitMetrics ChatKitMetrics::Read() {
    ChatKitMetrics m;
    m.barHeight = GumpArtHeight(chat_art::kBarHorizontal);
    m.barWidth = GumpArtWidth(chat_art::kBarVertical);
    m.arrowWidth = GumpArtWidth(chat_art::kArrowDown);
    m.arrowHeight = GumpArtHeight(chat_art::kArrowDown);
    return m;
}

// --- ChatKitWindow ---------------------------------------------------------------------------

ChatKitWindow* ChatKitWindow::Owner() const {
    return parent != nullptr ? parent->As<ChatKitWindow>() : nullptr;
}

namespace {

// The point (local to `from`) in the coordinates of `to`.
void Translate(const CGump* from, const CGump* to, int& px, int& py) {
    from->LocalToScreen(px, py);
    to->ScreenToLocal(px, py);
}

}  // namespace

// The point has to be converted because each window takes presses in its own coordinates. The
// parent may forward it again, so a press can climb several levels, converted at each one.
void ChatKitWindow::OnLeftDown(int px, int py) {
    if (parent == nullptr) return;
    Translate(this, parent, px, py);
    parent->OnLeftDown(px, py);
}

void ChatKitWindow::OnLeftUp(int px, int py) {
    // The press was this part's: its capture ends here whoever handles the release.
    ReleaseCapture();
    if (parent == nullptr) return;
    Translate(this, parent, px, py);
    parent->OnLeftUp(px, py);
}

void ChatKitWindow::OnRightUp(int px, int py) {
    if (parent == nullptr) return;
    Translate(this, parent, px, py);
    parent->OnRightUp(px, py);
}

void ChatKitWindow::OnDrag(int px, int py) {
    if (parent == nullptr) return;
    Translate(this, parent, px, py);
    parent->OnDrag(px, py);
}

// For windows that have no surface of their own: a point that lies between the parts is not a hit.
bool ChatKitWindow::ChildContains(int px, int py) {
    return AnyChildContains(*this, px, py);
}

void ChatKitWindow::BeginPress(int px, int py) {
    BringToFront(false);
    pressing = true;
    pressX_ = px;
    pressY_ = py;
}

// The point is local to the window, so once the window has followed the pointer, the pointer is
// back over the press point. Pressed at x = 10 and dragged to 14, the window moves by 4 and the
// pointer is at 10 again; each call therefore adds only the new distance.
void ChatKitWindow::DragWhilePressed(int px, int py) {
    if (pressing) MoveBy(px - pressX_, py - pressY_, true);
}

// The sender is replaced at each level, so an owner sees the direct child the click came through,
// not the list deep inside it.
void ChatKitWindow::OnLineClicked(const std::u16string& text, ChatKitWindow*) {
    if (ChatKitWindow* owner = Owner()) owner->OnLineClicked(text, this);
}

// --- Indexed buttons -------------------------------------------------------------------------

void IndexedButtonCallback(CGump* window) {
    // The callback receives only the window, so the index of the button has to travel through
    // `resultValue`.
    if (window != nullptr) window->OnIndexedButton(window->resultValue);
}

CButtonGump* AddIndexedButton(CGump* window, int bx, int by, int normal, int index, bool repeat) {
    auto* b = window->Add<CButtonGump>(bx, by, window,
                                       repeat ? CButtonGump::kRepeat : CButtonGump::kPush, 0,
                                       &IndexedButtonCallback, normal, normal + 1, 0);
    b->value = index;
    // Makes the button write `value` into the window's `resultValue`; IndexedButtonCallback reads
    // the index from there.
    b->storeValue = true;
    return b;
}

// --- ChatBorder ------------------------------------------------------------------------------

ChatBorder::ChatBorder() {
    kindLabel = "chat border";
    width = height = pitch = 1;
    frames.resize(1);
}

void ChatBorder::Layout(bool vertical, int art, int bx, int by, int length) {
    PlaceAt(bx, by);
    int w = 0, h = 0;
    GetGumpArtSize(static_cast<u32>(art), w, h);
    const int step = vertical ? h : w;
    width = vertical ? w : std::max(length, 0);
    height = vertical ? std::max(length, 0) : h;
    // Both sizes go to zero, so that missing art still replaces the former frame with an empty one
    // before the method returns.
    if (w == 0 || h == 0) width = height = 0;
    pitch = width;
    Bitmap16& bar = MakeFrame(0);
    // A step of zero would keep the tiling loop below from ever ending.
    if (step <= 0 || width == 0 || height == 0) return;
    // With art 64 pixels wide and a length of 150, copies start at 0, 64 and 128, and the last one
    // shows only its first 22 pixels.
    for (int at = 0; at < length; at += step)
        CopyGumpToBuf(SpanCopy, static_cast<u32>(art), vertical ? 0 : at, vertical ? at : 0,
                      bar.Pixels(), bar.Width(), bar.Height());
}

// --- ChatTextBox -----------------------------------------------------------------------------

ChatTextBox::ChatTextBox(bool wrapLines, bool canSelect, int maximum, int boxKind)
    : kind(boxKind), wrap(wrapLines), selectable(canSelect), maxLines(std::max(maximum, 1)) {
    kindLabel = "chat text box";
    width = height = pitch = 1;
    frames.resize(1);
}

// The 4 pixels taken off are the margins of 2 on each side that Paint leaves, so the wrapping
// measured here matches the wrapping drawn. The lower bound gives an empty line a full row, which
// an edit line needs for its caret.
int ChatTextBox::Measure(const std::u16string& text) const {
    ChatFontScope font;
    int w = 0, h = 0, base = 0;
    if (wrap)
        UnicodeMeasureWrappedText(text.c_str(), width - 4, w, h, base);
    else
        UnicodeMeasureText(text.c_str(), w, h, base);
    return std::max(h, kChatRowHeight);
}

// `kind` goes along so that an owner with several boxes can tell which one scrolled.
void ChatTextBox::Notify() {
    if (ChatKitWindow* owner = Owner()) owner->OnScrollRangeChanged(scrollPosition, scrollRange, kind);
}

// The size must be set before the frame is made and the lines measured, as both depend on it.
// Relayout leaves the box scrolled to its newest line.
void ChatTextBox::SetRect(int bx, int by, int w, int h) {
    PlaceAt(bx, by);
    width = std::max(w, 0);
    height = std::max(h, 0);
    pitch = width;
    MakeFrame(0);
    Relayout();
    Redraw();
}

void ChatTextBox::AddLine(const std::u16string& text, u32 colour, u32 spanColour, int spanFirst,
                          int spanLast) {
    ChatLine line;
    // At the limit the oldest line makes room, and `lineCount` stays as it is because one line
    // leaves and one enters. The position drops by the same height as the range, so the lines in
    // view keep their place unless the position would fall below 0.
    if (lineCount >= maxLines && !lines_.empty()) {
        const int dropped = lines_.front().height;
        lines_.pop_front();
        scrollRange -= dropped;
        scrollPosition = std::max(scrollPosition - dropped, 0);
    } else {
        ++lineCount;
    }
    // Cut before measuring, so the stored height belongs to the stored text.
    line.text = ChatCutText(text);
    line.colour = ChatPixel(colour);
    line.spanColour = ChatPixel(spanColour);
    line.spanFirst = spanFirst;
    line.spanLast = spanLast;
    line.height = Measure(line.text);
    // Must be tested before the range grows: a box showing its end follows the new line, while one
    // scrolled back stays put. A box 180 high at position 0 fills from the top; after ten rows of
    // 18 the range is 0, equal to the position, and the eleventh row takes both to 18.
    if (scrollPosition == scrollRange) scrollPosition += line.height;
    scrollRange += line.height;
    lines_.push_back(std::move(line));
    Notify();
    Redraw();
}

void ChatTextBox::SetOrAddLine(const std::u16string& text, u32 colour, u32 spanColour,
                               int spanFirst, int spanLast) {
    for (ChatLine& line : lines_) {
        if (line.text != text) continue;
        line.colour = ChatPixel(colour);
        line.spanColour = ChatPixel(spanColour);
        line.spanFirst = spanFirst;
        line.spanLast = spanLast;
        Redraw();
        return;
    }
    AddLine(text, colour, spanColour, spanFirst, spanLast);
}

void ChatTextBox::RemoveLine(const std::u16string& text) {
    auto it = std::find_if(lines_.begin(), lines_.end(),
                           [&](const ChatLine& line) { return line.text == text; });
    if (it == lines_.end()) return;
    const int h = it->height;
    lines_.erase(it);
    --lineCount;
    // Equality means the box shows its end, so both values fall together and it still does
    // afterwards.
    if (scrollPosition == scrollRange) scrollPosition -= h;
    scrollRange -= h;
    Notify();
    Redraw();
}

void ChatTextBox::Clear() {
    if (lines_.empty()) return;
    // Taking the heights off leaves the range at minus the box height, the value Relayout gives an
    // empty box.
    for (const ChatLine& line : lines_)
        scrollRange -= line.height;
    lines_.clear();
    scrollPosition = 0;
    lineCount = 0;
    if (ChatKitWindow* owner = Owner()) owner->OnScrollRangeChanged(0, scrollRange, kind);
    Redraw();
}

void ChatTextBox::ScrollTo(int position) {
    scrollPosition = position;
    Notify();
    Redraw();
}

void ChatTextBox::ScrollToFraction(int position, int range) {
    // The product is formed in 64 bits because position times range can exceed an int. Thumb
    // position 50 of 200 with a scroll range of 360 gives 90. The owner is not notified, since the
    // move came from its own thumb and would be sent back there.
    if (scrollRange > 0 && range != 0)
        scrollPosition = static_cast<int>(static_cast<long long>(position) * scrollRange / range);
    Redraw();
}

void ChatTextBox::ScrollStep(int direction) {
    const int before = scrollPosition;
    int at = scrollPosition + (direction == 0 ? -kChatRowHeight : kChatRowHeight);
    // The order of the two limits matters: when the lines do not fill the box the range is
    // negative, and the second test then pulls the position from 0 down to it, which sets the
    // lines on the bottom edge.
    if (at < 0) at = 0;
    if (at > scrollRange) at = scrollRange;
    scrollPosition = at;
    // At either end nothing has moved, so a held arrow causes no further notifications or
    // repaints.
    if (scrollPosition == before) return;
    Notify();
    Redraw();
}

// Rebuilds the range from nothing, so it is the way to bring all heights up to date after a change
// of width or font. Any scrolling back is lost, as the box returns to its end.
void ChatTextBox::Relayout() {
    scrollRange = -height;
    for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
        it->height = Measure(it->text);
        scrollRange += it->height;
    }
    scrollPosition = scrollRange;
    Notify();
}

// Swaps the last line's old height for its new one without measuring the others, and scrolls to
// the end so that the line being edited is in view. The owner is not told.
void ChatTextBox::RemeasureTail() {
    if (lines_.empty()) return;
    ChatLine& last = lines_.back();
    scrollRange -= last.height;
    last.height = Measure(last.text);
    scrollRange += last.height;
    scrollPosition = scrollRange;
}

void ChatTextBox::InvertRows(int top, int bottom) {
    Bitmap16* picture = Frame(0);
    if (picture == nullptr) return;
    // A 5-5-5 pixel leaves its top bit unused, and the mask keeps it clear: black 0x0000 becomes
    // 0x7FFF there and 0xFFFF in 5-6-5.
    const u16 mask = Use565() ? 0xFFFF : 0x7FFF;
    for (int row = std::max(top, 0); row < std::min(bottom, picture->Height()); ++row)
        for (int col = 2; col < picture->Width() - 2; ++col)
            picture->At(col, row) = static_cast<u16>(~picture->At(col, row) & mask);
}

void ChatTextBox::Redraw() {
    dirty_ = true;
}

void ChatTextBox::Draw(const ClipRect& clip) {
    if (!visible) return;
    if (dirty_) Paint();
    ChatKitWindow::Draw(clip);
}

const Bitmap16* ChatTextBox::Picture() {
    if (dirty_) Paint();
    return Frame(0);
}

void ChatTextBox::Paint() {
    dirty_ = false;
    Bitmap16* picture = Frame(0);
    // The size can have changed since the last paint, and the fill below writes width times height
    // pixels, so the frame has to match first.
    if (picture == nullptr || picture->Width() != width || picture->Height() != height)
        picture = &MakeFrame(0);
    std::fill(picture->Pixels(), picture->Pixels() + static_cast<size_t>(width) * height, u16(0));
    if (width <= 0 || height <= 0) return;
    ChatFontScope font;
    const TextTarget target{picture->Pixels(), width, height};
    const ClipRect clip{2, 0, width - 2, height};
    // This is the bottom edge of the newest line, and the loop walks upwards from it. With height
    // 100, range 80 and position 44 it starts at 136: rows of 18 have their tops at 118 and 100,
    // both below the box, and the row at 82 is the first one drawn.
    int y = height + scrollRange - scrollPosition;
    for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
        y -= it->height;
        if (y < height) {
            const WChar* text = it->text.c_str();
            const bool span = it->spanFirst >= 0 && it->spanLast >= it->spanFirst;
            if (wrap && span)
                UnicodeDrawWrappedTextSelected(target, width - 4, text, 2, y, it->colour, clip,
                                               it->spanColour, it->spanFirst, it->spanLast);
            else if (wrap)
                UnicodeDrawWrappedText(target, width - 4, text, 2, y, it->colour, clip);
            else if (span)
                UnicodeDrawTextSelected(target, text, 2, y, it->colour, clip, it->spanColour,
                                        it->spanFirst, it->spanLast);
            else
                UnicodeDrawText(target, text, 2, y, it->colour, clip);
        }
        // The remaining lines are older and lie wholly above the box.
        if (y < 0) break;
    }
    // A caret of -1 means the box is not being edited. The caret is an underscore drawn over the
    // last line.
    if (caret != -1 && !lines_.empty()) {
        const ChatLine& last = lines_.back();
        const int top = height + scrollRange - scrollPosition - last.height;
        if (top < height) {
            int cx = 0, cy = 0;
            // The caret may lie beyond the end after SetText put in a shorter text.
            const int at = std::min(caret, static_cast<int>(last.text.size()));
            if (wrap)
                UnicodeLocateChar(at, last.text.c_str(), width - 4, cx, cy);
            else
                cx = UnicodeTextWidth(at, last.text.c_str());
            UnicodeDrawText(target, u"_", cx + 2, top + cy, ChatPixel(kCaretColour), clip);
        }
    }
    // Inverting comes last, because it flips the background and the finished text together.
    if (selectable) {
        int top = 0;
        if (const ChatLine* line = LineAtMouse(top))
            InvertRows(std::max(0, top), std::min(height, top + line->height));
    }
}

const ChatLine* ChatTextBox::LineAtMouse(int& top) {
    int mx = 0, my = 0;
    TheCursorManager().GetHotSpotPos(mx, my);
    ScreenToLocal(mx, my);
    if (!ContainsPoint(mx, my)) return nullptr;
    // The same walk as in Paint; the two have to stay in step, or the line highlighted and clicked
    // would not be the one seen under the pointer.
    int y = height + scrollRange - scrollPosition;
    for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
        y -= it->height;
        if (y < height && my >= y && my < y + it->height) {
            top = y;
            return &*it;
        }
        if (y < 0) break;
    }
    return nullptr;
}

void ChatTextBox::CaretToEnd() {
    caret = lines_.empty() ? 0 : static_cast<int>(lines_.back().text.size());
    Redraw();
}

void ChatTextBox::TextChanged() {
    // "hello$" is stored as "hello" and then handled as if Enter had been pressed. The texts are
    // cut to the limit before this test, so a "$" beyond it is gone and submits nothing.
    if (!lines_.empty() && !lines_.back().text.empty() && lines_.back().text.back() == u'$') {
        lines_.back().text.pop_back();
        RemeasureTail();
        // Enter can lead the owner to close this box, so nothing of it may be used after this
        // call.
        OnKey(13);
        return;
    }
    RemeasureTail();
    Redraw();
}

void ChatTextBox::SetText(const std::u16string& text) {
    // An edit box may still be empty; the colourless line added here only gives `lines_.back()`
    // something to refer to.
    if (lines_.empty()) AddLine(u"", 0, 0, -1, -1);
    lines_.back().text = ChatCutText(text);
    TextChanged();
}

void ChatTextBox::AppendText(const std::u16string& text) {
    if (lines_.empty()) AddLine(u"", 0, 0, -1, -1);
    lines_.back().text = ChatCutText(lines_.back().text + text);
    TextChanged();
}

std::u16string ChatTextBox::GetText() const {
    return lines_.empty() ? std::u16string() : lines_.back().text;
}

int ChatTextBox::LastLineHeight() const {
    return lines_.empty() ? 0 : lines_.back().height;
}

int ChatTextBox::TextWidth() const {
    ChatFontScope font;
    int w = 0, h = 0, base = 0;
    UnicodeMeasureText(GetText().c_str(), w, h, base);
    return w + 4;
}

// A list keeps the press to itself, so clicking in it does not start moving the window; the choice
// is made on release.
void ChatTextBox::OnLeftDown(int px, int py) {
    if (!selectable) ChatKitWindow::OnLeftDown(px, py);
}

void ChatTextBox::OnLeftUp(int px, int py) {
    if (!selectable) {
        ChatKitWindow::OnLeftUp(px, py);
        return;
    }
    ReleaseCapture();
    int top = 0;
    // Picks by where the pointer is now, not where the press began: releasing outside the lines
    // chooses nothing.
    const ChatLine* line = LineAtMouse(top);
    if (line == nullptr) return;
    // The owner may close the window, this box with it: nothing of it is touched after.
    const std::u16string text = line->text;
    if (ChatKitWindow* owner = Owner()) owner->OnLineClicked(text, this);
}

// The highlight is part of the painted picture, so a list has to be repainted whenever the pointer
// moves over it or leaves it.
void ChatTextBox::OnMouseOver(int px, int py) {
    ChatKitWindow::OnMouseOver(px, py);
    if (selectable) Redraw();
}

void ChatTextBox::OnMouseLeave() {
    ChatKitWindow::OnMouseLeave();
    if (selectable) Redraw();
}

void ChatTextBox::OnDrag(int px, int py) {
    if (selectable)
        Redraw();
    else
        ChatKitWindow::OnDrag(px, py);
}

// A caret of -1 also makes OnKey drop typed characters, since they have no place to go.
void ChatTextBox::OnFocusLost() {
    caret = -1;
    Redraw();
}

// Edits the last line only; the lines above it are history. Editing keys are dealt with in the
// switch, and whatever falls through is treated as a character to insert at the caret.
void ChatTextBox::OnKey(u32 key) {
    if (lines_.empty()) AddLine(u"", 0, 0, -1, -1);
    std::u16string& text = lines_.back().text;
    const int length = static_cast<int>(text.size());
    const int before = caret;
    switch (key) {
        case kKeyHome:
        case kKeyUp:
            caret = 0;
            if (caret != before) Redraw();
            return;
        case kKeyEnd:
        case kKeyDown:
            caret = length;
            if (caret != before) Redraw();
            return;
        case kKeyLeft:
            if (caret > 0) {
                --caret;
                Redraw();
            }
            return;
        case kKeyRight:
            if (caret < length) {
                ++caret;
                Redraw();
            }
            return;
        case kKeyDelete:
            if (caret >= 0 && caret < length) {
                text.erase(static_cast<size_t>(caret), 1);
                RemeasureTail();
                Redraw();
            }
            return;
        case 8:
            // The caret stands before the unit with its own index, so it steps back first and the
            // unit it then points at is erased.
            if (caret > 0 && caret <= length) {
                --caret;
                text.erase(static_cast<size_t>(caret), 1);
                RemeasureTail();
                Redraw();
            }
            return;
        case 9:
            return;
        case 13: {
            ChatKitWindow* owner = Owner();
            // A copy, because the owner may change the lines during the call, and a box limited to
            // one line drops this very line when the new one is added.
            const ChatLine last = lines_.back();
            // Without an owner the line is accepted, as the base notification accepts it.
            if (owner != nullptr && owner->OnTextEntered(last.text, this) == 0) return;
            caret = 0;
            // The colours are passed as 0 and set afterwards: the stored ones are already in the
            // screen's layout, and AddLine would convert them a second time. The span is carried
            // over as well, so a coloured prefix position stays the same on the next line.
            AddLine(u"", 0, 0, last.spanFirst, last.spanLast);
            // The new line keeps the previous last line's colours as they are on screen.
            lines_.back().colour = last.colour;
            lines_.back().spanColour = last.spanColour;
            Redraw();
            return;
        }
        case 27:
            TheGumpDesktop().ClearKeyboardFocus();
            return;
        default:
            break;
    }
    if (key > 0xFFFF || key < 32 || caret < 0) return;
    const WChar unit = static_cast<WChar>(key);
    {
        ChatFontScope font;
        // A character the chat font cannot show is refused; the space is let through even if the
        // font has no glyph for it.
        if (!UnicodeHasGlyph(unit) && unit != u' ') return;
    }
    if (length >= kChatMaxTextUnits) return;
    // If the caret is at 5 and the text was replaced by "ab", the character goes in at 2 and the
    // caret moves to 3.
    text.insert(static_cast<size_t>(std::min(caret, length)), 1, unit);
    caret = std::min(caret, length) + 1;
    RemeasureTail();
    Redraw();
}

// --- ChatScrollBar ---------------------------------------------------------------------------

ChatScrollBar::ChatScrollBar() {
    kindLabel = "chat scroll bar";
    width = height = pitch = 1;
    frames.resize(1);
}

void ChatScrollBar::Layout(int bx, int by, int h) {
    // The arrows are made once and reused by later layouts. Their indexes 0 and 1 are the
    // directions ScrollStep takes, up and down.
    if (up == nullptr) {
        up = AddIndexedButton(this, 2, 0, chat_art::kArrowUp, 0, true);
        down = AddIndexedButton(this, 2, 0, chat_art::kArrowDown, 1, true);
    }
    PlaceAt(bx, by);
    width = pitch = GumpArtWidth(chat_art::kTrack);
    height = std::max(h, 0);
    Bitmap16& track = MakeFrame(0);
    const int step = GumpArtHeight(chat_art::kTrack);
    if (step > 0 && width > 0)
        for (int at = 0; at < height; at += step)
            CopyGumpToBuf(SpanCopy, chat_art::kTrack, 0, at, track.Pixels(), track.Width(),
                          track.Height());
    down->PlaceAt(2, height - down->height);
    // The thumb gets its limits of travel when it is made, between the two arrows, so a new height
    // needs a new thumb. Its position is not carried over; the owner has to set it again through
    // SetThumb.
    if (thumb != nullptr) TheGumpDesktop().Close(thumb);
    thumb = Add<CThumbGump>(2, up->height, true, height - down->height, this, chat_art::kThumb);
}

void ChatScrollBar::SetThumb(int position, int range) {
    // A range of 0 means that the lines fill the box exactly; it is passed as 1 so the thumb is
    // not given an empty range.
    if (thumb != nullptr) thumb->SetPosition(position, range == 0 ? 1 : range);
}

void ChatScrollBar::OnSliderMoved(int position, int range, CGump*) {
    // The position is in the thumb's own range, not the box's, so both numbers are passed on for
    // the box to scale.
    if (ChatKitWindow* owner = Owner()) owner->OnScrollBarMoved(position, range, this);
}

void ChatScrollBar::OnIndexedButton(int index) {
    if (ChatKitWindow* owner = Owner()) owner->OnScrollStep(index, this);
}

// --- ChatFramedBox ---------------------------------------------------------------------------

void ChatFramedBox::MakeParts(bool wrap, bool selectable, int maxLines) {
    for (ChatBorder*& bar : bars_)
        bar = Add<ChatBorder>();
    box = Add<ChatTextBox>(wrap, selectable, maxLines, 0);
    scrollBar = Add<ChatScrollBar>();
}

void ChatFramedBox::LayoutParts() {
    const ChatKitMetrics m = ChatKitMetrics::Read();
    const int H = m.barHeight, V = m.barWidth, W = width, T = height;
    bars_[0]->Layout(false, chat_art::kBarHorizontal, 0, 0, W);
    bars_[1]->Layout(false, chat_art::kBarHorizontal, 0, T - H, W);
    // The side bars run between the top and bottom bars, which take up the corners.
    bars_[2]->Layout(true, chat_art::kBarVertical, 0, H, T - 2 * H);
    bars_[3]->Layout(true, chat_art::kBarVertical, W - V, H, T - 2 * H);
    // Laid out before the box, because placing the box sends notifications that set the thumb, and
    // this call replaces the thumb.
    scrollBar->Layout(V, H, T - 2 * H);
    // With W = 200, V = 8 and an arrow width of 16, the box starts at 26 and is 166 wide, ending
    // at 192, where the right bar begins.
    box->SetRect(V + m.arrowWidth + 2, H, W - 2 * V - m.arrowWidth - 2, T - 2 * H);
    // SetRect has just scrolled to the last line; position 0 puts the first line on the top edge,
    // even when the lines do not fill the box.
    box->ScrollTo(0);
}

void ChatFramedBox::Draw(const ClipRect& clip) {
    if (visible) DrawChildrenOnly(clip);
}

bool ChatFramedBox::ContainsPoint(int px, int py) {
    return ChildContains(px, py);
}

// Right releases over the bars, the box or the track also arrive here, handed up by
// ChatKitWindow::OnRightUp.
void ChatFramedBox::OnRightUp(int, int) {
    TheGumpDesktop().Close(this);
}

void ChatFramedBox::OnScrollRangeChanged(int position, int range, int) {
    // There is no scroll bar until MakeParts has added it, which it does after the box.
    if (scrollBar != nullptr) scrollBar->SetThumb(position, range);
}

void ChatFramedBox::OnScrollBarMoved(int position, int range, ChatScrollBar*) {
    box->ScrollToFraction(position, range);
}

void ChatFramedBox::OnScrollStep(int direction, ChatScrollBar*) {
    box->ScrollStep(direction);
}
