// The shipped demo town's scripts heard over the real link, with both halves real and the
// manual clock: a new character says "hello" beside the town guide and reads the guide's
// greeting and its promise to remember; the crier's horn calls out the market's news on its
// own callback within its half-minute period, by day, and the hour of the clock from dusk
// until six in the morning.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/packet_writer.h"
#include "tests/protocol/demo_world_play_fixture.h"
#include "tests/protocol/server_day_light.h"
#include "tests/protocol/server_npc_watch.h"
#include "tests/protocol/server_play_state.h"
#include "tests/protocol/server_player_place.h"
#include "tests/server/net/packet_test_support.h"

namespace {

constexpr const char* kName = "Brannoc";
// The guide stands at (386, 576); the crier's horn at (387, 571).
constexpr int kBesideGuideX = 387;
constexpr int kBesideGuideY = 576;

class DemoSpeechTest : public DemoWorldPlayFixture {
protected:
    // Speech as the client's speech line sends it: 0x03, mode 0 (said), hue and font.
    void Say(const char* text) {
        u8 buffer[256];
        PacketWriter w(buffer, sizeof buffer);
        w.Begin(0x03, true);
        w.AppendByte(0);
        w.AppendShort(0x03B2);
        w.AppendShort(3);
        w.AppendCText(text);
        ASSERT_TRUE(w.Ok());
        ASSERT_TRUE(link.Send(w));
    }
};

TEST_F(DemoSpeechTest, TheGuideAnswersHelloAndTheCrierCallsOutOnItsOwn) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    ASSERT_NO_FATAL_FAILURE(Record({0x1C}));
    ASSERT_TRUE(
        OnServer([&] { ASSERT_TRUE(MoveServerPlayer(kName, kBesideGuideX, kBesideGuideY, 0)); }));
    ASSERT_NO_FATAL_FAILURE(Say("hello"));
    ASSERT_TRUE(PulsesUntil([&] { return Heard("I shall remember thy face."); }, 40))
        << ::testing::PrintToString(Texts());
    EXPECT_TRUE(Heard("Well met, traveller!")) << ::testing::PrintToString(Texts());

    // The horn calls every 120 short ticks (half a minute); two periods of pulses at most.
    ASSERT_TRUE(PulsesUntil([&] { return Heard("Hear ye! The market is open until dusk!"); }, 240))
        << ::testing::PrintToString(Texts());
}

// The horn's half-minute call follows the game's hours: the market's from six in the morning
// until dusk at five in the afternoon, never after; the hour of the clock from then until six.
TEST_F(DemoSpeechTest, TheCriersCallFollowsTheHoursOfTheDay) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    ASSERT_NO_FATAL_FAILURE(Record({0x1C}));
    ASSERT_TRUE(
        OnServer([&] { ASSERT_TRUE(MoveServerPlayer(kName, kBesideGuideX, kBesideGuideY, 0)); }));
    const std::string kMarket = "Hear ye! The market is open until dusk!";
    struct Case {
        int hour;
        std::string call;
    };
    const Case cases[] = {
        {6, kMarket},
        {16, kMarket},
        {17, "Hear ye! Five of the clock, and all's well!"},
        {20, "Hear ye! Eight of the clock, and all's well!"},
        {0, "Hear ye! Twelve of the clock, and all's well!"},
        {5, "Hear ye! Five of the clock, and all's well!"},
        {12, kMarket},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("at " + std::to_string(c.hour) + " o'clock");
        ASSERT_TRUE(OnServer([&] { SetServerGameTime(c.hour, 0); }));
        got.clear();
        // The next half-minute call (the moons' calls name the moons), within two periods.
        std::string call;
        ASSERT_TRUE(PulsesUntil(
            [&] {
                for (const std::string& text : Texts())
                    if (text.rfind("Hear ye! ", 0) == 0 &&
                        text.find("Corvane") == std::string::npos)
                        call = text;
                return !call.empty();
            },
            240))
            << ::testing::PrintToString(Texts());
        EXPECT_EQ(call, c.call);
    }
}

// A word of trade is answered by whoever the speaker stands beside, and by no shop out of
// earshot: beside the armourer by the north gate, who sells nothing, "buy" has him say so and
// opens no shop (the smith stands eleven tiles off); eleven tiles south of the smith, with no
// other shop near, "buy" opens nothing; beside the smith it opens his shop.
TEST_F(DemoSpeechTest, AWordOfTradeIsAnsweredByTheOneBesideTheSpeaker) {
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    ASSERT_NO_FATAL_FAILURE(Record({0x1C, 0x74}));
    const auto shopsOpened = [&] {
        return std::count_if(got.begin(), got.end(), [](const auto& p) { return p[0] == 0x74; });
    };
    const auto sayAt = [&](int x, int y, const char* words) {
        ASSERT_TRUE(OnServer([&] { ASSERT_TRUE(MoveServerPlayer(kName, x, y, 0)); }));
        PulsesUntil([] { return false; }, 2);
        got.clear();
        ASSERT_NO_FATAL_FAILURE(Say(words));
    };
    const char* const kSellsNothing =
        "I sell nothing. The smith by the square sells blades; I mend them.";

    // The armourer stands at (387, 555), the smith at (379, 566).
    for (const char* word : {"buy", "sell", "I would like to trade"}) {
        SCOPED_TRACE(word);
        ASSERT_NO_FATAL_FAILURE(sayAt(388, 556, word));
        EXPECT_TRUE(PulsesUntil([&] { return Heard(kSellsNothing); }, 40))
            << ::testing::PrintToString(Texts());
        PulsesUntil([] { return false; }, 8);
        EXPECT_EQ(shopsOpened(), 0) << "a shop out of earshot answered beside the armourer";
    }

    ASSERT_NO_FATAL_FAILURE(sayAt(379, 577, "buy"));
    PulsesUntil([] { return false; }, 20);
    EXPECT_EQ(shopsOpened(), 0) << "the smith answered from eleven tiles off";

    ASSERT_NO_FATAL_FAILURE(sayAt(380, 568, "buy"));
    EXPECT_TRUE(PulsesUntil([&] { return shopsOpened() > 0; }, 40)) << "the smith opened no shop";
    EXPECT_FALSE(Heard(kSellsNothing));
}

// The baker in her bakery keeps a shop as the shops by the square do: "buy" said beside her
// opens hers (her stock's contents, its price list, then the shop window under her serial),
// not the provisioner's six tiles off, and her goods are her bread.
TEST_F(DemoSpeechTest, BuyBesideTheBakerOpensHerShop) {
    constexpr int kBakerTemplate = 12;
    constexpr int kBread = 4155;
    constexpr int kShopGump = 0x30;
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    ServerNpc baker;
    ASSERT_TRUE(OnServer([&] {
        for (const ServerNpc& n : ServerNpcs())
            if (n.templateNumber == kBakerTemplate) baker = n;
    }));
    ASSERT_NE(baker.serial, 0u) << "no baker in the world";
    ASSERT_NO_FATAL_FAILURE(Record({0x24, 0x3C, 0x74}));
    ASSERT_TRUE(OnServer([&] { ASSERT_TRUE(MoveServerPlayer(kName, baker.x, baker.y + 1, 0)); }));
    PulsesUntil([] { return false; }, 2);
    got.clear();
    ASSERT_NO_FATAL_FAILURE(Say("buy"));
    const auto shopWindow = [&]() -> const std::vector<u8>* {
        for (const auto& p : got)
            if (p[0] == 0x24 && Be16(p, 5) == kShopGump) return &p;
        return nullptr;
    };
    ASSERT_TRUE(PulsesUntil([&] { return shopWindow() != nullptr; }, 40))
        << "the baker opened no shop";
    EXPECT_EQ(Be32(*shopWindow(), 1), baker.serial) << "another shop opened";
    std::vector<int> goods;
    for (const auto& p : got) {
        if (p[0] != 0x3C) continue;
        for (int i = 0; i < Be16(p, 3); ++i)
            goods.push_back(Be16(p, 5 + 19 * i + 4));
    }
    ASSERT_FALSE(goods.empty()) << "her stock came with no contents";
    for (int graphic : goods)
        EXPECT_EQ(graphic, kBread);
    EXPECT_TRUE(std::any_of(got.begin(), got.end(), [](const auto& p) { return p[0] == 0x74; }))
        << "no price list";
}

// The day's news on the square's board outlives the boards' clearing at midnight (what was
// posted more than ten minutes of play before and has no reply goes): the crier puts it up
// afresh at eleven in the evening. The inn's threads without replies, posted when the world was
// made, go.
TEST_F(DemoSpeechTest, TheSquaresNewsOutlivesTheMidnightClearing) {
    constexpr int kSquareBoard = 7774, kInnBoard = 7775;
    ASSERT_NO_FATAL_FAILURE(EnterTheWorld(kName));
    int square = -1, inn = -1;
    ASSERT_TRUE(OnServer([&] {
        square = ServerBoardMessages(kSquareBoard);
        inn = ServerBoardMessages(kInnBoard);
    }));
    ASSERT_EQ(square, 5) << "the square's board holds no news";
    ASSERT_GT(inn, 0);
    // Ten minutes of play and more since the world was made, then the evening and midnight.
    Clock().Advance(700000);
    int hour = -1;
    const auto untilTheHour = [&](int wanted) {
        return PulsesUntil(
            [&] {
                EXPECT_TRUE(OnServer([&] { hour = ServerGameHour(); }));
                return hour == wanted;
            },
            3 * 20);
    };
    ASSERT_TRUE(OnServer([] { SetServerGameTime(22, 59); }));
    ASSERT_TRUE(untilTheHour(23));
    PulsesUntil([] { return false; }, 5);
    ASSERT_TRUE(OnServer([] { SetServerGameTime(23, 59); }));
    ASSERT_TRUE(untilTheHour(0));
    PulsesUntil([] { return false; }, 5);
    ASSERT_TRUE(OnServer([&] {
        square = ServerBoardMessages(kSquareBoard);
        inn = ServerBoardMessages(kInnBoard);
    }));
    EXPECT_EQ(square, 5) << "the news went at midnight";
    EXPECT_LT(inn, 11) << "no clearing ran at midnight";
}

}  // namespace
