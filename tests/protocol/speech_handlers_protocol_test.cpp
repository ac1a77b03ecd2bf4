// The client's text handlers fed with packets built by the server's own builders.
#include <gtest/gtest.h>

#include "client/data/text/fonts.h"
#include "client/net/input/speech_line.h"
#include "client/net/link/client_link.h"
#include "client/world/journal/journal.h"
#include "core/packet_writer.h"
#include "server/net/packets/text_packets.h"
#include "tests/client/data/text/font_fixture.h"
#include "tests/client/world/world_fixture.h"
#include "tests/doubles/client/recording_login_hooks.h"

namespace {

// Each test builds one packet in the buffer, hands it to the client's dispatcher in the same
// thread, then reads the global journal, prompt or mobile it should have changed.
class SpeechHandlersProtocolTest : public WorldFixture {
protected:
    SpeechHandlersProtocolTest() {
        const std::vector<u8> fonts = FixtureFontsMulIn({3});
        GetFontTable().LoadBytes(fonts.data(), fonts.size());
        TheJournal().Reset();
        // The journal and the pending prompt are globals that outlive a test, so they are emptied
        // here and again in the destructor; a leftover line would break the exact counts below.
        ThePendingPrompt() = PendingPrompt{};
    }
    ~SpeechHandlersProtocolTest() override {
        TheJournal().Reset();
        ThePendingPrompt() = PendingPrompt{};
        GetFontTable().Clear();
    }
    // A failed assertion here leaves only this helper, so the test body still runs its own checks
    // afterwards.
    void Deliver(const PacketWriter& w) {
        ASSERT_TRUE(w.Ok());
        link.Dispatcher().Dispatch(w.Data(), w.Length());
    }
    RecordingLoginHooks loginHooks;
    // Must stay below loginHooks: members are constructed in order of declaration, and the link is
    // built from the hooks.
    ClientLink link{loginHooks};
    u8 buffer[1200];
};

TEST_F(SpeechHandlersProtocolTest, SystemTextFromTheServersBuilder) {
    PacketWriter w(buffer, sizeof buffer);
    // With a null speaker the journal line is headed "[System]: ".
    ASSERT_TRUE(BuildTextMessagePacket(w, nullptr, 1, "Welcome to the demo.", 0x3B2, 3, false));
    Deliver(w);
    ASSERT_EQ(TheJournal().Count(), 1u);
    EXPECT_EQ(TheJournal().Entries().back().text, "[System]: Welcome to the demo.");
    EXPECT_EQ(TheJournal().Entries().back().hue, 0x3B2);
}

TEST_F(SpeechHandlersProtocolTest, SpeechOfAKnownMobileFromTheServersBuilder) {
    PlayerInStillWorld();
    // Has the serial the packet names, 0x51, so the words can be hung over this mobile as well as
    // logged. The bark holds the words alone; the journal puts the name before them.
    CClientMobile* guard = Mobile(0x51, 400, 11, 10);
    PacketWriter w(buffer, sizeof buffer);
    ASSERT_TRUE(BuildTextMessageFromPacket(w, 0x51, 400, "Guard", 0, "Halt!", 0x22, 3));
    Deliver(w);
    ASSERT_NE(guard->firstBark, nullptr);
    EXPECT_EQ(guard->firstBark->text, "Halt!");
    ASSERT_EQ(TheJournal().Count(), 1u);
    EXPECT_EQ(TheJournal().Entries().back().text, "Guard: Halt!");
}

TEST_F(SpeechHandlersProtocolTest, APromptFromTheServersBuilderIsPending) {
    PacketWriter w(buffer, sizeof buffer);
    // 9 and 4 differ so that a swap of serial and id between builder and handler would show.
    ASSERT_TRUE(BuildTextEntryPacket(w, 9, 4, 1, "Answer"));
    Deliver(w);
    EXPECT_TRUE(ThePendingPrompt().pending);
    EXPECT_EQ(ThePendingPrompt().serial, 9u);
    EXPECT_EQ(ThePendingPrompt().id, 4u);
}

}  // namespace
