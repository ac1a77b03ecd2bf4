// The chat on the real game under a virtual X server, played against the scripted chat
// service spliced into the game's link (the test program zqdemo_chat: the game's own entry
// with the splice; the game itself has no chat service). A new character opens its paperdoll
// and presses the chat button the service enabled, gives a name in the name dialog, sees the
// chat window with "Town Square" and the members, says a line and sees it, gets a scripted
// chatter's whisper, and closes the window; the service hears the close and the chatters see
// the player go. Every wait is on the window trace, the service's own trace or the window's
// pixels, and bounded; a failure names the step.
#include "golden_frame.h"
#include "screen/demo_drive.h"
#include "tests/test_paths.h"

namespace {

using namespace screen;

// The paperdoll's chat button (70 x 22 at (185, 179)).
constexpr Point kDollChat{185 + 35, 179 + 11};

// The chat window fills the screen: its close button in the top-right corner (14 x 14 inside
// a 5-pixel frame), the message box in the top-left pane above the input line, which starts
// at y 365. The pointer rests on the input line while frames are compared: the caret and the
// pointer stay out of the compared part.
constexpr Point kChatClose{640 - 5 - 7, 5 + 7};
constexpr Point kChatMessages{200, 200};
constexpr Point kChatInputLine{300, 440};
constexpr int kChatInputTop = 365;

// The chat dialog's parts, from its bottom-right corner: OK (34 x 18 inside the frame) and the
// name field's row (18 high, above a frame bar, over the OK row).
Point DialogOk(const Rect& d) {
    return {d.right - 5 - 17, d.bottom - 5 - 9};
}
Point DialogField(const Rect& d) {
    return {(d.left + d.right) / 2, d.bottom - 5 - 18 - 5 - 9};
}

// How many of the message box's two bottom rows (18 high, filled from the bottom) show text:
// pixels that are not the box's black.
int LinesShown(const Frame& f) {
    if (f.size() != size_t(kWidth) * kHeight) return 0;
    int shown = 0;
    for (const int top : {kChatInputTop - 5 - 36, kChatInputTop - 5 - 18}) {
        size_t ink = 0;
        for (int y = top; y < top + 18; ++y)
            for (int x = 21; x < 430; ++x)
                ink += f[size_t(y) * kWidth + x] != 0;
        shown += ink >= 20;
    }
    return shown;
}

class ChatScreen : public DemoDriveFixture {
protected:
    void SetUp() override {
        DemoDriveFixture::SetUp();
        program_ = TestChatGameExe();
        serviceTracePath_ = dir_.Path() + "/chat_service.txt";
    }

    // What the spliced service heard and did, one line each.
    WindowTrace Service() const { return WindowTrace(serviceTracePath_); }
    bool ServiceSays(const std::string& line, int ms = 10000) {
        const WindowTrace service = Service();
        return Poll(ms, [&] { return service.Count(line) > 0; });
    }

    std::string serviceTracePath_;
};

TEST_F(ChatScreen, APlayerChatsWithAScriptedServiceSplicedIntoTheGamesLink) {
    ASSERT_NO_FATAL_FAILURE(StartNewCharacter());
    const WindowTrace windows = Windows();
    ASSERT_TRUE(ServiceSays("chat on", 20000)) << "step: the service turns the chat on\n"
                                               << Service().Text() << game_->Stderr();

    // The player's own paperdoll, whose chat button the service enabled: it asks the service
    // for the chat, which asks for a name.
    ASSERT_NO_FATAL_FAILURE(
        PressOnOwnPaperdoll(kDollChat, "chat dialog", "the paperdoll's chat button"));
    EXPECT_EQ(Service().Count("heard open"), 1u) << "the button asked once, without a name\n"
                                                 << Service().Text();

    // The name dialog: the field, a name, OK. The service opens the chat window; two scripted
    // chatters join the square after the player.
    const Rect dialog = WindowTrace::RectOf(windows.Last("open chat dialog"));
    hand_->Click(DialogField(dialog));
    hand_->Type("Alpha");
    hand_->Click(DialogOk(dialog));
    ASSERT_TRUE(WaitMore("close chat dialog", 0)) << "step: OK in the name dialog\n"
                                                  << windows.Text();
    ASSERT_TRUE(ServiceSays("heard open Alpha")) << "step: the name reaches the service\n"
                                                 << Service().Text();
    ASSERT_TRUE(WaitMore("open chat gump", 0)) << "step: the chat window\n" << windows.Text();
    EXPECT_EQ(windows.Last("open chat gump"), "open chat gump at=0,0 size=640,480");
    ASSERT_TRUE(ServiceSays("joined Gamma")) << Service().Text();

    // A line said in the chat: the service hears it, the window shows it, and Beta whispers
    // back.
    hand_->Click(kChatMessages);
    hand_->Type("hello all");
    hand_->Tap(XK_Return);
    ASSERT_TRUE(ServiceSays("heard ahello all")) << "step: the line reaches the service\n"
                                                 << Service().Text();
    ASSERT_TRUE(ServiceSays("whispered Beta")) << Service().Text();
    hand_->MoveTo(kChatInputLine);
    ASSERT_TRUE(Poll(10000, [&] { return LinesShown(hand_->Shot()) == 2; }))
        << "step: the line and the whisper in the message box; "
        << SaveFrame(hand_->Shot(), "chat_lines");

    // The window as the player sees it now: "Town Square" over the player's line and Beta's
    // whisper, the three members beside them.
    hand_->Settle();
    const Frame chat = hand_->Shot();
    SaveFrame(chat, "chat_window");
    const std::vector<u16> shown = Pixels555(chat, {0, 0, kWidth, kChatInputTop});
    EXPECT_TRUE(MatchesGolden("screen_chat_window", shown.data(), kWidth, kChatInputTop));

    // The close button: the service hears the close, and the chatters see the player go.
    hand_->Click(kChatClose);
    ASSERT_TRUE(WaitMore("close chat gump", 0)) << "step: the chat window's close button\n"
                                                << windows.Text();
    ASSERT_TRUE(ServiceSays("heard X")) << "step: the close reaches the service\n"
                                        << Service().Text();
    EXPECT_EQ(Service().Count("Beta saw Alpha go"), 1u) << Service().Text();
    EXPECT_EQ(Service().Count("Gamma saw Alpha go"), 1u) << Service().Text();
    // Nothing of the chat went to the game's server, which still serves the player.
    EXPECT_EQ(windows.Count("send B3"), 0u);
    EXPECT_EQ(windows.Count("send B5"), 0u);

    ASSERT_NO_FATAL_FAILURE(Stop());
}

}  // namespace
