// The whole process with its built-in client, headless: closing the client's window ends
// the server too, with exit code 0.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/app/shell/client_app.h"
#include "e2e/process_runner.h"
#include "platform/instance_lock.h"

namespace {

TEST(ClientWindow, ClosingTheWindowEndsTheWholeProcessWithExitZero) {
    e2e::TempDir dir;
    dir.CopyIn(e2e::RunDir() + "/zqdemo.dat", "zqdemo.dat");
    dir.LinkClientInstall();
    // The headless window is closed 300 ms after it opens, as a user closing it would.
    e2e::ChildProcess game(e2e::RunDir() + "/zqdemo", dir.Path(),
                           {"ZQ_HEADLESS=1", "ZQ_HEADLESS_CLOSE_AFTER_MS=300",
                            "ZQ_CONFIG_DIR=" + dir.Path() + "/config"});
    ASSERT_TRUE(game.Started());
    // The server looks for the window every 5 s: the world's load, one look and the final
    // save (the sanitizer build has taken over 12 s on a busy machine). The bound is for a
    // process that never ends.
    EXPECT_EQ(game.WaitForExit(120000), 0) << game.Stderr();
    EXPECT_NE(game.Stderr().find("Exiting..."), std::string::npos) << game.Stderr();
}

TEST(ClientWindow, ASecondCopyInTheSameDirectoryIsRefused) {
    e2e::TempDir dir;
    dir.CopyIn(e2e::RunDir() + "/zqdemo.dat", "zqdemo.dat");
    dir.LinkClientInstall();
    const std::vector<std::string> env = {"ZQ_HEADLESS=1",
                                          "ZQ_CONFIG_DIR=" + dir.Path() + "/config"};
    e2e::ChildProcess first(e2e::RunDir() + "/zqdemo", dir.Path(), env);
    ASSERT_TRUE(first.Started());
    // Wait until the first client holds its instance lock: the world loads first, slowly on a
    // busy machine (the bound is for a client that never starts).
    bool held = false;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!held && first.Running() && std::chrono::steady_clock::now() < giveUp) {
        held = platform::IsInstanceLockHeld(dir.Path() + "/config", "ZqClientApp");
        if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(held) << first.Stderr();
    e2e::ChildProcess second(e2e::RunDir() + "/zqdemo", dir.Path(), env);
    ASSERT_TRUE(second.Started());
    int code = second.WaitForExit(120000);
    EXPECT_EQ(code, 1) << second.Stderr();
    EXPECT_NE(second.Stderr().find("Another instance of ZQ is already running."), std::string::npos)
        << second.Stderr();
    first.Signal(SIGINT);
    EXPECT_EQ(first.WaitForExit(120000), 0) << first.Stderr();
}

TEST(ClientWindow, ADisplayThatCannotBeOpenedEndsTheGameWithExitOne) {
    e2e::TempDir dir;
    dir.CopyIn(e2e::RunDir() + "/zqdemo.dat", "zqdemo.dat");
    dir.LinkClientInstall();
    // The window back end was not told to run headless, and the display named does not
    // exist: the game must not run on unseen.
    e2e::ChildProcess game(e2e::RunDir() + "/zqdemo", dir.Path(),
                           {"ZQ_HEADLESS=0", "DISPLAY=:65000",
                            "WAYLAND_DISPLAY=", "ZQ_CONFIG_DIR=" + dir.Path() + "/config"});
    ASSERT_TRUE(game.Started());
    EXPECT_EQ(game.WaitForExit(120000), 1) << game.Stderr();
    // No box can show there: the message reaches the terminal.
    EXPECT_NE(game.Stderr().find("Failed to create window."), std::string::npos) << game.Stderr();
}

TEST(ClientWindow, SettingsFilesThatCannotBeReadNeverEndTheGame) {
    // Every settings file of the client replaced by a folder in one run and by a link to an
    // endless device in another: the game runs on defaults and says which files it skipped.
    const char* const files[] = {"zq.cfg", "login.cfg", "obscene.lst", "ignore.lst",
                                 "chardata.mul"};
    e2e::TempDir folders, devices;
    for (const char* file : files) {
        std::filesystem::create_directory(folders.Path() + "/" + file);
        std::filesystem::create_symlink("/dev/zero", devices.Path() + "/" + file);
    }
    std::vector<std::unique_ptr<e2e::ChildProcess>> games;
    for (const e2e::TempDir* dir : {&folders, &devices}) {
        dir->CopyIn(e2e::RunDir() + "/zqdemo.dat", "zqdemo.dat");
        dir->LinkClientInstall();
        games.push_back(std::make_unique<e2e::ChildProcess>(
            e2e::RunDir() + "/zqdemo", dir->Path(),
            std::vector<std::string>{"ZQ_HEADLESS=1", "ZQ_HEADLESS_CLOSE_AFTER_MS=300",
                                     "ZQ_CONFIG_DIR=" + dir->Path() + "/config"}));
        ASSERT_TRUE(games.back()->Started());
    }
    for (auto& game : games) {
        // The server looks for the closed window every 5 s.
        EXPECT_EQ(game->WaitForExit(120000), 0) << game->Stderr();
        for (const char* file : files) {
            EXPECT_NE(game->Stderr().find(std::string("/") + file + " ("), std::string::npos)
                << file << "\n"
                << game->Stderr();
        }
    }
}

// The instance lock is the user's, beside the settings: a copy started from another run
// directory is a second instance all the same.
TEST(ClientWindow, ASecondCopyOfTheSameUserFromAnotherDirectoryIsRefused) {
    e2e::TempDir first, second, config;
    for (const e2e::TempDir* dir : {&first, &second}) {
        dir->CopyIn(e2e::RunDir() + "/zqdemo.dat", "zqdemo.dat");
        dir->LinkClientInstall();
    }
    // Two run directories, one user (one settings directory).
    const std::vector<std::string> env = {"ZQ_HEADLESS=1", "ZQ_CONFIG_DIR=" + config.Path()};
    e2e::ChildProcess running(e2e::RunDir() + "/zqdemo", first.Path(), env);
    ASSERT_TRUE(running.Started());
    bool held = false;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!held && running.Running() && std::chrono::steady_clock::now() < giveUp) {
        held = platform::IsInstanceLockHeld(config.Path(), "ZqClientApp") &&
               platform::IsInstanceLockHeld(config.Path(), kWindowLockName);
        if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(held) << running.Stderr();
    e2e::ChildProcess another(e2e::RunDir() + "/zqdemo", second.Path(), env);
    ASSERT_TRUE(another.Started());
    EXPECT_EQ(another.WaitForExit(120000), 1) << another.Stderr();
    EXPECT_NE(another.Stderr().find("Another instance of ZQ is already running."),
              std::string::npos)
        << another.Stderr();
    EXPECT_FALSE(std::filesystem::exists(second.Path() + "/ZqClientApp.lock"));
    // The first copy plays on until it is told to end.
    EXPECT_TRUE(running.Running());
    running.Signal(SIGINT);
    EXPECT_EQ(running.WaitForExit(120000), 0) << running.Stderr();
}

}  // namespace
