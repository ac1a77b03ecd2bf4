/*
 * Shows and edits a text, a choice or a number inside a window. Keys and clicks change the
 * content, the caret and the scroll position; Redraw then paints the whole field into frame 0, and
 * Report also tells the parent. caret counts characters of the shown string and scroll is the
 * first one visible on a single line, so code that alters the content has to adjust both before it
 * redraws. Presses also drive a small click state, 0 idle, 1 first press and 2 second press, which
 * OnHover times out.
 */
#include "client/gumps/framework/controls/input_control_gump.h"

#include <algorithm>
#include <cctype>

#include "client/data/pictures/gump_art.h"
#include "client/data/text/fonts.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/framework/drawing/gump_drawing.h"
#include "client/gumps/framework/gump_host_services.h"
#include "platform/clock.h"

namespace {
// The editing keys lie above 0xFF, so they can't collide with the characters that OnKey accepts.
constexpr u32 kKeyEnd = 0xE000 + 35;
constexpr u32 kKeyHome = 0xE000 + 36;
constexpr u32 kKeyLeft = 0xE000 + 37;
constexpr u32 kKeyRight = 0xE000 + 39;
constexpr u32 kKeyDelete = 0xE000 + 46;
constexpr int kCaretHue = 902;
}  // namespace

CInputControlGump::CInputControlGump(int fx, int fy, CGump*, int art, int altArt, int fieldKind,
                                     int max, int textFont, int textHue, bool isEditable,
                                     bool isLabel, int w) {
    Setup(fx, fy, fieldKind, max, textFont, textHue, isEditable, isLabel);
    alternateArt = altArt;
    artId = art;
    GetGumpArtSize(static_cast<u32>(art), width, height);
    height += 1;
    // A given w replaces the art's width and switches to a stretched bar; 0 keeps the art's own
    // width. Redraw comes last because it paints with the final size.
    if (w != 0) {
        width = w;
        barBackground = true;
    }
    pitch = width;
    Redraw();
}

CInputControlGump::CInputControlGump(int fx, int fy, CGump*, int w, int h, int fieldKind, int max,
                                     int textFont, int textHue, bool isEditable, bool isLabel,
                                     bool bar) {
    Setup(fx, fy, fieldKind, max, textFont, textHue, isEditable, isLabel);
    barBackground = bar;
    // Redraw asks for the bar first, so this flag only matters when `bar` is false, and then the
    // field has no background at all.
    noBackground = true;
    width = pitch = w;
    height = h;
    Redraw();
}

void CInputControlGump::Setup(int fx, int fy, int fieldKind, int max, int textFont, int textHue,
                              bool isEditable, bool isLabel) {
    kindLabel = "InputControl gump";
    PlaceAt(fx, fy);
    editable = isEditable;
    labelMode = isLabel;
    kind = fieldKind;
    maximum = max;
    // A number always shows at least one digit, so its caret starts behind that digit.
    caret = fieldKind == kNumber ? 1 : 0;
    font = static_cast<u16>(textFont);
    hue = static_cast<u16>(textHue);
    frames.resize(1);
}

// For text fields `maximum` is the number of characters that may be typed, a negative one allowing
// none; for number fields OnKey uses it as the largest value.
int CInputControlGump::TextLimit() const {
    return std::clamp(maximum, 0, kMaxText);
}

// Text set from code is cut at kMaxText and not at the typing limit. The parent is not told, since
// this calls Redraw and not Report.
void CInputControlGump::SetText(const std::string& value) {
    text = value.substr(0, static_cast<size_t>(kMaxText));
    caret = static_cast<int>(text.size());
    scroll = 0;
    ScrollToCaret();
    Redraw();
}

bool CInputControlGump::Focused() const {
    return TheGumpDesktop().keyboardFocus == this;
}

// A password gives one star per character, so caret and scroll positions mean the same in the
// shown string as in the text.
std::string CInputControlGump::Shown() const {
    if (kind == kNumber) return std::to_string(number);
    return password ? std::string(text.size(), '*') : text;
}

void CInputControlGump::DrawCaret(Bitmap16& frame, const ClipRect& rect, int cx, int baselineY) {
    GetFontTable().DrawText(cx, baselineY, font, kCaretHue, "_",
                            {frame.Pixels(), frame.Width(), frame.Height()}, rect);
}

// The first matching look decides the art: pressed, hover, empty, then selected. A look whose art
// number is 0 falls through to the next, except the selected one, which takes alternateArt as it
// is.
void CInputControlGump::Redraw() {
    int art = artId;
    if (pressedLook && pressedArt != 0)
        art = pressedArt;
    else if (hovered && hoverArt != 0)
        art = hoverArt;
    else if (text.empty() && emptyArt != 0)
        art = emptyArt;
    else if (selectedLook)
        art = alternateArt;
    CFontTable& fonts = GetFontTable();
    int lineW = 0, lineH = 0, baseline = 0;
    // A fixed sample is measured, so the baseline doesn't move with the letters that happen to be
    // in the field.
    fonts.MeasureText(font, "Aq", lineW, lineH, baseline);
    Bitmap16& frame = MakeFrame(0);
    if (barBackground)
        DrawGumpArtBar(art, frame);
    else if (!noBackground)
        CopyGumpToBuf(SpanCopyKeyed, static_cast<u32>(art), 0, 0, frame.Pixels(), width, height);
    const TextTarget target{frame.Pixels(), width, height};
    const ClipRect rect{leftMargin, topMargin, width - leftMargin, height - topMargin};
    const std::string shown = Shown();
    // The minimum keeps substr from throwing when scroll lies beyond a string that has become
    // shorter.
    const std::string fromScroll = shown.substr(std::min<size_t>(scroll, shown.size()));
    const int textY = topMargin + baseline;
    int tw = 0, th = 0, tb = 0;
    fonts.MeasureText(font, shown, tw, th, tb);
    const bool focused = Focused();
    if (focused && (kind == kNumber || !multiLine)) {
        fonts.DrawText(leftMargin, textY, font, hue, fromScroll.c_str(), target, rect);
        // The caret's x is the width of the characters between scroll and caret, because the drawn
        // string starts at scroll.
        const int cx = leftMargin + fonts.TextWidth(font, caret - scroll, fromScroll);
        DrawCaret(frame, rect, cx, textY + 2);
    } else if (focused) {
        // Wrapped text is placed by the top of its first line, not by a baseline.
        const int wrapWidth = width - 2 * leftMargin;
        fonts.DrawWrappedText(leftMargin, topMargin, font, hue, shown.c_str(), wrapWidth, target,
                              rect, 0, 0);
        int cx = 0, cy = 0;
        fonts.LocateChar(font, caret, shown.c_str(), wrapWidth, cx, cy);
        DrawCaret(frame, rect, leftMargin + cx, textY + cy + 2);
    } else if (password) {
        fonts.DrawText(leftMargin, textY, font, hue, shown.c_str(), target, rect);
    } else if (labelMode) {
        // The selected look may fill the inner width exactly, the other must stay below it. With
        // width 100, margin 4 and a text of 92, the selected label is centred and the other gets
        // an ellipsis.
        const bool fits = selectedLook ? tw <= width - 2 * leftMargin : tw + 2 * leftMargin < width;
        if (fits)
            fonts.DrawText((width - tw) / 2, textY, font, hue, shown.c_str(), target, rect);
        else
            fonts.DrawTextEllipsis(leftMargin, textY, font, hue, shown.c_str(), target, rect);
        // The extra picture is placed from the right edge, by an offset that depends on the
        // background art, and is painted after the text so that it covers it.
        if (!selectedLook && kind != kNumber) {
            if (art == 2445)
                CopyGumpToBuf(SpanCopyKeyed, 2437, width - 11 - leftMargin, topMargin + 2,
                              frame.Pixels(), width, height);
            else if (art == 2446)
                CopyGumpToBuf(SpanCopyKeyed, 2437, width - 15 - leftMargin, topMargin + 2,
                              frame.Pixels(), width, height);
            else
                CopyGumpToBuf(SpanCopyKeyed, 5009, width - leftMargin - 9, 1, frame.Pixels(), width,
                              height);
        }
    } else if (multiLine && kind != kNumber) {
        fonts.DrawWrappedText(leftMargin, topMargin, font, hue, shown.c_str(),
                              width - 2 * leftMargin, target, rect, 0, 0);
    } else {
        fonts.DrawText(leftMargin, textY, font, hue, fromScroll.c_str(), target, rect);
    }
}

bool CInputControlGump::ContainsPoint(int px, int py) {
    return px >= 0 && py >= 0 && px < width && py < height;
}

void CInputControlGump::Report() {
    Redraw();
    if (parent != nullptr) parent->OnControlChanged(this);
}

// Jumps back 8 characters at once, so that some text before the caret shows again: scroll 12 with
// caret 11 becomes 4.
void CInputControlGump::ScrollBack() {
    if (caret < scroll) scroll = std::max(scroll - 8, 0);
}

// Moves scroll on one character at a time until the text between it and the caret fits into width
// - 12. Scroll passes neither the caret nor the last character, and fixed fields don't scroll.
void CInputControlGump::ScrollToCaret() {
    if (fixed) return;
    const std::string shown = Shown();
    CFontTable& fonts = GetFontTable();
    while (scroll < static_cast<int>(shown.size()) - 1 && caret > scroll &&
           fonts.TextWidth(font, caret - scroll, std::string_view(shown).substr(scroll)) >
               width - 12)
        ++scroll;
}

// A caret at or beyond the end removes the last character and is set to the new end. False means
// only that the text was empty; with the caret at 0 nothing is removed, yet the result is true.
bool CInputControlGump::RemoveBeforeCaret() {
    if (text.empty()) return false;
    if (caret >= static_cast<int>(text.size())) {
        text.pop_back();
        caret = static_cast<int>(text.size());
    } else if (caret > 0) {
        text.erase(static_cast<size_t>(caret - 1), 1);
        --caret;
    }
    return true;
}

void CInputControlGump::OnKey(u32 key) {
    // A field with the selected look ignores all keys, Tab, Enter and Escape included.
    if (selectedLook) return;
    const int length = static_cast<int>(kind == kNumber ? Shown().size() : text.size());
    if (key == 8 || key == kKeyDelete) {
        if (kind == kNumber) {
            if (number == 0) return;
            // Dividing by 10 drops the last digit: 123 becomes 12 and the caret goes from 3 to 2.
            // It stops at 1 because a 0 is still one digit wide.
            number = static_cast<s32>(static_cast<u32>(number) / 10);
            if (caret > 1) --caret;
        } else {
            if (text.empty()) return;
            // Delete steps over the next character and then removes backwards: in "abc" with caret
            // 1 the caret goes to 2, "b" is removed and the caret is 1 again.
            if (key == kKeyDelete) {
                if (caret >= length) return;
                ++caret;
            }
            RemoveBeforeCaret();
        }
        ScrollBack();
        Report();
        return;
    }
    switch (key) {
        case 9:
            if (parent != nullptr) parent->OnFieldTab();
            return;
        case 13:
            if (parent != nullptr) parent->OnFieldEnter();
            return;
        case 27:
            if (parent != nullptr) parent->OnFieldEscape();
            return;
        case kKeyEnd:
            if (caret != length) {
                caret = length;
                ScrollToCaret();
                Redraw();
            }
            return;
        case kKeyHome:
            // Only text fields move the caret to the left. A number is edited at its last digit,
            // whatever the caret says.
            if (kind == kText && caret > 0) {
                caret = scroll = 0;
                Redraw();
            }
            return;
        case kKeyLeft:
            if (kind == kText && caret > 0) {
                --caret;
                ScrollBack();
                Redraw();
            }
            return;
        case kKeyRight:
            if (caret < length) {
                ++caret;
                ScrollToCaret();
                Redraw();
            }
            return;
        default:
            break;
    }
    if (key > 0xFF) return;
    const unsigned char c = static_cast<unsigned char>(key);
    if (kind == kNumber) {
        if (c < '0' || c > '9') return;
        // The wider type lets the product be compared before it is stored, so it can't overflow.
        // With maximum 250, typing 1 after 25 gives 251 and is refused.
        const long long next = static_cast<long long>(number) * 10 + (c - '0');
        if (next > maximum) return;
        number = static_cast<s32>(next);
        ++caret;
        Report();
        return;
    }
    CFontTable& fonts = GetFontTable();
    if (!fonts.HasGlyph(font, c)) return;
    if (alphanumericOnly && !std::isalnum(c)) return;
    if (static_cast<int>(text.size()) >= TextLimit()) return;
    caret = std::clamp(caret, 0, static_cast<int>(text.size()));
    text.insert(text.begin() + caret, static_cast<char>(c));
    ++caret;
    ScrollToCaret();
    // The character is already inserted and is now measured together with a caret mark; if it
    // doesn't fit it is taken out again. Report waits until after this test, so neither the parent
    // nor the frame sees a refused character.
    const std::string probe = Shown() + "_";
    bool overflow = false;
    if (fixed && !multiLine) {
        int w = 0, h = 0, b = 0;
        fonts.MeasureText(font, probe, w, h, b);
        // With width 100 a line of 93 is kept and one of 94 refused. A single-line field that
        // isn't fixed skips this test and scrolls instead.
        overflow = w >= width - 6;
    } else if (multiLine) {
        int widest = 0, h = 0, b = 0;
        fonts.MeasureWrappedText(font, probe.c_str(), width - 6, widest, h, b, 0);
        overflow = h >= height;
    }
    if (overflow) {
        RemoveBeforeCaret();
        ScrollBack();
        return;
    }
    Report();
}

void CInputControlGump::OnLeftDown(int px, int py) {
    if (parent != nullptr) {
        parent->BringToFront(false);
        parent->OnFieldClicked(this);
    }
    if (editable && !selectedLook) {
        CGumpDesktop& desktop = TheGumpDesktop();
        // Focus is settled before the Redraw below, which draws a caret only for the field that
        // holds it.
        desktop.ClearKeyboardFocus();
        desktop.SetKeyboardFocus(this);
        const std::string shown = Shown();
        if (kind == kNumber) {
            caret = static_cast<int>(shown.size());
        } else if (multiLine) {
            caret = GetFontTable().CharsInBox(font, shown.c_str(), width - 6, px - 1, py);
        } else {
            const std::string_view rest =
                std::string_view(shown).substr(std::min<size_t>(scroll, shown.size()));
            // The count covers only the visible part, so scroll is added to get a position in the
            // whole string.
            caret = scroll + GetFontTable().CharsInWidth(font, rest, px - 1);
        }
        Redraw();
    }
    if (kind == kChoice && !selectedLook && parent != nullptr) parent->OnChoiceFieldClicked(this);
    pressed = true;
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        firstClickTime = platform::NowMs();
    }
    grabX = px;
    grabY = py;
}

// A first press that is not followed by a second in time returns to idle. If the button is still
// held, its coming release is marked so that OnLeftUp only clears the state.
void CInputControlGump::OnHover() {
    if (clickState == 1 &&
        platform::NowMs() - firstClickTime > GetGumpHostServices().DoubleClickTimeMs()) {
        clickState = 0;
        if (pressed) releasePending = true;
    }
}

void CInputControlGump::OnLeftUp(int, int) {
    pressed = false;
    if (releasePending) {
        releasePending = false;
        // The release of a long hold ends here without a report. A quick single click changes
        // nothing and leaves state 1 waiting for the second press.
        clickState = 0;
    } else if (clickState == 2) {
        clickState = 0;
        if (pickPlayer) GetGumpHostServices().BeginPickPlayer(this);
        if (parent != nullptr) parent->OnFieldReleased(this);
    }
    ReleaseCapture();
}

void CInputControlGump::OnMouseOver(int, int) {
    GetGumpHostServices().SetCursorMode(0);
    if (!hovered) {
        hovered = true;
        // Painting rebuilds the whole frame, so it is done only when the pointer enters and there
        // is a hover picture to show.
        if (hoverArt != 0) Redraw();
    }
}

void CInputControlGump::OnMouseLeave() {
    if (hovered) {
        hovered = false;
        if (hoverArt != 0) Redraw();
    }
}

void CInputControlGump::OnRightUp(int px, int py) {
    ReleaseCapture();
    if (parent != nullptr) parent->OnRightUp(px, py);
}

// Redraw checks the desktop's focus itself, so the focus must already have been taken away when
// this runs, or the caret is painted again. The parent is told last and finds the field in its
// finished look.
void CInputControlGump::EndEditing() {
    if (artId == kFocusedArt) artId = kUnfocusedArt;
    // The caret goes with the focus.
    Redraw();
    if (parent != nullptr) parent->OnFieldEndEditing(this);
}
