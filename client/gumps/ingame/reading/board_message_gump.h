#pragma once
// One message of a bulletin board, opened when its body arrives (0x71 type 2) after the player
// double-clicked its line: a scroll with the author, time and subject at the top and the body
// below, scrolled by line with the arrows and the thumb, made taller or shorter with the
// resize handle (its width stays; its height stays between 260 and 480 - y - 20, and 260 wins
// where those cross). Replying and deleting are not offered: their buttons only say so. The
// Delete button is there only for the player's own message while it has no replies, and goes
// when a reply comes while the window is open.
//
// The window keeps at most 80 body lines; author, subject and time keep 29, 79 and 39
// characters. Frame 1 holds the scroll with its header, frame 0 (drawn) is frame 1 with the
// body lines on it.
//
// Writing a message is not offered: the board's post area tells the player so (board_gump.h),
// and nothing in the game opens a message window to write in.
#include <string>
#include <vector>

#include "client/gumps/framework/desktop/movable_gump.h"

class CButtonGump;
class CThumbGump;

class CBBMsgGump : public CMovableGump {
public:
    static constexpr GumpKind kKind = GumpKind::kBBMsg;
    GumpKind Kind() const override { return kKind; }

    static constexpr int kArt = 2080;
    static constexpr int kResizeArt = 2094, kResizeHoverArt = 2095;
    static constexpr int kUpArt = 2084, kDownArt = 2085, kThumbArt = 2088;
    static constexpr int kRuleArt = 2091, kDividerArt = 2101;
    static constexpr int kReplyArt = 2180, kDeleteArt = 2181;
    static constexpr int kStartHeight = 300, kMinHeight = 260;
    static constexpr int kTextLeft = 30, kTextTop = 120, kTextRight = 245;
    static constexpr size_t kMaxLines = 80;
    static constexpr size_t kAuthorChars = 29, kSubjectChars = 79, kTimeChars = 39;
    // The texts in the demo's list face: its font 9 is a display face whose 26-pixel rows ran
    // the header's values into one another and cut a body line after some twenty characters.
    static constexpr int kLabelFont = 6, kTextFont = 1;
    static constexpr int kLabelHue = 0, kTextHue = 902;
    static constexpr const char* kReplyingDisabled =
        "Replying to messages is disabled for the demo - try it in Varnok Online!";
    static constexpr const char* kDeletingDisabled =
        "Deleting messages is disabled for the demo - try it in Varnok Online!";

    // The message `message` (serial), a reply to `parent` (0 for a thread), at (0, 0).
    CBBMsgGump(u32 message, u32 parent, const std::string& author, const std::string& subject,
               const std::string& time);
    ~CBBMsgGump() override;

    // Appends a body line; false (nothing kept) once the window holds 80.
    bool AddTextLine(const std::string& text);
    // Frame 0 := frame 1 with the body lines from the first visible one.
    void Redraw();
    void ScrollUp();
    void ScrollDown();
    // A reply to this message arrived: the Delete button goes.
    void DropDeleteButton();

    static void OpenResize(CGump* window);
    static void ReplyDisabled(CGump* window);
    static void DeleteDisabled(CGump* window);

    u32 ParentSerial() const { return parent_; }
    const std::string& Author() const { return author_; }
    const std::string& Subject() const { return subject_; }
    const std::string& Time() const { return time_; }
    const std::vector<std::string>& BodyLines() const { return lines_; }
    int FirstVisibleLine() const { return first_; }
    int TextBottom() const { return textBottom_; }
    int LineHeight() const { return lineHeight_; }
    // The body lines drawn now.
    int VisibleLineCount() const;
    CThumbGump* Thumb() const { return thumb_; }
    CButtonGump* ReplyButton() const { return reply_; }
    CButtonGump* DeleteButton() const { return delete_; }
    CButtonGump* ResizeButton() const { return resize_; }
    // The greatest height the resize band offers at the window's place.
    int MaxHeight() const;

    void Draw(const ClipRect& clip) override;
    bool ContainsPoint(int x, int y) override;
    bool IsTransparent() override { return true; }
    bool ClosesOnEscape() override { return true; }
    void OnRightUp(int x, int y) override;
    void OnMouseOver(int x, int y) override;
    void OnHover() override {}
    void OnSliderMoved(int position, int range, CGump* thumb) override;
    void OnResized(int width, int height, int value) override;

private:
    // Frames of the current height; the scroll and its header into frame 1.
    void DrawBackground();
    void SyncThumb();

    u32 parent_ = 0;
    std::string author_, subject_, time_;
    std::vector<std::string> lines_;
    int first_ = 0;
    int textBottom_ = 0;
    int lineHeight_ = 0;
    CThumbGump* thumb_ = nullptr;
    CButtonGump* reply_ = nullptr;
    CButtonGump* delete_ = nullptr;
    CButtonGump* resize_ = nullptr;
};

// Every open message window of a message.
std::vector<CBBMsgGump*> BoardMessageWindowsOf(u32 message);
