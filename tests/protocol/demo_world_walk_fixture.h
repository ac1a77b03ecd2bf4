#pragma once
// The shipped demo world played with both halves real (DemoWorldPlayFixture), the character
// walking through the client's own walk queue: each request is the queue's, answered by the
// server, and shown step by step as the client's frames go by.
#include <chrono>
#include <functional>
#include <thread>

#include "client/world/walking/walk_queue.h"
#include "tests/protocol/demo_world_play_fixture.h"

class DemoWorldWalkFixture : public DemoWorldPlayFixture {
protected:
    void SetUp() override {
        DemoWorldPlayFixture::SetUp();
        TheWalkQueue().Clear();
        TheWalkQueue().link = &link;
        TheWalkState() = WalkState{};
    }
    void TearDown() override {
        TheWalkQueue().link = nullptr;
        TheWalkQueue().Clear();
        DemoWorldPlayFixture::TearDown();
    }

    // A client frame with the walk shown: the link polled, the step and the mobiles ticked.
    void WalkFrame() {
        Frame();
        TheWalkQueue().StepTick();
        MobilesTick();
    }
    bool WalkUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + kWaitLimit;
        for (;;) {
            WalkFrame();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > limit) return false;
            std::this_thread::yield();
        }
    }
    // Every request answered and every step shown.
    static bool Settled() {
        return TheWalkQueue().count == 0 && TheWalkState().pendingRequests == 0 &&
               TheWalkQueue().stepFrames == 0;
    }
};
