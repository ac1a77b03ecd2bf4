// Hostile timed callbacks in the shipped world, run by the real server main loop: ten objects
// whose callbacks fall due in the same tick and each spin until their own time limit stops
// them. Each runs whole, in its turn: the first at once, each of the others once the ticks
// after have paid back the script time it overdrew; a quit in the middle of one ends the
// game without running the others; the callbacks that waited are saved as due and run first in
// the restarted world, in their order. A callback stopped again and again comes back later and
// later; a run that ends in time halves its penalty, and the next stop starts from there.
//
// The clock is a manual one that moves only while the loop waits between two ticks (a tick is
// then due) and by kPassMs in each pass of a spinner's loop: a tick takes on it exactly the time
// its handlers spent.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_instance.h"
#include "script/runtime/script_manager.h"
#include "script/runtime/script_thread.h"
#include "script/runtime/script_work_budget.h"
#include "script/runtime/triggers.h"
#include "server/world/items/item.h"
#include "server/world/objects/object_manager.h"
#include "server/world/time/timed_callbacks.h"
#include "tests/doubles/core/call_clock.h"
#include "tests/doubles/core/log_capture.h"
#include "tests/doubles/platform/manual_clock.h"
#include "tests/protocol/server_thread.h"
#include "tests/script/script_runtime_fixture.h"
#include "tests/server/world/content_scripts.h"
#include "tests/server/world/time/spinner_script.h"

namespace {

constexpr u32 kTickMs = 250;
// A pass of a spinner's loop: a handler's whole time is this many passes (within the 64 lines
// a run may log).
constexpr u32 kPassMs = 40;
constexpr int kPassesToLimit = static_cast<int>(kScriptTimeBudgetMs / kPassMs);
constexpr s32 kAgain = 20;  // a spinner's callback comes back 20 pulses after it ran
constexpr u16 kSpinnerGraphic = 3701;

// One run of a spinner's handler, from its log line.
struct HandlerRun {
    u32 serial;
    s32 pulse;
};

// What the server's log held at a look.
struct Seen {
    std::vector<HandlerRun> runs;
    std::vector<u32> tickMs;           // the slow ticks' lengths the loop logged
    std::vector<std::string> backOff;  // the callbacks' back-off lines
};

class SpinningCallbacksTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<std::pair<std::string, std::string>> sources = ContentScriptSources();
        sources.emplace_back(kSpinnerClass, kSpinnerScript);
        ASSERT_EQ(CompileSources(sources, source_), "");
        // The classes of a server that ran before go; this one reads the sources above.
        GetScriptManager().UnloadAll();
        GetScriptManager().SetClassSource(&source_);
        clock_.onYield = [this] { clock_.Advance(kTickMs); };
        server_.afterTick = [this] {
            if (steer_) steer_();
        };
        const std::string error = server_.Start();
        ASSERT_TRUE(error.empty()) << error;
        ASSERT_TRUE(Ticking());
    }
    void TearDown() override {
        EXPECT_EQ(server_.Stop(), 0);
        GetScriptManager().UnloadAll();
        GetScriptManager().SetClassSource(nullptr);
    }

    // Runs `task` on the server's thread between two ticks.
    bool OnServer(const std::function<void()>& task) { return server_.RunOnServer(task, nullptr); }
    // Waits until the server ticks (its world loads first, which takes a while under the
    // sanitizers).
    bool Ticking() { return server_.AwaitTicking(); }
    // A spinner lying in the town whose callback of key 1 comes due in `dueIn` pulses and sets
    // itself again kAgain pulses on; its serial. On the server's thread.
    static u32 MakeSpinner(int i, s32 dueIn) {
        CItem* item = g_objectManager.CreateItem(kSpinnerGraphic);
        item->PlaceInWorld(Location(380 + i, 566, 0));
        EXPECT_EQ(AttachScript(item, kSpinnerClass, 1), nullptr);
        Member(item->GetSerial(), "again") = kAgain;
        ScheduleCallback(dueIn, item->GetSerial(), 5, 1, nullptr);
        return item->GetSerial();
    }
    // A spinner's member. On the server's thread.
    static s32& Member(u32 serial, const char* name) {
        static s32 none = 0;
        CItem* item = g_objectManager.FindBySerial(serial);
        CScriptInstance* in =
            item ? ObjScripts::FindClassNamed(item->ScriptAttachments(), kSpinnerClass) : nullptr;
        EXPECT_NE(in, nullptr) << serial;
        return in ? in->Member(in->GetClass()->members.Find(name)).i : none;
    }

    // What the log holds, read where it is written (or once the server has ended).
    Seen Read() const {
        Seen seen;
        for (const LogRecord& r : log_.Entries()) {
            const std::string& m = r.message;
            size_t at = m.find(": ran 1 at ");
            if (at != std::string::npos) {
                seen.runs.push_back({r.serial, std::stoi(m.substr(at + 11))});
            } else if ((at = m.find("the world tick took ")) != std::string::npos) {
                seen.tickMs.push_back(static_cast<u32>(std::stoul(m.substr(at + 20))));
            } else if (m.find("ran to a limit: it comes back") != std::string::npos) {
                seen.backOff.push_back(m.substr(m.find("it comes back")));
            }
        }
        return seen;
    }
    // Looks after each tick until `done` holds; false when it did not within `looks` looks.
    bool LooksUntil(const std::function<bool(const Seen&)>& done, int looks, Seen& seen) {
        for (int i = 0; i < looks; ++i) {
            if (!OnServer([&] { seen = Read(); })) return false;
            if (done(seen)) return true;
        }
        return false;
    }
    static std::vector<u32> Serials(const std::vector<HandlerRun>& runs, size_t from,
                                    size_t count) {
        std::vector<u32> serials;
        for (size_t i = from; i < from + count && i < runs.size(); ++i)
            serials.push_back(runs[i].serial);
        return serials;
    }
    MemoryClassSource source_;
    // Runs on the server's thread after every tick, when a test sets it (on that thread too).
    std::function<void()> steer_;
    ManualClock clock_{1000};
    LogCapture log_;
    CallClock calls_{clock_, kPassMs};
    ServerThread server_;
};

TEST_F(SpinningCallbacksTest, TenDueInOneTickRunInOrderAcrossAQuitAndARestart) {
    // The game is asked to end in the second handler, in its fifth pass.
    calls_.QuitAt(kPassesToLimit + 5);
    std::vector<u32> spinners;
    ASSERT_TRUE(OnServer([&] {
        for (int i = 0; i < 10; ++i)
            spinners.push_back(MakeSpinner(i, 2));
    }));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!server_.Ended() && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
    ASSERT_TRUE(server_.Ended());
    // No handler ran after the quit: the end took the loop's one wait after the tick.
    EXPECT_EQ(platform::ElapsedMs(calls_.QuitRequestedAt(), clock_.Now()), kTickMs);

    const Seen ended = Read();
    // The first ran its whole 2 s; the second once the 11 ticks after had paid back the 1000 ms
    // it overdrew the world's account by, stopped by the quit; the eight left wait (and are saved
    // so).
    EXPECT_EQ(Serials(ended.runs, 0, 2), std::vector<u32>(spinners.begin(), spinners.begin() + 2));
    ASSERT_EQ(ended.runs.size(), 2u);
    EXPECT_EQ(ended.runs[1].pulse, ended.runs[0].pulse + 11);
    EXPECT_EQ(ended.tickMs, std::vector<u32>{kScriptTimeBudgetMs});

    ASSERT_EQ(server_.Restart(), "");
    ASSERT_TRUE(Ticking());
    const size_t before = ended.runs.size();
    Seen seen;
    // Every callback runs again in the restarted world: the eight that waited first, in their
    // order, then the two others as they come back.
    const auto allRanAgain = [&](const Seen& s) {
        for (u32 spinner : spinners) {
            bool ran = false;
            for (size_t i = before; i < s.runs.size(); ++i)
                ran |= s.runs[i].serial == spinner;
            if (!ran) return false;
        }
        return true;
    };
    ASSERT_TRUE(LooksUntil(allRanAgain, 600, seen));
    EXPECT_EQ(Serials(seen.runs, before, 8),
              std::vector<u32>(spinners.begin() + 2, spinners.end()));
    for (u32 ms : seen.tickMs)
        EXPECT_LE(ms, kScriptWorkBudgetMs);
}

// One spinner whose callback is stopped at its own limit in each run: it comes back 21 pulses
// after a run as set, and 20, 40, 80 pulses later than that as its penalty grows. Made to end in
// time (one pass), it comes back as set and its penalty halves; stopped again, the back-off
// grows from the half: 60 pulses.
TEST_F(SpinningCallbacksTest, ACallbackStoppedAgainAndAgainComesBackLaterAndItsPenaltyHalves) {
    ASSERT_TRUE(OnServer([&] {
        const u32 spinner = MakeSpinner(0, 2);
        // Between the third run and the fourth the handler is made to end in time (one pass),
        // between the fourth and the fifth to spin again.
        steer_ = [this, spinner] {
            const size_t runs = Read().runs.size();
            if (runs == 3) Member(spinner, "passes1") = 1;
            if (runs == 4) Member(spinner, "passes1") = 1000000;
        };
    }));
    Seen seen;
    ASSERT_TRUE(LooksUntil([](const Seen& s) { return s.runs.size() >= 6; }, 1000, seen));

    std::vector<s32> gaps;
    for (size_t i = 1; i < 6; ++i)
        gaps.push_back(seen.runs[i].pulse - seen.runs[i - 1].pulse);
    EXPECT_EQ(gaps, (std::vector<s32>{41, 61, 101, 21, 81}));
    const std::vector<std::string> backOff = {
        "it comes back 20 pulses later than set (penalty 1)",
        "it comes back 40 pulses later than set (penalty 2)",
        "it comes back 80 pulses later than set (penalty 3)",
        "it comes back 60 pulses later than set (penalty 2.5)",
    };
    ASSERT_GE(seen.backOff.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(seen.backOff.begin(), seen.backOff.begin() + 4), backOff);
    for (u32 ms : seen.tickMs)
        EXPECT_LE(ms, kScriptWorkBudgetMs);
}

}  // namespace
