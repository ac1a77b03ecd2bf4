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

// Installs every registered double before a test's fixture is made, and puts a fresh one of
// each in place after it is gone, so the fixture's own set-up and tear-down see them too, and
// so do a test suite's set-up and tear-down (which run outside any test).
class Installer : public testing::EmptyTestEventListener {
    void OnTestProgramStart(const testing::UnitTest&) override { InstallAll(); }
    void OnTestStart(const testing::TestInfo&) override { Renew(); }
    void OnTestEnd(const testing::TestInfo&) override { Renew(); }
    void OnTestProgramEnd(const testing::UnitTest&) override { RemoveAll(); }

    static void InstallAll() {
        for (Steps& s : Registered())
            s.install();
    }
    static void RemoveAll() {
        for (auto it = Registered().rbegin(); it != Registered().rend(); ++it)
            it->remove();
    }
    static void Renew() {
        RemoveAll();
        InstallAll();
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
