#pragma once
// Compiled scripts calling the world's builtins without a world around them: the language's
// builtins and the world's bound as the server binds them at start-up, and put back after the
// test as they were found, the object speech callback that binding installs with them.
#include <gtest/gtest.h>

#include <string>

#include "server/script_api/world_builtins.h"
#include "server/world/time/timed_callbacks.h"
#include "tests/script/script_runtime_fixture.h"

class WorldBuiltinsTest : public ScriptRuntimeTest {
protected:
    static constexpr int kObjectSpeechAction = 7;

    void SetUp() override {
        ScriptRuntimeTest::SetUp();
        foundSpeech_ = SetCallbackAction(kObjectSpeechAction, nullptr);
        std::string error;
        ASSERT_TRUE(BindWorldBuiltins(error)) << error;
    }
    void TearDown() override {
        SetCallbackAction(kObjectSpeechAction, foundSpeech_);
        ScriptRuntimeTest::TearDown();
    }

private:
    CallbackAction foundSpeech_ = nullptr;
};
