#include "tests/doubles/default_doubles.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace doubles {
namespace {

struct Steps {
    std::function<void()> install, remove;
};

std::vector<Steps>& Registered() {
    static std::vector<Steps> steps;
    return steps;
}

// Installs every registered double before a test's fixture is made, and removes them after it
// is gone, so the fixture's own set-up and tear-down see them too.
class Installer : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        for (Steps& s : Registered())
            s.install();
    }
    void OnTestEnd(const testing::TestInfo&) override {
        for (auto it = Registered().rbegin(); it != Registered().rend(); ++it)
            it->remove();
    }
};

// A threadsafe death test runs its one test again in a process of its own, where the listeners
// hear nothing: there the doubles are installed once, before that test.
class DeathTestProcessInstaller : public testing::Environment {
    void SetUp() override {
        if (GTEST_FLAG_GET(internal_run_death_test).empty()) return;
        for (Steps& s : Registered())
            s.install();
    }
};

}  // namespace

bool RegisterDefaultSteps(std::function<void()> install, std::function<void()> remove) {
    static const bool listening = [] {
        testing::UnitTest::GetInstance()->listeners().Append(new Installer);
        testing::AddGlobalTestEnvironment(new DeathTestProcessInstaller);
        return true;
    }();
    (void)listening;
    Registered().push_back({std::move(install), std::move(remove)});
    return true;
}

}  // namespace doubles
