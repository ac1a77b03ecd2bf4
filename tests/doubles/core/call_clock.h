#pragma once
// A log output that steps the test's manual clock on every server log entry whose message ends
// in a given text (a hostile script's `logEntry` in each pass of its loop: the pass then takes
// that long on the clock handlers are timed by), and passes every entry on to the output it
// replaced, which it puts back when it goes. It may be told to ask the game to quit at one of
// those entries, as a Ctrl-C in the middle of a handler would. Made and destroyed while no other
// thread logs; the entries themselves may come from the server's thread.
#include <atomic>
#include <string>
#include <utility>

#include "core/log_sink.h"
#include "core/loop_state.h"
#include "tests/doubles/platform/manual_clock.h"

class CallClock : public LogOutput {
public:
    CallClock(ManualClock& clock, u32 stepMs, std::string suffix = ": a call")
        : clock_(clock),
          stepMs_(stepMs),
          suffix_(std::move(suffix)),
          next_(GetLogSink().SetOutput(this)) {}
    ~CallClock() override { GetLogSink().SetOutput(next_); }
    CallClock(const CallClock&) = delete;
    CallClock& operator=(const CallClock&) = delete;

    void Write(const LogEntryView& entry) override {
        if (std::string(entry.message).ends_with(suffix_)) {
            clock_.Advance(stepMs_);
            if (quitAt_.load() > 0 && quitAt_.fetch_sub(1) == 1) {
                quitRequestedAt_ = clock_.Now();
                RequestQuit();
            }
        }
        if (next_) next_->Write(entry);
    }
    void EndStartup() override {
        if (next_) next_->EndStartup();
    }
    // Requests the quit at the n-th such entry from now (after its step of the clock).
    void QuitAt(int n) { quitAt_.store(n); }
    // The clock when the quit was requested (0 before).
    u32 QuitRequestedAt() const { return quitRequestedAt_.load(); }

private:
    ManualClock& clock_;
    const u32 stepMs_;
    const std::string suffix_;
    LogOutput* next_;
    std::atomic<int> quitAt_{0};
    std::atomic<u32> quitRequestedAt_{0};
};
