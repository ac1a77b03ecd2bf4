// The running client against the real server: the whole client (ClientMain, headless) started
// twice over the same install. Each time the main menu's chest opening logs in by itself, the
// player picks a character of the list and presses Play. The first time the player picks a
// speech and an emote colour in the options window and presses Okay; the second time the
// character speaks and emotes in those colours from the start. The player's hand is the
// window's input: clicks, typed characters and the window's command.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "client/app/main/client_main.h"
#include "client/app/shell/client_app.h"
#include "client/app/shell/main_window.h"
#include "client/gumps/framework/controls/button_gump.h"
#include "client/gumps/framework/controls/input_control_gump.h"
#include "client/gumps/framework/desktop/gump_desktop.h"
#include "client/gumps/frontend/front_end_screens.h"
#include "client/gumps/frontend/login/login_gump.h"
#include "client/gumps/ingame/options/client_cfg_gump.h"
#include "client/gumps/ingame/options/hue_gump.h"
#include "client/net/link/client_link.h"
#include "client/net/link/local_link.h"
#include "client/world/journal/journal.h"
#include "client/world/objects/client_world.h"
#include "core/byte_order.h"
#include "core/process_link.h"
#include "tests/client/app/client_test_env.h"
#include "tests/client/app/no_running_sound.h"
#include "tests/client/data/cache/forget_client_tables.h"
#include "tests/client/gumps/frontend/screen_input.h"
#include "tests/client/world/world_fixture.h"
#include "tests/doubles/client/recording_login_hooks.h"
#include "tests/doubles/client/scripted_login_driver.h"
#include "tests/protocol/server_thread.h"
#include "tests/protocol/tester_creation.h"

namespace {

constexpr auto kPhaseLimit = std::chrono::seconds(60);
// The character played: the one of the account's two in slot 1.
constexpr int kSlot = 1;
constexpr u16 kSlotSpeechHue = 690, kSlotEmoteHue = 549;

// The swatch of a hue picker in a row and column of its grid: the hue it gives with the shade
// the picker starts from (that of the colour it was opened with).
struct Swatch {
    int row, column;
    u16 HueFrom(u16 startHue) const {
        return u16(row * 100 + column * CHueGump::kShades + (startHue - 2) % CHueGump::kShades + 2);
    }
};
constexpr Swatch kSpeechSwatch{4, 7}, kEmoteSwatch{2, 3};

class SlotColoursRestartTest : public WorldFixture {
protected:
    void SetUp() override {
        env_.LinkClientInstall();
        env_.WriteFile("zq.cfg",
                       "ShowIntroAnim=off\nChestOpening=on\nautoLogIn=off\nAcctID=amy\n"
                       "Mouse=slow\nMusic=off\nSound=off\n");
        // The clock's hook is set once, before the server's thread yields through it: set while
        // that thread runs, it would be read there as it is written. The server's loop only
        // waits for the clock to move; the client's yields run the client's steps.
        testThread_ = std::this_thread::get_id();
        Clock().onYield = [this] {
            if (std::this_thread::get_id() != testThread_) {
                if (clientRunning_.load())
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                return;
            }
            if (clientYield_) clientYield_();
        };
        const std::string error = server_.Start();
        ASSERT_TRUE(error.empty()) << error;
        MakeTheAccountsCharacters();
    }
    void TearDown() override {
        EXPECT_EQ(server_.Stop(), 0);
        Clock().onYield = nullptr;
        TheGumpDesktop().DeleteAllGumps();
        TheJournal().Reset();
        TheClientWorld().speech = SpeechStyle{};
    }

    // Two characters, Ann and Bea, made by a scripted client that then logs out.
    void MakeTheAccountsCharacters() {
        RecordingLoginHooks hooks;
        ClientLink link(hooks);
        for (const char* name : {"Ann", "Bea"}) {
            ScriptedLoginDriver driver(link);
            link.SetFrontEnd(&driver);
            CreateCharacterRequest c = TesterCreation(name);
            driver.ScriptCreate(c);
            hooks.inWorld = hooks.inGame = false;
            driver.StartAccountLogin("amy", "pw");
            ASSERT_TRUE(Poll(link, [&] { return hooks.inWorld && hooks.inGame; }))
                << ::testing::PrintToString(hooks.calls);
            SendLogOutAndClose(link);
            ASSERT_TRUE(Poll(link, [] { return ServerToClientQueue->IsClosed(); }));
            link.SetFrontEnd(nullptr);
        }
        // The client of the game starts with a world of its own.
        ResetWorld();
        TheJournal().Reset();
    }
    bool Poll(ClientLink& link, const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + kPhaseLimit;
        while (std::chrono::steady_clock::now() < limit) {
            Clock().Advance(100);
            link.Poll();
            if (done()) return true;
            std::this_thread::yield();
        }
        return false;
    }

    // One start of the client until its window is closed. `steps` are done in turn on the
    // client's thread, between passes of its main loop: each waits for its condition, then acts
    // as the player's hand. A step that waits too long fails the test and closes the window.
    struct Step {
        const char* what;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    void RunClient(const std::vector<Step>& steps) {
        size_t next = 0;
        auto started = std::chrono::steady_clock::now();
        bool closing = false;
        clientRunning_ = true;
        clientYield_ = [&] {
            Clock().Advance(10);
            if (closing) return;
            if (next == steps.size()) {
                closing = true;
                env_.Backend().InjectClose();
                return;
            }
            const Step& step = steps[next];
            if (step.ready()) {
                step.act();
                ++next;
                started = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - started > kPhaseLimit) {
                ADD_FAILURE() << "step: " << step.what << " never came";
                closing = true;
                env_.Backend().InjectClose();
            }
        };
        // A new process would find the in-process link new; the last client closed it.
        ReopenLocalLink();
        EXPECT_EQ(ClientMain(ProcessArgs{}), 0);
        clientYield_ = nullptr;
        clientRunning_ = false;
        // What only a new process would bring back: the world, the windows, the player's
        // speech colours, the login screens' choices (the chest opening), the tables the start
        // loaded and its sound.
        ResetWorld();
        TheGumpDesktop().DeleteAllGumps();
        TheJournal().Reset();
        TheClientWorld().speech = SpeechStyle{};
        TheLoginChoices() = LoginChoices{};
        ForgetClientDataTables();
        LeaveNoRunningSound();
    }

    // The player's hand: a click at the centre of a gump, through the window's input.
    void ClickOn(CGump* g) {
        int x = 0, y = 0;
        screen_input::CentreOf(g, x, y);
        ClickAt(x, y);
    }
    void ClickAt(int x, int y) {
        for (const auto type : {platform::EventType::kMouseDown, platform::EventType::kMouseUp}) {
            platform::InputEvent e;
            e.type = type;
            e.button = platform::MouseButton::kLeft;
            e.x = x;
            e.y = y;
            env_.Backend().Inject(e);
        }
    }
    void Type(const std::string& text) {
        for (char c : text)
            env_.Backend().InjectChar(u8(c));
    }

    static CLoginGump* List() { return static_cast<CLoginGump*>(TheGumpDesktop().loginGump); }
    static CClientCfgGump* Options() {
        return static_cast<CClientCfgGump*>(TheGumpDesktop().optionsGump);
    }
    static CHueGump* Picker() {
        for (CGump* g = TheGumpDesktop().head; g != nullptr; g = g->nextSibling)
            if (CHueGump* p = g->As<CHueGump>()) return p;
        return nullptr;
    }
    static bool InGame() {
        const CClientApp* app = CClientApp::Instance();
        return app != nullptr && app->inGame && TheGumpDesktop().loginGump == nullptr;
    }
    // The hue of the newest journal line holding `text`, or -1.
    static int JournalHue(const std::string& text) {
        int hue = -1;
        for (const JournalEntry& e : TheJournal().Entries())
            if (e.text.find(text) != std::string::npos) hue = e.hue;
        return hue;
    }

    // The steps of a login: the list the chest opening's login brings, the row of the character
    // in kSlot (whose name goes to `played`), Play.
    std::vector<Step> LogInToTheSlot(std::string& played) {
        return {{"the character list",
                 [] { return List() != nullptr && List()->visible && List()->count == 2; },
                 [this, &played] {
                     const int* slots = List()->slots;
                     const int row =
                         int(std::find(slots, slots + CLoginGump::kRows, kSlot) - slots);
                     ASSERT_LT(row, CLoginGump::kRows);
                     played = List()->rows[row]->Text();
                     ClickOn(List()->rows[row]);
                     ClickOn(screen_input::ButtonWithArt(List(), 1113));
                 }},
                {"the world", [] { return InGame(); }, [] {}}};
    }
    // The steps of a line said and an emote, each waiting for the server's echo.
    std::vector<Step> SpeakAndEmote(const std::string& said, const std::string& emoted) {
        return {{"the speech line", [] { return TheGumpDesktop().keyboardFocus == nullptr; },
                 [=, this] { Type(said + "\r"); }},
                {"the spoken line heard back", [=] { return JournalHue(said) >= 0; },
                 [=, this] { Type(": " + emoted + "\r"); }},
                {"the emote heard back", [=] { return JournalHue(emoted) >= 0; }, [] {}}};
    }
    // The options window's sample button of a colour, the picker's swatch and its OK.
    std::vector<Step> PickColour(CButtonGump* CClientCfgGump::*sample, Swatch swatch,
                                 const char* which) {
        return {{which, [] { return Options() != nullptr && Picker() == nullptr; },
                 [=, this] { ClickOn(Options()->*sample); }},
                {"the hue picker", [] { return Picker() != nullptr; },
                 [=, this] {
                     int x = CHueGump::kGridLeft + swatch.column * CHueGump::kSwatch + 4;
                     int y = CHueGump::kGridTop + swatch.row * CHueGump::kSwatch + 4;
                     Picker()->LocalToScreen(x, y);
                     ClickAt(x, y);
                     ClickOn(screen_input::ButtonWithArt(Picker(), 2311));
                 }}};
    }

    ClientTestEnv env_;
    std::thread::id testThread_;
    std::atomic<bool> clientRunning_{false};
    std::function<void()> clientYield_;  // read and written on the test's thread only
    ServerThread server_;
};

TEST_F(SlotColoursRestartTest, ColoursChosenInTheOptionsWindowAreTheCharactersAtTheNextStart) {
    const u16 speechHue = kSpeechSwatch.HueFrom(kSlotSpeechHue);
    const u16 emoteHue = kEmoteSwatch.HueFrom(kSlotEmoteHue);
    u16 startSpeech = 0, startEmote = 0, sampleSpeech = 0, sampleEmote = 0;
    int heardSpeech = -1, heardEmote = -1;
    auto atEntry = [&] {
        startSpeech = TheClientWorld().speech.speechHue;
        startEmote = TheClientWorld().speech.emoteHue;
    };
    auto heard = [&](const std::string& said, const std::string& emoted) {
        return Step{"done", [] { return true; },
                    [=, &heardSpeech, &heardEmote] {
                        heardSpeech = JournalHue(said);
                        heardEmote = JournalHue(emoted);
                    }};
    };

    // The first start: the slot's colours (none saved yet), then new ones chosen and Okay.
    std::string firstPlayed, secondPlayed;
    std::vector<Step> first = LogInToTheSlot(firstPlayed);
    first.push_back({"at the entry", [] { return true; }, atEntry});
    first.push_back({"the options window", [] { return true; },
                     [] {
                         ClientMessage open;
                         open.kind = ClientMessage::Kind::kCommand;
                         open.value = kCmdOptions;
                         TheMainWindow().PostMessage(open);
                     }});
    for (const Step& s : PickColour(&CClientCfgGump::speechSample, kSpeechSwatch, "speech sample"))
        first.push_back(s);
    for (const Step& s : PickColour(&CClientCfgGump::emoteSample, kEmoteSwatch, "emote sample"))
        first.push_back(s);
    first.push_back({"Okay", [] { return Options() != nullptr && Picker() == nullptr; },
                     [&, this] {
                         sampleSpeech = Options()->speechHue;
                         sampleEmote = Options()->emoteHue;
                         ClickOn(screen_input::ButtonWithArt(Options(), 2427));
                     }});
    first.push_back({"the window closed", [] { return Options() == nullptr; }, [] {}});
    RunClient(first);
    EXPECT_EQ(startSpeech, kSlotSpeechHue) << "the slot's colour from the first entry";
    EXPECT_EQ(startEmote, kSlotEmoteHue);
    EXPECT_EQ(sampleSpeech, speechHue) << "the picker starts from the slot's colour";
    EXPECT_EQ(sampleEmote, emoteHue);
    const std::string chardata = env_.ReadFile("chardata.mul");
    ASSERT_EQ(chardata.size(), 20u);
    EXPECT_EQ(LoadLe16(reinterpret_cast<const u8*>(chardata.data()) + 2 * kSlot), speechHue);
    EXPECT_EQ(LoadLe16(reinterpret_cast<const u8*>(chardata.data()) + 10 + 2 * kSlot), emoteHue);

    // The second start: the same character speaks and emotes in the chosen colours.
    std::vector<Step> second = LogInToTheSlot(secondPlayed);
    second.push_back({"at the entry", [] { return true; }, atEntry});
    for (const Step& s : SpeakAndEmote("Well met", "waves"))
        second.push_back(s);
    second.push_back(heard("Well met", "waves"));
    RunClient(second);
    EXPECT_EQ(secondPlayed, firstPlayed) << "the same character";
    EXPECT_EQ(startSpeech, speechHue);
    EXPECT_EQ(startEmote, emoteHue);
    EXPECT_EQ(heardSpeech, speechHue) << "the line said comes back in the speech colour";
    EXPECT_EQ(heardEmote, emoteHue) << "the emote comes back in the emote colour";
}

}  // namespace
