// The client link on the in-process queues: sending, the keep-alive seam, the login
// handlers from the character list to the world, refusals and malformed packets.
#include "client/net/link/client_link.h"

#include <gtest/gtest.h>

#include "client/app/main/client_link_services.h"
#include "client/net/link/client_packets.h"
#include "client/net/login/login_packet_handlers.h"
#include "client/world/world_request_link.h"
#include "core/packet_writer.h"
#include "platform/random.h"
#include "tests/client/net/link_fixture.h"

namespace {

// Sending only fills the connection's buffer; polling moves it to the queue the server reads. That
// is why the queue is still empty right after SendKeepAlive and holds the two ping bytes after the
// poll.
TEST(ClientLink, KeepAliveGoesThroughTheQueueOnTheNextPoll) {
    LinkFixture f;
    ClientLinkServices services;
    services.CreateConnection();
    ASSERT_TRUE(services.Link()->OpenLocalConnection());
    services.SendKeepAlive(0);
    EXPECT_EQ(f.toServer.CountChunks(), 0);
    services.PollConnection();
    Bytes got(16);
    // Get returns the number of bytes it copied, and the buffer is cut to that length so the
    // comparison sees no trailing zeros.
    got.resize(size_t(f.toServer.Get(got.data(), s32(got.size()))));
    EXPECT_EQ(got, (Bytes{0x73, 0x00}));
    EXPECT_FALSE(services.ConnectionCompressionOn());
}

TEST(ClientLink, AFullSendBufferDropsThePacketAndReportsIt) {
    LinkFixture f;
    f.link.OpenLocalConnection();
    u8 buffer[258];
    PacketWriter help(buffer, sizeof buffer);
    BuildHelpRequestPacket(help, "");
    for (int i = 0; i < 254; ++i)
        ASSERT_TRUE(f.link.Send(help));
    // 254 packets of 258 bytes make 65,532. Another one would need 65,790 bytes and is refused
    // whole, while the two-byte ping still fits at 65,534. A refused packet thus leaves neither a
    // fragment behind nor the connection blocked.
    EXPECT_EQ(f.link.Connection().SendCount(), 254u * 258u);
    EXPECT_FALSE(f.link.Send(help));
    EXPECT_TRUE(f.reports.Has("Client packet 0x9B dropped: the send buffer is full."));
    u8 ping[2];
    PacketWriter w(ping, sizeof ping);
    BuildPingPacket(w);
    EXPECT_TRUE(f.link.Send(w));
    EXPECT_EQ(f.ClientSent().size(), 254u * 258u + 2u);
}

TEST(ClientLink, EditServerCharacterListPlaysTheChosenCharacter) {
    LinkFixture f;
    f.link.OpenLocalConnection();
    f.ServerSends(CharacterList({"Tester"}, 1, {{0, "Local"}}, {{0, "Town", "Gate"}}));
    // One list packet sets off the whole chain: the driver is given the character, shows the list
    // and enters it, and the choice goes back to the server with no further call from the test.
    EXPECT_TRUE(Contains(f.driver.calls, "AddCharacter Tester  0"));
    EXPECT_TRUE(Contains(f.driver.calls, "ShowCharacterList"));
    EXPECT_TRUE(Contains(f.driver.calls, "CharacterListFieldEnter"));
    EXPECT_EQ(f.link.state.characters[0].name, "Tester");
    ASSERT_EQ(f.link.state.startLocations.size(), 1u);
    // Town and place arrive as two strings and are kept as one text, joined by a colon and a
    // space.
    EXPECT_EQ(f.link.state.startLocations[0].text, "Town: Gate");
    Bytes play(73);
    PacketWriter w(play.data(), play.size());
    // The expected bytes come from the client's own builder, so this checks that the right
    // character is played and that nothing else is sent, not the packet's layout.
    BuildPlayCharacterPacket(w, "Tester", "", 0);
    EXPECT_EQ(f.ClientSent(), play);
}

TEST(ClientLink, EmptyCharacterListRunsTheScriptedCreation) {
    LinkFixture f;
    CreateCharacterRequest create;
    create.name = "Tester";
    // The script has to be in place before the list arrives, because the empty list is what
    // triggers the creation.
    f.driver.ScriptCreate(create);
    f.driver.StartAccountLogin("acct", "pw");
    // Reading the login packet here also removes it, so the later read holds the creation packet
    // alone.
    const Bytes login = f.ClientSent();
    ASSERT_EQ(login.size(), 62u);
    EXPECT_EQ(login[0], 0x80);
    f.ServerSends(CharacterList({}, 1, {{0, "Local"}}, {}));
    const Bytes sent = f.ClientSent();
    ASSERT_EQ(sent.size(), 100u);
    EXPECT_EQ(sent[0], 0x00);
    // The name starts at byte 10, and six characters take it up to byte 15.
    EXPECT_EQ(std::string(sent.begin() + 10, sent.begin() + 16), "Tester");
}

TEST(ClientLink, NoCharacterToLoginWith) {
    LinkFixture f;
    f.link.OpenLocalConnection();
    // The same empty list as in the creation test, but with no script set: the user gets a notice
    // and the server gets nothing.
    f.ServerSends(CharacterList({}, 1, {{0, "Local"}}, {}));
    EXPECT_TRUE(Contains(f.driver.calls, "ShowNotice No character to login with."));
    EXPECT_TRUE(f.ClientSent().empty());
}

TEST(ClientLink, LoginServerWithoutServersClosesWithTheServersDownNotice) {
    // A negative (signed) server count lists nothing either.
    for (s8 count : {s8(0), s8(-128)}) {
        LinkFixture f(0);
        f.driver.SetHasAccountLogin(true);
        f.link.OpenLocalConnection();
        f.ServerSends(CharacterList({}, count, {}, {}));
        // The count is printed as an int because a signed byte would be streamed as a character.
        ASSERT_FALSE(f.driver.notices.empty()) << int(count);
        EXPECT_EQ(f.driver.notices.back().text,
                  "The Varnok Online servers are currently down, please try again in a few "
                  "moments.");
        EXPECT_FALSE(f.link.Connection().IsOpen());
        EXPECT_FALSE(f.link.connectionOpen);
    }
}

TEST(ClientLink, StartLocationIndexPastTheListIsLeftOut) {
    LinkFixture f;
    f.link.OpenLocalConnection();
    f.ServerSends(
        CharacterList({"Tester"}, 1, {{0, "Local"}}, {{0, "Town", "Gate"}, {200, "Far", "Away"}}));
    // The second place still counts in the list's size, but its text is never stored. One bad
    // index costs only its own entry, and the connection stays open.
    ASSERT_EQ(f.link.state.startLocations.size(), 2u);
    for (const StartLocation& l : f.link.state.startLocations)
        EXPECT_NE(l.text, "Far: Away");
    EXPECT_TRUE(f.reports.Has("Start location index 200 lies past the list; left out."));
    EXPECT_TRUE(f.link.Connection().IsOpen());
}

TEST(ClientLink, MalformedPacketClosesTheConnectionWithAReport) {
    LinkFixture f;
    f.link.OpenLocalConnection();
    // A character list that ends in the middle of its first name.
    f.ServerSends(ServerPacket(0x81, {1, 0xCD, 'T', 'e'}, true));
    EXPECT_FALSE(f.link.Connection().IsOpen());
    EXPECT_TRUE(
        f.reports.Has("Closing the connection: server packet 0x81 is malformed at byte 5."));
    // Nothing of the broken list may have reached the driver, not even a part of the first name.
    EXPECT_TRUE(f.driver.calls.empty());
}

TEST(ClientLink, FatalAnswersEndTheClientByItsNormalQuit) {
    // Both answers end in QuitClient, but only 0x53 with code 1 shows a message first. They go
    // through the hooks, so the driver must have no notice.
    const struct {
        Bytes packet;
        std::vector<std::string> hookCalls;
    } cases[] = {
        {{0x82, 254}, {"QuitClient"}},
        {{0x53, 1},
         {"ShowMessage Access Denied!: Character does not exist.\n Closing...", "QuitClient"}},
    };
    for (const auto& c : cases) {
        LinkFixture f;
        f.link.OpenLocalConnection();
        f.ServerSends(c.packet);
        EXPECT_EQ(f.hooks.calls, c.hookCalls);
        EXPECT_TRUE(f.driver.notices.empty());
    }
}

TEST(ClientLink, GameServerErrorsShowTheirTexts) {
    LinkFixture f;
    f.link.OpenLocalConnection();
    f.ServerSends(CharacterList({"Tester"}, 1, {{0, "Local"}}, {}));
    // The same packet id with code 1 ends the client. Code 2 only raises a notice that belongs to
    // the character list.
    f.ServerSends({0x53, 2});
    ASSERT_FALSE(f.driver.notices.empty());
    EXPECT_EQ(f.driver.notices.back().text, "This character already exists.\nPlaying...");
    EXPECT_EQ(f.driver.notices.back().owner, NoticeOwner::kCharacterList);
    f.ServerSends({0x82, 9});
    EXPECT_EQ(f.driver.notices.back().value, 1);
}

TEST(ClientLink, EnterWorldAndLoginComplete) {
    LinkFixture f;
    f.link.OpenLocalConnection();
    f.link.state.playerName = "Tester";
    Bytes body;
    PutLong(body, 0x00000123);
    PutLong(body, 0);
    PutShort(body, 0x190);
    PutShort(body, 1500);
    PutShort(body, 1600);
    PutShort(body, 5);
    body.push_back(2);
    body.push_back(0);
    PutLong(body, 0);
    for (u16 b : {0, 0, 384, 512})
        PutShort(body, b);
    // The fields above come to 30 bytes. The packet has a fixed length and carries no size of its
    // own, so the body must be filled up to exactly 36.
    body.resize(36, 0);
    f.ServerSends(ServerPacket(0x1B, body, false));
    // The id 0x123 appears as 291 because the hook records its numbers in decimal.
    EXPECT_TRUE(Contains(f.hooks.calls, "EnterWorld 291 1500 1600 5"));
    EXPECT_TRUE(f.hooks.inWorld);
    EXPECT_EQ(f.hooks.title, "Tester");
    // Entering the world and completing the login are separate steps: the first packet sets up the
    // world, and only 0x55 puts the client in the game.
    EXPECT_FALSE(f.hooks.inGame);
    f.ServerSends({0x55});
    EXPECT_TRUE(f.hooks.inGame);
    EXPECT_TRUE(Contains(f.hooks.calls, "FinishLogin 0"));
}

TEST(ClientLink, TheClientWorldsOwnRequestsGoOutThroughTheRunningLink) {
    LinkFixture f;
    f.link.OpenLocalConnection();
    // The global pointer now refers to a link owned by this test's fixture. It has to be cleared
    // before the test ends, or later code would reach a destroyed link.
    SetTheClientLink(&f.link);
    ASSERT_EQ(RunningWorldRequestLink(), &f.link);
    RunningWorldRequestLink()->SendUseObject(0x40000123);
    RunningWorldRequestLink()->SendStatusRequest(4, 0x00000456);
    // Both requests lie in the stream in the order they were sent: five bytes for the use request,
    // then ten for the status request, with ids high byte first.
    EXPECT_EQ(f.ClientSent(), (Bytes{0x06, 0x40, 0x00, 0x01, 0x23, 0x34, 0xED, 0xED, 0xED, 0xED,
                                     0x04, 0x00, 0x00, 0x04, 0x56}));
    SetTheClientLink(nullptr);
    EXPECT_EQ(RunningWorldRequestLink(), nullptr);
}

// Every id the client accepts has its handler (the pause, 0x33, is the framer's own); an id
// without one would be taken off the stream and do nothing.
TEST(ClientLink, EveryAcceptedIdHasItsHandler) {
    LinkFixture f;
    for (int id = 0; id < 256; ++id) {
        if (!ServerPacketDispatcher::Accepts(id) || id == kPausePacketId) continue;
        // A failed EXPECT does not stop the loop, so one run names every id that lacks a handler.
        EXPECT_TRUE(bool(f.link.Dispatcher().Slot(id))) << "server packet " << id;
    }
    f.link.OpenLocalConnection();
    // The chat reads 0xB5 and ignores it; the link stays and reports nothing.
    Bytes open(64, 0);
    open[0] = 0xB5;
    open[4] = 9;
    f.ServerSends(open);
    EXPECT_TRUE(f.reports.Lines().empty());
    EXPECT_TRUE(f.link.Connection().IsOpen());
}

TEST(ClientLink, NoticeNumbersAreKeptEvenWhenNothingIsShown) {
    LinkFixture f;
    f.link.OpenLocalConnection();
    // The number of the last notice seen. A notice with the same number is not shown again.
    f.link.state.currentVer = 4;
    Bytes body{1};
    PutLong(body, 4);
    PutShort(body, 2);
    body.push_back('h');
    body.push_back('i');
    f.ServerSends(ServerPacket(0xA6, body, true));
    EXPECT_FALSE(Contains(f.hooks.calls, "ShowTip 1 4 hi"));
    // The number takes body bytes 1 to 4, high byte first, so raising the last of them turns 4
    // into 5. This notice is newer, so it is shown and its number kept.
    body[4] = 5;
    f.ServerSends(ServerPacket(0xA6, body, true));
    EXPECT_TRUE(Contains(f.hooks.calls, "ShowTip 1 5 hi"));
    EXPECT_EQ(f.link.state.currentVer, 5);
}

TEST(ClientLink, NothingIsDispatchedAfterAHandlerClosedTheConnection) {
    LinkFixture f(0);
    f.link.OpenLocalConnection();
    Bytes stream = CharacterList({}, 0, {}, {});
    Bytes action(14, 0);  // a packet whose arrival the test counts
    action[0] = 0x6E;
    // Both packets arrive in one delivery, so the second is already in the receive buffer when the
    // handler of the first closes the connection.
    stream.insert(stream.end(), action.begin(), action.end());
    int actions = 0;
    // Replaces the packet's usual handler with a counter, so a dispatch after the close would show
    // directly.
    f.link.Dispatcher().SetSlot(0x6E, [&actions](const u8*, size_t) { ++actions; });
    f.ServerSends(stream);
    EXPECT_FALSE(f.link.Connection().IsOpen());
    EXPECT_EQ(actions, 0);
    // What was left of the stream is thrown away with the connection, not kept for the next one.
    EXPECT_EQ(f.link.Connection().ReceiveCount(), 0u);
}

TEST(ClientLink, AReopenedConnectionStartsAfresh) {
    LinkFixture f;
    f.link.OpenLocalConnection();
    // Half a packet, then the connection closes and opens again.
    f.ServerSends({0x77, 0x00, 0x00});
    EXPECT_EQ(f.link.Connection().ReceiveCount(), 3u);
    f.link.CloseConnection();
    EXPECT_FALSE(f.link.Connection().IsOpen());
    ASSERT_TRUE(f.link.OpenLocalConnection());
    EXPECT_TRUE(f.link.Connection().IsOpen());
    EXPECT_EQ(f.link.Connection().ReceiveCount(), 0u);
    // Had the old bytes survived, this one would be taken as the fourth byte of the unfinished
    // packet and the login would never complete.
    f.ServerSends({0x55});
    EXPECT_TRUE(f.hooks.inGame);
}

// Logging out ends the session of the in-process link: the server drains what was sent and
// then reads the end; the next connection starts a new session in which both directions work.
TEST(ClientLink, ClosingEndsTheLinkSessionAndTheNextOpenStartsANewOne) {
    LinkFixture f;
    ASSERT_TRUE(f.link.OpenLocalConnection());
    u8 ping[2];
    PacketWriter w(ping, sizeof ping);
    BuildPingPacket(w);
    ASSERT_TRUE(f.link.Send(w));
    // The poll must come before the close so that the ping is already in the server's queue; the
    // server can then still read it afterwards.
    f.link.Poll();
    f.link.CloseConnection();
    u8 got[16];
    EXPECT_EQ(f.toServer.Get(got, sizeof got), 2);
    // Get tells an ended session from a quiet one: -1 means that the end was reached, 0 that the
    // queue is open but empty.
    EXPECT_EQ(f.toServer.Get(got, sizeof got), -1);
    f.fromServer.Close();  // the server ends its side when it reaps the session

    ASSERT_TRUE(f.link.OpenLocalConnection());
    EXPECT_EQ(f.toServer.Get(got, sizeof got), 0);  // open again, nothing sent yet
    ASSERT_TRUE(f.link.Send(w));
    f.link.Poll();
    EXPECT_EQ(f.toServer.Get(got, sizeof got), 2);
    f.ServerSends({0x55});
    EXPECT_TRUE(f.hooks.inGame);
}

TEST(LoginPacketHandlers, TownGroupsStayTogetherInOrder) {
    platform::SeedRandom(3);
    int bFirst = 0;
    for (int round = 0; round < 40; ++round) {
        std::vector<StartLocation> list = {{"A: x", 0}, {"A: y", 1}, {"B: z", 2}};
        // The second argument holds the index at which each town starts: A covers entries 0 and 1,
        // B entry 2. Whole towns change places, while "A: x" stays directly before "A: y".
        ShuffleTownGroups(list, {0, 2});
        ASSERT_EQ(list.size(), 3u);
        const bool b = list[0].text == "B: z";
        bFirst += b;
        EXPECT_EQ(list[b ? 1 : 0].text, "A: x");
        EXPECT_EQ(list[b ? 2 : 1].text, "A: y");
    }
    // Over 40 rounds B must come first at least once and not every time; a shuffle that did
    // nothing, or always swapped, would give 0 or 40. The fixed seed makes the result the same on
    // every run with the same generator.
    EXPECT_GT(bFirst, 0);
    EXPECT_LT(bFirst, 40);
}

TEST(LoginPacketHandlers, ServersSortByTimeZoneWithFiftyLast) {
    const std::vector<size_t> order = SortServersByTimeZone({5, 50, 8}, {false, true, false}, 6);
    // The result holds positions in the input, not time zones. Zones 5 and 8 lie 1 and 2 away from
    // zone 6 and come out as 0 and 2, and zone 50, at position 1, goes to the end.
    EXPECT_EQ(order, (std::vector<size_t>{0, 2, 1}));
}

}  // namespace
