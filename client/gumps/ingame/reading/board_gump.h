#pragma once
// A bulletin board of the world and its list of messages. The server opens the board (0x71
// type 0) and sends its messages as contents; the client asks for each message's summary and
// the window lists the summaries as lines: threads in the order they came, each reply under
// its thread and 20 pixels to the right. A thread with replies shows a marker in front of its
// line (collapsed or expanded); a click on the marker shows or hides the replies, a double
// click on a line asks the server for the message, which opens in a message window
// (board_message_gump.h). Posting is not offered: the post area only says so.
//
// Layout rules: the list area is (109, 159)-(354, 324) of the window and every line is 18
// pixels high. A line is shown when it is a thread or a reply of an expanded thread; shown
// lines stand one under the other from the top line on (lines that are not shown take no
// room), and a line is drawn only while it lies wholly inside the list area. A reply whose
// thread has no line yet is listed as a thread of its own.
//
// One message request is outstanding at a time: a double click while the server has not
// answered the last one sends nothing. The request clears when any message body arrives and
// when a board window closes, so an unanswered request never blocks reading for good.
#include <string>
#include <vector>

#include "client/gumps/framework/desktop/click_state.h"
#include "client/gumps/framework/desktop/movable_gump.h"

class CBBLineGump;
class CThumbGump;

// The request the board lines share: whether a message body is awaited, and the message the
// requested one replies to (0 for a thread), which its message window keeps.
struct BoardMessageRequest {
    bool pending = false;
    u32 parentSerial = 0;
};
BoardMessageRequest& TheBoardMessageRequest();

class CBBGump : public CMovableGump {
public:
    static constexpr GumpKind kKind = GumpKind::kBB;
    GumpKind Kind() const override { return kKind; }

    static constexpr int kArt = 2170;
    static constexpr int kThumbArt = 2088;
    static constexpr int kLineHeight = 18;
    static constexpr int kListLeft = 109, kListTop = 159, kListRight = 354, kListBottom = 324;
    static constexpr int kReplyIndent = 20;
    static constexpr int kNameFont = 2;
    static constexpr int kTextHue = 902;
    static constexpr const char* kPostingDisabled =
        "Posting your own message is disabled for the demo - try it in Varnok Online!";

    // The window of board `board` (serial) named `name`, centred on the screen.
    CBBGump(u32 board, const std::string& name);
    ~CBBGump() override;

    // One more message: a reply when `parent` names a message listed here, else a thread.
    // A message listed already keeps its line (answers it).
    CBBLineGump* AddLine(u32 message, u32 parent, const std::string& author,
                         const std::string& subject, const std::string& time);
    // The message of the line left the client world: its line goes.
    void RemoveLine(CBBLineGump* line);
    // Lines whose message no longer lies on the board go (the board's contents changed).
    void DropLinesOfGoneMessages();
    void ScrollUp();
    void ScrollDown();
    static void PostDisabled(CGump* board);

    // The line of a message, or null.
    CBBLineGump* LineOf(u32 message) const;
    // Every line in list order (threads in arrival order, each followed by its replies).
    const std::vector<CBBLineGump*>& Lines() const { return lines_; }
    CBBLineGump* TopLine() const { return top_; }
    int LineCount() const { return static_cast<int>(lines_.size()); }
    CThumbGump* Thumb() const { return thumb_; }
    const std::string& Name() const { return name_; }

    // Places every line from the top line on and sets which are drawn.
    void LayOut();
    // The shown lines in list order, and the index of a line among them (-1 when not shown).
    std::vector<CBBLineGump*> ShownLines() const;
    int ShownIndex(const CBBLineGump* line) const;

    void Draw(const ClipRect& clip) override;
    bool ContainsPoint(int x, int y) override;
    bool IsTransparent() override { return true; }
    bool ClosesOnEscape() override { return true; }
    void OnRightUp(int x, int y) override;
    void OnMouseOver(int x, int y) override;
    void OnHover() override {}
    void OnSliderMoved(int position, int range, CGump* thumb) override;

private:
    friend class CBBLineGump;
    // The replies that directly follow the line in list order (up to the next thread).
    int RepliesAfter(size_t index) const;
    size_t IndexOf(const CBBLineGump* line) const;
    // The thumb at the top line's index among the shown lines, of `range`.
    void SyncThumb(int range);

    std::string name_;
    std::vector<CBBLineGump*> lines_;
    CBBLineGump* top_ = nullptr;
    CThumbGump* thumb_ = nullptr;
    bool closing_ = false;
};

class CBBLineGump : public CGump {
public:
    static constexpr GumpKind kKind = GumpKind::kBBLine;
    GumpKind Kind() const override { return kKind; }

    static constexpr int kIconArt = 5411;
    static constexpr int kMarkerArt = 5401;  // its size is the marker's
    static constexpr int kCollapsedArt = 55;
    static constexpr int kExpandedArt = 56;
    // The demo's list face: its font 9 is a display face taller than a line, in which a line
    // showed little more than its author.
    static constexpr int kTextFont = 1;
    static constexpr int kMarkerWidth = 22;  // a release left of it toggles at once
    enum Expand : int { kNoReplies = -1, kCollapsed = 0, kExpanded = 1 };

    CBBLineGump(int x, int y, int width, u32 message, u32 parent, const std::string& author,
                const std::string& subject, const std::string& time);

    // Shows or hides the thread's replies when (x, y) lies on the marker.
    void ToggleReplies(int x, int y);
    // Asks the server for the message unless a request is outstanding.
    void OpenMessage();
    void DrawMarker();
    // A thread, or a reply of an expanded thread.
    bool IsShown() const;
    CBBLineGump* NextShownLine() const;
    CBBLineGump* PrevShownLine() const;

    u32 Parent() const { return parent_; }
    int ExpandState() const { return expand_; }
    CBBGump* Board() const;

    void Draw(const ClipRect& clip) override;
    bool ContainsPoint(int x, int y) override;
    bool IsTransparent() override { return true; }
    bool ClosesOnEscape() override { return true; }
    void OnLeftDown(int x, int y) override;
    void OnLeftUp(int x, int y) override;
    void OnRightUp(int x, int y) override;
    void OnMouseOver(int x, int y) override;
    void OnDrag(int x, int y) override;
    void OnHover() override;

private:
    friend class CBBGump;
    u32 parent_ = 0;
    int expand_ = kNoReplies;
    bool pressed_ = false;
    bool dragging_ = false;
    ClickState click_;
    int pressX_ = 0, pressY_ = 0;
};

// The open window of a board, or null.
CBBGump* FindBoardGump(u32 board);
// The line of a message in any open board window, or null.
CBBLineGump* FindBoardLine(u32 message);
