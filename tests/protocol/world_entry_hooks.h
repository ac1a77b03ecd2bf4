#pragma once
// The running client's login steps, each also written down (one line in `calls`, the title and
// the in-world and in-game flags kept), so a test sees how far the login came.
#include <string>
#include <vector>

#include "client/app/main/client_link_services.h"

class NotedShellLoginHooks : public ShellLoginHooks {
public:
    void SetWindowTitle(const std::string& text) override {
        title = text;
        Note("SetWindowTitle " + text);
        ShellLoginHooks::SetWindowTitle(text);
    }
    void QuitClient() override {
        Note("QuitClient");
        ShellLoginHooks::QuitClient();
    }
    void ShowMessage(const std::string& text, const std::string& caption) override {
        Note("ShowMessage " + caption + ": " + text);
        ShellLoginHooks::ShowMessage(text, caption);
    }
    void EnterWorld(const EnterWorldInfo& info) override {
        Note("EnterWorld " + std::to_string(info.serial));
        ShellLoginHooks::EnterWorld(info);
    }
    void SetInWorld(bool on) override {
        inWorld = on;
        Note(on ? "SetInWorld 1" : "SetInWorld 0");
        ShellLoginHooks::SetInWorld(on);
    }
    void SetInGame(bool on) override {
        inGame = on;
        Note(on ? "SetInGame 1" : "SetInGame 0");
        ShellLoginHooks::SetInGame(on);
    }
    void FinishLogin(int chosenSlot) override {
        Note("FinishLogin " + std::to_string(chosenSlot));
        ShellLoginHooks::FinishLogin(chosenSlot);
    }

    std::vector<std::string> calls;
    std::string title;
    bool inWorld = false;
    bool inGame = false;

protected:
    void Note(const std::string& call) { calls.push_back(call); }
};

// The same without a window to title or a box to show, and no hardware profile stored.
class WorldEntryHooks : public NotedShellLoginHooks {
public:
    void SetWindowTitle(const std::string& text) override {
        title = text;
        Note("SetWindowTitle " + text);
    }
    bool HardwareProfileChanged(const HardwareProfile&) override { return false; }
    void QuitClient() override { Note("QuitClient"); }
    void ShowMessage(const std::string& text, const std::string& caption) override {
        Note("ShowMessage " + caption + ": " + text);
    }
};
