/*
 * Checks that text packets from the server reach both the windows and the client's records. The
 * fixture hands packets straight to the link's dispatcher, with no queue or polling in between.
 * One helper sends the full set of window packets, after which one test looks for the calls in the
 * window fake and the other reads the link's state and the player.
 */
#include "client/net/text_window_hooks.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "client/net/link/client_link.h"
#include "tests/client/net/text_packet_builder.h"
#include "tests/client/world/world_fixture.h"
#include "tests/doubles/client/link_report_capture.h"
#include "tests/doubles/client/recording_login_hooks.h"
#include "tests/doubles/client/text_window_fake.h"

namespace {

class TextWindowHooksTest : public WorldFixture {
protected:
    // The book, board and popup packets name kItem, so it is put into the world before they are
    // sent.
    TextWindowHooksTest() : player(PlayerInStillWorld()) {
        windows.optionsOpen = true;
        TheClientWorld().UpdateObject(kItem, 0x0FEF, 0, 1, 11, 10, 0, 0, 0, 0);
    }
    void Send(const std::vector<u8>& bytes) {
        link.Dispatcher().Dispatch(bytes.data(), bytes.size());
    }
    // Every packet of the handlers that reaches a window, twice over.
    void SendEveryWindowPacket() {
        // The second round runs the handlers over what the first one left behind, so records that
        // pile up would show.
        for (int round = 0; round < 2; ++round) {
            TextPacket status = TextPacket::Var(0x11);
            status.L(1).Text("Me", 30).W(1).W(2).B(0).B(0);
            Send(status.Bytes());
            TextPacket bars = TextPacket::Fixed(0xA1);
            // The maximum comes before the current value: 5 becomes maxHits and 4 becomes hits.
            bars.L(1).W(5).W(4);
            Send(bars.Bytes());
            TextPacket skills = TextPacket::Var(0x3A);
            // Skill number 1 has the value 100, which the records keep at index 0.
            skills.B(0).W(1).W(100).W(0);
            // Set again in each round, before the skills packet that is expected to open the
            // window.
            link.state.skills.windowRequested = true;
            Send(skills.Bytes());
            TextPacket book = TextPacket::Fixed(0x93);
            book.L(kItem).B(1).W(2).Text("T", 60).Text("A", 30);
            Send(book.Bytes());
            TextPacket board = TextPacket::Var(0x71);
            board.B(0).L(kItem).Text("Board", 30);
            Send(board.Bytes());
            TextPacket message = TextPacket::Var(0x71);
            message.B(2).L(kItem).L(kItem).Counted("p").Counted("s").Counted("t");
            message.W(0).W(0).B(0).B(0);
            Send(message.Bytes());
            TextPacket options = TextPacket::Var(0x69);
            options.B(1).B(1).CText("Friend").L(7);
            Send(options.Bytes());
            TextPacket popup = TextPacket::Var(0xB7);
            popup.L(kItem).W('h');
            Send(popup.Bytes());
        }
    }

    static constexpr u32 kItem = 0x40000500;
    LinkReportCapture reports;
    TextWindowFake windows;
    RecordingLoginHooks loginHooks;
    ClientLink link{loginHooks};
    CClientPlayer* player;
};

// Each window packet reaches its window kind through the hooks, and the link reports nothing.
TEST_F(TextWindowHooksTest, EveryWindowPacketReachesItsWindowKind) {
    SendEveryWindowPacket();
    // Looks only for the presence of each call; order and number of calls are left open.
    for (const char* call :
         {"UpdateStatusWindows", "UpdateStatusBars", "OpenSkillWindow", "OpenBookWindow",
          "OpenBoardWindow", "OpenBoardMessage", "FillOptionsList", "OpenTextPopup"}) {
        EXPECT_NE(std::find(windows.calls.begin(), windows.calls.end(), call), windows.calls.end())
            << call;
    }
    EXPECT_TRUE(reports.Lines().empty());
}

// Does not look at the window calls, only at the stored values.
TEST_F(TextWindowHooksTest, TheRecordsAreWrittenWhateverTheWindowsShow) {
    SendEveryWindowPacket();
    EXPECT_EQ(link.state.status.name, "Me");
    EXPECT_EQ(player->hits, 4);
    EXPECT_EQ(player->maxHits, 5);
    EXPECT_EQ(link.state.skills.values[0], 100);
    // The packet was sent twice, so a size of 1 shows that a new list replaces the old one and is
    // not added to it.
    ASSERT_EQ(link.state.options.lists[0].size(), 1u);
    EXPECT_EQ(link.state.options.lists[0][0].name, "Friend");
}

}  // namespace
