#pragma once
// Test doubles that stand in for an installed service while a test installs none. Every test
// starts with a fresh double of each registered kind installed and ends with a fresh one put in
// its place, so what one test recorded never reaches the next, and a test suite's own set-up
// and tear-down find one too. A test that installs its own double restores the one it replaced
// (or leaves null: the next test starts afresh anyway).
//
// A double's file registers it once, at static initialisation:
//   const bool kRegistered = doubles::RegisterDefault<RecordingWorldHooks>(&SetWorldHooks);
// and a test reaches the one in force with doubles::Current<RecordingWorldHooks>().
#include <functional>

namespace doubles {

// Registers the steps that install a fresh double and remove it; answers true.
bool RegisterDefaultSteps(std::function<void()> install, std::function<void()> remove);

template <class Double>
Double*& CurrentSlot() {
    static Double* current = nullptr;
    return current;
}

// The default double of this kind installed for the running test.
template <class Double>
Double& Current() {
    return *CurrentSlot<Double>();
}

// Registers Double as the default for the service that `set` installs (a SetX function that
// answers the previous implementation).
template <class Double, class Interface>
bool RegisterDefault(Interface* (*set)(Interface*)) {
    return RegisterDefaultSteps(
        [set] {
            CurrentSlot<Double>() = new Double();
            set(CurrentSlot<Double>());
        },
        [set] {
            set(nullptr);
            delete CurrentSlot<Double>();
            CurrentSlot<Double>() = nullptr;
        });
}

}  // namespace doubles
