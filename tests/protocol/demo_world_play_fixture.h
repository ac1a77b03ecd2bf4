#pragma once
// The shipped demo world played with both halves real: the server main loop runs the demo
// world on a thread of its own, the client's link and world run on the test thread over the
// generated client install, and the process clock is the manual one the test steps. Waits
// are bounded on the wall clock; world pulses are stepped one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "client/app/main/client_link_services.h"
#include "client/data/tables/tile_data.h"
#include "client/net/link/client_link.h"
#include "client/world/objects/client_mobile.h"
#include "client/world/objects/client_world.h"
#include "core/packet_writer.h"
#include "tests/client/world/installed_world_fixture.h"
#include "tests/doubles/client/scripted_login_driver.h"
#include "tests/protocol/server_npc_watch.h"
#include "tests/protocol/server_thread.h"
#include "tests/protocol/tester_creation.h"
#include "tests/protocol/world_entry_hooks.h"
#include "tests/server/net/packet_test_support.h"

class DemoWorldPlayFixture : public InstalledWorldFixture {
protected:
    static constexpr auto kWaitLimit = std::chrono::seconds(60);

    void SetUp() override {
        InstalledWorldFixture::SetUp();
        TheClientTileData().LoadTileData(env_->InstallDir() + "tiledata.mul");
        const std::string error = server_.Start();
        ASSERT_TRUE(error.empty()) << error;
        link.SetFrontEnd(&driver);
        new CClientPlayer;
    }
    void TearDown() override {
        EXPECT_EQ(server_.Stop(), 0);
        InstalledWorldFixture::TearDown();
    }

    // A tenth of a second of the client's life: the clock moves on, the link is polled. The
    // frame first waits (within the fixture's bound) until the server's loop has yielded since
    // the last frame, as it does while it waits for its next tick: stepped while the server
    // worked, a busy machine's frames charged a handler that took a millisecond some hundreds as
    // its own, and the world's script time ran out in the first seconds of play. Each frame
    // still moves the clock by its tenth of a second, which the client's own timing counts on.
    void Frame() {
        const auto limit = std::chrono::steady_clock::now() + kWaitLimit;
        while (Clock().Yields() == framedYields_ && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        framedYields_ = Clock().Yields();
        Clock().Advance(100);
        link.Poll();
    }
    // Frames until `done` holds, within a bound on the wall clock.
    bool WaitFor(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + kWaitLimit;
        for (;;) {
            Frame();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > limit) return false;
            std::this_thread::yield();
        }
    }
    // World pulses until `done` holds, at most `pulses` of them: the clock moves on by a
    // pulse and the server's tick is waited for, so the world keeps pace with the clock. The
    // pulses are the bound, whatever the machine's pace; only a server that stops ticking
    // ends the wait on the wall clock (RunAfterStep's bound).
    bool PulsesUntil(const std::function<bool()>& done, int pulses) {
        for (int i = 0; i < pulses; ++i) {
            if (!server_.RunAfterStep(
                    Clock(), 250, [] {}, [&] { link.Poll(); }))
                return false;
            link.Poll();
            if (done()) return true;
        }
        return false;
    }
    // Runs `task` on the server's thread between two ticks, the client living on meanwhile.
    bool OnServer(std::function<void()> task) {
        PacedClockSteps steps(Clock());
        return server_.RunOnServer(std::move(task), [&] {
            steps();
            link.Poll();
        });
    }
    std::vector<ServerNpc> Npcs() {
        std::vector<ServerNpc> npcs;
        EXPECT_TRUE(OnServer([&] { npcs = ServerNpcs(); }));
        return npcs;
    }
    // The NPCs that loiter by a door (within 10 tiles of its doorway at x, y) wander in and
    // out, opening it on their way; they wait out on the street five tiles south of it, held,
    // so that the door and the room are the test's alone.
    void HoldTheLoiterersBy(int doorX, int doorY) {
        int held = 0;
        for (const ServerNpc& n : Npcs()) {
            if (!n.loiters || std::abs(n.spotX - doorX) > 10 || std::abs(n.spotY - doorY) > 10)
                continue;
            bool ok = false;
            ASSERT_TRUE(
                OnServer([&] { ok = MoveServerNpc(n.serial, doorX + held, doorY + 5, true); }));
            ASSERT_TRUE(ok) << "the loiterer " << n.serial << " could not be held on the street";
            ++held;
        }
        ASSERT_GT(held, 0) << "nobody loiters by the door";
    }
    // A new character of the name enters the world.
    void EnterTheWorld(const char* name) {
        CreateCharacterRequest c = TesterCreation(name);
        c.slot = 0;
        driver.ScriptCreate(c);
        driver.StartAccountLogin(name, "pw");
        ASSERT_TRUE(WaitFor([&] { return hooks.inWorld && hooks.inGame; }))
            << ::testing::PrintToString(hooks.calls);
    }
    // The client's place of an object, or none.
    static bool ClientPlace(unsigned serial, int& x, int& y) {
        const CClientObject* o = TheClientWorld().FindBySerial(serial);
        if (!o) return false;
        x = o->loc.x;
        y = o->loc.y;
        return true;
    }

    // Every packet of these ids the client reads from now on goes to `got` first.
    void Record(std::initializer_list<u8> ids) {
        for (u8 id : ids) {
            ServerPacketSlot previous = link.Dispatcher().Slot(id);
            ASSERT_TRUE(link.Dispatcher().SetSlot(id, [this, previous](const u8* p, size_t n) {
                got.emplace_back(p, p + n);
                if (previous) previous(p, n);
            }));
        }
    }
    // A packet the client's builder writes, from the client.
    template <class Build>
    void SendBuilt(Build build) {
        std::vector<u8> buffer(4096);
        PacketWriter w(buffer.data(), buffer.size());
        build(w);
        ASSERT_TRUE(link.Send(w));
    }
    // A fixed-length packet of these bytes (the id first) from the client.
    void Send(std::initializer_list<u8> bytes) {
        u8 buffer[64];
        PacketWriter w(buffer, sizeof buffer);
        w.Begin(*bytes.begin(), false);
        for (auto b = bytes.begin() + 1; b != bytes.end(); ++b)
            w.AppendByte(*b);
        ASSERT_TRUE(link.Send(w));
    }

    // The texts of the 0x1C packets recorded so far, in order; whether one of them is `text`.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& p : got)
            if (p[0] == 0x1C) texts.push_back(ReadTextMessage(p).text);
        return texts;
    }
    bool Heard(const std::string& text) const {
        const std::vector<std::string> texts = Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    std::vector<std::vector<u8>> got;
    WorldEntryHooks hooks;
    ClientLink link{hooks};
    ScriptedLoginDriver driver{link};
    ServerThread server_;
    u64 framedYields_ = ~u64{0};
};
