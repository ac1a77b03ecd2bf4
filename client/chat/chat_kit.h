#pragma once
// The chat window kit: the parts every window of the chat, the profile and the text pop-up is
// built from. `ChatKitWindow` is the base of each part and window; it adds eight notifications
// a part sends to the window that owns it (its parent). `ChatBorder` is a bar of tiled art,
// `ChatTextBox` a box of coloured Unicode lines (a list to pick from, or an edit line whose
// last line is typed into, the lines above it its history), `ChatScrollBar` a track with two
// repeating arrows and a thumb.
//
// A kit window has no picture of its own behind its parts and is drawn opaque (the text
// boxes have black backgrounds). Presses, releases and drags on a part that does nothing with
// them (a bar, a track, a box that is not a list) go on to the owner, so they move the window.
//
// Pixel values given to the kit are in the 5-5-5 layout and are turned into 5-6-5 when the
// screen uses it (ChatPixel).
#include <list>
#include <string>

#include "client/gumps/framework/desktop/gump.h"
#include "core/wide_text.h"
#include "platform/types.h"

class ChatTextBox;
class ChatScrollBar;
class ChatDialog;

// Gump art of the kit and of the windows built from it.
namespace chat_art {
inline constexpr int kIconNormal = 2642;
inline constexpr int kIconFlashing = 2643;
inline constexpr int kBarHorizontal = 2700;
inline constexpr int kBarVertical = 2701;
inline constexpr int kResizeHandle = 2703;
inline constexpr int kArrowUp = 2704;
inline constexpr int kArrowDown = 2706;
inline constexpr int kClose = 2708;
inline constexpr int kMinimise = 2710;
inline constexpr int kTrack = 2712;
inline constexpr int kThumb = 2713;
inline constexpr int kOk = 2714;
}  // namespace chat_art

// The longest text a line holds, in units (a longer one is cut to it).
inline constexpr int kChatMaxTextUnits = 1023;
// Every Unicode text row is 18 pixels high; a line takes at least one row.
inline constexpr int kChatRowHeight = 18;

// A 5-5-5 pixel value in the screen's layout.
u16 ChatPixel(u32 value555);
// The text cut to kChatMaxTextUnits units.
std::u16string ChatCutText(std::u16string text);

class ChatKitWindow : public CGump {
public:
    static constexpr GumpKind kKind = GumpKind::kChatWindow;
    GumpKind Kind() const override { return kKind; }

    ChatKitWindow() { kindLabel = "chat kit window"; }

    // Forwarded to the owner in its own coordinates; nothing without an owner.
    void OnLeftDown(int x, int y) override;
    void OnLeftUp(int x, int y) override;
    void OnRightUp(int x, int y) override;
    void OnDrag(int x, int y) override;
    bool IsTransparent() override { return false; }
    bool ClosesOnEscape() override { return true; }
    // The keyboard focus left: the kit's own notification.
    void EndEditing() override { OnFocusLost(); }

    // --- Notifications from a part to its owner ----------------------------------------------
    // A line of a list was clicked; the base tells its own owner, naming itself.
    virtual void OnLineClicked(const std::u16string& text, ChatKitWindow* sender);
    virtual void OnScrollRangeChanged(int, int, int) {}
    // Enter in an edit box: non-zero keeps the line as history and starts a new one; 0 means
    // the owner is gone or took the box away (the box touches nothing more).
    virtual int OnTextEntered(const std::u16string&, ChatTextBox*) { return 1; }
    virtual void OnScrollBarMoved(int, int, ChatScrollBar*) {}
    virtual void OnScrollStep(int, ChatScrollBar*) {}
    virtual void OnDialogCancelled(ChatDialog*) {}
    virtual void OnDialogDone(ChatDialog*, const std::u16string&, const std::u16string*) {}
    virtual void OnFocusLost() {}

protected:
    // The parent as a kit window, or null.
    ChatKitWindow* Owner() const;
    // The children, last to first (windows drawn only through their parts).
    void DrawChildrenOnly(const ClipRect& clip) { DrawChildren(clip); }
    // A visible child contains the local point (windows hit only through their parts).
    bool ChildContains(int x, int y);
    // A left press on a window that moves: it comes to the front and a drag moves it by the
    // distance from the press point, kept on the screen.
    void BeginPress(int x, int y);
    void DragWhilePressed(int x, int y);

public:
    bool pressing = false;

private:
    int pressX_ = 0, pressY_ = 0;
};

class CButtonGump;
class CThumbGump;

// An indexed button of a kit window: art `normal` (pressed `normal` + 1) at (x, y), a push or
// repeating button that stores its index into the window's result value and calls the
// window's OnIndexedButton with it.
CButtonGump* AddIndexedButton(CGump* window, int x, int y, int normal, int index, bool repeat);
// The callback of every indexed button: the window's OnIndexedButton with its result value.
void IndexedButtonCallback(CGump* window);

// A bar of tiled art: one frame, the bar.
class ChatBorder : public ChatKitWindow {
public:
    ChatBorder();
    // At (x, y): the art's size with `length` for its width (horizontal) or height (vertical);
    // the art repeats from the start, the last copy cut at the end. A missing art makes a bar
    // 0 pixels thick.
    void Layout(bool vertical, int art, int x, int y, int length);
};

// One line of a text box; the span (usually the speaker's name) is drawn in its own colour.
struct ChatLine {
    std::u16string text;
    u16 colour = 0;
    u16 spanColour = 0;
    int spanFirst = -1;
    int spanLast = -1;
    int height = kChatRowHeight;
};

class ChatTextBox : public ChatKitWindow {
public:
    ChatTextBox(bool wrap, bool selectable, int maxLines, int kind);

    void SetRect(int x, int y, int w, int h);
    // Colours in the 5-5-5 layout.
    void AddLine(const std::u16string& text, u32 colour, u32 spanColour, int spanFirst,
                 int spanLast);
    // Recolours the first line of exactly this text, else adds it.
    void SetOrAddLine(const std::u16string& text, u32 colour, u32 spanColour, int spanFirst,
                      int spanLast);
    // Removes the first line of exactly this text; nothing when there is none.
    void RemoveLine(const std::u16string& text);
    void Clear();
    // Without a bound: the owner hears and the box redraws.
    void ScrollTo(int position);
    // position x scroll range / range while the range is positive (the thumb); the owner is
    // not told.
    void ScrollToFraction(int position, int range);
    // 18 pixels up (0) or down (any other), kept in 0 .. scroll range (a negative range wins).
    void ScrollStep(int direction);
    void Relayout();
    void RemeasureTail();
    // The picture is painted anew before it is next drawn (lines, caret, the highlight under
    // the pointer): a burst of changes paints once.
    void Redraw();
    // The picture as it is drawn now.
    const Bitmap16* Picture();
    void Draw(const ClipRect& clip) override;
    // The line under the mouse pointer and its top in box coordinates, or null.
    const ChatLine* LineAtMouse(int& top);
    void CaretToEnd();
    // Replace / extend the last line; a text ending in "$" submits the line at once (without
    // the "$").
    void SetText(const std::u16string& text);
    void AppendText(const std::u16string& text);
    std::u16string GetText() const;
    int LastLineHeight() const;
    // The last line measured as one line, plus 4.
    int TextWidth() const;

    void OnLeftDown(int x, int y) override;
    void OnLeftUp(int x, int y) override;
    void OnMouseOver(int x, int y) override;
    void OnMouseLeave() override;
    void OnDrag(int x, int y) override;
    void OnKey(u32 key) override;
    void OnFocusLost() override;

    int LineCount() const { return lineCount; }
    const std::list<ChatLine>& Lines() const { return lines_; }

    int kind = 0;
    bool wrap = false;
    bool selectable = false;
    int maxLines = 1;
    int lineCount = 0;
    int scrollRange = 0;
    int scrollPosition = 0;
    int caret = -1;

private:
    int Measure(const std::u16string& text) const;
    void Notify();
    void InvertRows(int top, int bottom);
    // The last line's text changed: the "$" rule, then remeasure and redraw.
    void TextChanged();
    void Paint();
    std::list<ChatLine> lines_;
    bool dirty_ = true;
};

class ChatScrollBar : public ChatKitWindow {
public:
    ChatScrollBar();
    void Layout(int x, int y, int h);
    void SetThumb(int position, int range);
    void OnSliderMoved(int position, int range, CGump* thumb) override;
    void OnIndexedButton(int index) override;

    CButtonGump* up = nullptr;
    CButtonGump* down = nullptr;
    CThumbGump* thumb = nullptr;
};

// The thickness of the frame bars and the size of the arrow art, read once per layout.
struct ChatKitMetrics {
    int barHeight = 0;   // H: height of the horizontal bar art
    int barWidth = 0;    // V: width of the vertical bar art
    int arrowWidth = 0;  // Aw
    int arrowHeight = 0; // Ah
    static ChatKitMetrics Read();
};

// A framed, scrollable box of lines: four frame bars, a scroll bar at the left and the box
// beside it; drawn and hit only through its parts, closed by a right click. The text pop-up
// and the chat's menus are such windows.
class ChatFramedBox : public ChatKitWindow {
public:
    void Draw(const ClipRect& clip) override;
    bool ContainsPoint(int x, int y) override;
    void OnRightUp(int x, int y) override;
    void OnScrollRangeChanged(int position, int range, int kind) override;
    void OnScrollBarMoved(int position, int range, ChatScrollBar* bar) override;
    void OnScrollStep(int direction, ChatScrollBar* bar) override;

    ChatTextBox* box = nullptr;
    ChatScrollBar* scrollBar = nullptr;

protected:
    // Makes the bars, the box and the scroll bar (the window's width and height set).
    void MakeParts(bool wrap, bool selectable, int maxLines);
    // Places them for the window's size; the box shows its first line.
    void LayoutParts();

private:
    ChatBorder* bars_[4] = {};
};
