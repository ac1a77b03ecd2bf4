#pragma once
// Runs a test's body in a process of its own (the test program run again for that test alone)
// and passes when that process saw no failure; its failures are shown from its output. For a
// test whose behaviour leaves process-wide state the game sets once and never puts back (a
// lost display, the builtins already logged as unbound): the next test starts as the game does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

inline void InAProcessOfItsOwn(const std::function<void()>& body) {
    // The child runs the program again from its start, so threads already running are no
    // matter; the style the program had is put back for the tests after.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            body();
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}
