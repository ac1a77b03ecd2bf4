#pragma once
// The demo world's server main loop (ServerThread) with script classes of a test's own beside
// the content's, on a manual clock that moves on to each tick's due time: for the tests of
// what the classes hold against the world's bounds, which restart the world on its save and
// compare what the classes held at the save with what they hold after the load.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/loop_state.h"
#include "script/runtime/script_manager.h"
#include "server/world/items/item.h"
#include "server/world/objects/object_manager.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/doubles/platform/manual_clock.h"
#include "tests/protocol/server_thread.h"
#include "tests/script/script_runtime_fixture.h"
#include "tests/server/world/content_scripts.h"

// Deletes the objects of those serials that still live, as a script's deleteObject does (a
// deletion may take others with it). On the server's thread.
inline void DeleteObjects(const std::vector<u32>& serials) {
    for (u32 s : serials)
        if (CItem* o = g_objectManager.FindBySerial(s)) o->DeleteSelf();
}

class DemoClassesTest : public ::testing::Test {
protected:
    static constexpr u32 kTickMs = 250;

    // Compiles the content's classes with `classes` (name and source), serves them in place of
    // the archive's and starts the server.
    void StartWith(const std::vector<std::pair<std::string, std::string>>& classes) {
        std::vector<std::pair<std::string, std::string>> sources = ContentScriptSources();
        sources.insert(sources.end(), classes.begin(), classes.end());
        ASSERT_EQ(CompileSources(sources, source_), "");
        GetScriptManager().UnloadAll();
        GetScriptManager().SetClassSource(&source_);
        clock_.onYield = StepToNextTick(clock_, kTickMs);
        server_.afterTick = [this] {
            if (!quitNow_) return;
            quitNow_ = false;
            atSave_ = Holdings();
            RequestQuit();
        };
        const std::string error = server_.Start();
        ASSERT_TRUE(error.empty()) << error;
        ASSERT_TRUE(server_.AwaitTicking());
    }
    void TearDown() override {
        EXPECT_EQ(server_.Stop(), 0);
        GetScriptManager().UnloadAll();
        GetScriptManager().SetClassSource(nullptr);
    }

    // What the test compares across a restart, read on the server's thread.
    virtual std::map<std::string, s64> Holdings() const = 0;

    bool OnServer(const std::function<void()>& task) { return server_.RunOnServer(task, nullptr); }
    bool TicksUntil(const std::function<bool()>& done, int ticks) {
        return server_.TicksUntil(done, ticks);
    }
    // Quits after the next tick, having read the holdings there (the game saves as it ends);
    // answers them.
    std::map<std::string, s64> Quit() {
        EXPECT_TRUE(OnServer([&] { quitNow_ = true; }));
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(300);
        while (!server_.Ended() && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        EXPECT_TRUE(server_.Ended());
        return atSave_;
    }
    // Starts the world again on the save its end wrote.
    void StartAgain() {
        EXPECT_EQ(server_.Restart(), "");
        EXPECT_TRUE(server_.AwaitTicking());
    }
    // The script lines of the log that hold `part`.
    int LogLines(const std::string& part) const {
        int lines = 0;
        for (const LogRecord& r : log_.FromSource("script"))
            lines += r.message.find(part) != std::string::npos;
        return lines;
    }
    // The refusals of the bounds logged against what the class holds.
    int RefusalsOf(const std::string& cls) const {
        return LogLines(" refused in class " + cls + ":");
    }

    LogCapture log_;

private:
    MemoryClassSource source_;
    // Set on the server's thread: the tick after reads atSave_ and quits.
    bool quitNow_ = false;
    std::map<std::string, s64> atSave_;
    ManualClock clock_{1000};
    ServerThread server_;
};
