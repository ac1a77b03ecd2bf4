#pragma once
// The shipped demo world's server main loop on a thread of its own, played by scripted peers
// (tests/support) instead of the game's client: one on the in-process link, more over TCP
// connections the server accepts after each tick. The process clock is a manual one the test
// steps; waits are bounded on the wall clock.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/chunk_queue.h"
#include "platform/clock.h"
#include "platform/tcp_socket.h"
#include "server/net/connection/listen_socket.h"
#include "server/net/connection/socket.h"
#include "server/net/connection/socket_poll.h"
#include "tests/doubles/platform/manual_clock.h"
#include "tests/protocol/server_hand_items.h"
#include "tests/protocol/server_thread.h"
#include "tests/support/scripted_peer.h"

// The peer's end of the in-process link: what the built-in client would put and get.
class LocalPeerWire : public peer::PeerWire {
public:
    // A new session of the link: the server serves it with a fresh connection.
    LocalPeerWire() { ReopenClientLink(); }
    bool Put(const u8* data, size_t count) override {
        return ClientToServerQueue &&
               ClientToServerQueue->Put(data, static_cast<s32>(count)) == static_cast<s32>(count);
    }
    long Take(u8* into, size_t room) override {
        return ServerToClientQueue ? ServerToClientQueue->Get(into, static_cast<s32>(room)) : -1;
    }
};

class PeerWorldFixture : public ::testing::Test {
protected:
    static constexpr auto kWaitLimit = std::chrono::seconds(60);

    void SetUp() override {
        clock_ = std::make_unique<ManualClock>(1000);
        // Connections of the network path are served after every tick. Their packets go out
        // at once: the game leaves the send delay on for accepted connections, which would hold
        // a world entry's packets back for the peer's delayed acknowledgement, a wall-clock
        // wait that stepped pulses do not see.
        server_.afterTick = [] {
            SocketSelectPoll(0, true);
            for (CSocket* s = SocketList.head; s; s = s->next)
                if (s->handle != -1 && s->handle != kLocalSocketValue)
                    platform::SetSocketOption(s->handle, platform::SocketOption::kNoDelay, true);
        };
        const std::string error = server_.Start();
        ASSERT_TRUE(error.empty()) << error;
        ASSERT_TRUE(Ticking());
    }
    void TearDown() override {
        EXPECT_EQ(server_.Stop(), 0);
        server_.afterTick = nullptr;
        clock_.reset();
    }

    // World pulses until `done` holds, at most `pulses` of them, the peers pumped after each.
    bool PulsesUntil(const std::function<bool()>& done, int pulses,
                     std::initializer_list<peer::ScriptedPeer*> peers) {
        for (int i = 0; i < pulses; ++i) {
            if (!server_.RunAfterStep(
                    *clock_, 250, [] {}, nullptr))
                return false;
            for (peer::ScriptedPeer* p : peers)
                p->Pump();
            if (done()) return true;
        }
        return false;
    }
    // Waits until the server ticks: it loads its world after it has made its links, which
    // on a loaded machine under the sanitizers takes a while. False when it never did.
    bool Ticking() {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (std::chrono::steady_clock::now() < limit)
            if (OnServer([] {})) return true;
        return false;
    }
    // Runs `task` on the server's thread between two ticks.
    bool OnServer(std::function<void()> task) {
        return server_.RunOnServer(std::move(task), PacedClockSteps(*clock_));
    }
    // A listener of the network path on a free port, made on the server's thread; 0 when none
    // could be made. The socket list owns it (shutdown deletes it).
    u16 Listen() {
        u16 port = 0;
        EXPECT_TRUE(OnServer([&] {
            auto* listener = new CListenSocket;
            if (listener->Init(0, 8)) port = listener->port;
        }));
        return port;
    }
    // The peer logs in and makes a character of the name, which enters the world; its serial.
    u32 EnterAsNew(peer::ScriptedPeer& p, const std::string& name) {
        peer::NewCharacter c;
        c.name = name;
        return EnterAsNew(p, c);
    }
    // The same with the character made as asked (its profession's stats and skills), logged in
    // with its name as the account.
    u32 EnterAsNew(peer::ScriptedPeer& p, const peer::NewCharacter& c) {
        EXPECT_TRUE(p.AccountLogin(c.name, "pw"));
        EXPECT_TRUE(PulsesUntil([&] { return p.Count(0x81) > 0; }, 40, {&p}));
        EXPECT_TRUE(p.CreateCharacter(c));
        EXPECT_TRUE(PulsesUntil([&] { return p.Count(0x55) > 0; }, 40, {&p}))
            << "no login complete for " << c.name << "; got " << ::testing::PrintToString(Ids(p));
        return p.Self();
    }
    // The peer logs in again and plays the character of the name (slot 0) on its session of
    // the link; false when the world entry did not complete.
    bool PlayAgain(peer::ScriptedPeer& p, const std::string& name) {
        return p.AccountLogin(name, "pw") &&
               PulsesUntil([&] { return p.Count(0x81) > 0; }, 40, {&p}) &&
               p.PlayCharacter(name, 0) && PulsesUntil([&] { return p.Count(0x55) > 0; }, 40, {&p});
    }

    // Lifts after the last lift's action delay has run out; waits until the server has the
    // named player hold it (something other than `notThis`, the stack it was lifted off).
    unsigned LiftAndHold(peer::ScriptedPeer& p, const char* name, u32 serial, u16 amount,
                         u32 notThis = 0) {
        PulsesUntil([] { return false; }, 5, {&p});
        EXPECT_TRUE(p.Lift(serial, amount));
        unsigned held = 0;
        EXPECT_TRUE(
            PulsesUntil([&] { return (held = HeldBy(name)) != 0 && held != notThis; }, 20, {&p}));
        return held;
    }
    // Opens the container with a double click (after the last use's action delay) and waits
    // for its contents.
    void Open(peer::ScriptedPeer& p, u32 container) {
        PulsesUntil([] { return false; }, 5, {&p});
        ASSERT_TRUE(p.Use(container));
        ASSERT_TRUE(PulsesUntil([&] { return !p.ItemsIn(container).empty(); }, 20, {&p}))
            << "no contents of " << container;
    }
    // One step of the peer's character in the direction, answered (0x22) or refused (0x21,
    // which starts the sequence again at 0 as a client's walk queue does); false when no answer
    // came. A new session of the link starts its sequence at 0 (walkSequence_).
    bool Step(peer::ScriptedPeer& p, u8 direction) {
        const size_t answered = p.Count(0x22) + p.Count(0x21);
        const size_t refused = p.Count(0x21);
        EXPECT_TRUE(p.SendRaw({0x02, direction, walkSequence_}));
        walkSequence_ = walkSequence_ == 255 ? 1 : u8(walkSequence_ + 1);
        const bool got =
            PulsesUntil([&] { return p.Count(0x22) + p.Count(0x21) > answered; }, 20, {&p});
        if (p.Count(0x21) > refused) walkSequence_ = 0;
        return got;
    }

    // The ids of what the peer got, in order.
    static std::vector<int> Ids(const peer::ScriptedPeer& p) {
        std::vector<int> ids;
        for (const peer::Packet& packet : p.Received())
            ids.push_back(packet.Id());
        return ids;
    }
    // What the named player holds on the server (0 for nothing).
    unsigned HeldBy(const char* name) {
        unsigned held = 0;
        EXPECT_TRUE(OnServer([&] { held = ServerHeldObject(name); }));
        return held;
    }
    // Where the object lies on the server (it must be there).
    ServerObjectPlace Where(unsigned serial) {
        ServerObjectPlace place;
        EXPECT_TRUE(OnServer([&] { EXPECT_TRUE(ServerObjectWhere(serial, place)) << serial; }));
        return place;
    }
    // The peer's backpack as the server showed it (its own mobile's layer 21); 0 for none.
    static u32 PackOf(const peer::ScriptedPeer& p) { return p.WornOn(p.Self(), 21); }

    std::unique_ptr<ManualClock> clock_;
    ServerThread server_;
    u8 walkSequence_ = 0;
};
